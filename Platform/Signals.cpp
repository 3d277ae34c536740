// SIGINT and SIGTERM as stop requests that one thread takes.
#include "Platform/Signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kStopSignals[] = { SIGINT, SIGTERM };

std::atomic<int> g_stopSignal { 0 };
StopInterrupt g_interrupt = nullptr;
// Set before the handlers are installed, only read after.
pid_t g_process = 0;
pid_t g_thread = 0;

// The signal's default action: the process ends with the signal as its status.
void EndBySignal(int signal)
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signal);
}

void OnStopSignal(int signal, siginfo_t*, void*)
{
    const int saved = errno;
    if (getpid() != g_process) {
        // A child forked with the handlers in place is no player: it ends as it would without them.
        EndBySignal(signal);
    } else if (pid_t(syscall(SYS_gettid)) != g_thread) {
        // Only the taking thread counts a request; this one passes it on.
        syscall(SYS_tgkill, g_process, g_thread, signal);
    } else {
        int none = 0;
        if (!g_stopSignal.compare_exchange_strong(none, signal))
            EndBySignal(signal);
        else if (g_interrupt)
            g_interrupt();
    }
    errno = saved;
}

} // namespace

void InstallStopSignals(StopInterrupt interrupt)
{
    g_interrupt = interrupt;
    g_process = getpid();
    g_thread = pid_t(syscall(SYS_gettid));
    struct sigaction action { };
    action.sa_sigaction = OnStopSignal;
    // The interrupted calls go on: the request is taken where the taking thread looks for it.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kStopSignals)
        sigaction(signal, &action, nullptr);
}

int StopSignal()
{
    return g_stopSignal.load();
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "a signal";
    }
}

} // namespace Platform
