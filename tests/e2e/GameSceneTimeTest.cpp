// Scene time through the real player: a script-made scene runs for two seconds of the clock (a started Root.Timer
// measures them); its time, an object moved by its velocity and the Ticked events of an object with a long tick
// interval all follow the clock, whatever the frame rate of the loop under the test display.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <iostream>
#include <regex>

using namespace QENTest;

namespace {

std::string SceneTimeProject(const std::string& code, const std::string& resources)
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
          "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Time\"><Size X=\"200\" Y=\"100\"/>"
          "</GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Time\"><Resources>" + window + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"Game\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

} // namespace

TEST(GameSceneTime, SceneTimeFollowsTheClock)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    // The counter object raises Ticked every quarter of a second of its own time.
    const std::string counter = "rawset(_G, 'quarters', (rawget(_G, 'quarters') or 0) + 1)";
    const std::string quarter = "<Root.ObjectResource Name=\"Quarter\" Type=\"Game.Object\"><Formats><Root.RFInternal/>"
                                "</Formats><Object><Game.Object Name=\"Quarter\" TickCallInterval=\"0.25\">"
                                "<Event_Ticked Code=\""
        + XmlAttribute(counter) + "\"/></Game.Object></Object></Root.ObjectResource>";
    // One statement per line: the player resumes a delayed script only as such.
    const std::string script = R"(
local scene = Game.Scene()
scene.Frozen = false
scene.AlwaysProcess = true
local runner = Game.Object()
runner.Velocity = Root.Vector3(10, 0, 0)
scene:_Add_Children(runner)
scene:_Add_Children(Quarter)
local timer = Root.Timer()
timer.Started = true
Root.Delay(Root.Time(2))
)"
        + Say("string.format('clock %.3f scene %.3f runner %.3f quarters %d', timer.Time.TotalSeconds, scene.Time, "
              "runner.Position.X, rawget(_G, 'quarters') or 0)")
        + "\nRoot.Quit()\n";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = SceneTimeProject(script, quarter);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    std::smatch match;
    const std::regex line(R"(App \[Info\] clock ([\d.]+) scene ([\d.]+) runner ([\d.]+) quarters (\d+))");
    ASSERT_TRUE(std::regex_search(result.log, match, line)) << result.log;
    const double clock = std::stod(match[1]);
    const double scene = std::stod(match[2]);
    const double runner = std::stod(match[3]);
    const int quarters = std::stoi(match[4]);
    SCOPED_TRACE(match[0].str());
    std::cout << match[0].str() << "\n";
    // The delay counts frames of the clock, so about two seconds passed; the scene started a little before the timer
    // and its last step may be a few frames behind.
    EXPECT_GE(clock, 1.9);
    EXPECT_NEAR(scene, clock, 0.1 * clock);
    EXPECT_NEAR(runner, 10 * scene, 1e-3 * runner + 1e-3);
    // A Ticked event per quarter second of scene time, less the overshoot each interval drops.
    EXPECT_GE(quarters, int(scene / 0.25) - 2);
    EXPECT_LE(quarters, int(scene / 0.25));
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
