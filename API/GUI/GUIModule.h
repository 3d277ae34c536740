// Registration of the GUI module: its types and its member callers.
#pragma once

namespace GUI {

void RegisterTypes();
void RegisterMembers();

} // namespace GUI
