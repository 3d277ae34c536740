// The value, range and Changed event the scroll bar and the slider share.
#include "API/GUI/RangeControl.h"

#include "API/GUI/SliderMapping.h"
#include "API/Root/script/Script.h"
#include "Base/Serial.h"

namespace GUI {

// Keeps a floating-point value in step with a widget that only knows integer positions. Each range
// setter stores its field and calls SetUpRange, which sends the new step count to the widget and
// then puts the value back; Get_Value goes the other way and refreshes Value from the position.
// Without a Handle the fields alone are changed. A default theme with a visible background or text
// colour is reported as custom.
Control::Enum_ControlTheme RangeControl::Get_ConcreteTheme() const
{
    if (Theme == Enum_ControlTheme::E_Default && (BackgroundColor.Alpha != 0 || TextColor.Alpha != 0))
        return Enum_ControlTheme::E_Custom;
    return Control::Get_ConcreteTheme();
}

void RangeControl::SetUpRange()
{
    if (!Handle)
        return;
    // The field is read, not Get_Value, and before the range changes: the widget's position may no
    // longer stand for the value that has to be put back.
    const float value = Value;
    const std::optional<int32_t> steps = detail::StepCount(Minimum, Maximum, SegmentSmall);
    if (!steps)
        return;
    SetWidgetRange(*steps);
    Set_Value(value);
}

float RangeControl::Get_Value()
{
    // Without a usable segment the position stands for no value: the stored one is kept.
    if (Handle && detail::UsableSegment(SegmentSmall))
        Value = detail::ValueOf(WidgetPosition(), Minimum, Maximum, SegmentSmall);
    return Value;
}

void RangeControl::Set_Value(float value)
{
    // Stored even when it cannot be mapped or no widget exists, so a later SetUpRange can apply
    // it.
    Value = value;
    if (!Handle)
        return;
    if (const std::optional<int32_t> position = detail::PositionOf(Value, Minimum, Maximum, SegmentSmall))
        SetWidgetPosition(*position);
}

void RangeControl::Set_Minimum(float value)
{
    Minimum = value;
    SetUpRange();
}

void RangeControl::Set_Maximum(float value)
{
    Maximum = value;
    SetUpRange();
}

void RangeControl::Set_SegmentSmall(float value)
{
    SegmentSmall = value;
    SetUpRange();
}

void RangeControl::SerializeRange(QEN::Serial* serial)
{
    const bool writing = serial->IsWriting();
    // Writing takes the widget's current position first; reading starts from the stored field, to
    // see whether it differs.
    float value = writing ? Get_Value() : Value;
    serial->Serialize("Value", &value, 0.0f);
    // The value comes before its range. A stored 150 read while Maximum is still 100 stays in
    // Value, and Set_Maximum(200) then places it again through SetUpRange.
    if (!writing && value != Value)
        Set_Value(value);
    struct FloatEntry {
        const char* name;
        float RangeControl::*field;
        float defaultValue;
        void (RangeControl::*setter)(float);
    };
    static const FloatEntry kFloats[] = {
        { "Minimum", &RangeControl::Minimum, 0.0f, &RangeControl::Set_Minimum },
        { "Maximum", &RangeControl::Maximum, 100.0f, &RangeControl::Set_Maximum },
        { "SegmentSmall", &RangeControl::SegmentSmall, 1.0f, &RangeControl::Set_SegmentSmall },
    };
    for (const FloatEntry& entry : kFloats) {
        float read = this->*entry.field;
        serial->Serialize(entry.name, &read, entry.defaultValue);
        if (!writing && read != this->*entry.field)
            (this->*entry.setter)(read);
    }
}

void RangeControl::CopyEvents()
{
    Control::CopyEvents();
    // Replaces the shared script handle with a clone, so the copied control has its own.
    if (evt_Changed)
        evt_Changed = QEN::StaticCast<Root::Script>(evt_Changed->AbstractClone());
}

bool RangeControl::SameRange(const RangeControl& other) const
{
    // Compares the stored fields exactly; the widgets' positions are not asked for.
    return Value == other.Value && Minimum == other.Minimum && Maximum == other.Maximum
        && SegmentSmall == other.SegmentSmall;
}

} // namespace GUI
