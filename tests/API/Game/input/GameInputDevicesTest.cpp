// The game's devices as the plug-in start makes them, read by the game tick from the real X server under the test
// display (driven by xdotool) and from SDL virtual joysticks: scan-code bytes, the keyboard of an inactive window,
// pointer movement, buttons and wheel notches, and gamepad records with their flags.
#include "API/Game/input/GameInputDevices.h"
#include "API/GUI/Canvas.h"
#include "API/Game/input/GameCursor.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/GamePlugin.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/view/GameCanvas.h"
#include "API/Root/script/InstanceModel.h"
#include "Base/LogCapture.h"
#include "GameGtkFixture.h"
#include "PointerMove.h"
#include "Toolkit/NativeWindow.h"
#include "Toolkit/Widget.h"

#include <SDL.h>

#include <cstdio>
#include <functional>

namespace {

using Toolkit::Testing::Settle;

// Runs xdotool with the arguments; its output, or nothing when it failed.
String Xdotool(const String& arguments)
{
    String output;
    FILE* pipe = popen(("xdotool " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    return pclose(pipe) == 0 ? (output.empty() ? String("ok") : output) : String();
}

bool HaveXdotool()
{
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

class GameRealInput : public GameTest::GameGtkFixture {
protected:
    void SetUp() override
    {
        GameGtkFixture::SetUp();
        if (IsSkipped())
            return;
        if (!HaveXdotool())
            GTEST_SKIP() << "xdotool missing";
        // A move with --sync to where the pointer already is waits for a motion that never comes.
        Toolkit::Testing::ParkPointer();
        config = Game::Config::Func__New();
        config->Canvases.push_back({});
        config->Canvases.back().ControlName = "Game";
    }
    void TearDown() override
    {
        other = nullptr;
        canvas = nullptr;
        GameGtkFixture::TearDown();
    }

    // A window of the caption holding the game's 240 by 160 canvas, shown and drawn.
    QEN::StrongPtr<GUI::Window> ShowWindow(const String& caption, QEN::StrongPtr<GUI::Canvas>* made)
    {
        QEN::StrongPtr<GUI::Window> shown = GUI::Window::Func__New();
        shown->Caption = caption;
        shown->Set_Size(Root::Vector2(300, 220));
        QEN::StrongPtr<GUI::Canvas> inside = GUI::Canvas::Func__New();
        inside->Name = caption == kGameCaption ? "Game" : "Other";
        inside->Set_Position(Root::Vector2(20, 30));
        inside->Set_Size(Root::Vector2(240, 160));
        shown->Func__Add_Children(inside);
        shown->Func_Show();
        Settle(10);
        if (made)
            *made = inside;
        return shown;
    }
    // The plug-in start on the shown game window; the game canvas is made the current one, as its first draw does.
    void StartGame()
    {
        window = ShowWindow(kGameCaption, &canvas);
        QEN::LogCapture log;
        Game::PluginStart(config);
        state = Game::GameState::FromAppScope();
        ASSERT_TRUE(state);
        ASSERT_EQ(state->Canvases.size(), 1u);
        state->CurrentCanvas = state->Canvases[0];
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Verbose, "Created keyboard device."));
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Verbose, "Created mouse device."));
        EXPECT_FALSE(log.Contains(Root::Enum_LogLevel::E_Warning, "Could not find a primary window for input."));
    }
    // Gives the window the keyboard focus and waits until the toolkit sees it active (or not).
    void Focus(const String& caption, const QEN::StrongPtr<GUI::Canvas>& target, bool active)
    {
        const String id = Xdotool("search --sync --name '^" + caption + "$'");
        ASSERT_FALSE(id.empty());
        ASSERT_FALSE(Xdotool("windowfocus --sync " + id.substr(0, id.find('\n'))).empty());
        WaitFor([&] { return Game::IsCanvasWindowActive(*target); }, "the window to become active");
        WaitFor([&] { return Game::IsCanvasWindowActive(*canvas) == active; }, "the game window's active state");
    }
    void WaitFor(const std::function<bool()>& condition, const char* what)
    {
        for (int round = 0; round < 400 && !condition(); ++round)
            Settle(1);
        ASSERT_TRUE(condition()) << "waited for " << what;
    }
    // One polling game tick; the pointer position is asked anew, as after every frame tick.
    void PollTick()
    {
        Root::SystemInfo::TickInterval = 0.01;
        Root::Cursors[0].Set_Polled(0);
        state->Func_Tick();
    }
    std::vector<int> DownBytes()
    {
        std::vector<int> down;
        for (size_t code = 0; code < state->KeyboardState.size(); ++code)
            if (state->KeyboardState[code])
                down.push_back(int(code));
        return down;
    }
    // The screen point of a canvas pixel.
    std::pair<int, int> ScreenPoint(int x, int y)
    {
        Toolkit::gui_point origin;
        EXPECT_TRUE(canvas->Handle->get_native_widget()->get_screen_position(origin));
        return { origin.x + x, origin.y + y };
    }
    void MoveTo(int x, int y)
    {
        const auto [screenX, screenY] = ScreenPoint(x, y);
        ASSERT_FALSE(Xdotool(QENTest::PointerMoveArguments(screenX, screenY)).empty());
    }

    static constexpr const char* kGameCaption = "QEN game input";
    QEN::StrongPtr<Game::Config> config;
    QEN::StrongPtr<GUI::Canvas> canvas;
    QEN::StrongPtr<GUI::Window> other;
};

TEST_F(GameRealInput, KeysGiveTheirScanCodeBytesOnlyWhileTheGameWindowIsActive)
{
    StartGame();
    MoveTo(100, 80);
    Focus(kGameCaption, canvas, true);
    struct Case {
        const char* key;
        int scanCode;
        // xdotool presses the left-hand key of a modifier along with the right-hand one; the case lets it go.
        const char* extra;
    };
    const Case cases[] = { { "a", 0x1E, "" }, { "z", 0x2C, "" }, { "Left", 0xCB, "" }, { "Up", 0xC8, "" },
        { "Right", 0xCD, "" }, { "Down", 0xD0, "" }, { "Control_R", 0x9D, " keyup Control_L" },
        { "Alt_R", 0xB8, " keyup Alt_L" }, { "Shift_R", 0x36, " keyup Shift_L" }, { "Shift_L", 0x2A, "" },
        { "KP_Enter", 0x9C, "" }, { "KP_Divide", 0xB5, "" }, { "Home", 0xC7, "" }, { "space", 0x39, "" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_FALSE(Xdotool(String("keydown ") + c.key + c.extra).empty());
        PollTick();
        EXPECT_EQ(DownBytes(), std::vector<int>({ c.scanCode }));
        if (!DownBytes().empty())
            EXPECT_EQ(state->KeyboardState[c.scanCode], 0x80);
        ASSERT_FALSE(Xdotool(String("keyup ") + c.key).empty());
        PollTick();
        EXPECT_EQ(DownBytes(), std::vector<int>());
    }

    // With another window of the desktop active, a held key reads as up.
    QEN::StrongPtr<GUI::Canvas> otherCanvas;
    other = ShowWindow("QEN other window", &otherCanvas);
    Focus("QEN other window", otherCanvas, false);
    ASSERT_FALSE(Xdotool("keydown a").empty());
    PollTick();
    EXPECT_EQ(DownBytes(), std::vector<int>());
    Focus(kGameCaption, canvas, true);
    PollTick();
    EXPECT_EQ(DownBytes(), std::vector<int>({ 0x1E }));
    ASSERT_FALSE(Xdotool("keyup a").empty());
    other->Func_Destroy();
}

// The cursor a script reads stays on its canvas pixel wherever the window moves: before the toolkit has seen the
// move (its events still waiting) and after.
TEST_F(GameRealInput, TheCursorKeepsItsCanvasPixelWhereverTheWindowMoves)
{
    StartGame();
    MoveTo(100, 80);
    Focus(kGameCaption, canvas, true);
    PollTick();
    const Game::GameCursor& cursor = *state->Canvases[0]->Cursors.at(0);
    EXPECT_EQ(cursor.Position, Root::Vector3(100, 80, 0));
    const String found = Xdotool("search --sync --name '^" + String(kGameCaption) + "$'");
    ASSERT_FALSE(found.empty());
    const String id = found.substr(0, found.find('\n'));
    struct Step {
        int x;
        int y;
        bool dispatched;
        int pixelX;
        int pixelY;
    };
    for (const Step& step :
        { Step { 150, 120, false, 60, 50 }, Step { 40, 200, false, 200, 20 }, Step { 90, 60, true, 10, 140 } }) {
        SCOPED_TRACE(std::to_string(step.x) + ", " + std::to_string(step.y));
        const auto before = ScreenPoint(0, 0);
        ASSERT_FALSE(
            Xdotool("windowmove --sync " + id + " " + std::to_string(step.x) + " " + std::to_string(step.y)).empty());
        if (step.dispatched)
            Settle(5);
        ASSERT_NE(ScreenPoint(0, 0), before);
        MoveTo(step.pixelX, step.pixelY);
        PollTick();
        EXPECT_TRUE(cursor.Valid);
        EXPECT_EQ(cursor.Position, Root::Vector3(float(step.pixelX), float(step.pixelY), 0));
        // A tick with the pointer still: the same pixel.
        PollTick();
        EXPECT_EQ(cursor.Position, Root::Vector3(float(step.pixelX), float(step.pixelY), 0));
    }
}

TEST_F(GameRealInput, PointerMovesButtonsAndWheelNotchesFillTheMouseRecord)
{
    StartGame();
    MoveTo(100, 80);
    Focus(kGameCaption, canvas, true);
    PollTick();
    MoveTo(130, 70);
    PollTick();
    EXPECT_EQ(state->MouseState->lX, 30);
    EXPECT_EQ(state->MouseState->lY, -10);
    const Game::GameCursor& cursor = *state->Canvases[0]->Cursors.at(0);
    EXPECT_TRUE(cursor.Valid);
    EXPECT_EQ(cursor.Position, Root::Vector3(130, 70, 0));
    EXPECT_EQ(cursor.Delta, Root::Vector3(30, -10, 0));
    PollTick();
    EXPECT_EQ(state->MouseState->lX, 0);

    // X numbers the buttons left 1, middle 2, right 3, side 8 and 9.
    struct Case {
        int button;
        int byte;
    };
    for (const Case& c : { Case { 1, 0 }, Case { 3, 1 }, Case { 2, 2 }, Case { 8, 3 }, Case { 9, 4 } }) {
        SCOPED_TRACE(c.button);
        ASSERT_FALSE(Xdotool("mousedown " + std::to_string(c.button)).empty());
        PollTick();
        for (int byte = 0; byte < 8; ++byte)
            EXPECT_EQ(state->MouseState->rgbButtons[byte], byte == c.byte ? 0x80 : 0) << "byte " << byte;
        ASSERT_FALSE(Xdotool("mouseup " + std::to_string(c.button)).empty());
        PollTick();
        EXPECT_EQ(state->MouseState->rgbButtons[c.byte], 0);
    }

    // Notches reach the record through the canvas's scroll events: 120 each, positive away from the user.
    struct Turn {
        const char* buttons;
        int32_t total;
    };
    for (const Turn& turn : { Turn { "click --repeat 2 4", 240 }, Turn { "click 5", -120 } }) {
        SCOPED_TRACE(turn.buttons);
        ASSERT_FALSE(Xdotool(turn.buttons).empty());
        int32_t total = 0;
        WaitFor(
            [&] {
                PollTick();
                total += state->MouseState->lZ;
                return total == turn.total;
            },
            "the wheel notches");
        EXPECT_EQ(cursor.Delta.Z, float(state->MouseState->lZ));
    }
}

TEST_F(GameRealInput, VirtualJoysticksFillTheGamepadRecordsAndADetachedOneLosesItsFlag)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 4, 1);
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    SDL_Joystick* pad = SDL_JoystickOpen(first);
    ASSERT_TRUE(pad);
    {
        QEN::LogCapture log;
        StartGame();
        EXPECT_TRUE(log.Contains(
            Root::Enum_LogLevel::E_Verbose, "Found " + std::to_string(SDL_NumJoysticks()) + " gamepad(s)."));
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Verbose, "Created gamepad 2 device."));
    }
    ASSERT_EQ(state->GamepadDevices.size(), size_t(SDL_NumJoysticks()));
    SDL_JoystickSetVirtualAxis(pad, 0, 32767);
    SDL_JoystickSetVirtualAxis(pad, 5, -32768);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(pad, 3, SDL_PRESSED);
    PollTick();
    ASSERT_GE(state->ValidGamepads.size(), 2u);
    EXPECT_TRUE(state->ValidGamepads[first]);
    EXPECT_TRUE(state->ValidGamepads[second]);
    const Platform::JoystickState& record = *state->GamepadStates[first];
    EXPECT_EQ(record.lX, 65535);
    EXPECT_EQ(record.lRz, 0);
    EXPECT_EQ(record.lY, 32768);
    EXPECT_EQ(record.rgdwPOV[0], 9000u);
    EXPECT_EQ(record.rgbButtons[3], 0x80);

    ASSERT_EQ(SDL_JoystickDetachVirtual(second), 0);
    PollTick();
    EXPECT_TRUE(state->ValidGamepads[first]);
    EXPECT_FALSE(state->ValidGamepads[second]);

    SDL_JoystickClose(pad);
    state = nullptr;
    Root::InstanceValue(m_engine->GetScope("App"), Game::GameState::kVariable) = Root::Variant();
    SDL_JoystickDetachVirtual(first);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

} // namespace
