// Labels of 5 MB through the real player under the test display: a one-line label and a wrapped one are given five
// million characters, the window shows them, and the scripts read the whole texts back. The picture of the window
// ("gui-long-labels.png", kept in the build tree) shows the beginning of both texts.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

using namespace QENTest;

namespace {

const char* const kStart = R"LUA(local column = GUI.Windows[1].Children[1]
local text = string.rep('word ', 1000000)
local line = GUI.Label()
line.Name = 'Line'
line.Text = text
column:_Add_Children(line)
local wrapped = GUI.Label()
wrapped.Name = 'Wrapped'
wrapped.Size = Root.Vector2(300, 0)
wrapped.Text = text
column:_Add_Children(wrapped)
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'labels ' .. #line.Text .. ' ' .. #wrapped.Text .. ' ' .. tostring(line.Text == text and wrapped.Text == text)))
rawset(_G, 'Frames', 0))LUA";

// The picture is taken once the window has shown a few frames; the test then says it is done by a file, and the
// run ends.
const char* const kTick = R"LUA(local frames = rawget(_G, 'Frames')
if frames then
rawset(_G, 'Frames', frames + 1)
if frames + 1 == 5 then
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'shown'))
end
local file = io.open(DONE, 'rb')
if file then
file:close()
Root.Quit()
end
end)LUA";

std::string Project(const std::string& doneFile)
{
    std::string tick = kTick;
    tick.replace(tick.find("DONE"), 4, LuaQuoted(doneFile));
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Long labels\"><Size X=\"320\" "
                               "Y=\"200\"/><Children><GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" "
                               "Alignment=\"ExpandH,ExpandV\"/></Children></GUI.Window></Object>"
                               "</GUI.WindowResource>";
    return "<Root Name=\"Labels\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kStart)
        + "\"/></Children><Children NodeType=\"function\" Name=\"CountFrames\" Flags=\"tick\" TickCallInterval=\"0\">"
          "<Script Code=\""
        + XmlAttribute(tick) + "\"/></Children></API></Root>";
}

} // namespace

TEST(GuiLongLabels, FiveMillionCharactersAreShownFromTheirBeginningAndKeptWhole)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    char pattern[] = "/tmp/qen-e2e-long-labels-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path folder(pattern);
    struct RemoveFolder {
        const std::filesystem::path& path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder { folder };
    const std::filesystem::path doneFile = folder / "done";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(doneFile.string());
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Long labels", 90);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Long labels appeared\n" << result.log << result.err;
    }
    ASSERT_TRUE(log.WaitFor("[Info] shown", 90)) << log.Text();
    const WindowBox box = WaitForSteadyGeometry(id, 20);
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/gui-long-labels.png";
    std::filesystem::remove(picture);
    RunCommand("import -window '" + id + "' '" + picture + "'");
    {
        std::ofstream(doneFile) << "done";
    }

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end\n" << log.Text();
    const QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] labels 5000000 5000000 true"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    // Both labels draw their first words: dark text pixels in the top line, and the wrapped label's lines below it
    // across the window's height.
    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    auto darkIn = [&](int top, int bottom) {
        int count = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, pixels.height); ++y) {
            for (int x = 0; x < std::min(pixels.width, box.width); ++x) {
                const unsigned char* p = pixels.At(x, y);
                count += p[0] < 100 && p[1] < 100 && p[2] < 100;
            }
        }
        return count;
    };
    EXPECT_GT(darkIn(0, 20), 50) << "no text on the first line of " << picture;
    EXPECT_GT(darkIn(40, 60), 50) << "no wrapped lines in " << picture;
    EXPECT_GT(darkIn(pixels.height - 30, pixels.height), 50) << "the wrapped lines stop early in " << picture;
}
