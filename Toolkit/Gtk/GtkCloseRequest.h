// The window manager's close of the player's last window, as a script that holds the user-interface thread can see
// it: the loop that would handle the request does not run meanwhile.
#pragma once

namespace Toolkit {

// Whether the window manager asks to close the one top-level window that shows. Reads what the display connection
// has received without waiting and dispatches nothing; the request it finds is taken from the queue, every other
// event stays for the loop. Always false while several windows (or none) show: another window's close waits for the
// loop, as it would have.
bool gui_gtk_close_requested();
// On the user-interface thread: keeps the window that gui_gtk_close_requested would ask about (none while several or
// none show), for gui_gtk_close_requested_elsewhere.
void gui_gtk_note_close_target();
// The same question from another thread, while the user-interface thread is inside one long call: only the display
// connection is asked (Xlib serializes its callers), about the window noted last.
bool gui_gtk_close_requested_elsewhere();

} // namespace Toolkit
