// The player's program entry, shared by `main` and the tests.
#pragma once

#include "Engine/ModuleTable.h"

namespace QEN {

// Runs the player with the given command line and module registrations and returns the process exit
// code: 1 when anything was logged at Warning or above, else 0.
int RunPlayer(int argc, char** argv, const std::vector<ModuleRegistration>& modules);

// The exit code the log's entries give.
int ExitCodeFromLog();

} // namespace QEN
