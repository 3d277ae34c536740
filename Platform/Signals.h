// Stop requests from outside the process (SIGINT, SIGTERM, SIGHUP, and the window manager's close seen from another
// thread): a flag the user-interface thread reads, a call made on that thread from the signal handler itself for work
// that cannot wait until the thread looks, and a deadline after which another thread ends the process.
#pragma once

#include <atomic>
#include <cstdint>

namespace Platform {

// Runs inside the signal handler on the thread that installed the handlers: it may only do async-signal-safe work.
using StopInterrupt = void (*)();

// The reason of a stop asked by the process itself from another thread: the window manager asked to close the last
// window while the taking thread could not look.
constexpr int kCloseRequest = 0x1000;

// Installs the handlers of SIGINT, SIGTERM and SIGHUP. The calling thread is the one that takes the requests: a signal
// that another thread receives is passed on to it. The first signal sets the request and runs the interrupt (when
// given); a second one, while the process is still stopping, ends it at once as the signal's default action does.
void InstallStopSignals(StopInterrupt interrupt);
// The number of the signal that asked the process to stop (or kCloseRequest), or 0 while none has.
int StopSignal();
// The signal's name, such as "SIGTERM".
const char* SignalName(int signal);
// A stop asked from another thread (never from a signal handler), as a first stop signal asks it: the request is set
// and the interrupt runs on the taking thread. False when a stop was asked already.
bool RequestStop(int reason);

// Runs overdue on a thread of its own when a stop was asked and the taking thread has not called StopReached within
// that many milliseconds of the request; overdue is expected to end the process. Called once, when the process may
// start threads; a request made before it counts from its own time.
void SetStopDeadline(int milliseconds, void (*overdue)(int reason));
// The taking thread has reached its stop (or the run has ended): no deadline ends the process after this.
void StopReached();

// Runs poke inside a signal handler on the taking thread whenever a watching thread finds that thread in one busy
// stretch for longer than the interval, and again at each interval while the stretch lasts: `busy` is above 0 during
// a stretch and `started` changes when one starts. Once a stretch has lasted four intervals, the watching thread
// itself asks stuck() at each interval before the poke (whether the last poke's work found the thread inside one long
// call, and a close was asked meanwhile), and a true answer asks for a stop with kCloseRequest. Costs the taking thread
// nothing outside such stretches. The watching thread starts at the first call; later calls change nothing.
void WatchBusyStretches(const std::atomic<int>* busy, const std::atomic<uint64_t>* started, StopInterrupt poke,
    int intervalMilliseconds, bool (*stuck)() = nullptr);

} // namespace Platform
