// Registration of the PhysicsBox2D module: its types and its member callers.
#pragma once

namespace PhysicsBox2D {

void RegisterTypes();
void RegisterMembers();

} // namespace PhysicsBox2D
