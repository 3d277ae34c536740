// The native look of the part painter: button faces, check boxes and radio circles through the GTK
// theme (gtk_render_*), frames, tabs and fills in the system colours.
#include "Toolkit/Color.h"
#include "Toolkit/Gtk/GtkControls.h"
#include "Toolkit/PartPainter.h"
#include "Toolkit/SystemColor.h"

#include <gtk/gtk.h>

namespace Toolkit {

namespace {

// A style context for a widget of the type, named as the theme's CSS names it, with an optional sub-node.
GtkStyleContext* PartContext(GType type, const char* name, const char* node, GtkStateFlags state)
{
    // The path runs from the outermost element inwards: window, widget, then the sub-node if there
    // is one. Index -1 means the last element, so each name must be set right after its own
    // append.
    GtkWidgetPath* path = gtk_widget_path_new();
    gtk_widget_path_append_type(path, GTK_TYPE_WINDOW);
    gtk_widget_path_iter_set_object_name(path, -1, "window");
    gtk_widget_path_append_type(path, type);
    gtk_widget_path_iter_set_object_name(path, -1, name);
    if (node) {
        // A sub-node has no widget type of its own, so the theme can match it only by its CSS
        // name.
        gtk_widget_path_append_type(path, G_TYPE_NONE);
        gtk_widget_path_iter_set_object_name(path, -1, node);
    }
    GtkStyleContext* context = gtk_style_context_new();
    // The context keeps its own reference to the path, so the local one is dropped below. The
    // caller owns the returned context and must unref it.
    gtk_style_context_set_path(context, path);
    gtk_style_context_set_state(context, state);
    gtk_widget_path_unref(path);
    return context;
}

// Toolkit part states: 0 normal, 1 disabled, 2 hot, 3 pressed; false for any other.
bool StateFlags(int32_t state, GtkStateFlags& flags)
{
    // The flags are written only for a known state, so a caller's starting value survives a false
    // result.
    switch (state) {
    case gui_part_normal:
        flags = GTK_STATE_FLAG_NORMAL;
        return true;
    case gui_part_disabled:
        flags = GTK_STATE_FLAG_INSENSITIVE;
        return true;
    case gui_part_hot:
        flags = GTK_STATE_FLAG_PRELIGHT;
        return true;
    case gui_part_pressed:
        flags = GTK_STATE_FLAG_ACTIVE;
        return true;
    default:
        return false;
    }
}

// Works in two ways: button faces, check boxes and radio circles go through GTK on the painter's
// Cairo context, while tabs, frames and fills call the painter itself. The second way uses the
// painter without a null test, so attach must come before those calls.
class gui_gtk_part_renderer : public gui_part_renderer {
public:
    // Keeps the painter without owning it; the event and the widget are not used.
    void attach(gui_part_painter* painter, gui_paint_event*, gui_widget*) override { m_painter = painter; }

    void draw_button_face(const gui_rect& rect, int32_t state) override
    {
        GtkStateFlags flags = GTK_STATE_FLAG_NORMAL;
        // The default button is handled before StateFlags, which would turn it down. It keeps the
        // normal flags and gets its look from the style class "default".
        bool isDefault = state == gui_part_default;
        if (!isDefault && !StateFlags(state, flags))
            return;
        GtkStyleContext* context = PartContext(GTK_TYPE_BUTTON, "button", nullptr, flags);
        if (isDefault)
            gtk_style_context_add_class(context, "default");
        render_box(context, rect);
        g_object_unref(context);
    }

    void draw_check_box(const gui_rect& rect, int32_t state, int32_t check) override
    {
        GtkStateFlags flags = GTK_STATE_FLAG_NORMAL;
        // Bad values leave before a context is created, so there is nothing to release on this
        // path.
        if (check < 0 || check > 2 || !StateFlags(state, flags))
            return;
        // The mark is added to the state instead of replacing it: a pressed box with check 2
        // carries both the active and the inconsistent flag.
        if (check == 1)
            flags = GtkStateFlags(flags | GTK_STATE_FLAG_CHECKED);
        else if (check == 2)
            flags = GtkStateFlags(flags | GTK_STATE_FLAG_INCONSISTENT);
        GtkStyleContext* context = PartContext(GTK_TYPE_CHECK_BUTTON, "checkbutton", "check", flags);
        if (cairo_t* cr = context_of())
            gtk_render_check(context, cr, rect.x, rect.y, rect.width, rect.height);
        g_object_unref(context);
    }

    void draw_radio(const gui_rect& rect, int32_t state, int32_t checked) override
    {
        GtkStateFlags flags = GTK_STATE_FLAG_NORMAL;
        // Unlike a check box, a radio circle has no mixed state, so 2 is turned down here.
        if (checked < 0 || checked > 1 || !StateFlags(state, flags))
            return;
        if (checked)
            flags = GtkStateFlags(flags | GTK_STATE_FLAG_CHECKED);
        GtkStyleContext* context = PartContext(GTK_TYPE_RADIO_BUTTON, "radiobutton", "radio", flags);
        // GTK's name for the radio circle is "option".
        if (cairo_t* cr = context_of())
            gtk_render_option(context, cr, rect.x, rect.y, rect.width, rect.height);
        g_object_unref(context);
    }

    void fill_background(const gui_rect& rect) override { fill(rect, gui_system_button_face); }

    // The side is the edge that touches the page; a tab behind the front one is 2 pixels shorter on the
    // opposite edge.
    void draw_tab(const gui_rect& rect, int32_t state, int32_t side) override
    {
        gui_rect w = rect;
        bool front = state == gui_part_pressed;
        if (!front) {
            // Sides are numbered like the edges below: 0 right, 1 bottom, 2 left, 3 top. With side
            // 0, x 10 and width 50 become 12 and 48, so the right edge still ends at 60, against
            // the page.
            switch (side) {
            case 0:
                w.x += 2;
                w.width -= 2;
                break;
            case 1:
                w.y += 2;
                w.height -= 2;
                break;
            case 2:
                w.width -= 2;
                break;
            case 3:
                w.height -= 2;
                break;
            default:
                break;
            }
        }
        // The fill must come first, or it would cover the edge lines.
        fill_background(w);
        gui_color h = gui_color::from_system(gui_system_button_highlight);
        gui_color s = gui_color::from_system(gui_system_button_shadow);
        gui_point tl { w.x, w.y };
        // Corners are the last pixels inside the rectangle: x 10 and width 50 give a right column
        // of 59.
        gui_point tr { w.x + w.width - 1, w.y };
        gui_point bl { w.x, w.y + w.height - 1 };
        gui_point br { w.x + w.width - 1, w.y + w.height - 1 };
        // Colours of the edges TR-BR, BL-BR, TL-BL, TL-TR per side for a tab behind the front one.
        static const bool light[4][4] = {
            { true, false, true, true },
            { false, true, true, true },
            { false, false, false, true },
            { false, false, true, false },
        };
        // The front tab is lit from the top left, with shadow on the right and bottom. This row
        // also serves a tab behind it whose side is out of range.
        const bool frontLight[4] = { false, false, true, true };
        // Both arrays follow the edge order of the colour table, and the skip in the loop relies
        // on edge and side having the same numbers. Reordering one means reordering all.
        const gui_point from[4] = { tr, bl, tl, tl };
        const gui_point to[4] = { br, br, bl, tr };
        for (int edge = 0; edge < 4; ++edge) {
            bool isLight = front ? frontLight[edge] : (side >= 0 && side < 4 ? light[side][edge] : frontLight[edge]);
            // The front tab has no edge where it joins the page.
            if (front && edge == side)
                continue;
            gui_color color = isLight ? h : s;
            m_painter->draw_line(from[edge], to[edge], { color, color, false, 1 });
        }
    }

    void draw_focus() override { }

    void draw_frame(const gui_rect& rect) override
    {
        gui_color h = gui_color::from_system(gui_system_button_highlight);
        gui_color s = gui_color::from_system(gui_system_button_shadow);
        m_painter->draw_edges(rect, h, h, s, s);
    }

    void fill_selection(const gui_rect& rect) override { fill(rect, gui_system_highlight); }

    // The checked box's size, whatever box is painted.
    gui_size get_check_size() override
    {
        // Needs no painter, so the size can be asked for before attach.
        GtkStyleContext* context = PartContext(GTK_TYPE_CHECK_BUTTON, "checkbutton", "check", GTK_STATE_FLAG_CHECKED);
        gint width = 0;
        gint height = 0;
        gtk_style_context_get(context, GTK_STATE_FLAG_CHECKED, "min-width", &width, "min-height", &height, nullptr);
        g_object_unref(context);
        // If either length is missing, both are replaced by the menu icon size, so the box does
        // not end up with one theme length and one fallback length.
        if (width <= 0 || height <= 0) {
            gint size = 16;
            gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &size, nullptr);
            width = height = size;
        }
        return { width, height };
    }

private:
    // Null while no painter is attached or when the painter has no context; the GTK drawing
    // methods then paint nothing.
    cairo_t* context_of() const { return m_painter ? static_cast<cairo_t*>(m_painter->get_context()) : nullptr; }

    void render_box(GtkStyleContext* context, const gui_rect& rect)
    {
        if (cairo_t* cr = context_of()) {
            // The frame is painted second so that it lies over the background.
            gtk_render_background(context, cr, rect.x, rect.y, rect.width, rect.height);
            gtk_render_frame(context, cr, rect.x, rect.y, rect.width, rect.height);
        }
    }

    void fill(const gui_rect& rect, int32_t systemColor)
    {
        gui_color color = gui_color::from_system(systemColor);
        m_painter->draw_rectangle(rect, { color, color, true, 1 });
    }

    gui_part_painter* m_painter = nullptr;
};

} // namespace

std::unique_ptr<gui_part_renderer> gui_gtk_make_part_renderer()
{
    return std::make_unique<gui_gtk_part_renderer>();
}

} // namespace Toolkit
