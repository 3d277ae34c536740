// Compiles Lua text without running it.
#pragma once

#include "Base/String.h"

namespace QEN {

class LuaScripter;

// True when the text compiles as a chunk on the scripter's state; the compiled chunk is dropped.
bool LuaCompiles(LuaScripter& scripter, const String& code);

} // namespace QEN
