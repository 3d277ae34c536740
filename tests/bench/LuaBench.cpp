// Not a test: one figure of a script's cost per loop pass in the player, printed as nanoseconds of processor time.
// scripts/bench runs it beside lua5.3 on the same loop. Usage: qen_bench_lua <case> [passes]
//   call      a module function kept in a local (Root.SystemInfo.ScaleDpi)
//   getter    a property of a structure (v.X of a Root.Vector2)
//   while     a resumable while loop, one construct per line, run as a project script (its local is a global
//             of the lua5.3 anchor, as the runner keeps it)
//   plain     a plain Lua C function called with an object, in the player's own Lua state
//   scalar    a scalar getter through the generated glue (Root.Timer.Limit)
//   record    a borrowed record getter (Root.Timer.Interval)
//   method    a method call (Root.Timer:Reset())
#include "API/GUI/GUIModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/LuaScripter.h"
#include "Engine/ScriptContext.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

String ReadSource(const char* relative)
{
    std::ifstream file(String(QEN_SOURCE_DIR) + "/" + relative);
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

// The chunk's loop in plain Lua on the engine's state; the plain C function comes in as its argument.
double TimeChunk(lua_State* state, const String& setup, const String& body, long passes)
{
    const String chunk
        = "local plain = ... " + setup + " for i = 1, " + std::to_string(passes) + " do " + body + " end";
    if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=bench") != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(state, -1));
        std::exit(2);
    }
    double best = 0;
    // One pass to warm up, then the timed one.
    for (int round = 0; round < 2; ++round) {
        lua_pushvalue(state, -1);
        lua_pushcfunction(state, &PlainFunction);
        const double start = CpuSeconds();
        if (lua_pcall(state, 1, 0, 0) != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(state, -1));
            std::exit(2);
        }
        best = CpuSeconds() - start;
    }
    lua_pop(state, 1);
    return best;
}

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
            std::fprintf(stderr, "script failed: %s\n", context.mError.c_str());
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
        { "getter", { "local p = Root.Vector2(1, 2)", "local v = p.X" } },
        { "plain", { "local t = Root.Timer()", "local v = plain(t)" } },
        { "scalar", { "local t = Root.Timer()", "local v = t.Limit" } },
        { "record", { "local t = Root.Timer()", "local v = t.Interval" } },
        { "method", { "local t = Root.Timer()", "t:Reset()" } },
    };
    const String name = argc > 1 ? argv[1] : "";
    const long passes = argc > 2 ? std::atol(argv[2]) : 1000000;
    if (name != "while" && !chunks.count(name)) {
        std::fprintf(stderr, "usage: qen_bench_lua call|getter|while|plain|scalar|record|method [passes]\n");
        return 2;
    }
    std::unique_ptr<QEN::Engine> engine = StartEngine();
    double seconds = 0;
    if (name == "while") {
        seconds = TimeScript(*engine, "local n = 0\nwhile n < " + std::to_string(passes) + " do\nn = n + 1\nend");
    } else {
        lua_State* state = static_cast<QEN::LuaScripter&>(engine->GetScripter(3)).GetState();
        const auto& [setup, body] = chunks.at(name);
        seconds = TimeChunk(state, setup, body, passes);
    }
    std::printf("%.2f\n", seconds * 1e9 / double(passes));
    QEN::gEngine = nullptr;
    engine.reset();
    QEN::Abstract::sType.reset();
    QEN::gAPI.reset();
    return 0;
}
