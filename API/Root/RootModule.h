// Registration of the Root module: its types and its member callers.
#pragma once

namespace Root {

void RegisterTypes();
void RegisterMembers();

} // namespace Root
