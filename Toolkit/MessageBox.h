// Message boxes: what a box shows, its answer, and the test mode that answers boxes from a file so that runs
// without a user never block.
#pragma once

#include <cstdint>
#include <string>

namespace Toolkit {

class gui_window;

enum class gui_message_icon : int32_t { information, warning, error, question };
enum class gui_message_buttons : int32_t { ok, ok_cancel, yes_no };
enum class gui_message_answer : int32_t { ok, cancel, yes, no };

struct gui_message_box {
    std::string caption;
    std::string text;
    gui_message_icon icon = gui_message_icon::information;
    gui_message_buttons buttons = gui_message_buttons::ok;
    // The window the box belongs to; null for none.
    gui_window* owner = nullptr;
    // Keeps the user from the application's other windows until the box is closed.
    bool modal = true;
};

// Shows the box and waits for the answer. With QEN_DIALOG_ANSWERS naming a file nothing is shown: the box takes the
// file's next line as its answer, and with QEN_DIALOG_RECORD naming a file, appends a line saying what it would have
// shown. An answer the box has no button for, or none left, gives the answer of a closed box. Without a back-end
// that shows boxes the answer is the one a closed box gives.
gui_message_answer gui_show_message_box(const gui_message_box& box);

// The answer of a box closed without a choice: Cancel or No where the box has it, else OK.
gui_message_answer gui_closed_answer(gui_message_buttons buttons);

// The names used in the answers and record files.
const char* gui_message_answer_name(gui_message_answer answer);
const char* gui_message_icon_name(gui_message_icon icon);
const char* gui_message_buttons_name(gui_message_buttons buttons);

// Test mode shared by every box and dialog: true when answers come from a file. The next answer line is taken out of
// the file and returned through line (empty when none is left); the description is appended to the record file when
// there is one.
bool gui_dialog_test_mode();
bool gui_dialog_next_answer(std::string& line);
void gui_dialog_record(const std::string& description);

} // namespace Toolkit
