// The modules the start-up registers, in their registration order.
#pragma once

#include "Engine/ModuleOrder.gen.h"

#include <cstddef>
#include <string>

namespace QEN {

struct ModuleRegistration {
    const char* name;
    void (*registerTypes)();
    void (*registerMembers)();
    // Runs once the application node holds the project's own API, before any script of it runs.
    void (*registerProject)() = nullptr;
};

// Root is part of the player. Each other module, with the libraries it uses, is a library of its own beside the
// player's program file, loaded only for a package that lists the module; it names the libraries of the modules it
// uses, which come with it. Its one export, named by ModuleSymbol, gives its registration. kLoadedModules, written
// by the build, gives their order: every module comes after the modules it uses.
using ModuleFunction = const ModuleRegistration* (*)();

// The plug-ins a module cannot be bound without: its classes derive classes of that plug-in, and its registration
// binds the members they inherit, which a tree without that plug-in lacks. A module whose plug-in list names it
// without them is left out at start-up. Every other module binds with any list (an e2e test runs each alone).
struct ModuleRequirement {
    const char* module;
    const char* needs;
};
inline constexpr ModuleRequirement kModuleRequirements[] = {
    { "QRCode", "GUI" },
    { "PhysicsBox2D", "Game" },
    { "PhysicsJolt", "Game" },
};

inline std::string ModuleLibraryFile(const std::string& module)
{
    return "libqen-module-" + module + ".so";
}

inline std::string ModuleSymbol(const std::string& module)
{
    return "QenModule_" + module;
}

} // namespace QEN
