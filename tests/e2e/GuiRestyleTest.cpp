// Style members set on shown controls through the player under the test display. Each row of a window holds three
// copies of one control: the first made with the value in its stored form, the second given it by a script once the
// window shows, the third by a stylesheet applied then. On a later frame the second and third look exactly as the
// first, which shows the value (the pictures are kept in the build tree, "gui-restyle-<group>.png").
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

// Both tests turn a list of Case rows into one player project, run it and compare the picture of
// its window copy by copy. RunGroup drives this: Project writes the window and its script, a
// second thread runs the player, and the test thread follows it by window title, log line and
// pictures of the screen. Compare finds the copies again through the column and row constants and
// the top margin of 10 that Project placed them with, so the layout of the two has to change
// together. The player stays open until Done is clicked, after which its exit code and full log
// are checked.
struct Rgb {
    int red, green, blue;
};

// One row: a control kind with what all three copies share, the member and its value, and the colour the first copy
// shows at least that often because of it. A number instead of a colour is the member's value as it is (a scale).
struct Case {
    // The text members are plain pointers that own nothing, so the strings behind them have to
    // live until RunGroup returns.
    const char* kind;
    // Goes unescaped into the opening tag of the three copies, so it has to be valid XML already.
    const char* attributes;
    const char* inner;
    // One spelling serves as XML element or attribute, as Lua field and as CSS property.
    const char* member;
    // Still the colour that is counted when a number is set: the IconScale row counts red icon
    // pixels.
    Rgb color;
    // Measured against the 290 x 60 = 17400 pixels of a copy.
    int minimum;
    // When set, the first copy stores the value as an attribute; when empty, as a child element
    // with colour channels.
    std::optional<float> number = std::nullopt;
    // Lua run on each copy (named by {c}) before the window shows the change, as a selection.
    const char* setup = "";
};

// Left edges inside the window. They lie 310 apart for a width of 290, which leaves gaps of 20,
// and the last copy ends at 920 in a window 930 wide.
constexpr int kColumnX[3] = { 10, 320, 630 };
constexpr int kRowStep = 70;
constexpr int kWidth = 290;
constexpr int kHeight = 60;
const char* const kColumnName[3] = { "Stored", "Script", "Sheet" };

// The channels have to be 0 to 255: eight bytes hold the hash, six digits and the terminator, and
// longer text would be cut. kNavy gives #103060.
std::string Hex(Rgb c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// The stream writes 2.0f as 2, which reads the same in XML, Lua and CSS.
std::string Number(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as an empty one matches at every
// position.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Column 1 of row 3 is Script3. The XML, the script and the stylesheet rules have to agree on
// these names, so they all take them from here.
std::string CopyName(int column, size_t row)
{
    return std::string(kColumnName[column]) + std::to_string(row);
}

// The window of the rows, a stylesheet whose rules name the third copies, and the script that changes the second and
// third copies once the window shows.
std::string Project(const std::string& caption, const std::vector<Case>& cases, const std::string& resources)
{
    std::string children;
    std::string css;
    std::string setup;
    std::string change;
    for (size_t row = 0; row < cases.size(); ++row) {
        const Case& test = cases[row];
        // The same value in two spellings: kNavy is #103060 for the stylesheet and Root.Color(16,
        // 48, 96, 255) for the script. The hex form has no alpha, so the other forms give 255.
        const std::string value = test.number ? Number(*test.number) : Hex(test.color);
        const std::string lua = test.number ? Number(*test.number)
                                            : "Root.Color(" + std::to_string(test.color.red) + ", "
                + std::to_string(test.color.green) + ", " + std::to_string(test.color.blue) + ", 255)";
        for (int column = 0; column < 3; ++column) {
            const std::string name = CopyName(column, row);
            // At most one of these two is filled, and only for the first copy. The other copies
            // start without the value, so a change that has no effect leaves them looking
            // different.
            std::string stored;
            std::string storedAttribute;
            if (column == 0 && test.number)
                storedAttribute = std::string(" ") + test.member + "=\"" + value + "\"";
            else if (column == 0)
                stored = std::string("<") + test.member + " Red=\"" + std::to_string(test.color.red) + "\" Green=\""
                    + std::to_string(test.color.green) + "\" Blue=\"" + std::to_string(test.color.blue)
                    + "\" Alpha=\"255\"/>";
            children += std::string("<") + test.kind + " Name=\"" + name + "\" " + test.attributes + storedAttribute
                + "><Position X=\"" + std::to_string(kColumnX[column]) + "\" Y=\""
                + std::to_string(10 + int(row) * kRowStep) + "\"/><Size X=\"" + std::to_string(kWidth) + "\" Y=\""
                + std::to_string(kHeight) + "\"/>" + stored + test.inner + "</" + test.kind + ">";
            // Runs for the three copies alike, so that a selection is no difference between them.
            if (*test.setup)
                setup += Replace(test.setup, "{c}", name) + "\n";
        }
        css += "#" + CopyName(2, row) + " { " + test.member + ": " + value + " }\n";
        // The second copy gets its value by plain assignment; the third has a matching rule in
        // Live but takes it through the Apply call.
        change += CopyName(1, row) + "." + test.member + " = " + lua + "\nLive:Apply(" + CopyName(2, row) + ")\n";
    }
    // Leaves 50 pixels and a margin below the rows for the Done button; 13 rows give 20 + 910 + 50
    // = 980.
    const int height = 20 + int(cases.size()) * kRowStep + 50;
    // The setup comes first and the delay of half a second lets the window show before anything
    // changes. The log line comes last because RunGroup takes it as the sign that the changes were
    // made.
    const std::string opened = setup + "Root.Delay(Root.Time(0, 0, 500))\n" + change + Say("'restyled'");
    return "<Root Name=\"Restyle\"><Resources>" + resources
        + "<Root.Stylesheet Name=\"Live\"><Formats><Root.RFInternal/></Formats><Event_Stylesheet Language=\"CSS\" "
          "Code=\""
        + XmlAttribute(css)
        + "\"/></Root.Stylesheet><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
          "</Formats><Object><GUI.Window Name=\"Main\" Caption=\""
        + caption + "\"><Position X=\"0\" Y=\"0\"/><Size X=\"930\" Y=\"" + std::to_string(height)
        + "\"/><Children><GUI.Container Name=\"Rows\"><Children>" + children
        + "<GUI.Button Name=\"Done\" Text=\"Done\"><Position X=\"800\" Y=\"" + std::to_string(height - 45)
        + "\"/><Size X=\"120\" Y=\"40\"/><Event_Clicked Code=\"Root.Quit()\"/></GUI.Button>"
          "</Children></GUI.Container></Children><Event_Opened Code=\""
        + XmlAttribute(opened)
        + "\"/></GUI.Window></Object></GUI.WindowResource></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins></Root>";
}

// The tolerance holds for each channel by itself and includes its limit: with 30, a wanted 200
// accepts 170 to 230.
bool Near(const unsigned char* p, Rgb want, int tolerance)
{
    return std::abs(p[0] - want.red) <= tolerance && std::abs(p[1] - want.green) <= tolerance
        && std::abs(p[2] - want.blue) <= tolerance;
}

struct RowResult {
    int shown = 0; // pixels of the first copy near the case's colour
    int differing[2] = { 0, 0 }; // pixels of the second and third copies unlike the first's
};

// Compares pixels at the same offset within the copies, so content that is merely shifted counts
// as different too. Pixels outside the picture add to no count.
RowResult Compare(const Pixels& pixels, const WindowBox& box, size_t row, const Case& test)
{
    RowResult result;
    // Has to match the Y that Project gives the row: row 2 starts 150 pixels below the top of the
    // window.
    const int top = box.y + 10 + int(row) * kRowStep;
    for (int y = top; y < top + kHeight && y < pixels.height; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int first = box.x + kColumnX[0] + x;
            if (first >= pixels.width)
                continue;
            const unsigned char* stored = pixels.At(first, y);
            result.shown += Near(stored, test.color, 30) ? 1 : 0;
            for (int column = 1; column < 3; ++column) {
                const int other = box.x + kColumnX[column] + x;
                // The first copy's actual pixel is the reference here, not the case's colour, so
                // text, borders and the rest of the control are compared as well.
                if (other < pixels.width && !Near(pixels.At(other, y), { stored[0], stored[1], stored[2] }, 30))
                    ++result.differing[column - 1];
            }
        }
    }
    return result;
}

// The copies may differ in a few pixels of anti-aliasing at the most.
constexpr int kDifferingAllowed = 8;

// Looks only at the differences, not at the case's minimum; it tells RunGroup when to stop taking
// pictures, and the minimum is checked afterwards.
bool AllAlike(const Pixels& pixels, const WindowBox& box, const std::vector<Case>& cases)
{
    for (size_t row = 0; row < cases.size(); ++row) {
        const RowResult result = Compare(pixels, box, row, cases[row]);
        if (result.differing[0] > kDifferingAllowed || result.differing[1] > kDifferingAllowed)
            return false;
    }
    return true;
}

// Takes the options by value because it adds the project and the time limit, and the player's
// thread reads this same copy until the run ends.
void RunGroup(const std::string& group, const std::vector<Case>& cases, QenRunOptions options,
    const std::string& resources = std::string())
{
    const std::string caption = "Restyled " + group;
    options.files["project.xml"] = Project(caption, cases, resources);
    options.timeoutSeconds = 120;
    // Nothing is drawn hot: the pointer waits far from the window.
    RunCommand("xdotool mousemove 1270 1010");
    const LiveLog log(options);
    // The lambda refers to the local options. That holds on early returns too, because the future
    // of an async launch waits in its destructor for the thread to finish, before options goes
    // away.
    std::future<QenResult> run = std::async(std::launch::async, [&options] { return RunQen(options); });
    const std::string id = WaitForWindow(caption, 60);
    // Without a window there is nothing to click, so this waits for the player to end by itself
    // and reports its log.
    if (id.empty()) {
        const QenResult result = run.get();
        FAIL() << "no window titled " << caption << "\n" << result.log << result.err;
    }
    ASSERT_TRUE(log.WaitFor("[Info] restyled", 30)) << log.Text();
    // Read after the changes and once the geometry is steady, since both the pixel comparison and
    // the click on Done rely on it.
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    const std::string path = std::string(QENTest::ProgramFolder()) + "/gui-restyle-" + group + ".png";
    Pixels pixels;
    // The log line can come before the new look is on the screen, so pictures are taken until the
    // copies agree. After 40 tries, with at least ten seconds of pauses, the last picture goes to
    // the checks below, which then name the rows that differ.
    for (int attempt = 0; attempt < 40; ++attempt) {
        // A capture that fails must not leave an older picture to be read in its place.
        std::filesystem::remove(path);
        // Captures the whole screen, which is why Compare adds the window's position to its
        // coordinates.
        RunCommand("import -window root '" + path + "'");
        if (ReadPicture(path, pixels) && AllAlike(pixels, box, cases))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    for (size_t row = 0; row < cases.size(); ++row) {
        const Case& test = cases[row];
        SCOPED_TRACE(std::string(test.kind) + " " + test.attributes + " " + test.member + " (row " + std::to_string(row)
            + ", " + path + ")");
        const RowResult result = Compare(pixels, box, row, test);
        EXPECT_GE(result.shown, test.minimum) << "the stored value does not show";
        EXPECT_LE(result.differing[0], kDifferingAllowed) << "the script's value does not show as the stored one";
        EXPECT_LE(result.differing[1], kDifferingAllowed) << "the stylesheet's value does not show as the stored one";
    }
    // The middle of Done: it starts at 800 and is 120 wide, and it starts 45 above the bottom and
    // is 40 high. Its click handler quits the player.
    EXPECT_TRUE(ClickOn(id, box.x + 860, box.y + box.height - 25)) << "another window stays over Done";
    // Checked before get, which would wait without a limit of its own.
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    const QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Error]", "[Warning]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

const char* const kItems = "Items0=\"apple\" Items1=\"banana\" Items2=\"cherry\" Items3=\"damson\" Items4=\"elder\" "
                           "Items5=\"fig\"";
// Any two of these differ by more than 60 in some channel, so with the tolerance of 30 no pixel
// can count for two of them.
const Rgb kNavy { 16, 48, 96 }, kRed { 255, 0, 0 }, kGreen { 0, 200, 0 }, kBlue { 0, 0, 255 }, kMagenta { 200, 0, 200 },
    kCyan { 0, 200, 200 }, kYellow { 230, 200, 0 };

} // namespace

// The owner-drawn list boxes (plain, check list and drop-down), the graphic and the dataless list box: their
// backgrounds, rows, scroll bars and borders.
TEST(GuiRestyle, ListsShowAStyleMemberSetWhileTheyShow)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and import";
    // These strings are kept as locals because the cases hold only their c_str pointers.
    const std::string custom = std::string("Theme=\"Custom\" ") + kItems;
    const std::string check = std::string("Theme=\"Custom\" Style=\"Checkbox\" ") + kItems;
    const std::string dropdown = std::string("Theme=\"Custom\" Style=\"Dropdown\" ") + kItems;
    // The handler draws nothing, so a row shows just its background and the colour has a large
    // plain area to be counted in.
    const char* const drawNothing = "<Event_DrawItem Code=\"local drawn = true\"/>";
    const std::string rows = std::string("<Items Key=\"first\"><Size X=\"250\" Y=\"20\"/></Items>"
                                         "<Items Key=\"second\"><Size X=\"250\" Y=\"20\"/></Items>")
        + drawNothing;
    // Four rows of 20 need 80 pixels in a copy 60 high, so the scroll bar is needed; the two rows
    // above need only 40.
    const std::string manyRows = rows
        + "<Items Key=\"third\"><Size X=\"250\" Y=\"20\"/></Items>"
          "<Items Key=\"fourth\"><Size X=\"250\" Y=\"20\"/></Items>";
    // The child names the first item as its parent, which makes that item the heading whose
    // background the category case counts.
    const std::string heading = std::string("<Items Key=\"heading\"><Size X=\"250\" Y=\"20\"/></Items>"
                                            "<Items Key=\"child\" ParentKey=\"heading\"><Size X=\"250\" Y=\"20\"/>"
                                            "</Items>")
        + drawNothing;
    const std::vector<Case> cases = {
        { "GUI.Listbox", custom.c_str(), "", "BackgroundColor", kNavy, 5000 },
        { "GUI.Listbox", custom.c_str(), "", "ScrollbarColor", kMagenta, 50 },
        { "GUI.Listbox", custom.c_str(), "", "ScrollbarBackgroundColor", kCyan, 300 },
        { "GUI.Listbox", custom.c_str(), "", "ArrowColor", kRed, 40 },
        { "GUI.Listbox", custom.c_str(), "", "BorderLightColor", kBlue, 300 },
        { "GUI.Listbox", check.c_str(), "", "BackgroundColor", kGreen, 5000 },
        { "GUI.Listbox", dropdown.c_str(), "", "BackgroundColor", kGreen, 5000 },
        { "GUI.Listbox", dropdown.c_str(), "", "BorderDarkColor", kCyan, 300 },
        { "GUI.GraphicListbox", "", rows.c_str(), "SelectedBackgroundColor", kBlue, 2000, std::nullopt,
            "{c}.SelectedIndex = 1" },
        { "GUI.GraphicListbox", "", manyRows.c_str(), "ScrollbarColor", kMagenta, 50 },
        { "GUI.GraphicListbox", "HeadingDepth=\"0\"", heading.c_str(), "CategoryBackgroundColor", kYellow, 2000 },
        { "GUI.DatalessListbox", "ItemCount=\"3\" ItemHeight=\"15\"", drawNothing, "SelectedBackgroundColor", kBlue,
            2000, std::nullopt, "{c}.SelectedIndex = 1" },
        { "GUI.DatalessListbox", "ItemCount=\"10\" ItemHeight=\"15\"", "", "ArrowColor", kRed, 40 },
    };
    RunGroup("lists", cases, GuiRunOptions());
}

// Buttons, labels, scroll bars, notebooks, panels and toolbars, owner-drawn and native: colours, and a toolbar's icon
// tint and scale, which also lays the toolbar out for the larger icons.
TEST(GuiRestyle, ControlsShowAStyleMemberSetWhileTheyShow)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and import";
    const char* const tabs = "<Tabs Text=\"First\"/><Tabs Text=\"Second\"/><Children><GUI.Container/><GUI.Container/>"
                             "</Children>";
    // Larger than the panel in both directions, so that there is something to scroll.
    const char* const content = "<Children><GUI.Label Text=\"inside\"><Size X=\"600\" Y=\"300\"/></GUI.Label>"
                                "</Children>";
    const char* const tools = "<Tools Name=\"One\" Text=\"One\" Icon=\"Icon\"/><Tools Name=\"Two\" Text=\"Two\" "
                              "Icon=\"Icon\"/>";
    // The scale case needs icons that are red in all three copies, so that their area can be
    // counted by colour.
    const std::string tinted = std::string(tools) + "<IconTintColor Red=\"255\" Green=\"0\" Blue=\"0\" Alpha=\"255\"/>";
    // The toolbar minimums follow from the icon size: two icons of 16 x 16 give 512 pixels, enough
    // for the tint's 400, while the scale's 1500 is reached only when they grow, at scale 2 to 2 x
    // 32 x 32 = 2048.
    const std::vector<Case> cases = {
        { "GUI.Button", "Theme=\"Custom\" Text=\"Press\"", "", "BorderDarkColor", kRed, 400 },
        { "GUI.Button", "Text=\"Press\"", "", "BackgroundColor", kGreen, 5000 },
        { "GUI.Label", "Text=\"Some text\"", "", "TextColor", kRed, 20 },
        { "GUI.Scrollbar", "Theme=\"Custom\" PageSize=\"20\"", "", "TextColor", kRed, 1000 },
        { "GUI.Scrollbar", "Theme=\"Custom\" PageSize=\"20\"", "", "ArrowColor", kBlue, 40 },
        { "GUI.Scrollbar", "Theme=\"Custom\" PageSize=\"20\"", "", "BorderLightColor", kMagenta, 100 },
        { "GUI.Notebook", "TabDirection=\"Up\"", tabs, "SelectedTextColor", kBlue, 20 },
        { "GUI.Notebook", "TabDirection=\"Up\"", tabs, "BorderDarkColor", kBlue, 200 },
        { "GUI.Panel", "Theme=\"Custom\"", content, "ScrollbarColor", kBlue, 500 },
        { "GUI.Panel", "Theme=\"Custom\"", content, "ArrowColor", kRed, 100 },
        { "GUI.Toolbar", "", tools, "IconTintColor", kRed, 400 },
        { "GUI.Toolbar", "", tinted.c_str(), "IconScale", kRed, 1500, 2.0f },
        { "GUI.Toolbar", "Theme=\"Custom\"", tools, "IconTintColor", kRed, 400 },
    };
    QenRunOptions options = GuiRunOptions();
    // White in every pixel, so that the tint shows as its own colour over the full square.
    options.files["icon.png"] = RgbPng(16, 16, [](int, int) { return 0xffffffu; });
    // The name Icon ties the packed file to the image resource passed below and to the Icon
    // attribute of the tools.
    options.packArguments = { "--split", "Icon=icon.png" };
    RunGroup(
        "controls", cases, options, "<Root.Image Name=\"Icon\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>");
}
