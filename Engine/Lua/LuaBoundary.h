// Where Lua and the engine's C++ meet. Lua is linked as its C library, so a Lua error or a yield is a longjmp, which
// runs no destructor on its way: none may cross a frame that owns a C++ object or holds a lock. So every C function
// the engine hands Lua is a LuaEntry, and every continuation a LuaContinuation. Engine code below an entry raises and
// suspends by throwing (LuaRaise, LuaRaised, a LuaYieldRequest); the entry catches the throw, and once it has unwound
// every C++ frame below, raises or yields from its own frame, which owns nothing. While an engine frame is innermost,
// an allocation never fails into a longjmp either: Lua's allocator takes a reserve and the entry raises the shortage
// as Lua's memory error when it returns to Lua.
// Without Lua's headers: the generated glue makes its direct entries here too.
#pragma once

#include <cstdint>

struct lua_State;

namespace QEN {

using LuaNativeFunction = int (*)(lua_State* state);
using LuaContinuationFunction = int (*)(lua_State* state, int status, intptr_t context);

// Thrown with the error value on top of the stack: the entry raises it.
struct LuaRaised { };

// Thrown to suspend the running coroutine with the top results values. Its resume calls again, itself a
// LuaContinuation; with none, the resume's values are the entry's results.
struct LuaYieldRequest {
    int results;
    intptr_t context;
    LuaContinuationFunction again;
};

// Which side runs now on this thread: native while the innermost frame is the engine's (inside an entry, and outside
// Lua altogether), not while Lua runs code the engine called.
struct LuaFrames {
    bool native = true;
    // An allocation ran out while native: raised as Lua's memory error when the entry returns.
    bool shortage = false;
    // Native code asked for a yield as it returns (LuaAskYield): the entry makes it, without a throw on the way.
    bool yieldAsked = false;
    // The allocations Lua is to be refused, to raise that error as Lua's own.
    int refuse = 0;
    // The yield asked for: the light userdata it yields, and how its resume goes on.
    const void* yieldMarker = nullptr;
    intptr_t yieldContext = 0;
    LuaContinuationFunction yieldAgain = nullptr;
    // Pause yields asked for on this thread, counted: a resume across which the count stands yielded no pause, and its
    // results need no look for the pause's marker.
    uint32_t pauseYields = 0;
    // Bytes allocated since the spare-time collection last took them: its work is paced by them.
    size_t allocated = 0;
};
inline thread_local LuaFrames tLuaFrames;

// How a body that threw ends its entry: filled by LuaTakeThrown.
struct LuaEntryExit {
    int kind;
    int results;
    intptr_t context;
    LuaContinuationFunction again;
};

// Reads the exception being handled into exit, pushing the error value when it is a native failure; always -1.
// Out of line, so that an entry's frame builds nothing.
int LuaTakeThrown(lua_State* state, LuaEntryExit& exit) noexcept;
// Raises or yields as exit says (results < 0), or raises the shortage; from the entry's own frame, which owns nothing
// by then.
int LuaLeaveEntry(lua_State* state, const LuaEntryExit& exit, int results);
// Makes the yield asked for by native code that returned without a failure or a shortage. Called last, so that the
// entry's frame has gone when the yield leaves: LuaLeaveEntry's first case, without its frame.
int LuaYieldAsked(lua_State* state);

// Lua runs code the engine calls, between the two: the value Enter gives is Leave's. A longjmp that passes Leave
// lands in a protected call of the engine's, which leaves in its turn, or in Lua, where native is false already.
// LuaEnterNative marks the engine's frame innermost the same way, up to LuaLeaveLua(outer).
inline bool LuaMarkNative(bool native)
{
    LuaFrames& frames = tLuaFrames;
    const bool outer = frames.native;
    frames.native = native;
    return outer;
}
inline bool LuaEnterLua()
{
    return LuaMarkNative(false);
}
inline bool LuaEnterNative()
{
    return LuaMarkNative(true);
}
inline void LuaLeaveLua(bool outer)
{
    tLuaFrames.native = outer;
}

// Runs body() as the engine's frame, and raises, yields or returns as it ended. Inlined into each entry, so that the
// body and the entry's frame are one.
template <class Body> [[gnu::always_inline]] inline int LuaRunAsEntry(lua_State* state, const Body& body)
{
    const bool outer = LuaEnterNative();
    LuaEntryExit exit;
    int results;
    try {
        results = body();
    } catch (...) {
        results = LuaTakeThrown(state, exit);
    }
    LuaLeaveLua(outer);
    const LuaFrames& frames = tLuaFrames;
    if (results < 0 || (frames.shortage | frames.yieldAsked)) [[unlikely]] {
        if (results >= 0 && !frames.shortage)
            return LuaYieldAsked(state);
        return LuaLeaveEntry(state, exit, results);
    }
    return results;
}

// Asks the entry that the running native code returns to for a yield of the marker (a light userdata), pushed on top of
// what the code leaves; its resume goes on with again (a LuaContinuation), or without one gives the resume's values as
// the entry's results. The native code returns at once after asking: what it would run afterwards runs before the
// yield. Cheaper than a LuaYieldRequest, which is thrown.
inline void LuaAskYield(const void* marker, intptr_t context, LuaContinuationFunction again)
{
    LuaFrames& frames = tLuaFrames;
    frames.yieldAsked = true;
    ++frames.pauseYields;
    frames.yieldMarker = marker;
    frames.yieldContext = context;
    frames.yieldAgain = again;
}

// The C function Lua calls for F.
template <LuaNativeFunction F> int LuaEntry(lua_State* state)
{
    return LuaRunAsEntry(state, [state] { return F(state); });
}

// A C function Lua calls for F where F uses Lua's API alone, keeps nothing of the engine's in its frame and enters
// the engine only through an entry it calls, as a function of Lua's own library does: Lua's errors leave it as they
// leave those. For the few functions a script calls so often that an entry would cost more than their own work.
template <LuaNativeFunction F> int LuaApiOnly(lua_State* state)
{
    return F(state);
}

// The continuation Lua calls for K, as an entry.
template <LuaContinuationFunction K> int LuaContinuation(lua_State* state, int status, intptr_t context)
{
    return LuaRunAsEntry(state, [state, status, context] { return K(state, status, context); });
}

// The "__gc" handler Lua calls for F. It never raises: a collection runs at whichever allocation asked for it, an
// engine frame's among them, and Lua raises a handler's error from there. What F throws is dropped; a shortage is
// left for the entry that the collection runs under, or the next one.
template <LuaNativeFunction F> int LuaFinalizer(lua_State* state)
{
    const bool outer = LuaEnterNative();
    try {
        F(state);
    } catch (...) {
    }
    LuaLeaveLua(outer);
    return 0;
}

// Raises the error value on top of the stack from engine code under an entry.
[[noreturn]] inline void LuaThrowTop()
{
    throw LuaRaised {};
}

} // namespace QEN
