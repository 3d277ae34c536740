// Game scenes through the real player: a script builds two scenes whose objects move by velocity; the frame tick
// runs each scene's tick, so the scene left frozen (as new scenes are) stands still while the unfrozen one, shown in
// no view but set to always process, moves. A shown window keeps the run going across the script's delay (whose
// locals must be values, so the script defines no local functions).
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace QENTest;

namespace {

// Wraps a Lua script and ready-made resource XML into a project whose Start function is the
// script. Only the code is escaped here; the resources go in as they stand, so a caller must
// already have escaped the scripts inside them. The later tests that need a game canvas build
// their project themselves, because this window holds none.
std::string ScenesProject(const std::string& code, const std::string& resources = "")
{
    // The resource name Main is what StartingWindow in the GUI config below refers to, so the two
    // must change together.
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
          "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Scenes\"><Size X=\"200\" Y=\"100\"/>"
          "</GUI.Window></Object></GUI.WindowResource>";
    // The script lands inside a double-quoted attribute. Unescaped quotes would end it early, and
    // an XML parser turns bare line breaks in an attribute into spaces, which would run the
    // script's lines together.
    return "<Root Name=\"Scenes\"><Resources>" + window + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"Game\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

// The first log entry comes before the delay, so both positions must still be zero there. The
// runner is then compared with its own time, not with the length of the delay: at a runner time of
// 0.5 its Y must be 2 * 0.5 = 1.0 within 0.001, and at 0.52 it must be 1.04, so the frame rate
// does not matter. X must stay exactly 0, as the velocity has no part along it.
const char* const kScript = R"(
local frozen = Game.Scene()
local moving = Game.Scene()
moving.Frozen = false
moving.AlwaysProcess = true
local still = Game.Object()
still.Velocity = Root.Vector3(1, 0, 0)
frozen:_Add_Children(still)
local runner = Game.Object()
runner.Velocity = Root.Vector3(0, 2, 0)
moving:_Add_Children(runner)
)"
                            R"(
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'built ' .. string.format('%.2f %.2f', still.Position.X, runner.Position.Y)))
Root.Delay(Root.Time(0.5))
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'frozen ' .. string.format('%.2f', still.Position.X) .. ' time ' .. frozen.Time))
local moved = runner.Position.Y > 0 and runner.Position.X == 0 and math.abs(runner.Position.Y - 2 * runner.Time) < 0.001
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'moving ' .. tostring(moved) .. ' ' .. tostring(moving.Time > 0 and runner.Time > 0)))
Root.Quit()
)";

} // namespace

TEST(GameScenes, TheFrameTickMovesTheUnfrozenSceneOnly)
{
    // An empty DISPLAY counts as no display, just like an unset one. The skip also returns from
    // the test, so no player is started.
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ScenesProject(kScript);
    QenResult result = RunQen(options);
    // An exit code of -1 ends the test at once with the error output. With other codes the checks
    // below still run, so a failure shows the log as well.
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    // Each search starts where the previous line was found, so the three lines must appear in this
    // order: built before the delay, then the still object, then the moving one. Starting at the
    // match and not behind it is enough because the three texts differ.
    size_t from = 0;
    for (const char* line :
        { "App [Info] built 0.00 0.00", "App [Info] frozen 0.00 time 0.0", "App [Info] moving true true" }) {
        const size_t found = result.log.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << result.log;
        from = found;
    }
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// An object stored in the project, with a Ticked handler, runs that handler on each tick of the scene a script puts
// it in; the handler sees the object as "this".
TEST(GameScenes, AStoredObjectsTickedHandlerRunsInAScriptMadeScene)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    // The handler runs before this tick's move: the position trails the object's time by one tick interval.
    const std::string ticked = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'ticked ' .. "
                               "this.Name .. ' ' .. tostring(math.abs(this.Position.Y - 2 * (this.Time - "
                               "Root.SystemInfo.TickInterval)) < 0.001)))";
    // The interval of 0 asks for Ticked without the wait that a longer interval brings, so the
    // handler can check the position tick by tick. With a velocity of 2 and, say, a tick interval
    // of 0.01, a handler run at time 0.05 expects Y = 2 * (0.05 - 0.01) = 0.08. The handler is
    // escaped here because ScenesProject inserts this text unchanged.
    const std::string walker = "<Root.ObjectResource Name=\"Walker\" Type=\"Game.Object\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><Game.Object Name=\"Walker\" TickCallInterval=\"0\">"
                               "<Velocity X=\"0\" Y=\"2\" Z=\"0\"/><Event_Ticked Code=\""
        + XmlAttribute(ticked) + "\"/></Game.Object></Object></Root.ObjectResource>";
    // The script reaches the stored object through the resource's name, Walker. Adding it to the
    // scene comes before the delay, since the ticks that move it happen while the script waits.
    const std::string script = "local moving = Game.Scene()\nmoving.Frozen = false\nmoving.AlwaysProcess = true\n"
                               "moving:_Add_Children(Walker)\nRoot.Delay(Root.Time(0.5))\n"
                               "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'walked ' .. "
                               "tostring(Walker.Position.Y > 0)))\nRoot.Quit()";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ScenesProject(script, walker);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    // The first match is kept so that the next search can start one character later and find a
    // second entry: one tick alone does not pass. The walked line is also searched from here, so
    // it must follow the first tick. A single false anywhere in the log fails the test, even among
    // many true ones.
    const size_t first = result.log.find("App [Info] ticked Walker true");
    ASSERT_NE(first, std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] ticked Walker true", first + 1), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("ticked Walker false"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] walked true", first), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// A scene resource whose stored object is of another class (here key bindings) cannot start: its start is one Error
// naming the resource (shown once in a box, answered with OK), and the game goes on: the other scene of the canvas
// opens and the project's start function runs to its end.
TEST(GameScenes, ASceneResourceThatHoldsNoSceneIsAnErrorAndTheStartGoesOn)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    // The handler logs the scene's own name, so the log shows which scene has opened.
    const std::string opened = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'opened ' .. "
                               "this.Name))";
    // Broken declares and stores key bindings, while Good stores a real scene with a camera. The
    // stored object is called Odd, unlike its resource, so the expected message can only match if
    // it names the resource. The canvas is called Game because the Game config below finds it by
    // that name.
    const std::string resources
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Scenes\"><Size X=\"200\" Y=\"150\"/><Children><GUI.Canvas "
          "Name=\"Game\"><Position X=\"0\" Y=\"0\"/><Size X=\"200\" Y=\"150\"/></GUI.Canvas></Children>"
          "</GUI.Window></Object></GUI.WindowResource>"
          "<Game.SceneResource Name=\"Broken\" Type=\"Game.KeybindsData\" AutoLoad=\"true\"><Formats>"
          "<Root.RFInternal/></Formats><Object><Game.KeybindsData Name=\"Odd\"/></Object></Game.SceneResource>"
          "<Game.SceneResource Name=\"Good\" Type=\"Game.Scene\" AutoLoad=\"true\"><Formats><Root.RFInternal/>"
          "</Formats><Object><Game.Scene Name=\"Good\"><Event_Opened Code=\""
        + XmlAttribute(opened) + "\"/><DefaultCamera/></Game.Scene></Object></Game.SceneResource>";
    // The delay leaves the canvas time to open its scenes before this line is logged; the ordered
    // check below needs the Good scene's entry ahead of it.
    const std::string start = "Root.Delay(Root.Time(0.5))\n"
                              "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'started'))\n"
                              "Root.Quit()\n";
    // Broken is listed before Good on the same canvas, so Good opening shows that the failed start
    // did not end the handling of the list.
    const std::string project = "<Root Name=\"Scenes\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases ControlName=\"Game\">"
          "<Scenes Scenes=\"Broken\"/><Scenes Scenes=\"Good\"/></Canvases></Game.Config></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
    // This must be a writable array and not a pointer to a literal, because mkdtemp replaces the X
    // characters in place with the name of the folder it creates.
    char pattern[] = "/tmp/qen-e2e-scene-not-a-scene-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path folder(pattern);
    // The temporary stream is closed at the end of this statement, so the answers are fully
    // written before the player starts. There are three although one box is expected.
    std::ofstream(folder / "answers.txt") << "ok\nok\nok\n";
    QenRunOptions options = GuiRunOptions();
    // Mesa renders in software with this set, so the OpenGL plug-in needs no graphics hardware.
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["QEN_DIALOG_ANSWERS"] = (folder / "answers.txt").string();
    options.environment["QEN_DIALOG_RECORD"] = (folder / "record.txt").string();
    options.files["project.xml"] = project;
    QenResult result = RunQen(options);
    // The record has to be read before its folder is removed, and the removal comes before the
    // first assertion on the result so that a failed run leaves no folder behind.
    const std::string shown = ReadFileBytes(folder / "record.txt");
    std::filesystem::remove_all(folder);
    ASSERT_NE(result.exitCode, -1) << result.err;
    // The Error is the run's failure; nothing stopped it.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    const std::string error = "Engine [Error] Scene resource 'Broken' holds no scene: it is not started.\n";
    // The result is compared with an empty text, meaning that no listed line was missing. The line
    // breaks at the ends of the entries make them match up to the end of the log line.
    EXPECT_EQ(
        MissingInOrder(result.log,
            { error, "App [Info] opened Good\n", "App [Info] started\n", "Engine [Info] Quitting application.\n" }),
        "")
        << result.log;
    // The ordered check above would also pass if the message were logged twice, so the errors are
    // counted. Starting again at the match plus one keeps a match from being counted twice.
    size_t errors = 0;
    for (size_t at = result.log.find("[Error]"); at != std::string::npos; at = result.log.find("[Error]", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << result.log;
    EXPECT_NE(shown.find("text=Scene resource 'Broken' holds no scene: it is not started."), std::string::npos)
        << shown;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    // Reports of the compiler's sanitizers go to the error output and carry this word, so they are
    // looked for there and not in the log.
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// A scene resource written without a default camera, shown in a game canvas with a light and without one: the reader
// gives the scene a new camera, so its draws run frame after frame with no Error and no box, and its shadow pass has
// the camera's range.
TEST(GameScenes, ASceneStoredWithoutADefaultCameraDrawsWithANewOne)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    // The entry first tells whether the scene has a camera and then gives its far range. The range
    // is a float, so Lua writes it as 8192.0, the text expected below.
    const std::string opened = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'camera ' .. "
                               "tostring(this.DefaultCamera ~= Root.null) .. ' ' .. this.DefaultCamera.RangeFar))";
    // The children text is placed inside the scene element as it is. The second case adds a light
    // with a shadow map, so that the shadow pass runs with the new camera too.
    const struct {
        const char* name;
        std::string children;
    } cases[] = {
        { "without lights", "" },
        { "with a shadow-mapped light",
            "<Children><Game.Light Name=\"Sun\" Style=\"Spot\" Shadowing=\"ShadowMap\" SpotOuterAngle=\"0.5\"/>"
            "</Children>" },
    };
    // Each case starts its own player with its own folder, so a box recorded in one cannot show up
    // in the other. A failed assertion leaves the whole test, not just the current case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike the Good scene of the previous test, this one has no DefaultCamera element; that
        // absence is the input under test.
        const std::string resources
            = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
              "<GUI.Window Name=\"Main\" Caption=\"Scenes\"><Size X=\"200\" Y=\"150\"/><Children><GUI.Canvas "
              "Name=\"Game\"><Position X=\"0\" Y=\"0\"/><Size X=\"200\" Y=\"150\"/></GUI.Canvas></Children>"
              "</GUI.Window></Object></GUI.WindowResource>"
              "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\" AutoLoad=\"true\"><Formats><Root.RFInternal/>"
              "</Formats><Object><Game.Scene Name=\"Level\" Frozen=\"false\"><Event_Opened Code=\""
            + XmlAttribute(opened) + "\"/>" + c.children + "</Game.Scene></Object></Game.SceneResource>";
        // The script waits a second before it logs, which gives the canvas time to draw many
        // frames, not just the first.
        const std::string start = "Root.Delay(Root.Time(1))\n"
                                  "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'drawn'))\n"
                                  "Root.Quit()\n";
        const std::string project = "<Root Name=\"Scenes\"><Resources>" + resources
            + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
              "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
              "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases "
              "ControlName=\"Game\"><Scenes Scenes=\"Level\"/></Canvases></Game.Config></Config></Plugins>"
              "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
            + XmlAttribute(start) + "\"/></Children></API></Root>";
        char pattern[] = "/tmp/qen-e2e-scene-camera-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        const std::filesystem::path folder(pattern);
        QenRunOptions options = GuiRunOptions();
        options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
        // Only the record is set and no answers, since no box is expected in this test.
        options.environment["QEN_DIALOG_RECORD"] = (folder / "record.txt").string();
        options.files["project.xml"] = project;
        QenResult result = RunQen(options);
        const std::string shown = ReadFileBytes(folder / "record.txt");
        std::filesystem::remove_all(folder);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
        EXPECT_EQ(
            MissingInOrder(result.log,
                { "App [Info] camera true 8192.0\n", "App [Info] drawn\n", "Engine [Info] Quitting application.\n" }),
            "")
            << result.log;
        // The message is searched for without a level, so it fails the test even if it is logged
        // as something milder than an Error.
        EXPECT_EQ(result.log.find("A scene without a default camera"), std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
        // An empty record means that no box was shown during the run.
        EXPECT_TRUE(shown.empty()) << shown;
    }
}
