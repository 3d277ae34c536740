// The row colours of the graphic and the dataless list boxes in the stored form.
#include "API/GUI/ListRowColors.h"

#include "API/GUI/ControlInternal.h"

namespace GUI {

// The results are joined with |=, which evaluates its right side every time, so the six members
// are all passed to the serial even after one has reported a change. A short-circuiting || would
// skip the rest. The order of the calls follows the declaration order in ListRowColorMembers.
bool ListRowColorMembers::SerializeListRowColors(QEN::Serial& serial)
{
    bool changed = SerializeStyleMember(serial, "TextColor2", TextColor2, m__Override_TextColor2);
    changed |= SerializeStyleMember(serial, "TextColor3", TextColor3, m__Override_TextColor3);
    changed
        |= SerializeStyleMember(serial, "HoveringBorderColor", HoveringBorderColor, m__Override_HoveringBorderColor);
    changed |= SerializeStyleMember(
        serial, "HoveringBackgroundColor", HoveringBackgroundColor, m__Override_HoveringBackgroundColor);
    changed
        |= SerializeStyleMember(serial, "SelectedBorderColor", SelectedBorderColor, m__Override_SelectedBorderColor);
    changed |= SerializeStyleMember(
        serial, "SelectedBackgroundColor", SelectedBackgroundColor, m__Override_SelectedBackgroundColor);
    return changed;
}

} // namespace GUI
