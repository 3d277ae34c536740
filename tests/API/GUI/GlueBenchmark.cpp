// Not a test: the generated glue's cost per script access beside a plain Lua C function. Run it by hand from a
// release build; the aim is at most 1.5 times the plain call for a scalar getter, a borrowed record getter and a
// method call.
#include "API/GUI/GUIModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaBoundary.h"
#include "Engine/Lua/LuaScripter.h"
#include "TestPaths.h"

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
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int PlainFunction(lua_State* state)
{
    lua_pushinteger(state, lua_gettop(state));
    return 1;
}

// The player's trees and script engine, made once for all runs and closed before the process ends.
std::unique_ptr<QEN::Engine> engine;

lua_State* State()
{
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
    }
    return static_cast<QEN::LuaScripter&>(engine->GetScripter(3)).GetState();
}

void RunLoop(benchmark::State& run, const char* body, const char* setup = "")
{
    lua_State* state = State();
    // The plain function comes in as the chunk's argument: the engine's globals are API names.
    const String chunk = "local plain = ... local t = Root.Timer() " + String(setup) + " for i = 1, "
        + std::to_string(kAccesses) + " do " + body + " end";
    if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=benchmark") != LUA_OK) {
        run.SkipWithError(lua_tostring(state, -1));
        return;
    }
    const int loop = luaL_ref(state, LUA_REGISTRYINDEX);
    for (auto _ : run) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, loop);
        lua_pushcfunction(state, QEN::LuaEntry<&PlainFunction>);
        if (lua_pcall(state, 1, 0, 0) != LUA_OK) {
            run.SkipWithError(lua_tostring(state, -1));
            return;
        }
    }
    run.SetItemsProcessed(run.iterations() * kAccesses);
}

void PlainCFunctionCall(benchmark::State& run)
{
    RunLoop(run, "local v = plain(t)");
}
void ScalarGetter(benchmark::State& run)
{
    RunLoop(run, "local v = t.Limit");
}
void BorrowedRecordGetter(benchmark::State& run)
{
    RunLoop(run, "local v = t.Interval");
}
void MethodCall(benchmark::State& run)
{
    RunLoop(run, "t:Reset()");
}
// A getter whose value is an object (a weak property): the same object each read.
void ObjectGetter(benchmark::State& run)
{
    RunLoop(run, "local v = n.Parent", "local n = Root.APINode.FindURI('Root.Timer')");
}

BENCHMARK(PlainCFunctionCall);
BENCHMARK(ScalarGetter);
BENCHMARK(BorrowedRecordGetter);
BENCHMARK(MethodCall);
BENCHMARK(ObjectGetter);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QEN::gEngine = nullptr;
    engine.reset();
    QEN::Abstract::sType.reset();
    QEN::gAPI.reset();
    return 0;
}
