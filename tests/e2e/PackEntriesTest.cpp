// The pack command names each resource whose package entry is missing, with the option that adds it; packed with
// those options, the player reads the picture and the model a script adds to a sprite, and without them it misses
// exactly those entries.
#include "TempFolder.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace QENTest;

namespace {

const char* const kFixture = "tests/tools/data/missing-entries/";

QenRunOptions FixtureOptions()
{
    QenRunOptions options = GuiRunOptions();
    for (const char* name : { "project.xml", "badge.png", "box.obj" })
        options.files[name] = ReadFileBytes(SourcePath(std::string(kFixture) + name));
    return options;
}

// Every "--split URI=FILE" the packer's warnings offer, in their order, as the option's value.
std::vector<std::string> SuggestedSplits(const std::string& warnings)
{
    std::vector<std::string> splits;
    const std::string option = "--split ";
    for (size_t at = warnings.find(option); at != std::string::npos; at = warnings.find(option, at + 1)) {
        const size_t start = at + option.size();
        splits.push_back(warnings.substr(start, warnings.find_first_of(", \n", start) - start));
    }
    return splits;
}

} // namespace

TEST(PackEntries, TheSplitsThePackerNamesAreTheEntriesThePlayerReads)
{
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string warnings
        = RunCommand("( '" + std::string(PYTHON_EXECUTABLE) + "' '" + SourcePath("tools/qenpack.py") + "' '"
            + SourcePath(kFixture) + "' -o '" + temp.File("app.qen") + "' 2>&1 >/dev/null )");
    // The model is offered under its own name and under the sprite's; the script adds it to the sprite.
    const std::vector<std::string> splits = SuggestedSplits(warnings);
    ASSERT_EQ(splits, (std::vector<std::string> { "Badge=badge.png", "Box=box.obj", "HeroSprite:Hero:Box=box.obj" }))
        << warnings;

    // Without them the player misses those two entries; the box of each error is answered so that the run goes on.
    std::ofstream(temp.File("answers.txt")) << "ok\nok\nok\n";
    QenRunOptions bare = FixtureOptions();
    bare.environment["QEN_DIALOG_ANSWERS"] = temp.File("answers.txt");
    const QenResult missing = RunQen(bare);
    EXPECT_NE(missing.log.find("Could not find package entry: Badge\n"), std::string::npos) << missing.log;
    EXPECT_NE(missing.log.find("Could not find package entry: HeroSprite:Hero:Box\n"), std::string::npos)
        << missing.log;

    QenRunOptions options = FixtureOptions();
    options.packArguments = { "--split", splits[0], "--split", splits[2] };
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.log.find("Could not find package entry"), std::string::npos) << result.log;
    EXPECT_EQ(MissingInOrder(result.log, { "App [Info] Badge 6 x 3", "App [Info] Box meshes 1" }), "") << result.log;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
}
