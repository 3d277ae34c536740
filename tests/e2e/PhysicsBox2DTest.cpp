// The 2-D physics world through the real player: a script gives a scene a PhysicsBox2D world, a static ground (a
// stored object whose CollisionStarted handler counts its contacts) and ten boxes dropped side by side from
// different heights; after three seconds of frames every box rests on the ground and each landing was one start.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cmath>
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

// One statement per line: the player resumes a delayed script only as such. The script waits for three seconds of
// scene time and logs how many passed.
std::string DropScript()
{
    std::string script = R"(
local scene = Game.Scene()
scene.Frozen = false
scene.AlwaysProcess = true
scene.Gravity = Root.Vector3(0, -980, 0)
local physics = PhysicsBox2D.Physics()
scene.Physics = physics
physics.Scene = scene
physics:RegisterObject(scene)
Ground.PhysicsType = Game.PhysicsType.Static
Ground.BoundingBox = Root.Box(-1000, -50, -50, 2000, 100, 100)
scene:_Add_Children(Ground)
)";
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
