// A packed project whose window holds two OpenGL canvases, run by the real player under the test display: the
// renderer's frame tick draws both, their Lua Draw handlers clear them to red and to blue, an ImageMagick capture of
// the window shows each colour in its canvas's rectangle ("opengl-frame.png" in the build tree), and with both
// frame-rate limits at 20 a script logs each canvas's measured rate after four seconds. The handlers clear through the
// module functions.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

using namespace QENTest;

namespace {

std::string FrameStart()
{
    return "Root.Delay(Root.Time(4.5))\n"
           "local row = GUI.Windows[1].Children[1]\n"
        + Say("'Rate Left ' .. string.format('%.2f', row.Children[1].FramerateCurrent)") + "\n"
        + Say("'Rate Right ' .. string.format('%.2f', row.Children[2].FramerateCurrent)") + "\n"
        + Say("'Hiding'") + "\nGUI.Windows[1]:Hide()";
}

std::string FrameCanvas(const std::string& name, int x, const std::string& colour)
{
    return "<GUI.Canvas Name=\"" + name
        + "\" Renderer=\"OpenGL\" FramerateMaximum=\"20\" FramerateMaximumInactive=\"20\"><Position X=\""
        + std::to_string(x) + "\" Y=\"0\"/><Size X=\"300\" Y=\"240\"/><Event_Draw Code=\""
        + XmlAttribute("OpenGL.ClearColor(" + colour + ") OpenGL.Clear(1)") + "\"/></GUI.Canvas>";
}

std::string FrameProject()
{
    return "<Root Name=\"Frame\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Frames\"><Size X=\"600\" Y=\"240\"/><Children>"
           "<GUI.Container Name=\"Row\" Alignment=\"ExpandH,ExpandV\"><Children>"
        + FrameCanvas("Left", 0, "1, 0, 0, 1") + FrameCanvas("Right", 300, "0, 0, 1, 1")
        + "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(FrameStart()) + "\"/></Children></API></Root>";
}

// The number after "Rate <name> " in the log, or -1.
double LoggedRate(const std::string& log, const std::string& name)
{
    const std::string key = "App [Info] Rate " + name + " ";
    const size_t at = log.find(key);
    return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + key.size());
}

} // namespace

TEST(OpenGLFrame, TwoCanvasesAreClearedByTheirDrawScriptsAtTheirFrameRate)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QEN_E2E_OUTPUT_DIR) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = FrameProject();
    options.timeoutSeconds = 80;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Frames", 50);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Frames appeared\n" << result.log << result.err;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string picture = std::string(QEN_E2E_OUTPUT_DIR) + "/opengl-frame.png";
    std::filesystem::remove(picture);
    // A window that went away would leave import waiting.
    RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] Hiding"), std::string::npos) << result.log;
    for (const char* name : { "Left", "Right" }) {
        const double rate = LoggedRate(result.log, name);
        // The interval caps the rate; a loaded machine may draw fewer frames, never more.
        EXPECT_LE(rate, 22.0) << name << "\n" << result.log;
        EXPECT_GT(rate, 5.0) << name << "\n" << result.log;
    }
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    ASSERT_GE(pixels.width, 600);
    ASSERT_GE(pixels.height, 240);
    struct Probe {
        const char* what;
        int x, y;
        int r, g, b;
    };
    const Probe probes[] = {
        { "left canvas", 150, 120, 255, 0, 0 },
        { "left canvas's corner", 5, 5, 255, 0, 0 },
        { "right canvas", 450, 120, 0, 0, 255 },
        { "right canvas's corner", 594, 234, 0, 0, 255 },
    };
    for (const Probe& probe : probes) {
        const unsigned char* p = pixels.At(probe.x, probe.y);
        EXPECT_TRUE(p[0] == probe.r && p[1] == probe.g && p[2] == probe.b)
            << probe.what << " at " << probe.x << "," << probe.y << " is " << int(p[0]) << "," << int(p[1]) << ","
            << int(p[2]) << " in " << picture;
    }
}
