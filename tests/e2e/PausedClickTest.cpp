// A button's Clicked handler that waits, through the real player under the test display: the event node's own script
// runs once for the click, after the handler has ended, never at its pauses; runs due around a DoEvents go on in the
// order of the frame ticks.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

namespace {

std::string Attribute(const std::string& code)
{
    return XmlAttribute(code);
}

// A window of one button, Press, whose Clicked handler notes its start, waits the delay and notes its end.
std::string ButtonWindow(const std::string& delay)
{
    const std::string clicked = "rawset(_G, 'Seen', (rawget(_G, 'Seen') or '') .. ' handler')\n"
                                "Root.Delay(Root.Time("
        + delay + "))\nrawset(_G, 'Seen', rawget(_G, 'Seen') .. ' handled')";
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Paused click\"><Size X=\"200\" Y=\"100\"/><Children>"
           "<GUI.Button Name=\"Press\" Text=\"Press\"><Size X=\"120\" Y=\"40\"/><Event_Clicked Code=\""
        + Attribute(clicked) + "\"/></GUI.Button></Children></GUI.Window></Object></GUI.WindowResource>";
}

} // namespace

TEST(PausedClick, AWaitingClickedHandlerChainsTheEventNodesScriptOnce)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    // The event node's own script counts its runs; the start script clicks twice, each click's handler waiting a
    // frame or many.
    const std::string start = "local node = Root.APINode.FindURI('GUI.Control.Clicked')\n"
                              "local script = Root.Script()\n"
                              "script.Code = \"rawset(_G, 'Seen', (rawget(_G, 'Seen') or '') .. ' chained')\"\n"
                              "node.Script = script\nlocal press = GUI.Windows[1].Children[1]\npress:Clicked()\n"
                              "Root.Delay(Root.Time(0.2))\nrawset(_G, 'Seen', rawget(_G, 'Seen') .. ' |')\n"
                              "press:Clicked()\nRoot.Delay(Root.Time(0.2))\n"
        + Say("'seen' .. rawget(_G, 'Seen')") + "\nGUI.Windows[1]:Hide()";
    for (const char* delay : { "0", "0.05" }) {
        SCOPED_TRACE(delay);
        QenRunOptions options = GuiRunOptions();
        options.files["project.xml"] = "<Root Name=\"PausedClick\"><Resources>" + ButtonWindow(delay)
            + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
              "</Config></Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config>"
              "</Plugins><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
            + Attribute(start) + "\"/></Children></API></Root>";
        QenResult result = RunQen(options);
        EXPECT_NE(
            result.log.find("App [Info] seen handler handled chained | handler handled chained\n"), std::string::npos)
            << result.log;
        EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    }
}

// Three runs of a Clicked handler wait 0.02 s, the first then pumps events, and each waits once more: the frame tick
// that DoEvents runs takes the runs still due in the frame (the second and the third), and each goes on again in the
// order it paused.
TEST(PausedClick, RunsDueAroundDoEventsGoOnInTheOrderOfTheFrameTicks)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    const std::string clicked
        = "local i = (rawget(_G, 'Runs') or 0) + 1\nrawset(_G, 'Runs', i)\n"
          "Root.Delay(Root.Time(0.02))\nrawset(_G, 'Seen', (rawget(_G, 'Seen') or '') .. ' w' .. i)\n"
          "if i == 1 then GUI.DoEvents() rawset(_G, 'Seen', rawget(_G, 'Seen') .. ' pumped') end\n"
          "Root.Delay(Root.Time(0))\nrawset(_G, 'Seen', rawget(_G, 'Seen') .. ' x' .. i)";
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Pumped clicks\"><Size X=\"200\" Y=\"100\"/><Children>"
          "<GUI.Button Name=\"Press\" Text=\"Press\"><Size X=\"120\" Y=\"40\"/><Event_Clicked Code=\""
        + Attribute(clicked) + "\"/></GUI.Button></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string start = "local press = GUI.Windows[1].Children[1]\npress:Clicked()\npress:Clicked()\n"
                              "press:Clicked()\nRoot.Delay(Root.Time(0.3))\n"
        + Say("'seen' .. rawget(_G, 'Seen')") + "\nGUI.Windows[1]:Hide()";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = "<Root Name=\"PumpedClicks\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
          "</Config></Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config>"
          "</Plugins><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + Attribute(start) + "\"/></Children></API></Root>";
    QenResult result = RunQen(options);
    EXPECT_NE(result.log.find("App [Info] seen w1 w2 w3 pumped x2 x3 x1\n"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}
