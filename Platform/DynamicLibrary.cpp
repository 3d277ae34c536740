// Shared libraries through dlopen.
#include "Platform/DynamicLibrary.h"

#include "Platform/Sanitizers.h"

#include <dlfcn.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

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

namespace {

// The child's exit code: one bit per found library and this one, which says the probes ran to their end.
constexpr int kProbesAnswered = 0x80;
constexpr size_t kMostProbesApart = 7;

#ifdef QEN_ADDRESS_SANITIZER
// The sanitizer's runtime refuses libraries that bind to their own libraries first.
constexpr int kOwnLibrariesFirst = 0;
#else
constexpr int kOwnLibrariesFirst = RTLD_DEEPBIND;
#endif

// In the probes' child, where nothing else uses the library: its imports are looked up in its own libraries before
// the player's (the same libraries either way, so it binds exactly when it would bind here), which spares most of
// each look-up's walk. The child's end releases it.
bool LoadsWithExport(const std::string& name, const std::string& symbol)
{
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | kOwnLibrariesFirst);
    return library && dlsym(library, symbol.c_str());
}

// A forked child starts on its parent's processor, and there it stays for several milliseconds, sharing it with
// the start it should run beside: both take half as long again. Where there is another processor, the child is
// sent off the parent's before it runs the probes. Whichever of the two runs first after the fork moves the child:
// a child that ran first would otherwise hold the parent's processor until the scheduler moved one of them.
struct ChildProcessors {
    cpu_set_t set;
    cpu_set_t all;
    bool apart = false;
};

ChildProcessors ProcessorsApart(int parentProcessor)
{
    ChildProcessors child;
    CPU_ZERO(&child.set);
    CPU_ZERO(&child.all);
    if (parentProcessor < 0 || sched_getaffinity(0, sizeof child.all, &child.all) != 0 || CPU_COUNT(&child.all) < 2
        || !CPU_ISSET(parentProcessor, &child.all))
        return child;
    child.set = child.all;
    CPU_CLR(parentProcessor, &child.set);
    child.apart = true;
    return child;
}

// Once the parent waits for the answers its processor idles, and the child may take it: on a busy machine a child
// kept off it waited for another processor to come free. The parent says so in a page it shares with the child,
// so that a child that moves itself apart only after the parent began to wait comes back.
std::atomic<int>* ParentWaits()
{
    static std::atomic<int>* const waits = []() -> std::atomic<int>* {
        void* page = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return page == MAP_FAILED ? nullptr : new (page) std::atomic<int>(0);
    }();
    return waits;
}

} // namespace

pid_t StartProbesApart(const std::vector<LibraryProbe>& probes)
{
    if (probes.size() > kMostProbesApart)
        return -1;
    const ChildProcessors processors = ProcessorsApart(sched_getcpu());
    std::atomic<int>* const waits = processors.apart ? ParentWaits() : nullptr;
    if (waits)
        waits->store(0);
    const pid_t child = fork();
    if (child > 0 && processors.apart)
        sched_setaffinity(child, sizeof processors.set, &processors.set);
    if (child != 0)
        return child;
    if (processors.apart) {
        sched_setaffinity(0, sizeof processors.set, &processors.set);
        if (waits && waits->load() != 0)
            sched_setaffinity(0, sizeof processors.all, &processors.all);
    }
    int answers = kProbesAnswered;
    for (size_t i = 0; i < probes.size(); ++i) {
        if (LoadsWithExport(probes[i].first, probes[i].second))
            answers |= 1 << i;
    }
    // No exit handlers, no flushing of the streams the parent still owns.
    _exit(answers);
}

std::vector<bool> TakeProbesApart(pid_t child, size_t count)
{
    if (child <= 0 || count > kMostProbesApart)
        return {};
    int status = 0;
    pid_t done = -1;
    do {
        done = waitpid(child, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) {
        // Still probing: the child may take this processor while it waits.
        if (std::atomic<int>* waits = ParentWaits())
            waits->store(1);
        cpu_set_t processors;
        CPU_ZERO(&processors);
        if (sched_getaffinity(0, sizeof processors, &processors) == 0)
            sched_setaffinity(child, sizeof processors, &processors);
        do {
            done = waitpid(child, &status, 0);
        } while (done < 0 && errno == EINTR);
    }
    if (done != child || !WIFEXITED(status) || !(WEXITSTATUS(status) & kProbesAnswered))
        return {};
    std::vector<bool> found;
    for (size_t i = 0; i < count; ++i)
        found.push_back((WEXITSTATUS(status) >> i) & 1);
    return found;
}

void* OpenLibrary(const std::string& name, LibraryScope)
{
    // Never unloaded: the functions looked up in it are kept in tables for the life of the process. Never in the
    // global scope either, not even a library that shares definitions: that would bring every library it needs (for
    // a window, about 75) into the scope that each later library's every import is looked up in first. Their
    // one-copy data is of unique binding, which the loader merges in any scope.
    return dlopen(name.c_str(), RTLD_NOW | RTLD_NODELETE | RTLD_LOCAL);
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
