// The rules the first-project guide gives a game, through the real player on one project: a game canvas becomes the
// current canvas only once it has been drawn, a scene object's name hides an App property of that name, every scene
// object is a dynamic physics body until its PhysicsType says otherwise, a tile patch's grid is centred on its
// Position, and which mouse button each CursorAction button is.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

// The camera looks straight down, X to the right and Y down the screen, two pixels a unit, the scene's (0, 0) at the
// canvas's centre; gravity pulls down the screen. The patch's sprite lays 4 by 3 tiles of 16 units.
const char* const kScene = R"(<Game.SceneResource Name="Field" Type="Game.Scene"><Formats><Root.RFInternal/></Formats>
<Object><Game.Scene Name="Field"><Gravity X="0" Y="980" Z="0"/><AmbientLightColor Red="1" Green="1" Blue="1" Alpha="1"/>
<DefaultCamera Clearing="Color"><Scale X="2" Y="2" Z="2"/><Orientation X="0.5" Y="0.5" Z="-0.5" W="0.5"/>
<BackgroundColor Red="0" Green="0" Blue="1" Alpha="1"/></DefaultCamera><Children>
<Game.Tilepatch Name="Patch" Sprite="Ground" PhysicsType="Disabled"><Position X="-30" Y="10" Z="0"/></Game.Tilepatch>
<Game.Light Name="Lamp"/>
<Game.Label Name="Score" Text="0"><Event_Created Code="Score = this"/></Game.Label>
<Game.Speaker Name="Horn"/>
<Game.Hologram Name="Sign"/>
<Game.Object Name="Thing"/>
<Game.Label Name="Title" Text="" PhysicsType="Disabled"><Position X="60" Y="-40" Z="0"/>
<Event_Created Code="App.Title = this"/></Game.Label>
</Children></Game.Scene></Object></Game.SceneResource>)";

const char* const kSprite = R"(<Game.Sprite Name="Ground" Type="Game.SpriteData"><Formats><Root.RFInternal/></Formats>
<Object><Game.SpriteData Name="Ground" TileCountX="4" TileCountY="3"><TileAxisX X="16"/><TileAxisY Y="16"/>
<TileAxisZ Z="16"/><Tiles Name="red"><Poses Name="idle"><Sequences><Tracks ImageIndex="0"/></Sequences></Poses></Tiles>
</Game.SpriteData></Object></Game.Sprite>)";

// Before the first draw, after it, and once the scene has run for a second: where each object is then.
const char* const kStart = R"LUA(Ground.Object.Images = Red
local state = Game.State
App.Say('before the first draw: current is null ' .. tostring(state.CurrentCanvas == null) .. ', game canvases ' .. #state.Canvases)
local frames = 0
while state.CurrentCanvas == null and frames < 600 do
  Root.Delay(Root.Time(0))
  frames = frames + 1
end
local current = state.CurrentCanvas
App.Say('after the first draw: the game canvas ' .. tostring(current == state.Canvases[1]) .. ', of ' .. current.Canvas.Name)
App.Say('App.Score is null ' .. tostring(App.Score == null) .. ', App.Title is ' .. App.Title.Name)
local scene = state.Canvases[1].Scenes[1]
local patch = scene.Children[1]
App.Say('a new slot holds ' .. patch:GetTileSpriteTile(0))
for slot = 0, 11 do patch:SetTileSpriteTile(slot, 0) end
while scene.Time < 1 do Root.Delay(Root.Time(0.1)) end
for i = 1, #scene.Children do
  local object = scene.Children[i]
  local kind = object.PhysicsType == Game.PhysicsType.Dynamic and 'dynamic' or object.PhysicsType == Game.PhysicsType.Disabled and 'disabled' or 'other'
  App.Say(string.format('%s %s at %.0f %.0f', object.Name, kind, object.Position.X, object.Position.Y))
end
GUI.Windows[1].Caption = 'Ready'
Root.Delay(Root.Time(60))
Root.Quit())LUA";

std::string Project()
{
    std::string keybinds;
    for (int button = 1; button <= 8; ++button) {
        const std::string name = "Button" + std::to_string(button);
        keybinds += "<Keybinds Name=\"" + name + "\"><Inputs CursorAction=\"" + name
            + "\"/><Event_Pressed Code=\"App.Say('pressed " + name + "')\"/></Keybinds>";
    }
    keybinds += "<Keybinds Name=\"Quit\"><Inputs KeyboardKey=\"Escape\"/><Event_Pressed Code=\"Root.Quit()\"/>"
                "</Keybinds>";
    return "<Root Name=\"Rules\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
           "<Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" Caption=\"Rules\"><Size X=\"320\" "
           "Y=\"240\"/><Children><GUI.Canvas Name=\"Screen\" FramerateMaximum=\"60\"><Size X=\"320\" Y=\"240\"/>"
           "</GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
           "<Root.ImageList Name=\"Red\"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>"
        + std::string(kSprite) + kScene
        + "<Game.Keybinds Name=\"Controls\" Type=\"Game.KeybindsData\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.KeybindsData Name=\"Controls\">"
        + keybinds
        + "</Game.KeybindsData></Object></Game.Keybinds></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config Physics=\"PhysicsBox2D.Physics\">"
          "<Canvases ControlName=\"Screen\"><Scenes Scenes=\"Field\"/></Canvases><Keybinds Keybinds=\"Controls\"/>"
          "</Game.Config></Config></Plugins><Plugins Plugin=\"PhysicsBox2D\"/><API NodeType=\"namespace\">"
          "<Children NodeType=\"property\" Name=\"Score\" Type=\"Game.Label\" Flags=\"pointer\" "
          "GeneratedFlags=\"user\"/><Children NodeType=\"property\" Name=\"Title\" Type=\"Game.Label\" "
          "Flags=\"pointer\" GeneratedFlags=\"user\"/><Children NodeType=\"function\" Name=\"Say\"><Children "
          "NodeType=\"arg\" Name=\"Text\" Type=\"String\"/>"
          "<Script Code=\""
        + XmlAttribute("Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, Text))")
        + "\"/></Children><Children NodeType=\"function\" Name=\"Start\"><Script Code=\"" + XmlAttribute(kStart)
        + "\"/></Children></API></Root>";
}

// The run of the project, shared by the cases: the log, and the canvas as it showed once the scene had run a second.
struct GameRun {
    bool ran = false;
    std::string failure;
    QenResult result;
    std::string shot;
    // X's button numbers pressed in turn: left, right, middle and the two side buttons.
    std::vector<int> pressed = { 1, 3, 2, 8, 9 };
};

const GameRun& TheRun()
{
    static GameRun run;
    if (run.ran)
        return run;
    run.ran = true;
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.files["red.png"] = RgbPng(16, 16, [](int, int) { return 0xFF0000u; });
    options.packArguments = { "--image-list", "Red=red.png" };
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    std::future<QenResult> future = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Ready", 90);
    if (id.empty()) {
        run.failure = "no window titled Ready appeared";
        run.result = future.get();
        return run;
    }
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    run.shot = QENTest::ProgramFolder() + std::string("/game-rules.png");
    RunCommand("import -window " + id + " '" + run.shot + "'");
    Xdo("windowfocus --sync " + id);
    Xdo("mousemove " + std::to_string(box.x + 10) + " " + std::to_string(box.y + 10), 0);
    Xdo("mousemove --sync " + std::to_string(box.x + 160) + " " + std::to_string(box.y + 60));
    // Each button held until its binding has seen it: the game reads the buttons once a frame.
    for (size_t i = 0; i < run.pressed.size(); ++i) {
        const std::string button = std::to_string(run.pressed[i]);
        Xdo("mousedown " + button, 0);
        log.WaitFor("App [Info] pressed Button" + std::to_string(i + 1), 20);
        Xdo("mouseup " + button);
    }
    Xdo("keydown Escape", 0);
    const bool ended = future.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    Xdo("keyup Escape", 0);
    if (!ended)
        run.failure = "qen did not end on Escape\n" + log.Text();
    run.result = future.get();
    return run;
}

// The "NAME KIND at X Y" line of a scene object, or false.
bool Placed(const std::string& log, const std::string& name, std::string& kind, double& x, double& y)
{
    const size_t at = log.find("App [Info] " + name + " ");
    if (at == std::string::npos)
        return false;
    char text[16] = {};
    const std::string format = "App [Info] " + name + " %15s at %lf %lf";
    if (std::sscanf(log.c_str() + at, format.c_str(), text, &x, &y) != 3)
        return false;
    kind = text;
    return true;
}

class GameRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplayTools())
            GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    }
};

} // namespace

TEST_F(GameRules, TheRunEndsCleanly)
{
    const GameRun& run = TheRun();
    ASSERT_EQ(run.failure, "") << run.result.log << run.result.err;
    EXPECT_EQ(run.result.exitCode, 0) << run.result.log << run.result.err;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(run.result.log.find(level), std::string::npos) << run.result.log;
}

// Game.State.CurrentCanvas is the null handle until the game canvas's first draw, and that game canvas from then on.
TEST_F(GameRules, TheCurrentCanvasIsTheGameCanvasOnlyFromItsFirstDraw)
{
    const GameRun& run = TheRun();
    ASSERT_EQ(run.failure, "") << run.result.log;
    EXPECT_EQ(MissingInOrder(run.result.log,
                  { "App [Info] before the first draw: current is null true, game canvases 1",
                      "App [Info] after the first draw: the game canvas true, of Screen" }),
        "")
        << run.result.log;
}

// In a scene's scripts an object's name is the object: "Score = this" in the label "Score" assigns that variable and
// leaves the App property of the same name empty; "App.Title = this" sets the property.
TEST_F(GameRules, ANamedObjectHidesTheAppPropertyOfItsName)
{
    const GameRun& run = TheRun();
    ASSERT_EQ(run.failure, "") << run.result.log;
    EXPECT_NE(run.result.log.find("App [Info] App.Score is null true, App.Title is Title\n"), std::string::npos)
        << run.result.log;
}

// A light, a label, a speaker, a hologram and a plain object fell for a second under the scene's gravity (about 490
// units); the patch and the label whose PhysicsType is Disabled stayed where they were placed.
TEST_F(GameRules, EverySceneObjectIsADynamicBodyUnlessItsPhysicsTypeSaysOtherwise)
{
    const GameRun& run = TheRun();
    ASSERT_EQ(run.failure, "") << run.result.log;
    for (const char* name : { "Lamp", "Score", "Horn", "Sign", "Thing" }) {
        SCOPED_TRACE(name);
        std::string kind;
        double x = 0, y = 0;
        ASSERT_TRUE(Placed(run.result.log, name, kind, x, y)) << run.result.log;
        EXPECT_EQ(kind, "dynamic");
        EXPECT_GT(y, 300.0) << run.result.log;
        EXPECT_NEAR(x, 0.0, 1.0) << run.result.log;
    }
    const struct {
        const char* name;
        double x, y;
    } kept[] = { { "Patch", -30, 10 }, { "Title", 60, -40 } };
    for (const auto& object : kept) {
        SCOPED_TRACE(object.name);
        std::string kind;
        double x = 0, y = 0;
        ASSERT_TRUE(Placed(run.result.log, object.name, kind, x, y)) << run.result.log;
        EXPECT_EQ(kind, "disabled");
        EXPECT_NEAR(x, object.x, 0.5);
        EXPECT_NEAR(y, object.y, 0.5);
    }
}

// The patch at (-30, 10) shows at (100, 140) on the canvas. Its 4 tiles across are centred there: 128 pixels from 36
// to 164. Its 3 tiles down are centred to whole tiles: the grid's midpoint is 1 tile from its top, so it spans from
// 32 pixels above the position to 64 below it (108 to 204), half a tile off the centre.
TEST_F(GameRules, ATilePatchIsCentredOnItsPositionToWholeTiles)
{
    const GameRun& run = TheRun();
    ASSERT_EQ(run.failure, "") << run.result.log;
    // The slots start empty; the script puts the sprite's first tile, 0, in each.
    EXPECT_NE(run.result.log.find("App [Info] a new slot holds -1\n"), std::string::npos) << run.result.log;
    Pixels screen;
    ASSERT_TRUE(ReadPicture(run.shot, screen));
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 240);
    int left = screen.width, right = -1, top = screen.height, bottom = -1;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const unsigned char* p = screen.At(x, y);
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    EXPECT_NEAR(left, 36, 1) << "see " << run.shot;
    EXPECT_NEAR(right, 164, 1) << "see " << run.shot;
    EXPECT_NEAR(top, 108, 1) << "see " << run.shot;
    EXPECT_NEAR(bottom, 204, 1) << "see " << run.shot;
}

// X numbers the buttons left 1, middle 2, right 3 and the side buttons 8 and 9: Button1 is the left one, Button2 the
// right, Button3 the middle, Button4 and Button5 the side buttons; no button presses Button6 to Button8.
TEST_F(GameRules, TheMouseButtonsAreLeftRightMiddleAndTheTwoSideButtons)
{
    const GameRun& run = TheRun();
    ASSERT_EQ(run.failure, "") << run.result.log;
    EXPECT_EQ(MissingInOrder(run.result.log,
                  { "App [Info] pressed Button1\n", "App [Info] pressed Button2\n", "App [Info] pressed Button3\n",
                      "App [Info] pressed Button4\n", "App [Info] pressed Button5\n" }),
        "")
        << run.result.log;
    for (int button = 1; button <= 8; ++button) {
        const std::string line = "App [Info] pressed Button" + std::to_string(button) + "\n";
        EXPECT_EQ(Count(run.result.log, line), button <= 5 ? 1u : 0u) << line << run.result.log;
    }
}
