// Where per-user data lives and where the program file is.
#pragma once

#include <string>

namespace Platform {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; empty when neither is known.
std::string UserDataFolder();
// The program file's absolute path from /proc/self/exe; empty when it cannot be read.
std::string ExecutableFile();
// Hands a URL or path to the desktop's opener (xdg-open) as one argument; false when it could not start.
bool OpenWithDesktop(const std::string& target);

} // namespace Platform
