// Sliders: the value mapped onto the widget's positions, the range set-up, and the Changed event.
#include "API/GUI/Slider.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/SliderMapping.h"
#include "API/GUI/ValueEventHandlers.h"
#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Slider.h"

#include <memory>

namespace GUI {

namespace {

Toolkit::gui_slider* SliderWidget(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_slider*>(widget);
}

} // namespace

QEN::StrongPtr<Slider> Slider::Func__New()
{
    QEN::StrongPtr<Slider> slider = QEN::NewPtr<Slider>();
    slider->Constructor();
    slider->PostInit();
    return slider;
}

void Slider::Func_Create()
{
    if (ReplaceWidget())
        return;
    const uint32_t bits = (Orientation == Enum_SliderOrientation::E_Vertical ? Toolkit::gui_scrollbar_vertical
                                                                             : Toolkit::gui_scrollbar_horizontal)
        | StyleBits();
    AdoptWidget(std::make_unique<Toolkit::gui_slider>(int32_t(bits)).release(), bits);
    SetUpRange();
    mEventSelf = GetThis();
    Handle->connect(&SliderEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

Control::Enum_ControlTheme Slider::Get_ConcreteTheme() const
{
    if (Theme == Enum_ControlTheme::E_Default && (BackgroundColor.Alpha != 0 || TextColor.Alpha != 0))
        return Enum_ControlTheme::E_Custom;
    return Control::Get_ConcreteTheme();
}

// A range that cannot be mapped (a small segment of 0 or below, a count beyond 32 bits) leaves the widget as it is
// rather than dividing by zero; a tick count of 0 or below shows no tick marks.
void Slider::SetUpRange()
{
    if (!Handle)
        return;
    const float value = Value;
    const std::optional<int32_t> steps = detail::StepCount(Minimum, Maximum, SegmentSmall);
    if (!steps)
        return;
    Toolkit::gui_slider* slider = SliderWidget(Handle);
    slider->set_range(0, *steps);
    if (const std::optional<int32_t> page = detail::RoundToInt(SegmentLarge / SegmentSmall))
        slider->set_page_size(*page);
    slider->set_tick_frequency(Ticks > 0 ? *steps / Ticks : 0);
    Set_Value(value);
}

void Slider::Set_Orientation(Enum_SliderOrientation orientation)
{
    Orientation = orientation;
    if (Handle)
        Func_Recreate();
}

float Slider::Get_Value()
{
    // Without a usable segment the position stands for no value: the stored one is kept.
    if (Handle && detail::UsableSegment(SegmentSmall))
        Value = detail::ValueOf(SliderWidget(Handle)->get_position(), Minimum, Maximum, SegmentSmall);
    return Value;
}

void Slider::Set_Value(float value)
{
    Value = value;
    if (!Handle)
        return;
    if (const std::optional<int32_t> position = detail::PositionOf(Value, Minimum, Maximum, SegmentSmall))
        SliderWidget(Handle)->set_position(*position);
}

void Slider::Set_Minimum(float value)
{
    Minimum = value;
    SetUpRange();
}

void Slider::Set_Maximum(float value)
{
    Maximum = value;
    SetUpRange();
}

void Slider::Set_SegmentSmall(float value)
{
    SegmentSmall = value;
    SetUpRange();
}

void Slider::Set_SegmentLarge(float value)
{
    SegmentLarge = value;
    SetUpRange();
}

void Slider::Set_Ticks(int32_t ticks)
{
    Ticks = ticks;
    SetUpRange();
}

void Slider::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    int32_t orientation = int32_t(Orientation);
    serial->Serialize("Orientation", EnumNames_SliderOrientation, &orientation, 0);
    if (!writing && Enum_SliderOrientation(orientation) != Orientation)
        Set_Orientation(Enum_SliderOrientation(orientation));
    float value = writing ? Get_Value() : Value;
    serial->Serialize("Value", &value, 0.0f);
    if (!writing && value != Value)
        Set_Value(value);
    struct FloatEntry {
        const char* name;
        float Slider::*field;
        float defaultValue;
        void (Slider::*setter)(float);
    };
    static const FloatEntry kFloats[] = {
        { "Minimum", &Slider::Minimum, 0.0f, &Slider::Set_Minimum },
        { "Maximum", &Slider::Maximum, 100.0f, &Slider::Set_Maximum },
        { "SegmentSmall", &Slider::SegmentSmall, 1.0f, &Slider::Set_SegmentSmall },
        { "SegmentLarge", &Slider::SegmentLarge, 10.0f, &Slider::Set_SegmentLarge },
    };
    for (const FloatEntry& entry : kFloats) {
        float read = this->*entry.field;
        serial->Serialize(entry.name, &read, entry.defaultValue);
        if (!writing && read != this->*entry.field)
            (this->*entry.setter)(read);
    }
    int32_t ticks = Ticks;
    serial->Serialize("Ticks", &ticks, 5);
    if (!writing && ticks != Ticks)
        Set_Ticks(ticks);
    serial->SerializePointer("Event_Changed", &evt_Changed, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
}

void Slider::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Slider*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

void Slider::CopyEvents()
{
    Control::CopyEvents();
    if (evt_Changed)
        evt_Changed = QEN::StaticCast<Root::Script>(evt_Changed->AbstractClone());
}

bool Slider::operator==(const Slider& other) const
{
    return Control::operator==(other) && Orientation == other.Orientation && Value == other.Value
        && Minimum == other.Minimum && Maximum == other.Maximum && SegmentSmall == other.SegmentSmall
        && SegmentLarge == other.SegmentLarge && Ticks == other.Ticks;
}

} // namespace GUI
