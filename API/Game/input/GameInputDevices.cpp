// The device set-up of the plug-in start with its messages, the gates that decide when input counts as the game's,
// and the canvas wheel hook.
#include "API/Game/input/GameInputDevices.h"

#include "API/GUI/Canvas.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/view/GameCanvas.h"
#include "Base/Log.h"
#include "Platform/InputDevices.h"
#include "Toolkit/Backend.h"
#include "Toolkit/EventHandler.h"
#include "Toolkit/NativeWindow.h"
#include "Toolkit/Object.h"
#include "Toolkit/Widget.h"

namespace Game {

namespace {

Toolkit::gui_native_window* NativeWindowOf(const QEN::StrongPtr<GUI::Control>& control)
{
    Toolkit::gui_widget* widget = control ? control->Get_Handle() : nullptr;
    return widget ? widget->get_native_widget() : nullptr;
}

// The top-level window of a bound canvas when its native window exists.
QEN::StrongPtr<GUI::Control> InputWindow(const QEN::StrongPtr<GUI::Canvas>& primary)
{
    QEN::StrongPtr<GUI::Control> window = primary ? primary->Get_Window().lock() : nullptr;
    return NativeWindowOf(window) ? window : nullptr;
}

// Input counts while the window is the active one.
Platform::InputGate WindowGate(const QEN::StrongPtr<GUI::Control>& window)
{
    QEN::WeakPtr<GUI::Control> handle = window;
    return [handle]() {
        Toolkit::gui_native_window* native = NativeWindowOf(handle.lock());
        return native && native->is_active();
    };
}

// Without a window of the game's own, input counts while any window of the application is active.
Platform::InputGate ApplicationGate()
{
    return []() {
        Toolkit::gui_backend* backend = Toolkit::gui_backend::get();
        return backend && backend->get_active_window() != nullptr;
    };
}

// The toolkit delivers a widget's wheel turns to its connections; this one passes them on to the mouse.
class WheelFeed : public Toolkit::gui_event_handler {
public:
    explicit WheelFeed(std::weak_ptr<Platform::MouseDevice> mouse)
        : m_mouse(std::move(mouse))
    {
    }
    void on_wheel(Toolkit::gui_wheel_event& event, void*) override
    {
        if (std::shared_ptr<Platform::MouseDevice> mouse = m_mouse.lock())
            mouse->AddWheelNotches(event.dy);
    }
    bool Feeds(const Platform::MouseDevice* mouse) const { return m_mouse.lock().get() == mouse; }

private:
    std::weak_ptr<Platform::MouseDevice> m_mouse;
};

void CreateGamepads(GameState& state, Platform::InputSystem& system, const Platform::InputGate& gate)
{
    const int32_t count = system.EnumerateGamepads();
    QEN::LogVerbose("Found " + std::to_string(count) + " gamepad(s).");
    for (int32_t index = 0; index < count; ++index) {
        const String number = std::to_string(index + 1);
        std::shared_ptr<Platform::InputDevice> gamepad = system.CreateGamepad(index);
        if (!gamepad) {
            QEN::LogWarning("Could not create gamepad " + number + " device.");
            continue;
        }
        gamepad->SetCooperativeLevel(gate);
        state.GamepadDevices.push_back(gamepad);
        state.GamepadStates.push_back(std::make_shared<Platform::JoystickState>());
        state.GamepadStatesPrevious.push_back(std::make_shared<Platform::JoystickState>());
        QEN::LogVerbose("Created gamepad " + number + " device.");
    }
}

} // namespace

void CreateInputDevices(GameState& state, const QEN::StrongPtr<GUI::Canvas>& primary)
{
    Toolkit::gui_backend* backend = Toolkit::gui_backend::get();
    CreateInputDevices(
        state, primary, Platform::InputSystem::Create(backend ? backend->get_system_display() : nullptr));
}

void CreateInputDevices(
    GameState& state, const QEN::StrongPtr<GUI::Canvas>& primary, std::unique_ptr<Platform::InputSystem> system)
{
    // The game's own window reads mouse and gamepads in the background, as the cursor rules of the tick expect;
    // the keyboard counts only while that window is active, so keys typed into other programs never reach the
    // game.
    QEN::StrongPtr<GUI::Control> window = InputWindow(primary);
    Platform::InputGate keyboardGate;
    Platform::InputGate otherGate;
    if (window) {
        keyboardGate = WindowGate(window);
    } else {
        QEN::LogWarning("Could not find a primary window for input.");
        keyboardGate = ApplicationGate();
        otherGate = keyboardGate;
    }

    state.KeyboardState.assign(Platform::kKeyboardStateSize, 0);
    state.KeyboardStatePrevious.assign(Platform::kKeyboardStateSize, 0);
    state.MouseState = std::make_shared<Platform::MouseState>();
    state.MouseStatePrevious = std::make_shared<Platform::MouseState>();
    state.GamepadDevices.clear();
    state.GamepadStates.clear();
    state.GamepadStatesPrevious.clear();

    if (!system) {
        QEN::LogError("Could not setup DirectInput.");
        return;
    }
    state.DirectInput = std::move(system);

    state.KeyboardDevice = state.DirectInput->CreateKeyboard();
    if (!state.KeyboardDevice) {
        QEN::LogError("Could not create keyboard device.");
    } else {
        state.KeyboardDevice->SetCooperativeLevel(keyboardGate);
        QEN::LogVerbose("Created keyboard device.");
    }

    state.MouseDevice = state.DirectInput->CreateMouse();
    if (!state.MouseDevice) {
        QEN::LogError("Could not create mouse device.");
    } else {
        state.MouseDevice->SetCooperativeLevel(otherGate);
        QEN::LogVerbose("Created mouse device.");
        for (const QEN::StrongPtr<GameCanvas>& gameCanvas : state.Canvases)
            if (QEN::StrongPtr<GUI::Canvas> canvas = gameCanvas ? gameCanvas->Canvas.lock() : nullptr)
                WatchCanvasWheel(state, *canvas);
    }

    CreateGamepads(state, *state.DirectInput, otherGate);
}

void WatchCanvasWheel(const GameState& state, GUI::Canvas& canvas)
{
    Toolkit::gui_widget* widget = canvas.Get_Handle();
    if (!state.MouseDevice || !widget)
        return;
    for (Toolkit::gui_connection* connection = Toolkit::gui_object::find_connections(widget); connection;
         connection = connection->next.get()) {
        auto* feed = dynamic_cast<WheelFeed*>(connection->handler);
        if (feed && !connection->dead && feed->Feeds(state.MouseDevice.get()))
            return;
    }
    auto feed = std::make_unique<WheelFeed>(state.MouseDevice);
    widget->connect(feed.release(), nullptr, true);
}

bool IsCanvasWindowActive(GUI::Canvas& canvas)
{
    if (!canvas.Parent.lock())
        return false;
    Toolkit::gui_native_window* native = NativeWindowOf(canvas.Get_Window().lock());
    return native && native->is_active();
}

} // namespace Game
