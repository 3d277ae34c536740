// Game objects through the real player: a project script builds a small object tree, pushes an object, ticks the
// tree and logs world positions (blocks stay on one line, as project scripts run them); a call with the wrong
// argument count is a Lua error the script catches, and the run goes on.
#include "e2e/GameRows.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

std::string Project(const std::string& code, const std::string& plugins = "")
{
    return std::string("<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
                       "</Config></Plugins><Plugins Plugin=\"Game\"/>")
        + plugins + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

// A Game project of the given scene resources whose Start runs start, with a Say(Text) function that logs Text.
std::string ClonesProject(const std::string& scene, const std::string& start)
{
    return std::string("<Root Name=\"Clones\"><Resources>") + scene
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"Game\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" "
          "Name=\"Say\"><Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/><Script Code=\""
        + XmlAttribute("Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, Text))")
        + "\"/></Children><Children NodeType=\"function\" Name=\"Start\"><Script Code=\"" + XmlAttribute(start)
        + "\"/></Children></API></Root>";
}

const char* const kScript = R"(
local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local function at(v) return string.format('%.2f %.2f %.2f', v.X, v.Y, v.Z) end
Root.SystemInfo.TickInterval = 0.25
local world = Game.Object()
world.PropagatePosition = 1
world.Position = Root.Vector3(10, 0, 0)
local ship = Game.Object()
world:_Add_Children(ship)
local probe = Game.Object()
ship:_Add_Children(probe)
probe.Position = Root.Vector3(0, 1, 0)
ship:Push(Root.Vector3(2, 0, 0), 0.5)
say('pushed ' .. at(ship.Velocity) .. ' forces ' .. ship:_Size_Forces())
local function report(i) say('tick ' .. i .. ' ship ' .. at(ship.PositionWorld) .. ' probe ' .. at(probe.PositionWorld) .. ' velocity ' .. at(ship.Velocity)) end
for i = 1, 3 do world:Tick() report(i) end
local ok, message = pcall(function() ship:Push() end)
say('push without arguments: ' .. tostring(message))
say('children ' .. world:_Size_Children() .. ' ' .. #world:GetAllChildren())
Root.Quit()
)";

} // namespace

TEST(GameObjects, AScriptBuildsTicksAndMovesAnObjectTree)
{
    QenRunOptions options;
    options.files["project.xml"] = Project(kScript);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    const char* const expected[] = {
        "App [Info] pushed 2.00 0.00 0.00 forces 1",
        // The ship does not propagate, so the probe follows the world object only.
        "App [Info] tick 1 ship 10.50 0.00 0.00 probe 10.00 1.00 0.00 velocity 2.00 0.00 0.00",
        // The push has run out: its velocity leaves before the move.
        "App [Info] tick 2 ship 10.50 0.00 0.00 probe 10.00 1.00 0.00 velocity 0.00 0.00 0.00",
        "App [Info] tick 3 ship 10.50 0.00 0.00 probe 10.00 1.00 0.00 velocity 0.00 0.00 0.00",
        "Function 'Game::Object::Push' expected 2 to 3 arguments, but 0 was provided.",
        "App [Info] children 1 2",
    };
    size_t from = 0;
    for (const char* line : expected) {
        const size_t at = result.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.log;
        from = at;
    }
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// Values as a script sees them: a push or slide without its third argument is a constant force, which keeps the
// object at least as fast as the force for its time; RawGravity is a copy, Gravity the scene's own vector.
TEST(GameObjects, PushesAndGravityAsAScriptSeesThem)
{
    const std::string tick = "Root.SystemInfo.TickInterval = 0.25 ";
    const std::vector<Row> rows = {
        { "push default", "local o = Game.Object() o:Push(Root.Vector3(2, 0, 0), 1) return o:_GetAt_Forces(0).Constant",
            "1", {} },
        { "slide default",
            "local o = Game.Object() o:Slide(Root.Vector3(4, 0, 0), 2) local f = o:_GetAt_Forces(0) "
            "return f.Constant .. ' ' .. f.Velocity.X .. ' ' .. f.Time",
            "1 2.0 2.0", {} },
        { "push not constant",
            "local o = Game.Object() o:Push(Root.Vector3(2, 0, 0), 1, 0) "
            "return o:_GetAt_Forces(0).Constant",
            "0", {} },
        { "push constant seven",
            "local o = Game.Object() o:Push(Root.Vector3(2, 0, 0), 1, 7) "
            "return o:_GetAt_Forces(0).Constant",
            "1", {} },
        // Slowed down after the push, the constant force brings the object back to its speed; a plain one does not.
        { "constant keeps the speed",
            tick
                + "local o = Game.Object() o:Push(Root.Vector3(2, 0, 0), 1) o.Velocity = Root.Vector3(1, 0, 0) "
                  "o:Tick() return o.Velocity.X",
            "2.0", {} },
        { "plain lets it go",
            tick
                + "local o = Game.Object() o:Push(Root.Vector3(2, 0, 0), 1, 0) "
                  "o.Velocity = Root.Vector3(1, 0, 0) o:Tick() return o.Velocity.X",
            "1.0", {} },
        { "slide constant keeps the speed",
            tick
                + "local o = Game.Object() o:Slide(Root.Vector3(4, 0, 0), 2) o.Velocity = Root.Vector3(0, 0, 0) "
                  "o:Tick() return o.Velocity.X",
            "2.0", {} },
        { "raw gravity is a copy",
            "local s = Game.Scene() s.Gravity = Root.Vector3(0, -9, 0) local g = s.RawGravity g.Y = 5 "
            "return s.Gravity.Y .. ' ' .. s.RawGravity.Y .. ' ' .. g.Y",
            "-9.0 -9.0 5.0", {} },
        { "gravity is the scene's own",
            "local s = Game.Scene() s.Gravity = Root.Vector3(0, -9, 0) local g = s.Gravity "
            "g.Y = 3 return s.Gravity.Y .. ' ' .. s.RawGravity.Y",
            "3.0 3.0", {} },
        { "raw gravity set", "local s = Game.Scene() s.RawGravity = Root.Vector3(1, 2, 3) return s.Gravity.Z", "3.0",
            {} },
        { "push too short", "local o = Game.Object() o:Push(Root.Vector3(2, 0, 0), 0) return o:_Size_Forces()", "0",
            { "Engine [Error] Invalid push duration." } },
        { "next", "return 'runs'", "runs", {} },
    };
    QenRunOptions options;
    options.files["project.xml"] = Project(RowsScript(rows));
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 1) << "one row logs an error\n" << result.log;
    ExpectRows(result.log, rows);
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

namespace {

// A chain of up to `count` objects, each one a child of the one before and a step further along X (their positions
// pass on): the script stops at the first refused attachment. Then the walks over it: a tick, a world position, a
// clone, the list of all children, and the chain's place in a scene.
std::string ChainRow(int count)
{
    return "local root = Game.Object() root.PropagatePosition = 1 root.PropagateScale = 1 "
           "root.Position = Root.Vector3(1, 0, 0) local o = root local made = 1 "
           "for i = 2, "
        + std::to_string(count)
        + " do local c = Game.Object() c.PropagatePosition = 1 c.Position = Root.Vector3(1, 0, 0) "
          "o:_Add_Children(c) if c.Parent == null then break end o = c made = made + 1 end "
          "root:Tick() local copy = root:_Clone() local s = Game.Scene() s:_Add_Children(root) "
          "return made .. ' ' .. #root:GetAllChildren() .. ' ' .. string.format('%g %g', o.PositionWorld.X, "
          "o.ScaleWorld.X) .. ' ' .. #copy:GetAllChildren() .. ' ' .. tostring(o.Scene == s)";
}

} // namespace

// Object trees a script shapes: attachments that would close a cycle, through children or parent links, are refused
// with an error and change nothing; chains of 10 and 1,000 objects are walked whole, one of 100,000 stops growing at
// the deepest level a tree has, and every row after them runs.
TEST(GameObjects, CyclesAreRefusedAndDeepChainsLeaveThePlayerRunning)
{
    const std::string own = "Engine [Error] Cannot add an object to its own subtree.";
    const std::string deep = "Engine [Error] Cannot add an object: its tree would be deeper than 1024 levels.";
    const std::string abc = "local a, b, c = Game.Object(), Game.Object(), Game.Object() a:_Add_Children(b) "
                            "b:_Add_Children(c) ";
    const std::vector<Row> rows = {
        { "own parent", abc + "b:_Add_Children(a) return b:_Size_Children() .. ' ' .. tostring(a.Parent == null)",
            "1 true", { own } },
        { "itself", abc + "c:_Add_Children(c) return c:_Size_Children()", "0", { own } },
        { "insert above", abc + "c:_InsertAt_Children(0, a) return c:_Size_Children() .. ' ' .. #a:GetAllChildren()",
            "0 2", { own } },
        { "set at above", abc + "c:_Add_Children(Game.Object()) c:_SetAt_Children(0, a) return #a:GetAllChildren()",
            "2", { own } },
        { "children assignment",
            abc
                + "local ok, e = pcall(function() c.Children = { a } end) "
                  "return tostring(ok) .. ' ' .. tostring(e:find('Cannot add an object to its own subtree.', 1, true) "
                  "~= nil) .. ' ' .. c:_Size_Children()",
            "false true 0", {} },
        { "parent assignment",
            abc
                + "local ok, e = pcall(function() a.Parent = c end) "
                  "return tostring(ok) .. ' ' .. tostring(a.Parent == null)",
            "false true", {} },
        // Parent links set alone: a link back the other way is no cycle of children, but the walks up would not end.
        { "parent links",
            "local x, y = Game.Object(), Game.Object() x.Parent = y x:_Add_Children(y) "
            "return x:_Size_Children() .. ' ' .. tostring(y.Parent == null) .. ' ' .. tostring(x.Scene == null)",
            "0 true true", { own } },
        { "chain of 10", ChainRow(10), "10 9 10 1 9 true", {} },
        { "chain of 1000", ChainRow(1000), "1000 999 1000 1 999 true", {} },
        { "chain of 100000", ChainRow(100000), "1024 1023 1024 1 1023 false", { deep, deep } },
        { "next", "return 'runs'", "runs", {} },
    };
    QenRunOptions options;
    options.files["project.xml"] = Project(RowsScript(rows));
    options.timeoutSeconds = 240;
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 1) << "the refusals are errors\n" << result.log;
    ExpectRows(result.log, rows);
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// The shapes a physics object gathers for objects without sprite shapes of their own are made for each gathering: a
// kept result keeps its own object's values whatever is gathered after it, of the same kind or another.
TEST(GameObjects, GatheredShapesAreMadeForEachGathering)
{
    const std::string physics = "local p = PhysicsBox2D.Physics() ";
    auto hologram = [](const char* type, const char* scale) {
        return std::string("local h = Game.Hologram() h.Parameters.Type = Game.HologramParameters.HologramType.") + type
            + " h.Scale = Root.Vector3(" + scale + ") ";
    };
    const std::vector<Row> rows = {
        { "default box",
            physics
                + "local a, b = Game.Object(), Game.Object() a.BoundingBox = Root.Box(0, 0, 0, 1, 1, 1) "
                  "b.BoundingBox = Root.Box(0, 0, 0, 3, 3, 3) local first = p:GetShapes(a) local second = "
                  "p:GetShapes(b) "
                  "return #first .. ' ' .. tostring(first[1].Shape == second[1].Shape) .. ' ' .. first[1].Shape.Size.X "
                  ".. ' ' .. first[1].Shape.Center.X",
            "1 false 1.0 0.5", {} },
        { "tall box",
            physics + hologram("PlaneTall", "2, 3, 4")
                + "local s = p:GetShapes(h)[1].Shape return string.format('%g %g %g %g', s.Size.X, s.Size.Y, s.Size.Z, "
                  "s.Center.Z)",
            "2 0.0003 4 2", {} },
        { "kinds apart",
            physics + hologram("Box", "2, 2, 2")
                + "local cube = p:GetShapes(h)[1].Shape h.Parameters.Type = "
                  "Game.HologramParameters.HologramType.PlaneTall "
                  "local tall = p:GetShapes(h)[1].Shape local o = Game.Object() o.BoundingBox = Root.Box(0, 0, 0, 1, "
                  "1, 1) "
                  "local box = p:GetShapes(o)[1].Shape return tostring(cube == tall) .. ' ' .. tostring(cube == box)",
            "false false", {} },
        { "balls",
            physics + hologram("Sphere", "3, 1, 1")
                + "local sphere = p:GetShapes(h)[1].Shape h.Parameters.Type = "
                  "Game.HologramParameters.HologramType.Cone "
                  "h.Scale = Root.Vector3(5, 1, 1) local cone = p:GetShapes(h)[1].Shape "
                  "return tostring(sphere == cone) .. ' ' .. sphere.Diameter",
            "false 3.0", {} },
        { "next", "return 'runs'", "runs", {} },
    };
    QenRunOptions options;
    options.files["project.xml"] = Project(RowsScript(rows), "<Plugins Plugin=\"PhysicsBox2D\"/>");
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    ExpectRows(result.log, rows);
}

// The event scripts of clones: each clone runs its template's script, and a change to the script of one object, made
// through a handle a script holds, reaches that object alone (the template, a clone, a clone of a clone, a clone made
// after the handle was taken).
TEST(GameObjects, AChangedEventScriptStaysTheObjectsOwn)
{
    const char* const scene
        = R"XML(<Game.SceneResource Name="Field" Type="Game.Scene"><Formats><Root.RFInternal/></Formats>
<Object><Game.Scene Name="Field"><Children><Game.Object Name="T" PhysicsType="Disabled">
<Event_Created Code="Say('created ' .. this.Name .. ' one')"/></Game.Object></Children></Game.Scene></Object>
</Game.SceneResource>)XML";
    const char* const start = R"LUA(local node = Root.APINode.FindURI('Game.Object.Created')
local function script(o) return Root.SystemInfo.GetObjectEventScript(o, {node}, {-1}) end
local function says(o, word) script(o).Code = "Say('created ' .. this.Name .. ' " .. word .. "')" end
local live = Field
while live.Finished == 0 do Root.Delay(Root.Time(0)) end
local template = Field.Children[1]
local function again(...) for _, o in ipairs({...}) do live:_Remove_Children(o) live:_Add_Children(o) end end
Say('made')
local a = template:_Clone() a.Name = 'A'
local b = template:_Clone() b.Name = 'B'
local c = a:_Clone() c.Name = 'C'
live:_Add_Children(a) live:_Add_Children(b) live:_Add_Children(c)
Say('a changed')
says(a, 'two')
again(a, b, c)
Say('template changed')
says(template, 'three')
local d = template:_Clone() d.Name = 'D'
live:_Add_Children(d)
again(b, c)
Say('b changed after its handle was taken')
local held = script(b)
local e = b:_Clone() e.Name = 'E'
held.Code = "Say('created ' .. this.Name .. ' four')"
live:_Add_Children(e)
again(b)
Say('distinct ' .. tostring(script(b) ~= script(e)) .. ' ' .. tostring(script(c) ~= script(template)))
Root.Quit())LUA";
    const std::string project = ClonesProject(scene, start);
    QenRunOptions options;
    options.files["project.xml"] = project;
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    const char* const expected[] = {
        "App [Info] made",
        "App [Info] created A one",
        "App [Info] created B one",
        "App [Info] created C one",
        "App [Info] a changed",
        "App [Info] created A two",
        "App [Info] created B one",
        "App [Info] created C one",
        "App [Info] template changed",
        "App [Info] created D three",
        "App [Info] created B one",
        "App [Info] created C one",
        "App [Info] b changed after its handle was taken",
        "App [Info] created E one",
        "App [Info] created B four",
        "App [Info] distinct true true",
    };
    size_t from = 0;
    for (const char* line : expected) {
        const size_t at = result.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.log;
        from = at + 1;
    }
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// Clones whose Created behaviour loops on a delay: one removed from the scene and one removed and let go while their
// runs wait; time goes on, and every run that resumes is its own object's, where it stood.
TEST(GameObjects, CreatedRunsWaitingWhenTheirObjectsAreRemovedGoOnAsTheirOwn)
{
    const char* const scene
        = R"XML(<Game.SceneResource Name="Field" Type="Game.Scene"><Formats><Root.RFInternal/></Formats>
<Object><Game.Scene Name="Field"><Children><Game.Object Name="T" PhysicsType="Disabled">
<Event_Created Code="if this.Name ~= 'T' then local n = 0 while true do n = n + 1 Say('step ' .. this.Name .. ' ' .. n) Root.Delay(Root.Time(0.05)) end end"/>
</Game.Object></Children></Game.Scene></Object></Game.SceneResource>)XML";
    const char* const start = R"LUA(local live = Field
while live.Finished == 0 do Root.Delay(Root.Time(0)) end
local template = Field.Children[1]
local a = template:_Clone() a.Name = 'A'
local b = template:_Clone() b.Name = 'B'
local c = template:_Clone() c.Name = 'C'
live:_Add_Children(a) live:_Add_Children(b) live:_Add_Children(c)
Root.Delay(Root.Time(0.12))
Say('removing A')
live:_Remove_Children(a)
Say('dropping B')
live:_Remove_Children(b)
b = nil
collectgarbage() collectgarbage()
Root.Delay(Root.Time(0.3))
Say('children ' .. live:_Size_Children())
Root.Quit())LUA";
    const std::string project = ClonesProject(scene, start);
    QenRunOptions options;
    options.files["project.xml"] = project;
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    const size_t dropped = result.log.find("App [Info] dropping B");
    const size_t done = result.log.find("App [Info] children 2");
    ASSERT_NE(dropped, std::string::npos) << result.log;
    ASSERT_NE(done, std::string::npos) << result.log;
    // Each run counts its own steps: a resume in another run's place, or one run resumed twice, breaks the sequence.
    std::map<std::string, int> last;
    int afterDrop = 0;
    const std::string mark = "App [Info] step ";
    for (size_t at = result.log.find(mark); at != std::string::npos; at = result.log.find(mark, at + 1)) {
        const size_t end = result.log.find('\n', at);
        const std::string step = result.log.substr(at + mark.size(), end - at - mark.size());
        const std::string name = step.substr(0, step.find(' '));
        const int count = std::stoi(step.substr(step.find(' ') + 1));
        ASSERT_TRUE(name == "A" || name == "B" || name == "C") << step;
        EXPECT_EQ(count, last[name] + 1) << step << "\n" << result.log;
        last[name] = count;
        if (name == "C" && at > dropped && at < done)
            ++afterDrop;
    }
    // The clone left in the scene goes on stepping while the others' runs are let go of or go on.
    EXPECT_GE(afterDrop, 3) << result.log;
    EXPECT_GE(last["C"], 5) << result.log;
}
