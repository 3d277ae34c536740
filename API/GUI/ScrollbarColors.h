// GUI::ScrollbarColors: the colours of a control's scroll bars and of its light and dark borders, which the text box,
// the list boxes and the panel carry alike, each with its override mark and a setter that restyles the control.
#pragma once

#include "API/Root/values/Color.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace GUI {

// The members themselves, in their stored order.
struct ScrollbarColorMembers {
    Root::Color ArrowColor { 0, 0, 0, 0 };
    bool m__Override_ArrowColor = false;
    Root::Color ScrollbarColor { 0, 0, 0, 0 };
    bool m__Override_ScrollbarColor = false;
    Root::Color ScrollbarBackgroundColor { 0, 0, 0, 0 };
    bool m__Override_ScrollbarBackgroundColor = false;
    Root::Color BorderLightColor { 0, 0, 0, 0 };
    bool m__Override_BorderLightColor = false;
    Root::Color BorderDarkColor { 0, 0, 0, 0 };
    bool m__Override_BorderDarkColor = false;

    // The five colours and their marks in the stored form; true when reading changed a colour.
    bool SerializeScrollbarColors(QEN::Serial& serial);
    bool operator==(const ScrollbarColorMembers& other) const = default;
};

// Owner is the control class that holds the members; it restyles itself after each setter.
template <class Owner> struct ScrollbarColors : ScrollbarColorMembers {
    void Set_ArrowColor(const Root::Color& color) { Restyled(ArrowColor, color); }
    void Set_ScrollbarColor(const Root::Color& color) { Restyled(ScrollbarColor, color); }
    void Set_ScrollbarBackgroundColor(const Root::Color& color) { Restyled(ScrollbarBackgroundColor, color); }
    void Set_BorderLightColor(const Root::Color& color) { Restyled(BorderLightColor, color); }
    void Set_BorderDarkColor(const Root::Color& color) { Restyled(BorderDarkColor, color); }

private:
    void Restyled(Root::Color& member, const Root::Color& color)
    {
        member = color;
        static_cast<Owner*>(this)->Restyle();
    }
};

} // namespace GUI
