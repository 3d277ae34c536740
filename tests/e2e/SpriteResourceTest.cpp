// Sprites through the real player: a packed project holds the hero sprite fixture and a packed image list of two
// PNG images; a script primes the sprite, hands it the image list, and logs closest sequences for four facings
// (two of them mirrored), the poses' durations and the hero tile's bounding box.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

using namespace QENTest;

namespace {

// The image list's packed file: two grey images.
std::string SheetFile()
{
    auto grey = [](int, int) { return 0x808080u; };
    return PackedImageList({ RgbPng(32, 16, grey), RgbPng(16, 16, grey) });
}

const char* const kScript = R"(
local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local found = {}
local resources = Root.SystemInfo.Resources
for i = 1, #resources do local entry = resources[i] if entry then found[entry.Name] = entry end end
local hero = found['Hero']
hero:PrimeObject()
local data = hero.Object
data.Images = found['Sheet']
local tile = data.Tiles[1]
local idle = tile.PrimaryPose
say('tiles ' .. #data.Tiles .. ' primary ' .. idle.Name .. ' flip ' .. tile.DirectionFlip)
local function closest(degrees) local half = math.rad(degrees) / 2 local result = idle:FindClosestSequence(Root.Vector4(0, 0, math.sin(half), math.cos(half))) say('closest ' .. degrees .. ' sequence ' .. result.Sequence.Index .. ' flips ' .. result.FlipX .. result.FlipY .. result.FlipZ) end
for _, degrees in ipairs({ 0, 90, 180, 270 }) do closest(degrees) end
local function duration(pose) say(string.format('duration %s %.2f %.2f', pose.Name, pose.SequenceDurationConcrete, pose.SequenceDurationDisplay)) end
for i = 1, #tile.Poses do duration(tile.Poses[i]) end
local box = tile.BoundingBox
say(string.format('box %.3f %.3f %.3f %.3f %.3f %.3f', box.X, box.Y, box.Z, box.Width, box.Height, box.Depth))
local again = tile.BoundingBox
say('cached ' .. tostring(again.Width == box.Width and again.X == box.X))
local ok, message = pcall(function() idle:FindClosestSequence() end)
say('without a facing: ' .. tostring(message))
Root.Quit()
)";

std::string Project()
{
    std::ostringstream fixture;
    fixture << ReadFileBytes(SourcePath("tests/API/Game/fixtures/HeroSprite.xml"));
    return "<Root Name=\"Sprites\"><Resources>"
           "<Root.ImageList Name=\"Sheet\"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>"
           "<Game.Sprite Name=\"Hero\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats><Object>"
        + fixture.str()
        + "</Object></Game.Sprite></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"Game\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kScript) + "\"/></Children></API></Root>";
}

} // namespace

TEST(SpriteResource, AScriptQueriesAPackedSprite)
{
    QenRunOptions options;
    options.files["project.xml"] = Project();
    options.files["sheet.bin"] = SheetFile();
    options.packArguments = { "--split", "Sheet=sheet.bin" };
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    const char* const expected[] = {
        "App [Info] tiles 2 primary idle flip 3",
        "App [Info] closest 0 sequence 0 flips 000",
        "App [Info] closest 90 sequence 1 flips 000",
        // Half a turn from both: the first sequence mirrored on X faces it exactly.
        "App [Info] closest 180 sequence 0 flips 100",
        "App [Info] closest 270 sequence 1 flips 010",
        "App [Info] duration idle 4.00 15.00",
        "App [Info] duration walk 2.00 6.00",
        "App [Info] box ",
        "App [Info] cached true",
        "Function 'Game::SpritePose::FindClosestSequence' expected 1 argument(s), but 0 was provided.",
    };
    size_t from = 0;
    for (const char* line : expected) {
        const size_t at = result.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.log;
        from = at;
    }
    // The box covers the tracks: a real size, not the invalid box of a missing atlas.
    const size_t box = result.log.find("App [Info] box ");
    std::istringstream values(result.log.substr(box + 15, result.log.find('\n', box) - box - 15));
    float x, y, z, width, height, depth;
    ASSERT_TRUE(values >> x >> y >> z >> width >> height >> depth) << result.log;
    EXPECT_GT(width, 0.0f);
    EXPECT_GT(height, 0.0f);
    EXPECT_GE(depth, 0.0f);
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
