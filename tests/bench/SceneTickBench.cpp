// Not a test: the scene tick's cost per 10,000 objects, flat and nested four deep, without physics; without handlers
// and with a trivial Lua Ticked handler on every object, beside a plain Lua function call in the same run. Run by
// hand from the release build: qen_bench_scene_tick.
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/Root/log/SystemLogOptions.h"
#include "Base/LogCapture.h"
#include "Engine/Lua/LuaScripter.h"

#include <chrono>
#include <cstdio>
#include <lauxlib.h>
#include <lua.h>

namespace {

using namespace GameTest;

constexpr int kObjects = 10000;
constexpr int kTicks = 50;

class SceneTickBench : public GameObjectFixture {
protected:
    // Every object ticks every frame: the interval equals the frame time.
    QEN::StrongPtr<Game::Scene> Build(bool nested, bool handlers)
    {
        QEN::StrongPtr<Game::Scene> scene = MakeScene("Bench", nullptr);
        scene->AlwaysProcess = true;
        QEN::StrongPtr<Root::Script> handler;
        if (handlers)
            handler = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Lua), nullptr, "local x = 1");
        QEN::StrongPtr<Game::Object> parent = scene;
        for (int i = 0; i < kObjects; ++i) {
            QEN::StrongPtr<Game::Object> object = Game::Object::Func__New();
            object->TickCallInterval = 0.0f;
            object->WritableEventHolder(Game::Object::kEventTicked) = handler;
            // Nested: chains of four, each chain under the scene.
            if (nested && i % 4 != 0)
                parent->Func__Add_Children(object);
            else
                scene->Func__Add_Children(object);
            parent = object;
        }
        return scene;
    }
    static double MillisecondsPerTick(Game::Scene& scene)
    {
        scene.Func_SceneTick();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTicks; ++i)
            scene.Func_SceneTick();
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        return spent.count() / kTicks;
    }
};

TEST_F(SceneTickBench, Report)
{
    QEN::LogCapture quiet;
    for (bool nested : { false, true }) {
        QEN::StrongPtr<Game::Scene> plain = Build(nested, false);
        std::printf("%s, no handlers: %.3f ms per tick of %d objects\n", nested ? "nested" : "flat",
            MillisecondsPerTick(*plain), kObjects);
    }
    // Each handled event writes its trace line while the log options ask for events, as they do by default.
    for (bool logEvents : { true, false }) {
        Root::gSystemLogOptions.LogEvents = logEvents;
        for (bool nested : { false, true }) {
            QEN::StrongPtr<Game::Scene> scripted = Build(nested, true);
            const double withHandlers = MillisecondsPerTick(*scripted);
            std::printf("%s, Lua Ticked handlers, event log %s: %.3f ms per tick, %.0f ns per handler\n",
                nested ? "nested" : "flat", logEvents ? "on" : "off", withHandlers, withHandlers * 1e6 / kObjects);
        }
    }
    Root::gSystemLogOptions.LogEvents = true;
    lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
    // The anchor's result comes back on the stack: the engine's state keeps no plain globals.
    const int top = lua_gettop(state);
    luaL_dostring(state,
        "local function f() local x = 1 end local c = os.clock() for i = 1, 10000000 do f() end "
        "return (os.clock() - c) * 100");
    std::printf("plain Lua 5.3 call in this run: %.1f ns\n", lua_tonumber(state, -1));
    lua_settop(state, top);
}

} // namespace
