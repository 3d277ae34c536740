// A packed project whose OpenGL canvas draws a gallery in its Lua Draw script, run by the real player under the test
// display: rectangles, an ellipse, a Bezier curve, a 3-D box and an image from a packed PNG. A capture of the screen
// ("opengl-draw-gallery.png" in the build tree) matches the picture PIL draws of the rectangles and the image, and
// the curved and 3-D shapes show where their geometry puts them. The start script hit-tests the canvas and logs the
// tag of the object under each point.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

using namespace QENTest;

namespace {

// The script serves both drawing and hit testing. In phase 1 it skips the clear and calls
// CreateHitTestResult before each of the first three shapes, so the tag set last belongs to the
// shape that follows. Tags 7, 8 and 9 stand for the outlined rectangle, the filled rectangle and
// the image, and must agree with the test's Hit table. The ellipse, curve and box get no tag of
// their own and are checked by pixel instead.
const char* const kDraw
    = "local r = GUI.ActiveRenderer\n"
      "local hit = r.CurrentPhase == 1\n"
      "if not hit then\n"
      "  RenderContext:Clear(Root.Color(255, 255, 255, 255))\n"
      "end\n"
      "if hit then\n"
      "  r:CreateHitTestResult(this, 7)\n"
      "end\n"
      "RenderContext:DrawRectangle(Root.Rect(10, 10, 80, 50), Root.Color(0, 0, 0, 255), "
      "Root.Color(220, 40, 40, 255))\n"
      "if hit then\n"
      "  r:CreateHitTestResult(this, 8)\n"
      "end\n"
      "RenderContext:DrawFilledRectangle(Root.Rect(100, 10, 60, 50), Root.Color(40, 120, 220, 255))\n"
      "if hit then\n"
      "  r:CreateHitTestResult(this, 9)\n"
      "end\n"
      "RenderContext:DrawImage(Picture, Root.Rect(180, 20, 32, 32))\n"
      "RenderContext:DrawEllipse(Root.Rect(10, 90, 100, 60), Root.Color(0, 0, 0, 255), "
      "Root.Color(240, 200, 0, 255))\n"
      "RenderContext:DrawBezier(Root.Vector2(130, 150), Root.Vector2(150, 90), "
      "Root.Vector2(180, 190), Root.Vector2(200, 150), Root.Color(200, 0, 200, 255))\n"
      "RenderContext:Draw3DBox(Root.Vector3(260, 130, 0), Root.Vector3(60, 60, 60), "
      "Root.Vector4(0, 0, 0, 1), Root.Color(0, 0, 0, 255), Root.Color(0, 160, 80, 255))\n";

std::string GalleryStart()
{
    // The new caption tells the test that frames were drawn; the hit tests come while it takes its picture.
    std::string start = "Root.Delay(Root.Time(2))\n"
                        "GUI.Windows[1].Caption = 'Gallery drawn'\n"
                        "Root.Delay(Root.Time(3))\n"
                        "local canvas = GUI.Windows[1].Children[1]\n";
    // Each point's text is used twice, as the label in the log and as the arguments of
    // Root.Vector2, so it has to stay valid Lua and match the Hit table character for character.
    // "50, 35" logs "Hit 50, 35 " followed by the tag. The last point, 300, 20, lies outside every
    // shape and stands for a miss.
    for (const char* point : { "50, 35", "130, 35", "196, 36", "300, 20" })
        start += Say(std::string("'Hit ") + point + " ' .. GUI.ActiveRenderer:HitTest(canvas, Root.Vector2(" + point
                     + ")).Tag")
            + "\n";
    // Hiding the window lets the run end by itself, which the test needs for exit code 0. With the
    // delays of 3 and 1 seconds, the window stays up at least 4 seconds after its caption changes,
    // and the capture has to fit in that time.
    return start + "Root.Delay(Root.Time(1))\n" + Say("'Hiding'") + "\nGUI.Windows[1]:Hide()";
}

std::string GalleryProject()
{
    // The canvas sits at 0, 0 and has the window's size, so a point in the Draw script is also an
    // offset from the window's corner. The resource name Picture ties together the script's
    // DrawImage call and the test's --split argument.
    return "<Root Name=\"Gallery\"><Resources>"
           "<Root.Image Name=\"Picture\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Gallery\"><Size X=\"320\" Y=\"200\"/><Children>"
           "<GUI.Canvas Name=\"Drawn\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"320\" Y=\"200\"/>"
           "<Event_Draw Code=\""
        + XmlAttribute(kDraw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(GalleryStart()) + "\"/></Children></API></Root>";
}

} // namespace

TEST(OpenGLDraw, AGalleryDrawnByAScriptMatchesItsPictureAndHitTestsFindItsObjects)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    // Software rendering keeps the compared pixels independent of the machine's graphics card.
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = GalleryProject();
    options.files["picture.png"]
        = ReadFileBytes(std::string(QENTest::SourceFolder()) + "/tests/data/opengl-draw-picture.png");
    ASSERT_FALSE(options.files["picture.png"].empty());
    options.packArguments = { "--split", "Picture=picture.png" };
    options.timeoutSeconds = 80;
    // The player runs on another thread because this one has to watch the screen meanwhile. The
    // lambda holds options by reference, so options must not change until the run is over. It is
    // declared before the future, whose destructor waits for the thread, so an early return from a
    // failed assertion still leaves it alive long enough.
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Gallery drawn", 60);
    if (id.empty()) {
        // Waiting for the run to end first gives the failure message the player's log.
        QenResult result = run.get();
        FAIL() << "no window titled Gallery drawn appeared\n" << result.log << result.err;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The position is read while the window is still up. The capture takes in the whole screen, so
    // every later pixel lookup adds this offset.
    const WindowBox box = WindowGeometry(id);
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/opengl-draw-gallery.png";
    // A picture left by an earlier run would otherwise be compared if the capture failed.
    std::filesystem::remove(picture);
    RunCommand("timeout 20 import -window root '" + picture + "'");

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    struct Hit {
        const char* point;
        const char* tag;
    };
    // The newline after the tag makes the match exact: "7" does not pass for "70". A miss reads as
    // tag 0.
    for (const Hit& hit :
        { Hit { "50, 35", "7" }, Hit { "130, 35", "8" }, Hit { "196, 36", "9" }, Hit { "300, 20", "0" } })
        EXPECT_NE(result.log.find(std::string("App [Info] Hit ") + hit.point + " " + hit.tag + "\n"), std::string::npos)
            << hit.point << "\n"
            << result.log;
    EXPECT_NE(result.log.find("App [Info] Hiding"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    // The rectangles and the image against PIL's picture of them, edges left out, within 2 a channel.
    const std::string compared = RunCommand("/usr/bin/python3 '" + std::string(QENTest::SourceFolder())
        + "/tests/API/OpenGL/draw_oracle.py' compare '" + QENTest::SourceFolder()
        + "/tests/data/opengl-draw-gallery.png' '" + picture + "' " + std::to_string(box.x) + " "
        + std::to_string(box.y));
    // Searching backwards from position 0 tests only the start of the output, so "mismatches 10
    // of" fails, and so does empty output from a script that did not run.
    EXPECT_EQ(compared.rfind("mismatches 0 of ", 0), 0u) << compared << " in " << picture;

    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    struct Probe {
        const char* what;
        int x, y;
        int r, g, b;
        bool around;
    };
    // The points follow from the shapes in kDraw. The ellipse in Rect(10, 90, 100, 60) has its
    // centre at 60, 120, while 12, 92 is inside that rectangle but outside the curve. The box is
    // 60 wide about x 260, so its left edge is at 230. Halfway along, the Bezier is at x (130 +
    // 3*150 + 3*180 + 200) / 8 = 165 and y (150 + 3*90 + 3*190 + 150) / 8 = 142.5.
    const Probe probes[] = {
        { "ellipse centre", 60, 120, 240, 200, 0, false },
        { "beside the ellipse", 12, 92, 255, 255, 255, false },
        { "box centre", 260, 130, 0, 160, 80, false },
        { "box edge", 230, 130, 0, 0, 0, true },
        { "curve at its middle", 165, 142, 200, 0, 200, true },
        { "above the curve", 165, 120, 255, 255, 255, false },
    };
    auto near = [](const unsigned char* p, const Probe& probe) {
        return std::abs(p[0] - probe.r) <= 2 && std::abs(p[1] - probe.g) <= 2 && std::abs(p[2] - probe.b) <= 2;
    };
    for (const Probe& probe : probes) {
        bool found = false;
        // Thin lines may land a pixel off, so those probes accept a match anywhere in the 3 by 3
        // block around the point; filled areas and background must match at the point itself.
        const int reach = probe.around ? 1 : 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                found = found || near(pixels.At(box.x + probe.x + dx, box.y + probe.y + dy), probe);
        // This is the middle pixel, for the message only; the match may have come from a
        // neighbour.
        const unsigned char* p = pixels.At(box.x + probe.x, box.y + probe.y);
        EXPECT_TRUE(found) << probe.what << " is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " in "
                           << picture;
    }
}

// Fonts of Windows families that Linux does not install, measured by a project's script: each stands quietly for
// fontconfig's face of its kind, "Courier New" for a monospaced one (four i as wide as four W), the others for
// proportional ones; nothing is logged above Info and the run ends with exit code 0.
TEST(OpenGLDraw, WindowsFontFamiliesStandForFontconfigsFacesQuietly)
{
    // Equal widths alone would also call a font monospaced if both texts measured 0, so the last
    // word logged says whether the wide text has any width.
    const std::string start = "for _, family in ipairs({ 'Arial', 'Times New Roman', 'Courier New' }) do "
                              "local font = Root.FontParameters(family, 16).Font "
                              "local narrow = OpenGL.GetTextDimensions('iiii', font).X "
                              "local wide = OpenGL.GetTextDimensions('WWWW', font).X "
        + Say("family .. ' ' .. (narrow == wide and 'monospaced' or 'proportional') .. ' ' .. tostring(wide > 0)")
        + " end\nGUI.Windows[1]:Hide()";
    const std::string project
        = "<Root Name=\"Fonts\"><Resources>"
          "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Fonts\"><Size X=\"160\" Y=\"100\"/></GUI.Window></Object>"
          "</GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = project;
    options.timeoutSeconds = 60;
    // No picture is taken here, so the run can block this thread and needs no display tools.
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* line : { "App [Info] Arial proportional true\n", "App [Info] Times New Roman proportional true\n",
             "App [Info] Courier New monospaced true\n" })
        EXPECT_NE(result.log.find(line), std::string::npos) << line << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
