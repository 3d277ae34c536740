// Checks of the modules that a script can fail, through the real player: a physics world stepped without a scene and
// a view handed to a canvas that does not hold it each raise "Failed assertion: " and the check as a Lua error the
// script catches, nothing is logged at Error or Fatal, and the run goes on to its quit with exit 0. A check that fails
// outside a script because of what a script did is a logged Error, and the run goes on as well.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

struct Row {
    const char* name;
    const char* call; // a Lua statement
    const char* message; // the error's text, after the script position
};

std::string Project(const char* physics, const std::string& start)
{
    return std::string("<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
                       "</Config></Plugins><Plugins Plugin=\"GUI\"/><Plugins Plugin=\"Game\"/><Plugins Plugin=\"")
        + physics + "\"/><Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
        + "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\"" + XmlAttribute(start)
        + "\"/></Children></API></Root>";
}

std::string Cases(const std::vector<Row>& rows)
{
    std::string start = "local cases = { ";
    for (const Row& row : rows)
        start += std::string("{ '") + row.name + "', function() " + row.call + " end }, ";
    return start
        + "} for _, case in ipairs(cases) do "
          "  local ok, message = pcall(case[2]) "
          "  Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
          "    'Case ' .. case[1] .. ': ' .. tostring(ok) .. ' ' .. tostring(message))) "
          "end "
          "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'cases done')) "
          "Root.Quit()";
}

void ExpectCaught(const char* physics, const std::vector<Row>& rows)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(physics, Cases(rows));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string prefix = std::string("App [Info] Case ") + row.name + ": false ";
        const size_t at = result.log.find(prefix);
        ASSERT_NE(at, std::string::npos) << result.log;
        const std::string message
            = result.log.substr(at + prefix.size(), result.log.find('\n', at) - at - prefix.size());
        const size_t colon = message.find(": ");
        ASSERT_NE(colon, std::string::npos) << message;
        EXPECT_EQ(message.substr(colon + 2), row.message) << message;
    }
    EXPECT_NE(result.log.find("App [Info] cases done"), std::string::npos) << result.log;
}

} // namespace

TEST(ModuleChecks, JoltWorldAndGameCanvasChecksAreCatchableErrors)
{
    ExpectCaught("PhysicsJolt",
        {
            { "step without scene", "PhysicsJolt.Physics():Step()", "Failed assertion: m_Scene" },
            { "foreign view", "Game.GameCanvas():EnsureView(Game.Scene(), true, Game.View())",
                "Failed assertion: ArrayContains(m_Views, View)" },
        });
}

TEST(ModuleChecks, Box2DWorldCheckIsACatchableError)
{
    ExpectCaught("PhysicsBox2D",
        {
            { "step without scene", "PhysicsBox2D.Physics():Step()", "Failed assertion: m_Scene" },
        });
}

namespace {

// A canvas's Draw handler (raised in the frame's shadow-map pass before its draw pass) takes the renderer's current
// window away once, for a window of no canvas; the frame's next pass does not find its own.
std::string WindowTakenProject()
{
    const std::string draw = "if not rawget(_G, 'Taken') then rawset(_G, 'Taken', 1)\n"
                             "GUI.ActiveRenderer.CurrentRenderWindow = OpenGL.RendererWindow()\n"
        + Say("'taken in phase ' .. GUI.ActiveRenderer.CurrentPhase") + "\nend\n";
    const std::string start = "Root.Delay(Root.Time(1))\n" + Say("'Went on'") + "\nGUI.Windows[1]:Hide()";
    return "<Root Name=\"GL\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Drawing\"><Size X=\"320\" Y=\"240\"/><Children>"
           "<GUI.Canvas Name=\"Main\" Renderer=\"OpenGL\"><Size X=\"320\" Y=\"240\"/><Event_Draw Code=\""
        + XmlAttribute(draw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

} // namespace

TEST(ModuleChecks, ARenderWindowTakenAwayByAScriptIsALoggedErrorAndTheFramesGoOn)
{
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = WindowTakenProject();
    // The Error's box is answered with OK, so that the run goes on.
    char pattern[] = "/tmp/qen-e2e-window-taken-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path folder(pattern);
    std::ofstream(folder / "answers.txt") << "ok\n";
    options.environment["QEN_DIALOG_ANSWERS"] = (folder / "answers.txt").string();
    options.timeoutSeconds = 80;
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    // The Error the engine logged is the run's failure; nothing stopped it.
    EXPECT_EQ(result.exitCode, 1) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    const size_t taken = result.log.find("App [Info] taken in phase 2");
    ASSERT_NE(taken, std::string::npos) << result.log;
    const size_t failed
        = result.log.find("Engine [Error] Failed assertion: m_CurrentRenderWindow->Get_Canvas() == Canvas\n", taken);
    ASSERT_NE(failed, std::string::npos) << result.log;
    // Once: the next frame makes the canvas's window current again.
    EXPECT_EQ(result.log.find("Failed assertion", result.log.find('\n', failed)), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Went on", failed), std::string::npos) << result.log;
    std::filesystem::remove_all(folder);
}
