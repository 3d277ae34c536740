// The game's input devices: the X server's keyboard and pointer, and gamepads through SDL's joystick subsystem, each
// read into a record of fixed layout (the keyboard array by scan code, the mouse and joystick records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

// One byte per keyboard scan code; a key is down while its byte has the high bit set.
constexpr size_t kKeyboardStateSize = 256;
constexpr uint8_t kKeyDown = 0x80;
// One wheel notch away from the user.
constexpr int32_t kWheelNotch = 120;
// A hat in its rest position.
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;
// An axis at rest, on the 0 to 65535 scale of the joystick record.
constexpr int32_t kAxisCentre = 32768;

// Movement since the last read (X, Y, wheel), then the buttons: left, right, middle, then the two side buttons.
struct MouseState {
    int32_t lX = 0;
    int32_t lY = 0;
    int32_t lZ = 0;
    uint8_t rgbButtons[8] = {};
};
static_assert(sizeof(MouseState) == 20);
static_assert(offsetof(MouseState, lZ) == 8 && offsetof(MouseState, rgbButtons) == 12);

// Absolute axes 0 to 65535, hats in hundredths of a degree clockwise from north (kHatCentred at rest), 128 buttons,
// then velocity, acceleration and force axes, which no device here fills.
struct JoystickState {
    int32_t lX = 0;
    int32_t lY = 0;
    int32_t lZ = 0;
    int32_t lRx = 0;
    int32_t lRy = 0;
    int32_t lRz = 0;
    int32_t rglSlider[2] = {};
    uint32_t rgdwPOV[4] = {};
    uint8_t rgbButtons[128] = {};
    int32_t lVX = 0;
    int32_t lVY = 0;
    int32_t lVZ = 0;
    int32_t lVRx = 0;
    int32_t lVRy = 0;
    int32_t lVRz = 0;
    int32_t rglVSlider[2] = {};
    int32_t lAX = 0;
    int32_t lAY = 0;
    int32_t lAZ = 0;
    int32_t lARx = 0;
    int32_t lARy = 0;
    int32_t lARz = 0;
    int32_t rglASlider[2] = {};
    int32_t lFX = 0;
    int32_t lFY = 0;
    int32_t lFZ = 0;
    int32_t lFRx = 0;
    int32_t lFRy = 0;
    int32_t lFRz = 0;
    int32_t rglFSlider[2] = {};
};
static_assert(sizeof(JoystickState) == 272);
static_assert(offsetof(JoystickState, rglSlider) == 24 && offsetof(JoystickState, rgdwPOV) == 32);
static_assert(offsetof(JoystickState, rgbButtons) == 48 && offsetof(JoystickState, lVX) == 176);
static_assert(offsetof(JoystickState, lAX) == 208 && offsetof(JoystickState, lFX) == 240);
static_assert(offsetof(JoystickState, rglFSlider) == 264);

// Whether input counts as the application's at the moment of a read (its window is the active one). A device
// with a gate that says no cannot be read, as a device whose window lost the foreground.
using InputGate = std::function<bool()>;

class InputDevice {
public:
    virtual ~InputDevice() = default;
    // Without a gate the device reads whatever window is active.
    void SetCooperativeLevel(InputGate gate) { m_gate = std::move(gate); }
    virtual void Acquire() { }
    virtual void Poll() { }
    // Fills the record of the given size; false when the device cannot be read now (gated off, detached, or a
    // record of another size).
    virtual bool GetDeviceState(void* data, size_t size) = 0;

protected:
    bool Admitted() const { return !m_gate || m_gate(); }

private:
    InputGate m_gate;
};

class MouseDevice : public InputDevice {
public:
    // Wheel turns the window system reported since the last read, in notches (positive away from the user).
    virtual void AddWheelNotches(double notches) = 0;
};

// The devices of one display and the joystick subsystem.
class InputSystem {
public:
    // The X display is an X11 Display* (the toolkit's); null opens none. Null when neither the display nor the
    // joystick subsystem can be used.
    static std::unique_ptr<InputSystem> Create(void* xDisplay);

    virtual ~InputSystem() = default;
    // Null when the display cannot be used.
    virtual std::unique_ptr<InputDevice> CreateKeyboard() = 0;
    virtual std::unique_ptr<MouseDevice> CreateMouse() = 0;
    // The gamepads attached now, counted in device-index order; the indices stay valid until the next count.
    virtual int32_t EnumerateGamepads() = 0;
    // Null when the gamepad cannot be opened.
    virtual std::unique_ptr<InputDevice> CreateGamepad(int32_t index) = 0;
};

// The scan code of an X key code (the evdev code + 8); 0 for a key that has none.
uint8_t ScanCodeOfX11Keycode(uint32_t keycode);

} // namespace Platform
