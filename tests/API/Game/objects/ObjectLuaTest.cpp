// The Lua surface of Game::Object and Game::Physics through the generated glue: count and type errors, borrowed
// getters, the setters that do more than store, Forces and Children assignment and bad indices.
#include "GameObjectFixture.h"

#include "Base/LogCapture.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "LuaEval.h"

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;

class ObjectLua : public GameObjectFixture {
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // MakeScene also fills physics through the pointer, so it has to run before either object
        // is pushed to Lua.
        scene = MakeScene("Level", &physics);
        lua_State* state = State();
        // The globals table stays on the stack while both names are set. Each key and value pushed
        // above it puts the table at index -3, and lua_rawset pops the pair again, so one final
        // pop leaves the stack balanced.
        lua_pushglobaltable(state);
        lua_pushliteral(state, "scene");
        QEN::LuaPushObject(state, QEN::StrongPtr<Game::Object>(scene));
        lua_rawset(state, -3);
        lua_pushliteral(state, "physics");
        QEN::LuaPushObject(state, QEN::StrongPtr<Game::Physics>(physics));
        lua_rawset(state, -3);
        lua_pop(state, 1);
    }
    // The test framework destroys fixture members only after TearDown returns, so the two
    // references are dropped by hand here, ahead of the base fixture's own teardown.
    void TearDown() override
    {
        scene = nullptr;
        physics = nullptr;
        GameObjectFixture::TearDown();
    }
    // The static_cast is unchecked: index 3 has to be the Lua scripter.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }

    // The same object as the Lua global physics, which lets a test read calls and gravity after a
    // chunk has run.
    QEN::StrongPtr<RecordingPhysics> physics;
    QEN::StrongPtr<Game::Scene> scene;
};

// One table row. Two of the tests compare only the leading characters given in result, while
// ShapesAndValueTypes compares the whole text. A null logged means the row names no error message.
struct Case {
    // Held as a String because many rows are built by joining the shared prelude with a literal; a
    // bare pointer into that temporary would dangle once the table is initialised. The other two
    // fields point at literals.
    String chunk;
    const char* result;
    const char* logged = nullptr;
};

TEST_F(ObjectLua, MembersThroughTheGlue)
{
    // Shared prelude: three objects labelled a, b and c through RenderGroup, and names(), which
    // joins the labels of an object's children in order. The _GetAt_ index starts at 0, hence the
    // loop to size - 1, unlike Lua tables. The prelude holds no newline, so errors raised in a
    // chunk are reported at test:1; a line break here would change those expected messages.
    const String p
        = "local a, b, c = Game.Object(), Game.Object(), Game.Object() a.RenderGroup = 'a' b.RenderGroup = 'b' "
          "c.RenderGroup = 'c' local function names(o) local t = {} for i = 0, o:_Size_Children() - 1 do "
          "t[#t + 1] = o:_GetAt_Children(i).RenderGroup end return table.concat(t) end ";
    // Results are joined without separators. Slide by 4 over 2 seconds gives a velocity of 4 / 2 =
    // 2.0, then Time 2.0 and Constant 1, read together as 2.02.01. In the Forces row, 2.00 is the
    // velocity 2.0 kept from Push followed by a list length of 0. Bools held by the objects read
    // back as 0 or 1, while Lua comparisons give true or false.
    const Case cases[] = {
        { "local o = Game.Object() return o.Scale.X .. o.TickCallInterval .. o.PhysicsType", "1.00.01499999966472" },
        // A getter lends the stored vector: changing it changes the object.
        { "local o = Game.Object() local v = o.RawPosition v.X = 5 return o.RawPosition.X", "5.0" },
        { "local o = Game.Object() o.Position = Root.Vector3(1, 2, 3) return o.PositionWorld.Z", "3.0" },
        { (p + "a:_Add_Children(b) a:_Add_Children(c) return names(a) .. tostring(b.Parent == a)"), "bctrue" },
        { (p + "a:_Add_Children(b) a:_Add_Children(b) return names(a)"), "b",
            "Object is already a child of this object." },
        { (p + "a:_Add_Children(b) b:_Add_Children(a) return names(b)"), "",
            "Cannot add an object to its own subtree." },
        { (p + "a:_Add_Children(b) a:_RemoveAt_Children(4) return names(a)"), "b",
            "Invalid 'Game.Object' array remove index: 4, size: 1" },
        { (p + "a:_Add_Children(b) return tostring(a:_GetAt_Children(3) == null)"), "true",
            "Invalid 'Game.Object' array index: 3, size: 1" },
        { (p + "a.Children = {b, c} return names(a) .. tostring(c.Parent == a)"), "bctrue" },
        // Refused whole: nothing changes.
        { (p
              + "a.Children = {b} local ok, e = pcall(function() a.Children = {c, null} end) "
                "return tostring(ok) .. names(a)"),
            "falseb" },
        { (p + "a:_Add_Children(b) local ok, e = pcall(function() b.Children = {a} end) return e"),
            "test:1: Game.Object.Children: Cannot add an object to its own subtree." },
        { (p + "a:_Add_Children(b) local ok, e = pcall(function() a.Parent = b end) return e"),
            "test:1: Game.Object.Parent: Cannot add an object to its own subtree." },
        { (p + "a:_Add_Children(b) b:_Add_Children(c) return #a:GetAllChildren()"), "2" },
        // Forces: assignment keeps the velocity; Push adds to it.
        { "local o = Game.Object() o:Push(Root.Vector3(2, 0, 0), 1) o.Forces = {} "
          "return o.Velocity.X .. #o.Forces",
            "2.00" },
        { "local o = Game.Object() o:Slide(Root.Vector3(4, 0, 0), 2, 1) local f = o:_GetAt_Forces(0) "
          "return f.Velocity.X .. f.Time .. f.Constant",
            "2.02.01" },
        { "local o = Game.Object() o:Push(Root.Vector3(1, 0, 0), 0) return #o.Forces", "0", "Invalid push duration." },
        { "local ok, e = pcall(function() Game.Object():Push() end) return e",
            "test:1: Function 'Game::Object::Push' expected 2 to 3 arguments, but 0 was provided." },
        { "local ok, e = pcall(function() Game.Object():Push('x', 1) end) return tostring(ok)", "false" },
        { "local o = Game.Object() o.Velocity = Root.Vector3(1, 0, 0) o:Tick() return o.Time .. o.Position.X",
            "0.0099999997764826" },
        // A scene object is a named instance.
        { "local o = Game.Object() o.Name = 'Hero' o.Tags = {'player'} return o.Name .. ' ' .. o.Tags[1]",
            "Hero player" },
        // A scene refers to the scene resource it runs from, weakly; a script-made scene has none.
        { "local r = Game.SceneResource() local before = tostring(scene.Resource == null) scene.Resource = r "
          "return before .. ' ' .. tostring(scene.Resource == r)",
            "true true" },
        { "local o = Game.Object() scene:_Add_Children(o) return tostring(o.Scene == scene) .. scene.PhysicsFriction",
            "true0.0" },
    };
    for (const Case& entry : cases) {
        // Created inside the loop, before the chunk runs, so a message logged by one row cannot
        // satisfy or spoil the check of another.
        QEN::LogCapture log;
        const String result = Eval(entry.chunk);
        // Only as many characters as the row lists are compared, so an expected text may stop
        // partway through a float's digits, as the TickCallInterval row does.
        EXPECT_EQ(result.substr(0, std::strlen(entry.result)), entry.result) << entry.chunk << "\n" << result;
        if (entry.logged) {
            EXPECT_TRUE(log.Contains(Level::E_Error, entry.logged)) << entry.chunk << "\n" << log.Text();
        } else {
            EXPECT_FALSE(log.Contains(Level::E_Error, "")) << entry.chunk << "\n" << log.Text();
        }
    }
}

TEST_F(ObjectLua, SettersPushToTheScenesPhysics)
{
    // Drops whatever was recorded while the fixture was built, so the list below starts with this
    // chunk's own calls.
    physics->calls.clear();
    // Seven operations leave five recorded calls: adding the object registers it, the two position
    // assignments together give a single SetPosition, and Scale gives none.
    EXPECT_EQ(Eval("local o = Game.Object() scene:_Add_Children(o) o.Position = Root.Vector3(1, 0, 0) "
                   "o.RawPosition = Root.Vector3(2, 0, 0) o.PhysicsDensity = 1 o.PhysicsType = 2 o.Scale = "
                   "Root.Vector3(2, 2, 2) o.Velocity = Root.Vector3(0, 1, 0) return o.RawPosition.X"),
        "2.0");
    String calls;
    // Joining the calls into one string checks their order and number at once; an extra, missing
    // or swapped call changes the text.
    for (const String& call : physics->calls)
        calls += call + "|";
    EXPECT_EQ(calls, "Register |SetPosition |SetPhysicsProperty 128 |SetPhysicsType 2 |SetVelocity |");
    EXPECT_EQ(Eval("return physics:IsLocked()"), "0");
    EXPECT_EQ(Eval("physics.Updating = true return physics.Updating"), "1");
    // The two objects were never added to the scene, yet this one start event leaves two entries
    // in the scene's queue.
    EXPECT_EQ(Eval("local a, b = Game.Object(), Game.Object() physics:CollisionEvent(a, b, 1) return 0"), "0");
    EXPECT_EQ(scene->PhysicsQueuedCollisionStarts.size(), 2u);
    // A wrong argument count is answered with the full signature, and nothing is converted or
    // queued first.
    EXPECT_EQ(Eval("local ok, e = pcall(function() physics:CollisionEvent(Game.Object()) end) return e"),
        "test:1: Function 'Game::Physics::CollisionEvent' expected 3 argument(s), but 1 was provided. "
        "(Game.Physics.CollisionEvent(ObjectA: Game.Object, ObjectB: Game.Object, Start: bool))");
}

TEST_F(ObjectLua, ShapesAndValueTypes)
{
    // A new box is 100 wide, so two of them reach 50 + 50 = 100 between centres: 99 intersects and
    // 101 does not, giving 10. The long capsule has radius 5 and the round one radius 30 with its
    // centre 30 away, and 30 is less than 35, so they meet. Setting PointA alone moves PointB with
    // it and keeps a sphere. The bounding box of 10 by 0 by 5 yields a shape centred at X = 5, its
    // zero height raised to about 0.0001 so that the shape keeps some thickness.
    const Case cases[] = {
        { "local a, b = Game.ShapeBox(), Game.ShapeBox() b.Center = Root.Vector3(99, 0, 0) local near = a:Intersect(b) "
          "b.Center = Root.Vector3(101, 0, 0) return near .. a:Intersect(b)",
            "10" },
        { "local b = Game.ShapeBox() b.AxisOrientation = Root.Vector4(0, 0, 1, 0) return b.AxisAligned", "0" },
        { "local c = Game.ShapeCapsule() c.PointA = Root.Vector3(1, 0, 0) return c.PointB.X .. c.Sphere", "1.01" },
        { "local c, s = Game.ShapeCapsule(), Game.ShapeCapsule() c.PointB = Root.Vector3(300, 0, 0) c.Diameter = 10 "
          "s.PointA = Root.Vector3(150, 30, 0) s.Diameter = 60 return c.Sphere .. c:Intersect(s)",
            "01" },
        { "Game.ShapeBox():ExpandVector(Root.Vector3(1, 1, 1)) return 0", "0", "Not implemented yet!" },
        { "local ok, e = pcall(function() return Game.ShapeBox():Intersect(null) end) return e",
            "test:1: Game::Shape::Intersect: Unexpected null pointer of type: Game.Shape" },
        { "local ok, e = pcall(function() return Game.ShapeBox():Intersect(Game.Object()) end) return tostring(ok)",
            "false" },
        { "local p = Game.PhysicsShape() p.Shape = Game.ShapeBox() p.Offset = Root.Vector3(1, 2, 3) "
          "return p.Offset.Y .. p.Shape.Size.X",
            "2.0100.0" },
        { "local p = Game.ActorPose('Walk', 2) return p.Name .. p.Speed .. p.Time .. p.Counter", "Walk2.00.00" },
        { "local l = Game.ActorLayer._New() return l.Tile .. l.Attachment", "0-1" },
        { "local o = Game.Object() o.BoundingBox = Root.Box(0, 0, 0, 10, 0, 5) local s = physics:GetShapes(o) "
          "return #s .. ' ' .. s[1].Shape.Size.Y .. ' ' .. s[1].Shape.Center.X .. ' ' .. s[1].Orientation.W",
            "1 9.9999997473788e-05 5.0 1.0" },
        { "local ok, e = pcall(function() return physics:GetShapes(null) end) return e",
            "test:1: Game::Physics::GetShapes: Unexpected null pointer of type: Game.Object" },
        { "local f = Game.PhysicsForce() f.Time = 2 f.Constant = true return f.Time .. f.Constant", "2.01" },
    };
    for (const Case& entry : cases) {
        QEN::LogCapture log;
        const String result = Eval(entry.chunk);
        // The whole text has to match here, so each expected string must give every digit that Lua
        // prints.
        EXPECT_EQ(result, entry.result) << entry.chunk;
        // The log is checked only for rows that name a message; for the others the returned text
        // decides.
        if (entry.logged)
            EXPECT_TRUE(log.Contains(Level::E_Error, entry.logged)) << entry.chunk << "\n" << log.Text();
    }
}

TEST_F(ObjectLua, SceneCameraLightAndSpeakerMembers)
{
    // Enum values come back as numbers. The camera row reads as projection 1, distance 5.0, five
    // orientations and a W of 1.0, where Lua index 5 is the last element. The light row reads as
    // style 2, resolution 4096 and attenuation 0.25.
    const Case cases[] = {
        { "local s = Game.Scene() return s.Frozen .. s.InternalVersion .. s.DefaultCamera.RangeNear .. s.PhysicsType",
            "1100100332.00" },
        { "local s = Game.Scene() s.AmbientLightColor = Root.ColorHDR(0.5, 0.5, 0.5, 1) s.RenderOrderIndex = 3 "
          "return s.AmbientLightColor.Red .. s.RenderOrderIndex",
            "0.53" },
        { "local s = Game.Scene() local a = Game.Object() s:_Add_PhysicsQueuedCollisionStarts(a) "
          "return s:_Size_PhysicsQueuedCollisionStarts()",
            "1" },
        { "local c = Game.Camera() c.Projection = Game.CameraProjection.Perspective c.Distance = 5 "
          "return c.Projection .. c.Distance .. #c.VectorVROrientations .. c.VectorVROrientations[5].W",
            "15.051.0" },
        { "local l = Game.Light() l.Style = Game.Light.LightStyle.Spot l.Attenuation = 0.25 "
          "return l.Style .. l.ShadowResolution .. l.Attenuation",
            "240960.25" },
        { "local l = Game.Light() l.ShadowTextures = { Root.Image() } return #l.ShadowTextures", "1" },
        { "return Game.Speaker().PhysicsType .. Game.Speaker().PhysicsDensity", "31.0" },
        { "local l = Game.Location(scene, Root.Vector3(1, 2, 3)) return l.Position.Y .. tostring(l.Scene == scene)",
            "2.0true" },
        { "local g = Game.RenderGroup() g.Name = 'Front' g.OrderIndex = 4 return g.Name .. g.OrderIndex", "Front4" },
        { "local ok, e = pcall(function() scene:_Set_Gravity() end) return e",
            "test:1: Setter function 'Game::Scene::Gravity' expected 1 argument, but 0 was provided." },
        { "local ok, e = pcall(function() Game.Light().Color = 5 end) return tostring(ok)", "false" },
        { "local ok, e = pcall(function() Game.Camera().TargetOffset = 'x' end) return tostring(ok)", "false" },
        { "return #scene.FocusedViews .. tostring(scene.ManagedView == null)", "0true" },
    };
    for (const Case& entry : cases) {
        QEN::LogCapture log;
        const String result = Eval(entry.chunk);
        // Compares leading characters only, so text after the expected part is ignored.
        EXPECT_EQ(result.substr(0, std::strlen(entry.result)), entry.result) << entry.chunk << "\n" << result;
    }
}

TEST_F(ObjectLua, SceneGravityGoesToThePhysics)
{
    // The order of the two reads matters. RawGravity.X is read first and still shows the 1 just
    // stored, while reading Gravity afterwards gives the -9 that the physics holds.
    EXPECT_EQ(Eval("scene.Gravity = Root.Vector3(0, -9, 0) scene.RawGravity = Root.Vector3(1, 1, 1) "
                   "return scene.RawGravity.X .. ' ' .. scene.Gravity.Y"),
        "1.0 -9.0");
    // Assigning RawGravity did not reach the physics, which still has the vector set through
    // Gravity.
    EXPECT_EQ(physics->gravity, Root::Vector3(0, -9, 0));
    // Reading Gravity in the chunk above copied the physics' value back over the stored one, so Y
    // is now -9 and no longer the 1 assigned there. This check depends on that earlier read.
    EXPECT_EQ(Eval("return scene.RawGravity.Y"), "-9.0");
}

} // namespace
