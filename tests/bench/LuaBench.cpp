// Not a test: one figure of a script's cost per loop pass in the player, printed as nanoseconds of processor time.
// scripts/bench runs it beside lua5.3 on the same loop. Usage: qen_bench_lua <case> [passes]
//                                                              qen_bench_lua <case>,<case> [passes]
// Two cases given together (a case and its anchor in this program, "method,checked") take turns: their passes are
// split into rounds, each round runs both loops one right after the other (the order turning each round), and it
// prints two figures: the second case's processor time per pass in its fastest round, and the first case's time at
// that speed, which is the second's figure times the median of the rounds' ratios. On a shared machine the speed a
// process gets drifts over seconds and jumps in between (its neighbours on the core, the clock), so two programs run
// one after the other may meet different speeds, and so may the fastest rounds of the two cases; the two loops of a
// round, a few milliseconds apart, meet the same one, and the median round stands for a process whatever a jump
// did to a few. A case given alone runs its loop once after a warm-up, as lua5.3 times its own.
//   call      a module function kept in a local (Root.SystemInfo.ScaleDpi)
//   callfloat the same given a float instead of an integer
//   getter    a property of a structure (v.X of a Root.Vector2)
//   while     a while loop of one line a construct, run as a project script (the lua5.3 anchor runs the same text)
//   for       a numeric for loop whose body spans several lines, run as a project script (the same text in lua5.3)
//   coroutine a pipeline of coroutine.wrap: a producer yields each item to the loop that consumes it, run as a
//             project script (the same text in lua5.3); a pass is one resume and one yield
//   pcall     pcall(error, ...) in a loop, run as a project script (the same text in lua5.3)
//   plain     a plain Lua C function called with an object, in the player's own Lua state
//   scalar    a scalar getter through the generated glue (Root.Timer.Limit)
//   record    a borrowed record getter (Root.Timer.Interval)
//   method    a method call (Root.Timer:Reset())
//   checked   the method call's anchor: t:Reset() on a C module's object in the same state, whose "__index" refuses a
//             method read of a value that holds no object of the module and whose function checks its first argument
//   several   six getters of one object in a pass (Root.Timer: Limit, Ticks, Interval, Started, Countdown, CatchUp)
//   bare      the least a getter can cost: t.Limit on a userdata whose "__index" is a C function that reads nothing
//             and returns no value (the read gives nil)
//   rawget    rawget(t, 'x') on a script's table with a metatable (lua5.3 runs the same loop)
//   next      next(t) on the same table
//   pairs     a walk of a two-field table with a metatable by pairs: the call and three steps of its next
#include "API/GUI/GUIModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/ScriptContext.h"
#include "TestPaths.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

String ReadSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

double CpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

int PlainFunction(lua_State* state)
{
    lua_pushinteger(state, lua_gettop(state));
    return 1;
}

// ---- The method call's anchor: what a C module makes of obj:Reset() with the two checks the player's call makes ----
// A userdata holding a pointer to a small timer; "__index" (upvalues: the module's metatable, its method table) reads
// a method only for a value that holds a timer of the module, and each method checks its first argument the same way.
struct CheckedTimer {
    int64_t time = 0;
    int64_t ticks = 0;
    bool started = false;
    int64_t lastTime = 0;
};

CheckedTimer* CheckedInstance(lua_State* state, int metatable)
{
    auto* const* box = static_cast<CheckedTimer* const*>(lua_touserdata(state, 1));
    if (!box || !lua_getmetatable(state, 1))
        return nullptr;
    const bool same = lua_rawequal(state, -1, metatable);
    lua_pop(state, 1);
    return same ? *box : nullptr;
}

int CheckedIndex(lua_State* state)
{
    if (!CheckedInstance(state, lua_upvalueindex(1))) {
        lua_pushnil(state);
        return 1;
    }
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(2));
    return 1;
}

int CheckedReset(lua_State* state)
{
    CheckedTimer* timer = CheckedInstance(state, lua_upvalueindex(1));
    if (!timer)
        return luaL_error(state, "Function expected instance: Reset");
    timer->time = 0;
    timer->ticks = 0;
    if (timer->started)
        timer->lastTime = std::clock();
    return 0;
}

// Pushes a function that makes a new checked timer.
void PushCheckedTimerModule(lua_State* state)
{
    lua_newtable(state); // the metatable
    lua_newtable(state); // its methods
    lua_pushvalue(state, -2);
    lua_pushcclosure(state, &CheckedReset, 1);
    lua_setfield(state, -2, "Reset");
    lua_pushvalue(state, -2);
    lua_insert(state, -2);
    lua_pushcclosure(state, &CheckedIndex, 2);
    lua_setfield(state, -2, "__index");
    lua_pushcclosure(
        state,
        [](lua_State* inner) {
            static CheckedTimer timer;
            *static_cast<CheckedTimer**>(lua_newuserdata(inner, sizeof(CheckedTimer*))) = &timer;
            lua_pushvalue(inner, lua_upvalueindex(1));
            lua_setmetatable(inner, -2);
            return 1;
        },
        1);
}

// Pushes a function that makes a userdata whose "__index" does nothing.
void PushBareModule(lua_State* state)
{
    lua_newtable(state);
    lua_pushcfunction(state, [](lua_State*) { return 0; });
    lua_setfield(state, -2, "__index");
    lua_pushcclosure(
        state,
        [](lua_State* inner) {
            lua_newuserdata(inner, sizeof(void*));
            lua_pushvalue(inner, lua_upvalueindex(1));
            lua_setmetatable(inner, -2);
            return 1;
        },
        1);
}

std::unique_ptr<QEN::Engine> StartEngine()
{
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
    QEN::gAPI->ResolveIntrinsics();
    QEN::gAPI->ReadPluginText(ReadSource("API/GUI/GUI.xml"));
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    QEN::Abstract::sType = QEN::gAPI->mAbstract;
    Root::RegisterTypes();
    Root::RegisterMembers();
    GUI::RegisterTypes();
    GUI::RegisterMembers();
    auto engine = std::make_unique<QEN::Engine>();
    QEN::gEngine = engine.get();
    engine->RegisterType(QEN::gAPI->GetRoot());
    return engine;
}

// The chunk's loop in plain Lua on the engine's state, loaded once and kept in the registry; the plain C function
// and the checked timer and bare modules come in as its arguments.
class ChunkLoop {
public:
    ChunkLoop(lua_State* state, const String& setup, const String& body, long passes)
        : m_state(state)
    {
        const String chunk = "local plain, CheckedTimer, Bare = ... " + setup + " for i = 1, " + std::to_string(passes)
            + " do " + body + " end";
        if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=bench") != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(state, -1));
            std::exit(2);
        }
        m_chunk = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    ~ChunkLoop() { luaL_unref(m_state, LUA_REGISTRYINDEX, m_chunk); }
    ChunkLoop(const ChunkLoop&) = delete;
    ChunkLoop& operator=(const ChunkLoop&) = delete;

    // Processor seconds of one run of the loop.
    double Run()
    {
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_chunk);
        lua_pushcfunction(m_state, &PlainFunction);
        PushCheckedTimerModule(m_state);
        PushBareModule(m_state);
        const double start = CpuSeconds();
        if (lua_pcall(m_state, 3, 0, 0) != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(m_state, -1));
            std::exit(2);
        }
        return CpuSeconds() - start;
    }

private:
    lua_State* m_state;
    int m_chunk = LUA_NOREF;
};

double TimeScript(QEN::Engine& engine, const String& code)
{
    QEN::StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = code;
    double spent = 0;
    for (int round = 0; round < 2; ++round) {
        QEN::ScriptContext context(&engine, nullptr, nullptr, script, nullptr);
        const double start = CpuSeconds();
        engine.RunScript(script, context);
        spent = CpuSeconds() - start;
        if (context.mFailed) {
            std::fprintf(stderr, "script failed: %s\n", context.Error().c_str());
            std::exit(2);
        }
    }
    return spent;
}

} // namespace

int main(int argc, char** argv)
{
    const std::map<String, std::pair<const char*, const char*>> chunks = {
        { "call", { "local f = Root.SystemInfo.ScaleDpi", "local v = f(1)" } },
        { "callfloat", { "local f = Root.SystemInfo.ScaleDpi", "local v = f(1.5)" } },
        { "getter", { "local p = Root.Vector2(1, 2)", "local v = p.X" } },
        { "plain", { "local t = Root.Timer()", "local v = plain(t)" } },
        { "scalar", { "local t = Root.Timer()", "local v = t.Limit" } },
        { "record", { "local t = Root.Timer()", "local v = t.Interval" } },
        { "method", { "local t = Root.Timer()", "t:Reset()" } },
        { "checked", { "local t = CheckedTimer()", "t:Reset()" } },
        { "several",
            { "local t = Root.Timer()",
                "local a, b, c, d, e, f = t.Limit, t.Ticks, t.Interval, t.Started, t.Countdown, "
                "t.CatchUp" } },
        { "bare", { "local t = Bare()", "local v = t.Limit" } },
        { "rawget", { "local t = setmetatable({ x = 1 }, {})", "local v = rawget(t, 'x')" } },
        { "next", { "local t = setmetatable({ x = 1 }, {})", "local k, v = next(t)" } },
        { "pairs", { "local t = setmetatable({ x = 1, y = 2 }, {})", "for k, v in pairs(t) do end" } },
    };
    const String name = argc > 1 ? argv[1] : "";
    const long passes = argc > 2 ? std::atol(argv[2]) : 1000000;
    const size_t comma = name.find(',');
    const String first = name.substr(0, comma);
    const String second = comma == String::npos ? String() : name.substr(comma + 1);
    const bool paired = comma != String::npos;
    const bool known = paired
        ? chunks.count(first) && chunks.count(second)
        : first == "while" || first == "for" || first == "coroutine" || first == "pcall" || chunks.count(first);
    if (!known || passes <= 0) {
        std::fprintf(stderr,
            "usage: qen_bench_lua call|callfloat|getter|while|for|coroutine|pcall|plain|scalar|record|several|method|"
            "checked|bare|rawget|next|pairs [passes]\n"
            "       qen_bench_lua <case>,<case> [passes]   (cases other than while, for, coroutine and pcall)\n");
        return 2;
    }
    std::unique_ptr<QEN::Engine> engine = StartEngine();
    if (first == "while") {
        const double seconds
            = TimeScript(*engine, "local n = 0\nwhile n < " + std::to_string(passes) + " do\nn = n + 1\nend");
        std::printf("%.2f\n", seconds * 1e9 / double(passes));
    } else if (first == "coroutine") {
        const String count = std::to_string(passes);
        const double seconds = TimeScript(*engine,
            "local produce = coroutine.wrap(function()\n  for i = 1, " + count
                + " do coroutine.yield(i) end\nend)\nlocal s = 0\nfor i = 1, " + count
                + " do\n  s = s + produce()\nend");
        std::printf("%.2f\n", seconds * 1e9 / double(passes));
    } else if (first == "pcall") {
        const double seconds = TimeScript(*engine,
            "local failed = 0\nfor i = 1, " + std::to_string(passes)
                + " do\n  if not pcall(error, 'no') then failed = failed + 1 end\nend");
        std::printf("%.2f\n", seconds * 1e9 / double(passes));
    } else if (first == "for") {
        const double seconds = TimeScript(
            *engine, "local s, t = 0, 0\nfor i = 1, " + std::to_string(passes) + " do\n  s = s + i\n  t = t + 1\nend");
        std::printf("%.2f\n", seconds * 1e9 / double(passes));
    } else {
        lua_State* state = static_cast<QEN::LuaScripter&>(engine->GetScripter(3)).GetState();
        // Paired cases: rounds of a few milliseconds each at the usual pass counts.
        constexpr long kPairedRounds = 20;
        const long rounds = paired ? std::min(kPairedRounds, passes) : 1;
        const long share = passes / rounds;
        std::vector<std::unique_ptr<ChunkLoop>> loops;
        for (const String& one : paired ? std::vector<String> { first, second } : std::vector<String> { first })
            loops.push_back(std::make_unique<ChunkLoop>(state, chunks.at(one).first, chunks.at(one).second, share));
        std::vector<double> best(loops.size(), 0.0);
        std::vector<double> ratios;
        // One round to warm up, then the timed ones.
        for (long round = 0; round <= rounds; ++round) {
            std::vector<double> spent(loops.size(), 0.0);
            for (size_t turn = 0; turn < loops.size(); ++turn) {
                const size_t i = round % 2 == 0 ? turn : loops.size() - 1 - turn;
                spent[i] = loops[i]->Run();
                if (round == 1 || (round > 1 && spent[i] < best[i]))
                    best[i] = spent[i];
            }
            if (paired && round > 0 && spent[1] > 0)
                ratios.push_back(spent[0] / spent[1]);
        }
        loops.clear();
        if (paired && !ratios.empty()) {
            std::sort(ratios.begin(), ratios.end());
            const size_t middle = ratios.size() / 2;
            const double ratio = ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
            std::printf("%.2f %.2f\n", best[1] * ratio * 1e9 / double(share), best[1] * 1e9 / double(share));
        } else {
            std::printf("%.2f\n", best[0] * 1e9 / double(share));
        }
    }
    QEN::gEngine = nullptr;
    engine.reset();
    QEN::Abstract::sType.reset();
    QEN::gAPI.reset();
    return 0;
}
