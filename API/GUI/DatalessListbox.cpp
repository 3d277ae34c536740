// Dataless list boxes: the row count and selection kept by the toolkit list, the row height measured from the font,
// the highlight around the project's drawing and the stored form.
#include "API/GUI/DatalessListbox.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/ListEventHandlers.h"
#include "API/GUI/RFFont.h"
#include "API/GUI/RenderContext.h"
#include "API/Root/resources/Font.h"
#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Toolkit/DatalessListBox.h"
#include "Toolkit/Painter.h"
#include "Toolkit/Style.h"

namespace GUI {

namespace {

// Handle is kept as the base widget type and this cast checks nothing, so it relies on Func_Create
// having put a gui_dataless_listbox there. Callers test Handle before they use the result.
Toolkit::gui_dataless_listbox* Rows(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_dataless_listbox*>(widget);
}

} // namespace

QEN::StrongPtr<DatalessListbox> DatalessListbox::Func__New()
{
    QEN::StrongPtr<DatalessListbox> list = QEN::NewPtr<DatalessListbox>();
    list->Constructor();
    list->PostInit();
    return list;
}

void DatalessListbox::Func_Create()
{
    if (ReplaceWidget())
        return;
    // A height of 0 asks for a measured one: the height of a single space in the control's font,
    // unscaled and cut to a whole number. The result is stored in ItemHeight, so a later creation
    // finds it nonzero and keeps it.
    if (ItemHeight == 0) {
        const std::shared_ptr<Toolkit::gui_font> font = RFFont::NativeFontOf(Font.Get_Font());
        const Toolkit::gui_size measured = Toolkit::gui_painter::measure(font.get(), " ", 0);
        ItemHeight = int32_t(Unscale(measured.height));
    }
    Toolkit::gui_dataless_options options;
    options.row_height = ScaleToDevice(float(ItemHeight));
    options.padding = Toolkit::gui_size(5, 5);
    options.colors[0] = ToToolkitColor(HoveringBorderColor);
    options.colors[1] = ToToolkitColor(HoveringBackgroundColor);
    options.colors[2] = ToToolkitColor(SelectedBorderColor);
    options.colors[3] = ToToolkitColor(SelectedBackgroundColor);
    auto* widget = new Toolkit::gui_dataless_listbox(options);
    widget->set_style(ScrollbarStyleMap(*this));
    Handle = widget;
    RenderContext = RenderContext::Func__New2(QEN::StaticCast<Control>(GetThis().lock()));
    // Passes on a count that was set while no widget existed.
    widget->set_count(ItemCount);
    // The connection gets the address of mEventSelf, not a copy, so it has to be a member that
    // lives on after this method, and it is filled before connecting.
    mEventSelf = GetThis();
    widget->connect(&DatalessListboxEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

// The rows' colours are read at each drawing: the widget takes only its scroll bars' entries.
void DatalessListbox::ApplyStyle()
{
    Handle->set_style(ScrollbarStyleMap(*this));
}

int32_t DatalessListbox::Get_ItemCount()
{
    // The widget's count wins and refreshes the stored one; without a widget the last stored count
    // is returned.
    if (Handle)
        ItemCount = Rows(Handle)->get_count();
    return ItemCount;
}

void DatalessListbox::Set_ItemCount(int32_t count)
{
    ItemCount = count;
    if (Handle)
        Rows(Handle)->set_count(count);
}

int32_t DatalessListbox::Get_SelectedIndex()
{
    return Handle ? Rows(Handle)->get_selection() : -1;
}

void DatalessListbox::Set_SelectedIndex(int32_t index)
{
    // The selection lives only in the widget, so a call before creation is dropped and
    // Get_SelectedIndex keeps returning -1.
    if (!Handle)
        return;
    // Clearing first makes an index outside the rows a plain deselection: with 3 rows, 2 selects
    // the last one, while -1 or 3 leaves none selected.
    Rows(Handle)->deselect_all();
    // The toolkit takes any row: only one it has is passed on.
    if (index >= 0 && index < Rows(Handle)->get_count())
        Rows(Handle)->select(index);
}

int32_t DatalessListbox::HoveredRow() const
{
    return Handle ? Rows(Handle)->get_hover_row() : -1;
}

void DatalessListbox::DrawItemHighlight(bool blend, const Root::Rect& area, bool selected, bool hovered)
{
    // The qualified name is needed because the member RenderContext, filled in Func_Create, hides
    // the class of the same name here.
    auto* context = dynamic_cast<GUI::RenderContext*>(QEN::CheckPointer(RenderContext));
    DrawRowHighlight(*context, blend, area, selected, hovered, BackgroundColor, SelectedBorderColor,
        SelectedBackgroundColor, HoveringBorderColor, HoveringBackgroundColor);
}

void DatalessListbox::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    // Reading goes through a local, so that a changed count reaches the widget by way of
    // Set_ItemCount instead of altering only the field.
    int32_t count = writing ? Get_ItemCount() : ItemCount;
    serial->Serialize("ItemCount", &count, 0);
    if (!writing && count != ItemCount)
        Set_ItemCount(count);
    serial->Serialize("BlendSelection", &BlendSelection, false);
    bool restyle = SerializeListRowColors(*serial);
    // The |= form runs this call even when the row colours already changed; a short-circuiting ||
    // would skip the scroll bar colours.
    restyle |= SerializeScrollbarColors(*serial);
    serial->Serialize("ItemHeight", &ItemHeight, 0);
    serial->SerializePointer(
        "Event_Selected", &evt_Selected, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    serial->SerializePointer(
        "Event_DrawItem", &evt_DrawItem, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    serial->SerializePointer(
        "Event_MeasureItem", &evt_MeasureItem, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
    // Restyling waits until the base class has handled its own members too.
    if (restyle)
        Restyle();
}

void DatalessListbox::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const DatalessListbox*>(QEN::CheckPointer(other));
    // Only a different list box is assigned whole; another type, or this object itself, goes to
    // the base class.
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

void DatalessListbox::CopyEvents()
{
    Control::CopyEvents();
    // The defaulted copy operations copy just the pointers, leaving both controls with the same
    // scripts. Each set holder gets its own clone here; an empty one stays empty.
    for (QEN::StrongPtr<Root::Script>* holder : { &evt_Selected, &evt_DrawItem, &evt_MeasureItem }) {
        if (*holder)
            *holder = QEN::StaticCast<Root::Script>((*holder)->AbstractClone());
    }
}

bool DatalessListbox::operator==(const DatalessListbox& other) const
{
    // Compares the stored ItemCount, since this method is const and Get_ItemCount writes the
    // field. The three event scripts are not compared here.
    return Control::operator==(other) && ItemCount == other.ItemCount && BlendSelection == other.BlendSelection
        && ListRowColorMembers::operator==(other) && ScrollbarColorMembers::operator==(other)
        && ItemHeight == other.ItemHeight;
}

} // namespace GUI
