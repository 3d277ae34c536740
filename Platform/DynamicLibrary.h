// Loading shared libraries by name and looking up their exports.
#pragma once

#include <string>

namespace Platform {

// True when the library loads through the system's search order and, when symbol is not null, exports it.
// With a symbol the library is released again after the look-up; without one it stays loaded.
bool ProbeLibrary(const std::string& name, const char* symbol);

// Loads a library through the system's search order and keeps it for the rest of the process; null when it cannot
// be loaded. Loading the same name again gives the same library.
void* OpenLibrary(const std::string& name);

// Why the last OpenLibrary or LibrarySymbol failed, as the system tells it; empty when it tells nothing.
std::string LibraryError();

// The address of an export of a library that OpenLibrary gave, or null when it has none.
void* LibrarySymbol(void* library, const char* symbol);

} // namespace Platform
