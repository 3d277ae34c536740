// Views through the real player: a script layers a stored scene on a view through both lists and takes it off again;
// the scene's stored Opened and Closed handlers run once each, and the view's physics members only store.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

// Builds a one-window project whose Start script does all the work, runs it in the player and
// judges the run by its log alone. The scene's handlers and the script write to the same log, so
// the order of the lines shows when each handler ran relative to the script's steps. The test
// therefore depends on the exact texts composed here.
std::string LayeringProject()
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
          "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Views\"><Size X=\"200\" Y=\"100\"/>"
          "</GUI.Window></Object></GUI.WindowResource>";
    // For the scene below, this.Name gives "Menu", so the line logged is "opened Menu".
    const std::string opened
        = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'opened ' .. this.Name))";
    const std::string closed
        = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'closed ' .. this.Name))";
    const std::string menu = "<Root.ObjectResource Name=\"Menu\" Type=\"Game.Scene\"><Formats><Root.RFInternal/>"
                             "</Formats><Object><Game.Scene Name=\"Menu\"><Event_Opened Code=\""
        + XmlAttribute(opened) + "\"/><Event_Closed Code=\"" + XmlAttribute(closed)
        + "\"/></Game.Scene></Object></Root.ObjectResource>";
    // Menu enters both lists of one view, then leaves the upper one. The count logged next must be
    // 1, since the lower list still holds it. Removing index 0 there takes out the last entry, so
    // the final line reads "density 2.5 0".
    const std::string script = "local view = Game.View()\n"
                               "view.LayeredScenesAbove = {Menu}\n"
                               "view.LayeredScenesBelow = {Menu}\n"
                               "view.LayeredScenesAbove = {}\n"
                               "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'still ' .. "
                               "Menu:_Size_FocusedViews()))\n"
                               "view:_RemoveAt_LayeredScenesBelow(0)\n"
                               "view.PhysicsDensity = 2.5\n"
                               "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'density ' .. "
                               "view.PhysicsDensity .. ' ' .. Menu:_Size_FocusedViews()))\n"
                               "Root.Quit()";
    // The script sits inside a quoted attribute, where an XML parser would turn raw line breaks
    // into spaces, hence XmlAttribute.
    return "<Root Name=\"Views\"><Resources>" + window + menu
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          // Without a configuration the Game plug-in starts no game canvases: the script's view is the only one.
          "<Plugins Plugin=\"Game\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" "
          "Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
}

} // namespace

TEST(GameRender, ScriptLayeringRaisesTheStoredScenesOpenedAndClosedOnce)
{
    // The null test comes first because getenv returns null for an unset variable; an empty value
    // skips too.
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = LayeringProject();
    QenResult result = RunQen(options);
    // A result of -1 stops the test here, while any other nonzero code is recorded and the log is
    // still examined.
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    size_t from = 0;
    // Each search starts where the last line was found, so order counts: a Closed handler run when
    // the upper list was emptied would log before "still 1" and fail here.
    for (const char* line :
        { "App [Info] opened Menu", "App [Info] still 1", "App [Info] closed Menu", "App [Info] density 2.5 0" }) {
        const size_t found = result.log.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << result.log;
        from = found;
    }
    // The loop has already proved a first match, so opened is a real position and the search from
    // opened + 1 can find only a second one.
    const size_t opened = result.log.find("opened Menu");
    EXPECT_EQ(result.log.find("opened Menu", opened + 1), std::string::npos) << result.log;
    const size_t closed = result.log.find("closed Menu");
    EXPECT_EQ(result.log.find("closed Menu", closed + 1), std::string::npos) << result.log;
    // An error logged by the script or a handler fails the test even if the exit code is 0.
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
