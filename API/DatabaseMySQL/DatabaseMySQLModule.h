// Registration of the DatabaseMySQL module: its types and its member callers.
#pragma once

namespace DatabaseMySQL {

void RegisterTypes();
void RegisterMembers();

} // namespace DatabaseMySQL
