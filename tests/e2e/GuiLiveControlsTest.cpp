// Controls changed while their window shows, through the real player under the test display: fonts from font
// parameters on labels and buttons (the ink measured in a picture), a panel's content added and removed while it
// shows, Return on the log's error box, a graphic list box's scroll position set from Lua, and quitting with open
// windows whose script handles are gone. Pictures are kept in the build tree ("gui-live-*.png").
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

std::string OutputPath(const char* name)
{
    return std::string(QENTest::ProgramFolder()) + "/" + name;
}

std::string StartFunction(const std::string& code)
{
    return "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API>";
}

std::string ProjectWith(const std::string& resources, const std::string& guiConfig, const std::string& api)
{
    return "<Root Name=\"Live\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config>"
        + guiConfig + "</Config></Plugins>" + api + "</Root>";
}

std::string WindowResource(const std::string& caption, const std::string& size, const std::string& children)
{
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\""
        + caption + "\">" + size + "<Children>" + children + "</Children></GUI.Window></Object></GUI.WindowResource>";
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
    int Height() const { return count ? bottom - top + 1 : 0; }
};

Box ClientBox(const std::string& id)
{
    const WindowBox geometry = WindowGeometry(id);
    Box box;
    box.Add(geometry.x, geometry.y);
    box.Add(geometry.x + geometry.width - 1, geometry.y + geometry.height - 1);
    return box;
}

template <class Test> Box FindPixels(const Pixels& pixels, const Box& area, Test test)
{
    Box box;
    for (int y = std::max(area.top, 0); y <= area.bottom && y < pixels.height; ++y) {
        for (int x = std::max(area.left, 0); x <= area.right && x < pixels.width; ++x) {
            const unsigned char* p = pixels.At(x, y);
            if (test(p[0], p[1], p[2]))
                box.Add(x, y);
        }
    }
    return box;
}

// The runs of rows in the area that hold dark ink, top to bottom: one per line of text. A gap of a few rows (a
// descender's thin joint) does not end a line.
std::vector<Box> InkLines(const Pixels& pixels, const Box& area)
{
    std::vector<Box> lines;
    int lastInk = -100;
    for (int y = area.top; y <= area.bottom && y < pixels.height; ++y) {
        Box row;
        for (int x = area.left; x <= area.right && x < pixels.width; ++x) {
            const unsigned char* p = pixels.At(x, y);
            if (p[0] < 90 && p[1] < 90 && p[2] < 90)
                row.Add(x, y);
        }
        if (row.count == 0)
            continue;
        if (y - lastInk > 4)
            lines.emplace_back();
        lastInk = y;
        lines.back().Add(row.left, y);
        lines.back().Add(row.right, y);
    }
    return lines;
}

bool Shoot(const std::string& picture, Pixels& pixels)
{
    std::filesystem::remove(picture);
    RunCommand("import -window root '" + picture + "'");
    return ReadPicture(picture, pixels);
}

void ExpectCleanEnd(const QenResult& result)
{
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("double free"), std::string::npos) << result.err;
    EXPECT_NE(result.log.find("Engine [Info] Quitting application."), std::string::npos) << result.log;
}

} // namespace

// A label and a button whose font parameters ask for a large size show taller text than the same controls with the
// default parameters: the font reaches the widget.
TEST(GuiLiveControls, FontParametersGiveLabelsAndButtonsTheirFont)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    auto control = [](const char* kind, const char* name, int size, const std::string& clicked) {
        return std::string("<") + kind + " Name=\"" + name + "\" Text=\"Hg\" Alignment=\"ExpandH\"><Size X=\"400\" "
            + "Y=\"90\"/>" + (size ? "<Font Size=\"" + std::to_string(size) + "\"/>" : std::string())
            + (clicked.empty() ? std::string() : "<Event_Clicked Code=\"" + XmlAttribute(clicked) + "\"/>") + "</"
            + kind + ">";
    };
    const std::string children = "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" "
                                 "Alignment=\"ExpandH,ExpandV\"><Children>"
        + control("GUI.Label", "Small", 0, "") + control("GUI.Label", "Large", 44, "")
        + control("GUI.Button", "Plain", 0, "") + control("GUI.Button", "Big", 44, "this.Window:Hide()")
        + "</Children></GUI.Container>";
    const std::string start = Say("'fonts ' .. GUI.Windows[1].Children[1].Children[2].Font.Size");
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(WindowResource("Fonts", "<Size X=\"400\" Y=\"360\"/>", children),
        "<GUI.Config StartingWindow=\"Main\"/>", StartFunction(start));
    options.timeoutSeconds = 90;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Fonts", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Fonts appeared\n" << result.log << result.err;
    }
    WaitForSteadyGeometry(id, 20);
    EXPECT_TRUE(log.WaitFor("fonts 44", 30)) << log.Text();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const Box client = ClientBox(id);
    Pixels pixels;
    const std::string picture = OutputPath("gui-live-fonts.png");
    const bool shot = Shoot(picture, pixels);
    std::vector<Box> lines = InkLines(pixels, client);
    // The large button ends the run whatever the picture shows.
    if (lines.size() == 4u)
        ClickOn(id, (lines[3].left + lines[3].right) / 2, (lines[3].top + lines[3].bottom) / 2);
    else
        ClickOn(id, (client.left + client.right) / 2, client.bottom - 20);
    EXPECT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    ASSERT_TRUE(shot) << picture;
    std::ostringstream found;
    for (const Box& line : lines)
        found << " [" << line.left << "," << line.top << " - " << line.right << "," << line.bottom << "]";
    ASSERT_EQ(lines.size(), 4u) << picture << found.str();
    // Default font, then 44 pixels: a large font's line is well over twice as tall.
    EXPECT_GT(lines[1].Height(), 2 * lines[0].Height()) << picture;
    EXPECT_GT(lines[3].Height(), 2 * lines[2].Height()) << picture;
    EXPECT_GE(lines[1].Height(), 30) << picture;
    EXPECT_GE(lines[3].Height(), 30) << picture;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// A tall blue label added to a panel that already shows becomes what the panel scrolls: it lies inside the panel,
// which gets its bar, not beside the bars. Removed again, it is gone from the screen.
TEST(GuiLiveControls, ContentAddedToAShownPanelScrollsInsideItAndGoesWhenRemoved)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    const std::string children
        = "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\"><Children>"
          "<GUI.Panel Name=\"View\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"200\"/></GUI.Panel>"
          "<GUI.Button Name=\"Step\" Text=\"Step\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"40\"/><Event_Clicked "
          "Code=\""
        + XmlAttribute("local view = this.Window.Children[1].Children[1]\n"
                       "if view:_Size_Children() > 0 then\nview:_RemoveAt_Children(0)\n"
            + Say("'removed, children ' .. view:_Size_Children()") + "\nelse\nthis.Window:Hide()\nend")
        + "\"/></GUI.Button></Children></GUI.Container>";
    const std::string start = "local view = GUI.Windows[1].Children[1].Children[1]\n"
                              "local tall = GUI.Label()\n"
                              "tall.Text = ''\n"
                              "tall.Size = Root.Vector2(200, 600)\n"
                              "tall.BackgroundColor = Root.Color(0, 0, 255, 255)\n"
                              "view:_Add_Children(tall)\n"
        + Say("'added, children ' .. view:_Size_Children()");
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(WindowResource("Panel", "<Size X=\"300\" Y=\"240\"/>", children),
        "<GUI.Config StartingWindow=\"Main\"/>", StartFunction(start));
    options.timeoutSeconds = 90;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Panel", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Panel appeared\n" << result.log << result.err;
    }
    WaitForSteadyGeometry(id, 20);
    EXPECT_TRUE(log.WaitFor("added, children 1", 30)) << log.Text();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const Box client = ClientBox(id);
    Box panel = client;
    panel.bottom = client.top + 199;
    auto blue = [](int r, int g, int b) { return r < 40 && g < 40 && b > 215; };
    Pixels added;
    const std::string addedPicture = OutputPath("gui-live-panel-added.png");
    const bool addedShot = Shoot(addedPicture, added);
    const int buttonX = (client.left + client.right) / 2, buttonY = client.top + 220;
    EXPECT_TRUE(ClickOn(id, buttonX, buttonY));
    EXPECT_TRUE(log.WaitFor("removed, children 0", 30)) << log.Text();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Pixels removed;
    const std::string removedPicture = OutputPath("gui-live-panel-removed.png");
    const bool removedShot = Shoot(removedPicture, removed);
    EXPECT_TRUE(ClickOn(id, buttonX, buttonY));
    EXPECT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    ASSERT_TRUE(addedShot) << addedPicture;
    const Box shown = FindPixels(added, client, blue);
    // At the panel's left, from its top to its bottom (the label is taller than the panel), within the panel.
    EXPECT_GT(shown.count, 150 * 150) << addedPicture;
    EXPECT_EQ(shown.left, client.left) << addedPicture;
    EXPECT_EQ(shown.top, client.top) << addedPicture;
    EXPECT_LE(shown.bottom, panel.bottom) << addedPicture;
    EXPECT_GE(shown.bottom, panel.bottom - 30) << "the bar under the content at most" << addedPicture;
    ASSERT_TRUE(removedShot) << removedPicture;
    EXPECT_EQ(FindPixels(removed, client, blue).count, 0) << removedPicture;
}

// Return on the error box that an Error line opens while the run is Running chooses OK: the script goes on and the
// run ends by its own quit, not by the box.
TEST(GuiLiveControls, ReturnOnTheErrorBoxLetsTheRunGoOn)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    const std::string code = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Error, 'Broken'))\n"
        + Say("'after the error'") + "\nRoot.Quit()";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith("", "<GUI.Config/>", StartFunction(code));
    // A real box: no answers file.
    options.environment["QEN_DIALOG_ANSWERS"] = "";
    options.timeoutSeconds = 90;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string box = WaitForWindow("App Error", 60);
    if (box.empty()) {
        QenResult result = run.get();
        FAIL() << "no box titled App Error appeared\n" << result.log << result.err;
    }
    WaitForSteadyGeometry(box, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Xdo("windowfocus --sync " + box);
    Xdo("key Return");
    ASSERT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "the box did not close on Return";
    QenResult result = run.get();
    EXPECT_NE(result.log.find("App [Info] after the error"), std::string::npos) << result.log;
    EXPECT_EQ(result.exitCode, 1) << "an Error was logged\n" << result.log;
    ExpectCleanEnd(result);
}

// A graphic list box taller in content than on screen takes a scroll position from Lua as a vector, and reads it
// back from its widget.
TEST(GuiLiveControls, AGraphicListboxTakesItsScrollPositionFromLua)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    std::string items;
    for (int i = 0; i < 20; ++i)
        items += "<Items Key=\"row" + std::to_string(i) + "\"><Size X=\"180\" Y=\"30\"/></Items>";
    const std::string children = "<GUI.GraphicListbox Name=\"Rows\" Sorted=\"0\" Alignment=\"ExpandH,ExpandV\">"
                                 "<Size X=\"200\" Y=\"120\"/>"
        + items + "</GUI.GraphicListbox>";
    const std::string start = "local rows = GUI.Windows[1].Children[1]\n"
                              "local before = rows.ScrollPosition\n"
        + Say("'before ' .. before.X .. ' ' .. before.Y")
        + "\nrows.ScrollPosition = Root.Vector2(0, 90)\n"
          "local after = rows.ScrollPosition\n"
        + Say("'after ' .. after.X .. ' ' .. after.Y")
        + "\nlocal ok, message = pcall(function() rows.ScrollPosition = 5 end)\n"
        + Say("'number refused ' .. tostring(not ok)") + "\nRoot.Quit()";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(WindowResource("Rows", "<Size X=\"200\" Y=\"120\"/>", children),
        "<GUI.Config StartingWindow=\"Main\"/>", StartFunction(start));
    options.timeoutSeconds = 90;
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] before 0.0 0.0"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] after 0.0 90.0"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] number refused true"), std::string::npos) << result.log;
    ExpectCleanEnd(result);
}

// Two windows open whose script handles were collected, and Root.Quit from a button's Clicked script, inside the
// toolkit's loop: the windows go while the toolkit is whole, and the process ends cleanly (the sanitizer build
// reports nothing).
TEST(GuiLiveControls, QuittingWithOpenWindowsEndsCleanly)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    const std::string start = "for i = 1, 2 do local w = GUI.Window() w.Caption = 'Open ' .. i "
                              "w.Position = Root.Vector2(300 + 200 * i, 300) w.Size = Root.Vector2(160, 100) "
                              "local label = GUI.Label() label.Text = 'window ' .. i "
                              "w:_Add_Children(label) w:Show() end\n"
        + Say("'open windows ' .. #GUI.Windows")
        + "\n"
          // Only the list holds the windows now: the copy of it that the count read is collected too.
          "collectgarbage() collectgarbage()\n";
    const std::string clicked = Say("'quitting'") + "\nRoot.Quit()";
    const std::string resource = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                                 "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Main\"><Size X=\"200\" "
                                 "Y=\"100\"/><Children><GUI.Button Name=\"Quit\" Text=\"Quit\" "
                                 "Alignment=\"ExpandH,ExpandV\"><Event_Clicked Code=\""
        + XmlAttribute(clicked) + "\"/></GUI.Button></Children></GUI.Window></Object></GUI.WindowResource>";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(resource, "<GUI.Config StartingWindow=\"Main\"/>", StartFunction(start));
    options.timeoutSeconds = 90;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Main", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Main appeared\n" << result.log << result.err;
    }
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    EXPECT_TRUE(log.WaitFor("open windows 3", 30)) << log.Text();
    EXPECT_TRUE(ClickOn(id, box.x + box.width / 2, box.y + box.height / 2));
    EXPECT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] quitting"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Finishing application with exit code: 0x0"), std::string::npos) << result.log;
    ExpectCleanEnd(result);
    EXPECT_EQ(result.err.find("heap-use-after-free"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("corruption"), std::string::npos) << result.err;
}

// The windows still open when the run ends go without running their scripts: a window hidden by a script runs its
// Hidden script, but at the quit neither its Hidden nor its Destroyed script runs, nor its text box's LostFocus.
TEST(GuiLiveControls, WindowsOpenAtTheQuitRunNoScriptsAsTheyGo)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    auto event = [](const char* name, const std::string& text) {
        return std::string("<Event_") + name + " Code=\"" + XmlAttribute(Say("'" + text + "'")) + "\"/>";
    };
    const std::string resource = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                                 "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Ending\"><Size X=\"200\" "
                                 "Y=\"100\"/><Children><GUI.Textbox Name=\"Entry\" Alignment=\"ExpandH,ExpandV\">"
        + event("GotFocus", "entry got the focus") + event("LostFocus", "entry lost the focus")
        + "</GUI.Textbox></Children>" + event("Shown", "main shown") + event("Hidden", "main hidden")
        + event("Destroyed", "main destroyed") + "</GUI.Window></Object></GUI.WindowResource>";
    // Hidden and shown again by the script, then the run waits until the entry has the focus and quits.
    const std::string start = "local main = GUI.Windows[1]\nmain:Hide()\nmain:Show()\n"
                              "local waited = 0\n"
                              "while main.Children[1].Focused == 0 and waited < 600 do\n"
                              "Root.Delay(Root.Time(0.05))\nwaited = waited + 1\nend\n"
        + Say("'quitting, entry focused ' .. main.Children[1].Focused") + "\nRoot.Quit()";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ProjectWith(resource, "<GUI.Config StartingWindow=\"Main\"/>", StartFunction(start));
    options.timeoutSeconds = 90;
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const size_t quitting = result.log.find("App [Info] quitting, entry focused 1");
    ASSERT_NE(quitting, std::string::npos) << result.log;
    const std::string before = result.log.substr(0, quitting);
    const std::string after = result.log.substr(quitting);
    EXPECT_NE(before.find("App [Info] main hidden"), std::string::npos) << result.log;
    EXPECT_NE(before.find("App [Info] entry got the focus"), std::string::npos) << result.log;
    for (const char* line : { "App [Info] main hidden", "App [Info] main destroyed", "App [Info] entry lost the focus",
             "App [Info] main shown" })
        EXPECT_EQ(after.find(line), std::string::npos) << line << "\n" << result.log;
    ExpectCleanEnd(result);
}
