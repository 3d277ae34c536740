// The pack command names each resource whose package entry is missing, with the option that adds it; packed with
// those options, the player reads the picture and the model a script adds to a sprite, and without them it misses
// exactly those entries. A model the project file writes inside a sprite's object reads its entry the same way.
#include "TempFolder.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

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

namespace {

const char* const kModelInSprite
    = R"(<Models Name="Box" AuxPaths0="box.obj"><Formats><Root.RFPackageEntry/></Formats></Models>)";

// A sprite whose object holds a model, kept in the project file or in the sprite's own package entry; the script
// reads the model's meshes.
std::string NestedModelProject(bool spriteInPackage)
{
    const std::string sprite = spriteInPackage
        ? R"(<Formats><Root.RFPackageEntry/></Formats>)"
        : std::string(R"(<Formats><Root.RFInternal/></Formats><Object><Game.SpriteData Name="Hero">)") + kModelInSprite
            + "</Game.SpriteData></Object>";
    return R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Root Name="Nested">
    <Resources>
        <Game.Sprite Name="HeroSprite" Type="Game.SpriteData">)xml"
        + sprite + R"xml(</Game.Sprite>
    </Resources>
    <Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>
    <Plugins Plugin="GUI"/>
    <Plugins Plugin="OpenGL"/>
    <Plugins Plugin="Game"/>
    <API NodeType="namespace">
        <Children NodeType="function" Name="Start">
            <Script Code="local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local ok, failure = pcall(function()
  local resources = Root.SystemInfo.Resources
  local sprite
  for i = 1, #resources do if resources[i] and resources[i].Name == 'HeroSprite' then sprite = resources[i] end end
  sprite:PrimeObject()
  local box = sprite.Object.Models[1]
  say('Box uri ' .. box:GetURI())
  say('Box meshes ' .. #box.RFModel.Meshes)
end)
if not ok then say('Box failed: ' .. tostring(failure)) end
say('Script went on')
Root.Quit()"/>
        </Children>
    </API>
</Root>
)xml";
}

struct NestedModelRow {
    const char* name;
    bool spriteInPackage;
    std::vector<std::string> splits; // the "--split" values packed
    std::vector<std::string> lines; // in this order
    const char* absent; // a text the log must not hold
};

} // namespace

TEST(PackEntries, AModelWrittenInsideASpriteReadsTheEntryThePackerNames)
{
    const std::string box = ReadFileBytes(SourcePath(std::string(kFixture) + "box.obj"));
    const std::vector<NestedModelRow> rows = {
        { "in the project file", false, { "HeroSprite:Hero:Box=box.obj" },
            { "App [Info] Box uri HeroSprite:Hero:Box", "App [Info] Box meshes 1", "Script went on" },
            "Could not find package entry" },
        { "in the project file, entry missing", false, {},
            { "Could not find package entry: HeroSprite:Hero:Box\n", "Script went on" }, "Failed assertion" },
        // The model then borrows the package of the sprite it is read from.
        { "in the sprite's own entry", true, { "HeroSprite=hero.xml", "HeroSprite:Hero:Box=box.obj" },
            { "App [Info] Box uri HeroSprite:Hero:Box", "App [Info] Box meshes 1", "Script went on" },
            "Could not find package entry" },
    };
    for (const NestedModelRow& row : rows) {
        SCOPED_TRACE(row.name);
        QenRunOptions options = GuiRunOptions();
        options.files["project.xml"] = NestedModelProject(row.spriteInPackage);
        options.files["box.obj"] = box;
        if (row.spriteInPackage)
            options.files["hero.xml"] = std::string("<Root><Object><Game.SpriteData Name=\"Hero\">") + kModelInSprite
                + "</Game.SpriteData></Object></Root>";
        TempFolder temp;
        ASSERT_FALSE(temp.Path().empty());
        if (!row.spriteInPackage) {
            // The packer names the entry the model reads from: the sprite, its object and the model.
            for (const auto& [name, bytes] : options.files)
                std::ofstream(temp.File(name)) << bytes;
            const std::string warnings
                = RunCommand("( '" + std::string(PYTHON_EXECUTABLE) + "' '" + SourcePath("tools/qenpack.py") + "' '"
                    + temp.Path() + "' -o '" + temp.File("app.qen") + "' 2>&1 >/dev/null )");
            ASSERT_EQ(SuggestedSplits(warnings), (std::vector<std::string> { "HeroSprite:Hero:Box=box.obj" }))
                << warnings;
        }
        for (const std::string& split : row.splits)
            options.packArguments.insert(options.packArguments.end(), { "--split", split });

        std::ofstream(temp.File("answers.txt")) << "ok\nok\nok\n";
        options.environment["QEN_DIALOG_ANSWERS"] = temp.File("answers.txt");
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(MissingInOrder(result.log, row.lines), "") << result.log;
        EXPECT_EQ(result.log.find(row.absent), std::string::npos) << result.log;
        if (!row.splits.empty())
            EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    }
}

// The guide's loop through the player: pack into the project folder, run the player there (it writes its log under
// Logs/), pack again. The second package is the first byte for byte: the log, the earlier package, a FIFO and a link
// out of the folder lie in the folder, and the packer reads none of them, nor waits on the FIFO.
TEST(PackEntries, PackingIntoTheFolderAfterARunThereGivesTheSamePackage)
{
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string folder = temp.File("hello");
    std::filesystem::create_directories(folder + "/Texts");
    std::filesystem::create_directories(folder + "/API");
    for (const char* name : { "project.xml", "Texts/greeting.txt", "API/plugins.xml" })
        std::ofstream(folder + "/" + name, std::ios::binary)
            << ReadFileBytes(SourcePath(std::string("examples/hello/") + name));
    std::ofstream(temp.File("outside.txt")) << "not the project's";
    ASSERT_EQ(mkfifo((folder + "/stray.fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(temp.File("outside.txt"), folder + "/link.txt");
    const std::string pack = "timeout 60 '" + std::string(PYTHON_EXECUTABLE) + "' '" + SourcePath("tools/qenpack.py")
        + "' '" + folder + "' -o '" + folder + "/app.qen' --split Texts/Greeting=Texts/greeting.txt";
    ASSERT_EQ(RunCommand(pack + " 2>&1; echo status $?"), "status 0\n");
    const std::string first = ReadFileBytes(folder + "/app.qen");
    ASSERT_FALSE(first.empty());

    std::ofstream(temp.File("answers.txt")) << "";
    const std::string run = "cd '" + folder + "' && HOME='" + temp.Path() + "' QEN_DIALOG_ANSWERS='"
        + temp.File("answers.txt") + "' timeout 60 '" + QenBinary() + "' >/dev/null 2>&1; echo status $?";
    ASSERT_EQ(RunCommand(run), "status 0\n");
    ASSERT_TRUE(std::filesystem::is_directory(folder + "/Logs"));
    EXPECT_NE(RunCommand("cat '" + folder + "'/Logs/*.log").find("App [Info] Hello from the project script."),
        std::string::npos);

    ASSERT_EQ(RunCommand(pack + " 2>&1; echo status $?"), "status 0\n");
    EXPECT_TRUE(ReadFileBytes(folder + "/app.qen") == first) << "the second package differs from the first";
    // Asked, the packer names what it left out, the FIFO and the link among them.
    const std::string unused = RunCommand("{ " + pack + " --list-unused 2>&1; }");
    for (const char* left : { "Logs/App.", "app.qen", "link.txt", "stray.fifo" })
        EXPECT_NE(unused.find(std::string("qenpack: warning: not packed: ") + left), std::string::npos) << unused;
}
