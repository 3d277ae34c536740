// The game tick: the audio listener, the input poll with the first cursor, the throttled cursor hit tests and the
// key-binding sets.
#include "API/Game/plugin/GameState.h"

#include "API/Audio/Audio.h"
#include "API/GUI/Canvas.h"
#include "API/GUI/Renderer.h"
#include "API/Game/GameTypes.h"
#include "API/Game/input/GameCursor.h"
#include "API/Game/input/GameInputDevices.h"
#include "API/Game/input/KeybindsData.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/view/GameCanvas.h"
#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/OpenGL/VRBackend.h"
#include "API/Root/project/Project.h"
#include "API/Root/system/SystemInfo.h"

#include <cmath>
#include <cstring>

namespace Game {

namespace {

constexpr float kPollInterval = 0.01f;

// Shared by every game state: the devices are the process's.
float g_pollAccumulator = 0.0f;

// A device that could not be made reads as a device whose read failed.
bool ReadDevice(Platform::InputDevice* device, void* data, size_t size)
{
    if (!device)
        return false;
    device->Acquire();
    device->Poll();
    return device->GetDeviceState(data, size);
}

void PollKeyboard(GameState& state)
{
    state.KeyboardStatePrevious = state.KeyboardState;
    if (state.KeyboardState.empty()
        || !ReadDevice(state.KeyboardDevice.get(), state.KeyboardState.data(), state.KeyboardState.size()))
        std::fill(state.KeyboardState.begin(), state.KeyboardState.end(), uint8_t(0));
}

void ClearButtons(Platform::MouseState& mouse)
{
    std::memset(mouse.rgbButtons, 0, sizeof mouse.rgbButtons);
}

// Keeps a coordinate on the canvas's pixels; the bound is taken in double precision, as the canvas size is.
float ClampToPixels(float value, float extent)
{
    const double last = std::floor(double(extent) - 1.0);
    if (double(value) > last)
        return float(last);
    return value < 0.0f ? 0.0f : value;
}

void PollMouse(GameState& state, GameCanvas& gameCanvas, const QEN::StrongPtr<GUI::Canvas>& canvas)
{
    QEN::StrongPtr<GameCursor> cursor = gameCanvas.Cursors.at(0);
    if (cursor)
        cursor->Valid = false;
    if (!state.MouseState || !state.MouseStatePrevious)
        return;
    *state.MouseStatePrevious = *state.MouseState;
    if (!ReadDevice(state.MouseDevice.get(), state.MouseState.get(), sizeof(Platform::MouseState))) {
        *state.MouseState = Platform::MouseState();
        return;
    }
    if (!cursor)
        return;
    Platform::MouseState& mouse = *state.MouseState;
    cursor->Delta = Root::Vector3(float(mouse.lX), float(mouse.lY), float(mouse.lZ));
    // A canvas control that is gone has no size and no window in the foreground.
    const Root::Vector2 size = canvas ? canvas->Get_Size().ScaleDpi() : Root::Vector2();
    if (canvas && IsCanvasWindowActive(*canvas)) {
        const Root::Vector2 position = canvas->Get_UnprojectCursor().ScaleDpi();
        cursor->Position = Root::Vector3(position.X, position.Y, 0.0f);
        // The cursor counts on the left and right edges but not on the top and bottom ones.
        const bool inside = 0.0f <= position.X && position.X <= size.X && 0.0f < position.Y && position.Y < size.Y;
        if (inside)
            cursor->Valid = true;
        else
            ClearButtons(mouse);
    } else {
        ClearButtons(mouse);
    }
    if (size.X > 1.0f && size.Y > 1.0f) {
        cursor->Position.X = ClampToPixels(cursor->Position.X, size.X);
        cursor->Position.Y = ClampToPixels(cursor->Position.Y, size.Y);
    }
}

void PollGamepads(GameState& state)
{
    QEN::Array<bool> valid(state.GamepadDevices.size(), false);
    for (size_t i = 0; i < state.GamepadDevices.size(); ++i) {
        const JoystickRecord& current = state.GamepadStates.at(int32_t(i));
        const JoystickRecord& previous = state.GamepadStatesPrevious.at(int32_t(i));
        if (!current || !previous)
            continue;
        *previous = *current;
        // A failed read leaves the record as it was.
        Platform::JoystickState read = *current;
        if (ReadDevice(state.GamepadDevices[i].get(), &read, sizeof read)) {
            *current = read;
            valid[i] = true;
        }
    }
    state.ValidGamepads = std::move(valid);
}

void PollVR(GameState& state, const QEN::StrongPtr<OpenGL::Renderer>& renderer)
{
    state.VRStatePrevious = state.VRState;
    QEN::StrongPtr<OpenGL::RendererWindow> window = renderer ? renderer->Get_CurrentRenderWindow().lock() : nullptr;
    OpenGL::GLWindowContext* context = window ? window->WindowContext : nullptr;
    OpenGL::VRBackend* backend = context ? context->GetCurrentBackend() : nullptr;
    if (!backend || !backend->IsActive())
        return;
    for (int32_t hand = 0; hand < 2; ++hand) {
        for (int32_t button = 0; button < OpenGL::kVRButtonCount; ++button)
            state.VRState.Buttons[hand * OpenGL::kVRButtonCount + button] = backend->GetButton(hand, button) ? 1 : 0;
        for (int32_t axis = 0; axis < OpenGL::kVRAxisCount; ++axis)
            state.VRState.Axes[hand * OpenGL::kVRAxisCount + axis] = backend->GetAxis(hand, axis);
    }
}

void HitTestCursors(const GameCanvas& gameCanvas, const QEN::StrongPtr<Config>& config, float frameTime)
{
    // Handlers may change the cursors while they are tested.
    const QEN::Array<QEN::StrongPtr<GameCursor>> cursors = gameCanvas.Cursors;
    for (const QEN::StrongPtr<GameCursor>& cursor : cursors) {
        if (!cursor)
            continue;
        cursor->HitTestTimeLast += frameTime;
        if (!cursor->Valid || cursor->Delta.IsZero() || !config)
            continue;
        if (cursor->HitTestTimeLast > 1.0f / config->CursorHitTestFramerate) {
            GameCursor::HitTest(cursor, nullptr, GameCursor::HitAction::Hover);
            cursor->HitTestTimeLast = 0.0f;
        }
    }
}

} // namespace

void GameState::Func_Tick()
{
    if (QEN::StrongPtr<Object> listener = AudioListenerObject.lock()) {
        Audio::ListenerPosition = listener->Get_PositionWorld();
        Audio::ListenerOrientation = listener->Get_OrientationWorld();
    }

    QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    QEN::StrongPtr<Config> config
        = project ? CastTo<Config>(project->Func_GetPluginConfig(Root::NodeOf(Config::sType), true)) : nullptr;
    QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);

    QEN::StrongPtr<GameCanvas> gameCanvas = CurrentCanvas.lock();
    if (!gameCanvas)
        return;
    QEN::StrongPtr<GUI::Canvas> canvas = gameCanvas->Canvas.lock();
    // A canvas drawn later than the device set-up is hooked when it first receives input.
    if (canvas)
        WatchCanvasWheel(*this, *canvas);

    const float frameTime = float(Root::SystemInfo::TickInterval);
    g_pollAccumulator += frameTime;
    if (g_pollAccumulator >= kPollInterval) {
        g_pollAccumulator = 0.0f;
        PollKeyboard(*this);
        PollMouse(*this, *gameCanvas, canvas);
        PollGamepads(*this);
        PollVR(*this, renderer);
    }

    HitTestCursors(*gameCanvas, config, frameTime);

    // Handlers may change the list while the sets are ticked.
    const QEN::Array<QEN::StrongPtr<KeybindsData>> sets = KeybindsDatas;
    for (const QEN::StrongPtr<KeybindsData>& set : sets)
        if (set)
            set->Func_Tick();
}

} // namespace Game
