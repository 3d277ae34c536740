// SIGINT, SIGTERM and SIGHUP as stop requests that one thread takes, and the deadline that ends a stop it never takes.
#include "Platform/Signals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kStopSignals[] = { SIGINT, SIGTERM, SIGHUP };
// The poke of a busy stretch: ignored by default, so that one sent before the handler is in place, or to a child
// forked with it, does nothing.
constexpr int kPokeSignal = SIGURG;

std::atomic<int> g_stopSignal { 0 };
StopInterrupt g_interrupt = nullptr;
// The stop's deadline: the request's time on the monotonic clock, the semaphore the deadline thread waits on (posted
// from a handler: sem_post is async-signal-safe), and whether the taking thread reached its stop.
std::atomic<int64_t> g_requestedAt { 0 };
sem_t g_requested;
std::atomic<bool> g_reached { false };
// A stop asked from another thread waits for the poke's handler to run the interrupt on the taking thread.
std::atomic<bool> g_interruptDue { false };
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

int64_t MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Inside a handler or on any thread: the first request's time is kept and the deadline thread wakes.
void NoteRequested()
{
    g_requestedAt.store(MonotonicNanoseconds());
    sem_post(&g_requested);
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
        if (!g_stopSignal.compare_exchange_strong(none, signal)) {
            EndBySignal(signal);
        } else {
            NoteRequested();
            if (g_interrupt)
                g_interrupt();
        }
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
        else if (g_interruptDue.exchange(false) && g_interrupt)
            g_interrupt();
        else if (g_poke)
            g_poke();
    }
    errno = saved;
}

void InstallPokeHandler()
{
    struct sigaction action { };
    action.sa_sigaction = OnPokeSignal;
    // The calls a poke interrupts go on; waits with a time-out see EINTR, as they would for any other signal.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(kPokeSignal, &action, nullptr);
}

// Stretches that outlast this many intervals are ones the poke did not end: the taking thread is inside one long
// call, and only this thread can look for a close.
constexpr int kStuckIntervals = 4;

void WatchBusy(const std::atomic<int>* busy, const std::atomic<uint64_t>* started, std::chrono::milliseconds interval,
    bool (*stuck)())
{
    bool wasBusy = false;
    uint64_t seen = 0;
    int intervals = 0;
    for (;;) {
        std::this_thread::sleep_for(interval);
        const bool isBusy = busy->load(std::memory_order_relaxed) > 0;
        const uint64_t stretch = started->load(std::memory_order_relaxed);
        if (isBusy && wasBusy && stretch == seen) {
            // Asked before the next poke: what stuck() sees of the last one is an interval old.
            if (++intervals >= kStuckIntervals && stuck && g_stopSignal.load() == 0 && stuck())
                RequestStop(kCloseRequest);
            syscall(SYS_tgkill, g_process, g_thread, kPokeSignal);
        } else {
            intervals = 0;
        }
        wasBusy = isBusy;
        seen = stretch;
    }
}

void (*g_overdue)(int) = nullptr;

void WatchDeadline(std::chrono::milliseconds deadline)
{
    while (sem_wait(&g_requested) != 0 && errno == EINTR) { }
    const int64_t end = g_requestedAt.load() + std::chrono::nanoseconds(deadline).count();
    while (!g_reached.load()) {
        const int64_t left = end - MonotonicNanoseconds();
        if (left <= 0) {
            g_overdue(g_stopSignal.load());
            return;
        }
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<int64_t>(left, 10000000)));
    }
}

} // namespace

void InstallStopSignals(StopInterrupt interrupt)
{
    g_interrupt = interrupt;
    g_process = getpid();
    g_thread = pid_t(syscall(SYS_gettid));
    sem_init(&g_requested, 0, 0);
    InstallPokeHandler();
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

void WatchBusyStretches(const std::atomic<int>* busy, const std::atomic<uint64_t>* started, StopInterrupt poke,
    int intervalMilliseconds, bool (*stuck)())
{
    if (g_poke || !poke || g_thread == 0)
        return;
    g_poke = poke;
    InstallPokeHandler();
    std::thread(WatchBusy, busy, started, std::chrono::milliseconds(intervalMilliseconds), stuck).detach();
}

bool RequestStop(int reason)
{
    int none = 0;
    if (g_thread == 0 || !g_stopSignal.compare_exchange_strong(none, reason))
        return false;
    NoteRequested();
    // The interrupt touches the taking thread's scripts: it runs there, in the poke's handler.
    g_interruptDue.store(true);
    syscall(SYS_tgkill, g_process, g_thread, kPokeSignal);
    return true;
}

void SetStopDeadline(int milliseconds, void (*overdue)(int reason))
{
    if (g_overdue || !overdue || g_thread == 0)
        return;
    g_overdue = overdue;
    std::thread(WatchDeadline, std::chrono::milliseconds(milliseconds)).detach();
}

void StopReached()
{
    g_reached.store(true);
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
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace Platform
