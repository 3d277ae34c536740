// Game canvases through the real player: the Game configuration names a canvas of a window resource and a scene
// resource with a camera, a label and a hologram of a packed PNG; the plug-in start binds the canvas, the scene
// resource places its scene there and the draw hook draws its view. A screen capture finds the camera's clear colour,
// the hologram's picture where the camera projects it, the label's text in its box and the frame-rate overlay in the
// corner, and matches the golden picture "tests/e2e/data/game-canvas-scene.png" within a tolerance. A project without
// scenes shows the loading bar where the draw hook puts it for the progress its script sets. A hologram that the
// scene's script adds shows its packed picture, tinted, where the camera projects it.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>

using namespace QENTest;

namespace {

constexpr int kWidth = 320, kHeight = 240;

// The canvas's own Draw script runs after the draw hook: three drawn frames after the start, it renames the window,
// which tells the test to take its picture.
const char* const kCountFrames = "if GUI.ActiveRenderer.CurrentPhase == 0 then\n"
                                 "  rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)\n"
                                 "  if rawget(_G, 'Frames') == 3 then\n"
                                 "    GUI.Windows[1].Caption = 'Drawn'\n"
                                 "  end\n"
                                 "end\n";

std::string Window(const std::string& caption)
{
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\""
        + caption + "\"><Size X=\"" + std::to_string(kWidth + 40) + "\" Y=\"" + std::to_string(kHeight + 40)
        + "\"/><Children><GUI.Container Name=\"Row\"><Size X=\"" + std::to_string(kWidth) + "\" Y=\""
        + std::to_string(kHeight) + "\"/><Children><GUI.Canvas Name=\"Screen\"><Position X=\"0\" Y=\"0\"/><Size X=\""
        + std::to_string(kWidth) + "\" Y=\"" + std::to_string(kHeight) + "\"/><Event_Draw Code=\""
        + XmlAttribute(kCountFrames)
        + "\"/></GUI.Canvas></Children></GUI.Container></Children></GUI.Window></Object>"
          "</GUI.WindowResource>";
}

// The hologram's picture: 16 by 16, its left half orange, its right half green.
std::string BadgePng()
{
    return RgbPng(16, 16, [](int x, int) { return x < 8 ? 0xF08020u : 0x30C040u; });
}

// The scene clears its view to (51, 102, 204); its objects report their Created events. The camera looks along +X
// with +Z up and shows the canvas's pixels one to one about the origin: a point (x, y, z) in front of it lands
// (y, -z) from the canvas's centre. Label and hologram are turned to face the camera upright (holograms lie in the
// ground plane, labels stand in it).
std::string SceneResource(bool withObjects, const std::string& opened = "")
{
    const std::string created = Say("'created ' .. this.Name");
    // Without its objects the scene keeps its label where it is edge-on to the camera.
    const std::string placed = withObjects ? "<Position X=\"10\" Y=\"0\" Z=\"0\"/>"
                                             "<Orientation X=\"-0.5\" Y=\"-0.5\" Z=\"0.5\" W=\"0.5\"/>"
                                           : "";
    std::string children = "<Game.Camera Name=\"Eye\"><Event_Created Code=\"" + XmlAttribute(created)
        + "\"/></Game.Camera><Game.Label Name=\"Title\" Text=\"Hello\">" + placed + "<Event_Created Code=\""
        + XmlAttribute(created) + "\"/></Game.Label>";
    if (withObjects)
        children
            += "<Game.Hologram Name=\"Emblem\" Image=\"Badge\"><Position X=\"20\" Y=\"80\" Z=\"-40\"/>"
               "<Scale X=\"48\" Y=\"48\" Z=\"48\"/><Orientation X=\"0.70710678\" Y=\"0\" Z=\"-0.70710678\" W=\"0\"/>"
               "<Event_Created Code=\""
            + XmlAttribute(created) + "\"/></Game.Hologram>";
    return "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
           "<Game.Scene Name=\"Level\"><Event_Opened Code=\""
        + XmlAttribute(Say("'opened ' .. this.Name") + "\n" + opened)
        + "\"/><DefaultCamera Clearing=\"Color\"><BackgroundColor Red=\"0.2\" Green=\"0.4\" Blue=\"0.8\" "
          "Alpha=\"1\"/></DefaultCamera><Children>"
        + children + "</Children></Game.Scene></Object></Game.SceneResource>";
}

std::string Project(const std::string& resources, const std::string& gameConfig, const std::string& start,
    const std::string& branding = "NoBranding")
{
    return "<Root Name=\"Canvases\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"" + branding
        + "\"/></Config></Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config "
          "StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config>"
        + gameConfig
        + "</Config></Plugins><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script "
          "Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

// The start script quits once the test has taken its picture (the file the environment names exists), or after a
// minute.
std::string QuitWhenCaptured(const std::string& before)
{
    return before
        + "local signal = os.getenv('QEN_TEST_CAPTURED')\nlocal waited = 0\n"
          "while waited < 600 and not io.open(signal) do\n"
          "  Root.Delay(Root.Time(0.1))\n  waited = waited + 1\nend\n"
        + Say("'Quitting'") + "\nRoot.Quit()\n";
}

struct Capture {
    QenResult result;
    Pixels pixels;
    WindowBox box;
    std::string picture;
    bool ok = false;
};

// Runs the project, captures the screen once the window is renamed and reads the picture back.
Capture RunAndCapture(QenRunOptions options, const std::string& project, const char* picture)
{
    Capture capture;
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    const std::string signal = std::string(QENTest::ProgramFolder()) + "/" + picture + ".captured";
    std::filesystem::remove(signal);
    options.environment["QEN_TEST_CAPTURED"] = signal;
    options.files["project.xml"] = project;
    options.timeoutSeconds = 120;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Drawn", 60);
    if (!id.empty()) {
        capture.box = WindowGeometry(id);
        capture.picture = std::string(QENTest::ProgramFolder()) + "/" + picture;
        std::filesystem::remove(capture.picture);
        RunCommand("timeout 20 import -window root '" + capture.picture + "'");
        capture.ok = ReadPicture(capture.picture, capture.pixels);
    }
    RunCommand("touch '" + signal + "'");
    const bool ended = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    capture.result = run.get();
    std::filesystem::remove(signal);
    capture.ok = capture.ok && ended;
    return capture;
}

// The canvas sits at the window's client origin, inside the row container.
const unsigned char* At(const Capture& capture, int x, int y)
{
    return capture.pixels.At(capture.box.x + x, capture.box.y + y);
}

std::string ColourAt(const Capture& capture, int x, int y)
{
    const unsigned char* p = At(capture, x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Pixels of the canvas rectangle that are light grey to white, as text is drawn (white fading to 60 % grey); the
// blue background and the hologram's colours have none.
int TextPixels(const Capture& capture, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = At(capture, x, y);
            count += p[0] > 130 && std::abs(p[0] - p[1]) < 40 && std::abs(p[1] - p[2]) < 40;
        }
    return count;
}

} // namespace

TEST(GameCanvases, TheConfiguredSceneIsPlacedOnItsCanvasAndItsViewDrawsItsObjectsAndTheOverlay)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const std::string config = "<Game.Config><Canvases ControlName=\"Screen\"><Scenes Scenes=\"Level\"/></Canvases>"
                               "</Game.Config>";
    const std::string badge = "<Root.Image Name=\"Badge\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>";
    QenRunOptions options = GuiRunOptions();
    options.files["badge.png"] = BadgePng();
    options.packArguments = { "--split", "Badge=badge.png" };
    options.environment["QEN_LOG_OPTIONS"] = "DisplayFPS";
    Capture capture
        = RunAndCapture(options, Project(badge + Window("Scene") + SceneResource(true), config, QuitWhenCaptured("")),
            "game-canvas-scene-screen.png");
    const QenResult& result = capture.result;
    ASSERT_TRUE(capture.ok) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    size_t from = 0;
    for (const char* line : { "App [Info] opened Level", "App [Info] created Eye", "App [Info] created Title",
             "App [Info] created Emblem", "App [Info] Quitting" }) {
        const size_t found = result.log.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << result.log;
        from = found;
    }
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;

    // The view fills the canvas with its camera's clear colour.
    for (const auto& [x, y] :
        { std::pair { 10, kHeight - 10 }, std::pair { kWidth - 10, 40 }, std::pair { kWidth - 10, kHeight - 10 } })
        EXPECT_EQ(ColourAt(capture, x, y), "51,102,204") << x << "," << y;
    // The hologram, 48 pixels square, centred 80 right of and 40 below the canvas's centre, shows its picture
    // upright and unmirrored: orange on the left, green on the right.
    const int cx = kWidth / 2 + 80, cy = kHeight / 2 + 40;
    for (const auto& [dx, dy] : { std::pair { -12, -12 }, std::pair { -12, 12 } })
        EXPECT_EQ(ColourAt(capture, cx + dx, cy + dy), "240,128,32") << "left half at " << dx << "," << dy;
    for (const auto& [dx, dy] : { std::pair { 12, -12 }, std::pair { 12, 12 } })
        EXPECT_EQ(ColourAt(capture, cx + dx, cy + dy), "48,192,64") << "right half at " << dx << "," << dy;
    for (const auto& [dx, dy] : { std::pair { -30, 0 }, std::pair { 30, 0 }, std::pair { 0, -30 } })
        EXPECT_EQ(ColourAt(capture, cx + dx, cy + dy), "51,102,204") << "outside at " << dx << "," << dy;
    // The label's text starts at the canvas's centre and runs right and down; none of it left of the centre.
    EXPECT_GT(TextPixels(capture, kWidth / 2, kHeight / 2, kWidth / 2 + 60, kHeight / 2 + 24), 30);
    EXPECT_EQ(TextPixels(capture, kWidth / 2 - 60, kHeight / 2 - 24, kWidth / 2 - 4, kHeight / 2 + 24), 0);
    // The frame-rate overlay in the top left corner.
    EXPECT_GT(TextPixels(capture, 0, 0, 120, 16), 40);

    // The canvas against the golden picture, the overlay's strip (its numbers change) painted over as it is there.
    const std::string canvas = capture.picture + ".canvas.png";
    const std::string crop = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "+"
        + std::to_string(capture.box.x) + "+" + std::to_string(capture.box.y);
    const std::string blank = " -fill black -draw 'rectangle 0,0 " + std::to_string(kWidth) + ",18'";
    RunCommand("convert '" + capture.picture + "' -crop " + crop + " +repage" + blank + " '" + canvas + "'");
    const std::string golden = SourcePath("tests/e2e/data/game-canvas-scene.png");
    const std::string differing
        = RunCommand("{ compare -metric AE -fuzz 6% '" + canvas + "' '" + golden + "' null: 2>&1; }");
    ASSERT_FALSE(differing.empty()) << "compare gave nothing for " << canvas;
    EXPECT_LT(std::atof(differing.c_str()), kWidth * kHeight / 200.0) << canvas << " against " << golden;
}

TEST(GameCanvases, AHologramAScriptAddsShowsItsPackedPictureWhereTheCameraProjectsIt)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const std::string config = "<Game.Config><Canvases ControlName=\"Screen\"><Scenes Scenes=\"Level\"/></Canvases>"
                               "</Game.Config>";
    // 100 units ahead of the camera, which looks along +X; a hologram lies in the ground plane, so a quarter turn
    // about -Y stands it up facing the camera. The camera shows one unit a pixel: 60 pixels square about the centre.
    const std::string opened = "local badge = Game.Hologram()\n"
                               "badge.Name = 'Emblem'\n"
                               "badge.Image = Badge\n"
                               "badge.Position = Root.Vector3(100, 0, 0)\n"
                               "badge.Orientation = Root.Vector4(0, -math.sqrt(0.5), 0, math.sqrt(0.5))\n"
                               "badge.Scale = Root.Vector3(60, 60, 60)\n"
                               "badge.TintColor = Root.ColorHDR(1, 0.5, 1, 1)\n"
                               "badge.Parameters.Drawing = 25\n"
                               "this:_Add_Children(badge)\n"
        + Say("'badge ' .. badge.Image.Name .. ' ' .. badge.Parameters:GetHologram().Name") + "\n";
    const std::string image = "<Root.Image Name=\"Badge\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>";
    QenRunOptions options = GuiRunOptions();
    options.files["badge.png"] = RgbPng(16, 16, [](int, int) { return 0xE6283Cu; });
    options.packArguments = { "--split", "Badge=badge.png" };
    Capture capture = RunAndCapture(options,
        Project(Window("Hologram") + SceneResource(false, opened) + image, config, QuitWhenCaptured("")),
        "game-canvas-hologram.png");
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
    const std::string config = "<Game.Config><Canvases ControlName=\"Screen\"/></Game.Config>";
    const std::string start = QuitWhenCaptured("Root.SystemInfo.LoadingProgress = 0.5\n");
    Capture capture
        = RunAndCapture(GuiRunOptions(), Project(Window("Loading"), config, start), "game-canvas-loading.png");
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

// The branding splash of a project without scenes, over the loading screen's black: with the packed logo, the logo
// is drawn centred at the scale the canvas's smaller side gives (240 / 1408 rounds up to a sixth, the next power of
// two down to an eighth: 256 pixels show as 32); without one the splash goes on with its label alone, and nothing is
// reported or asked. A logo file that does not decode is reported once, by its one failed conversion, and the
// splash goes on without it as without a logo.
TEST(GameCanvases, TheSplashShowsThePackedLogoAndWithoutOneGoesOnQuietly)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    enum class Logo { Good, None, Corrupt };
    struct Case {
        const char* name;
        Logo logo;
    };
    for (const Case& entry : { Case { "with-logo", Logo::Good }, Case { "without-logo", Logo::None },
             Case { "corrupt-logo", Logo::Corrupt } }) {
        SCOPED_TRACE(entry.name);
        const std::string config = "<Game.Config><Canvases ControlName=\"Screen\"/></Game.Config>";
        QenRunOptions options = GuiRunOptions();
        if (entry.logo == Logo::Good)
            options.files["Editor/Res/General/logo.png"] = RgbPng(256, 256, [](int, int) { return 0x00FF00u; });
        // A PNG signature and then nothing a decoder can read.
        if (entry.logo == Logo::Corrupt)
            options.files["Editor/Res/General/logo.png"] = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(160, 'x');
        const std::string record = std::string(QENTest::ProgramFolder()) + "/game-splash-" + entry.name + ".dialogs";
        std::filesystem::remove(record);
        options.environment["QEN_DIALOG_RECORD"] = record;
        const std::string start = QuitWhenCaptured("Root.SystemInfo.LoadingProgress = 1\n");
        Capture capture = RunAndCapture(options, Project(Window("Splash"), config, start, "GameSplash"),
            (std::string("game-splash-") + entry.name + ".png").c_str());
        const QenResult& result = capture.result;
        ASSERT_TRUE(capture.ok) << result.log << result.err;
        if (entry.logo == Logo::Corrupt) {
            // The one Warning is the run's failure.
            EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
            size_t warnings = 0;
            for (size_t at = result.log.find("[Warning]"); at != std::string::npos;
                 at = result.log.find("[Warning]", at + 1))
                ++warnings;
            EXPECT_EQ(warnings, 1u) << result.log;
            EXPECT_NE(result.log.find("[Warning] Failed resource conversion '"), std::string::npos) << result.log;
            for (const char* level : { "[Error]", "[Fatal]" })
                EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
        } else {
            EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
            for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
                EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
        }
        EXPECT_EQ(ReadFileBytes(record), "") << "no box is shown";
        const int cx = kWidth / 2, cy = kHeight / 2;
        // The logo fades from opaque over five seconds of draws: a picture taken a few frames in shows it green.
        for (const auto& [dx, dy] : { std::pair { 0, 4 }, std::pair { -12, -12 }, std::pair { 12, 12 } }) {
            const unsigned char* p = At(capture, cx + dx, cy + dy);
            if (entry.logo == Logo::Good) {
                EXPECT_GT(p[1], 20) << dx << "," << dy;
                EXPECT_LT(p[0], 10) << dx << "," << dy;
                EXPECT_LT(p[2], 10) << dx << "," << dy;
            } else {
                EXPECT_EQ(ColourAt(capture, cx + dx, cy + dy), "0,0,0") << dx << "," << dy;
            }
        }
        for (const auto& [dx, dy] : { std::pair { -20, 0 }, std::pair { 20, 0 }, std::pair { 0, 20 } })
            EXPECT_EQ(ColourAt(capture, cx + dx, cy + dy), "0,0,0") << "outside the logo at " << dx << "," << dy;
    }
}
