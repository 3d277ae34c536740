// Stop requests from outside the process (SIGINT, SIGTERM): a flag the user-interface thread reads, and a call made
// on that thread from the signal handler itself for work that cannot wait until the thread looks.
#pragma once

#include <atomic>
#include <cstdint>

namespace Platform {

// Runs inside the signal handler on the thread that installed the handlers: it may only do async-signal-safe work.
using StopInterrupt = void (*)();

// Installs the handlers of SIGINT and SIGTERM. The calling thread is the one that takes the requests: a signal that
// another thread receives is passed on to it. The first signal sets the request and runs the interrupt (when given);
// a second one, while the process is still stopping, ends it at once as the signal's default action does.
void InstallStopSignals(StopInterrupt interrupt);
// The number of the signal that asked the process to stop, or 0 while none has.
int StopSignal();
// The signal's name, such as "SIGTERM".
const char* SignalName(int signal);

// Runs poke inside a signal handler on the taking thread whenever a watching thread finds that thread in one busy
// stretch for longer than the interval, and again at each interval while the stretch lasts: `busy` is above 0 during
// a stretch and `started` changes when one starts. Costs the taking thread nothing outside such stretches. The
// watching thread starts at the first call; later calls change nothing.
void WatchBusyStretches(
    const std::atomic<int>* busy, const std::atomic<uint64_t>* started, StopInterrupt poke, int intervalMilliseconds);

} // namespace Platform
