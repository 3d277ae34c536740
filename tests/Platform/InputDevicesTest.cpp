// The input devices without a display: the key code table against the kernel's and the DirectInput headers, and
// SDL virtual joysticks read into the joystick record.
#include "Platform/InputDevices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

// SDL's joystick subsystem opens the system bus, whose library keeps its connection state until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by name and takes one "kind:pattern" per line. A leak
    // with libdbus in its stack is not reported; leaks elsewhere still fail the run.
    return "leak:libdbus\n";
}

namespace {

// The "#define <prefix>NAME value" lines of a header; values that name another constant are followed.
std::map<std::string, long> ReadDefines(const char* path, const std::string& prefix)
{
    // A file that cannot be opened leaves the map empty. EXPECT is used because ASSERT cannot
    // leave a function that returns a value; the caller stops on the empty map instead.
    std::ifstream file(path);
    EXPECT_TRUE(file) << path << " is missing (scripts/install-deps installs it)";
    // The value must start with a word character, so a bracketed expression or a bare #define
    // without a value does not match and is left out.
    const std::regex line("^#define\\s+(" + prefix + "\\w+)\\s+(\\w+)");
    std::map<std::string, std::string> raw;
    std::string text;
    std::smatch match;
    while (std::getline(file, text))
        if (std::regex_search(text, match, line))
            raw[match[1]] = match[2];
    std::map<std::string, long> values;
    for (const auto& [name, value] : raw) {
        std::string target = value;
        // With "KEY_B KEY_A" and "KEY_A 5", the target goes from KEY_A to 5, and both names end up
        // as 5. The walk stops at the first word that is not itself a name in the header.
        while (raw.count(target))
            target = raw[target];
        // Names that end at something other than a number are dropped. Base 0 lets stol read both
        // headers' notations, so "28" and "0x1C" both give 28. The cast is needed because isdigit
        // is undefined for negative char values.
        if (!target.empty() && std::isdigit(static_cast<unsigned char>(target[0])))
            values[name] = std::stol(target, nullptr, 0);
    }
    return values;
}

// Every key of the table, by the kernel's name and the DirectInput name of the same key.
std::vector<std::pair<std::string, std::string>> KeyPairs()
{
    // Each name must exist in its header, and no two rows may share a kernel code, or the test
    // below stops. A key added to the table under test also needs its pair here.
    std::vector<std::pair<std::string, std::string>> pairs = {
        { "KEY_ESC", "DIK_ESCAPE" },
        { "KEY_MINUS", "DIK_MINUS" },
        { "KEY_EQUAL", "DIK_EQUALS" },
        { "KEY_BACKSPACE", "DIK_BACK" },
        { "KEY_TAB", "DIK_TAB" },
        { "KEY_LEFTBRACE", "DIK_LBRACKET" },
        { "KEY_RIGHTBRACE", "DIK_RBRACKET" },
        { "KEY_ENTER", "DIK_RETURN" },
        { "KEY_LEFTCTRL", "DIK_LCONTROL" },
        { "KEY_SEMICOLON", "DIK_SEMICOLON" },
        { "KEY_APOSTROPHE", "DIK_APOSTROPHE" },
        { "KEY_GRAVE", "DIK_GRAVE" },
        { "KEY_LEFTSHIFT", "DIK_LSHIFT" },
        { "KEY_BACKSLASH", "DIK_BACKSLASH" },
        { "KEY_COMMA", "DIK_COMMA" },
        { "KEY_DOT", "DIK_PERIOD" },
        { "KEY_SLASH", "DIK_SLASH" },
        { "KEY_RIGHTSHIFT", "DIK_RSHIFT" },
        { "KEY_KPASTERISK", "DIK_MULTIPLY" },
        { "KEY_LEFTALT", "DIK_LMENU" },
        { "KEY_SPACE", "DIK_SPACE" },
        { "KEY_CAPSLOCK", "DIK_CAPITAL" },
        { "KEY_NUMLOCK", "DIK_NUMLOCK" },
        { "KEY_SCROLLLOCK", "DIK_SCROLL" },
        { "KEY_KPMINUS", "DIK_SUBTRACT" },
        { "KEY_KPPLUS", "DIK_ADD" },
        { "KEY_KPDOT", "DIK_DECIMAL" },
        { "KEY_102ND", "DIK_OEM_102" },
        { "KEY_RO", "DIK_ABNT_C1" },
        { "KEY_HENKAN", "DIK_CONVERT" },
        { "KEY_KATAKANAHIRAGANA", "DIK_KANA" },
        { "KEY_MUHENKAN", "DIK_NOCONVERT" },
        { "KEY_KPENTER", "DIK_NUMPADENTER" },
        { "KEY_RIGHTCTRL", "DIK_RCONTROL" },
        { "KEY_KPSLASH", "DIK_DIVIDE" },
        { "KEY_SYSRQ", "DIK_SYSRQ" },
        { "KEY_RIGHTALT", "DIK_RMENU" },
        { "KEY_HOME", "DIK_HOME" },
        { "KEY_UP", "DIK_UP" },
        { "KEY_PAGEUP", "DIK_PRIOR" },
        { "KEY_LEFT", "DIK_LEFT" },
        { "KEY_RIGHT", "DIK_RIGHT" },
        { "KEY_END", "DIK_END" },
        { "KEY_DOWN", "DIK_DOWN" },
        { "KEY_PAGEDOWN", "DIK_NEXT" },
        { "KEY_INSERT", "DIK_INSERT" },
        { "KEY_DELETE", "DIK_DELETE" },
        { "KEY_MUTE", "DIK_MUTE" },
        { "KEY_VOLUMEDOWN", "DIK_VOLUMEDOWN" },
        { "KEY_VOLUMEUP", "DIK_VOLUMEUP" },
        { "KEY_POWER", "DIK_POWER" },
        { "KEY_KPEQUAL", "DIK_NUMPADEQUALS" },
        { "KEY_PAUSE", "DIK_PAUSE" },
        { "KEY_KPCOMMA", "DIK_NUMPADCOMMA" },
        { "KEY_YEN", "DIK_YEN" },
        { "KEY_LEFTMETA", "DIK_LWIN" },
        { "KEY_RIGHTMETA", "DIK_RWIN" },
        { "KEY_COMPOSE", "DIK_APPS" },
        { "KEY_STOP", "DIK_WEBSTOP" },
        { "KEY_CALC", "DIK_CALCULATOR" },
        { "KEY_SLEEP", "DIK_SLEEP" },
        { "KEY_WAKEUP", "DIK_WAKE" },
        { "KEY_MAIL", "DIK_MAIL" },
        { "KEY_BOOKMARKS", "DIK_WEBFAVORITES" },
        { "KEY_COMPUTER", "DIK_MYCOMPUTER" },
        { "KEY_BACK", "DIK_WEBBACK" },
        { "KEY_FORWARD", "DIK_WEBFORWARD" },
        { "KEY_NEXTSONG", "DIK_NEXTTRACK" },
        { "KEY_PLAYPAUSE", "DIK_PLAYPAUSE" },
        // This header names the code of Previous Track after the Japanese key that shares it.
        { "KEY_PREVIOUSSONG", "DIK_CIRCUMFLEX" },
        { "KEY_STOPCD", "DIK_MEDIASTOP" },
        { "KEY_HOMEPAGE", "DIK_WEBHOME" },
        { "KEY_REFRESH", "DIK_WEBREFRESH" },
        { "KEY_SEARCH", "DIK_WEBSEARCH" },
        { "KEY_MEDIA", "DIK_MEDIASELECT" },
    };
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        pairs.push_back({ std::string("KEY_") + letter, std::string("DIK_") + letter });
    // Each digit is two keys: 5 adds KEY_5 with DIK_5 for the main row and KEY_KP5 with
    // DIK_NUMPAD5 for the keypad.
    for (char digit = '0'; digit <= '9'; ++digit) {
        pairs.push_back({ std::string("KEY_") + digit, std::string("DIK_") + digit });
        pairs.push_back({ std::string("KEY_KP") + digit, std::string("DIK_NUMPAD") + digit });
    }
    for (int number = 1; number <= 15; ++number)
        pairs.push_back({ "KEY_F" + std::to_string(number), "DIK_F" + std::to_string(number) });
    return pairs;
}

// The expected table is built from the two system headers, not from the code under test. Both
// directions are checked: a listed key must give its scan code, and an unlisted one must give 0.
TEST(InputDevices, KeyCodesMapToTheScanCodesOfTheSameKeys)
{
    const std::map<std::string, long> kernel = ReadDefines("/usr/include/linux/input-event-codes.h", "KEY_");
    const std::map<std::string, long> direct = ReadDefines("/usr/share/mingw-w64/include/dinput.h", "DIK_");
    ASSERT_FALSE(kernel.empty());
    ASSERT_FALSE(direct.empty());
    std::map<uint32_t, long> expected;
    for (const auto& [key, scan] : KeyPairs()) {
        SCOPED_TRACE(key + " " + scan);
        // Asserted first because at() throws for a missing name; the trace then tells which pair
        // was at fault.
        ASSERT_TRUE(kernel.count(key));
        ASSERT_TRUE(direct.count(scan));
        // X numbers each key 8 above the kernel.
        const uint32_t keycode = uint32_t(kernel.at(key)) + 8;
        // A repeated keycode would silently overwrite an earlier pair and leave that one
        // unchecked. KEY_ESC is 1 in the kernel's header, for example, so it takes entry 9.
        ASSERT_FALSE(expected.count(keycode));
        expected[keycode] = direct.at(scan);
    }
    // Every other key code, and everything out of range, has no scan code.
    for (uint32_t keycode = 0; keycode < 300; ++keycode) {
        SCOPED_TRACE(keycode);
        // X keycodes run from 8 to 255, so the sweep to 299 also covers numbers below and above
        // them, where 0 is expected.
        const long scan = expected.count(keycode) ? expected.at(keycode) : 0;
        EXPECT_EQ(Platform::ScanCodeOfX11Keycode(keycode), scan);
    }
}

// ---- Gamepads ----

// The test's own hold on the joystick subsystem, with virtual pads it attaches.
class VirtualPads : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hint has to be set before the subsystem starts, since SDL installs its interrupt and
        // terminate handlers during that start.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // SDL counts the starts of a subsystem, so this one keeps joysticks running until the
        // matching SDL_QuitSubSystem, whatever other users in the process do.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        for (SDL_Joystick* handle : m_handles)
            SDL_JoystickClose(handle);
        // Detaching a pad moves the later ones down by one index. With pads at 0 and 1, an upward
        // loop would remove 0, then look at index 1 and miss the other; going down avoids this.
        // Real joysticks are left alone.
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index)
            if (SDL_JoystickIsVirtual(index))
                SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // The device index of a new pad, and the test's handle to move its controls.
    SDL_Joystick* Attach(int axes, int buttons, int hats, int* index)
    {
        *index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats);
        // On failure the test goes on with a bad index or a null handle, so the caller has to
        // check the returned handle before using it.
        EXPECT_GE(*index, 0) << SDL_GetError();
        SDL_Joystick* handle = SDL_JoystickOpen(*index);
        EXPECT_TRUE(handle) << SDL_GetError();
        // The fixture owns the handle and closes it in TearDown; tests must not close it
        // themselves.
        m_handles.push_back(handle);
        return handle;
    }
    static bool Read(Platform::InputDevice& pad, Platform::JoystickState& state)
    {
        // The results of Acquire and Poll are not looked at: GetDeviceState alone decides whether
        // the pad could be read.
        pad.Acquire();
        pad.Poll();
        return pad.GetDeviceState(&state, sizeof state);
    }

    std::vector<SDL_Joystick*> m_handles;
};

TEST_F(VirtualPads, AxesHatsAndButtonsFillTheRecordUntilThePadIsDetached)
{
    int fullIndex = -1;
    int smallIndex = -1;
    // The first pad has more buttons than the record holds but only two of its four hats; the
    // second lacks most axes and all hats. Together they cover both overflow and absence.
    SDL_Joystick* full = Attach(8, 130, 2, &fullIndex);
    SDL_Joystick* small = Attach(2, 3, 0, &smallIndex);
    ASSERT_TRUE(full && small);

    // The system and the pads made from it are locals, destroyed in reverse order, pads first,
    // before TearDown closes the handles and detaches the virtual joysticks.
    std::unique_ptr<Platform::InputSystem> system = Platform::InputSystem::Create(nullptr);
    ASSERT_TRUE(system);
    // Without a display there is no keyboard or mouse.
    EXPECT_FALSE(system->CreateKeyboard());
    EXPECT_FALSE(system->CreateMouse());
    // Compared with SDL's own count rather than 2, because the machine may have real joysticks.
    // The SDL indices from Attach are then used directly to create the pads.
    ASSERT_EQ(system->EnumerateGamepads(), SDL_NumJoysticks());
    std::unique_ptr<Platform::InputDevice> fullPad = system->CreateGamepad(fullIndex);
    std::unique_ptr<Platform::InputDevice> smallPad = system->CreateGamepad(smallIndex);
    ASSERT_TRUE(fullPad && smallPad);
    // Indices start at 0, so the count itself is the first index past the end.
    EXPECT_FALSE(system->CreateGamepad(SDL_NumJoysticks()));

    // SDL's -32768 to 32767 become 0 to 65535; axes 6 and 7 are the sliders.
    const Sint16 axes[8] = { -32768, 32767, 0, -1000, 1000, 12345, -32767, 7 };
    // The eight values all differ, so two axes stored in each other's fields would show. They
    // reach the joystick's state at SDL's next update, which happens within a later read.
    for (int axis = 0; axis < 8; ++axis)
        SDL_JoystickSetVirtualAxis(full, axis, axes[axis]);
    // Buttons 0 and 127 are the first and last the record holds; 129 exists on the pad but has no
    // place in it.
    SDL_JoystickSetVirtualButton(full, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(full, 127, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(full, 129, SDL_PRESSED);
    Platform::JoystickState state;
    struct HatCase {
        Uint8 hat;
        uint32_t angle;
    };
    // Angles are hundredths of a degree clockwise from up: right-down is 135 degrees, so 13500. A
    // centred hat has no angle and reads as all ones, which keeps it apart from up, 0.
    const HatCase hats[] = { { SDL_HAT_UP, 0 }, { SDL_HAT_RIGHTUP, 4500 }, { SDL_HAT_RIGHT, 9000 },
        { SDL_HAT_RIGHTDOWN, 13500 }, { SDL_HAT_DOWN, 18000 }, { SDL_HAT_LEFTDOWN, 22500 }, { SDL_HAT_LEFT, 27000 },
        { SDL_HAT_LEFTUP, 31500 }, { SDL_HAT_CENTERED, 0xFFFFFFFFu } };
    for (const HatCase& hat : hats) {
        SCOPED_TRACE(int(hat.hat));
        SDL_JoystickSetVirtualHat(full, 0, hat.hat);
        // The second hat stays at left while the first goes round, so a read that mixed up the two
        // would fail in all but one case.
        SDL_JoystickSetVirtualHat(full, 1, SDL_HAT_LEFT);
        ASSERT_TRUE(Read(*fullPad, state));
        EXPECT_EQ(state.rgdwPOV[0], hat.angle);
        EXPECT_EQ(state.rgdwPOV[1], 27000u);
    }
    // These come from the loop's last read; the axes have not moved since they were set. Adding
    // 32768 turns -32768 into 0, 0 into 32768, 12345 into 45113 and 32767 into 65535.
    const int32_t read[8]
        = { state.lX, state.lY, state.lZ, state.lRx, state.lRy, state.lRz, state.rglSlider[0], state.rglSlider[1] };
    for (int axis = 0; axis < 8; ++axis)
        EXPECT_EQ(read[axis], int32_t(axes[axis]) + 32768) << "axis " << axis;
    // Hats the pad lacks are at rest; buttons past the record's 128 are dropped.
    EXPECT_EQ(state.rgdwPOV[2], 0xFFFFFFFFu);
    EXPECT_EQ(state.rgdwPOV[3], 0xFFFFFFFFu);
    for (int button = 0; button < 128; ++button)
        EXPECT_EQ(state.rgbButtons[button], button == 0 || button == 127 ? 0x80 : 0) << "button " << button;
    // Two samples of the fields that no axis, hat or button feeds.
    EXPECT_EQ(state.lVX, 0);
    EXPECT_EQ(state.rglFSlider[1], 0);

    // Axes a pad lacks read as at rest.
    SDL_JoystickSetVirtualAxis(small, 1, -32768);
    SDL_JoystickSetVirtualButton(small, 2, SDL_PRESSED);
    // The record still holds the first pad's values, so this read must overwrite them: lX goes
    // from 0 to 32768 and the second slider from 32775 to 32768.
    ASSERT_TRUE(Read(*smallPad, state));
    EXPECT_EQ(state.lX, 32768);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 32768);
    EXPECT_EQ(state.rglSlider[1], 32768);
    EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_EQ(state.rgbButtons[2], 0x80);

    // A record of another size is refused; a detached pad cannot be read.
    uint8_t shortRecord[20];
    EXPECT_FALSE(fullPad->GetDeviceState(shortRecord, sizeof shortRecord));
    // The fixture's handle to this pad stays open until TearDown; only the device goes away. The
    // other pad must still read afterwards.
    ASSERT_EQ(SDL_JoystickDetachVirtual(smallIndex), 0) << SDL_GetError();
    EXPECT_FALSE(Read(*smallPad, state));
    EXPECT_TRUE(Read(*fullPad, state));
}

} // namespace
