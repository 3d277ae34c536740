// Event handlers joined to the objects around them, through the real player: a button's Clicked handler reads and
// changes its sibling label by name on a real click under the test display (the log and a picture, kept in the build
// tree as "event-joins-click.png"), and an event raised from Lua runs the object's own handler.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

std::string Lines(const std::vector<std::string>& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += (text.empty() ? "" : "\n") + row;
    return text;
}

std::string Function(const std::string& name, const std::string& code)
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"><Script Code=\"" + XmlAttribute(code)
        + "\"/></Children>";
}

std::string Project(const std::string& resources, const std::string& functions)
{
    return "<Root Name=\"Joins\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<API NodeType=\"namespace\">"
        + functions + "</API></Root>";
}

// A window of a red label named Info above a button named Press, and a label named like the GUI namespace. Press's
// handler names Info alone: the first run turns it blue and changes its text, the next hides the window, which ends the
// run. In the handler the label named GUI takes the namespace's place, which is back after it.
std::string JoinsWindow()
{
    const std::string clicked = Lines({ "if Info.Text == 'before' then", "  Info.Text = 'after ' .. this.Text",
        "  Info.BackgroundColor = Root.Color(0, 0, 255, 255)",
        "  " + Say("'changed: ' .. Info.Text .. ' in ' .. this.Window.Caption .. ' beside ' .. GUI.Text"), "else",
        "  " + Say("'leaving with: ' .. Info.Text"), "  this.Window:Hide()", "end" });
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Joins\"><Size X=\"320\" Y=\"200\"/><Children>"
           "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\"><Children>"
           "<GUI.Label Name=\"Info\" Text=\"before\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"60\"/>"
           "<BackgroundColor Red=\"255\" Green=\"0\" Blue=\"0\" Alpha=\"255\"/></GUI.Label>"
           "<GUI.Button Name=\"Press\" Text=\"Press\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"40\"/>"
           "<Event_Clicked Code=\""
        + XmlAttribute(clicked)
        + "\"/></GUI.Button><GUI.Label Name=\"GUI\" Text=\"named like the namespace\"><Size X=\"300\" Y=\"20\"/>"
          "</GUI.Label></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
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

template <class Test> Box FindPixels(const Pixels& pixels, const WindowBox& area, Test test)
{
    Box box;
    for (int y = std::max(area.y, 0); y < area.y + area.height && y < pixels.height; ++y) {
        for (int x = std::max(area.x, 0); x < area.x + area.width && x < pixels.width; ++x) {
            const unsigned char* p = pixels.At(x, y);
            if (test(p[0], p[1], p[2]))
                box.Add(x, y);
        }
    }
    return box;
}

bool IsRed(int r, int g, int b)
{
    return r > 220 && g < 40 && b < 40;
}

bool IsBlue(int r, int g, int b)
{
    return r < 40 && g < 40 && b > 220;
}

// Pictures of the screen until the test holds for one of them or the time is over; the last picture is kept.
template <class Test> bool ShootUntil(const std::string& picture, Pixels& pixels, int seconds, Test test)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        std::filesystem::remove(picture);
        RunCommand("import -window root '" + picture + "'");
        if (ReadPicture(picture, pixels) && test(pixels))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

// A real click on Press runs its Clicked handler with the window's named controls in scope: it reads Info by its name
// and changes it, which the picture shows; the second click (right button) has its handler read the changed text.
TEST(EventJoins, AClickedHandlerReadsAndChangesItsSiblingByName)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(JoinsWindow(), Function("Start", Say("'started'")));
    options.timeoutSeconds = 90;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Joins", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Joins appeared\n" << result.log << result.err;
    }
    const WindowBox client = WaitForSteadyGeometry(id, 20);
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/event-joins-click.png";
    Pixels pixels;
    const bool red
        = ShootUntil(picture, pixels, 30, [&](const Pixels& p) { return FindPixels(p, client, IsRed).count > 9000; });
    const Box label = FindPixels(pixels, client, IsRed);
    // The button lies below the label; a click that finds nothing there still lets the run end by its time-out.
    const int x = client.x + client.width / 2;
    const int y = label.count ? label.bottom + 20 : client.y + 90;
    const bool clicked = red && ClickOn(id, x, y);
    const bool changed
        = clicked && log.WaitFor("App [Info] changed: after Press in Joins beside named like the namespace", 30);
    const bool blue = changed && ShootUntil(picture, pixels, 30, [&](const Pixels& p) {
        return FindPixels(p, client, IsBlue).count > 9000 && FindPixels(p, client, IsRed).count == 0;
    });
    const Box after = FindPixels(pixels, client, IsBlue);
    // With the other button: two clicks of one button close in time are a double click.
    if (changed)
        ClickOn(id, x, y, 3);
    EXPECT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    ASSERT_TRUE(red) << "the red label never showed: " << picture;
    ASSERT_TRUE(clicked) << "the click found no window under the pointer";
    ASSERT_TRUE(changed) << result.log;
    EXPECT_TRUE(blue) << "the label did not turn blue: " << picture;
    // The label changed in place: the blue covers where the red was.
    EXPECT_LE(std::abs(after.top - label.top), 2) << picture;
    EXPECT_LE(std::abs(after.bottom - label.bottom), 2) << picture;
    // The label named like the GUI namespace warns of the conflict, which makes the exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] started", "App [Info] changed: after Press in Joins beside named like the namespace",
                      "App [Info] leaving with: after Press", "Engine [Info] Quitting application." }),
        "")
        << result.log;
    EXPECT_EQ(result.log.find("Variable does not exist"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// An event called from Lua runs the handler the object holds for it, with its object's named neighbours in scope:
// the start script raises Clicked on the button and Ticked on a stored timer that is not running, each twice. An event
// of an object that holds no handler for it runs nothing and gives nothing.
TEST(EventJoins, AnEventRaisedFromLuaRunsTheObjectsOwnHandler)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiRunOptions();
    const std::string ticked = Say("'ticked: ' .. tostring(this == Clock) .. ' ' .. this.Limit");
    const std::string timer = "<Root.ObjectResource Name=\"Clock\" Type=\"Root.Timer\"><Formats><Root.RFInternal/>"
                              "</Formats><Object><Root.Timer Limit=\"7\"><Event_Ticked Code=\""
        + XmlAttribute(ticked) + "\"/></Root.Timer></Object></Root.ObjectResource>";
    const std::string start = Lines({ "local press = GUI.Windows[1].Children[1].Children[2]",
        Say("'raising on ' .. press.Name"), "local given = press:Clicked()", Say("'gave ' .. tostring(given)"),
        "Clock:Ticked()", "Clock:Ticked()", Say("'plain timer ' .. select('#', Root.Timer():Finished())"),
        "press:Clicked()", Say("'after: ' .. GUI.Windows[1].Children[1].Children[1].Text") });
    options.files["project.xml"] = Project(JoinsWindow() + timer, Function("Start", start));
    options.timeoutSeconds = 60;
    QenResult result = RunQen(options);
    // The label named like the GUI namespace warns of the conflict, which makes the exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(
        MissingInOrder(result.log,
            { "App [Info] raising on Press", "App [Info] changed: after Press in Joins beside named like the namespace",
                "App [Info] gave nil", "App [Info] ticked: true 7", "App [Info] ticked: true 7",
                "App [Info] plain timer 0", "App [Info] leaving with: after Press", "App [Info] after: after Press",
                "Engine [Info] Quitting application." }),
        "")
        << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    // The label named like the namespace is the one warning.
    EXPECT_EQ(result.log.find("[Warning]"), result.log.find("[Warning] Variable name conflict: GUI")) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

namespace {

// A window whose raisers each run a handler that names the label Info alone: the window's Shown, a slider's Changed
// (its value set by Shown), a graphic list's DrawItem, and a tool's Clicked with its toolbar's Selected, which ends
// the run.
std::string SourcesWindow()
{
    auto once = [](const std::string& what) {
        return Lines({ "if not rawget(_G, '" + what + "') then", "rawset(_G, '" + what + "', true)",
            Say("'" + what + ": ' .. Info.Text"), "end" });
    };
    auto event = [](const std::string& name, const std::string& code) {
        return "<Event_" + name + " Code=\"" + XmlAttribute(code) + "\"/>";
    };
    const std::string shown = Lines({ Say("'shown: ' .. Info.Text .. ' ' .. Level.Value"), "Level.Value = 3" });
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Sources\"><Size X=\"320\" Y=\"300\"/>"
        + event("Shown", shown)
        + "<Children><GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\">"
          "<Children><GUI.Toolbar Name=\"Tools\" Alignment=\"ExpandH\"><Size X=\"320\" Y=\"40\"/>"
          "<Tools Name=\"Go\" Text=\"Go\" ToolID=\"7\">"
        + event("Clicked", Say("'tool: ' .. Info.Text")) + "</Tools>"
        + event("Selected", Lines({ Say("'toolbar: ' .. Info.Text .. ' ' .. ID"), "GUI.Windows[1]:Hide()" }))
        + "</GUI.Toolbar><GUI.Label Name=\"Info\" Text=\"sibling\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"20\"/>"
          "</GUI.Label><GUI.Slider Name=\"Level\" Maximum=\"10\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"40\"/>"
        + event("Changed", Say("'slider: ' .. Info.Text .. ' ' .. this.Value"))
        + "</GUI.Slider><GUI.GraphicListbox Name=\"Rows\" Sorted=\"0\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"70\"/>"
          "<Items Key=\"alpha\"><Size X=\"280\" Y=\"30\"/></Items><Items Key=\"beta\"><Size X=\"280\" "
          "Y=\"30\"/></Items>"
        + event("DrawItem", once("row"))
        + "</GUI.GraphicListbox></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
}

} // namespace

// Every kind of event raiser runs its handler with the window resource's named controls in scope: each handler reads
// its sibling label by name, the shown window's handler and the one its change of a slider raises, the handler that
// draws a list row, and a real click's tool and toolbar handlers.
TEST(EventJoins, EveryRaiserRunsItsHandlerWithTheWindowsNamedControls)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(SourcesWindow(), Function("Start", Say("'started'")));
    options.timeoutSeconds = 90;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Sources", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Sources appeared\n" << result.log << result.err;
    }
    const WindowBox client = WaitForSteadyGeometry(id, 20);
    // The rows are drawn before the click, whose toolbar handler ends the run.
    const bool drawn = log.WaitFor("App [Info] row: sibling", 30);
    // The tool sits at the toolbar's left end, at the top of the window.
    const bool clicked = drawn && ClickOn(id, client.x + 16, client.y + 20);
    EXPECT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    ASSERT_TRUE(drawn) << result.log;
    ASSERT_TRUE(clicked) << "the click found no window under the pointer";
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] shown: sibling 0.0", "App [Info] slider: sibling 3.0", "App [Info] tool: sibling",
                      "App [Info] toolbar: sibling 7", "Engine [Info] Quitting application." }),
        "")
        << result.log;
    EXPECT_EQ(result.log.find("Variable does not exist"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
