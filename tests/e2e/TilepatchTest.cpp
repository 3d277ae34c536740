// Tile patches through the real player: a script binds a new patch to a packed sprite and logs the grid it took, the
// slots under positions, the tile bytes it stores and refuses, and that no game state exists without a game.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

const char* const kScript = R"(
local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local found = {}
local resources = Root.SystemInfo.Resources
for i = 1, #resources do local entry = resources[i] if entry then found[entry.Name] = entry end end
local patch = Game.Tilepatch()
patch.Sprite = found['Ground']
local m = patch.Midpoint
say(string.format('grid %d %d %d slots %d midpoint %g %g %g', patch.TileCountX, patch.TileCountY, patch.TileCountZ, #patch.Tiles, m.X, m.Y, m.Z))
patch:SetTileSpriteTile(5, 1)
patch:SetTileSpriteTile(6, 0)
local at = patch:GetTilePosition(5)
local cell = patch:GetTileCoordByVector(at, 0)
say(string.format('slot 5 at %g %g %g holds %d, found again at slot %d, cell %d %d %d', at.X, at.Y, at.Z, patch:GetTileSpriteTile(5), patch:GetSlotByVector(at), cell[1], cell[2], cell[3]))
local ok, message = pcall(function() patch.Tiles = { 1, 2, extra = 3 } end)
say('refused: ' .. tostring(message) .. ' slots ' .. #patch.Tiles)
patch.Tiles = { [3] = 2, [1] = 1, [2] = 0 }
say('bytes ' .. patch:_GetAt_Tiles(0) .. patch:_GetAt_Tiles(1) .. patch:_GetAt_Tiles(2) .. ' slots ' .. #patch.Tiles)
say('game state ' .. tostring(Game.State ~= null))
Root.Quit()
)";

const char* const kSprite = R"(<Game.SpriteData Name="Ground" TileCountX="4" TileCountY="3">
    <TileAxisX X="16"/>
    <TileAxisY Y="16"/>
    <TileAxisZ Z="16"/>
    <Tiles Name="grass"><Poses Name="idle"><Sequences><Tracks ImageIndex="0"/></Sequences></Poses></Tiles>
    <Tiles Name="rock"><Poses Name="idle"><Sequences><Tracks ImageIndex="1"/></Sequences></Poses></Tiles>
</Game.SpriteData>)";

std::string Project()
{
    return std::string(
               "<Root Name=\"Tiles\"><Resources>"
               "<Game.Sprite Name=\"Ground\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats><Object>")
        + kSprite
        + "</Object></Game.Sprite></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"Game\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kScript) + "\"/></Children></API></Root>";
}

} // namespace

TEST(Tilepatch, AScriptLaysOutTilesOfAPackedSprite)
{
    QenRunOptions options;
    options.files["project.xml"] = Project();
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    const std::vector<std::string> expected = {
        // The sprite's grid of 4 by 3 by 1 cells of 16, centred on two cells along X and one along Y.
        "App [Info] grid 4 3 1 slots 12 midpoint 32 16 0",
        "App [Info] slot 5 at -8 8 0 holds 1, found again at slot 5, cell 1 1 0",
        "App [Info] refused: ",
        "Array expected with the keys 1 to n; found the key extra. slots 12",
        "App [Info] bytes 102 slots 3",
        // The project configures no game, so the Game plug-in starts none: the state is the null handle.
        "App [Info] game state false",
    };
    EXPECT_EQ(MissingInOrder(result.log, expected), "") << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
