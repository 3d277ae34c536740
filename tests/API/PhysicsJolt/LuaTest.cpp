// The Lua surface of the module through the generated glue: argument counts, readers' errors, setters, the record's
// handle field, and the plug-in callback called again from a script.
#include "JoltFixture.h"

#include "Base/LogCapture.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "LuaEval.h"
#include "Support/jolt/Jolt.h"

namespace {

using namespace JoltTest;

// Runs short Lua chunks against a live world and compares their results as text. SetUp publishes
// the world and a unit box as the globals physics and crate, so scripts and C++ act on the same
// two objects. A script error comes back from Eval as text too, with the prefix "test:1:", which
// lets one table hold both results and failures.
class JoltLua : public JoltFixture {
protected:
    void SetUp() override
    {
        JoltFixture::SetUp();
        scene = MakeScene(&world);
        crate = MakeBox("Crate", scene, Root::Vector3(1, 1, 1));
        lua_State* state = State();
        // The global table stays at the bottom while each key and value are pushed above it;
        // lua_rawset at -3 stores the pair and pops both. The last lua_pop removes the table,
        // leaving the stack as it was found.
        lua_pushglobaltable(state);
        lua_pushliteral(state, "physics");
        // The handle is typed as the base Game::Physics, yet scripts reach the PhysicsJolt members
        // through it.
        QEN::LuaPushObject(state, QEN::StrongPtr<Game::Physics>(world));
        lua_rawset(state, -3);
        lua_pushliteral(state, "crate");
        QEN::LuaPushObject(state, crate);
        lua_rawset(state, -3);
        lua_pop(state, 1);
    }
    void TearDown() override
    {
        // The objects are released while the engine and the tree still exist, since the base
        // TearDown destroys both.
        crate = nullptr;
        world = nullptr;
        scene = nullptr;
        JoltFixture::TearDown();
    }
    // The cast is unchecked: index 3 has to be the Lua scripter.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }

    QEN::StrongPtr<PhysicsJolt::Physics> world;
    QEN::StrongPtr<Game::Scene> scene;
    QEN::StrongPtr<Game::Object> crate;
};

TEST_F(JoltLua, MembersThroughTheGlue)
{
    // The cases run in order on one world, so the gravity of -2 set by the second lasts to the
    // end. The final copy still reads -9.81, because a clone takes Time but starts with default
    // gravity. Surplus arguments are ignored and missing ones are errors; for Time, the text '0.5'
    // is converted and a table reads as 0.
    const struct {
        const char* chunk;
        const char* result;
    } cases[] = {
        { "physics:Step(1, 2, 3) local g = physics:GetGravity(7) return g.Y", "-9.8100004196167" },
        { "physics:SetGravity(Root.Vector3(0, -2, 0)) return physics:GetGravity().Y", "-2.0" },
        { "return physics:IsLocked()", "0" },
        { "return physics:RegisterObject()",
            "test:1: Function 'PhysicsJolt::Physics::RegisterObject' expected 1 argument(s), but 0 was provided. "
            "(PhysicsJolt.Physics.RegisterObject(Object: Game.Object))" },
        { "return physics:Move(crate, Root.Vector3._New(), Root.Vector4._New())",
            "test:1: Function 'PhysicsJolt::Physics::Move' expected 4 argument(s), but 3 was provided. "
            "(PhysicsJolt.Physics.Move(Object: Game.Object, Position: Root.Vector3, Orientation: Root.Vector4, Time: "
            "float))" },
        { "return physics:RegisterObject(5)", "test:1: Value of type 'Game.Object' expected; found: number" },
        { "physics.Time = '0.5' return physics.Time", "0.5" },
        { "physics.Time = {} return physics.Time", "0.0" },
        { "physics.Time = 0.25 return physics._Get_Time and physics.Time", "0.25" },
        { "local r = PhysicsJolt.BodyUserData() r.Object = crate return r.Object == crate", "true" },
        { "local r = PhysicsJolt.BodyUserData() r.Object = null return tostring(r.Object == null)", "true" },
        { "local w = PhysicsJolt.Physics() return w:GetGravity().Y .. ' ' .. w.Time", "-9.8100004196167 0.0" },
        { "return physics:GetScale(crate).X", "1.0" },
        // A world without a scene does not step: the script's error, inside pcall too.
        { "local ok, e = pcall(function() PhysicsJolt.Physics():Step() end) return tostring(ok) .. ' ' .. e",
            "false test:1: Failed assertion: m_Scene" },
        { "physics.Time = 0.75 local copy = physics:_Clone() return copy.Time .. ' ' .. copy:GetGravity().Y",
            "0.75 -9.8100004196167" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.chunk);
        EXPECT_EQ(Eval(entry.chunk), entry.result);
    }
}

TEST_F(JoltLua, ObjectsGetBodiesAndLoseThemByType)
{
    EXPECT_EQ(Eval("physics:RegisterObject(crate) return physics:GetPosition(crate).Y"), "0.0");
    ASSERT_NE(crate->PhysicsBody, 0u);
    // 2.5 is no integer: it reads as 0, Disabled.
    EXPECT_EQ(Eval("physics:SetPhysicsType(crate, 2.5) return 1"), "1");
    // Disabling removes the body and resets the object's id to 0.
    EXPECT_EQ(crate->PhysicsBody, 0u);
    // Setting type 3 makes a body again without another RegisterObject call.
    EXPECT_EQ(Eval("physics:SetPhysicsType(crate, 3) physics:SetVelocity(crate, Root.Vector3(0, 4, 0)) "
                   "return physics:GetVelocity(crate).Y"),
        "4.0");
    EXPECT_NE(crate->PhysicsBody, 0u);
    EXPECT_EQ(Eval("local ok, e = pcall(function() physics:SetPosition(crate, null) end) return e"),
        "test:1: Value of type 'Root.Vector3' expected; found: null");
    // The velocity was 4 a moment ago; without a body the getter answers zero and raises no error.
    EXPECT_EQ(Eval("physics:UnregisterObject(crate) return physics:GetVelocity(crate).Y"), "0.0");
}

TEST_F(JoltLua, PluginInitFromAScriptPreparesTheLibraryAgain)
{
    PhysicsJolt::PluginInit();
    // The old pointers are kept for comparison only and are not dereferenced after the script has
    // run.
    JPH::Factory* factory = JPH::Factory::sInstance;
    JPH::TempAllocatorImpl* temp = PhysicsJolt::gTempAllocator;
    JPH::JobSystemThreadPool* jobs = PhysicsJolt::gJobSystem;
    EXPECT_EQ(Eval("PhysicsJolt.PluginInit() PhysicsJolt.PluginTerminate() return 1"), "1");
    EXPECT_NE(JPH::Factory::sInstance, factory);
    EXPECT_NE(PhysicsJolt::gTempAllocator, temp);
    EXPECT_NE(PhysicsJolt::gJobSystem, jobs);
    // All three are still set although PluginTerminate was the last call.
    EXPECT_TRUE(JPH::Factory::sInstance && PhysicsJolt::gTempAllocator && PhysicsJolt::gJobSystem);
}

} // namespace
