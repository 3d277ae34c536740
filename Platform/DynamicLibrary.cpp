// Shared libraries through dlopen.
#include "Platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace Platform {

bool ProbeLibrary(const std::string& name, const char* symbol)
{
    // Kept mapped after dlclose: what the library's initializers allocated stays reachable, and the
    // player loads it again on first use anyway.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library)
        return false;
    if (!symbol)
        return true;
    const bool found = dlsym(library, symbol) != nullptr;
    dlclose(library);
    return found;
}

void* OpenLibrary(const std::string& name)
{
    // Never unloaded: the functions looked up in it are kept in tables for the life of the process.
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

std::string LibraryError()
{
    const char* text = dlerror();
    return text ? text : "";
}

void* LibrarySymbol(void* library, const char* symbol)
{
    return library ? dlsym(library, symbol) : nullptr;
}

} // namespace Platform
