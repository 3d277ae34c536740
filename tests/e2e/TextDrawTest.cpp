// A packed project whose OpenGL canvas draws "Hello, wörld" twice, run by the real player under the test display:
// with the default font (the family "Verdana", drawn in fontconfig's default face) and with a TrueType file packed in
// the project. A capture of the screen ("opengl-text.png" in the build tree) shows ink on both lines, and the text
// sizes the start script logs equal what freetype-py measures of the two faces.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

using namespace QENTest;

namespace {

const char* const kText = "Hello, w\xC3\xB6rld";
const char* const kDefaultFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kPackedFace = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

std::string DrawScript()
{
    const std::string text = LuaQuoted(kText);
    return "RenderContext:Clear(Root.Color(255, 255, 255, 255))\n"
           "RenderContext:DrawText("
        + text
        + ", Root.Rect(10, 10, 0, 0), Root.Color(0, 0, 0, 255), Root.Color(0, 0, 0, 255))\n"
          "RenderContext:DrawText("
        + text + ", Root.Rect(10, 60, 0, 0), Root.Color(0, 0, 0, 255), Root.Color(0, 0, 0, 255), Packed)\n";
}

// The logged "width height" of the text in the font; no size value outlives the expression.
std::string Measure(const std::string& font)
{
    const std::string call = "OpenGL.GetTextDimensions(" + LuaQuoted(kText) + ", " + font + ")";
    return call + ".X .. ' ' .. " + call + ".Y";
}

std::string StartScript()
{
    return "Root.Delay(Root.Time(2))\n"
           "GUI.Windows[1].Caption = 'Text drawn'\n"
        + Say("'Dpi ' .. Root.SystemInfo.Dpi") + "\n"
        + Say("'Default ' .. " + Measure("Root.FontParameters._New().Font")) + "\n"
        + Say("'Packed ' .. " + Measure("Packed")) + "\nRoot.Delay(Root.Time(3))\nGUI.Windows[1]:Hide()";
}

std::string TextProject()
{
    return "<Root Name=\"Text\"><Resources>"
           "<Root.Font Name=\"Packed\"><Parameters Family=\"Packed Serif\" Size=\"20\"/>"
           "<Formats><Root.RFPackageEntry/></Formats></Root.Font>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Text\"><Size X=\"240\" Y=\"110\"/><Children>"
           "<GUI.Canvas Name=\"Drawn\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"240\" Y=\"110\"/>"
           "<Event_Draw Code=\""
        + XmlAttribute(DrawScript())
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(StartScript()) + "\"/></Children></API></Root>";
}

// The number after the label on its logged line.
std::string Logged(const std::string& log, const std::string& label)
{
    const std::string key = "App [Info] " + label + " ";
    const size_t at = log.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t end = log.find('\n', at);
    return log.substr(at + key.size(), end - at - key.size());
}

std::string Measured(const char* face, int pixels)
{
    return RunCommand("/usr/bin/python3 '" + SourcePath("tests/API/OpenGL/font_oracle.py") + "' dimensions '" + face
        + "' " + std::to_string(pixels) + " '" + kText + "'");
}

// "width height" as the player's Lua prints the two floats.
std::string AsLogged(const std::string& measured)
{
    std::istringstream in(measured);
    double width = 0, height = 0;
    in >> width >> height;
    auto number = [](double value) {
        std::ostringstream text;
        text.precision(17);
        text << value;
        std::string printed = text.str();
        return printed.find('.') == std::string::npos ? printed + ".0" : printed;
    };
    return number(width) + " " + number(height);
}

} // namespace

TEST(OpenGLText, TheDefaultAndAPackedFontDrawAndMeasureAsFreetypeDoes)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = TextProject();
    options.files["packed.ttf"] = ReadFileBytes(kPackedFace);
    ASSERT_FALSE(options.files["packed.ttf"].empty());
    options.packArguments = { "--split", "Packed=packed.ttf" };
    options.timeoutSeconds = 80;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Text drawn", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Text drawn appeared\n" << result.log << result.err;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const WindowBox box = WindowGeometry(id);
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/opengl-text.png";
    std::filesystem::remove(picture);
    RunCommand("timeout 20 import -window root '" + picture + "'");

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    const int dpi = std::atoi(Logged(result.log, "Dpi").c_str());
    ASSERT_GT(dpi, 0) << result.log;
    // Sizes 12 (the default) and 20 at the display's DPI; the line height is logged back in 96-dpi units.
    EXPECT_EQ(Logged(result.log, "Default"), AsLogged(Measured(kDefaultFace, 12 * dpi / 96))) << result.log;
    EXPECT_EQ(Logged(result.log, "Packed"), AsLogged(Measured(kPackedFace, 20 * dpi / 96))) << result.log;

    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    auto inkIn = [&](int top, int bottom) {
        int inked = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 240; ++x)
                inked += pixels.At(box.x + x, box.y + y)[0] < 128;
        return inked;
    };
    EXPECT_GT(inkIn(8, 50), 40) << "the default font's line, in " << picture;
    EXPECT_GT(inkIn(58, 105), 40) << "the packed font's line, in " << picture;
}
