// A game canvas has one render window, through the real player: whether the canvas made its OpenGL context itself
// (Renderer="OpenGL") before the game plug-in bound it, or the binding made it. The canvas's Draw script counts its
// runs and, after sixty, logs how many render windows the renderer holds and quits; the log shows one window made
// and the same one destroyed.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace QENTest;

namespace {

const char* const kDraw = "rawset(_G, 'D', (rawget(_G, 'D') or 0) + 1)\n"
                          "if rawget(_G, 'D') == 60 then\n"
                          "  Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info,\n"
                          "    'windows ' .. #GUI.ActiveRenderer.RendererWindows))\n"
                          "  Root.Quit()\n"
                          "end\n";

std::string Project(const std::string& renderer)
{
    return "<Root Name=\"Windows\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
           "<Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" Caption=\"Windows\"><Size X=\"360\" "
           "Y=\"280\"/><Children><GUI.Container Name=\"Row\"><Size X=\"320\" Y=\"240\"/><Children><GUI.Canvas "
           "Name=\"Screen\""
        + renderer + "><Position X=\"0\" Y=\"0\"/><Size X=\"320\" Y=\"240\"/><Event_Draw Code=\"" + XmlAttribute(kDraw)
        + "\"/></GUI.Canvas></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>"
          "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Level\"><DefaultCamera Clearing=\"Color\"/></Game.Scene></Object></Game.SceneResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases ControlName=\"Screen\">"
          "<Scenes Scenes=\"Level\"/></Canvases></Game.Config></Config></Plugins></Root>";
}

} // namespace

TEST(GameCanvasWindow, AGameCanvasHasOneRenderWindowWhoeverMadeItsContext)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs the test display";
    for (const char* renderer : { "", " Renderer=\"OpenGL\"" }) {
        SCOPED_TRACE(renderer);
        QenRunOptions options = GuiRunOptions();
        options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
        options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
        options.files["project.xml"] = Project(renderer);
        options.timeoutSeconds = 80;
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
        EXPECT_NE(result.log.find("App [Info] windows 1\n"), std::string::npos) << result.log;
        EXPECT_EQ(Count(result.log, "Creating render window: Screen (320x240)"), 1u) << result.log;
        EXPECT_EQ(Count(result.log, "Destroying render window: Screen (320x240)"), 1u) << result.log;
        EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    }
}
