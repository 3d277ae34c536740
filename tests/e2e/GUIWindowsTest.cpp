// Projects with real windows through the player under the test display: the starting window from a window resource,
// a label built by the start script, a click on the button through X input ending the run, a picture of the window
// checked against its geometry, the log's Error box in the dialog test mode, a run without a display, and the frame
// pacing that follows whether a window of the player or of another client has the focus.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace QENTest;

namespace {

std::string StartFunction(const std::string& code)
{
    return "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API>";
}

// The Demo window: a vertical column holding a red label and a "Quit" button whose Clicked script logs the click and
// hides the window.
std::string DemoWindowResource()
{
    const std::string clicked
        = Say("'Clicked at ' .. Position.X .. ',' .. Position.Y .. ' with button ' .. Button") + "\nthis.Window:Hide()";
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Demo\"><Size X=\"320\" Y=\"200\"/><Children>"
           "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\"><Children>"
           "<GUI.Label Name=\"Banner\" Text=\"Red\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"50\"/>"
           "<BackgroundColor Red=\"255\" Green=\"0\" Blue=\"0\" Alpha=\"255\"/></GUI.Label>"
           "<GUI.Button Name=\"Quit\" Text=\"Quit\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"40\"/>"
           "<Event_Clicked Code=\""
        + XmlAttribute(clicked)
        + "\"/></GUI.Button>"
          "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
}

std::string ProjectWith(const std::string& resources, const std::string& guiConfig, const std::string& api)
{
    return "<Root Name=\"Demo\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config>"
        + guiConfig + "</Config></Plugins>" + api + "</Root>";
}

// The start script finds the started window through GUI.Windows and puts a blue label between the red one and the
// button (Children gives the script a copy of the list; ChangeParent inserts into the control's own).
std::string DemoStart()
{
    return "local window = GUI.Windows[1]\n"
           "local column = window.Children[1]\n"
           "local label = GUI.Label()\n"
           "label.Text = 'Built by script'\n"
           "label.Alignment = 1\n"
           "label.Size = Root.Vector2(300, 40)\n"
           "label.BackgroundColor = Root.Color(0, 0, 255, 255)\n"
           "label:ChangeParent(column, 1)\n"
        + Say("'Script label added to ' .. window.Caption");
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    void Add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
        ++count;
    }
};

template <class Test> Box FindPixels(const Pixels& pixels, Test test)
{
    Box box;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const unsigned char* p = pixels.At(x, y);
            if (test(p[0], p[1], p[2]))
                box.Add(x, y);
        }
    }
    return box;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

// The Done-when project: the starting window opens with its content and the script-built label, a real click on
// "Quit" runs the project's Clicked script, which hides the window, and the run ends with exit code 0.
TEST(GUIWindows, DemoProjectOpensItsWindowAndQuitsWhenTheButtonIsClicked)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"]
        = ProjectWith(DemoWindowResource(), "<GUI.Config StartingWindow=\"Main\"/>", StartFunction(DemoStart()));
    options.timeoutSeconds = 50;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Demo", 40);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Demo appeared\n" << result.log << result.err;
    }
    // Let the window draw its content before the picture is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const WindowBox client = WindowGeometry(id);
    EXPECT_EQ(client.width, 320);
    EXPECT_EQ(client.height, 200);

    const std::string picture = std::string(QENTest::ProgramFolder()) + "/gui-windows-demo.png";
    std::filesystem::remove(picture);
    RunCommand("import -window root '" + picture + "'");
    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    auto inside = [&](const Box& box) {
        return box.left >= client.x && box.top >= client.y && box.right < client.x + client.width
            && box.bottom < client.y + client.height;
    };
    const Box red = FindPixels(pixels, [](int r, int g, int b) { return r > 220 && g < 40 && b < 40; });
    const Box blue = FindPixels(pixels, [](int r, int g, int b) { return r < 40 && g < 40 && b > 220; });
    EXPECT_GT(red.count, 300 * 30) << "the red label is missing from " << picture;
    EXPECT_TRUE(inside(red)) << "red " << red.left << "," << red.top << " - " << red.right << "," << red.bottom;
    EXPECT_GT(blue.count, 300 * 20) << "the script-built label is missing from " << picture;
    EXPECT_TRUE(inside(blue)) << "blue " << blue.left << "," << blue.top << " - " << blue.right << "," << blue.bottom;
    EXPECT_GT(blue.top, red.bottom) << "the script-built label is not below the red one";

    // The button sits below the script-built label.
    const int clickX = client.x + client.width / 2;
    const int clickY = blue.bottom + 20;
    // From elsewhere first: a synchronous move to where the pointer already is (after an earlier run) waits for a
    // motion that never comes.
    RunCommand("xdotool mousemove " + std::to_string(clickX) + " " + std::to_string(client.y + client.height + 40));
    RunCommand("xdotool mousemove --sync " + std::to_string(clickX) + " " + std::to_string(clickY));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RunCommand("xdotool click 1");

    // A run that does not end is stopped by the helper's time-out; its log still tells why.
    EXPECT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "qen did not end after the click";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(CountOf(result.log, "App [Info] Script label added to Demo"), 1u) << result.log;
    EXPECT_EQ(CountOf(result.log, "App [Info] Clicked at "), 1u) << result.log;
    EXPECT_NE(result.log.find(" with button 1"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Engine [Verbose] Initializing VUKA."), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Engine [Info] Quitting application."), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// An Error logged by a script while the run is Running shows a warning box with OK and Cancel; Cancel ends the run
// at once, OK lets the script go on. The box's text carries the script's position.
TEST(GUIWindows, AnErrorWhileRunningAsksAndCancelEndsTheRun)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    const std::string code = "local first = 1\nlocal second = 2\n"
                             "  Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Error, 'Broken'))  \n"
        + Say("'after the error'") + "\nRoot.Quit()";
    struct Case {
        const char* answers;
        bool continues;
    };
    for (const Case& test : { Case { "cancel\n", false }, Case { "ok\n", true }, Case { "", false } }) {
        SCOPED_TRACE(std::string("answers: ") + test.answers);
        const std::filesystem::path folder = std::filesystem::temp_directory_path()
            / ("qen-gui-box-" + std::to_string(::getpid()) + "-" + std::to_string(test.continues));
        std::filesystem::create_directories(folder);
        const std::string answers = (folder / "answers.txt").string();
        const std::string record = (folder / "record.txt").string();
        std::ofstream(answers) << test.answers;
        std::filesystem::remove(record);
        QenRunOptions options = GuiRunOptions();
        options.files["project.xml"] = ProjectWith("", "<GUI.Config/>", StartFunction(code));
        options.environment["QEN_DIALOG_ANSWERS"] = answers;
        options.environment["QEN_DIALOG_RECORD"] = record;
        QenResult result = RunQen(options);
        const std::string boxes = ReadFileBytes(record);
        std::filesystem::remove_all(folder);
        EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
        EXPECT_EQ(CountOf(boxes, "message-box\t"), 1u) << boxes;
        EXPECT_NE(boxes.find("caption=App Error\ttext=Broken\\nFunction: App.Start\\nLine 3: "
                             "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Error, 'Broken'))\t"
                             "buttons=ok-cancel\ticon=warning\towner=none\tmodal=yes"),
            std::string::npos)
            << boxes;
        EXPECT_NE(boxes.find(test.continues ? "answer=ok" : "answer=cancel"), std::string::npos) << boxes;
        EXPECT_EQ(result.log.find("after the error") != std::string::npos, test.continues) << result.log;
        EXPECT_NE(result.log.find("Quitting application."), std::string::npos) << result.log;
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    }
}

// The box names the line the script stands at when the Error comes from a project function it called, whether that
// function paused first or not, and whatever paused on an earlier line (here a coroutine's delay).
TEST(GUIWindows, AnErrorFromACalledFunctionShowsTheLineOfTheCall)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    const std::string start = "local w = coroutine.wrap(function()\n"
                              "  Root.Delay(Root.Time(0.05))\n"
                              "  return 1\n"
                              "end)\n"
                              "local one = w()\n"
                              "local v = App.Slow()\n"
                              "Root.Quit()";
    for (const char* slow : { "Root.Delay(Root.Time(0.05))\nreturn 5", "return 5" }) {
        SCOPED_TRACE(slow);
        const std::filesystem::path folder
            = std::filesystem::temp_directory_path() / ("qen-gui-call-line-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string answers = (folder / "answers.txt").string();
        const std::string record = (folder / "record.txt").string();
        std::ofstream(answers) << "ok\n";
        std::filesystem::remove(record);
        // A function without a return type that returns a value: its caller's run logs the Error.
        const std::string api
            = "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Slow\"><Script Code=\""
            + XmlAttribute(slow) + "\"/></Children><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
            + XmlAttribute(start) + "\"/></Children></API>";
        QenRunOptions options = GuiRunOptions();
        // The window keeps the run going while the script waits.
        options.files["project.xml"] = ProjectWith(DemoWindowResource(), "<GUI.Config StartingWindow=\"Main\"/>", api);
        options.environment["QEN_DIALOG_ANSWERS"] = answers;
        options.environment["QEN_DIALOG_RECORD"] = record;
        QenResult result = RunQen(options);
        const std::string boxes = ReadFileBytes(record);
        std::filesystem::remove_all(folder);
        EXPECT_EQ(CountOf(boxes, "message-box\t"), 1u) << boxes << result.log;
        EXPECT_NE(boxes.find("text=Function did not expect a return value: App.Slow (a function that returns a value "
                             "names its type: Type=\"int\", for one, on its node)\\nFunction: App.Start\\n"
                             "Line 6: local v = App.Slow()\t"),
            std::string::npos)
            << boxes;
        EXPECT_NE(result.log.find("Quitting application."), std::string::npos) << result.log;
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    }
}

// Two auto-loaded window resources and a starting one: only the starting window is created and shown, its Opened
// waits for the application's start, and scripts reach windows and window resources through their members.
TEST(GUIWindows, TheStartingWindowOpensAfterTheStartAndScriptsReachWindowsAndResources)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    auto resource = [](const std::string& name, bool autoLoad, const std::string& opened) {
        return "<GUI.WindowResource Name=\"" + name + "\" Type=\"GUI.Window\"" + (autoLoad ? " AutoLoad=\"true\"" : "")
            + "><Formats><Root.RFInternal/></Formats><Object><GUI.Window Name=\"" + name + "\" Caption=\"" + name
            + "\"><Size X=\"200\" Y=\"100\"/><Children><GUI.Container Name=\"Column\"/></Children>"
            + (opened.empty() ? "" : "<Event_Opened Code=\"" + XmlAttribute(opened) + "\"/>")
            + "</GUI.Window></Object></GUI.WindowResource>";
    };
    const std::string start = Say("'windows ' .. #GUI.Windows .. ' ' .. GUI.Windows[1].Caption .. ' visible ' .. "
                                  "GUI.Windows[1].Visible")
        + "\nlocal shown = GUI.Windows[1]"
          "\n"
        + Say("'show: ' .. tostring(select(2, pcall(shown.Show, shown, nil, 0, 3)))")
        + "\nlocal found = shown.Resource\n" + Say("'found ' .. found:GetURI(1)") + "\n"
        + Say("'find: ' .. tostring(select(2, pcall(GUI.WindowResource.FindURI, 'a', nil, nil, 1)))")
        + "\nlocal children = found:GetInstanceChildren(found.Object, found.Object)\n"
        + Say("'children ' .. #children .. ' ' .. children[1].Name") + "\nshown.Caption = 'Renamed'\nGUI.DoEvents()\n"
        + Say("'caption ' .. shown.Caption .. ' display ' .. shown.Display") + "\nshown:Hide()";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(resource("One", true, "") + resource("Two", true, "")
            + resource("Three", false, Say("'Opened ' .. this.Caption")),
        "<GUI.Config StartingWindow=\"Three\"/>", StartFunction(start));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const size_t windows = result.log.find("App [Info] windows 1 Three visible 1");
    EXPECT_NE(windows, std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] show: Function 'GUI::Window::Show' expected 0 to 2 arguments, but 3 was "
                              "provided."),
        std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("App [Info] found Three"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] find: Function 'GUI::WindowResource::FindURI' expected 1 to 3 arguments, "
                              "but 4 was provided."),
        std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("App [Info] children 1 Column"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] caption Renamed display 0"), std::string::npos) << result.log;
    EXPECT_EQ(CountOf(result.log, "App [Info] Opened Renamed"), 1u) << result.log;
    EXPECT_GT(result.log.find("App [Info] Opened"), windows) << result.log;
    EXPECT_NE(result.log.find("Engine [Info] Quitting application."), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// A visible window keeps the run going: a script's Root.Delay resumes over later frames, and hiding the window at
// the end of the loop ends the run.
TEST(GUIWindows, AShownWindowKeepsTheRunForADelayedScript)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
          "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Delay\"><Size X=\"200\" Y=\"100\"/>"
          "<Children><GUI.Container Name=\"Column\"/></Children></GUI.Window></Object>"
          "</GUI.WindowResource>";
    const std::string start = "local i = 0\nwhile i < 3 do\n" + Say("'tick ' .. i")
        + "\nRoot.Delay(Root.Time(0.05))\ni = i + 1\nend\n" + Say("'loop done'") + "\nGUI.Windows[1]:Hide()";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(window, "<GUI.Config StartingWindow=\"Main\"/>", StartFunction(start));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    size_t previous = 0;
    for (const char* line : { "App [Info] tick 0", "Engine [Verbose] Displaying user interface.", "App [Info] tick 1",
             "App [Info] tick 2", "App [Info] loop done", "Engine [Info] Quitting application." }) {
        const size_t at = result.log.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.log;
        previous = at;
    }
    EXPECT_EQ(CountOf(result.log, "App [Info] tick 0"), 1u) << result.log;
}

// A flow graph's Wait node is Root.Delay: the nodes after it run frames later, once, while a shown window keeps the
// run; the graph's last node calls a Lua function that hides the window.
TEST(GUIWindows, AFlowGraphWaitPausesTheGraphWhileAWindowKeepsTheRun)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
          "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Wait\"><Size X=\"200\" Y=\"100\"/>"
          "<Children><GUI.Container Name=\"Column\"/></Children></GUI.Window></Object>"
          "</GUI.WindowResource>";
    const auto log = [](const std::string& message) {
        return "<Entries Node=\"Root.Log.Add\" Arguments0=\"Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
               "&quot;"
            + message + "&quot;)\"/>";
    };
    const std::string nodes[] = { log("Flow: before"), "<Entries Node=\"Root.Delay\" Arguments0=\"Root.Time(0.05)\"/>",
        log("Flow: after"), "<Entries Node=\"App.Finish\"/>" };
    std::string graph = "<Script Language=\"Flow\"><RootNode><Nodes><Entries Node=\"Root.Start\"/>"
                        "<Connections Node=\"1\"/></Nodes>";
    for (size_t i = 0; i < std::size(nodes); ++i) {
        graph += "<Nodes>" + nodes[i];
        if (i + 1 < std::size(nodes))
            graph += "<Connections Node=\"" + std::to_string(i + 2) + "\"/>";
        graph += "</Nodes>";
    }
    graph += "</RootNode></Script>";
    const std::string api = "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">" + graph
        + "</Children><Children NodeType=\"function\" Name=\"Finish\"><Script Code=\"GUI.Windows[1]:Hide()\"/>"
          "</Children></API>";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(window, "<GUI.Config StartingWindow=\"Main\"/>", api);
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    size_t previous = 0;
    for (const char* line : { "App [Info] Flow: before", "Engine [Verbose] Displaying user interface.",
             "App [Info] Flow: after", "Engine [Info] Quitting application." }) {
        const size_t at = result.log.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.log;
        previous = at;
    }
    EXPECT_EQ(CountOf(result.log, "Flow: before"), 1u) << result.log;
    EXPECT_EQ(CountOf(result.log, "Flow: after"), 1u) << result.log;
}

// Without a display the GUI plug-in stops the run with a Fatal line naming what is missing, never a crash.
TEST(GUIWindows, WithoutADisplayTheRunStopsWithAFatalLine)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(DemoWindowResource(), "<GUI.Config StartingWindow=\"Main\"/>", "");
    options.environment["DISPLAY"] = "";
    options.environment["WAYLAND_DISPLAY"] = "";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_NE(
        result.log.find("Engine [Fatal] No display: the user interface needs an X display and DISPLAY is not set."),
        std::string::npos)
        << result.log << result.err;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

namespace {

// One frame of the pacing probe, an application tick function. Each measured frame works 2 ms. In the foreground the
// tick aims at 1 ms, so a frame longer than that leaves it no spare time and it does not sleep; otherwise it aims at
// 100 ms and sleeps in every frame. A sleep is counted by the main thread's voluntary context switches: a busy
// machine stretches frames and takes the core away (involuntary switches), it does not make a thread sleep. The
// phases wait for the files the test makes: measure in the foreground, then again once another client has the focus.
const char* const kPacingFrame = R"LUA(
local S = rawget(_G, 'Pacing')
if not S then
  S = { phase = 0 }
  rawset(_G, 'Pacing', S)
end
local function Sleeps()
  local file = io.open('/proc/thread-self/status', 'r')
  local status = file:read('a')
  file:close()
  return tonumber(status:match('\nvoluntary_ctxt_switches:%s*(%d+)'))
end
if S.phase == 0 or S.phase == 2 then
  local file = io.open(S.phase == 0 and PACING_GO1 or PACING_GO2, 'r')
  if file then
    file:close()
    S.phase, S.frames, S.sleeps = S.phase + 1, 0, Sleeps()
  end
  return
end
S.frames = S.frames + 1
Root.SystemInfo.PerformanceTick('pacing')
while Root.SystemInfo.PerformanceTock('pacing') < 0.002 do end
if S.frames == 200 then
  Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info,
    (S.phase == 1 and 'foreground' or 'background') .. ' slept ' .. (Sleeps() - S.sleeps) .. ' in ' .. S.frames))
  if S.phase == 1 then
    S.phase = 2
    GUI.Windows[1].Caption = 'Measured'
  else
    Root.Quit()
  end
end
)LUA";

int SleptIn(const std::string& log, const std::string& phase)
{
    const std::string prefix = "App [Info] " + phase + " slept ";
    const size_t at = log.find(prefix);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + prefix.size());
}

} // namespace

// The player asks the toolkit whether one of its windows has the focus: while its window is active a 2 ms frame
// leaves the frame tick no spare time; once a window of another client (xmessage) has the focus, the tick paces for
// the background and sleeps in every frame.
TEST(GUIWindows, FramePacingFollowsWhetherAWindowOfThePlayerHasTheFocus)
{
    if (!HaveDisplayTools() || RunCommand("command -v xmessage").empty())
        GTEST_SKIP() << "needs the test display with xdotool and xmessage";
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("qen-pacing-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string go1 = (folder / "go1").string(), go2 = (folder / "go2").string();
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
          "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Pacing\"><Size X=\"200\" Y=\"100\"/>"
          "<Children><GUI.Container Name=\"Column\"/></Children></GUI.Window></Object>"
          "</GUI.WindowResource>";
    // The probe is compiled once and kept; the tick function's own line only runs it.
    const std::string frame = "rawset(_G, 'PacingFrame', rawget(_G, 'PacingFrame') or load("
        + LuaQuoted("local PACING_GO1, PACING_GO2 = " + LuaQuoted(go1) + ", " + LuaQuoted(go2) + "\n" + kPacingFrame)
        + ", '=pacing', 't', _ENV))\nrawget(_G, 'PacingFrame')()";
    const std::string api = "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Frame\" Flags=\"tick\" "
                            "TickCallInterval=\"0\"><Script Code=\""
        + XmlAttribute(frame) + "\"/></Children></API>";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(window, "<GUI.Config StartingWindow=\"Main\"/>", api);
    options.timeoutSeconds = 120;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    pid_t other = -1;
    const std::string id = WaitForWindow("Pacing", 60);
    if (!id.empty()) {
        Xdo("windowfocus --sync " + id);
        std::ofstream(go1) << "go\n";
        if (!WaitForWindow("Measured", 60).empty()) {
            const char* arguments[]
                = { "xmessage", "-title", "Elsewhere", "-geometry", "+600+500", "another client", nullptr };
            if (posix_spawnp(&other, "xmessage", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0)
                other = -1;
            const std::string elsewhere = WaitForWindow("Elsewhere", 30);
            if (!elsewhere.empty())
                Xdo("windowfocus --sync " + elsewhere);
            std::ofstream(go2) << "go\n";
        }
    }
    const bool ended = run.wait_for(std::chrono::seconds(90)) == std::future_status::ready;
    if (other > 0) {
        kill(other, SIGTERM);
        waitpid(other, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(ended);
    const QenResult result = run.get();
    ASSERT_FALSE(id.empty()) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const int foreground = SleptIn(result.log, "foreground");
    const int background = SleptIn(result.log, "background");
    ASSERT_GE(foreground, 0) << result.log;
    ASSERT_GE(background, 0) << result.log;
    // In 200 frames: a few sleeps in the foreground (a wait on the display), one in nearly every frame otherwise.
    EXPECT_LE(foreground, 60) << result.log;
    EXPECT_GE(background, 160) << result.log;
    std::cout << "foreground " << foreground << " background " << background << "\n";
}

// Under a display without a window manager the first window shown takes the input focus: keys typed with the pointer
// far from it, never moved over it, reach its canvas's KeyPressed script.
TEST(GUIWindows, TheFirstWindowShownTakesTheKeysWithoutThePointerOverIt)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    const std::string pressed = Say("'key pressed ' .. Key") + "\nif Key == 2 then\nthis.Window:Hide()\nend";
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Keys\"><Size X=\"200\" "
                               "Y=\"100\"/><Children><GUI.Canvas Name=\"Board\" Alignment=\"ExpandH,ExpandV\">"
                               "<Event_KeyPressed Code=\""
        + XmlAttribute(pressed) + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(window, "<GUI.Config StartingWindow=\"Main\"/>", "");
    options.timeoutSeconds = 90;
    const LiveLog log(options);
    // The window opens at the top left corner: the pointer waits at the other end of the screen.
    RunCommand("xdotool mousemove 1270 1010");
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Keys", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Keys appeared\n" << result.log << result.err;
    }
    WaitForSteadyGeometry(id, 20);
    // The focus is the X server's: wait until it is the window's, then type.
    bool focused = false;
    for (int i = 0; i < 200 && !focused; ++i) {
        focused = RunCommand("xdotool getwindowfocus getwindowname") == "Keys\n";
        if (!focused)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(focused) << RunCommand("xdotool getwindowfocus getwindowname");
    RunCommand("xdotool key a");
    EXPECT_TRUE(log.WaitFor("key pressed", 20)) << log.Text();
    RunCommand("xdotool key b");
    // Keys that went nowhere leave the window open until the helper's time-out ends the run.
    ASSERT_EQ(run.wait_for(std::chrono::seconds(90)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] key pressed 1"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] key pressed 2"), std::string::npos) << result.log;
    EXPECT_LT(result.log.find("App [Info] key pressed 1"), result.log.find("App [Info] key pressed 2")) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// A window shows its first child across its whole inside, whatever the child's own place and size, and none of the
// others: a red label placed small in a corner fills the window, and the blue one after it shows nowhere.
TEST(GUIWindows, AWindowShowsItsFirstChildAcrossItsInsideAndNoOther)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    auto label = [](const std::string& name, int x, int y, const std::string& colour) {
        return "<GUI.Label Name=\"" + name + "\" Text=\"\"><Position X=\"" + std::to_string(x) + "\" Y=\""
            + std::to_string(y) + "\"/><Size X=\"100\" Y=\"40\"/><BackgroundColor " + colour
            + " Alpha=\"255\"/></GUI.Label>";
    };
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Children\"><Size X=\"320\" Y=\"160\"/><Children>"
        + label("First", 10, 10, "Red=\"255\" Green=\"0\" Blue=\"0\"")
        + label("Second", 200, 100, "Red=\"0\" Green=\"0\" Blue=\"255\"")
        + "</Children></GUI.Window></Object></GUI.WindowResource>";
    // The picture is taken within the four seconds the window shows.
    const std::string start = "Root.Delay(Root.Time(0.5))\nGUI.Windows[1].Caption = 'Shown'\nRoot.Delay(Root.Time(4))\n"
                              "Root.Quit()";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(window, "<GUI.Config StartingWindow=\"Main\"/>", StartFunction(start));
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Shown", 60);
    std::string shot;
    if (!id.empty()) {
        WaitForSteadyGeometry(id, 20);
        shot = QENTest::ProgramFolder() + std::string("/gui-window-children.png");
        RunCommand("import -window " + id + " '" + shot + "'");
    }
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const QenResult result = run.get();
    ASSERT_FALSE(id.empty()) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    Pixels pixels;
    ASSERT_TRUE(ReadPicture(shot, pixels));
    ASSERT_EQ(pixels.width, 320);
    ASSERT_EQ(pixels.height, 160);
    const Box red = FindPixels(pixels, [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; });
    const Box blue = FindPixels(pixels, [](int r, int g, int b) { return r < 60 && g < 60 && b > 200; });
    EXPECT_GT(red.count, 320 * 160 * 9 / 10) << "see " << shot;
    EXPECT_EQ(blue.count, 0) << "see " << shot;
}
