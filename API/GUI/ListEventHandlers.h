// The handlers of the list controls and the notebook: one static object per class, each connected by the class's
// Func_Create with the control's weak self as user data. They keep no state. Also what those classes share: the
// raising of events with values, the row highlight and image rasters.
#pragma once

#include "API/GUI/RFImage.h"
#include "API/GUI/ValueEventHandlers.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Rect.h"
#include "API/Root/variant/Variant.h"

#include <functional>
#include <vector>

namespace Root {
class Image;
class ImageParameters;
} // namespace Root

namespace QEN {
class ScriptContext;
} // namespace QEN

namespace GUI {

class Control;
class RenderContext;

// The selected and hovered highlight of an owner-drawn row: blended over the handler's drawing, or opaque on the
// control's background before it.
void DrawRowHighlight(RenderContext& context, bool blend, const Root::Rect& area, bool selected, bool hovered,
    const Root::Color& background, const Root::Color& selectedBorder, const Root::Color& selectedFill,
    const Root::Color& hoverBorder, const Root::Color& hoverFill);

// The raster of an image's GUI format, a placeholder resolved first; with parameters, of the image they derive.
RFImage::Raster ImageRaster(QEN::WeakPtr<Root::Image>& handle, const Root::ImageParameters* manipulate = nullptr);

// A rectangle of device pixels in logical units.
Root::Rect UnscaleRect(int32_t x, int32_t y, int32_t width, int32_t height);

class ListboxEventHandler : public Toolkit::gui_event_handler {
public:
    static void RaiseChanged(Toolkit::gui_event& record, void* userData);
    static void RaiseSelected(Toolkit::gui_event& record, void* userData);
    void on_select(Toolkit::gui_event& e, void* u) override;
    void on_check_select(Toolkit::gui_event& e, void* u) override { RaiseSelected(e, u); }
    void on_change(Toolkit::gui_event& e, void* u) override { RaiseChanged(e, u); }
};

class GraphicListboxEventHandler : public Toolkit::gui_event_handler {
public:
    static void OnResized(Toolkit::gui_event& record, void* userData);
    static void RaiseDrawItem(Toolkit::gui_event& record, void* userData);
    static void RaiseSelected(Toolkit::gui_event& record, void* userData);
    void on_size(Toolkit::gui_size_event& e, void* u) override { OnResized(e, u); }
    void on_item_draw(Toolkit::gui_event& e, void* u) override { RaiseDrawItem(e, u); }
    void on_select(Toolkit::gui_event& e, void* u) override { RaiseSelected(e, u); }
};

class DatalessListboxEventHandler : public Toolkit::gui_event_handler {
public:
    static void RaiseItemEvent(Toolkit::gui_event& record, void* userData);
    static void RaiseSelected(Toolkit::gui_event& record, void* userData);
    void on_item_draw(Toolkit::gui_event& e, void* u) override { RaiseItemEvent(e, u); }
    void on_select(Toolkit::gui_event& e, void* u) override { RaiseSelected(e, u); }
};

class NotebookEventHandler : public Toolkit::gui_event_handler {
public:
    static void RaiseRemoved(Toolkit::gui_index_event& record, void* userData);
    static void RaiseChanged(Toolkit::gui_event& record, void* userData);
    void on_tab_close(Toolkit::gui_index_event& e, void* u) override { RaiseRemoved(e, u); }
    void on_select(Toolkit::gui_event& e, void* u) override { RaiseChanged(e, u); }
};

Toolkit::gui_event_handler& ListboxEventHandlerInstance();
Toolkit::gui_event_handler& GraphicListboxEventHandlerInstance();
Toolkit::gui_event_handler& DatalessListboxEventHandlerInstance();
Toolkit::gui_event_handler& NotebookEventHandlerInstance();

} // namespace GUI
