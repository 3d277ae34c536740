// Control trees a script builds through the real player: rows with chains of 10, 1,000 and 100,000 nested containers
// are walked, offered rings, put into a shown window, cloned, disabled, taken out, destroyed and dropped; the player
// refuses each ring with an Error, stops widgets at the toolkit's depth, and goes on to the next row.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace QENTest;

namespace {

// One row for each depth, then the end; a row logs what each walk found.
// Rows run line by line: loops are while loops.
const char* const kRows
    = R"LUA(local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local window = GUI.Windows[1]
local holder = window.Children[1]
-- Hidden, the window keeps its widgets, and the run ends once the script does, however it ends.
window:Hide()
local depths = { 10, 1000, 100000 }
local row = 1
while row <= #depths do
local depth = depths[row]
local root = GUI.Container()
root.Name = 'root'
local at = root
local i = 1
while i <= depth do
local link = GUI.Container()
link.Name = i == depth and 'leaf' or 'link'
at:_Add_Children(link)
at = link
i = i + 1
end
local leaf = at
local found = root:Find(GUI.Container, 'leaf')
say(depth .. ' alone: no window ' .. tostring(leaf.Window == Root.null) .. ', descendants ' .. #root:GetAllChildren())
say(depth .. ' found ' .. found.Name)
leaf:_Add_Children(root)
root.Parent = leaf
root:ChangeParent(leaf, 0)
leaf:_InsertAt_Children(0, leaf)
say(depth .. ' rings: leaf children ' .. leaf:_Size_Children() .. ', no root parent ' .. tostring(root.Parent == Root.null))
holder:_Add_Children(root)
local clone = root:_Clone()
root.Enabled = 0
say(depth .. ' shown: window ' .. leaf.Window.Name .. ', leaf enabled ' .. leaf.Enabled)
say(depth .. ' clone: descendants ' .. #clone:GetAllChildren())
holder:_RemoveAt_Children(0)
root:Destroy()
root = nil
at = nil
leaf = nil
found = nil
clone = nil
collectgarbage()
collectgarbage()
say('row ' .. depth .. ' done')
row = row + 1
end
say('rows done')
Root.Quit())LUA";

std::string Project()
{
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Trees\"><Size X=\"200\" "
                               "Y=\"120\"/><Children><GUI.Container Name=\"Holder\" ContainerStyle=\"Vertical\" "
                               "Alignment=\"ExpandH,ExpandV\"/></Children></GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Trees\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kRows) + "\"/></Children></API></Root>";
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace

TEST(GuiControlTrees, DeepChainsAreWalkedRingsRefusedAndTheNextRowRuns)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    // Every Error opens a box; OK lets the script go on.
    const std::filesystem::path answers
        = std::filesystem::temp_directory_path() / ("qen-trees-answers-" + std::to_string(::getpid()));
    {
        std::ofstream file(answers);
        for (int i = 0; i < 100; ++i)
            file << "ok\n";
    }
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.environment["QEN_DIALOG_ANSWERS"] = answers.string();
    options.timeoutSeconds = 300;
    const QenResult result = RunQen(options);
    std::filesystem::remove(answers);
    // The refused rings and the widgets that could not be made are Errors: the run ends with exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    const std::string ring = ": the control would contain itself.";
    const std::string deep = ": widgets nest at most 256 deep.";
    for (const int depth : { 10, 1000, 100000 }) {
        SCOPED_TRACE(depth);
        const std::string row = std::to_string(depth);
        const std::vector<std::string> lines = { "App [Info] " + row + " alone: no window true, descendants " + row,
            "App [Info] " + row + " found leaf", "Engine [Error] Cannot add 'root' as a child of 'leaf'" + ring,
            "Engine [Error] Cannot make 'leaf' the parent of 'root'" + ring,
            "Engine [Error] Cannot add 'root' as a child of 'leaf'" + ring,
            "Engine [Error] Cannot add 'leaf' as a child of 'leaf'" + ring,
            "App [Info] " + row + " rings: leaf children 0, no root parent true",
            "App [Info] " + row + " shown: window Main, leaf enabled 0",
            "App [Info] " + row + " clone: descendants " + row, "App [Info] row " + row + " done" };
        EXPECT_EQ(MissingInOrder(result.log, lines), "") << result.log;
    }
    // The two deep rows each stop making widgets once, below the holder at depth 1.
    EXPECT_EQ(CountOf(result.log, "Engine [Error] Cannot create 'link' inside 'link'" + deep), 2u) << result.log;
    EXPECT_NE(result.log.find("App [Info] rows done"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Engine [Info] Quitting application."), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Widget tree too deep."), std::string::npos) << result.err;
}
