// Typed characters through the player under the test display: xdotool types a letter, a character outside the Basic
// Multilingual Plane and a letter with an accent into a text box; its CharacterTyped script logs the bytes of each
// Character it is given, and its KeyReleased script the text box's text once all three are in.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>

using namespace QENTest;

namespace {

// The bytes of a text in hexadecimal, one Lua expression.
std::string HexOf(const std::string& expression)
{
    return "(string.gsub(" + expression + ", '.', function(c) return string.format('%02X ', string.byte(c)) end))";
}

std::string Project()
{
    const std::string typed = Say("'Character ' .. " + HexOf("Character") + " .. 'of ' .. #Character");
    const std::string released = "if utf8.len(this.Text) == 3 and not rawget(_G, 'Done') then\n"
                                 "rawset(_G, 'Done', true)\n"
        + Say("'Text ' .. " + HexOf("this.Text")) + "\nRoot.Quit()\nend";
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Characters\"><Size X=\"240\" "
                               "Y=\"80\"/><Children><GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" "
                               "Alignment=\"ExpandH,ExpandV\"><Children><GUI.Textbox Name=\"Field\" "
                               "Alignment=\"ExpandH\"><Size X=\"220\" Y=\"30\"/><Event_CharacterTyped Code=\""
        + XmlAttribute(typed) + "\"/><Event_KeyReleased Code=\"" + XmlAttribute(released)
        + "\"/></GUI.Textbox></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Characters\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins></Root>";
}

std::vector<std::string> CharacterLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("[Info] Character ");
        if (at != std::string::npos)
            lines.push_back(line.substr(at + 7));
    }
    return lines;
}

} // namespace

TEST(GuiCharacters, ACharacterOutsideTheBasicPlaneArrivesAsOneEventCarryingIt)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.timeoutSeconds = 90;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Characters", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Characters appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    // A click puts the caret into the text box; the keys go to the window under the pointer.
    EXPECT_TRUE(ClickOn(id, origin.x + 40, origin.y + 15));
    Xdo("type --delay 100 'a\xF0\x9F\x98\x80\xC3\xA9'", 0);

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end\n" << log.Text();
    const QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    // U+1F600 is one event with its four UTF-8 bytes, never two halves of a surrogate pair.
    const std::vector<std::string> expected
        = { "Character 61 of 1", "Character F0 9F 98 80 of 4", "Character C3 A9 of 2" };
    EXPECT_EQ(CharacterLines(result.log), expected) << result.log;
    EXPECT_NE(result.log.find("App [Info] Text 61 F0 9F 98 80 C3 A9 "), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
