// The owner-drawn text box: a surface that shows the editing model's lines with a caret and a selection,
// and a vertical skin scroll bar beside it, both in a layout container.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/Owner/SkinTextEditor.h"
#include "Toolkit/Owner/SkinWidget.h"

#include <memory>

namespace Toolkit {

class gui_scrollbar;
class gui_skin_paint;
class gui_sizer;

// Positions are byte columns of the caret line, counted from 1 for the selection.
class gui_skin_textbox : public gui_textbox_impl, public gui_skin_widget {
public:
    gui_skin_textbox();
    ~gui_skin_textbox() override;

    gui_native_window* create(gui_textbox* front, const std::string& text, int32_t style) override;
    void set_contents(const std::string& text) override { set_text(text); }
    std::string get_contents() const override { return get_text(); }
    void replace_selection(const std::string& text) override { insert(text); }
    gui_size measure() override { return get_best_size(); }
    void set_flags(uint32_t options) override { set_style(options); }
    // Characters beyond ASCII would not line up with the byte columns: they mask as "*".
    void set_password_character(char32_t character) override
    {
        m_editor.set_mask_byte(character > 0 && character < 0x80 ? char(character) : '*');
        refresh();
    }
    char32_t get_password_character() const override
    {
        return m_editor.password() ? char32_t(m_editor.mask_byte()) : 0;
    }
    bool needs_subclassing() const override { return false; }
    // The scroll bar takes the front's "scrollbar-" entries.
    void apply_style() override;

    // Style bits: 1 read-only, 2 multi-line, 4 word wrap, 8 password. Answers the layout's window.
    gui_native_window* create(gui_widget* front, const std::string& text, uint32_t style);
    void set_text(const std::string& text);
    std::string get_text() const { return m_editor.get_text(); }
    void insert(const std::string& text);
    std::string get_selected_text() const override { return m_editor.get_selected_text(); }
    void set_selection(int32_t a, int32_t b) override { m_editor.set_selection(a, b); }
    int32_t get_selection_start() const override { return m_editor.selection_start(); }
    int32_t get_selection_end() const override { return m_editor.selection_end(); }
    // The size of "M" plus 4 each way.
    gui_size get_best_size() const;
    void set_style(uint32_t flags) { m_editor.set_style(flags); }
    bool is_native() const { return false; }

    gui_skin_text_editor& editor() { return m_editor; }
    gui_scrollbar* get_scrollbar() const { return m_scrollbar.get(); }
    gui_sizer* get_layout() const { return m_layout.get(); }
    bool is_caret_shown() const { return m_caretShown; }
    bool is_focused() const { return m_focused; }
    // The caret's phase flips every half second of the monotonic clock (nanoseconds) while focused.
    void blink(int64_t now);

private:
    friend class gui_skin_textbox_handler;
    friend class gui_skin_textbox_parts;

    void update_scrollbar();
    // Scroll bar, caret and repaint after a key or a typed character.
    void after_edit();
    void paint(gui_paint_event& event);
    gui_color text_color(const gui_skin_paint& paint) const;
    void paint_line(gui_skin_paint& paint, size_t line, int32_t top, int32_t origin);
    bool paint_caret_line(gui_skin_paint& paint, size_t line, int32_t top, int32_t origin);

    gui_skin_text_editor m_editor;
    std::unique_ptr<gui_scrollbar> m_scrollbar;
    std::unique_ptr<gui_sizer> m_layout;
    bool m_focused = false;
    bool m_caretShown = false;
    bool m_barPending = false;
    int64_t m_blinkTime = 0;
};

} // namespace Toolkit
