// GUI::DatalessListbox: a virtual list of ItemCount rows that the project measures (MeasureItem) and draws
// (DrawItem) on the control's render context; the toolkit list keeps the count, the selection and the scroll.
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/ListRowColors.h"
#include "API/GUI/ScrollbarColors.h"

namespace GUI {

class DatalessListbox : public Control, public ListRowColors<DatalessListbox>, public ScrollbarColors<DatalessListbox> {
    QEN_OBJECT(DatalessListbox)

public:
    ~DatalessListbox() override = default;

    static QEN::StrongPtr<DatalessListbox> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    Enum_ControlTheme Get_ConcreteTheme() const override { return Enum_ControlTheme::E_Custom; }

    int32_t Get_ItemCount();
    void Set_ItemCount(int32_t count);
    int32_t Get_SelectedIndex();
    void Set_SelectedIndex(int32_t index);
    // The row under the mouse, -1 without one or without a widget.
    int32_t HoveredRow() const;

    void DrawItemHighlight(bool blend, const Root::Rect& area, bool selected, bool hovered);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const DatalessListbox& other) const;

    int32_t ItemCount = 0;
    bool BlendSelection = false;
    int32_t ItemHeight = 0;
    QEN::StrongPtr<Root::Script> evt_Selected;
    QEN::StrongPtr<Root::Script> evt_DrawItem;
    QEN::StrongPtr<Root::Script> evt_MeasureItem;

protected:
    DatalessListbox() = default;
    DatalessListbox(const DatalessListbox& other) = default;
    DatalessListbox& operator=(const DatalessListbox& other) = default;
    void ApplyStyle() override;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::DatalessListbox, "class GUI::DatalessListbox")
