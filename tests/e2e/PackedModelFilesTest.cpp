// A project that keeps a glTF model and an OBJ model as package entries, packed from each model's own file alone: the
// package tool puts the buffer, the material library and the pictures the models name into their entries and names
// them in the packed project's AuxPaths. The real player reads both models from their entries without a Warning and
// draws them with their own textures, read back from a screen capture.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

const std::string kBox = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/";

// A square facing the eye from both sides; its material's picture is orange on its left half, cyan on its right.
const char* const kCrateObj = "mtllib crate.mtl\n"
                              "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\n"
                              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                              "usemtl painted\nf 1/1 2/2 3/3 4/4\nf 4/4 3/3 2/2 1/1\n";
const char* const kCrateMtl = "newmtl painted\nKd 1 1 1\nmap_Kd tex/crate.png\n";
const uint32_t kOrange = 0xFF8000u;
const uint32_t kCyan = 0x00C0FFu;

// Both models are drawn by the plain textured shader, which shows a texture without lights; once three frames are
// drawn the caption says so, and the run ends when the test has taken its picture (the file the environment names).
const char* const kDraw
    = "if not rawget(_G, 'Ready') then\n"
      "rawset(_G, 'Ready', true)\n"
      "for _, model in ipairs({ Box, Crate }) do\n"
      "local format = model.RFModel\n"
      "format.Materials[1].Shader = GUI.ActiveRenderer.ShaderColor\n"
      "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, model.Name .. ' meshes ' .. "
      "#format.Meshes .. ' textured ' .. tostring(format.Materials[1].TextureDiffuse ~= nil)))\n"
      "end\n"
      "end\n"
      "RenderContext:Clear(Root.Color(0, 0, 0, 255))\n"
      "GUI.ActiveRenderer.MatrixWorld = Root.Matrix4x4.Multiply(Root.Matrix4x4.CreateScaling(Root.Vector3(140, 140, "
      "140)), Root.Matrix4x4.CreateTranslation(Root.Vector3(100, 100, 1000)))\n"
      "RenderContext:DrawModel(Box, -1, 0, 1, 0)\n"
      "GUI.ActiveRenderer.MatrixWorld = Root.Matrix4x4.Multiply(Root.Matrix4x4.CreateScaling(Root.Vector3(120, 120, "
      "120)), Root.Matrix4x4.CreateTranslation(Root.Vector3(300, 100, 1000)))\n"
      "RenderContext:DrawModel(Crate, -1, 0, 1, 0)\n"
      "rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)\n";

std::string Start()
{
    return "local signal = os.getenv('QEN_TEST_CAPTURED')\nlocal waited = 0\n"
           "while waited < 600 and (rawget(_G, 'Frames') or 0) < 3 do Root.Delay(Root.Time(0.1)) waited = waited + 1 "
           "end\nGUI.Windows[1].Caption = 'Drawn'\n"
           "while waited < 1200 and not io.open(signal) do Root.Delay(Root.Time(0.1)) waited = waited + 1 end\n"
           "Root.Quit()";
}

std::string Project()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root Name=\"Models\">\n<Resources>\n"
           "<Root.Model Name=\"Box\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>\n"
           "<Root.Model Name=\"Crate\">\n<Formats>\n<Root.RFPackageEntry/>\n</Formats>\n</Root.Model>\n"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Models\"><Size X=\"400\" Y=\"200\"/><Children>"
           "<GUI.Canvas Name=\"View\" Renderer=\"OpenGL\" Alignment=\"ExpandH,ExpandV\"><Size X=\"400\" Y=\"200\"/>"
           "<Event_Draw Code=\""
        + XmlAttribute(kDraw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>\n</Resources>\n"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(Start()) + "\"/></Children></API>\n</Root>\n";
}

struct Rgb {
    int r, g, b;
};

Rgb Of(uint32_t colour)
{
    return { int(colour >> 16), int((colour >> 8) & 0xFF), int(colour & 0xFF) };
}

// The three most common colours of the glTF box's picture, by PIL.
std::vector<Rgb> LogoColours()
{
    std::istringstream lines(RunCommand("/usr/bin/python3 -c \"from PIL import Image; from collections import Counter; "
                                        "im = Image.open('"
        + kBox
        + "CesiumLogoFlat.png').convert('RGB'); "
          "[print(*c) for c, n in Counter(im.getdata()).most_common(3)]\""));
    std::vector<Rgb> colours;
    for (Rgb c; lines >> c.r >> c.g >> c.b;)
        colours.push_back(c);
    return colours;
}

// Pixels of the area within tolerance of the colour.
int CountNear(const Pixels& pixels, int x0, int x1, const Rgb& c, int tolerance)
{
    int count = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = pixels.At(x, y);
            count += std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance
                && std::abs(p[2] - c.b) <= tolerance;
        }
    return count;
}

} // namespace

TEST(PackedModelFiles, ModelsPackedFromTheirOwnFilesAreReadWithTheirSideFilesAndDrawnWithTheirTextures)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const std::vector<Rgb> logo = LogoColours();
    ASSERT_EQ(logo.size(), 3u) << "PIL gave no logo colours";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = Project();
    for (const char* file : { "BoxTextured.gltf", "BoxTextured0.bin", "CesiumLogoFlat.png" }) {
        options.files[std::string("Box/") + file] = ReadFileBytes(kBox + file);
        ASSERT_FALSE(options.files[std::string("Box/") + file].empty()) << "the assimp test models are not installed";
    }
    options.files["Crate/crate.obj"] = kCrateObj;
    options.files["Crate/crate.mtl"] = kCrateMtl;
    options.files["Crate/tex/crate.png"] = RgbPng(16, 16, [](int x, int) { return x < 8 ? kOrange : kCyan; });
    // As the guide packs a model: its own file; the tool adds what it names.
    options.packArguments = { "--split", "Box=Box/BoxTextured.gltf", "--split", "Crate=Crate/crate.obj" };
    options.timeoutSeconds = 150;
    const std::string captured = std::string(QENTest::ProgramFolder()) + "/packed-model-files-captured";
    std::filesystem::remove(captured);
    options.environment["QEN_TEST_CAPTURED"] = captured;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string picture = std::string(QENTest::ProgramFolder()) + "/packed-model-files.png";
    std::filesystem::remove(picture);
    const std::string id = WaitForWindow("Drawn", 90);
    if (id.empty()) {
        RunCommand("touch '" + captured + "'");
        const QenResult result = run.get();
        FAIL() << "no window titled Drawn appeared\n" << result.log << result.err;
    }
    RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");
    RunCommand("touch '" + captured + "'");
    ASSERT_EQ(run.wait_for(std::chrono::seconds(80)), std::future_status::ready) << "qen did not end";
    const QenResult result = run.get();
    std::filesystem::remove(captured);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* line : { "App [Info] Box meshes 1 textured true", "App [Info] Crate meshes 1 textured true" })
        EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
    EXPECT_EQ(result.log.find("[Warning]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    Pixels shot;
    ASSERT_TRUE(ReadPicture(picture, shot)) << picture;
    ASSERT_GE(shot.width, 400);
    ASSERT_GE(shot.height, 200);
    const int half = shot.width / 2;
    // The box on the left shows its picture's three main colours; the square on the right both halves of its own.
    for (const Rgb& colour : logo)
        EXPECT_GT(CountNear(shot, 0, half, colour, 12), 200)
            << colour.r << "," << colour.g << "," << colour.b << " in " << picture;
    for (const uint32_t colour : { kOrange, kCyan }) {
        EXPECT_GT(CountNear(shot, half, shot.width, Of(colour), 12), 2000) << std::hex << colour << " in " << picture;
        EXPECT_LT(CountNear(shot, 0, half, Of(colour), 12), 100) << std::hex << colour << " in " << picture;
    }
}
