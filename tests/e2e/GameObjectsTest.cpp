// Game objects through the real player: a project script builds a small object tree, pushes an object, ticks the
// tree and logs world positions (blocks stay on one line, as project scripts run them); a call with the wrong
// argument count is a Lua error the script catches, and the run goes on.
#include "e2e/GameRows.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

std::string Project(const std::string& code)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Game\"/>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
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
