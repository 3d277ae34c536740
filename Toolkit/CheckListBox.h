// The check list: a list box whose items each carry a check box, checked exactly when selected.
#pragma once

#include "Toolkit/ListBox.h"

namespace Toolkit {

class gui_font;

class gui_check_listbox : public gui_listbox {
public:
    // The font is set before the window is made, so that the row height can be measured.
    gui_check_listbox(int32_t style, gui_font* font);

    const char* get_type_name() const override { return "gui_check_listbox"; }
    int32_t get_kind() const override { return gui_kind_check_listbox; }
    // The check list has no focus answer of its own.
    bool has_focus() const override { return gui_item_widget::has_focus(); }
};

} // namespace Toolkit
