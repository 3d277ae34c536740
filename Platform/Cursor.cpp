// The cursor over X11: the pointer of the default screen's root window, with a remembered position when no display
// can be opened. Xlib is loaded with the first use, so a run that never asks for the cursor never maps it (nor the
// libraries it pulls in).
#include "Platform/Cursor.h"

#include "Platform/DynamicLibrary.h"

#include <X11/Xlib.h>

#include <mutex>

namespace Platform {

namespace {

// The Xlib functions used here, looked up in the library loaded at first use.
struct XlibFunctions {
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XQueryPointer) queryPointer = nullptr;
    decltype(&XWarpPointer) warpPointer = nullptr;
    decltype(&XSync) sync = nullptr;
};

std::mutex g_mutex;
CursorPoint g_remembered;
// Set by NoteCursorPosition: g_remembered is the server's answer of this moment.
bool g_noted = false;
bool g_tried = false;
unsigned long g_originWindow = 0;
// Set by NoteWindowOrigin: g_origin is the server's answer of this moment for g_notedWindow.
unsigned long g_notedWindow = 0;
CursorPoint g_origin;
XlibFunctions g_xlib;
// Kept open for the whole run: the cursor is asked for every frame by some controls.
Display* g_display = nullptr;

template <class Function> bool LookUp(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(LibrarySymbol(library, name));
    return function != nullptr;
}

// False when the library or one of its functions is missing: then there is no display either.
bool LoadXlib()
{
    void* library = OpenLibrary("libX11.so.6");
    return library && LookUp(library, "XOpenDisplay", g_xlib.openDisplay)
        && LookUp(library, "XQueryPointer", g_xlib.queryPointer) && LookUp(library, "XWarpPointer", g_xlib.warpPointer)
        && LookUp(library, "XSync", g_xlib.sync);
}

Display* DisplayLocked()
{
    if (!g_tried) {
        g_tried = true;
        if (LoadXlib())
            g_display = g_xlib.openDisplay(nullptr);
    }
    return g_display;
}

} // namespace

CursorPoint GetCursorPosition()
{
    std::lock_guard lock(g_mutex);
    if (g_noted) {
        g_noted = false;
        return g_remembered;
    }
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
    g_xlib.queryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    g_remembered = { rootX, rootY };
    return g_remembered;
}

void SetCursorPosition(int32_t x, int32_t y)
{
    std::lock_guard lock(g_mutex);
    g_remembered = { x, y };
    // The server may clamp the move: the next read asks it.
    g_noted = false;
    Display* display = DisplayLocked();
    if (!display)
        return;
    g_xlib.warpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    // Wait for the server: a position read right after, on any connection, must see the move.
    g_xlib.sync(display, False);
}

void NoteCursorPosition(int32_t x, int32_t y)
{
    std::lock_guard lock(g_mutex);
    g_remembered = { x, y };
    g_noted = true;
}

void ForgetNotedCursorPosition()
{
    std::lock_guard lock(g_mutex);
    g_noted = false;
    g_notedWindow = 0;
}

void SetOriginWindow(unsigned long window)
{
    std::lock_guard lock(g_mutex);
    g_originWindow = window;
}

void ForgetOriginWindow(unsigned long window)
{
    std::lock_guard lock(g_mutex);
    if (g_originWindow == window)
        g_originWindow = 0;
    if (g_notedWindow == window)
        g_notedWindow = 0;
}

unsigned long OriginWindow()
{
    std::lock_guard lock(g_mutex);
    return g_originWindow;
}

void NoteWindowOrigin(unsigned long window, int32_t x, int32_t y)
{
    std::lock_guard lock(g_mutex);
    g_notedWindow = window;
    g_origin = { x, y };
}

bool TakeNotedOrigin(unsigned long window, CursorPoint& origin)
{
    std::lock_guard lock(g_mutex);
    if (window == 0 || g_notedWindow != window)
        return false;
    g_notedWindow = 0;
    origin = g_origin;
    return true;
}

} // namespace Platform
