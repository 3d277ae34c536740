// Registration of the Audio module: its types and its member callers.
#pragma once

namespace Audio {

void RegisterTypes();
void RegisterMembers();

} // namespace Audio
