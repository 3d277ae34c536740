// Radio buttons, separators, pictures, scroll bars and sliders as GTK widgets.
#include "Base/NumberCast.h"
#include "Toolkit/Container.h"
#include "Toolkit/EventHandler.h"
#include "Toolkit/Gtk/GtkControls.h"
#include "Toolkit/Gtk/GtkSurface.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Image.h"
#include "Toolkit/Radiobutton.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Slider.h"

#include <cmath>

namespace Toolkit {

namespace {

void RaiseChange(gui_widget* front)
{
    if (!front)
        return;
    gui_event record(front);
    gui_object::raise_event(record, gui_slot::on_change);
}

// ---- Radio button ---------------------------------------------------------------------------------------------------

// A GTK radio group always has one active member, while a toolkit group may have none: every button
// brings a hidden stand-in into its group that is active while the button is unchecked by the program.
class gui_native_radiobutton : public gui_radiobutton_impl {
public:
    ~gui_native_radiobutton() override
    {
        if (m_standIn) {
            gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_standIn), nullptr);
            g_object_unref(m_standIn);
        }
    }

    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_checkable* front, const std::string& text) override
    {
        m_front = front;
        m_button = gtk_radio_button_new(nullptr);
        m_standIn = gtk_radio_button_new(nullptr);
        g_object_ref_sink(m_standIn);
        gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_standIn), GTK_RADIO_BUTTON(m_button));
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_standIn), TRUE);
        set_text(text);
        return new gui_gtk_window(m_button, m_button, nullptr);
    }
    void set_text(const std::string& text) override { gtk_button_set_label(GTK_BUTTON(m_button), text.c_str()); }
    void set_checked(bool checked) override
    {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(checked ? m_button : m_standIn), TRUE);
    }
    bool is_checked() const override { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_button)); }
    gui_size measure() override { return gui_gtk_preferred_size(m_button); }
    std::string get_text() const override
    {
        const char* text = gtk_button_get_label(GTK_BUTTON(m_button));
        return text ? text : "";
    }

    // Joins the group of the first other radio button of the new parent, or starts a group of its own.
    void regroup() override
    {
        GtkRadioButton* other = nullptr;
        if (gui_container* parent = m_front ? m_front->get_parent_container() : nullptr) {
            for (gui_widget* child : parent->get_children()) {
                if (child == m_front || child->get_kind() != gui_kind_radiobutton || !child->get_native_widget())
                    continue;
                GtkWidget* widget = static_cast<gui_gtk_window*>(child->get_native_widget())->outer();
                if (GTK_IS_RADIO_BUTTON(widget)) {
                    other = GTK_RADIO_BUTTON(widget);
                    break;
                }
            }
        }
        bool checked = is_checked();
        gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_button), nullptr);
        gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_standIn), GTK_RADIO_BUTTON(m_button));
        if (other) {
            gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_button), other);
            gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_standIn), other);
        }
        // Joining may have moved the active mark; this button keeps its own state, the group's checked one
        // stays checked unless this one is.
        if (checked)
            set_checked(true);
        else if (!other)
            set_checked(false);
    }

private:
    gui_checkable* m_front = nullptr;
    GtkWidget* m_button = nullptr;
    GtkWidget* m_standIn = nullptr;
};

// ---- Separator and picture ------------------------------------------------------------------------------------------

class gui_native_separator : public gui_separator_impl {
public:
    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_separator*, int32_t) override { return nullptr; }
    gui_size measure() override { return { 0, 0 }; }
};

// The picture is drawn at its own pixel size from the top left corner: a raster image is neither stretched nor
// shrunk, and a vector image comes already rasterized at the control's size.
class gui_native_staticimage : public gui_staticimage_impl {
public:
    ~gui_native_staticimage() override { drop_surface(); }

    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_staticimage*, gui_image*) override
    {
        GtkWidget* box = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
        m_area = gtk_drawing_area_new();
        g_signal_connect(m_area, "draw", G_CALLBACK(Draw), this);
        gtk_container_add(GTK_CONTAINER(box), m_area);
        gtk_widget_show(m_area);
        return new gui_gtk_window(box, box, nullptr);
    }
    void clear_image() override
    {
        m_image = nullptr;
        drop_surface();
        gtk_widget_queue_draw(m_area);
    }
    void set_image(gui_image* picture) override
    {
        m_image = picture;
        drop_surface();
        if (picture)
            m_surface = gui_gtk_make_surface(*picture);
        gtk_widget_queue_draw(m_area);
    }
    gui_image* get_image() const override { return m_image; }
    gui_size measure() override { return { 0, 0 }; }

private:
    void drop_surface()
    {
        if (m_surface)
            cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }

    static gboolean Draw(GtkWidget* widget, cairo_t* cr, gpointer self)
    {
        auto* impl = static_cast<gui_native_staticimage*>(self);
        if (!impl->m_surface)
            return FALSE;
        cairo_save(cr);
        // Whatever lies beyond the widget is cut off.
        cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
        cairo_clip(cr);
        cairo_set_source_surface(cr, impl->m_surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        return FALSE;
    }

    GtkWidget* m_area = nullptr;
    gui_image* m_image = nullptr;
    cairo_surface_t* m_surface = nullptr;
};

// ---- Scroll bar and slider ------------------------------------------------------------------------------------------

// Orientation of a scroll bar or slider style; false when it names none.
bool Orientation(int32_t style, GtkOrientation& orientation)
{
    if (style & gui_scrollbar_horizontal) {
        orientation = GTK_ORIENTATION_HORIZONTAL;
        return true;
    }
    if (style & gui_scrollbar_vertical) {
        orientation = GTK_ORIENTATION_VERTICAL;
        return true;
    }
    return false;
}

// The adjustment behind a scroll bar or slider. A change made through set_position is reported by the
// caller; the user's moves are reported from the value-changed signal.
class gui_gtk_range {
public:
    void make(gui_widget* front, GtkWidget* range)
    {
        m_front = front;
        m_range = range;
        m_adjustment = gtk_range_get_adjustment(GTK_RANGE(range));
        g_signal_connect(m_adjustment, "value-changed", G_CALLBACK(ValueChanged), this);
    }
    bool exists() const { return m_range != nullptr; }
    int32_t get() const { return m_adjustment ? int32_t(std::lround(gtk_adjustment_get_value(m_adjustment))) : 0; }
    void set(int32_t position)
    {
        if (!m_adjustment)
            return;
        int32_t before = get();
        m_quiet = true;
        gtk_adjustment_set_value(m_adjustment, position);
        m_quiet = false;
        m_reported = get();
        if (m_reported != before)
            RaiseChange(m_front);
    }
    void configure(double lower, double upper, double page, double step, double pageSize)
    {
        if (!m_adjustment)
            return;
        m_quiet = true;
        gtk_adjustment_configure(
            m_adjustment, gtk_adjustment_get_value(m_adjustment), lower, upper, step, page, pageSize);
        m_quiet = false;
        m_reported = get();
    }

    GtkWidget* m_range = nullptr;
    GtkAdjustment* m_adjustment = nullptr;

private:
    static void ValueChanged(GtkAdjustment*, gpointer self)
    {
        auto* range = static_cast<gui_gtk_range*>(self);
        if (range->m_quiet)
            return;
        // Whole positions only, as the toolkit's ranges are integers.
        double value = gtk_adjustment_get_value(range->m_adjustment);
        if (value != std::round(value)) {
            range->m_quiet = true;
            gtk_adjustment_set_value(range->m_adjustment, std::round(value));
            range->m_quiet = false;
        }
        int32_t now = range->get();
        if (now != range->m_reported) {
            range->m_reported = now;
            RaiseChange(range->m_front);
        }
    }

    gui_widget* m_front = nullptr;
    bool m_quiet = false;
    int32_t m_reported = 0;
};

// The bar's furthest position is maximum - page + 1 with a page, as on the system's scroll bars.
class gui_native_scrollbar;

// A wheel raised on the bar by its owner (a panel forwards the wheel over its content) moves the bar by its line step.
// A wheel over the bar itself is left to GTK, which scrolls the bar on its own.
class gui_native_scrollbar_wheel : public gui_event_handler {
public:
    void on_wheel(gui_wheel_event& record, void* self) override;
};

gui_native_scrollbar_wheel g_scrollbarWheel;

class gui_native_scrollbar : public gui_scrollbar_impl {
public:
    ~gui_native_scrollbar() override
    {
        if (m_front)
            m_front->disconnect(&g_scrollbarWheel, this);
    }

    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_scrollbar* front, int32_t style) override
    {
        GtkOrientation orientation;
        if (!Orientation(style, orientation))
            return nullptr;
        m_range.make(front, gtk_scrollbar_new(orientation, nullptr));
        apply();
        m_front = front;
        front->connect(&g_scrollbarWheel, this);
        return new gui_gtk_window(m_range.m_range, m_range.m_range, nullptr);
    }
    gui_size measure() override { return m_range.exists() ? gui_gtk_preferred_size(m_range.m_range) : gui_size(0, 0); }
    void set_range(int32_t minimum, int32_t maximum) override
    {
        m_minimum = minimum;
        m_maximum = maximum;
        apply();
    }
    void set_position(int32_t position) override { m_range.set(position); }
    int32_t get_position() override { return m_range.get(); }
    void set_steps(int32_t line, int32_t page) override
    {
        m_line = line;
        m_page = std::max(page, 0);
        apply();
    }
    void set_thickness(int32_t) override { }
    void set_arrows(bool) override { }

    void forwarded_wheel(gui_wheel_event& record)
    {
        if (!m_range.exists() || m_line <= 0)
            return;
        GdkEvent* current = gtk_get_current_event();
        const bool own = current && current->type == GDK_SCROLL && gtk_get_event_widget(current) == m_range.m_range;
        if (current)
            gdk_event_free(current);
        if (own)
            return;
        const double notches = record.dx - record.dy;
        // Summed and rounded in floating point: a script's line step may be any integer.
        set_position(QEN::SaturatingCast<int32_t>(std::round(get_position() + double(m_line) * notches)));
        record.set_handled();
    }

private:
    void apply()
    {
        double upper = std::max(m_maximum, m_minimum) + (m_page > 0 ? 1 : 0);
        m_range.configure(m_minimum, upper, std::max(m_page, 1), 1, m_page);
    }

    gui_gtk_range m_range;
    gui_scrollbar* m_front = nullptr;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_line = 0;
    int32_t m_page = 0;
};

void gui_native_scrollbar_wheel::on_wheel(gui_wheel_event& record, void* self)
{
    static_cast<gui_native_scrollbar*>(self)->forwarded_wheel(record);
}

// The theme pads a scale across its trough by more than a slider of the usual height leaves (24 pixels, as the
// system's own slider draws its trough and thumb in): the trough and thumb would be squeezed to nothing. Without that
// padding they stay centred in the height they are given.
void ThinScale(GtkWidget* scale)
{
    static GtkCssProvider* const provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
            "scale.horizontal { padding-top: 0; padding-bottom: 0; }"
            "scale.vertical { padding-left: 0; padding-right: 0; }",
            -1, nullptr);
        return css;
    }();
    gtk_style_context_add_provider(
        gtk_widget_get_style_context(scale), GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// A scale with marks at every tick step, without the value drawn.
class gui_native_slider : public gui_slider_impl {
public:
    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_slider* front, int32_t style) override
    {
        GtkOrientation orientation;
        if (!Orientation(style, orientation))
            return nullptr;
        GtkWidget* scale = gtk_scale_new(orientation, nullptr);
        gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
        gtk_scale_set_digits(GTK_SCALE(scale), 0);
        m_range.make(front, scale);
        apply();
        ThinScale(scale);
        return new gui_gtk_window(scale, scale, nullptr);
    }
    gui_size measure() override { return m_range.exists() ? gui_gtk_preferred_size(m_range.m_range) : gui_size(0, 0); }
    void set_range(int32_t minimum, int32_t maximum) override
    {
        m_minimum = minimum;
        m_maximum = std::max(minimum, maximum);
        apply();
    }
    void set_position(int32_t position) override { m_range.set(position); }
    int32_t get_position() override { return m_range.get(); }
    void set_page_size(int32_t size) override
    {
        m_page = std::max(size, 1);
        apply();
    }
    void set_tick_frequency(int32_t frequency) override
    {
        m_ticks = frequency;
        apply();
    }
    int32_t get_tick_count() const { return m_tickCount; }

private:
    void apply()
    {
        if (!m_range.exists())
            return;
        m_range.configure(m_minimum, m_maximum, m_page, 1, 0);
        GtkScale* scale = GTK_SCALE(m_range.m_range);
        gtk_scale_clear_marks(scale);
        m_tickCount = 0;
        // Too many marks would only blacken the track.
        if (m_ticks <= 0 || (int64_t(m_maximum) - m_minimum) / m_ticks > 1000)
            return;
        GtkPositionType side = gtk_orientable_get_orientation(GTK_ORIENTABLE(scale)) == GTK_ORIENTATION_HORIZONTAL
            ? GTK_POS_BOTTOM
            : GTK_POS_RIGHT;
        for (int64_t value = m_minimum; value <= m_maximum; value += m_ticks, ++m_tickCount)
            gtk_scale_add_mark(scale, double(value), side, nullptr);
    }

    gui_gtk_range m_range;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_page = 1;
    int32_t m_ticks = 1;
    int32_t m_tickCount = 0;
};

} // namespace

std::unique_ptr<gui_radiobutton_impl> gui_gtk_make_radiobutton()
{
    return std::make_unique<gui_native_radiobutton>();
}

std::unique_ptr<gui_separator_impl> gui_gtk_make_separator()
{
    return std::make_unique<gui_native_separator>();
}

std::unique_ptr<gui_staticimage_impl> gui_gtk_make_staticimage()
{
    return std::make_unique<gui_native_staticimage>();
}

std::unique_ptr<gui_scrollbar_impl> gui_gtk_make_scrollbar()
{
    return std::make_unique<gui_native_scrollbar>();
}

std::unique_ptr<gui_slider_impl> gui_gtk_make_slider()
{
    return std::make_unique<gui_native_slider>();
}

} // namespace Toolkit
