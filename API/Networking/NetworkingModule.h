// Registration of the Networking module: its types and its member callers.
#pragma once

namespace Networking {

void RegisterTypes();
void RegisterMembers();

} // namespace Networking
