// A packed project whose window holds two OpenGL canvases, run by the real player under the test display: the
// renderer's frame tick draws both, their Lua Draw handlers clear them to red and to blue, an ImageMagick capture of
// the window shows each colour in its canvas's rectangle ("opengl-frame.png" in the build tree), and with both
// frame-rate limits at 20 a script logs each canvas's measured rate after four seconds. The handlers clear through the
// module functions. Two canvases placed in a fixed container that fills the window, with a gap between them, are both
// drawn at their own places ("opengl-side-by-side.png").
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

// Lua for the project's Start function. After 4.5 seconds, about 90 frames at the limit of 20, it
// logs lines such as "Rate Left 19.87", which LoggedRate reads back, so the wording must stay the
// same in both places. Lua counts from 1: Windows[1].Children[1] is the Row container and its
// children 1 and 2 are Left and Right, in the order FrameProject adds them. Hiding the window
// comes last because it ends the run.
std::string FrameStart()
{
    return "Root.Delay(Root.Time(4.5))\n"
           "local row = GUI.Windows[1].Children[1]\n"
        + Say("'Rate Left ' .. string.format('%.2f', row.Children[1].FramerateCurrent)") + "\n"
        + Say("'Rate Right ' .. string.format('%.2f', row.Children[2].FramerateCurrent)") + "\n" + Say("'Hiding'")
        + "\nGUI.Windows[1]:Hide()";
}

// The colour is pasted as the four arguments of OpenGL.ClearColor, for example "1, 0, 0, 1" for
// opaque red. The script sits inside an XML attribute, so it goes through XmlAttribute.
std::string FrameCanvas(const std::string& name, int x, const std::string& colour)
{
    // Both limits have the same value, so the expected rate does not depend on which of them
    // applies.
    return "<GUI.Canvas Name=\"" + name
        + "\" Renderer=\"OpenGL\" FramerateMaximum=\"20\" FramerateMaximumInactive=\"20\"><Position X=\""
        + std::to_string(x) + "\" Y=\"0\"/><Size X=\"300\" Y=\"240\"/><Event_Draw Code=\""
        + XmlAttribute("OpenGL.ClearColor(" + colour + ") OpenGL.Clear(1)") + "\"/></GUI.Canvas>";
}

// The canvases are 300 wide at x 0 and 300, so they meet without a gap and fill the 600 x 240
// window; the test's probe points are worked out from these numbers.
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

// Two canvases in a fixed container (a window places its first child only), with a gap between them; each logs its
// first frame.
std::string SideBySideCanvas(const std::string& name, int x, const std::string& colour)
{
    // The quotes are part of the string, since it is pasted into Lua as a literal: "Left" gives
    // 'DrawnLeft', the global that the start script in SideBySideProject polls.
    const std::string flag = "'Drawn" + name + "'";
    // The global is set on the first frame, so later frames clear the canvas again without logging
    // again.
    const std::string draw = "OpenGL.ClearColor(" + colour + ") OpenGL.Clear(1)\nif not rawget(_G, " + flag
        + ") then\nrawset(_G, " + flag + ", true)\n" + Say("'Drawn " + name + "'") + "\nend";
    return "<GUI.Canvas Name=\"" + name + "\" Renderer=\"OpenGL\"><Position X=\"" + std::to_string(x)
        + "\" Y=\"0\"/><Size X=\"280\" Y=\"240\"/><Event_Draw Code=\"" + XmlAttribute(draw) + "\"/></GUI.Canvas>";
}

// The start script waits until both canvases have set their globals, at most 400 x 0.05 = 20
// seconds, then keeps the window up 6 seconds more for the test's captures. It hides the window
// even if a canvas never drew, so the run still ends and its log can be read.
std::string SideBySideProject()
{
    const std::string start = "local waited = 0\n"
                              "while not (rawget(_G, 'DrawnLeft') and rawget(_G, 'DrawnRight')) and waited < 400 do\n"
                              "Root.Delay(Root.Time(0.05))\n"
                              "waited = waited + 1\n"
                              "end\n"
                              "Root.Delay(Root.Time(6))\n"
        + Say("'Hiding'") + "\nGUI.Windows[1]:Hide()";
    return "<Root Name=\"SideBySide\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Side by side\"><Size X=\"600\" Y=\"240\"/><Children>"
           "<GUI.Container Name=\"Place\" ContainerStyle=\"Fixed\" Alignment=\"ExpandH,ExpandV\"><Children>"
        + SideBySideCanvas("Left", 0, "1, 0, 0, 1") + SideBySideCanvas("Right", 320, "0, 1, 0, 1")
        + "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

// One expected pixel: a point counted from the capture's top left corner, its exact colour in 0 to
// 255, and a name for the failure message.
struct Probe {
    const char* what;
    int x, y;
    int r, g, b;
};

// Compares exactly, with no tolerance. The point must lie inside the picture, so callers check the
// picture's size first.
bool Shows(const Pixels& pixels, const Probe& probe)
{
    const unsigned char* p = pixels.At(probe.x, probe.y);
    return p[0] == probe.r && p[1] == probe.g && p[2] == probe.b;
}

// A run of the project on Mesa's software renderer.
QenRunOptions SoftwareGLRunOptions(const std::string& project)
{
    QenRunOptions options = GuiRunOptions();
    // Keeps Mesa's shader cache beside the test program, where later runs find it again.
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = project;
    options.timeoutSeconds = 80;
    return options;
}

// The number after "Rate <name> " in the log, or -1.
double LoggedRate(const std::string& log, const std::string& name)
{
    // The space at the end of the key puts atof on the first digit. A missing line gives -1, which
    // fails the test's lower bound and so is reported like a rate that is too low.
    const std::string key = "App [Info] Rate " + name + " ";
    const size_t at = log.find(key);
    return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + key.size());
}

} // namespace

TEST(OpenGLFrame, TwoCanvasesAreClearedByTheirDrawScriptsAtTheirFrameRate)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = SoftwareGLRunOptions(FrameProject());
    // RunQen returns only when the player has ended, so it runs on its own thread while the test
    // looks at the window. The lambda refers to options, which must outlive it: being declared
    // first, options is destroyed after the future, whose destructor waits for the thread.
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Frames", 50);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Frames appeared\n" << result.log << result.err;
    }
    // Gives both canvases time to draw, yet stays well short of the 4.5 seconds after which the
    // script hides the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/opengl-frame.png";
    // A picture left by an earlier run must not pass for this one if the capture fails.
    std::filesystem::remove(picture);
    // A window that went away would leave import waiting.
    RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    // A logged Warning is enough to make the exit code 1, so this covers warnings too.
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] Hiding"), std::string::npos) << result.log;
    for (const char* name : { "Left", "Right" }) {
        const double rate = LoggedRate(result.log, name);
        // The interval caps the rate; a loaded machine may draw fewer frames, never more.
        EXPECT_LE(rate, 22.0) << name << "\n" << result.log;
        // Shows that each canvas kept drawing, with ample room for a slow machine.
        EXPECT_GT(rate, 5.0) << name << "\n" << result.log;
    }
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    // Tools such as AddressSanitizer write their reports to the error stream, not to the player's
    // log.
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    // The probes reach as far as 594,234, so a smaller picture has to stop the test before any
    // pixel is read.
    ASSERT_GE(pixels.width, 600);
    ASSERT_GE(pixels.height, 240);
    // Left covers x 0 to 299 and Right 300 to 599. Each is probed at its centre and near an outer
    // corner of the window, so a canvas that is too small or misplaced shows up.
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

TEST(OpenGLFrame, TwoCanvasesInAFixedContainerAreBothDrawnAtTheirPlaces)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = SoftwareGLRunOptions(SideBySideProject());
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Side by side", 50);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Side by side appeared\n" << result.log << result.err;
    }
    // Left covers x 0 to 279 and Right 320 to 599, hence the centres at 140 and 460; the corner
    // points lie within three pixels of the window's edge.
    const Probe probes[] = {
        { "left canvas", 140, 120, 255, 0, 0 },
        { "left canvas's corner", 2, 237, 255, 0, 0 },
        { "right canvas", 460, 120, 0, 255, 0 },
        { "right canvas's corner", 597, 2, 0, 255, 0 },
    };
    // Captured until both canvases show their colour or the window has gone.
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/opengl-side-by-side.png";
    Pixels pixels;
    bool drawn = false;
    // The wait both paces the captures and ends the loop once the player has ended, so a canvas
    // that never shows its colour cannot keep the test here.
    while (!drawn && run.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
        std::filesystem::remove(picture);
        RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");
        // The order matters: the sizes are checked before Shows reads any pixel.
        drawn = ReadPicture(picture, pixels) && pixels.width >= 600 && pixels.height >= 240
            && std::all_of(std::begin(probes), std::end(probes), [&](const Probe& p) { return Shows(pixels, p); });
    }

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    // Each canvas gets a render window of its own size, 280x240, not the container's, and Left's
    // is logged before Right's.
    const std::vector<std::string> windows
        = { "Creating render window: Left (280x240)", "Creating render window: Right (280x240)" };
    EXPECT_EQ(MissingInOrder(result.log, windows), "") << result.log;
    for (const char* line : { "App [Info] Drawn Left", "App [Info] Drawn Right", "App [Info] Hiding" })
        EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    // Checked only after the run's log, so that a failure there is reported as well; it also keeps
    // the pixel reads below from a missing or undersized picture.
    ASSERT_TRUE(drawn) << picture;
    for (const Probe& probe : probes) {
        const unsigned char* p = pixels.At(probe.x, probe.y);
        EXPECT_TRUE(Shows(pixels, probe)) << probe.what << " at " << probe.x << "," << probe.y << " is " << int(p[0])
                                          << "," << int(p[1]) << "," << int(p[2]) << " in " << picture;
    }
    // The gap between the canvases is the window's own background.
    for (const Probe& gap : { Probe { "gap", 300, 120, 0, 0, 0 }, Probe { "gap's top", 285, 3, 0, 0, 0 } }) {
        // The gap covers x 280 to 319: 300 is near its middle and 285 just past Left's edge. The
        // background's own colour is left open; the point must only show neither canvas's red nor
        // green.
        const unsigned char* p = pixels.At(gap.x, gap.y);
        EXPECT_FALSE((p[0] == 255 && p[1] == 0 && p[2] == 0) || (p[0] == 0 && p[1] == 255 && p[2] == 0))
            << gap.what << " is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " in " << picture;
    }
}
