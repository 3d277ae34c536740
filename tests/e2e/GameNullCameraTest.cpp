// A scene whose script takes its default camera away is drawn on without one: the player says so once, not on every
// frame, and once more only after the scene has had a camera again.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace QENTest;

namespace {

// Sixty drawn frames without a camera, thirty with one, sixty more without.
const char* const kOpened
    = R"LUA(local function say(t) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, t)) end
local scene = this
local function frames(count)
  for i = 1, count do Root.Delay(Root.Time(0)) end
end
scene.DefaultCamera = null
say('no camera')
frames(60)
scene.DefaultCamera = Game.Camera()
say('camera back')
frames(30)
scene.DefaultCamera = null
say('no camera again')
frames(60)
say('done')
Root.Quit())LUA";

// The scene opens with a default camera, and its Opened script takes that away, gives a new one
// and quits, so the run needs no input from outside.
std::string Project()
{
    return "<Root Name=\"Cameras\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
           "<Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" Caption=\"Cameras\"><Size X=\"360\" "
           "Y=\"280\"/><Children><GUI.Container Name=\"Row\"><Size X=\"320\" Y=\"240\"/><Children><GUI.Canvas "
           "Name=\"Screen\"><Position X=\"0\" Y=\"0\"/><Size X=\"320\" Y=\"240\"/></GUI.Canvas></Children>"
           "</GUI.Container></Children></GUI.Window></Object></GUI.WindowResource><Game.SceneResource "
           "Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object><Game.Scene "
           "Name=\"Level\"><Event_Opened Code=\""
        + XmlAttribute(kOpened)
        + "\"/><DefaultCamera Clearing=\"Color\"/><Children><Game.Label Name=\"Title\" Text=\"Hello\"/>"
          "</Children></Game.Scene></Object></Game.SceneResource></Resources><Plugins Plugin=\"Root\"><Config>"
          "<Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"GUI\"><Config>"
          "<GUI.Config StartingWindow=\"Main\"/></Config></Plugins><Plugins Plugin=\"OpenGL\"/><Plugins "
          "Plugin=\"Game\"><Config><Game.Config><Canvases ControlName=\"Screen\"><Scenes Scenes=\"Level\"/>"
          "</Canvases></Game.Config></Config></Plugins></Root>";
}

} // namespace

TEST(GameNullCamera, AScriptsNullDefaultCameraIsReportedOnceUntilTheSceneHasOneAgain)
{
    // An unset and an empty DISPLAY both skip the test. No pointer tools are needed, as nothing is
    // clicked.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs the test display";
    // Each Error opens a box; OK lets the scene go on.
    const std::filesystem::path answers
        = std::filesystem::temp_directory_path() / ("qen-camera-answers-" + std::to_string(::getpid()));
    {
        // Two boxes are expected, but an error on every frame would open about 120 (60 + 60 frames
        // without a camera). With 200 answers even that run reaches its end and fails on the
        // counts below instead of waiting at a box. The enclosing block closes the file, and so
        // writes it out, before the player starts.
        std::ofstream file(answers);
        for (int i = 0; i < 200; ++i)
            file << "ok\n";
    }
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.environment["QEN_DIALOG_ANSWERS"] = answers.string();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.timeoutSeconds = 120;
    const QenResult result = RunQen(options);
    // The player may read its answers at any time during the run, so the file goes only after
    // RunQen has returned.
    std::filesystem::remove(answers);
    const std::string& log = result.log;
    const std::string error = "Engine [Error] A scene without a default camera has no shadow range.";
    // The order ties each error to its own stretch: one between "no camera" and "camera back", the
    // other after "no camera again". An empty string means that no line was missing.
    EXPECT_EQ(MissingInOrder(log,
                  { "App [Info] no camera", error, "App [Info] camera back", "App [Info] no camera again", error,
                      "App [Info] done", "Engine [Info] Quitting application." }),
        "")
        << log << result.err;
    // The order alone would also hold with an error on every frame; exactly two show that the 60
    // frames of a stretch share one report.
    EXPECT_EQ(Count(log, error), 2u) << log;
    // With the same count for all errors, the two above are the only ones in the run.
    EXPECT_EQ(Count(log, "[Error]"), 2u) << log;
}
