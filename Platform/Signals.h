// Stop requests from outside the process (SIGINT, SIGTERM): a flag the user-interface thread reads, and a call made
// on that thread from the signal handler itself for work that cannot wait until the thread looks.
#pragma once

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

} // namespace Platform
