// Root.Quit() called by a script inside a canvas's drawing, through the real player under the test display: in a game
// view's DrawBefore handler (inside the game's draw hook, which goes on drawing the view after the handler) and in a
// plain OpenGL canvas's Draw script. The quit waits for the draw to return, and the run ends with its own closing
// lines; a quit outside a draw acts at once, as it always has.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

struct QuitCase {
    const char* name;
    std::string viewDraw; // a view's DrawBefore handler in the canvas's scene; none without it
    std::string canvasDraw; // the canvas's own Draw script
    std::string start; // the project's start function
    std::vector<std::string> lines; // in the log, in this order
};

std::string QuitProject(const QuitCase& row)
{
    const std::string view = row.viewDraw.empty() ? std::string()
                                                  : "<Children><Game.View Name=\"Inner\"><Event_DrawBefore Code=\""
            + XmlAttribute(row.viewDraw) + "\"/></Game.View></Children>";
    const std::string canvasDraw
        = row.canvasDraw.empty() ? std::string() : "<Event_Draw Code=\"" + XmlAttribute(row.canvasDraw) + "\"/>";
    const bool game = !row.viewDraw.empty();
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Quitting\"><Size X=\"360\" Y=\"280\"/><Children><GUI.Canvas "
          "Name=\"Board\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"320\" Y=\"240\"/>"
        + canvasDraw + "</GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string scene
        = "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Level\" Frozen=\"false\"><DefaultCamera Clearing=\"Color\"/>"
        + view + "</Game.Scene></Object></Game.SceneResource>";
    const std::string start = row.start.empty() ? std::string()
                                                : "<API NodeType=\"namespace\"><Children NodeType=\"function\" "
                                                  "Name=\"Start\"><Script Code=\""
            + XmlAttribute(row.start) + "\"/></Children></API>";
    const std::string gamePlugin = game ? "<Plugins Plugin=\"Game\"><Config><Game.Config><Canvases "
                                          "ControlName=\"Board\"><Scenes Scenes=\"Level\"/></Canvases></Game.Config>"
                                          "</Config></Plugins>"
                                        : "";
    return "<Root Name=\"Quitting\"><Resources>" + window + (game ? scene : "")
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
        + gamePlugin + start + "</Root>";
}

} // namespace

TEST(QuitInDraw, AScriptsQuitInsideADrawEndsTheRunOnceTheDrawHasReturned)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    const std::string quit = "Root.Quit()\n"
                             "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'after the quit'))";
    const QuitCase rows[] = {
        { "a game view's DrawBefore handler", OnThirdFrame("Frames", quit), "", "",
            { "App [Info] after the quit\n", "Engine [Info] Quitting application.\n",
                "Engine [Info] Finishing application with exit code: 0x0\n" } },
        { "a plain canvas's Draw script", "", OnThirdFrame("Frames", quit), "",
            { "App [Info] after the quit\n", "Engine [Info] Quitting application.\n",
                "Engine [Info] Finishing application with exit code: 0x0\n" } },
        // Outside a draw the quit acts at once: its line comes before the script's next one.
        { "a start function", "", "", quit,
            { "Engine [Info] Quitting application.\n", "App [Info] after the quit\n",
                "Engine [Info] Finishing application with exit code: 0x0\n" } },
    };
    for (const QuitCase& row : rows) {
        SCOPED_TRACE(row.name);
        QenRunOptions options = GuiRunOptions();
        options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
        options.files["project.xml"] = QuitProject(row);
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
        EXPECT_EQ(MissingInOrder(result.log, row.lines), "") << result.log;
        EXPECT_EQ(Count(result.log, "Quitting application."), 1u) << result.log;
        EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    }
}
