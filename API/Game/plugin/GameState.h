// Game::GameState: the one run-time object of the Game module: the game canvases, the scenes in play, the active
// key-binding sets, the audio listener's object and the branding splash. Stored in the App scope as "_GameState".
#pragma once

#include "API/Game/objects/Object.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Platform/InputDevices.h"

#include <memory>
#include <vector>

namespace Game {

class GameCanvas;
class KeybindsData;
class Scene;

// The controller part of the VR layer's record: five button flags per hand, left hand first (down when not 0), then
// per hand, left first, trigger, squeeze, thumbstick X and thumbstick Y.
struct VRControllerState {
    uint8_t Buttons[10] = {};
    float Axes[8] = {};

    bool operator==(const VRControllerState& other) const = default;
};

using MouseRecord = std::shared_ptr<Platform::MouseState>;
using JoystickRecord = std::shared_ptr<Platform::JoystickState>;

class GameState : public QEN::Abstract {
    QEN_OBJECT(GameState)

public:
    static constexpr const char* kVariable = "_GameState";

    static QEN::StrongPtr<GameState> Func__New();
    void Constructor() { }
    // Registers the game tick.
    void PostInit();
    ~GameState() override;
    GameState& operator=(const GameState& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    // The per-frame work: the audio listener, the input poll, the first cursor, cursor hit tests and key bindings.
    void Func_Tick();

    // The game state the App scope holds, if any. Anything else stored there is reported at Error and ignored.
    static QEN::StrongPtr<GameState> FromAppScope(bool* present = nullptr);

    bool operator==(const GameState& other) const;

    QEN::WeakPtr<GameCanvas> CurrentCanvas;
    float BrandingSplashTime = 5.0f;
    float BrandingSplashProgress = 0.0f;
    bool BrandingSplashDone = false;
    // Set once the splash logo failed to load; the splash then runs without it.
    bool BrandingLogoMissing = false;
    QEN::Array<QEN::WeakPtr<Scene>> Scenes;
    QEN::Array<QEN::StrongPtr<GameCanvas>> Canvases;
    QEN::Array<QEN::StrongPtr<KeybindsData>> KeybindsDatas;
    QEN::WeakPtr<Object> AudioListenerObject;

    // The input devices and their last two reads, made by the device set-up at the plug-in start. A copy of the
    // state shares them. The records stay null in a state made any other way.
    std::shared_ptr<Platform::InputSystem> DirectInput;
    std::shared_ptr<Platform::InputDevice> KeyboardDevice;
    std::shared_ptr<Platform::MouseDevice> MouseDevice;
    std::vector<std::shared_ptr<Platform::InputDevice>> GamepadDevices;
    // By scan code, 0x80 while the key is down.
    QEN::Array<uint8_t> KeyboardState;
    QEN::Array<uint8_t> KeyboardStatePrevious;
    MouseRecord MouseState;
    MouseRecord MouseStatePrevious;
    // One per gamepad of GamepadDevices.
    QEN::Array<JoystickRecord> GamepadStates;
    QEN::Array<JoystickRecord> GamepadStatesPrevious;
    // Per gamepad: its last read succeeded.
    QEN::Array<bool> ValidGamepads;
    VRControllerState VRState;
    VRControllerState VRStatePrevious;

protected:
    GameState() = default;
    GameState(const GameState& other) = default;
};

} // namespace Game

QEN_READABLE_TYPE_NAME(Game::JoystickRecord, "struct DIJOYSTATE2 *")
