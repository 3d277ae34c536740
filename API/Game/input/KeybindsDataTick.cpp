// Game::KeybindsData::Func_Tick: the key-binding evaluation. Every input of every binding is read per device slot
// and player from the game state's device records, combined into one value per entry, and each entry's change
// raises Pressed, Held or Released on its binding.
#include "API/GUI/Renderer.h"
#include "API/Game/GameTypes.h"
#include "API/Game/input/KeybindsData.h"
#include "API/Game/input/KeybindsDataInternal.h"
#include "API/Game/objects/GameEvents.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Object.h"
#include "API/Game/plugin/GameState.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Vector4.h"
#include "Engine/ApiBuilder.h"
#include "Root/RootEnums.gen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Game {

namespace {

// Turns raw device records into press, hold and release events. Func_Tick walks a copy of the
// binding list and hands each binding to EvaluateKeybind, which reads its inputs through ReadInput
// into an Accumulator, per player and, unless the binding merges its inputs, per input and slot.
// Settle then compares the combined value with the one stored in the binding and passes a press,
// hold or release to FireKeybindEvent. PlayerValues and PlayerPresses carry that state from one
// tick to the next. Handlers run in the middle of this walk and can change the set, so lists and
// inputs are copied first.
enum KeybindEvent { Pressed, Held, Released, KeybindEventCount };

QEN::StrongPtr<Root::APINode> EventNode(KeybindEvent event)
{
    static const char* const uris[KeybindEventCount]
        = { "Game.Keybind.Pressed", "Game.Keybind.Held", "Game.Keybind.Released" };
    static QEN::WeakPtr<Root::APINode> cache[KeybindEventCount];
    QEN::StrongPtr<Root::APINode> node = cache[event].lock();
    if (!node && QEN::gAPI) {
        node = QEN::gAPI->Find(uris[event]);
        cache[event] = node;
    }
    return node;
}

using NativeKeybindHandler = void (*)(QEN::StrongPtr<Root::Instance> set, QEN::StrongPtr<QEN::Abstract> keybind,
    const Input& input, int32_t device, int32_t player, float value, float delta);

void FireKeybindEvent(
    Keybind& keybind, KeybindEvent event, const Input& input, int32_t device, int32_t player, float value, float delta)
{
    // In the order of KeybindEvent, which is the index. The strong copies keep a handler alive
    // even if it replaces the binding's event while running.
    QEN::StrongPtr<Root::Script> handlers[KeybindEventCount]
        = { keybind.Event_Pressed, keybind.Event_Held, keybind.Event_Released };
    QEN::StrongPtr<Root::Script> handler = handlers[event];
    QEN::StrongPtr<Root::APINode> node = EventNode(event);
    if (!QEN::HasEventScript(node, &keybind, handler))
        return;
    EventTarget target = EventTargetOf(keybind);
    // The lambda refers to this call's arguments, so it must not be used after this function
    // returns. The entry must have exactly the signature of NativeKeybindHandler, since the cast
    // checks nothing.
    target.native
        = [&](void (*entry)(), const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<QEN::Abstract>& self) {
              reinterpret_cast<NativeKeybindHandler>(entry)(owner, self, input, device, player, value, delta);
          };
    QEN::StrongPtr<Root::APINode> inputType = Root::NodeOf(Input::sType);
    QEN::Array<EventArgument> extras;
    extras.push_back({ "Input",
        inputType && inputType->Get_CopyFunction() ? Root::Variant(inputType->Get_CopyFunction()(&input), inputType)
                                                   : Root::Variant(),
        nullptr });
    extras.push_back({ "Device", Root::Variant(device), nullptr });
    extras.push_back({ "Player", Root::Variant(player), nullptr });
    extras.push_back({ "Value", Root::Variant(value), nullptr });
    extras.push_back({ "Delta", Root::Variant(delta), nullptr });
    DispatchEvent(target, node, handler, extras, false, false);
}

// The keyboard record's byte of each key. Keys missing here (F16 to F20, Command, Function, NumpadClear, Eisu) have
// none and never match.
struct ScanCodeEntry {
    Root::Enum_KeyboardKey key;
    uint8_t scanCode;
};

using K = Root::Enum_KeyboardKey;
const ScanCodeEntry kScanCodes[] = {
    { K::E_A, 0x1E },
    { K::E_B, 0x30 },
    { K::E_C, 0x2E },
    { K::E_D, 0x20 },
    { K::E_E, 0x12 },
    { K::E_F, 0x21 },
    { K::E_G, 0x22 },
    { K::E_H, 0x23 },
    { K::E_I, 0x17 },
    { K::E_J, 0x24 },
    { K::E_K, 0x25 },
    { K::E_L, 0x26 },
    { K::E_M, 0x32 },
    { K::E_N, 0x31 },
    { K::E_O, 0x18 },
    { K::E_P, 0x19 },
    { K::E_Q, 0x10 },
    { K::E_R, 0x13 },
    { K::E_S, 0x1F },
    { K::E_T, 0x14 },
    { K::E_U, 0x16 },
    { K::E_V, 0x2F },
    { K::E_W, 0x11 },
    { K::E_X, 0x2D },
    { K::E_Y, 0x15 },
    { K::E_Z, 0x2C },
    { K::E_Grave, 0x29 },
    { K::E__1, 0x02 },
    { K::E__2, 0x03 },
    { K::E__3, 0x04 },
    { K::E__4, 0x05 },
    { K::E__5, 0x06 },
    { K::E__6, 0x07 },
    { K::E__7, 0x08 },
    { K::E__8, 0x09 },
    { K::E__9, 0x0A },
    { K::E__0, 0x0B },
    { K::E_Minus, 0x0C },
    { K::E_Equal, 0x0D },
    { K::E_RightBracket, 0x1B },
    { K::E_LeftBracket, 0x1A },
    { K::E_BackSlash, 0x2B },
    { K::E_Semicolon, 0x27 },
    { K::E_Quote, 0x28 },
    { K::E_Comma, 0x33 },
    { K::E_Period, 0x34 },
    { K::E_Slash, 0x35 },
    { K::E_F1, 0x3B },
    { K::E_F2, 0x3C },
    { K::E_F3, 0x3D },
    { K::E_F4, 0x3E },
    { K::E_F5, 0x3F },
    { K::E_F6, 0x40 },
    { K::E_F7, 0x41 },
    { K::E_F8, 0x42 },
    { K::E_F9, 0x43 },
    { K::E_F10, 0x44 },
    { K::E_F11, 0x57 },
    { K::E_F12, 0x58 },
    { K::E_F13, 0x64 },
    { K::E_F14, 0x65 },
    { K::E_F15, 0x66 },
    { K::E_Return, 0x1C },
    { K::E_Tab, 0x0F },
    { K::E_Space, 0x39 },
    { K::E_Backspace, 0x0E },
    { K::E_Delete, 0xD3 },
    { K::E_Escape, 0x01 },
    { K::E_Shift, 0x2A },
    { K::E_CapsLock, 0x3A },
    { K::E_Alt, 0x38 },
    { K::E_Control, 0x1D },
    { K::E_RightShift, 0x36 },
    { K::E_RightAlt, 0xB8 },
    { K::E_RightControl, 0x9D },
    { K::E_NumpadDivide, 0xB5 },
    { K::E_NumpadEnter, 0x9C },
    { K::E_NumpadMinus, 0x4A },
    { K::E_NumpadEquals, 0x8D },
    { K::E_Numpad0, 0x52 },
    { K::E_Numpad1, 0x4F },
    { K::E_Numpad2, 0x50 },
    { K::E_Numpad3, 0x51 },
    { K::E_Numpad4, 0x4B },
    { K::E_Numpad5, 0x4C },
    { K::E_Numpad6, 0x4D },
    { K::E_Numpad7, 0x47 },
    { K::E_Numpad8, 0x48 },
    { K::E_Numpad9, 0x49 },
    { K::E_NumpadDecimal, 0x53 },
    { K::E_NumpadMultiply, 0x37 },
    { K::E_NumpadPlus, 0x4E },
    { K::E_Underline, 0x93 },
    { K::E_NumpadComma, 0xB3 },
    { K::E_NumLock, 0x45 },
    { K::E_Insert, 0xD2 },
    { K::E_Home, 0xC7 },
    { K::E_PageUp, 0xC9 },
    { K::E_PageDown, 0xD1 },
    { K::E_End, 0xCF },
    { K::E_Left, 0xCB },
    { K::E_Right, 0xCD },
    { K::E_Up, 0xC8 },
    { K::E_Down, 0xD0 },
    { K::E_Yen, 0x7D },
    { K::E_Kana, 0x70 },
};

using Joystick = Platform::JoystickState;

// The record member of each gamepad axis in the order of the actions (XP/XN first); the hats (8 to 15) are read
// apart.
const size_t kAxisOffsets[40] = { offsetof(Joystick, lX), offsetof(Joystick, lY), offsetof(Joystick, lZ),
    offsetof(Joystick, lRx), offsetof(Joystick, lRy), offsetof(Joystick, lRz), offsetof(Joystick, rglSlider),
    offsetof(Joystick, rglSlider) + 4, 0, 0, 0, 0, 0, 0, 0, 0, offsetof(Joystick, lVX), offsetof(Joystick, lVY),
    offsetof(Joystick, lVZ), offsetof(Joystick, lVRx), offsetof(Joystick, lVRy), offsetof(Joystick, lVRz),
    offsetof(Joystick, rglVSlider), offsetof(Joystick, rglVSlider) + 4, offsetof(Joystick, lAX),
    offsetof(Joystick, lAY), offsetof(Joystick, lAZ), offsetof(Joystick, lARx), offsetof(Joystick, lARy),
    offsetof(Joystick, lARz), offsetof(Joystick, rglASlider), offsetof(Joystick, rglASlider) + 4,
    offsetof(Joystick, lFX), offsetof(Joystick, lFY), offsetof(Joystick, lFZ), offsetof(Joystick, lFRx),
    offsetof(Joystick, lFRy), offsetof(Joystick, lFRz), offsetof(Joystick, rglFSlider),
    offsetof(Joystick, rglFSlider) + 4 };

// Axis must be 0 to 7 or 16 to 39: the hat places hold offset 0 and would silently yield the
// record's first bytes. The value is copied bytewise because the member is known only by its
// offset.
int32_t AxisValue(const Joystick& record, int32_t axis)
{
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&record) + kAxisOffsets[axis], sizeof(value));
    return value;
}

// What one player's inputs gathered for the entry being settled.
struct Accumulator {
    // Tells a source that was read and is at rest from one that could not be read. Settle turns
    // the first into 0, which can release a binding, and leaves the stored value alone for the
    // second.
    bool matched = false;
    float low = 0.0f;
    float high = 0.0f;

    // A quantity of the source was read; it counts beyond the dead zone, before the factor.
    void Analog(float raw, float factor)
    {
        matched = true;
        // Testing the raw quantity keeps the threshold independent of the factor: 0.005 with
        // factor 10 adds nothing rather than 0.05. It also makes a resting axis exactly 0, which
        // Settle's comparisons need.
        if (std::fabs(raw) > 0.01f)
            Add(factor * raw);
    }
    void Button(bool down, float factor)
    {
        matched = true;
        if (down)
            Add(factor);
    }
    // Both ends start at 0, so low never rises above 0 and high never falls below it.
    // Contributions are not summed: 0.4 and 0.9 give 0.9.
    void Add(float contribution)
    {
        low = std::min(low, contribution);
        high = std::max(high, contribution);
    }
    float Combined() const
    {
        // Opposed inputs meet in the middle: 1 and -0.5 give 0.25, while 1 and -1 cancel to 0,
        // which Settle treats as not pressed.
        if (low < 0.0f && high > 0.0f)
            return (high + low) * 0.5f;
        if (low < 0.0f && high == 0.0f)
            return low;
        return high;
    }
};

// Actions ending in P read the positive part of their quantity, those ending in N the negative part.
float Directed(float quantity, int32_t actionIndex)
{
    // Callers pass a zero-based index, so even means positive. A quantity of -0.7 gives 0 at index
    // 0 and -0.7 at index 1; a negative Factor turns the latter positive.
    return actionIndex % 2 == 0 ? std::max(quantity, 0.0f) : std::min(quantity, 0.0f);
}

void ReadMouse(const Platform::MouseState& mouse, const Input& input, Accumulator& accumulator)
{
    const int32_t action = input.CursorAction;
    // Two actions share an axis: action 4 gives (4 - 1) / 2 = 1, so lY, and index 3 picks its
    // negative part.
    if (action >= 1 && action <= 6) {
        const int32_t axes[3] = { mouse.lX, mouse.lY, mouse.lZ };
        accumulator.Analog(Directed(float(axes[(action - 1) / 2]), action - 1), input.Factor);
    } else if (action >= 7 && action <= 14) {
        accumulator.Button(mouse.rgbButtons[action - 7] & Platform::kKeyDown, input.Factor);
    }
}

// A hat's direction: centred when its low word is all ones, else hundredths of a degree clockwise from north.
bool HatDirection(uint32_t value, float& x, float& y)
{
    if ((value & 0xFFFFu) == 0xFFFFu)
        return false;
    // The added three quarters of a turn and the negated sine make x point east and y north: 0
    // gives (0, 1) and 9000 gives (1, 0). Rounding leaves tiny residues instead of exact zeros,
    // which the dead zone in Analog drops.
    const float angle = float(value) / 18000.0f * 3.1415927f + 4.712389f;
    x = float(std::cos(double(angle)));
    y = float(-std::sin(double(angle)));
    return true;
}

void ReadGamepad(const Joystick& record, const Input& input, Accumulator& accumulator)
{
    const int32_t action = input.GamepadAction;
    if (action >= 81 && action <= 208) {
        accumulator.Button(record.rgbButtons[action - 81] & Platform::kKeyDown, input.Factor);
        return;
    }
    if (action < 1 || action > 80)
        return;
    const int32_t axis = (action - 1) / 2;
    // Actions 17 to 32 cover four hats with four directions each: action 20 gives axis 9, hence
    // hat 0, y, negative part.
    if (axis >= 8 && axis < 16) {
        float x = 0.0f;
        float y = 0.0f;
        if (!HatDirection(record.rgdwPOV[(axis - 8) / 2], x, y)) {
            // A centred hat was read and is at rest. Without the mark Settle could skip the entry,
            // and a held direction would not be released.
            accumulator.matched = true;
            return;
        }
        accumulator.Analog(Directed((axis - 8) % 2 == 0 ? x : y, action - 1), input.Factor);
        return;
    }
    // 0 to 65535 maps to -1 to just under 1.
    const float quantity = float(AxisValue(record, axis)) * 0.000030517578125f - 1.0f;
    // Record value 32768 becomes exactly 0 and 16384 becomes -0.5, so the middle of the range is
    // rest and each half serves one action of the pair.
    accumulator.Analog(Directed(quantity, action - 1), input.Factor);
}

void ReadVR(
    const InputSources& sources, OpenGL::Renderer* renderer, int32_t hand, const Input& input, Accumulator& accumulator)
{
    const int32_t action = input.VRAction;
    if (action >= 1 && action <= 12) {
        // Without a renderer this input adds nothing and is not marked as read.
        if (!renderer)
            return;
        // HandLeft and HandRight among the renderer's joints.
        const int32_t joint = 3 + hand;
        const Root::Vector3 values = action <= 6 ? Root::Vector3(renderer->CurrentVRPositions.at(joint))
                                                 : renderer->CurrentVROrientations.at(joint).AnglesXYZ();
        // Positions and angles repeat the same X, Y, Z pairs: action 9 gives (8 % 6) / 2 = 1, the
        // Y angle, and index 8 its positive part.
        const int32_t component = ((action - 1) % 6) / 2;
        const float quantity = component == 0 ? values.X : component == 1 ? values.Y : values.Z;
        accumulator.Analog(Directed(quantity, action - 1), input.Factor);
        return;
    }
    if (!sources.vrButtons || !sources.vrAxes)
        return;
    // Per hand: trigger, squeeze, thumbstick X, thumbstick Y.
    const float* axes = sources.vrAxes + hand * 4;
    // The action order differs from the record's: the thumbstick comes first, then trigger and
    // squeeze. Subtracting the first action of each pair gives Directed an index of 0 or 1.
    switch (action) {
    case 13:
    case 14:
        accumulator.Analog(Directed(axes[2], action - 13), input.Factor);
        break;
    case 15:
    case 16:
        accumulator.Analog(Directed(axes[3], action - 15), input.Factor);
        break;
    case 17:
    case 18:
        accumulator.Analog(Directed(axes[0], action - 17), input.Factor);
        break;
    case 19:
    case 20:
        accumulator.Analog(Directed(axes[1], action - 19), input.Factor);
        break;
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
        accumulator.Button(sources.vrButtons[hand * 5 + (action - 21)] != 0, input.Factor);
        break;
    default:
        break;
    }
}

void ReadKeyboard(const QEN::Array<uint8_t>* keyboard, const Input& input, Accumulator& accumulator)
{
    const int32_t scanCode = KeybindsData::ScanCode(input.KeyboardKey);
    if (scanCode < 0 || !keyboard || keyboard->empty())
        return;
    accumulator.Button(keyboard->at(scanCode) & Platform::kKeyDown, input.Factor);
}

// Mouse, gamepad, VR hand and keyboard, each only on the slots that read it.
void ReadInput(
    const InputSources& sources, OpenGL::Renderer* renderer, const Input& input, int32_t slot, Accumulator& accumulator)
{
    if (input.CursorAction != 0 && slot == 0 && sources.mouse)
        ReadMouse(*sources.mouse, input, accumulator);
    if (input.GamepadAction != 0 && slot < int32_t(sources.gamepads.size()) && sources.gamepads[size_t(slot)])
        ReadGamepad(*sources.gamepads[size_t(slot)], input, accumulator);
    if (input.VRAction != 0 && (slot == 0 || slot == 1))
        ReadVR(sources, renderer, slot, input, accumulator);
    if (input.KeyboardKey != 0 && slot == 0)
        ReadKeyboard(sources.keyboard, input, accumulator);
}

// The member inputs refers to the copy EvaluateKeybind made, so positions stay valid when a
// handler edits the binding's own list.
struct BindingEvaluation {
    KeybindsData& set;
    Keybind& keybind;
    const QEN::Array<Input>& inputs;
    int32_t slots;

    void Settle(int32_t position, int32_t slot, int32_t player, Accumulator& accumulator)
    {
        if (!accumulator.matched)
            return;
        // One accumulator serves a player's entries in turn; clearing it here keeps one slot's
        // reading out of the next.
        accumulator.matched = false;
        float value = accumulator.Combined();
        accumulator.low = accumulator.high = 0.0f;
        const size_t index = size_t(Keybind::TableIndex(position, slot, slots, player));
        // A handler may have replaced the tables since they were sized.
        if (keybind.PlayerValues.size() <= index || keybind.PlayerPresses.size() <= index) {
            const size_t length = std::max({ keybind.PlayerValues.size(), keybind.PlayerPresses.size(), index + 1 });
            keybind.PlayerValues.resize(length, 0.0f);
            keybind.PlayerPresses.resize(length, false);
        }
        float previous = keybind.PlayerValues[index];
        // On a switch the previous value is chosen to steer the branches below. For an input held
        // at 1, switching on with PressHeld gives 0 to 1, the press branch; switching off with
        // ReleaseHeld gives 1 to 0, the release branch. Without ReleaseHeld, 0 to 0 raises nothing
        // and leaves PlayerPresses as it was.
        if (set.Enabled != set.LastEnabled) {
            if (set.Enabled)
                previous = keybind.PressHeld ? 0.0f : value;
            else
                previous = keybind.ReleaseHeld ? value : 0.0f;
        }
        // Has to follow the choice above, since ReleaseHeld needs the live value. A switched-off
        // set is still evaluated, with its matched entries at 0.
        if (!set.Enabled)
            value = 0.0f;
        // Stored before any event so that a handler sees the new value. Below, too, PlayerPresses
        // is written before its event and no table is touched afterwards, as the handler may have
        // replaced it.
        keybind.PlayerValues[index] = value;
        // The old value less the new one: a press from 0 to 1 reports -1, a release from 1 to 0
        // reports 1.
        const float delta = previous - value;
        const Input& input = inputs[size_t(position)];
        if (previous == 0.0f && value != 0.0f) {
            if (!keybind.PlayerPresses[index]) {
                keybind.PlayerPresses[index] = true;
                FireKeybindEvent(keybind, Pressed, input, slot, player, value, delta);
            }
        } else if (previous != 0.0f && value != 0.0f) {
            // An input that went down while the set was off, and was switched on over without
            // PressHeld, has no press recorded and stays silent until its next press.
            if (keybind.PlayerPresses[index])
                FireKeybindEvent(keybind, Held, input, slot, player, value, delta);
        } else if (previous != 0.0f && value == 0.0f) {
            if (keybind.PlayerPresses[index]) {
                keybind.PlayerPresses[index] = false;
                FireKeybindEvent(keybind, Released, input, slot, player, value, delta);
            }
        }
    }
};

void EvaluateKeybind(KeybindsData& set, Keybind& keybind, const InputSources& sources, OpenGL::Renderer* renderer)
{
    const int32_t slots = sources.slots;
    // Handlers may change the inputs and the switches; this evaluation keeps to what it started with.
    const QEN::Array<Input> inputs = keybind.Inputs;
    const bool merged = keybind.MergeInputs;
    keybind.ResizeTables(slots);
    BindingEvaluation evaluation { set, keybind, inputs, slots };
    for (int32_t player = 0; player < Keybind::kPlayers; ++player) {
        Accumulator accumulator;
        for (int32_t position = 0; position < int32_t(inputs.size()); ++position) {
            const Input& input = inputs[size_t(position)];
            if (input.Player != player)
                continue;
            // A negative Device means every slot: with 3 slots, 0 to 2. A Device beyond the slots
            // still makes one pass, finds no source and adds nothing.
            const int32_t first = input.Device < 0 ? 0 : input.Device;
            const int32_t last = input.Device < 0 ? slots - 1 : input.Device;
            for (int32_t slot = first; slot <= last; ++slot) {
                ReadInput(sources, renderer, input, slot, accumulator);
                if (!merged)
                    evaluation.Settle(position, slot, player, accumulator);
            }
        }
        // Merged inputs share the entry at position 0 and slot 0, so their events report the first
        // input and device 0 whichever input moved. With no inputs nothing is matched, and Settle
        // returns before it reads the first input.
        if (merged)
            evaluation.Settle(0, 0, player, accumulator);
    }
}

} // namespace

int32_t KeybindsData::ScanCode(int32_t keyboardKey)
{
    static const auto table = [] {
        std::array<int16_t, 256> codes;
        codes.fill(-1);
        for (const ScanCodeEntry& entry : kScanCodes)
            codes[size_t(entry.key)] = entry.scanCode;
        return codes;
    }();
    return keyboardKey >= 0 && size_t(keyboardKey) < table.size() ? table[size_t(keyboardKey)] : -1;
}

void KeybindsData::Func_Tick()
{
    if (!QEN::gEngine || Root::SystemInfo::State != Root::Enum_SystemState::E_Running)
        return;
    // Handlers may drop the game state, the set, the renderer or bindings: each is held for the whole tick.
    QEN::StrongPtr<GameState> state = GameState::FromAppScope();
    if (!state)
        return;
    const QEN::StrongPtr<QEN::Abstract> self = GetThis().lock();
    const QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
    // Iterating a copy keeps the loop valid when a handler edits Keybinds; a binding added that
    // way is not reached in this pass.
    const QEN::Array<QEN::StrongPtr<Keybind>> bindings = Keybinds;
    for (const QEN::StrongPtr<Keybind>& keybind : bindings) {
        // An empty element is skipped; a binding a handler took out of the set is not evaluated any more.
        if (!keybind || !ArrayContains(Keybinds, keybind))
            continue;
        // Gathered anew for each binding, because a handler of the one before may have changed the
        // state's records these raw pointers lead to.
        const InputSources sources = InputSourcesOf(*state);
        EvaluateKeybind(*this, *keybind, sources, renderer.Ptr());
    }
}

} // namespace Game
