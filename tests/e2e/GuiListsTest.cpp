// A project with a notebook of two tabs, a list box and a graphic list box through the player under the test
// display: xdotool picks a list box row and a graphic row, whose Lua DrawItem handler draws every row, then switches
// tabs; the Changed and Selected scripts log what they read back from the controls. The picture of the drawn rows is
// kept in the build tree ("gui-lists.png") and checked at chosen pixels.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>

using namespace QENTest;

namespace {

// Each row is a band of its own colour with its key written on it; the first drawing of each row is logged.
const char* const kDrawItem
    = "local colors = { Root.Color(220, 40, 40, 255), Root.Color(40, 180, 40, 255), Root.Color(40, 40, 220, 255) }\n"
      "RenderContext:DrawFilledRectangle(Area, colors[Index + 1])\n"
      "RenderContext:DrawText(Key, Area, Root.Color(255, 255, 255, 255))\n"
      "if not rawget(_G, 'Drew' .. Index) then\n"
      "rawset(_G, 'Drew' .. Index, true)\n"
      "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'Drew row ' .. Index .. ' ' .. Key .. "
      "' ' .. Item.Key .. ' ' .. Area.Width .. 'x' .. Area.Height))\n"
      "end\n"
      "Item.Key = 'renamed in a copy'";

std::string ListsWindowResource()
{
    const std::string listChanged = Say("'List changed to ' .. this.SelectedIndex");
    const std::string listSelected
        = Say("'List selected ' .. this.SelectedText .. ' id ' .. this.SelectedID .. ' of ' .. #this.Items");
    // The frame counter of the tick script starts with the selection.
    const std::string rowsSelected = Say("'Rows selected ' .. this.SelectedKey .. ' index ' .. this.SelectedIndex "
                                         ".. ' count ' .. this.SelectedCount")
        + "\nrawset(_G, 'FramesSinceSelected', 0)";
    // Creation raises no Changed, so the last-selected members still hold their first values during the first one.
    const std::string tabChanged = Say("'Tab ' .. this.SelectedTabText .. ' after ' .. this.LastSelectedTabIndex .. "
                                       "' [' .. this.LastSelectedTabText .. ']'")
        + "\nthis.Window:Hide()";
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Lists\"><Size X=\"400\" Y=\"320\"/><Children>"
           "<GUI.Notebook Name=\"Book\" TabDirection=\"Up\" Alignment=\"ExpandH,ExpandV\"><Size X=\"400\" Y=\"320\"/>"
           "<Tabs Text=\"Pick\"/><Tabs Text=\"Other\"/>"
           "<Event_Changed Code=\""
        + XmlAttribute(tabChanged)
        + "\"/><Children>"
          "<GUI.Container Name=\"Page\" ContainerStyle=\"Vertical\"><Children>"
          "<GUI.Listbox Name=\"Names\" Items0=\"apple\" Items1=\"banana\" Items2=\"cherry\" IDs0=\"10\" IDs1=\"20\" "
          "IDs2=\"30\" Alignment=\"ExpandH\"><Size X=\"380\" Y=\"90\"/>"
          "<Event_Changed Code=\""
        + XmlAttribute(listChanged) + "\"/><Event_Selected Code=\"" + XmlAttribute(listSelected)
        + "\"/></GUI.Listbox>"
          "<GUI.GraphicListbox Name=\"Rows\" Sorted=\"0\" BlendSelection=\"1\" Alignment=\"ExpandH,ExpandV\">"
          "<Size X=\"380\" Y=\"150\"/>"
          "<SelectedBorderColor Red=\"255\" Green=\"255\" Blue=\"0\" Alpha=\"255\"/>"
          "<SelectedBackgroundColor Red=\"255\" Green=\"255\" Blue=\"0\" Alpha=\"128\"/>"
          "<Items Key=\"alpha\"><Size X=\"360\" Y=\"30\"/></Items>"
          "<Items Key=\"beta\"><Size X=\"360\" Y=\"30\"/></Items>"
          "<Items Key=\"gamma\"><Size X=\"360\" Y=\"30\"/></Items>"
          "<Event_DrawItem Code=\""
        + XmlAttribute(kDrawItem) + "\"/><Event_Selected Code=\"" + XmlAttribute(rowsSelected)
        + "\"/></GUI.GraphicListbox>"
          "</Children></GUI.Container>"
          "<GUI.Label Name=\"Second\" Text=\"Second page\"/>"
          "</Children></GUI.Notebook></Children></GUI.Window></Object></GUI.WindowResource>";
}

// Every frame after the graphic row was selected is counted; the tenth is logged, by when its highlight is drawn.
const char* const kCountFrames = "local frames = rawget(_G, 'FramesSinceSelected')\n"
                                 "if frames then\n"
                                 "rawset(_G, 'FramesSinceSelected', frames + 1)\n"
                                 "if frames + 1 == 10 then\n"
                                 "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
                                 "'ten frames after the selection'))\n"
                                 "end\n"
                                 "end";

std::string Project()
{
    return "<Root Name=\"Lists\"><Resources>" + ListsWindowResource()
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"CountFrames\" Flags=\"tick\" "
          "TickCallInterval=\"0\"><Script Code=\""
        + XmlAttribute(kCountFrames) + "\"/></Children></API></Root>";
}

// Where the test clicks, in the window: the tab strip and the second tab, the list box's second row and the graphic
// list's third row.
constexpr int kTabY = 12;
constexpr int kOtherTabX = 70;
constexpr int kListRowY = 60;
constexpr int kGammaRowY = 200;

// How many pixels of a band of rows are near the colour.
int CountNear(const Pixels& pixels, int top, int bottom, int r, int g, int b, int tolerance)
{
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, pixels.height); ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const unsigned char* p = pixels.At(x, y);
            count += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance
                && std::abs(p[2] - b) <= tolerance;
        }
    }
    return count;
}

} // namespace

TEST(GuiLists, ClickedRowsAndTabsAreReadBackByTheirScriptsAndTheRowsAreDrawnByLua)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || RunCommand("command -v xdotool").empty() || RunCommand("command -v xwininfo").empty()
        || RunCommand("command -v import").empty())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.timeoutSeconds = 80;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Lists", 50);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Lists appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    // Every row has been drawn once: the window shows its lists.
    for (const char* row : { "Drew row 0", "Drew row 1", "Drew row 2" })
        EXPECT_TRUE(log.WaitFor(row, 30)) << row << "\n" << log.Text();
    // The tab strip is on top; the page stacks the list box (90 high) over the graphic list box. Each click waits
    // for the script it runs.
    EXPECT_TRUE(ClickOn(id, origin.x + 60, origin.y + kListRowY));
    EXPECT_TRUE(log.WaitFor("List selected banana", 30)) << log.Text();
    EXPECT_TRUE(ClickOn(id, origin.x + 60, origin.y + kGammaRowY));
    EXPECT_TRUE(log.WaitFor("ten frames after the selection", 30)) << log.Text();
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/gui-lists.png";
    std::filesystem::remove(picture);
    RunCommand("import -window '" + id + "' '" + picture + "'");
    EXPECT_TRUE(ClickOn(id, origin.x + kOtherTabX, origin.y + kTabY));

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end after the tab";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* line : { "App [Info] Drew row 0 alpha alpha 360.0x30.0", "App [Info] Drew row 1 beta beta",
             "App [Info] Drew row 2 gamma gamma", "App [Info] List changed to 1",
             "App [Info] List selected banana id 20 of 3", "App [Info] Rows selected gamma index 2 count 1",
             "App [Info] Tab Other after 0 []" })
        EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
    // Changed comes before Selected for one click on the list box.
    EXPECT_LT(result.log.find("List changed to 1"), result.log.find("List selected banana")) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    // Each row's band of its colour, the selected one under the blended yellow highlight.
    EXPECT_GT(CountNear(pixels, 0, pixels.height, 220, 40, 40, 6), 2000) << "no red row in " << picture;
    EXPECT_GT(CountNear(pixels, 0, pixels.height, 40, 180, 40, 6), 2000) << "no green row in " << picture;
    EXPECT_GT(CountNear(pixels, 0, pixels.height, 147, 147, 110, 8), 2000) << "no highlighted row in " << picture;
    EXPECT_LT(CountNear(pixels, 0, pixels.height, 40, 40, 220, 6), 200) << "the selected row shows unhighlighted";
}
