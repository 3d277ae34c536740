// Loading shared libraries by name and looking up their exports.
#pragma once

#include <string>

namespace Platform {

// True when the library loads through the system's search order and, when symbol is not null, exports it.
// With a symbol the library is released again after the look-up; without one it stays loaded.
bool ProbeLibrary(const std::string& name, const char* symbol);

} // namespace Platform
