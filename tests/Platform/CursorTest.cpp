// The cursor without a display: the remembered position stands in for the pointer.
#include "Platform/Cursor.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Cursor, WithoutADisplayReportsThePositionLastSet)
{
    // The display is opened on first use, so clearing the variable first keeps this process headless.
    unsetenv("DISPLAY");
    Platform::CursorPoint start = Platform::GetCursorPosition();
    EXPECT_EQ(start.x, 0);
    EXPECT_EQ(start.y, 0);
    Platform::SetCursorPosition(640, -12);
    Platform::CursorPoint moved = Platform::GetCursorPosition();
    EXPECT_EQ(moved.x, 640);
    EXPECT_EQ(moved.y, -12);
}
