// Game canvases through the real player: the Game configuration names a canvas of a window resource and a scene
// resource with a camera and a label; the plug-in start binds the canvas, the scene resource places its scene there
// and the draw hook draws its view, whose clear colour a screen capture finds on the canvas. A hologram that the
// scene's script adds shows its packed picture, tinted, where the camera projects it. A project without scenes shows
// the loading bar where the draw hook puts it for the progress its script sets. A key pressed on the game's window
// drives the key binding of a listed keybinds resource.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

constexpr int kWidth = 320, kHeight = 240;

std::string Window(const std::string& caption)
{
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\""
        + caption + "\"><Size X=\"" + std::to_string(kWidth + 40) + "\" Y=\"" + std::to_string(kHeight + 40)
        + "\"/><Children><GUI.Container Name=\"Row\"><Size X=\"" + std::to_string(kWidth) + "\" Y=\""
        + std::to_string(kHeight) + "\"/><Children><GUI.Canvas Name=\"Game\"><Position X=\"0\" Y=\"0\"/><Size X=\""
        + std::to_string(kWidth) + "\" Y=\"" + std::to_string(kHeight)
        + "\"/></GUI.Canvas></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
}

// The scene clears its view to (51, 102, 204); its label and camera report their Created events, and its Opened
// script runs after it says so.
std::string SceneResource(const std::string& opened = "")
{
    const std::string created = Say("'created ' .. this.Name");
    return "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
           "<Game.Scene Name=\"Level\"><Event_Opened Code=\""
        + XmlAttribute(Say("'opened ' .. this.Name") + "\n" + opened)
        + "\"/><DefaultCamera Clearing=\"Color\"><BackgroundColor Red=\"0.2\" Green=\"0.4\" Blue=\"0.8\" "
          "Alpha=\"1\"/></DefaultCamera><Children><Game.Camera Name=\"Eye\"><Event_Created Code=\""
        + XmlAttribute(created) + "\"/></Game.Camera><Game.Label Name=\"Title\" Text=\"Hello\"><Event_Created Code=\""
        + XmlAttribute(created) + "\"/></Game.Label></Children></Game.Scene></Object></Game.SceneResource>";
}

std::string Project(const std::string& resources, const std::string& gameConfig, const std::string& start)
{
    return "<Root Name=\"Canvases\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config>"
        + gameConfig
        + "</Config></Plugins><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script "
          "Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

// The start script waits for a few frames, renames the window so that the test takes its picture, then quits.
std::string ShowThenQuit(const std::string& before)
{
    return before + "Root.Delay(Root.Time(2))\nGUI.Windows[1].Caption = 'Drawn'\nRoot.Delay(Root.Time(4))\n"
        + Say("'Quitting'") + "\nRoot.Quit()\n";
}

struct Capture {
    QenResult result;
    Pixels pixels;
    WindowBox box;
    bool ok = false;
};

// Runs the project, captures the screen once the window is renamed and reads the picture back. Extra files are
// packed as the resources the split arguments name.
Capture RunAndCapture(const std::string& project, const char* picture,
    const std::map<std::string, std::string>& files = {}, const std::vector<std::string>& split = {})
{
    Capture capture;
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QEN_E2E_OUTPUT_DIR) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = project;
    for (const auto& [name, bytes] : files)
        options.files[name] = bytes;
    options.packArguments = split;
    options.timeoutSeconds = 90;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Drawn", 60);
    if (!id.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        capture.box = WindowGeometry(id);
        const std::string path = std::string(QEN_E2E_OUTPUT_DIR) + "/" + picture;
        std::filesystem::remove(path);
        RunCommand("timeout 20 import -window root '" + path + "'");
        capture.ok = ReadPicture(path, capture.pixels);
    }
    const bool ended = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    capture.result = run.get();
    capture.ok = capture.ok && ended;
    return capture;
}

// The canvas sits at the window's client origin, inside the row container.
std::string ColourAt(const Capture& capture, int x, int y)
{
    const unsigned char* p = capture.pixels.At(capture.box.x + x, capture.box.y + y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

} // namespace

TEST(GameCanvases, TheConfiguredSceneIsPlacedOnItsCanvasAndItsViewDraws)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const std::string config = "<Game.Config><Canvases ControlName=\"Game\"><Scenes Scenes=\"Level\"/></Canvases>"
                               "</Game.Config>";
    const std::string start = ShowThenQuit("");
    Capture capture = RunAndCapture(Project(Window("Scene") + SceneResource(), config, start), "game-canvas-scene.png");
    const QenResult& result = capture.result;
    ASSERT_TRUE(capture.ok) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    size_t from = 0;
    for (const char* line : { "App [Info] opened Level", "App [Info] created Eye", "App [Info] created Title",
             "App [Info] Quitting" }) {
        const size_t found = result.log.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << result.log;
        from = found;
    }
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    // The view fills the canvas with its camera's clear colour.
    for (const auto& [x, y] : { std::pair { 10, 10 }, std::pair { kWidth / 2, kHeight / 2 },
             std::pair { kWidth - 10, kHeight - 10 } })
        EXPECT_EQ(ColourAt(capture, x, y), "51,102,204") << x << "," << y;
}

TEST(GameCanvases, AHologramAScriptAddsShowsItsPackedPictureWhereTheCameraProjectsIt)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const std::string config = "<Game.Config><Canvases ControlName=\"Game\"><Scenes Scenes=\"Level\"/></Canvases>"
                               "</Game.Config>";
    // 100 units ahead of the camera, which looks along +X; a hologram lies in the ground plane, so a quarter turn
    // about -Y stands it up facing the camera. The camera shows one unit a pixel: 60 pixels square about the centre.
    const std::string opened = "local badge = Game.Hologram()\n"
                               "badge.Name = 'Badge'\n"
                               "badge.Image = Badge\n"
                               "badge.Position = Root.Vector3(100, 0, 0)\n"
                               "badge.Orientation = Root.Vector4(0, -math.sqrt(0.5), 0, math.sqrt(0.5))\n"
                               "badge.Scale = Root.Vector3(60, 60, 60)\n"
                               "badge.TintColor = Root.ColorHDR(1, 0.5, 1, 1)\n"
                               "badge.Parameters.Drawing = 25\n"
                               "this:_Add_Children(badge)\n"
        + Say("'badge ' .. badge.Image.Name .. ' ' .. badge.Parameters:GetHologram().Name") + "\n";
    const std::string start = ShowThenQuit("");
    const std::string image = "<Root.Image Name=\"Badge\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>";
    const std::string png = RgbPng(16, 16, [](int, int) { return 0xE6283Cu; });
    Capture capture = RunAndCapture(Project(Window("Hologram") + SceneResource(opened) + image, config, start),
        "game-canvas-hologram.png", { { "badge.png", png } }, { "--split", "Badge=badge.png" });
    const QenResult& result = capture.result;
    ASSERT_TRUE(capture.ok) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] badge Badge _InstantHologram_9PlaneFlat"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    // The picture (230, 40, 60) times the tint, on the view's clear colour around it.
    struct Spot {
        int x, y;
        const char* colour;
    };
    const Spot spots[] = {
        { kWidth / 2, kHeight / 2, "230,20,60" },
        { kWidth / 2 - 25, kHeight / 2 - 25, "230,20,60" },
        { kWidth / 2 + 25, kHeight / 2 + 25, "230,20,60" },
        { kWidth / 2 + 40, kHeight / 2, "51,102,204" },
        { kWidth / 2, kHeight / 2 - 40, "51,102,204" },
        { 10, 10, "51,102,204" },
    };
    for (const Spot& spot : spots)
        EXPECT_EQ(ColourAt(capture, spot.x, spot.y), spot.colour) << spot.x << "," << spot.y;
}

TEST(GameCanvases, AProjectWithoutScenesShowsTheLoadingBarForItsProgress)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const std::string config = "<Game.Config><Canvases ControlName=\"Game\"/></Game.Config>";
    const std::string start = ShowThenQuit("Root.SystemInfo.LoadingProgress = 0.5\n");
    Capture capture = RunAndCapture(Project(Window("Loading"), config, start), "game-canvas-loading.png");
    const QenResult& result = capture.result;
    ASSERT_TRUE(capture.ok) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    // The white bar spans x 112..208 and y 114..126; at half progress its black fill, inset by 1.2 pixels, ends at
    // 158.8.
    struct Spot {
        int x, y;
        const char* colour;
        const char* what;
    };
    const Spot spots[] = {
        { 20, 20, "0,0,0", "background" },
        { 160, 60, "0,0,0", "above the bar" },
        { 130, 120, "0,0,0", "filled half" },
        { 190, 120, "255,255,255", "rest of the bar" },
        { 205, 118, "255,255,255", "right end of the bar" },
        { 160, 200, "0,0,0", "below the bar" },
    };
    for (const Spot& spot : spots)
        EXPECT_EQ(ColourAt(capture, spot.x, spot.y), spot.colour) << spot.what;
}

// A keybinds resource the configuration lists: a real key press on the focused game window raises its binding's
// Pressed and, once let go, Released, whose handler renames the window so that the start script ends the run.
TEST(GameCanvases, AKeyPressedOnTheGameWindowDrivesTheListedKeyBinding)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const std::string keybinds
        = "<Game.Keybinds Name=\"Controls\" Type=\"Game.KeybindsData\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.KeybindsData Name=\"Controls\"><Keybinds Name=\"Jump\"><Inputs KeyboardKey=\"Space\"/>"
          "<Event_Pressed Code=\""
        + XmlAttribute(Say("'jump pressed ' .. Value .. ' ' .. Delta .. ' ' .. Device .. ' ' .. Input.KeyboardKey"))
        + "\"/><Event_Released Code=\""
        + XmlAttribute(Say("'jump released ' .. Value .. ' ' .. Delta") + "\nGUI.Windows[1].Caption = 'Released'")
        + "\"/></Keybinds></Game.KeybindsData></Object></Game.Keybinds>";
    const std::string config = "<Game.Config><Canvases ControlName=\"Game\"/><Keybinds Keybinds=\"Controls\"/>"
                               "</Game.Config>";
    const std::string start = "Root.Delay(Root.Time(2))\nGUI.Windows[1].Caption = 'Keys'\n"
                              "while GUI.Windows[1].Caption ~= 'Released' do\nRoot.Delay(Root.Time(0.1))\nend\n"
                              "Root.Quit()\n";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QEN_E2E_OUTPUT_DIR) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = Project(Window("Waiting") + keybinds, config, start);
    options.timeoutSeconds = 90;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Keys", 60);
    if (!id.empty()) {
        Xdo("windowfocus --sync " + id, 500);
        // Held across several polls of the keyboard, then let go.
        Xdo("keydown space", 600);
        Xdo("keyup space", 300);
    }
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the run ends after the release";
    const QenResult result = run.get();
    ASSERT_FALSE(id.empty()) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const size_t pressed = result.log.find("App [Info] jump pressed 1.0 -1.0 0 70");
    ASSERT_NE(pressed, std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] jump released 0.0 1.0", pressed), std::string::npos) << result.log;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
