// Colours and captions reaching the screen through the real player under the test display, read back by pixel from
// pictures kept in the build tree ("gui-colours-*.png"): the backgrounds of windows, containers and panels in the
// System and the Custom theme, set in the project file and by a stylesheet; the colours a stylesheet gives the
// owner-drawn list box's selection, text box and toolbar tools, and the native toolbar's; System sliders 24 and 40
// pixels high; a Game label's text colour from a CSS colour; an owner-drawn button's mnemonic, a menu bar given the
// Custom theme, and the trace line of a toolbar tool without a handler; owner-drawn lists without colours, and
// owner-drawn labels, buttons and toggles made without a size.
#include "PointerMove.h"
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

struct Rgb {
    int red, green, blue;
};

struct Area {
    int x, y, width, height;
};

bool Near(const unsigned char* p, Rgb want, int tolerance = 16)
{
    return std::abs(p[0] - want.red) <= tolerance && std::abs(p[1] - want.green) <= tolerance
        && std::abs(p[2] - want.blue) <= tolerance;
}

// The pixels of the area (in the window's client area) that pass the test.
int Count(const Pixels& pixels, const WindowBox& box, Area area, const std::function<bool(const unsigned char*)>& test)
{
    int passed = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const int sx = box.x + x;
            const int sy = box.y + y;
            if (sx >= 0 && sy >= 0 && sx < pixels.width && sy < pixels.height)
                passed += test(pixels.At(sx, sy)) ? 1 : 0;
        }
    }
    return passed;
}

std::function<bool(const unsigned char*)> Like(Rgb want, int tolerance = 16)
{
    return [=](const unsigned char* p) { return Near(p, want, tolerance); };
}

std::string ColourAt(const Pixels& pixels, const WindowBox& box, int x, int y)
{
    if (box.x + x < 0 || box.y + y < 0 || box.x + x >= pixels.width || box.y + y >= pixels.height)
        return "outside";
    const unsigned char* p = pixels.At(box.x + x, box.y + y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

std::string Stylesheet(const std::string& name, const std::string& css)
{
    return "<Root.Stylesheet Name=\"" + name + "\"><Formats><Root.RFInternal/></Formats><Event_Stylesheet "
        + "Language=\"CSS\" Code=\"" + XmlAttribute(css) + "\"/></Root.Stylesheet>";
}

std::string Colour(int red, int green, int blue)
{
    return "<BackgroundColor Red=\"" + std::to_string(red) + "\" Green=\"" + std::to_string(green) + "\" Blue=\""
        + std::to_string(blue) + "\" Alpha=\"255\"/>";
}

// The start function waits until the test has taken its pictures (the file QEN_TEST_DONE names exists), then quits.
std::string StartThenQuitWhenDone(const std::string& before)
{
    return before
        + "\nlocal done = os.getenv('QEN_TEST_DONE')\nlocal waited = 0\n"
          "while waited < 900 and not io.open(done) do\n"
          "  Root.Delay(Root.Time(0.1))\n  waited = waited + 1\nend\nRoot.Quit()\n";
}

std::string Project(const std::string& resources, const std::string& guiConfig, const std::string& start,
    const std::string& plugins = "")
{
    return "<Root Name=\"Colours\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config "
        + guiConfig + "/></Config></Plugins>" + plugins
        + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(StartThenQuitWhenDone(start)) + "\"/></Children></API></Root>";
}

// A run whose windows the test looks at; the pointer waits far from them, so nothing is drawn hot.
class Looked {
public:
    explicit Looked(QenRunOptions& options, const std::string& name)
        : m_done(std::string(QENTest::ProgramFolder()) + "/" + name + ".done")
        , m_log(options)
    {
        std::filesystem::remove(m_done);
        options.environment["QEN_TEST_DONE"] = m_done;
        options.timeoutSeconds = 150;
        RunCommand("xdotool " + PointerMoveArguments(1270, 1010));
        m_run = std::async(std::launch::async, [&options] { return RunQen(options); });
    }
    ~Looked() { std::filesystem::remove(m_done); }

    const LiveLog& Log() const { return m_log; }
    // The window of that title, steady on the screen; an empty box when it never shows.
    WindowBox Window(const std::string& title, std::string* id = nullptr)
    {
        const std::string found = WaitForWindow(title, 60);
        if (id)
            *id = found;
        return found.empty() ? WindowBox() : WaitForSteadyGeometry(found, 20);
    }
    // Pictures of the screen until the check holds or ten seconds are over; the last one.
    Pixels Picture(const std::string& name, const std::function<bool(const Pixels&)>& check)
    {
        const std::string path = std::string(QENTest::ProgramFolder()) + "/" + name;
        Pixels pixels;
        for (int attempt = 0; attempt < 40; ++attempt) {
            std::filesystem::remove(path);
            RunCommand("timeout 20 import -window root '" + path + "'");
            if (ReadPicture(path, pixels) && check(pixels))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return pixels;
    }
    QenResult Finish()
    {
        RunCommand("touch '" + m_done + "'");
        if (m_run.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            ADD_FAILURE() << "qen did not end";
        return m_run.get();
    }

private:
    std::string m_done;
    LiveLog m_log;
    std::future<QenResult> m_run;
};

void ExpectCleanEnd(const QenResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// ---- Backgrounds ----

const Rgb kWindowColour { 255, 224, 160 };
const Rgb kBoxColour { 160, 224, 255 };
const Rgb kPanelColour { 0, 200, 0 };

// A window holding a container Form (no colour of its own) that holds the container Box at (40, 40), 220 by 120,
// holding the panel View at (30, 30), 100 by 50; the three colours in the project file when asked.
std::string BackgroundWindow(const std::string& name, int x, int y, const std::string& theme, bool coloured)
{
    const std::string themed = theme.empty() ? "" : " Theme=\"" + theme + "\"";
    auto colour = [&](Rgb c) { return coloured ? Colour(c.red, c.green, c.blue) : std::string(); };
    return "<GUI.Window Name=\"" + name + "\" Caption=\"Backgrounds " + name + "\"" + themed + "><Position X=\""
        + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\"/><Size X=\"300\" Y=\"200\"/>" + colour(kWindowColour)
        + "<Children><GUI.Container Name=\"Form\"" + themed + "><Children><GUI.Container Name=\"Box\"" + themed
        + "><Position X=\"40\" Y=\"40\"/><Size X=\"220\" Y=\"120\"/>" + colour(kBoxColour)
        + "<Children><GUI.Panel Name=\"View\"" + themed + "><Position X=\"30\" Y=\"30\"/><Size X=\"100\" Y=\"50\"/>"
        + colour(kPanelColour)
        + "</GUI.Panel></Children></GUI.Container></Children></GUI.Container></Children></GUI.Window>";
}

std::string InlineWindow(const std::string& name, int x, int y, const std::string& theme)
{
    return "<GUI.WindowResource Name=\"" + name + "\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats>"
        + "<Object>" + BackgroundWindow(name, x, y, theme, true) + "</Object></GUI.WindowResource>";
}

std::string EntryWindow(const std::string& name, const std::string& stylesheet)
{
    return "<GUI.WindowResource Name=\"" + name + "\" Type=\"GUI.Window\" Stylesheet=\"" + stylesheet
        + "\"><Formats><Root.RFPackageEntry/></Formats></GUI.WindowResource>";
}

} // namespace

// Four windows: the colours in the project file in the System and the Custom theme, and the same colours given by a
// stylesheet to a window kept as its own entry, once with a rule that makes every control Custom. Each shows the
// window's colour around the container, the container's around the panel and the panel's own.
TEST(GuiColours, WindowsContainersAndPanelsPaintTheirBackgroundsInBothThemes)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    const std::string css = "GUI.Window { BackgroundColor: #ffe0a0 }\n#Box { BackgroundColor: #a0e0ff }\n"
                            "GUI.Panel { BackgroundColor: #00c800 }";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(InlineWindow("System", 0, 0, "") + InlineWindow("Custom", 320, 0, "Custom")
            + Stylesheet("Sheet", css) + Stylesheet("CustomSheet", css + "\nGUI.Control { Theme: Custom }")
            + EntryWindow("Styled", "Sheet") + EntryWindow("CustomStyled", "CustomSheet"),
        "StartingWindow=\"System\"",
        "Custom:Show()\nStyled:Show()\nCustomStyled:Show()\n"
            + Say("'Colours ' .. System.BackgroundColor.Red .. ',' .. System.BackgroundColor.Green .. ' ' .. "
                  "Styled.BackgroundColor.Blue .. ' ' .. Styled.Box.BackgroundColor.Red .. ' ' .. "
                  "CustomStyled.View.Theme")
            + "\nSystem.Position = Root.Vector2(0, 0)");
    options.files["Styled.xml"] = "<Data><Object>" + BackgroundWindow("Styled", 0, 240, "", false) + "</Object></Data>";
    options.files["CustomStyled.xml"]
        = "<Data><Object>" + BackgroundWindow("CustomStyled", 320, 240, "", false) + "</Object></Data>";
    options.packArguments = { "--split", "Styled=Styled.xml", "--split", "CustomStyled=CustomStyled.xml" };
    Looked run(options, "gui-colours-backgrounds");
    std::map<std::string, WindowBox> boxes;
    for (const char* name : { "System", "Custom", "Styled", "CustomStyled" })
        boxes[name] = run.Window(std::string("Backgrounds ") + name);
    const Pixels pixels = run.Picture("gui-colours-backgrounds.png", [&](const Pixels& shot) {
        for (const auto& [name, box] : boxes)
            if (ColourAt(shot, box, 150, 100) != "0,200,0")
                return false;
        return true;
    });
    const QenResult result = run.Finish();
    ExpectCleanEnd(result);
    EXPECT_NE(result.log.find("App [Info] Colours 255,224 160 160 2"), std::string::npos) << result.log << result.err;
    for (const auto& [name, box] : boxes) {
        SCOPED_TRACE(name);
        ASSERT_EQ(box.width, 300);
        // The window around the container, the container around the panel, the panel; two points of the window.
        EXPECT_EQ(ColourAt(pixels, box, 10, 10), "255,224,160");
        EXPECT_EQ(ColourAt(pixels, box, 280, 180), "255,224,160");
        EXPECT_EQ(ColourAt(pixels, box, 230, 140), "160,224,255");
        EXPECT_EQ(ColourAt(pixels, box, 100, 100), "0,200,0");
        // Each fills its whole rectangle.
        EXPECT_EQ(Count(pixels, box, { 70, 70, 100, 50 }, Like(kPanelColour, 0)), 5000);
        EXPECT_EQ(Count(pixels, box, { 40, 40, 220, 120 }, Like(kBoxColour, 0)), 220 * 120 - 5000);
    }
}

namespace {

// ---- Style colours of the owner-drawn look ----

const Rgb kNavy { 16, 48, 96 };
const Rgb kOrange { 255, 64, 0 };
const Rgb kLime { 0, 255, 0 };
const Rgb kRed { 255, 0, 0 };
const Rgb kMagenta { 255, 0, 255 };

bool Yellowish(const unsigned char* p)
{
    return p[0] >= 190 && p[1] >= 160 && p[2] <= 90;
}

std::string StyledControls()
{
    return "<Data><Object><GUI.Window Name=\"Main\" Caption=\"Style colours\"><Size X=\"420\" Y=\"300\"/><Children>"
           "<GUI.Container Name=\"Form\"><Children>"
           "<GUI.Listbox Name=\"Names\" Theme=\"Custom\" Items0=\"apple\" Items1=\"banana\" Items2=\"cherry\">"
           "<Position X=\"10\" Y=\"10\"/><Size X=\"180\" Y=\"90\"/></GUI.Listbox>"
           "<GUI.Textbox Name=\"Note\" Theme=\"Custom\" Text=\"note\"><Position X=\"210\" Y=\"10\"/>"
           "<Size X=\"180\" Y=\"40\"/></GUI.Textbox>"
           "<GUI.Toolbar Name=\"Own\" Theme=\"Custom\"><Position X=\"10\" Y=\"120\"/><Size X=\"380\" Y=\"40\"/>"
           "<Tools Name=\"Save\" Text=\"Save\" ToolID=\"1\"/><Tools Name=\"Open\" Text=\"Open\" ToolID=\"2\"/>"
           "</GUI.Toolbar>"
           "<GUI.Toolbar Name=\"Native\"><Position X=\"10\" Y=\"180\"/><Size X=\"380\" Y=\"40\"/>"
           "<Tools Name=\"Keep\" Text=\"Keep\" ToolID=\"1\"/><Tools Name=\"Drop\" Text=\"Drop\" ToolID=\"2\"/>"
           "</GUI.Toolbar>"
           "</Children></GUI.Container></Children><Event_Opened Code=\"Names.SelectedIndex = 1\"/></GUI.Window>"
           "</Object></Data>";
}

} // namespace

// A stylesheet colours the owner-drawn list box's selection, the owner-drawn text box (field, text, frame) and the
// toolbars' tools, in the owner-drawn and the native look; each colour is read where it is drawn.
TEST(GuiColours, AStylesheetsColoursReachTheListSelectionTheTextBoxAndTheToolbarTools)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    const std::string css = "GUI.Listbox { BackgroundColor: #103060; TextColor: #ffe000; "
                            "SelectedBackgroundColor: #ff4000; SelectedTextColor: #00ff00 }\n"
                            "GUI.Textbox { BackgroundColor: #103060; TextColor: #ffe000; BorderDarkColor: #ff0000; "
                            "BorderLightColor: #00ff00 }\n"
                            "GUI.Toolbar { BackgroundColor: #103060; TextColor: #ffe000 }";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"]
        = Project(Stylesheet("Sheet", css) + EntryWindow("Main", "Sheet"), "StartingWindow=\"Main\"", "");
    options.files["Main.xml"] = StyledControls();
    options.packArguments = { "--split", "Main=Main.xml" };
    Looked run(options, "gui-colours-styles");
    const WindowBox box = run.Window("Style colours");
    const Area list { 10, 10, 180, 90 }, note { 210, 10, 180, 40 }, own { 10, 120, 380, 40 },
        native { 10, 180, 380, 40 };
    const Pixels pixels = run.Picture("gui-colours-styles.png", [&](const Pixels& shot) {
        return Count(shot, box, list, Like(kOrange)) > 500 && Count(shot, box, own, Yellowish) > 20
            && Count(shot, box, native, Yellowish) > 20;
    });
    const QenResult result = run.Finish();
    ExpectCleanEnd(result);
    ASSERT_EQ(box.width, 420);
    // The list box: the selected row in the selection colours over the navy list.
    EXPECT_GT(Count(pixels, box, list, Like(kOrange)), 1000);
    EXPECT_GE(Count(pixels, box, list, Like(kLime, 60)), 10);
    EXPECT_GT(Count(pixels, box, list, Like(kNavy)), 5000);
    // The text box: a navy field, yellow text, the dark frame above and left, the light one below and right.
    EXPECT_GT(Count(pixels, box, { 212, 12, 176, 36 }, Like(kNavy)), 4000);
    EXPECT_GE(Count(pixels, box, note, Yellowish), 20);
    EXPECT_EQ(Count(pixels, box, { 211, 10, 178, 1 }, Like(kRed)), 178);
    EXPECT_EQ(Count(pixels, box, { 210, 11, 1, 38 }, Like(kRed)), 38);
    EXPECT_EQ(Count(pixels, box, { 211, 49, 178, 1 }, Like(kLime)), 178);
    EXPECT_EQ(Count(pixels, box, { 389, 11, 1, 38 }, Like(kLime)), 38);
    // The toolbars: the strip and the tools in navy, the tools' texts yellow, in both looks.
    for (const Area& bar : { own, native }) {
        SCOPED_TRACE(bar.y);
        EXPECT_GT(Count(pixels, box, bar, Like(kNavy)), 380 * 40 * 8 / 10);
        EXPECT_GE(Count(pixels, box, bar, Yellowish), 40);
    }
    EXPECT_EQ(Count(pixels, box, { 0, 0, 420, 300 }, Like(kMagenta)), 0);
}

// The System slider's trough and thumb at 24 and at 40 pixels: the trough's filled part left of the thumb shows in
// both, the same length, and GTK has nothing to say about too little room.
TEST(GuiColours, ASystemSliderDrawsItsTroughAndThumbAt24PixelsAsAt40)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"]
        = Project("<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
                  "<GUI.Window Name=\"Main\" Caption=\"Sliders\"><Size X=\"300\" Y=\"200\"/><Children>"
                  "<GUI.Container Name=\"Form\"><Children>"
                  "<GUI.Slider Name=\"Low\" Minimum=\"0\" Maximum=\"10\" Value=\"4\"><Position X=\"20\" Y=\"20\"/>"
                  "<Size X=\"200\" Y=\"24\"/></GUI.Slider>"
                  "<GUI.Slider Name=\"Tall\" Minimum=\"0\" Maximum=\"10\" Value=\"4\"><Position X=\"20\" Y=\"80\"/>"
                  "<Size X=\"200\" Y=\"40\"/></GUI.Slider>"
                  "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>",
            "StartingWindow=\"Main\"", "");
    Looked run(options, "gui-colours-sliders");
    const WindowBox box = run.Window("Sliders");
    auto filled = [](const unsigned char* p) { return p[2] > p[0] + 60; };
    const Area low { 20, 20, 200, 24 }, tall { 20, 80, 200, 40 };
    const Pixels pixels = run.Picture("gui-colours-sliders.png",
        [&](const Pixels& shot) { return Count(shot, box, low, filled) > 50 && Count(shot, box, tall, filled) > 50; });
    const QenResult result = run.Finish();
    ExpectCleanEnd(result);
    EXPECT_EQ(result.err.find("Negative content height"), std::string::npos) << result.err;
    const int lowFill = Count(pixels, box, low, filled);
    EXPECT_GT(lowFill, 50);
    EXPECT_EQ(lowFill, Count(pixels, box, tall, filled));
    // The thumb: a rounded knob whose outline is darker than the window around the trough.
    auto outline = [](const unsigned char* p) { return p[0] < 200 && std::abs(p[0] - p[2]) < 30; };
    EXPECT_GT(Count(pixels, box, low, outline), 20);
}

namespace {

// Pixels of the area that are mostly red: the label's glyphs in the red the stylesheet gave, over the sky blue.
bool Reddish(const unsigned char* p)
{
    return p[0] >= 150 && p[1] <= 90 && p[2] <= 110;
}

} // namespace

// A stylesheet gives a Game label's floating-point colours CSS colours: the scene kept as its own entry takes the
// rule when it is loaded, the label reads the colour back in the range 0 to 1 and its text is drawn red.
TEST(GuiColours, AGameLabelTakesACssColourForItsTextColours)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Labelled\"><Size X=\"360\" Y=\"280\"/><Children><GUI.Container "
          "Name=\"Row\"><Size X=\"320\" Y=\"240\"/><Children><GUI.Canvas Name=\"Screen\"><Position X=\"0\" Y=\"0\"/>"
          "<Size X=\"320\" Y=\"240\"/></GUI.Canvas></Children></GUI.Container></Children></GUI.Window></Object>"
          "</GUI.WindowResource>";
    const std::string opened = Say("'Top ' .. Title.TextColorTop.Red .. ' ' .. Title.TextColorTop.Green .. ' ' .. "
                                   "Title.TextColorBottom.Blue .. ' ' .. Title.TextColorTop.Alpha");
    options.files["project.xml"] = Project(Stylesheet("Sheet",
                                               "Game.Label { TextColorTop: #ff0000; TextColorBottom: #ff0000; "
                                               "Text: 'not a style' }")
            + window
            + "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\" Stylesheet=\"Sheet\"><Formats>"
              "<Root.RFPackageEntry/></Formats></Game.SceneResource>",
        "StartingWindow=\"Main\"", "",
        "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases ControlName=\"Screen\">"
        "<Scenes Scenes=\"Level\"/></Canvases></Game.Config></Config></Plugins>");
    // The camera looks along +X with +Z up; the label stands 10 in front of it, turned to face it.
    options.files["Level.xml"] = "<Data><Object><Game.Scene Name=\"Level\"><Event_Opened Code=\"" + XmlAttribute(opened)
        + "\"/><DefaultCamera Clearing=\"Color\"><BackgroundColor Red=\"0.2\" Green=\"0.4\" Blue=\"0.8\" Alpha=\"1\"/>"
          "</DefaultCamera><Children><Game.Camera Name=\"Eye\"/><Game.Label Name=\"Title\" Text=\"Hello\">"
          "<Position X=\"10\" Y=\"0\" Z=\"0\"/><Orientation X=\"-0.5\" Y=\"-0.5\" Z=\"0.5\" W=\"0.5\"/></Game.Label>"
          "</Children></Game.Scene></Object></Data>";
    options.packArguments = { "--split", "Level=Level.xml" };
    Looked run(options, "gui-colours-label");
    const WindowBox box = run.Window("Labelled");
    const Area text { 110, 100, 100, 40 };
    const Pixels pixels = run.Picture(
        "gui-colours-label.png", [&](const Pixels& shot) { return Count(shot, box, text, Reddish) >= 30; });
    const QenResult result = run.Finish();
    ExpectCleanEnd(result);
    EXPECT_EQ(result.log.find("Invalid count value"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Top 1.0 0.0 0.0 1.0"), std::string::npos) << result.log;
    EXPECT_GE(Count(pixels, box, text, Reddish), 30);
    // Nothing else of the view is red: the sky stays its colour.
    EXPECT_EQ(ColourAt(pixels, box, 20, 20), "51,102,204");
    EXPECT_EQ(Count(pixels, box, { 0, 0, 320, 90 }, Reddish), 0);
}

// Traps of a first project, each said where it is met: an owner-drawn button's "_Done" shows "Done" and Alt+D
// clicks it; a menu bar given the Custom theme by a rule for every control is not shown and says so once; a toolbar
// tool without a Clicked handler is traced by its name.
TEST(GuiColours, AnOwnerDrawnButtonShowsItsMnemonicAndACustomMenuBarSaysItIsNotShown)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    const std::string clicked = Say("'Clicked ' .. this.Name");
    auto button = [&](const char* name, const char* text, int y) {
        return std::string("<GUI.Button Name=\"") + name + "\" Text=\"" + text
            + "\" Theme=\"Custom\"><Position X=\"10\" " + "Y=\"" + std::to_string(y)
            + "\"/><Size X=\"120\" Y=\"30\"/><Event_Clicked Code=\"" + XmlAttribute(clicked) + "\"/></GUI.Button>";
    };
    const std::string window = "<Data><Object><GUI.Window Name=\"Main\" Caption=\"Mnemonics\"><Size X=\"300\" "
                               "Y=\"220\"/><Children><GUI.Container Name=\"Form\"><Children>"
        + button("Marked", "_Done", 40) + button("Plain", "Done", 80) + button("Doubled", "snake__case", 120)
        + "<GUI.Toolbar Name=\"Tools\"><Position X=\"10\" Y=\"160\"/><Size X=\"280\" Y=\"40\"/>"
          "<Tools Name=\"Save\" Text=\"Store\" ToolID=\"9\"/></GUI.Toolbar>"
          "<GUI.Menubar Name=\"Bar\"><Menus Name=\"File\" Text=\"_File\"/></GUI.Menubar>"
          "</Children></GUI.Container></Children></GUI.Window></Object></Data>";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"]
        = Project(Stylesheet("Sheet", "GUI.Control { Theme: Custom }") + EntryWindow("Main", "Sheet"),
            "StartingWindow=\"Main\"", "");
    options.files["Main.xml"] = window;
    options.packArguments = { "--split", "Main=Main.xml" };
    Looked run(options, "gui-colours-mnemonics");
    std::string id;
    const WindowBox box = run.Window("Mnemonics", &id);
    auto ink = [](const unsigned char* p) { return p[0] < 120 && p[1] < 120 && p[2] < 120; };
    // The caption's ink inside the frame: "_Done" without its marker is the same picture as "Done".
    const Area marked { 14, 44, 112, 22 }, plain { 14, 84, 112, 22 }, doubled { 14, 124, 112, 22 };
    const Pixels pixels = run.Picture("gui-colours-mnemonics.png",
        [&](const Pixels& shot) { return Count(shot, box, marked, ink) > 20 && Count(shot, box, plain, ink) > 20; });
    ASSERT_FALSE(id.empty());
    std::vector<std::string> inkMarked, inkPlain;
    for (int y = 0; y < marked.height; ++y) {
        std::string row, other;
        for (int x = 0; x < marked.width; ++x) {
            row += ink(pixels.At(box.x + marked.x + x, box.y + marked.y + y)) ? '#' : '.';
            other += ink(pixels.At(box.x + plain.x + x, box.y + plain.y + y)) ? '#' : '.';
        }
        inkMarked.push_back(row);
        inkPlain.push_back(other);
    }
    // Alt+D clicks the owner-drawn button; a click on the tool without a handler is traced.
    RunCommand("xdotool windowfocus --sync " + id);
    Xdo("key --window " + id + " alt+d", 500);
    EXPECT_TRUE(run.Log().WaitFor("App [Info] Clicked Marked", 20)) << run.Log().Text();
    EXPECT_TRUE(ClickOn(id, box.x + 40, box.y + 180));
    EXPECT_TRUE(run.Log().WaitFor("Selected: Main.Tools {Save}", 20)) << run.Log().Text();
    const QenResult result = run.Finish();
    // The menu bar's Warning makes the exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(Count(result.log, "[Warning]"), 1u) << result.log;
    EXPECT_EQ(inkMarked, inkPlain);
    EXPECT_GT(Count(pixels, box, doubled, ink), 20);
    EXPECT_EQ(Count(result.log, "App [Info] Clicked"), 1u) << result.log;
    EXPECT_EQ(Count(result.log,
                  "[Warning] The menu bar \"Main.Bar\" is not shown: a menu bar with the Custom theme "
                  "draws nothing. Give it the System theme (Theme=\"System\", or a later stylesheet rule "
                  "GUI.Menubar { Theme: System })."),
        1u)
        << result.log;
}

namespace {

const Rgb kWhite { 255, 255, 255 };
const Rgb kHighlight { 0, 120, 215 };
const Rgb kShadow { 160, 160, 160 };

bool Ink(const unsigned char* p)
{
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
}

} // namespace

// Owner-drawn lists given no colours of their own draw in the theme's: a white field in the shadow-grey frame, dark
// text, the selected row in the highlight colour; the same for a check list and for a drop-down's field and its open
// list, whose row under the pointer is drawn selected.
TEST(GuiColours, OwnerDrawnListsWithoutColoursDrawInTheThemesColours)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"]
        = Project("<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
                  "<GUI.Window Name=\"Main\" Caption=\"Plain lists\"><Size X=\"420\" Y=\"240\"/><Children>"
                  "<GUI.Container Name=\"Form\"><Children>"
                  "<GUI.Listbox Name=\"Names\" Theme=\"Custom\" Items0=\"apple\" Items1=\"banana\" Items2=\"cherry\">"
                  "<Position X=\"10\" Y=\"10\"/><Size X=\"150\" Y=\"90\"/></GUI.Listbox>"
                  "<GUI.Listbox Name=\"Checks\" Theme=\"Custom\" Style=\"Checkbox\" Items0=\"first\" Items1=\"second\">"
                  "<Position X=\"10\" Y=\"120\"/><Size X=\"150\" Y=\"60\"/></GUI.Listbox>"
                  "<GUI.Listbox Name=\"Drop\" Theme=\"Custom\" Style=\"Dropdown\" Items0=\"one\" Items1=\"two\" "
                  "Items2=\"three\"><Position X=\"200\" Y=\"10\"/><Size X=\"150\" Y=\"28\"/></GUI.Listbox>"
                  "</Children></GUI.Container></Children>"
                  "<Event_Opened Code=\"Names.SelectedIndex = 1\nDrop.SelectedIndex = 1\"/></GUI.Window></Object>"
                  "</GUI.WindowResource>",
            "StartingWindow=\"Main\"", "");
    Looked run(options, "gui-colours-plain-lists");
    std::string id;
    const WindowBox box = run.Window("Plain lists", &id);
    const Area names { 11, 11, 148, 88 }, checks { 11, 121, 148, 58 }, field { 201, 11, 110, 26 },
        dropped { 200, 38, 150, 46 };
    const Pixels closed = run.Picture("gui-colours-plain-lists.png",
        [&](const Pixels& shot) { return Count(shot, box, names, Like(kHighlight)) > 1000; });
    ASSERT_FALSE(id.empty());
    // A press on the read-only field opens its list; the pointer then rests on the list's first row.
    EXPECT_TRUE(ClickOn(id, box.x + 260, box.y + 24));
    Xdo("mousemove " + std::to_string(box.x + 260) + " " + std::to_string(box.y + 44), 500);
    const Pixels open = run.Picture("gui-colours-plain-lists-open.png",
        [&](const Pixels& shot) { return Count(shot, box, dropped, Like(kHighlight)) > 800; });
    const QenResult result = run.Finish();
    ExpectCleanEnd(result);
    ASSERT_EQ(box.width, 420);
    // The list box: white, a highlighted row, dark text, the grey frame; no black field.
    EXPECT_GT(Count(closed, box, names, Like(kWhite)), 148 * 88 / 2);
    EXPECT_GT(Count(closed, box, names, Like(kHighlight)), 1000);
    EXPECT_GE(Count(closed, box, names, Ink), 40);
    EXPECT_LT(Count(closed, box, names, Ink), 148 * 88 / 10);
    EXPECT_EQ(Count(closed, box, { 10, 45, 1, 50 }, Like(kShadow, 4)), 50);
    // The selected row's text is drawn in the highlight text colour over the highlight.
    EXPECT_GE(Count(closed, box, { 12, 26, 60, 12 }, Like(kWhite, 60)), 15);
    // The check list and the drop-down's field.
    EXPECT_GT(Count(closed, box, checks, Like(kWhite)), 148 * 58 / 2);
    EXPECT_GE(Count(closed, box, checks, Ink), 20);
    EXPECT_LT(Count(closed, box, checks, Ink), 148 * 58 / 5);
    EXPECT_GT(Count(closed, box, field, Like(kWhite)), 110 * 26 / 2);
    EXPECT_GE(Count(closed, box, field, Ink), 10);
    EXPECT_LT(Count(closed, box, field, Ink), 110 * 26 / 5);
    // The open list: the row under the pointer highlighted, the others white with dark text.
    EXPECT_GT(Count(open, box, dropped, Like(kHighlight)), 800);
    EXPECT_GT(Count(open, box, dropped, Like(kWhite)), 1500);
    EXPECT_GE(Count(open, box, dropped, Ink), 20);
    EXPECT_LT(Count(open, box, dropped, Ink), 150 * 46 / 5);
}

// Controls made without a size take their contents', owner-drawn as native: a Custom label, button and toggle read
// back about the System one's size and show all of their text, and a longer text widens them.
TEST(GuiColours, OwnerDrawnControlsWithoutASizeTakeTheirContents)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    const std::vector<std::string> kinds = { "GUI.Label", "GUI.Button", "GUI.Toggle" };
    std::string children;
    std::string opened;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const std::string y = std::to_string(10 + int(k) * 50);
        for (const char* theme : { "System", "Custom" }) {
            const std::string name = std::string(theme) + std::to_string(k);
            const std::string x = theme[0] == 'S' ? "10" : "220";
            children += "<" + kinds[k] + " Name=\"" + name + "\" Theme=\"" + theme
                + "\" Text=\"Some text\"><Position X=\"" + x + "\" Y=\"" + y + "\"/></" + kinds[k] + ">";
            opened += Say("'Size " + name + " ' .. " + name + ".Size.X .. ' ' .. " + name + ".Size.Y") + "\n";
        }
        opened += "Custom" + std::to_string(k) + ".Text = 'Some text, and more'\n"
            + Say("'Longer Custom" + std::to_string(k) + " ' .. Custom" + std::to_string(k) + ".Size.X .. ' ' .. Custom"
                + std::to_string(k) + ".Size.Y")
            + "\n";
    }
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"]
        = Project("<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
                  "<GUI.Window Name=\"Main\" Caption=\"Content sizes\"><Size X=\"440\" Y=\"180\"/><Children>"
                  "<GUI.Container Name=\"Form\"><Children>"
                + children + "</Children></GUI.Container></Children><Event_Opened Code=\"" + XmlAttribute(opened)
                + "\"/></GUI.Window></Object></GUI.WindowResource>",
            "StartingWindow=\"Main\"", "");
    Looked run(options, "gui-colours-content-sizes");
    const WindowBox box = run.Window("Content sizes");
    auto ink = [](const unsigned char* p) { return p[0] < 120 && p[1] < 120 && p[2] < 120; };
    ASSERT_TRUE(run.Log().WaitFor("App [Info] Longer Custom2", 30)) << run.Log().Text();
    auto native = [](size_t k) { return Area { 0, 5 + int(k) * 50, 210, 40 }; };
    auto owner = [](size_t k) { return Area { 215, 5 + int(k) * 50, 225, 40 }; };
    const Pixels pixels = run.Picture("gui-colours-content-sizes.png", [&](const Pixels& shot) {
        for (size_t k = 0; k < kinds.size(); ++k)
            if (Count(shot, box, owner(k), ink) < Count(shot, box, native(k), ink) + 30)
                return false;
        return true;
    });
    const QenResult result = run.Finish();
    ExpectCleanEnd(result);
    auto read = [&](const std::string& what, double& width, double& height) {
        const size_t at = result.log.find("App [Info] " + what + " ");
        return at != std::string::npos
            && std::sscanf(result.log.c_str() + at + 12 + what.size(), "%lf %lf", &width, &height) == 2;
    };
    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k]);
        double nativeWidth = 0, nativeHeight = 0, ownWidth = 0, ownHeight = 0, longerWidth = 0, longerHeight = 0;
        ASSERT_TRUE(read("Size System" + std::to_string(k), nativeWidth, nativeHeight)) << result.log;
        ASSERT_TRUE(read("Size Custom" + std::to_string(k), ownWidth, ownHeight)) << result.log;
        ASSERT_TRUE(read("Longer Custom" + std::to_string(k), longerWidth, longerHeight)) << result.log;
        EXPECT_GT(nativeWidth, 40);
        EXPECT_GT(ownWidth, nativeWidth / 2);
        EXPECT_LT(ownWidth, nativeWidth * 2);
        EXPECT_GE(ownHeight, 12);
        EXPECT_GT(longerWidth, ownWidth + 40);
        EXPECT_DOUBLE_EQ(longerHeight, ownHeight);
        // The owner-drawn text shows whole: more ink than the native copy's shorter text.
        EXPECT_GT(Count(pixels, box, owner(k), ink), Count(pixels, box, native(k), ink) + 30);
    }
}
