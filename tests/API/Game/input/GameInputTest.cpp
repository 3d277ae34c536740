// The game's input over a scripted input system on the recording toolkit back-end: the device set-up and its
// messages, the poll gate, the first cursor over the foreground canvas, gamepad reads and the throttled hit tests.
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/Audio/Audio.h"
#include "API/GUI/Canvas.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/Game/input/GameCursor.h"
#include "API/Game/input/GameInputDevices.h"
#include "API/Game/input/Input.h"
#include "API/Game/input/KeybindsData.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/GamePlugin.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/view/GameCanvas.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/project/Project.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/system/RunFunctions.h"
#include "Base/LogCapture.h"
#include "Platform/InputDevices.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/EventHandler.h"
#include "Toolkit/FakeBackend.h"
#include "Toolkit/Object.h"
#include "Toolkit/Widget.h"

#include <array>
#include <cstring>

// The plug-in start opens SDL's joystick subsystem, which opens the system bus; its library keeps that connection's
// state until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus\n";
}

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;

// What the scripted devices hand out, and what was asked of them.
struct Script {
    bool keyboard = true;
    bool mouse = true;
    // One entry per gamepad the system counts: whether it can be opened.
    std::vector<bool> gamepads;
    std::array<uint8_t, Platform::kKeyboardStateSize> keys {};
    Platform::MouseState pointer;
    std::vector<Platform::JoystickState> pads;
    std::vector<bool> padReadable;
    int32_t keyboardReads = 0;
    int32_t mouseReads = 0;
    double wheelNotches = 0;
};

class ScriptedKeyboard : public Platform::InputDevice {
public:
    explicit ScriptedKeyboard(Script& script)
        : m_script(script)
    {
    }
    bool GetDeviceState(void* data, size_t size) override
    {
        ++m_script.keyboardReads;
        if (size != Platform::kKeyboardStateSize || !Admitted())
            return false;
        std::memcpy(data, m_script.keys.data(), size);
        return true;
    }

private:
    Script& m_script;
};

class ScriptedMouse : public Platform::MouseDevice {
public:
    explicit ScriptedMouse(Script& script)
        : m_script(script)
    {
    }
    void AddWheelNotches(double notches) override { m_script.wheelNotches += notches; }
    bool GetDeviceState(void* data, size_t size) override
    {
        ++m_script.mouseReads;
        if (size != sizeof(Platform::MouseState) || !Admitted())
            return false;
        std::memcpy(data, &m_script.pointer, size);
        return true;
    }

private:
    Script& m_script;
};

class ScriptedGamepad : public Platform::InputDevice {
public:
    ScriptedGamepad(Script& script, size_t index)
        : m_script(script)
        , m_index(index)
    {
    }
    bool GetDeviceState(void* data, size_t size) override
    {
        if (size != sizeof(Platform::JoystickState) || !Admitted() || !m_script.padReadable.at(m_index))
            return false;
        std::memcpy(data, &m_script.pads.at(m_index), size);
        return true;
    }

private:
    Script& m_script;
    size_t m_index;
};

class ScriptedSystem : public Platform::InputSystem {
public:
    explicit ScriptedSystem(Script& script)
        : m_script(script)
    {
    }
    std::unique_ptr<Platform::InputDevice> CreateKeyboard() override
    {
        return m_script.keyboard ? std::make_unique<ScriptedKeyboard>(m_script) : nullptr;
    }
    std::unique_ptr<Platform::MouseDevice> CreateMouse() override
    {
        return m_script.mouse ? std::make_unique<ScriptedMouse>(m_script) : nullptr;
    }
    int32_t EnumerateGamepads() override { return int32_t(m_script.gamepads.size()); }
    std::unique_ptr<Platform::InputDevice> CreateGamepad(int32_t index) override
    {
        if (!m_script.gamepads.at(size_t(index)))
            return nullptr;
        // The pads that open are numbered in the order they open, as their records are.
        const size_t slot = m_opened++;
        m_script.pads.resize(m_opened);
        m_script.padReadable.resize(m_opened, true);
        return std::make_unique<ScriptedGamepad>(m_script, slot);
    }

private:
    Script& m_script;
    size_t m_opened = 0;
};

std::vector<std::pair<Level, String>> Messages(const QEN::LogCapture& log)
{
    std::vector<std::pair<Level, String>> messages;
    for (const QEN::LogRecord& entry : log.Entries())
        if (entry.level != Level::E_Trace && entry.level != Level::E_Debug)
            messages.emplace_back(entry.level, entry.message);
    return messages;
}

class GameInput : public GameObjectFixture {
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUpWith("; GUI and OpenGL registered", [] {
            GUI::RegisterTypes();
            GUI::RegisterMembers();
            OpenGL::RegisterTypes();
            OpenGL::RegisterMembers();
        });
        Root::SystemInfo::Dpi = 96;
        Root::Cursors.assign(1, Root::Cursor());
        project = Root::Project::Func__New();
        config = Game::Config::Func__New();
        project->Plugins.push_back({ {}, config });
        Root::SystemInfo::Set_AppProject(project);
        GUI::ActiveRenderer = OpenGL::Renderer::Func__New();

        MakeGame(Root::Vector2(200, 100));
    }
    void TearDown() override
    {
        // A created window is held by the open windows and its Opened wait; left there it would outlive the toolkit.
        Root::SystemInfo::WaitCallbacks.clear();
        state = nullptr;
        gameCanvas = nullptr;
        window = nullptr;
        canvas = nullptr;
        // Every window made here goes with its widgets while the recording back-end that made them still exists.
        for (const QEN::StrongPtr<GUI::Window>& made : QEN::Array<QEN::StrongPtr<GUI::Window>>(GUI::Windows))
            if (made)
                made->Func_Destroy();
        GUI::Windows.clear();
        GUI::Func_Tick();
        GUI::ActiveRenderer = nullptr;
        Root::SystemInfo::Set_AppProject(nullptr);
        project = nullptr;
        config = nullptr;
        Root::SystemInfo::Dpi = 0;
        GameObjectFixture::TearDown();
    }

    // A window at (300, 200) on the screen holding the game's canvas, bound to a new game state as its current one.
    void MakeGame(const Root::Vector2& canvasSize)
    {
        window = GUI::Window::Func__New();
        canvas = GUI::Canvas::Func__New();
        canvas->Name = "Game";
        canvas->Set_Size(canvasSize);
        window->Func__Add_Children(canvas);
        window->Func_Create();
        TopWindow().screen_origin = { 300, 200 };
        config->Canvases.assign(1, {});
        config->Canvases.back().ControlName = "Game";
        state = Game::GameState::Func__New();
        Root::InstanceValue(m_engine->GetScope("App"), Game::GameState::kVariable)
            = Root::Variant(QEN::StrongPtr<QEN::Abstract>(state));
        ASSERT_EQ(Game::BindCanvas(config, window, state), canvas);
        gameCanvas = state->Canvases.at(0);
        state->CurrentCanvas = gameCanvas;
    }
    Toolkit::Testing::FakeWindow& TopWindow() { return *Toolkit::Testing::Fake(window->Handle->get_native_widget()); }
    void SetUpDevices() { Game::CreateInputDevices(*state, canvas, std::make_unique<ScriptedSystem>(script)); }
    // The pointer at a point of the canvas, in canvas pixels from its client origin on the screen.
    void PointAt(float x, float y)
    {
        Toolkit::gui_point origin;
        ASSERT_TRUE(canvas->Handle->get_native_widget()->get_screen_position(origin));
        ASSERT_EQ(origin.x, 300);
        Root::Cursors[0].Position = Root::Vector3(float(origin.x) + x, float(origin.y) + y, 0);
        Root::Cursors[0].Polled = int32_t(Root::Enum_CursorPollState::E_Position);
    }
    // One tick that polls: a hundredth of a second always opens the gate and leaves it at 0.
    void PollTick()
    {
        Root::SystemInfo::TickInterval = 0.01;
        state->Func_Tick();
    }
    Game::GameCursor& Cursor() { return *gameCanvas->Cursors.at(0); }

    Toolkit::Testing::FakeBackend backend;
    Script script;
    QEN::StrongPtr<Root::Project> project;
    QEN::StrongPtr<Game::Config> config;
    QEN::StrongPtr<GUI::Window> window;
    QEN::StrongPtr<GUI::Canvas> canvas;
    QEN::StrongPtr<Game::GameState> state;
    QEN::StrongPtr<Game::GameCanvas> gameCanvas;
};

// ---- Device set-up ----

TEST_F(GameInput, SetUpLogsEachDeviceAndNumbersEveryGamepadItFinds)
{
    using Messages_ = std::vector<std::pair<Level, String>>;
    struct Case {
        const char* what;
        bool system;
        bool window;
        bool keyboard;
        bool mouse;
        std::vector<bool> gamepads;
        Messages_ messages;
        size_t pads;
    };
    const Case cases[] = {
        { "everything", true, true, true, true, { true },
            { { Level::E_Verbose, "Created keyboard device." }, { Level::E_Verbose, "Created mouse device." },
                { Level::E_Verbose, "Found 1 gamepad(s)." }, { Level::E_Verbose, "Created gamepad 1 device." } },
            1 },
        { "no gamepads", true, true, true, true, {},
            { { Level::E_Verbose, "Created keyboard device." }, { Level::E_Verbose, "Created mouse device." },
                { Level::E_Verbose, "Found 0 gamepad(s)." } },
            0 },
        { "the second of three gamepads fails", true, true, true, true, { true, false, true },
            { { Level::E_Verbose, "Created keyboard device." }, { Level::E_Verbose, "Created mouse device." },
                { Level::E_Verbose, "Found 3 gamepad(s)." }, { Level::E_Verbose, "Created gamepad 1 device." },
                { Level::E_Warning, "Could not create gamepad 2 device." },
                { Level::E_Verbose, "Created gamepad 3 device." } },
            2 },
        { "no keyboard or mouse", true, true, false, false, {},
            { { Level::E_Error, "Could not create keyboard device." },
                { Level::E_Error, "Could not create mouse device." }, { Level::E_Verbose, "Found 0 gamepad(s)." } },
            0 },
        { "no window", true, false, true, true, {},
            { { Level::E_Warning, "Could not find a primary window for input." },
                { Level::E_Verbose, "Created keyboard device." }, { Level::E_Verbose, "Created mouse device." },
                { Level::E_Verbose, "Found 0 gamepad(s)." } },
            0 },
        { "no input system", false, true, true, true, { true }, { { Level::E_Error, "Could not setup DirectInput." } },
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script = Script();
        script.keyboard = c.keyboard;
        script.mouse = c.mouse;
        script.gamepads = c.gamepads;
        QEN::StrongPtr<Game::GameState> fresh = Game::GameState::Func__New();
        QEN::LogCapture log;
        Game::CreateInputDevices(*fresh, c.window ? canvas : nullptr,
            c.system ? std::make_unique<ScriptedSystem>(script) : std::unique_ptr<Platform::InputSystem>());
        EXPECT_EQ(Messages(log), c.messages);
        // The records exist whatever the devices did, zero-filled and separate.
        EXPECT_EQ(fresh->KeyboardState, QEN::Array<uint8_t>(256, 0));
        EXPECT_EQ(fresh->KeyboardStatePrevious, QEN::Array<uint8_t>(256, 0));
        ASSERT_TRUE(fresh->MouseState && fresh->MouseStatePrevious);
        EXPECT_NE(fresh->MouseState, fresh->MouseStatePrevious);
        EXPECT_EQ(bool(fresh->KeyboardDevice), c.system && c.keyboard);
        EXPECT_EQ(bool(fresh->MouseDevice), c.system && c.mouse);
        EXPECT_EQ(fresh->GamepadDevices.size(), c.pads);
        EXPECT_EQ(fresh->GamepadStates.size(), c.pads);
        EXPECT_EQ(fresh->GamepadStatesPrevious.size(), c.pads);
        for (size_t i = 0; i < c.pads; ++i)
            EXPECT_NE(fresh->GamepadStates[i], fresh->GamepadStatesPrevious[i]);
    }
}

// ---- The poll gate ----

TEST_F(GameInput, DevicesAreReadOncePerHundredthOfASecondAndTheGateRestartsFromZero)
{
    SetUpDevices();
    PollTick();
    ASSERT_EQ(script.keyboardReads, 1);
    // Three ticks of 4 ms reach 12 ms: the third polls, and the gate starts again from 0, not from the 2 ms over,
    // so the fifth tick (which would reach 10 ms from 2 ms) does not poll and the sixth does.
    const int32_t expected[] = { 1, 1, 2, 2, 2, 3, 3, 3, 4 };
    Root::SystemInfo::TickInterval = 0.004;
    for (size_t tick = 0; tick < std::size(expected); ++tick) {
        SCOPED_TRACE(tick + 1);
        state->Func_Tick();
        EXPECT_EQ(script.keyboardReads, expected[tick]);
        EXPECT_EQ(script.mouseReads, expected[tick]);
    }
    // The cursor's hit-test clock runs on every tick, polled or not.
    EXPECT_NEAR(Cursor().HitTestTimeLast, 0.01f + 9 * 0.004f, 1e-6f);
}

TEST_F(GameInput, TheFirstPollKeepsTheZeroedRecordsAsThePreviousOnes)
{
    script.gamepads = { true };
    SetUpDevices();
    script.keys[0x1E] = 0x80;
    script.pointer.lX = 7;
    script.pointer.rgbButtons[0] = 0x80;
    script.pads[0].lX = 65535;
    PointAt(50, 50);
    PollTick();
    EXPECT_EQ(state->KeyboardStatePrevious, QEN::Array<uint8_t>(256, 0));
    EXPECT_EQ(state->KeyboardState[0x1E], 0x80);
    EXPECT_EQ(state->MouseStatePrevious->lX, 0);
    EXPECT_EQ(state->MouseStatePrevious->rgbButtons[0], 0);
    EXPECT_EQ(state->MouseState->lX, 7);
    EXPECT_EQ(state->MouseState->rgbButtons[0], 0x80);
    EXPECT_EQ(state->GamepadStatesPrevious[0]->lX, 0);
    EXPECT_EQ(state->GamepadStates[0]->lX, 65535);
    // The second poll moves the first read into the previous records.
    script.keys[0x1E] = 0;
    PollTick();
    EXPECT_EQ(state->KeyboardStatePrevious[0x1E], 0x80);
    EXPECT_EQ(state->KeyboardState[0x1E], 0);
    EXPECT_EQ(state->MouseStatePrevious->lX, 7);
    EXPECT_EQ(state->GamepadStatesPrevious[0]->lX, 65535);
}

TEST_F(GameInput, WithoutACurrentCanvasNothingIsPolledButTheListenerFollowsItsObject)
{
    SetUpDevices();
    QEN::StrongPtr<Game::Object> listener = MakeObject("Ears");
    listener->Set_Position(Root::Vector3(4, 5, 6));
    state->AudioListenerObject = listener;
    state->CurrentCanvas = QEN::WeakPtr<Game::GameCanvas>();
    Audio::ListenerPosition = Root::Vector3();
    PollTick();
    EXPECT_EQ(Audio::ListenerPosition, Root::Vector3(4, 5, 6));
    EXPECT_EQ(Audio::ListenerOrientation, listener->Get_OrientationWorld());
    EXPECT_EQ(script.keyboardReads, 0);
    EXPECT_EQ(Cursor().HitTestTimeLast, 0.0f);
}

// ---- The first cursor ----

TEST_F(GameInput, TheFirstCursorFollowsTheMouseOnlyOverTheForegroundCanvas)
{
    struct Case {
        const char* what;
        Root::Vector2 pointer;
        bool active;
        Root::Vector2 canvasSize;
        Root::Vector3 position;
        bool valid;
    };
    // The cursor starts each case at (33, 44).
    const Case cases[] = {
        { "inside", { 50, 50 }, true, { 200, 100 }, { 50, 50, 0 }, true },
        { "left edge counts", { 0, 50 }, true, { 200, 100 }, { 0, 50, 0 }, true },
        { "right edge counts, clamped to the last pixel", { 200, 50 }, true, { 200, 100 }, { 199, 50, 0 }, true },
        { "top edge does not count", { 50, 0 }, true, { 200, 100 }, { 50, 0, 0 }, false },
        { "bottom edge does not count, clamped", { 50, 100 }, true, { 200, 100 }, { 50, 99, 0 }, false },
        { "outside up and left, clamped to 0", { -20, -7 }, true, { 200, 100 }, { 0, 0, 0 }, false },
        { "outside down and right", { 250.5f, 130 }, true, { 200, 100 }, { 199, 99, 0 }, false },
        { "a smaller canvas clamps to its own last pixel", { 180, 50 }, true, { 150, 100 }, { 149, 50, 0 }, false },
        { "a canvas one pixel wide is not clamped", { 5, 50 }, true, { 1, 100 }, { 5, 50, 0 }, false },
        { "window in the background", { 50, 50 }, false, { 200, 100 }, { 33, 44, 0 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeGame(c.canvasSize);
        ASSERT_EQ(canvas->Get_Size(), c.canvasSize);
        SetUpDevices();
        TopWindow().active = c.active;
        Cursor().Position = Root::Vector3(33, 44, 0);
        script.pointer = Platform::MouseState();
        script.pointer.lX = 3;
        script.pointer.lY = -2;
        script.pointer.lZ = 120;
        script.pointer.rgbButtons[0] = 0x80;
        script.pointer.rgbButtons[4] = 0x80;
        PointAt(c.pointer.X, c.pointer.Y);
        PollTick();
        EXPECT_EQ(Cursor().Position, c.position);
        EXPECT_EQ(Cursor().Valid, c.valid);
        // The movement always reaches the cursor; the buttons only count over the foreground canvas.
        EXPECT_EQ(Cursor().Delta, Root::Vector3(3, -2, 120));
        EXPECT_EQ(state->MouseState->lZ, 120);
        EXPECT_EQ(state->MouseState->rgbButtons[0], c.valid ? 0x80 : 0);
        EXPECT_EQ(state->MouseState->rgbButtons[4], c.valid ? 0x80 : 0);
    }
}

TEST_F(GameInput, FailedReadsZeroTheKeyboardAndMouseAndKeepTheGamepadRecord)
{
    script.gamepads = { true, true };
    SetUpDevices();
    script.keys[0x2C] = 0x80;
    script.pointer.lX = 5;
    script.pads[0].rgbButtons[3] = 0x80;
    script.pads[1].rgbButtons[4] = 0x80;
    PointAt(50, 50);
    PollTick();
    ASSERT_EQ(state->ValidGamepads, QEN::Array<bool>({ true, true }));
    const Root::Vector3 placed = Cursor().Position;

    // The second pad stops answering; the keyboard and mouse devices are gone.
    script.padReadable[1] = false;
    script.pads[1].rgbButtons[4] = 0;
    script.pads[0].rgbButtons[3] = 0;
    state->KeyboardDevice = nullptr;
    state->MouseDevice = nullptr;
    PointAt(90, 60);
    PollTick();
    EXPECT_EQ(state->KeyboardState, QEN::Array<uint8_t>(256, 0));
    EXPECT_EQ(state->KeyboardStatePrevious[0x2C], 0x80);
    EXPECT_EQ(state->MouseState->lX, 0);
    EXPECT_EQ(state->MouseStatePrevious->lX, 5);
    // An unread mouse leaves the cursor where it was, and not valid.
    EXPECT_EQ(Cursor().Position, placed);
    EXPECT_FALSE(Cursor().Valid);
    EXPECT_EQ(state->ValidGamepads, QEN::Array<bool>({ true, false }));
    EXPECT_EQ(state->GamepadStates[0]->rgbButtons[3], 0);
    EXPECT_EQ(state->GamepadStates[1]->rgbButtons[4], 0x80);
    // Its flag comes back with its next good read.
    script.padReadable[1] = true;
    PollTick();
    EXPECT_EQ(state->ValidGamepads, QEN::Array<bool>({ true, true }));
    EXPECT_EQ(state->GamepadStates[1]->rgbButtons[4], 0);
}

TEST_F(GameInput, TheKeyboardCountsOnlyWhileTheGamesWindowIsActive)
{
    SetUpDevices();
    script.keys[0x1E] = 0x80;
    PointAt(50, 50);
    PollTick();
    EXPECT_EQ(state->KeyboardState[0x1E], 0x80);
    TopWindow().active = false;
    PollTick();
    EXPECT_EQ(state->KeyboardState, QEN::Array<uint8_t>(256, 0));
    TopWindow().active = true;
    PollTick();
    EXPECT_EQ(state->KeyboardState[0x1E], 0x80);

    // Without a window of the game's own, every device waits for a window of the application to be active; the
    // recording back-end never has one.
    state = Game::GameState::Func__New();
    state->CurrentCanvas = gameCanvas;
    script.gamepads = { true };
    {
        QEN::LogCapture log;
        Game::CreateInputDevices(*state, nullptr, std::make_unique<ScriptedSystem>(script));
        EXPECT_TRUE(log.Contains(Level::E_Warning, "Could not find a primary window for input."));
    }
    script.pointer.rgbButtons[0] = 0x80;
    script.pads[0].lY = 123;
    PollTick();
    EXPECT_EQ(state->KeyboardState, QEN::Array<uint8_t>(256, 0));
    EXPECT_EQ(state->MouseState->rgbButtons[0], 0);
    EXPECT_FALSE(Cursor().Valid);
    EXPECT_EQ(state->ValidGamepads, QEN::Array<bool>({ false }));
    EXPECT_EQ(state->GamepadStates[0]->lY, 0);
}

TEST_F(GameInput, WheelTurnsOverABoundCanvasReachTheMouse)
{
    SetUpDevices();
    Toolkit::gui_wheel_event turn;
    turn.sender = canvas->Handle;
    turn.dy = 1.0;
    Toolkit::gui_object::raise_event(turn, Toolkit::gui_slot::on_wheel);
    turn.dy = -0.5;
    Toolkit::gui_object::raise_event(turn, Toolkit::gui_slot::on_wheel);
    EXPECT_EQ(script.wheelNotches, 0.5);
    // Hooked once however often the tick looks at the canvas.
    PollTick();
    PollTick();
    turn.dy = 2.0;
    Toolkit::gui_object::raise_event(turn, Toolkit::gui_slot::on_wheel);
    EXPECT_EQ(script.wheelNotches, 2.5);
}

TEST_F(GameInput, KeyBindingSetsAreTickedWithWhatThePollRead)
{
    SetUpDevices();
    QEN::StrongPtr<Game::KeybindsData> set = Game::KeybindsData::Func__New();
    QEN::StrongPtr<Game::Keybind> binding = Game::Keybind::Func__New();
    binding->Inputs.push_back(Game::Input::Func_CreateInput("Space"));
    set->Keybinds.push_back(binding);
    state->KeybindsDatas.push_back(set);
    ASSERT_EQ(Game::KeybindsData::ScanCode(binding->Inputs[0].KeyboardKey), 0x39);

    script.keys[0x39] = 0x80;
    PollTick();
    EXPECT_EQ(binding->Func_GetValue(0), 1.0f);
    // Between polls the set reads the same record again; a key typed while another window is active is up.
    Root::SystemInfo::TickInterval = 0.004;
    state->Func_Tick();
    EXPECT_EQ(binding->Func_GetValue(0), 1.0f);
    TopWindow().active = false;
    PollTick();
    EXPECT_EQ(binding->Func_GetValue(0), 0.0f);
}

// ---- Hit-test schedule ----

TEST_F(GameInput, MovingValidCursorsAreHitTestedAtTheConfiguredRate)
{
    struct Case {
        const char* what;
        float rate;
        int32_t moveX;
        // Ticks of 10 ms after which the hit test ran and the clock restarted.
        std::vector<int32_t> resets;
    };
    // 30 a second is every 33.3 ms: the clock passes it at 40 ms. A rate of 0 never tests; a negative one always.
    const Case cases[] = {
        { "30 a second", 30.0f, 1, { 4, 8 } },
        { "100 a second", 100.0f, 1, { 2, 4, 6, 8 } },
        { "never", 0.0f, 1, {} },
        { "negative", -1.0f, 1, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "a cursor that does not move", 30.0f, 0, {} },
    };
    SetUpDevices();
    PointAt(50, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config->CursorHitTestFramerate = c.rate;
        script.pointer = Platform::MouseState();
        script.pointer.lX = c.moveX;
        Cursor().HitTestTimeLast = 0.0f;
        std::vector<int32_t> resets;
        for (int32_t tick = 1; tick <= 8; ++tick) {
            PollTick();
            if (Cursor().HitTestTimeLast == 0.0f)
                resets.push_back(tick);
        }
        EXPECT_EQ(resets, c.resets);
    }
    // With an empty cursor list the poll reports the bad index and places nothing.
    gameCanvas->Cursors.clear();
    QEN::LogCapture log;
    PollTick();
    EXPECT_TRUE(log.Contains(Level::E_Error, "Invalid 'Game.GameCursor' array index: 0, size: 0"));
}

} // namespace
