// Push buttons, check boxes, toggle buttons and labels as GTK widgets. GTK's own mnemonic marker is the
// toolkit's '_', so captions go to GTK unchanged.
#include "Toolkit/Gtk/GtkControls.h"

#include "Toolkit/Checkable.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Label.h"

#include <algorithm>

namespace Toolkit {

gui_size gui_gtk_preferred_size(GtkWidget* widget)
{
    GtkRequisition natural;
    gtk_widget_get_preferred_size(widget, nullptr, &natural);
    return { natural.width, natural.height };
}

namespace {

// A caption wraps at the width last requested for its widget when that is positive; else it stays on one
// line and ends with an ellipsis where it is cut, so that a very long one still asks for little room.
gui_size MeasureCaption(GtkWidget* widget, GtkWidget* label, const gui_widget* front)
{
    int32_t wrap = front ? front->get_requested_size().width : 0;
    if (label && GTK_IS_LABEL(label)) {
        gtk_label_set_line_wrap(GTK_LABEL(label), wrap > 0);
        gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_ellipsize(GTK_LABEL(label), wrap > 0 ? PANGO_ELLIPSIZE_NONE : PANGO_ELLIPSIZE_END);
    }
    if (wrap <= 0 || !label || !GTK_IS_LABEL(label))
        return gui_gtk_preferred_size(widget);
    // The label's own wrapped lines give the width; the whole widget at that width gives the height.
    PangoLayout* layout = pango_layout_copy(gtk_label_get_layout(GTK_LABEL(label)));
    // A bare label adds nothing around its text: its own natural width, a layout of the whole text on one line, is
    // not needed.
    int extra = widget == label ? 0 : gui_gtk_preferred_size(widget).width - gui_gtk_preferred_size(label).width;
    pango_layout_set_width(layout, std::max(wrap - std::max(extra, 0), 1) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    int textWidth = 0;
    pango_layout_get_pixel_size(layout, &textWidth, nullptr);
    g_object_unref(layout);
    int width = std::min(textWidth + std::max(extra, 0), wrap);
    int height = 0;
    gtk_widget_get_preferred_height_for_width(widget, width, nullptr, &height);
    return { width, height };
}

std::string ButtonText(GtkWidget* button)
{
    const char* text = gtk_button_get_label(GTK_BUTTON(button));
    return text ? text : "";
}

class gui_native_button : public gui_button_impl {
public:
    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_button*, const std::string& text) override
    {
        m_button = gtk_button_new();
        gtk_button_set_use_underline(GTK_BUTTON(m_button), TRUE);
        set_text(text);
        return new gui_gtk_window(m_button, m_button, nullptr);
    }
    void set_text(const std::string& text) override { gtk_button_set_label(GTK_BUTTON(m_button), text.c_str()); }
    gui_size measure() override { return gui_gtk_preferred_size(m_button); }
    std::string get_text() const override { return ButtonText(m_button); }

private:
    GtkWidget* m_button = nullptr;
};

class gui_native_checkbox : public gui_checkbox_impl {
public:
    explicit gui_native_checkbox(bool toggle)
        : m_toggle(toggle)
    {
    }

    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_checkable* front, const std::string& text) override
    {
        m_front = front;
        m_button = m_toggle ? gtk_toggle_button_new() : gtk_check_button_new();
        set_text(text);
        g_signal_connect(m_button, "toggled", G_CALLBACK(Toggled), this);
        return new gui_gtk_window(m_button, m_button, nullptr);
    }
    // Check box captions have no mnemonic.
    void set_text(const std::string& text) override { gtk_button_set_label(GTK_BUTTON(m_button), text.c_str()); }
    void set_checked(bool checked) override
    {
        m_quiet = true;
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_button), checked);
        m_quiet = false;
    }
    bool is_checked() const override
    {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_button))
            && !gtk_toggle_button_get_inconsistent(GTK_TOGGLE_BUTTON(m_button));
    }
    gui_size measure() override
    {
        return m_toggle ? gui_gtk_preferred_size(m_button)
                        : MeasureCaption(m_button, gtk_bin_get_child(GTK_BIN(m_button)), m_front);
    }
    std::string get_text() const override { return ButtonText(m_button); }

private:
    // The user changed the state; a change made through set_checked raises nothing.
    static void Toggled(GtkToggleButton*, gpointer self)
    {
        auto* impl = static_cast<gui_native_checkbox*>(self);
        if (impl->m_quiet || !impl->m_front)
            return;
        gui_event record(impl->m_front);
        gui_object::raise_event(record, gui_slot::on_toggle);
    }

    bool m_toggle;
    bool m_quiet = false;
    gui_checkable* m_front = nullptr;
    GtkWidget* m_button = nullptr;
};

// The label sits in an event box, since a GTK label has no window of its own to take input.
class gui_native_label : public gui_label_impl {
public:
    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_label* front, const std::string& text) override
    {
        m_front = front;
        GtkWidget* box = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
        m_label = gtk_label_new(nullptr);
        gtk_label_set_xalign(GTK_LABEL(m_label), 0);
        gtk_label_set_yalign(GTK_LABEL(m_label), 0);
        gtk_container_add(GTK_CONTAINER(box), m_label);
        gtk_widget_show(m_label);
        if (!text.empty())
            set_text(text);
        return new gui_gtk_window(box, box, nullptr);
    }
    void set_text(const std::string& text) override
    {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(m_label), text.c_str());
    }
    gui_size measure() override { return MeasureCaption(m_label, m_label, m_front); }
    std::string get_text() const override
    {
        const char* text = gtk_label_get_label(GTK_LABEL(m_label));
        return text ? text : "";
    }
    void set_flags(uint32_t flags) override { m_flags = flags; }

private:
    gui_label* m_front = nullptr;
    GtkWidget* m_label = nullptr;
    uint32_t m_flags = 0;
};

} // namespace

std::unique_ptr<gui_button_impl> gui_gtk_make_button()
{
    return std::make_unique<gui_native_button>();
}

std::unique_ptr<gui_checkbox_impl> gui_gtk_make_checkbox(bool toggle)
{
    return std::make_unique<gui_native_checkbox>(toggle);
}

std::unique_ptr<gui_label_impl> gui_gtk_make_label()
{
    return std::make_unique<gui_native_label>();
}

} // namespace Toolkit
