// Game::Input: one physical input a key binding listens to (a key, a mouse, gamepad or VR controller action) on a
// device of its kind, for a player, with a factor on its value.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"

#include <cstdint>

namespace Game {

class Input {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;

    // The input a short text names: a key ("Space"), or "Cursor", "Gamepad" or "VR" followed by an action name
    // ("CursorButton1", "GamepadPOV1YN"), any case, with an optional device after the last "__" ("GamepadButton3__1").
    // A text that names nothing gives an input that is not valid.
    static Input Func_CreateInput(const String& name);

    // Any of the four actions is set.
    bool Get_Valid() const { return KeyboardKey != 0 || CursorAction != 0 || GamepadAction != 0 || VRAction != 0; }

    // All seven fields; the factors compare as floats, so a NaN factor is never equal.
    bool operator==(const Input& other) const
    {
        return KeyboardKey == other.KeyboardKey && CursorAction == other.CursorAction
            && GamepadAction == other.GamepadAction && VRAction == other.VRAction && Device == other.Device
            && Player == other.Player && Factor == other.Factor;
    }

    // The four actions by name, then the device, the player and the factor.
    void Serialize(QEN::Serial* serial);

    int32_t KeyboardKey = 0;
    int32_t CursorAction = 0;
    int32_t GamepadAction = 0;
    int32_t VRAction = 0;
    // Which device of its kind; below 0 every device slot.
    int32_t Device = 0;
    int32_t Player = 0;
    float Factor = 1.0f;
};

// A stored array of inputs is refused above 64 MiB of these records.
static_assert(sizeof(Input) == 28, "the stored form bounds arrays of inputs by a 28-byte record");

} // namespace Game
