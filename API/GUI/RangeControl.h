// GUI::RangeControl: what the scroll bar and the slider share, a floating-point value between a minimum and a maximum
// mapped onto the widget's integer positions one small segment apart, and the Changed event. No class of the API:
// each of the two is a control of its own there.
#pragma once

#include "API/GUI/Control.h"

namespace GUI {

class RangeControl : public Control {
public:
    Enum_ControlTheme Get_ConcreteTheme() const override;

    float Get_Value();
    void Set_Value(float value);
    float Get_Minimum() const { return Minimum; }
    void Set_Minimum(float value);
    float Get_Maximum() const { return Maximum; }
    void Set_Maximum(float value);
    float Get_SegmentSmall() const { return SegmentSmall; }
    void Set_SegmentSmall(float value);

    void CopyEvents() override;

    float Value = 0;
    float Minimum = 0;
    float Maximum = 100.0f;
    float SegmentSmall = 1.0f;
    QEN::StrongPtr<Root::Script> evt_Changed;

protected:
    RangeControl() = default;
    RangeControl(const RangeControl& other) = default;
    RangeControl& operator=(const RangeControl& other) = default;

    // The widget's positions for the range and the value again; a range that cannot be mapped (a small segment of 0
    // or below, a count beyond 32 bits) leaves the widget as it is rather than dividing by zero.
    void SetUpRange();
    // "Value", then "Minimum", "Maximum" and "SegmentSmall" in the stored form; a value read that differs is applied
    // through its setter.
    void SerializeRange(QEN::Serial* serial);
    bool SameRange(const RangeControl& other) const;

private:
    virtual int32_t WidgetPosition() = 0;
    virtual void SetWidgetPosition(int32_t position) = 0;
    // The widget's positions run from 0 to the step count; the class sets what else it steps by (page, ticks).
    virtual void SetWidgetRange(int32_t steps) = 0;
};

} // namespace GUI
