// Game input through the real player: the plug-in start makes the devices for the configured canvas's window, the
// game tick reads the X server's keyboard and pointer, and a key binding of a keybinds resource reports a held Space
// to its script handlers, which read the first cursor where the pointer is on the canvas; a handler that quits from
// inside the game tick ends the run cleanly.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace QENTest;

namespace {

constexpr int kWidth = 320, kHeight = 240;

std::string Project(const std::string& pressed, const std::string& released)
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Input\"><Size X=\""
        + std::to_string(kWidth + 40) + "\" Y=\"" + std::to_string(kHeight + 40)
        + "\"/><Children><GUI.Container Name=\"Row\"><Size X=\"" + std::to_string(kWidth) + "\" Y=\""
        + std::to_string(kHeight) + "\"/><Children><GUI.Canvas Name=\"Game\"><Position X=\"0\" Y=\"0\"/><Size X=\""
        + std::to_string(kWidth) + "\" Y=\"" + std::to_string(kHeight)
        + "\"/></GUI.Canvas></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string keybinds
        = "<Game.Keybinds Name=\"Controls\" Type=\"Game.KeybindsData\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.KeybindsData Name=\"Controls\"><Keybinds Name=\"Jump\"><Inputs KeyboardKey=\"Space\"/>"
          "<Event_Pressed Code=\""
        + XmlAttribute(pressed) + "\"/><Event_Released Code=\"" + XmlAttribute(released)
        + "\"/></Keybinds></Game.KeybindsData></Object></Game.Keybinds>";
    const std::string start = "Root.Delay(Root.Time(1))\nGUI.Windows[1].Caption = 'Ready'\n";
    return "<Root Name=\"Input\"><Resources>" + window + keybinds
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Keybinds Keybinds=\"Controls\"/>"
          "<Canvases ControlName=\"Game\"/></Game.Config></Config></Plugins><API NodeType=\"namespace\"><Children "
          "NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

// The handlers see the binding's value and delta; the release also reports the first cursor of the canvas, and
// ends the run from a later frame, outside the game tick.
std::string HeldProject()
{
    const std::string pressed
        = Say("string.format('pressed %g %g', Value, Delta)") + "\nGUI.Windows[1].Caption = 'Held'";
    const std::string released = "local cursor = _GameState.Canvases[1].Cursors[1]\n"
        + Say("string.format('released %g %g at %d,%d valid %d', Value, Delta, cursor.Position.X, cursor.Position.Y, "
              "cursor.Valid)")
        + "\nRoot.Delay(Root.Time(0.1))\nRoot.Quit()";
    return Project(pressed, released);
}

} // namespace

TEST(GameInput, AHeldKeyReachesItsBindingAndThePointerPlacesTheFirstCursor)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = HeldProject();
    options.timeoutSeconds = 90;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Ready", 60);
    if (!id.empty()) {
        // The canvas sits at the window's client origin.
        const WindowBox box = WindowGeometry(id);
        Xdo("windowfocus --sync " + id);
        // From elsewhere first: a synchronous move to where the pointer already is waits for a motion.
        Xdo("mousemove " + std::to_string(box.x + 10) + " " + std::to_string(box.y + 10), 0);
        Xdo("mousemove --sync " + std::to_string(box.x + 100) + " " + std::to_string(box.y + 60));
        // Held until the binding has seen it: the game reads the key state a hundred times a second.
        Xdo("keydown space", 0);
        const bool held = !WaitForWindow("Held", 30).empty();
        Xdo("keyup space", 0);
        EXPECT_TRUE(held);
    }
    const bool ended = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!ended)
        Xdo("keyup space", 0);
    ASSERT_TRUE(ended);
    const QenResult result = run.get();
    ASSERT_FALSE(id.empty()) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("Created keyboard device."), std::string::npos) << result.log;
    size_t from = 0;
    for (const char* line : { "App [Info] pressed 1 -1", "App [Info] released 0 1 at 100,60 valid 1" }) {
        const size_t found = result.log.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << result.log;
        from = found;
    }
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// A binding's handler that quits runs inside the game tick, so the plug-ins terminate while that frame's tick
// functions are still being called, the renderer's among them: the run still ends cleanly.
TEST(GameInput, AKeyBindingThatQuitsInsideTheGameTickEndsTheRunCleanly)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = Project(Say("'quitting in the game tick'") + "\nRoot.Quit()", "");
    options.timeoutSeconds = 90;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Ready", 60);
    if (!id.empty()) {
        Xdo("windowfocus --sync " + id);
        Xdo("keydown space", 0);
    }
    const bool ended = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    Xdo("keyup space", 0);
    ASSERT_TRUE(ended);
    const QenResult result = run.get();
    ASSERT_FALSE(id.empty()) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] quitting in the game tick", "Engine [Info] Quitting application.",
                      "Engine [Info] Finishing application with exit code: 0x0" }),
        "")
        << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
