// List boxes: the widget for the style, the items and IDs, the selection by index, ID and text with its cache, the
// array operations and the stored form.
#include "API/GUI/Listbox.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/ListEventHandlers.h"
#include "API/GUI/RFFont.h"
#include "API/Root/resources/Font.h"
#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Toolkit/CheckListBox.h"
#include "Toolkit/ComboBox.h"
#include "Toolkit/ListBox.h"
#include "Toolkit/Style.h"

#include <memory>
#include <vector>

namespace GUI {

namespace {

// The cast is unchecked. It holds because Func_Create builds only list boxes, check list boxes and
// combo boxes, each of which it keeps as a gui_item_widget. Callers test Handle first.
Toolkit::gui_item_widget* ItemWidget(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_item_widget*>(widget);
}

// Copies the texts in order, so a row's position in the widget equals its position in Items.
std::vector<std::string> ItemTexts(const QEN::Array<String>& items)
{
    return std::vector<std::string>(items.begin(), items.end());
}

// Every entry is there also for a colour without alpha; the drop-down hands the "listbox-" ones to its list.
Toolkit::gui_style ListboxStyleMap(const Listbox& list)
{
    // One map serves the five styles, so a colour is entered under the name of each part that may
    // draw it: ArrowColor, for example, appears three times and BorderDarkColor four times.
    return StyleMapOf({
        { "text-color", list.TextColor },
        { "listbox-text-color", list.TextColor },
        { "background-color", list.BackgroundColor },
        { "listbox-background-color", list.BackgroundColor },
        { "listbox-selection-color", list.SelectedBackgroundColor },
        { "listbox-selection-text-color", list.SelectedTextColor },
        { "arrow-color", list.ArrowColor },
        { "scrollbar-background-color", list.ScrollbarBackgroundColor },
        { "scrollbar-scrollbar-color", list.ScrollbarColor },
        { "scrollbar-arrow-color", list.ArrowColor },
        { "listbox-scrollbar-background-color", list.ScrollbarBackgroundColor },
        { "listbox-scrollbar-scrollbar-color", list.ScrollbarColor },
        { "listbox-scrollbar-arrow-color", list.ArrowColor },
        { "border-color", list.BorderLightColor },
        { "disabled-border-color", list.BorderDarkColor },
        { "light-border-color", list.BorderLightColor },
        { "scrollbar-light-border-color", list.BorderLightColor },
        { "listbox-scrollbar-light-border-color", list.BorderLightColor },
        { "dark-border-color", list.BorderDarkColor },
        { "scrollbar-dark-border-color", list.BorderDarkColor },
        { "listbox-scrollbar-dark-border-color", list.BorderDarkColor },
    });
}

} // namespace

QEN::StrongPtr<Listbox> Listbox::Func__New()
{
    QEN::StrongPtr<Listbox> listbox = QEN::NewPtr<Listbox>();
    listbox->Constructor();
    listbox->PostInit();
    return listbox;
}

// An explicit theme wins. Under E_Default, a background or text colour with any alpha makes the
// theme custom: TextColor with alpha 255 gives E_Custom, while alpha 0 in both gives E_System. The
// other colours have no say.
Control::Enum_ControlTheme Listbox::Get_ConcreteTheme() const
{
    if (Theme != Enum_ControlTheme::E_Default)
        return Theme;
    if (BackgroundColor.Alpha != 0 || TextColor.Alpha != 0)
        return Enum_ControlTheme::E_Custom;
    return Enum_ControlTheme::E_System;
}

bool Listbox::IsMultiple() const
{
    return Style == Enum_ListboxStyle::E_MultiSelect || Style == Enum_ListboxStyle::E_Checkbox;
}

// The order of the steps matters. Items go in before the selection, because SelectInWidget checks
// an index against the widget's count, and the selection waits for AdoptWidget, because
// SelectInWidget does nothing without Handle. The event handler is connected after the selection
// has been restored, so it is not there to receive events from that step.
void Listbox::Func_Create()
{
    // A true result ends the call here, before a second widget is built.
    if (ReplaceWidget())
        return;
    const uint32_t bits = StyleBits();
    uint32_t flags = bits;
    Toolkit::gui_item_widget* widget = nullptr;
    switch (Style) {
    case Enum_ListboxStyle::E_MultiSelect:
        flags |= Toolkit::gui_listbox_multiple;
        widget = new Toolkit::gui_listbox(int32_t(flags));
        break;
    case Enum_ListboxStyle::E_Checkbox:
        // The check list measures its rows in the control's font, which the control keeps for the widget.
        mNativeFont = RFFont::NativeFontOf(Font.Get_Font());
        widget = new Toolkit::gui_check_listbox(int32_t(flags), mNativeFont.get());
        break;
    case Enum_ListboxStyle::E_Dropdown:
        // This flag is what separates the plain drop-down from the editable one; both use the same
        // widget class.
        flags |= Toolkit::gui_combobox_list_only;
        widget = new Toolkit::gui_combobox(int32_t(flags));
        break;
    case Enum_ListboxStyle::E_DropdownEdit:
        widget = new Toolkit::gui_combobox(int32_t(flags));
        break;
    default:
        // Simple, and any value outside the five styles.
        widget = new Toolkit::gui_listbox(int32_t(flags));
        break;
    }
    widget->set_items(ItemTexts(Items));
    // A frozen drop-down keeps its list usable; only its edit field takes no input.
    if (Style == Enum_ListboxStyle::E_DropdownEdit && IsFrozen())
        static_cast<Toolkit::gui_combobox*>(widget)->enable_edit(false);
    AdoptWidget(widget, flags);
    widget->set_style(ListboxStyleMap(*this));
    // A SelectedIndex of 0 or more takes precedence: with SelectedIndex 2 and SelectedIndices {0,
    // 3}, only row 2 is selected. The array is used when SelectedIndex is negative.
    if (SelectedIndex >= 0) {
        SelectInWidget(SelectedIndex);
    } else if (!SelectedIndices.empty()) {
        ClearWidgetSelection();
        for (int32_t index : SelectedIndices)
            SelectInWidget(index);
    }
    // The connection receives the address of mEventSelf as user data, so the weak self has to be a
    // member that outlives this call, not a local.
    mEventSelf = GetThis();
    widget->connect(&ListboxEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

// Handle is used without a test, so a widget must exist when this is called.
void Listbox::ApplyStyle()
{
    Handle->set_style(ListboxStyleMap(*this));
}

// The style decides the widget's class in Func_Create, so an existing widget has to be built anew.
// Without one, the value simply waits for Func_Create. Equal values are not filtered out here;
// Serialize does that before calling.
void Listbox::Set_Style(Enum_ListboxStyle style)
{
    Style = style;
    if (Handle)
        Func_Recreate();
}

void Listbox::Set_Items(const QEN::Array<String>& items)
{
    Items = items;
    if (Handle)
        ItemWidget(Handle)->set_items(ItemTexts(Items));
    // IDs belong to rows by position, not by text. With IDs {7, 8, 9}, five new items give {7, 8,
    // 9, 0, 0} and two give {7, 8}.
    IDs.resize(Items.size(), 0);
}

// ---- Widget selection ----

void Listbox::SelectInWidget(int32_t index)
{
    if (!Handle)
        return;
    Toolkit::gui_item_widget* widget = ItemWidget(Handle);
    // The limit is the widget's own count, not the size of Items, since the two can differ after
    // InsertAt.
    if (index >= 0 && index < widget->get_count()) {
        widget->select(index);
        return;
    }
    // No item: a single selection is emptied, a multiple one keeps what it has.
    if (!IsMultiple())
        ClearWidgetSelection();
}

// An index outside the widget's rows is ignored, whereas SelectInWidget empties a single selection
// in that case.
void Listbox::DeselectInWidget(int32_t index)
{
    if (!Handle)
        return;
    Toolkit::gui_item_widget* widget = ItemWidget(Handle);
    if (index >= 0 && index < widget->get_count())
        widget->deselect(index);
}

void Listbox::ClearWidgetSelection()
{
    if (!Handle)
        return;
    Toolkit::gui_item_widget* widget = ItemWidget(Handle);
    // A drop-down has at most one selected row, so that row is looked up and deselected; a current
    // index of -1 means there is nothing to do.
    if (Style == Enum_ListboxStyle::E_Dropdown || Style == Enum_ListboxStyle::E_DropdownEdit) {
        const int32_t current = widget->get_selection();
        if (current >= 0)
            widget->deselect(current);
        return;
    }
    widget->deselect_all();
}

// The first match wins: with IDs {5, 9, 9}, ID 9 gives 1. An unknown ID gives -1, which
// SelectInWidget treats as no item.
int32_t Listbox::PositionOfID(int32_t id) const
{
    for (size_t i = 0; i < IDs.size(); ++i) {
        if (IDs[i] == id)
            return int32_t(i);
    }
    return -1;
}

// IDs may be shorter than Items, because adding an item does not extend it. Such a row yields -1,
// as does a negative index.
int32_t Listbox::IDAt(int32_t index) const
{
    return index >= 0 && size_t(index) < IDs.size() ? IDs[size_t(index)] : -1;
}

// ---- Selection views ----

int32_t Listbox::Get_SelectedIndex()
{
    // While a widget exists it is the authority and the member is only a cache, refreshed on each
    // read. Without a widget, the last stored value is returned.
    if (Handle)
        SelectedIndex = ItemWidget(Handle)->get_selection();
    return SelectedIndex;
}

// The index is stored unchecked. With a widget, the next Get_SelectedIndex replaces it by what the
// widget really selected.
void Listbox::Set_SelectedIndex(int32_t index)
{
    SelectedIndex = index;
    SelectInWidget(index);
}

int32_t Listbox::Get_SelectedID()
{
    return IDAt(Get_SelectedIndex());
}

// An unknown ID becomes index -1, which empties a single selection but leaves a multiple one as it
// is.
void Listbox::Set_SelectedID(int32_t id)
{
    Set_SelectedIndex(PositionOfID(id));
}

// Returns the member itself, not a copy. The next call overwrites its contents from the widget,
// and changes made through the reference do not reach the widget.
QEN::Array<int32_t>& Listbox::Get_SelectedIndices()
{
    if (Handle) {
        std::vector<int32_t> indices;
        ItemWidget(Handle)->get_selected_indices(indices);
        SelectedIndices.assign(indices.begin(), indices.end());
    }
    return SelectedIndices;
}

void Listbox::Set_SelectedIndices(const QEN::Array<int32_t>& indices)
{
    SelectedIndices = indices;
    ClearWidgetSelection();
    // The loop runs over a copy, so a refresh of SelectedIndices during the selecting, as
    // Get_SelectedIndices does, cannot invalidate the iteration. In a single-selection style a -1
    // entry clears the rows selected before it.
    for (int32_t index : QEN::Array<int32_t>(SelectedIndices))
        SelectInWidget(index);
}

// The result matches SelectedIndices entry for entry, with -1 for a row that has no ID, so a
// position in one is valid in the other.
QEN::Array<int32_t> Listbox::Get_SelectedIDs()
{
    QEN::Array<int32_t> ids;
    for (int32_t index : Get_SelectedIndices())
        ids.push_back(IDAt(index));
    return ids;
}

// Unknown IDs are kept as -1 rather than dropped: with IDs {10, 20, 30}, the request {30, 99}
// becomes positions {2, -1}.
void Listbox::Set_SelectedIDs(const QEN::Array<int32_t>& ids)
{
    QEN::Array<int32_t> positions;
    for (int32_t id : ids)
        positions.push_back(PositionOfID(id));
    Set_SelectedIndices(positions);
}

String Listbox::Get_SelectedText()
{
    const int32_t index = Get_SelectedIndex();
    // Without a selected row, an editable drop-down still has the text in its edit field; other
    // styles give an empty string.
    if (index == -1)
        return Style == Enum_ListboxStyle::E_DropdownEdit && Handle ? String(Handle->get_text()) : String();
    return index >= 0 && size_t(index) < Items.size() ? Items[size_t(index)] : String();
}

// Selects the first item equal to the text. Text that matches no item empties a single selection,
// and an editable drop-down then takes it into its edit field, after the selection has been
// cleared.
void Listbox::Set_SelectedText(const String& text)
{
    int32_t index = -1;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i] == text) {
            index = int32_t(i);
            break;
        }
    }
    Set_SelectedIndex(index);
    if (index == -1 && Style == Enum_ListboxStyle::E_DropdownEdit && Handle)
        Handle->set_text(text);
}

// ---- Array operations ----

void Listbox::Func__Add_Items(const String& text)
{
    // IDs is not extended, so where it matched Items before, IDAt gives -1 for the new row.
    Items.push_back(text);
    if (Handle)
        ItemWidget(Handle)->insert_item(text, -1);
}

// InsertAt and SetAt change the stored array only: the widget shows them at the next Items or Create.
void Listbox::Func__InsertAt_Items(int32_t index, const String& text)
{
    Items.InsertAt(index, text);
}

void Listbox::Func__RemoveAt_Items(int32_t index)
{
    // A bad index goes to the array alone, so the widget's rows are not touched.
    if (index < 0 || size_t(index) >= Items.size()) {
        Items.RemoveAt(index);
        return;
    }
    Items.RemoveAt(index);
    if (Handle) {
        ItemWidget(Handle)->remove_item(index);
        Handle->refresh();
    }
}

void Listbox::Func__SetAt_Items(int32_t index, const String& text)
{
    Items.at(index) = text;
}

void Listbox::Func__Clear_Items()
{
    Items.clear();
    if (Handle)
        ItemWidget(Handle)->clear();
}

// The order of adding lasts only in the cache: with a widget, the next Get_SelectedIndices
// replaces the array with the widget's own list.
void Listbox::Func__Add_SelectedIndices(int32_t index)
{
    SelectedIndices.push_back(index);
    SelectInWidget(index);
}

// The position is a place in SelectedIndices, while the index is a row; the widget is told only
// the row.
void Listbox::Func__InsertAt_SelectedIndices(int32_t position, int32_t index)
{
    SelectedIndices.InsertAt(position, index);
    SelectInWidget(index);
}

void Listbox::Func__RemoveAt_SelectedIndices(int32_t position)
{
    if (position < 0 || size_t(position) >= SelectedIndices.size()) {
        SelectedIndices.RemoveAt(position);
        return;
    }
    // The row has to be read before the removal. For {4, 6, 8} and position 1 it is 6; afterwards
    // position 1 holds 8.
    const int32_t index = SelectedIndices[size_t(position)];
    SelectedIndices.RemoveAt(position);
    DeselectInWidget(index);
}

void Listbox::Func__SetAt_SelectedIndices(int32_t position, int32_t index)
{
    SelectedIndices.at(position) = index;
}

void Listbox::Func__Clear_SelectedIndices()
{
    SelectedIndices.clear();
    ClearWidgetSelection();
}

// An ID that is not found is recorded as -1.
void Listbox::Func__Add_SelectedIDs(int32_t id)
{
    Func__Add_SelectedIndices(PositionOfID(id));
}

void Listbox::Func__InsertAt_SelectedIDs(int32_t position, int32_t id)
{
    Func__InsertAt_SelectedIndices(position, PositionOfID(id));
}

// No translation is needed, because positions among the selected IDs and the selected indices are
// the same.
void Listbox::Func__RemoveAt_SelectedIDs(int32_t position)
{
    Func__RemoveAt_SelectedIndices(position);
}

void Listbox::Func__SetAt_SelectedIDs(int32_t position, int32_t id)
{
    SelectedIndices.at(position) = PositionOfID(id);
}

void Listbox::Func__Clear_SelectedIDs()
{
    Func__Clear_SelectedIndices();
}

// Each call rebuilds the whole ID list, from the widget if there is one.
int32_t Listbox::Func__GetAt_SelectedIDs(int32_t position)
{
    QEN::Array<int32_t> ids = Get_SelectedIDs();
    return ids.at(position);
}

int32_t Listbox::Func__Size_SelectedIDs()
{
    return int32_t(Get_SelectedIDs().size());
}

// Inserts before the first selected entry whose ID is the existing one, and does nothing if there
// is none. With IDs {10, 20, 30} and rows {0, 2} selected, existing 30 is found at k = 1, and ID
// 20 turns the stored rows into {0, 1, 2}.
void Listbox::Func__Insert_SelectedIDs(int32_t existing, int32_t id)
{
    for (int32_t k = 0; k < Func__Size_SelectedIDs(); ++k) {
        if (Func__GetAt_SelectedIDs(k) == existing) {
            Func__InsertAt_SelectedIDs(k, id);
            return;
        }
    }
}

// Only the first match is removed; the return ends the loop once the list has changed.
void Listbox::Func__Remove_SelectedIDs(int32_t id)
{
    for (int32_t k = 0; k < Func__Size_SelectedIDs(); ++k) {
        if (Func__GetAt_SelectedIDs(k) == id) {
            Func__RemoveAt_SelectedIDs(k);
            return;
        }
    }
}

// Counts from the end: with four selected IDs, index 0 sets position 3 and index 1 sets position
// 2.
void Listbox::Func__SetBackAt_SelectedIDs(int32_t index, int32_t id)
{
    Func__SetAt_SelectedIDs(Func__Size_SelectedIDs() - 1 - index, id);
}

// ---- Copies and the stored form ----

void Listbox::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    // Style is read into a local so that a changed value passes through Set_Style, which rebuilds
    // the widget. An unchanged value leaves the widget alone. Items are handled likewise below.
    int32_t style = int32_t(Style);
    serial->Serialize("Style", EnumNames_ListboxStyle, &style, 0);
    if (!writing && style != int32_t(Style))
        Set_Style(Enum_ListboxStyle(style));
    QEN::Array<String> items = Items;
    serial->Serialize("Items", &items);
    if (!writing && items != Items)
        Set_Items(items);
    // This comes after Items because Set_Items resizes IDs to the item count, which would cut or
    // pad a stored list of another length.
    serial->Serialize("IDs", &IDs);
    bool restyle = SerializeScrollbarColors(*serial);
    restyle |= SerializeStyleMember(
        *serial, "SelectedBackgroundColor", SelectedBackgroundColor, m__Override_SelectedBackgroundColor);
    restyle |= SerializeStyleMember(*serial, "SelectedTextColor", SelectedTextColor, m__Override_SelectedTextColor);
    serial->SerializePointer(
        "Event_Selected", &evt_Selected, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    serial->SerializePointer("Event_Changed", &evt_Changed, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
    // The colour changes are gathered in one flag, so the list restyles at most once here, after
    // the base class has read its members.
    if (restyle)
        Restyle();
}

// A source of this class is copied whole by assignment. Any other object, and the list box itself,
// goes to the base class.
void Listbox::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Listbox*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

// Gives the list box its own clones of the scripts, so that it no longer shares them with another
// holder of the same pointers. Events that are null stay null.
void Listbox::CopyEvents()
{
    Control::CopyEvents();
    if (evt_Selected)
        evt_Selected = QEN::StaticCast<Root::Script>(evt_Selected->AbstractClone());
    if (evt_Changed)
        evt_Changed = QEN::StaticCast<Root::Script>(evt_Changed->AbstractClone());
}

// Compares the selection as cached, without asking the widgets. The two event scripts of this
// class are not compared here.
bool Listbox::operator==(const Listbox& other) const
{
    return Control::operator==(other) && Style == other.Style && Items == other.Items && IDs == other.IDs
        && ScrollbarColorMembers::operator==(other) && SelectedBackgroundColor == other.SelectedBackgroundColor
        && m__Override_SelectedBackgroundColor == other.m__Override_SelectedBackgroundColor
        && SelectedTextColor == other.SelectedTextColor
        && m__Override_SelectedTextColor == other.m__Override_SelectedTextColor && SelectedIndex == other.SelectedIndex
        && SelectedIndices == other.SelectedIndices;
}

} // namespace GUI
