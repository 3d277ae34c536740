// The keyboard and mouse of the X server, the key code table, and the input system that also hands out the gamepads
// (InputGamepads.cpp).
#include "Platform/InputDevices.h"

#include "Platform/Cursor.h"
#include "Platform/InputGamepads.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {

// ---- Key codes ----

// An X key code is the kernel's key code + 8. The kernel numbers the main block like the scan codes, from Escape
// (1) to the keypad's decimal point (83); the other keys, whose scan codes come with a prefix byte, need the table.
constexpr uint32_t kX11KeycodeOffset = 8;
constexpr uint32_t kLastIdenticalKey = 83;

struct KeyPair {
    uint16_t kernelKey;
    uint8_t scanCode;
};

constexpr KeyPair kOtherKeys[] = {
    { 86, 0x56 }, // the key between left Shift and Z
    { 87, 0x57 }, // F11
    { 88, 0x58 }, // F12
    { 89, 0x73 }, // Ro (Brazilian /?)
    { 92, 0x79 }, // Henkan (convert)
    { 93, 0x70 }, // Katakana/Hiragana (kana)
    { 94, 0x7B }, // Muhenkan (no convert)
    { 96, 0x9C }, // keypad Enter
    { 97, 0x9D }, // right Control
    { 98, 0xB5 }, // keypad divide
    { 99, 0xB7 }, // Print Screen / SysRq
    { 100, 0xB8 }, // right Alt
    { 102, 0xC7 }, // Home
    { 103, 0xC8 }, // Up
    { 104, 0xC9 }, // Page Up
    { 105, 0xCB }, // Left
    { 106, 0xCD }, // Right
    { 107, 0xCF }, // End
    { 108, 0xD0 }, // Down
    { 109, 0xD1 }, // Page Down
    { 110, 0xD2 }, // Insert
    { 111, 0xD3 }, // Delete
    { 113, 0xA0 }, // Mute
    { 114, 0xAE }, // Volume Down
    { 115, 0xB0 }, // Volume Up
    { 116, 0xDE }, // Power
    { 117, 0x8D }, // keypad equals
    { 119, 0xC5 }, // Pause
    { 121, 0xB3 }, // keypad comma
    { 124, 0x7D }, // Yen
    { 125, 0xDB }, // left Windows
    { 126, 0xDC }, // right Windows
    { 127, 0xDD }, // Menu (applications)
    { 128, 0xE8 }, // browser Stop
    { 140, 0xA1 }, // Calculator
    { 142, 0xDF }, // Sleep
    { 143, 0xE3 }, // Wake
    { 155, 0xEC }, // Mail
    { 156, 0xE6 }, // browser Favourites
    { 157, 0xEB }, // My Computer
    { 158, 0xEA }, // browser Back
    { 159, 0xE9 }, // browser Forward
    { 163, 0x99 }, // Next Track
    { 164, 0xA2 }, // Play/Pause
    { 165, 0x90 }, // Previous Track
    { 166, 0xA4 }, // Media Stop
    { 172, 0xB2 }, // browser Home
    { 173, 0xE7 }, // browser Refresh
    { 183, 0x64 }, // F13
    { 184, 0x65 }, // F14
    { 185, 0x66 }, // F15
    { 217, 0xE5 }, // browser Search
    { 226, 0xED }, // Media Select
};

constexpr std::array<uint8_t, 256> MakeScanCodeTable()
{
    std::array<uint8_t, 256> table {};
    for (uint32_t key = 1; key <= kLastIdenticalKey; ++key)
        table[key + kX11KeycodeOffset] = uint8_t(key);
    for (const KeyPair& pair : kOtherKeys)
        table[pair.kernelKey + kX11KeycodeOffset] = pair.scanCode;
    return table;
}

constexpr std::array<uint8_t, 256> kScanCodes = MakeScanCodeTable();

// ---- Keyboard ----

// Hears every key press and release of the server on a connection of its own (the input extension's raw events, which
// come whichever window has the focus), so that the keyboard is asked for its keys again only after one changed: a
// frame without a key change costs no round trip. The toolkit's connection is not used, as its loop takes every event
// that arrives there.
class KeyChangeWatch {
public:
    explicit KeyChangeWatch(Display* display)
    {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
            return;
        m_watch = XOpenDisplay(DisplayString(display));
        if (!m_watch)
            return;
        // Raw events come to every client that selects them, also while another holds a grab, from version 2.1 on.
        int major = 2;
        int minor = 2;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask { XIAllDevices, int(sizeof bits), bits };
        if (XIQueryVersion(m_watch, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)
            || XISelectEvents(m_watch, DefaultRootWindow(m_watch), &mask, 1) != Success) {
            XCloseDisplay(m_watch);
            m_watch = nullptr;
            return;
        }
        // Selected before the first question is asked: no change is missed between the two.
        XSync(m_watch, False);
    }
    ~KeyChangeWatch()
    {
        if (m_watch)
            XCloseDisplay(m_watch);
    }
    KeyChangeWatch(const KeyChangeWatch&) = delete;
    KeyChangeWatch& operator=(const KeyChangeWatch&) = delete;

    bool Watching() const { return m_watch != nullptr; }

    // Whether any key event came since the last call; the events are dropped. Reads what the connection holds,
    // without a round trip.
    bool Changed()
    {
        bool changed = false;
        while (XPending(m_watch) > 0) {
            XEvent event;
            XNextEvent(m_watch, &event);
            changed = true;
        }
        return changed;
    }

private:
    Display* m_watch = nullptr;
};

class X11Keyboard : public InputDevice {
public:
    explicit X11Keyboard(Display* display)
        : m_display(display)
        , m_watch(display)
    {
    }

    bool GetDeviceState(void* data, size_t size) override
    {
        if (size != kKeyboardStateSize || !Admitted())
            return false;
        // The events are taken before the question: a change the answer misses comes as an event after it, and the
        // next read asks again.
        const bool changed = !m_watch.Watching() || m_watch.Changed();
        if (changed || !m_known) {
            char keys[32] = {};
            XQueryKeymap(m_display, keys);
            std::memset(m_state, 0, sizeof m_state);
            for (uint32_t keycode = kX11KeycodeOffset; keycode < 256; ++keycode) {
                if (!(uint8_t(keys[keycode / 8]) & (1u << (keycode % 8))))
                    continue;
                if (uint8_t code = kScanCodes[keycode])
                    m_state[code] = kKeyDown;
            }
            m_known = true;
        }
        std::memcpy(data, m_state, kKeyboardStateSize);
        return true;
    }

private:
    Display* m_display;
    KeyChangeWatch m_watch;
    // The keys as last asked, by scan code.
    uint8_t m_state[kKeyboardStateSize] = {};
    bool m_known = false;
};

// ---- Mouse ----

int32_t ClampToInt32(double value)
{
    if (value >= double(INT32_MAX))
        return INT32_MAX;
    if (value <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(std::lround(value));
}

class X11Mouse : public MouseDevice {
public:
    explicit X11Mouse(Display* display)
        : m_display(display)
    {
        int opcode = 0;
        int event = 0;
        int error = 0;
        // The core pointer state has no bits for the side buttons; the second version of the input extension has.
        if (XQueryExtension(m_display, "XInputExtension", &opcode, &event, &error)) {
            int device = 0;
            if (XIGetClientPointer(m_display, None, &device))
                m_pointerDevice = device;
        }
        uint32_t buttons = 0;
        QueryPointer(m_lastX, m_lastY, buttons, 0, nullptr);
    }

    void AddWheelNotches(double notches) override { m_wheelNotches += notches; }

    bool GetDeviceState(void* data, size_t size) override
    {
        if (size != sizeof(MouseState))
            return false;
        int32_t x = m_lastX;
        int32_t y = m_lastY;
        uint32_t buttons = 0;
        // The cursor's position read next in this frame is this answer, unless events are dispatched first, and so
        // is the origin of the window the toolkit reads the cursor against.
        const Window window = OriginWindow();
        Origin origin;
        if (QueryPointer(x, y, buttons, window, &origin)) {
            NoteCursorPosition(x, y);
            if (origin.known)
                NoteWindowOrigin(window, origin.x, origin.y);
        }
        MouseState state;
        state.lX = x - m_lastX;
        state.lY = y - m_lastY;
        state.lZ = ClampToInt32(m_wheelNotches * kWheelNotch);
        // Movement and turns while the device cannot be read are dropped, as an unacquired device's are.
        m_lastX = x;
        m_lastY = y;
        m_wheelNotches = 0.0;
        if (!Admitted())
            return false;
        // X numbers the buttons left 1, middle 2, right 3, side 8 and 9; the record wants left, right, middle.
        constexpr uint32_t kOrder[5] = { 1, 3, 2, 8, 9 };
        for (size_t i = 0; i < 5; ++i)
            state.rgbButtons[i] = (buttons & (1u << kOrder[i])) ? kKeyDown : 0;
        std::memcpy(data, &state, sizeof state);
        return true;
    }

private:
    struct Origin {
        bool known = false;
        int32_t x = 0;
        int32_t y = 0;
    };

    // The pointer on the screen and its pressed buttons as a mask of X button numbers. With the input extension one
    // request answers both: its button mask has every button, the side ones too, and its root position is the core
    // one plus a fraction. Asked against a window (not 0), the answer gives the window's origin on the screen as
    // well, when the pointer is on its screen. False, with nothing changed, when the server gives no answer.
    bool QueryPointer(int32_t& x, int32_t& y, uint32_t& buttons, Window window, Origin* origin)
    {
        Window root = DefaultRootWindow(m_display);
        const Window asked = window != 0 ? window : root;
        Window rootReturn = 0;
        Window child = 0;
        if (m_pointerDevice >= 0) {
            double rootX = 0;
            double rootY = 0;
            double windowX = 0;
            double windowY = 0;
            XIButtonState pressed {};
            XIModifierState modifiers {};
            XIGroupState group {};
            const bool sameScreen = XIQueryPointer(m_display, m_pointerDevice, asked, &rootReturn, &child, &rootX,
                &rootY, &windowX, &windowY, &pressed, &modifiers, &group);
            // False also when the pointer is on another screen; its root coordinates are still the answer.
            if (sameScreen || rootReturn != 0) {
                x = ClampToInt32(std::floor(rootX));
                y = ClampToInt32(std::floor(rootY));
                // Both positions carry the same fraction: their difference is whole.
                if (origin && sameScreen && window != 0)
                    *origin = { true, ClampToInt32(rootX - windowX), ClampToInt32(rootY - windowY) };
                buttons = 0;
                for (uint32_t button : { 1u, 2u, 3u, 8u, 9u })
                    if (int(button / 8) < pressed.mask_len && (pressed.mask[button / 8] & (1u << (button % 8))))
                        buttons |= 1u << button;
            }
            if (pressed.mask)
                XFree(pressed.mask);
            if (sameScreen || rootReturn != 0)
                return true;
        }
        int rootX = 0;
        int rootY = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        const bool sameScreen
            = XQueryPointer(m_display, asked, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
        if (!sameScreen && rootReturn == 0)
            return false;
        x = rootX;
        y = rootY;
        if (origin && sameScreen && window != 0)
            *origin = { true, rootX - windowX, rootY - windowY };
        buttons = 0;
        if (mask & Button1Mask)
            buttons |= 1u << 1;
        if (mask & Button2Mask)
            buttons |= 1u << 2;
        if (mask & Button3Mask)
            buttons |= 1u << 3;
        return true;
    }

    Display* m_display;
    int m_pointerDevice = -1;
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
    double m_wheelNotches = 0.0;
};

// ---- The system ----

class SystemInput : public InputSystem {
public:
    SystemInput(Display* display, std::shared_ptr<GamepadSubsystem> gamepads)
        : m_display(display)
        , m_gamepads(std::move(gamepads))
    {
    }

    std::unique_ptr<InputDevice> CreateKeyboard() override
    {
        return m_display ? std::make_unique<X11Keyboard>(m_display) : nullptr;
    }
    std::unique_ptr<MouseDevice> CreateMouse() override
    {
        return m_display ? std::make_unique<X11Mouse>(m_display) : nullptr;
    }
    int32_t EnumerateGamepads() override { return m_gamepads ? m_gamepads->Count() : 0; }
    std::unique_ptr<InputDevice> CreateGamepad(int32_t index) override
    {
        return m_gamepads ? OpenGamepad(m_gamepads, index) : nullptr;
    }

private:
    Display* m_display;
    std::shared_ptr<GamepadSubsystem> m_gamepads;
};

} // namespace

std::unique_ptr<InputSystem> InputSystem::Create(void* xDisplay)
{
    std::shared_ptr<GamepadSubsystem> gamepads = GamepadSubsystem::Start();
    if (!xDisplay && !gamepads)
        return nullptr;
    return std::make_unique<SystemInput>(static_cast<Display*>(xDisplay), std::move(gamepads));
}

uint8_t ScanCodeOfX11Keycode(uint32_t keycode)
{
    return keycode < kScanCodes.size() ? kScanCodes[keycode] : 0;
}

} // namespace Platform
