// The key-binding evaluation driven through the game state's device records: presses, holds and releases with
// their values and deltas, the dead zone, merged inputs, device slots and players, hats, switching a set off and on
// with each PressHeld/ReleaseHeld combination, a growing gamepad count, handlers that change the set while it is
// evaluated, and the scan-code table against the DirectInput header.
#include "KeybindFixture.h"

#include "API/GUI/Renderer.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/script/Script.h"
#include "Base/LogCapture.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>

namespace {

using namespace GameTest;
using K = Root::Enum_KeyboardKey;
using Level = Root::Enum_LogLevel;

// Handlers are plain functions without captured state, so what they record goes into this one
// list. Events() empties it as it reads, and SetUp and TearDown clear it so that no test sees the
// events of another.
QEN::Array<String> g_keybindEvents;

// "%g" keeps six significant digits, which fixes the expected texts: an axis at 65535 gives 32767
// / 32768 = 0.99996948 and prints as 0.999969, while a whole 1 prints without a decimal point.
String Decimal(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// The first non-zero action in the order keyboard, cursor, gamepad, VR gives the name, so an input
// is expected to set just one of them. An input with none set comes out as "V0".
String InputName(const Game::Input& input)
{
    if (input.KeyboardKey)
        return "K" + std::to_string(input.KeyboardKey);
    if (input.CursorAction)
        return "C" + std::to_string(input.CursorAction);
    if (input.GamepadAction)
        return "G" + std::to_string(input.GamepadAction);
    return "V" + std::to_string(input.VRAction);
}

// Builds one line such as "jump pressed K70 d0 p0 1 -1": binding, event, input, device, player,
// value, delta. The suffix " (no set)" appears when the first argument is null or is not the
// binding's owner, so each exact comparison in the tests also checks that the owning set was
// passed.
template <const char* Kind>
void RecordEvent(QEN::StrongPtr<Root::Instance> set, QEN::StrongPtr<QEN::Abstract> self, const Game::Input& input,
    int32_t device, int32_t player, float value, float delta)
{
    const auto& keybind = dynamic_cast<const Game::Keybind&>(*self);
    const bool owned = set && keybind.OwnerInstance.lock() == set;
    g_keybindEvents.push_back(keybind.Name + " " + Kind + " " + InputName(input) + " d" + std::to_string(device) + " p"
        + std::to_string(player) + " " + Decimal(value) + " " + Decimal(delta) + (owned ? "" : " (no set)"));
}

// The names are arrays at namespace scope because a string literal cannot be a template argument
// of RecordEvent.
constexpr char kPressed[] = "pressed";
constexpr char kHeld[] = "held";
constexpr char kReleased[] = "released";

// The cast discards the signature, so the compiler cannot catch a mismatch: a keybind handler has
// to take the same parameter list as RecordEvent, in the same order.
template <class F> QEN::StrongPtr<Root::Script> KeybindHandler(F* function)
{
    return Root::Script::Func__New(
        int32_t(Root::Enum_ScriptLanguage::E_Internal), reinterpret_cast<Root::Script::InternalFunction>(function), "");
}

// Tests write raw device records into the state, run one evaluation with Tick() and compare the
// returned text, which covers the events, their order and their numbers at once. An empty text
// means that no recording handler ran.
class KeybindEvaluation : public KeybindFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the set below takes its engine from m_engine.
        KeybindFixture::SetUp();
        state = PublishState();
        // A zeroed buffer means all keys are up; the full size is needed because SetKey indexes it
        // by scan code.
        state->KeyboardState.assign(Platform::kKeyboardStateSize, 0);
        state->MouseState = std::make_shared<Platform::MouseState>();
        set = Game::KeybindsData::Func__New();
        set->Name = "Controls";
        set->Frozen = false;
        set->Engine = m_engine.get();
        g_keybindEvents.clear();
    }
    void TearDown() override
    {
        // The active renderer is a global that the VR pose test fills in, so it is cleared here
        // for the tests that follow. The set and the state are let go before the base fixture
        // takes its own part down.
        GUI::ActiveRenderer = nullptr;
        set = nullptr;
        state = nullptr;
        g_keybindEvents.clear();
        KeybindFixture::TearDown();
    }
    // A binding of the set that records its three events.
    KeybindPtr Bind(const String& name, const QEN::Array<Game::Input>& inputs, bool merged = true)
    {
        // The order of Bind calls is the order of the set's list, and the expected texts depend on
        // it. The owner is set here because RecordEvent compares it with the set it receives.
        KeybindPtr keybind = MakeKeybind(name, inputs);
        keybind->MergeInputs = merged;
        keybind->OwnerInstance = set;
        keybind->Event_Pressed = KeybindHandler(&RecordEvent<kPressed>);
        keybind->Event_Held = KeybindHandler(&RecordEvent<kHeld>);
        keybind->Event_Released = KeybindHandler(&RecordEvent<kReleased>);
        set->Keybinds.push_back(keybind);
        return keybind;
    }
    void SetKey(K key, bool down)
    {
        // The high bit 0x80 marks a key as down, as in DirectInput. The key must have a scan code:
        // for one like F16, ScanCode gives -1, which as a size_t would index far outside the
        // buffer.
        state->KeyboardState[size_t(Game::KeybindsData::ScanCode(int32_t(key)))] = down ? 0x80 : 0;
    }
    // Gamepads at rest: axes centred, hats centred, buttons up.
    void SetGamepads(size_t count)
    {
        // Only adds records and never removes any, so going back to fresh gamepads means clearing
        // both GamepadStates and ValidGamepads first.
        while (state->GamepadStates.size() < count) {
            auto record = std::make_shared<Platform::JoystickState>();
            // A zeroed record is not at rest: an axis at 0 reads as (0 - 32768) / 32768 = -1,
            // fully deflected. All 32 axes are therefore centred, those for velocity, acceleration
            // and force included.
            for (int32_t* axis : { &record->lX, &record->lY, &record->lZ, &record->lRx, &record->lRy, &record->lRz,
                     &record->rglSlider[0], &record->rglSlider[1], &record->lVX, &record->lVY, &record->lVZ,
                     &record->lVRx, &record->lVRy, &record->lVRz, &record->rglVSlider[0], &record->rglVSlider[1],
                     &record->lAX, &record->lAY, &record->lAZ, &record->lARx, &record->lARy, &record->lARz,
                     &record->rglASlider[0], &record->rglASlider[1], &record->lFX, &record->lFY, &record->lFZ,
                     &record->lFRx, &record->lFRy, &record->lFRz, &record->rglFSlider[0], &record->rglFSlider[1] })
                *axis = Platform::kAxisCentre;
            // Hats need the same care, because 0 is a direction, north, and would press a binding
            // on it.
            for (uint32_t& hat : record->rgdwPOV)
                hat = Platform::kHatCentred;
            state->GamepadStates.push_back(record);
            state->ValidGamepads.push_back(true);
        }
    }
    // The index is not checked, so SetGamepads has to have created the record before.
    Platform::JoystickState& Gamepad(size_t index) { return *state->GamepadStates[index]; }
    // One evaluation, and the events it raised.
    String Tick()
    {
        set->Func_Tick();
        return Events();
    }
    // The events raised since the last look.
    String Events()
    {
        // Joins the events in the order they were raised and empties the list, so a second call
        // without an evaluation in between returns an empty text.
        String text;
        for (const String& event : g_keybindEvents)
            text += (text.empty() ? "" : ", ") + event;
        g_keybindEvents.clear();
        return text;
    }
    static Game::Input Pad(int32_t action, int32_t device = 0, float factor = 1.0f)
    {
        Game::Input input;
        input.GamepadAction = action;
        input.Device = device;
        input.Factor = factor;
        return input;
    }
    // Takes the input by value and returns the changed copy. The player is overwritten too:
    // leaving it out sets player 0, whatever the input held before.
    static Game::Input Of(Game::Input input, int32_t device, int32_t player = 0)
    {
        input.Device = device;
        input.Player = player;
        return input;
    }

    // The same object is published in the App scope, where the evaluation finds it; this reference
    // lets the tests edit the device records directly.
    QEN::StrongPtr<Game::GameState> state;
    SetPtr set;
};

// ---- Presses, holds and releases ----

TEST_F(KeybindEvaluation, AHeldKeyIsPressedHeldOnEveryTickAndReleased)
{
    Bind("jump", { Key(K::E_Space) });
    EXPECT_EQ(Tick(), "");
    SetKey(K::E_Space, true);
    // The delta is the previous value minus the new one, so a press from 0 to 1 reports -1 and the
    // release below reports 1.
    EXPECT_EQ(Tick(), "jump pressed K70 d0 p0 1 -1");
    EXPECT_EQ(Tick(), "jump held K70 d0 p0 1 0");
    EXPECT_EQ(Tick(), "jump held K70 d0 p0 1 0");
    SetKey(K::E_Space, false);
    EXPECT_EQ(Tick(), "jump released K70 d0 p0 0 1");
    EXPECT_EQ(Tick(), "");
    // The merged entry of player 0 is what scripts read.
    EXPECT_EQ(set->Keybinds[0]->PlayerValues.size(), 16u);
    // The 16 entries above are one input times two device slots times eight players; two slots
    // exist even without a gamepad.
    EXPECT_FALSE(set->Keybinds[0]->Func_IsHeld(0));
}

TEST_F(KeybindEvaluation, ValuesAndDeltasOfEachSource)
{
    SetGamepads(1);
    // Each case starts from rest, applies its hold to the device records and names the one event
    // expected from the next tick.
    struct Case {
        const char* what;
        Game::Input input;
        std::function<void()> hold;
        const char* pressed;
    };
    // The factor multiplies the value before the delta is taken: 1 * -2.5 = -2.5, and 0 - (-2.5) =
    // 2.5.
    Game::Input scaled = Key(K::E_Right);
    scaled.Factor = -2.5f;
    Game::Input cursor;
    cursor.CursorAction = 2;
    Game::Input wheel;
    wheel.CursorAction = 5;
    Game::Input button;
    button.CursorAction = 9;
    Game::Input vrThumb;
    vrThumb.VRAction = 16;
    Game::Input vrButton;
    vrButton.VRAction = 25;
    // Axes are scaled as (raw - 32768) / 32768, so 49152 gives 0.5 and 0 gives -1. Mouse movement
    // and the wheel are passed on unscaled: a notch is 120, not 1. Hats count hundredths of a
    // degree clockwise from north, so 9000 is east and 27000 is west, which reads as -1 on the
    // east-west direction.
    const Case cases[] = {
        { "a key with a factor", scaled, [&] { SetKey(K::E_Right, true); }, "b pressed K110 d0 p0 -2.5 2.5" },
        { "the mouse moving left", cursor, [&] { state->MouseState->lX = -3; }, "b pressed C2 d0 p0 -3 3" },
        { "a wheel notch", wheel, [&] { state->MouseState->lZ = 120; }, "b pressed C5 d0 p0 120 -120" },
        { "the third mouse button", button, [&] { state->MouseState->rgbButtons[2] = 0x80; },
            "b pressed C9 d0 p0 1 -1" },
        { "a stick pushed left", Pad(2), [&] { Gamepad(0).lX = 0; }, "b pressed G2 d0 p0 -1 1" },
        { "a stick half right", Pad(1), [&] { Gamepad(0).lX = 49152; }, "b pressed G1 d0 p0 0.5 -0.5" },
        { "the second slider", Pad(15), [&] { Gamepad(0).rglSlider[1] = 65535; },
            "b pressed G15 d0 p0 0.999969 -0.999969" },
        { "a force slider", Pad(80), [&] { Gamepad(0).rglFSlider[1] = 0; }, "b pressed G80 d0 p0 -1 1" },
        { "an acceleration axis", Pad(57), [&] { Gamepad(0).lARy = 65535; }, "b pressed G57 d0 p0 0.999969 -0.999969" },
        { "the last button", Pad(208), [&] { Gamepad(0).rgbButtons[127] = 0x80; }, "b pressed G208 d0 p0 1 -1" },
        { "a hat to the east", Pad(17), [&] { Gamepad(0).rgdwPOV[0] = 9000; }, "b pressed G17 d0 p0 1 -1" },
        { "a hat to the north", Pad(19), [&] { Gamepad(0).rgdwPOV[0] = 0; }, "b pressed G19 d0 p0 1 -1" },
        { "the fourth hat to the west", Pad(30), [&] { Gamepad(0).rgdwPOV[3] = 27000; }, "b pressed G30 d0 p0 -1 1" },
        { "a thumbstick down", vrThumb, [&] { state->VRState.Axes[3] = -0.75f; }, "b pressed V16 d0 p0 -0.75 0.75" },
        { "the fifth VR button", vrButton, [&] { state->VRState.Buttons[4] = 1; }, "b pressed V25 d0 p0 1 -1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new binding has empty tables, so neither a value nor a press from the case before can
        // influence this one.
        set->Keybinds.clear();
        Bind("b", { c.input });
        EXPECT_EQ(Tick(), "");
        c.hold();
        EXPECT_EQ(Tick(), c.pressed);
        // Back to rest.
        state->KeyboardState.assign(Platform::kKeyboardStateSize, 0);
        *state->MouseState = {};
        state->VRState = {};
        // The records are dropped first because SetGamepads would leave an existing one as it is,
        // still deflected.
        state->GamepadStates.clear();
        state->ValidGamepads.clear();
        SetGamepads(1);
        // Only the event's name is looked for, since the delta of the release differs from case to
        // case.
        EXPECT_NE(Tick().find("b released"), String::npos);
    }
}

TEST_F(KeybindEvaluation, TheDeadZoneAppliesToTheRawValueBeforeTheFactor)
{
    SetGamepads(1);
    Bind("stick", { Pad(1, 0, 0.1f) });
    // 32932 is 0.005 to the right of the centre: read, but not counted.
    Gamepad(0).lX = 32932;
    // (32932 - 32768) / 32768 is about 0.005 and stays inside the dead zone, so the value counts
    // as 0.
    EXPECT_EQ(Tick(), "");
    // 33424 is 0.02: counted, although with the factor the value is below the dead zone.
    Gamepad(0).lX = 33424;
    // (33424 - 32768) / 32768 = 0.0200195, times the factor 0.1 gives 0.00200195. Had the dead
    // zone been applied after the factor, this smaller number would have been dropped.
    EXPECT_EQ(Tick(), "stick pressed G1 d0 p0 0.00200195 -0.00200195");
    // Falling back into the dead zone is a release with value 0, although the axis is still off
    // its centre.
    Gamepad(0).lX = 32932;
    EXPECT_EQ(Tick(), "stick released G1 d0 p0 0 0.00200195");
}

TEST_F(KeybindEvaluation, MergedInputsAverageOppositeDirectionsAndReportTheFirstInput)
{
    SetGamepads(1);
    Bind("move", { Pad(2), Key(K::E_Right) });
    struct Case {
        int32_t axis;
        bool key;
        const char* events;
    };
    // The rows build on each other, as each delta starts from the value of the row before. Stick
    // and key together give (-0.5 + 1) / 2 = 0.25. The stick alone gives -0.5 with delta 0.25 +
    // 0.5 = 0.75. In the third row the centred stick is left out of the average, so the key gives
    // 1 and not 0.5. G2 is reported even where only the key is active.
    const Case cases[] = {
        { 16384, true, "move pressed G2 d0 p0 0.25 -0.25" },
        { 16384, false, "move held G2 d0 p0 -0.5 0.75" },
        { 32768, true, "move held G2 d0 p0 1 -1.5" },
        { 32768, false, "move released G2 d0 p0 0 1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        Gamepad(0).lX = c.axis;
        SetKey(K::E_Right, c.key);
        EXPECT_EQ(Tick(), c.events);
    }
}

// ---- Device slots and players ----

TEST_F(KeybindEvaluation, EveryDeviceInputCoversEachSlotAndEachSlotReadsItsOwnDevices)
{
    Game::Input left;
    left.VRAction = 21;
    const KeybindPtr keybind = Bind("any", { Of(Key(K::E_A), -1), Of(left, -1) }, false);
    // No gamepads: two slots; the keyboard and the left hand on slot 0, the right hand on slot 1.
    SetKey(K::E_A, true);
    // The VR buttons of both hands share one array. Action 21 on slot 1 reads Buttons[5], while
    // action 25 on slot 0 reads Buttons[4] in the test of the sources, so slot 0 stays silent
    // here.
    state->VRState.Buttons[5] = 1;
    EXPECT_EQ(Tick(), "any pressed K1 d0 p0 1 -1, any pressed V21 d1 p0 1 -1");
    ASSERT_EQ(keybind->PlayerValues.size(), 2u * 2 * 8);
    // The arguments of TableIndex are input, slot, number of slots and player. The number of slots
    // is part of the position, so an index worked out for two slots means something else once
    // there are three.
    EXPECT_EQ(keybind->PlayerValues[size_t(Game::Keybind::TableIndex(1, 1, 2, 0))], 1.0f);
    EXPECT_FALSE(keybind->Func_IsHeld(1)) << "player 1 has nothing";
    EXPECT_TRUE(keybind->Func_IsHeld(0));

    // Three gamepads: slot k reads gamepad k.
    set->Keybinds.clear();
    SetGamepads(3);
    Bind("button", { Pad(81, -1) }, false);
    // Gamepad 1 between them stays up, which would show a slot reading its neighbour's record.
    Gamepad(0).rgbButtons[0] = Gamepad(2).rgbButtons[0] = 0x80;
    EXPECT_EQ(Tick(), "button pressed G81 d0 p0 1 -1, button pressed G81 d2 p0 1 -1");
    // A single device: the one slot, even one that reads nothing.
    set->Keybinds.clear();
    // The A key is still down from above, but an input fixed to device 1 does not see the
    // keyboard, so the gamepad button is the only event.
    Bind("second", { Pad(81, 1), Of(Key(K::E_A), 1) }, false);
    Gamepad(1).rgbButtons[0] = 0x80;
    EXPECT_EQ(Tick(), "second pressed G81 d1 p0 1 -1");
}

TEST_F(KeybindEvaluation, PlayersOutsideZeroToSevenAreNeverEvaluated)
{
    SetKey(K::E_B, true);
    const KeybindPtr keybind
        = Bind("players", { Key(K::E_B, 8), Key(K::E_B, -1), Key(K::E_B, 7), Key(K::E_B, 3) }, false);
    // Player 3 is reported before player 7 although its input comes later in the list: the
    // evaluation goes by player first, then by input.
    EXPECT_EQ(Tick(), "players pressed K2 d0 p3 1 -1, players pressed K2 d0 p7 1 -1");
    // Input 2, slot 0, player 7 and input 3, slot 0, player 3 of a table of four inputs over two slots.
    ASSERT_EQ(keybind->PlayerValues.size(), 64u);
    // The whole table is checked, not just the two pressed entries, because a player of 8 or -1
    // used as an offset would land in the entry of another player or input. Inside the loop, set
    // is a local flag that hides the fixture's member of that name.
    for (size_t i = 0; i < keybind->PlayerValues.size(); ++i) {
        const bool set
            = i == size_t(Game::Keybind::TableIndex(2, 0, 2, 7)) || i == size_t(Game::Keybind::TableIndex(3, 0, 2, 3));
        EXPECT_EQ(keybind->PlayerValues[i], set ? 1.0f : 0.0f) << i;
        EXPECT_EQ(bool(keybind->PlayerPresses[i]), set) << i;
    }
}

TEST_F(KeybindEvaluation, ACentredHatReleasesItsDirectionAndAFailedReadKeepsTheLastValue)
{
    SetGamepads(1);
    Bind("east", { Pad(17) });
    Bind("north", { Pad(19) });
    Gamepad(0).rgdwPOV[0] = 9000;
    // A hat splits into an east part, the sine of its angle, and a north part, the cosine. At 90
    // degrees north is 0 and stays silent; at 45 degrees, further down, both are 0.707107.
    EXPECT_EQ(Tick(), "east pressed G17 d0 p0 1 -1");
    // A low word of all ones is centred, whatever the high word.
    Gamepad(0).rgdwPOV[0] = 0x1234FFFF;
    EXPECT_EQ(Tick(), "east released G17 d0 p0 0 1");
    Gamepad(0).rgdwPOV[0] = 4500;
    EXPECT_EQ(Tick(), "east pressed G17 d0 p0 0.707107 -0.707107, north pressed G19 d0 p0 0.707107 -0.707107");
    // A gamepad whose read failed cannot be read: nothing settles until it reads again.
    state->ValidGamepads[0] = false;
    // The record is already centred while the read counts as failed, so a release on this tick
    // would mean that the invalid record was used. Not even a held event is raised, and the later
    // release still has the old 0.707107 as its delta.
    Gamepad(0).rgdwPOV[0] = Platform::kHatCentred;
    EXPECT_EQ(Tick(), "");
    EXPECT_TRUE(set->Keybinds[0]->Func_IsHeld(0));
    state->ValidGamepads[0] = true;
    EXPECT_EQ(Tick(), "east released G17 d0 p0 0 0.707107, north released G19 d0 p0 0 0.707107");
}

TEST_F(KeybindEvaluation, AGrowingGamepadCountWidensTheTablesKeepingEachEntrysIndex)
{
    SetGamepads(2);
    const KeybindPtr keybind = Bind("pads", { Pad(81, -1), Pad(82, -1) }, false);
    Gamepad(1).rgbButtons[1] = 0x80;
    EXPECT_EQ(Tick(), "pads pressed G82 d1 p0 1 -1");
    ASSERT_EQ(keybind->PlayerValues.size(), 2u * 2 * 8);
    // Counting slots across the inputs, input 1 on slot 1 of two is 1 * 2 + 1 = 3, and input 1 on
    // slot 0 of three is 1 * 3 + 0 = 3. That is why the check after the growth finds the same
    // index.
    const size_t held = size_t(Game::Keybind::TableIndex(1, 1, 2, 0));
    EXPECT_EQ(keybind->PlayerValues[held], 1.0f);
    // Three slots: the entry stays at its index, which now names input 1 on slot 0; settled there, the stale press
    // is released, while the held button's own entry starts afresh and is pressed.
    SetGamepads(3);
    EXPECT_EQ(size_t(Game::Keybind::TableIndex(1, 0, 3, 0)), held);
    EXPECT_EQ(Tick(), "pads released G82 d0 p0 0 1, pads pressed G82 d1 p0 1 -1");
    ASSERT_EQ(keybind->PlayerValues.size(), 2u * 3 * 8);
    EXPECT_EQ(keybind->PlayerValues[held], 0.0f);
    EXPECT_EQ(keybind->PlayerValues[size_t(Game::Keybind::TableIndex(1, 1, 3, 0))], 1.0f);
}

// ---- Switching a set off and on ----

TEST_F(KeybindEvaluation, SwitchingASetOffAndOnWithEachHeldRule)
{
    // The four texts are the events of switching off, of a tick while off, of switching on and of
    // the tick after that. The key is down from before the switch on until the end of each case.
    struct Case {
        const char* what;
        bool pressHeld, releaseHeld;
        bool pressedBefore;
        const char* off;
        const char* whileOff;
        const char* on;
        const char* afterOn;
    };
    // ReleaseHeld decides whether a held binding is released at the switch off or stays pressed in
    // silence. PressHeld decides what a key that is down at the switch on does: without it, a
    // binding that was let go stays quiet until the key is released and pressed again. A binding
    // that stayed pressed carries on with held events of delta 0.
    const Case cases[] = {
        { "released at the switch", false, true, true, "k released K19 d0 p0 0 1", "", "", "" },
        { "held on through the switch", false, false, true, "", "", "k held K19 d0 p0 1 0", "k held K19 d0 p0 1 0" },
        { "held on, pressed again", true, false, true, "", "", "", "k held K19 d0 p0 1 0" },
        { "released, pressed at the switch", true, true, true, "k released K19 d0 p0 0 1", "",
            "k pressed K19 d0 p0 1 -1", "k held K19 d0 p0 1 0" },
        { "pressed while off, press held", true, true, false, "", "", "k pressed K19 d0 p0 1 -1",
            "k held K19 d0 p0 1 0" },
        { "pressed while off", false, true, false, "", "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set->Keybinds.clear();
        // Both flags are set together, since a difference between them is what marks a switch, and
        // the first tick would otherwise be evaluated as one.
        set->Enabled = set->LastEnabled = true;
        SetKey(K::E_S, false);
        const KeybindPtr keybind = Bind("k", { Key(K::E_S) });
        keybind->PressHeld = c.pressHeld;
        keybind->ReleaseHeld = c.releaseHeld;
        if (c.pressedBefore) {
            SetKey(K::E_S, true);
            EXPECT_EQ(Tick(), "k pressed K19 d0 p0 1 -1");
        }
        set->Set_Enabled(false);
        EXPECT_EQ(Events(), c.off) << "the switch is evaluated at once";
        EXPECT_FALSE(set->LastEnabled);
        // The stored value goes to 0 in all cases, even where the binding stays pressed. The press
        // flag alone remembers that, and it survives only for a binding pressed before with
        // ReleaseHeld off.
        EXPECT_EQ(keybind->PlayerValues[0], 0.0f);
        EXPECT_EQ(bool(keybind->PlayerPresses[0]), c.pressedBefore && !c.releaseHeld);
        SetKey(K::E_S, true);
        EXPECT_EQ(Tick(), c.whileOff);
        set->Set_Enabled(true);
        EXPECT_EQ(Events(), c.on);
        EXPECT_EQ(Tick(), c.afterOn);
        SetKey(K::E_S, false);
        const String release = Tick();
        // Letting the key go raises a release only if the binding counted as held, which is so
        // exactly where the tick after the switch on reported an event.
        EXPECT_EQ(release.empty(), String(c.afterOn).empty()) << release;
    }
}

TEST_F(KeybindEvaluation, OutsideTheRunningStateOrWithoutAGameStateNothingIsEvaluated)
{
    Bind("k", { Key(K::E_S) });
    SetKey(K::E_S, true);
    Root::SystemInfo::State = Root::Enum_SystemState::E_Paused;
    EXPECT_EQ(Tick(), "");
    // Switching normally evaluates at once, so off and on while paused shows that this path
    // respects the system state as well.
    set->Set_Enabled(false);
    set->Set_Enabled(true);
    EXPECT_EQ(Tick(), "");
    // The state is set back to running so that the missing game state is the only thing left to
    // stop the next tick.
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    Root::InstanceValue(m_engine->GetScope("App"), Game::GameState::kVariable) = Root::Variant();
    EXPECT_EQ(Tick(), "");
    // The tables were never even sized, so the ticks ended before reaching the binding, and the
    // key pressed long ago still arrives below as a fresh press.
    EXPECT_TRUE(set->Keybinds[0]->PlayerValues.empty());
    Root::InstanceValue(m_engine->GetScope("App"), Game::GameState::kVariable)
        = Root::Variant(QEN::StrongPtr<QEN::Abstract>(state));
    EXPECT_EQ(Tick(), "k pressed K19 d0 p0 1 -1");
}

// ---- Scripts and handlers ----

TEST_F(KeybindEvaluation, ScriptHandlersSeeTheEventsValuesAsLocals)
{
    const KeybindPtr keybind = Bind("jump", { Of(Key(K::E_Space), 0, 2) });
    // The script replaces the recording handler, so the tick returns an empty text and the result
    // is read from the binding's name. The old name is appended before the assignment takes
    // effect, which is why "jump" ends the text and why a second run of the script would show.
    keybind->Event_Pressed = Root::Script::Func__New();
    keybind->Event_Pressed->Code = "this.Name = Input.KeyboardKey .. ' ' .. Input.Player .. ' ' .. Device .. ' ' .. "
                                   "Player .. ' ' .. Value .. ' ' .. Delta .. ' ' .. this.Name";
    SetKey(K::E_Space, true);
    QEN::LogCapture log;
    EXPECT_EQ(Tick(), "");
    EXPECT_EQ(keybind->Name, "70 2 0 2 1.0 -1.0 jump") << log.Text();
}

// Handlers that change the set while it is evaluated.
SetPtr g_set;
// Handlers cannot capture anything, so they reach the set and the replacement binding through
// these globals. The tests reset them to null at the end, or a strong reference would outlive the
// test's engine.
KeybindPtr g_added;

// Takes away all that the running evaluation could still be using: the inputs and tables of its
// own binding and the set's list that holds it. Clearing the list before adding leaves exactly one
// entry, even though the handler runs twice in a tick.
void RemoveEverything(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self, const Game::Input&, int32_t,
    int32_t, float, float)
{
    auto& keybind = dynamic_cast<Game::Keybind&>(*self);
    g_keybindEvents.push_back(keybind.Name + " cleared");
    keybind.Inputs.clear();
    keybind.PlayerValues.clear();
    keybind.PlayerPresses.clear();
    g_set->Keybinds.clear();
    g_set->Keybinds.push_back(g_added);
}

TEST_F(KeybindEvaluation, HandlersMayChangeBindingsAndInputsWhileTheSetIsEvaluated)
{
    g_set = set;
    // The two inputs belong to players 0 and 1 and are not merged, so this binding has a second
    // press to deliver after its handler has already emptied it.
    const KeybindPtr first = Bind("first", { Key(K::E_A), Key(K::E_A, 1) }, false);
    first->Event_Pressed = KeybindHandler(&RemoveEverything);
    Bind("second", { Key(K::E_A) });
    g_added = MakeKeybind("added", { Key(K::E_A) });
    g_added->OwnerInstance = set;
    g_added->Event_Pressed = KeybindHandler(&RecordEvent<kPressed>);
    SetKey(K::E_A, true);
    {
        QEN::LogCapture log;
        // The first binding goes on with the inputs it started with; the removed second one is skipped and the
        // added one waits for the next tick.
        EXPECT_EQ(Tick(), "first cleared, first cleared");
        // An access outside an array is logged as an error, so a quiet log shows that the emptied
        // tables were not indexed.
        EXPECT_FALSE(log.Contains(Level::E_Error, "")) << log.Text();
    }
    EXPECT_EQ(Tick(), "added pressed K1 d0 p0 1 -1");
    // An empty element is skipped.
    set->Keybinds.insert(set->Keybinds.begin(), nullptr);
    // The added binding is still held here, but it has a handler for the press only, so nothing is
    // recorded.
    EXPECT_EQ(Tick(), "");
    g_set = nullptr;
    g_added = nullptr;
}

TEST_F(KeybindEvaluation, AHandlerDroppingTheSetAndTheGameStateEndsTheTickSafely)
{
    struct Drop {
        // With the fixture's own references gone, this releases the last ones outside the tick to
        // both the set and the game state, in the middle of the evaluation.
        static void Handler(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>, const Game::Input&, int32_t,
            int32_t, float, float)
        {
            g_keybindEvents.push_back("dropped");
            g_set = nullptr;
            Root::InstanceValue(QEN::gEngine->GetScope("App"), Game::GameState::kVariable) = Root::Variant();
        }
    };
    g_set = set;
    Bind("a", { Key(K::E_A) })->Event_Pressed = KeybindHandler(&Drop::Handler);
    Bind("b", { Key(K::E_A) });
    SetKey(K::E_A, true);
    // The raw pointer is needed because no fixture reference remains to call through. It must not
    // be used after the tick, when the set may be gone, so the check below reads the list
    // directly.
    Game::KeybindsData* raw = set.Ptr();
    set = nullptr;
    state = nullptr;
    raw->Func_Tick();
    // The second binding is still evaluated, and the missing " (no set)" shows that it received
    // its living owner although the handler had let go of it.
    EXPECT_EQ(g_keybindEvents, (QEN::Array<String> { "dropped", "b pressed K1 d0 p0 1 -1" }));
}

// ---- VR poses ----

TEST_F(KeybindEvaluation, HandPosesComeFromTheRendererWhenThereIsOne)
{
    Game::Input right;
    right.VRAction = 3;
    right.Device = 1;
    Game::Input turned;
    turned.VRAction = 11;
    Bind("up", { right });
    Bind("turn", { turned });
    EXPECT_EQ(Tick(), "") << "without a renderer the poses neither match nor count";
    OpenGL::RegisterTypes();
    QEN::StrongPtr<OpenGL::Renderer> renderer = OpenGL::Renderer::Func__New();
    GUI::ActiveRenderer = renderer;
    renderer->CurrentVRPositions.assign(5, Root::Vector3());
    // Index 4 is what device 1 reads and index 3 is what device 0 reads, so each of the two
    // bindings has its own joint while the others stay at the origin and unrotated.
    renderer->CurrentVRPositions[4] = Root::Vector3(0, 0.5f, 0);
    renderer->CurrentVROrientations.assign(5, Root::Vector4(0, 0, 0, 1));
    renderer->CurrentVROrientations[3] = Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, 0, 0.25f));
    // Merged bindings report device 0, whichever slot the value came from.
    EXPECT_EQ(Tick(), "up pressed V3 d0 p0 0.5 -0.5, turn pressed V11 d0 p0 0.25 -0.25");
    // A missing joint is read from the array's fallback element, with the checked access's message.
    renderer->CurrentVRPositions.resize(4);
    QEN::LogCapture log;
    // Joint 4 is gone, so its position reads as 0 and the binding is released with delta 0.5.
    // Joint 3 still exists, and its unchanged angle gives a held event with delta 0.
    EXPECT_EQ(Tick(), "up released V3 d0 p0 0 0.5, turn held V11 d0 p0 0.25 0");
    EXPECT_TRUE(log.Contains(Level::E_Error, "Invalid 'Root.Vector3' array index: 4, size: 4")) << log.Text();
}

// ---- Scan codes ----

TEST_F(KeybindEvaluation, EveryKeyReadsTheByteOfItsDirectInputScanCode)
{
    // The oracle: the DIK_ constants of the DirectInput header shipped with MinGW-w64.
    std::ifstream header("/usr/share/mingw-w64/include/dinput.h");
    if (!header)
        GTEST_SKIP() << "needs mingw-w64-common";
    std::map<String, int32_t> dik;
    // Only names defined directly as a hexadecimal number match; a name defined through another
    // DIK_ name is left out of the map.
    const std::regex define(R"(#define\s+DIK_(\w+)\s+0x([0-9A-Fa-f]+))");
    for (String line; std::getline(header, line);) {
        std::smatch match;
        if (std::regex_search(line, match, define))
            dik[match[1]] = std::stoi(match[2], nullptr, 16);
    }
    // Guards the comparison itself: a header the pattern no longer fits would leave the map nearly
    // empty.
    ASSERT_GT(dik.size(), 100u);
    const std::map<String, String> renamed = { { "Equal", "EQUALS" }, { "Quote", "APOSTROPHE" },
        { "Backspace", "BACK" }, { "CapsLock", "CAPITAL" }, { "PageUp", "PRIOR" }, { "PageDown", "NEXT" },
        { "NumpadPlus", "ADD" }, { "NumpadMinus", "SUBTRACT" }, { "NumpadMultiply", "MULTIPLY" },
        { "NumpadDivide", "DIVIDE" }, { "NumpadDecimal", "DECIMAL" }, { "Shift", "LSHIFT" }, { "Alt", "LMENU" },
        { "Control", "LCONTROL" }, { "RightShift", "RSHIFT" }, { "RightAlt", "RMENU" }, { "RightControl", "RCONTROL" },
        { "LeftBracket", "LBRACKET" }, { "RightBracket", "RBRACKET" } };
    // Keys expected to have no scan code; ScanCode has to answer -1 for them.
    const QEN::Array<String> none
        = { "None", "F16", "F17", "F18", "F19", "F20", "Command", "Function", "NumpadClear", "Eisu" };
    const QEN::StringArray& names = Root::EnumNames_KeyboardKey;
    // A key added to the enumeration changes this count and so asks for a look at the two lists
    // above. The same number serves below as the first value past the end.
    ASSERT_EQ(names.size(), 116u);
    for (size_t key = 0; key < names.size(); ++key) {
        SCOPED_TRACE(names[key]);
        const int32_t code = Game::KeybindsData::ScanCode(int32_t(key));
        if (std::find(none.begin(), none.end(), names[key]) != none.end()) {
            EXPECT_EQ(code, -1);
            continue;
        }
        // Names that differ go through the list, the others are used as they are, so "Right"
        // becomes "RIGHT" after the upper-casing below.
        String name = renamed.count(names[key]) ? renamed.at(names[key]) : names[key];
        if (name[0] == '_')
            name.erase(0, 1);
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // Stops here if the name is unknown, because at() on the next line would throw.
        ASSERT_TRUE(dik.count(name)) << name;
        EXPECT_EQ(code, dik.at(name));
    }
    EXPECT_EQ(Game::KeybindsData::ScanCode(116), -1);
    EXPECT_EQ(Game::KeybindsData::ScanCode(-1), -1);

    // A key without a scan code never matches.
    Bind("f16", { Key(K::E_F16) });
    // With all bytes down, a key whose -1 was mistaken for some position in the buffer would be
    // pressed.
    state->KeyboardState.assign(Platform::kKeyboardStateSize, 0x80);
    EXPECT_EQ(Tick(), "");
}

} // namespace
