// Start-up and shutdown of the real player: package, log file, plug-in list, descriptions and exit code.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

using namespace QENTest;

namespace {

const char* const kProject = "<?xml version=\"1.0\"?>\n<Root Name=\"Test\"/>\n";
const char* const kPackageMissing
    = "Engine [Fatal] Could not read app.qen package file. Please make sure to extract all files if this was "
      "downloaded.";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Log file lines begin with the entry's time stamp and a blank.
std::string WithoutTimestamp(const std::string& line)
{
    static const std::regex stamp("^\\d{4}-\\d\\d-\\d\\d\\.\\d\\d-\\d\\d-\\d\\d ");
    std::smatch match;
    return std::regex_search(line, match, stamp) ? match.suffix().str() : "<no time stamp> " + line;
}

} // namespace

TEST(Startup, WithoutPackageStopsWithExitCodeOne)
{
    QenRunOptions options;
    options.makePackage = false;
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(kPackageMissing), std::string::npos) << result.err;
    EXPECT_TRUE(result.logFiles.empty());
}

TEST(Startup, WritesOneLogFileFromStartLineToExitCode)
{
    QenRunOptions options;
    options.files["project.xml"] = kProject;
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(result.logFiles.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(result.logFiles[0], std::regex("App\\.\\d{4}-\\d\\d-\\d\\d\\.\\d\\d-\\d\\d-\\d\\d\\.log")))
        << result.logFiles[0];
    std::vector<std::string> lines = Lines(result.log);
    ASSERT_GE(lines.size(), 2u) << result.log;
    EXPECT_EQ(WithoutTimestamp(lines.front()), "Engine [Info] ~~ Starting app powered by QEN. ~~");
    EXPECT_EQ(WithoutTimestamp(lines.back()), "Engine [Info] Finishing application with exit code: 0x0");
    EXPECT_EQ(WithoutTimestamp(lines[1]).rfind("Engine [Verbose] OS: Linux ", 0), 0u) << lines[1];
}

TEST(Startup, LogsItsStepsInOrder)
{
    QenRunOptions options;
    options.files["project.xml"] = kProject;
    QenResult result = RunQen(options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {
        "Engine [Verbose] Loading plugins.",
        "Engine [Verbose] Building API.",
        "Engine [Verbose] Registering classes.",
        "Engine [Verbose] Initializing root plugin.",
        "Engine [Verbose] Running boot self-tests.",
        "Engine [Verbose] Processing resource formats.",
        "Engine [Verbose] Serializing project info and resources.",
        "Engine [Verbose] Spawning API.",
        "Engine [Verbose] Initializing plugins.",
        "Engine [Verbose] Displaying user interface.",
        "Engine [Info] Quitting application.",
        "Engine [Verbose] Terminating API.",
    };
    std::vector<std::string> lines;
    for (const std::string& line : Lines(result.log))
        lines.push_back(WithoutTimestamp(line));
    size_t at = 0;
    for (const std::string& step : expected) {
        SCOPED_TRACE(step);
        auto found = std::find(lines.begin() + static_cast<long>(at), lines.end(), step);
        ASSERT_NE(found, lines.end()) << result.log;
        at = static_cast<size_t>(found - lines.begin()) + 1;
    }
}

TEST(Startup, ProjectTextSwitchesTheLogFileOff)
{
    struct Case {
        const char* name;
        const char* project;
        bool logFile;
    };
    const Case cases[] = {
        { "attribute", "<Root AllowLogging=\"false\"/>", false },
        { "inside a comment", "<Root><!-- AllowLogging=\"false\" --></Root>", false },
        { "single quotes", "<Root AllowLogging='false'/>", true },
        { "blanks around the equals sign", "<Root AllowLogging = \"false\"/>", true },
        { "other case", "<Root allowlogging=\"false\"/>", true },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QenRunOptions options;
        options.files["project.xml"] = item.project;
        QenResult result = RunQen(options);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.logFiles.size(), item.logFile ? 1u : 0u);
    }
}

TEST(Startup, OneWarningMakesTheExitCodeOne)
{
    QenRunOptions options;
    options.files["project.xml"] = kProject;
    // Without its Adler-32 check value the table still inflates completely, and zlib's complaint about
    // the missing end is a warning.
    options.editPackage = [](std::string& package) { package.resize(package.size() - 4); };
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // The package is read before the log file opens: the warning reaches the error stream only, and
    // still counts.
    EXPECT_NE(result.err.find("Engine [Warning] Zlib: inflate() failed.\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.log.find("[Warning]"), std::string::npos) << result.log;
    std::vector<std::string> lines = Lines(result.log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(WithoutTimestamp(lines.back()), "Engine [Info] Finishing application with exit code: 0x1");
}

TEST(Startup, AcceptsTheLogOptionInEveryForm)
{
    for (const char* argument : { "-log", "--log", "--log=yes", "plain" }) {
        SCOPED_TRACE(argument);
        QenRunOptions options;
        options.files["project.xml"] = kProject;
        options.qenArguments = { argument };
        QenResult result = RunQen(options);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

namespace {

// A package whose plug-in list is not well-formed XML: a fatal stop at start-up.
QenResult RunWithBrokenPluginList()
{
    QenRunOptions options;
    options.files["project.xml"] = kProject;
    options.editPackage = [](std::string& package) {
        package = PlainPackage(
            { { "project.xml", kProject }, { "API/plugins.xml", "<Root><Plugin Name=\"Root\"></Root>" } });
    };
    return RunQen(options);
}

} // namespace

TEST(Startup, BrokenPluginListIsAFatalStop)
{
    QenResult result = RunWithBrokenPluginList();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Engine [Fatal] plugins.xml - XML_ERROR_MISMATCHED_ELEMENT"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.log.find("Finishing application"), std::string::npos);
}

TEST(Startup, MissingPluginListIsAFatalStop)
{
    QenRunOptions options;
    options.files["project.xml"] = kProject;
    options.editPackage = [](std::string& package) { package = PlainPackage({ { "project.xml", kProject } }); };
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(
        result.err.find("Engine [Fatal] Could not find plain package entry: API/plugins.xml\n"), std::string::npos)
        << result.err;
}

TEST(Startup, BrokenDescriptionIsAFatalStopNamingThePlugin)
{
    QenRunOptions options;
    options.files["project.xml"] = kProject;
    options.files["API/Game.xml"] = "<Game/>";
    options.editPackage
        = [](std::string& package) { package = WithPlainEntry(package, "API/Game.xml", "<Game><Class></Game>"); };
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Engine [Fatal] Game.xml - XML_ERROR_MISMATCHED_ELEMENT"), std::string::npos)
        << result.err;
}

namespace {

// A project of the Root plug-in alone whose start logs "started" and quits; the package's Root description is the one
// the function makes of the repository's.
QenResult RunWithRootDescription(const std::function<std::string(const std::string&)>& damage)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\"local timer = Root.Timer() timer:Reset() Root.Log.Add(Root.LogEntry(Root.LogProcess.App, "
          "Root.LogLevel.Info, 'started')) Root.Quit()\"/></Children></API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Damage\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    const std::string description = damage(ReadFileBytes(SourcePath("API/Root/Root.xml")));
    // The package tool refuses a description that is not well-formed: the bytes go in after it.
    options.editPackage = [&](std::string& package) { package = WithPlainEntry(package, "API/Root.xml", description); };
    return RunQen(options);
}

std::string Replaced(std::string text, const std::string& part, const std::string& by)
{
    const size_t at = text.find(part);
    if (at == std::string::npos)
        throw std::runtime_error("not in the description: " + part);
    return text.replace(at, part.size(), by);
}

} // namespace

// A packaged description that lacks nodes the player's glue binds is bad input: an Error names the description and the
// first missing node, the rest is bound, and the project runs to its end.
TEST(Startup, ADescriptionThatDoesNotMatchTheGlueIsAnErrorAndTheStartGoesOn)
{
    const struct {
        const char* name;
        std::string part;
        std::string by;
        std::vector<std::string> errors;
    } cases[] = {
        { "a member renamed", "<property Name=\"ProjectName\"", "<property Name=\"ProjectNamd\"",
            { "Engine [Error] API/Root.xml does not describe Root.Plugin.ProjectName and 3 more nodes that the player "
              "binds: left unbound.\n" } },
        { "a class renamed", "<class Name=\"MapStringString\"", "<class Name=\"MapStringStrinf\"",
            { "Engine [Error] Could not register type.\n",
                "Engine [Error] API/Root.xml does not describe Root.MapStringString that the player binds: left "
                "unbound.\n",
                "Engine [Error] API/Root.xml does not describe Root.MapStringString." } },
        { "an array flag lost", "<property Name=\"Cursors\" Flags=\"array,static\"",
            "<property Name=\"Cursors\" Flags=\"static\"",
            { "Engine [Error] API/Root.xml does not describe Root._GetAt_Cursors and 10 more nodes that the player "
              "binds: left unbound.\n" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QenResult result
            = RunWithRootDescription([&](const std::string& text) { return Replaced(text, c.part, c.by); });
        std::vector<std::string> lines = c.errors;
        lines.insert(lines.end(),
            { "App [Info] started\n", "Engine [Info] Quitting application.\n",
                "Engine [Info] Finishing application with exit code: 0x1\n" });
        EXPECT_EQ(MissingInOrder(result.log, lines), "") << result.log;
        EXPECT_EQ(Count(result.log, "[Error]"), c.errors.size()) << result.log;
        EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
        EXPECT_EQ(result.exitCode, 1) << result.err;
    }
}

// Single-bit flips of the packaged Root description, as a damaged download makes them: each run either stops at the
// description that does not parse, naming it, or reports what it lacks and runs the project; none ends otherwise.
TEST(Startup, BitFlipsInTheRootDescriptionNeverEndThePlayerUnreported)
{
    const std::string original = ReadFileBytes(SourcePath("API/Root/Root.xml"));
    ASSERT_FALSE(original.empty());
    std::mt19937 random(140);
    int parsedAndRun = 0;
    for (int flip = 0; flip < 40; ++flip) {
        const size_t at = random() % original.size();
        const int bit = int(random() % 8);
        SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit));
        const QenResult result = RunWithRootDescription([&](std::string text) {
            text[at] = char(text[at] ^ (1 << bit));
            return text;
        });
        const std::string all = result.log + result.err;
        EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << result.err;
        EXPECT_EQ(all.find("runtime error"), std::string::npos) << result.err;
        if (result.err.find("Engine [Fatal] Root.xml - XML_ERROR_") != std::string::npos) {
            EXPECT_EQ(Count(result.err, "[Fatal]"), 1u) << result.err;
            continue;
        }
        ++parsedAndRun;
        EXPECT_NE(result.log.find("App [Info] started\n"), std::string::npos) << result.log << result.err;
        EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
        EXPECT_NE(result.log.find("Engine [Info] Finishing application with exit code: 0x"), std::string::npos)
            << result.log;
    }
    // Most flips land in names, values and blanks that still parse.
    EXPECT_GT(parsedAndRun, 10);
}

TEST(Startup, SkipsTheDescriptionOfAProjectPlugin)
{
    QenRunOptions options;
    options.files["project.xml"] = kProject;
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Mine\" ProjectName=\"Project\"/></Root>";
    // Read, this description would stop the start-up.
    options.files["API/Mine.xml"] = "<Mine/>";
    options.editPackage
        = [](std::string& package) { package = WithPlainEntry(package, "API/Mine.xml", "<Mine><Class></Mine>"); };
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("Mine.xml"), std::string::npos) << result.err;
}

// A listed plug-in whose classes derive those of a plug-in the list leaves out is not loaded: one Error names both,
// the other modules load, and the project runs to its end. Every other module starts listed alone beside Root.
TEST(Startup, APluginWithoutThePluginItNeedsIsLeftOutWithAnError)
{
    const std::string gui = "The plug-in QRCode needs the plug-in GUI, which API/plugins.xml does not list: QRCode is "
                            "not loaded.";
    const auto game = [](const std::string& physics) {
        return "The plug-in " + physics + " needs the plug-in Game, which API/plugins.xml does not list: " + physics
            + " is not loaded.";
    };
    const struct Case {
        std::string plugins;
        std::vector<std::string> errors;
    } cases[] = {
        { "QRCode", { gui } },
        { "TOTP,PhysicsBox2D", { game("PhysicsBox2D") } },
        { "GUI,OpenGL,PhysicsJolt,PhysicsBox2D", { game("PhysicsBox2D"), game("PhysicsJolt") } },
        { "GUI,QRCode", {} },
        { "Game,PhysicsBox2D,PhysicsJolt", {} },
        { "GUI", {} },
        { "OpenGL", {} },
        { "Console", {} },
        { "Networking", {} },
        { "Audio", {} },
        { "Game", {} },
        { "DatabaseMySQL", {} },
        { "TOTP", {} },
        { "OpenAI", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugins);
        QenRunOptions options;
        std::string list = "<Root><Plugin Name=\"Root\"/>";
        std::stringstream names(c.plugins);
        for (std::string name; std::getline(names, name, ',');)
            list += "<Plugin Name=\"" + name + "\"/>";
        options.files["API/plugins.xml"] = list + "</Root>";
        options.files["project.xml"] = "<?xml version=\"1.0\"?>\n<Root Name=\"Test\"><API NodeType=\"namespace\">"
                                       "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
            + XmlAttribute(Say("'the project runs'")) + "\"/></Children></API></Root>\n";
        QenResult result = RunQen(options);
        EXPECT_EQ(result.exitCode, c.errors.empty() ? 0 : 1) << result.log << result.err;
        std::vector<std::string> expected;
        for (const std::string& error : c.errors)
            expected.push_back("Engine [Error] " + error);
        expected.push_back("App [Info] the project runs");
        expected.push_back(
            "Engine [Info] Finishing application with exit code: 0x" + std::string(c.errors.empty() ? "0" : "1"));
        EXPECT_EQ(MissingInOrder(result.log, expected), "") << result.log;
        EXPECT_EQ(result.err.find("[Fatal]"), std::string::npos) << result.err;
    }
}

TEST(Startup, SplitProjectFileIsAFatalStop)
{
    QenRunOptions options;
    options.files["project.xml"] = kProject;
    options.packArguments = { "--split", "project.xml" };
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Engine [Fatal] Failed assertion: !entry.Func__Size_Offsets()\n"), std::string::npos)
        << result.err;
}

// The dump of a fatal stop names the player's own frames, which its dynamic table (kept to what its libraries use)
// does not list (the stop, the start-up that called it, the program's entry), and the frame of a call that never
// returns, whose return address is the first byte after its function.
TEST(Startup, FatalStopDumpNamesThePlayersOwnFrames)
{
    QenResult result = RunWithBrokenPluginList();
    EXPECT_EQ(result.exitCode, 1);
    // The layers are in the player, or in libraries of their own in a sanitized build.
    for (const char* frame : { "): QEN::FatalExit()\n", "): QEN::FatalStop(", "): QEN::RunPlayer(", " (qen): main\n" })
        EXPECT_NE(result.log.find(frame), std::string::npos) << frame << "\n" << result.log;
    EXPECT_EQ(result.log.find("(qen): (function-name not available)"), std::string::npos) << result.log;
}

// The process ends without the libraries' teardown: what a script wrote through buffered streams it never flushed or
// closed still reaches the pipe and the file, and the log still ends with the exit code.
TEST(Startup, OutputLeftInBuffersReachesItsReadersAtTheEnd)
{
    const std::string script = "if not rawget(_G, 'Written') then\n"
                               "  rawset(_G, 'Written', true)\n"
                               "  for i = 1, 2000 do io.write('line ', i, '\\n') end\n"
                               "  local file = io.open('kept.txt', 'w')\n"
                               "  for i = 1, 500 do file:write('row ', i, '\\n') end\n"
                               "  rawset(_G, 'Kept', file)\n"
                               "end\n"
                               "return true";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"PluginDone\" "
          "Type=\"bool\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log;

    struct Case {
        const char* what;
        std::string text;
        const char* prefix;
        int count;
    };
    const Case cases[] = {
        { "standard output", result.out, "line ", 2000 },
        { "unclosed file", ReadFileBytes(std::filesystem::path(result.folder) / "kept.txt"), "row ", 500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected;
        for (int i = 1; i <= c.count; ++i)
            expected += c.prefix + std::to_string(i) + "\n";
        // Sizes first: a cut-off stream shows as a short one without printing thousands of lines.
        EXPECT_EQ(c.text.size(), expected.size());
        EXPECT_TRUE(c.text == expected);
    }
    const std::vector<std::string> lines = Lines(result.log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(WithoutTimestamp(lines.back()), "Engine [Info] Finishing application with exit code: 0x0");
}
