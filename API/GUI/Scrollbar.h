// GUI::Scrollbar: a floating-point value on a scroll bar; the value maps onto the bar's positions in steps of the
// small segment, with a thumb covering the page size.
#pragma once

#include "API/GUI/RangeControl.h"

namespace GUI {

class Scrollbar : public RangeControl, public ScrollbarEnums {
    QEN_OBJECT(Scrollbar)

public:
    ~Scrollbar() override = default;

    static QEN::StrongPtr<Scrollbar> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;

    Enum_ScrollbarOrientation Get_Orientation() const { return Orientation; }
    void Set_Orientation(Enum_ScrollbarOrientation orientation);
    float Get_PageSize() const { return PageSize; }
    void Set_PageSize(float value);
    void Set_ArrowColor(const Root::Color& color) { SetStyle(ArrowColor, color); }
    void Set_BorderLightColor(const Root::Color& color) { SetStyle(BorderLightColor, color); }
    void Set_BorderDarkColor(const Root::Color& color) { SetStyle(BorderDarkColor, color); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const Scrollbar& other) const;

    Enum_ScrollbarOrientation Orientation = Enum_ScrollbarOrientation::E_Horizontal;
    float PageSize = 1.0f;
    Root::Color ArrowColor { 0, 0, 0, 0 };
    bool m__Override_ArrowColor = false;
    Root::Color BorderLightColor { 0, 0, 0, 0 };
    bool m__Override_BorderLightColor = false;
    Root::Color BorderDarkColor { 0, 0, 0, 0 };
    bool m__Override_BorderDarkColor = false;

protected:
    Scrollbar() = default;
    Scrollbar(const Scrollbar& other) = default;
    Scrollbar& operator=(const Scrollbar& other) = default;
    void ApplyStyle() override;

private:
    int32_t WidgetPosition() override;
    void SetWidgetPosition(int32_t position) override;
    void SetWidgetRange(int32_t steps) override;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Scrollbar, "class GUI::Scrollbar")
