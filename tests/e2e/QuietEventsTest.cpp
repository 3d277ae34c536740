// A running game's log grows with what happens, not with its frame rate: through the real player a small game draws
// and ticks for hundreds of frames with handlers on the canvas's Draw, a view's DrawBefore and an object's Ticked, a
// key held through xdotool repeats its binding's Held and the pointer moves over the canvas. Every handler runs at
// each frame or repeat, while the event trace writes the key's press and release and at most one line for each run
// of a repeating event.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <regex>
#include <thread>

using namespace QENTest;

namespace {

constexpr int kWidth = 320, kHeight = 240;
// Frames the game runs after the key and the pointer are done: about ten seconds at the game's tick.
constexpr int kQuietTicks = 650;
// The game quits by itself after this many ticks, whatever the driving did.
constexpr int kLastTick = 20000;

// The counters every handler shares, made by the first one that runs.
const char* const kCounters
    = "local s = rawget(_G, 'seen') if not s then s = { ticks = 0, draws = 0, views = 0, held = 0, moves = 0, "
      "phase = 0, stop = 0 } rawset(_G, 'seen', s) end ";

std::string Handler(const std::string& body)
{
    return XmlAttribute(std::string(kCounters) + body);
}

// The object's tick paces the run: ready once frames are drawn, then, once the key was held and released and the
// pointer has moved, the quiet stretch of frames, and the summary and the quit at its end.
std::string TickedCode()
{
    return Handler("s.ticks = s.ticks + 1 "
                   "if s.phase == 0 and s.ticks >= 30 and s.draws > 0 then s.phase = 1 "
        + Say("'ready'")
        + " end "
          "if s.phase == 3 and s.moves >= 5 then s.phase = 4 s.stop = s.ticks + "
        + std::to_string(kQuietTicks) + " " + Say("'moved'")
        + " end "
          "if (s.phase == 4 and s.ticks >= s.stop) or s.ticks >= "
        + std::to_string(kLastTick) + " then s.phase = 5 "
        + Say("string.format('ticks %d draws %d views %d held %d moves %d', s.ticks, s.draws, s.views, s.held, "
              "s.moves)")
        + " Root.Quit() end");
}

std::string Project()
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Frames\"><Size X=\""
        + std::to_string(kWidth + 40) + "\" Y=\"" + std::to_string(kHeight + 40)
        + "\"/><Children><GUI.Canvas Name=\"Screen\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\""
        + std::to_string(kWidth) + "\" Y=\"" + std::to_string(kHeight) + "\"/><Event_Draw Code=\""
        + Handler("s.draws = s.draws + 1") + "\"/><Event_MouseMoved Code=\""
        + Handler("if s.phase == 3 then s.moves = s.moves + 1 end")
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string keybinds
        = "<Game.Keybinds Name=\"Controls\" Type=\"Game.KeybindsData\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.KeybindsData Name=\"Controls\"><Keybinds Name=\"Jump\"><Inputs KeyboardKey=\"Space\"/>"
          "<Event_Pressed Code=\""
        + Handler("if s.phase == 1 then s.phase = 2 end") + "\"/><Event_Held Code=\""
        + Handler("if s.phase == 2 then s.held = s.held + 1 if s.held == 20 then " + Say("'held'") + " end end")
        + "\"/><Event_Released Code=\"" + Handler("if s.phase == 2 and s.held >= 20 then s.phase = 3 end")
        + "\"/></Keybinds></Game.KeybindsData></Object></Game.Keybinds>";
    const std::string scene
        = "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Level\"><DefaultCamera Clearing=\"Color\"><BackgroundColor Red=\"0.2\" Green=\"0.4\" "
          "Blue=\"0.8\" Alpha=\"1\"/></DefaultCamera><Children><Game.View Name=\"Inner\"><Event_DrawBefore Code=\""
        + Handler("s.views = s.views + 1") + "\"/></Game.View><Game.Object Name=\"Ticker\"><Event_Ticked Code=\""
        + TickedCode() + "\"/></Game.Object></Children></Game.Scene></Object></Game.SceneResource>";
    return "<Root Name=\"Frames\"><Resources>" + window + keybinds + scene
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Keybinds Keybinds=\"Controls\"/>"
          "<Canvases ControlName=\"Screen\"><Scenes Scenes=\"Level\"/></Canvases></Game.Config></Config></Plugins>"
          "</Root>";
}

size_t Lines(const std::string& log)
{
    return size_t(std::count(log.begin(), log.end(), '\n'));
}

// The trace lines of an event, whatever owner and object they name.
size_t Traced(const std::string& log, const std::string& event)
{
    const std::regex line("\\[Trace\\] " + event + ": [^\\n]*\\n");
    return size_t(std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()));
}

} // namespace

TEST(QuietEvents, AGameLogGrowsWithWhatHappensNotWithItsFrames)
{
    ASSERT_TRUE(HaveDisplayTools()) << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.files["project.xml"] = Project();
    options.timeoutSeconds = 300;
    const LiveLog live(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Frames", 90);
    bool held = false, moved = false;
    if (!id.empty() && live.WaitFor("App [Info] ready\n", 90)) {
        const WindowBox box = WaitForSteadyGeometry(id, 20);
        Xdo("windowfocus --sync " + id);
        // Held until the binding has repeated twenty times, however long the frames take.
        Xdo("keydown space", 0);
        held = live.WaitFor("App [Info] held\n", 90);
        Xdo("keyup space");
        // Then the pointer sweeps over the canvas until the canvas has seen five moves.
        for (int step = 0; step < 200 && !moved; ++step) {
            const int x = 20 + (step * 13) % (kWidth - 40), y = 20 + (step * 7) % (kHeight - 40);
            Xdo("mousemove " + std::to_string(box.x + x) + " " + std::to_string(box.y + y), 50);
            moved = live.Count("App [Info] moved\n") > 0;
        }
        if (!moved)
            moved = live.WaitFor("App [Info] moved\n", 30);
    }
    const bool ended = run.wait_for(std::chrono::seconds(240)) == std::future_status::ready;
    if (!ended)
        Xdo("keyup space", 0);
    ASSERT_TRUE(ended) << live.Text();
    const QenResult result = run.get();
    ASSERT_FALSE(id.empty()) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_TRUE(held) << result.log;
    EXPECT_TRUE(moved) << result.log;

    // Every handler ran at its frames and repeats.
    std::smatch summary;
    const std::regex counts(R"(App \[Info\] ticks (\d+) draws (\d+) views (\d+) held (\d+) moves (\d+)\n)");
    ASSERT_TRUE(std::regex_search(result.log, summary, counts)) << result.log;
    EXPECT_GE(std::stoi(summary[1]), kQuietTicks) << result.log;
    EXPECT_GE(std::stoi(summary[2]), 100) << result.log;
    EXPECT_GE(std::stoi(summary[3]), 100) << result.log;
    EXPECT_GE(std::stoi(summary[4]), 20) << result.log;
    EXPECT_GE(std::stoi(summary[5]), 5) << result.log;

    // The frames write nothing; a held key and a sweep of the pointer at most a line each; the press and the release
    // are traced as they happen.
    for (const char* everyFrame : { "Draw", "DrawBefore", "Ticked" })
        EXPECT_EQ(Traced(result.log, everyFrame), 0u) << everyFrame << "\n" << result.log;
    EXPECT_EQ(Traced(result.log, "Pressed"), 1u) << result.log;
    EXPECT_EQ(Traced(result.log, "Released"), 1u) << result.log;
    EXPECT_NE(result.log.find(".Jump\n", result.log.find("[Trace] Pressed: ")), std::string::npos) << result.log;
    // A quiet event is traced once for its run, as the press and the release bracket the hold. (The pointer may have
    // moved over the canvas before, from where an earlier program left it: only the sweep after the release counts.)
    const size_t released = result.log.find("[Trace] Released: ");
    ASSERT_NE(released, std::string::npos) << result.log;
    EXPECT_EQ(Traced(result.log.substr(0, released), "Held"), 1u) << result.log;
    EXPECT_EQ(Traced(result.log.substr(released), "MouseMoved"), 1u) << result.log;
    EXPECT_LT(Lines(result.log), 300u) << result.log;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// The sample game as the build packs it: its hero's Ticked, its canvas's Draw and the walk key's Held run at every
// frame; its log holds the key's press and release and its own reports, not its frames.
TEST(QuietEvents, TheSampleGameLogsItsKeysNotItsFrames)
{
    ASSERT_TRUE(HaveDisplayTools()) << "needs the test display with xdotool and ImageMagick";
    const std::string package = ReadFileBytes(QENTest::BuildPath("examples/game/app.qen"));
    ASSERT_FALSE(package.empty()) << "the build packs " << QENTest::BuildPath("examples/game/app.qen");
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.files["project.xml"] = "<Root/>";
    options.editPackage = [&](std::string& bytes) { bytes = package; };
    options.timeoutSeconds = 180;
    const LiveLog live(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("QEN Sample Game", 90);
    bool walked = false;
    if (!id.empty()) {
        Xdo("windowfocus --sync " + id);
        Xdo("keydown Right", 0);
        walked = live.WaitFor("App [Info] WalkX pressed", 90);
        // The hero walks for some hundred frames before the key goes up.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        Xdo("keyup Right", 0);
        walked = live.WaitFor("App [Info] WalkX released", 90) && walked;
        Xdo("keydown Escape", 0);
    }
    const bool ended = run.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    Xdo("keyup Escape", 0);
    Xdo("keyup Right", 0);
    ASSERT_TRUE(ended) << live.Text();
    const QenResult result = run.get();
    ASSERT_FALSE(id.empty()) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_TRUE(walked) << result.log;
    for (const char* everyFrame : { "Draw", "Ticked" })
        EXPECT_EQ(Traced(result.log, everyFrame), 0u) << everyFrame << "\n" << result.log;
    EXPECT_EQ(Traced(result.log, "Held"), 1u) << result.log;
    EXPECT_GE(Traced(result.log, "Pressed"), 2u) << "the walk key and Escape\n" << result.log;
    EXPECT_GE(Traced(result.log, "Released"), 1u) << result.log;
    EXPECT_LT(Lines(result.log), 300u) << result.log;
}
