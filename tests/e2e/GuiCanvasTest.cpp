// A project that draws on a canvas from its Lua Draw handler through the real player under the test display: a
// filled rectangle, a translucent rectangle, an ellipse, a line, text, an image of the project and an item of an image
// atlas built from an image list. The picture is kept in the build tree ("gui-canvas.png") and checked at chosen
// pixels; the project hides its window by script and qen ends with 0.
#include "TestPaths.h"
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

// The handler draws each shape at a place of its own on a white ground.
const char* const kDraw
    = "RenderContext:Clear(Root.Color(255, 255, 255, 255))\n"
      "RenderContext:DrawFilledRectangle(Root.Rect(10, 10, 100, 60), Root.Color(255, 0, 0, 255))\n"
      "RenderContext:DrawFilledEllipse(Root.Rect(130, 10, 100, 60), Root.Color(0, 0, 255, 128))\n"
      "RenderContext:DrawFilledRectangle(Root.Rect(10, 150, 100, 40), Root.Color(0, 0, 255, 128))\n"
      "RenderContext:DrawLine(Root.Vector2(10, 90), Root.Vector2(300, 90), "
      "Root.Color(0, 128, 0, 255))\n"
      "RenderContext:DrawText('Canvas text', Root.Rect(10, 100, 200, 40), Root.Color(0, 0, 0, 255))\n"
      "RenderContext:DrawImage(Picture, Root.Rect(250, 10, 40, 40))\n"
      "rawget(_G, 'Atlas'):DrawItem(RenderContext, 1, Root.Rect(300, 10, 40, 40))\n"
      "if not rawget(_G, 'Drawn') then\n"
      "rawset(_G, 'Drawn', true)\n"
      "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'Drawn ' .. "
      "Area.Width .. 'x' .. Area.Height))\n"
      "end";

// The start builds the atlas of a two-image list, waits until the canvas has drawn and the picture is taken, then
// hides the window.
std::string Start()
{
    // The atlas must be stored in the global table before the script first waits, as the Draw
    // handler calls DrawItem on it. The loop ends when the handler has set Drawn or after 400
    // waits of 0.05, about 20 seconds, so a canvas that never draws cannot hold the script
    // forever. The further 4 seconds keep the window up while the test takes its picture.
    return "local images = GUI.RFImageList()\n"
           "images.Images = { GUI.CreateImage(16, 16, Root.Color(0, 255, 255, 255), 0), "
           "GUI.CreateImage(8, 8, Root.Color(255, 0, 255, 255), 0) }\n"
           "local list = Root.ImageList()\n"
           "list:_Add_Formats(images)\n"
           "local atlas = list.RFImageAtlas\n"
           "rawset(_G, 'Atlas', atlas)\n"
        + Say("'Atlas canvases ' .. #atlas.Canvases .. ' items ' .. #atlas.Items")
        + "\nlocal waited = 0\n"
          "while not rawget(_G, 'Drawn') and waited < 400 do\n"
          "Root.Delay(Root.Time(0.05))\n"
          "waited = waited + 1\n"
          "end\n"
          "Root.Delay(Root.Time(4))\n"
        + Say("'Hiding'") + "\nGUI.Windows[1]:Hide()";
}

// The Picture resource names no file: its bytes come from the split argument given to the packing
// in the test. The canvas has the window's size and expands with it, so canvas coordinates can be
// used directly as pixel positions in the picture of the window.
std::string Project()
{
    return "<Root Name=\"Draw\"><Resources>"
           "<Root.Image Name=\"Picture\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Drawing\"><Size X=\"400\" Y=\"300\"/><Children>"
           "<GUI.Canvas Name=\"Board\" Alignment=\"ExpandH,ExpandV\"><Size X=\"400\" Y=\"300\"/><Event_Draw Code=\""
        + XmlAttribute(kDraw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(Start()) + "\"/></Children></API></Root>";
}

} // namespace

TEST(GuiCanvas, ALuaDrawHandlerDrawsShapesTextAnImageAndAnAtlasItem)
{
    const char* display = std::getenv("DISPLAY");
    // The shell prints nothing for a command it does not find, so an empty answer means that the
    // tool is missing.
    if (!display || !*display || RunCommand("command -v xdotool").empty() || RunCommand("command -v import").empty())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    // The process number keeps test programs running at the same time from overwriting each
    // other's picture.
    const std::filesystem::path picturePng
        = std::filesystem::temp_directory_path() / ("qen-canvas-picture-" + std::to_string(::getpid()) + ".png");
    // The PNG24 prefix makes ImageMagick write plain 24-bit colour instead of choosing a palette
    // for a one-colour picture. The quotes keep the shell from reading the parentheses.
    ASSERT_EQ(std::system(("convert -size 8x8 'xc:rgb(255,255,0)' 'PNG24:" + picturePng.string() + "'").c_str()), 0);
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.files["picture.png"] = ReadFileBytes(picturePng);
    std::filesystem::remove(picturePng);
    options.packArguments = { "--split", "Picture=picture.png" };
    options.timeoutSeconds = 80;
    // RunQen returns only when the player has ended, so it runs on another thread while this one
    // photographs the window. The lambda uses the options by reference: they must be complete by
    // now and stay unchanged until the run is over. On an early return the future's destructor
    // still waits for the run.
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Drawing", 50);
    if (id.empty()) {
        // Waiting for the run to end here gives the failure message the player's log, which tells
        // why no window came.
        QenResult result = run.get();
        FAIL() << "no window titled Drawing appeared\n" << result.log << result.err;
    }
    // The window can exist before its canvas has drawn. This pause lets the first draw happen, yet
    // stays well within the 4 seconds that the script waits after it; a longer pause here needs a
    // longer delay there.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/gui-canvas.png";
    // A picture left by an earlier run is removed first, so a failed capture cannot pass on old
    // pixels. Removing a file that does not exist is no error.
    std::filesystem::remove(picture);
    RunCommand("import -window '" + id + "' '" + picture + "'");

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    // Both images fit on one atlas canvas, hence one canvas and two items.
    EXPECT_NE(result.log.find("App [Info] Atlas canvases 1 items 2"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Drawn 400.0x300.0"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Hiding"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("outside of Draw event"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    // The size is checked before the probes read pixels by position, the farthest of them at
    // 380,250.
    ASSERT_GE(pixels.width, 400);
    ASSERT_GE(pixels.height, 300);
    struct Probe {
        const char* what;
        int x, y;
        int r, g, b;
        int tolerance;
    };
    // A rectangle at 10,10 of 100 by 60 covers x 10 to 109 and y 10 to 69, so 109,69 is its last
    // pixel and x 110 is already ground. Blue with alpha 128 over white leaves 255 * (1 - 128 /
    // 255) = 127 in red and green; the tolerance of 2 allows for rounding. The atlas probe expects
    // magenta, the second image of the list, because DrawItem 1 counts from zero.
    const Probe probes[] = {
        { "filled rectangle", 60, 40, 255, 0, 0, 0 },
        { "rectangle's last pixel", 109, 69, 255, 0, 0, 0 },
        { "right of the rectangle", 110, 40, 255, 255, 255, 0 },
        // Ellipses take the colour's red, green and blue only: a translucent colour draws opaque.
        { "ellipse of a translucent colour", 180, 40, 0, 0, 255, 0 },
        { "translucent rectangle over white", 60, 170, 127, 127, 255, 2 },
        { "line", 150, 90, 0, 128, 0, 0 },
        { "line's end pixel", 300, 90, 0, 128, 0, 0 },
        { "image of the project", 270, 30, 255, 255, 0, 0 },
        { "atlas item", 320, 30, 255, 0, 255, 0 },
        { "ground", 380, 250, 255, 255, 255, 0 },
    };
    for (const Probe& probe : probes) {
        const unsigned char* p = pixels.At(probe.x, probe.y);
        // The bytes are widened to int before the subtraction, so a negative difference is handled
        // properly. A failed probe does not stop the loop, and all wrong shapes are reported in
        // one run.
        EXPECT_TRUE(std::abs(p[0] - probe.r) <= probe.tolerance && std::abs(p[1] - probe.g) <= probe.tolerance
            && std::abs(p[2] - probe.b) <= probe.tolerance)
            << probe.what << " at " << probe.x << "," << probe.y << " is " << int(p[0]) << "," << int(p[1]) << ","
            << int(p[2]) << " in " << picture;
    }
    // The exact pixels of the text depend on the font, so dark ones are counted instead of probed.
    // The loops cover the rectangle given to DrawText, x 10 to 209 and y 100 to 139, which holds
    // neither the line at y 90 nor the rectangle from y 150. All three channels must be low, and
    // each such pixel adds one.
    int dark = 0;
    for (int y = 100; y < 140; ++y)
        for (int x = 10; x < 210; ++x)
            dark += pixels.At(x, y)[0] < 100 && pixels.At(x, y)[1] < 100 && pixels.At(x, y)[2] < 100;
    EXPECT_GT(dark, 30) << "no text in " << picture;
}
