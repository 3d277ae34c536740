// Registration of the PhysicsJolt module: its types and its member callers.
#pragma once

namespace PhysicsJolt {

void RegisterTypes();
void RegisterMembers();

} // namespace PhysicsJolt
