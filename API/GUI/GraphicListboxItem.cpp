// Graphic list box items: the flags that live in the list's widget while the item has an entry there, the entry's
// area and hover state, the parent by the tree rule, equality and the stored form.
#include "API/GUI/GraphicListboxItem.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/GraphicListbox.h"
#include "API/GUI/NotebookTab.h"
#include "Base/Serial.h"
#include "Toolkit/GraphicListBox.h"

namespace GUI {

// Keeps an item's flags in step with the list's widget. Each flag has a plain field and, while
// Entry finds a widget, a live state there: getters copy the live state into the field before
// returning it, and setters write the field first and then the widget. Without an entry both work
// on the field alone. Items find their entry through a weak list reference and IndexHandle, so
// both must be set before a call can reach the widget.
GraphicListboxItem::GraphicListboxItem(const String& key, const QEN::StrongPtr<QEN::Abstract>& data,
    const String& parentKey, const QEN::StrongPtr<QEN::Abstract>& parentData, const Root::Vector2& size,
    const String& tag)
    : Key(key)
    , Data(data)
    , Tag(tag)
    , Size(size)
    , ParentKey(parentKey)
    , ParentData(parentData)
{
}

// With three entries, handles 0 to 2 give the widget, while 3 or -5 give null. Callers must test
// the result before using IndexHandle on it.
Toolkit::gui_graphic_listbox* GraphicListboxItem::Entry() const
{
    if (IndexHandle == -1)
        return nullptr;
    QEN::StrongPtr<GUI::GraphicListbox> list = GraphicListbox.lock();
    auto* widget = list ? static_cast<Toolkit::gui_graphic_listbox*>(list->Handle) : nullptr;
    // A script may store any number: only an entry the widget has is read or written.
    if (!widget || IndexHandle < 0 || IndexHandle >= widget->get_count())
        return nullptr;
    return widget;
}

// Follows the list's RefreshChildren: true only while the list exists and that flag is off. The
// setters ask after Entry has succeeded and pass the answer on to the widget call.
bool GraphicListboxItem::Silent() const
{
    QEN::StrongPtr<GUI::GraphicListbox> list = GraphicListbox.lock();
    return list && !list->RefreshChildren;
}

// Not const, because reading also updates the field; with no entry the last stored value is
// returned.
bool GraphicListboxItem::Get_Selected()
{
    if (Toolkit::gui_graphic_listbox* widget = Entry())
        Selected = widget->is_selected(IndexHandle);
    return Selected;
}

void GraphicListboxItem::Set_Selected(bool selected)
{
    // Stored before the entry check, so an item without an entry still keeps the value.
    Selected = selected;
    Toolkit::gui_graphic_listbox* widget = Entry();
    if (!widget)
        return;
    if (selected)
        widget->select_item(IndexHandle, Silent());
    else
        widget->deselect_item(IndexHandle, Silent());
}

bool GraphicListboxItem::Get_Expanded()
{
    if (Toolkit::gui_graphic_listbox* widget = Entry())
        Expanded = widget->is_expanded(IndexHandle);
    return Expanded;
}

void GraphicListboxItem::Set_Expanded(bool expanded)
{
    Expanded = expanded;
    if (Toolkit::gui_graphic_listbox* widget = Entry())
        widget->set_expanded(IndexHandle, expanded, Silent());
}

bool GraphicListboxItem::Get_Visible()
{
    if (Toolkit::gui_graphic_listbox* widget = Entry())
        Visible = widget->is_visible(IndexHandle);
    return Visible;
}

void GraphicListboxItem::Set_Visible(bool visible)
{
    Visible = visible;
    if (Toolkit::gui_graphic_listbox* widget = Entry())
        widget->set_visible(IndexHandle, visible, Silent());
}

bool GraphicListboxItem::Get_Hovered() const
{
    Toolkit::gui_graphic_listbox* widget = Entry();
    // Entry rejects -1, so an item without an entry can never match the hovered index.
    return widget && widget->get_hovered() == IndexHandle;
}

Root::Rect GraphicListboxItem::Get_Area() const
{
    Toolkit::gui_graphic_listbox* widget = Entry();
    if (!widget)
        return Root::Rect(0, 0, 0, 0);
    const Toolkit::gui_rect& area = widget->get_item(IndexHandle).area;
    return Root::Rect(Unscale(area.x), Unscale(area.y), Unscale(area.width), Unscale(area.height));
}

// Needs only the list, not an entry, so it also works while IndexHandle is -1.
int32_t GraphicListboxItem::Get_ParentIndex() const
{
    QEN::StrongPtr<GUI::GraphicListbox> list = GraphicListbox.lock();
    return list ? list->ParentOf(*this) : -1;
}

bool GraphicListboxItem::operator==(const GraphicListboxItem& other) const
{
    // Compares the stored fields without asking the widget, so a getter call that updates a flag
    // can change the result. The list itself is not compared, but IndexHandle is: equal content at
    // entries 1 and 2 differs.
    return Key == other.Key && SameOrEqualObjects(Data, other.Data) && Tag == other.Tag && Size == other.Size
        && ParentKey == other.ParentKey && SameOrEqualObjects(ParentData, other.ParentData)
        && IndexHandle == other.IndexHandle && Ellipsis == other.Ellipsis && Selected == other.Selected
        && Expanded == other.Expanded && Visible == other.Visible && LineBreak == other.LineBreak;
}

// One routine for both directions. Data, ParentData, IndexHandle and Ellipsis are not part of the
// stored form.
void GraphicListboxItem::Serialize(QEN::Serial* serial)
{
    // The parent by its class, not by its type node: a reader may run before the GUI types are registered.
    if (serial->IsParenting() && dynamic_cast<GUI::GraphicListbox*>(serial->GetParentObject().Ptr()))
        GraphicListbox = QEN::StaticCast<GUI::GraphicListbox>(serial->GetParentObject());
    const bool writing = serial->IsWriting();
    serial->Serialize("Key", &Key, String());
    serial->Serialize("Tag", &Tag, String());
    const Root::Vector2 noSize;
    serial->SerializeMember("Size", &Size, &noSize);
    serial->Serialize("ParentKey", &ParentKey, String());
    struct Flag {
        const char* name;
        bool defaultValue;
        bool (GraphicListboxItem::*getter)();
        void (GraphicListboxItem::*setter)(bool);
        bool GraphicListboxItem::*field;
    };
    // The defaults match the member initialisers.
    static const Flag kFlags[] = {
        { "Selected", false, &GraphicListboxItem::Get_Selected, &GraphicListboxItem::Set_Selected,
            &GraphicListboxItem::Selected },
        { "Expanded", false, &GraphicListboxItem::Get_Expanded, &GraphicListboxItem::Set_Expanded,
            &GraphicListboxItem::Expanded },
        { "Visible", true, &GraphicListboxItem::Get_Visible, &GraphicListboxItem::Set_Visible,
            &GraphicListboxItem::Visible },
    };
    for (const Flag& flag : kFlags) {
        // Writing goes through the getter to store the widget's current state; reading starts from
        // the field.
        bool value = writing ? (this->*flag.getter)() : this->*flag.field;
        serial->Serialize(flag.name, &value, flag.defaultValue);
        // Only a changed flag goes through its setter: with Visible true, reading false calls
        // Set_Visible(false), and reading true leaves the widget alone.
        if (!writing && value != this->*flag.field)
            (this->*flag.setter)(value);
    }
    serial->Serialize("LineBreak", &LineBreak, false);
}

} // namespace GUI
