// Script calls of the OpenGL module through the real player under the test display, in a canvas's Draw script: a text
// cut inside a UTF-8 character measured before whole ones, which then measure and draw as in a fresh run (the size
// from freetype-py, the glyph read back from a picture, "opengl-script-calls.png" in the build tree); and the
// unguarded calls with values OpenGL refuses, which give their results and leave the error for the next reporting
// call's one Warning.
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

const char* const kDefaultFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A canvas filling the window; its Draw script runs the statement once, on its third drawn frame, then renames the
// window so that the test knows the drawing is there. The start function quits once the test is done.
std::string Project(const std::string& onThirdFrame, const std::string& everyFrame)
{
    const std::string draw
        = everyFrame + "\n" + OnThirdFrame("Drawn", onThirdFrame + "\nGUI.Windows[1].Caption = 'Calls drawn'");
    const std::string start = "local done = os.getenv('QEN_TEST_DONE')\nlocal waited = 0\n"
                              "while waited < 600 and not io.open(done) do\n"
                              "  Root.Delay(Root.Time(0.1))\n  waited = waited + 1\nend\nRoot.Quit()\n";
    return "<Root Name=\"Calls\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Calls\"><Size X=\"240\" Y=\"120\"/><Children>"
           "<GUI.Canvas Name=\"Drawn\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"240\" Y=\"120\"/>"
           "<Event_Draw Code=\""
        + XmlAttribute(draw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

struct Drawn {
    QenResult result;
    Pixels pixels;
    WindowBox box;
    bool shown = false;
};

Drawn RunAndCapture(const std::string& project, const char* picture)
{
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    const std::string done = std::string(QENTest::ProgramFolder()) + "/" + picture + ".done";
    std::filesystem::remove(done);
    options.environment["QEN_TEST_DONE"] = done;
    options.files["project.xml"] = project;
    options.timeoutSeconds = 120;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    Drawn drawn;
    const std::string id = WaitForWindow("Calls drawn", 60);
    if (!id.empty()) {
        drawn.shown = true;
        // The frame after the one that drew is on the screen.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        drawn.box = WindowGeometry(id);
        const std::string path = std::string(QENTest::ProgramFolder()) + "/" + picture;
        std::filesystem::remove(path);
        RunCommand("timeout 20 import -window root '" + path + "'");
        ReadPicture(path, drawn.pixels);
    }
    RunCommand("touch '" + done + "'");
    if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        ADD_FAILURE() << "qen did not end";
    drawn.result = run.get();
    std::filesystem::remove(done);
    return drawn;
}

// The text after the label on its logged line.
std::string Logged(const std::string& log, const std::string& label)
{
    const std::string key = "App [Info] " + label + " ";
    const size_t at = log.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t end = log.find('\n', at);
    return log.substr(at + key.size(), end - at - key.size());
}

} // namespace

// '\xC3' alone and 'ab\xE2\x82' end inside a character; measuring them first leaves the later texts whole: 'xéx'
// measures as freetype-py measures it, and the euro sign of "x€x" is drawn.
TEST(OpenGLScriptCalls, ATextCutInsideACharacterLeavesLaterTextsWhole)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const std::string measure = "local function width(text) local d = OpenGL.GetTextDimensions(text, Root.null) "
                                "return d.X .. ' ' .. d.Y end\n"
                                "width('\\xC3')\n"
        + Say("'Dpi ' .. Root.SystemInfo.Dpi") + "\n" + Say("'Accented ' .. width('x\\xC3\\xA9x')")
        + "\nwidth('ab\\xE2\\x82')\n" + Say("'Euro ' .. width('\\xE2\\x82\\xAC')");
    const std::string every = "RenderContext:Clear(Root.Color(255, 255, 255, 255))\n"
                              "if rawget(_G, 'Drawn') and rawget(_G, 'Drawn') >= 3 then\n"
                              "  RenderContext:DrawText('x\\xE2\\x82\\xACx', Root.Rect(10, 10, 0, 0), "
                              "Root.Color(0, 0, 0, 255), Root.Color(0, 0, 0, 255))\n"
                              "  RenderContext:DrawText('xx', Root.Rect(10, 60, 0, 0), Root.Color(0, 0, 0, 255), "
                              "Root.Color(0, 0, 0, 255))\n"
                              "end";
    const Drawn drawn = RunAndCapture(Project(measure, every), "opengl-script-calls.png");
    const QenResult& result = drawn.result;
    ASSERT_TRUE(drawn.shown) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Warning]"), std::string::npos) << result.log;

    const int dpi = std::atoi(Logged(result.log, "Dpi").c_str());
    ASSERT_GT(dpi, 0) << result.log;
    auto oracle = [&](const char* text) {
        std::istringstream in(RunCommand("/usr/bin/python3 '" + SourcePath("tests/API/OpenGL/font_oracle.py")
            + "' dimensions '" + kDefaultFace + "' " + std::to_string(12 * dpi / 96) + " '" + text + "'"));
        double width = 0;
        in >> width;
        return width;
    };
    const double accented = oracle("x\xC3\xA9x");
    ASSERT_GT(accented, oracle("xx"));
    EXPECT_EQ(std::atof(Logged(result.log, "Accented").c_str()), accented) << result.log;
    EXPECT_EQ(std::atof(Logged(result.log, "Euro").c_str()), oracle("\xE2\x82\xAC")) << result.log;

    // The drawn "x€x" is as wide as its measure, wider than "xx" by about the euro sign's advance.
    ASSERT_GT(drawn.pixels.width, 0);
    auto inkColumns = [&](int top, int bottom) {
        int first = -1, last = -1;
        for (int x = 0; x < 240; ++x)
            for (int y = top; y < bottom; ++y)
                if (drawn.pixels.At(drawn.box.x + x, drawn.box.y + y)[0] < 128) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return first < 0 ? 0 : last - first + 1;
    };
    const int withEuro = inkColumns(8, 50);
    const int without = inkColumns(58, 100);
    EXPECT_GT(without, 0);
    EXPECT_NEAR(withEuro - without, oracle("\xE2\x82\xAC"), 3.0);
}

// CreateShader with type 2 and Enable with 99 ask OpenGL for what it refuses: they give their results and the script
// goes on; GetError answers no error and leaves the queue alone, so the next reporting call (Clear) logs the queued
// error as one Warning, and nothing else is logged.
TEST(OpenGLScriptCalls, AnUnguardedCallsErrorWaitsForTheNextReportingCall)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const std::string calls = "local shader = OpenGL.CreateShader(2)\nOpenGL.Enable(99)\n"
        + Say("'Shader ' .. math.type(shader) .. ' ' .. shader") + "\n" + Say("'Asked ' .. OpenGL.GetError()")
        + "\nOpenGL.Clear(1)\n" + Say("'Went on'");
    const Drawn drawn = RunAndCapture(Project(calls, ""), "opengl-script-calls-errors.png");
    const QenResult& result = drawn.result;
    ASSERT_TRUE(drawn.shown) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] Shader integer 0", "App [Info] Asked 0",
                      "Engine [Warning] OpenGL Previous Error #500: glClear(mask)", "App [Info] Went on" }),
        "")
        << result.log;
    EXPECT_EQ(Count(result.log, "[Warning]"), 1u) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("OpenGL Error #"), std::string::npos) << result.log;
    // The Warning makes the exit code 1; the run itself ended as the test asked.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
}
