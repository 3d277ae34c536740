// Actors through the real player: a project script builds a scene with an actor of two sprite layers (the second hung
// on the first one's attachment track), a tile patch and a hologram, shows it on the game canvas and plays poses; it
// logs the attachment points and the pose durations, and once the jump has ended the poses that are left, the scene
// time that passed and the attachment point again. A row of actors of two sprites, each differing from the one before
// in one thing its entries are built of, shows what each holds, before and after a script gives a pose another
// sequence.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <future>
#include <regex>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

// The image list's packed file: a red body and a white hat.
std::string SheetFile()
{
    return PackedImageList(
        { RgbPng(16, 16, [](int, int) { return 0xFF0000u; }), RgbPng(8, 8, [](int, int) { return 0xFFFFFFu; }) });
}

// Tile 0, the body: "walk" (0.8 s) shows image 0 and carries attachment 1 on a track keyed from (0, 0, 10) to
// (0, 4, 10) and turned a quarter about Z; "jump" (1.5 s). Tile 1, the hat, and tile 2, a floor tile.
const char* const kSprite = R"(<Game.SpriteData Name="Hero">
<TileAxisX X="16"/><TileAxisY Y="16"/><TileAxisZ Z="16"/>
<Tiles Name="body">
<Poses Name="walk" SequenceDuration="0.8"><Sequences>
<Tracks ImageIndex="0"/>
<Tracks AttachmentIndex="1">
<KeysPosition Time="0"><Value X="0" Y="0" Z="10"/></KeysPosition>
<KeysPosition Time="0.8"><Value X="0" Y="4" Z="10"/></KeysPosition>
<KeysOrientation Time="0"><Value Z="0.70710677" W="0.70710677"/></KeysOrientation>
</Tracks>
</Sequences></Poses>
<Poses Name="jump" SequenceDuration="1.5"><Sequences><Tracks ImageIndex="0"/></Sequences></Poses>
</Tiles>
<Tiles Name="hat"><Poses Name="walk" SequenceDuration="0.8"><Sequences><Tracks ImageIndex="1" RenderLayer="1"/></Sequences></Poses></Tiles>
<Tiles Name="floor"><Poses Name="still"><Sequences><Tracks ImageIndex="1"/></Sequences></Poses></Tiles>
</Game.SpriteData>)";

// One statement per line: the player resumes a delayed script only as such, and keeps only values (no functions or
// tables) in the locals of a delayed run, so the helpers are globals.
const char* const kScript = R"(
rawset(_G, 'say', function(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end)
rawset(_G, 'list', function(values, four) local parts = {} for i = 1, #values do local v = values[i] parts[#parts + 1] = four and string.format('%.2f %.2f %.2f %.2f', v.X, v.Y, v.Z, v.W) or string.format('%.2f %.2f %.2f', v.X, v.Y, v.Z) end return table.concat(parts, ' | ') end)
rawset(_G, 'poses', function(actor) local parts = {} for i = 1, #actor.Poses do local p = actor.Poses[i] parts[#parts + 1] = string.format('%s speed %.2f time %.2f limit %d duration %.2f', p.Name, p.Speed, p.Time, p.Limit, p.Duration) end return table.concat(parts, ' | ') end)
rawset(_G, 'find', function(name) local resources = Root.SystemInfo.Resources for i = 1, #resources do local entry = resources[i] if entry and entry.Name == name then return entry end end end)
rawset(_G, 'signal', os.getenv('QEN_TEST_CAPTURED'))
local waited = 0
while waited < 600 and not (Game.State ~= null and #Game.State.Canvases > 0) do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
local hero = find('Hero')
hero:PrimeObject()
hero.Object.Images = find('Sheet')
local scene = Game.Scene()
scene.Frozen = false
scene.AmbientLightColor = Root.ColorHDR(1, 1, 1, 1)
scene.DefaultCamera.Clearing = 1
scene.DefaultCamera.BackgroundColor = Root.ColorHDR(0, 0, 0, 1)
scene.DefaultCamera.Orientation = Root.Vector4.CreateAnglesXYZ(Root.Vector3(0, 1.5707964, 0))
local knight = Game.Actor()
knight.Name = 'Knight'
knight.Layers = { Game.ActorLayer(hero, 0), Game.ActorLayer(hero, 1, Root.ColorHDR(1, 1, 0, 1), 1) }
scene:_Add_Children(knight)
local floor = Game.Tilepatch()
floor.Position = Root.Vector3(-30, -50, 0)
floor.TileCountX = 2
floor.TileCountY = 1
floor.TileCountZ = 1
floor.Tiles = { 3, 3 }
floor.Sprite = hero
scene:_Add_Children(floor)
local sign = Game.Hologram()
sign.Image = find('Logo')
sign.Position = Root.Vector3(0, 40, 0)
sign.Scale = Root.Vector3(16, 16, 16)
scene:_Add_Children(sign)
say('canvases ' .. #Game.State.Canvases)
Game.State.Canvases[1]:_Add_Scenes(scene)
say('durations walk ' .. string.format('%.2f', knight:GetPoseDuration('walk')) .. ' jump ' .. string.format('%.2f', knight:GetPoseDuration('jump')) .. ' none ' .. string.format('%.2f', knight:GetPoseDuration('swim')))
knight:PlayPose('walk', 1, 0, 0, 0.2)
say('positions ' .. list(knight:GetAttachmentPositions(1)))
say('orientations ' .. list(knight:GetAttachmentOrientations(1), true))
say('unused ' .. #knight:GetAttachmentPositions(5))
knight:PlayPose('jump', 1, 0, 1)
knight:PlayPose('walk', 0, 4, 0, 0.6)
say('playing ' .. poses(knight))
say('during the jump ' .. #knight:GetAttachmentPositions(1))
rawset(_G, 'Knight', knight)
rawset(_G, 'Started', knight.Time)
rawset(_G, 'Shown', rawget(_G, 'Frames') or 0)
waited = 0
while waited < 600 and (rawget(_G, 'Frames') or 0) < rawget(_G, 'Shown') + 3 do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
GUI.Windows[1].Caption = 'Drawn'
waited = 0
while waited < 600 and not io.open(rawget(_G, 'signal')) do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
waited = 0
while waited < 600 and #rawget(_G, 'Knight').Poses > 1 do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
knight = rawget(_G, 'Knight')
say(string.format('elapsed %.4f', knight.Time - rawget(_G, 'Started')))
say('after ' .. poses(knight))
say('positions after ' .. list(knight:GetAttachmentPositions(1)))
say('floor tiles ' .. floor.TileCountX .. ' ' .. floor.TileCountY .. ' ' .. floor.TileCountZ)
Root.Quit()
)";

// The canvas's own Draw script runs after the draw hook: it counts the frames drawn.
const char* const kCountFrames = "if GUI.ActiveRenderer.CurrentPhase == 0 then\n"
                                 "  rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)\n"
                                 "end\n";

std::string Project()
{
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Actors\"><Size X=\"200\" "
                               "Y=\"160\"/><Children><GUI.Container Name=\"Row\"><Size X=\"160\" Y=\"120\"/>"
                               "<Children><GUI.Canvas Name=\"Screen\"><Position X=\"0\" Y=\"0\"/><Size X=\"160\" "
                               "Y=\"120\"/><Event_Draw Code=\""
        + XmlAttribute(kCountFrames)
        + "\"/></GUI.Canvas></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Actors\"><Resources>" + window
        + "<Root.ImageList Name=\"Sheet\"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>"
          "<Root.Image Name=\"Logo\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
          "<Game.Sprite Name=\"Hero\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats><Object>"
        + kSprite
        + "</Object></Game.Sprite></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases ControlName=\"Screen\"/>"
          "</Game.Config></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kScript) + "\"/></Children></API></Root>";
}

} // namespace

TEST(GameActors, AScriptMadeSceneWithAnActorPlaysPosesAndAnswersItsAttachments)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = Project();
    options.files["sheet.bin"] = SheetFile();
    options.files["logo.png"] = RgbPng(8, 8, [](int x, int) { return x < 4 ? 0x00FF00u : 0x0000FFu; });
    options.packArguments = { "--split", "Sheet=sheet.bin", "--split", "Logo=logo.png" };
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    const std::string signal = std::string(QENTest::ProgramFolder()) + "/game-actors.captured";
    std::filesystem::remove(signal);
    options.environment["QEN_TEST_CAPTURED"] = signal;
    options.timeoutSeconds = 120;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    // The frame while the poses play, from the screen, once three frames showed the scene; the script waits for the
    // picture before it goes on.
    Pixels picture;
    WindowBox box;
    bool captured = false;
    const std::string id = WaitForWindow("Drawn", 60);
    if (!id.empty()) {
        box = WindowGeometry(id);
        const std::string path = std::string(QENTest::ProgramFolder()) + "/game-actors.png";
        std::filesystem::remove(path);
        RunCommand("timeout 20 import -window root '" + path + "'");
        captured = ReadPicture(path, picture);
    }
    RunCommand("touch '" + signal + "'");
    QenResult result = run.get();
    std::filesystem::remove(signal);
    ASSERT_NE(result.exitCode, -1) << result.err;
    ASSERT_TRUE(captured) << result.log;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const char* const expected[] = {
        "App [Info] canvases 1",
        // The durations of the sprite poses; a name no pose carries has none.
        "App [Info] durations walk 0.80 jump 1.50 none 0.00",
        // At pose time 0.2 of 0.8 the attachment track is a quarter of the way from (0, 0, 10) to (0, 4, 10), in
        // the sprite's own space, turned a quarter about Z.
        "App [Info] positions 0.00 1.00 10.00",
        "App [Info] orientations 0.00 0.00 0.71 0.71",
        "App [Info] unused 0",
        // A limit takes the jump's length; speed 0 with a play time of 4 s gives a speed of 0.8 / 4.
        ("App [Info] playing walk speed 0.20 time 0.60 limit 0 duration 0.80 | jump speed 1.00 time 0.00 limit 1 "
         "duration 1.50"),
        // The newer jump shows on render layer 0 and hides the walk's tracks there, the attachment track with them.
        "App [Info] during the jump 0",
    };
    size_t from = 0;
    for (const char* line : expected) {
        const size_t at = result.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.log;
        from = at;
    }
    // Once the jump played its one cycle of 1.5 s of scene time and ended, the walk has gone on at a fifth of the
    // speed of the scene's time since it started (its time wraps only when drawn).
    std::smatch match;
    const std::regex elapsed(R"(App \[Info\] elapsed ([\d.]+)\n)");
    ASSERT_TRUE(std::regex_search(result.log, match, elapsed)) << result.log;
    const double ticked = std::stod(match[1]);
    EXPECT_GE(ticked, 1.5);
    const std::regex after(R"(App \[Info\] after walk speed 0\.20 time ([\d.]+) limit 0 duration 0\.80\n)");
    ASSERT_TRUE(std::regex_search(result.log, match, after)) << result.log;
    const double walked = std::stod(match[1]);
    EXPECT_NEAR(walked, 0.6 + 0.2 * ticked, 0.01);
    // With the jump gone the attachment is back, at the walk's time looped over its 0.8 s.
    const std::regex back(R"(App \[Info\] positions after 0\.00 ([\d.]+) 10\.00\n)");
    ASSERT_TRUE(std::regex_search(result.log, match, back)) << result.log;
    EXPECT_NEAR(std::stod(match[1]), 4.0 * std::fmod(walked, 0.8) / 0.8, 0.03);
    // The tile patch keeps the grid it was given.
    EXPECT_NE(result.log.find("App [Info] floor tiles 2 1 1"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;

    // On the canvas, seen from above: the red body of 16 pixels about the centre with the yellow-tinted hat drawn
    // over its middle, and the hologram's two-coloured picture 40 pixels to the side; the picture is written to the
    // build tree as "game-actors.png".
    auto colour = [&](int x, int y) {
        const unsigned char* p = picture.At(box.x + x, box.y + y);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    EXPECT_EQ(colour(74, 54), "255,0,0");
    EXPECT_EQ(colour(86, 66), "255,0,0");
    EXPECT_EQ(colour(80, 60), "255,255,0");
    const std::string left = colour(116, 60), right = colour(124, 60);
    EXPECT_TRUE((left == "0,0,255" && right == "0,255,0") || (left == "0,255,0" && right == "0,0,255"))
        << left << " " << right;
    // The tile patch's two white floor tiles, a grid step of 16 apart, down and to the left.
    EXPECT_EQ(colour(38, 82), "255,255,255");
    EXPECT_EQ(colour(38, 98), "255,255,255");
    EXPECT_EQ(colour(38, 90), "0,0,0");
    EXPECT_EQ(colour(10, 10), "0,0,0");
    EXPECT_EQ(colour(150, 110), "0,0,0");
}

namespace {

// Four solid images: red, green, blue and white.
std::string ColoursFile()
{
    std::vector<std::string> images;
    for (uint32_t colour : { 0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu })
        images.push_back(RgbPng(16, 16, [colour](int, int) { return colour; }));
    return PackedImageList(images);
}

// Tile 0 shows red in its pose "still" and green in "other"; tile 1 blue; tile 2 white on the render layer above.
// The second sprite's tile 0 shows blue.
const char* const kRowSprite = R"(<Game.SpriteData Name="Row">
<TileAxisX X="16"/><TileAxisY Y="16"/><TileAxisZ Z="16"/>
<Tiles Name="a"><Poses Name="still"><Sequences><Tracks ImageIndex="0"/></Sequences></Poses>
<Poses Name="other"><Sequences><Tracks ImageIndex="1"/></Sequences></Poses></Tiles>
<Tiles Name="b"><Poses Name="still"><Sequences><Tracks ImageIndex="2"/></Sequences></Poses></Tiles>
<Tiles Name="c"><Poses Name="still"><Sequences><Tracks ImageIndex="3" RenderLayer="1"/></Sequences></Poses></Tiles>
</Game.SpriteData>)";
const char* const kAltSprite = R"(<Game.SpriteData Name="Alt">
<TileAxisX X="16"/><TileAxisY Y="16"/><TileAxisZ Z="16"/>
<Tiles Name="a"><Poses Name="still"><Sequences><Tracks ImageIndex="2"/></Sequences></Poses></Tiles>
</Game.SpriteData>)";

// The row of actors, in draw order: each differs from the one before in one thing its sprite entries are built of
// (the tile, the pose played, the number of layers, the sprite), or in nothing. The last one is built as the first.
struct RowActor {
    const char* layers;
    const char* pose;
};
const RowActor kRow[] = {
    { R"(<Layers Sprite="Row"/>)", "still" },
    { R"(<Layers Sprite="Row"/>)", "still" },
    { R"(<Layers Sprite="Row" Tile="1"/>)", "still" },
    { R"(<Layers Sprite="Row"/>)", "other" },
    { R"(<Layers Sprite="Row"/>)", "still" },
    { R"(<Layers Sprite="Row"/><Layers Sprite="Row" Tile="2"/>)", "still" },
    { R"(<Layers Sprite="Alt"/>)", "still" },
    { R"(<Layers Sprite="Row"/>)", "still" },
};
constexpr int kRowCount = int(sizeof(kRow) / sizeof(kRow[0]));

// The actors stand 20 units apart along X; the camera sees the scene from above, one pixel a unit, X to the right.
float RowX(int i)
{
    return -70.0f + 20.0f * float(i);
}

// Once three frames showed the row, the window says so; after the first picture the script gives tile 0's pose
// "still" the sequence of its pose "other", and says so again three frames later.
const char* const kRowScript = R"(
Row.Object.Images = Colours
Alt.Object.Images = Colours
local waited = 0
while waited < 600 and (rawget(_G, 'Frames') or 0) < 3 do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
GUI.Windows[1].Caption = 'Drawn'
waited = 0
while waited < 600 and not io.open(os.getenv('QEN_TEST_CAPTURED') .. '.1') do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
Row.Object.Tiles[1].Poses[1].Sequences = Row.Object.Tiles[1].Poses[2].Sequences
rawset(_G, 'Changed', rawget(_G, 'Frames'))
waited = 0
while waited < 600 and rawget(_G, 'Frames') < rawget(_G, 'Changed') + 3 do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
GUI.Windows[1].Caption = 'Changed'
waited = 0
while waited < 600 and not io.open(os.getenv('QEN_TEST_CAPTURED') .. '.2') do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
Root.Quit()
)";

std::string RowProject()
{
    std::string actors;
    for (int i = 0; i < kRowCount; ++i)
        actors += "<Game.Actor Name=\"Row" + std::to_string(i) + "\" PhysicsType=\"Disabled\"><Position X=\""
            + std::to_string(RowX(i)) + "\" Y=\"0\" Z=\"0\"/>" + kRow[i].layers + "<Poses Name=\"" + kRow[i].pose
            + "\"/></Game.Actor>";
    const std::string scene
        = "<Game.SceneResource Name=\"Field\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Field\"><AmbientLightColor Red=\"1\" Green=\"1\" Blue=\"1\" Alpha=\"1\"/>"
          "<DefaultCamera Clearing=\"Color\"><Orientation X=\"0.5\" Y=\"0.5\" Z=\"-0.5\" W=\"0.5\"/>"
          "<BackgroundColor Red=\"0\" Green=\"0\" Blue=\"0\" Alpha=\"1\"/></DefaultCamera><Children>"
        + actors + "</Children></Game.Scene></Object></Game.SceneResource>";
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Row\"><Size X=\"240\" "
                               "Y=\"100\"/><Children><GUI.Container Name=\"Box\"><Size X=\"200\" Y=\"60\"/>"
                               "<Children><GUI.Canvas Name=\"Screen\"><Position X=\"0\" Y=\"0\"/><Size X=\"200\" "
                               "Y=\"60\"/><Event_Draw Code=\""
        + XmlAttribute(kCountFrames)
        + "\"/></GUI.Canvas></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Row\"><Resources>" + window + scene
        + "<Root.ImageList Name=\"Colours\"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>"
          "<Game.Sprite Name=\"Row\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats><Object>"
        + kRowSprite
        + "</Object></Game.Sprite><Game.Sprite Name=\"Alt\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/>"
          "</Formats><Object>"
        + kAltSprite
        + "</Object></Game.Sprite></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases ControlName=\"Screen\">"
          "<Scenes Scenes=\"Field\"/></Canvases></Game.Config></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kRowScript) + "\"/></Children></API></Root>";
}

// The screen once the window has the caption, with the window's place.
bool CaptureWindow(const std::string& caption, const std::string& name, Pixels& picture, WindowBox& box)
{
    const std::string id = WaitForWindow(caption, 60);
    if (id.empty())
        return false;
    box = WindowGeometry(id);
    const std::string path = std::string(QENTest::ProgramFolder()) + "/" + name;
    std::filesystem::remove(path);
    RunCommand("timeout 20 import -window root '" + path + "'");
    return ReadPicture(path, picture);
}

} // namespace

TEST(GameActors, ActorsOfOneSpriteInARowEachShowTheirOwnEntriesAndTheSpritesChange)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = RowProject();
    options.files["colours.bin"] = ColoursFile();
    options.packArguments = { "--split", "Colours=colours.bin" };
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    const std::string signal = std::string(QENTest::ProgramFolder()) + "/game-actors-row.captured";
    for (const char* step : { ".1", ".2" })
        std::filesystem::remove(signal + step);
    options.environment["QEN_TEST_CAPTURED"] = signal;
    options.timeoutSeconds = 120;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    Pixels before, after;
    WindowBox box, boxAfter;
    const bool drawn = CaptureWindow("Drawn", "game-actors-row.png", before, box);
    RunCommand("touch '" + signal + ".1'");
    const bool changed = drawn && CaptureWindow("Changed", "game-actors-row-changed.png", after, boxAfter);
    RunCommand("touch '" + signal + ".2'");
    QenResult result = run.get();
    for (const char* step : { ".1", ".2" })
        std::filesystem::remove(signal + step);
    ASSERT_NE(result.exitCode, -1) << result.err;
    ASSERT_TRUE(drawn) << result.log;
    ASSERT_TRUE(changed) << result.log;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    auto colour = [](const Pixels& picture, const WindowBox& at, int i) {
        const unsigned char* p = picture.At(at.x + 100 + int(RowX(i)), at.y + 30);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    const std::string red = "255,0,0", green = "0,255,0", blue = "0,0,255", white = "255,255,255";
    // Each actor shows its own tile, pose, layers and sprite, whatever the actor drawn before it showed.
    const std::string first[kRowCount] = { red, red, blue, green, red, white, blue, red };
    // Then tile 0 shows green in its pose "still" too.
    const std::string second[kRowCount] = { green, green, blue, green, green, white, blue, green };
    for (int i = 0; i < kRowCount; ++i) {
        EXPECT_EQ(colour(before, box, i), first[i]) << "actor " << i << " before the change";
        EXPECT_EQ(colour(after, boxAfter, i), second[i]) << "actor " << i << " after the change";
    }
    // Between the actors, the background.
    const unsigned char* gap = before.At(box.x + 100 + int(RowX(0)) + 10, box.y + 30);
    EXPECT_EQ(gap[0] + gap[1] + gap[2], 0);
}
