// Registration of the Game module: its types and its member callers.
#pragma once

namespace Game {

void RegisterTypes();
void RegisterMembers();

} // namespace Game
