// A packed project holds two models as memory files: Debian's textured glTF box (with its buffer and picture) and its
// skinned strip. The real player converts them on the first draw; the canvas draws the box on its left and the strip
// on its right at one animation time, then, once the test has taken its first picture, at another. The two screen
// captures show the logo's colours on the box, the box unchanged and the strip moved.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <tuple>

using namespace QENTest;

namespace {

// Every use appends a relative path directly, so the trailing slash has to stay.
const std::string kModels = "/usr/share/assimp/models/glTF2/";

// The box's texture shows without lights through the plain textured shader; the strip glows white.
const char* const kBoxDraw
    = "if not rawget(_G, 'BoxReady') then\n"
      "rawset(_G, 'BoxReady', true)\n"
      "Box.AuxPaths = { 'BoxTextured.gltf', 'BoxTextured0.bin', 'CesiumLogoFlat.png' }\n"
      "local format = Box.RFModel\n"
      "format.Materials[1].Shader = GUI.ActiveRenderer.ShaderColor\n"
      "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'Box meshes ' .. #format.Meshes .. "
      "' vertices ' .. #format.Meshes[1].Vertices .. ' textured ' .. tostring(format.Materials[1].TextureDiffuse ~= "
      "nil)))\n"
      "end\n"
      "RenderContext:Clear(Root.Color(0, 0, 0, 255))\n"
      "local m = Root.Matrix4x4.Multiply(Root.Matrix4x4.CreateScaling(Root.Vector3(160, 160, 160)), "
      "Root.Matrix4x4.CreateTranslation(Root.Vector3(100, 100, 1000)))\n"
      "GUI.ActiveRenderer.MatrixWorld = m\n"
      "RenderContext:DrawModel(Box, -1, 0, 1, 0)\n";

// Runs in the same draw event right after kBoxDraw, so it must not clear the canvas again or the
// box would be lost. The counter goes up before the model is drawn, so SkinFrames = 3 means that
// the third draw has begun. Pose 1, or none set yet, draws at time 1.0, any other pose at 4.0. The
// x of 290 lies in the right half of the 400 wide canvas, and the negative y scale turns the strip
// over vertically.
const char* const kSkinDraw
    = "local frames = (rawget(_G, 'SkinFrames') or 0) + 1\n"
      "rawset(_G, 'SkinFrames', frames)\n"
      "if frames == 1 then\n"
      "Skin.AuxPaths = { 'simple_skin.gltf' }\n"
      "local format = Skin.RFModel\n"
      "format.Materials[1].Emissive = Root.ColorHDR(1, 1, 1, 1)\n"
      "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'Skin bones ' .. "
      "#format.BoneDataOffset .. ' animations ' .. #format.Animations))\n"
      "end\n"
      "local m = Root.Matrix4x4.Multiply(Root.Matrix4x4.CreateScaling(Root.Vector3(60, -60, 60)), "
      "Root.Matrix4x4.CreateTranslation(Root.Vector3(290, 170, 1000)))\n"
      "GUI.ActiveRenderer.MatrixWorld = m\n"
      "RenderContext:DrawModel(Skin, 0, (rawget(_G, 'Pose') or 1) == 1 and 1.0 or 4.0, 1, 0)\n";

// Waits, at most a minute, for the condition (a Lua expression).
std::string WaitUntil(const std::string& condition)
{
    // 600 rounds of 0.1 seconds make the minute. The variable waited is only assigned here, so the
    // script around it must declare it local first; setting it to 0 gives each wait its own full
    // minute. The parentheses make "not" cover the whole condition, such as one with "or" or ">=".
    // A wait that runs out raises no error: the script simply goes on, and the failure shows in
    // what the test checks later.
    return "waited = 0\nwhile waited < 600 and not (" + condition
        + ") do\nRoot.Delay(Root.Time(0.1))\nwaited = waited + 1\nend\n";
}

// The strip's first pose is drawn until the test took its first picture (the file the environment names, with "1"),
// then the second until it took the second; each is shown for three frames before the window's caption says which.
std::string Start()
{
    // The environment variable must be set, as the script joins its value with '1' and '2'.
    // io.open gives nil until the test creates the file, and that ends the wait. The frame count
    // is taken before Pose becomes 2: if it is 10, the caption changes once it reaches 13, so no
    // frame of the first pose is counted for the second. The script ends by hiding the window
    // without calling Root.Quit, and the test still expects the player to exit with code 0.
    return "local signal = os.getenv('QEN_TEST_CAPTURED')\nlocal waited = 0\nrawset(_G, 'Pose', 1)\n"
        + WaitUntil("(rawget(_G, 'SkinFrames') or 0) >= 3") + "GUI.Windows[1].Caption = 'Pose1'\n"
        + WaitUntil("io.open(signal .. '1')") + "local shown = rawget(_G, 'SkinFrames')\nrawset(_G, 'Pose', 2)\n"
        + WaitUntil("rawget(_G, 'SkinFrames') >= shown + 3") + "GUI.Windows[1].Caption = 'Pose2'\n"
        + WaitUntil("io.open(signal .. '2')") + Say("'Hiding'") + "\nGUI.Windows[1]:Hide()";
}

// A 400 by 200 canvas that runs the given Lua at each draw. The positions in the draw scripts rest
// on this size: the box at (100, 100) is the middle of the left half.
std::string Canvas(const char* name, const char* draw)
{
    // The Lua holds quotes and line breaks, so it is escaped for the attribute. The name is put in
    // as it is and must need no escaping.
    return std::string("<GUI.Canvas Name=\"") + name
        + "\" Renderer=\"OpenGL\"><Size X=\"400\" Y=\"200\"/><Event_Draw Code=\"" + XmlAttribute(draw)
        + "\"/></GUI.Canvas>";
}

// The names tie the parts together: Box and Skin are the variables the draw scripts use and the
// entries the test packs, and Main is both the window resource and the starting window.
std::string Project()
{
    // kBoxDraw has to come first in the joined script because it clears the canvas. The joined
    // string is a temporary that lives until the end of this statement, long enough for Canvas to
    // copy its text.
    return "<Root Name=\"Models\"><Resources>"
           "<Root.Model Name=\"Box\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>"
           "<Root.Model Name=\"Skin\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Models\"><Size X=\"440\" Y=\"220\"/><Children>"
           "<GUI.Container Name=\"Row\" Alignment=\"ExpandH,ExpandV\"><Children>"
        + Canvas("View", (std::string(kBoxDraw) + kSkinDraw).c_str())
        + "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(Start()) + "\"/></Children></API></Root>";
}

// The channels are int so that the stream reads them as numbers; an unsigned char would take a
// single character instead.
struct Rgb {
    int r, g, b;
};

// The three most common colours of the logo picture, by PIL.
std::vector<Rgb> LogoColours()
{
    // The picture is converted to RGB so that each counted colour has exactly three numbers,
    // printed as one line "r g b". Python's strings use single quotes because the shell command
    // around them uses double ones.
    std::istringstream lines(RunCommand("/usr/bin/python3 -c \"from PIL import Image; from collections import Counter; "
                                        "im = Image.open('"
        + kModels
        + "BoxTextured-glTF/CesiumLogoFlat.png').convert('RGB'); "
          "[print(*c) for c, n in Counter(im.getdata()).most_common(3)]\""));
    std::vector<Rgb> colours;
    // Reading stops at the first triple that is not complete, so a failed command leaves fewer
    // than three colours, which the test checks for.
    for (Rgb c; lines >> c.r >> c.g >> c.b;)
        colours.push_back(c);
    return colours;
}

// Each channel is compared by itself, not the sum. With tolerance 12, magenta (255, 0, 255)
// accepts red and blue from 243 and green up to 12.
bool Near(const unsigned char* p, const Rgb& c, int tolerance)
{
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// Pixels of the area within tolerance of the colour.
int CountNear(const Pixels& pixels, int x0, int y0, int x1, int y1, const Rgb& colour, int tolerance)
{
    // x1 and y1 are exclusive, and the area must lie inside the picture, as nothing here checks
    // it.
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += Near(pixels.At(x, y), colour, tolerance);
    return count;
}

// Counts the pixels that differ clearly at the same place in both pictures, so the area must exist
// in both.
int Differing(const Pixels& a, const Pixels& b, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = a.At(x, y);
            const unsigned char* q = b.At(x, y);
            // The sum is compared first, then 0 or 1 is added. Differences of 10, 10 and 10 make
            // 30 and do not count; 11, 10 and 10 do.
            count += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
        }
    return count;
}

} // namespace

TEST(ModelDraw, PackedModelsAreImportedFromMemoryFilesAndDrawnTexturedAndAnimated)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    // Read before the player starts, so a missing picture or PIL ends the test early.
    const std::vector<Rgb> logo = LogoColours();
    ASSERT_EQ(logo.size(), 3u) << "PIL gave no logo colours";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    // Makes Mesa draw in software, so the pictures do not depend on a graphics card.
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = Project();
    options.files["BoxTextured.gltf"] = ReadFileBytes(kModels + "BoxTextured-glTF/BoxTextured.gltf");
    options.files["BoxTextured0.bin"] = ReadFileBytes(kModels + "BoxTextured-glTF/BoxTextured0.bin");
    options.files["CesiumLogoFlat.png"] = ReadFileBytes(kModels + "BoxTextured-glTF/CesiumLogoFlat.png");
    options.files["simple_skin.gltf"] = ReadFileBytes(kModels + "simple_skin/simple_skin.gltf");
    // The name before "=" is the resource's name in the project, and its files stand in the same
    // order as in the script's AuxPaths. A renamed file has to change in options.files, here and
    // in the draw script.
    options.packArguments
        = { "--split", "Box=BoxTextured.gltf,BoxTextured0.bin,CesiumLogoFlat.png", "--split", "Skin=simple_skin.gltf" };
    options.timeoutSeconds = 150;
    const std::string captured = std::string(QENTest::ProgramFolder()) + "/model-draw-captured";
    // Files left by an earlier run would end the script's waits at once, and the first pose could
    // be gone before its picture is taken. So they are removed before the player starts.
    std::filesystem::remove(captured + "1");
    std::filesystem::remove(captured + "2");
    options.environment["QEN_TEST_CAPTURED"] = captured;
    // RunQen blocks until the player ends, so it runs on its own thread while this one takes the
    // pictures. The lambda holds options by reference: do not change them from here on. The
    // future's destructor waits for the thread, so an early return from the test still lets the
    // run finish before options goes away.
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string first = std::string(QENTest::ProgramFolder()) + "/model-draw-1.png";
    const std::string second = std::string(QENTest::ProgramFolder()) + "/model-draw-2.png";
    // An old picture would otherwise be checked in place of one that could not be taken.
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    // Each pose is captured once the project says it shows it, and the project is told when the picture is taken.
    for (const auto& [caption, picture, signal] :
        { std::tuple { "Pose1", first, captured + "1" }, std::tuple { "Pose2", second, captured + "2" } }) {
        const std::string id = WaitForWindow(caption, 60);
        if (id.empty()) {
            // Both files are created so that neither wait of the script lasts its full minute; the
            // player can then end and its log goes into the failure message.
            RunCommand("touch '" + captured + "1' '" + captured + "2'");
            QenResult result = run.get();
            FAIL() << "no window titled " << caption << " appeared\n" << result.log << result.err;
        }
        // The time limit keeps a hanging capture from blocking the test. A failed one shows later,
        // when the picture cannot be read.
        RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");
        // Only after the capture has finished, since this file lets the script change the pose or
        // hide the window.
        RunCommand("touch '" + signal + "'");
    }

    ASSERT_EQ(run.wait_for(std::chrono::seconds(80)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    std::filesystem::remove(captured + "1");
    std::filesystem::remove(captured + "2");
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    // The first two lines are written by the draw scripts at their first frame, the last by Start
    // just before it hides the window.
    for (const char* line : { "App [Info] Box meshes 1 vertices 24 textured true",
             "App [Info] Skin bones 2 animations 1", "App [Info] Hiding" })
        EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
    EXPECT_EQ(result.log.find("[Warning]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    Pixels a;
    Pixels b;
    ASSERT_TRUE(ReadPicture(first, a)) << first;
    ASSERT_TRUE(ReadPicture(second, b)) << second;
    // The pictures are compared at equal coordinates, and both halves are derived from the first
    // one's width.
    ASSERT_EQ(a.width, b.width);
    ASSERT_GE(a.width, 400);
    ASSERT_GE(a.height, 200);
    // The box fills the middle of the canvas's left half: every one of the logo's three main colours shows there.
    const int half = a.width / 2;
    // Only the left half is searched, so the white strip cannot add to a colour's count. In a
    // picture 440 wide, that is x from 0 to 219.
    for (const Rgb& colour : logo)
        EXPECT_GT(CountNear(a, 0, 0, half, a.height, colour, 12), 200)
            << colour.r << "," << colour.g << "," << colour.b << " in " << first;
    // The 20 columns next to the middle are left out, so a strip that reaches slightly over it
    // does not count as a moved box. A few changed pixels are allowed.
    EXPECT_LT(Differing(a, b, 0, 0, half - 20, a.height), 20) << "the unanimated box moved: " << first << " " << second;
    // The strip moves.
    EXPECT_GT(Differing(a, b, half, 0, a.width, a.height), 50) << first << " " << second;
    // White comes from the emissive colour kSkinDraw sets, so this shows that the strip itself was
    // drawn and not just that something changed.
    EXPECT_GT(CountNear(a, half, 0, a.width, a.height, Rgb { 255, 255, 255 }, 10), 100) << first;
}

namespace {

// The box belongs to a sprite whose image list holds a plain magenta picture under the asset name of the box's
// texture file, which the package does not carry: the import takes the sprite's picture as the texture. A model of
// the sprite is named after it, so its package entry is too.
const char* const kSpriteBoxDraw
    = "if not rawget(_G, 'BoxReady') then\n"
      "rawset(_G, 'BoxReady', true)\n"
      "local resources = Root.SystemInfo.Resources\n"
      "local found = {}\n"
      "for i = 1, #resources do local entry = resources[i] found[entry and entry.Name or ''] = entry end\n"
      "local hero = found['Hero']\n"
      "hero:PrimeObject()\n"
      "hero.Object.Images = found['Sheet']\n"
      "local asset = Game.SpriteAsset()\n"
      "asset.Name = 'CesiumLogoFlat.png'\n"
      "asset.ImageIndex = 0\n"
      "hero.Object.Assets = { asset }\n"
      "Box.AuxPaths = { 'BoxTextured.gltf', 'BoxTextured0.bin' }\n"
      "hero.Object.Models = { Box }\n"
      "rawset(_G, 'SpriteBox', hero.Object.Models[1])\n"
      "local format = rawget(_G, 'SpriteBox').RFModel\n"
      "format.Materials[1].Shader = GUI.ActiveRenderer.ShaderColor\n"
      "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'Box textured ' .. "
      "tostring(format.Materials[1].TextureDiffuse ~= nil)))\n"
      "end\n"
      "RenderContext:Clear(Root.Color(0, 0, 0, 255))\n"
      "local m = Root.Matrix4x4.Multiply(Root.Matrix4x4.CreateScaling(Root.Vector3(160, 160, 160)), "
      "Root.Matrix4x4.CreateTranslation(Root.Vector3(100, 100, 1000)))\n"
      "GUI.ActiveRenderer.MatrixWorld = m\n"
      "RenderContext:DrawModel(rawget(_G, 'SpriteBox'), -1, 0, 1, 0)\n"
      "rawset(_G, 'BoxFrames', (rawget(_G, 'BoxFrames') or 0) + 1)\n";

// The draw script finds Hero and Sheet by these names in the resource list, and uses Box as a
// variable. Hero starts with empty sprite data; its images, asset and model are set at the first
// draw.
std::string SpriteBoxProject()
{
    // BoxFrames goes up after DrawModel, so 3 means three finished draws. If drawing fails, the
    // count stays behind and the caption still changes after a minute; the log and the picture
    // then show the failure. One signal file is enough for the single picture, and the script ends
    // with Root.Quit.
    const std::string start = "local signal = os.getenv('QEN_TEST_CAPTURED')\nlocal waited = 0\n"
        + WaitUntil("(rawget(_G, 'BoxFrames') or 0) >= 3") + "GUI.Windows[1].Caption = 'Drawn'\nwaited = 0\n"
        + WaitUntil("io.open(signal)") + Say("'Quitting'") + "\nRoot.Quit()";
    return "<Root Name=\"Models\"><Resources>"
           "<Root.Model Name=\"Box\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>"
           "<Root.ImageList Name=\"Sheet\"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>"
           "<Game.Sprite Name=\"Hero\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats><Object>"
           "<Game.SpriteData Name=\"Hero\"/></Object></Game.Sprite>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Models\"><Size X=\"440\" Y=\"220\"/><Children>"
           "<GUI.Container Name=\"Row\" Alignment=\"ExpandH,ExpandV\"><Children>"
        + Canvas("View", kSpriteBoxDraw)
        + "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

} // namespace

// The texture file is deliberately not among the packed files, so magenta on the box can only come
// from the sprite's image list.
TEST(ModelDraw, ASpriteModelTakesItsTextureFromTheSpriteImageList)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = SpriteBoxProject();
    options.files["BoxTextured.gltf"] = ReadFileBytes(kModels + "BoxTextured-glTF/BoxTextured.gltf");
    options.files["BoxTextured0.bin"] = ReadFileBytes(kModels + "BoxTextured-glTF/BoxTextured0.bin");
    // One 8 by 8 picture with every pixel 0xFF00FF, which is the (255, 0, 255) searched for at the
    // end. It is the list's only picture, hence ImageIndex 0 in the script.
    options.files["sheet.bin"] = PackedImageList({ RgbPng(8, 8, [](int, int) { return 0xFF00FFu; }) });
    // The box is packed under the sprite's name as well as its own, unlike in the first test,
    // where the entry is just Box.
    options.packArguments
        = { "--split", "Hero:Hero:Box=BoxTextured.gltf,BoxTextured0.bin", "--split", "Sheet=sheet.bin" };
    options.timeoutSeconds = 120;
    const std::string captured = std::string(QENTest::ProgramFolder()) + "/sprite-model-captured";
    // A file left by an earlier run would let the script quit right after the caption changes,
    // perhaps before the capture.
    std::filesystem::remove(captured);
    options.environment["QEN_TEST_CAPTURED"] = captured;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string picture = std::string(QENTest::ProgramFolder()) + "/sprite-model.png";
    std::filesystem::remove(picture);
    const std::string id = WaitForWindow("Drawn", 60);
    // A missing window does not end the test yet: the player is released and its result collected
    // first, so that the check of id below can print the log.
    if (!id.empty())
        RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");
    RunCommand("touch '" + captured + "'");
    ASSERT_EQ(run.wait_for(std::chrono::seconds(80)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    std::filesystem::remove(captured);
    ASSERT_FALSE(id.empty()) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] Box textured true"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;

    // The box in the middle of the canvas's left half shows the sprite's magenta picture.
    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    // The canvas is cleared to black, which is far from magenta, so only the box can match. 2000
    // pixels are a twentieth of the 200 by 200 left half of the canvas.
    EXPECT_GT(CountNear(pixels, 0, 0, pixels.width / 2, pixels.height, Rgb { 255, 0, 255 }, 12), 2000) << picture;
}
