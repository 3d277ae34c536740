// Registration of the DatabaseMySQL module: its types and its member callers, and the plug-in start.
#pragma once

#include "Engine/TypeRows.h"

namespace DatabaseMySQL {

// The shapes the generated type rows bind with, and the rows themselves, in the description's order.
using QEN::BindCreatable;
using QEN::BindPlain;
using QEN::TypeRow;
const TypeRow* TypeRows(size_t& count);

void RegisterTypes();
// Generated from the description (the DatabaseMySQLGlue library).
void RegisterMembers();

// The plug-in start; the module has nothing to prepare: the client library loads at the first connection.
void Func_PluginInit();

} // namespace DatabaseMySQL
