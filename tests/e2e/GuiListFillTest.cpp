// A list box filtered from a text box's Changed event, as a project filters a long list, through the player under
// the test display: the text box refills the list with the rows that hold what was typed, and the deleted key puts
// all 10,000 back, after which the script selects a row. The refilled list must look as a list beside it that was
// filled once at the start and given the same selection: the same rows from the top, the same highlighted row. The
// pictures are kept in the build tree ("gui-list-fill-*.png").
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

using namespace QENTest;

namespace {

constexpr int kRows = 10000;

// Where the controls are in the window.
struct Box {
    int x, y, width, height;
};
constexpr Box kSearch { 10, 10, 440, 28 };
constexpr Box kNames { 10, 48, 210, 360 };
constexpr Box kFresh { 240, 48, 210, 360 };

std::string Place(const Box& box)
{
    return "<Position X=\"" + std::to_string(box.x) + "\" Y=\"" + std::to_string(box.y) + "\"/><Size X=\""
        + std::to_string(box.width) + "\" Y=\"" + std::to_string(box.height) + "\"/>";
}

// The rows that hold the text typed, put in the list box whole; once the project has started, the full list back
// selects its 5,000th row in both lists.
const std::string kRefill = "local rows = {}\n"
                            "for i = 1, "
    + std::to_string(kRows)
    + " do\n"
      "local name = 'Row ' .. i\n"
      "if Wanted == '' or string.find(name, Wanted, 1, true) then rows[#rows + 1] = name end\n"
      "end\n"
      "local list = Main:Find(GUI.Listbox, 'Names')\n"
      "list.Items = rows\n"
    + Say("'filter [' .. Wanted .. '] ' .. #list.Items .. ' rows, selected ' .. list.SelectedIndex")
    + "\nif Wanted == '' and App.Started then\n"
      "local fresh = Main:Find(GUI.Listbox, 'Fresh')\n"
      "list.SelectedIndex = 4999\n"
      "fresh.SelectedIndex = 4999\n"
    + Say("'selected ' .. list.SelectedIndex .. ' ' .. list.SelectedText .. ' of ' .. #list.Items .. ', first ' .. "
          "list.Items[1] .. ', last ' .. list.Items[#list.Items] .. '; fresh ' .. fresh.SelectedIndex .. ' ' .. "
          "fresh.SelectedText")
    + "\nend";

// Both lists get all rows; the one the text box refills stands far down, on a selected row, when the typing starts.
const std::string kStart = "App.Refill('')\n"
                           "local names = Main:Find(GUI.Listbox, 'Names')\n"
                           "Main:Find(GUI.Listbox, 'Fresh').Items = names.Items\n"
                           "names.SelectedIndex = 9000\n"
                           "App.Started = true\n"
    + Say("'ready ' .. names.SelectedIndex .. ' ' .. names.SelectedText");

// A q typed ends the run.
const char* const kChanged = "if this.Text == 'q' then Root.Quit() else App.Refill(this.Text) end";

std::string Project()
{
    return "<Root Name=\"Refill\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
           "<Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" Caption=\"Refill\"><Size X=\"460\" "
           "Y=\"420\"/><Children><GUI.Container Name=\"Form\"><Children><GUI.Textbox Name=\"Search\">"
        + Place(kSearch) + "<Event_Changed Code=\"" + XmlAttribute(kChanged)
        + "\"/></GUI.Textbox><GUI.Listbox Name=\"Names\">" + Place(kNames)
        + "</GUI.Listbox><GUI.Listbox Name=\"Fresh\">" + Place(kFresh)
        + "</GUI.Listbox></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"property\" Name=\"Started\" Type=\"bool\" "
          "GeneratedFlags=\"user\"/><Children NodeType=\"function\" Name=\"Refill\"><Children NodeType=\"arg\" "
          "Name=\"Wanted\" Type=\"String\"/><Script Code=\""
        + XmlAttribute(kRefill) + "\"/></Children><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kStart) + "\"/></Children></API></Root>";
}

// How many of the numbers 1 to kRows hold the digit written in decimal.
int RowsHolding(char digit)
{
    int count = 0;
    for (int i = 1; i <= kRows; ++i)
        count += std::to_string(i).find(digit) != std::string::npos;
    return count;
}

bool Dark(const unsigned char* p, int below)
{
    return p[0] < below && p[1] < below && p[2] < below;
}

// The pixel rows inside a box's frame whose pixels are mostly of a strong colour, far from the white of the rows,
// the light grey of the frame and the sparse dark text: the highlighted row's band.
std::vector<int> HighlightedLines(const Pixels& pixels, const Box& box)
{
    std::vector<int> lines;
    for (int y = box.y + 1; y < box.y + box.height - 1; ++y) {
        int coloured = 0;
        for (int x = box.x + 3; x < box.x + box.width - 20; ++x) {
            const unsigned char* p = pixels.At(x, y);
            coloured += p[0] < 150 || p[1] < 150;
        }
        if (coloured > (box.width - 23) * 7 / 10)
            lines.push_back(y);
    }
    return lines;
}

// The pixels of two boxes of the same size that differ.
int Differences(const Pixels& pixels, const Box& a, const Box& b)
{
    int differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned char* p = pixels.At(a.x + x, a.y + y);
            const unsigned char* q = pixels.At(b.x + x, b.y + y);
            differing += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    }
    return differing;
}

int DarkPixels(const Pixels& pixels, const Box& box)
{
    int dark = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            dark += Dark(pixels.At(x, y), 100);
    return dark;
}

} // namespace

TEST(GuiListFill, ATenThousandRowListRefilledByATextBoxShowsItsRowsAndSelectionAsAListFilledOnce)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || !HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.timeoutSeconds = 150;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Refill", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Refill appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    ASSERT_TRUE(log.WaitFor("ready 9000 Row 9001", 60)) << log.Text();
    const int holding = RowsHolding('9');
    EXPECT_TRUE(ClickOn(id, origin.x + kSearch.x + 20, origin.y + kSearch.y + kSearch.height / 2));
    Xdo("key 9", 0);
    const std::string filtered = "filter [9] " + std::to_string(holding) + " rows, selected -1";
    EXPECT_TRUE(log.WaitFor(filtered, 60)) << log.Text();
    const std::string shotFiltered = ProgramFolder() + "/gui-list-fill-filtered.png";
    std::filesystem::remove(shotFiltered);
    // A moment for the list to draw its new rows.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    RunCommand("import -window '" + id + "' '" + shotFiltered + "'");
    Xdo("key BackSpace", 0);
    EXPECT_TRUE(log.WaitFor("filter [] 10000 rows, selected -1", 60)) << log.Text();
    EXPECT_TRUE(log.WaitFor("selected 4999 Row 5000 of 10000, first Row 1, last Row 10000; fresh 4999 Row 5000", 60))
        << log.Text();
    const std::string shotRefilled = ProgramFolder() + "/gui-list-fill-refilled.png";
    std::filesystem::remove(shotRefilled);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    RunCommand("import -window '" + id + "' '" + shotRefilled + "'");
    Xdo("key q", 0);

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end after the q";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    Pixels filteredPixels;
    ASSERT_TRUE(ReadPicture(shotFiltered, filteredPixels)) << shotFiltered;
    Pixels refilledPixels;
    ASSERT_TRUE(ReadPicture(shotRefilled, refilledPixels)) << shotRefilled;
    ASSERT_GE(refilledPixels.width, kFresh.x + kFresh.width);
    ASSERT_GE(refilledPixels.height, kFresh.y + kFresh.height);
    // Refilled and selected: the same rows, the same highlighted row, as the list filled once.
    EXPECT_EQ(Differences(refilledPixels, kNames, kFresh), 0) << shotRefilled;
    const std::vector<int> band = HighlightedLines(refilledPixels, kNames);
    ASSERT_FALSE(band.empty()) << "no highlighted row in " << shotRefilled;
    // One band of one row's height, which the selection scrolled into view from the top: it stands at the bottom.
    EXPECT_EQ(band.back() - band.front() + 1, int(band.size())) << shotRefilled;
    ASSERT_GE(band.size(), 12u);
    EXPECT_LE(band.size(), 40u);
    EXPECT_GT(band.front(), kNames.y + kNames.height / 2) << shotRefilled;

    // Filtered: nothing selected, and the rows that hold a 9 from the top, the first wholly in view although the list
    // stood far down and part into a row before: "Row 9" there as the fresh list draws its ninth row. The fresh list
    // still has its selected row far down, out of view.
    EXPECT_TRUE(HighlightedLines(filteredPixels, kNames).empty()) << shotFiltered;
    EXPECT_GT(DarkPixels(filteredPixels, kNames), 300) << "no rows' text in " << shotFiltered;
    EXPECT_GT(Differences(filteredPixels, kNames, kFresh), 300) << "the filtered rows look as all rows";
    const int rowHeight = int(band.size());
    const Box firstRow { kNames.x + 3, kNames.y + 3, kNames.width - 25, rowHeight - 4 };
    const Box ninthRow { kFresh.x + 3, kFresh.y + 3 + 8 * rowHeight, kFresh.width - 25, rowHeight - 4 };
    EXPECT_EQ(Differences(filteredPixels, firstRow, ninthRow), 0) << shotFiltered;
    EXPECT_GT(DarkPixels(filteredPixels, firstRow), 20) << "no text in the first row of " << shotFiltered;
}
