// A QR code box stored in a window resource, through the real player under the test display: the box is read with
// its text and size, and zbarimg reads its text back from a picture of the window ("qrcode-box-e2e.png", kept in the
// build tree). The project ends its run once the test has read the code.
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

const char* const kText = "https://example.org/stored-box";

std::string BoxWindow()
{
    return "<Root><Object><GUI.Window Name=\"Main\" Caption=\"QR Box\"><Size X=\"260\" Y=\"260\"/><Children>"
           "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\"><Children>"
           "<QRCode.QRCodeBox Name=\"Code\" Data=\""
        + XmlAttribute(kText)
        + "\"><Size X=\"210\" Y=\"210\"/></QRCode.QRCodeBox>"
          "</Children></GUI.Container></Children></GUI.Window></Object></Root>";
}

// The done question asks each frame whether the test has left its file, and then hides the window, which ends the
// run (the App plug-in comes before the GUI one, whose question holds the run while a window shows); the start logs
// the image the box holds.
std::string BoxProject(const std::string& doneFile)
{
    const std::string start = "local box = GUI.Windows[1].Children[1].Children[1]\n"
        + Say("'Box: ' .. box.Data .. ' ' .. box.Image.Width .. 'x' .. box.Image.Height");
    const std::string done = "local file = io.open(" + LuaQuoted(doneFile)
        + ", 'rb') if file then file:close() GUI.Windows[1]:Hide() return true end return false";
    return "<Root Name=\"Boxed\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFPackageEntry/></Formats>"
           "</GUI.WindowResource></Resources>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"App\"/>"
           "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
           "<Plugins Plugin=\"QRCode\"/>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start)
        + "\"/></Children><Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute(done) + "\"/></Children></API></Root>";
}

} // namespace

TEST(QRCodeBox, AStoredBoxShowsTheCodeOfItsText)
{
    if (!HaveDisplayTools() || RunCommand("command -v zbarimg").empty())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo, ImageMagick and zbarimg";
    char pattern[] = "/tmp/qen-e2e-qrbox-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path folder(pattern);
    const std::string doneFile = (folder / "done").string();
    QenRunOptions options = GuiRunOptions();
    options.timeoutSeconds = 90;
    options.files["project.xml"] = BoxProject(doneFile);
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"GUI\"/><Plugin Name=\"QRCode\"/>"
                                       "<Plugin Name=\"App\" ProjectName=\"Boxed\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    options.files["main.xml"] = BoxWindow();
    options.packArguments = { "--split", "Main=main.xml" };
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("QR Box", 60);
    std::string decoded;
    const std::string shot = std::string(QENTest::ProgramFolder()) + "/qrcode-box-e2e.png";
    // The window's picture is taken until its code reads, or the run ends.
    while (
        !id.empty() && decoded != kText && run.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
        std::filesystem::remove(shot);
        RunCommand("import -window " + id + " '" + shot + "'");
        decoded = RunCommand("zbarimg --raw -q '" + shot + "'");
        while (!decoded.empty() && decoded.back() == '\n')
            decoded.pop_back();
    }
    std::ofstream(doneFile) << "done\n";
    EXPECT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    std::filesystem::remove_all(folder);
    ASSERT_FALSE(id.empty()) << "no window titled QR Box appeared\n" << result.log << result.err;
    EXPECT_EQ(decoded, kText) << shot;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    // Encoded once its size was read, at that size.
    EXPECT_NE(result.log.find(std::string("App [Info] Box: ") + kText + " 210x210\n"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
