// The player's program entry, shared by `main` and the tests.
#pragma once

#include "Engine/ModuleTable.h"

namespace QEN {

// Runs the player with the given command line and Root's registration (the other modules are loaded as the
// package needs them) and returns the process exit code: 1 when anything was logged at Warning or above, else 0.
int RunPlayer(int argc, char** argv, const ModuleRegistration& root);

// Ends the process with the exit code RunPlayer gave: the project and the package go first, as at any exit, then the
// process ends without running the libraries' teardown.
[[noreturn]] void EndPlayer(int exitCode);

// The exit code the log's entries give.
int ExitCodeFromLog();

} // namespace QEN
