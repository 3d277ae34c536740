// Loading shared libraries by name and looking up their exports.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace Platform {

// True when the library loads through the system's search order and, when symbol is not null, exports it.
// With a symbol the library is released again after the look-up; without one it stays loaded.
bool ProbeLibrary(const std::string& name, const char* symbol);

// What a probe asks: a library's name and the export it must have.
using LibraryProbe = std::pair<std::string, std::string>;

// Probes each library (at most 7) as ProbeLibrary does, outside this process: nothing the libraries load, nor what
// cannot be unloaded of them, enters it. The child hands the probes to a process the system reaps, which answers
// before its own end. Start it while this process has one thread. The child's id, or -1 when no child could be made.
pid_t StartProbesApart(const std::vector<LibraryProbe>& probes);

// Waits for the child of StartProbesApart and gives its answers, one per probe in order; empty when the child gave
// none (it could not be waited for, or it died before it had answered).
std::vector<bool> TakeProbesApart(pid_t child, size_t count);

// Whether a library shares C++ definitions (template statics, inline variables) with the program and the libraries
// loaded before it. Either way its exports resolve only the imports of libraries that name it: a shared library keeps
// one copy of each such definition by the unique binding its link gives that data (cmake/unique_data.py), and a
// library that calls another's functions names it among its needed libraries.
enum class LibraryScope { Own, Shared };

// Loads a library through the system's search order and keeps it for the rest of the process; null when it cannot
// be loaded. Loading the same name again gives the same library.
void* OpenLibrary(const std::string& name, LibraryScope scope = LibraryScope::Own);

// Why the last OpenLibrary or LibrarySymbol failed, as the system tells it; empty when it tells nothing.
std::string LibraryError();

// The address of an export of a library that OpenLibrary gave, or null when it has none.
void* LibrarySymbol(void* library, const char* symbol);

} // namespace Platform
