// Raising the events of list boxes, graphic list boxes, dataless list boxes and notebooks: selection and change
// events, the owner-drawn rows with their highlight, the background image of graphic lists and the tab events.
#include "API/GUI/ListEventHandlers.h"

#include "API/GUI/Control.h"
#include "API/GUI/ControlInternal.h"
#include "API/GUI/DatalessListbox.h"
#include "API/GUI/GUIPlugin.h"
#include "API/GUI/GraphicListbox.h"
#include "API/GUI/Listbox.h"
#include "API/GUI/Notebook.h"
#include "API/GUI/RenderContext.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/ImageParameters.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/DatalessListBox.h"
#include "Toolkit/GraphicListBox.h"
#include "Toolkit/Notebook.h"
#include "Toolkit/Painter.h"

namespace GUI {

namespace {

// Turns toolkit events of list boxes and notebooks into the script events of their controls. A
// handler finds the control through the user data, prepares the event's values and calls
// RaiseControlEvent with the event's name and a function that yields the script member; the values
// hold one callback for native functions and one that fills a script's locals. Drawing first binds
// the painter to the control's render context and puts the row highlight before or after the
// handler. A handler may destroy the control or change its rows, so code that runs afterwards
// looks the control up again.
ListboxEventHandler g_listboxHandler;
GraphicListboxEventHandler g_graphicListboxHandler;
DatalessListboxEventHandler g_datalessListboxHandler;
NotebookEventHandler g_notebookHandler;

// The user data points to a weak handle, so a control that is already gone gives null, as does
// null user data. The strong result keeps the control alive while the caller holds it.
QEN::StrongPtr<Control> ControlOf(void* userData)
{
    auto* weak = static_cast<QEN::WeakPtr<Control>*>(userData);
    return weak ? weak->lock() : nullptr;
}

QEN::StrongPtr<Root::Script>& MeasureItemHolder(Control& control)
{
    // The cast is unchecked, so this may only be used with an event raised by a dataless list box.
    return static_cast<DatalessListbox&>(control).evt_MeasureItem;
}

QEN::StrongPtr<Root::Script>& RemovedHolder(Control& control)
{
    return static_cast<Notebook&>(control).evt_Removed;
}

// Wraps a copy of the value under the API type found by its name, so a script's changes do not
// reach the original. The value must really be of that type, as the void pointer cannot be
// checked. Without the type or its copy function the variant is empty.
Root::Variant TypedCopy(const char* uri, const void* value)
{
    QEN::StrongPtr<Root::APINode> type = QEN::gAPI ? QEN::gAPI->Find(uri) : nullptr;
    if (!type || !type->Get_CopyFunction())
        return Root::Variant();
    return Root::Variant(type->Get_CopyFunction()(value), type);
}

} // namespace

void DrawRowHighlight(RenderContext& context, bool blend, const Root::Rect& area, bool selected, bool hovered,
    const Root::Color& background, const Root::Color& selectedBorder, const Root::Color& selectedFill,
    const Root::Color& hoverBorder, const Root::Color& hoverFill)
{
    // Blending paints over what is already there. A row both selected and hovered gets two
    // rectangles, hover on top, and a plain row gets none.
    if (blend) {
        if (selected)
            context.Func_DrawRectangle(area, selectedBorder, selectedFill);
        if (hovered)
            context.Func_DrawRectangle(area, hoverBorder, hoverFill);
        return;
    }
    // Without blending the colours are mixed first, background then selection then hover, and a
    // single rectangle is drawn. A plain row gets one too, in the background colour.
    Root::Color border = background;
    Root::Color fill = background;
    if (selected) {
        border = Root::Color::Blend(border, selectedBorder);
        fill = Root::Color::Blend(fill, selectedFill);
    }
    if (hovered) {
        border = Root::Color::Blend(border, hoverBorder);
        fill = Root::Color::Blend(fill, hoverFill);
    }
    context.Func_DrawRectangle(area, border, fill);
}

RFImage::Raster ImageRaster(QEN::WeakPtr<Root::Image>& handle, const Root::ImageParameters* manipulate)
{
    QEN::StrongPtr<Root::Image> image = handle.lock();
    if (!image)
        return nullptr;
    QEN::StrongPtr<RFImage> format = RFImage::Of(image);
    // RFImage::Of may have exchanged the local handle for the resolved image. The caller's weak
    // handle follows, so the next call starts from the resolved one.
    if (image.Ptr() != handle.lock().Ptr())
        handle = image;
    if (!format)
        return nullptr;
    // Without a request the image's own raster is shared as it is, and it may be null.
    if (!manipulate)
        return format->RasterImage;
    QEN::StrongPtr<Root::Image> derived = format->Func_ManipulateImage(*manipulate);
    if (!derived)
        return nullptr;
    QEN::StrongPtr<RFImage> derivedFormat = RFImage::Of(derived);
    return derivedFormat ? derivedFormat->RasterImage : nullptr;
}

Root::Rect UnscaleRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return Root::Rect(Unscale(x), Unscale(y), Unscale(width), Unscale(height));
}

// ---- List box ----

void ListboxEventHandler::on_select(Toolkit::gui_event& record, void* userData)
{
    RaiseChanged(record, userData);
    // The Changed handler may have destroyed the control, so it is looked up again before Selected
    // is raised. Changed always comes first.
    if (ControlOf(userData))
        RaiseSelected(record, userData);
}

void ListboxEventHandler::RaiseChanged(Toolkit::gui_event& record, void* userData)
{
    RaiseControlEvent(record, userData, "GUI.Listbox.Changed", &ChangedHolder<Listbox>);
}

void ListboxEventHandler::RaiseSelected(Toolkit::gui_event& record, void* userData)
{
    RaiseControlEvent(record, userData, "GUI.Listbox.Selected", &SelectedHolder<Listbox>);
}

// ---- Graphic list box ----

void GraphicListboxEventHandler::OnResized(Toolkit::gui_event&, void* userData)
{
    QEN::StrongPtr<Control> control = ControlOf(userData);
    if (auto* list = dynamic_cast<GraphicListbox*>(control.Ptr()))
        list->PrepareBackgroundImage();
}

void GraphicListboxEventHandler::RaiseSelected(Toolkit::gui_event& record, void* userData)
{
    QEN::StrongPtr<Control> control = ControlOf(userData);
    auto* list = dynamic_cast<GraphicListbox*>(control.Ptr());
    if (!list)
        return;
    QEN::StrongPtr<Root::Instance> owner = list->OwnerInstance.lock();
    QEN::LogTrace(
        "Selected: " + (owner ? owner->Name : String("???")) + "." + list->Name + " {" + list->SelectionText() + "}");
    // Lets go of the strong handle, so that this method does not keep alive a control its handler
    // destroys. The list pointer must not be used from here on.
    control = nullptr;
    RaiseControlEvent(record, userData, "GUI.GraphicListbox.Selected", &SelectedHolder<GraphicListbox>);
}

void GraphicListboxEventHandler::RaiseDrawItem(Toolkit::gui_event& base, void* userData)
{
    auto& record = static_cast<Toolkit::gui_graphic_item_event&>(base);
    QEN::StrongPtr<Control> control = ControlOf(userData);
    auto* list = dynamic_cast<GraphicListbox*>(control.Ptr());
    if (!list || !record.item || !record.painter)
        return;
    QEN::StrongPtr<Root::APINode> node = FindEventNode("GUI.GraphicListbox.DrawItem");
    // Asked before any preparation: when no handler would run, the row gets no highlight either.
    if (!HandlerRuns(record, node, *list, list->evt_DrawItem))
        return;
    // A missing index handle counts as -1 and is turned away by the range check, like a row beyond
    // the items.
    const int32_t index = record.item->index_handle ? *record.item->index_handle : -1;
    if (index < 0 || size_t(index) >= list->Items.size())
        return;
    const Toolkit::gui_rect& rect = record.item->area;
    const Root::Rect area = UnscaleRect(rect.x, rect.y, rect.width, rect.height);
    // The override applies to selected rows only and is relative to the row's corner: a row at
    // (10, 40) with the override (2, 3, 50, 12) is highlighted at (12, 43, 50, 12). Width and
    // height both 0 mean no override. It reads list, so after the handler it may be called only
    // once the control is known to be alive.
    auto highlightOf = [list, &area](bool selected) {
        const Root::Rect& over = list->OverrideSelectionArea;
        if (!selected || (over.Width == 0 && over.Height == 0))
            return area;
        return Root::Rect(over.X + area.X, over.Y + area.Y, over.Width, over.Height);
    };
    // The context is held for the whole request, so that the painter is let go of whatever the handler does.
    QEN::StrongPtr<RenderContext> context = list->Get_RenderContext();
    if (!context)
        return;
    // Lasts to the end of the method, so the highlight drawn after the handler still has its
    // painter.
    PainterBinding binding(context, *record.painter);
    // With blending or a background image the highlight goes over the finished row; otherwise it
    // is drawn now and lies beneath what the handler draws.
    const bool putOff = list->BlendSelection || list->BackgroundImage.lock();
    if (!putOff) {
        const bool selected = list->Items[size_t(index)].Get_Selected();
        list->DrawItemHighlight(false, highlightOf(selected), selected, list->Items[size_t(index)].Get_Hovered());
    }
    // Weak, so it can tell after the handler whether the control survived.
    QEN::WeakPtr<Control> self = list->GetThis();
    const String key = record.item->key;
    EventValues values;
    // The parameter self hides the weak handle of the same name outside. A native function gets a
    // pointer to the item itself and can change it, whereas a script gets a copy.
    values.callNative
        = [&](void* function, const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<Control>& self) {
              using DrawItemFunction
                  = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>, QEN::StrongPtr<RenderContext>,
                      const Root::Rect*, int32_t, String, QEN::StrongPtr<QEN::Abstract>, GraphicListboxItem*);
              // The row is checked again, as the items may have changed since the event began.
              auto* owned = dynamic_cast<GraphicListbox*>(self.Ptr());
              if (!owned || size_t(index) >= owned->Items.size())
                  return;
              GraphicListboxItem& item = owned->ItemAt(index);
              reinterpret_cast<DrawItemFunction>(function)(owner, self, context, &area, index, key, item.Data, &item);
          };
    values.fillLocals = [&](QEN::ScriptContext& scriptContext) {
        QEN::StrongPtr<Control> current = self.lock();
        auto* owned = dynamic_cast<GraphicListbox*>(current.Ptr());
        if (!owned)
            return;
        GraphicListboxItem item = owned->ItemAt(index);
        scriptContext.Local("RenderContext") = Root::Variant(QEN::StrongPtr<QEN::Abstract>(context));
        scriptContext.Local("Area") = RectVariant(area);
        scriptContext.Local("Index") = Root::Variant(index);
        scriptContext.Local("Key") = Root::Variant(key);
        scriptContext.Local("Data") = Root::Variant(item.Data);
        scriptContext.Local("Item") = TypedCopy("GUI.GraphicListboxItem", &item);
    };
    control = nullptr;
    RaiseControlEvent(record, userData, "GUI.GraphicListbox.DrawItem", &DrawItemHolder<GraphicListbox>, values);
    QEN::StrongPtr<Control> after = self.lock();
    auto* still = dynamic_cast<GraphicListbox*>(after.Ptr());
    // The control object can outlive its widget, and the handler may have removed rows, so both
    // are tested. Selection and hover are read anew because the handler may have changed them too.
    if (putOff && still && still->Handle && size_t(index) < still->Items.size()) {
        const bool selected = still->Items[size_t(index)].Get_Selected();
        still->DrawItemHighlight(true, highlightOf(selected), selected, still->Items[size_t(index)].Get_Hovered());
    }
}

// ---- Dataless list box ----

void DatalessListboxEventHandler::RaiseSelected(Toolkit::gui_event& record, void* userData)
{
    RaiseControlEvent(record, userData, "GUI.DatalessListbox.Selected", &SelectedHolder<DatalessListbox>);
}

// Serves two requests: with record.measure set the handler supplies the row's rectangle, otherwise
// it draws the row and a painter is required.
void DatalessListboxEventHandler::RaiseItemEvent(Toolkit::gui_event& base, void* userData)
{
    auto& record = static_cast<Toolkit::gui_row_event&>(base);
    QEN::StrongPtr<Control> control = ControlOf(userData);
    auto* list = dynamic_cast<DatalessListbox*>(control.Ptr());
    if (!list)
        return;
    const int32_t index = record.row;
    // Not const, because a measuring handler writes its answer into it.
    Root::Rect area = UnscaleRect(record.rect.x, record.rect.y, record.rect.width, record.rect.height);
    if (record.measure) {
        EventValues values;
        values.callNative
            = [&](void* function, const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<Control>& self) {
                  using MeasureFunction
                      = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>, Root::Rect*, int32_t);
                  // The area goes by pointer, so a native function changes the local rectangle
                  // directly.
                  reinterpret_cast<MeasureFunction>(function)(owner, self, &area, index);
              };
        values.fillLocals = [&](QEN::ScriptContext& scriptContext) {
            scriptContext.Local("Area") = RectVariant(area);
            scriptContext.Local("Index") = Root::Variant(index);
        };
        // The script changes the record of its variable in place: that record is the measured area.
        values.readLocals = [&](QEN::ScriptContext& scriptContext) {
            // When the variable is missing or holds no record, the area stays as it was.
            const Root::Variant* local = scriptContext.FindLocal("Area");
            if (const auto* measured = local ? static_cast<const Root::Rect*>(local->GetCPointer()) : nullptr)
                area = *measured;
        };
        control = nullptr;
        RaiseControlEvent(record, userData, "GUI.DatalessListbox.MeasureItem", &MeasureItemHolder, values);
        // The area returns to device pixels, the reverse of the conversion at the start. Without a
        // handler the incoming rectangle goes back, apart from rounding; a record marked as
        // handled keeps its own.
        if (!record.is_handled()) {
            record.rect = Toolkit::gui_rect(
                ScaleToDevice(area.X), ScaleToDevice(area.Y), ScaleToDevice(area.Width), ScaleToDevice(area.Height));
        }
        return;
    }
    if (!record.painter)
        return;
    QEN::StrongPtr<Root::APINode> node = FindEventNode("GUI.DatalessListbox.DrawItem");
    if (!HandlerRuns(record, node, *list, list->evt_DrawItem))
        return;
    QEN::StrongPtr<RenderContext> context = list->Get_RenderContext();
    if (!context)
        return;
    PainterBinding binding(context, *record.painter);
    // This list keeps no items to ask, so the row's state comes from comparing its index with the
    // selected and the hovered row.
    if (!list->BlendSelection)
        list->DrawItemHighlight(false, area, list->Get_SelectedIndex() == index, list->HoveredRow() == index);
    QEN::WeakPtr<Control> self = list->GetThis();
    EventValues values;
    values.callNative
        = [&](void* function, const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<Control>& self) {
              using DrawFunction = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>,
                  QEN::StrongPtr<RenderContext>, const Root::Rect*, int32_t);
              reinterpret_cast<DrawFunction>(function)(owner, self, context, &area, index);
          };
    values.fillLocals = [&](QEN::ScriptContext& scriptContext) {
        scriptContext.Local("RenderContext") = Root::Variant(QEN::StrongPtr<QEN::Abstract>(context));
        scriptContext.Local("Area") = RectVariant(area);
        scriptContext.Local("Index") = Root::Variant(index);
    };
    control = nullptr;
    RaiseControlEvent(record, userData, "GUI.DatalessListbox.DrawItem", &DrawItemHolder<DatalessListbox>, values);
    QEN::StrongPtr<Control> after = self.lock();
    auto* still = dynamic_cast<DatalessListbox*>(after.Ptr());
    // The handler may have destroyed the widget, changed the selection or switched BlendSelection,
    // so all of them are read from the control as it is now.
    if (still && still->Handle && still->BlendSelection)
        still->DrawItemHighlight(true, area, still->Get_SelectedIndex() == index, still->HoveredRow() == index);
}

// ---- Notebook ----

void NotebookEventHandler::RaiseChanged(Toolkit::gui_event& record, void* userData)
{
    const RaiseResult result = RaiseControlEvent(record, userData, "GUI.Notebook.Changed", &ChangedHolder<Notebook>);
    // With any other result the Last values stay as they were.
    if (result != RaiseResult::Ran && result != RaiseResult::NoHandler)
        return;
    QEN::StrongPtr<Control> control = ControlOf(userData);
    auto* notebook = dynamic_cast<Notebook*>(control.Ptr());
    if (!notebook)
        return;
    const int32_t index = notebook->Get_SelectedTabIndex();
    // Updated after the event, so during the handler the Last values still describe the tab that
    // was left.
    notebook->LastSelectedTabIndex = index;
    // No selected tab, or an index beyond the tabs, gives an empty text and null data.
    const bool inTabs = index >= 0 && size_t(index) < notebook->Tabs.size();
    notebook->LastSelectedTabText = inTabs ? notebook->Tabs[size_t(index)].Text : String();
    notebook->LastSelectedTabData = inTabs ? notebook->Tabs[size_t(index)].Data : nullptr;
}

void NotebookEventHandler::RaiseRemoved(Toolkit::gui_index_event& record, void* userData)
{
    QEN::StrongPtr<Control> control = ControlOf(userData);
    auto* notebook = dynamic_cast<Notebook*>(control.Ptr());
    if (!notebook)
        return;
    const int32_t index = record.index;
    // Read before the tab is destroyed, since removing it can change which tab is selected.
    const int32_t active = notebook->Get_SelectedTabIndex();
    const NotebookTab& tab = notebook->Tabs.at(index);
    // Data and text are copied because Func_DestroyTab ends the tab; the reference must not be
    // used after it.
    const QEN::StrongPtr<QEN::Abstract> data = tab.Data;
    const String text = tab.Text;
    // The tab is already gone when the handler runs, so the index it receives is the former
    // position and may now belong to the next tab.
    notebook->Func_DestroyTab(index);
    const bool wasActive = index == active;
    EventValues values;
    values.callNative
        = [&](void* function, const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<Control>& self) {
              using RemovedFunction = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>, int32_t, String,
                  QEN::StrongPtr<QEN::Abstract>, bool);
              // The argument order is fixed by the cast, not checked by the compiler, and must
              // match the native function's parameters.
              reinterpret_cast<RemovedFunction>(function)(owner, self, index, text, data, wasActive);
          };
    values.fillLocals = [&](QEN::ScriptContext& scriptContext) {
        scriptContext.Local("Index") = Root::Variant(index);
        scriptContext.Local("Text") = Root::Variant(text);
        scriptContext.Local("Data") = Root::Variant(data);
        scriptContext.Local("Active") = Root::Variant(wasActive);
    };
    control = nullptr;
    RaiseControlEvent(record, userData, "GUI.Notebook.Removed", &RemovedHolder, values);
}

// This and the functions below return the same object at each call. One object serves many
// controls, so what belongs to a single control has to arrive through the user data.
Toolkit::gui_event_handler& ListboxEventHandlerInstance()
{
    return g_listboxHandler;
}

Toolkit::gui_event_handler& GraphicListboxEventHandlerInstance()
{
    return g_graphicListboxHandler;
}

Toolkit::gui_event_handler& DatalessListboxEventHandlerInstance()
{
    return g_datalessListboxHandler;
}

Toolkit::gui_event_handler& NotebookEventHandlerInstance()
{
    return g_notebookHandler;
}

} // namespace GUI
