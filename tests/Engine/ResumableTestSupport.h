// Helpers for runs that pause: a wait function that pauses once per call, a report sink and the resume loop.
#pragma once

#include "LuaEval.h"
#include "LuaTestApi.h"

#include "API/Root/script/CCallback.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/values/Time.h"
#include "Engine/FrameTick.h"
#include "Engine/Lua/LuaGuard.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/ScriptRunner.h"
#include "Engine/Lua/WaitingRuns.h"

#include <lauxlib.h>
#include <lua.h>

#include <vector>

namespace ResumableTest {

constexpr int64_t kFrame = 50 * 1000 * 1000;

// A frame clock the test moves by hand.
class ManualClock : public QEN::TickClock {
public:
    int64_t Now() override { return now; }
    void Sleep(int64_t) override { }
    int64_t now = 1000 * kFrame;
};

// delay(seconds): Root.Delay with a duration in seconds.
inline int Delay(lua_State* state)
{
    // As the generated glue does: a pause yields the state it runs on.
    QEN::LuaGuardScope guard(state);
    Root::Time duration;
    duration.Set_TotalSeconds(lua_tonumber(state, 1));
    Root::Func_Delay(duration);
    return 0;
}

// Publishes delay() and starts the frame tick afresh on the given clock; returns the clock it replaced.
inline QEN::TickClock* StartDelayTicks(lua_State* state, ManualClock& clock)
{
    lua_pushglobaltable(state);
    lua_pushliteral(state, "delay");
    lua_pushcfunction(state, QEN::LuaEntry<Delay>);
    lua_rawset(state, -3);
    lua_pop(state, 1);
    Root::SystemInfo::WaitCallbacks.clear();
    QEN::TickClock* previous = QEN::SetTickClock(&clock);
    QEN::GetFrameTickState() = QEN::FrameTickState();
    QEN::RunFrameTick();
    return previous;
}

// hold(): the first call pauses the running script; the call made again on resume passes.
inline int Hold(lua_State* state)
{
    QEN::ScriptContext* context = QEN::LuaRunningContext(state);
    if (!context)
        return 0;
    Root::Variant& held = context->Local("_Held");
    const bool pause = !held.Get_Bool();
    held = Root::Variant(pause);
    if (pause)
        QEN::LuaSuspendToCallAgain(state, *context);
    return 0;
}

inline std::vector<String>& Reports()
{
    static std::vector<String> reports;
    return reports;
}

// report(text): records the text.
inline int Report(lua_State* state)
{
    size_t length = 0;
    const char* text = luaL_tolstring(state, 1, &length);
    Reports().emplace_back(text, length);
    return 0;
}

inline void InstallHelpers(lua_State* state)
{
    lua_pushglobaltable(state);
    // Raw sets: the globals table sends new names to the engine's variables.
    lua_pushliteral(state, "hold");
    lua_pushcfunction(state, QEN::LuaEntry<Hold>);
    lua_rawset(state, -3);
    lua_pushliteral(state, "report");
    lua_pushcfunction(state, QEN::LuaEntry<Report>);
    lua_rawset(state, -3);
    lua_pop(state, 1);
    Reports().clear();
}

// Runs the pending waits and the paused runs as the frame tick does, one frame of TickInterval at a time; returns the
// number of frames.
inline int ResumeAll(int frameLimit = 100000)
{
    int frames = 0;
    QEN::WaitingRuns& runs = QEN::GetWaitingRuns();
    while ((!Root::SystemInfo::WaitCallbacks.empty() || runs.Count() > 0) && frames < frameLimit) {
        ++frames;
        runs.BeginPass(static_cast<int64_t>(Root::SystemInfo::TickInterval * 1e9));
        QEN::Array<Root::WaitCallback> pending;
        pending.swap(Root::SystemInfo::WaitCallbacks);
        for (Root::WaitCallback& wait : pending) {
            auto* native = dynamic_cast<Root::CCallback*>(wait.Action.This.lock().Ptr());
            if (native)
                native->CallVoid();
        }
        const bool removed = false;
        runs.RunDue(removed);
    }
    return frames;
}

} // namespace ResumableTest
