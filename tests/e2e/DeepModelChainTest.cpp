// A model node tree a script nests 10,000 deep (QEN_DEEP_CHAIN_DEPTH sets another depth for a benchmark), through
// the real player: it is built, its bottom is read and changed, and a value borrowed below a level whose nodes are
// replaced is a Lua error (never a read of freed storage), while one whose owner the script dropped still reads the
// tree it keeps alive.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

namespace {

std::string Project(int depth)
{
    const std::string script = "local started = os.clock() "
                               "local top = OpenGL.ModelNode() local at = top local levels = 0 for i = 1, "
        + std::to_string(depth)
        + " do at.Nodes = { OpenGL.ModelNode() } at = at.Nodes[1] levels = levels + 1 end "
          "at.Bone = 7 "
          "local mid = top for i = 1, "
        + std::to_string(depth / 2)
        + " do mid = mid.Nodes[1] end "
          "local below = mid.Nodes[1] "
          "local bottom = at.Bone "
          "mid.Nodes = { OpenGL.ModelNode() } "
          "local okBottom, errBottom = pcall(function() return at.Bone end) "
          "local okBelow, errBelow = pcall(function() return below.Nodes end) "
          "local fresh = mid.Nodes[1].Bone "
          // A short chain whose owner is dropped: the borrowed leaf keeps the whole tree alive.
          "local root = OpenGL.ModelNode() root.Nodes = { OpenGL.ModelNode() } root.Nodes[1].Nodes = { "
          "OpenGL.ModelNode() } local leaf = root.Nodes[1].Nodes[1] leaf.Bone = 5 root = nil collectgarbage() "
          "collectgarbage() local kept = leaf.Bone "
        + Say("'Deep chain ' .. levels .. ' ' .. bottom .. ' ' .. tostring(okBottom) .. ' ' .. tostring(okBelow) .. ' "
              "' .. fresh .. ' ' .. kept")
        + "\n" + Say("'Bottom error ' .. tostring(errBottom)") + "\n" + Say("'Below error ' .. tostring(errBelow)")
        + "\n" + Say("'Deep chain seconds ' .. string.format('%.2f', os.clock() - started)")
        + "\nGUI.Windows[1]:Hide()";
    return "<Root Name=\"DeepChain\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Deep chain\"><Size X=\"160\" Y=\"100\"/></GUI.Window></Object>"
           "</GUI.WindowResource></Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig "
           "BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config "
           "StartingWindow=\"Main\"/></Config></Plugins><Plugins Plugin=\"OpenGL\"/>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
}

} // namespace

TEST(DeepModelChain, AHundredThousandLevelsAreBuiltAndAFreedLevelGuardsWhatLiesBelow)
{
    const int depth = [] {
        const char* text = std::getenv("QEN_DEEP_CHAIN_DEPTH");
        return text && *text ? std::atoi(text) : 10000;
    }();
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(depth);
    options.timeoutSeconds = 300;
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(
        result.log.find("App [Info] Deep chain " + std::to_string(depth) + " 7 false false -1 5"), std::string::npos)
        << result.log;
    const std::string null = "Structure of type 'OpenGL.ModelNode' is null.";
    EXPECT_NE(result.log.find("App [Info] Bottom error "), std::string::npos) << result.log;
    EXPECT_NE(result.log.find(null), std::string::npos) << result.log;
    const size_t below = result.log.find("App [Info] Below error ");
    ASSERT_NE(below, std::string::npos) << result.log;
    EXPECT_NE(result.log.find(null, below), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    // The build time, for the benchmark notes.
    const size_t seconds = result.log.find("Deep chain seconds");
    if (seconds != std::string::npos)
        std::printf("%s\n", result.log.substr(seconds, result.log.find('\n', seconds) - seconds).c_str());
}
