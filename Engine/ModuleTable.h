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

inline std::string ModuleLibraryFile(const std::string& module)
{
    return "libqen-module-" + module + ".so";
}

inline std::string ModuleSymbol(const std::string& module)
{
    return "QenModule_" + module;
}

} // namespace QEN
