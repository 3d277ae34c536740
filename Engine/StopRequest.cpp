// Stop signals in the engine: the handler hooks the Lua threads the user-interface thread runs, and the hook or the
// idle pass, whichever comes first, quits.
#include "Engine/StopRequest.h"

#include "API/Root/log/Log.h"
#include "Base/Log.h"
#include "Engine/EngineHooks.h"
#include "Engine/Lua/LuaBoundary.h"
#include "Platform/Signals.h"

#include <lua.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace QEN {

namespace {

// Resumes nest no deeper than Lua's own limit on nested C calls (200); deeper ones are counted but not kept.
constexpr int kMostRunning = 256;

// Written by the user-interface thread, read by the signal handler that interrupts it: the handler sees every
// thread below the depth it reads, each one alive while its resume lasts.
std::atomic<lua_State*> g_running[kMostRunning];
std::atomic<int> g_runningDepth { 0 };
// Changes at every outermost resume: a watch that sees it unchanged with a resume under way sees one long run.
std::atomic<uint64_t> g_runningStretch { 0 };
std::thread::id g_userInterfaceThread;
bool g_taken = false;
bool (*g_closePeek)() = nullptr;
// How often a long run is asked for a close request.
constexpr int kPeekMilliseconds = 250;

void Quit(const char* reason)
{
    if (g_taken)
        return;
    g_taken = true;
    LogInfo(String("Stopping on ") + reason + ".");
    AbortRunningEngine();
    Root::Log::RequestQuit();
}

// The script stops here: the quit is asked for first, so that its end is no failure of the script.
void StopOnSignal(lua_State* state, lua_Debug*)
{
    lua_sethook(state, nullptr, 0, 0);
    const bool outer = LuaEnterNative();
    try {
        TakeStopRequest();
    } catch (...) {
    }
    LuaLeaveLua(outer);
    lua_pushliteral(state, "Quitting application.");
    lua_error(state);
}

// A one-shot hook: the run goes on unless the window manager asked for the close.
void PeekForClose(lua_State* state, lua_Debug*)
{
    lua_sethook(state, nullptr, 0, 0);
    bool close = false;
    const bool outer = LuaEnterNative();
    try {
        close = g_closePeek && g_closePeek();
        if (close)
            Quit("the window manager's close");
    } catch (...) {
    }
    LuaLeaveLua(outer);
    if (!close)
        return;
    lua_pushliteral(state, "Quitting application.");
    lua_error(state);
}

// Inside the signal handler of a long run's poke: the innermost thread is asked at its next instruction, unless the
// script keeps a hook of its own there, which stays as it is.
void ArmClosePeek()
{
    const int depth = g_runningDepth.load(std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_acquire);
    if (depth <= 0 || depth > kMostRunning)
        return;
    lua_State* thread = g_running[depth - 1].load(std::memory_order_relaxed);
    if (thread && !lua_gethook(thread))
        lua_sethook(thread, PeekForClose, LUA_MASKCOUNT, 1);
}

// Inside the signal handler: setting a hook is the one change Lua allows on a running state from there.
void InterruptRunningScripts()
{
    const int depth = std::min(g_runningDepth.load(std::memory_order_relaxed), kMostRunning);
    std::atomic_signal_fence(std::memory_order_acquire);
    for (int i = 0; i < depth; ++i) {
        if (lua_State* thread = g_running[i].load(std::memory_order_relaxed))
            lua_sethook(thread, StopOnSignal, LUA_MASKCOUNT, 1);
    }
}

} // namespace

void InstallStopRequests()
{
    g_userInterfaceThread = std::this_thread::get_id();
    Platform::InstallStopSignals(&InterruptRunningScripts);
}

void TakeStopRequest()
{
    // An idle pass, also one a script's own event pump runs: the loop handles the window's events now, so what runs
    // around it is no long run that the window manager's close would wait for.
    g_runningStretch.store(g_runningStretch.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (const int signal = Platform::StopSignal())
        Quit(Platform::SignalName(signal));
}

void SetCloseRequestPeek(bool (*peek)())
{
    g_closePeek = peek;
    if (peek)
        Platform::WatchBusyStretches(&g_runningDepth, &g_runningStretch, &ArmClosePeek, kPeekMilliseconds);
}

LuaThreadRun::LuaThreadRun(lua_State* thread) noexcept
    : m_counted(std::this_thread::get_id() == g_userInterfaceThread)
{
    if (!m_counted)
        return;
    const int depth = g_runningDepth.load(std::memory_order_relaxed);
    if (depth < kMostRunning)
        g_running[depth].store(thread, std::memory_order_relaxed);
    if (depth == 0)
        g_runningStretch.store(g_runningStretch.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // The thread is in its place before the handler can count it.
    std::atomic_signal_fence(std::memory_order_release);
    g_runningDepth.store(depth + 1, std::memory_order_relaxed);
}

LuaThreadRun::~LuaThreadRun()
{
    if (m_counted)
        g_runningDepth.store(g_runningDepth.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

} // namespace QEN
