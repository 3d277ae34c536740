// A stop asked from outside the player (SIGINT, SIGTERM, SIGHUP, the window manager's close while a script holds the
// user-interface thread): the running scripts stop at their next instruction and the player quits as os.exit makes it
// quit, with the log's last lines written. A stop the user-interface thread has not reached within two seconds (a
// script inside one long C call, a read that stalls) ends the player from another thread, with those lines and the
// exit code the run would have had.
#pragma once

#include <atomic>
#include <cstdint>

struct lua_State;

namespace QEN {

// Installs the stop signals for the calling thread, the user-interface thread, before the player starts.
void InstallStopRequests();
// Starts the thread that ends a stop the user-interface thread does not reach in time; once the process may have
// threads.
void StartStopDeadline();
// The run has written its last lines: a stop asked from now on needs no deadline.
void RunEnded();
// Quits once a stop was asked: every running script is stopped and the quit waits for the idle pass, as a log
// callback's refusal makes it wait. Every idle pass calls it, the nested passes of a script's event pump too; it acts
// once.
void TakeStopRequest();

// What the user interface answers while a script holds its thread: whether the window manager asks to close the
// window whose close would end the run. Set, it is asked now and then while a script runs long without a pause, at
// an instruction of the script, and a close it reports stops the player as a stop signal does. note, run now and
// then at the idle passes, keeps what another thread needs to ask the same (elsewhere) while the user-interface
// thread is inside one long call and never reaches an instruction.
void SetCloseRequestPeek(bool (*peek)(), void (*note)() = nullptr, bool (*elsewhere)() = nullptr);

// Whether the calling thread is the user-interface thread (set by InstallStopRequests).
inline constinit thread_local bool tStopRequestsThread = false;

namespace StopRequestDetail {
// Whether the user-interface thread is inside a resume (1) or not (0), for the thread that watches for long runs,
// and a count that changes at each of its outermost resumes: a watch that sees it unchanged with a resume under way
// sees one long run.
inline std::atomic<int> gRunningNow { 0 };
inline std::atomic<uint64_t> gRunningStretch { 0 };
} // namespace StopRequestDetail

// Held while a thread runs a Lua thread (one resume): a stop signal's handler, which runs on the user-interface
// thread, finds the threads it must stop in that thread's chain of these, since a script that never calls the engine
// is seen by nothing else. Each one lives in the frame of its resume and links to the one it nests in.
class LuaThreadRun {
public:
    // Inlined: a coroutine's every resume passes here. A nested resume only links itself in.
    explicit LuaThreadRun(lua_State* thread) noexcept
        : m_thread(thread)
        , m_outer(tInnermost.load(std::memory_order_relaxed))
    {
        if (!m_outer && tStopRequestsThread) {
            using namespace StopRequestDetail;
            gRunningStretch.store(gRunningStretch.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            gRunningNow.store(1, std::memory_order_relaxed);
        }
        // In the chain whole before the handler can see it there.
        std::atomic_signal_fence(std::memory_order_release);
        tInnermost.store(this, std::memory_order_relaxed);
    }
    ~LuaThreadRun()
    {
        tInnermost.store(m_outer, std::memory_order_relaxed);
        if (!m_outer && tStopRequestsThread)
            StopRequestDetail::gRunningNow.store(0, std::memory_order_relaxed);
    }
    LuaThreadRun(const LuaThreadRun&) = delete;
    LuaThreadRun& operator=(const LuaThreadRun&) = delete;

    // The innermost resume under way on the calling thread, null outside every resume.
    static const LuaThreadRun* Innermost() noexcept { return tInnermost.load(std::memory_order_relaxed); }
    lua_State* Thread() const noexcept { return m_thread; }
    const LuaThreadRun* Outer() const noexcept { return m_outer; }

private:
    // Read by the signal handler that interrupts the thread it belongs to.
    static inline constinit thread_local std::atomic<const LuaThreadRun*> tInnermost { nullptr };

    lua_State* const m_thread;
    const LuaThreadRun* const m_outer;
};

} // namespace QEN
