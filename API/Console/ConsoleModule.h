// Registration of the Console module: its types and its member callers.
#pragma once

namespace Console {

void RegisterTypes();
void RegisterMembers();

} // namespace Console
