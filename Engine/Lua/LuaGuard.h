// The guard of a script's call into the engine, without Lua's headers: the generated glue's direct entries set it up
// themselves.
#pragma once

struct lua_State;

namespace QEN {

// Marks a script's call into the engine: a null guard or assertion that fails under it raises its text as the
// script's Lua error instead of stopping the process. Scopes nest; each restores the one it replaced.
class LuaGuardScope {
public:
    explicit LuaGuardScope(lua_State* state)
        : m_previous(s_state)
    {
        s_state = state;
    }
    ~LuaGuardScope() { s_state = m_previous; }
    LuaGuardScope(const LuaGuardScope&) = delete;
    LuaGuardScope& operator=(const LuaGuardScope&) = delete;

    // The state of the innermost scope of this thread, or null.
    static lua_State* Current() { return s_state; }
    // Where this thread's scope is kept, as the code that asks sees it: a module library with a copy of its own
    // would name another place than the engine's.
    static const void* Identity() { return &s_state; }

private:
    // Hands the guards' failures to the innermost scope, once while the program starts (before any Lua state can
    // exist), so that a scope tests for nothing.
    static bool Install();

    static inline thread_local lua_State* s_state = nullptr;
    static const bool s_installed;
    lua_State* m_previous;
};

// Raises a native exception's text as the running script's Lua error; out of line, so that a caller's frame builds
// no text.
[[noreturn, gnu::noinline]] void LuaRaiseNativeFailure(lua_State* state, const char* what);

} // namespace QEN
