// The Game module registered by the real player: a project with the Game plug-in starts, its held nodes are marked
// and its hidden nodes are not; a package whose own Game description lacks a node stops at its record; the resource
// classes' URI look-ups answer a script for a URI that matches nothing.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

const char* const kRegistered = "1048576";

std::string Project(const std::string& code)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Game\"/>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

std::string SayFlags(const std::string& uri)
{
    return "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, '" + uri
        + " ' .. Root.APINode.FindURI('" + uri + "').GeneratedFlags))\n";
}

} // namespace

TEST(GameStartup, AProjectWithTheGamePluginRegistersTheWholeTree)
{
    QenRunOptions options;
    std::string code;
    for (const char* uri : { "Game.Input.KeyboardKey", "Game.GameState.Tick", "Game.Object._Copy", "Game._Get_State",
             "Game.Config._Clear_Canvases", "Game.Keybind._Branch_PlayerPresses" })
        code += SayFlags(uri);
    options.files["project.xml"] = Project(code + "Root.Quit()\n");
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.log.find("Initializing Game plugin."), std::string::npos) << result.log;
    for (const char* held : { "Game.Input.KeyboardKey", "Game.GameState.Tick", "Game.Object._Copy" })
        EXPECT_NE(result.log.find(std::string("App [Info] ") + held + " " + kRegistered), std::string::npos)
            << held << "\n"
            << result.log;
    // Hidden nodes carry only their kind: the getter, the array clear, the branch.
    for (const char* line :
        { "Game._Get_State 256", "Game.Config._Clear_Canvases 262144", "Game.Keybind._Branch_PlayerPresses 256" })
        EXPECT_NE(result.log.find(std::string("App [Info] ") + line), std::string::npos) << line << "\n" << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// A packaged Game description without nodes the registration binds: the Error names the description and the first
// such node, the start goes on and the Game plug-in starts.
TEST(GameStartup, AGameDescriptionWithoutAHiddenNodeIsAnErrorAndTheStartGoesOn)
{
    std::string description = ReadFileBytes(SourcePath("API/Game/Game.xml"));
    // Without its array flag the configured canvases have no array nodes: the first of them is missing.
    const std::string canvases = "<property Name=\"Canvases\" Flags=\"array\" Type=\"Game.ConfigCanvas\"/>";
    const size_t at = description.find(canvases);
    ASSERT_NE(at, std::string::npos);
    description.replace(at, canvases.size(), "<property Name=\"Canvases\" Type=\"Game.ConfigCanvas\"/>");
    QenRunOptions options;
    options.files["API/Game.xml"] = description;
    options.files["project.xml"] = Project("Root.Quit()\n");
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.log;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "Engine [Error] API/Game.xml does not describe Game.Config._GetAt_Canvases and 10 more nodes that "
                    "the player binds: left unbound.\n",
                      "Initializing Game plugin.", "Engine [Info] Quitting application.\n" }),
        "")
        << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// A look-up by URI alone that matches nothing has no type to make a placeholder of: the script gets a null handle
// and the run goes on, with the look-up's warning; given a type, the same look-up hands out a placeholder of it.
TEST(GameStartup, ResourceClassesFindNothingForAnUnknownURIWithoutAType)
{
    std::string code;
    for (const char* type : { "Game.Keybinds", "Game.Sprite", "Game.SceneResource" })
        code += "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, '" + std::string(type)
            + " ' .. tostring(" + type + ".FindURI('Nowhere/" + type + "') == Root.null)))\n";
    code += "local typed = Game.Keybinds.FindURI('Nowhere/Typed', null, Game.Keybinds)\n"
            "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'typed ' .. typed.Name .. ' ' .. "
            "typed.FolderPath .. ' ' .. tostring(Root.Structure.IsType(typed, Game.Keybinds))))\n"
            "Root.Quit()\n";
    QenRunOptions options;
    options.files["project.xml"] = Project(code);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    for (const char* type : { "Game.Keybinds", "Game.Sprite", "Game.SceneResource" }) {
        SCOPED_TRACE(type);
        EXPECT_EQ(MissingInOrder(result.log,
                      { std::string("Engine [Warning] Missing domain for unresolved resource: Nowhere/") + type,
                          std::string("App [Info] ") + type + " true" }),
            "")
            << result.log;
    }
    EXPECT_NE(result.log.find("App [Info] typed Typed Nowhere 1"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Engine [Info] Quitting application."), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Failed assertion"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
