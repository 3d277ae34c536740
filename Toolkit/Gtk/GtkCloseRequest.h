// The window manager's close of the player's last window, as a script that holds the user-interface thread can see
// it: the loop that would handle the request does not run meanwhile.
#pragma once

namespace Toolkit {

// Whether the window manager asks to close the one top-level window that shows. Reads what the display connection
// has received without waiting and dispatches nothing; the request it finds is taken from the queue, every other
// event stays for the loop. Always false while several windows (or none) show: another window's close waits for the
// loop, as it would have.
bool gui_gtk_close_requested();

} // namespace Toolkit
