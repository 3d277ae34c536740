// The frame tick: paces the main loop on the steady clock and runs each frame's per-frame work.
#include "Engine/FrameTick.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/script/CCallback.h"
#include "API/Root/script/Callback.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/InstanceMeta.h"
#include "Engine/Engine.h"
#include "Engine/EngineHooks.h"
#include "Engine/FrameTickPasses.h"
#include "Engine/Lua/WaitingRuns.h"
#include "Engine/NamedObjects.h"
#include "Platform/Socket.h"
#include "Platform/SteadyClock.h"

#include <algorithm>

namespace QEN {

namespace {

constexpr int64_t kForegroundRate = 960;
constexpr int64_t kBackgroundRate = 10;
constexpr double kNanosecondsPerSecond = 1e9;
constexpr double kForcedCollectionSeconds = 1.0;
constexpr uintptr_t kCacheLine = 64;
// Lines of an entry's object the pass asks for ahead of its call: a timer's state ends within the third.
constexpr uintptr_t kObjectLinesAhead = 3;

class SystemTickClock : public TickClock {
public:
    int64_t Now() override { return Platform::SteadyNanoseconds(); }
    void Sleep(int64_t nanoseconds) override { Platform::SleepNanoseconds(nanoseconds); }
    void SleepUnlessReady(int64_t nanoseconds, const std::vector<Platform::SocketWait>& sockets) override
    {
        if (sockets.empty())
            Sleep(nanoseconds);
        else
            Platform::WaitForSockets(sockets.data(), sockets.size(), nanoseconds);
    }
    bool SocketsReady(const std::vector<Platform::SocketWait>& sockets) override
    {
        return Platform::SocketsReady(sockets.data(), sockets.size());
    }
};

SystemTickClock g_systemClock;
TickClock* g_clock = nullptr;
FrameTickHooks g_frameHooks;
FrameTickState g_state;
// The frame tick is taking the tick list: it keeps the entries' times apart.
bool g_passTakesTicks = false;
// The reading quiet answers share and the answers that used it; used up once anything else runs.
int64_t g_quietNow = 0;
int g_quietAnswers = kQuietAnswersAReading;
// The quiet answer being asked did its entry's work itself.
bool g_ranInPlace = false;
QuietAnswerReads g_quietReads;

bool InForeground()
{
    if (Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Client)
        return false;
    return !g_frameHooks.HasForegroundWindow || g_frameHooks.HasForegroundWindow();
}

void CollectGarbage(bool forced, int64_t deadline)
{
    const EngineHooks& hooks = GetEngineHooks();
    if (gEngine && hooks.CollectInSpareTime)
        hooks.CollectInSpareTime(*gEngine, deadline, forced);
    else if (gEngine && hooks.CollectGarbage)
        hooks.CollectGarbage(*gEngine);
}

// A frame that leaves no time to spare still steps the collector for what was allocated since the last step (a step
// costs what Lua's own pacing would): a step only once a second would keep every object dropped in that second (a
// shower's thousands) until then. A full collection waits for the forced one.
void StepCollector(int64_t deadline)
{
    const EngineHooks& hooks = GetEngineHooks();
    if (gEngine && hooks.CollectInSpareTime)
        hooks.CollectInSpareTime(*gEngine, deadline, false);
}

// Tick entries are Root::Callback values, compared, called and checked as callbacks.
struct CallbackTickOps {
    bool Equal(const Root::Callback& a, const Root::Callback& b) { return a == b; }
    // Entries share their engine; its answer holds until an entry's call runs something.
    bool Runnable(const Root::Callback& entry)
    {
        if (!m_startedKnown || entry.BoundEngine != m_engine) {
            m_engine = entry.BoundEngine;
            m_started = IsEngineStarted(m_engine);
            m_startedKnown = true;
        }
        return m_started;
    }
    // The entry reads its step from TickInterval, also when its quiet answer does its work in place of the call; the
    // frame's own value is back for whatever runs next.
    bool Call(const Root::Callback& entry, float step)
    {
        const double frame = Root::SystemInfo::TickInterval;
        // What the entry's module set on it answers: the tick asks no module what the entry's object is.
        if (entry.Quiet) {
            g_ranInPlace = false;
            Root::SystemInfo::Set_TickInterval(step);
            const bool quiet = entry.Quiet(entry);
            Root::SystemInfo::Set_TickInterval(frame);
            if (quiet && !g_ranInPlace)
                return true;
            if (quiet) {
                // As after a call: the entry is checked, and nothing known before it ran holds.
                m_startedKnown = false;
                g_quietAnswers = kQuietAnswersAReading;
                return false;
            }
        }
        m_startedKnown = false;
        g_quietAnswers = kQuietAnswersAReading;
        Root::SystemInfo::Set_TickInterval(step);
        entry.CallVoidInPlace();
        Root::SystemInfo::Set_TickInterval(frame);
        // A pass nested in the call may have left a reading taken before the rest of the call ran.
        g_quietAnswers = kQuietAnswersAReading;
        return false;
    }
    bool Valid(const Root::Callback& entry) { return entry.Get_Valid(); }
    // What the pass and a quiet answer read, one pointer further each stage: the entry's leading members (which may
    // span two cache lines); its object's block and first lines, where a tick reads its state; the object's instance
    // data, where its type is; then what the entry's quiet answer reads past the object (QuietAnswerReads). The
    // addresses of the first two stages are only handed to the prefetch, which reads nothing: the object may be gone.
    static constexpr size_t kObjectStages = 3;
    // The quiet answer's first stage goes with the instance data's.
    static constexpr size_t kPrefetchStages = kObjectStages + kQuietAnswerReadStages - 1;
    template <size_t stage> static bool Prefetch(const Root::Callback& entry)
    {
        if constexpr (stage == 0) {
            __builtin_prefetch(&entry.Function);
            __builtin_prefetch(&entry.ThisPointer);
            return true;
        } else if constexpr (stage == 1) {
            __builtin_prefetch(entry.This.Block());
            const auto object = reinterpret_cast<uintptr_t>(entry.ThisPointer);
            if (object == 0)
                return false;
            for (uintptr_t line = 0; line < kObjectLinesAhead; ++line)
                __builtin_prefetch(reinterpret_cast<const void*>(object + line * kCacheLine));
            return true;
        } else if constexpr (stage == 2) {
            const Abstract* object = entry.This.PtrIfAlive();
            if (!object)
                return false;
            if (object->mMeta)
                __builtin_prefetch(&object->mMeta->mOverrideType);
            return entry.Quiet && entry.Quiet == g_quietReads.quiet && g_quietReads.prefetch(*object, 0);
        } else {
            // Asked again: the entries first in the pass start at a later stage.
            if (!entry.Quiet || entry.Quiet != g_quietReads.quiet)
                return false;
            const Abstract* object = entry.This.PtrIfAlive();
            return object && g_quietReads.prefetch(*object, stage - kObjectStages + 1);
        }
    }

private:
    const Engine* m_engine = nullptr;
    bool m_started = false;
    bool m_startedKnown = false;
};

// Waits call a native callback object directly; any other target through its function node.
struct WaitCallbackOps {
    bool ConditionMet(Root::WaitCallback& wait)
    {
        if (auto* native = dynamic_cast<Root::CCallback*>(wait.Condition.This.lock().Ptr()))
            return native->CallBool();
        // A condition whose function is gone is looked up again by its name; one without a live function is met.
        if (!wait.Condition.Get_Function())
            return true;
        return wait.Condition.Func_CallBool();
    }
    // The wait is out of the list but still holds the native callback objects of its action.
    void CallAction(Root::WaitCallback& wait)
    {
        if (auto* native = dynamic_cast<Root::CCallback*>(wait.Action.This.lock().Ptr()))
            native->CallVoid();
        else
            wait.Action.Func_CallVoid();
    }
};

// Sleeps up to the end of the frame interval, at most 1 ms at a time; answers the clock afterwards. A call that
// arrives ends the sleep, so that it is answered in this frame instead of up to a frame later on each side; work
// already waiting (a whole message buffered) skips it; after a send the sockets are polled for a while first.
int64_t Pace(TickClock& clock, int64_t interval)
{
    const int64_t now = clock.Now();
    const int64_t remaining = interval - (now - g_state.LastTickTime);
    if (remaining <= 0)
        return now;
    int64_t nanoseconds = std::min(remaining, kMaxSleepNanoseconds);
    if (!g_frameHooks.CollectWakeSockets) {
        clock.Sleep(nanoseconds);
        return clock.Now();
    }
    // Kept between ticks: filled a thousand times a second.
    static std::vector<Platform::SocketWait> sockets;
    sockets.clear();
    // After a send the wait polls for a while before it sleeps: a process woken from its sleep answers a peer that
    // replies within microseconds much later than one that is still running. One that loses its core while it polls
    // (every core busy) is woken later still: the wait then sleeps at once for a while.
    const bool answerAwaited = g_frameHooks.TakeAnswerAwaited && g_frameHooks.TakeAnswerAwaited();
    if (g_frameHooks.CollectWakeSockets(sockets))
        return clock.Now();
    if (answerAwaited && !sockets.empty() && now >= g_state.AnswerPollPausedUntil) {
        const int64_t start = clock.Now();
        const int64_t polled = std::min(nanoseconds, kAnswerPollNanoseconds);
        int64_t current = start;
        bool preempted = false;
        while (current - start < polled) {
            if (clock.SocketsReady(sockets)) {
                g_state.AnswerPollPause = 0;
                return clock.Now();
            }
            const int64_t next = clock.Now();
            // A clock that stands still (one that knows no sockets) would keep the loop going.
            if (next == current)
                break;
            preempted = next - current >= kAnswerPollPreemptedNanoseconds;
            current = next;
            if (preempted)
                break;
        }
        if (preempted) {
            const int64_t pause = g_state.AnswerPollPause > 0 ? g_state.AnswerPollPause : kAnswerPollPauseNanoseconds;
            g_state.AnswerPollPausedUntil = current + pause;
            g_state.AnswerPollPause = std::min(pause * 2, kAnswerPollMaxPauseNanoseconds);
        } else {
            g_state.AnswerPollPause = 0;
        }
        nanoseconds -= current - start;
        if (nanoseconds <= 0)
            return current;
    }
    clock.SleepUnlessReady(nanoseconds, sockets);
    return clock.Now();
}

} // namespace

void TickClock::SleepUnlessReady(int64_t nanoseconds, const std::vector<Platform::SocketWait>&)
{
    Sleep(nanoseconds);
}

bool TickClock::SocketsReady(const std::vector<Platform::SocketWait>&)
{
    return false;
}

TickClock& GetTickClock()
{
    return g_clock ? *g_clock : g_systemClock;
}

TickClock* SetTickClock(TickClock* clock)
{
    TickClock* previous = &GetTickClock();
    g_clock = clock;
    return previous;
}

const FrameTickHooks& GetFrameTickHooks()
{
    return g_frameHooks;
}

FrameTickHooks SetFrameTickHooks(const FrameTickHooks& hooks)
{
    FrameTickHooks previous = g_frameHooks;
    g_frameHooks = hooks;
    return previous;
}

FrameTickState& GetFrameTickState()
{
    return g_state;
}

int64_t FrameIntervalNanoseconds(bool foreground)
{
    // Integer milliseconds first: 960 frames a second give 1 ms, not 1.04 ms.
    return (1000 / (foreground ? kForegroundRate : kBackgroundRate)) * 1000000;
}

void TickEntriesLeaving()
{
    CopyRemainingTickEntries();
}

void SetQuietAnswerReads(const QuietAnswerReads& reads)
{
    g_quietReads = reads.prefetch ? reads : QuietAnswerReads();
}

void TickEntryRanInPlace()
{
    g_ranInPlace = true;
}

int64_t QuietAnswerNow()
{
    if (g_quietAnswers >= kQuietAnswersAReading) {
        g_quietNow = GetTickClock().Now();
        g_quietAnswers = 0;
    }
    ++g_quietAnswers;
    return g_quietNow;
}

int64_t QuietAnswerLastReading()
{
    return g_quietNow;
}

bool TickEntriesTouched()
{
    if (g_passTakesTicks)
        return false;
    WriteBackTickTimes();
    return true;
}

uint64_t TickEntryCuts()
{
    return gTickEntryCuts;
}

Engine* TickEntryEngine(const Root::Callback& entry)
{
    return entry.BoundEngine;
}

bool TickEntryUnder(const Root::Callback& entry, const Engine* engine)
{
    return !entry.BoundEngine || entry.BoundEngine == engine;
}

void RunWaits(int64_t frameNanoseconds)
{
    using Root::SystemInfo;
    WaitingRuns& runs = GetWaitingRuns();
    runs.BeginPass(frameNanoseconds);
    WaitCallbackOps waitOps;
    RunWaitCallbacks(SystemInfo::WaitCallbacks, static_cast<double>(frameNanoseconds) / kNanosecondsPerSecond,
        SystemInfo::s_RemovedWaitCallbacks, waitOps);
    runs.RunDue(SystemInfo::s_RemovedWaitCallbacks);
}

void RunFrameTick()
{
    using Root::SystemInfo;
    // What the last frame changed in the object trees is in the named objects' indexes from here on.
    NamedObjects::NewFrame();
    ++g_state.Frames;
    TickClock& clock = GetTickClock();
    const int64_t interval = FrameIntervalNanoseconds(InForeground());
    int64_t now = clock.Now();
    if (!g_state.Started) {
        g_state.LastTickTime = now;
        g_state.Started = true;
    }
    const int64_t remaining = interval - (now - g_state.LastTickTime);

    g_state.TickTimeSum += SystemInfo::TickInterval;
    bool forced = false;
    if (g_state.TickTimeSum >= kForcedCollectionSeconds) {
        g_state.TickTimeSum = 0.0;
        forced = true;
    }
    if (remaining > 0 || forced) {
        CollectGarbage(forced, g_state.LastTickTime + interval);
        if (!Root::gSystemLogOptions.DisableSleep)
            now = Pace(clock, interval);
    } else {
        StepCollector(g_state.LastTickTime + interval);
    }

    const double dt
        = std::min(static_cast<double>(now - g_state.LastTickTime) / kNanosecondsPerSecond, kMaxFrameSeconds);
    const int64_t frameNanoseconds
        = std::min(now - g_state.LastTickTime, static_cast<int64_t>(kMaxFrameSeconds * kNanosecondsPerSecond));
    g_state.LastTickTime = now;
    SystemInfo::Set_TickInterval(dt);
    SystemInfo::TickFunctionsChanged = false;

    CallbackTickOps tickOps;
    g_quietAnswers = kQuietAnswersAReading;
    g_passTakesTicks = true;
    Array<Root::Callback>& ticks = SystemInfo::GetTicks();
    g_passTakesTicks = false;
    RunTickFunctions(ticks, static_cast<float>(dt), SystemInfo::TickFunctionsChanged, tickOps);

    RunWaits(frameNanoseconds);
    // Worker-thread jobs complete on this thread, in the frame their result is ready.
    if (gEngine)
        gEngine->PollJobs();

    if (g_frameHooks.MarkMousePosition)
        g_frameHooks.MarkMousePosition();
    const EngineHooks& engineHooks = GetEngineHooks();
    if (gEngine && engineHooks.AdvanceInterpolations)
        engineHooks.AdvanceInterpolations(*gEngine, dt);
}

} // namespace QEN
