// The icon tint and scale of toolbars and menu bars in the stored form.
#include "API/GUI/IconStyle.h"

#include "API/GUI/ControlInternal.h"

namespace GUI {

bool IconStyleMembers::SerializeIconStyle(QEN::Serial& serial)
{
    const Root::Color white { 255, 255, 255, 255 };
    bool changed = SerializeStyleMember(serial, "IconTintColor", IconTintColor, m__Override_IconTintColor, white);
    changed |= SerializeStyleMember(serial, "IconScale", IconScale, m__Override_IconScale, 1.0f);
    return changed;
}

} // namespace GUI
