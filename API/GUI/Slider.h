// GUI::Slider: a floating-point value picked on a slider; the value maps onto the widget's positions in steps of the
// small segment, with a page of the large segment and tick marks over the range.
#pragma once

#include "API/GUI/RangeControl.h"

namespace GUI {

class Slider : public RangeControl, public SliderEnums {
    QEN_OBJECT(Slider)

public:
    ~Slider() override = default;

    static QEN::StrongPtr<Slider> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;

    Enum_SliderOrientation Get_Orientation() const { return Orientation; }
    void Set_Orientation(Enum_SliderOrientation orientation);
    float Get_SegmentLarge() const { return SegmentLarge; }
    void Set_SegmentLarge(float value);
    int32_t Get_Ticks() const { return Ticks; }
    void Set_Ticks(int32_t ticks);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const Slider& other) const;

    Enum_SliderOrientation Orientation = Enum_SliderOrientation::E_Horizontal;
    float SegmentLarge = 10.0f;
    int32_t Ticks = 5;

protected:
    Slider() = default;
    Slider(const Slider& other) = default;
    Slider& operator=(const Slider& other) = default;

private:
    int32_t WidgetPosition() override;
    void SetWidgetPosition(int32_t position) override;
    void SetWidgetRange(int32_t steps) override;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Slider, "class GUI::Slider")
