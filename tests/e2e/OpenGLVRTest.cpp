// A packed project whose OpenGL canvas has VREnabled, alone or after a plain canvas, run by the real player under the
// test display: with the test OpenXR runtime named by XR_RUNTIME_JSON the session runs and the runtime's record shows
// frames ended with one projection layer of two views; a runtime that refuses the context is reported once; without a
// runtime the canvas draws normally and the player exits cleanly.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace QENTest;

namespace {

bool HaveVRDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// A window of one or two canvases, each drawn in green; the VR-enabled one counts its draws in its tooltip. With a
// plain canvas first it is the one that makes the shared context.
std::string VRProject(bool plainFirst)
{
    const std::string start = "Root.Delay(Root.Time(3))\n"
        + Say("'Draws ' .. GUI.Windows[1].Children[" + std::string(plainFirst ? "2" : "1") + "].TooltipText")
        + "\nGUI.Windows[1]:Hide()";
    const std::string draw = "this.TooltipText = tostring((tonumber(this.TooltipText) or 0) + 1) "
                             "OpenGL.ClearColor(0, 1, 0, 1) OpenGL.Clear(1)";
    auto canvas = [&](const char* name, bool vr, int x) {
        return std::string("<GUI.Canvas Name=\"") + name + "\" Renderer=\"OpenGL\" VREnabled=\""
            + (vr ? "true" : "false") + "\" FramerateMaximum=\"30\" FramerateMaximumInactive=\"30\"><Position X=\""
            + std::to_string(x) + "\" Y=\"0\"/><Size X=\"160\" Y=\"240\"/><Event_Draw Code=\"" + XmlAttribute(draw)
            + "\"/></GUI.Canvas>";
    };
    const std::string canvases
        = plainFirst ? canvas("Flat", false, 0) + canvas("Scene", true, 160) : canvas("Scene", true, 0);
    return "<Root Name=\"Headset\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Headset\"><Size X=\"320\" Y=\"240\"/><Children>"
        + canvases
        + "</Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

QenRunOptions VROptions(bool plainFirst = false)
{
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = VRProject(plainFirst);
    options.timeoutSeconds = 60;
    return options;
}

int LoggedDraws(const std::string& log)
{
    const std::string key = "App [Info] Draws ";
    const size_t at = log.find(key);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + key.size());
}

void ExpectCleanRun(const QenResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

} // namespace

// Whichever canvas comes first, the session renders into the shared context: the VR canvas alone, or after a plain
// canvas that made the context.
TEST(OpenGLVR, TheTestRuntimeReceivesFramesOfTwoViewsFromAVREnabledCanvas)
{
    if (!HaveVRDisplay())
        GTEST_SKIP() << "needs the test display";
    for (const bool plainFirst : { false, true }) {
        SCOPED_TRACE(plainFirst ? "after a plain canvas" : "alone");
        const std::string record = std::string(QENTest::ProgramFolder()) + "/openxr-record.txt";
        std::filesystem::remove(record);
        QenRunOptions options = VROptions(plainFirst);
        options.environment["XR_RUNTIME_JSON"] = QENTest::ProgramFolder() + "/fake-openxr-runtime.json";
        options.environment["FAKE_XR_RECORD"] = record;
        const QenResult result = RunQen(options);
        ExpectCleanRun(result);

        const std::string text = ReadFileBytes(record);
        ASSERT_FALSE(text.empty()) << "the runtime recorded nothing\n" << result.log << result.err;
        EXPECT_NE(text.find("sessions 1\nbegun 1\n"), std::string::npos) << text;
        // The context the canvases share is a GLX one: the session takes it through the OpenGL extension's Xlib
        // binding, with the context current.
        EXPECT_NE(text.find("binding xlib current\n"), std::string::npos) << text;
        EXPECT_NE(text.find("extension XR_EXT_hand_tracking\nextension XR_KHR_opengl_enable\n"), std::string::npos)
            << text;
        std::istringstream lines(text);
        std::string line;
        int frames = 0;
        while (std::getline(lines, line)) {
            if (line.rfind("frame ", 0) != 0)
                continue;
            ++frames;
            EXPECT_EQ(line, "frame layers 1 views 2");
        }
        EXPECT_GE(frames, 10) << text;
        // Each VR frame draws both eyes and then the window's own pass.
        EXPECT_GE(LoggedDraws(result.log), 3 * frames) << result.log;
    }
}

// A runtime that cannot render into the shared context: the player says so once, at Warning (exit code 1), and the
// canvas goes on drawing without the headset.
TEST(OpenGLVR, ARuntimeRefusingTheContextIsReportedOnceAndTheCanvasDrawsOn)
{
    if (!HaveVRDisplay())
        GTEST_SKIP() << "needs the test display";
    const std::string record = std::string(QENTest::ProgramFolder()) + "/openxr-record-refused.txt";
    std::filesystem::remove(record);
    QenRunOptions options = VROptions(true);
    options.environment["XR_RUNTIME_JSON"] = QENTest::ProgramFolder() + "/fake-openxr-runtime.json";
    options.environment["FAKE_XR_RECORD"] = record;
    options.environment["FAKE_XR_BINDINGS"] = "egl";
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    const std::string warning
        = "[Warning] VR is off: the OpenXR runtime does not render into an OpenGL context made through GLX.";
    const size_t at = result.log.find(warning);
    ASSERT_NE(at, std::string::npos) << result.log;
    EXPECT_EQ(result.log.find(warning, at + 1), std::string::npos) << "reported once\n" << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_GE(LoggedDraws(result.log), 10) << result.log;
    EXPECT_EQ(ReadFileBytes(record).find("frame "), std::string::npos) << "no frame reached the runtime";
}

TEST(OpenGLVR, WithoutARuntimeTheCanvasDrawsNormallyAndThePlayerExitsCleanly)
{
    if (!HaveVRDisplay())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = VROptions();
    options.environment["XR_RUNTIME_JSON"] = "";
    const QenResult result = RunQen(options);
    ExpectCleanRun(result);
    EXPECT_GE(LoggedDraws(result.log), 10) << result.log;
}
