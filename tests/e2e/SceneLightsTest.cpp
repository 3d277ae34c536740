// Scene lights through the real player: a packed project's Game scene holds lights, image holograms and a hologram
// of a packed model, with no ambient light unless a case gives one; its view draws them on a game canvas, and a screen
// capture of the canvas is compared, pixel by pixel at chosen places, with the colours the light loop gives there as
// scene_lights_oracle.py computes them from the scene's description alone.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>

using namespace QENTest;

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kTolerance = 3;

struct Vec {
    float x, y, z;
};

// A rotation about +Z by the angle, as a quaternion X, Y, Z, W.
struct Turn {
    float x = 0, y = 0, z = 0, w = 1;
};
Turn AboutZ(float radians)
{
    return Turn { 0, 0, std::sin(radians / 2), std::cos(radians / 2) };
}
// A hologram lies in the ground plane; this quarter turn about -Y stands it up facing the camera.
const Turn kFacingCamera { 0, -0.70710678f, 0, 0.70710678f };

enum Style { kPoint = 0, kDirectional = 1, kSpot = 2 };

struct LightSpec {
    Style style = kPoint;
    Vec position { 0, 0, 0 };
    Turn orientation;
    // The length of the scale is the light's reach.
    float scale = 1;
    Vec colour { 1, 1, 1 };
    float attenuation = 1;
    float outer = 1.178097f, inner = 0.589049f;
    bool shadow = false;
};

struct Material {
    Vec ambient { 1, 1, 1 };
    Vec diffuse { 1, 1, 1 };
    float specular[4] = { 0, 0, 0, 1 };
    float shininess = 0;
    Vec texel { 1, 1, 1 };
};

struct Probe {
    int px, py;
    Vec point, normal;
    // The model's own material, read from the run's log, instead of the hologram mesh's.
    bool model = false;
    Material material {};
};

struct Occluder {
    Vec min, max;
};

struct Exact {
    int px, py;
    std::string rgb;
};

struct Case {
    explicit Case(const char* text)
        : name(text)
    {
    }
    const char* name;
    std::vector<LightSpec> lights;
    std::string objects;
    std::vector<Probe> probes;
    float ambient = 0;
    std::vector<Occluder> occluders;
    // A Warning the run logs once; no other Warning is allowed.
    std::string warning;
    // The lights the oracle lets light: the first ones, as many as a drawing is lit by (0: all).
    size_t litLimit = 0;
    // Pixels of a known colour, "r g b": the background, what draws unlit.
    std::vector<Exact> exact;
};

std::string Number(float value)
{
    std::ostringstream text;
    text.precision(9);
    text << value;
    return text.str();
}

std::string Xyz(const Vec& v)
{
    return "X=\"" + Number(v.x) + "\" Y=\"" + Number(v.y) + "\" Z=\"" + Number(v.z) + "\"";
}

std::string Placed(const Vec& position, float size, const Turn& turn)
{
    return "<Position " + Xyz(position) + "/><Scale " + Xyz({ size, size, size }) + "/><Orientation X=\""
        + Number(turn.x) + "\" Y=\"" + Number(turn.y) + "\" Z=\"" + Number(turn.z) + "\" W=\"" + Number(turn.w)
        + "\"/>";
}

// An image hologram of the white picture: a square standing across the camera's view, or a box.
std::string Wall(const char* name, float x, float size)
{
    return std::string("<Game.Hologram Name=\"") + name + "\" Image=\"Badge\">"
        + Placed({ x, 0, 0 }, size, kFacingCamera) + "</Game.Hologram>";
}
std::string Crate(const char* name, const Vec& at, float size, const Turn& turn, const char* parameters)
{
    return std::string("<Game.Hologram Name=\"") + name + "\" Image=\"Badge\">" + Placed(at, size, turn) + parameters
        + "</Game.Hologram>";
}
// A hologram of the packed cube model.
std::string ModelCrate(const Vec& at, float size, const Turn& turn)
{
    return "<Game.Hologram Name=\"Model\">" + Placed(at, size, turn)
        + "<Parameters Type=\"Custom\" Model=\"Cube\"/></Game.Hologram>";
}

std::string LightXml(const LightSpec& light, size_t index)
{
    static const char* const styles[] = { "Point", "Directional", "Spot" };
    std::string xml = "<Game.Light Name=\"Light" + std::to_string(index) + "\" Style=\"" + styles[light.style]
        + "\" Attenuation=\"" + Number(light.attenuation) + "\" SpotOuterAngle=\"" + Number(light.outer)
        + "\" SpotInnerAngle=\"" + Number(light.inner) + "\"";
    if (light.shadow)
        xml += " Shadowing=\"ShadowMap\" ShadowResolution=\"512\"";
    return xml + ">" + Placed(light.position, light.scale, light.orientation) + "<Color Red=\"" + Number(light.colour.x)
        + "\" Green=\"" + Number(light.colour.y) + "\" Blue=\"" + Number(light.colour.z)
        + "\" Alpha=\"1\"/></Game.Light>";
}

// A unit cube about the origin with a normal per face, as Wavefront OBJ.
const char* const kCube = "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                          "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                          "vn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\nvn 0 0 -1\nvn 0 0 1\n"
                          "f 1//1 5//1 8//1 4//1\nf 2//2 3//2 7//2 6//2\nf 1//3 2//3 6//3 5//3\n"
                          "f 4//4 8//4 7//4 3//4\nf 1//5 4//5 3//5 2//5\nf 5//6 6//6 7//6 8//6\n";

// Five frames after the start the script logs the cube model's material and renames the window, which tells the
// test to take its picture; it quits once the picture is taken.
std::string Project(const Case& item)
{
    const std::string countFrames = "if GUI.ActiveRenderer.CurrentPhase == 0 then\n"
                                    "  rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)\n"
                                    "end\n";
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Lights\"><Size X=\""
        + std::to_string(kWidth + 40) + "\" Y=\"" + std::to_string(kHeight + 40)
        + "\"/><Children><GUI.Container Name=\"Row\"><Size X=\"" + std::to_string(kWidth) + "\" Y=\""
        + std::to_string(kHeight) + "\"/><Children><GUI.Canvas Name=\"Game\"><Position X=\"0\" Y=\"0\"/><Size X=\""
        + std::to_string(kWidth) + "\" Y=\"" + std::to_string(kHeight) + "\"/><Event_Draw Code=\""
        + XmlAttribute(countFrames)
        + "\"/></GUI.Canvas></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    std::string children;
    for (size_t i = 0; i < item.lights.size(); ++i)
        children += LightXml(item.lights[i], i);
    children += item.objects;
    const std::string a = Number(item.ambient);
    const std::string scene
        = "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Level\"><AmbientLightColor Red=\""
        + a + "\" Green=\"" + a + "\" Blue=\"" + a
        + "\" Alpha=\"1\"/><DefaultCamera Clearing=\"Color\"><BackgroundColor Red=\"0.2\" Green=\"0.4\" "
          "Blue=\"0.8\" Alpha=\"1\"/></DefaultCamera><Children>"
        + children + "</Children></Game.Scene></Object></Game.SceneResource>";
    const std::string resources = "<Root.Image Name=\"Badge\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
                                  "<Root.Model Name=\"Cube\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>";
    const std::string start
        = "local signal = os.getenv('QEN_TEST_CAPTURED')\nlocal waited = 0\n"
          "while waited < 600 and (rawget(_G, 'Frames') or 0) < 5 do\n  Root.Delay(Root.Time(0.1))\n"
          "  waited = waited + 1\nend\n"
          "local m = Cube.RFModel.Materials[1]\n"
          "local function rgb(c) return c.Red .. ' ' .. c.Green .. ' ' .. c.Blue end\n"
        + Say("'material ' .. rgb(m.Ambient) .. ' ' .. rgb(m.Diffuse) .. ' ' .. rgb(m.Specular) .. ' ' .. "
              "m.Specular.Alpha .. ' ' .. m.Power")
        + "\nGUI.Windows[1].Caption = 'Drawn'\nwaited = 0\n"
          "while waited < 600 and not io.open(signal) do\n  Root.Delay(Root.Time(0.1))\n  waited = waited + 1\nend\n"
          "Root.Quit()\n";
    return "<Root Name=\"Lights\"><Resources>" + resources + window + scene
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases ControlName=\"Game\">"
          "<Scenes Scenes=\"Level\"/></Canvases></Game.Config></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

// A folder of the test's own, removed with everything in it.
struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qen-scene-lights-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

std::string Json(const Vec& v)
{
    return "[" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + "]";
}

std::string MaterialJson(const Material& m)
{
    return "{\"ambient\": " + Json(m.ambient) + ", \"diffuse\": " + Json(m.diffuse) + ", \"specular\": ["
        + Number(m.specular[0]) + ", " + Number(m.specular[1]) + ", " + Number(m.specular[2]) + ", "
        + Number(m.specular[3]) + "], \"shininess\": " + Number(m.shininess) + ", \"texel\": " + Json(m.texel) + "}";
}

// The scene as the oracle reads it; the camera sits 600 units behind the origin (its default distance).
std::string SceneJson(const Case& item, const Material& model)
{
    std::string json = "{\"size\": [" + std::to_string(kWidth) + ", " + std::to_string(kHeight)
        + "], \"eye\": [-600, 0, 0], \"limit\": " + std::to_string(item.litLimit)
        + ", \"ambient\": " + Json({ item.ambient, item.ambient, item.ambient }) + ", \"lights\": [";
    for (size_t i = 0; i < item.lights.size(); ++i) {
        const LightSpec& l = item.lights[i];
        json += std::string(i ? ", " : "") + "{\"style\": " + std::to_string(l.style) + ", \"pos\": " + Json(l.position)
            + ", \"orientation\": [" + Number(l.orientation.x) + ", " + Number(l.orientation.y) + ", "
            + Number(l.orientation.z) + ", " + Number(l.orientation.w)
            + "], \"scale\": " + Json({ l.scale, l.scale, l.scale }) + ", \"colour\": " + Json(l.colour)
            + ", \"dullness\": " + Number(l.attenuation) + ", \"outer\": " + Number(l.outer)
            + ", \"inner\": " + Number(l.inner) + ", \"shadow\": " + (l.shadow ? "true" : "false") + "}";
    }
    json += "], \"occluders\": [";
    for (size_t i = 0; i < item.occluders.size(); ++i)
        json += std::string(i ? ", " : "") + "{\"min\": " + Json(item.occluders[i].min)
            + ", \"max\": " + Json(item.occluders[i].max) + "}";
    json += "], \"probes\": [";
    for (size_t i = 0; i < item.probes.size(); ++i) {
        const Probe& p = item.probes[i];
        json += std::string(i ? ", " : "") + "{\"px\": " + std::to_string(p.px) + ", \"py\": " + std::to_string(p.py)
            + ", \"plane\": {\"point\": " + Json(p.point) + ", \"normal\": " + Json(p.normal)
            + "}, \"material\": " + MaterialJson(p.model ? model : p.material) + "}";
    }
    return json + "]}";
}

// The cube model's material from the run's log line "material" followed by ambient, diffuse and specular colours,
// the specular's weight and the shininess.
bool ModelMaterial(const std::string& log, Material& material)
{
    const size_t at = log.find("App [Info] material ");
    if (at == std::string::npos)
        return false;
    std::istringstream values(log.substr(at + 20, log.find('\n', at) - at - 20));
    Vec& a = material.ambient;
    Vec& d = material.diffuse;
    float* s = material.specular;
    return bool(values >> a.x >> a.y >> a.z >> d.x >> d.y >> d.z >> s[0] >> s[1] >> s[2] >> s[3] >> material.shininess);
}

struct Captured {
    QenResult result;
    Pixels pixels;
    bool pictured = false;
};

Captured RunAndCapture(const Case& item, const std::filesystem::path& folder)
{
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = (folder / "mesa-shader-cache").string();
    const std::string signal = (folder / "captured").string();
    options.environment["QEN_TEST_CAPTURED"] = signal;
    options.files["project.xml"] = Project(item);
    options.files["badge.png"] = RgbPng(16, 16, [](int, int) { return 0xFFFFFFu; });
    options.files["cube.obj"] = kCube;
    options.packArguments = { "--split", "Badge=badge.png", "--split", "Cube=cube.obj" };
    options.timeoutSeconds = 120;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    Captured captured;
    const std::string id = WaitForWindow("Drawn", 90);
    if (!id.empty()) {
        const std::string picture = (folder / "canvas.png").string();
        RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");
        captured.pictured = ReadPicture(picture, captured.pixels);
        // A folder named by the environment keeps the pictures, to be looked at.
        if (const char* keep = std::getenv("QEN_TEST_PICTURES"); keep && *keep) {
            std::error_code ignored;
            std::filesystem::copy_file(picture, std::filesystem::path(keep) / (item.name + std::string(".png")),
                std::filesystem::copy_options::overwrite_existing, ignored);
        }
    }
    RunCommand("touch '" + signal + "'");
    captured.result = run.get();
    return captured;
}

std::string Rgb(const unsigned char* p)
{
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

void Check(const Case& item)
{
    SCOPED_TRACE(item.name);
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const Captured captured = RunAndCapture(item, folder.path);
    const QenResult& result = captured.result;
    ASSERT_TRUE(captured.pictured) << result.log << result.err;
    ASSERT_GE(captured.pixels.width, kWidth);
    ASSERT_GE(captured.pixels.height, kHeight);
    size_t warnings = 0;
    for (size_t at = result.log.find("[Warning]"); at != std::string::npos; at = result.log.find("[Warning]", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, item.warning.empty() ? 0u : 1u) << result.log;
    if (!item.warning.empty())
        EXPECT_NE(result.log.find("[Warning] " + item.warning), std::string::npos) << result.log;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    Material model;
    ASSERT_TRUE(ModelMaterial(result.log, model)) << result.log;

    std::istringstream expected(RunCommand(
        "/usr/bin/python3 '" + SourcePath("tests/e2e/scene_lights_oracle.py") + "' '" + SceneJson(item, model) + "'"));
    for (const Probe& probe : item.probes) {
        int r = -1, g = -1, b = -1;
        ASSERT_TRUE(bool(expected >> r >> g >> b)) << "the oracle gave no colour for " << SceneJson(item, model);
        const unsigned char* p = captured.pixels.At(probe.px, probe.py);
        EXPECT_TRUE(
            std::abs(p[0] - r) <= kTolerance && std::abs(p[1] - g) <= kTolerance && std::abs(p[2] - b) <= kTolerance)
            << "at " << probe.px << "," << probe.py << ": " << Rgb(p) << ", expected " << r << " " << g << " " << b;
    }
    for (const Exact& exact : item.exact)
        EXPECT_EQ(Rgb(captured.pixels.At(exact.px, exact.py)), exact.rgb) << "at " << exact.px << "," << exact.py;
}

// The canvas pixel where the camera shows a world point in front of it (it looks along +X, +Z up, one unit a pixel).
int Column(float y)
{
    return int(kWidth / 2 + y);
}
int Row(float z)
{
    return int(kHeight / 2 - z);
}

} // namespace

TEST(SceneLights, LightsLightTheHologramsAndModelsOfTheirScene)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const Vec towardsCamera { -1, 0, 0 };
    const float pi = 3.14159265f;
    const std::string background = "51 102 204";
    std::vector<Case> cases;

    // A point light 160 units before a picture and a model, far inside its reach and without fall-off: both show
    // nearly the light's colour, the model through its own material. A hologram drawn without the Lit flag shows its
    // picture as it is.
    {
        Case item("a point light without fall-off");
        LightSpec lamp;
        lamp.position = { -60, 0, 0 };
        lamp.scale = 2000;
        lamp.attenuation = 0;
        lamp.colour = { 1, 0.5f, 0.25f };
        item.lights = { lamp };
        item.objects = Crate("Picture", { 100, -90, 0 }, 60, kFacingCamera, "") + ModelCrate({ 100, 0, 0 }, 60, Turn {})
            + Crate("Plain", { 100, 90, 0 }, 60, kFacingCamera, "<Parameters Drawing=\"Tinted,Depth,Shadow\"/>");
        for (const auto& [dy, dz] : { std::pair { 0, 0 }, std::pair { -20, 20 }, std::pair { 20, -20 } }) {
            item.probes.push_back({ Column(-90.0f + dy), Row(float(dz)), { 100, -90, 0 }, towardsCamera });
            item.probes.push_back({ Column(float(dy)), Row(float(dz)), { 70, 0, 0 }, towardsCamera, true });
            item.exact.push_back({ Column(90.0f + dy), Row(float(dz)), "255 255 255" });
        }
        item.exact.push_back({ 10, 10, background });
        cases.push_back(item);
    }
    // A directional light shining along (0.5, 0.87, 0) onto a box and the cube model, both turned 45 degrees about
    // the camera's up axis: the face turned towards the light is lit by the cosine, the face turned away is black.
    {
        Case item("a directional light's lit and unlit faces");
        LightSpec sun;
        sun.style = kDirectional;
        sun.orientation = AboutZ(pi / 3);
        sun.colour = { 0.25f, 1, 0.5f };
        item.lights = { sun };
        const Turn turned = AboutZ(pi / 4);
        item.objects = Crate("Box", { 100, -70, 0 }, 80, turned, "<Parameters Type=\"Box\"/>")
            + ModelCrate({ 100, 70, 0 }, 80, turned);
        const float half = 40.0f * 0.70710678f;
        for (const float centre : { -70.0f, 70.0f }) {
            const bool model = centre > 0;
            for (const int dz : { 0, 25, -25 }) {
                // The face turned towards the light, left of the box's nearest edge, and the one turned away.
                item.probes.push_back({ Column(centre - half), Row(float(dz)), { 100 - half, centre - half, 0 },
                    { -0.70710678f, -0.70710678f, 0 }, model });
                item.probes.push_back({ Column(centre + half), Row(float(dz)), { 100 - half, centre + half, 0 },
                    { -0.70710678f, 0.70710678f, 0 }, model });
                item.exact.push_back({ Column(centre + half), Row(float(dz)), "0 0 0" });
            }
        }
        cases.push_back(item);
    }
    // A point light 60 units before a wall, reaching 150 units and falling off linearly, over an ambient light of 0.1:
    // brightest in front of the light, dimmer with distance and angle, only the ambient light beyond its reach.
    {
        Case item("a point light's fall-off");
        item.ambient = 0.1f;
        LightSpec lamp;
        lamp.position = { 40, 0, 0 };
        lamp.scale = 86.60254f;
        item.lights = { lamp };
        item.objects = Wall("Wall", 100, 300);
        for (const auto& [y, z] : { std::pair { 0, 0 }, std::pair { 30, 0 }, std::pair { -60, 0 }, std::pair { 0, 50 },
                 std::pair { 100, -30 }, std::pair { -145, 0 } })
            item.probes.push_back({ Column(float(y)), Row(float(z)), { 100, 0, 0 }, towardsCamera });
        cases.push_back(item);
    }
    // A spot light 60 units before a wall, shining at it with an inner angle of 0.3 and an outer angle of 0.6
    // radians: full inside the inner cone, part in between, nothing outside.
    {
        Case item("a spot light's cone");
        LightSpec spot;
        spot.style = kSpot;
        spot.position = { 40, 0, 0 };
        spot.scale = 200;
        spot.attenuation = 0;
        spot.outer = 0.6f;
        spot.inner = 0.3f;
        spot.colour = { 0.9f, 0.9f, 0.2f };
        item.lights = { spot };
        item.objects = Wall("Wall", 100, 300);
        for (const auto& [y, z] : { std::pair { 0, 0 }, std::pair { 15, 0 }, std::pair { -25, 0 }, std::pair { 0, 30 },
                 std::pair { 50, 0 }, std::pair { 0, -70 } })
            item.probes.push_back({ Column(float(y)), Row(float(z)), { 100, 0, 0 }, towardsCamera });
        cases.push_back(item);
    }
    // A directional light that draws a shadow map, shining 20 degrees off the camera's axis: a box in front of a wall
    // throws its shadow onto the wall beside it, the rest of the wall and the box's face are lit.
    {
        Case item("a directional light's shadow");
        LightSpec sun;
        sun.style = kDirectional;
        sun.position = { -200, 0, 0 };
        sun.scale = 200;
        sun.orientation = AboutZ(pi / 9);
        sun.shadow = true;
        item.lights = { sun };
        item.objects = Crate("Box", { 100, 0, 0 }, 40, Turn {}, "<Parameters Type=\"Box\"/>") + Wall("Wall", 200, 200);
        item.occluders = { { { 80, -20, -20 }, { 120, 20, 20 } } };
        // The shadow falls between 9 and 64 units right of the centre, the part beside the box from 20 on.
        for (const auto& [y, z] : { std::pair { 32, 0 }, std::pair { 45, 10 }, std::pair { 56, -12 },
                 std::pair { 75, 0 }, std::pair { -60, 40 }, std::pair { 45, 40 } })
            item.probes.push_back({ Column(float(y)), Row(float(z)), { 200, 0, 0 }, towardsCamera });
        item.probes.push_back({ Column(0), Row(0), { 80, 0, 0 }, towardsCamera });
        item.exact.push_back({ Column(45), Row(0), "0 0 0" });
        cases.push_back(item);
    }
    // A spot light that draws a shadow map, off to the side of a box in front of a wall: the box's shadow falls on
    // the wall where the light's rays past the box reach it; the rest of the cone lights the wall fully.
    {
        Case item("a spot light's shadow");
        LightSpec spot;
        spot.style = kSpot;
        spot.position = { -100, -60, 0 };
        spot.scale = 300;
        spot.orientation = AboutZ(pi / 9);
        spot.attenuation = 0;
        spot.outer = 0.9f;
        spot.inner = 0.7f;
        spot.shadow = true;
        item.lights = { spot };
        item.objects = Crate("Box", { 60, 0, 0 }, 30, Turn {}, "<Parameters Type=\"Box\"/>") + Wall("Wall", 200, 240);
        item.occluders = { { { 45, -15, -15 }, { 75, 15, 15 } } };
        // The shadow is centred 52 units right of the centre, about 56 units wide and high.
        for (const auto& [y, z] : { std::pair { 52, 0 }, std::pair { 42, 12 }, std::pair { 62, -12 },
                 std::pair { -50, 0 }, std::pair { 110, 30 }, std::pair { 52, 60 } })
            item.probes.push_back({ Column(float(y)), Row(float(z)), { 200, 0, 0 }, towardsCamera });
        item.exact.push_back({ Column(52), Row(0), "0 0 0" });
        cases.push_back(item);
    }
    // Seventeen point lights: the first sixteen, dim red, light the wall together; the seventeenth, blue, is left out
    // and named once.
    {
        Case item("seventeen lights");
        LightSpec lamp;
        lamp.position = { 40, 0, 0 };
        lamp.scale = 2000;
        lamp.attenuation = 0;
        lamp.colour = { 0.05f, 0, 0 };
        item.lights.assign(16, lamp);
        lamp.colour = { 0, 0, 1 };
        item.lights.push_back(lamp);
        item.litLimit = 16;
        item.objects = Wall("Wall", 100, 200);
        for (const auto& [y, z] : { std::pair { 0, 0 }, std::pair { 60, 40 }, std::pair { -60, -40 } })
            item.probes.push_back({ Column(float(y)), Row(float(z)), { 100, 0, 0 }, towardsCamera });
        item.exact.push_back({ Column(0), Row(0), "204 0 0" });
        item.warning = "Only the first 16 lights light a drawing: 1 of 17 lights left out.";
        cases.push_back(item);
    }
    for (const Case& item : cases)
        Check(item);
}
