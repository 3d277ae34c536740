// The Game module's single registration table; classes are added here as they are built.
#include "API/Game/GameModule.h"

namespace Game {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace Game
