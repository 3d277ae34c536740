// What scripts reach of resources and API objects through the real player: the named instances of a window and a
// scene kept as their own package entries as members of their objects, as those of a window written in the project
// file; the null guard of sprite children without a parent; the static priming resource; generated-function lists
// that find their nodes again; and a starting window that names no window.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using namespace QENTest;

namespace {

std::string Plugins(const std::string& guiConfig, const std::string& more = "")
{
    return "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"GUI\"><Config><GUI.Config "
        + guiConfig + "/></Config></Plugins>" + more;
}

std::string StartFunction(const std::string& code)
{
    return "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API>";
}

// A window with the container Form holding the label One; its Opened event reads Form through this.
std::string MembersWindow(const std::string& name)
{
    return "<GUI.Window Name=\"" + name + "\" Caption=\"" + name + "\"><Size X=\"200\" Y=\"100\"/><Children>"
        + "<GUI.Container Name=\"Form\"><Children><GUI.Label Name=\"One\" Text=\"one of " + name
        + "\"/></Children></GUI.Container></Children><Event_Opened Code=\""
        + XmlAttribute(Say("'Opened " + name + " ' .. this.Form.Name .. ' ' .. Form.Name .. ' ' .. One.Text"))
        + "\"/></GUI.Window>";
}

} // namespace

// A window kept as its own entry and one written in the project file give scripts their named instances as members,
// from the start function and through `this` in their own events; so does a scene kept as its own entry.
TEST(ResourceMembers, NamedInstancesOfAWindowOrSceneKeptAsItsOwnEntryAreMembersOfItsObject)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    const std::string start = "Split:Show()\nRoot.Delay(Root.Time(0.2))\n"
        + Say("'Split ' .. Split.Form.Name .. ' ' .. Split.One.Text .. ' ' .. tostring(Split.Form == Split.Form)")
        + "\n" + Say("'Inline ' .. Inline.Form.Name .. ' ' .. Inline.One.Text") + "\n"
        + Say("'Level ' .. Level.Box.Name .. ' ' .. Level:_Size_Children()") + "\nRoot.Quit()";
    options.files["project.xml"]
        = "<Root Name=\"Members\"><Resources>"
          "<GUI.WindowResource Name=\"Split\" Type=\"GUI.Window\"><Formats><Root.RFPackageEntry/>"
          "</Formats></GUI.WindowResource>"
          "<GUI.WindowResource Name=\"Inline\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
          "</Formats><Object>"
        + MembersWindow("Inline")
        + "</Object></GUI.WindowResource>"
          "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFPackageEntry/></Formats>"
          "</Game.SceneResource></Resources>"
        + Plugins("StartingWindow=\"Inline\"", "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"/>")
        + StartFunction(start) + "</Root>";
    options.files["Split.xml"] = "<Data><Object>" + MembersWindow("Split") + "</Object></Data>";
    options.files["Level.xml"] = "<Data><Object><Game.Scene Name=\"Level\"><Children><Game.Object Name=\"Box\"/>"
                                 "</Children></Game.Scene></Object></Data>";
    options.packArguments = { "--split", "Split=Split.xml", "--split", "Level=Level.xml" };
    options.timeoutSeconds = 90;
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(result.log.find("is not a member"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    for (const char* line : { "App [Info] Opened Inline Form Form one of Inline",
             "App [Info] Opened Split Form Form one of Split", "App [Info] Split Form one of Split true",
             "App [Info] Inline Form one of Inline", "App [Info] Level Box 1" })
        EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
}

// Script-visible Root and Game objects, one row each: a sprite child without its parent stops at the null guard
// with a Lua error naming the missing parent's type, a pose without a tile too once it must mirror; the priming
// resource is read without an object; a generated-function list and a toolbar tool's reference types find the node
// of a collected entry again by its URI.
TEST(ResourceMembers, ScriptsReachTheNullGuardTheStaticPrimingResourceAndNodesFoundAgain)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiRunOptions();
    const std::string rows = R"(
local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local function try(label, f)
  local ok, e = pcall(f)
  say(label .. ' ' .. tostring(ok) .. ' ' .. tostring(e))
end
try('Frame', function() return Game.SpriteAnimationFrame().Index end)
try('Animation', function() return Game.SpriteAnimation().Index end)
try('Tile', function() return Game.SpriteTile().Index end)
try('Pose', function() return Game.SpritePose().Index end)
try('Sequence', function() return Game.SpriteSequence().Index end)
try('Track', function() return Game.SpriteSequenceTrack().Index end)
local pose = Game.SpritePose()
local sequence = Game.SpriteSequence()
sequence.Orientation = Root.Vector4(0, 0, 1, 0)
sequence:_Add_Tracks(Game.SpriteSequenceTrack())
pose:_Add_Sequences(sequence)
try('Closest', function() return pose:FindClosestSequence(Root.Vector4(0, 0, 0, 1)) end)
say('Priming ' .. tostring(Root.ObjectResource._Get_PrimingResource() == Root.null) .. ' '
  .. tostring(Root.ObjectResource.PrimingResource == Root.null))
local holder = Root.APINode()
local tool = Root.EditorToolbarTool()
do
  local temporary = Root.APINode()
  temporary.Name = 'Root.Timer'
  holder.GeneratedFunctions = { temporary }
  tool.ReferenceTypes = { temporary }
end
collectgarbage()
collectgarbage()
local timer = Root.APINode.FindURI('Root.Timer')
say('Found ' .. tostring(holder.GeneratedFunctions[1] == timer) .. ' ' .. tostring(tool.ReferenceTypes[1] == timer)
  .. ' ' .. holder.GeneratedFunctions[1]:GetURI())
Root.Quit()
)";
    options.files["project.xml"] = "<Root Name=\"Rows\"><Resources/>"
        + Plugins("", "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"/>") + StartFunction(rows) + "</Root>";
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    const struct {
        const char* row;
        const char* type;
    } guarded[] = {
        { "Frame", "Game.SpriteAnimation" },
        { "Animation", "Game.SpriteData" },
        { "Tile", "Game.SpriteData" },
        { "Pose", "Game.SpriteTile" },
        { "Sequence", "Game.SpritePose" },
        { "Track", "Game.SpriteSequence" },
        { "Closest", "Game.SpriteTile" },
    };
    // Each row's line: the Lua error with the script's place, then the guard's text.
    for (const auto& row : guarded) {
        SCOPED_TRACE(row.row);
        const size_t at = result.log.find(std::string("App [Info] ") + row.row + " false App.Start:");
        ASSERT_NE(at, std::string::npos) << result.log;
        const std::string line = result.log.substr(at, result.log.find('\n', at) - at);
        const std::string guard = std::string(": Unexpected null pointer of type: ") + row.type;
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), guard.size())), guard) << line;
    }
    EXPECT_NE(result.log.find("App [Info] Priming true true"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Found true true Root.Timer"), std::string::npos) << result.log;
}

// A starting window that names no window resource is an Error that names it; answered, the run goes on as one
// without a starting window: the start function runs, and with no window shown the run ends.
TEST(ResourceMembers, AStartingWindowThatNamesNoWindowIsAnErrorAndTheRunGoesOn)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiRunOptions();
    const std::filesystem::path answers
        = std::filesystem::path(QENTest::ProgramFolder()) / "resource-members-answers.txt";
    const std::filesystem::path record = std::filesystem::path(QENTest::ProgramFolder()) / "resource-members-boxes.txt";
    std::ofstream(answers) << "ok\n";
    std::filesystem::remove(record);
    options.environment["QEN_DIALOG_ANSWERS"] = answers.string();
    options.environment["QEN_DIALOG_RECORD"] = record.string();
    options.files["project.xml"]
        = "<Root Name=\"Misnamed\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
          "<Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" Caption=\"Main\"/></Object>"
          "</GUI.WindowResource></Resources>"
        + Plugins("StartingWindow=\"Mian\"") + StartFunction(Say("'Started'")) + "</Root>";
    const QenResult result = RunQen(options);
    const std::string error = "Starting window in \"Project Options\" is not valid: Mian (no GUI.WindowResource of the "
                              "project has that name; the run goes on without a starting window)";
    EXPECT_EQ(
        MissingInOrder(result.log, { "Engine [Error] " + error, "App [Info] Started", "Finishing application" }), "")
        << result.log;
    EXPECT_EQ(Count(result.log, "[Error]"), 1u) << result.log;
    // The Error makes the exit code 1, and its box showed it.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_NE(ReadFileBytes(record).find(error), std::string::npos) << ReadFileBytes(record);
    std::filesystem::remove(answers);
    std::filesystem::remove(record);
}
