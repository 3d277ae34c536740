// The owner-drawn combo box: a one-line field with an arrow button that opens a skin list box in a pop-up
// below it. An editable field edits with the text box's rules; a read-only one shows the chosen item.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/Owner/SkinTextEditor.h"
#include "Toolkit/Owner/SkinWidget.h"

#include <memory>
#include <vector>

namespace Toolkit {

class gui_popup;
class gui_skin_listbox;
class gui_window;

class gui_skin_combobox : public gui_combobox_impl, public gui_skin_widget {
public:
    gui_skin_combobox();
    ~gui_skin_combobox() override;

    gui_native_window* create(gui_combobox* front, int32_t style) override;
    void set_flags(uint32_t flags) override { set_style_flags(flags); }
    void insert_item(const std::string& text, int32_t index) override { insert(text, index); }
    void select(int32_t index) override { set_selection(index); }
    // Only the current item can be given up.
    void deselect(int32_t index) override;
    void remove_item(int32_t index) override { remove(index); }
    int32_t get_count() const override { return count(); }
    int32_t get_selected_indices(std::vector<int32_t>& indices) const override;
    int32_t find_item(const std::string& text) const override { return find(text); }
    int32_t item_at(int32_t y) const override { return row_at(y); }
    gui_size measure_content() override { return compute_empty_size(); }
    gui_size measure() override { return compute_best_size(); }
    bool needs_subclassing() const override { return false; }

    // Style bit 0: read-only.
    gui_native_window* create(gui_widget* front, uint32_t style);
    void set_style_flags(uint32_t flags);
    void insert(const std::string& text, int32_t index);
    std::string get_item_text(int32_t index) const override;
    void set_item_text(const std::string& text, int32_t index) override;
    // Chooses an item: its text fills the field and on_select is raised on the front.
    void set_selection(int32_t index);
    void clear_selection();
    void remove(int32_t index);
    int32_t get_selection() const override { return m_currentItem; }
    std::string get_selected_text() const override;
    int32_t count() const;
    bool is_selected(int32_t index) const override { return index == m_currentItem; }
    int32_t get_selections(std::vector<int32_t>& indices) const;
    int32_t find(const std::string& text) const;
    void set_items(const std::vector<std::string>& texts) override;
    void clear() override;
    int32_t row_at(int32_t y) const;
    gui_size compute_empty_size() const;
    gui_size compute_best_size() const;
    // Hands the front's "listbox-" entries to the list.
    void apply_style() override;
    std::string get_text() const override { return m_editor.get_text(); }
    // Editable fields only; raises on_change.
    void set_text(const std::string& text) override;
    bool is_native() const { return false; }

    bool is_dropped() const { return m_dropped; }
    gui_popup* get_popup() const { return m_popup.get(); }
    gui_skin_listbox& get_list() const;
    gui_widget* get_list_widget() const;
    gui_skin_text_editor& editor() { return m_editor; }
    int32_t get_button_x() const { return m_buttonX; }
    bool is_caret_shown() const { return m_caretShown; }
    // Caret blink and closing the drop-down once the focus has left it; the idle event calls it.
    void idle(int64_t now);
    void close_dropdown();

private:
    friend class gui_skin_combobox_handler;
    friend class gui_skin_combobox_parts;

    void open_dropdown();
    void press(gui_point point);
    void key(const gui_key_event& event);
    void character(char32_t character);
    void size_dropdown();
    // Edits of the user: the chosen item is dropped and the front hears of the change.
    void edited();
    void paint(gui_paint_event& event);

    class list_holder;
    std::unique_ptr<list_holder> m_list;
    std::unique_ptr<gui_popup> m_popup;
    gui_skin_text_editor m_editor;
    int32_t m_currentItem = -1;
    bool m_editable = true;
    int32_t m_buttonX = 0;
    int32_t m_listRows = 0;
    int32_t m_buttonWidth = -1;
    bool m_focused = false;
    bool m_caretShown = false;
    gui_window* m_window = nullptr;
    bool m_windowConnected = false;
    int64_t m_lastBlink = 0;
    bool m_overflowing = false;
    bool m_controlHeld = false;
    bool m_dropped = false;
    // Set while an edit must not raise on_change.
    bool m_quiet = false;
};

} // namespace Toolkit
