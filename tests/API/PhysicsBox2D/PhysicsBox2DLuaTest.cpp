// The PhysicsBox2D Lua surface through the generated glue: argument counts, setters, readers' errors, copies and
// borrowed records, and the array members of the body record with their index messages.
#include "Box2DFixture.h"

#include "Base/LogCapture.h"
#include "Engine/Lua/LuaValues.h"

using Box2DTest::Box2DFixture;

// Runs Lua chunks against the fixture's world, which they see as the global variable world, and
// compares the text that Eval returns, which for a failing chunk is the error message. The chunks
// of a test share that world, so a property set by one is still set for the next. SetUp creates
// the scene before it publishes the world, and TearDown lets go of the scene before the base class
// cleans up.
class Box2DLua : public Box2DFixture {
protected:
    void SetUp() override
    {
        Box2DFixture::SetUp();
        m_scene = MakeScene(PhysicsBox2D::Enum_Axis::E_XY, { 0, -980, 0 });
        lua_State* state = State();
        // Straight into the globals table: the engine's own variables are not what is tested here.
        lua_pushglobaltable(state);
        // The key and the value go on top of the globals table, which puts the table at index -3
        // for lua_rawset. That call removes both, and the final pop removes the table, so the
        // stack ends as it began.
        lua_pushliteral(state, "world");
        QEN::LuaPushObject(state, QEN::StrongPtr<PhysicsBox2D::Physics>(m_world));
        // The raw form skips any __newindex handler on the globals table.
        lua_rawset(state, -3);
        lua_pop(state, 1);
    }
    void TearDown() override
    {
        m_scene = nullptr;
        Box2DFixture::TearDown();
    }
    void ExpectResults(std::initializer_list<std::pair<const char*, const char*>> cases)
    {
        // The chunks run in the order listed, and a mismatch does not stop the later ones.
        for (const auto& [chunk, result] : cases)
            EXPECT_EQ(Eval(chunk), result) << chunk;
    }
    // The world refers to its scene weakly, so this reference keeps the scene alive while the
    // chunks run.
    QEN::StrongPtr<Game::Scene> m_scene;
};

TEST_F(Box2DLua, ArgumentCountsAndSettersAreChecked)
{
    // The object before the colon is not counted: Move called with three values reports 3, not 4.
    // A missing argument, a wrong type and a surplus setter value each raise an error with the
    // full declaration or the expected type. IsLocked answers with the number 0, not false, and
    // Step does not take the 7 for a time, as Time stays 0.0.
    ExpectResults({
        { "return world:Move(Game.Object._New(), Root.Vector3._New(), Root.Vector4._New())",
            "test:1: Function 'PhysicsBox2D::Physics::Move' expected 4 argument(s), but 3 was provided. "
            "(PhysicsBox2D.Physics.Move(Object: Game.Object, Position: Root.Vector3, Orientation: Root.Vector4, Time: "
            "float))" },
        { "return world:RegisterObject()",
            "test:1: Function 'PhysicsBox2D::Physics::RegisterObject' expected 1 argument(s), but 0 was provided. "
            "(PhysicsBox2D.Physics.RegisterObject(Object: Game.Object))" },
        { "return world:_Set_Time(1, 2)",
            "test:1: Setter function 'PhysicsBox2D::Physics::Time' expected 1 argument, but 2 was provided. "
            "(PhysicsBox2D.Physics.Time: float)" },
        { "return world:SetPhysicsProperty(Game.Object._New(), 2)",
            "test:1: Integer value expected; found: Game.Object" },
        { "return world:DrawDebug(Game.Object._New())",
            "test:1: Value of type 'GUI.RenderContext' expected; found: Game.Object" },
        // Queries without arguments ignore extra ones.
        { "return world:IsLocked(1, 2, 3)", "0" },
        { "world:Step(7) return world.Time", "0.0" },
        // A world without a scene does not step: the script's error, inside pcall too.
        { "local ok, e = pcall(function() PhysicsBox2D.Physics():Step() end) return tostring(ok) .. ' ' .. e",
            "false test:1: Failed assertion: m_Scene" },
    });
}

TEST_F(Box2DLua, PropertiesStoreRawValuesAndReadThemBack)
{
    // Axis takes any integer and keeps it as 32 unsigned bits, so -1 reads back as 4294967295;
    // true and false become 1 and 0. Time is stored in single precision, so 0.1 comes back as
    // 0.100000001 and no longer equals Lua's double 0.1.
    ExpectResults({
        { "world.Axis = 1 return world.Axis", "1" },
        { "world.Axis = -1 return world.Axis", "4294967295" },
        { "world.Axis = true return world.Axis", "1" },
        { "world.Axis = false return world.Axis", "0" },
        { "world.Time = 0.1 return world.Time == 0.1", "false" },
        { "world.Time = 0.1 return string.format('%.9g', world.Time)", "0.100000001" },
        { "local c = PhysicsBox2D.Config._New() c.DefaultAxis = 1 return c.DefaultAxis", "1" },
    });
    // The last chunk to set the world's axis stored false, so the C++ side must now see 0.
    EXPECT_EQ(uint32_t(m_world->Axis), 0u);
}

TEST_F(Box2DLua, VectorResultsAreCopiesAndRecordFieldsAreBorrowed)
{
    // Gravity and position come back as copies, so changing them leaves the source alone. A
    // record's box is borrowed when read, so writing 3 to it reaches the record, but assigning a
    // box copies it, so the later 4 does not. PositionLimits[1] and _GetAt_PositionLimits(0) name
    // the same element, since Lua tables count from 1 and the accessors from 0. The last chunk
    // returns two values, of which Eval reports the first.
    ExpectResults({
        { "local g = world:GetGravity() g.Y = 5 return world:GetGravity().Y", "-980.0" },
        { "local o = Game.Object._New() o.Position = Root.Vector3._New2(1, 2, 3) local p = world:GetPosition(o) "
          "p.X = 9 return world:GetPosition(o).X",
            "1.0" },
        { "local r = PhysicsBox2D.BodyUserData._New() local b = r.BoundingBox b.X = 3 return r.BoundingBox.X", "3.0" },
        { "local r = PhysicsBox2D.BodyUserData._New() local b = Root.Box._New() r.BoundingBox = b b.X = 4 "
          "return r.BoundingBox.X",
            "0.0" },
        { "local r = PhysicsBox2D.BodyUserData._New() local l = PhysicsBox2D.BodyUserDataPositionLimit._New() "
          "r:_Add_PositionLimits(l) r.PositionLimits[1].Minimum = 2 return r:_GetAt_PositionLimits(0).Minimum",
            "2.0" },
        { "local l = PhysicsBox2D.BodyUserDataPositionLimit._New() local o = Game.Object._New() l.Object = o "
          "return l.Object == o, l.Maximum",
            "true" },
    });
}

// A bad index is logged as an error and does not stop the script, so each case checks both the
// message and what the chunk returns afterwards.
TEST_F(Box2DLua, ArrayMembersReportBadIndicesAndCarryOn)
{
    struct Case {
        const char* chunk;
        const char* result;
        const char* message;
    };
    // Counting from the back, offset 0 in an empty array gives 0 - 1 - 0 = -1, the index in the
    // second message. An insert at 5 into two elements appends instead: the size becomes 3 and the
    // new element, with Maximum 8, is found at index 2. A removal at -1 takes nothing away.
    const Case cases[] = {
        { "local r = PhysicsBox2D.BodyUserData._New() return tostring(r:_GetAt_Shapes(0))", nullptr,
            "Invalid 'Game.Shape' array index: 0, size: 0" },
        { "local r = PhysicsBox2D.BodyUserData._New() r:_GetBackAt_Shapes(0) return 1", "1",
            "Invalid 'Game.Shape' array index: -1, size: 0" },
        { "local r = PhysicsBox2D.BodyUserData._New() r:_RemoveAt_Shapes(-1) return r:_Size_Shapes()", "0",
            "Invalid 'Game.Shape' array remove index: -1, size: 0" },
        { "local r = PhysicsBox2D.BodyUserData._New() local l = PhysicsBox2D.BodyUserDataPositionLimit._New() "
          "r:_Add_PositionLimits(l) r:_Add_PositionLimits(l) local n = PhysicsBox2D.BodyUserDataPositionLimit._New() "
          "n.Maximum = 8 r:_InsertAt_PositionLimits(5, n) return r:_Size_PositionLimits() .. ' ' .. "
          "r:_GetAt_PositionLimits(2).Maximum",
            "3 8.0", "Invalid 'PhysicsBox2D.BodyUserDataPositionLimit' array insert index: 5, size: 2" },
        { "local r = PhysicsBox2D.BodyUserData._New() local l = PhysicsBox2D.BodyUserDataPositionLimit._New() "
          "r:_Add_PositionLimits(l) r:_RemoveAt_PositionLimits(-1) return r:_Size_PositionLimits()",
            "1", "Invalid 'PhysicsBox2D.BodyUserDataPositionLimit' array remove index: -1, size: 1" },
    };
    for (const Case& c : cases) {
        // A capture for each case keeps the messages of earlier chunks out of the search.
        QEN::LogCapture log;
        const String result = Eval(c.chunk);
        // A null result means that the returned text is not compared; the message is still
        // checked.
        if (c.result)
            EXPECT_EQ(result, c.result) << c.chunk;
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, c.message)) << c.chunk << "\n" << log.Text();
    }
}

TEST_F(Box2DLua, ArraySettersAndSearchesWorkOnWholeValues)
{
    // The error for PositionLimits names the element type, while the one for Shapes does not. In
    // the removal, c is a separate record that equals b, so b goes and the element with Minimum 1
    // remains. The table from a getter is a new one, although its elements are the record's own,
    // as the borrowing test shows by writing through one.
    ExpectResults({
        { "local r = PhysicsBox2D.BodyUserData._New() r.PositionLimits = 3",
            "test:1: Array of type 'PhysicsBox2D.BodyUserDataPositionLimit' expected but non-array was provided." },
        { "local r = PhysicsBox2D.BodyUserData._New() r.Shapes = 3",
            "test:1: Array expected but non-array was provided." },
        // A bad element leaves the array as it was.
        { "local r = PhysicsBox2D.BodyUserData._New() "
          "r:_Add_PositionLimits(PhysicsBox2D.BodyUserDataPositionLimit._New()) "
          "pcall(function() r.PositionLimits = { PhysicsBox2D.BodyUserDataPositionLimit._New(), 5 } end) "
          "return r:_Size_PositionLimits()",
            "1" },
        // Removal by value matches Object, Minimum and Maximum, also of another record.
        { "local r = PhysicsBox2D.BodyUserData._New() local a = PhysicsBox2D.BodyUserDataPositionLimit._New() "
          "a.Minimum = 1 local b = PhysicsBox2D.BodyUserDataPositionLimit._New() b.Minimum = 2 "
          "r:_Add_PositionLimits(a) r:_Add_PositionLimits(b) local c = PhysicsBox2D.BodyUserDataPositionLimit._New() "
          "c.Minimum = 2 r:_Remove_PositionLimits(c) return r:_Size_PositionLimits() .. ' ' .. "
          "r:_GetAt_PositionLimits(0).Minimum",
            "1 1.0" },
        // Adding to the table a getter returned leaves the record's array alone.
        { "local r = PhysicsBox2D.BodyUserData._New() local t = r.PositionLimits "
          "t[1] = PhysicsBox2D.BodyUserDataPositionLimit._New() return r:_Size_PositionLimits()",
            "0" },
    });
}

TEST_F(Box2DLua, ScriptsRunTheWorld)
{
    // The object has no parent, so registering it logs an error but raises none, and the chunk
    // reaches its return. A clone is a different object with the same axis, and a world without a
    // scene can still be asked whether it is locked.
    ExpectResults({
        { "local o = Game.Object._New() world:RegisterObject(o) world:UnregisterObject(o) return 1", "1" },
        { "local w = world:_Clone() return w.Axis .. ' ' .. tostring(w ~= world)", "0 true" },
        { "local w = PhysicsBox2D.Physics._New() return w:IsLocked()", "0" },
    });
    // The capture starts after the chunks above, so their messages are not in it.
    QEN::LogCapture log;
    // With all four arguments the call passes the count check, logs a warning and lets the script
    // go on.
    EXPECT_EQ(Eval("world:Move(Game.Object._New(), Root.Vector3._New(), Root.Vector4._New(), 1) return 1"), "1");
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Warning, "Box2D does not have Move implemented yet!"))
        << log.Text();
}
