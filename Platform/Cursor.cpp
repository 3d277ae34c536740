// The cursor over X11: the pointer of the default screen's root window, with a remembered position when no display
// can be opened.
#include "Platform/Cursor.h"

#include <X11/Xlib.h>

#include <mutex>

namespace Platform {

namespace {

std::mutex g_mutex;
CursorPoint g_remembered;
bool g_tried = false;
// Kept open for the whole run: the cursor is asked for every frame by some controls.
Display* g_display = nullptr;

Display* DisplayLocked()
{
    if (!g_tried) {
        g_tried = true;
        g_display = XOpenDisplay(nullptr);
    }
    return g_display;
}

} // namespace

CursorPoint GetCursorPosition()
{
    std::lock_guard lock(g_mutex);
    Display* display = DisplayLocked();
    if (!display)
        return g_remembered;
    Window root = DefaultRootWindow(display);
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    // False only when the pointer is on another screen; its root coordinates are still the best answer.
    XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    g_remembered = { rootX, rootY };
    return g_remembered;
}

void SetCursorPosition(int32_t x, int32_t y)
{
    std::lock_guard lock(g_mutex);
    g_remembered = { x, y };
    Display* display = DisplayLocked();
    if (!display)
        return;
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    // Wait for the server: a position read right after, on any connection, must see the move.
    XSync(display, False);
}

} // namespace Platform
