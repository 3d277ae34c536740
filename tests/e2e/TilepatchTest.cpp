// Tile patches through the real player: a script binds a new patch to a packed sprite and logs the grid it took, the
// slots under positions, the tile bytes it stores and refuses, and that no game state exists without a game.
#include "e2e/GameRows.h"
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

std::string Project(const std::string& script = kScript, const std::string& resources = "")
{
    return std::string(
               "<Root Name=\"Tiles\"><Resources>"
               "<Game.Sprite Name=\"Ground\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats><Object>")
        + kSprite + "</Object></Game.Sprite>" + resources
        + "</Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"Game\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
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

// Sprite data counts are checked: one out of range, or a grid past 4096 tiles, is refused with its message and the
// old counts stay, whether a script or a stored sprite gives it; a patch takes the counts its sprite kept. A grid
// larger than its slot array is reported once for that array, not once a slot and a draw. A sprite whose object is
// no sprite data leaves the patch unbound with an error, and the next row runs.
TEST(Tilepatch, OddCountsAndSpritesAreReportedOnceAndTheRunGoesOn)
{
    const std::string odd = "<Game.Sprite Name=\"Odd\" Type=\"Game.Object\"><Formats><Root.RFInternal/></Formats>"
                            "<Object><Game.Object Name=\"Plain\"/></Object></Game.Sprite>"
                            "<Game.Sprite Name=\"Wide\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/>"
                            "</Formats><Object><Game.SpriteData Name=\"Wide\" TileCountX=\"100000\"/></Object>"
                            "</Game.Sprite>";
    const std::string range = "Engine [Error] Tile counts must be between 1 and 64.";
    const std::vector<Row> rows = {
        { "out of range",
            "local d = Game.SpriteData() d.TileCountX = 100 d.TileCountZ = 0 "
            "return d.TileCountX .. ' ' .. d.TileCountY .. ' ' .. d.TileCountZ",
            "8 8 1", { range, range } },
        { "large",
            "local d = Game.SpriteData() d.TileCountX = 64 d.TileCountY = 64 d.TileCountZ = 2 "
            "return d.TileCountX .. ' ' .. d.TileCountY .. ' ' .. d.TileCountZ",
            "64 64 1",
            { "Engine [Warning] Large tile count X/Y/Z can cause performance issues: 4096 {64,64,1}",
                "Engine [Error] Maximum tile count (X*Y*Z) can not exceed 4096: 8192 {64,64,2}" } },
        { "stored count", "return found['Wide'].Object.TileCountX", "8", {} },
        { "bounded by the patch",
            "local p = Game.Tilepatch() p.Sprite = found['Wide'] "
            "return p.TileCountX .. ' ' .. p.TileCountY .. ' ' .. p.TileCountZ .. ' ' .. #p.Tiles",
            "8 8 1 64", {} },
        { "short array",
            "local p = Game.Tilepatch() p.TileCountX = 255 p.TileCountY = 255 p.TileCountZ = 255 "
            "p.Tiles = { 1 } p.RenderSplit = 1 local s = Game.Scene() "
            "for i = 1, 3 do p:DrawProcess(s) end p.Tiles = { 1, 1 } "
            "for i = 1, 3 do p:DrawProcess(s) end return 'drawn'",
            "drawn", { "Engine [Warning] Invalid tile index.", "Engine [Warning] Invalid tile index." } },
        { "not sprite data",
            "local p = Game.Tilepatch() p.Sprite = found['Odd'] return p.TileCountX .. ' ' .. #p.Tiles", "0 0",
            { "Engine [Error] Unexpected null pointer of type: Game.SpriteData" } },
        { "next", "return 'runs'", "runs", {} },
    };
    QenRunOptions options;
    // The wide sprite is read, and its count reported, before the rows.
    options.files["project.xml"] = Project(RowsScript(rows, "found['Wide']:PrimeObject()\n"), odd);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 1) << "the rows log errors\n" << result.log;
    ExpectRows(result.log, rows);
    // The stored count was refused when the sprite was read, before the rows.
    const size_t firstRow = result.log.find("App [Info] row out of range begins");
    ASSERT_NE(firstRow, std::string::npos) << result.log;
    EXPECT_LT(result.log.find(range), firstRow) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
