// GUI::ListRowColors: the colours of the rows the graphic and the dataless list boxes draw (two more text colours, the
// hovered and the selected row's border and fill), each with its override mark and a setter that redraws the list.
#pragma once

#include "API/Root/values/Color.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace GUI {

// The members themselves, in their stored order.
struct ListRowColorMembers {
    Root::Color TextColor2 { 0, 0, 0, 0 };
    bool m__Override_TextColor2 = false;
    Root::Color TextColor3 { 0, 0, 0, 0 };
    bool m__Override_TextColor3 = false;
    Root::Color HoveringBorderColor { 0, 0, 0, 0 };
    bool m__Override_HoveringBorderColor = false;
    Root::Color HoveringBackgroundColor { 0, 0, 0, 0 };
    bool m__Override_HoveringBackgroundColor = false;
    Root::Color SelectedBorderColor { 0, 0, 0, 0 };
    bool m__Override_SelectedBorderColor = false;
    Root::Color SelectedBackgroundColor { 0, 0, 0, 0 };
    bool m__Override_SelectedBackgroundColor = false;

    // The six colours and their marks in the stored form; true when reading changed a colour.
    bool SerializeListRowColors(QEN::Serial& serial);
    bool operator==(const ListRowColorMembers& other) const = default;
};

// Owner is the list class that holds the members; it restyles itself after each setter.
template <class Owner> struct ListRowColors : ListRowColorMembers {
    void Set_TextColor2(const Root::Color& color) { Restyled(TextColor2, color); }
    void Set_TextColor3(const Root::Color& color) { Restyled(TextColor3, color); }
    void Set_HoveringBorderColor(const Root::Color& color) { Restyled(HoveringBorderColor, color); }
    void Set_HoveringBackgroundColor(const Root::Color& color) { Restyled(HoveringBackgroundColor, color); }
    void Set_SelectedBorderColor(const Root::Color& color) { Restyled(SelectedBorderColor, color); }
    void Set_SelectedBackgroundColor(const Root::Color& color) { Restyled(SelectedBackgroundColor, color); }

private:
    void Restyled(Root::Color& member, const Root::Color& color)
    {
        member = color;
        static_cast<Owner*>(this)->Restyle();
    }
};

} // namespace GUI
