// A list box that selects only what the user or a script selects, through the player under the test display: the
// list takes the focus at start and again through Tab, the user picks rows with the mouse and the keys, and a button's
// script removes the selected row twice. The Changed, Selected and button scripts log every event; the test compares
// the whole sequence with the one these inputs make.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <unistd.h>

using namespace QENTest;

namespace {

std::string WindowResource()
{
    const std::string changed = Say("'Changed ' .. this.SelectedIndex");
    const std::string selected = Say("'Selected ' .. this.SelectedIndex .. ' ' .. this.SelectedText");
    // Removes the selected row, whatever it is, and tells what is left; the third press ends the run.
    const std::string remove = "local list = this.Parent.Children[1]\n"
                               "list:_RemoveAt_Items(list.SelectedIndex)\n"
                               "local items = ''\n"
                               "local i = 1\n"
                               "while i <= #list.Items do\n"
                               "items = items .. list.Items[i]\n"
                               "i = i + 1\n"
                               "end\n"
        + Say("'Removed, left ' .. items .. ', selected ' .. list.SelectedIndex")
        + "\nlocal presses = (rawget(_G, 'Presses') or 0) + 1\n"
          "rawset(_G, 'Presses', presses)\n"
          "if presses == 3 then\n"
          "Root.Quit()\n"
          "end";
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Selection\"><Size X=\"260\" Y=\"240\"/><Children>"
           "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\"><Children>"
           "<GUI.Listbox Name=\"Names\" Items0=\"a\" Items1=\"b\" Items2=\"c\" Items3=\"d\" Items4=\"e\" "
           "Alignment=\"ExpandH\"><Size X=\"240\" Y=\"160\"/><Event_Changed Code=\""
        + XmlAttribute(changed) + "\"/><Event_Selected Code=\"" + XmlAttribute(selected)
        + "\"/></GUI.Listbox><GUI.Button Name=\"Remove\" Text=\"Remove\"><Size X=\"120\" Y=\"30\"/>"
          "<Event_Clicked Code=\""
        + XmlAttribute(remove)
        + "\"/></GUI.Button></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
}

std::string Project()
{
    return "<Root Name=\"Selection\"><Resources>" + WindowResource()
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins></Root>";
}

// The event lines of the log, in order.
std::vector<std::string> EventLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        for (const char* kind : { "[Info] Changed", "[Info] Selected", "[Info] Removed" }) {
            const size_t at = line.find(kind);
            if (at != std::string::npos)
                lines.push_back(line.substr(at + 7));
        }
    }
    return lines;
}

// Where the test clicks, in the window: inside the first row of the list, and on the button below the list.
constexpr int kFirstRowY = 10;
constexpr int kButtonX = 40;
constexpr int kButtonY = 178;

} // namespace

TEST(GuiListSelection, OnlyTheUsersAndTheScriptsChoicesSelectAndEachRaisesItsEventsOnce)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    // The remove with nothing selected is an Error, whose box OK closes.
    const std::filesystem::path answers
        = std::filesystem::temp_directory_path() / ("qen-list-selection-answers-" + std::to_string(::getpid()));
    {
        std::ofstream file(answers);
        for (int i = 0; i < 10; ++i)
            file << "ok\n";
    }
    struct RemoveAnswers {
        const std::filesystem::path& path;
        ~RemoveAnswers() { std::filesystem::remove(path); }
    } removeAnswers { answers };
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.environment["QEN_DIALOG_ANSWERS"] = answers.string();
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Selection", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Selection appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    // The list holds the focus from the start; Tab takes it to the button and Shift+Tab back, which selects nothing.
    Xdo("windowfocus --sync " + id, 0);
    Xdo("key Tab", 0);
    Xdo("key shift+Tab", 0);
    // The focus put the caret on the first row: the first Down selects that row, the next ones move on.
    Xdo("key Down", 0);
    ASSERT_TRUE(log.WaitFor("[Info] Selected 0 a", 30)) << log.Text();
    Xdo("key Down", 0);
    ASSERT_TRUE(log.WaitFor("[Info] Selected 1 b", 30)) << log.Text();
    Xdo("key Down", 0);
    ASSERT_TRUE(log.WaitFor("[Info] Selected 2 c", 30)) << log.Text();
    Xdo("key Down", 0);
    ASSERT_TRUE(log.WaitFor("[Info] Selected 3 d", 30)) << log.Text();
    // The button is below the list: two presses remove d, then nothing, as nothing is selected any more.
    EXPECT_TRUE(ClickOn(id, origin.x + kButtonX, origin.y + kButtonY));
    ASSERT_TRUE(log.WaitFor("[Info] Removed", 30, 1)) << log.Text();
    // The click gave the button the focus: Space presses it again (a second click this soon would be a double click).
    Xdo("key space", 0);
    ASSERT_TRUE(log.WaitFor("[Info] Removed", 30, 2)) << log.Text();
    // The button has the focus now; a click on the list's first row selects it, Tab goes back to the button and its
    // third press removes the row.
    EXPECT_TRUE(ClickOn(id, origin.x + 40, origin.y + kFirstRowY));
    ASSERT_TRUE(log.WaitFor("[Info] Selected 0 a", 30, 2)) << log.Text();
    Xdo("key Tab space", 0);

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end\n" << log.Text();
    const QenResult result = run.get();
    // The second remove was given the index -1: the array's Error, and the run ends with exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    const std::vector<std::string> expected = { "Changed 0", "Selected 0 a", "Changed 1", "Selected 1 b", "Changed 2",
        "Selected 2 c", "Changed 3", "Selected 3 d", "Removed, left abce, selected -1",
        "Removed, left abce, selected -1", "Changed 0", "Selected 0 a", "Removed, left bce, selected -1" };
    const std::vector<std::string> events = EventLines(result.log);
    EXPECT_EQ(events, expected) << result.log;
    EXPECT_NE(result.log.find("[Error] Invalid 'String' array remove index: -1, size: 4"), std::string::npos)
        << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
