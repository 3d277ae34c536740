// GUI::Scrollbar: a floating-point value on a scroll bar; the value maps onto the bar's positions in steps of the
// small segment, with a thumb covering the page size.
#pragma once

#include "API/GUI/Control.h"

namespace GUI {

class Scrollbar : public Control, public ScrollbarEnums {
    QEN_OBJECT(Scrollbar)

public:
    ~Scrollbar() override = default;

    static QEN::StrongPtr<Scrollbar> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    Enum_ControlTheme Get_ConcreteTheme() const override;

    Enum_ScrollbarOrientation Get_Orientation() const { return Orientation; }
    void Set_Orientation(Enum_ScrollbarOrientation orientation);
    float Get_Value();
    void Set_Value(float value);
    float Get_Minimum() const { return Minimum; }
    void Set_Minimum(float value);
    float Get_Maximum() const { return Maximum; }
    void Set_Maximum(float value);
    float Get_SegmentSmall() const { return SegmentSmall; }
    void Set_SegmentSmall(float value);
    float Get_PageSize() const { return PageSize; }
    void Set_PageSize(float value);
    void Set_ArrowColor(const Root::Color& color) { SetStyle(ArrowColor, color); }
    void Set_BorderLightColor(const Root::Color& color) { SetStyle(BorderLightColor, color); }
    void Set_BorderDarkColor(const Root::Color& color) { SetStyle(BorderDarkColor, color); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Scrollbar& other) const;

    Enum_ScrollbarOrientation Orientation = Enum_ScrollbarOrientation::E_Horizontal;
    float Value = 0;
    float Minimum = 0;
    float Maximum = 100.0f;
    float SegmentSmall = 1.0f;
    float PageSize = 1.0f;
    Root::Color ArrowColor { 0, 0, 0, 0 };
    bool m__Override_ArrowColor = false;
    Root::Color BorderLightColor { 0, 0, 0, 0 };
    bool m__Override_BorderLightColor = false;
    Root::Color BorderDarkColor { 0, 0, 0, 0 };
    bool m__Override_BorderDarkColor = false;
    QEN::StrongPtr<Root::Script> evt_Changed;

protected:
    Scrollbar() = default;
    void ApplyStyle() override;
    Scrollbar(const Scrollbar& other) = default;
    Scrollbar& operator=(const Scrollbar& other) = default;

private:
    void SetUpRange();
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Scrollbar, "class GUI::Scrollbar")
