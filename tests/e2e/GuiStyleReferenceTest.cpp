// The reference's account of what a stylesheet sets, held against the screen: for each control of the pages in
// docs/api, every member its line "A stylesheet sets:" lists changes what the control draws when the project's
// stylesheet sets it (in the theme the line names, else in both), and every member its line "It also sets" names
// changes nothing. Each theme's window holds, for every control kind, one copy left as it is and one copy per member,
// which a rule naming it gives the member; the pictures are kept in the build tree
// ("gui-style-reference-<theme>.png"). A button's light edges, drawn under the pointer, are pictured with the
// pointer over its copy, then over the plain one. The pointer's shape (CursorIcon) is in no picture, and a list's
// hovered row and a graphic list box's images are not pictured here.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

// A member of a class's lines: shown in both themes, in one, or not at all.
struct Listed {
    std::string member;
    bool system = true;
    bool custom = true;
};

// The lines of each class of the reference page, by the class's dotted name.
std::map<std::string, std::vector<Listed>> ReadReference(const std::string& page)
{
    std::ifstream in(SourceFolder() + "/docs/api/" + page);
    std::map<std::string, std::vector<Listed>> out;
    std::string line;
    std::string current;
    const std::regex item("`([A-Za-z0-9]+)`( \\((System|Custom) theme only\\))?");
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            current = line.substr(3);
            continue;
        }
        const bool sets = line.rfind("A stylesheet sets: ", 0) == 0;
        const bool also = line.rfind("It also sets ", 0) == 0;
        if (current.empty() || (!sets && !also))
            continue;
        std::vector<Listed>& members = out[current];
        for (std::sregex_iterator it(line.begin(), line.end(), item), end; it != end; ++it) {
            Listed listed { (*it)[1].str() };
            if (also) {
                listed.system = listed.custom = false;
            } else if ((*it)[3].matched) {
                listed.system = (*it)[3].str() == "System";
                listed.custom = !listed.system;
            }
            // "which this control does not draw" names no member; a backticked class name does not match a member.
            if (listed.member.find('.') == std::string::npos)
                members.push_back(listed);
        }
    }
    return out;
}

// A control kind as the window makes it: what all its copies share, and its size.
struct Kind {
    const char* page;
    const char* type;
    const char* attributes;
    const char* inner;
    int width = 100;
    int height = 56;
};

const char* const kNothingDrawn = "<Event_DrawItem Code=\"local drawn = true\"/>";

std::vector<Kind> Kinds()
{
    // Headings show once their text and background colours differ.
    static const std::string graphicRows
        = std::string("<CategoryBackgroundColor Red=\"200\" Green=\"200\" Blue=\"200\" Alpha=\"255\"/>"
                      "<CategoryTextColor Red=\"0\" Green=\"0\" Blue=\"0\" Alpha=\"255\"/>"
                      "<Items Key=\"heading\"><Size X=\"80\" Y=\"14\"/></Items>"
                      "<Items Key=\"branch\" ParentKey=\"heading\"><Size X=\"80\" "
                      "Y=\"14\"/></Items>"
                      "<Items Key=\"leaf\" ParentKey=\"branch\"><Size X=\"80\" Y=\"14\"/>"
                      "</Items>"
                      "<Items Key=\"one\"><Size X=\"80\" Y=\"14\"/></Items>"
                      "<Items Key=\"two\"><Size X=\"80\" Y=\"14\"/></Items>"
                      "<Items Key=\"three\"><Size X=\"80\" Y=\"14\"/></Items>")
        + kNothingDrawn;
    static const std::string treeRows = std::string("<Items Key=\"open\" Expanded=\"1\"><Size X=\"70\" Y=\"14\"/>"
                                                    "</Items><Items Key=\"inner\" ParentKey=\"open\"><Size X=\"70\" "
                                                    "Y=\"14\"/></Items><Items Key=\"shut\"><Size X=\"70\" Y=\"14\"/>"
                                                    "</Items><Items Key=\"hidden\" ParentKey=\"shut\"><Size X=\"70\" "
                                                    "Y=\"14\"/></Items>")
        + kNothingDrawn;
    static const std::string datalessRows = kNothingDrawn;
    return {
        { "GUI.md", "GUI.Button", "Text=\"Go\"", "" },
        { "GUI.md", "GUI.Textbox", "Multiline=\"1\" Text=\"ab&#10;cd&#10;ef&#10;gh&#10;ij&#10;kl\"", "" },
        { "GUI.md", "GUI.Label", "Text=\"Label\"", "" },
        { "GUI.md", "GUI.Picture", "Image=\"Icon\"", "" },
        { "GUI.md", "GUI.Listbox",
            "Items0=\"apple\" Items1=\"banana\" Items2=\"cherry\" Items3=\"damson\" Items4=\"elder\"", "" },
        { "GUI.md", "GUI.GraphicListbox", "Sorted=\"0\" HeadingDepth=\"0\"", graphicRows.c_str() },
        { "GUI.md", "GUI.GraphicListbox", "Sorted=\"0\"", treeRows.c_str() },
        { "GUI.md", "GUI.DatalessListbox", "ItemCount=\"10\" ItemHeight=\"12\"", datalessRows.c_str() },
        { "GUI.md", "GUI.Toggle", "Text=\"On\"", "" },
        { "GUI.md", "GUI.Scrollbar", "PageSize=\"20\"", "" },
        { "GUI.md", "GUI.Slider", "", "" },
        { "GUI.md", "GUI.Toolbar", "",
            "<Tools Name=\"One\" Text=\"One\" Icon=\"Icon\"/><Tools Name=\"Two\" Text=\"Two\" Icon=\"Icon\"/>" },
        { "GUI.md", "GUI.Notebook", "TabDirection=\"Up\"",
            "<Tabs Text=\"First\"/><Tabs Text=\"Second\"/><Children><GUI.Container/><GUI.Container/></Children>" },
        // More tabs than fit: the strip scrolls with its arrows.
        { "GUI.md", "GUI.Notebook", "TabDirection=\"Up\"",
            "<Tabs Text=\"First\"/><Tabs Text=\"Second\"/><Tabs Text=\"Third\"/><Tabs Text=\"Fourth\"/><Children>"
            "<GUI.Container/><GUI.Container/><GUI.Container/><GUI.Container/></Children>" },
        { "GUI.md", "GUI.Canvas", "", "" },
        { "GUI.md", "GUI.Spacer", "", "" },
        { "GUI.md", "GUI.Container", "",
            "<Children><GUI.Label Text=\"inside\"><Size X=\"60\" Y=\"20\"/></GUI.Label></Children>" },
        { "GUI.md", "GUI.Panel", "",
            "<Children><GUI.Label Text=\"inside\"><Size X=\"400\" Y=\"300\"/></GUI.Label></Children>" },
        { "QRCode.md", "QRCode.QRCodeBox", "Data=\"styled\"", "" },
    };
}

// The value a rule gives the member: a colour no theme draws, a large bold font, the other theme, a scale of two.
std::string RuleValue(const std::string& member, bool custom)
{
    if (member == "Font")
        return "font(serif, 26, bold)";
    if (member == "Theme")
        return custom ? "System" : "Custom";
    if (member == "IconScale")
        return "2";
    if (member == "BackgroundImageScale")
        return "1";
    if (member.find("Image") != std::string::npos)
        return "url(\"icon.png\")";
    return "#ff00ff";
}

struct Cell {
    const Kind* kind;
    std::string member; // empty: the copy left as it is
    std::string name;
    int x, y;
};

constexpr int kColumns = 12;
constexpr int kStepX = 104;
constexpr int kStepY = 60;

std::vector<Cell> Layout(const std::map<std::string, std::map<std::string, std::vector<Listed>>>& reference)
{
    static const std::vector<Kind> kinds = Kinds();
    std::vector<Cell> cells;
    int index = 0;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const Kind& kind = kinds[k];
        const auto page = reference.find(kind.page);
        std::vector<std::string> members { "" };
        if (page != reference.end() && page->second.count(kind.type)) {
            for (const Listed& listed : page->second.at(kind.type))
                if (listed.member != "CursorIcon")
                    members.push_back(listed.member);
        }
        for (size_t m = 0; m < members.size(); ++m, ++index)
            cells.push_back({ &kind, members[m], "K" + std::to_string(k) + "M" + std::to_string(m),
                6 + (index % kColumns) * kStepX, 6 + (index / kColumns) * kStepY });
    }
    return cells;
}

std::string Window(const std::vector<Cell>& cells, bool custom, const std::string& caption, std::string& css)
{
    std::string children;
    for (const Cell& cell : cells) {
        children += std::string("<") + cell.kind->type + " Name=\"" + cell.name + "\" Theme=\""
            + (custom ? "Custom" : "System") + "\" " + cell.kind->attributes + "><Position X=\""
            + std::to_string(cell.x) + "\" Y=\"" + std::to_string(cell.y) + "\"/><Size X=\""
            + std::to_string(cell.kind->width) + "\" Y=\"" + std::to_string(cell.kind->height) + "\"/>"
            + cell.kind->inner + "</" + cell.kind->type + ">";
        if (!cell.member.empty())
            css += "#" + cell.name + " { " + cell.member + ": " + RuleValue(cell.member, custom) + " }\n";
    }
    std::string opened;
    for (const Cell& cell : cells) {
        const std::string type = cell.kind->type;
        if (type == "GUI.Listbox" || type == "GUI.GraphicListbox" || type == "GUI.DatalessListbox")
            opened += cell.name + ".SelectedIndex = 1\n";
    }
    opened += Say("'styled'");
    return "<Data><Object><GUI.Window Name=\"Main\" Caption=\"" + caption
        + "\"><Position X=\"0\" Y=\"0\"/><Size X=\"1260\" Y=\"990\"/><Children><GUI.Container "
          "Name=\"Grid\"><Children>"
        + children
        + "<GUI.Button Name=\"Done\" Text=\"Done\"><Position X=\"1150\" Y=\"950\"/><Size X=\"100\" Y=\"34\"/>"
          "<Event_Clicked Code=\"Root.Quit()\"/></GUI.Button></Children></GUI.Container></Children><Event_Opened "
          "Code=\""
        + XmlAttribute(opened) + "\"/></GUI.Window></Object></Data>";
}

// The project: the window kept as its own entry takes the project's stylesheet as it loads, before its widgets exist,
// as a styled window of a project does.
std::string Project(const std::string& css)
{
    return "<Root Name=\"StyleReference\"><Resources>"
           "<Root.Image Name=\"Icon\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
           "<Root.Stylesheet Name=\"Sheet\"><Formats><Root.RFInternal/></Formats><Event_Stylesheet Language=\"CSS\" "
           "Code=\""
        + XmlAttribute(css)
        + "\"/></Root.Stylesheet><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
          "<Root.RFPackageEntry/></Formats></GUI.WindowResource></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\" GlobalStylesheet=\"Sheet\"/>"
          "</Config></Plugins></Root>";
}

// Members a control draws only under the pointer: a button's light edges. Their copies are pictured with the pointer
// over each.
bool UnderThePointer(const std::string& type, const std::string& member)
{
    return type == "GUI.Button" && member == "BorderLightColor";
}

// Members this window does not show: a graphic list box's tree arrows and background picture, taken from images,
// and the hovered row of the lists that their handlers draw.
bool NotInThePicture(const std::string& type, const std::string& member)
{
    if (member == "HoveringBorderColor" || member == "HoveringBackgroundColor")
        return true;
    return type == "GUI.GraphicListbox"
        && (member == "CollapseImage" || member == "ExpandImage" || member == "ExpandCollapseTintColor"
            || member == "BackgroundImage" || member == "BackgroundImageTintColor" || member == "BackgroundImageScale");
}

// The cell's pixels in one picture unlike those of the other cell in another.
int DifferingBetween(const Pixels& one, const Pixels& other, const WindowBox& box, const Cell& cell, const Cell& plain)
{
    int differing = 0;
    for (int y = 0; y < cell.kind->height; ++y) {
        for (int x = 0; x < cell.kind->width; ++x) {
            const int ax = box.x + cell.x + x, ay = box.y + cell.y + y;
            const int bx = box.x + plain.x + x, by = box.y + plain.y + y;
            if (ax >= one.width || ay >= one.height || bx >= other.width || by >= other.height)
                continue;
            const unsigned char* a = one.At(ax, ay);
            const unsigned char* b = other.At(bx, by);
            if (std::abs(a[0] - b[0]) > 40 || std::abs(a[1] - b[1]) > 40 || std::abs(a[2] - b[2]) > 40)
                ++differing;
        }
    }
    return differing;
}

// A picture of the screen with the pointer resting over the cell, on its third row of 12 to 14 pixels.
Pixels PointedAt(const WindowBox& box, const Cell& cell, const std::string& path)
{
    Xdo("mousemove " + std::to_string(box.x + cell.x + 30) + " " + std::to_string(box.y + cell.y + 34), 400);
    std::filesystem::remove(path);
    RunCommand("import -window root '" + path + "'");
    Pixels pixels;
    ReadPicture(path, pixels);
    return pixels;
}

// A change shows in at least this many pixels; copies alike differ in none.
constexpr int kShows = 12;
constexpr int kAlike = 3;

void CheckTheme(bool custom)
{
    const std::map<std::string, std::map<std::string, std::vector<Listed>>> reference
        = { { "GUI.md", ReadReference("GUI.md") }, { "QRCode.md", ReadReference("QRCode.md") } };
    ASSERT_GT(reference.at("GUI.md").size(), 15u) << "the reference lists no stylesheet lines";
    // Every control the pages give a stylesheet line is one of the window's kinds, but for the base class and those a
    // window cannot hold (windows, pop-ups, the menu bar).
    const std::vector<std::string> elsewhere = { "GUI.Control", "GUI.Window", "GUI.Popup", "GUI.Menubar" };
    const std::vector<Kind> kinds = Kinds();
    for (const auto& [page, classes] : reference) {
        for (const auto& [type, members] : classes) {
            bool made = std::find(elsewhere.begin(), elsewhere.end(), type) != elsewhere.end();
            for (const Kind& kind : kinds)
                made = made || kind.type == type;
            EXPECT_TRUE(made) << type << " of " << page << " is no kind of the window";
        }
    }
    const std::vector<Cell> cells = Layout(reference);
    const std::string theme = custom ? "custom" : "system";
    const std::string caption = "Style reference " + theme;
    QenRunOptions options = GuiRunOptions();
    const std::string icon = RgbPng(16, 16, [](int x, int y) { return (x + y) % 4 < 2 ? 0x2060c0u : 0xffffffu; });
    std::string css;
    options.files["Main.xml"] = Window(cells, custom, caption, css);
    options.files["project.xml"] = Project(css);
    options.files["icon.png"] = icon;
    options.packArguments = { "--split", "Icon=icon.png", "--split", "Main=Main.xml" };
    options.timeoutSeconds = 150;
    RunCommand("xdotool mousemove 1270 1010");
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&options] { return RunQen(options); });
    const std::string id = WaitForWindow(caption, 60);
    if (id.empty()) {
        const QenResult result = run.get();
        FAIL() << "no window titled " << caption << "\n" << result.log << result.err;
    }
    ASSERT_TRUE(log.WaitFor("[Info] styled", 30)) << log.Text();
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    // A later frame has drawn every change.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string path = std::string(QENTest::ProgramFolder()) + "/gui-style-reference-" + theme + ".png";
    std::filesystem::remove(path);
    RunCommand("import -window root '" + path + "'");
    Pixels pixels;
    ASSERT_TRUE(ReadPicture(path, pixels));
    // A member shows when it changes a copy of any of its control's kinds (a graphic list box's headings and its
    // tree are two kinds).
    std::map<const Kind*, const Cell*> plain;
    for (const Cell& cell : cells)
        if (cell.member.empty())
            plain[cell.kind] = &cell;
    std::map<std::pair<std::string, std::string>, std::pair<int, const Cell*>> most;
    for (const Cell& cell : cells) {
        if (cell.member.empty())
            continue;
        const Cell& unstyled = *plain.at(cell.kind);
        int differing = 0;
        if (UnderThePointer(cell.kind->type, cell.member)) {
            const std::string pointed = std::string(QENTest::ProgramFolder()) + "/gui-style-reference-pointer.png";
            const Pixels styled = PointedAt(box, cell, pointed);
            differing = DifferingBetween(styled, PointedAt(box, unstyled, pointed), box, cell, unstyled);
        } else {
            differing = DifferingBetween(pixels, pixels, box, cell, unstyled);
        }
        auto& entry = most[{ cell.kind->type, cell.member }];
        if (!entry.second || differing > entry.first)
            entry = { differing, &cell };
    }
    std::ostringstream seen;
    for (const auto& [key, entry] : most) {
        const auto& [type, member] = key;
        const auto& [differing, cell] = entry;
        if (NotInThePicture(type, member))
            continue;
        bool listed = false;
        for (const Listed& listedMember : reference.at(cell->kind->page).at(type))
            if (listedMember.member == member)
                listed = custom ? listedMember.custom : listedMember.system;
        seen << type << " " << member << " at " << cell->x << "," << cell->y << ": " << differing
             << (listed ? " listed" : " not listed") << "\n";
        if (listed)
            EXPECT_GE(differing, kShows) << type << " " << member << " listed, in " << path;
        else
            EXPECT_LE(differing, kAlike) << type << " " << member << " not listed, in " << path;
    }
    std::printf("%s", seen.str().c_str());
    EXPECT_TRUE(ClickOn(id, box.x + 1200, box.y + 967)) << "another window stays over Done";
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    const QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Error]", "[Warning]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

} // namespace

TEST(GuiStyleReference, EveryListedMemberShowsInTheSystemTheme)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and import";
    CheckTheme(false);
}

TEST(GuiStyleReference, EveryListedMemberShowsInTheCustomTheme)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and import";
    CheckTheme(true);
}
