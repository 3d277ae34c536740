// Pango descriptions of toolkit fonts, for the painter and the GTK back-end; toolkit-private.
#pragma once

#include <pango/pango.h>

namespace Toolkit {

class gui_font;

// A new description of the font's fields; the caller owns it (pango_font_description_free).
PangoFontDescription* gui_make_pango_font(const gui_font& font);
// The same for a font or none, none being the system's interface font (kind 0) as the installed back-end
// describes it.
PangoFontDescription* gui_make_pango_font(const gui_font* font);

} // namespace Toolkit
