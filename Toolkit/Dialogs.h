// The desktop's common dialogs (colour, open and save file), the installed font families and the modal section that
// keeps the user away from the application's other windows while a dialog is open. In the dialog test mode
// (QEN_DIALOG_ANSWERS, see MessageBox.h) the dialogs take their answers from the file and show nothing.
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/Point.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Toolkit {

struct gui_file_dialog {
    std::string title;
    bool save = false;
    bool multiple = false;
    // Named filters: the name and its patterns separated by ";".
    std::vector<std::pair<std::string, std::string>> filters;
    // 1 selects the first filter; 0 or one past the list selects none.
    int32_t filter_index = 0;
    // The file the dialog starts on; empty for none.
    std::string initial_file;
};

// Shows the dialog and waits. True when the user chose files: their absolute paths, in the dialog's order. The test
// mode answers "cancel" or the paths joined by "|".
bool gui_show_file_dialog(const gui_file_dialog& dialog, std::vector<std::string>& paths);

// Shows the colour chooser starting on the colour (its alpha is not offered) and waits. True when the user chose a
// colour, which then has alpha 255. The test mode answers "cancel" or "r,g,b".
bool gui_show_color_dialog(gui_color& color);

class gui_font;

// The size of the text in device pixels as a painter draws it with the font (null: the default interface font);
// a width of 0 or less does not wrap.
gui_size gui_measure_text(gui_font* font, const std::string& text, int32_t width);

// The families of the desktop's font map, in its order.
std::vector<std::string> gui_font_families();

// Makes every other top-level window of the application insensitive; the end restores them and the window that was
// active. Nested begins keep the first active window.
void gui_modal_begin();
void gui_modal_end();

// The answer line of the test mode split at the separator.
std::vector<std::string> gui_split_answer(const std::string& line, char separator);

} // namespace Toolkit
