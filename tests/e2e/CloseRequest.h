// The window manager's close of a window, as a WM_DELETE_WINDOW message to it on the test display.
#pragma once

#include <string>

namespace QENTest {

// Sends the close request to the window of that id (as xdotool gives it); false when the display cannot be opened.
bool SendCloseRequest(const std::string& windowId);

} // namespace QENTest
