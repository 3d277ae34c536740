// A stop asked from outside the player (SIGINT, SIGTERM): the running scripts stop at their next instruction and the
// player quits as os.exit makes it quit, with the log's last lines written.
#pragma once

struct lua_State;

namespace QEN {

// Installs the stop signals for the calling thread, the user-interface thread, before the player starts.
void InstallStopRequests();
// Quits once a stop was asked: every running script is stopped and the quit waits for the idle pass, as a log
// callback's refusal makes it wait. The idle pass calls it; later calls do nothing.
void TakeStopRequest();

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
