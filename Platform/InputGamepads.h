// Gamepads through SDL's joystick subsystem, without its video part. Internal to the input devices.
#pragma once

#include "Platform/InputDevices.h"

#include <memory>

namespace Platform {

// The joystick subsystem, started once per holder: the input system and every gamepad opened through it hold it,
// so it stops after the last of them.
class GamepadSubsystem {
    struct Started { };

public:
    // Only Start makes one.
    explicit GamepadSubsystem(Started) { }
    // Null when the subsystem cannot start.
    static std::shared_ptr<GamepadSubsystem> Start();
    ~GamepadSubsystem();
    GamepadSubsystem(const GamepadSubsystem&) = delete;
    GamepadSubsystem& operator=(const GamepadSubsystem&) = delete;

    // The joysticks attached now.
    int32_t Count();
};

// The gamepad at the device index, or null when it cannot be opened.
std::unique_ptr<InputDevice> OpenGamepad(const std::shared_ptr<GamepadSubsystem>& subsystem, int32_t index);

} // namespace Platform
