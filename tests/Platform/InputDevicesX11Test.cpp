// The keyboard and mouse read from the X server, driven through its test extension, and the cursor position a mouse
// read leaves for the next cursor read.
#include "Platform/InputDevices.h"

#include "Platform/Cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The input system starts SDL's joystick subsystem, which opens the system bus; its library keeps its connection
// state until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus\n";
}

namespace {

class X11Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X display";
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        ASSERT_TRUE(XTestQueryExtension(m_display, &event, &error, &major, &minor));
        m_system = Platform::InputSystem::Create(m_display);
        ASSERT_TRUE(m_system);
    }

    void TearDown() override
    {
        m_system.reset();
        if (m_display)
            XCloseDisplay(m_display);
    }

    void MovePointer(int x, int y)
    {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
        XSync(m_display, False);
    }

    void Button(unsigned int button, bool down)
    {
        XTestFakeButtonEvent(m_display, button, down ? True : False, CurrentTime);
        XSync(m_display, False);
    }

    // The second round trip begins after the server has handed the first one's events to every client: the
    // keyboard's own connection holds the key's event by then.
    void Key(KeySym key, bool down)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), down ? True : False, CurrentTime);
        XSync(m_display, False);
        XSync(m_display, False);
    }

    // The scan codes the keyboard reads down; empty when it cannot be read.
    static std::vector<int> DownKeys(Platform::InputDevice& keyboard)
    {
        uint8_t state[Platform::kKeyboardStateSize];
        if (!keyboard.GetDeviceState(state, sizeof state))
            return { -1 };
        std::vector<int> down;
        for (size_t code = 0; code < sizeof state; ++code)
            if (state[code] == Platform::kKeyDown)
                down.push_back(int(code));
        return down;
    }

    Display* m_display = nullptr;
    std::unique_ptr<Platform::InputSystem> m_system;
};

// Every read gives the keys down at that moment: pressed and released between reads, several at once, held before the
// keyboard was made, and held while the keyboard could not be read (its window inactive).
TEST_F(X11Input, TheKeyboardReportsTheKeysDownAtEachRead)
{
    Key(XK_z, true);
    std::unique_ptr<Platform::InputDevice> keyboard = m_system->CreateKeyboard();
    ASSERT_TRUE(keyboard);
    bool admitted = true;
    keyboard->SetCooperativeLevel([&admitted] { return admitted; });
    EXPECT_EQ(DownKeys(*keyboard), std::vector<int>({ 0x2C }));
    Key(XK_z, false);
    EXPECT_EQ(DownKeys(*keyboard), std::vector<int>());
    EXPECT_EQ(DownKeys(*keyboard), std::vector<int>());

    struct Case {
        KeySym key;
        int scanCode;
    };
    const Case cases[] = { { XK_a, 0x1E }, { XK_Left, 0xCB }, { XK_KP_Enter, 0x9C }, { XK_space, 0x39 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scanCode);
        Key(c.key, true);
        EXPECT_EQ(DownKeys(*keyboard), std::vector<int>({ c.scanCode }));
        EXPECT_EQ(DownKeys(*keyboard), std::vector<int>({ c.scanCode }));
        Key(c.key, false);
        EXPECT_EQ(DownKeys(*keyboard), std::vector<int>());
    }

    Key(XK_a, true);
    Key(XK_space, true);
    EXPECT_EQ(DownKeys(*keyboard), std::vector<int>({ 0x1E, 0x39 }));
    Key(XK_a, false);
    EXPECT_EQ(DownKeys(*keyboard), std::vector<int>({ 0x39 }));

    // Changes while the keyboard cannot be read show at its next read.
    admitted = false;
    Key(XK_space, false);
    Key(XK_Left, true);
    EXPECT_EQ(DownKeys(*keyboard), std::vector<int>({ -1 }));
    admitted = true;
    EXPECT_EQ(DownKeys(*keyboard), std::vector<int>({ 0xCB }));
    Key(XK_Left, false);
    EXPECT_EQ(DownKeys(*keyboard), std::vector<int>());
}

TEST_F(X11Input, TheMouseReportsEachMoveSinceTheLastReadAndEveryPressedButton)
{
    MovePointer(100, 200);
    std::unique_ptr<Platform::MouseDevice> mouse = m_system->CreateMouse();
    ASSERT_TRUE(mouse);
    Platform::MouseState state;
    ASSERT_TRUE(mouse->GetDeviceState(&state, sizeof state));
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);

    // X button numbers, and the record's slot each lands in: left, right, middle, then the side buttons.
    struct Case {
        unsigned int button;
        int slot;
    };
    const Case cases[] = { { 1, 0 }, { 3, 1 }, { 2, 2 }, { 8, 3 }, { 9, 4 } };
    int x = 100;
    int y = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        MovePointer(x + 7, y - 3);
        Button(c.button, true);
        ASSERT_TRUE(mouse->GetDeviceState(&state, sizeof state));
        EXPECT_EQ(state.lX, 7);
        EXPECT_EQ(state.lY, -3);
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ(state.rgbButtons[slot], slot == c.slot ? Platform::kKeyDown : 0) << "slot " << slot;
        Button(c.button, false);
        ASSERT_TRUE(mouse->GetDeviceState(&state, sizeof state));
        EXPECT_EQ(state.lX, 0);
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ(state.rgbButtons[slot], 0) << "slot " << slot;
        x += 7;
        y -= 3;
    }

    // Several buttons at once.
    Button(1, true);
    Button(2, true);
    Button(9, true);
    ASSERT_TRUE(mouse->GetDeviceState(&state, sizeof state));
    EXPECT_EQ(state.rgbButtons[0], Platform::kKeyDown);
    EXPECT_EQ(state.rgbButtons[1], 0);
    EXPECT_EQ(state.rgbButtons[2], Platform::kKeyDown);
    EXPECT_EQ(state.rgbButtons[3], 0);
    EXPECT_EQ(state.rgbButtons[4], Platform::kKeyDown);
    for (unsigned int button : { 1u, 2u, 9u })
        Button(button, false);
}

// A mouse read answers the cursor read that follows it once; a forgotten note, a second read or a move asks the
// server again.
TEST_F(X11Input, TheCursorReadAfterAMouseReadIsItsAnswerOnceUntilForgotten)
{
    std::unique_ptr<Platform::MouseDevice> mouse = m_system->CreateMouse();
    ASSERT_TRUE(mouse);
    Platform::MouseState state;
    struct Case {
        const char* name;
        bool forget;
        bool readTwice;
        bool set;
    };
    const Case cases[] = {
        { "reused", false, false, false },
        { "forgotten", true, false, false },
        { "read twice", false, true, false },
        { "set", false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovePointer(50, 60);
        ASSERT_TRUE(mouse->GetDeviceState(&state, sizeof state));
        if (c.readTwice) {
            Platform::CursorPoint first = Platform::GetCursorPosition();
            EXPECT_EQ(first.x, 50);
            EXPECT_EQ(first.y, 60);
        }
        MovePointer(321, 123);
        if (c.forget)
            Platform::ForgetNotedCursorPosition();
        if (c.set)
            Platform::SetCursorPosition(222, 111);
        const Platform::CursorPoint read = Platform::GetCursorPosition();
        if (c.set) {
            EXPECT_EQ(read.x, 222);
            EXPECT_EQ(read.y, 111);
        } else if (c.forget || c.readTwice) {
            EXPECT_EQ(read.x, 321);
            EXPECT_EQ(read.y, 123);
        } else {
            // Nothing was dispatched between the two reads: the frame sees one position.
            EXPECT_EQ(read.x, 50);
            EXPECT_EQ(read.y, 60);
        }
        const Platform::CursorPoint again = Platform::GetCursorPosition();
        EXPECT_EQ(again.x, c.set ? 222 : 321);
        EXPECT_EQ(again.y, c.set ? 111 : 123);
    }
}

} // namespace
