// The projects of docs/first-project.md, taken from the guide's text as it stands: its files, the copies and the pack
// commands its shell blocks give, packed by the package tool and run by the real player, driven as the guide says
// (clicks, the arrow and Escape keys) and read back through the log and screenshots.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

// One project of the guide: the files of its folder and the package tool's options after "-o".
struct GuideProject {
    std::map<std::string, std::string> files;
    std::vector<std::string> packArguments;
    bool packed = false;
    std::string run; // the line that starts the player
};

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Reads the guide: a "File `FOLDER/PATH`:" line before a fenced block gives that file; in a "sh" block, "cp SOURCE
// FOLDER/PATH" copies a file of the repository, "tools/qenpack.py FOLDER -o FOLDER/app.qen ..." packs the folder and
// "cd FOLDER && ..." runs it.
std::map<std::string, GuideProject> ReadGuide(const std::string& text)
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
            const std::vector<std::string> words = Words(command);
            if (words.size() == 3 && words[0] == "cp") {
                projects[folderOf(words[2])].files[words[2].substr(words[2].find('/') + 1)]
                    = ReadFileBytes(SourcePath(words[1]));
            } else if (words.size() >= 4 && words[0] == "tools/qenpack.py" && words[2] == "-o"
                && words[3] == words[1] + "/app.qen") {
                GuideProject& project = projects[words[1]];
                project.packed = true;
                project.packArguments.assign(words.begin() + 4, words.end());
            } else if (words.size() >= 4 && words[0] == "cd" && words[2] == "&&") {
                projects[words[1]].run = command.substr(command.find("&&") + 3);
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

QenRunOptions OptionsOf(const GuideProject& project)
{
    QenRunOptions options = GuiRunOptions();
    options.files = project.files;
    options.packArguments = project.packArguments;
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

TEST(FirstProjectGuide, NamesThreeProjectsEachPackedAndRunByTheBuiltPlayer)
{
    ASSERT_EQ(Guide().size(), 3u);
    for (const char* folder : { "hello", "walker", "styled" }) {
        SCOPED_TRACE(folder);
        const GuideProject& project = Project(folder);
        EXPECT_TRUE(project.packed);
        EXPECT_EQ(project.run, "../build/rel/qen");
        ASSERT_TRUE(project.files.count("project.xml"));
    }
    EXPECT_EQ(Project("walker").packArguments, (std::vector<std::string> { "--image-list", "HeroImages=hero.png" }));
    EXPECT_FALSE(Project("walker").files.at("hero.png").empty());
    EXPECT_EQ(Project("styled").packArguments, (std::vector<std::string> { "--split", "Main=Main.xml" }));
    EXPECT_TRUE(Project("styled").files.count("Main.xml"));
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
