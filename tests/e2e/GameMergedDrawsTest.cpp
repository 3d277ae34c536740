// Scene objects drawn in merged runs against the same scenes drawn object by object (QEN_DRAW_PER_OBJECT=1), through
// the real player: two game canvases side by side, the right one a scene of actors of one and of two layers with their
// own tints and alpha edges overlapping one another, a hidden actor, a label and a tinted hologram standing between
// actors in the draw order, a row of overlapping holograms each of its own tint, a row of untinted holograms on
// whole pixels and just off them (point sprites where they meet the condition), a row of labels and two labels over
// each other, and a tile patch of tiles of several images scrolled half out of view; the left one a scene whose
// directional light draws a shadow map, a box throwing its shadow onto a wall. Both runs click the same actor. The two
// pictures are the same, pixel for pixel, and each draws what its scene holds. Beside it, a row of actors drawn
// unchanged for a while and then changed, each in one input of its draw, against the same row changed before its first
// draw.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

constexpr int kWidth = 320, kHeight = 240;

// The image list: the sample game's hero standing and walking (with alpha edges), its three ground tiles and its hero
// cheering.
std::string SheetFile()
{
    std::vector<std::string> images;
    for (const char* name :
        { "hero-stand.png", "hero-walk1.png", "grass.png", "sand.png", "stone.png", "hero-cheer.png" })
        images.push_back(ReadFileBytes(SourcePath(std::string("examples/game/Images/") + name)));
    return PackedImageList(images);
}

// Tile 0 the hero, 1 its walk, 2 to 4 the ground tiles, 5 the cheering hero on the render layer above.
const char* const kSprite = R"(<Game.SpriteData Name="Hero">
<TileAxisX X="16"/><TileAxisY Y="16"/><TileAxisZ Z="16"/>
<Tiles Name="hero"><Poses Name="still"><Sequences><Tracks ImageIndex="0"/></Sequences></Poses></Tiles>
<Tiles Name="walk"><Poses Name="still"><Sequences><Tracks ImageIndex="1"/></Sequences></Poses></Tiles>
<Tiles Name="grass"><Poses Name="still"><Sequences><Tracks ImageIndex="2"/></Sequences></Poses></Tiles>
<Tiles Name="sand"><Poses Name="still"><Sequences><Tracks ImageIndex="3"/></Sequences></Poses></Tiles>
<Tiles Name="stone"><Poses Name="still"><Sequences><Tracks ImageIndex="4"/></Sequences></Poses></Tiles>
<Tiles Name="cheer"><Poses Name="still"><Sequences><Tracks ImageIndex="5" RenderLayer="1"/></Sequences></Poses></Tiles>
</Game.SpriteData>)";

std::string Number(float value)
{
    return std::to_string(value);
}

std::string Colour(const char* name, float r, float g, float b, float a = 1)
{
    return std::string("<") + name + " Red=\"" + Number(r) + "\" Green=\"" + Number(g) + "\" Blue=\"" + Number(b)
        + "\" Alpha=\"" + Number(a) + "\"/>";
}

std::string At(float x, float y)
{
    return "<Position X=\"" + Number(x) + "\" Y=\"" + Number(y) + "\" Z=\"0\"/>";
}

// An actor logging its presses; attributes go into its element, inner XML (layers, tint) after its position.
std::string Actor(
    const std::string& name, float x, float y, const std::string& inner, const std::string& attributes = "")
{
    return "<Game.Actor Name=\"" + name + "\" PhysicsType=\"Disabled\"" + attributes + ">" + At(x, y) + inner
        + "<Event_MousePressed Code=\"" + XmlAttribute(Say("'pressed " + name + "'")) + "\"/></Game.Actor>";
}

// The scene of the right canvas, seen from above (X to the right, Y down, one pixel a unit): in list order, which is
// the draw order, the tile patch, a row of overlapping actors with a label and a hologram among them, the actor of two
// layers, the hidden actor and three actors side by side, the middle one the target of the click.
std::string PlainScene()
{
    std::string children = "<Game.Tilepatch Name=\"Ground\" Sprite=\"Hero\" PhysicsType=\"Disabled\" TileCountX=\"24\" "
                           "TileCountY=\"2\" TileCountZ=\"1\">"
        + At(-150, 88) + "</Game.Tilepatch>";
    const float tints[][3] = { { 1, 1, 1 }, { 1, 0.5f, 0.5f }, { 0.5f, 1, 0.5f }, { 0.6f, 0.6f, 1 } };
    for (int i = 0; i < 24; ++i) {
        const float* t = tints[i % 4];
        const std::string layer = "<Layers Sprite=\"Hero\" Tile=\"" + std::to_string(i % 2) + "\"/>";
        children += Actor(
            "Row" + std::to_string(i), -140.0f + 11.0f * float(i), -80, layer + Colour("TintColor", t[0], t[1], t[2]));
        if (i == 8)
            children += "<Game.Label Name=\"Score\" PhysicsType=\"Disabled\" Text=\"Score 128\" ShadowDistance=\"0.1\">"
                + At(-70, -92) + Colour("TextColorTop", 1, 1, 0.2f) + Colour("ShadowColor", 0, 0, 0, 0.8f)
                + "</Game.Label>";
        if (i == 15)
            children += "<Game.Hologram Name=\"Sign\" Image=\"Stone\" PhysicsType=\"Disabled\">" + At(34, -76)
                + "<Scale X=\"24\" Y=\"24\" Z=\"24\"/>" + Colour("TintColor", 1, 0.7f, 0.7f, 0.85f)
                + "</Game.Hologram>";
    }
    // A row of holograms of one image, each of its own tint (one white), overlapping: runs take their tints. Two of
    // them add a tint specular of their own, between holograms of the black one; three others have one black but for
    // its bits (another alpha, negative zeros, a clear black).
    const float shades[][4] = { { 1, 0.3f, 0.3f, 1 }, { 0.3f, 1, 0.3f, 0.7f }, { 1, 1, 1, 1 }, { 0.3f, 0.3f, 1, 1 },
        { 1, 1, 0.2f, 0.5f }, { 0.8f, 0.4f, 1, 1 }, { 0.2f, 0.9f, 0.9f, 1 }, { 1, 0.6f, 0.1f, 0.9f } };
    for (int i = 0; i < 8; ++i) {
        const float* c = shades[i];
        const std::string specular = i == 3 ? Colour("TintSpecular", 0.3f, 0.05f, 0.1f)
            : i == 4                        ? Colour("TintSpecular", 0.1f, 0.2f, 0.0f)
            : i == 1                        ? Colour("TintSpecular", 0, 0, 0, 0.5f)
            : i == 5                        ? Colour("TintSpecular", -0.0f, -0.0f, -0.0f)
            : i == 6                        ? Colour("TintSpecular", 0, 0, 0, 0)
                                            : std::string();
        children += "<Game.Hologram Name=\"Drop" + std::to_string(i) + "\" Image=\"Stone\" PhysicsType=\"Disabled\">"
            + At(-140.0f + 12.0f * float(i), 48) + "<Scale X=\"16\" Y=\"16\" Z=\"16\"/>"
            + Colour("TintColor", c[0], c[1], c[2], c[3]) + specular + "</Game.Hologram>";
    }
    // A row of untinted, unlit holograms of an image with alpha edges, smooth, its size: on whole pixels the runs of
    // such squares are drawn as point sprites. Tinted holograms part the row into runs: squares on whole pixels, one
    // of them turned half a turn; one half a pixel off among squares on whole pixels; one flipped over with both
    // sides drawn; one a pixel larger than its image; one flipped over, its back culled.
    // Their turns (angles about X, Y and Z, set by the script) bring the image's rows onto the canvas's.
    struct Sprite {
        float x, y;
        float scale;
        const char* turn;
        bool tinted;
        bool bothSides;
    };
    const char* const upright = "0, 0, quarter";
    const char* const halfTurn = "0, 0, -quarter";
    const char* const flipped = "half, 0, quarter";
    const Sprite sprites[] = { { -150, -40, 16, upright, false, false }, { -138, -36, 16, halfTurn, false, false },
        { -124, -41, 16, upright, false, false }, { -110, -40, 16, upright, true, false },
        { -96, -40, 16, upright, false, false }, { -83.5f, -38, 16, upright, false, false },
        { -70, -40, 16, upright, false, false }, { -56, -40, 16, upright, true, false },
        { -42, -40, 16, flipped, false, true }, { -28, -40, 16, upright, true, false },
        { -14, -40, 17, upright, false, false }, { 0, -40, 16, upright, true, false },
        { 14, -40, 16, flipped, false, false }, { 28, -40, 16, upright, false, false } };
    std::string turns = "local quarter, half = 1.5707964, 3.1415927\n";
    int sprite = 0;
    for (const Sprite& shown : sprites) {
        turns += "Sprite" + std::to_string(sprite) + ".Orientation = Root.Vector4.CreateAnglesXYZ(Root.Vector3("
            + shown.turn + "))\n";
        children += "<Game.Hologram Name=\"Sprite" + std::to_string(sprite++) + "\" PhysicsType=\"Disabled\">"
            + At(shown.x, shown.y) + "<Scale X=\"" + Number(shown.scale) + "\" Y=\"" + Number(shown.scale) + "\" Z=\""
            + Number(shown.scale) + "\"/>" + (shown.tinted ? Colour("TintColor", 0.6f, 1, 0.6f) : std::string())
            + "<Parameters Drawing=\"Tinted\" InternalVersion=\"1001001\" Filtering=\"Bilinear\""
            + (shown.bothSides ? " Siding=\"Both\"" : "") + "/></Game.Hologram>";
    }
    // A row of labels apart from one another, whose shadows and texts merge into two runs, and two labels over one
    // another, whose shadow and text each draw in their order.
    for (int i = 0; i < 6; ++i)
        children += "<Game.Label Name=\"Tag" + std::to_string(i) + "\" PhysicsType=\"Disabled\" Text=\"T"
            + std::to_string(i * 7) + "\" ShadowDistance=\"0.15\">" + At(-150.0f + 36.0f * float(i), 22)
            + Colour("ShadowColor", 0, 0, 0, 0.7f) + "</Game.Label>";
    for (int i = 0; i < 2; ++i)
        children += "<Game.Label Name=\"Over" + std::to_string(i)
            + "\" PhysicsType=\"Disabled\" Text=\"Over\" "
              "ShadowDistance=\"0.2\">"
            + At(80.0f + 3.0f * float(i), 20.0f + 2.0f * float(i)) + Colour("TextColorTop", 1, i ? 0.3f : 1, 0.3f)
            + Colour("ShadowColor", 0, 0, 0, 0.6f) + "</Game.Label>";
    children += Actor("Knight", -60, 0,
        "<Layers Sprite=\"Hero\" Tile=\"0\"/><Layers Sprite=\"Hero\" Tile=\"5\">" + Colour("TintColor", 1, 0.5f, 1)
            + "</Layers>");
    children += Actor("Ghost", -20, 0, "<Layers Sprite=\"Hero\" Tile=\"0\"/>", " Visible=\"0\"");
    for (const auto& [name, x] :
        { std::pair { "Left", 84.0f }, std::pair { "Target", 100.0f }, std::pair { "Right", 116.0f } })
        children += Actor(name, x, 0, "<Layers Sprite=\"Hero\" Tile=\"1\"/>");
    // The patch's tiles: grass, sand and stone in turn (a slot holds its tile's index plus one).
    // The sprite row's image is handed over by the script, as a game made from the guide does: the drawing of an image
    // a stored reference keeps unresolved takes another way.
    const std::string opened = "local tiles = {}\nfor slot = 1, 48 do tiles[slot] = 3 + (slot - 1) % 3 end\n"
                               "Ground.Tiles = tiles\nfor i = 0, "
        + std::to_string(sprite - 1) + " do _G['Sprite' .. i].Image = Face end\n" + turns;
    return "<Game.SceneResource Name=\"Plain\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
           "<Game.Scene Name=\"Plain\">"
        + Colour("AmbientLightColor", 1, 1, 1)
        + "<DefaultCamera Clearing=\"Color\"><Orientation X=\"0.5\" Y=\"0.5\" Z=\"-0.5\" W=\"0.5\"/>"
        + Colour("BackgroundColor", 0.2f, 0.4f, 0.2f) + "</DefaultCamera><Children>" + children
        + "</Children><Event_Opened Code=\"" + XmlAttribute(opened) + "\"/></Game.Scene></Object></Game.SceneResource>";
}

// The scene of the left canvas, looking along +X: a directional light 20 degrees off the camera's axis draws a
// shadow map, and the box in front of the wall throws its shadow onto it.
std::string LitScene()
{
    const std::string facing = "<Orientation X=\"0\" Y=\"-0.70710678\" Z=\"0\" W=\"0.70710678\"/>";
    const std::string children
        = "<Game.Light Name=\"Sun\" Style=\"Directional\" Shadowing=\"ShadowMap\" ShadowResolution=\"512\" "
          "PhysicsType=\"Disabled\"><Position X=\"-200\" Y=\"0\" Z=\"0\"/><Scale X=\"200\" Y=\"200\" Z=\"200\"/>"
          "<Orientation X=\"0\" Y=\"0\" Z=\"0.17364818\" W=\"0.98480775\"/>"
        + Colour("Color", 1, 1, 1)
        + "</Game.Light><Game.Hologram Name=\"Box\" Image=\"Stone\" PhysicsType=\"Disabled\"><Position X=\"100\" "
          "Y=\"0\" Z=\"0\"/><Scale X=\"40\" Y=\"40\" Z=\"40\"/><Parameters Type=\"Box\"/></Game.Hologram>"
          "<Game.Hologram Name=\"Wall\" Image=\"Stone\" PhysicsType=\"Disabled\"><Position X=\"200\" Y=\"0\" Z=\"0\"/>"
          "<Scale X=\"200\" Y=\"200\" Z=\"200\"/>"
        + facing + "</Game.Hologram>";
    return "<Game.SceneResource Name=\"Lit\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
           "<Game.Scene Name=\"Lit\">"
        + Colour("AmbientLightColor", 0.2f, 0.2f, 0.2f) + "<DefaultCamera Clearing=\"Color\">"
        + Colour("BackgroundColor", 0.2f, 0.4f, 0.8f) + "</DefaultCamera><Children>" + children
        + "</Children></Game.Scene></Object></Game.SceneResource>";
}

std::string Canvas(const char* name, int x)
{
    return std::string("<GUI.Canvas Name=\"") + name + "\"><Position X=\"" + std::to_string(x)
        + "\" Y=\"0\"/><Size X=\"" + std::to_string(kWidth) + "\" Y=\"" + std::to_string(kHeight) + "\"/>"
        + (x != 0 ? "<Event_Draw Code=\"" + XmlAttribute(OnThirdFrame("Frames", "rawset(_G, 'Shown', 1)")) + "\"/>"
                  : std::string())
        + "</GUI.Canvas>";
}

// One statement per line: the player resumes a delayed script only as such.
const char* const kScript = R"lua(
local signal = os.getenv('QEN_TEST_CAPTURED')
local waited = 0
while waited < 600 and not rawget(_G, 'Shown') do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
Root.Delay(Root.Time(0.5))
GUI.Windows[1].Caption = 'Drawn'
waited = 0
while waited < 900 and not io.open(signal) do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'quitting'))
Root.Quit()
)lua";

std::string Project()
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Merged\"><Size X=\""
        + std::to_string(2 * kWidth + 40) + "\" Y=\"" + std::to_string(kHeight + 40)
        + "\"/><Children><GUI.Container Name=\"Row\"><Size X=\"" + std::to_string(2 * kWidth) + "\" Y=\""
        + std::to_string(kHeight) + "\"/><Children>" + Canvas("Left", 0) + Canvas("Right", kWidth)
        + "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    // The input goes to the canvas drawn last (the right one): its first cursor presses and releases.
    const std::string cursor = "Game.State.CurrentCanvas.Cursors[1]";
    const std::string keybinds
        = "<Game.Keybinds Name=\"Controls\" Type=\"Game.KeybindsData\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.KeybindsData Name=\"Controls\"><Keybinds Name=\"Click\"><Inputs CursorAction=\"Button1\"/>"
          "<Event_Pressed Code=\""
        + XmlAttribute(cursor + ":Action(this, 1)") + "\"/><Event_Released Code=\""
        + XmlAttribute(cursor + ":Action(this, 0)") + "\"/></Keybinds></Game.KeybindsData></Object></Game.Keybinds>";
    return "<Root Name=\"Merged\"><Resources>" + window + keybinds + PlainScene() + LitScene()
        + "<Root.ImageList Name=\"Sheet\"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>"
          "<Root.Image Name=\"Stone\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
          "<Root.Image Name=\"Face\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
          "<Game.Sprite Name=\"Hero\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats><Object>"
        + kSprite
        + "</Object></Game.Sprite></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Keybinds Keybinds=\"Controls\"/>"
          "<Canvases ControlName=\"Left\"><Scenes Scenes=\"Lit\"/></Canvases>"
          "<Canvases ControlName=\"Right\"><Scenes Scenes=\"Plain\"/></Canvases></Game.Config></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute("Hero.Object.Images = Sheet\n" + std::string(kScript)) + "\"/></Children></API></Root>";
}

struct PlayerRun {
    QenResult result;
    Pixels picture;
    bool captured = false;
};

// One run of the project: its picture of the two canvases once they showed their scenes, then a click on the target.
PlayerRun RunProject(bool perObject, const std::string& tag)
{
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["QEN_DRAW_PER_OBJECT"] = perObject ? "1" : "";
    // What the kept track draws take as unchanged is compared all the same: a difference logs an error.
    options.environment["QEN_DRAW_CHECK_KEPT"] = "1";
    const std::string signal = std::string(QENTest::ProgramFolder()) + "/merged-draws-" + tag + ".captured";
    std::filesystem::remove(signal);
    options.environment["QEN_TEST_CAPTURED"] = signal;
    options.files["project.xml"] = Project();
    options.files["sheet.bin"] = SheetFile();
    options.files["stone.png"] = ReadFileBytes(SourcePath("examples/game/Images/stone.png"));
    options.files["bug.png"] = ReadFileBytes(SourcePath("examples/game/Images/hero-stand.png"));
    options.packArguments = { "--split", "Sheet=sheet.bin", "--split", "Stone=stone.png", "--split", "Face=bug.png" };
    options.timeoutSeconds = 150;
    std::future<QenResult> future = std::async(std::launch::async, [&] { return RunQen(options); });
    PlayerRun run;
    const std::string id = WaitForWindow("Drawn", 90);
    if (!id.empty()) {
        const WindowBox box = WaitForSteadyGeometry(id, 10);
        auto at = [&](int x, int y) { return std::to_string(box.x + x) + " " + std::to_string(box.y + y); };
        auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(600)); };
        Xdo("windowfocus --sync " + id);
        Xdo("mousemove " + at(10, 10), 0);
        settle();
        // The target's middle: 100 units right of the right canvas's centre.
        for (const auto& [x, y] : { std::pair { 560, 120 }, std::pair { 578, 120 }, std::pair { 580, 120 } }) {
            Xdo("mousemove --sync " + at(x, y), 0);
            settle();
        }
        Xdo("mousedown 1", 0);
        settle();
        Xdo("mouseup 1", 0);
        settle();
        const std::string path = std::string(QENTest::ProgramFolder()) + "/merged-draws-" + tag + ".png";
        std::filesystem::remove(path);
        // The canvases sit at the window's client origin.
        RunCommand("timeout 20 import -window root -crop " + std::to_string(2 * kWidth) + "x" + std::to_string(kHeight)
            + "+" + std::to_string(box.x) + "+" + std::to_string(box.y) + " +repage '" + path + "'");
        run.captured = ReadPicture(path, run.picture);
    }
    RunCommand("touch '" + signal + "'");
    run.result = future.get();
    std::filesystem::remove(signal);
    return run;
}

bool IsColour(const Pixels& picture, int x, int y, int r, int g, int b)
{
    const unsigned char* p = picture.At(x, y);
    return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
}

} // namespace

TEST(GameMergedDraws, MergedRunsShowWhatTheObjectByObjectDrawShowsAndPickTheSameActor)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const PlayerRun merged = RunProject(false, "merged");
    const PlayerRun single = RunProject(true, "single");
    for (const PlayerRun* run : { &merged, &single }) {
        ASSERT_NE(run->result.exitCode, -1) << run->result.err;
        ASSERT_TRUE(run->captured) << run->result.log;
        EXPECT_EQ(run->result.exitCode, 0) << run->result.log << run->result.err;
        EXPECT_EQ(Count(run->result.log, "App [Info] pressed "), 1u) << run->result.log;
        EXPECT_EQ(Count(run->result.log, "App [Info] pressed Target\n"), 1u) << run->result.log;
        for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
            EXPECT_EQ(run->result.log.find(level), std::string::npos) << run->result.log;
    }
    const Pixels& a = merged.picture;
    const Pixels& b = single.picture;
    ASSERT_EQ(a.width, 2 * kWidth);
    ASSERT_EQ(a.height, kHeight);
    ASSERT_EQ(b.width, a.width);
    ASSERT_EQ(b.height, a.height);
    int differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (std::memcmp(a.At(x, y), b.At(x, y), 3) == 0)
                continue;
            if (differing++ == 0)
                firstX = x, firstY = y;
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
    // Each picture shows its scenes. On the right canvas the ground patch's visible part reaches from the left edge to
    // 42 units right of the middle (its 24 tiles lie about its position, 150 units left of the middle), the hidden
    // actor's place shows the background and the target does not; the left canvas is not all background.
    const int right = kWidth;
    const int groundY = 120 + 88;
    EXPECT_FALSE(IsColour(a, right + 2, groundY, 51, 102, 51));
    EXPECT_FALSE(IsColour(a, right + 160 + 38, groundY, 51, 102, 51));
    EXPECT_TRUE(IsColour(a, right + 160 + 46, groundY, 51, 102, 51));
    EXPECT_TRUE(IsColour(a, right + 160 - 20, 120, 51, 102, 51));
    EXPECT_FALSE(IsColour(a, right + 160 + 100, 120, 51, 102, 51));
    int background = 0;
    for (int x = 0; x < kWidth; ++x)
        background += IsColour(a, x, 120, 51, 102, 204) ? 1 : 0;
    EXPECT_LT(background, kWidth);
    // The box's shadow falls on the wall right of the box, which is lit elsewhere.
    auto brightness = [&](int x, int y) {
        const unsigned char* p = a.At(x, y);
        return p[0] + p[1] + p[2];
    };
    EXPECT_LT(brightness(200, 120) * 3, brightness(60, 60));
    EXPECT_LT(brightness(212, 110) * 3, brightness(100, 200));
}

namespace {

// A sprite for the actors that change: tile 0 the hero, turned with its actor, with a second pose of the cheering hero;
// tile 1 its walk.
const char* const kChangingSprite = R"(<Game.SpriteData Name="Poser">
<TileAxisX X="16"/><TileAxisY Y="16"/><TileAxisZ Z="16"/>
<Tiles Name="hero" DirectionRotateGraphic="Z"><Poses Name="still"><Sequences><Tracks ImageIndex="0"/></Sequences></Poses>
<Poses Name="cheer"><Sequences><Tracks ImageIndex="5"/></Sequences></Poses></Tiles>
<Tiles Name="walk"><Poses Name="still"><Sequences><Tracks ImageIndex="1"/></Sequences></Poses></Tiles>
</Game.SpriteData>)";

constexpr int kChangeWidth = 320, kChangeHeight = 64;

// What one actor of the row changes, as a statement on the actor named P: each changes one input of its draw.
struct ActorChange {
    const char* input;
    std::string statement;
};

std::vector<ActorChange> ActorChanges()
{
    return {
        { "position", "P.Position = Root.Vector3(P.Position.X + 6, 4, 0)" },
        { "orientation", "P.Orientation = Root.Vector4.CreateAnglesXYZ(Root.Vector3(0, 0, 1.5707964))" },
        { "scale", "P.Scale = Root.Vector3(1.5, 1.5, 1.5)" },
        { "tint", "P.TintColor = Root.ColorHDR(1, 0.4, 0.4, 1)" },
        { "tint specular", "P.TintSpecular = Root.ColorHDR(0.3, 0.3, 0, 1)" },
        { "layer tile", "P.Layers[1].Tile = 1" },
        { "layer tint", "P.Layers[1].TintColor = Root.ColorHDR(0.4, 0.4, 1, 1)" },
        { "pose renamed", "P.Poses[1].Name = 'cheer'" },
        { "pose played", "P:PlayPose('cheer')" },
        { "visibility", "P.Visible = false" },
    };
}

float ChangeX(size_t index)
{
    return -144.0f + 32.0f * float(index);
}

// A scene of the row of actors, their names prefixed; its Opened script applies every change, after a wait when one
// is given, and then sets the flag given.
std::string ChangeScene(const std::string& name, const std::string& prefix, const std::string& opened)
{
    std::string children;
    for (size_t i = 0; i < ActorChanges().size(); ++i)
        children += "<Game.Actor Name=\"" + prefix + std::to_string(i) + "\" PhysicsType=\"Disabled\">"
            + At(ChangeX(i), 0) + "<Layers Sprite=\"Poser\" Tile=\"0\"/><Poses Name=\"still\"/></Game.Actor>";
    return "<Game.SceneResource Name=\"" + name + "\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
        + "<Game.Scene Name=\"" + name + "\">" + Colour("AmbientLightColor", 1, 1, 1)
        + "<DefaultCamera Clearing=\"Color\"><Orientation X=\"0.5\" Y=\"0.5\" Z=\"-0.5\" W=\"0.5\"/>"
        + Colour("BackgroundColor", 0.2f, 0.4f, 0.2f) + "</DefaultCamera><Children>" + children + "</Children>"
        + (opened.empty() ? std::string() : "<Event_Opened Code=\"" + XmlAttribute(opened) + "\"/>")
        + "</Game.Scene></Object></Game.SceneResource>";
}

// The changes on the actors of the prefix, one statement a line.
std::string ApplyChanges(const std::string& prefix)
{
    std::string code;
    const std::vector<ActorChange> changes = ActorChanges();
    for (size_t i = 0; i < changes.size(); ++i) {
        std::string statement = changes[i].statement;
        for (size_t at = statement.find('P'); at != std::string::npos; at = statement.find('P', at + 1)) {
            const bool alone = (at == 0 || !std::isalnum(static_cast<unsigned char>(statement[at - 1])))
                && (at + 1 == statement.size() || !std::isalnum(static_cast<unsigned char>(statement[at + 1])));
            if (alone)
                statement.replace(at, 1, prefix + std::to_string(i));
        }
        code += statement + "\n";
    }
    return code;
}

// Three canvases one above the other: the row as it began (Before), the row drawn for a while and then changed
// (Changed), and the row changed before it was drawn (After).
std::string ChangeProject()
{
    std::string canvases;
    const char* const names[] = { "Before", "Changed", "After" };
    for (int i = 0; i < 3; ++i)
        canvases += std::string("<GUI.Canvas Name=\"") + names[i] + "\" FramerateMaximum=\"60\"><Position X=\"0\" Y=\""
            + std::to_string(i * kChangeHeight) + "\"/><Size X=\"" + std::to_string(kChangeWidth) + "\" Y=\""
            + std::to_string(kChangeHeight) + "\"/></GUI.Canvas>";
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Changing\"><Size X=\""
        + std::to_string(kChangeWidth + 40) + "\" Y=\"" + std::to_string(3 * kChangeHeight + 40)
        + "\"/><Children><GUI.Container Name=\"Column\"><Size X=\"" + std::to_string(kChangeWidth) + "\" Y=\""
        + std::to_string(3 * kChangeHeight) + "\"/><Children>" + canvases
        + "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    // The changed row is drawn unchanged for a second first, so that whatever its draws keep from one frame to the
    // next is in place when each actor changes.
    const std::string changed = "Root.Delay(Root.Time(1))\n" + ApplyChanges("C") + "rawset(_G, 'RowChanged', 1)\n";
    const std::string script = "local signal = os.getenv('QEN_TEST_CAPTURED')\n"
                               "local waited = 0\n"
                               "while waited < 600 and not rawget(_G, 'RowChanged') do\n"
                               "Root.Delay(Root.Time(0.1))\n"
                               "waited = waited + 1\n"
                               "end\n"
                               "Root.Delay(Root.Time(0.5))\n"
                               "GUI.Windows[1].Caption = 'Drawn'\n"
                               "waited = 0\n"
                               "while waited < 900 and not io.open(signal) do\n"
                               "Root.Delay(Root.Time(0.1))\n"
                               "waited = waited + 1\n"
                               "end\n"
                               "Root.Quit()\n";
    return "<Root Name=\"Changing\"><Resources>" + window + ChangeScene("Before", "B", "")
        + ChangeScene("Changed", "C", changed) + ChangeScene("After", "A", ApplyChanges("A"))
        + "<Root.ImageList Name=\"Sheet\"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>"
          "<Game.Sprite Name=\"Poser\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats><Object>"
        + kChangingSprite
        + "</Object></Game.Sprite></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config>"
          "<Canvases ControlName=\"Before\"><Scenes Scenes=\"Before\"/></Canvases>"
          "<Canvases ControlName=\"Changed\"><Scenes Scenes=\"Changed\"/></Canvases>"
          "<Canvases ControlName=\"After\"><Scenes Scenes=\"After\"/></Canvases></Game.Config></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute("Poser.Object.Images = Sheet\n" + script) + "\"/></Children></API></Root>";
}

// The picture of the three canvases once the changed row was drawn changed for a while.
PlayerRun RunChangeProject()
{
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    const std::string signal = std::string(QENTest::ProgramFolder()) + "/actor-changes.captured";
    std::filesystem::remove(signal);
    options.environment["QEN_TEST_CAPTURED"] = signal;
    options.environment["QEN_DRAW_CHECK_KEPT"] = "1";
    options.files["project.xml"] = ChangeProject();
    options.files["sheet.bin"] = SheetFile();
    options.packArguments = { "--split", "Sheet=sheet.bin" };
    options.timeoutSeconds = 150;
    std::future<QenResult> future = std::async(std::launch::async, [&] { return RunQen(options); });
    PlayerRun run;
    const std::string id = WaitForWindow("Drawn", 90);
    if (!id.empty()) {
        const WindowBox box = WaitForSteadyGeometry(id, 10);
        const std::string path = std::string(QENTest::ProgramFolder()) + "/actor-changes.png";
        std::filesystem::remove(path);
        RunCommand("timeout 20 import -window root -crop " + std::to_string(kChangeWidth) + "x"
            + std::to_string(3 * kChangeHeight) + "+" + std::to_string(box.x) + "+" + std::to_string(box.y)
            + " +repage '" + path + "'");
        run.captured = ReadPicture(path, run.picture);
    }
    RunCommand("touch '" + signal + "'");
    run.result = future.get();
    std::filesystem::remove(signal);
    return run;
}

// The pixels of one canvas's cell about an actor of the row that differ between two canvases.
int DifferingInCell(const Pixels& picture, int firstCanvas, int secondCanvas, size_t actor)
{
    const int middle = kChangeWidth / 2 + int(ChangeX(actor));
    int differing = 0;
    for (int y = 0; y < kChangeHeight; ++y)
        for (int x = std::max(0, middle - 16); x < std::min(kChangeWidth, middle + 16); ++x)
            differing += std::memcmp(picture.At(x, firstCanvas * kChangeHeight + y),
                             picture.At(x, secondCanvas * kChangeHeight + y), 3)
                    != 0
                ? 1
                : 0;
    return differing;
}

} // namespace

// Actors drawn unchanged for many frames, then each changed in one input of its draw, show what the same actors
// changed before their first draw show: nothing an actor's draw keeps from one frame to the next outlives a change.
TEST(GameMergedDraws, ActorsChangedAfterManyDrawsShowWhatActorsChangedBeforeTheirFirstShow)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const PlayerRun run = RunChangeProject();
    ASSERT_NE(run.result.exitCode, -1) << run.result.err;
    ASSERT_TRUE(run.captured) << run.result.log;
    EXPECT_EQ(run.result.exitCode, 0) << run.result.log << run.result.err;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(run.result.log.find(level), std::string::npos) << run.result.log;
    const Pixels& picture = run.picture;
    ASSERT_EQ(picture.width, kChangeWidth);
    ASSERT_EQ(picture.height, 3 * kChangeHeight);
    const std::vector<ActorChange> changes = ActorChanges();
    for (size_t i = 0; i < changes.size(); ++i) {
        // The change shows (the row as it began differs there), and the changed row shows it as the row changed
        // before its first draw does.
        EXPECT_GT(DifferingInCell(picture, 0, 2, i), 0) << changes[i].input;
        EXPECT_EQ(DifferingInCell(picture, 1, 2, i), 0) << changes[i].input;
    }
    int differing = 0;
    for (int y = 0; y < kChangeHeight; ++y)
        for (int x = 0; x < kChangeWidth; ++x)
            differing += std::memcmp(picture.At(x, kChangeHeight + y), picture.At(x, 2 * kChangeHeight + y), 3) != 0;
    EXPECT_EQ(differing, 0);
}
