// The 3-D physics world's debug outlines through the real player: an OpenGL canvas draws a Game view of a scene with
// a PhysicsJolt world, a static ground, three dynamic boxes and a kinematic one. The project runs twice, without and
// with LogPhysicsVerbose switched on for the run. Each run tells the test, by its window's caption, once the boxes
// rest and the canvas has drawn a few frames since; the test then captures the screen and leaves a file that lets
// the run end: each side waits on the other's sign, not on the clock. Without the switch no outline colour shows;
// with it the ground shows in grey, the kinematic box in green and each dynamic box in its own colour, each outline
// as wide and as high as its box and the dynamic ones on the ground. Everything the test writes is in a folder of its
// own, removed when the test passed (a failure names the pictures kept there).
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

using namespace QENTest;

namespace {

constexpr int kWidth = 320, kHeight = 200;
// Pixels per unit: the camera's scale in the orthographic projection.
constexpr int kZoom = 20;

std::string Stored(const std::string& name, const std::string& type)
{
    return "<Root.ObjectResource Name=\"" + name + "\" Type=\"" + type
        + "\"><Formats><Root.RFInternal/></Formats><Object><" + type + " Name=\"" + name + "\"/></Object>"
        + "</Root.ObjectResource>";
}

// The camera looks along +X with +Y up, so the picture shows the Z-Y plane; the boxes rest apart along Z.
const char* const kStart = R"(
local world = PhysicsJolt.Physics()
local level = Game.Scene()
level.Frozen = false
level.AlwaysProcess = true
level.Physics = world
world.Scene = level
local camera = level.DefaultCamera
camera.Clearing = 1
camera.BackgroundColor = Root.ColorHDR(0, 0, 0.25, 1)
camera.Position = Root.Vector3(0, 2.5, 0)
camera.Orientation = Root.Vector4(-0.70710678, 0, 0, 0.70710678)
camera.Scale = Root.Vector3(20, 20, 20)
Ground.BoundingBox = Root.Box(-20, -0.5, -20, 40, 1, 40)
Ground.Position = Root.Vector3(0, -0.5, 0)
Ground.PhysicsType = 1
Small.BoundingBox = Root.Box(-0.5, -0.5, -0.5, 1, 1, 1)
Small.Position = Root.Vector3(0, 3, -5)
Large.BoundingBox = Root.Box(-1, -1, -1, 2, 2, 2)
Large.Position = Root.Vector3(0, 5, -1.5)
Middle.BoundingBox = Root.Box(-0.75, -0.75, -0.75, 1.5, 1.5, 1.5)
Middle.Position = Root.Vector3(0, 4, 2)
Lift.BoundingBox = Root.Box(-0.5, -0.5, -0.5, 1, 1, 1)
Lift.Position = Root.Vector3(0, 4, 5.5)
Lift.PhysicsType = 2
level:_Add_Children(Ground)
level:_Add_Children(Small)
level:_Add_Children(Large)
level:_Add_Children(Middle)
level:_Add_Children(Lift)
Shown.Position = Root.Vector3(0, 0, 0)
Shown.Scale = Root.Vector3(320, 200, 1)
Shown.FocusedScene = level
while level.Time < 2.5 do
Root.Delay(Root.Time(0.05))
end
-- Frames drawn since the boxes came to rest: the last of them is on the screen.
local rested = rawget(_G, 'drawn') or 0
while (rawget(_G, 'drawn') or 0) < rested + 3 do
Root.Delay(Root.Time(0.05))
end
GUI.Windows[1].Caption = 'Jolt outlines resting'
-- The test leaves a file once it has its picture; the run's own time limit ends a run it never comes to.
local yes = { [true] = true, [1] = true }
while not yes[Root.Filesystem.FileExists(Root.Filesystem.DataPath .. '/captured')] do
Root.Delay(Root.Time(0.05))
end
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'Leaving'))
Root.Quit()
)";

std::string OutlineProject()
{
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Outlines\"><Size X=\"320\" "
                               "Y=\"200\"/><Children><GUI.Canvas Name=\"Drawn\" Renderer=\"OpenGL\"><Position X=\"0\" "
                               "Y=\"0\"/><Size X=\"320\" Y=\"200\"/><Event_Draw Code=\""
        + XmlAttribute("Shown:Draw(RenderContext)\nrawset(_G, 'drawn', (rawget(_G, 'drawn') or 0) + 1)")
        + "\"/></GUI.Canvas></Children></GUI.Window></Object>" + "</GUI.WindowResource>";
    std::string resources = window + Stored("Shown", "Game.View");
    for (const char* name : { "Ground", "Small", "Large", "Middle", "Lift" })
        resources += Stored(name, "Game.Object");
    return "<Root Name=\"Outlines\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"/><Plugins Plugin=\"PhysicsJolt\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kStart) + "\"/></Children></API></Root>";
}

struct Extent {
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int Width() const { return count ? right - left + 1 : 0; }
    int Height() const { return count ? bottom - top + 1 : 0; }
};

// Where the colour shows inside the canvas, within a few steps a channel.
Extent Find(const Pixels& pixels, int x0, int y0, int r, int g, int b)
{
    Extent extent;
    for (int y = y0; y < y0 + kHeight && y < pixels.height; ++y)
        for (int x = x0; x < x0 + kWidth && x < pixels.width; ++x) {
            const unsigned char* p = pixels.At(x, y);
            if (std::abs(p[0] - r) > 8 || std::abs(p[1] - g) > 8 || std::abs(p[2] - b) > 8)
                continue;
            ++extent.count;
            extent.left = std::min(extent.left, x - x0);
            extent.right = std::max(extent.right, x - x0);
            extent.top = std::min(extent.top, y - y0);
            extent.bottom = std::max(extent.bottom, y - y0);
        }
    return extent;
}

struct Outline {
    const char* what;
    int r, g, b;
    int size; // the box's side in pixels; 0 for the ground, which spans the picture
    int top; // the outline's top row: the picture's middle is 2.5 units up, the ground's top 0
};

// Static grey, kinematic green, dynamic boxes in the distinct colours of their body numbers (the ground is 0).
const Outline kOutlines[] = {
    { "ground", 128, 128, 128, 0, kHeight / 2 + 5 * kZoom / 2 },
    { "small box", 0, 128, 255, 1 * kZoom, kHeight / 2 + 5 * kZoom / 2 - 1 * kZoom },
    { "large box", 255, 160, 0, 2 * kZoom, kHeight / 2 + 5 * kZoom / 2 - 2 * kZoom },
    { "middle box", 128, 0, 255, 3 * kZoom / 2, kHeight / 2 + 5 * kZoom / 2 - 3 * kZoom / 2 },
    // Held in the air at 4 units, half a unit high above and below.
    { "kinematic box", 0, 255, 0, 1 * kZoom, kHeight / 2 - 2 * kZoom },
};

// The test's own folder for its pictures, the shader cache and the player's data; gone after a passing test.
struct Scratch {
    Scratch()
    {
        char pattern[] = "/tmp/qen-e2e-physics-jolt-outlines-XXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
    }
    ~Scratch()
    {
        if (!folder.empty() && !::testing::Test::HasFailure())
            std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

std::string Capture(const Scratch& scratch, const std::string& name)
{
    const std::string picture = (scratch.folder / name).string();
    RunCommand("timeout 60 import -window root '" + picture + "'");
    return picture;
}

struct Captured {
    QenResult result;
    WindowBox box;
    std::string picture;
};

// One run of the project: the screen captured once the run says its boxes rest, then the run let go.
Captured RunAndCapture(const Scratch& scratch, bool verbose, const std::string& picture)
{
    Captured captured;
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = (scratch.folder / "mesa-shader-cache").string();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    if (verbose)
        options.environment["QEN_LOG_OPTIONS"] = "LogPhysicsVerbose";
    options.files["project.xml"] = OutlineProject();
    options.timeoutSeconds = 120;
    // The player's data folder, where the test leaves its sign, is the run's own.
    const std::filesystem::path data = scratch.folder / (verbose ? "data-verbose" : "data-quiet");
    std::filesystem::create_directories(data);
    options.environment["XDG_DATA_HOME"] = data.string();
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Jolt outlines resting", 90);
    if (!id.empty()) {
        captured.box = WindowGeometry(id);
        captured.picture = Capture(scratch, picture);
    }
    // In the folder the player made for itself below it, whatever the app's name.
    if (std::filesystem::exists(data))
        for (const auto& made : std::filesystem::directory_iterator(data))
            if (made.is_directory())
                std::ofstream(made.path() / "captured") << "done\n";
    captured.result = run.get();
    return captured;
}

} // namespace

TEST(PhysicsJoltDebugDraw, AViewShowsEachBodysOutlineInItsMotionTypeColourWhenPhysicsLoggingIsVerbose)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const Scratch scratch;
    ASSERT_FALSE(scratch.folder.empty());
    const Captured off = RunAndCapture(scratch, false, "physics-jolt-outlines-off.png");
    const Captured on = RunAndCapture(scratch, true, "physics-jolt-outlines.png");
    for (const Captured* run : { &off, &on }) {
        SCOPED_TRACE(run == &on ? "verbose" : "quiet");
        ASSERT_FALSE(run->picture.empty()) << "no window titled Jolt outlines resting appeared\n"
                                           << run->result.log << run->result.err;
        EXPECT_EQ(run->result.exitCode, 0) << run->result.log << run->result.err;
        EXPECT_NE(run->result.log.find("App [Info] Leaving"), std::string::npos) << run->result.log;
        for (const char* level : { "[Error]", "[Fatal]" })
            EXPECT_EQ(run->result.log.find(level), std::string::npos) << run->result.log;
        EXPECT_EQ(run->result.err.find("Sanitizer"), std::string::npos) << run->result.err;
    }
    // The switch reached the registrations too.
    EXPECT_EQ(off.result.log.find("Registering DYNAMIC physics object: Large"), std::string::npos) << off.result.log;
    EXPECT_NE(on.result.log.find("Registering DYNAMIC physics object: Large"), std::string::npos) << on.result.log;

    Pixels before, after;
    ASSERT_TRUE(ReadPicture(off.picture, before)) << off.picture;
    ASSERT_TRUE(ReadPicture(on.picture, after)) << on.picture;
    for (const Outline& outline : kOutlines) {
        SCOPED_TRACE(outline.what);
        EXPECT_EQ(Find(before, off.box.x, off.box.y, outline.r, outline.g, outline.b).count, 0) << off.picture;
        const Extent shown = Find(after, on.box.x, on.box.y, outline.r, outline.g, outline.b);
        ASSERT_GT(shown.count, 0) << on.picture;
        if (outline.size == 0) {
            // The ground is 40 units wide and 1 high.
            EXPECT_EQ(shown.left, 0) << on.picture;
            EXPECT_EQ(shown.right, kWidth - 1) << on.picture;
            EXPECT_NEAR(shown.top, outline.top, 2) << on.picture;
            EXPECT_NEAR(shown.Height(), kZoom, 2) << on.picture;
            continue;
        }
        // The dynamic boxes rest on the ground.
        EXPECT_NEAR(shown.top, outline.top, 2) << on.picture;
        EXPECT_NEAR(shown.Width(), outline.size, 2) << on.picture;
        EXPECT_NEAR(shown.Height(), outline.size, 2) << on.picture;
        // An outline, not a filled square: fewer lit pixels than the square has.
        EXPECT_LT(shown.count, outline.size * outline.size / 2) << on.picture;
    }
}
