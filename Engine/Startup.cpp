// Program entry: reads the command line and runs the player.
#include "Engine/Startup.h"

#include "Base/Version.h"

#include <cstdio>
#include <cstring>

namespace QEN {

int RunPlayer(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", ProductName(), VersionText());
            return 0;
        }
    }
    // Start-up proper is not in place yet: say what this build is and end cleanly.
    std::printf("%s %s\n", ProductName(), VersionText());
    return 0;
}

} // namespace QEN
