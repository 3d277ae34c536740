// The counts of the walks over object trees, one for every library that walks them.
#include "API/Game/objects/TreeWalk.h"

namespace Game {

uint64_t TreeWalk::s_lastNumber = 0;
uint64_t SharedTreeWalk::s_current[kTreeWalkKinds] = {};

} // namespace Game
