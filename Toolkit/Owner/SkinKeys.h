// Toolkit key codes the owner-drawn widgets react to.
#pragma once

#include <cstdint>

namespace Toolkit {

enum gui_skin_key : uint16_t {
    gui_key_a = 1,
    gui_key_c = 3,
    gui_key_v = 22,
    gui_key_x = 24,
    gui_key_return = 68,
    gui_key_space = 70,
    gui_key_backspace = 71,
    gui_key_delete = 72,
    gui_key_escape = 73,
    gui_key_shift = 75,
    gui_key_control = 78,
    gui_key_home = 105,
    gui_key_page_up = 106,
    gui_key_page_down = 107,
    gui_key_end = 108,
    gui_key_left = 109,
    gui_key_right = 110,
    gui_key_up = 111,
    gui_key_down = 112,
};

} // namespace Toolkit
