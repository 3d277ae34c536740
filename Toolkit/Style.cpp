// Style map look-up.
#include "Toolkit/Style.h"

namespace Toolkit {

gui_color gui_style_color(const gui_style& style, const std::string& name, gui_color fallback)
{
    auto it = style.find(name);
    if (it == style.end())
        return fallback;
    // The GUI module fills every entry a control has, also from colours never set; those have no alpha.
    const gui_color* color = std::get_if<gui_color>(&it->second);
    return color && color->a != 0 ? *color : fallback;
}

} // namespace Toolkit
