// The style maps of the native list, combo and text boxes, and the toolkit's default size and mark colour.
#include "Toolkit/StyleMap.h"

namespace Toolkit {

using namespace gui_native_style;

const gui_style_map gui_check_listbox_styles { { 4, LBS_DISABLENOSCROLL, 0 } };
const gui_style_map gui_combobox_styles { { 4, CBS_DISABLENOSCROLL, 0 } };
const gui_style_map gui_listbox_styles {
    { 1, LBS_MULTIPLESEL | LBS_EXTENDEDSEL, 0 },
    { 4, LBS_DISABLENOSCROLL, 0 },
};
// Bits: 1 read-only, 2 multi-line, 4 word wrap, 8 password.
const gui_style_map gui_textbox_styles {
    { 1, ES_READONLY, 0 },
    { 2, WS_VSCROLL | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE, 0 },
    { 4, 0, ES_AUTOHSCROLL },
    { 8, ES_PASSWORD, 0 },
};

uint32_t gui_apply_style_map(const gui_style_map& map, uint32_t style, uint32_t toolkitBits)
{
    // A clear bit takes back what it adds and restores what it removes, so restyling in either direction works.
    for (const gui_style_map_entry& entry : map) {
        if (toolkitBits & entry.toolkit_bit)
            style = (style | entry.add) & ~entry.remove;
        else
            style = entry.remove | (style & ~entry.add);
    }
    return style;
}

const gui_size gui_default_size { -1, -1 };
const gui_color gui_default_mark_color { 0, 0, 0, 255 };

} // namespace Toolkit
