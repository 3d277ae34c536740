// Shared libraries through dlopen.
#include "Platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace Platform {

bool ProbeLibrary(const std::string& name, const char* symbol)
{
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    if (!symbol)
        return true;
    const bool found = dlsym(library, symbol) != nullptr;
    dlclose(library);
    return found;
}

} // namespace Platform
