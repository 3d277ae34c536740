// One paint of an owner-drawn widget: the painter on the surface's paint event with the front's font, the
// skin look for the front, and private copies of the theme and the front's style map.
#pragma once

#include "Toolkit/Owner/SkinLook.h"
#include "Toolkit/Painter.h"

#include <string>

namespace Toolkit {

class gui_skin_paint {
public:
    gui_skin_paint(gui_paint_event& event, gui_widget* front);

    // The entry of the front's style map, or the fallback (also for a colour without alpha, never set).
    gui_color style(const char* name, gui_color fallback) const { return gui_style_color(m_style, name, fallback); }
    // The front's own foreground colour when one was set, else the fallback.
    gui_color own_foreground(gui_color fallback) const;
    // The front's own background colour when one was set, else the fallback.
    gui_color own_background(gui_color fallback) const;
    // Text in one colour, no background; underlined is the byte offset of a character to underline, or -1.
    void text(const gui_rect& rect, const std::string& text, gui_color color, int32_t alignment, bool wrap,
        int32_t underlined = -1);
    // A push-button face over the whole surface with the caption centred on it, moved while pressed. A caption with
    // a mnemonic shows it as a label does: the marker left out, its character underlined while the window shows its
    // mnemonics.
    enum class caption_kind { plain, mnemonic };
    void button(int32_t state, const std::string& caption, caption_kind kind = caption_kind::plain);
    // The caption as shown, and the offset to underline now (-1: none).
    std::string mnemonic_caption(const std::string& caption, int32_t& underlined) const;

    gui_painter painter;
    gui_skin_look look;
    gui_theme theme;
    // The surface's size; the widget rectangle is (0, 0) and this size.
    gui_size size;

private:
    gui_widget* m_front;
    gui_style m_style;
};

// Alignments of the skin's captions.
enum gui_skin_align : int32_t {
    gui_skin_left_middle = 0x11,
    gui_skin_centre_middle = 0x12,
};

} // namespace Toolkit
