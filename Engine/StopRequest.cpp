// Stop signals in the engine: the handler hooks the Lua threads the user-interface thread runs, and the hook or the
// idle pass, whichever comes first, quits; past the deadline, the deadline thread writes the last lines and ends.
#include "Engine/StopRequest.h"

#include "API/Root/log/Log.h"
#include "API/Root/system/RunFunctions.h"
#include "Base/HexText.h"
#include "Base/Log.h"
#include "Base/LogFront.h"
#include "Engine/EngineHooks.h"
#include "Engine/Lua/LuaBoundary.h"
#include "Engine/Startup.h"
#include "Platform/Diagnostics.h"
#include "Platform/Signals.h"

#include <lua.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace QEN {

namespace {

// Resumes nest no deeper than Lua's own limit on nested C calls (200): a handler walks no more of the chain than this.
constexpr int kMostRunning = 256;

// Read by the deadline thread.
std::atomic<bool> g_taken { false };
bool (*g_closePeek)() = nullptr;
void (*g_closeNote)() = nullptr;
bool (*g_closeElsewhere)() = nullptr;
// Set by a poke that armed the close peek, cleared when the peek ran: still set at the next poke, the thread spent
// the whole interval inside one call (or where hooks do not run, a finalizer).
std::atomic<bool> g_peekArmed { false };
// How often a long run is asked for a close request, and how often the idle passes note the window to ask about.
constexpr int kPeekMilliseconds = 250;
constexpr auto kNoteInterval = std::chrono::milliseconds(100);
// How long the user-interface thread has to reach a stop asked of it.
constexpr int kStopDeadlineMilliseconds = 2000;

const char* ReasonText(int reason)
{
    return reason == Platform::kCloseRequest ? "the window manager's close" : Platform::SignalName(reason);
}

void Quit(const char* reason)
{
    if (g_taken.exchange(true))
        return;
    Platform::StopReached();
    LogInfo(String("Stopping on ") + reason + ".");
    AbortRunningEngine();
    Root::Log::RequestQuit();
}

Root::LogEntry EngineLine(const String& message)
{
    return Root::LogEntry(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Info, message);
}

// On the deadline thread: the user-interface thread never reached the stop. The lines it would have written are
// written here, with the exit code it would have had, and the process ends without it.
void EndOverdue(int reason)
{
    const std::unique_lock<std::recursive_mutex> lock = LogFront::TryLock(500);
    // Without the lock the entries may be changing: the level seen as they were added answers instead.
    const int exitCode = lock.owns_lock() ? ExitCodeFromLog() : (Root::Log::WarnedWithoutLock() ? 1 : 0);
    QEN::Array<Root::LogEntry> lines;
    if (!g_taken.load())
        lines.push_back(EngineLine(String("Stopping on ") + ReasonText(reason) + "."));
    lines.push_back(EngineLine("The user-interface thread did not reach the stop within "
        + std::to_string(kStopDeadlineMilliseconds / 1000) + " s: the player ends without it."));
    if (!Root::Get_QuitRequested())
        lines.push_back(EngineLine("Quitting application."));
    lines.push_back(EngineLine("Finishing application with exit code: 0x" + ToHexString(uint64_t(exitCode), 0)));
    Root::Log::WriteLastLines(lines);
    Platform::EndProcessNow(exitCode);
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
    g_peekArmed.store(false, std::memory_order_relaxed);
    bool close = false;
    const bool outer = LuaEnterNative();
    try {
        // A close another thread saw is taken here too.
        const int asked = Platform::StopSignal();
        close = asked != 0 || (g_closePeek && g_closePeek());
        if (close)
            Quit(asked != 0 ? ReasonText(asked) : "the window manager's close");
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
    const LuaThreadRun* innermost = LuaThreadRun::Innermost();
    std::atomic_signal_fence(std::memory_order_acquire);
    if (!innermost)
        return;
    lua_State* thread = innermost->Thread();
    if (thread && !lua_gethook(thread)) {
        lua_sethook(thread, PeekForClose, LUA_MASKCOUNT, 1);
        g_peekArmed.store(true, std::memory_order_relaxed);
    } else if (thread && lua_gethook(thread) == PeekForClose) {
        // Armed at the last poke and not run since: the flag stays.
    } else {
        g_peekArmed.store(false, std::memory_order_relaxed);
    }
}

// On the watching thread: the user-interface thread did not reach an instruction since the last poke, so only this
// thread can see the window manager's close.
bool StuckWithCloseRequest()
{
    return g_peekArmed.load(std::memory_order_relaxed) && g_closeElsewhere && g_closeElsewhere();
}

// Inside the signal handler: setting a hook is the one change Lua allows on a running state from there.
void InterruptRunningScripts()
{
    const LuaThreadRun* run = LuaThreadRun::Innermost();
    std::atomic_signal_fence(std::memory_order_acquire);
    for (int i = 0; run && i < kMostRunning; ++i, run = run->Outer()) {
        if (lua_State* thread = run->Thread())
            lua_sethook(thread, StopOnSignal, LUA_MASKCOUNT, 1);
    }
}

} // namespace

void InstallStopRequests()
{
    tStopRequestsThread = true;
    Platform::InstallStopSignals(&InterruptRunningScripts);
}

void StartStopDeadline()
{
    Platform::SetStopDeadline(kStopDeadlineMilliseconds, &EndOverdue);
}

void RunEnded()
{
    Platform::StopReached();
}

void TakeStopRequest()
{
    // An idle pass, also one a script's own event pump runs: the loop handles the window's events now, so what runs
    // around it is no long run that the window manager's close would wait for.
    StopRequestDetail::gRunningStretch.store(
        StopRequestDetail::gRunningStretch.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (const int signal = Platform::StopSignal())
        Quit(ReasonText(signal));
    if (g_closeNote) {
        static auto s_noted = std::chrono::steady_clock::time_point();
        const auto now = std::chrono::steady_clock::now();
        if (now - s_noted >= kNoteInterval) {
            s_noted = now;
            g_closeNote();
        }
    }
}

void SetCloseRequestPeek(bool (*peek)(), void (*note)(), bool (*elsewhere)())
{
    g_closePeek = peek;
    g_closeNote = note;
    g_closeElsewhere = elsewhere;
    if (peek)
        Platform::WatchBusyStretches(&StopRequestDetail::gRunningNow, &StopRequestDetail::gRunningStretch,
            &ArmClosePeek, kPeekMilliseconds, &StuckWithCloseRequest);
}

} // namespace QEN
