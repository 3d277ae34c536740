// The player's program entry, shared by `main` and the tests.
#pragma once

namespace QEN {

// Runs the player with the given command line and returns the process exit code.
int RunPlayer(int argc, char** argv);

} // namespace QEN
