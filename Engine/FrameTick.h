// The frame tick that the idle frame runs (and Root::SystemInfo::Tick for a script's own frame): pacing on the
// steady clock, the frame time, tick functions, wait callbacks and property interpolations.
#pragma once

#include "Base/Array.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {
struct SocketWait;
} // namespace Platform

namespace Root {
class Callback;
} // namespace Root

namespace QEN {

class Abstract;
class Engine;

// The steady clock and the sleep the tick paces with. Tests put a fake in place of the system one.
class TickClock {
public:
    virtual ~TickClock() = default;
    // Nanoseconds of a monotonic clock.
    virtual int64_t Now() = 0;
    virtual void Sleep(int64_t nanoseconds) = 0;
    // The same sleep, ended early once one of the sockets is ready. A clock that knows no sockets just sleeps.
    virtual void SleepUnlessReady(int64_t nanoseconds, const std::vector<Platform::SocketWait>& sockets);
    // Whether one of the sockets is ready now. A clock that knows no sockets never sees one ready.
    virtual bool SocketsReady(const std::vector<Platform::SocketWait>& sockets);
};

TickClock& GetTickClock();
// Installs a clock (null restores the system clock) and returns the one it replaces.
TickClock* SetTickClock(TickClock* clock);

// What the tick asks of its surroundings; each hook is optional.
struct FrameTickHooks {
    // Whether a window of this process has the focus; the GUI plug-in answers from the toolkit. Without
    // the toolkit the process counts as in the foreground.
    bool (*HasForegroundWindow)() = nullptr;
    // Marks the mouse position for a fresh read from the system.
    void (*MarkMousePosition)() = nullptr;
    // Fills the sockets whose readiness ends the pacing sleep (a call arriving, queued bytes that can go out); true
    // when work is waiting already, so that the tick does not sleep at all. The networking module answers.
    bool (*CollectWakeSockets)(std::vector<Platform::SocketWait>& sockets) = nullptr;
    // Whether a connection sent bytes since the last pacing wait, so that its peer's answer may be close; asking
    // clears it. The networking module answers.
    bool (*TakeAnswerAwaited)() = nullptr;
};

const FrameTickHooks& GetFrameTickHooks();
FrameTickHooks SetFrameTickHooks(const FrameTickHooks& hooks);

// The tick's memory between calls.
struct FrameTickState {
    // Steady-clock moment of the previous tick; taken on the first call.
    int64_t LastTickTime = 0;
    bool Started = false;
    // Frames begun so far: what a frame's wait learnt holds for that frame only.
    uint64_t Frames = 0;
    // Frame time summed since the last forced collection.
    double TickTimeSum = 0.0;
    // Until this steady-clock moment the wait after a send sleeps at once: a poll there lost its core.
    int64_t AnswerPollPausedUntil = 0;
    // The pause the next lost core starts; 0 after a poll that kept its core.
    int64_t AnswerPollPause = 0;
};

FrameTickState& GetFrameTickState();

// One frame, in order: collection in spare time, pacing (ended early by network input), frame time, tick functions,
// wait callbacks, mouse position, property interpolations.
void RunFrameTick();

// The wait pass of a frame of that length: the wait callbacks, then the paused script runs whose waits end in it.
void RunWaits(int64_t frameNanoseconds);

// Called before entries leave the tick list (Root::SystemInfo::GetTicks): a pass over the list that is running calls
// its due entries where they are listed, and copies the ones it has still to call first.
void TickEntriesLeaving();

// Called when anything takes the tick list (Root::SystemInfo::GetTicks): unless the frame tick takes it, the times the
// entries gathered, which the frame tick keeps apart from them, are written back into them, and the answer is true.
bool TickEntriesTouched();

// Counts the times entries were about to leave the tick list (TickEntriesLeaving, or a pass dropping an entry): the
// places of the entries hold while it stays.
uint64_t TickEntryCuts();

// Told by a tick entry's quiet answer (Root::Callback::Quiet) that found work to do and did it itself, as the entry's
// call would have, before it answered true: the frame tick then goes on as after a call that ran.
void TickEntryRanInPlace();

// What a tick entry's quiet answer (Root::Callback::Quiet) reads past the entry's object, named by the module that sets
// the answer: the frame tick's pass asks for it some entries ahead of the call, with the object's instance data.
// Stage s of prefetch runs once the object's lines and stages before s were asked for; it reads only what they hold,
// hands addresses to the prefetch alone, and answers whether later stages have anything to ask for. One answer's reads
// are known at a time.
struct QuietAnswerReads {
    bool (*quiet)(const Root::Callback& entry) = nullptr;
    bool (*prefetch)(const Abstract& object, size_t stage) = nullptr;
};
inline constexpr size_t kQuietAnswerReadStages = 1;
void SetQuietAnswerReads(const QuietAnswerReads& reads);

// The steady clock as a tick entry's quiet answer reads it (Root::Callback::Quiet): answers that follow one another
// with nothing else run between them share one reading, at most kQuietAnswersAReading of them.
int64_t QuietAnswerNow();
inline constexpr int kQuietAnswersAReading = 64;
// The last reading QuietAnswerNow gave, without taking one or counting an answer: what a prefetch guesses by.
int64_t QuietAnswerLastReading();

// The engine a tick entry was bound under; its entries run only once that engine has started.
Engine* TickEntryEngine(const Root::Callback& entry);
// Whether giving up a tick function under the engine takes this entry: entries bound under that engine, and those
// bound under none (made before the run's engine existed, as the renderer's are), which no other engine owns. Left
// in the list, such an entry would outlive its object and be reported lost at its next call.
bool TickEntryUnder(const Root::Callback& entry, const Engine* engine);

// Frame interval in nanoseconds for the foreground (960 frames a second, so 1 ms) and otherwise (10).
int64_t FrameIntervalNanoseconds(bool foreground);

inline constexpr double kMaxFrameSeconds = 0.25;
inline constexpr int64_t kMaxSleepNanoseconds = 1000000;
// How long the pacing wait polls the sockets before it sleeps, once bytes went out: a loopback or LAN peer's answer.
inline constexpr int64_t kAnswerPollNanoseconds = 100000;
// A gap this long between two of those polls is the process losing its core, and the polls pause for a while: on a
// machine with every core busy a poller is woken late, a sleeper soon. The pause starts short and doubles while the
// polls keep losing their core, so that one lost core does not make a whole exchange sleep.
inline constexpr int64_t kAnswerPollPreemptedNanoseconds = 50000;
inline constexpr int64_t kAnswerPollPauseNanoseconds = 2000000;
inline constexpr int64_t kAnswerPollMaxPauseNanoseconds = 50000000;

} // namespace QEN
