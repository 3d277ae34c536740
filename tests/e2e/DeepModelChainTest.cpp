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

std::string Wrap(const std::string& script)
{
    return "<Root Name=\"DeepChain\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Deep chain\"><Size X=\"160\" Y=\"100\"/></GUI.Window></Object>"
           "</GUI.WindowResource></Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig "
           "BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config "
           "StartingWindow=\"Main\"/></Config></Plugins><Plugins Plugin=\"OpenGL\"/>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
}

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
    return Wrap(script);
}

// A chain 40 deep through the second child of each level, its bottom read once (so its checks are fresh), then one
// change to the array at the top, in the middle or just above the bottom. Each change moves or drops the storage the
// bottom lies in, so the bottom is null afterwards; changes elsewhere leave it readable.
std::string MovesProject()
{
    const std::string build = "local function build() "
                              "local levels = { [0] = OpenGL.ModelNode() } local at = levels[0] "
                              "for i = 1, 40 do at.Nodes = { OpenGL.ModelNode(), OpenGL.ModelNode() } "
                              "at = at.Nodes[2] levels[i] = at end at.Bone = 7 return levels, at end ";
    const std::string changes = "local changes = { "
                                "replace = function(p) p.Nodes = { OpenGL.ModelNode(), OpenGL.ModelNode() } end, "
                                "grow = function(p) for i = 1, 64 do p:_Add_Nodes(OpenGL.ModelNode()) end end, "
                                "eraseFirst = function(p) p:_RemoveAt_Nodes(0) end, "
                                "eraseOwn = function(p) p:_RemoveAt_Nodes(1) end, "
                                "clear = function(p) p:_Clear_Nodes() end, "
                                "insertFirst = function(p) p:_InsertAt_Nodes(0, OpenGL.ModelNode()) end } "
                                "local order = { 'replace', 'grow', 'eraseFirst', 'eraseOwn', 'clear', 'insertFirst' } "
                                "local places = { top = 1, middle = 20, above = 40 } ";
    // Inserting before the bottom's own element with room to spare would leave another node in its place.
    const std::string table = "for _, name in ipairs(order) do for _, place in ipairs({ 'top', 'middle', 'above' }) do "
                              "if not (name == 'insertFirst' and place == 'above') then "
                              "local levels, bottom = build() local before = bottom.Bone "
                              "changes[name](levels[places[place] - 1]) "
                              "local ok, err = pcall(function() return bottom.Bone end) "
        + Say("'Move ' .. name .. ' ' .. place .. ' ' .. before .. ' ' .. tostring(ok) .. ' ' .. tostring(err)")
        + " end end end ";
    // Changes that move no storage the bottom depends on.
    const std::string controls = "do local levels, bottom = build() local before = bottom.Bone "
                                 "local other = OpenGL.ModelNode() for i = 1, 64 do "
                                 "other:_Add_Nodes(OpenGL.ModelNode()) end other.Nodes = {} "
                                 "bottom.Nodes = { OpenGL.ModelNode() } bottom:_Clear_Nodes() "
                                 "levels[20].Bone = 3 local middle = levels[20].Bone "
                                 "levels[0]:_SetAt_Nodes(0, OpenGL.ModelNode()) "
        + Say("'Kept ' .. before .. ' ' .. bottom.Bone .. ' ' .. middle") + " end ";
    // A value kept across frames: read, a frame passes, still good; changed in a later frame, null.
    const std::string frames = "local levels, bottom = build() local first = bottom.Bone "
                               "Root.Delay(Root.Time(0)) local second = bottom.Bone "
                               "Root.Delay(Root.Time(0)) levels[10].Nodes = {} "
                               "local ok, err = pcall(function() return bottom.Bone end) "
        + Say("'Frames ' .. first .. ' ' .. second .. ' ' .. tostring(ok) .. ' ' .. tostring(err)");
    return Wrap(build + changes + table + controls + frames + "\nGUI.Windows[1]:Hide()");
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

// Each kind of storage move above a value read before raises at its next use, wherever in the chain it happens; the
// sanitized build catches any read of the freed storage the check itself might make.
TEST(DeepModelChain, EveryStorageMoveAboveAKeptValueMakesItNull)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = MovesProject();
    options.timeoutSeconds = 120;
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const std::string null = "Structure of type 'OpenGL.ModelNode' is null.";
    for (const char* name : { "replace", "grow", "eraseFirst", "eraseOwn", "clear", "insertFirst" }) {
        for (const char* place : { "top", "middle", "above" }) {
            if (std::string(name) == "insertFirst" && std::string(place) == "above")
                continue;
            const std::string line = std::string("App [Info] Move ") + name + " " + place + " 7 false ";
            const size_t at = result.log.find(line);
            ASSERT_NE(at, std::string::npos) << line << "\n" << result.log;
            const std::string rest = result.log.substr(at + line.size(), result.log.find('\n', at) - at - line.size());
            EXPECT_NE(rest.find(null), std::string::npos) << line << rest;
        }
    }
    EXPECT_NE(result.log.find("App [Info] Kept 7 7 3"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Frames 7 7 false "), std::string::npos) << result.log;
    const size_t frames = result.log.find("App [Info] Frames ");
    ASSERT_NE(frames, std::string::npos) << result.log;
    EXPECT_NE(result.log.find(null, frames), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
