// Style maps of the native controls: how the toolkit's style bits of a control turn into the system's window style.
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/Point.h"

#include <cstdint>
#include <vector>

namespace Toolkit {

// The system's window-style bits that the maps and the controls' base styles are made of.
namespace gui_native_style {
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t ES_MULTILINE = 0x4;
constexpr uint32_t ES_PASSWORD = 0x20;
constexpr uint32_t ES_AUTOVSCROLL = 0x40;
constexpr uint32_t ES_AUTOHSCROLL = 0x80;
constexpr uint32_t ES_READONLY = 0x800;
constexpr uint32_t ES_WANTRETURN = 0x1000;
constexpr uint32_t LBS_MULTIPLESEL = 0x8;
constexpr uint32_t LBS_EXTENDEDSEL = 0x800;
constexpr uint32_t LBS_DISABLENOSCROLL = 0x1000;
constexpr uint32_t CBS_DISABLENOSCROLL = 0x800;
} // namespace gui_native_style

// While the toolkit bit is set the add styles are on and the remove styles off; while it is clear, the reverse.
struct gui_style_map_entry {
    uint32_t toolkit_bit;
    uint32_t add;
    uint32_t remove;
};
using gui_style_map = std::vector<gui_style_map_entry>;

extern const gui_style_map gui_check_listbox_styles;
extern const gui_style_map gui_combobox_styles;
extern const gui_style_map gui_listbox_styles;
extern const gui_style_map gui_textbox_styles;

// The native style for the toolkit bits, entry by entry in map order, starting from style.
uint32_t gui_apply_style_map(const gui_style_map& map, uint32_t style, uint32_t toolkitBits);

// The size that stands for "not given".
extern const gui_size gui_default_size;
// The tick of a check box and the dot of a radio button, when the skin names no colour.
extern const gui_color gui_default_mark_color;

} // namespace Toolkit
