// The scopes a script's call into the engine runs under, without Lua's headers: the generated glue's direct entries
// set them up in their own frame.
#pragma once

#include <cstdint>

struct lua_State;

extern "C" {
void* lua_touserdata(lua_State* state, int index);
}

namespace QEN {

// The layouts of the engine's userdata (LuaInternal.h). The kinds after Borrowed are the engine's own userdata, which
// are no script values.
enum class LuaUserdataKind {
    None = 0,
    Handle = 1,
    Owned = 2,
    Borrowed = 3,
    CacheOwner = 4,
    FastMembers = 5,
    ReadVariant = 6,
    NodeBox = 7,
    HandlerBox = 8,
    Last = HandlerBox
};

// The value a glue call runs on: its stack index and its userdata's memory.
struct LuaBorrowParent {
    lua_State* state = nullptr;
    int index = 0;
    const void* memory = nullptr;
    // The userdata's layout when the caller has read it already.
    LuaUserdataKind kind = LuaUserdataKind::None;
};

// Names the value a glue call runs on (at a stack index), so that the borrowed values it hands out keep that
// value's owner alive and are checked against the arrays they point into. Scopes nest; 0 names none.
class LuaBorrowScope {
public:
    LuaBorrowScope(lua_State* state, int index)
        : LuaBorrowScope(state, index, index > 0 ? lua_touserdata(state, index) : nullptr)
    {
    }
    // The same for a value whose memory (and layout) the caller has read already.
    LuaBorrowScope(lua_State* state, int index, const void* memory, LuaUserdataKind kind = LuaUserdataKind::None)
        : m_parent { state, index, memory, kind }
        , m_outer(s_current)
    {
        // A positive index is already absolute; none other names a value.
        s_current = index > 0 ? &m_parent : nullptr;
    }
    ~LuaBorrowScope() { s_current = m_outer; }
    LuaBorrowScope(const LuaBorrowScope&) = delete;
    LuaBorrowScope& operator=(const LuaBorrowScope&) = delete;

    // The value the running glue call was reached through.
    static const LuaBorrowParent& Current() { return s_current ? *s_current : s_none; }

private:
    static inline thread_local const LuaBorrowParent* s_current = nullptr;
    static inline const LuaBorrowParent s_none {};
    LuaBorrowParent m_parent;
    const LuaBorrowParent* m_outer;
};

// Keeps the variants that LuaReadVariantInto hands out during one glue call alive until it returns. Most calls
// read no variant: the scope touches Lua only once one is anchored under it.
class LuaAnchorScope {
public:
    explicit LuaAnchorScope(lua_State*)
        : m_outer(s_current)
    {
        s_current = this;
    }
    ~LuaAnchorScope()
    {
        s_current = m_outer;
        if (m_state)
            ClearAnchors();
    }
    LuaAnchorScope(const LuaAnchorScope&) = delete;
    LuaAnchorScope& operator=(const LuaAnchorScope&) = delete;

    // The innermost scope of this thread, or null.
    static LuaAnchorScope* Current() { return s_current; }
    // Called before the first anchor under this scope: remembers where its anchors begin.
    void Begin(lua_State* state, int64_t base);

private:
    // Runs while a Lua error unwinds too: clearing slots allocates nothing, so it cannot raise.
    void ClearAnchors();

    static inline thread_local LuaAnchorScope* s_current = nullptr;
    LuaAnchorScope* m_outer;
    lua_State* m_state = nullptr;
    int64_t m_base = -1;
};

} // namespace QEN
