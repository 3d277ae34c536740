// The sample game (examples/game) through the real player, as the build packs it: the arrow keys, held on its window
// through xdotool from the press the game logs until it logs the release, walk the hero right and then up by its
// speed times the scene time each key was held, as the positions the game logs at each press and release show; at rest
// a screen capture shows the hero's picture at its logged place, the status line's text as FreeType draws it, and the
// static background of a golden image. Space cheers, Escape quits. The capture is kept in the build tree as
// "game-sample.png".
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

using namespace QENTest;

namespace {

// The canvas fills the window's client area. The camera looks down on the scene's origin at the canvas's centre,
// two pixels a unit, X to the right and Y down the screen.
constexpr int kWidth = 480, kHeight = 352;
constexpr double kPixelsPerUnit = 2;
// The hero's start, its speed in units a second, and its sprite's size in units (16 picture pixels, each two screen
// pixels wide).
constexpr double kStartX = -40, kStartY = 24, kSpeed = 80, kSpriteSize = 16;
// The status line's place on the canvas, and its font: Verdana, which the player takes from fontconfig's sans-serif
// face, of 12 pixels, drawn one to one.
constexpr int kLabelX = 8, kLabelY = 2, kLabelWidth = 292, kLabelHeight = 27, kLabelPixels = 12;
const char* const kTitle = "QEN Sample Game";
const char* const kPython = "/usr/bin/python3";

struct Report {
    std::string what;
    double x = 0, y = 0, time = 0;
};

// The game's own log lines: "<what> at <x> <y> time <scene time>".
std::vector<Report> Reports(const std::string& log)
{
    std::vector<Report> reports;
    const std::regex line(R"(App \[Info\] (\w+(?: \w+)?) at (-?[\d.]+) (-?[\d.]+) time ([\d.]+)\n)");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        reports.push_back({ (*it)[1], std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]) });
    return reports;
}

// The canvas pixel of a scene position.
double CanvasX(double x)
{
    return kWidth / 2.0 + kPixelsPerUnit * x;
}
double CanvasY(double y)
{
    return kHeight / 2.0 + kPixelsPerUnit * y;
}

// ImageMagick drawing of the hero's square at a scene position, with a margin for where it falls between pixels.
std::string HeroMask(double x, double y)
{
    const double half = kSpriteSize * kPixelsPerUnit / 2 + 2;
    std::ostringstream draw;
    draw << " -draw 'rectangle " << int(std::floor(CanvasX(x) - half)) << "," << int(std::floor(CanvasY(y) - half))
         << " " << int(std::ceil(CanvasX(x) + half)) << "," << int(std::ceil(CanvasY(y) + half)) << "'";
    return draw.str();
}

// The canvas cut out of a capture of the screen.
bool CaptureCanvas(const WindowBox& box, const std::string& path, Pixels& pixels)
{
    std::filesystem::remove(path);
    RunCommand("timeout 20 import -window root -crop " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + "+"
        + std::to_string(box.x) + "+" + std::to_string(box.y) + " +repage '" + path + "'");
    return ReadPicture(path, pixels);
}

// Captures until two captures in a row agree: the hero has stopped, its walk has ended and the status line is
// settled.
bool CaptureAtRest(const WindowBox& box, const std::string& path, Pixels& pixels)
{
    Pixels previous;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (!CaptureCanvas(box, path, pixels))
            return false;
        if (attempt > 0 && pixels.rgb == previous.rgb)
            return true;
        previous = pixels;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return false;
}

std::string Text(const char* format, double x, double y)
{
    char text[64];
    std::snprintf(text, sizeof text, format, int(std::floor(x + 0.5)), int(std::floor(y + 0.5)));
    return text;
}

// The log gives the hero's place to two decimals: a coordinate logged at a half may be shown rounded either way.
std::vector<int> Roundings(double value)
{
    const int nearest = int(std::floor(value + 0.5));
    const double fraction = value - std::floor(value);
    if (std::abs(fraction - 0.5) > 0.0051)
        return { nearest };
    return { nearest, fraction >= 0.5 ? nearest - 1 : nearest + 1 };
}

} // namespace

TEST(GameSample, ArrowKeysWalkTheHeroAndTheScreenShowsWhereItStands)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    const std::string package = ReadFileBytes(QENTest::BuildPath("examples/game/app.qen"));
    ASSERT_FALSE(package.empty()) << "the build packs " << QENTest::BuildPath("examples/game/app.qen");
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    // The folder packs a stand-in project; the run gets the example's package as the build made it.
    options.files["project.xml"] = "<Root/>";
    options.editPackage = [&](std::string& bytes) { bytes = package; };
    options.timeoutSeconds = 120;
    const LiveLog live(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string output = QENTest::ProgramFolder();
    const std::string atRest = output + "/game-sample.png";
    std::string id
        = RunCommand(std::string("timeout 60 xdotool search --sync --onlyvisible --name '^") + kTitle + "$'");
    id = id.substr(0, id.find('\n'));
    WindowBox box;
    Pixels screen;
    bool rested = false;
    if (!id.empty()) {
        box = WindowGeometry(id);
        // The game has drawn its first frames and settled before it gets the keyboard, so that the focus reaches
        // it before the keys do.
        Pixels start;
        CaptureAtRest(box, output + "/game-sample-start.png", start);
        RunCommand("xdotool windowfocus --sync " + id);
        // Right, then up, each held from the press the game reports for about half a second, and let go until it
        // reports the release: the game reads the keyboard as it draws, so a loaded machine sees a key late, not
        // never. Space cheers.
        for (const auto& [key, what] : { std::pair { "Right", "WalkX" }, std::pair { "Up", "WalkY" } }) {
            RunCommand(std::string("xdotool keydown ") + key);
            live.WaitFor(std::string("App [Info] ") + what + " pressed", 60);
            RunCommand(std::string("xdotool sleep 0.5 keyup ") + key);
            live.WaitFor(std::string("App [Info] ") + what + " released", 60);
        }
        rested = CaptureAtRest(box, atRest, screen);
        RunCommand("xdotool keydown space");
        live.WaitFor("App [Info] Cheer", 60);
        RunCommand("xdotool keyup space");
        // Escape quits; it is held until the game has ended.
        RunCommand("xdotool keydown Escape");
    }
    const bool ended = run.wait_for(std::chrono::seconds(90)) == std::future_status::ready;
    RunCommand("xdotool keyup Escape");
    ASSERT_TRUE(ended);
    const QenResult result = run.get();
    ASSERT_FALSE(id.empty()) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;

    // Each walk moves along its own axis only, by the speed times the scene time between the press and the release;
    // the time is about the half second each key was held.
    const std::vector<Report> reports = Reports(result.log);
    ASSERT_EQ(reports.size(), 5u) << result.log;
    const char* const order[] = { "WalkX pressed", "WalkX released", "WalkY pressed", "WalkY released", "Cheer" };
    for (size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].what, order[i]) << result.log;
    EXPECT_NEAR(reports[0].x, kStartX, 0.01);
    EXPECT_NEAR(reports[0].y, kStartY, 0.01);
    struct Walk {
        const Report& press;
        const Report& release;
        double dx, dy;
    };
    const Walk walks[] = { { reports[0], reports[1], 1, 0 }, { reports[2], reports[3], 0, -1 } };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.press.what);
        // The scene's own time between the press and the release: the key was let go only after the press was
        // seen, so at least one tick lies between them, however loaded the machine.
        const double held = walk.release.time - walk.press.time;
        EXPECT_GT(held, 0.0);
        EXPECT_NEAR(walk.release.x - walk.press.x, walk.dx * kSpeed * held, 1.0);
        EXPECT_NEAR(walk.release.y - walk.press.y, walk.dy * kSpeed * held, 1.0);
    }
    EXPECT_NEAR(reports[2].x, reports[1].x, 0.01);
    EXPECT_NEAR(reports[4].x, reports[3].x, 0.01);
    EXPECT_NEAR(reports[4].y, reports[3].y, 0.01);

    ASSERT_TRUE(rested) << "the screen never came to rest";
    const double heroX = reports[3].x, heroY = reports[3].y;
    // The hero's standing picture, as the committed PNG holds it, at its logged place: every picture pixel whose
    // neighbours share its colour, sampled at the middle of the two by two screen pixels it covers.
    Pixels art;
    ASSERT_TRUE(ReadPicture(SourcePath("examples/game/Images/hero-stand.png"), art));
    const double left = CanvasX(heroX) - kSpriteSize * kPixelsPerUnit / 2;
    const double top = CanvasY(heroY) - kSpriteSize * kPixelsPerUnit / 2;
    int interior = 0, shown = 0;
    for (int row = 1; row + 1 < art.height; ++row) {
        for (int column = 1; column + 1 < art.width; ++column) {
            const unsigned char* colour = art.At(column, row);
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    uniform = uniform && std::equal(colour, colour + 3, art.At(column + dx, row + dy));
            // The transparent surround reads as black from the PNG; only the hero's own colours count.
            if (!uniform || (colour[0] == 0 && colour[1] == 0 && colour[2] == 0))
                continue;
            ++interior;
            const unsigned char* on = screen.At(
                int(std::floor(left + kPixelsPerUnit * column + 1)), int(std::floor(top + kPixelsPerUnit * row + 1)));
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(int(on[c]) - int(colour[c])) <= 16;
            shown += near ? 1 : 0;
        }
    }
    ASSERT_GT(interior, 10);
    EXPECT_GE(shown, interior * 9 / 10) << shown << " of " << interior << " at " << heroX << ", " << heroY;

    // The status line shows the last position, glyph by glyph as FreeType draws it, better than the position it
    // started with and than a position one unit off.
    std::vector<std::string> labels;
    for (const int x : Roundings(heroX))
        for (const int y : Roundings(heroY))
            labels.push_back("Hero at " + std::to_string(x) + ", " + std::to_string(y));
    std::string texts;
    for (const std::string& label : labels)
        texts += " '" + label + "'";
    const std::string font = RunCommand("fc-match -f '%{file}' sans-serif");
    std::istringstream scores(RunCommand(std::string(kPython) + " '" + SourcePath("tests/e2e/text_ink.py") + "' '"
        + atRest + "' " + std::to_string(kLabelX) + " " + std::to_string(kLabelY) + " " + std::to_string(kLabelWidth)
        + " " + std::to_string(kLabelHeight) + " '" + font + "' " + std::to_string(kLabelPixels) + texts + " '"
        + Text("Hero at %d, %d", kStartX, kStartY) + "' '" + Text("Hero at %d, %d", heroX, heroY + 1) + "'"));
    // The best of the labels the logged place allows.
    double matching = 0, start = 0, beside = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        double score = 0;
        ASSERT_TRUE(scores >> score) << "text_ink.py needs python3-pil and python3-freetype";
        matching = std::max(matching, score);
    }
    ASSERT_TRUE(scores >> start >> beside) << "text_ink.py needs python3-pil and python3-freetype";
    EXPECT_GT(matching, 0.95) << labels.front();
    EXPECT_LT(start, matching);
    EXPECT_LT(beside, matching);

    // Everything else is the static background: the golden image, with the status line and the hero's square at
    // the start painted out, matches the capture with the same squares and the hero's square at rest painted out.
    const std::string masks = " -fill magenta -draw 'rectangle " + std::to_string(kLabelX) + ","
        + std::to_string(kLabelY) + " " + std::to_string(kLabelX + kLabelWidth) + ","
        + std::to_string(kLabelY + kLabelHeight) + "'" + HeroMask(kStartX, kStartY) + HeroMask(heroX, heroY);
    const std::string golden = output + "/game-sample-golden-masked.png";
    const std::string masked = output + "/game-sample-masked.png";
    RunCommand(
        "convert '" + SourcePath("tests/e2e/data/game-sample-background.png") + "'" + masks + " '" + golden + "'");
    RunCommand("convert '" + atRest + "'" + masks + " '" + masked + "'");
    // The count of differing pixels goes to the error output, which a subshell hands on.
    const std::string differing
        = RunCommand("(compare -metric AE -fuzz 5% '" + golden + "' '" + masked + "' null: 2>&1)");
    ASSERT_FALSE(differing.empty());
    EXPECT_LE(std::stod(differing), 100.0) << differing << " pixels differ; see " << masked;
}
