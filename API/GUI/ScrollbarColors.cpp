// The scroll bar and border colours in the stored form and in the style map of the widgets that scroll.
#include "API/GUI/ScrollbarColors.h"

#include "API/GUI/ControlInternal.h"

namespace GUI {

bool ScrollbarColorMembers::SerializeScrollbarColors(QEN::Serial& serial)
{
    bool changed = SerializeStyleMember(serial, "ArrowColor", ArrowColor, m__Override_ArrowColor);
    changed |= SerializeStyleMember(serial, "ScrollbarColor", ScrollbarColor, m__Override_ScrollbarColor);
    changed |= SerializeStyleMember(
        serial, "ScrollbarBackgroundColor", ScrollbarBackgroundColor, m__Override_ScrollbarBackgroundColor);
    changed |= SerializeStyleMember(serial, "BorderLightColor", BorderLightColor, m__Override_BorderLightColor);
    changed |= SerializeStyleMember(serial, "BorderDarkColor", BorderDarkColor, m__Override_BorderDarkColor);
    return changed;
}

Toolkit::gui_style ScrollbarStyleMap(const ScrollbarColorMembers& colors)
{
    return StyleMapOf({
        { "scrollbar-background-color", colors.ScrollbarBackgroundColor },
        { "scrollbar-scrollbar-color", colors.ScrollbarColor },
        { "scrollbar-arrow-color", colors.ArrowColor },
        { "scrollbar-light-border-color", colors.BorderLightColor },
        { "scrollbar-dark-border-color", colors.BorderDarkColor },
    });
}

} // namespace GUI
