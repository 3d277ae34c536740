// A packed project whose OpenGL canvas (cleared to its background each frame, at 20 frames a second) draws nothing
// for forty frames, leaves a mark on frames 41 to 80 and draws nothing again afterwards. A capture before the marks
// gives the background at the canvas's centre; one while the mark is drawn shows it there; one at frame 110 must show
// the first capture's centre again: every frame after a mark starts from a buffer cleared again. The marks: a filled
// rectangle, a clear of the window to green through the module that then sets the clear colour back to the
// background's, and a window grown to a new size (new buffers, no mark to see). Captures are
// "opengl-colour-clear-<case>-<when>.png" in the build tree.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

using namespace QENTest;

namespace {

struct MarkCase {
    const char* name;
    // What frames 41 to 80 do.
    const char* mark;
    // Whether the capture during those frames shows green at the centre.
    bool markShows;
};

const MarkCase kMarks[] = {
    { "rectangle", "RenderContext:DrawFilledRectangle(Root.Rect(120, 60, 80, 80), Root.Color(0, 200, 0, 255))", true },
    { "clear",
        "OpenGL.ClearColor(0, 200 / 255, 0, 1) OpenGL.Clear(1)\n"
        "local b = this.BackgroundColor\n"
        "OpenGL.ClearColor(b.Red / 255, b.Green / 255, b.Blue / 255, b.Alpha / 255)",
        true },
    { "grown", "if frame == 41 then GUI.Windows[1].Size = Root.Vector2(400, 260) end", false },
};

std::string MarkDraw(const MarkCase& mark)
{
    return std::string("if GUI.ActiveRenderer.CurrentPhase ~= 0 then return end\n"
                       "local frame = (rawget(_G, 'MarkFrame') or 0) + 1\n"
                       "rawset(_G, 'MarkFrame', frame)\n"
                       "if frame >= 41 and frame <= 80 then\n")
        + mark.mark
        + "\nend\n"
          "if frame == 2 then GUI.Windows[1].Caption = 'Blank' end\n"
          "if frame == 42 then GUI.Windows[1].Caption = 'Mark drawn' end\n"
          "if frame == 110 then GUI.Windows[1].Caption = 'Mark gone' end\n";
}

std::string MarkProject(const MarkCase& mark)
{
    const std::string start = "local waited = 0\n"
                              "while (rawget(_G, 'MarkFrame') or 0) < 110 and waited < 600 do\n"
                              "Root.Delay(Root.Time(0.05))\n"
                              "waited = waited + 1\n"
                              "end\n"
                              "Root.Delay(Root.Time(4))\n"
        + Say("'Hiding'") + "\nGUI.Windows[1]:Hide()";
    return "<Root Name=\"Marks\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Marks\"><Size X=\"320\" Y=\"200\"/><Children>"
           "<GUI.Canvas Name=\"Drawn\" Renderer=\"OpenGL\" FramerateMaximum=\"20\" FramerateMaximumInactive=\"20\">"
           "<Position X=\"0\" Y=\"0\"/><Size X=\"320\" Y=\"200\"/><Event_Draw Code=\""
        + XmlAttribute(MarkDraw(mark))
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

// The window's picture once its caption reads the title; false without one.
bool Capture(const std::string& title, const std::string& picture, Pixels& pixels)
{
    const std::string id = WaitForWindow(title, 60);
    if (id.empty())
        return false;
    std::filesystem::remove(picture);
    RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");
    return ReadPicture(picture, pixels) && pixels.width >= 320 && pixels.height >= 200;
}

bool SameColour(const unsigned char* a, const unsigned char* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

std::string Describe(const unsigned char* pixel)
{
    return std::to_string(int(pixel[0])) + "," + std::to_string(int(pixel[1])) + "," + std::to_string(int(pixel[2]));
}

} // namespace

TEST(OpenGLColourClear, EveryFrameAfterAMarkShowsTheBackgroundAgain)
{
    for (const MarkCase& mark : kMarks) {
        SCOPED_TRACE(mark.name);
        QenRunOptions options = GuiRunOptions();
        options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
        options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
        options.files["project.xml"] = MarkProject(mark);
        options.timeoutSeconds = 80;
        std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

        const std::string prefix = std::string(QENTest::ProgramFolder()) + "/opengl-colour-clear-" + mark.name;
        Pixels before;
        const bool blank = Capture("Blank", prefix + "-before.png", before);
        Pixels during;
        const bool drawn = Capture("Mark drawn", prefix + "-during.png", during);
        Pixels after;
        const bool gone = Capture("Mark gone", prefix + "-after.png", after);

        ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
        QenResult result = run.get();
        EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
        EXPECT_NE(result.log.find("App [Info] Hiding"), std::string::npos) << result.log;
        for (const char* level : { "[Error]", "[Fatal]" })
            EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

        ASSERT_TRUE(blank) << prefix << "-before.png";
        const unsigned char* background = before.At(160, 100);
        ASSERT_FALSE(background[0] == 0 && background[1] == 200 && background[2] == 0) << prefix << "-before.png";
        ASSERT_TRUE(drawn) << prefix << "-during.png";
        if (mark.markShows) {
            const unsigned char* centre = during.At(160, 100);
            EXPECT_TRUE(centre[0] == 0 && centre[1] == 200 && centre[2] == 0)
                << "while marked the centre is " << Describe(centre) << " in " << prefix << "-during.png";
        }
        ASSERT_TRUE(gone) << prefix << "-after.png";
        const unsigned char* centre = after.At(160, 100);
        EXPECT_TRUE(SameColour(centre, background))
            << "after the marks the centre is " << Describe(centre) << ", before them " << Describe(background)
            << " in " << prefix << "-after.png";
    }
}
