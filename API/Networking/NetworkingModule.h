// Registration of the Networking module: its types and its member callers.
#pragma once

namespace Networking {

void RegisterTypes();
void RegisterMembers();
// Once the application node holds the project's API: its own network functions, after the modules' ones.
void RegisterProjectMembers();

} // namespace Networking
