// Control properties: each setter stores and, with a widget, forwards; getters of live state read the widget back.
#include "API/GUI/Control.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/RFFont.h"
#include "API/Root/resources/Font.h"
#include "API/Root/system/Cursor.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Toolkit/Container.h"
#include "Toolkit/Widget.h"

#include <algorithm>

namespace GUI {

namespace {

struct AlignmentBit {
    uint32_t control;
    uint8_t widget;
};

constexpr AlignmentBit kAlignmentBits[]
    = { { 1, 0x40 }, { 2, 0x80 }, { 4, 0x10 }, { 8, 0x20 }, { 16, 0x02 }, { 32, 0x01 }, { 64, 0x04 }, { 128, 0x08 } };

constexpr int32_t kFrozenContainerBorder = 4;

Toolkit::gui_container* ParentSizer(Toolkit::gui_widget* widget)
{
    Toolkit::gui_widget* parent = widget ? widget->get_parent() : nullptr;
    return parent && parent->is_container() ? static_cast<Toolkit::gui_container*>(parent) : nullptr;
}

} // namespace

Toolkit::gui_style StyleMapOf(std::initializer_list<StyleColorEntry> entries)
{
    Toolkit::gui_style style;
    style.reserve(8);
    style.max_load_factor(1.0f);
    for (const StyleColorEntry& entry : entries)
        style.emplace(entry.name, ToToolkitColor(entry.color));
    return style;
}

bool SerializeStyleMember(
    QEN::Serial& serial, const char* name, Root::Color& color, bool& overrideMark, const Root::Color& defaultColor)
{
    const Root::Color before = color;
    serial.SerializeMember(name, &color, &defaultColor);
    serial.SerializeOverride(name, &overrideMark);
    return !serial.IsWriting() && color != before;
}

bool SerializeStyleMember(QEN::Serial& serial, const char* name, float& value, bool& overrideMark, float defaultValue)
{
    const float before = value;
    serial.Serialize(name, &value, defaultValue);
    serial.SerializeOverride(name, &overrideMark);
    return !serial.IsWriting() && value != before;
}

uint8_t ControlAlignmentToVuka(ControlEnums::Enum_ControlAlignment alignment)
{
    uint8_t bits = 0;
    for (const AlignmentBit& bit : kAlignmentBits) {
        if (uint32_t(alignment) & bit.control)
            bits |= bit.widget;
    }
    return bits;
}

ControlEnums::Enum_ControlAlignment VukaToControlAlignment(uint8_t bits)
{
    uint32_t alignment = 0;
    for (const AlignmentBit& bit : kAlignmentBits) {
        if (bits & bit.widget)
            alignment |= bit.control;
    }
    return ControlEnums::Enum_ControlAlignment(alignment);
}

int32_t ScaleToDevice(float value)
{
    // Scripts and stored forms give any number: beyond the toolkit's range it is the nearest limit, NaN 0.
    const int32_t limit = Toolkit::gui_widget::max_coordinate;
    return std::clamp(QEN::SaturatingCast<int32_t>(Root::SystemInfo::Func_ScaleDpi(value)), -limit, limit);
}

// A frozen container that lays out its children shows 4 more units of border than it stores.
static bool HasFrozenContainerBorder(Control& control);

// ---- Geometry ----

Root::Vector2& Control::Get_Position()
{
    if (Handle) {
        Toolkit::gui_point position = Handle->get_outer_position();
        Position = Root::Vector2(Unscale(position.x), Unscale(position.y));
    }
    return Position;
}

void Control::Set_Position(const Root::Vector2& position)
{
    Position = position;
    if (Handle) {
        QEN::StrongPtr<Control> parent = Parent.lock();
        if (!parent || parent->MovesChildWidget(*this)) {
            Handle->set_outer_position(ScaleToDevice(Position.X), ScaleToDevice(Position.Y));
            if (IsFrozen() && Handle->is_container() && parent)
                parent->Func_Refresh(Root::Rect());
        }
    }
    CachedPosition = Position;
}

Root::Vector2& Control::Get_Size()
{
    if (Handle) {
        Toolkit::gui_size size = Handle->get_size();
        Size = Root::Vector2(Unscale(size.width), Unscale(size.height));
    }
    return Size;
}

void Control::ApplyExpandBit(float before, float after, Enum_ControlAlignment bit, bool& changed)
{
    const uint32_t flags = uint32_t(Alignment);
    if (before != 0 && after == 0 && !(flags & uint32_t(bit))) {
        Set_Alignment(Enum_ControlAlignment(flags | uint32_t(bit)));
        changed = true;
    } else if (before == 0 && after != 0 && (flags & uint32_t(bit))) {
        Set_Alignment(Enum_ControlAlignment(flags & ~uint32_t(bit)));
        changed = true;
    }
}

void Control::Set_Size(const Root::Vector2& size)
{
    Size = size;
    if (Handle)
        Handle->set_size(ScaleToDevice(Size.X), ScaleToDevice(Size.Y));
    bool changed = false;
    ApplyExpandBit(CachedSize.X, Size.X, Enum_ControlAlignment::E_ExpandH, changed);
    ApplyExpandBit(CachedSize.Y, Size.Y, Enum_ControlAlignment::E_ExpandV, changed);
    if (Handle) {
        if (!changed) {
            if (Toolkit::gui_container* sizer = ParentSizer(Handle))
                sizer->layout();
        }
        QEN::StrongPtr<Control> parent = Parent.lock();
        if (IsFrozen() && parent)
            parent->Func_Refresh(Root::Rect());
    }
    CachedSize = Size;
}

Root::Vector2 Control::Get_TotalSize()
{
    Root::Vector2 size = Get_Size();
    const float border = float(Get_EditorBorder());
    return Root::Vector2(size.X + 2 * border, size.Y + 2 * border);
}

static bool HasFrozenContainerBorder(Control& control)
{
    return control.IsFrozen() && control.IsOfType("GUI.Container") && control.Handle
        && (control.Handle->get_style_flags() & 0x1f) != 0x01;
}

int32_t Control::Get_Border()
{
    if (Handle) {
        Border = int32_t(Unscale(Handle->get_border()));
        if (HasFrozenContainerBorder(*this))
            Border -= kFrozenContainerBorder;
    }
    return Border;
}

void Control::Set_Border(int32_t border)
{
    Border = border;
    if (!Handle)
        return;
    const int32_t shown = HasFrozenContainerBorder(*this) ? border + kFrozenContainerBorder : border;
    Handle->set_border(ScaleToDevice(float(shown)));
    if (Cached) {
        if (Toolkit::gui_container* sizer = ParentSizer(Handle))
            sizer->layout();
    }
}

int32_t Control::Get_EditorBorder()
{
    if (Handle && IsFrozen())
        return int32_t(Unscale(Handle->get_border()));
    return Get_Border();
}

Control::Enum_ControlAlignment Control::Get_Alignment()
{
    if (Handle)
        Alignment = VukaToControlAlignment(Handle->get_alignment());
    return Alignment;
}

void Control::Set_Alignment(Enum_ControlAlignment alignment)
{
    Alignment = alignment;
    if (!Handle)
        return;
    Handle->set_alignment(ControlAlignmentToVuka(alignment));
    if (Toolkit::gui_container* sizer = ParentSizer(Handle))
        sizer->layout();
}

int32_t Control::Get_Weight()
{
    if (Handle)
        Weight = Handle->get_weight();
    return Weight;
}

void Control::Set_Weight(int32_t weight)
{
    Weight = weight;
    if (!Handle)
        return;
    Handle->set_weight(weight);
    if (Toolkit::gui_container* sizer = ParentSizer(Handle))
        sizer->layout();
}

// ---- State ----

bool Control::Get_Visible()
{
    if (Handle && !IsFrozen())
        Visible = Handle->is_visible();
    return Visible;
}

void Control::Set_Visible(bool visible)
{
    Visible = visible;
    if (Handle)
        Handle->show(IsFrozen() ? true : visible);
}

bool Control::Get_Enabled()
{
    if (Handle && !IsFrozen())
        Enabled = Handle->is_enabled();
    return Enabled;
}

void Control::Set_Enabled(bool enabled)
{
    // This control and its whole subtree, parents before their children.
    auto apply = [enabled](Control& control) {
        control.Enabled = enabled;
        if (control.Handle)
            control.Handle->enable(control.IsFrozen() ? true : enabled);
    };
    apply(*this);
    for (const QEN::StrongPtr<Control>& descendant : Func_GetAllChildren())
        apply(*descendant);
}

bool Control::Get_Focused()
{
    Focused = Handle && Handle->has_focus();
    return Focused;
}

void Control::Set_Focused(bool focused)
{
    Focused = focused;
    if (Handle && focused)
        Handle->set_focus();
}

String Control::Get_TooltipText()
{
    if (Handle)
        TooltipText = Handle->get_tooltip();
    return TooltipText;
}

void Control::Set_TooltipText(const String& text)
{
    TooltipText = text;
    if (Handle)
        Handle->set_tooltip(text);
}

void Control::Set_CursorIcon(Enum_CursorIcon icon)
{
    CursorIcon = icon;
    if (Handle && int32_t(icon) >= 0 && int32_t(icon) <= 17)
        Handle->set_cursor(int32_t(icon));
}

// ---- Look ----

void Control::Set_Theme(Enum_ControlTheme theme)
{
    Theme = theme;
    const Enum_ControlTheme concrete = Get_ConcreteTheme();
    if (concrete == Enum_ControlTheme::E_Default) {
        // A class's own answer can lead here from a script: the script's error, or a logged Error, and no change.
        const String text = "Failed assertion: newTheme != Enum_ControlTheme::E_Default";
        QEN::OfferGuardFailure(text);
        QEN::LogError(text);
        return;
    }
    if (concrete == CurrentTheme) {
        if (Handle)
            Handle->refresh(0, nullptr);
        return;
    }
    CurrentTheme = concrete;
    if (Handle)
        Func_Recreate();
}

void Control::Set_Font(const Root::FontParameters& font)
{
    Font = font;
    if (!Handle)
        return;
    // The widget only points at the font: the control keeps it for as long as the widget may use it.
    QEN::StrongPtr<Root::Font> resource = Font.Get_Font();
    std::shared_ptr<Toolkit::gui_font> native = RFFont::NativeFontOf(resource);
    Handle->set_font(native.get());
    mNativeFont = std::move(native);
    if (!Cached)
        return;
    if (Handle->get_kind() == 9 && Get_ConcreteTheme() == Enum_ControlTheme::E_System)
        Func_Recreate();
    else if (CurrentTheme == Enum_ControlTheme::E_Custom)
        Func_Refresh(Root::Rect());
}

Root::Color& Control::Get_BackgroundColor()
{
    if (Handle && (Handle->get_style_flags() & Toolkit::gui_style_background_set))
        BackgroundColor = FromToolkitColor(Handle->get_background_color());
    return BackgroundColor;
}

void Control::Set_BackgroundColor(const Root::Color& color)
{
    BackgroundColor = color;
    if (Handle) {
        if (color.Alpha != 0)
            Handle->set_background_color(ToToolkitColor(color));
        else
            Handle->clear_background_color();
        if (IsOfType("GUI.Canvas"))
            Handle->refresh(2, nullptr);
        else
            Func_Refresh(Root::Rect());
    }
    Restyle();
    Set_Theme(Theme);
}

Root::Color& Control::Get_TextColor()
{
    if (Handle && (Handle->get_style_flags() & Toolkit::gui_style_foreground_set))
        TextColor = FromToolkitColor(Handle->get_foreground_color());
    return TextColor;
}

void Control::Set_TextColor(const Root::Color& color)
{
    TextColor = color;
    if (Handle) {
        if (color.Alpha != 0)
            Handle->set_foreground_color(ToToolkitColor(color));
        else
            Handle->clear_foreground_color();
    }
    Restyle();
    Set_Theme(Theme);
}

Root::Vector2 Control::Get_UnprojectCursor()
{
    Root::Vector2 cursor;
    if (!Root::Cursors.empty()) {
        const Root::Vector3& position = Root::Cursors[0].Get_Position();
        cursor = Root::Vector2(
            Root::SystemInfo::Func_UnscaleDpi(position.X), Root::SystemInfo::Func_UnscaleDpi(position.Y));
    }
    Root::Vector2 origin = Func_GetAbsolutePosition(nullptr, false);
    return Root::Vector2(cursor.X - origin.X, cursor.Y - origin.Y);
}

void Control::Restyle()
{
    if (!Handle)
        return;
    ApplyStyle();
    Handle->refresh(0, nullptr);
}

void Control::Func_Refresh(const Root::Rect& area)
{
    if (!Handle)
        return;
    if (area.Width != 0 && area.Height != 0) {
        Toolkit::gui_rect rect(
            ScaleToDevice(area.X), ScaleToDevice(area.Y), ScaleToDevice(area.Width), ScaleToDevice(area.Height));
        Handle->refresh(0, &rect);
    } else {
        Handle->refresh(0, nullptr);
    }
}

void Control::Func_UpdateSize()
{
    FitContent();
    if (Toolkit::gui_container* sizer = ParentSizer(Handle))
        sizer->layout();
}

} // namespace GUI
