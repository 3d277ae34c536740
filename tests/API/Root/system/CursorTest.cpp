// The cursor record on a display: the first read polls the pointer, writing moves it; checked with Xlib directly.
#include "API/Root/system/Cursor.h"
#include "Root/RootEnums.gen.h"
#include "tests/API/Root/values/ValueTestSupport.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

namespace {

using Root::Cursor;
using Root::Vector3;

// Checks the cursor record against the real pointer of an X display, and its equality and stored
// form without one. The fixture opens its own connection, through which Warp moves the pointer and
// Pointer reads it back, so reads and writes of the cursor are compared with what the X server
// holds. The polled bits decide whether a read asks the pointer again.
constexpr int32_t PositionBit = int32_t(Root::Enum_CursorPollState::E_Position);
constexpr int32_t TiltBit = int32_t(Root::Enum_CursorPollState::E_Tilt);

class CursorOnDisplay : public ::testing::Test {
protected:
    // Skipping here leaves out the test body but not TearDown, which therefore checks for a null
    // display.
    void SetUp() override
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            GTEST_SKIP() << "no display";
    }
    void TearDown() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    // Xlib buffers requests. XSync waits until the server has handled the warp, so a read made
    // outside this connection already sees the new place.
    void Warp(int x, int y)
    {
        XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
        XSync(m_display, False);
    }

    std::pair<int, int> Pointer()
    {
        Window root = 0;
        Window child = 0;
        int x = 0;
        int y = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &x, &y, &windowX, &windowY, &mask);
        return { x, y };
    }

    Display* m_display = nullptr;
};

TEST_F(CursorOnDisplay, KeepsTheFirstPositionReadUntilPolledIsCleared)
{
    Warp(123, 45);
    Cursor cursor;
    EXPECT_EQ(cursor.Get_Position(), Vector3(123, 45, 0));
    EXPECT_EQ(cursor.Get_Polled(), PositionBit);
    Warp(300, 200);
    // The position bit is set by now, so the second warp stays unseen until the bits are cleared.
    EXPECT_EQ(cursor.Get_Position(), Vector3(123, 45, 0));
    cursor.Set_Polled(0);
    EXPECT_EQ(cursor.Get_Position(), Vector3(300, 200, 0));
}

TEST_F(CursorOnDisplay, SettingThePositionMovesThePointerToItsTruncatedCoordinates)
{
    Cursor cursor;
    // Another bit is set first to show that writing a position neither clears it nor adds the
    // position bit.
    cursor.Set_Polled(TiltBit);
    cursor.Set_Position(Vector3(10.9f, 20.2f, 5.0f));
    EXPECT_EQ(Pointer(), std::make_pair(10, 20));
    // The record keeps the fractions and Z; just the pointer gets whole pixels, 10 and 20.
    EXPECT_EQ(cursor.Position, Vector3(10.9f, 20.2f, 5.0f));
    EXPECT_EQ(cursor.Get_Polled(), TiltBit);
}

TEST_F(CursorOnDisplay, PollingKeepsZ)
{
    Warp(7, 8);
    Cursor cursor;
    // The pointer has no Z, so a poll replaces X and Y and leaves this 2.5 alone.
    cursor.Position.Z = 2.5f;
    EXPECT_EQ(cursor.Get_Position(), Vector3(7, 8, 2.5f));
}

TEST(CursorRecord, EqualityNeedsEqualPositionAndPolledBits)
{
    Cursor a;
    Cursor b;
    EXPECT_TRUE(a == b);
    a.Position = b.Position = Vector3(1, 2, 3);
    b.Polled = PositionBit;
    EXPECT_TRUE(a != b);
    a.Polled = PositionBit;
    EXPECT_TRUE(a == b);
    a.Position.Z = 4;
    EXPECT_FALSE(a == b);
}

TEST(CursorRecord, StoresOnlyThePolledBitsByName)
{
    Cursor cursor;
    cursor.Position = Vector3(9, 9, 9);
    cursor.Polled = PositionBit | TiltBit;
    const String xml = WrittenXML(cursor);
    // The bits are written as names in XML and as one four-byte integer in binary. The position is
    // left out, so it reads back as zero, and a record without bits writes an empty root.
    EXPECT_NE(xml.find("Polled=\"Position,Tilt\""), String::npos) << xml;
    EXPECT_EQ(xml.find("Position="), String::npos) << xml;
    const Cursor read = ReadXML<Cursor>(xml);
    EXPECT_EQ(read.Polled, PositionBit | TiltBit);
    EXPECT_EQ(read.Position, Vector3());
    EXPECT_EQ(WrittenXML(Cursor()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n");
    const String bytes = WrittenBinary(cursor);
    EXPECT_EQ(bytes.size(), 4u);
    EXPECT_EQ(ReadBinary<Cursor>(bytes).Polled, PositionBit | TiltBit);
}

} // namespace
