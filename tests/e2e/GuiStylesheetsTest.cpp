// Stylesheet resources styling controls through the player under the test display, on each path that applies one:
// the project's and the window resource's own stylesheet when the window is loaded from its package entry, a script's
// Apply on shown controls and on a stylesheet whose parsed form is still pending, and the input dialog's controls; and
// a window written inside the project file, which keeps its values until a script applies the stylesheet. The
// scripts log the values the controls read back, and the pictures ("gui-stylesheet-*.png") show the colours the rules
// gave: the later rule's over the earlier one's, the resource's own over the project's, text never black on black.
#include "PointerMove.h"
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

// Logs an App Info line from a script; rgba(c) is a colour's four bytes.
const char* const kHelpers
    = "local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end\n"
      "local function rgba(c) return c.Red .. ',' .. c.Green .. ',' .. c.Blue .. ',' .. c.Alpha end\n";

std::string Stylesheet(const std::string& name, const std::string& css)
{
    return "<Root.Stylesheet Name=\"" + name
        + "\"><Formats><Root.RFInternal/></Formats><Event_Stylesheet Language=\"CSS\" "
          "Code=\""
        + XmlAttribute(css) + "\"/></Root.Stylesheet>";
}

std::string Plugins(const std::string& guiConfig)
{
    return "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"GUI\"><Config><GUI.Config "
        + guiConfig + "/></Config></Plugins>";
}

struct Rect {
    int x, y, width, height;
};

struct Rgb {
    int red, green, blue;
};

// The share of the rectangle's pixels (inside the window) that pass the test.
double Share(const Pixels& pixels, const WindowBox& box, Rect area, const std::function<bool(Rgb)>& test)
{
    int passed = 0;
    int total = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const int sx = box.x + x;
            const int sy = box.y + y;
            if (sx < 0 || sy < 0 || sx >= pixels.width || sy >= pixels.height)
                continue;
            const unsigned char* p = pixels.At(sx, sy);
            ++total;
            passed += test({ p[0], p[1], p[2] }) ? 1 : 0;
        }
    }
    return total ? double(passed) / total : 0.0;
}

int Count(const Pixels& pixels, const WindowBox& box, Rect area, const std::function<bool(Rgb)>& test)
{
    return int(Share(pixels, box, area, test) * area.width * area.height + 0.5);
}

std::function<bool(Rgb)> Near(Rgb want, int tolerance = 24)
{
    return [=](Rgb c) {
        return std::abs(c.red - want.red) <= tolerance && std::abs(c.green - want.green) <= tolerance
            && std::abs(c.blue - want.blue) <= tolerance;
    };
}

// Text in a hue: the channel strong, the others weak, as anti-aliased glyphs over any background leave some pixels.
bool Bluish(Rgb c)
{
    return c.blue >= 120 && c.red <= 90 && c.green <= 90;
}
bool Reddish(Rgb c)
{
    return c.red >= 120 && c.green <= 90 && c.blue <= 90;
}
bool Yellowish(Rgb c)
{
    return c.red >= 190 && c.green >= 160 && c.blue <= 90;
}

Rect Inset(Rect area, int by)
{
    return { area.x + by, area.y + by, area.width - 2 * by, area.height - 2 * by };
}

// A player run whose window the test watches; ends when the given step is done and the player quits.
class StyledRun {
public:
    explicit StyledRun(QenRunOptions& options)
        : m_log(options)
        , m_pointer(RunCommand("xdotool getmouselocation"))
    {
        // Nothing is drawn hot in the pictures: the pointer waits far from the windows.
        RunCommand("xdotool " + PointerMoveArguments(1270, 1010));
        m_run = std::async(std::launch::async, [&options] { return RunQen(options); });
    }
    ~StyledRun()
    {
        int x = 0;
        int y = 0;
        if (std::sscanf(m_pointer.c_str(), "x:%d y:%d", &x, &y) == 2)
            RunCommand("xdotool " + PointerMoveArguments(x, y));
    }
    const LiveLog& Log() const { return m_log; }
    QenResult Finish()
    {
        if (m_run.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            ADD_FAILURE() << "qen did not end";
        return m_run.get();
    }

private:
    LiveLog m_log;
    std::string m_pointer;
    std::future<QenResult> m_run;
};

// Takes pictures of the display until the check holds or the time is over; the last picture.
Pixels PictureWhen(const std::string& name, const std::function<bool(const Pixels&)>& check)
{
    const std::string path = std::string(QENTest::ProgramFolder()) + "/" + name;
    Pixels pixels;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::filesystem::remove(path);
        RunCommand("import -window root '" + path + "'");
        if (ReadPicture(path, pixels) && check(pixels))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return pixels;
}

void ExpectCleanEnd(const QenResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Warning]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

} // namespace

// The window is kept as its own package entry, so it is loaded (primed) at the start: its instances take the project's
// global stylesheet, then the window resource's own, before any widget exists. A label, a button, a notebook and an
// owner-drawn list box.
TEST(GuiStylesheets, AWindowLoadedFromItsEntryTakesTheProjectsThenItsOwnStylesheet)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and import";
    const std::string sheet = "GUI.Label { TextColor: #c00000; BackgroundColor: #00ff00; Text: 'styled' }\n"
                              "GUI.Button { BackgroundColor: #2040e0; TextColor: #ffffff }\n"
                              "GUI.Notebook { BackgroundColor: #ffff00; TabColor: #e0a000; SelectedTabColor: #00c0c0; "
                              "SelectedTextColor: #ff00ff }\n"
                              "GUI.Listbox { BackgroundColor: #103060; TextColor: #ffe000; "
                              "SelectedBackgroundColor: #ff4000 }\n"
                              "GUI.Label { TextColor: #0000c0 }";
    const std::string opened = std::string(kHelpers)
        + "say('Title ' .. rgba(Title.TextColor) .. ' ' .. rgba(Title.BackgroundColor) .. ' ' .. Title.Text)\n"
          "say('Go ' .. rgba(Go.BackgroundColor) .. ' ' .. rgba(Go.TextColor))\n"
          "say('Book ' .. rgba(Book.BackgroundColor) .. ' ' .. rgba(Book.TabColor) .. ' ' .. "
          "rgba(Book.SelectedTabColor) .. ' ' .. rgba(Book.SelectedTextColor))\n"
          "say('Names ' .. rgba(Names.BackgroundColor) .. ' ' .. rgba(Names.TextColor) .. ' ' .. "
          "rgba(Names.SelectedBackgroundColor))";
    const std::string window
        = "<Data><Object><GUI.Window Name=\"Main\" Caption=\"Styled on load\"><Size X=\"440\" Y=\"340\"/><Children>"
          "<GUI.Container Name=\"Form\"><Children>"
          "<GUI.Label Name=\"Title\" Text=\"Hello label\"><Position X=\"10\" Y=\"10\"/><Size X=\"300\" Y=\"30\"/>"
          "</GUI.Label>"
          "<GUI.Button Name=\"Go\" Text=\"Quit\"><Position X=\"10\" Y=\"50\"/><Size X=\"200\" Y=\"40\"/>"
          "<Event_Clicked Code=\"Root.Quit()\"/></GUI.Button>"
          "<GUI.Notebook Name=\"Book\" TabDirection=\"Up\"><Position X=\"10\" Y=\"100\"/><Size X=\"400\" Y=\"120\"/>"
          "<Tabs Text=\"First\"/><Tabs Text=\"Second\"/><Children><GUI.Container Name=\"PageOne\"/>"
          "<GUI.Container Name=\"PageTwo\"/></Children></GUI.Notebook>"
          "<GUI.Listbox Name=\"Names\" Theme=\"Custom\" Items0=\"apple\" Items1=\"banana\" Items2=\"cherry\">"
          "<Position X=\"10\" Y=\"230\"/><Size X=\"300\" Y=\"90\"/></GUI.Listbox>"
          "</Children></GUI.Container></Children><Event_Opened Code=\""
        + XmlAttribute(opened) + "\"/></GUI.Window></Object></Data>";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = "<Root Name=\"Styled\"><Resources>" + Stylesheet("Sheet", sheet)
        + Stylesheet("Local", "GUI.Button { BackgroundColor: #a000a0 }")
        + "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\" Stylesheet=\"Local\"><Formats><Root.RFPackageEntry/>"
          "</Formats></GUI.WindowResource></Resources>"
        + Plugins("StartingWindow=\"Main\" GlobalStylesheet=\"Sheet\"") + "</Root>";
    options.files["Main.xml"] = window;
    options.packArguments = { "--split", "Main=Main.xml" };
    options.timeoutSeconds = 120;
    StyledRun run(options);
    const std::string id = WaitForWindow("Styled on load", 60);
    ASSERT_FALSE(id.empty()) << "no window titled Styled on load\n" << run.Log().Text();
    ASSERT_TRUE(run.Log().WaitFor("[Info] Names ", 30)) << run.Log().Text();
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    const Rect label { 10, 10, 300, 30 }, button { 10, 50, 200, 40 }, book { 10, 100, 400, 120 },
        list { 10, 230, 300, 90 };
    const Pixels pixels = PictureWhen("gui-stylesheet-load.png", [&](const Pixels& shot) {
        return Share(shot, box, list, Near({ 16, 48, 96 })) > 0.5;
    });

    // The label: the later rule's blue text (none of the earlier red) on the green the rule gave.
    EXPECT_GT(Share(pixels, box, label, Near({ 0, 255, 0 })), 0.6);
    EXPECT_GE(Count(pixels, box, label, Bluish), 15);
    EXPECT_EQ(Count(pixels, box, label, Reddish), 0);
    // The button: the window resource's own stylesheet comes last and wins over the project's.
    EXPECT_GT(Share(pixels, box, Inset(button, 4), Near({ 160, 0, 160 }, 40)), 0.5);
    EXPECT_LT(Share(pixels, box, button, Near({ 32, 64, 224 }, 40)), 0.02);
    // The notebook: its strip and pane in the rule's fill, the selected tab's caption in its colour.
    EXPECT_GT(Share(pixels, box, book, Near({ 255, 255, 0 })), 0.5);
    EXPECT_GE(Count(pixels, box, { 10, 100, 200, 26 }, Near({ 255, 0, 255 }, 60)), 5);
    // The owner-drawn list box: yellow rows on navy, not black on black.
    EXPECT_GT(Share(pixels, box, list, Near({ 16, 48, 96 })), 0.5);
    EXPECT_GE(Count(pixels, box, list, Yellowish), 20);
    EXPECT_LT(Share(pixels, box, list, Near({ 0, 0, 0 }, 10)), 0.05);

    EXPECT_TRUE(ClickOn(id, box.x + 110, box.y + 70)) << "another window stays over the button";
    const QenResult result = run.Finish();
    ExpectCleanEnd(result);
    // Text is no style member: the rule's value for it changes nothing.
    EXPECT_EQ(MissingInOrder(result.log,
                  { "[Info] Title 0,0,192,255 0,255,0,255 Hello label", "[Info] Go 160,0,160,255 255,255,255,255",
                      "[Info] Book 255,255,0,255 224,160,0,255 0,192,192,255 255,0,255,255",
                      "[Info] Names 16,48,96,255 255,224,0,255 255,64,0,255" }),
        "")
        << result.log;
}

// Apply from a script on controls already shown: the values change at once and reach the widgets; an enumeration
// constant by its name; a control read from a stored form keeps its override marks, so a value the stylesheet gave
// is not stored as the control's own. A stylesheet whose parsed form is still pending styles nothing until that form
// has imported and finished, on a later frame; one whose source text is still importing waits for it, quietly.
TEST(GuiStylesheets, AScriptAppliesNowOrOnceTheStylesheetsImportHasFinished)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and import";
    const std::string sheet = "GUI.Label { TextColor: #c00000; BackgroundColor: #d0d0ff; Text: 'styled' }\n"
                              "GUI.Button { BackgroundColor: #2040e0; CursorIcon: Cross }\n"
                              "GUI.Label { TextColor: #0000c0 }";
    const std::string opened = std::string(kHelpers)
        + "Sheet:Apply(Live)\n"
          "Sheet:Apply(Press)\n"
          "say('applied ' .. rgba(Live.TextColor) .. ' ' .. rgba(Live.BackgroundColor) .. ' ' .. Live.Text .. ' ' "
          ".. rgba(Press.BackgroundColor) .. ' cursor ' .. Press.CursorIcon)\n"
          "local stored = Root.Text.ReadXMLObject('<GUI.Label Text=\"x\"><TextColor Red=\"9\" Alpha=\"255\"/>"
          "</GUI.Label>', GUI.Label)\n"
          "Sheet:Apply(stored)\n"
          "local xml = Root.Text.WriteXMLObject(stored)\n"
          "say('stored ' .. rgba(stored.TextColor) .. ' ' .. rgba(stored.BackgroundColor) .. ' own text colour ' .. "
          "tostring(xml:find('<TextColor Blue=\"192\" Alpha=\"255\"/>', 1, true) ~= nil) .. ' own background ' .. "
          "tostring(xml:find('BackgroundColor', 1, true) ~= nil))\n"
          "local parsed = Later:CreateFormat(Root.RFStylesheet)\n"
          "parsed.Status = Root.ResourceFormatStatus.Pending\n"
          "Later:Apply(Live)\n"
          "say('pending ' .. rgba(Live.BackgroundColor) .. ' finished ' .. Later.Finished)\n"
          "Root.Delay(Root.Time(0, 0, 200))\n"
          "say('still ' .. rgba(Live.BackgroundColor))\n"
          "say('imported ' .. parsed:Import(Later:FindFormat(Root.RFInternal)) .. ' rules ' .. #parsed.Rules)\n"
          "parsed:Finish()\n"
          "say('finished ' .. rgba(Live.BackgroundColor) .. ' ' .. Later.Finished)\n"
          "Root.Delay(Root.Time(0, 0, 200))\n"
          "say('later ' .. rgba(Live.BackgroundColor))\n"
          "local source = Slow:FindFormat(Root.RFInternal)\n"
          "source.Status = Root.ResourceFormatStatus.Pending\n"
          "Slow:Apply(Press)\n"
          "Root.Delay(Root.Time(0, 0, 300))\n"
          "say('slow waits ' .. rgba(Press.TextColor) .. ' finished ' .. Slow.Finished)\n"
          "source:Finish()\n"
          "Root.Delay(Root.Time(0, 0, 200))\n"
          "say('slow applied ' .. rgba(Press.TextColor) .. ' finished ' .. Slow.Finished)";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = "<Root Name=\"Applied\"><Resources>" + Stylesheet("Sheet", sheet)
        + Stylesheet("Later", "GUI.Label { BackgroundColor: #ff8000 }")
        + Stylesheet("Slow", "GUI.Button { TextColor: #ffff00 }")
        + "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Styled by a script\"><Size X=\"320\" Y=\"110\"/><Children>"
          "<GUI.Container Name=\"Form\"><Children>"
          "<GUI.Label Name=\"Live\" Text=\"Live label\"><Position X=\"10\" Y=\"10\"/><Size X=\"300\" Y=\"30\"/>"
          "</GUI.Label>"
          "<GUI.Button Name=\"Press\" Text=\"Quit\"><Position X=\"10\" Y=\"55\"/><Size X=\"200\" Y=\"40\"/>"
          "<Event_Clicked Code=\"Root.Quit()\"/></GUI.Button>"
          "</Children></GUI.Container></Children><Event_Opened Code=\""
        + XmlAttribute(opened) + "\"/></GUI.Window></Object></GUI.WindowResource></Resources>"
        + Plugins("StartingWindow=\"Main\"") + "</Root>";
    options.timeoutSeconds = 120;
    StyledRun run(options);
    const std::string id = WaitForWindow("Styled by a script", 60);
    ASSERT_FALSE(id.empty()) << "no window titled Styled by a script\n" << run.Log().Text();
    ASSERT_TRUE(run.Log().WaitFor("[Info] slow applied ", 30)) << run.Log().Text();
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    const Rect label { 10, 10, 300, 30 }, button { 10, 55, 200, 40 };
    const Pixels pixels = PictureWhen("gui-stylesheet-script.png", [&](const Pixels& shot) {
        return Share(shot, box, label, Near({ 255, 128, 0 })) > 0.6;
    });
    // Shown widgets follow: the pending stylesheet's background once it finished, the first one's text colour.
    EXPECT_GT(Share(pixels, box, label, Near({ 255, 128, 0 })), 0.6);
    EXPECT_GE(Count(pixels, box, label, Bluish), 15);
    EXPECT_GT(Share(pixels, box, Inset(button, 4), Near({ 32, 64, 224 }, 40)), 0.5);

    EXPECT_TRUE(ClickOn(id, box.x + 110, box.y + 75)) << "another window stays over the button";
    const QenResult result = run.Finish();
    ExpectCleanEnd(result);
    EXPECT_EQ(MissingInOrder(result.log,
                  { "[Info] applied 0,0,192,255 208,208,255,255 Live label 32,64,224,255 cursor 4",
                      "[Info] stored 0,0,192,255 208,208,255,255 own text colour true own background false",
                      "[Info] pending 208,208,255,255 finished 0", "[Info] still 208,208,255,255",
                      "[Info] imported 1 rules 1", "[Info] finished 208,208,255,255 1", "[Info] later 255,128,0,255",
                      "[Info] slow waits 0,0,0,0 finished 0", "[Info] slow applied 255,255,0,255 finished 1" }),
        "")
        << result.log;
    // A stylesheet whose own text is still importing waits for it without a word on each frame.
    EXPECT_EQ(result.log.find("Could not indirectly convert"), std::string::npos) << result.log;
}

// A window written inside the project file is loaded with the project and keeps the values written there: the
// project's stylesheet is not applied when it opens. A script applies it to each control, and the owner-drawn list box
// shows the colours at once.
TEST(GuiStylesheets, AWindowWrittenInTheProjectFileKeepsItsValuesUntilAScriptApplies)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and import";
    const std::string opened = std::string(kHelpers)
        + "say('opened ' .. rgba(Fruit.BackgroundColor) .. ' ' .. rgba(Fruit.TextColor))\n"
          "for _, control in ipairs(this:GetAllChildren()) do GUI.DefaultStylesheet:Apply(control) end\n"
          "say('applied ' .. rgba(Fruit.BackgroundColor) .. ' ' .. rgba(Fruit.TextColor))";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = "<Root Name=\"Inline\"><Resources>"
        + Stylesheet("Look", "GUI.Listbox { BackgroundColor: #103060; TextColor: #ffe000 }")
        + "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Written inline\"><Size X=\"320\" Y=\"150\"/><Children>"
          "<GUI.Container Name=\"Form\"><Children>"
          "<GUI.Listbox Name=\"Fruit\" Theme=\"Custom\" Items0=\"apple\" Items1=\"banana\">"
          "<Position X=\"10\" Y=\"10\"/><Size X=\"300\" Y=\"80\"/></GUI.Listbox>"
          "<GUI.Button Name=\"Done\" Text=\"Quit\"><Position X=\"10\" Y=\"100\"/><Size X=\"120\" Y=\"40\"/>"
          "<Event_Clicked Code=\"Root.Quit()\"/></GUI.Button>"
          "</Children></GUI.Container></Children><Event_Opened Code=\""
        + XmlAttribute(opened) + "\"/></GUI.Window></Object></GUI.WindowResource></Resources>"
        + Plugins("StartingWindow=\"Main\" GlobalStylesheet=\"Look\"") + "</Root>";
    options.timeoutSeconds = 120;
    StyledRun run(options);
    const std::string id = WaitForWindow("Written inline", 60);
    ASSERT_FALSE(id.empty()) << "no window titled Written inline\n" << run.Log().Text();
    ASSERT_TRUE(run.Log().WaitFor("[Info] applied ", 30)) << run.Log().Text();
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    const Rect list { 10, 10, 300, 80 };
    const Pixels pixels = PictureWhen("gui-stylesheet-inline.png", [&](const Pixels& shot) {
        return Share(shot, box, list, Near({ 16, 48, 96 })) > 0.5;
    });
    EXPECT_GT(Share(pixels, box, list, Near({ 16, 48, 96 })), 0.5);
    EXPECT_GE(Count(pixels, box, list, Yellowish), 20);
    EXPECT_TRUE(ClickOn(id, box.x + 70, box.y + 120)) << "another window stays over the button";
    const QenResult result = run.Finish();
    ExpectCleanEnd(result);
    EXPECT_EQ(
        MissingInOrder(result.log, { "[Info] opened 0,0,0,0 0,0,0,0", "[Info] applied 16,48,96,255 255,224,0,255" }),
        "")
        << result.log;
}

// The input dialog builds its window from controls and styles every one with the project's stylesheet before showing
// it: its prompt and buttons show the rules' colours, and the OK button found by its colour answers the dialog.
TEST(GuiStylesheets, TheInputDialogsControlsTakeTheProjectsStylesheet)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and import";
    // The window that asks ends the run once the dialog answered.
    const std::string opened = std::string(kHelpers)
        + "local answered = GUI.ShowInputDialog('Ask', 'Your name?', 'Bob')\n"
          "say('answer ' .. tostring(answered) .. ' ' .. GUI.InputText)\n"
          "Root.Quit()";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = "<Root Name=\"Dialog\"><Resources>"
        + Stylesheet("Sheet",
            "GUI.Label { BackgroundColor: #00ff00; TextColor: #0000c0 } "
            "GUI.Button { BackgroundColor: #a000a0 }")
        + "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Asking\"><Size X=\"200\" Y=\"60\"/><Position X=\"600\" Y=\"600\"/>"
          "<Children><GUI.Container Name=\"Form\"/></Children><Event_Opened Code=\""
        + XmlAttribute(opened) + "\"/></GUI.Window></Object></GUI.WindowResource></Resources>"
        + Plugins("StartingWindow=\"Main\" GlobalStylesheet=\"Sheet\"") + "</Root>";
    // The real dialog, not the test mode's answer: this run is answered by the click below.
    options.environment["QEN_DIALOG_ANSWERS"] = "";
    options.timeoutSeconds = 120;
    StyledRun run(options);
    const std::string id = WaitForWindow("Ask", 60);
    ASSERT_FALSE(id.empty()) << "no dialog titled Ask\n" << run.Log().Text();
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    const Rect all { 0, 0, box.width, box.height };
    const auto purple = Near({ 160, 0, 160 }, 40);
    const Pixels pixels = PictureWhen("gui-stylesheet-dialog.png", [&](const Pixels& shot) {
        return Share(shot, box, all, purple) > 0.02 && Share(shot, box, all, Near({ 0, 255, 0 })) > 0.01;
    });
    EXPECT_GT(Share(pixels, box, all, Near({ 0, 255, 0 })), 0.01) << "the prompt's background";
    EXPECT_GE(Count(pixels, box, all, Bluish), 15) << "the prompt's text";
    // The two buttons: the leftmost purple column is OK's.
    int left = -1;
    int top = box.height;
    int bottom = -1;
    for (int x = 0; x < box.width && left < 0; ++x) {
        for (int y = 0; y < box.height; ++y) {
            const unsigned char* p = pixels.At(box.x + x, box.y + y);
            if (purple({ p[0], p[1], p[2] })) {
                left = x;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(left, 0) << "no button in the stylesheet's colour";
    EXPECT_TRUE(ClickOn(id, box.x + left + 20, box.y + (top + bottom) / 2)) << "another window stays over OK";
    const QenResult result = run.Finish();
    ExpectCleanEnd(result);
    EXPECT_EQ(MissingInOrder(result.log, { "[Info] answer 1 Bob" }), "") << result.log;
}
