// A stop asked from outside the player (SIGINT, SIGTERM, SIGHUP, the window manager's close while a script holds the
// user-interface thread): the running scripts stop at their next instruction and the player quits as os.exit makes it
// quit, with the log's last lines written. A stop the user-interface thread has not reached within two seconds (a
// script inside one long C call, a read that stalls) ends the player from another thread, with those lines and the
// exit code the run would have had.
#pragma once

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

// Held while the user-interface thread runs a Lua thread (one resume): a stop signal's handler finds the threads it
// must stop among these, since a script that never calls the engine is seen by nothing else.
// Whether the calling thread is the user-interface thread (set by InstallStopRequests).
extern thread_local bool tStopRequestsThread;

class LuaThreadRun {
public:
    // Inlined: a coroutine's every resume passes here, and on other threads it does nothing.
    explicit LuaThreadRun(lua_State* thread) noexcept
        : m_counted(tStopRequestsThread)
    {
        if (m_counted)
            Enter(thread);
    }
    ~LuaThreadRun()
    {
        if (m_counted)
            Leave();
    }
    LuaThreadRun(const LuaThreadRun&) = delete;
    LuaThreadRun& operator=(const LuaThreadRun&) = delete;

private:
    static void Enter(lua_State* thread) noexcept;
    static void Leave() noexcept;

    bool m_counted;
};

} // namespace QEN
