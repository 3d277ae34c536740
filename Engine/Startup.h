// The player's program entry, shared by `main` and the tests.
#pragma once

#include "Engine/ModuleTable.h"

namespace QEN {

// Runs the player with the given command line and Root's registration (the other modules are loaded as the
// package needs them) and returns the process exit code: 1 when anything was logged at Warning or above, else 0.
int RunPlayer(int argc, char** argv, const ModuleRegistration& root);

// The exit code the log's entries give.
int ExitCodeFromLog();

// Ends the process after RunPlayer with its exit code. Without a module library the run has written all it leaves
// behind once its log is closed: C streams are flushed and the process ends without the destructors of static
// objects, which would only give the rest of the API tree back. Module libraries keep theirs (devices they close).
[[noreturn]] void EndPlayerProcess(int exitCode);

} // namespace QEN
