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
// Drops the notes (this one and a window's origin): called whenever the toolkit may dispatch events, after which the
// pointer must be asked anew.
void ForgetNotedCursorPosition();

// The X window whose screen origin the mouse's pointer query reads as well (0: none): the toolkit names the window it
// asked the origin of, and forgets it before that window is destroyed.
void SetOriginWindow(unsigned long window);
void ForgetOriginWindow(unsigned long window);
unsigned long OriginWindow();
// The origin of the window, in screen pixels, that a pointer query has just read: the next TakeNotedOrigin of that
// window answers it without asking the server, unless the notes are forgotten first.
void NoteWindowOrigin(unsigned long window, int32_t x, int32_t y);
bool TakeNotedOrigin(unsigned long window, CursorPoint& origin);

} // namespace Platform
