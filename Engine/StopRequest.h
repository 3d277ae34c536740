// A stop asked from outside the player (SIGINT, SIGTERM, the window manager's close while a script holds the
// user-interface thread): the running scripts stop at their next instruction and the player quits as os.exit makes it
// quit, with the log's last lines written.
#pragma once

struct lua_State;

namespace QEN {

// Installs the stop signals for the calling thread, the user-interface thread, before the player starts.
void InstallStopRequests();
// Quits once a stop was asked: every running script is stopped and the quit waits for the idle pass, as a log
// callback's refusal makes it wait. Every idle pass calls it, the nested passes of a script's event pump too; it acts
// once.
void TakeStopRequest();

// What the user interface answers while a script holds its thread: whether the window manager asks to close the
// window whose close would end the run. Set, it is asked now and then while a script runs long without a pause, at
// an instruction of the script, and a close it reports stops the player as a stop signal does.
void SetCloseRequestPeek(bool (*peek)());

// Held while the user-interface thread runs a Lua thread (one resume): a stop signal's handler finds the threads it
// must stop among these, since a script that never calls the engine is seen by nothing else.
class LuaThreadRun {
public:
    explicit LuaThreadRun(lua_State* thread) noexcept;
    ~LuaThreadRun();
    LuaThreadRun(const LuaThreadRun&) = delete;
    LuaThreadRun& operator=(const LuaThreadRun&) = delete;

private:
    bool m_counted;
};

} // namespace QEN
