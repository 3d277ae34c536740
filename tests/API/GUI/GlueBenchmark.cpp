// Not a test: the generated glue's cost per script access beside a plain Lua C function. Run it by hand from a
// release build; the aim is at most 1.5 times the plain call for a scalar getter, a borrowed record getter and a
// method call.
#include "API/GUI/GUIModule.h"
#include "API/Root/APINode.h"
#include "API/Root/RootModule.h"
#include "API/Root/SystemInfo.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/LuaScripter.h"

#include <benchmark/benchmark.h>

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

constexpr int kAccesses = 1000;

String ReadSource(const char* relative)
{
    std::ifstream file(String(QEN_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int PlainFunction(lua_State* state)
{
    lua_pushinteger(state, lua_gettop(state));
    return 1;
}

// The player's trees and script engine, made once for all runs.
lua_State* State()
{
    static std::unique_ptr<QEN::Engine> engine;
    if (!engine) {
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
        engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = engine.get();
        engine->RegisterType(QEN::gAPI->GetRoot());
        lua_register(static_cast<QEN::LuaScripter&>(engine->GetScripter(3)).GetState(), "plain", &PlainFunction);
    }
    return static_cast<QEN::LuaScripter&>(engine->GetScripter(3)).GetState();
}

void RunLoop(benchmark::State& run, const char* body)
{
    lua_State* state = State();
    const String chunk = "local t = Root.Timer() for i = 1, " + std::to_string(kAccesses) + " do " + body + " end";
    if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=benchmark") != LUA_OK) {
        run.SkipWithError(lua_tostring(state, -1));
        return;
    }
    lua_setglobal(state, "benchmarkLoop");
    for (auto _ : run) {
        lua_getglobal(state, "benchmarkLoop");
        if (lua_pcall(state, 0, 0, 0) != LUA_OK) {
            run.SkipWithError(lua_tostring(state, -1));
            return;
        }
    }
    run.SetItemsProcessed(run.iterations() * kAccesses);
}

void PlainCFunctionCall(benchmark::State& run) { RunLoop(run, "local v = plain(t)"); }
void ScalarGetter(benchmark::State& run) { RunLoop(run, "local v = t.Limit"); }
void BorrowedRecordGetter(benchmark::State& run) { RunLoop(run, "local v = t.Time"); }
void MethodCall(benchmark::State& run) { RunLoop(run, "t:Reset()"); }

BENCHMARK(PlainCFunctionCall);
BENCHMARK(ScalarGetter);
BENCHMARK(BorrowedRecordGetter);
BENCHMARK(MethodCall);

} // namespace

BENCHMARK_MAIN();
