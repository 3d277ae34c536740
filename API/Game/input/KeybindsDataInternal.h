// What the key-binding evaluation reads of the game state's device records, gathered once per binding.
#pragma once

#include "Base/Array.h"
#include "Platform/InputDevices.h"

#include <cstddef>
#include <cstdint>

namespace Game {

class GameState;

struct InputSources {
    // Device slots of this tick: max(2, the number of gamepad records).
    int32_t slots = 2;
    // 256 bytes by scan code; null or empty when the game state has none.
    const QEN::Array<uint8_t>* keyboard = nullptr;
    // The mouse record, or null.
    const Platform::MouseState* mouse = nullptr;
    // One joystick record per gamepad; null where the last read failed.
    QEN::Array<const Platform::JoystickState*> gamepads;
    // The VR controllers: five button flags per hand and per hand trigger, squeeze, thumbstick X and Y; null
    // without a VR record.
    const uint8_t* vrButtons = nullptr;
    const float* vrAxes = nullptr;
};

InputSources InputSourcesOf(const GameState& state);

} // namespace Game
