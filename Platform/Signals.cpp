// SIGINT and SIGTERM as stop requests that one thread takes.
#include "Platform/Signals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kStopSignals[] = { SIGINT, SIGTERM };
// The poke of a busy stretch: ignored by default, so that one sent before the handler is in place, or to a child
// forked with it, does nothing.
constexpr int kPokeSignal = SIGURG;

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

StopInterrupt g_poke = nullptr;

void OnPokeSignal(int signal, siginfo_t*, void*)
{
    const int saved = errno;
    if (getpid() == g_process) {
        if (pid_t(syscall(SYS_gettid)) != g_thread)
            syscall(SYS_tgkill, g_process, g_thread, signal);
        else if (g_poke)
            g_poke();
    }
    errno = saved;
}

void WatchBusy(const std::atomic<int>* busy, const std::atomic<uint64_t>* started, std::chrono::milliseconds interval)
{
    bool wasBusy = false;
    uint64_t seen = 0;
    for (;;) {
        std::this_thread::sleep_for(interval);
        const bool isBusy = busy->load(std::memory_order_relaxed) > 0;
        const uint64_t stretch = started->load(std::memory_order_relaxed);
        if (isBusy && wasBusy && stretch == seen)
            syscall(SYS_tgkill, g_process, g_thread, kPokeSignal);
        wasBusy = isBusy;
        seen = stretch;
    }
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

void WatchBusyStretches(
    const std::atomic<int>* busy, const std::atomic<uint64_t>* started, StopInterrupt poke, int intervalMilliseconds)
{
    if (g_poke || !poke || g_thread == 0)
        return;
    g_poke = poke;
    struct sigaction action { };
    action.sa_sigaction = OnPokeSignal;
    // The calls a poke interrupts go on; waits with a time-out see EINTR, as they would for any other signal.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(kPokeSignal, &action, nullptr);
    std::thread(WatchBusy, busy, started, std::chrono::milliseconds(intervalMilliseconds)).detach();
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
