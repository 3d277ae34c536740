// The system mouse cursor's position on the screen.
#pragma once

#include <cstdint>

namespace Platform {

struct CursorPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The pointer's position in screen pixels. Without a display, the position last set here ((0, 0) at first), so
// headless runs see the cursor where they put it.
CursorPoint GetCursorPosition();
// Moves the pointer to the screen position; without a display only the remembered position changes.
void SetCursorPosition(int32_t x, int32_t y);
// The pointer's position another query of the server has just read: the next GetCursorPosition answers it without
// asking again, unless the note is forgotten first.
void NoteCursorPosition(int32_t x, int32_t y);
// Drops the note: called whenever the toolkit may dispatch events, after which the pointer must be asked anew.
void ForgetNotedCursorPosition();

} // namespace Platform
