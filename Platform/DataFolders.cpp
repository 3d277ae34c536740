// Data folders from the XDG variables, the program file from /proc, the desktop opener.
#include "Platform/DataFolders.h"

#include "Platform/Process.h"

#include <cstdlib>
#include <limits.h>
#include <unistd.h>

namespace Platform {

std::string UserDataFolder()
{
    // The base-directory rules ignore relative values.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return data;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return {};
}

std::string ExecutableFile()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

bool OpenWithDesktop(const std::string& target)
{
    // "--" would be taken as the target by xdg-open, so a leading "-" cannot be fenced off that way;
    // the target is still one argument and never seen by a shell.
    int child = SpawnProcess("/usr/bin/xdg-open", { "xdg-open", target });
    ReleaseProcess(child);
    return child > 0;
}

} // namespace Platform
