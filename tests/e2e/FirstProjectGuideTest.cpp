// The projects of docs/first-project.md, taken from the guide's text as it stands: its files, the copies and the pack
// commands its shell blocks give, packed by the package tool and run by the real player in folders of their own,
// driven as the guide says (clicks, the arrow and Escape keys, two players started one after the other) and read back
// through the log, the files they write and screenshots.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

// The checkout's folder as the guide's commands name it.
const std::string kCheckout = "$QEN/";

// One project of the guide: the files of its folder and the package tool's options after "-o".
struct GuideProject {
    std::map<std::string, std::string> files;
    std::vector<std::string> packArguments;
    bool packed = false;
    std::string packageOf; // the folder whose package a "cp" put here
    std::string run; // the command that starts the player, after its environment settings
    std::map<std::string, std::string> environment; // "NAME=value" words before the command
};

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Reads the guide: a "File `FOLDER/PATH`:" line before a fenced block gives that file; in a "sh" block,
// "cp $QEN/SOURCE FOLDER/PATH" copies a file of the checkout, "cp FOLDER/app.qen OTHER/app.qen" gives OTHER that
// folder's package, "$QEN/tools/qenpack.py FOLDER -o FOLDER/app.qen ..." packs the folder and "cd FOLDER && [NAME=value
// ...] COMMAND" runs it. Every shell line lands in the commands list.
std::map<std::string, GuideProject> ReadGuide(const std::string& text, std::vector<std::string>* commandLines = nullptr)
{
    std::map<std::string, GuideProject> projects;
    std::istringstream in(text);
    std::string line;
    std::string fileName;
    auto folderOf = [](const std::string& path) { return path.substr(0, path.find('/')); };
    while (std::getline(in, line)) {
        if (line.rfind("File `", 0) == 0 && line.size() > 8 && line.substr(line.size() - 2) == "`:") {
            fileName = line.substr(6, line.size() - 8);
            continue;
        }
        if (line.rfind("```", 0) != 0)
            continue;
        const std::string language = line.substr(3);
        std::string block;
        while (std::getline(in, line) && line.rfind("```", 0) != 0)
            block += line + "\n";
        if (!fileName.empty()) {
            projects[folderOf(fileName)].files[fileName.substr(fileName.find('/') + 1)] = block;
            fileName.clear();
            continue;
        }
        if (language != "sh")
            continue;
        std::istringstream commands(block);
        for (std::string command; std::getline(commands, command);) {
            if (commandLines)
                commandLines->push_back(command);
            const std::vector<std::string> words = Words(command);
            if (words.size() == 3 && words[0] == "cp" && words[1].rfind(kCheckout, 0) == 0) {
                projects[folderOf(words[2])].files[words[2].substr(words[2].find('/') + 1)]
                    = ReadFileBytes(SourcePath(words[1].substr(kCheckout.size())));
            } else if (words.size() == 3 && words[0] == "cp" && words[1] == folderOf(words[1]) + "/app.qen"
                && words[2] == folderOf(words[2]) + "/app.qen") {
                projects[folderOf(words[2])].packageOf = folderOf(words[1]);
            } else if (words.size() >= 4 && words[0] == kCheckout + "tools/qenpack.py" && words[2] == "-o"
                && words[3] == words[1] + "/app.qen") {
                GuideProject& project = projects[words[1]];
                project.packed = true;
                project.packArguments.assign(words.begin() + 4, words.end());
            } else if (words.size() >= 4 && words[0] == "cd" && words[2] == "&&") {
                GuideProject& project = projects[words[1]];
                size_t at = 3;
                for (; at < words.size() && words[at].find('=') != std::string::npos; ++at)
                    project.environment[words[at].substr(0, words[at].find('='))]
                        = words[at].substr(words[at].find('=') + 1);
                for (; at < words.size(); ++at)
                    project.run += (project.run.empty() ? "" : " ") + words[at];
            }
        }
    }
    return projects;
}

const std::map<std::string, GuideProject>& Guide()
{
    static const std::map<std::string, GuideProject> projects
        = ReadGuide(ReadFileBytes(SourcePath("docs/first-project.md")));
    return projects;
}

const GuideProject& Project(const std::string& folder)
{
    static const GuideProject none;
    const auto found = Guide().find(folder);
    return found == Guide().end() ? none : found->second;
}

// A folder that runs another's package is packed from that one's files, as the copy it holds was.
QenRunOptions OptionsOf(const GuideProject& project)
{
    const GuideProject& packed = project.packageOf.empty() ? project : Project(project.packageOf);
    QenRunOptions options = GuiRunOptions();
    options.files = packed.files;
    options.packArguments = packed.packArguments;
    for (const auto& [name, value] : project.environment)
        options.environment[name] = value;
    options.timeoutSeconds = 120;
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    return options;
}

void Screenshot(const std::string& window, const std::string& path)
{
    RunCommand("import -window " + window + " '" + path + "'");
}

// The lines of the log at App Info, without their heads.
std::vector<std::string> AppLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("App [Info] ");
        if (at != std::string::npos)
            lines.push_back(line.substr(at + 11));
    }
    return lines;
}

void ExpectCleanEnd(const QenResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

} // namespace

// The guide's projects live outside the checkout: every command names the checkout's tool and player through $QEN,
// and none writes into the checkout.
TEST(FirstProjectGuide, NamesEightProjectsEachPackedAndRunByTheCheckoutsPlayerOutsideTheCheckout)
{
    std::vector<std::string> commands;
    const std::map<std::string, GuideProject> projects
        = ReadGuide(ReadFileBytes(SourcePath("docs/first-project.md")), &commands);
    ASSERT_EQ(projects.size(), 9u);
    for (const char* folder : { "hello", "walker", "styled", "shopping", "crates", "chat", "yard", "clock" }) {
        SCOPED_TRACE(folder);
        const GuideProject& project = Project(folder);
        EXPECT_TRUE(project.packed);
        EXPECT_EQ(project.run, "$QEN/build/rel/qen");
        ASSERT_TRUE(project.files.count("project.xml"));
    }
    EXPECT_EQ(Project("chat-guest").packageOf, "chat");
    EXPECT_EQ(Project("chat-guest").run, "$QEN/build/rel/qen");
    EXPECT_EQ(Project("chat-guest").environment.at("CHAT_ROLE"), "guest");
    EXPECT_EQ(Project("chat").environment.at("CHAT_ROLE"), "host");
    EXPECT_EQ(Project("walker").packArguments, (std::vector<std::string> { "--image-list", "HeroImages=hero.png" }));
    EXPECT_EQ(Project("crates").packArguments, (std::vector<std::string> { "--image-list", "CrateImages=crate.png" }));
    EXPECT_FALSE(Project("walker").files.at("hero.png").empty());
    EXPECT_EQ(Project("styled").packArguments, (std::vector<std::string> { "--split", "Main=Main.xml" }));
    EXPECT_TRUE(Project("styled").files.count("Main.xml"));
    EXPECT_FALSE(Project("crates").files.at("crate.png").empty());
    // The model is packed from its own file, which brings the files it names; the project names none of them.
    EXPECT_EQ(Project("yard").packArguments,
        (std::vector<std::string> { "--split", "CrateModel=crate.obj", "--split", "CrateImage=crate.png" }));
    for (const char* file : { "crate.obj", "crate.mtl", "crate.png" })
        EXPECT_FALSE(Project("yard").files.at(file).empty()) << file;
    EXPECT_EQ(Project("yard").files.at("project.xml").find("AuxPaths"), std::string::npos);
    // The first commands leave the checkout, remembering it as QEN; no later one names a path inside it but by $QEN.
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], "scripts/run-example");
    EXPECT_EQ(commands[1], "export QEN=$PWD");
    EXPECT_EQ(commands[2], "mkdir -p ~/qen-projects && cd ~/qen-projects");
    for (size_t i = 3; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i]);
        EXPECT_EQ(commands[i].find("../"), std::string::npos);
        for (const char* inside : { "tools/", "build/", "examples/" }) {
            const size_t at = commands[i].find(inside);
            EXPECT_TRUE(at == std::string::npos
                || (at >= kCheckout.size()
                    && commands[i].compare(at - kCheckout.size(), kCheckout.size(), kCheckout) == 0));
        }
    }
}

// The stylesheet colours the window's controls as the guide says: the later rule's blue greeting on light orange, the
// blue button with white text, the owner-drawn list's yellow rows on dark blue; Quit ends the run.
TEST(FirstProjectGuide, TheStylesheetColoursTheWindowsControls)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = OptionsOf(Project("styled"));
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Styled", 60);
    if (id.empty()) {
        const QenResult result = run.get();
        FAIL() << "no window titled Styled appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    const std::string shot = QENTest::ProgramFolder() + std::string("/first-project-styled.png");
    struct Area {
        int x, y, width, height;
    };
    // The share of an area's pixels that pass the test.
    auto share = [](const Pixels& screen, Area area, auto test) {
        int passed = 0;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
                passed += test(screen.At(x, y)) ? 1 : 0;
        return double(passed) / (area.width * area.height);
    };
    auto near = [](int red, int green, int blue) {
        return [=](const unsigned char* p) {
            return std::abs(p[0] - red) < 30 && std::abs(p[1] - green) < 30 && std::abs(p[2] - blue) < 30;
        };
    };
    const Area greeting { 20, 20, 280, 24 }, button { 24, 60, 112, 24 }, list { 20, 100, 280, 80 };
    Pixels screen;
    for (int attempt = 0; attempt < 40; ++attempt) {
        Screenshot(id, shot);
        if (ReadPicture(shot, screen) && screen.width == 320 && screen.height == 200
            && share(screen, list, near(16, 48, 96)) > 0.5)
            break;
        RunCommand("sleep 0.25");
    }
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 200);
    auto blueText = [](const unsigned char* p) { return p[2] >= 120 && p[0] <= 90 && p[1] <= 90; };
    auto redText = [](const unsigned char* p) { return p[0] >= 120 && p[1] <= 90 && p[2] <= 90; };
    EXPECT_GT(share(screen, greeting, near(255, 224, 160)), 0.5) << shot;
    EXPECT_GT(share(screen, greeting, blueText), 0.01) << shot;
    EXPECT_EQ(share(screen, greeting, redText), 0.0) << shot;
    EXPECT_GT(share(screen, button, near(32, 64, 224)), 0.5) << shot;
    EXPECT_GT(share(screen, button, near(255, 255, 255)), 0.01) << shot;
    EXPECT_GT(share(screen, list, near(16, 48, 96)), 0.5) << shot;
    EXPECT_GT(
        share(screen, list, [](const unsigned char* p) { return p[0] >= 190 && p[1] >= 160 && p[2] <= 90; }), 0.01)
        << shot;
    EXPECT_TRUE(ClickOn(id, origin.x + 80, origin.y + 72));
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end\n" << log.Text();
    ExpectCleanEnd(run.get());
}

// Two clicks on the button count in the label and the log; Quit ends the run.
TEST(FirstProjectGuide, TheWindowsLabelCountsTheButtonsClicks)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = OptionsOf(Project("hello"));
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Hello", 60);
    if (id.empty()) {
        const QenResult result = run.get();
        FAIL() << "no window titled Hello appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    const std::string before = QENTest::ProgramFolder() + std::string("/first-project-hello-before.png");
    const std::string after = QENTest::ProgramFolder() + std::string("/first-project-hello.png");
    Screenshot(id, before);
    // "Click me" stands at (20, 60), 120 by 32; "Quit" at (180, 60).
    // A moment apart: two clicks in quick succession are the button's DoubleClicked.
    for (int click = 1; click <= 2; ++click) {
        if (click > 1)
            RunCommand("sleep 1");
        EXPECT_TRUE(ClickOn(id, origin.x + 80, origin.y + 76));
        EXPECT_TRUE(log.WaitFor("App [Info] Clicked " + std::to_string(click) + " times", 30)) << log.Text();
    }
    Screenshot(id, after);
    EXPECT_TRUE(ClickOn(id, origin.x + 240, origin.y + 76));
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end\n" << log.Text();
    const QenResult result = run.get();
    ExpectCleanEnd(result);
    EXPECT_EQ(AppLines(result.log),
        (std::vector<std::string> { "The window is open", "Clicked 1 times", "Clicked 2 times" }));

    // The label's line changed, from "Not clicked yet" to "Clicked 2 times".
    Pixels first, second;
    ASSERT_TRUE(ReadPicture(before, first));
    ASSERT_TRUE(ReadPicture(after, second));
    ASSERT_EQ(first.width, 320);
    ASSERT_EQ(first.height, 160);
    ASSERT_EQ(second.width, first.width);
    int labelChanged = 0;
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            const unsigned char* a = first.At(x, y);
            const unsigned char* b = second.At(x, y);
            const bool differs = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
            if (differs && y >= 20 && y < 44)
                ++labelChanged;
        }
    }
    EXPECT_GT(labelChanged, 50) << "see " << before << " and " << after;
}

// Holding Right walks the hero right at 60 units a second, two pixels a unit on the screen; Escape ends the run.
TEST(FirstProjectGuide, TheArrowKeysWalkTheSpriteAcrossTheCanvas)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = OptionsOf(Project("walker"));
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Walker", 60);
    if (id.empty()) {
        const QenResult result = run.get();
        FAIL() << "no window titled Walker appeared\n" << result.log << result.err;
    }
    WaitForSteadyGeometry(id, 20);
    // The game draws a few frames before it gets the keys, so that the focus reaches it first.
    RunCommand("sleep 1");
    RunCommand("xdotool windowfocus --sync " + id);
    RunCommand("xdotool keydown Right");
    const bool pressed = log.WaitFor("App [Info] pressed at", 60);
    RunCommand("xdotool sleep 0.5 keyup Right");
    const bool released = log.WaitFor("App [Info] released at", 60);
    RunCommand("sleep 0.5");
    const std::string shot = QENTest::ProgramFolder() + std::string("/first-project-walker.png");
    Screenshot(id, shot);
    RunCommand("xdotool keydown Escape");
    const bool ended = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    RunCommand("xdotool keyup Escape");
    ASSERT_TRUE(ended) << "qen did not end on Escape\n" << log.Text();
    const QenResult result = run.get();
    ASSERT_TRUE(pressed && released) << result.log;
    ExpectCleanEnd(result);

    const std::vector<std::string> lines = AppLines(result.log);
    ASSERT_EQ(lines.size(), 2u) << result.log;
    EXPECT_EQ(lines[0], "pressed at -40.0");
    ASSERT_EQ(lines[1].rfind("released at ", 0), 0u) << lines[1];
    const double x = std::atof(lines[1].c_str() + 12);
    EXPECT_GT(x, -40.0 + 60 * 0.4) << "held for half a second at least";
    EXPECT_LT(x, 160.0);

    // The hero's 16 by 16 picture, two pixels a unit, now stands centred at 160 + 2x across, 120 down: no pixel
    // there is the background's green, and the place it started from is all green again.
    Pixels screen;
    ASSERT_TRUE(ReadPicture(shot, screen));
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 240);
    const auto isGreen = [](const unsigned char* p) { return std::abs(p[0] - 51) < 8 && std::abs(p[1] - 102) < 8; };
    auto heroPixels = [&](int centreX) {
        int count = 0;
        for (int y = 120 - 14; y < 120 + 14; ++y)
            for (int dx = -14; dx < 14; ++dx)
                if (centreX + dx >= 0 && centreX + dx < screen.width && !isGreen(screen.At(centreX + dx, y)))
                    ++count;
        return count;
    };
    const int now = int(std::lround(160 + 2 * x));
    if (now + 16 < screen.width)
        EXPECT_GT(heroPixels(now), 100) << "no hero at " << now << "; see " << shot;
    EXPECT_EQ(heroPixels(160 - 80), 0) << "the hero is still where it started; see " << shot;
}

namespace {

// The first App Info line that starts with the prefix, without its head; empty when there is none.
std::string AppLineStarting(const std::string& log, const std::string& prefix)
{
    for (const std::string& line : AppLines(log)) {
        if (line.rfind(prefix, 0) == 0)
            return line;
    }
    return {};
}

} // namespace

// The list box's copied array counts once it is assigned back, its player-made adder adds in place, and the lines go
// to a file of the project's own data folder, named by AppName; "Done" ends the run.
TEST(FirstProjectGuide, TheShoppingListCountsItsCopyOnceAssignedBackAndSavesInItsOwnDataFolder)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = OptionsOf(Project("shopping"));
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Shopping", 60);
    if (id.empty()) {
        const QenResult result = run.get();
        FAIL() << "no window titled Shopping appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    EXPECT_TRUE(log.WaitFor("App [Info] saved ", 30)) << log.Text();
    const std::string shot = QENTest::ProgramFolder() + std::string("/first-project-shopping.png");
    Screenshot(id, shot);
    // "Done" stands at (10, 160), 100 by 30.
    EXPECT_TRUE(ClickOn(id, origin.x + 60, origin.y + 175));
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end\n" << log.Text();
    const QenResult result = run.get();
    ExpectCleanEnd(result);
    const std::vector<std::string> lines = AppLines(result.log);
    ASSERT_EQ(lines.size(), 4u) << result.log;
    EXPECT_EQ(lines[0], "before assigning: 0");
    EXPECT_EQ(lines[1], "after assigning: 1");
    EXPECT_EQ(lines[2], "after _Add_Items: 2");
    // The file is where the guide says, in the home folder of the run, and holds the two lines.
    const std::string saved = "saved Milk, Eggs to ";
    ASSERT_EQ(lines[3].rfind(saved, 0), 0u) << lines[3];
    const std::string path = lines[3].substr(saved.size());
    // The run's own home folder stands beside the folder it ran in.
    const std::string home = (std::filesystem::path(result.folder).parent_path() / "home").string();
    EXPECT_EQ(path, home + "/.local/share/Shopping/list.txt");
    EXPECT_EQ(ReadFileBytes(path), "Milk, Eggs");
    // The shared folder of projects that name none is made at every start; nothing of this one went there.
    EXPECT_TRUE(std::filesystem::is_directory(home + "/.local/share/_"));
    EXPECT_FALSE(std::filesystem::exists(home + "/.local/share/_/list.txt"));
}

// The crate added by the scene's script falls onto the floor, which its sprite's shape lets it stand on; the picture
// without shapes has no body and stays, its Velocity notwithstanding. Escape ends the run.
TEST(FirstProjectGuide, ACrateAddedAtRunTimeFallsOntoTheFloorAndAPictureWithoutShapesStays)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = OptionsOf(Project("crates"));
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Crates", 60);
    if (id.empty()) {
        const QenResult result = run.get();
        FAIL() << "no window titled Crates appeared\n" << result.log << result.err;
    }
    WaitForSteadyGeometry(id, 20);
    const bool landed = log.WaitFor("App [Info] crate at ", 60);
    const std::string shot = QENTest::ProgramFolder() + std::string("/first-project-crates.png");
    Screenshot(id, shot);
    RunCommand("xdotool windowfocus --sync " + id);
    RunCommand("xdotool keydown Escape");
    const bool ended = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    RunCommand("xdotool keyup Escape");
    ASSERT_TRUE(ended) << "qen did not end on Escape\n" << log.Text();
    const QenResult result = run.get();
    ASSERT_TRUE(landed) << result.log;
    ExpectCleanEnd(result);
    int crate = 0, picture = 0;
    const std::string line = AppLineStarting(result.log, "crate at ");
    ASSERT_EQ(std::sscanf(line.c_str(), "crate at %d, picture at %d", &crate, &picture), 2) << line;
    // The floor's top is half a tile above its centre at 50; the crate's centre rests half a tile above that.
    EXPECT_NEAR(crate, 34, 2) << line;
    EXPECT_EQ(picture, -60) << line;

    // On the screen (two pixels a unit, the scene's origin at the centre) the crate stands above the floor's middle.
    Pixels screen;
    ASSERT_TRUE(ReadPicture(shot, screen));
    const auto isGreen = [](const unsigned char* p) { return std::abs(p[0] - 51) < 8 && std::abs(p[1] - 102) < 8; };
    int crateColoured = 0;
    for (int y = 120 + 2 * (crate - 6); y < 120 + 2 * (crate + 6); ++y)
        for (int x = 160 - 12; x < 160 + 12; ++x)
            crateColoured += isGreen(screen.At(x, y)) ? 0 : 1;
    EXPECT_GT(crateColoured, 100) << "no crate on the floor; see " << shot;
}

// The guest, started first, finds no host and connects again; once the host listens it sends one message by SendRPC
// and one by its player-made sender, and each arrives at the host, which answers on the connection it came by. The
// network function called by its name ran on the guest alone.
TEST(FirstProjectGuide, TwoPlayersSendMessagesBySendRPCAndByTheSender)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    // The guide's port may be taken on a test machine: both players take one that was free instead. The guest names
    // it before the host binds it, as the guide starts them: a host whose bind finds it taken by then ("hosting 0")
    // is run again, with the guest, on another.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const int port = FreePort();
        ASSERT_NE(port, 0);
        auto withPort = [port](QenRunOptions options) {
            std::string& project = options.files.at("project.xml");
            for (size_t at = project.find("4567"); at != std::string::npos; at = project.find("4567", at))
                project.replace(at, 4, std::to_string(port));
            return options;
        };
        QenRunOptions guestOptions = withPort(OptionsOf(Project("chat-guest")));
        QenRunOptions hostOptions = withPort(OptionsOf(Project("chat")));
        const LiveLog guestLog(guestOptions);
        const LiveLog hostLog(hostOptions);
        std::future<QenResult> guest = std::async(std::launch::async, [&] { return RunQen(guestOptions); });
        // The host starts a moment after the guest found none, as the guide starts them.
        EXPECT_TRUE(guestLog.WaitFor("App [Info] no host yet", 60)) << guestLog.Text();
        std::future<QenResult> host = std::async(std::launch::async, [&] { return RunQen(hostOptions); });
        const bool taken = hostLog.WaitFor("App [Info] hosting ", 60) && hostLog.Count("App [Info] hosting 0\n") > 0;
        if (taken && attempt < 3) {
            // Neither player ends by itself now: each is stopped at its time limit.
            guest.wait();
            host.wait();
            continue;
        }
        ASSERT_EQ(guest.wait_for(std::chrono::seconds(90)), std::future_status::ready) << "the guest did not end\n"
                                                                                       << guestLog.Text();
        ASSERT_EQ(host.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the host did not end";
        const QenResult guestResult = guest.get();
        const QenResult hostResult = host.get();
        ExpectCleanEnd(guestResult);
        ExpectCleanEnd(hostResult);

        std::vector<std::string> guestLines = AppLines(guestResult.log);
        std::erase(guestLines, std::string("no host yet"));
        EXPECT_EQ(guestLines,
            (std::vector<std::string> { "post: only here", "sent 1", "sent 1", "reply: got hello", "reply: got bye" }))
            << guestResult.log;
        EXPECT_EQ(AppLines(hostResult.log),
            (std::vector<std::string> { "hosting 1", "post: hello", "post: bye", "the guest left" }))
            << hostResult.log;
        return;
    }
}

// The model is read from its package entry by the names the packer gave its AuxPaths, drawn textured by the
// hologram's Image
// through the perspective camera; the crate the scene's Opened handler adds gets its Created once, after App.Start
// began; a wait of Root.Time(0) sees no frame drawn. Held a moment, the left button picks the crate under it through
// the cursor's Action. Nothing is logged as a Warning: every side file was found.
TEST(FirstProjectGuide, TheYardShowsTheTexturedModelCreatesEachCrateOnceAndPicksTheCrateUnderTheMouse)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = OptionsOf(Project("yard"));
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Yard", 60);
    if (id.empty()) {
        const QenResult result = run.get();
        FAIL() << "no window titled Yard appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    EXPECT_TRUE(log.WaitFor("App [Info] three frames drawn", 60)) << log.Text();
    const std::string shot = QENTest::ProgramFolder() + std::string("/first-project-yard.png");
    // The first crate stands in the middle of the window, 56 pixels wide, its stone grey on the sky's blue.
    auto stoneAtCentre = [](const Pixels& screen) {
        int stone = 0;
        for (int y = 100; y < 140; ++y)
            for (int x = 140; x < 180; ++x) {
                const unsigned char* p = screen.At(x, y);
                const bool grey = std::abs(p[0] - p[2]) < 40 && p[0] < 200 && p[0] > 30;
                stone += grey ? 1 : 0;
            }
        return stone;
    };
    Pixels screen;
    for (int attempt = 0; attempt < 40; ++attempt) {
        Screenshot(id, shot);
        if (ReadPicture(shot, screen) && screen.width == 320 && stoneAtCentre(screen) > 1200)
            break;
        RunCommand("sleep 0.25");
    }
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 240);
    EXPECT_GT(stoneAtCentre(screen), 1200) << "no textured crate in the middle; see " << shot;
    const unsigned char* sky = screen.At(20, 20);
    EXPECT_LT(std::abs(sky[0] - 128) + std::abs(sky[1] - 178) + std::abs(sky[2] - 255), 40) << shot;
    // A press the game's tick sees: the button held a moment.
    RunCommand("xdotool mousemove " + std::to_string(origin.x + 160) + " " + std::to_string(origin.y + 120)
        + " sleep 0.3 mousedown 1 sleep 0.4 mouseup 1");
    EXPECT_TRUE(log.WaitFor("App [Info] picked Crate", 30)) << log.Text();
    RunCommand("xdotool windowfocus --sync " + id);
    RunCommand("xdotool keydown Escape");
    const bool ended = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    RunCommand("xdotool keyup Escape");
    ASSERT_TRUE(ended) << "qen did not end on Escape\n" << log.Text();
    const QenResult result = run.get();
    ExpectCleanEnd(result);
    EXPECT_EQ(AppLines(result.log),
        (std::vector<std::string> { "added SecondCrate", "started", "created Crate", "created SecondCrate",
            "frames drawn during Root.Delay(Root.Time(0)): 0", "three frames drawn", "picked Crate" }))
        << result.log;
}

// The timer resource, reached by its name, ticks three times a quarter of a second apart and finishes; the function
// that names its type gives its value back at each tick.
TEST(FirstProjectGuide, TheClockTicksThreeTimesAndTheFunctionGivesBackTwiceTheCount)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    const QenResult result = RunQen(OptionsOf(Project("clock")));
    ExpectCleanEnd(result);
    EXPECT_EQ(AppLines(result.log),
        (std::vector<std::string> { "started a timer of 3 ticks", "tick 1, twice that is 2", "tick 2, twice that is 4",
            "tick 3, twice that is 6", "finished after 3 ticks" }))
        << result.log;
}
