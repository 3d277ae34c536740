// Cancel on the log's Error box ends the run cleanly wherever the box was raised: raised by a game canvas's draw
// script, answered with Cancel on the real box through xdotool, the draw returns first and the run then ends with
// the exit code of a run that logged an Error, and nothing at Fatal.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

using namespace QENTest;

namespace {

// On the third drawn frame the canvas's draw script logs an Error, once; the line after it tells whether the draw
// went on after the box.
const char* const kErrorInDraw = "if GUI.ActiveRenderer.CurrentPhase == 0 then\n"
                                 "  rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)\n"
                                 "  if rawget(_G, 'Frames') == 3 then\n"
                                 "    Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Error, "
                                 "'draw failed'))\n"
                                 "  end\n"
                                 "end\n";

std::string CancelProject()
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Drawing\"><Size X=\"360\" Y=\"280\"/><Children><GUI.Canvas "
          "Name=\"Game\"><Position X=\"0\" Y=\"0\"/><Size X=\"320\" Y=\"240\"/><Event_Draw Code=\""
        + XmlAttribute(kErrorInDraw) + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string scene
        = "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Level\"><DefaultCamera Clearing=\"Color\"><BackgroundColor Red=\"0.2\" Green=\"0.4\" "
          "Blue=\"0.8\" Alpha=\"1\"/></DefaultCamera><Children><Game.Camera Name=\"Eye\"/></Children></Game.Scene>"
          "</Object></Game.SceneResource>";
    return "<Root Name=\"Cancel\"><Resources>" + window + scene
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases "
          "ControlName=\"Game\"><Scenes Scenes=\"Level\"/></Canvases></Game.Config></Config></Plugins></Root>";
}

} // namespace

TEST(LogBoxCancel, CancelOnAnErrorBoxRaisedInACanvasDrawEndsTheRunWithoutAFatal)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool";
    QenRunOptions options = GuiRunOptions();
    // The real box: no answers file.
    options.environment["QEN_DIALOG_ANSWERS"] = "";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = CancelProject();
    options.timeoutSeconds = 120;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string box = WaitForWindow("App Error", 60);
    EXPECT_FALSE(box.empty()) << "no Error box showed";
    if (!box.empty()) {
        WaitForSteadyGeometry(box, 10);
        // The focus starts on OK; Cancel is the button before it.
        Xdo("windowfocus --sync " + box);
        Xdo("key shift+Tab");
        Xdo("key Return");
    }
    const bool ended = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    const QenResult result = run.get();
    ASSERT_TRUE(ended) << "the player did not end after Cancel\n" << result.log << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log, { "App [Error] draw failed", "Engine [Info] Quitting application." }), "")
        << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
