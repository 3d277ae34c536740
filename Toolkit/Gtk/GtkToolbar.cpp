// Toolbars as GTK toolbars; a tool becomes a tool item of its toolbar when added. Toggle and radio
// tools are toggle tool buttons: a run of neighbouring radio tools is kept exclusive here, since a GTK
// radio group cannot have none pressed.
#include "Toolkit/App.h"
#include "Toolkit/Font.h"
#include "Toolkit/Gtk/GtkControls.h"
#include "Toolkit/Gtk/GtkSurface.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Tool.h"
#include "Toolkit/Toolbar.h"

#include <map>

// Backs the toolkit's tools and toolbars with GTK widgets. A tool at first only stores its label,
// tooltip and icon; add_tool on the toolbar has it build its tool item, and from then on the
// setters write to that item as well. A user's click runs from the item's "clicked" signal through
// Clicked to click_tool of the front toolbar. GTK emits the same signal when a program changes a
// pressed state, so those changes are made with m_quiet set. Colour and font belong to the toolbar
// and are put on the labels again whenever these may have been rebuilt.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace Toolkit {

namespace {

const char* const g_ownerDrawnTool = "An Owner Drawn tool cannot be placed on a native toolbar.";

class gui_native_toolbar;

class gui_native_tool : public gui_tool_impl {
public:
    // Takes the item off its toolbar, so that no button stays behind with signal data pointing at
    // a deleted tool.
    ~gui_native_tool() override { drop_item(); }

    bool needs_subclassing() const override { return true; }
    // Builds no widget yet, since the item is made by add_tool; the null result says that a tool
    // has no window of its own.
    gui_native_window* create(gui_tool* front, int32_t kind, const std::string& label, gui_image* icon) override
    {
        m_front = front;
        m_kind = kind;
        if (kind != GUI_TOOL_SEPARATOR) {
            m_label = label;
            m_icon = icon;
        }
        return nullptr;
    }
    void set_label(const std::string& text) override
    {
        if (refuse())
            return;
        m_label = text;
        show_label();
    }
    void set_tooltip(const std::string& text) override
    {
        if (refuse())
            return;
        m_tooltip = text;
        if (m_item)
            gtk_widget_set_tooltip_text(GTK_WIDGET(m_item), text.empty() ? nullptr : text.c_str());
    }
    gui_size measure() override { return { 0, 0 }; }
    std::string get_label() const override { return refuse() ? std::string() : m_label; }
    std::string get_tooltip() const override { return refuse() ? std::string() : m_tooltip; }
    int32_t get_tool_kind() const override { return m_kind; }
    void set_icon(gui_image* icon) override;
    gui_image* get_icon() const override { return refuse() ? nullptr : m_icon; }
    bool is_checked() const override
    {
        return m_item && GTK_IS_TOGGLE_TOOL_BUTTON(m_item)
            && gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(m_item));
    }
    // Before the tool is on a toolbar this does nothing, and the wish is not remembered.
    void set_checked(bool checked) override
    {
        if (!m_item || !GTK_IS_TOGGLE_TOOL_BUTTON(m_item))
            return;
        // GTK emits "clicked" when the state really changes; without the flag Clicked would pass a
        // program's change on as a user's click.
        m_quiet = true;
        gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(m_item), checked);
        m_quiet = false;
        // Only pressing releases the others. Unchecking a radio tool leaves its run with none
        // pressed.
        if (checked && m_kind == GUI_TOOL_RADIOBUTTON)
            release_neighbours();
    }
    void set_enabled(bool enabled) override
    {
        if (m_item)
            gtk_widget_set_sensitive(GTK_WIDGET(m_item), enabled);
    }
    bool is_enabled() const override { return m_item && gtk_widget_get_sensitive(GTK_WIDGET(m_item)); }

    // Builds the tool's item for the toolbar, enabled and not pressed: the state lives in the item only.
    GtkToolItem* make_item(gui_native_toolbar* toolbar);
    // Gives up both references: the container's by removing the item, then the one make_item took.
    // With m_item null a second call returns at once, and add_tool may build a new item later.
    void drop_item()
    {
        if (!m_item)
            return;
        if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(m_item)))
            gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(m_item));
        g_object_unref(m_item);
        m_item = nullptr;
        m_toolbar = nullptr;
    }
    GtkToolItem* item() const { return m_item; }
    // The toolbar's own text colour and font on the item's labels; GTK's buttons do not take them from the bar.
    void restyle();

private:
    // The front reports a separator's label, tooltip and icon before they get here; a separator keeps none.
    bool refuse() const { return m_kind == GUI_TOOL_SEPARATOR; }
    void show_label()
    {
        if (!m_item || !GTK_IS_TOOL_BUTTON(m_item))
            return;
        gtk_tool_button_set_label(GTK_TOOL_BUTTON(m_item), m_label.empty() ? nullptr : m_label.c_str());
        // In the toolbar's style GTK shows a label beside the icon only for items marked
        // important.
        gtk_tool_item_set_is_important(m_item, !m_label.empty());
        // Comes last because GTK may rebuild the button's label when its text or importance
        // changes, which loses the colour and font.
        restyle();
    }
    void release_neighbours();
    static void Clicked(GtkToolButton* button, gpointer self);

    gui_tool* m_front = nullptr;
    // Set by make_item and cleared by drop_item, so it is null while the tool is on no toolbar.
    gui_native_toolbar* m_toolbar = nullptr;
    GtkToolItem* m_item = nullptr;
    int32_t m_kind = GUI_TOOL_BUTTON;
    std::string m_label;
    std::string m_tooltip;
    gui_image* m_icon = nullptr;
    bool m_quiet = false;
};

// Gives null for a null tool and for a tool with another kind of implementation, so callers need
// one check only.
gui_native_tool* NativeTool(gui_tool* tool)
{
    return tool ? dynamic_cast<gui_native_tool*>(tool->get_impl()) : nullptr;
}

class gui_native_toolbar : public gui_toolbar_impl {
public:
    ~gui_native_toolbar() override = default;

    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_toolbar* front) override
    {
        m_front = front;
        m_toolbar = gtk_toolbar_new();
        gtk_toolbar_set_style(GTK_TOOLBAR(m_toolbar), GTK_TOOLBAR_BOTH_HORIZ);
        // Without the overflow arrow the bar asks for room for its whole row of items.
        gtk_toolbar_set_show_arrow(GTK_TOOLBAR(m_toolbar), FALSE);
        // One widget serves as outer and event widget. With no fixed container, set_parent of
        // other windows will not place them in here.
        return new gui_gtk_window(m_toolbar, m_toolbar, nullptr);
    }
    gui_size measure() override
    {
        GtkRequisition natural;
        gtk_widget_get_preferred_size(m_toolbar, nullptr, &natural);
        return { natural.width, natural.height };
    }
    void add_tool(gui_tool* tool, gui_tool*) override
    {
        gui_native_tool* native = NativeTool(tool);
        if (!native || !tool->get_impl()->needs_subclassing()) {
            gui_app::report_error(g_ownerDrawnTool);
            return;
        }
        // A tool that already has an item stays where it is, even if that is on another toolbar.
        if (native->item())
            return;
        tool->set_parent(m_front);
        GtkToolItem* item = native->make_item(this);
        gtk_toolbar_insert(GTK_TOOLBAR(m_toolbar), item, -1);
        gtk_widget_show_all(GTK_WIDGET(item));
        // Joining the bar makes GTK build the button's contents anew, so the styling done inside
        // make_item has to be repeated.
        native->restyle();
    }
    void apply_colors() override
    {
        for (const gui_tool_entry& entry : m_front->get_tools()) {
            if (gui_native_tool* native = NativeTool(entry.tool))
                native->restyle();
        }
    }
    void remove_tool(gui_tool* tool) override
    {
        if (gui_native_tool* native = NativeTool(tool))
            native->drop_item();
    }

    gui_toolbar* front() const { return m_front; }
    GtkWidget* toolbar() const { return m_toolbar; }

private:
    gui_toolbar* m_front = nullptr;
    GtkWidget* m_toolbar = nullptr;
};

// The pixels are copied when the button takes them: an icon image may be freed and its address reused.
GtkWidget* IconWidget(gui_native_toolbar* toolbar, gui_image* icon)
{
    GdkPixbuf* pixbuf = icon && toolbar ? gui_gtk_make_pixbuf(*icon) : nullptr;
    if (!pixbuf)
        return nullptr;
    GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
    // The image holds its own reference to the pixbuf.
    g_object_unref(pixbuf);
    return image;
}

GtkToolItem* gui_native_tool::make_item(gui_native_toolbar* toolbar)
{
    // Needed before show_label below, whose restyle does nothing without a toolbar.
    m_toolbar = toolbar;
    switch (m_kind) {
    case GUI_TOOL_SEPARATOR:
        m_item = gtk_separator_tool_item_new();
        gtk_widget_set_size_request(GTK_WIDGET(m_item), 8, -1);
        break;
    case GUI_TOOL_TOGGLEBUTTON:
    case GUI_TOOL_RADIOBUTTON:
        m_item = gtk_toggle_tool_button_new();
        break;
    case GUI_TOOL_DROPDOWN:
        m_item = gtk_menu_tool_button_new(nullptr, nullptr);
        break;
    default:
        m_item = gtk_tool_button_new(nullptr, nullptr);
        break;
    }
    // A new item is floating; this makes the reference the tool's own, and drop_item gives it
    // back.
    g_object_ref_sink(m_item);
    // Lets release_neighbours get from an item of the bar back to its tool.
    g_object_set_data(G_OBJECT(m_item), "qen-tool", this);
    // A separator item is no tool button, so the calls in this block would not fit it.
    if (m_kind != GUI_TOOL_SEPARATOR) {
        if (GtkWidget* image = IconWidget(toolbar, m_icon))
            gtk_tool_button_set_icon_widget(GTK_TOOL_BUTTON(m_item), image);
        show_label();
        if (!m_tooltip.empty())
            gtk_widget_set_tooltip_text(GTK_WIDGET(m_item), m_tooltip.c_str());
        g_signal_connect(m_item, "clicked", G_CALLBACK(Clicked), this);
    }
    return m_item;
}

// Walks down to the labels inside the item, as the overrides must sit on the label itself. A null
// colour or font takes an earlier override off.
void RestyleLabels(GtkWidget* widget, const GdkRGBA* color, const PangoFontDescription* font)
{
    if (GTK_IS_LABEL(widget)) {
        gtk_widget_override_color(widget, GTK_STATE_FLAG_NORMAL, color);
        gtk_widget_override_font(widget, font);
        return;
    }
    if (!GTK_IS_CONTAINER(widget))
        return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child; child = child->next)
        RestyleLabels(GTK_WIDGET(child->data), color, font);
    g_list_free(children);
}

void gui_native_tool::restyle()
{
    if (!m_item || !m_toolbar)
        return;
    const gui_toolbar* bar = m_toolbar->front();
    const gui_color own = bar->get_foreground_color();
    const GdkRGBA rgba { own.r / 255.0, own.g / 255.0, own.b / 255.0, 1.0 };
    // Without a foreground colour set on the bar, null is passed and the theme's colour returns.
    const bool colored = (bar->get_style_flags() & gui_style_foreground_set) != 0;
    gui_font* font = bar->get_font();
    RestyleLabels(GTK_WIDGET(m_item), colored ? &rgba : nullptr,
        font ? static_cast<const PangoFontDescription*>(font->get_native_handle()) : nullptr);
}

void gui_native_tool::set_icon(gui_image* icon)
{
    if (refuse())
        return;
    m_icon = icon;
    if (m_item && GTK_IS_TOOL_BUTTON(m_item)) {
        // A null icon, or one without a pixbuf, gives a null widget, which clears the button's old
        // icon.
        GtkWidget* image = IconWidget(m_toolbar, icon);
        gtk_tool_button_set_icon_widget(GTK_TOOL_BUTTON(m_item), image);
        // The show_all in add_tool ran before this widget existed, and new GTK 3 widgets start
        // hidden.
        if (image)
            gtk_widget_show(image);
    }
}

// The radio tools next to this one, up to the first tool of another kind on either side, are released.
void gui_native_tool::release_neighbours()
{
    // Walks left, then right. With radio, radio, button, radio and the second one checked, the
    // first is released, the walk to the right ends at the button, and the last keeps its state.
    if (!m_toolbar || !m_item)
        return;
    GtkToolbar* bar = GTK_TOOLBAR(m_toolbar->toolbar());
    int index = gtk_toolbar_get_item_index(bar, m_item);
    int count = gtk_toolbar_get_n_items(bar);
    for (int step : { -1, 1 }) {
        for (int other = index + step; other >= 0 && other < count; other += step) {
            GtkToolItem* item = gtk_toolbar_get_nth_item(bar, other);
            auto* tool = static_cast<gui_native_tool*>(g_object_get_data(G_OBJECT(item), "qen-tool"));
            if (!tool || tool->m_kind != GUI_TOOL_RADIOBUTTON)
                break;
            // The neighbour's own flag is set, since its Clicked looks at its own tool and not at
            // this one.
            tool->m_quiet = true;
            gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(item), FALSE);
            tool->m_quiet = false;
        }
    }
}

void gui_native_tool::Clicked(GtkToolButton* button, gpointer self)
{
    auto* tool = static_cast<gui_native_tool*>(self);
    if (tool->m_quiet || !tool->m_toolbar)
        return;
    // GTK has toggled the tool by now. After a first click set_checked only releases the
    // neighbours; after a second click, which switched it off, it is pressed again.
    if (tool->m_kind == GUI_TOOL_RADIOBUTTON) {
        // A radio tool stays pressed when clicked again.
        tool->set_checked(true);
    }
    gui_point position;
    GtkWidget* widget = GTK_WIDGET(button);
    if (GdkWindow* window = gtk_widget_get_window(widget)) {
        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
        gint x = 0;
        gint y = 0;
        gdk_window_get_device_position(window, gdk_seat_get_pointer(seat), &x, &y, nullptr);
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        // The item draws in a window it shares, so the pointer is made relative to the item:
        // pointer 130 and item start 100 give 30.
        position = { x - allocation.x, y - allocation.y };
    }
    // Comes last: nothing here uses the tool after the click handlers have run.
    tool->m_toolbar->front()->click_tool(tool->m_front, position);
}

} // namespace

std::unique_ptr<gui_tool_impl> gui_gtk_make_tool()
{
    return std::make_unique<gui_native_tool>();
}

std::unique_ptr<gui_toolbar_impl> gui_gtk_make_toolbar()
{
    return std::make_unique<gui_native_toolbar>();
}

} // namespace Toolkit

G_GNUC_END_IGNORE_DEPRECATIONS
