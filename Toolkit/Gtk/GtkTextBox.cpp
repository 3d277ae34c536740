// The text box as a GTK entry (one line) or a text view in a scrolled window (several lines). Positions
// exchanged with the toolkit count Unicode characters, a line end as one, which is GTK's own unit.
#include "Toolkit/App.h"
#include "Toolkit/Gtk/GtkControls.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Painter.h"
#include "Toolkit/TextBox.h"

#include <algorithm>
#include <cstring>

namespace Toolkit {

namespace {

// The characters [start, end) of a UTF-8 text, positions clamped to the text.
std::string CharacterRange(const std::string& text, int32_t start, int32_t end)
{
    // The size passed in is in bytes, the result in characters.
    glong length = g_utf8_strlen(text.c_str(), glong(text.size()));
    // The end is clamped against the clamped start, so a reversed range gives an empty string: in
    // a text of 5, the range 4 to 2 becomes 4 to 4.
    start = std::clamp<int32_t>(start, 0, int32_t(length));
    end = std::clamp<int32_t>(end, start, int32_t(length));
    // Offsets must be turned into byte pointers because characters differ in length: in "aéb" the
    // range 1 to 2 covers bytes 1 to 3.
    const char* from = g_utf8_offset_to_pointer(text.c_str(), start);
    const char* to = g_utf8_offset_to_pointer(text.c_str(), end);
    return std::string(from, size_t(to - from));
}

// Holds either an entry or a view with its buffer and scroller. The choice is made once in create,
// and the other methods tell the two apart by whether m_entry is set.
class gui_native_textbox : public gui_textbox_impl {
public:
    bool needs_subclassing() const override { return true; }

    gui_native_window* create(gui_textbox* front, const std::string& text, int32_t style) override
    {
        m_front = front;
        // Only the low four bits of the style are text box options here.
        uint32_t options = uint32_t(style) & 0xF;
        gui_gtk_window* window = nullptr;
        // Password wins over several lines, so a box with both options becomes a one-line entry.
        if ((options & gui_textbox_multi_line) && !(options & gui_textbox_password)) {
            m_view = gtk_text_view_new();
            m_buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_view));
            m_scroller = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(m_scroller), GTK_SHADOW_IN);
            gtk_container_add(GTK_CONTAINER(m_scroller), m_view);
            gtk_widget_show(m_view);
            // A text view reports edits through its buffer, so the signal is connected there and
            // not on the view.
            g_signal_connect(m_buffer, "changed", G_CALLBACK(Changed), this);
            window = new gui_gtk_window(m_scroller, m_view, nullptr);
        } else {
            m_entry = gtk_entry_new();
            g_signal_connect(m_entry, "changed", G_CALLBACK(Changed), this);
            if (options & gui_textbox_password)
                gtk_entry_set_visibility(GTK_ENTRY(m_entry), FALSE);
            window = new gui_gtk_window(m_entry, m_entry, nullptr);
        }
        // The change handler is already connected, so setting a starting text raises on_change
        // before create returns.
        apply(options);
        if (!text.empty())
            set_contents(text);
        return window;
    }

    void set_contents(const std::string& text) override
    {
        if (m_entry) {
            // The entry takes a zero-terminated string, so the check below measures both texts up
            // to their first zero byte.
            gtk_entry_set_text(GTK_ENTRY(m_entry), text.c_str());
            // GTK's one-line box holds at most 65,535 characters and drops the rest without a word.
            if (std::strlen(gtk_entry_get_text(GTK_ENTRY(m_entry))) < std::strlen(text.c_str()))
                gui_app::report_error("Text too long for a one-line text box; the end was cut.");
        } else
            gtk_text_buffer_set_text(m_buffer, text.data(), int(text.size()));
    }

    std::string get_contents() const override
    {
        // This string belongs to the entry; it is copied into the result and must not be freed.
        if (m_entry)
            return gtk_entry_get_text(GTK_ENTRY(m_entry));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(m_buffer, &start, &end);
        // TRUE includes text hidden by tags. The returned string is a new allocation, hence the
        // g_free.
        gchar* text = gtk_text_buffer_get_text(m_buffer, &start, &end, TRUE);
        std::string result = text ? text : "";
        g_free(text);
        return result;
    }

    // Inserted as the user would type it, so the edit can be undone in the same way.
    void replace_selection(const std::string& text) override
    {
        // The selection goes first, so the text lands where it stood. Inserting moves only the
        // local position, not the cursor: from 3, two characters give 5, which is then set as the
        // cursor. The length is in bytes, the position in characters.
        if (m_entry) {
            GtkEditable* editable = GTK_EDITABLE(m_entry);
            gtk_editable_delete_selection(editable);
            gint position = gtk_editable_get_position(editable);
            gtk_editable_insert_text(editable, text.data(), int(text.size()), &position);
            gtk_editable_set_position(editable, position);
            return;
        }
        // The last TRUE makes untagged text count as editable, so the program can replace text
        // even when the view is read-only for the user.
        gtk_text_buffer_delete_selection(m_buffer, TRUE, TRUE);
        gtk_text_buffer_insert_interactive_at_cursor(m_buffer, text.data(), int(text.size()), TRUE);
    }

    std::string get_selected_text() const override
    {
        // The selection is in characters, so it can't be used as a byte range on the string.
        return CharacterRange(get_contents(), get_selection_start(), get_selection_end());
    }

    void set_selection(int32_t start, int32_t end) override
    {
        if (m_entry) {
            gtk_editable_select_region(GTK_EDITABLE(m_entry), start, end);
            return;
        }
        GtkTextIter from;
        GtkTextIter to;
        // GTK takes offset -1 as the end of the text, so negative values are raised to 0. Offsets
        // past the end give the end.
        gtk_text_buffer_get_iter_at_offset(m_buffer, &from, std::max(start, 0));
        gtk_text_buffer_get_iter_at_offset(m_buffer, &to, std::max(end, 0));
        // The first position is the cursor and the second the fixed end, so the cursor stands at
        // the end of the selection, and that is the place scrolled into view.
        gtk_text_buffer_select_range(m_buffer, &to, &from);
        gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(m_view), gtk_text_buffer_get_insert(m_buffer));
    }

    int32_t get_selection_start() const override
    {
        int32_t start = 0;
        int32_t end = 0;
        selection(start, end);
        return start;
    }

    int32_t get_selection_end() const override
    {
        int32_t start = 0;
        int32_t end = 0;
        selection(start, end);
        return end;
    }

    // Depends on the font only, never on the content.
    gui_size measure() override
    {
        // The size of "ABC" is measured only while the cached size is not positive, then reused on
        // later calls.
        gui_size text = m_front->get_text_size_cache();
        if (text.width <= 0 || text.height <= 0) {
            text = gui_painter::measure(m_front->get_font(), "ABC", 0);
            m_front->set_text_size_cache(text);
        }
        GtkWidget* widget = m_entry ? m_entry : m_scroller;
        GtkStyleContext* style = gtk_widget_get_style_context(widget);
        GtkBorder border;
        GtkBorder padding;
        gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
        gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
        // The theme's least height holds too: GTK draws the box that high whatever it is given.
        int minimumHeight = 0;
        // With a text of 24 by 16, borders of 1 and padding of 4 on each side, the sum is 34 by
        // 26; a theme minimum of 34 then raises the height to 34.
        gtk_widget_get_preferred_height(widget, &minimumHeight, nullptr);
        return { text.width + border.left + border.right + padding.left + padding.right,
            std::max(text.height + border.top + border.bottom + padding.top + padding.bottom, minimumHeight) };
    }

    void set_flags(uint32_t options) override
    {
        apply(options);
        // The qualified name calls the gui_widget version directly, even if gui_textbox overrides
        // it.
        m_front->gui_widget::set_style_flags(options);
    }

    // Only the one-line entry can hide its text; a text view has no mask.
    void set_password_character(char32_t character) override
    {
        if (!m_entry)
            return;
        // Zero shows the text again and leaves the entry's mask character as it was.
        gtk_entry_set_visibility(GTK_ENTRY(m_entry), character == 0);
        if (character != 0)
            gtk_entry_set_invisible_char(GTK_ENTRY(m_entry), gunichar(character));
    }

    char32_t get_password_character() const override
    {
        // GTK keeps a mask character even while the text is visible, so visibility is tested first
        // to report 0 for an unmasked box.
        if (!m_entry || gtk_entry_get_visibility(GTK_ENTRY(m_entry)))
            return 0;
        return char32_t(gtk_entry_get_invisible_char(GTK_ENTRY(m_entry)));
    }

private:
    // Read-only, the scroll bar and wrapping follow the options at once; one line or several, and the
    // password, stay as they were made.
    void apply(uint32_t options)
    {
        bool editable = !(options & gui_textbox_read_only);
        if (m_entry) {
            gtk_editable_set_editable(GTK_EDITABLE(m_entry), editable);
            return;
        }
        gtk_text_view_set_editable(GTK_TEXT_VIEW(m_view), editable);
        // Wrapping and horizontal scrolling exclude each other: wrapped text has no horizontal
        // bar, unwrapped text gets one when a line is too long. A word wider than the box is
        // broken inside.
        bool wrap = options & gui_textbox_no_horizontal_scroll;
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(m_view), wrap ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
        // The vertical bar stays in place even for short text, so the text width does not jump as
        // lines are added.
        GtkPolicyType vertical = (options & gui_textbox_multi_line) ? GTK_POLICY_ALWAYS : GTK_POLICY_NEVER;
        GtkPolicyType horizontal = wrap ? GTK_POLICY_NEVER : GTK_POLICY_AUTOMATIC;
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_scroller), horizontal, vertical);
    }

    void selection(int32_t& start, int32_t& end) const
    {
        if (m_entry) {
            gint from = 0;
            gint to = 0;
            // False means nothing is selected; the cursor position then serves as both ends.
            if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(m_entry), &from, &to))
                from = to = gtk_editable_get_position(GTK_EDITABLE(m_entry));
            start = std::min(from, to);
            end = std::max(from, to);
            return;
        }
        GtkTextIter from;
        GtkTextIter to;
        // The result can be ignored: without a selection both iterators are set to the cursor.
        gtk_text_buffer_get_selection_bounds(m_buffer, &from, &to);
        start = gtk_text_iter_get_offset(&from);
        end = gtk_text_iter_get_offset(&to);
        if (start > end)
            std::swap(start, end);
    }

    // The sender may be the entry or the buffer, so it is left untyped and unused. Changes made by
    // the program arrive here as well as typing.
    static void Changed(gpointer, gpointer self)
    {
        auto* impl = static_cast<gui_native_textbox*>(self);
        gui_event record(impl->m_front);
        gui_object::raise_event(record, gui_slot::on_change);
    }

    gui_textbox* m_front = nullptr;
    GtkWidget* m_entry = nullptr;
    GtkWidget* m_view = nullptr;
    GtkWidget* m_scroller = nullptr;
    // Borrowed from the view, which holds the reference, so it must not be unreffed here.
    GtkTextBuffer* m_buffer = nullptr;
};

} // namespace

// The widget pointers stay null until create is called, so create must come before any method that
// reads or changes the text.
std::unique_ptr<gui_textbox_impl> gui_gtk_make_textbox()
{
    return std::make_unique<gui_native_textbox>();
}

} // namespace Toolkit
