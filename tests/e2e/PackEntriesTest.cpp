// The pack command names each resource whose package entry is missing, with the option that adds it; packed with
// exactly those options, the player reads the picture and the sprite's model, and without them it misses exactly
// those entries.
#include "TempFolder.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <sstream>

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

// The arguments the packer's warnings ask for, in their order: each "--split URI=FILE" after "add ".
std::vector<std::string> SuggestedArguments(const std::string& warnings)
{
    std::vector<std::string> arguments;
    std::istringstream lines(warnings);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("; add --split ");
        if (at == std::string::npos)
            continue;
        std::istringstream words(line.substr(at + 6));
        std::string option;
        std::string value;
        words >> option >> value;
        arguments.push_back(option);
        arguments.push_back(value);
    }
    return arguments;
}

} // namespace

TEST(PackEntries, TheSplitsThePackerNamesAreTheEntriesThePlayerReads)
{
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string warnings
        = RunCommand("( '" + std::string(PYTHON_EXECUTABLE) + "' '" + SourcePath("tools/qenpack.py") + "' '"
            + SourcePath(kFixture) + "' -o '" + temp.File("app.qen") + "' 2>&1 >/dev/null )");
    const std::vector<std::string> arguments = SuggestedArguments(warnings);
    ASSERT_EQ(arguments,
        (std::vector<std::string> { "--split", "Badge=badge.png", "--split", "HeroSprite:Hero:Box=box.obj" }))
        << warnings;

    // Without them the player misses those two entries, and only those.
    QenResult missing = RunQen(FixtureOptions());
    EXPECT_NE(missing.log.find("Could not find package entry: Badge\n"), std::string::npos) << missing.log;
    EXPECT_NE(missing.log.find("Could not find package entry: HeroSprite:Hero:Box\n"), std::string::npos)
        << missing.log;

    QenRunOptions options = FixtureOptions();
    options.packArguments = arguments;
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.log.find("Could not find package entry"), std::string::npos) << result.log;
    EXPECT_EQ(MissingInOrder(result.log, { "App [Info] Badge 6 x 3", "App [Info] Box meshes 1" }), "") << result.log;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
}
