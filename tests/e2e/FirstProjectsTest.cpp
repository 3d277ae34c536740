// First projects as a new user writes them from the README, packed by the package tool and run by the real player:
// a to-do list driven with xdotool whose controls sit where they are placed, a 2-D game whose crates fall onto a floor
// in a Box2D world while a key moves the player with a sound, two players calling each other over RPC, and a model
// lit by a point light under a camera that turns about it.
#include "TempFolder.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

void Screenshot(const std::string& window, const std::string& path)
{
    RunCommand("import -window " + window + " '" + path + "'");
}

// The App Info lines of the log that start with one of the prefixes, without their head, in order.
std::vector<std::string> AppLines(const std::string& log, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("App [Info] ");
        if (at == std::string::npos)
            continue;
        const std::string text = line.substr(at + 11);
        for (const std::string& prefix : prefixes) {
            if (text.rfind(prefix, 0) == 0) {
                lines.push_back(text);
                break;
            }
        }
    }
    return lines;
}

int ColourDistance(const unsigned char* a, const unsigned char* b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// --- A to-do list: a text box, an Add button, the list and a Remove button, placed by hand ---

struct Box {
    int x, y, width, height;
};
constexpr Box kEntry { 10, 10, 180, 28 };
constexpr Box kAdd { 200, 10, 90, 28 };
constexpr Box kTasks { 10, 48, 280, 150 };
constexpr Box kRemove { 10, 208, 90, 28 };
constexpr Box kDone { 200, 208, 90, 28 };

std::string Placed(const Box& box)
{
    return "<Position X=\"" + std::to_string(box.x) + "\" Y=\"" + std::to_string(box.y) + "\"/><Size X=\""
        + std::to_string(box.width) + "\" Y=\"" + std::to_string(box.height) + "\"/>";
}

std::string Button(const std::string& name, const Box& box, const std::string& lua)
{
    return "<GUI.Button Name=\"" + name + "\" Text=\"" + name + "\">" + Placed(box) + "<Event_Clicked Code=\""
        + XmlAttribute(lua) + "\"/></GUI.Button>";
}

const char* const kAddTask = R"lua(if Entry.Text ~= "" then
  Tasks:_Add_Items(Entry.Text)
  App.Note("added " .. Entry.Text .. ", " .. #Tasks.Items .. " tasks")
  Entry.Text = ""
end)lua";

const char* const kRemoveTask = R"lua(local chosen = Tasks.SelectedIndex
if chosen >= 0 then
  local text = Tasks.SelectedText
  Tasks:_RemoveAt_Items(chosen)
  local left = {}
  for i = 1, #Tasks.Items do
    left[#left + 1] = Tasks.Items[i]
  end
  App.Note("removed " .. text .. ", left " .. table.concat(left, "|") .. ", selected " .. Tasks.SelectedIndex)
else
  App.Note("nothing to remove")
end)lua";

// The controls sit in a container whose style is Fixed, given or by default: it leaves each where its position puts
// it, at its own size.
std::string TodoProject(bool styleGiven)
{
    const std::string changed = "App.Note('changed ' .. this.SelectedIndex)";
    const std::string selected = "App.Note('selected ' .. this.SelectedIndex .. ' ' .. this.SelectedText)";
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"To do\"><Size X=\"300\" Y=\"250\"/><Children>"
        + std::string(styleGiven ? "<GUI.Container Name=\"Form\" ContainerStyle=\"Fixed\" "
                                   "Alignment=\"ExpandH,ExpandV\"><Children>"
                                 : "<GUI.Container Name=\"Form\"><Children>")
        + "<GUI.Textbox Name=\"Entry\">" + Placed(kEntry) + "<Event_Changed Code=\""
        + XmlAttribute("App.Note('typed ' .. this.Text)") + "\"/></GUI.Textbox>" + Button("Add", kAdd, kAddTask)
        + "<GUI.Listbox Name=\"Tasks\">" + Placed(kTasks) + "<Event_Changed Code=\"" + XmlAttribute(changed)
        + "\"/><Event_Selected Code=\"" + XmlAttribute(selected) + "\"/></GUI.Listbox>"
        + Button("Remove", kRemove, kRemoveTask) + Button("Done", kDone, "Main:Hide()") + "</Children></GUI.Container>"
        + "</Children></GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Todo\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Note\">"
          "<Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/><Script Code=\""
        + XmlAttribute("Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, Text))")
        + "\"/></Children></API></Root>";
}

void RunTodoList(bool styleGiven)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = TodoProject(styleGiven);
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("To do", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled To do appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    auto click = [&](const Box& box, int dy = 0) {
        EXPECT_TRUE(ClickOn(id, origin.x + box.x + box.width / 2, origin.y + box.y + (dy ? dy : box.height / 2)));
    };
    auto expectLine = [&](const std::string& line, const char* step, size_t count = 1) {
        EXPECT_TRUE(log.WaitFor("App [Info] " + line, 30, count)) << step << ": no \"" << line << "\" in the log\n"
                                                                  << log.Text();
    };

    // The text box is only as large as its Size: the window around the controls shows the window's own background,
    // and the box's base differs from it.
    const std::string shot = styleGiven ? "first-projects-todo.png" : "first-projects-todo-default.png";
    const TempFolder pictures;
    Screenshot(id, pictures.File(shot));
    Pixels picture;
    ASSERT_TRUE(ReadPicture(pictures.File(shot), picture));
    ASSERT_GE(picture.width, 300);
    ASSERT_GE(picture.height, 240);
    const unsigned char* inBox = picture.At(kEntry.x + 20, kEntry.y + kEntry.height / 2);
    for (const auto& [x, y] : std::vector<std::pair<int, int>> { { 4, 4 }, { 195, 24 }, { 150, 244 }, { 296, 120 } })
        EXPECT_GT(ColourDistance(picture.At(x, y), inBox), 6) << "the text box reaches (" << x << ", " << y << ")";

    const char* tasks[] = { "Buy milk", "Walk the dog", "Call the bank" };
    for (const char* task : tasks) {
        click(kEntry);
        Xdo("type --delay 30 '" + std::string(task) + "'", 0);
        expectLine("typed " + std::string(task) + "\n", "typing a task");
        click(kAdd);
        expectLine("added " + std::string(task), "adding a task");
    }
    // The first row by the mouse, the second by the keys; then two presses of Remove: the second finds nothing
    // selected, as the removal left no selection.
    click(kTasks, 8);
    expectLine("selected 0 Buy milk", "clicking the first row");
    Xdo("key Down", 0);
    expectLine("selected 1 Walk the dog", "the Down key");
    click(kRemove);
    expectLine("removed Walk the dog", "the first Remove");
    Xdo("key space", 0);
    expectLine("nothing to remove", "the second Remove");
    click(kDone);

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end\n" << log.Text();
    const QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    const std::vector<std::string> expected = { "added Buy milk, 1 tasks", "added Walk the dog, 2 tasks",
        "added Call the bank, 3 tasks", "changed 0", "selected 0 Buy milk", "changed 1", "selected 1 Walk the dog",
        "removed Walk the dog, left Buy milk|Call the bank, selected -1", "nothing to remove" };
    EXPECT_EQ(AppLines(result.log, { "added", "changed", "selected", "removed", "nothing" }), expected) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

} // namespace

TEST(FirstProjects, AToDoListAddsSelectsAndRemovesTasksWithItsControlsWhereTheyArePlaced)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    for (const bool styleGiven : { true, false }) {
        SCOPED_TRACE(styleGiven ? "Fixed style given" : "Fixed style by default");
        RunTodoList(styleGiven);
    }
}

// --- A 2-D game: crates fall onto a floor in a Box2D world, the arrow key moves the player with a sound ---

namespace {

// A mono 16-bit WAV of a 440 Hz tone, a fifth of a second long.
std::string ToneWav()
{
    const int rate = 22050, samples = rate / 5;
    std::string data;
    for (int i = 0; i < samples; ++i) {
        const int16_t value = int16_t(12000 * std::sin(2 * 3.14159265358979 * 440 * i / rate));
        data += char(value & 0xff);
        data += char((value >> 8) & 0xff);
    }
    auto word = [](uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; ++i)
            text += char((value >> (8 * i)) & 0xff);
        return text;
    };
    return "RIFF" + word(uint32_t(36 + data.size()), 4) + "WAVEfmt " + word(16, 4) + word(1, 2) + word(1, 2)
        + word(rate, 4) + word(rate * 2, 4) + word(2, 2) + word(16, 2) + "data" + word(uint32_t(data.size()), 4) + data;
}

// The largest sample of a 16-bit PCM WAV's data, 0 when it holds none.
int LoudestSample(const std::string& wav)
{
    const size_t data = wav.find("data");
    int loudest = 0;
    for (size_t at = data == std::string::npos ? wav.size() : data + 8; at + 1 < wav.size(); at += 2) {
        const int16_t value = int16_t(uint8_t(wav[at]) | (uint8_t(wav[at + 1]) << 8));
        loudest = std::max(loudest, std::abs(int(value)));
    }
    return loudest;
}

std::string Hologram(const std::string& name, const std::string& image, const std::string& physics, int x, int y,
    int width, int height, const std::string& created = "")
{
    return "<Game.Hologram Name=\"" + name + "\" Image=\"" + image + "\" PhysicsType=\"" + physics + "\"><Position X=\""
        + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\" Z=\"1\"/><Scale X=\"" + std::to_string(width)
        + "\" Y=\"" + std::to_string(height) + "\" Z=\"1\"/>"
        + (created.empty() ? "" : "<Event_Created Code=\"" + XmlAttribute(created) + "\"/>") + "</Game.Hologram>";
}

// The scene waits two and a half seconds of its own time, then logs where each of its objects is.
const char* const kYardOpened = R"lua(App.Note("opened " .. this.Name)
local crate = Game.Hologram()
crate.Name = "Crate4"
crate.Image = CrateImage
crate.Position = Root.Vector3(-25, -40, 1)
crate.Scale = Root.Vector3(16, 16, 1)
crate.PhysicsType = Game.PhysicsType.Dynamic
this:_Add_Children(crate)
local late = Game.Hologram()
this:_Add_Children(late)
late.Name = "Crate5"
late.Image = CrateImage
late.Position = Root.Vector3(25, -40, 1)
late.Scale = Root.Vector3(16, 16, 1)
late.PhysicsType = Game.PhysicsType.Dynamic
while this.Time < 2.5 do
  Root.Delay(Root.Time(0.25))
end
for i = 1, #this.Children do
  local thing = this.Children[i]
  App.Note(string.format("%s at %.0f %.0f", thing.Name, thing.Position.X, thing.Position.Y))
end
App.Note("settled"))lua";

const char* const kStep = R"lua(local hero = App.Hero
hero.Position = Root.Vector3(hero.Position.X + 20, hero.Position.Y, 1)
Audio.Play(Thud)
App.Note(string.format("player at %.0f", hero.Position.X)))lua";

// The camera looks straight down, X to the right and Y down the screen, two pixels a unit; gravity pulls down the
// screen. A flat hologram's picture lies across its X and Y: its scale's X is its height on the screen. The floor's
// top is at Y 45.
std::string GameProject()
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Crates\"><Size X=\"320\" Y=\"240\"/><Children>"
          "<GUI.Canvas Name=\"Screen\" FramerateMaximum=\"60\"><Position X=\"0\" Y=\"0\"/><Size X=\"320\" Y=\"240\"/>"
          "</GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string images = "<Root.Image Name=\"CrateImage\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
                               "<Root.Image Name=\"StoneImage\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
                               "<Root.Audio Name=\"Thud\"><Formats><Root.RFPackageEntry/></Formats></Root.Audio>";
    const std::string scene
        = "<Game.SceneResource Name=\"Yard\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Yard\"><Gravity X=\"0\" Y=\"980\" Z=\"0\"/>"
          "<AmbientLightColor Red=\"1\" Green=\"1\" Blue=\"1\" Alpha=\"1\"/>"
          "<DefaultCamera Clearing=\"Color\"><Scale X=\"2\" Y=\"2\" Z=\"2\"/>"
          "<Orientation X=\"0.5\" Y=\"0.5\" Z=\"-0.5\" W=\"0.5\"/>"
          "<BackgroundColor Red=\"0.5\" Green=\"0.7\" Blue=\"0.9\" Alpha=\"1\"/></DefaultCamera>"
          "<Event_Opened Code=\""
        + XmlAttribute(kYardOpened) + "\"/><Children>" + Hologram("Floor", "StoneImage", "Static", 0, 50, 10, 150)
        + Hologram("Crate1", "CrateImage", "Dynamic", -50, -50, 16, 16)
        + Hologram("Crate2", "CrateImage", "Dynamic", 0, -35, 16, 16)
        + Hologram("Crate3", "CrateImage", "Dynamic", 50, -20, 16, 16)
        + Hologram("Player", "StoneImage", "Disabled", -60, 20, 20, 10, "App.Hero = this")
        + "</Children></Game.Scene></Object></Game.SceneResource>";
    const std::string keys = "<Game.Keybinds Name=\"Controls\" Type=\"Game.KeybindsData\"><Formats><Root.RFInternal/>"
                             "</Formats><Object><Game.KeybindsData Name=\"Controls\">"
                             "<Keybinds Name=\"Step\"><Inputs KeyboardKey=\"Right\"/><Event_Pressed Code=\""
        + XmlAttribute(kStep)
        + "\"/></Keybinds><Keybinds Name=\"Quit\"><Inputs KeyboardKey=\"Escape\"/><Event_Pressed Code=\"Root.Quit()\"/>"
          "</Keybinds></Game.KeybindsData></Object></Game.Keybinds>";
    return "<Root Name=\"Crates\"><Resources>" + window + images + scene + keys
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Audio\"/><Plugins Plugin=\"Game\"><Config><Game.Config "
          "Physics=\"PhysicsBox2D.Physics\"><Canvases ControlName=\"Screen\"><Scenes Scenes=\"Yard\"/></Canvases>"
          "<Keybinds Keybinds=\"Controls\"/></Game.Config></Config></Plugins><Plugins Plugin=\"PhysicsBox2D\"/>"
          "<API NodeType=\"namespace\">"
          "<Children NodeType=\"property\" Name=\"Hero\" Type=\"Game.Hologram\" Flags=\"pointer\" "
          "GeneratedFlags=\"user\"/><Children NodeType=\"function\" Name=\"Note\">"
          "<Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/><Script Code=\""
        + XmlAttribute("Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, Text))")
        + "\"/></Children></API></Root>";
}

// The X and Y the log gives for the object, as "NAME at X Y".
bool LoggedPlace(const std::string& log, const std::string& name, int& x, int& y)
{
    const size_t at = log.find("App [Info] " + name + " at ");
    return at != std::string::npos && std::sscanf(log.c_str() + at + 15 + name.size(), "%d %d", &x, &y) == 2;
}

} // namespace

TEST(FirstProjects, CratesFallOntoTheFloorAndTheArrowKeyMovesThePlayerWithASound)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    TempFolder folder;
    std::ofstream(folder.File("alsoft.conf"))
        << "[general]\ndrivers=wave\n[wave]\nfile=" << folder.File("out.wav") << "\n";
    QenRunOptions options = GuiRunOptions();
    options.environment["ALSOFT_CONF"] = folder.File("alsoft.conf");
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = GameProject();
    options.files["crate.png"] = RgbPng(
        16, 16, [](int x, int y) { return x == 0 || y == 0 || x == 15 || y == 15 || x == y ? 0x5A3A1Au : 0xB07A3Au; });
    options.files["stone.png"] = RgbPng(8, 8, [](int, int) { return 0x707070u; });
    options.files["thud.wav"] = ToneWav();
    options.packArguments
        = { "--split", "CrateImage=crate.png", "--split", "StoneImage=stone.png", "--split", "Thud=thud.wav" };
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Crates", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Crates appeared\n" << result.log << result.err;
    }
    WaitForSteadyGeometry(id, 20);
    EXPECT_TRUE(log.WaitFor("App [Info] settled", 60)) << log.Text();
    // The keys are read once a tick: each is held until the game has seen it, as a player holds a key, and let go
    // for a few ticks, so that the next press is one the game sees.
    Xdo("windowfocus --sync " + id, 0);
    for (const char* place : { "player at -40", "player at -20" }) {
        Xdo("keydown Right", 0);
        EXPECT_TRUE(log.WaitFor(std::string("App [Info] ") + place, 30)) << log.Text();
        Xdo("keyup Right");
    }
    Xdo("keydown Escape", 0);
    run.wait_for(std::chrono::seconds(10));
    Xdo("keyup Escape", 0);
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end\n" << log.Text();
    const QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;

    // Each crate fell straight down and rests on the floor (its centre half a crate above the floor's top); the floor
    // and the player, which have no dynamic body, stayed.
    const struct {
        const char* name;
        int x, y;
    } places[] = { { "Crate1", -50, 37 }, { "Crate2", 0, 37 }, { "Crate3", 50, 37 }, { "Crate4", -25, 37 },
        { "Crate5", 25, 37 }, { "Floor", 0, 50 }, { "Player", -60, 20 } };
    for (const auto& place : places) {
        int x = 0, y = 0;
        ASSERT_TRUE(LoggedPlace(result.log, place.name, x, y)) << place.name << "\n" << result.log;
        EXPECT_EQ(x, place.x) << place.name;
        EXPECT_NEAR(y, place.y, 2) << place.name;
    }
    EXPECT_GT(LoudestSample(ReadFileBytes(folder.File("out.wav"))), 6000) << "the step sound was not heard";
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// --- Two players calling each other: the guest greets the host, the host answers ---

namespace {

std::string NetworkFunction(
    const std::string& name, const std::string& flags, const std::string& arguments, const std::string& code)
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\" NetworkFlags=\"" + flags + "\">" + arguments
        + "<Script Code=\"" + XmlAttribute(code) + "\"/></Children>";
}

std::string Argument(const std::string& name, const std::string& type)
{
    return "<Children NodeType=\"arg\" Name=\"" + name + "\" Type=\"" + type + "\"/>";
}

// Both players run the same functions: Hello runs on the host when a guest sends it, Welcome on the guest.
// Each player shows a small window (what keeps a player running while its start script waits).
std::string ChatProject(const std::string& caption, const std::string& start)
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\""
        + caption
        + "\"><Size X=\"200\" Y=\"60\"/><Children><GUI.Container Name=\"Box\"><Children>"
          "<GUI.Label Name=\"Status\" Text=\"Chat\"><Position X=\"10\" Y=\"10\"/><Size X=\"180\" Y=\"20\"/>"
          "</GUI.Label></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string say = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, Text))";
    const std::string hello = "App.Say(\"hello from \" .. Name .. \", turn \" .. Turn)\n"
                              "local sent = App._Send_Welcome(Networking.ConnectionRPC.ReceivedMessageConnection, "
                              "\"welcome, \" .. Name, Turn + 1)\n"
                              "App.Say(\"answered \" .. sent)\n"
                              "App.Greeted = App.Greeted + 1";
    const std::string welcome = "App.Say(\"host says \" .. Text .. \", turn \" .. Turn)\n"
                                "App.Welcomed = Turn";
    return "<Root Name=\"Chat\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
          "</Config></Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config>"
          "</Plugins><Plugins Plugin=\"Networking\"/><API NodeType=\"namespace\">"
          "<Children NodeType=\"property\" Name=\"Greeted\" Type=\"int\" GeneratedFlags=\"user\"/>"
          "<Children NodeType=\"property\" Name=\"Welcomed\" Type=\"int\" GeneratedFlags=\"user\"/>"
          "<Children NodeType=\"function\" Name=\"Say\">"
        + Argument("Text", "String") + "<Script Code=\"" + XmlAttribute(say) + "\"/></Children>"
        + "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\"" + XmlAttribute(start) + "\"/></Children>"
        + NetworkFunction("Hello", "client", Argument("Name", "String") + Argument("Turn", "int"), hello)
        + NetworkFunction("Welcome", "server", Argument("Text", "String") + Argument("Turn", "int"), welcome)
        + "</API></Root>";
}

// The host binds port 0 and names the port it got.
std::string HostStart()
{
    return "local host = Networking.ConnectionRPC()\n"
           "App.Say(\"hosting \" .. host:Host(\"127.0.0.1\", 0))\n"
           "App.Say(\"port \" .. host.ConnectionTCP.Port)\n"
           "while App.Greeted < 2 do\n"
           "  Root.Delay(Root.Time(0.05))\n"
           "end\n"
           "while #host.Clients > 0 do\n"
           "  Root.Delay(Root.Time(0.05))\n"
           "end\n"
           "App.Say(\"guest left\")\n"
           "host:Close()\n"
           "Root.Quit()";
}

std::string GuestStart(int port)
{
    return "local guest = Networking.ConnectionRPC()\n"
           "guest:Connect(\"127.0.0.1\", "
        + std::to_string(port)
        + ")\n"
          "while guest.Connected == 0 do\n"
          "  Root.Delay(Root.Time(0.05))\n"
          "end\n"
          "App.Say(\"sent \" .. App._Send_Hello(guest, \"Ann\", 1))\n"
          "while App.Welcomed == 0 do\n"
          "  Root.Delay(Root.Time(0.05))\n"
          "end\n"
          "App.Say(\"sent \" .. App._Send_Hello(guest, \"Ann\", 3))\n"
          "while App.Welcomed < 4 do\n"
          "  Root.Delay(Root.Time(0.05))\n"
          "end\n"
          "guest:Close()\n"
          "App.Say(\"left\")\n"
          "Root.Quit()";
}

} // namespace

TEST(FirstProjects, TwoPlayersCallEachOtherThroughTheirNetworkFunctions)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions hostOptions = GuiRunOptions();
    hostOptions.files["project.xml"] = ChatProject("Host", HostStart());
    hostOptions.timeoutSeconds = 120;
    auto folder = std::make_shared<std::promise<std::string>>();
    hostOptions.started = [folder](const std::string& path) { folder->set_value(path); };
    std::future<QenResult> host = std::async(std::launch::async, [&] { return RunQen(hostOptions); });
    // The guest starts once the host listens, on the port it names, as a user starts the second player after the
    // first.
    const int port = PortNamedInLog(folder->get_future().get(), "App [Info] port ");
    if (port <= 0 || !Listening(port)) {
        const QenResult hosted = host.get();
        FAIL() << "the host never listened\n" << hosted.log << hosted.err;
    }
    QenRunOptions guestOptions = GuiRunOptions();
    guestOptions.timeoutSeconds = 120;
    guestOptions.files["project.xml"] = ChatProject("Guest", GuestStart(port));
    const QenResult guest = RunQen(guestOptions);
    const QenResult hosted = host.get();
    for (const QenResult* result : { &hosted, &guest }) {
        EXPECT_EQ(result->exitCode, 0) << result->log << result->err;
        for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
            EXPECT_EQ(result->log.find(level), std::string::npos) << result->log;
    }
    const std::vector<std::string> says = { "hosting", "hello", "answered", "host says", "sent", "guest left", "left" };
    EXPECT_EQ(AppLines(hosted.log, says),
        (std::vector<std::string> { "hosting 1", "hello from Ann, turn 1", "answered 1", "hello from Ann, turn 3",
            "answered 1", "guest left" }))
        << hosted.log;
    EXPECT_EQ(AppLines(guest.log, says),
        (std::vector<std::string> {
            "sent 1", "host says welcome, Ann, turn 2", "sent 1", "host says welcome, Ann, turn 4", "left" }))
        << guest.log;
}

// --- A 3-D scene: a model under a point light, with no ambient light, and a camera that turns about it ---

namespace {

constexpr int kViewWidth = 320, kViewHeight = 240;

// The scene turns its camera about the model a quarter turn in steps; at the start and at the end it waits for the
// test's picture (the file the environment names, with the angle after it).
const char* const kTurning = R"lua(local signal = os.getenv("QEN_TEST_CAPTURED")
local camera = this.DefaultCamera
for turn = 0, 90, 5 do
  camera.Orientation = Root.Vector4.CreateAnglesXYZDeg(Root.Vector3(0, 0, turn))
  if turn == 0 or turn == 90 then
    Root.Delay(Root.Time(0.3))
    App.Note("camera at " .. turn)
    local waited = 0
    while waited < 600 and not io.open(signal .. turn) do
      Root.Delay(Root.Time(0.1))
      waited = waited + 1
    end
  end
  Root.Delay(Root.Time(0.05))
end
App.Note("turned")
Root.Quit())lua";

// The model stands up (its own up is +Y, the scene's +Z) at the origin, 80 units to its model unit; the lamp is high
// in front of it, on the camera's side, and reaches as far as its scale is long.
std::string ModelSceneProject()
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Wuson\"><Size X=\""
        + std::to_string(kViewWidth) + "\" Y=\"" + std::to_string(kViewHeight)
        + "\"/><Children><GUI.Canvas Name=\"Screen\" FramerateMaximum=\"60\"><Position X=\"0\" Y=\"0\"/><Size X=\""
        + std::to_string(kViewWidth) + "\" Y=\"" + std::to_string(kViewHeight)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string scene
        = "<Game.SceneResource Name=\"Stage\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Stage\"><AmbientLightColor Red=\"0\" Green=\"0\" Blue=\"0\" Alpha=\"1\"/>"
          "<DefaultCamera Clearing=\"Color\"><BackgroundColor Red=\"0.2\" Green=\"0.4\" Blue=\"0.8\" Alpha=\"1\"/>"
          "</DefaultCamera><Event_Opened Code=\""
        + XmlAttribute(kTurning)
        + "\"/><Children><Game.Light Name=\"Lamp\" Style=\"Point\" Attenuation=\"0\"><Position X=\"-400\" Y=\"-150\" "
          "Z=\"250\"/><Scale X=\"1000\" Y=\"1000\" Z=\"1000\"/><Color Red=\"1\" Green=\"1\" Blue=\"1\" "
          "Alpha=\"1\"/></Game.Light>"
          "<Game.Hologram Name=\"Wuson\"><Position X=\"0\" Y=\"0\" Z=\"-60\"/><Scale X=\"80\" Y=\"80\" Z=\"80\"/>"
          "<Orientation X=\"0.70710678\" Y=\"0\" Z=\"0\" W=\"0.70710678\"/>"
          "<Parameters Type=\"Custom\" Model=\"WusonModel\"/></Game.Hologram>"
          "</Children></Game.Scene></Object></Game.SceneResource>";
    return "<Root Name=\"Stage\"><Resources>" + window + scene
        + "<Root.Model Name=\"WusonModel\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases ControlName=\"Screen\">"
          "<Scenes Scenes=\"Stage\"/></Canvases></Game.Config></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Note\">"
          "<Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/><Script Code=\""
        + XmlAttribute("Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, Text))")
        + "\"/></Children></API></Root>";
}

struct ModelPixels {
    int count = 0; // pixels that are not the clear colour
    int left = kViewWidth, right = -1; // the columns they span
    double brightness = 0; // their mean largest channel
};

ModelPixels MeasureModel(const Pixels& picture)
{
    const unsigned char background[] = { 51, 102, 204 };
    ModelPixels model;
    double sum = 0;
    for (int y = 0; y < std::min(picture.height, kViewHeight); ++y)
        for (int x = 0; x < std::min(picture.width, kViewWidth); ++x) {
            const unsigned char* p = picture.At(x, y);
            if (ColourDistance(p, background) < 30)
                continue;
            ++model.count;
            model.left = std::min(model.left, x);
            model.right = std::max(model.right, x);
            sum += std::max({ p[0], p[1], p[2] });
        }
    model.brightness = model.count ? sum / model.count : 0;
    return model;
}

} // namespace

TEST(FirstProjects, AModelUnderAPointLightIsLitAsTheCameraTurnsAboutIt)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    TempFolder folder;
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = folder.File("mesa-shader-cache");
    options.environment["QEN_TEST_CAPTURED"] = folder.File("captured");
    options.files["project.xml"] = ModelSceneProject();
    options.files["wuson.obj"] = ReadFileBytes("/usr/share/assimp/models/OBJ/WusonOBJ.obj");
    ASSERT_FALSE(options.files["wuson.obj"].empty()) << "the assimp test models are not installed";
    options.packArguments = { "--split", "WusonModel=wuson.obj" };
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Wuson", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Wuson appeared\n" << result.log << result.err;
    }
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    ModelPixels seen[2];
    for (int i = 0; i < 2; ++i) {
        const std::string angle = i == 0 ? "0" : "90";
        EXPECT_TRUE(log.WaitFor("App [Info] camera at " + angle + "\n", 60)) << log.Text();
        const std::string picture = folder.File("model-" + angle + ".png");
        // Until the canvas shows its first frame the window is black: the picture is taken again until it shows
        // the clear colour.
        Pixels pixels;
        for (int attempt = 0; attempt < 100; ++attempt) {
            RunCommand("timeout 20 import -window root -crop " + std::to_string(box.width) + "x"
                + std::to_string(box.height) + "+" + std::to_string(box.x) + "+" + std::to_string(box.y) + " +repage '"
                + picture + "'");
            if (ReadPicture(picture, pixels) && MeasureModel(pixels).count < kViewWidth * kViewHeight * 3 / 4)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        seen[i] = MeasureModel(pixels);
        std::ofstream(folder.File("captured" + angle)) << "";
    }
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end\n" << log.Text();
    const QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] turned"), std::string::npos) << result.log;
    for (const ModelPixels& model : seen) {
        // The model covers a good part of the view and, with no ambient light, shows the lamp's light: it is not
        // black.
        EXPECT_GT(model.count, 3000);
        EXPECT_GT(model.brightness, 60.0);
    }
    // The quarter turn shows the model once along its length (about 260 units) and once across it (about 74).
    const int first = seen[0].right - seen[0].left, last = seen[1].right - seen[1].left;
    EXPECT_NEAR(std::max(first, last), 260, 30) << first << " then " << last;
    EXPECT_NEAR(std::min(first, last), 74, 25) << first << " then " << last;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
