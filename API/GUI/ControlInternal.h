// What the control's files share inside the module: the event handler object, the colour and unit conversions.
#pragma once

#include "API/Root/system/SystemInfo.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Rect.h"
#include "API/Root/variant/Variant.h"
#include "Base/Ptr.h"
#include "Toolkit/Color.h"
#include "Toolkit/Style.h"

#include <functional>
#include <initializer_list>

namespace QEN {
class Serial;
} // namespace QEN

namespace Toolkit {
class gui_container;
class gui_event_handler;
class gui_native_window;
} // namespace Toolkit

namespace GUI {

class Control;
struct ScrollbarColorMembers;

// A new script for an event member read from a stored form.
QEN::StrongPtr<QEN::Abstract> NewEventScript();

// A rectangle as a variable's value ("Area" of paint handlers); empty before Root.Rect is registered.
Root::Variant RectVariant(const Root::Rect& rect);

// The one handler connected to every control's widget; it keeps no state.
Toolkit::gui_event_handler& ControlEventHandlerInstance();

// Device pixels to logical units at the system's scale.
inline float Unscale(int32_t value)
{
    return Root::SystemInfo::Func_UnscaleDpi(float(value));
}

inline Toolkit::gui_color ToToolkitColor(const Root::Color& color)
{
    return Toolkit::gui_color(color.Red, color.Green, color.Blue, color.Alpha);
}

inline Root::Color FromToolkitColor(const Toolkit::gui_color& color)
{
    return Root::Color(color.r, color.g, color.b, color.a);
}

// One entry of a widget's style map and the style member it is filled from.
struct StyleColorEntry {
    const char* name;
    const Root::Color& color;
};

// The style map a class gives its widget, the entries in the class's order.
Toolkit::gui_style StyleMapOf(std::initializer_list<StyleColorEntry> entries);

// The "scrollbar-" entries of the widgets that hand them to their scroll bars.
Toolkit::gui_style ScrollbarStyleMap(const ScrollbarColorMembers& colors);

// A style member and its override mark in the stored form, as every class keeps them; true when reading changed the
// member (the class then restyles its widget).
bool SerializeStyleMember(QEN::Serial& serial, const char* name, Root::Color& color, bool& overrideMark,
    const Root::Color& defaultColor = Root::Color(0, 0, 0, 0));
bool SerializeStyleMember(QEN::Serial& serial, const char* name, float& value, bool& overrideMark, float defaultValue);

// Confines the pointer to the window's client area, or frees it with none; the window is remembered.
void ConstrainCursorToWindow(Toolkit::gui_native_window* window);

// Whether the target is the control or one of its ancestors up the parent chain (which is walked with a guard
// against rings).
bool IsSelfOrAncestor(const QEN::StrongPtr<Control>& control, const Control* target);

// True, with an Error, when the container cannot hold the child's widget without nesting widgets too deep.
bool RefuseDeepWidget(const Toolkit::gui_container& container, const Control& child, const Control& parent);

// One step of a recursive walk over the control tree (a child's destroy or clone). Up to a bound the steps nest on
// the stack as they come; deeper ones wait until the outermost step is done, which then runs them in order. However
// deep a script nests its controls, the stack stays bounded.
void RunNestedStep(const std::function<void()>& step);

} // namespace GUI
