// A packed project whose OpenGL canvas (cleared to colour and depth each frame) draws nothing for twenty frames, then
// every later frame draws one red box under a LESS depth test: the box shows only if each of those frames starts from
// a depth buffer cleared to 1. Two ways of leaving a depth buffer behind that a clear must replace: a frame that
// writes the same box into it in green, and a canvas grown to a larger size (new buffers). Captures are
// "opengl-depth-clear-<case>.png" in the build tree.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

using namespace QENTest;

namespace {

// frame21: what the 21st frame does instead of drawing the red box.
std::string DepthDraw(const std::string& frame21)
{
    return "if GUI.ActiveRenderer.CurrentPhase ~= 0 then return end\n"
           "local frame = (rawget(_G, 'DepthFrame') or 0) + 1\n"
           "rawset(_G, 'DepthFrame', frame)\n"
           "if frame <= 20 then return end\n"
           "local function box(colour)\n"
           "  OpenGL.Enable(OpenGL.Cap.DEPTH_TEST)\n"
           "  OpenGL.DepthFunc(OpenGL.Func.LESS)\n"
           "  RenderContext:Draw3DBox(Root.Vector3(160, 100, 0), Root.Vector3(80, 80, 80), Root.Vector4(0, 0, 0, 1), "
           "colour, colour)\n"
           "  OpenGL.Disable(OpenGL.Cap.DEPTH_TEST)\n"
           "end\n"
           "if frame == 21 then\n"
        + frame21
        + "\nelse box(Root.Color(220, 0, 0, 255)) end\n"
          "if frame == 60 then GUI.Windows[1].Caption = 'Depth drawn' end\n";
}

std::string DepthProject(const std::string& frame21)
{
    const std::string start = "local waited = 0\n"
                              "while (rawget(_G, 'DepthFrame') or 0) < 60 and waited < 600 do\n"
                              "Root.Delay(Root.Time(0.05))\n"
                              "waited = waited + 1\n"
                              "end\n"
                              "Root.Delay(Root.Time(4))\n"
        + Say("'Hiding'") + "\nGUI.Windows[1]:Hide()";
    return "<Root Name=\"Depth\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Depth\"><Size X=\"320\" Y=\"200\"/><Children>"
           "<GUI.Canvas Name=\"Drawn\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"320\" Y=\"200\"/>"
           "<Event_Draw Code=\""
        + XmlAttribute(DepthDraw(frame21))
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

void ExpectRedBoxAfter(const std::string& name, const std::string& frame21)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    SCOPED_TRACE(name);
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = DepthProject(frame21);
    options.timeoutSeconds = 80;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Depth drawn", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Depth drawn appeared\n" << result.log << result.err;
    }
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/opengl-depth-clear-" + name + ".png";
    std::filesystem::remove(picture);
    RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");
    Pixels pixels;
    const bool read = ReadPicture(picture, pixels) && pixels.width >= 320 && pixels.height >= 200;

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] Hiding"), std::string::npos) << result.log;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    ASSERT_TRUE(read) << picture;
    const unsigned char* centre = pixels.At(160, 100);
    EXPECT_TRUE(centre[0] == 220 && centre[1] == 0 && centre[2] == 0)
        << "the box's centre is " << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]) << " in "
        << picture;
}

} // namespace

TEST(OpenGLDepthClear, AFrameAfterOneThatWroteDepthStartsFromAClearedDepthBuffer)
{
    ExpectRedBoxAfter("written", "box(Root.Color(0, 200, 0, 255))");
}

TEST(OpenGLDepthClear, ACanvasGrownToANewSizeStartsFromAClearedDepthBuffer)
{
    ExpectRedBoxAfter("grown", "GUI.Windows[1].Size = Root.Vector2(400, 260)");
}
