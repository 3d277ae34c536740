// Shared libraries through dlopen.
#include "Platform/DynamicLibrary.h"

#include "Platform/Sanitizers.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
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

// Once the parent waits for the answers its processor idles, and the prober may take it: on a busy machine a prober
// kept off it waited for another processor to come free. The parent says so in a page it shares with the prober, so
// that a prober that moves itself apart only after the parent began to wait comes back; the prober leaves its id
// there for the parent to move it.
struct SharedProbeState {
    std::atomic<int> parentWaits { 0 };
    std::atomic<pid_t> prober { -1 };
};

SharedProbeState* SharedState()
{
    static SharedProbeState* const shared = []() -> SharedProbeState* {
        void* page = mmap(nullptr, sizeof(SharedProbeState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return page == MAP_FAILED ? nullptr : new (page) SharedProbeState;
    }();
    return shared;
}

// The end of a process that has loaded some thirty libraries takes a millisecond or more. The child therefore hands
// the probes to a process of its own and ends at once; the prober gives its answers through a pipe before it ends
// and, orphaned, is reaped by the system: the answers wait for the loads alone. The children whose answers come
// through a pipe, by the read end; used from the thread that starts the probes.
struct AnsweringChild {
    pid_t pid = -1;
    int answers = -1;
};
std::array<AnsweringChild, 4> g_answering;

pid_t WaitFor(pid_t child, int& status, int options)
{
    pid_t done = -1;
    do {
        done = waitpid(child, &status, options);
    } while (done < 0 && errno == EINTR);
    return done;
}

// Still probing: the prober may take this processor while it waits.
void LendProcessor(pid_t prober)
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (prober > 0 && sched_getaffinity(0, sizeof processors, &processors) == 0)
        sched_setaffinity(prober, sizeof processors, &processors);
}

std::vector<bool> AnswersOf(int status, size_t count)
{
    if (!(status & kProbesAnswered))
        return {};
    std::vector<bool> found;
    for (size_t i = 0; i < count; ++i)
        found.push_back((status >> i) & 1);
    return found;
}

int RunProbes(const std::vector<LibraryProbe>& probes)
{
    int answers = kProbesAnswered;
    for (size_t i = 0; i < probes.size(); ++i) {
        if (LoadsWithExport(probes[i].first, probes[i].second))
            answers |= 1 << i;
    }
    return answers;
}

} // namespace

pid_t StartProbesApart(const std::vector<LibraryProbe>& probes)
{
    if (probes.size() > kMostProbesApart)
        return -1;
    const ChildProcessors processors = ProcessorsApart(sched_getcpu());
    SharedProbeState* const shared = SharedState();
    if (shared) {
        shared->parentWaits.store(0);
        shared->prober.store(-1);
    }
    AnsweringChild* entry = nullptr;
    for (AnsweringChild& free : g_answering) {
        if (free.pid < 0) {
            entry = &free;
            break;
        }
    }
    // Without a pipe the child probes itself and answers by its end.
    int pipeEnds[2] = { -1, -1 };
    if (entry && pipe2(pipeEnds, O_CLOEXEC) != 0)
        pipeEnds[0] = pipeEnds[1] = -1;
    const pid_t child = fork();
    if (child > 0 && processors.apart)
        sched_setaffinity(child, sizeof processors.set, &processors.set);
    if (child != 0) {
        if (pipeEnds[1] >= 0)
            close(pipeEnds[1]);
        if (child > 0 && pipeEnds[0] >= 0)
            *entry = { child, pipeEnds[0] };
        else if (pipeEnds[0] >= 0)
            close(pipeEnds[0]);
        return child;
    }
    if (processors.apart) {
        sched_setaffinity(0, sizeof processors.set, &processors.set);
        if (shared && shared->parentWaits.load() != 0)
            sched_setaffinity(0, sizeof processors.all, &processors.all);
    }
    // No exit handlers, no flushing of the streams the parent still owns.
    if (pipeEnds[1] < 0)
        _exit(RunProbes(probes));
    const pid_t prober = fork();
    if (prober != 0)
        _exit(prober > 0 ? 0 : 1);
    if (shared) {
        shared->prober.store(getpid());
        if (processors.apart && shared->parentWaits.load() != 0)
            sched_setaffinity(0, sizeof processors.all, &processors.all);
    }
    const auto answers = static_cast<uint8_t>(RunProbes(probes));
    while (write(pipeEnds[1], &answers, 1) < 0 && errno == EINTR) { }
    _exit(0);
}

std::vector<bool> TakeProbesApart(pid_t child, size_t count)
{
    if (child <= 0 || count > kMostProbesApart)
        return {};
    int status = 0;
    for (AnsweringChild& entry : g_answering) {
        if (entry.pid != child)
            continue;
        const int answers = entry.answers;
        entry = {};
        // The child ended as soon as it had started the prober.
        WaitFor(child, status, 0);
        pollfd ready { answers, POLLIN, 0 };
        int polled = -1;
        do {
            polled = poll(&ready, 1, 0);
        } while (polled < 0 && errno == EINTR);
        if (polled == 0) {
            if (SharedProbeState* shared = SharedState()) {
                shared->parentWaits.store(1);
                LendProcessor(shared->prober.load());
            }
        }
        uint8_t byte = 0;
        ssize_t got = -1;
        do {
            got = read(answers, &byte, 1);
        } while (got < 0 && errno == EINTR);
        close(answers);
        // A prober that ended without a word, or none started, gave no answers.
        return got == 1 ? AnswersOf(byte, count) : std::vector<bool> {};
    }
    pid_t done = WaitFor(child, status, WNOHANG);
    if (done == 0) {
        if (SharedProbeState* shared = SharedState())
            shared->parentWaits.store(1);
        LendProcessor(child);
        done = WaitFor(child, status, 0);
    }
    if (done != child || !WIFEXITED(status))
        return {};
    return AnswersOf(WEXITSTATUS(status), count);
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
