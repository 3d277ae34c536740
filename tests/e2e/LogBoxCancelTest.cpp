// Cancel on the log's Error box ends the run cleanly wherever the box was raised: inside the game canvas's own drawing
// (a view's draw handler, after which the view, the canvas and the renderer go on drawing), answered on the real box
// through xdotool or without a window; and while a draw script pumps the window events, whose idle pass runs nested
// in that draw. Each run ends with the exit code of a run that logged an Error, and nothing at Fatal.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

using namespace QENTest;

namespace {

std::string LogError(const std::string& text)
{
    return "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Error, '" + text + "'))";
}

struct CancelCase {
    const char* name;
    // The draw handler of the view that stands in the canvas's scene: it runs inside the game's draw hook.
    std::string viewDraw;
    // The canvas's own draw script, linked after the hook.
    std::string canvasDraw;
    // The project's start function.
    std::string start;
    // What the log holds before the quit.
    const char* error;
};

std::string CancelProject(const CancelCase& row)
{
    const std::string view = row.viewDraw.empty() ? std::string()
                                                  : "<Children><Game.View Name=\"Inner\"><Event_DrawBefore Code=\""
            + XmlAttribute(row.viewDraw) + "\"/></Game.View></Children>";
    const std::string canvasDraw
        = row.canvasDraw.empty() ? std::string() : "<Event_Draw Code=\"" + XmlAttribute(row.canvasDraw) + "\"/>";
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Drawing\"><Size X=\"360\" Y=\"280\"/><Children><GUI.Canvas "
          "Name=\"Game\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"320\" Y=\"240\"/>"
        + canvasDraw + "</GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string scene
        = "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Level\" Frozen=\"false\"><DefaultCamera Clearing=\"Color\"><BackgroundColor Red=\"0.2\" "
          "Green=\"0.4\" Blue=\"0.8\" Alpha=\"1\"/></DefaultCamera>"
        + view + "</Game.Scene></Object></Game.SceneResource>";
    const std::string start = row.start.empty() ? std::string()
                                                : "<API NodeType=\"namespace\"><Children NodeType=\"function\" "
                                                  "Name=\"Start\"><Script Code=\""
            + XmlAttribute(row.start) + "\"/></Children></API>";
    return "<Root Name=\"Cancel\"><Resources>" + window + scene
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases "
          "ControlName=\"Game\"><Scenes Scenes=\"Level\"/></Canvases></Game.Config></Config></Plugins>"
        + start + "</Root>";
}

// The view's handler logs the Error inside the hook's drawing.
CancelCase ViewDrawCase()
{
    return { "view draw", OnThirdFrame("Frames", LogError("view draw failed")), "", "",
        "App [Error] view draw failed" };
}

void ExpectCleanEnd(const QenResult& result, const std::string& error)
{
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log, { error, "Engine [Info] Quitting application." }), "") << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

QenRunOptions CancelOptions(const CancelCase& row)
{
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = CancelProject(row);
    options.timeoutSeconds = 60;
    return options;
}

} // namespace

TEST(LogBoxCancel, CancelOnTheRealBoxRaisedInsideTheGameDrawEndsTheRunWithoutAFatal)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool";
    const CancelCase row = ViewDrawCase();
    QenRunOptions options = CancelOptions(row);
    // The real box: no answers file.
    options.environment["QEN_DIALOG_ANSWERS"] = "";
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
    ExpectCleanEnd(result, row.error);
}

// Without an answers line every box takes the answer of a closed box: Cancel.
TEST(LogBoxCancel, CancelAnsweredAnywhereInADrawEndsTheRunOnceTheDrawHasReturned)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    // A draw script that pumps the window events on one row (rows after a Cancel do not run): the idle pass each
    // pump runs is nested in the draw. The start script logs an Error in the first of them, unless the canvas's draw
    // nested in the pump logs first that the view it draws is already being drawn: either box ends the run.
    const std::string pumping = OnThirdFrame("Drawn",
        "rawset(_G, 'InDraw', true) "
        "string.gsub('12345', '%d', function() GUI.DoEvents() end)");
    const std::string waitForDraw = "while not rawget(_G, 'InDraw') do\n  Root.Delay(Root.Time(0.01))\nend\n";
    const CancelCase rows[] = {
        ViewDrawCase(),
        { "events pumped by the view's draw", pumping, "", waitForDraw + LogError("tick failed"), "[Error] " },
        { "events pumped by the canvas's draw", "", pumping, waitForDraw + LogError("tick failed"), "[Error] " },
    };
    for (const CancelCase& row : rows) {
        SCOPED_TRACE(row.name);
        const QenResult result = RunQen(CancelOptions(row));
        ASSERT_NE(result.exitCode, -1) << "the player did not end\n" << result.log << result.err;
        ExpectCleanEnd(result, row.error);
    }
}
