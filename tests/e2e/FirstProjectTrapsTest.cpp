// The traps a first project falls into, met through the real player: each one's message stands once in the log with
// its cure after the engine's own words, however often the project meets it. A packed model whose side files its
// AuxPaths do not name is reported once over a hundred drawn frames and read once they are named; objects a scene's
// Opened handler adds get their Created once, with the scene's own; a ring of scene objects is refused naming the
// member as the reference does; a query whose placeholder an empty value leaves in place warns once for its statement.
// The guide's own snippets for the rules that have one run as they stand and do what their rules say: an HTTP error
// page, a database session the server drops, a function returning an undeclared value, a menu item's shortcut text;
// a key tapped between two passes of the tick is not pressed, one held a moment is.
#include "API/DatabaseMySQL/MariaDBServer.h"
#include "API/Networking/ChildProcess.h"
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

const std::string kModels = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/";

std::string Plugins(const std::string& game)
{
    return "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
           "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config>"
        + game + "</Game.Config></Config></Plugins>";
}

std::string Window(const std::string& draw)
{
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Traps\"><Size X=\"320\" Y=\"240\"/><Children>"
           "<GUI.Canvas Name=\"Screen\" FramerateMaximum=\"60\"><Size X=\"320\" Y=\"240\"/><Event_Draw Code=\""
        + XmlAttribute(draw) + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
}

std::string Start(const std::string& code)
{
    return "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API>";
}

// Waits, at most a minute, until the canvas has drawn as many frames, counted in the global Frames, as the
// expression gives when the wait begins.
std::string WaitForFrames(const std::string& count)
{
    return "do\nlocal target, waited = " + count
        + ", 0\nwhile (rawget(_G, 'Frames') or 0) < target and waited < 600 do Root.Delay(Root.Time(0.1)) waited = "
          "waited + 1 end\nend\n";
}

const char* const kCountFrames = "rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)";

QenRunOptions DisplayOptions()
{
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.timeoutSeconds = 120;
    return options;
}

std::string LineWith(const std::string& log, const std::string& part)
{
    const size_t at = log.find(part);
    if (at == std::string::npos)
        return {};
    const size_t start = log.rfind('\n', at) + 1;
    return log.substr(start, log.find('\n', at) - start);
}

// The bullet of the guide's rule with that bold title, up to the next bullet.
std::string GuideRule(const std::string& title)
{
    static const std::string guide = ReadFileBytes(SourcePath("docs/first-project.md"));
    const size_t at = guide.find("- **" + title + "**");
    if (at == std::string::npos)
        return {};
    return guide.substr(at, guide.find("\n- **", at + 1) - at);
}

// The code block inside the rule's bullet, as a user copies it (without the bullet's indentation).
std::string RuleSnippet(const std::string& title)
{
    std::istringstream in(GuideRule(title));
    std::string code;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("  ```", 0) == 0) {
            if (inside)
                return code;
            inside = true;
        } else if (inside) {
            code += (line.size() > 2 ? line.substr(2) : std::string()) + "\n";
        }
    }
    return {};
}

// A project without a window whose App.Start runs the code: the App plug-in keeps it running until the code is
// through, as the guide's rule for such projects says. App.Say logs its text at Info.
QenRunOptions RuleProject(const std::string& module, const std::string& start, const std::string& functions = {})
{
    QenRunOptions options;
    options.files["API/App.xml"]
        = "<namespace Name=\"App\"><function Name=\"PluginDone\" Flags=\"static\" Type=\"bool\"/></namespace>";
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/>"
        + (module.empty() ? std::string() : "<Plugin Name=\"" + module + "\"/>") + "<Plugin Name=\"App\"/></Root>";
    options.files["project.xml"]
        = "<Root Name=\"Rules\"><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
          "</Config></Plugins>"
        + (module.empty() ? std::string() : "<Plugins Plugin=\"" + module + "\"/>")
        + "<Plugins Plugin=\"App\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Say\">"
          "<Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/><Script Code=\"Root.Log.Add(Root.LogEntry("
          "Root.LogProcess.App, Root.LogLevel.Info, Text))\"/></Children>"
          "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\"return rawget(_G, "
          "'Through') == true\"/></Children>"
        + functions + "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start + "\nrawset(_G, 'Through', true)") + "\"/></Children></API></Root>";
    // A script error leaves the code unfinished: the run is then ended sooner than the usual minute.
    options.timeoutSeconds = 30;
    return options;
}

// The guide's text as it reads: lines of a bullet joined, quotes inside a quote without their backslashes.
std::string AsRead(std::string text)
{
    for (size_t at = 0; (at = text.find("\n  ", at)) != std::string::npos;)
        text.replace(at, 3, " ");
    for (size_t at = 0; (at = text.find("\\\"", at)) != std::string::npos;)
        text.erase(at, 1);
    return text;
}

// The text between the two parts.
std::string Between(const std::string& text, const std::string& before, const std::string& after)
{
    const size_t from = text.find(before);
    const size_t to = from == std::string::npos ? from : text.find(after, from + before.size());
    return to == std::string::npos ? std::string() : text.substr(from + before.size(), to - from - before.size());
}

// An HTTP server on a loopback port the kernel gives, printed on its first line, that answers every GET with
// "404 Not Found" and the page "No such page".
const char* const kNotFoundServer = R"(
import http.server
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        page = b'No such page'
        self.send_response(404)
        self.send_header('Content-Length', str(len(page)))
        self.end_headers()
        self.wfile.write(page)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
print(server.server_port, flush=True)
server.serve_forever()
)";

} // namespace

// The hologram asks for its model on every frame it draws. Packed as three files with AuxPaths that name only the
// first (which the package tool leaves as they are), the model's reader finds its buffer file by no name: one Warning
// names the file and the cure, one the failed read and one the failed conversion, over a hundred frames. Once a script
// names the files, the model is read on the next frame, its texture (packed third, named by nothing) reported once the
// same way.
TEST(FirstProjectTraps, AModelsMissingSideFileIsReportedOnceWithItsCureOverAHundredFrames)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = DisplayOptions();
    const std::string scene
        = "<Game.SceneResource Name=\"Yard\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Yard\"><Children><Game.Hologram Name=\"Crate\" PhysicsType=\"Disabled\">"
          "<Scale X=\"80\" Y=\"80\" Z=\"80\"/><Parameters Type=\"Custom\" Model=\"Box\"/></Game.Hologram>"
          "</Children></Game.Scene></Object></Game.SceneResource>";
    const std::string start = WaitForFrames("100") + Say("'frames ' .. Frames") + "\n"
        + "Box.AuxPaths = { 'BoxTextured.gltf', 'BoxTextured0.bin' }\n" + WaitForFrames("Frames + 100")
        + "local format = Box.RFModel\n"
        + Say("'read: ' .. tostring(format.Status == Root.ResourceFormatStatus.Success) .. ', meshes ' .. "
              "#format.Meshes")
        + "\nRoot.Quit()";
    options.files["project.xml"] = "<Root Name=\"Traps\"><Resources>" + Window(kCountFrames)
        + "<Root.Model Name=\"Box\" "
          "AuxPaths0=\"BoxTextured.gltf\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>"
        + scene + "</Resources>" + Plugins("<Canvases ControlName=\"Screen\"><Scenes Scenes=\"Yard\"/></Canvases>")
        + Start(start) + "</Root>";
    for (const char* file : { "BoxTextured.gltf", "BoxTextured0.bin", "CesiumLogoFlat.png" })
        options.files[file] = ReadFileBytes(kModels + file);
    ASSERT_FALSE(options.files["BoxTextured0.bin"].empty()) << "the assimp test models are not installed";
    options.packArguments = { "--split", "Box=BoxTextured.gltf,BoxTextured0.bin,CesiumLogoFlat.png" };
    const QenResult result = RunQen(options);
    ASSERT_NE(result.log.find("App [Info] frames "), std::string::npos) << result.log << result.err;
    ASSERT_NE(result.log.find("App [Info] read: true, meshes 1"), std::string::npos) << result.log;
    const std::string missing = "Engine [Warning] Could not locate model 'Box' auxiliary file: BoxTextured0.bin";
    EXPECT_EQ(Count(result.log, missing), 1u) << result.log;
    EXPECT_EQ(LineWith(result.log, missing).substr(LineWith(result.log, missing).find("Engine")),
        missing
            + " (a packed model finds the files it names by its AuxPaths, one name for each file of its package "
              "entry in the entry's order, the model's own file first; the entry holds 3 files and AuxPaths names "
              "BoxTextured.gltf: write AuxPaths0=\"BoxTextured.gltf\" AuxPaths1=\"BoxTextured0.bin\" on the Root.Model "
              "Box and pack the files in that order, --split Box=BoxTextured.gltf,BoxTextured0.bin)");
    EXPECT_EQ(Count(result.log, "Engine [Warning] Failed to load model: "), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "Engine [Warning] Failed resource conversion 'Box' "), 1u) << result.log;
    // The texture the named files leave out: once, with the same cure.
    const std::string texture = "Engine [Warning] Could not locate model 'Box' texture: CesiumLogoFlat.png (";
    EXPECT_EQ(Count(result.log, texture), 1u) << result.log;
    EXPECT_NE(LineWith(result.log, texture)
                  .find("AuxPaths0=\"BoxTextured.gltf\" AuxPaths1=\"BoxTextured0.bin\" "
                        "AuxPaths2=\"CesiumLogoFlat.png\""),
        std::string::npos)
        << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// A scene's Opened handler runs before the application has started; the actor it adds gets its Created once, with
// the scene's own objects, after App.Start began. An actor added once the scene has started gets its Created at once,
// while it is added.
// A ring of children is refused with a Lua error that names the member as the reference does.
TEST(FirstProjectTraps, ObjectsAddedWhileASceneOpensAreCreatedOnceAndARingIsRefusedByItsReferenceName)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = DisplayOptions();
    const std::string opened = "App.Say('opened')\nlocal c = Template:_Clone()\nc.Name = 'Copy'\n"
                               "this:_Add_Children(c)\nApp.Say('added Copy')";
    const std::string scene
        = "<Game.SceneResource Name=\"Yard\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Yard\"><Children><Game.Actor Name=\"Template\" PhysicsType=\"Disabled\">"
          "<Event_Created Code=\"App.Say('created ' .. this.Name)\"/></Game.Actor></Children>"
          "<Event_Opened Code=\""
        + XmlAttribute(opened) + "\"/></Game.Scene></Object></Game.SceneResource>";
    const std::string start = "App.Say('start')\n" + WaitForFrames("3")
        + "local yard = Game.State.Scenes[1]\nwhile not yard.Finished do Root.Delay(Root.Time(0.1)) end\n"
          "local late = yard.Children[1]:_Clone()\nlate.Name = 'Late'\nyard:_Add_Children(late)\n"
          "App.Say('added Late')\n"
          "local a, b = Game.Object(), Game.Object()\na:_Add_Children(b)\n"
          "local ok, e = pcall(function() b.Children = { a } end)\nApp.Say('ring: ' .. tostring(e))\nRoot.Quit()";
    options.files["project.xml"] = "<Root Name=\"Traps\"><Resources>" + Window(kCountFrames) + scene + "</Resources>"
        + Plugins("<Canvases ControlName=\"Screen\"><Scenes Scenes=\"Yard\"/></Canvases>")
        + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Say\"><Children NodeType=\"arg\" "
          "Name=\"Text\" Type=\"String\"/><Script Code=\"Root.Log.Add(Root.LogEntry(Root.LogProcess.App, "
          "Root.LogLevel.Info, Text))\"/></Children><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] opened", "App [Info] added Copy", "App [Info] start", "App [Info] created Template",
                      "App [Info] created Copy", "App [Info] created Late", "App [Info] added Late",
                      "App [Info] ring: App.Start:" }),
        "")
        << result.log;
    for (const char* name : { "Template", "Copy", "Late" })
        EXPECT_EQ(Count(result.log, std::string("App [Info] created ") + name + "\n"), 1u) << name << result.log;
    EXPECT_NE(LineWith(result.log, "App [Info] ring: ")
                  .find(": Game.Object.Children: Cannot add an object to its own subtree."),
        std::string::npos)
        << result.log;
    EXPECT_EQ(result.log.find("Game::Object"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// Three runs of one statement whose placeholder an empty value leaves in place, on a real server: one Warning says
// what reaches the server and how to write an empty text; the rows hold the eight asterisks, sent as they stand.
TEST(FirstProjectTraps, AQueryWhosePlaceholderAnEmptyValueLeavesWarnsOnceForItsStatement)
{
    MySQLTest::MariaDBServer& server = MySQLTest::MariaDBServer::Get();
    ASSERT_TRUE(server.Running()) << server.Failure();
    const std::string start
        = "local db = DatabaseMySQL.Database()\n"
          "if db:Connect('localhost', 'qen', 'secret', 'qen_test') ~= 1 then Root.Log.Add(Root.LogEntry("
          "Root.LogProcess.App, Root.LogLevel.Info, 'no connection')) Root.Quit() return end\n"
          "db:Query('CREATE OR REPLACE TABLE kept_rows (id INT AUTO_INCREMENT PRIMARY KEY, v TEXT)')\n"
          "for i = 1, 3 do db:Query([[INSERT INTO kept_rows (v) VALUES ('********')]], '') end\n"
          "db:Query([[INSERT INTO kept_rows (v) VALUES ('********')]], 'given')\n"
        + Say("'connected ' .. db.Connected") + "\nRoot.Quit()";
    QenRunOptions options;
    options.files["project.xml"] = "<Root Name=\"Ledger\"><Plugins Plugin=\"Root\"><Config><Root.RootConfig "
                                   "BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"DatabaseMySQL\"/>"
        + Start(start) + "</Root>";
    const QenResult result = RunQen(options);
    ASSERT_NE(result.log.find("App [Info] connected 1"), std::string::npos) << result.log << result.err;
    EXPECT_EQ(Count(result.log,
                  "Engine [Warning] Query value is empty: the placeholder '********' stays in the statement and "
                  "reaches the server as the text ******** (an empty value puts nothing in; write '' in the statement "
                  "for an empty text).\n"),
        1u)
        << result.log;
    EXPECT_EQ(result.exitCode, 1) << "the Warning is the run's one";
    std::string rows;
    ASSERT_TRUE(server.Execute("SELECT v FROM qen_test.kept_rows ORDER BY id", &rows));
    EXPECT_EQ(rows, "********\n********\n********\ngiven\n");
}

// The guide's snippets for an HTTP answer and a dropped database session, run as they stand (the server's port put in
// place of the guide's): a 404's page reads as the answer, with no status to read; a session the server kills comes
// back at the next statement without a word, Connected still 1, and Close clears it.
TEST(FirstProjectTraps, TheGuidesSnippetsForAnHttpAnswerAndADroppedSessionDoWhatTheirRulesSay)
{
    NetTest::ChildProcess http({ "python3", "-c", kNotFoundServer });
    ASSERT_TRUE(http.WaitFor("\n")) << http.Output();
    const std::string port = std::to_string(std::atoi(http.Output().c_str()));
    MySQLTest::MariaDBServer& server = MySQLTest::MariaDBServer::Get();
    ASSERT_TRUE(server.Running()) << server.Failure();
    struct Case {
        const char* rule;
        const char* module;
        std::function<std::string(std::string)> adapt; // the snippet as the test runs it
        std::vector<std::string> lines;
        std::string error; // the run's one Error, or none with no Warning either
    };
    const Case cases[] = {
        { "An HTTP answer's status is not kept.", "Networking",
            [&](std::string code) {
                const size_t at = code.find("8080");
                return at == std::string::npos ? std::string() : code.replace(at, 4, port) + "local _ = answer.Status";
            },
            { "App [Info] answer: No such page" }, "\"Status\" is not a member of \"RequestResult\"." },
        { "A dropped database connection comes back by itself.", "DatabaseMySQL", [](std::string code) { return code; },
            { "App [Info] new session: true, Connected 1", "App [Info] after Close, Connected 0" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::string code = c.adapt(RuleSnippet(c.rule));
        ASSERT_FALSE(code.empty()) << "the guide's rule has no snippet";
        const QenResult result = RunQen(RuleProject(c.module, code));
        EXPECT_EQ(result.exitCode, c.error.empty() ? 0 : 1) << result.log << result.err;
        EXPECT_EQ(MissingInOrder(result.log, c.lines), "") << result.log;
        EXPECT_EQ(Count(result.log, "[Warning]"), 0u) << result.log;
        EXPECT_EQ(Count(result.log, "[Error]"), c.error.empty() ? 0u : 1u) << result.log;
        if (!c.error.empty())
            EXPECT_EQ(Count(result.log, "[Error] " + c.error + "\n"), 1u) << result.log;
        EXPECT_EQ(result.log.find("404"), std::string::npos) << result.log;
    }
}

// The message the guide quotes for a project function that returns a value it does not declare, in its rule and in
// project 8, stands in the log as the guide gives it, and the caller gets nothing.
TEST(FirstProjectTraps, AFunctionReturningAnUndeclaredValueLogsTheGuidesQuote)
{
    const std::string quote = Between(
        AsRead(GuideRule("A project function that returns a value names its type.")), "logs \"", "\" and the caller");
    ASSERT_FALSE(quote.empty());
    EXPECT_EQ(
        Between(AsRead(ReadFileBytes(SourcePath("docs/first-project.md"))), "would log \"", "\" at Error"), quote);
    const QenResult result = RunQen(RuleProject({}, Say("'values: ' .. select('#', App.Twice(2))"),
        "<Children NodeType=\"function\" Name=\"Twice\"><Children NodeType=\"arg\" Name=\"A\" Type=\"int\"/>"
        "<Script Code=\"return A * 2\"/></Children>"));
    EXPECT_EQ(Count(result.log, "[Error] " + quote + "\n"), 1u) << quote << "\n" << result.log;
    EXPECT_NE(result.log.find("App [Info] values: 0\n"), std::string::npos) << result.log;
    EXPECT_EQ(result.exitCode, 1) << result.log;
}

// The guide's window with a menu item whose text holds a tab: the item shows its shortcut at its right, Ctrl+S typed
// into the window reaches the window's KeyPressed as its two keys and chooses no item, and the item still answers a
// click.
TEST(FirstProjectTraps, AMenuItemsShortcutTextIsDrawnButTheKeysGoToTheWindow)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    const std::string window = RuleSnippet("A menu item's text after a tab is drawn as a shortcut, but is none.");
    ASSERT_FALSE(window.empty());
    QenRunOptions options = GuiRunOptions();
    // Choosing the item by the mouse ends the run.
    options.files["project.xml"]
        = "<Root Name=\"Editor\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
          "<Root.RFInternal/></Formats><Object>"
        + window
        + "</Object></GUI.WindowResource></Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig "
          "BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config "
          "StartingWindow=\"Main\"/></Config></Plugins><API NodeType=\"namespace\"><Children NodeType=\"function\" "
          "Name=\"Say\"><Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/><Script Code=\""
        + XmlAttribute("Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, Text))\n"
                       "if Text == 'saved by the menu' then Root.Quit() end")
        + "\"/></Children></API></Root>";
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Editor", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Editor appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    bool focused = false;
    for (int i = 0; i < 200 && !focused; ++i) {
        focused = RunCommand("xdotool getwindowfocus getwindowname") == "Editor\n";
        if (!focused)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(focused) << RunCommand("xdotool getwindowfocus getwindowname");
    Xdo("key ctrl+s", 0);
    EXPECT_TRUE(log.WaitFor("App [Info] saved by Ctrl+S", 30)) << log.Text();
    // The menu opens on its title at the bar's left; the item lies below it.
    const std::vector<std::string> before = ViewableWindows();
    EXPECT_TRUE(ClickOn(id, origin.x + 20, origin.y + 12));
    const std::string menu = WaitForNewWindow(before, 30, id);
    ASSERT_FALSE(menu.empty()) << "the File menu did not open\n" << log.Text();
    const WindowBox box = WaitForSteadyGeometry(menu, 10);
    const std::string shot = ProgramFolder() + std::string("/first-project-traps-menu.png");
    RunCommand("import -window " + menu + " '" + shot + "'");
    // The item's two texts: "Save" at the left, "Ctrl+S" past a wide gap in the right half.
    Pixels pixels;
    EXPECT_TRUE(ReadPicture(shot, pixels)) << shot;
    std::vector<int> dark;
    for (int x = 0; x < pixels.width; ++x)
        for (int y = 0; y < pixels.height; ++y)
            if (const unsigned char* p = pixels.At(x, y); p[0] + p[1] + p[2] < 300) {
                dark.push_back(x);
                break;
            }
    size_t gap = 0;
    for (size_t i = 1; i < dark.size(); ++i)
        if (dark[i] - dark[i - 1] > dark[gap] - dark[gap > 0 ? gap - 1 : 0])
            gap = i;
    ASSERT_GT(gap, 0u) << "see " << shot;
    EXPECT_GE(dark[gap] - dark[gap - 1], 20) << "see " << shot;
    EXPECT_GT(dark[gap], pixels.width / 2) << "see " << shot;
    EXPECT_TRUE(ClickOn(menu, box.x + 20, box.y + box.height / 2));
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    const QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log, { "App [Info] saved by Ctrl+S", "App [Info] saved by the menu" }), "")
        << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] saved by"), 2u) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// Key bindings read the keyboard at each pass of the tick. Right pressed and let go while a script keeps the player
// busy falls between two passes and raises nothing; held a moment (keydown, a pause, keyup) it is pressed once.
TEST(FirstProjectTraps, AKeyLetGoBetweenTwoPassesIsNotPressedAndOneHeldAMomentIs)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = DisplayOptions();
    const std::string keybinds
        = "<Game.Keybinds Name=\"Controls\" Type=\"Game.KeybindsData\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.KeybindsData Name=\"Controls\"><Keybinds Name=\"Walk\"><Inputs KeyboardKey=\"Right\"/>"
          "<Event_Pressed Code=\"App.Say('pressed')\"/><Event_Released Code=\"App.Say('released')&#10;Root.Quit()\"/>"
          "</Keybinds></Game.KeybindsData></Object></Game.Keybinds>";
    const std::string scene = "<Game.SceneResource Name=\"Field\" Type=\"Game.Scene\"><Formats><Root.RFInternal/>"
                              "</Formats><Object><Game.Scene Name=\"Field\"/></Object></Game.SceneResource>";
    const std::string start = WaitForFrames("3")
        + "App.Say('busy')\nlocal since = os.clock()\nwhile os.clock() - since < 3 do end\nApp.Say('free')";
    options.files["project.xml"] = "<Root Name=\"Traps\"><Resources>" + Window(kCountFrames) + scene + keybinds
        + "</Resources>"
        + Plugins("<Canvases ControlName=\"Screen\"><Scenes Scenes=\"Field\"/></Canvases><Keybinds "
                  "Keybinds=\"Controls\"/>")
        + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Say\"><Children NodeType=\"arg\" "
          "Name=\"Text\" Type=\"String\"/><Script Code=\"Root.Log.Add(Root.LogEntry(Root.LogProcess.App, "
          "Root.LogLevel.Info, Text))\"/></Children><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Traps", 60);
    if (id.empty()) {
        const QenResult result = run.get();
        FAIL() << "no window titled Traps appeared\n" << result.log << result.err;
    }
    WaitForSteadyGeometry(id, 20);
    RunCommand("xdotool windowfocus --sync " + id);
    EXPECT_TRUE(log.WaitFor("App [Info] busy", 60)) << log.Text();
    RunCommand("xdotool key Right");
    const bool whileBusy = log.Count("App [Info] free") == 0;
    EXPECT_TRUE(log.WaitFor("App [Info] free", 60)) << log.Text();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    RunCommand("xdotool keydown Right");
    EXPECT_TRUE(log.WaitFor("App [Info] pressed", 30)) << log.Text();
    RunCommand("xdotool sleep 0.3 keyup Right");
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    const QenResult result = run.get();
    EXPECT_TRUE(whileBusy) << "the short press came after the busy script";
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(
                  result.log, { "App [Info] busy", "App [Info] free", "App [Info] pressed", "App [Info] released" }),
        "")
        << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] pressed\n"), 1u) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
