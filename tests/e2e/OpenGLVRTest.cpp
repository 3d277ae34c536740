// A packed project whose OpenGL canvas has VREnabled, run by the real player under the test display: with the test
// OpenXR runtime named by XR_RUNTIME_JSON the session runs and the runtime's record shows frames ended with one
// projection layer of two views; without a runtime the canvas draws normally and the player exits cleanly.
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

std::string VRProject()
{
    const std::string start = "Root.Delay(Root.Time(3))\n" + Say("'Draws ' .. GUI.Windows[1].Children[1].TooltipText")
        + "\nGUI.Windows[1]:Hide()";
    const std::string draw = "this.TooltipText = tostring((tonumber(this.TooltipText) or 0) + 1) "
                             "OpenGL.ClearColor(0, 1, 0, 1) OpenGL.Clear(1)";
    return "<Root Name=\"Headset\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Headset\"><Size X=\"320\" Y=\"240\"/><Children>"
           "<GUI.Canvas Name=\"Scene\" Renderer=\"OpenGL\" VREnabled=\"true\" FramerateMaximum=\"30\" "
           "FramerateMaximumInactive=\"30\"><Size X=\"320\" Y=\"240\"/><Event_Draw Code=\""
        + XmlAttribute(draw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

QenRunOptions VROptions()
{
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QEN_E2E_OUTPUT_DIR) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = VRProject();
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

TEST(OpenGLVR, TheTestRuntimeReceivesFramesOfTwoViewsFromAVREnabledCanvas)
{
    if (!HaveVRDisplay())
        GTEST_SKIP() << "needs the test display";
    const std::string record = std::string(QEN_E2E_OUTPUT_DIR) + "/openxr-record.txt";
    std::filesystem::remove(record);
    QenRunOptions options = VROptions();
    options.environment["XR_RUNTIME_JSON"] = FAKE_XR_MANIFEST;
    options.environment["FAKE_XR_RECORD"] = record;
    const QenResult result = RunQen(options);
    ExpectCleanRun(result);

    const std::string text = ReadFileBytes(record);
    ASSERT_FALSE(text.empty()) << "the runtime recorded nothing\n" << result.log << result.err;
    EXPECT_NE(text.find("sessions 1\nbegun 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("extension XR_KHR_opengl_enable\nextension XR_MNDX_egl_enable\n"), std::string::npos) << text;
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
