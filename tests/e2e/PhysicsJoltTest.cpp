// The 3-D physics world through the real player: a project that lists the PhysicsJolt plug-in gives a script-made
// scene a PhysicsJolt world; three boxes and a ball fall onto a static ground, apart from each other. After three
// seconds of frames each rests on the ground, and each has had exactly one CollisionStarted. A shown window keeps
// the run going across the script's delay.
#include "e2e/Display.h"
#include "e2e/PhysicsWorldRows.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace QENTest;

namespace {

// A stored object whose CollisionStarted handler logs the object's name.
std::string Body(const std::string& name)
{
    const std::string handler
        = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'started ' .. this.Name))";
    return "<Root.ObjectResource Name=\"" + name + "\" Type=\"Game.Object\"><Formats><Root.RFInternal/></Formats>"
        + "<Object><Game.Object Name=\"" + name + "\"><Event_CollisionStarted Code=\"" + XmlAttribute(handler)
        + "\"/></Game.Object></Object></Root.ObjectResource>";
}

std::string JoltProject(const std::string& code)
{
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Physics\"><Size X=\"200\" "
                               "Y=\"100\"/></GUI.Window></Object></GUI.WindowResource>";
    const std::string ground = "<Root.ObjectResource Name=\"Ground\" Type=\"Game.Object\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><Game.Object Name=\"Ground\"/></Object></Root.ObjectResource>";
    return "<Root Name=\"Physics\"><Resources>" + window + ground + Body("Box1") + Body("Box2") + Body("Box3")
        + Body("Ball")
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"Game\"/><Plugins Plugin=\"PhysicsJolt\"/><API NodeType=\"namespace\">"
          "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

// The ball is an object without bounds: its shape is a ball of diameter 1.
const char* const kScript = R"(
local world = PhysicsJolt.Physics()
local level = Game.Scene()
level.Frozen = false
level.AlwaysProcess = true
level.Physics = world
world.Scene = level
Ground.BoundingBox = Root.Box(-20, -0.5, -20, 40, 1, 40)
Ground.Position = Root.Vector3(0, -0.5, 0)
Ground.PhysicsType = 1
Box1.BoundingBox = Root.Box(-0.5, -0.5, -0.5, 1, 1, 1)
Box1.Position = Root.Vector3(-4, 3, 0)
Box2.BoundingBox = Root.Box(-1, -1, -1, 2, 2, 2)
Box2.Position = Root.Vector3(0, 5, 0)
Box3.BoundingBox = Root.Box(-0.75, -0.75, -0.75, 1.5, 1.5, 1.5)
Box3.Position = Root.Vector3(4, 4, 0)
Ball.Position = Root.Vector3(8, 3, 0)
level:_Add_Children(Ground)
level:_Add_Children(Box1)
level:_Add_Children(Box2)
level:_Add_Children(Box3)
level:_Add_Children(Ball)
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'gravity ' .. level.Gravity.Y))
while level.Time < 3 do
Root.Delay(Root.Time(0.25))
end
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'clock ' .. level.Time .. ' ' .. world.Time))
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, string.format('rest Box1 %.3f %.3f', Box1.Position.X, Box1.Position.Y)))
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, string.format('rest Box2 %.3f %.3f', Box2.Position.X, Box2.Position.Y)))
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, string.format('rest Box3 %.3f %.3f', Box3.Position.X, Box3.Position.Y)))
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, string.format('rest Ball %.3f %.3f', Ball.Position.X, Ball.Position.Y)))
Root.Quit()
)";

// Each Error shows a box; these answer them with OK, so that the run goes on, and record what they showed.
struct Boxes {
    explicit Boxes(QenRunOptions& options, const std::string& name)
        : folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "answers.txt") << "ok\nok\nok\n";
        options.environment["QEN_DIALOG_ANSWERS"] = (folder / "answers.txt").string();
        options.environment["QEN_DIALOG_RECORD"] = (folder / "record.txt").string();
    }
    ~Boxes() { std::filesystem::remove_all(folder); }
    std::string Shown() const { return ReadFileBytes(folder / "record.txt"); }
    std::filesystem::path folder;
};

} // namespace

TEST(PhysicsJolt, BodiesFallOntoTheGroundAndStartOneCollisionEach)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = JoltProject(kScript);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("Initializing PhysicsJolt plugin."), std::string::npos) << result.log;
    // name, x, height of the centre above the ground
    const struct {
        const char* name;
        double x, height;
    } bodies[] = { { "Box1", -4, 0.5 }, { "Box2", 0, 1 }, { "Box3", 4, 0.75 }, { "Ball", 8, 0.5 } };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body.name);
        const std::string prefix = std::string("App [Info] rest ") + body.name + " ";
        const size_t at = result.log.find(prefix);
        ASSERT_NE(at, std::string::npos) << result.log;
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(result.log.c_str() + at + prefix.size(), "%lf %lf", &x, &y), 2);
        EXPECT_NEAR(x, body.x, 0.1);
        EXPECT_NEAR(y, body.height, 0.1);
        EXPECT_EQ(Occurrences(result.log, std::string("App [Info] started ") + body.name + "\n"), 1u) << result.log;
    }
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// A script asks for the library's set-up again and gives the world times that are not finite or absurd: each time
// is an Error, and the box still falls and comes to rest on the ground.
TEST(PhysicsJolt, ABadWorldTimeIsAnErrorAndTheWorldStepsOn)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    const std::string script = R"(
local world = PhysicsJolt.Physics()
local level = Game.Scene()
level.Frozen = false
level.AlwaysProcess = true
level.Physics = world
world.Scene = level
Ground.BoundingBox = Root.Box(-20, -0.5, -20, 40, 1, 40)
Ground.Position = Root.Vector3(0, -0.5, 0)
Ground.PhysicsType = 1
Box1.BoundingBox = Root.Box(-0.5, -0.5, -0.5, 1, 1, 1)
Box1.Position = Root.Vector3(-4, 3, 0)
level:_Add_Children(Ground)
level:_Add_Children(Box1)
PhysicsJolt.PluginInit()
PhysicsJolt.PluginInit()
world.Time = math.huge
while level.Time < 1 do
Root.Delay(Root.Time(0.05))
end
world.Time = 1e30
while level.Time < 3 do
Root.Delay(Root.Time(0.05))
end
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, string.format('rest Box1 %.3f %.3f', Box1.Position.X, Box1.Position.Y)))
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, string.format('time %.17g', world.Time)))
Root.Quit()
)";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = JoltProject(script);
    const Boxes boxes(options, "qen-physics-jolt-time");
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    // A run that logged an Error ends with exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_NE(result.log.find("Quitting application."), std::string::npos) << result.log;
    const std::string shown = boxes.Shown();
    EXPECT_EQ(Occurrences(shown, "message-box\t"), 2u) << shown;
    EXPECT_NE(shown.find("text=Physics time is not finite (inf s): it starts again from 0."), std::string::npos)
        << shown;
    EXPECT_EQ(Occurrences(result.log, "[Error] Physics time is not finite (inf s): it starts again from 0.\n"), 1u)
        << result.log;
    EXPECT_EQ(Occurrences(result.log, "[Error] Physics time 1e+30 s is out of range: clamped to 86400 s.\n"), 1u)
        << result.log;
    EXPECT_EQ(Occurrences(result.log, "[Error]"), 2u) << result.log;
    const std::string prefix = "App [Info] rest Box1 ";
    const size_t at = result.log.find(prefix);
    ASSERT_NE(at, std::string::npos) << result.log;
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(result.log.c_str() + at + prefix.size(), "%lf %lf", &x, &y), 2);
    EXPECT_NEAR(x, -4, 0.1);
    EXPECT_NEAR(y, 0.5, 0.1);
    const size_t time = result.log.find("App [Info] time ");
    ASSERT_NE(time, std::string::npos) << result.log;
    // Printed in full: a leftover just under one step would round up to it at three places.
    EXPECT_LT(std::stod(result.log.substr(time + 16, 26)), 1.0 / 60);
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// A world that never held an object leaves it alone when asked to unregister it, and a second world that registers an
// object takes its body out of the first: each row, in both orders of the rows and of making the worlds, finds the
// body in the one world that holds it, and nothing is logged at Warning or above.
TEST(PhysicsJolt, UnregisteringAndMovingTouchOnlyTheWorldThatHoldsTheBody)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    for (bool reversed : { false, true }) {
        SCOPED_TRACE(reversed ? "reversed" : "in order");
        const std::vector<Row> rows = WorldRows(reversed);
        QenRunOptions options = GuiRunOptions();
        options.files["project.xml"]
            = WorldRowsProject("PhysicsJolt", RowsScript(rows, WorldRowsPrelude("PhysicsJolt.Physics", 1, rows)));
        QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
        ExpectRows(result.log, rows);
        EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    }
}
