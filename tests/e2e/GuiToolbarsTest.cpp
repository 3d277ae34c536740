// A toolbar of a text tool, a check tool, a separator and a disabled tool through the player under the test display,
// drawn by the owner-drawn look (its Custom theme inside a container, directly in the window, and in a window whose
// own theme is Custom too), and by the toolkit's native look for comparison. The picture
// ("gui-toolbar-<case>.png") shows each tool's ink where the one-row layout puts it, and xdotool clicks every tool:
// the enabled ones raise the tool's Clicked and then the toolbar's Selected, the separator and the disabled tool
// nothing, the same lines in the same order in every look.
#include "PointerMove.h"
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

struct Placement {
    const char* name;
    const char* windowTheme; // empty: the window's default
    const char* toolbarTheme; // empty: the toolbar's default
    bool inContainer;
};

std::string Tool(const std::string& name, int id, const std::string& extra, const std::string& clicked = {})
{
    return "<Tools Name=\"" + name + "\" Text=\"" + name + "\" ToolID=\"" + std::to_string(id) + "\"" + extra
        + "><Event_Clicked Code=\"" + XmlAttribute(Say("'Clicked ' .. this.Text" + clicked)) + "\"/></Tools>";
}

// Bold is clicked last: its Selected hides the window, which ends the run.
std::string Project(const Placement& placement, const std::string& caption)
{
    const std::string selected
        = Say("'Selected ID=' .. ID .. ' Text=' .. Text") + "\nif ID == 11 then\n  this.Window:Hide()\nend";
    auto theme = [](const char* value) { return *value ? std::string(" Theme=\"") + value + "\"" : std::string(); };
    std::string toolbar = "<GUI.Toolbar Name=\"Tools\" Alignment=\"ExpandH\"" + theme(placement.toolbarTheme)
        + "><Size X=\"500\" Y=\"40\"/>" + Tool("New", 10, "")
        + Tool("Bold", 11, " Style=\"Checkbox\"", " .. ' Checked=' .. this.Checked")
        + "<Tools Name=\"Gap\" ToolID=\"12\" Style=\"Separator\"/>" + Tool("Save", 13, " Enabled=\"false\"")
        + "<Event_Selected Code=\"" + XmlAttribute(selected) + "\"/></GUI.Toolbar>";
    if (placement.inContainer)
        toolbar = "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\"><Children>"
            + toolbar + "</Children></GUI.Container>";
    return "<Root Name=\"Toolbars\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
           "<Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" Caption=\""
        + caption + "\"" + theme(placement.windowTheme) + "><Size X=\"520\" Y=\"200\"/><Children>" + toolbar
        + "</Children></GUI.Window></Object></GUI.WindowResource></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins></Root>";
}

// Columns of the window's inside that hold ink (pixels that stand out from the row's background at its left
// edge), gathered into runs a few pixels apart: one run per tool label and one for the separator's line.
struct InkRun {
    int left = 0, right = 0; // columns in the window
    int top = 1 << 30, bottom = -1; // rows of the ink
    long ink = 0; // ink pixels
    long shade = 0; // their summed brightness
    int Width() const { return right - left + 1; }
    int Brightness() const { return ink ? int(shade / ink) : 0; }
};

std::vector<InkRun> FindInkRuns(const Pixels& pixels, const WindowBox& box)
{
    const int margin = 3;
    std::vector<InkRun> runs;
    int gap = 0;
    for (int x = margin; x < box.width - margin; ++x) {
        InkRun column;
        for (int y = margin; y < box.height - margin; ++y) {
            const unsigned char* background = pixels.At(box.x + 2, box.y + y);
            const unsigned char* pixel = pixels.At(box.x + x, box.y + y);
            const int difference = std::abs(pixel[0] - background[0]) + std::abs(pixel[1] - background[1])
                + std::abs(pixel[2] - background[2]);
            if (difference <= 45)
                continue;
            ++column.ink;
            column.shade += (pixel[0] + pixel[1] + pixel[2]) / 3;
            column.top = std::min(column.top, y);
            column.bottom = std::max(column.bottom, y);
        }
        // A lone pixel is no ink: a border's corner, a stray bit of anti-aliasing.
        if (column.ink < 2) {
            ++gap;
            continue;
        }
        if (runs.empty() || gap >= 5) {
            runs.push_back(column);
            runs.back().left = x;
        } else {
            InkRun& run = runs.back();
            run.ink += column.ink;
            run.shade += column.shade;
            run.top = std::min(run.top, column.top);
            run.bottom = std::max(run.bottom, column.bottom);
        }
        runs.back().right = x;
        gap = 0;
    }
    return runs;
}

class GuiToolbars : public ::testing::TestWithParam<Placement> { };

} // namespace

TEST_P(GuiToolbars, ToolsDrawAndEachEnabledToolsClickRaisesClickedThenSelected)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and import";
    const Placement& placement = GetParam();
    const std::string caption = std::string("Toolbar ") + placement.name;
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(placement, caption);
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    const std::string pointer = RunCommand("xdotool getmouselocation");
    struct RestorePointer {
        const std::string& at;
        ~RestorePointer()
        {
            int x = 0;
            int y = 0;
            if (std::sscanf(at.c_str(), "x:%d y:%d", &x, &y) == 2)
                RunCommand("xdotool " + PointerMoveArguments(x, y));
        }
    } restore { pointer };
    // A tool under the pointer draws its hot face: the picture is taken with the pointer far from the window.
    RunCommand("xdotool " + PointerMoveArguments(1270, 1010));
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow(caption, 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled " << caption << " appeared\n" << result.log << result.err;
    }
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    // The tools take their widths at their first paint and the strip lays them out again at the next idle: the
    // picture counts once two in a row agree.
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/gui-toolbar-" + placement.name + ".png";
    std::vector<InkRun> runs;
    Pixels pixels;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::filesystem::remove(picture);
        RunCommand("import -window root '" + picture + "'");
        std::vector<InkRun> now;
        if (ReadPicture(picture, pixels) && box.x + box.width <= pixels.width && box.y + box.height <= pixels.height)
            now = FindInkRuns(pixels, box);
        const bool same = now.size() == runs.size() && !now.empty()
            && std::equal(now.begin(), now.end(), runs.begin(),
                [](const InkRun& a, const InkRun& b) { return a.left == b.left && a.right == b.right; });
        runs = now;
        if (same && runs.size() == 4)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }

    // One row, left to right: New, Bold, the separator's line, the disabled Save in a lighter ink.
    ASSERT_EQ(runs.size(), 4u) << "the toolbar does not show its four tools: " << picture;
    for (size_t index : { 0u, 1u, 3u }) {
        SCOPED_TRACE(index);
        EXPECT_GE(runs[index].Width(), 15) << "a label";
        EXPECT_LE(runs[index].bottom - runs[index].top, 20) << "a label is one line of text";
    }
    EXPECT_LE(runs[2].Width(), 3) << "the separator is a line";
    EXPECT_GE(runs[2].bottom - runs[2].top, 20) << "the separator is a line across the strip";
    EXPECT_LT(runs[0].right, runs[1].left);
    EXPECT_LT(runs[1].right, runs[2].left);
    EXPECT_LT(runs[2].right, runs[3].left);
    EXPECT_GT(runs[3].Brightness(), runs[0].Brightness() + 20) << "the disabled tool's label is greyed";
    // The tools sit on one line: the labels' middles lie within a few rows of one another.
    const int middle = (runs[0].top + runs[0].bottom) / 2;
    EXPECT_NEAR((runs[1].top + runs[1].bottom) / 2, middle, 3);
    EXPECT_NEAR((runs[3].top + runs[3].bottom) / 2, middle, 3);

    auto click = [&](const InkRun& target) {
        EXPECT_TRUE(ClickOn(id, box.x + (target.left + target.right) / 2, box.y + middle))
            << "another window stays over the toolbar";
    };
    click(runs[0]);
    EXPECT_TRUE(log.WaitFor("[Info] Selected ID=10", 30)) << "clicking New\n" << log.Text();
    // Neither takes a click; Bold, clicked next, shows that they raised nothing.
    click(runs[2]);
    click(runs[3]);
    click(runs[1]);
    EXPECT_TRUE(log.WaitFor("[Info] Selected ID=11", 30)) << "clicking Bold\n" << log.Text();

    EXPECT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "qen did not end after Bold";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    std::vector<std::string> lines;
    for (size_t at = result.log.find("App [Info] "); at != std::string::npos;
         at = result.log.find("App [Info] ", at + 1)) {
        const size_t start = at + std::string("App [Info] ").size();
        lines.push_back(result.log.substr(start, result.log.find('\n', start) - start));
    }
    const std::vector<std::string> expected { "Clicked New", "Selected ID=10 Text=New", "Clicked Bold Checked=1",
        "Selected ID=11 Text=Bold" };
    EXPECT_EQ(lines, expected) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Looks, GuiToolbars,
    ::testing::Values(Placement { "InAContainer", "", "Custom", true },
        Placement { "DirectlyInTheWindow", "", "Custom", false },
        Placement { "UnderACustomWindow", "Custom", "Custom", false }, Placement { "NativeLook", "", "System", true }),
    [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });
