// The 2-D physics world through the real player: a script gives a scene a PhysicsBox2D world, a static ground (a
// stored object whose CollisionStarted handler counts its contacts) and ten boxes dropped side by side from
// different heights; after three seconds of frames every box rests on the ground and each landing was one start.
#include "e2e/Display.h"
#include "e2e/PhysicsWorldRows.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

using namespace QENTest;

namespace {

std::string PhysicsProject(const std::string& code, const std::string& resources)
{
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Physics\"><Size X=\"200\" "
                               "Y=\"100\"/></GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Physics\"><Resources>" + window + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"Game\"/><Plugins Plugin=\"PhysicsBox2D\"/><API NodeType=\"namespace\">"
          "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

// A running scene with a Box2D world and gravity down, and the named object as its static ground.
std::string FallingWorld(const std::string& ground)
{
    return R"(
local scene = Game.Scene()
scene.Frozen = false
scene.AlwaysProcess = true
scene.Gravity = Root.Vector3(0, -980, 0)
local physics = PhysicsBox2D.Physics()
scene.Physics = physics
physics.Scene = scene
physics:RegisterObject(scene)
)" + ground
        + ".PhysicsType = Game.PhysicsType.Static\n" + ground
        + ".BoundingBox = Root.Box(-1000, -50, -50, 2000, 100, 100)\nscene:_Add_Children(" + ground + ")\n";
}

// One statement per line: the player resumes a delayed script only as such. The script waits for three seconds of
// scene time and logs how many passed.
std::string DropScript()
{
    std::string script = FallingWorld("Ground");
    for (int i = 1; i <= 10; ++i) {
        const std::string box = "box" + std::to_string(i);
        script += "local " + box + " = Game.Object()\n" + box + ".Name = 'Box" + std::to_string(i) + "'\n" + box
            + ".BoundingBox = Root.Box(-25, -25, -25, 50, 50, 50)\n" + box + ".Position = Root.Vector3("
            + std::to_string(i * 80 - 440) + ", " + std::to_string(100 + i * 40) + ", 0)\nscene:_Add_Children(" + box
            + ")\n";
    }
    script += Say("'axis ' .. physics.Axis .. ' bodies ' .. scene:_Size_Children()") + "\n";
    script += "while scene.Time < 3 do\nRoot.Delay(Root.Time(0.25))\nend\n";
    for (int i = 1; i <= 10; ++i) {
        const std::string box = "box" + std::to_string(i);
        script += Say("string.format('rest %s %.2f %.2f %.2f', " + box + ".Name, " + box + ".Position.X, " + box
                      + ".Position.Y, " + box + ".Position.Z)")
            + "\n";
    }
    script += Say("'starts ' .. tostring(rawget(_G, 'hits'))") + "\n";
    return script + Say("string.format('frames %.1f', scene.Time)") + "\nRoot.Quit()\n";
}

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

TEST(PhysicsBox2D, BoxesDroppedOnAGroundComeToRestOnIt)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    const std::string counter = "rawset(_G, 'hits', (rawget(_G, 'hits') or 0) + 1)";
    const std::string ground = "<Root.ObjectResource Name=\"Ground\" Type=\"Game.Object\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><Game.Object Name=\"Ground\"><Event_CollisionStarted Code=\""
        + XmlAttribute(counter) + "\"/></Game.Object></Object></Root.ObjectResource>";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = PhysicsProject(DropScript(), ground);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] axis 0 bodies 11"), std::string::npos) << result.log;
    // Box2D keeps touching polygons about 1.5 units apart (their skins less its slop): the boxes rest within one unit
    // of one height.
    double restHeight = 0;
    const std::regex rest(R"(App \[Info\] rest Box(\d+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+))");
    int rested = 0;
    for (auto it = std::sregex_iterator(result.log.begin(), result.log.end(), rest); it != std::sregex_iterator();
         ++it) {
        const int index = std::stoi((*it)[1]);
        SCOPED_TRACE((*it)[0].str());
        // Dropped straight down: the same X, the top of the ground (50) plus half a box, Z untouched.
        EXPECT_NEAR(std::stod((*it)[2]), index * 80 - 440, 1.0);
        EXPECT_NEAR(std::stod((*it)[3]), 76.5, 1.0);
        if (rested == 0)
            restHeight = std::stod((*it)[3]);
        EXPECT_NEAR(std::stod((*it)[3]), restHeight, 1.0);
        EXPECT_EQ(std::stod((*it)[4]), 0.0);
        ++rested;
    }
    EXPECT_EQ(rested, 10) << result.log;
    EXPECT_NE(result.log.find("App [Info] starts 10"), std::string::npos) << result.log;
    const size_t frames = result.log.find("App [Info] frames ");
    ASSERT_NE(frames, std::string::npos) << result.log;
    EXPECT_GE(std::stod(result.log.substr(frames + 18, 8)), 3.0) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// A copy made with _Clone of a box already in the scene is a body of its own once added to that scene: copies, a
// copy of a copy and a copy placed before it is added all fall and rest on the ground beside the original.
TEST(PhysicsBox2D, CopiesOfABoxInTheSceneFallAsBodiesOfTheirOwn)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    std::string script = "\nlocal ground = Game.Object()" + FallingWorld("ground") + R"(local box1 = Game.Object()
box1.Name = 'Box1'
box1.BoundingBox = Root.Box(-25, -25, -25, 50, 50, 50)
box1.Position = Root.Vector3(-360, 140, 0)
scene:_Add_Children(box1)
local box2 = box1:_Clone()
box2.Name = 'Box2'
box2.Position = Root.Vector3(-200, 220, 0)
scene:_Add_Children(box2)
local box3 = box2:_Clone()
box3.Name = 'Box3'
box3.Position = Root.Vector3(-40, 300, 0)
scene:_Add_Children(box3)
local box4 = box1:_Clone()
box4.Name = 'Box4'
scene:_Add_Children(box4)
box4.Position = Root.Vector3(120, 380, 0)
)";
    script += "while scene.Time < 3 do\nRoot.Delay(Root.Time(0.25))\nend\n";
    for (int i = 1; i <= 4; ++i) {
        const std::string box = "box" + std::to_string(i);
        script += Say("string.format('rest %s %.2f %.2f', " + box + ".Name, " + box + ".Position.X, " + box
                      + ".Position.Y)")
            + "\n";
    }
    script += Say("'children ' .. scene:_Size_Children()") + "\nRoot.Quit()\n";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = PhysicsProject(script, "");
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] children 5"), std::string::npos) << result.log;
    const double xs[] = { -360, -200, -40, 120 };
    const std::regex rest(R"(App \[Info\] rest Box(\d+) (-?[\d.]+) (-?[\d.]+))");
    int rested = 0;
    for (auto it = std::sregex_iterator(result.log.begin(), result.log.end(), rest); it != std::sregex_iterator();
         ++it) {
        SCOPED_TRACE((*it)[0].str());
        const int index = std::stoi((*it)[1]);
        ASSERT_GE(index, 1);
        ASSERT_LE(index, 4);
        EXPECT_NEAR(std::stod((*it)[2]), xs[index - 1], 1.0);
        // On the ground's top (50) plus half a box, as the boxes of the drop above.
        EXPECT_NEAR(std::stod((*it)[3]), 76.5, 1.0);
        ++rested;
    }
    EXPECT_EQ(rested, 4) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// A script steps a world of a frozen scene itself: a stored time worth 100.5 steps runs 30 and gives the box the
// off-plane gravity of all 100 due steps; a time that is not finite is an Error, and the world steps on.
TEST(PhysicsBox2D, OffPlaneGravityActsForAllDueStepsAndABadTimeIsAnError)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    const std::string script = R"(
local scene = Game.Scene()
scene.Gravity = Root.Vector3(0, 0, -600)
local physics = PhysicsBox2D.Physics()
scene.Physics = physics
physics.Scene = scene
physics:RegisterObject(scene)
local box = Game.Object()
box.BoundingBox = Root.Box(-25, -25, -25, 50, 50, 50)
scene:_Add_Children(box)
physics:RegisterObject(box)
physics.Time = 1.675
physics:Step()
)" + Say("string.format('due %.1f %.3f', box.Velocity.Z, box.Velocity.Y)")
        + "\nphysics.Time = -math.huge\nphysics:Step()\n" + Say("string.format('time %.3f', physics.Time)")
        + "\nlocal before = box.Velocity.Z\nphysics.Time = 0.51\nphysics:Step()\n"
        + Say("string.format('after %.1f', box.Velocity.Z - before)") + "\nRoot.Quit()\n";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = PhysicsProject(script, "");
    const Boxes boxes(options, "qen-physics-box2d-time");
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    // A run that logged an Error ends with exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_NE(result.log.find("Quitting application."), std::string::npos) << result.log;
    EXPECT_NE(boxes.Shown().find("text=Physics time is not finite (-inf s)"), std::string::npos) << boxes.Shown();
    // -600 units/s² for 100 steps, and for the few the frame adds, up to a quarter second's.
    const std::regex due(R"(App \[Info\] due (-?[\d.]+) (-?[\d.]+))");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(result.log, found, due)) << result.log;
    EXPECT_LE(std::stod(found[1]), -1000.0);
    EXPECT_GE(std::stod(found[1]), -1150.0);
    EXPECT_EQ(std::stod(found[2]), 0.0);
    EXPECT_NE(
        result.log.find("[Error] Physics time is not finite (-inf s): it starts again from 0."), std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("App [Info] time 0.000"), std::string::npos) << result.log;
    // Half a second more of gravity: 30 steps and what the frame adds.
    const std::regex after(R"(App \[Info\] after (-?[\d.]+))");
    ASSERT_TRUE(std::regex_search(result.log, found, after)) << result.log;
    EXPECT_LE(std::stod(found[1]), -300.0);
    EXPECT_GE(std::stod(found[1]), -450.0);
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// A world that never held an object leaves it alone when asked to unregister it, and a second world that registers an
// object takes its body out of the first: each row, in both orders of the rows and of making the worlds, finds the
// body in the one world that holds it, and nothing is logged at Warning or above.
TEST(PhysicsBox2D, UnregisteringAndMovingTouchOnlyTheWorldThatHoldsTheBody)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    for (bool reversed : { false, true }) {
        SCOPED_TRACE(reversed ? "reversed" : "in order");
        const std::vector<Row> rows = WorldRows(reversed);
        QenRunOptions options = GuiRunOptions();
        options.files["project.xml"]
            = WorldRowsProject("PhysicsBox2D", RowsScript(rows, WorldRowsPrelude("PhysicsBox2D.Physics", 100, rows)));
        QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
        ExpectRows(result.log, rows);
        EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    }
}
