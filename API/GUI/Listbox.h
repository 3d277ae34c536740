// GUI::Listbox: texts with an optional integer ID each, shown by a list box, a check list or a drop-down as Style
// says. The control keeps the items, the IDs and a cache of the selection; the widget keeps the real selection.
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/ScrollbarColors.h"

namespace GUI {

class Listbox : public Control, public ListboxEnums, public ScrollbarColors<Listbox> {
    QEN_OBJECT(Listbox)

public:
    ~Listbox() override = default;

    static QEN::StrongPtr<Listbox> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    Enum_ControlTheme Get_ConcreteTheme() const override;

    Enum_ListboxStyle Get_Style() const { return Style; }
    void Set_Style(Enum_ListboxStyle style);
    QEN::Array<String>& Get_Items() { return Items; }
    void Set_Items(const QEN::Array<String>& items);
    void Set_SelectedBackgroundColor(const Root::Color& color) { SetStyle(SelectedBackgroundColor, color); }
    void Set_SelectedTextColor(const Root::Color& color) { SetStyle(SelectedTextColor, color); }

    int32_t Get_SelectedIndex();
    void Set_SelectedIndex(int32_t index);
    int32_t Get_SelectedID();
    void Set_SelectedID(int32_t id);
    QEN::Array<int32_t>& Get_SelectedIndices();
    void Set_SelectedIndices(const QEN::Array<int32_t>& indices);
    QEN::Array<int32_t> Get_SelectedIDs();
    void Set_SelectedIDs(const QEN::Array<int32_t>& ids);
    String Get_SelectedText();
    void Set_SelectedText(const String& text);

    // The array operations of Items, SelectedIndices and SelectedIDs; IDs are the stored array alone.
    void Func__Add_Items(const String& text);
    void Func__InsertAt_Items(int32_t index, const String& text);
    void Func__RemoveAt_Items(int32_t index);
    void Func__SetAt_Items(int32_t index, const String& text);
    void Func__Clear_Items();
    void Func__Add_SelectedIndices(int32_t index);
    void Func__InsertAt_SelectedIndices(int32_t position, int32_t index);
    void Func__RemoveAt_SelectedIndices(int32_t position);
    void Func__SetAt_SelectedIndices(int32_t position, int32_t index);
    void Func__Clear_SelectedIndices();
    void Func__Add_SelectedIDs(int32_t id);
    void Func__InsertAt_SelectedIDs(int32_t position, int32_t id);
    void Func__RemoveAt_SelectedIDs(int32_t position);
    void Func__SetAt_SelectedIDs(int32_t position, int32_t id);
    void Func__Clear_SelectedIDs();
    int32_t Func__GetAt_SelectedIDs(int32_t position);
    int32_t Func__Size_SelectedIDs();
    // Built from the operations above, as the ID list is computed anew at each step.
    void Func__Insert_SelectedIDs(int32_t existing, int32_t id);
    void Func__Remove_SelectedIDs(int32_t id);
    void Func__SetBackAt_SelectedIDs(int32_t index, int32_t id);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Listbox& other) const;

    Enum_ListboxStyle Style = Enum_ListboxStyle::E_Simple;
    QEN::Array<String> Items;
    QEN::Array<int32_t> IDs;
    Root::Color SelectedBackgroundColor { 0, 0, 0, 0 };
    bool m__Override_SelectedBackgroundColor = false;
    Root::Color SelectedTextColor { 0, 0, 0, 0 };
    bool m__Override_SelectedTextColor = false;
    int32_t SelectedIndex = -1;
    QEN::Array<int32_t> SelectedIndices;
    QEN::StrongPtr<Root::Script> evt_Selected;
    QEN::StrongPtr<Root::Script> evt_Changed;

protected:
    Listbox() = default;
    Listbox(const Listbox& other) = default;
    Listbox& operator=(const Listbox& other) = default;
    void ApplyStyle() override;

private:
    bool IsMultiple() const;
    // Widget calls with a script's index: an index the widget does not have is not passed on.
    void SelectInWidget(int32_t index);
    void DeselectInWidget(int32_t index);
    void ClearWidgetSelection();
    int32_t PositionOfID(int32_t id) const;
    int32_t IDAt(int32_t index) const;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Listbox, "class GUI::Listbox")
