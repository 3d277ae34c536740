// The system colour indices that the toolkit's widgets take their default colours from.
#pragma once

#include <cstdint>

namespace Toolkit {

enum gui_system_color : int32_t {
    gui_system_scrollbar = 0,
    gui_system_window = 5,
    gui_system_highlight = 13,
    gui_system_highlight_text = 14,
    gui_system_button_face = 15,
    gui_system_button_shadow = 16,
    gui_system_gray_text = 17,
    gui_system_button_text = 18,
    gui_system_button_highlight = 20,
    gui_system_dark_shadow = 21,
};

} // namespace Toolkit
