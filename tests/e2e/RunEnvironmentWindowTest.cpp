// The first touch through App of a window resource whose window is not open yet makes the window, under the test
// display.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace QENTest;

namespace {

// Name and caption go into the attributes unescaped, so they must not contain quotes, ampersands
// or angle brackets.
std::string Window(const std::string& name, const std::string& caption)
{
    return "<GUI.WindowResource Name=\"" + name + "\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
        + "<GUI.Window Name=\"" + name + "\" Caption=\"" + caption
        + "\"><Size X=\"200\" Y=\"100\"/></GUI.Window></Object></GUI.WindowResource>";
}

} // namespace

TEST(RunEnvironmentWindow, TheFirstReadThroughAppOfAWindowNotOpenYetMakesIt)
{
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset, and either one skips the test instead of failing it.
    if (!display || !*display)
        GTEST_SKIP() << "needs the test display";
    // The first read sits in pcall, so an error there would be logged as false with its message;
    // the second read, outside it, must give the same caption.
    const std::string start = "local ok, caption = pcall(function() return App.Other.Caption end)\n"
        + Say("'first ' .. tostring(ok) .. ' ' .. tostring(caption) .. ' then ' .. App.Other.Caption")
        + "\nRoot.Quit()";
    QenRunOptions options = GuiRunOptions();
    // Only Main is the starting window, so the script's read is the first touch of Other. Its
    // caption, Second, differs from its name, so the logged line cannot match by showing the name.
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins><Resources>"
        + Window("Main", "Main") + Window("Other", "Second")
        + "</Resources><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(Count(result.log, "App [Info] first true Second then Second"), 1u) << result.log;
    // A warning or error fails the test even when both captions are right.
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
