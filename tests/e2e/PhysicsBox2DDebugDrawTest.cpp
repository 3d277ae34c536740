// The 2-D world's debug outlines through the real player: with LogPhysicsVerbose switched on for the run, a view
// that a canvas's Draw script draws over a scene with a PhysicsBox2D world shows each body's outline in the colour
// of its motion type: the static ground, a controlled box, a dynamic box kept awake and one that fell asleep. A
// capture of the screen is checked along each body's edges. The run waits on scene time and tells the test by its
// window's caption when the boxes rest; the test leaves a file once it has its picture, which lets the run end. The
// test writes only in a folder of its own, removed when it passed (a failure names the picture kept there).
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

using namespace QENTest;

namespace {

constexpr int kWidth = 320, kHeight = 240;

// The canvas clears to black and draws the view the start script left in a global.
const char* const kDraw = "RenderContext:Clear(Root.Color(0, 0, 0, 255))\n"
                          "local view = rawget(_G, 'outlineView')\n"
                          "if view then\n"
                          "  view:Draw(RenderContext)\n"
                          "end\n"
                          "rawset(_G, 'drawn', (rawget(_G, 'drawn') or 0) + 1)\n";

// Bodies in the XZ plane, Z up, 100 units a metre. The camera turns a quarter about -Z to look along -Y, so X runs
// right and Z up on the canvas, which shows X -160..160 and Z -120..120.
std::string Body(
    const std::string& name, const std::string& type, int x, int z, int halfWidth, int halfHeight, bool sleep)
{
    return "local " + name + " = Game.Object()\n" + name + ".Name = '" + name + "'\n" + name
        + ".PhysicsType = Game.PhysicsType." + type + "\n" + name + ".PhysicsSleep = " + (sleep ? "true" : "false")
        + "\n" + name + ".BoundingBox = Root.Box(" + std::to_string(-halfWidth) + ", -10, "
        + std::to_string(-halfHeight) + ", " + std::to_string(2 * halfWidth) + ", 20, " + std::to_string(2 * halfHeight)
        + ")\n" + name + ".Position = Root.Vector3(" + std::to_string(x) + ", 0, " + std::to_string(z)
        + ")\nscene:_Add_Children(" + name + ")\n";
}

std::string OutlineStart()
{
    std::string start = "local scene = Game.Scene()\n"
                        "scene.Frozen = false\n"
                        "scene.AlwaysProcess = true\n"
                        "scene.Gravity = Root.Vector3(0, 0, -980)\n"
                        "scene.DefaultCamera.Orientation = Root.Vector4(0, 0, -math.sqrt(0.5), math.sqrt(0.5))\n"
                        "local physics = PhysicsBox2D.Physics()\n"
                        "physics.Axis = PhysicsBox2D.Axis.XZ\n"
                        "scene.Physics = physics\n"
                        "physics.Scene = scene\n"
                        "physics:RegisterObject(scene)\n";
    // The ground's top at Z -80; the dynamic boxes drop onto it and rest with their centres at Z -60.
    start += Body("Ground", "Static", 0, -90, 140, 10, true);
    start += Body("Sleeper", "Dynamic", -90, -40, 20, 20, true);
    start += Body("Awake", "Dynamic", 0, -30, 20, 20, false);
    start += Body("Carried", "Controlled", 90, 20, 20, 20, true);
    start += "local view = Game.View()\n"
             "view.Position = Root.Vector3(0, 0, 0)\n"
             "view.Scale = Root.Vector3("
        + std::to_string(kWidth) + ", " + std::to_string(kHeight)
        + ", 1)\n"
          "view.FocusedScene = scene\n"
          "rawset(_G, 'outlineView', view)\n";
    // The sleeper needs about 0.7 s of scene time to land and fall asleep.
    start += "while scene.Time < 3 do\nRoot.Delay(Root.Time(0.05))\nend\n";
    for (const char* name : { "Sleeper", "Awake", "Carried" })
        start += Say(std::string("string.format('at %s %.2f %.2f', ") + name + ".Name, " + name + ".Position.X, " + name
                     + ".Position.Z)")
            + "\n";
    // Frames drawn since then: the last of them is on the screen. The new caption tells the test that the boxes came
    // to rest; it takes its picture meanwhile.
    start += "local rested = rawget(_G, 'drawn') or 0\n"
             "while (rawget(_G, 'drawn') or 0) < rested + 3 do\n"
             "Root.Delay(Root.Time(0.05))\n"
             "end\n";
    // The test leaves a file once it has its picture; the run's own time limit ends a run it never comes to.
    return start + Say("string.format('frames %.1f', scene.Time)") + "\n"
        + "GUI.Windows[1].Caption = 'Box2D outlines drawn'\n"
          "local yes = { [true] = true, [1] = true }\n"
          "while not yes[Root.Filesystem.FileExists(Root.Filesystem.DataPath .. '/captured')] do\n"
          "Root.Delay(Root.Time(0.05))\n"
          "end\n"
        + Say("'Quitting'") + "\nRoot.Quit()\n";
}

std::string OutlineProject()
{
    return "<Root Name=\"Outlines\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Outlines\"><Size X=\""
        + std::to_string(kWidth) + "\" Y=\"" + std::to_string(kHeight)
        + "\"/><Children><GUI.Canvas Name=\"Drawn\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\""
        + std::to_string(kWidth) + "\" Y=\"" + std::to_string(kHeight) + "\"/><Event_Draw Code=\"" + XmlAttribute(kDraw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"/><Plugins Plugin=\"PhysicsBox2D\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(OutlineStart()) + "\"/></Children></API></Root>";
}

// The test's own folder for its picture, the shader cache and the player's data; gone after a passing test.
struct Scratch {
    Scratch()
    {
        char pattern[] = "/tmp/qen-e2e-physics-box2d-outlines-XXXXXX";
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

} // namespace

TEST(PhysicsBox2DDebugDraw, AViewShowsEachBodysOutlineInTheColourOfItsMotionType)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const Scratch scratch;
    ASSERT_FALSE(scratch.folder.empty());
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = (scratch.folder / "mesa-shader-cache").string();
    // The player's data folder, where the test leaves its sign, is the run's own.
    const std::filesystem::path data = scratch.folder / "data";
    std::filesystem::create_directories(data);
    options.environment["XDG_DATA_HOME"] = data.string();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["QEN_LOG_OPTIONS"] = "LogPhysicsVerbose";
    options.files["project.xml"] = OutlineProject();
    options.timeoutSeconds = 120;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Box2D outlines drawn", 90);
    WindowBox box;
    const std::string picture = (scratch.folder / "physics-box2d-outlines.png").string();
    if (!id.empty()) {
        box = WindowGeometry(id);
        RunCommand("timeout 60 import -window root '" + picture + "'");
    }
    // In the folder the player made for itself below its data folder, whatever the app's name.
    for (const auto& made : std::filesystem::directory_iterator(data))
        if (made.is_directory())
            std::ofstream(made.path() / "captured") << "done\n";
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Box2D outlines drawn appeared\n" << result.log << result.err;
    }

    const bool ended = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    QenResult result = run.get();
    ASSERT_TRUE(ended) << "qen did not end\n" << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    // The switch reached the registrations too.
    EXPECT_NE(result.log.find("Registering STATIC physics object: Ground"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Registering KINEMATIC physics object: Carried"), std::string::npos) << result.log;
    // The dynamic boxes rest on the ground (Box2D keeps them about a unit and a half above it), the controlled one
    // stays where it was put.
    struct Place {
        const char* body;
        double x, z;
    };
    for (const Place& place :
        { Place { "Sleeper", -90, -60 }, Place { "Awake", 0, -60 }, Place { "Carried", 90, 20 } }) {
        const std::string key = std::string("App [Info] at ") + place.body + " ";
        const size_t found = result.log.find(key);
        ASSERT_NE(found, std::string::npos) << key << "\n" << result.log;
        double x = 0, z = 0;
        ASSERT_EQ(std::sscanf(result.log.c_str() + found + key.size(), "%lf %lf", &x, &z), 2) << result.log;
        EXPECT_NEAR(x, place.x, 0.5) << place.body;
        EXPECT_NEAR(z, place.z, 2.0) << place.body;
    }
    EXPECT_NE(result.log.find("App [Info] Quitting"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    struct Colour {
        const char* what;
        int r, g, b;
    };
    // Box2D's outline colours per motion type, each channel scaled to 255 and cut to a byte.
    const Colour statik { "static green", 127, 229, 127 }, kinematic { "kinematic blue", 127, 127, 229 },
        awake { "awake pink", 229, 178, 178 }, asleep { "asleep grey", 153, 153, 153 }, black { "background", 0, 0, 0 };
    // Canvas pixel of a world point: X right from the centre, Z up from it.
    auto at = [&](int x, int z) { return std::pair<int, int>(box.x + kWidth / 2 + x, box.y + kHeight / 2 - z); };
    auto matches = [](const unsigned char* p, const Colour& c) {
        return std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2;
    };
    // A line may land one pixel either side of its exact place, and a resting box sits within a unit of it.
    auto near = [&](int x, int z, const Colour& c) {
        const auto [px, py] = at(x, z);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (matches(pixels.At(px + dx, py + dy), c))
                    return true;
        return false;
    };
    struct Edge {
        const char* body;
        int x0, z0, x1, z1;
        Colour colour;
    };
    // Each body's four sides, sampled at a quarter, the middle and three quarters (corners left out).
    auto sides = [](const char* body, int cx, int cz, int hw, int hh, Colour c) {
        return std::vector<Edge> { { body, cx - hw, cz + hh, cx + hw, cz + hh, c },
            { body, cx - hw, cz - hh, cx + hw, cz - hh, c }, { body, cx - hw, cz - hh, cx - hw, cz + hh, c },
            { body, cx + hw, cz - hh, cx + hw, cz + hh, c } };
    };
    std::vector<Edge> edges;
    for (const auto& set : { sides("Ground", 0, -90, 140, 10, statik), sides("Sleeper", -90, -60, 20, 20, asleep),
             sides("Awake", 0, -60, 20, 20, awake), sides("Carried", 90, 20, 20, 20, kinematic) })
        edges.insert(edges.end(), set.begin(), set.end());
    for (const Edge& edge : edges)
        for (int quarter = 1; quarter <= 3; ++quarter) {
            const int x = edge.x0 + (edge.x1 - edge.x0) * quarter / 4;
            const int z = edge.z0 + (edge.z1 - edge.z0) * quarter / 4;
            const auto [px, py] = at(x, z);
            const unsigned char* p = pixels.At(px, py);
            EXPECT_TRUE(near(x, z, edge.colour))
                << edge.body << " edge at " << x << "," << z << " is not " << edge.colour.what << " but " << int(p[0])
                << "," << int(p[1]) << "," << int(p[2]) << " in " << picture;
        }
    // Inside the outlines and between the bodies only the cleared canvas shows.
    for (const auto& [x, z] : { std::pair { -90, -60 }, std::pair { 0, -60 }, std::pair { 90, 20 },
             std::pair { 0, -90 }, std::pair { -45, 20 }, std::pair { 0, 80 } }) {
        const auto [px, py] = at(x, z);
        const unsigned char* p = pixels.At(px, py);
        EXPECT_TRUE(matches(p, black)) << x << "," << z << " is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
                                       << " in " << picture;
    }
}
