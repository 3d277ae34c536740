// Kept out of the unity batches: Xlib's macros would reach the other files.
#include "e2e/CloseRequest.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace QENTest {

bool SendCloseRequest(const std::string& windowId)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window window = std::strtoul(windowId.c_str(), nullptr, 0);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // As a window manager sends it: to the client's window, selecting no event mask.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

} // namespace QENTest
