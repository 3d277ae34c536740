// GUI::IconStyle: the tint and the scale of the icons a toolbar or a menu bar shows, each with its override mark and a
// setter after which the control renders its icons again.
#pragma once

#include "API/Root/values/Color.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace GUI {

// The members themselves, in their stored order.
struct IconStyleMembers {
    Root::Color IconTintColor { 255, 255, 255, 255 };
    bool m__Override_IconTintColor = false;
    float IconScale = 1.0f;
    bool m__Override_IconScale = false;

    // The two members and their marks in the stored form; true when reading changed one.
    bool SerializeIconStyle(QEN::Serial& serial);
    bool operator==(const IconStyleMembers& other) const = default;
};

// Owner is the control class that holds the members; its RenderIconsAgain runs after each setter.
template <class Owner> struct IconStyle : IconStyleMembers {
    void Set_IconTintColor(const Root::Color& color)
    {
        IconTintColor = color;
        static_cast<Owner*>(this)->RenderIconsAgain();
    }
    void Set_IconScale(float scale)
    {
        IconScale = scale;
        static_cast<Owner*>(this)->RenderIconsAgain();
    }
};

} // namespace GUI
