// The read's own stack in the reader's program: a mapping of known size above a guard region, the read on a thread
// that runs on it, and a fault handler on an alternate stack that tells an overflow (a fault in the guard) from any
// other crash. Only the program uses it: a test program that links the reader in reads on its own stack.
#include "API/OpenGL/ModelReader/ModelReaderInternal.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OpenGL {

namespace {

// Below the stack: a frame larger than this could step over it, and none of the readers' frames is.
constexpr size_t kGuardBytes = size_t(1) << 20;
constexpr size_t kSignalStackBytes = size_t(64) << 10;

// What the handler needs, set before a read's thread starts and only read while it runs.
struct Overflow {
    char* base = nullptr;
    int socket = -1;
    std::string lastWords;
} g_overflow;

alignas(16) char g_signalStack[kSignalStackBytes];

void OnFault(int signal, siginfo_t* info, void*)
{
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    const auto guard = reinterpret_cast<uintptr_t>(g_overflow.base);
    if (info->si_code > 0 && guard && address >= guard && address < guard + kGuardBytes) {
        // Only calls a signal handler may make: the words were written before the read began.
        const char* at = g_overflow.lastWords.data();
        size_t left = g_overflow.lastWords.size();
        while (left > 0) {
            const ssize_t sent = send(g_overflow.socket, at, left, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                break;
            at += sent;
            left -= size_t(sent);
        }
        _exit(0);
    }
    // Any other fault ends the program by its signal, as it would without the handler: the faulting instruction
    // runs again under the default action, and a signal that some process sent is raised again.
    struct sigaction plain { };
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, nullptr);
    if (info->si_code <= 0)
        raise(signal);
}

struct ReadRun {
    const std::function<void()>* read;
};

void* RunRead(void* argument)
{
    // The alternate stack is the thread's own setting.
    stack_t alternate {};
    alternate.ss_sp = g_signalStack;
    alternate.ss_size = sizeof g_signalStack;
    sigaltstack(&alternate, nullptr);
    (*static_cast<ReadRun*>(argument)->read)();
    return nullptr;
}

} // namespace

bool PrepareModelReadStack()
{
    void* mapped = mmap(nullptr, kGuardBytes + kModelReadStackBytes, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapped == MAP_FAILED)
        return false;
    if (mprotect(mapped, kGuardBytes, PROT_NONE) != 0)
        return false;
    g_overflow.base = static_cast<char*>(mapped);
    struct sigaction handler { };
    handler.sa_sigaction = OnFault;
    handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&handler.sa_mask);
    return sigaction(SIGSEGV, &handler, nullptr) == 0 && sigaction(SIGBUS, &handler, nullptr) == 0;
}

bool RunOnModelReadStack(int socket, std::string lastWords, const std::function<void()>& read)
{
    g_overflow.socket = socket;
    g_overflow.lastWords = std::move(lastWords);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    bool ran = pthread_attr_setstack(&attributes, g_overflow.base + kGuardBytes, kModelReadStackBytes) == 0;
    ReadRun run { &read };
    pthread_t thread {};
    ran = ran && pthread_create(&thread, &attributes, RunRead, &run) == 0;
    pthread_attr_destroy(&attributes);
    if (ran)
        pthread_join(thread, nullptr);
    // What a deep read took of the stack goes back; the next read finds the pages zeroed.
    madvise(g_overflow.base + kGuardBytes, kModelReadStackBytes, MADV_DONTNEED);
    return ran;
}

} // namespace OpenGL
