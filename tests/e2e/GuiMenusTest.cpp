// A project whose window has a menu bar (File with Open and a check entry, Edit, Help), a toolbar of three tools and a
// panel with a context menu, through the player under the test display: xdotool chooses entries, clicks a tool and
// right-clicks for the context menu, and the scripts log the MenuClicked/Clicked and Clicked/Selected lines in order.
// Pictures with the menus open are kept in the build tree ("gui-menus-e2e.png", "gui-menus-e2e-context.png").
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sstream>
#include <thread>

using namespace QENTest;

namespace {

std::string Code(const std::string& lua)
{
    return "<Event_Clicked Code=\"" + XmlAttribute(lua) + "\"/>";
}

std::string Entry(const std::string& text, int id, const std::string& extra = {}, const std::string& clicked = {})
{
    return "<Menus Name=\"" + text + "\" Text=\"" + text + "\" MenuID=\"" + std::to_string(id) + "\"" + extra + ">"
        + Code(Say("'Clicked ' .. this.Text" + clicked)) + "</Menus>";
}

std::string Tool(const std::string& text, int id)
{
    return "<Tools Name=\"" + text + "\" Text=\"" + text + "\" ToolID=\"" + std::to_string(id) + "\">"
        + Code(Say("'Clicked ' .. this.Text")) + "</Tools>";
}

std::string WindowResource()
{
    // About ends the run: the window is hidden once the bar has heard of it, and the entry's Clicked still runs.
    const std::string menuClicked
        = Say("'MenuClicked ID=' .. ID .. ' Text=' .. Text") + "\nif ID == 3 then\n  this.Window:Hide()\nend";
    const std::string selected = Say("'Selected ID=' .. ID .. ' Text=' .. Text");
    const std::string pressed = "if Button == 2 then\n"
                                "  local bar = this.Parent.Children[1]\n"
                                "  bar.Menus[2]:Show()\n"
                                "end";
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Menus\"><Size X=\"320\" Y=\"200\"/><Children>"
           "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\"><Children>"
           "<GUI.Menubar Name=\"Bar\">"
           "<Menus Name=\"File\" Text=\"File\">"
        + Entry("Open", 1) + Entry("Autosave", 2, " Style=\"Checkbox\"", " .. ' Checked=' .. this.Checked")
        + "</Menus><Menus Name=\"Edit\" Text=\"Edit\">" + Entry("Copy", 5) + Entry("Paste", 6)
        + "</Menus><Menus Name=\"Help\" Text=\"Help\">" + Entry("About", 3) + "</Menus><Event_MenuClicked Code=\""
        + XmlAttribute(menuClicked)
        + "\"/></GUI.Menubar>"
          "<GUI.Toolbar Name=\"Tools\" Alignment=\"ExpandH\"><Size X=\"320\" Y=\"40\"/>"
        + Tool("New", 10) + Tool("Bold", 11) + Tool("Save", 12) + "<Event_Selected Code=\"" + XmlAttribute(selected)
        + "\"/></GUI.Toolbar>"
          "<GUI.Panel Name=\"Area\" Alignment=\"ExpandH,ExpandV\"><Size X=\"320\" Y=\"120\"/>"
          "<Event_MousePressed Code=\""
        + XmlAttribute(pressed)
        + "\"/></GUI.Panel>"
          "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
}

std::string Project()
{
    return "<Root Name=\"Menus\"><Resources>" + WindowResource()
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins></Root>";
}

void Screenshot(const std::string& name)
{
    RunCommand("import -window root '" + std::string(QENTest::ProgramFolder()) + "/" + name + "'");
}

} // namespace

TEST(GuiMenus, EntriesToolsAndAContextMenuLogTheirEventsInOrder)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || RunCommand("command -v xdotool").empty() || RunCommand("command -v xwininfo").empty()
        || RunCommand("command -v import").empty())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and import";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    // Tests that run later on the display find the pointer where it was: some of them click relative to it.
    const std::string pointer = RunCommand("xdotool getmouselocation");
    struct RestorePointer {
        const std::string& at;
        ~RestorePointer()
        {
            int x = 0;
            int y = 0;
            if (std::sscanf(at.c_str(), "x:%d y:%d", &x, &y) == 2)
                RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        }
    } restore { pointer };
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Menus", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Menus appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    // Each step waits for what the player shows or logs before the next: on a loaded machine it may be far behind the
    // inputs, and a click sent before a menu is up, or while it still goes, would land elsewhere.
    const std::vector<std::string> before = ViewableWindows();
    std::string menu;
    auto expectMenu = [&](const char* step) {
        menu = WaitForNewWindow(before, 30, id);
        EXPECT_FALSE(menu.empty()) << step << ": no menu showed\n" << log.Text();
        if (!menu.empty())
            WaitForSteadyGeometry(menu, 10);
    };
    // Clicks in the window, or in the menu that is open, at the place in the window.
    auto click = [&](int x, int y, int button = 1) {
        const std::string& target = menu.empty() ? id : menu;
        EXPECT_TRUE(ClickOn(target, origin.x + x, origin.y + y, button))
            << "another window stays over " << (menu.empty() ? "Menus" : "the menu") << " at " << x << "," << y;
    };
    auto expectLine = [&](const std::string& line, const char* step) {
        EXPECT_TRUE(log.WaitFor("[Info] " + line, 30)) << step << ": no \"" << line << "\" in the log\n" << log.Text();
        if (!menu.empty())
            EXPECT_TRUE(WaitUntilHidden(menu, 30)) << step << ": the menu stayed";
        menu.clear();
    };
    Screenshot("gui-menus-e2e-start.png");
    // The bar's titles sit at the top left; the toolbar below it, then the panel.
    // File's entries are chosen by the mouse (Open, then Autosave below it), the context and Help menus by keys.
    click(20, 12);
    expectMenu("opening File");
    Screenshot("gui-menus-e2e.png");
    click(45, 37);
    expectLine("Clicked Open", "choosing Open");
    click(20, 12);
    expectMenu("opening File again");
    click(55, 62);
    expectLine("Clicked Autosave", "choosing Autosave");
    click(20, 45);
    expectLine("Selected ID=10", "clicking New");
    click(150, 130, 3);
    expectMenu("opening the context menu");
    Screenshot("gui-menus-e2e-context.png");
    Xdo("key Down Return", 0);
    expectLine("Clicked Copy", "choosing Copy");
    click(100, 12);
    expectMenu("opening Help");
    Xdo("key Down Return", 0);

    EXPECT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "qen did not end after About";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const char* const expected[] = { "MenuClicked ID=1 Text=Open", "Clicked Open", "MenuClicked ID=2 Text=Autosave",
        "Clicked Autosave Checked=1", "Clicked New", "Selected ID=10 Text=New", "Clicked Copy",
        "MenuClicked ID=3 Text=About", "Clicked About" };
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = result.log.find(std::string("[Info] ") + line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << result.log;
        at = found;
    }
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
