// A panel inside a window through the real player under the test display: a column of three labels taller than the
// window scrolls inside the panel, which shows its vertical bar, while the window keeps its size. The wheel over the
// content and a click at the end of the bar's trough move the content; a tick script logs where the column sits once
// it has stayed there for some frames, and pictures of each state ("gui-panel-*.png") are read at their pixels.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <unistd.h>

using namespace QENTest;

namespace {

std::string OutputPath(const std::string& name)
{
    return std::string(QENTest::ProgramFolder()) + "/" + name;
}

std::string Label(const char* name, int red, int green, int blue)
{
    return std::string("<GUI.Label Name=\"") + name + "\" Alignment=\"ExpandH\"><Size X=\"250\" Y=\"150\"/>"
        + "<BackgroundColor Red=\"" + std::to_string(red) + "\" Green=\"" + std::to_string(green) + "\" Blue=\""
        + std::to_string(blue) + "\" Alpha=\"255\"/></GUI.Label>";
}

// Every frame: where the column is, logged once it has not moved for ten frames; the file the test makes ends the run.
// Its state has a global of its own: "Watch" is the tick function's own global.
std::string WatchFrame(const std::string& doneFile)
{
    return "local S = rawget(_G, 'PanelWatch')\n"
           "if not S then\n"
           "S = { since = 0 }\n"
           "rawset(_G, 'PanelWatch', S)\n"
           "end\n"
           "local window = GUI.Windows[1]\n"
           "if window then\n"
           "local y = window.Children[1].Children[1].Position.Y\n"
           "if S.y ~= y then\n"
           "S.y = y\n"
           "S.since = 0\n"
           "end\n"
           "S.since = S.since + 1\n"
           "if S.since == 10 then\n"
        + Say("'column settled at ' .. y")
        + "\nend\n"
          "end\n"
          "local done = io.open("
        + LuaQuoted(doneFile)
        + ", 'r')\n"
          "if done then\n"
          "done:close()\n"
          "Root.Quit()\n"
          "end";
}

std::string Project(const std::string& doneFile)
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Panels\"><Size X=\"300\" Y=\"200\"/><Children>"
          "<GUI.Panel Name=\"View\" Alignment=\"ExpandH,ExpandV\"><Children>"
          "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\"><Children>"
        + Label("Red", 255, 0, 0) + Label("Green", 0, 200, 0) + Label("Blue", 0, 0, 255)
        + "</Children></GUI.Container></Children></GUI.Panel></Children></GUI.Window></Object>"
          "</GUI.WindowResource>";
    const std::string api = "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Watch\" Flags=\"tick\" "
                            "TickCallInterval=\"0\"><Script Code=\""
        + XmlAttribute(WatchFrame(doneFile)) + "\"/></Children></API>";
    return "<Root Name=\"Panels\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
        + api + "</Root>";
}

// The column's place in the last "column settled at" line of the log; 1 when there is none.
int SettledAt(const std::string& log)
{
    const std::string prefix = "App [Info] column settled at ";
    const size_t at = log.rfind(prefix);
    return at == std::string::npos ? 1 : std::atoi(log.c_str() + at + prefix.size());
}

// What one picture of the window shows: the rows of each label's colour down the column, and the rows of the
// scroll bar's thumb (a dark neutral grey) down the bar's middle.
struct Shown {
    int red = 0, green = 0, blue = 0;
    int greenTop = -1, blueTop = -1;
    int thumbTop = -1, thumbBottom = -1;
};

bool Near(const unsigned char* p, int r, int g, int b)
{
    return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
}

Shown Read(const Pixels& pixels, const WindowBox& client)
{
    Shown shown;
    for (int row = 0; row < client.height; ++row) {
        const unsigned char* content = pixels.At(client.x + 120, client.y + row);
        if (Near(content, 255, 0, 0))
            ++shown.red;
        if (Near(content, 0, 200, 0) && ++shown.green == 1)
            shown.greenTop = row;
        if (Near(content, 0, 0, 255) && ++shown.blue == 1)
            shown.blueTop = row;
        const unsigned char* bar = pixels.At(client.x + client.width - 7, client.y + row);
        const bool grey = std::abs(bar[0] - bar[1]) <= 10 && std::abs(bar[1] - bar[2]) <= 10 && bar[0] < 170;
        if (grey) {
            if (shown.thumbTop < 0)
                shown.thumbTop = row;
            shown.thumbBottom = row;
        }
    }
    return shown;
}

} // namespace

TEST(GuiPanels, AColumnTallerThanItsWindowScrollsInsideThePanelAndTheWindowKeepsItsSize)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    const std::filesystem::path done
        = std::filesystem::temp_directory_path() / ("qen-panels-done-" + std::to_string(::getpid()));
    std::filesystem::remove(done);
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(done.string());
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    auto finish = [&] {
        std::ofstream(done) << "done\n";
        const bool ended = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        std::filesystem::remove(done);
        return ended;
    };
    const std::string id = WaitForWindow("Panels", 60);
    if (id.empty()) {
        finish();
        QenResult result = run.get();
        FAIL() << "no window titled Panels appeared\n" << result.log << result.err;
    }

    struct Step {
        const char* picture;
        int column; // where the column settles: its top above the panel's, 0 = unmoved
        Shown shown;
        WindowBox box;
    };
    std::vector<Step> steps;
    // Each step moves the content, then waits until the column has settled somewhere new and takes a picture.
    auto take = [&](const char* picture, size_t settles) {
        Step step { picture, 1, {}, {} };
        if (!log.WaitFor("column settled at", 40, settles))
            return step;
        step.column = SettledAt(log.Text());
        step.box = WindowGeometry(id);
        const std::string path = OutputPath(picture);
        std::filesystem::remove(path);
        RunCommand("import -window root '" + path + "'");
        Pixels pixels;
        if (ReadPicture(path, pixels) && step.box.x + step.box.width <= pixels.width
            && step.box.y + step.box.height <= pixels.height)
            step.shown = Read(pixels, step.box);
        return step;
    };
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    steps.push_back(take("gui-panel-top.png", 1));
    // One notch of the wheel over the content: the panel hands it to its bar.
    EXPECT_TRUE(ClickOn(id, box.x + 120, box.y + 100, 5));
    steps.push_back(take("gui-panel-wheel.png", 2));
    // A press at the bottom of the trough takes the thumb there.
    EXPECT_TRUE(ClickOn(id, box.x + box.width - 7, box.y + box.height - 3, 1));
    steps.push_back(take("gui-panel-end.png", 3));
    const bool ended = finish();
    ASSERT_TRUE(ended) << "qen did not end";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    ASSERT_EQ(steps.size(), 3u);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.picture);
        // The window keeps the size it was given; its content does not grow it.
        EXPECT_EQ(step.box.width, 300);
        EXPECT_EQ(step.box.height, 200);
        ASSERT_LE(step.column, 0) << result.log;
        const int scrolled = -step.column;
        // The column's labels, moved up by the scroll offset, cut off at the panel's bottom edge.
        EXPECT_EQ(step.shown.red, std::max(0, 150 - scrolled));
        EXPECT_EQ(step.shown.green, std::min(200, 300 - scrolled) - std::max(0, 150 - scrolled));
        EXPECT_EQ(step.shown.greenTop, std::max(0, 150 - scrolled));
        EXPECT_EQ(step.shown.blue, std::max(0, std::min(200, 450 - scrolled) - std::max(0, 300 - scrolled)));
        // The vertical bar's thumb: a fraction of the bar, as the view is of the column, and where the view is.
        ASSERT_GE(step.shown.thumbTop, 0) << "no thumb in the bar";
        const int thumb = step.shown.thumbBottom - step.shown.thumbTop + 1;
        EXPECT_GT(thumb, 40);
        EXPECT_LT(thumb, 120);
        EXPECT_NEAR(step.shown.thumbTop, scrolled * 200 / 450, 12);
    }
    EXPECT_EQ(steps[0].column, 0);
    EXPECT_LT(steps[1].column, 0) << "the wheel did not scroll";
    EXPECT_GT(steps[1].column, -200);
    // The bar's range is the column's extent, 0 to 450, with a page of 200: its last position is 251.
    EXPECT_EQ(steps[2].column, -251) << "the trough press did not scroll to the end";
}
