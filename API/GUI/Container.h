// GUI::Container: the layout control, a toolkit sizer that places its children's widgets.
#pragma once

#include "API/GUI/Control.h"

namespace GUI {

class Container : public Control, public ContainerEnums {
    QEN_OBJECT(Container)

public:
    static QEN::StrongPtr<Container> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    void Func_Destroy() override;
    Enum_ControlTheme Get_ConcreteTheme() const override { return Enum_ControlTheme::E_System; }

    Enum_Style Get_ContainerStyle();
    void Set_ContainerStyle(Enum_Style style);
    int32_t Get_ColumnCount();
    void Set_ColumnCount(int32_t count);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Container& other) const
    {
        return Control::operator==(other) && ContainerStyle == other.ContainerStyle && Margin == other.Margin
            && ColumnCount == other.ColumnCount;
    }

    // The sizer layout bit of a style; 0 for a value outside the table.
    static uint32_t SizerBit(Enum_Style style);

    Enum_Style ContainerStyle = Enum_Style::E_Fixed;
    // Stored and saved only; the sizer has no margin of its own.
    int32_t Margin = 0;
    int32_t ColumnCount = 0;
    QEN::StrongPtr<Root::Script> evt_EditorDraw;

protected:
    Container() = default;
    Container(const Container& other) = default;
    Container& operator=(const Container& other) = default;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Container, "class GUI::Container")
