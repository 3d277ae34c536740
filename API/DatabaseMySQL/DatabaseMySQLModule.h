// Registration of the DatabaseMySQL module: its types and its member callers, and the plug-in start.
#pragma once

namespace DatabaseMySQL {

void RegisterTypes();
// Generated from the description (the DatabaseMySQLGlue library).
void RegisterMembers();

// The plug-in start; the module has nothing to prepare: the client library loads at the first connection.
void Func_PluginInit();

} // namespace DatabaseMySQL
