// The modules the start-up registers, in their registration order.
#pragma once

#include <cstddef>

namespace QEN {

struct ModuleRegistration {
    const char* name;
    void (*registerTypes)();
    void (*registerMembers)();
    // Runs once the application node holds the project's own API, before any script of it runs.
    void (*registerProject)() = nullptr;
};

// Root is part of the player. The other modules, with the many libraries they use, are one library beside the
// player's program file, loaded only for a package that lists one of them; it exports one function under
// kModuleTableSymbol that gives their registrations, in registration order, and their count.
using ModuleTableFunction = const ModuleRegistration* (*)(size_t* count);
inline constexpr const char* kModuleLibraryFile = "libqen-modules.so";
inline constexpr const char* kModuleTableSymbol = "QenModuleTable";

} // namespace QEN
