// Scene objects answering the mouse through the real player: a script builds a scene with an actor and a hologram
// on the game canvas; the pointer, moved by xdotool, hovers over each and a mouse-button binding presses and releases
// through the first cursor. The objects' own event scripts log each event once, found by the hit-test pass of the
// ordinary scene draw.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace QENTest;

namespace {

// The pointer positions in the test are fixed numbers that assume this size: (80, 60) is the
// middle of the canvas, so a change here needs new positions there too.
constexpr int kWidth = 160, kHeight = 120;

// The sheet holds one image as large as the sprite's 16-unit tiles, and ImageIndex 0 in kSprite
// refers to it.
std::string SheetFile()
{
    return PackedImageList({ RgbPng(16, 16, [](int, int) { return 0xFF0000u; }) });
}

// The sprite names no image list. kScript assigns the packed sheet to it and must do so before it
// plays the pose "stand".
const char* const kSprite = R"(<Game.SpriteData Name="Hero">
<TileAxisX X="16"/><TileAxisY Y="16"/><TileAxisZ Z="16"/>
<Tiles Name="body"><Poses Name="stand"><Sequences><Tracks ImageIndex="0"/></Sequences></Poses></Tiles>
</Game.SpriteData>)";

// The events of an object, each logging itself; the hologram's release ends the run.
std::string Events(const std::string& name)
{
    // This is Lua source, not text to log: the quotes belong to the script. Joined to the name it
    // gives 'entered Knight' .. ' device ' .. Device, which logs "entered Knight device 0".
    const std::string extras = "' device ' .. Device";
    const std::string button = extras + " .. ' by ' .. Keybind.Name";
    // Each script passes through XmlAttribute because its quotes would otherwise end the Code
    // attribute. Only the Sign's release sets the global 'done' that kScript polls, since the Sign
    // is clicked last; setting it for the Knight too would end the run halfway. The line break
    // keeps that statement on a line of its own.
    std::string events = "<Event_MouseEntered Code=\"" + XmlAttribute(Say("'entered " + name + "' .. " + extras))
        + "\"/><Event_MouseLeft Code=\"" + XmlAttribute(Say("'left " + name + "'")) + "\"/><Event_MousePressed Code=\""
        + XmlAttribute(Say("'pressed " + name + "' .. " + button)) + "\"/><Event_MouseReleased Code=\""
        + XmlAttribute(Say("'released " + name + "' .. " + button) + (name == "Sign" ? "\nrawset(_G, 'done', 1)" : ""))
        + "\"/>";
    return events;
}

// Seen from above: the actor in the middle of the canvas, the hologram 40 pixels to its right.
std::string Scene()
{
    // The camera's orientation is a quarter turn about Y (0.7071 is the sine and cosine of 45
    // degrees), which makes the world's Y axis run to the right on screen. The Sign's Y of 40
    // therefore puts its centre at pixel 80 + 40 = 120. The Knight has to stay the first child,
    // because kScript plays the pose on Children[1].
    return "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
           "<Game.Scene Name=\"Level\"><AmbientLightColor Red=\"1\" Green=\"1\" Blue=\"1\" Alpha=\"1\"/>"
           "<DefaultCamera Clearing=\"Color\"><Orientation Y=\"0.70710678\" W=\"0.70710678\"/>"
           "<BackgroundColor Red=\"0\" Green=\"0\" Blue=\"0\" Alpha=\"1\"/></DefaultCamera><Children>"
           "<Game.Actor Name=\"Knight\"><Layers Sprite=\"Hero\"/>"
        + Events("Knight")
        + "</Game.Actor><Game.Hologram Name=\"Sign\" Image=\"Logo\"><Position X=\"0\" Y=\"40\" Z=\"0\"/>"
          "<Scale X=\"16\" Y=\"16\" Z=\"16\"/>"
        + Events("Sign") + "</Game.Hologram></Children></Game.Scene></Object></Game.SceneResource>";
}

// One statement per line: the player resumes a delayed script only as such.
const char* const kScript = R"lua(
rawset(_G, 'find', function(name) local resources = Root.SystemInfo.Resources for i = 1, #resources do local entry = resources[i] if entry and entry.Name == name then return entry end end end)
Root.Delay(Root.Time(0.5))
local hero = find('Hero')
hero:PrimeObject()
hero.Object.Images = find('Sheet')
local scene = Game.State.Canvases[1].Scenes[1]
scene.Children[1]:PlayPose('stand', 1, 0, 0, 0)
Root.Delay(Root.Time(0.5))
GUI.Windows[1].Caption = 'Ready'
local waited = 0
while waited < 600 and not rawget(_G, 'done') do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'quitting'))
Root.Quit()
)lua";

std::string Project()
{
    // The canvas sits at 0, 0 in its container, so the test adds only the window's own origin to a
    // canvas position. The window is 40 larger than the canvas each way, here 200 by 160.
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Mouse\"><Size X=\""
        + std::to_string(kWidth + 40) + "\" Y=\"" + std::to_string(kHeight + 40)
        + "\"/><Children><GUI.Container Name=\"Row\"><Size X=\"" + std::to_string(kWidth) + "\" Y=\""
        + std::to_string(kHeight) + "\"/><Children><GUI.Canvas Name=\"Game\"><Position X=\"0\" Y=\"0\"/><Size X=\""
        + std::to_string(kWidth) + "\" Y=\"" + std::to_string(kHeight)
        + "\"/></GUI.Canvas></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    // The left button presses and releases through the canvas's first cursor.
    const std::string cursor = "Game.State.Canvases[1].Cursors[1]";
    // The second argument tells the press (1) from the release (0). The binding passes itself as
    // the first, and its name "Click" comes back in the objects' scripts as Keybind.Name.
    const std::string keybinds
        = "<Game.Keybinds Name=\"Controls\" Type=\"Game.KeybindsData\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.KeybindsData Name=\"Controls\"><Keybinds Name=\"Click\"><Inputs CursorAction=\"Button1\"/>"
          "<Event_Pressed Code=\""
        + XmlAttribute(cursor + ":Action(this, 1)") + "\"/><Event_Released Code=\""
        + XmlAttribute(cursor + ":Action(this, 0)") + "\"/></Keybinds></Game.KeybindsData></Object></Game.Keybinds>";
    // The parts find each other by name: the canvas "Game", the window "Main", the keybinds
    // "Controls" and the scene "Level". Sheet and Logo are package entries, so their names must
    // also match the --split arguments of the test.
    return "<Root Name=\"Mouse\"><Resources>" + window + keybinds + Scene()
        + "<Root.ImageList Name=\"Sheet\"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>"
          "<Root.Image Name=\"Logo\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
          "<Game.Sprite Name=\"Hero\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats><Object>"
        + kSprite
        + "</Object></Game.Sprite></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Keybinds Keybinds=\"Controls\"/>"
          "<Canvases ControlName=\"Game\"><Scenes Scenes=\"Level\"/></Canvases></Game.Config></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kScript) + "\"/></Children></API></Root>";
}

} // namespace

TEST(GameMouse, TheActorAndTheHologramUnderThePointerAnswerHoverPressAndRelease)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    // Mesa then renders in software, so the test does not depend on a graphics card.
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.files["project.xml"] = Project();
    options.files["sheet.bin"] = SheetFile();
    options.files["logo.png"] = RgbPng(8, 8, [](int, int) { return 0x00FF00u; });
    options.packArguments = { "--split", "Sheet=sheet.bin", "--split", "Logo=logo.png" };
    options.timeoutSeconds = 120;
    // RunQen returns only when the player has ended, so it runs on a second thread while this one
    // moves the pointer. The lambda holds options by reference: leave them unchanged from here on.
    // The future's destructor waits for the thread, so an early return cannot outrun it.
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    // The caption starts as "Mouse" and turns to "Ready" only after the pose has been started and
    // half a second has passed, so no pointer move comes before the scene is set up.
    const std::string id = WaitForWindow("Ready", 60);
    if (!id.empty()) {
        // The canvas sits at the window's client origin.
        const WindowBox box = WindowGeometry(id);
        // Turns a canvas position into the screen position xdotool expects: with the window at
        // 200, 100, the point (80, 60) becomes "280 160".
        auto at = [&](int x, int y) { return std::to_string(box.x + x) + " " + std::to_string(box.y + y); };
        // Objects are found while a scene is drawn, so each step has to last over some frames; a
        // press and release sent back to back could fall between two of them.
        auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(600)); };
        Xdo("windowfocus --sync " + id);
        // Empty space first, then onto each object in small steps so that the game sees the pointer move there.
        Xdo("mousemove " + at(10, 10), 0);
        settle();
        // The first point is still beside the Knight and the last two are both on it, so moving
        // within an object must not log a second "entered".
        for (const auto& [x, y] : { std::pair { 40, 60 }, std::pair { 78, 60 }, std::pair { 80, 60 } }) {
            Xdo("mousemove --sync " + at(x, y), 0);
            settle();
        }
        Xdo("mousedown 1", 0);
        settle();
        Xdo("mouseup 1", 0);
        settle();
        // At 100 the pointer is over neither object, so the Knight is left before the Sign is
        // entered.
        for (const auto& [x, y] : { std::pair { 100, 60 }, std::pair { 118, 60 }, std::pair { 120, 60 } }) {
            Xdo("mousemove --sync " + at(x, y), 0);
            settle();
        }
        Xdo("mousedown 1", 0);
        settle();
        Xdo("mouseup 1", 0);
    }
    // The script stops waiting by itself after 600 delays of 0.1 seconds, about a minute, so 90
    // seconds also cover a run in which the last release was missed.
    const bool ended = run.wait_for(std::chrono::seconds(90)) == std::future_status::ready;
    if (!ended)
        Xdo("mouseup 1", 0);
    ASSERT_TRUE(ended);
    // The result is fetched before the window id is checked, so that a window that never appeared
    // still fails with the player's log.
    const QenResult result = run.get();
    ASSERT_FALSE(id.empty()) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const char* const events[] = { "App [Info] entered Knight device 0\n",
        "App [Info] pressed Knight device 0 by Click\n", "App [Info] released Knight device 0 by Click\n",
        "App [Info] left Knight\n", "App [Info] entered Sign device 0\n", "App [Info] pressed Sign device 0 by Click\n",
        "App [Info] released Sign device 0 by Click\n", "App [Info] quitting\n" };
    EXPECT_EQ(MissingInOrder(result.log, { std::begin(events), std::end(events) }), "") << result.log;
    // The ordered search above would accept a repeated line; the count catches an event logged
    // twice.
    for (const char* line : events)
        EXPECT_EQ(Count(result.log, line), 1u) << line << result.log;
    EXPECT_EQ(result.log.find("No hit-test color provided!"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
