// Game scenes through the real player: a script builds two scenes whose objects move by velocity; the frame tick
// runs each scene's tick, so the scene left frozen (as new scenes are) stands still while the unfrozen one, shown in
// no view but set to always process, moves. A shown window keeps the run going across the script's delay (whose
// locals must be values, so the script defines no local functions).
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

std::string ScenesProject(const std::string& code, const std::string& resources = "")
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
          "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Scenes\"><Size X=\"200\" Y=\"100\"/>"
          "</GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Scenes\"><Resources>" + window + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"Game\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

const char* const kScript = R"(
local frozen = Game.Scene()
local moving = Game.Scene()
moving.Frozen = false
moving.AlwaysProcess = true
local still = Game.Object()
still.Velocity = Root.Vector3(1, 0, 0)
frozen:_Add_Children(still)
local runner = Game.Object()
runner.Velocity = Root.Vector3(0, 2, 0)
moving:_Add_Children(runner)
)"
                            R"(
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'built ' .. string.format('%.2f %.2f', still.Position.X, runner.Position.Y)))
Root.Delay(Root.Time(0.5))
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'frozen ' .. string.format('%.2f', still.Position.X) .. ' time ' .. frozen.Time))
local moved = runner.Position.Y > 0 and runner.Position.X == 0 and math.abs(runner.Position.Y - 2 * runner.Time) < 0.001
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'moving ' .. tostring(moved) .. ' ' .. tostring(moving.Time > 0 and runner.Time > 0)))
Root.Quit()
)";

} // namespace

TEST(GameScenes, TheFrameTickMovesTheUnfrozenSceneOnly)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ScenesProject(kScript);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    size_t from = 0;
    for (const char* line :
        { "App [Info] built 0.00 0.00", "App [Info] frozen 0.00 time 0.0", "App [Info] moving true true" }) {
        const size_t found = result.log.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << result.log;
        from = found;
    }
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// An object stored in the project, with a Ticked handler, runs that handler on each tick of the scene a script puts
// it in; the handler sees the object as "this".
TEST(GameScenes, AStoredObjectsTickedHandlerRunsInAScriptMadeScene)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    // The handler runs before this tick's move: the position trails the object's time by one tick interval.
    const std::string ticked = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'ticked ' .. "
                               "this.Name .. ' ' .. tostring(math.abs(this.Position.Y - 2 * (this.Time - "
                               "Root.SystemInfo.TickInterval)) < 0.001)))";
    const std::string walker = "<Root.ObjectResource Name=\"Walker\" Type=\"Game.Object\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><Game.Object Name=\"Walker\" TickCallInterval=\"0\">"
                               "<Velocity X=\"0\" Y=\"2\" Z=\"0\"/><Event_Ticked Code=\""
        + XmlAttribute(ticked) + "\"/></Game.Object></Object></Root.ObjectResource>";
    const std::string script = "local moving = Game.Scene()\nmoving.Frozen = false\nmoving.AlwaysProcess = true\n"
                               "moving:_Add_Children(Walker)\nRoot.Delay(Root.Time(0.5))\n"
                               "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'walked ' .. "
                               "tostring(Walker.Position.Y > 0)))\nRoot.Quit()";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ScenesProject(script, walker);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const size_t first = result.log.find("App [Info] ticked Walker true");
    ASSERT_NE(first, std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] ticked Walker true", first + 1), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("ticked Walker false"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] walked true", first), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}
