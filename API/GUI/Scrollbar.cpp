// Scroll bars: the value mapped onto the bar's positions, the range and page set-up, the style map and the Changed
// event.
#include "API/GUI/Scrollbar.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/SliderMapping.h"
#include "API/GUI/ValueEventHandlers.h"
#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Style.h"

#include <memory>

namespace GUI {

namespace {

Toolkit::gui_scrollbar* ScrollbarWidget(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_scrollbar*>(widget);
}

// The thumb takes the text colour.
Toolkit::gui_style ScrollbarWidgetStyle(const Scrollbar& bar)
{
    return StyleMapOf({ { "arrow-color", bar.ArrowColor }, { "scrollbar-color", bar.TextColor },
        { "light-border-color", bar.BorderLightColor }, { "dark-border-color", bar.BorderDarkColor } });
}

} // namespace

QEN::StrongPtr<Scrollbar> Scrollbar::Func__New()
{
    QEN::StrongPtr<Scrollbar> bar = QEN::NewPtr<Scrollbar>();
    bar->Constructor();
    bar->PostInit();
    return bar;
}

void Scrollbar::Func_Create()
{
    if (ReplaceWidget())
        return;
    const uint32_t bits = (Orientation == Enum_ScrollbarOrientation::E_Vertical ? Toolkit::gui_scrollbar_vertical
                                                                                : Toolkit::gui_scrollbar_horizontal)
        | StyleBits();
    AdoptWidget(std::make_unique<Toolkit::gui_scrollbar>(int32_t(bits)).release(), bits);
    Handle->set_style(ScrollbarWidgetStyle(*this));
    SetUpRange();
    mEventSelf = GetThis();
    Handle->connect(&ScrollbarEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

void Scrollbar::ApplyStyle()
{
    Handle->set_style(ScrollbarWidgetStyle(*this));
}

Control::Enum_ControlTheme Scrollbar::Get_ConcreteTheme() const
{
    if (Theme == Enum_ControlTheme::E_Default && (BackgroundColor.Alpha != 0 || TextColor.Alpha != 0))
        return Enum_ControlTheme::E_Custom;
    return Control::Get_ConcreteTheme();
}

// As for sliders: a range that cannot be mapped leaves the bar as it is.
void Scrollbar::SetUpRange()
{
    if (!Handle)
        return;
    const float value = Value;
    const std::optional<int32_t> steps = detail::StepCount(Minimum, Maximum, SegmentSmall);
    if (!steps)
        return;
    Toolkit::gui_scrollbar* bar = ScrollbarWidget(Handle);
    bar->set_range(0, *steps);
    if (const std::optional<int32_t> page = detail::RoundToInt(PageSize / SegmentSmall)) {
        bar->set_steps(1, *page);
        bar->refresh();
    }
    Set_Value(value);
}

void Scrollbar::Set_Orientation(Enum_ScrollbarOrientation orientation)
{
    Orientation = orientation;
    if (Handle)
        Func_Recreate();
}

float Scrollbar::Get_Value()
{
    // Without a usable segment the position stands for no value: the stored one is kept.
    if (Handle && detail::UsableSegment(SegmentSmall))
        Value = detail::ValueOf(ScrollbarWidget(Handle)->get_position(), Minimum, Maximum, SegmentSmall);
    return Value;
}

void Scrollbar::Set_Value(float value)
{
    Value = value;
    if (!Handle)
        return;
    if (const std::optional<int32_t> position = detail::PositionOf(Value, Minimum, Maximum, SegmentSmall))
        ScrollbarWidget(Handle)->set_position(*position);
}

void Scrollbar::Set_Minimum(float value)
{
    Minimum = value;
    SetUpRange();
}

void Scrollbar::Set_Maximum(float value)
{
    Maximum = value;
    SetUpRange();
}

void Scrollbar::Set_SegmentSmall(float value)
{
    SegmentSmall = value;
    SetUpRange();
}

void Scrollbar::Set_PageSize(float value)
{
    PageSize = value;
    SetUpRange();
}

void Scrollbar::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    int32_t orientation = int32_t(Orientation);
    serial->Serialize("Orientation", EnumNames_ScrollbarOrientation, &orientation, 0);
    if (!writing && Enum_ScrollbarOrientation(orientation) != Orientation)
        Set_Orientation(Enum_ScrollbarOrientation(orientation));
    float value = writing ? Get_Value() : Value;
    serial->Serialize("Value", &value, 0.0f);
    if (!writing && value != Value)
        Set_Value(value);
    struct FloatEntry {
        const char* name;
        float Scrollbar::*field;
        float defaultValue;
        void (Scrollbar::*setter)(float);
    };
    static const FloatEntry kFloats[] = {
        { "Minimum", &Scrollbar::Minimum, 0.0f, &Scrollbar::Set_Minimum },
        { "Maximum", &Scrollbar::Maximum, 100.0f, &Scrollbar::Set_Maximum },
        { "SegmentSmall", &Scrollbar::SegmentSmall, 1.0f, &Scrollbar::Set_SegmentSmall },
        { "PageSize", &Scrollbar::PageSize, 1.0f, &Scrollbar::Set_PageSize },
    };
    for (const FloatEntry& entry : kFloats) {
        float read = this->*entry.field;
        serial->Serialize(entry.name, &read, entry.defaultValue);
        if (!writing && read != this->*entry.field)
            (this->*entry.setter)(read);
    }
    bool restyle = SerializeStyleMember(*serial, "ArrowColor", ArrowColor, m__Override_ArrowColor);
    restyle |= SerializeStyleMember(*serial, "BorderLightColor", BorderLightColor, m__Override_BorderLightColor);
    restyle |= SerializeStyleMember(*serial, "BorderDarkColor", BorderDarkColor, m__Override_BorderDarkColor);
    serial->SerializePointer("Event_Changed", &evt_Changed, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
    if (restyle)
        Restyle();
}

void Scrollbar::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Scrollbar*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

void Scrollbar::CopyEvents()
{
    Control::CopyEvents();
    if (evt_Changed)
        evt_Changed = QEN::StaticCast<Root::Script>(evt_Changed->AbstractClone());
}

bool Scrollbar::operator==(const Scrollbar& other) const
{
    return Control::operator==(other) && Orientation == other.Orientation && Value == other.Value
        && Minimum == other.Minimum && Maximum == other.Maximum && SegmentSmall == other.SegmentSmall
        && PageSize == other.PageSize && ArrowColor == other.ArrowColor
        && m__Override_ArrowColor == other.m__Override_ArrowColor && BorderLightColor == other.BorderLightColor
        && m__Override_BorderLightColor == other.m__Override_BorderLightColor
        && BorderDarkColor == other.BorderDarkColor && m__Override_BorderDarkColor == other.m__Override_BorderDarkColor;
}

} // namespace GUI
