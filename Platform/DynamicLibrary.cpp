// Shared libraries through dlopen.
#include "Platform/DynamicLibrary.h"

#include "Platform/Sanitizers.h"

#include <dlfcn.h>

#ifdef QEN_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace Platform {

bool ProbeLibrary(const std::string& name, const char* symbol)
{
#ifdef QEN_ADDRESS_SANITIZER
    // What a probed library's initializers allocate may be held only by the library's own data, which the leak
    // checker cannot see once the library is unloaded again.
    __lsan::ScopedDisabler untracked;
#endif
    // A probed library is unloaded again unless the probe keeps it: its pages (and those of the libraries it
    // pulls in) leave the process.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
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
