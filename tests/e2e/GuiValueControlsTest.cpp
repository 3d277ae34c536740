// A project with value controls through the player under the test display: xdotool types into a text box, ticks a
// check box and moves a slider with the keys, and the button's Clicked script logs the values it reads back from
// the controls; the slider's Changed script logs every move.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

using namespace QENTest;

namespace {

// A column of a text box, a check box, a slider and a button, each 300 wide; the button reports and closes.
std::string ValuesWindowResource()
{
    const std::string clicked = "local column = this.Parent\n"
                                "local text = column.Children[1]\n"
                                "local box = column.Children[2]\n"
                                "local slider = column.Children[3]\n"
        + Say("'Text=' .. text.Text .. ' Checked=' .. box.Checked .. ' Value=' .. slider.Value")
        + "\nthis.Window:Hide()";
    const std::string moved = Say("'Slider moved to ' .. this.Value");
    // The test waits for these lines before each next step, so that no input lands before the last was taken.
    auto event = [](const std::string& name, const std::string& said) {
        return "<Event_" + name + " Code=\"" + XmlAttribute(Say(said)) + "\"/>";
    };
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Values\"><Size X=\"300\" Y=\"160\"/><Children>"
           "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\"><Children>"
           "<GUI.Textbox Name=\"Entry\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"34\"/>"
        + event("GotFocus", "'Entry focused'") + event("Changed", "'Entry now ' .. this.Text")
        + "</GUI.Textbox>"
          "<GUI.Toggle Name=\"Agree\" Text=\"Agree\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"30\"/>"
        + event("Changed", "'Agree now ' .. this.Checked")
        + "</GUI.Toggle>"
          "<GUI.Slider Name=\"Level\" Maximum=\"10\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"40\"/>"
        + event("GotFocus", "'Level focused'") + "<Event_Changed Code=\"" + XmlAttribute(moved)
        + "\"/></GUI.Slider>"
          "<GUI.Button Name=\"Report\" Text=\"Report\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"40\"/>"
          "<Event_Clicked Code=\""
        + XmlAttribute(clicked)
        + "\"/></GUI.Button>"
          "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
}

std::string Project()
{
    return "<Root Name=\"Values\"><Resources>" + ValuesWindowResource()
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins></Root>";
}

} // namespace

// The Done-when project: typed text, a ticked box and a moved slider read back by the button's script; qen exits 0.
TEST(GuiValueControls, TypedTickedAndMovedValuesAreReadBackByTheButtonScript)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || RunCommand("command -v xdotool").empty() || RunCommand("command -v xwininfo").empty())
        GTEST_SKIP() << "needs the test display with xdotool and xwininfo";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Values", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Values appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    // Each input waits for the player's answer in its log before the next: on a loaded machine the player may be
    // far behind the inputs, and a click sent while it still lays the window out would miss its control.
    auto click = [&](int x, int y) {
        EXPECT_TRUE(ClickOn(id, origin.x + x, origin.y + y)) << "another window stays over Values at " << x << "," << y;
    };
    auto expectLine = [&](const std::string& line, const char* step) {
        EXPECT_TRUE(log.WaitFor(line, 30)) << step << ": no \"" << line << "\" in the log\n" << log.Text();
    };
    // The column stacks the controls from the top: text box 0-34, check box 34-64, slider 64-104, button 104-144.
    click(150, 17);
    expectLine("Entry focused", "clicking the text box");
    Xdo("type --delay 40 'hello'", 0);
    expectLine("Entry now hello", "typing");
    click(10, 49);
    expectLine("Agree now 1", "ticking the check box");
    // The slider's thumb rests at its start; clicking on it focuses the slider without moving it.
    click(8, 84);
    expectLine("Level focused", "clicking the slider");
    for (int i = 1; i <= 3; ++i) {
        Xdo("key Right", 0);
        expectLine("Slider moved to " + std::to_string(i) + ".0", "a key on the slider");
    }
    click(150, 124);

    EXPECT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "qen did not end after the click";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    std::smatch report;
    ASSERT_TRUE(
        std::regex_search(result.log, report, std::regex("App \\[Info\\] Text=(.*) Checked=(\\d) Value=(\\S+)")))
        << result.log;
    EXPECT_EQ(report[1].str(), "hello");
    EXPECT_EQ(report[2].str(), "1");
    // The slider's last Changed saw the value the button reads.
    const std::regex moved("Slider moved to (\\S+)");
    std::string last;
    for (auto it = std::sregex_iterator(result.log.begin(), result.log.end(), moved); it != std::sregex_iterator();
         ++it)
        last = (*it)[1].str();
    EXPECT_FALSE(last.empty()) << result.log;
    EXPECT_EQ(report[3].str(), last) << result.log;
    // Three steps of the default small segment from the start.
    EXPECT_EQ(report[3].str(), "3.0") << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
