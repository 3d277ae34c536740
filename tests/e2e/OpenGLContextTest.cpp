// A packed project whose window holds an OpenGL canvas, run by the real player under the test display: the canvas
// gets its render window on the shared context, a script makes a texture through the module functions, and a GL
// error from a script call is a Lua error that the script catches and goes past.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <unistd.h>

using namespace QENTest;

namespace {

std::string GLStart()
{
    return "Root.Delay(Root.Time(0.5))\n"
           "local image = OpenGL.CreateTexture(100, 50, 6, 1, Root.Color(10, 20, 30, 255))\n"
        + Say("'Texture width ' .. image.Width .. ' height ' .. image.Height")
        + "\nlocal outcome = { pcall(OpenGL.DeleteShader, 987654) }\n"
        + Say("'Caught ' .. tostring(outcome[1]) .. ' ' .. tostring(outcome[2])") + "\n" + Say("'Went on'")
        + "\nGUI.Windows[1]:Hide()";
}

// Generated glue that fails in GL inside a Draw event: the script catches the error once and the player goes on.
std::string GLDraw()
{
    return "if not rawget(_G, 'SurfaceTried') then\nrawset(_G, 'SurfaceTried', 1)\n"
           "local made = { pcall(OpenGL.Surface._New2, -1, -1) }\n"
        + Say("'Surface ' .. tostring(made[1]) .. ' ' .. tostring(made[2])") + "\nend\n";
}

std::string GLProject()
{
    return "<Root Name=\"GL\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Drawing\"><Size X=\"640\" Y=\"480\"/><Children>"
           "<GUI.Canvas Name=\"Main\" Renderer=\"OpenGL\"><Size X=\"640\" Y=\"480\"/><Event_Draw Code=\""
        + XmlAttribute(GLDraw())
        + "\"/></GUI.Canvas>"
          "</Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(GLStart()) + "\"/></Children></API></Root>";
}

} // namespace

TEST(OpenGLContext, AnOpenGLCanvasGetsItsContextAndScriptsCallGL)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = GLProject();
    options.timeoutSeconds = 80;
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    // The run ends by itself; the GL error the script caught is its own and reports nothing.
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* line : { "Creating render window: Main (",
             "OpenGL Device: ", "OpenGL Version: ", "OpenGL Context Flags: ", "App [Info] Texture width 100 height 50",
             "App [Info] Caught false OpenGL Error #501: glDeleteShader(Shader)",
             "App [Info] Surface false OpenGL Error #", "App [Info] Went on" })
        EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Failed to create OpenGL context."), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// The canvas's image as a script reads it inside its Draw event: the rows come in OpenGL's order, the bottom row of
// the canvas first, so the band drawn along the canvas's top 8 rows is in the image's last 8 rows (rows 0, 47, 39
// and 40 are read).
TEST(OpenGLContext, TheImageOfACanvasKeepsOpenGLsRowOrder)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs the test display";
    std::string rows;
    for (int y : { 0, 47, 39, 40 }) {
        rows += "local c" + std::to_string(y) + " = pixels:GetPixel(10, " + std::to_string(y) + ")\n";
        rows += "text = text .. ' ' .. c" + std::to_string(y) + ".Red .. ',' .. c" + std::to_string(y) + ".Green .. ','"
            + " .. c" + std::to_string(y) + ".Blue\n";
    }
    // Read on the fifth draw, once the canvas has its window and size.
    const std::string draw = "rawset(_G, 'Draws', (rawget(_G, 'Draws') or 0) + 1)\n"
                             "if rawget(_G, 'Draws') == 5 then\n"
                             "OpenGL.ClearColor(1, 0, 0, 1)\nOpenGL.Clear(1)\n"
                             "RenderContext:DrawFilledRectangle(Root.Rect(0, 0, 64, 8), Root.Color(0, 255, 0, 255))\n"
                             "local image = RenderContext.Image\n"
                             "local pixels = image.RFImage\n"
                             "local text = 'Image ' .. image.Width .. 'x' .. image.Height\n"
        + rows + "rawset(_G, 'Read', 1)\n" + Say("text") + "\nend\n";
    const std::string project
        = "<Root Name=\"GL\"><Resources>"
          "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Rows\"><Size X=\"64\" Y=\"48\"/><Children>"
          "<GUI.Canvas Name=\"Main\" Renderer=\"OpenGL\"><Size X=\"64\" Y=\"48\"/><Event_Draw Code=\""
        + XmlAttribute(draw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute("while not rawget(_G, 'Read') do\nRoot.Delay(Root.Time(0.1))\nend\nGUI.Windows[1]:Hide()")
        + "\"/></Children></API></Root>";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = project;
    options.timeoutSeconds = 60;
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] Image 64x48 255,0,0 0,255,0 255,0,0 0,255,0"), std::string::npos)
        << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// A picture drawn in a canvas's Draw script while a script replaces the active renderer and makes the canvas's context
// again: the texture made in the first context is made again in the new one, so the picture still shows (a screenshot
// of the window, "opengl-renderer-change.png" in the build tree) and no frame logs a GL error.
TEST(OpenGLContext, ATextureKeptAcrossARendererChangeIsMadeAgainInTheNewContext)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    // Quarters of red, green, blue and yellow.
    const std::string png = RgbPng(32, 32,
        [](int x, int y) { return x < 16 ? (y < 16 ? 0xFF0000u : 0x0000FFu) : (y < 16 ? 0x00FF00u : 0xFFFF00u); });
    const std::string draw = "rawset(_G, 'Draws', (rawget(_G, 'Draws') or 0) + 1)\n"
                             "RenderContext:Clear(Root.Color(255, 255, 255, 255))\n"
                             "RenderContext:DrawImage(Picture, Root.Rect(20, 20, 64, 64))\n";
    const std::string start = "while (rawget(_G, 'Draws') or 0) < 5 do\nRoot.Delay(Root.Time(0.05))\nend\n"
                              "local canvas = GUI.Windows[1].Children[1]\n"
                              "GUI.ActiveRenderer = OpenGL.Renderer()\n"
                              "canvas.RenderContext:Create()\n"
                              "rawset(_G, 'Draws', 0)\n"
        + Say("'Replaced'")
        + "\nwhile rawget(_G, 'Draws') < 10 do\nRoot.Delay(Root.Time(0.05))\nend\n"
          "GUI.Windows[1].Caption = 'Drawn again'\n"
          "Root.Delay(Root.Time(2))\n"
        + Say("'Hiding after ' .. rawget(_G, 'Draws') .. ' draws'") + "\nGUI.Windows[1]:Hide()";
    const std::string project
        = "<Root Name=\"GL\"><Resources>"
          "<Root.Image Name=\"Picture\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
          "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Renderer\"><Size X=\"160\" Y=\"120\"/><Children>"
          "<GUI.Canvas Name=\"Drawn\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"160\" Y=\"120\"/>"
          "<Event_Draw Code=\""
        + XmlAttribute(draw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = project;
    options.files["picture.png"] = png;
    options.packArguments = { "--split", "Picture=picture.png" };
    options.timeoutSeconds = 80;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Drawn again", 30);
    if (id.empty()) {
        const QenResult result = run.get();
        FAIL() << "no window titled Drawn again appeared\n" << result.log << result.err;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const WindowBox box = WindowGeometry(id);
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/opengl-renderer-change.png";
    std::filesystem::remove(picture);
    RunCommand("timeout 20 import -window root '" + picture + "'");
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    const QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log, { "App [Info] Replaced\n", "App [Info] Hiding after " }), "") << result.log;
    EXPECT_EQ(result.log.find("OpenGL Error"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;

    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    const struct {
        const char* what;
        int x, y;
        uint32_t colour;
    } probes[] = {
        { "red quarter", 36, 36, 0xFF0000 },
        { "green quarter", 68, 36, 0x00FF00 },
        { "blue quarter", 36, 68, 0x0000FF },
        { "yellow quarter", 68, 68, 0xFFFF00 },
        { "cleared canvas", 120, 100, 0xFFFFFF },
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.what);
        const int x = box.x + probe.x;
        const int y = box.y + probe.y;
        ASSERT_TRUE(x >= 0 && y >= 0 && x < pixels.width && y < pixels.height) << x << "," << y;
        const unsigned char* at = pixels.At(x, y);
        EXPECT_NEAR(at[0], (probe.colour >> 16) & 0xFF, 8) << picture;
        EXPECT_NEAR(at[1], (probe.colour >> 8) & 0xFF, 8) << picture;
        EXPECT_NEAR(at[2], probe.colour & 0xFF, 8) << picture;
    }
}
