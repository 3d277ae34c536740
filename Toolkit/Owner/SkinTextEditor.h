// The editing model of the owner-drawn text box: lines of bytes, the caret and the selection in the caret
// line, the key, character and mouse rules, and the layout that painting measures.
#pragma once

#include "Toolkit/Rect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Toolkit {

// Columns, lengths and the password mask count bytes of the UTF-8 text. Selection columns count from 1;
// a selection exists while its end is above 0 and not below its start.
class gui_skin_text_editor {
public:
    // Style bits: 1 read-only, 2 multi-line, 4 word wrap, 8 password (which turns the other two off).
    void set_style(uint32_t flags);
    // Splits at line feeds, dropping carriage returns; a single-line box joins the pieces. Raises changed.
    void set_text(const std::string& text);
    std::string get_text() const;
    std::string get_selected_text() const;
    // Stored as given: caret and start the smaller, end the larger.
    void set_selection(int32_t a, int32_t b);
    bool has_selection() const { return m_selectionEnd > 0 && m_selectionStart <= m_selectionEnd; }
    // The whole caret line; the caret stays.
    void select_all()
    {
        m_selectionStart = 1;
        m_selectionEnd = line_length();
    }
    void clear_selection() { m_selectionEnd = -1; }
    void delete_selection();
    // Replaces the selection, or inserts at the caret; carriage returns and zero bytes are dropped.
    void insert(const std::string& text);

    // The key rules; textWidth is how wide the box shows text, for scrolling the caret into view.
    void key_down(uint16_t key, bool shift, bool control, int32_t textWidth);
    // A typed character, as UTF-8; answers whether it reached the text.
    bool character(char32_t character, bool control);
    // Moves the top line one step towards the caret line; answers whether it moved.
    bool follow_caret_line();

    // Mouse rules at surface coordinates, after a layout.
    void mouse_down(gui_point point);
    void drag(gui_point point);
    void double_click(gui_point point);
    void focus_lost() { m_selectionEnd = -1; }
    // A mouse selection runs from its press until drag_end.
    bool is_dragging() const { return m_anchor >= 0; }
    void drag_end() { m_anchor = -1; }
    // The line and column under the point.
    std::pair<int32_t, int32_t> hit_test(gui_point point) const;

    // Measures a run of bytes with a wrap width (0: none).
    using measurer = std::function<gui_size(const std::string& text, int32_t wrapWidth)>;
    // Recomputes the x positions, line starts and display rows; the bytes shown are the mask in password mode.
    // Lines keep their measures until their text, the wrap width, the line height or the layout key change;
    // with visible_lines set only the lines on view and the caret line are measured, and without word wrap
    // only as far as visible_width (when positive) past the scroll origin and up to the caret.
    void layout(const measurer& measure, int32_t lineHeight, int32_t wrapWidth);
    // Names the font the measures were made in; a new one drops them.
    std::string layout_key;
    int32_t visible_width = 0;

    // Raised after every change of the text.
    std::function<void()> on_changed;
    // The clipboard's text and setting it.
    std::function<std::string()> clipboard_get;
    std::function<void(const std::string&)> clipboard_set;

    const std::vector<std::string>& lines() const { return m_lines; }
    // The bytes of a line as shown: the line, or its share of the mask in password mode.
    std::string shown_line(size_t line) const;
    const std::string& caret_text() const { return m_lines[m_caretLine]; }
    int32_t x_at(int32_t index) const;
    int32_t line_start(size_t line) const { return line < m_lineStarts.size() ? m_lineStarts[line] : 0; }
    const std::vector<std::pair<int32_t, int32_t>>& rows() const { return m_rows; }

    int32_t caret = 0;
    int32_t selection_start() const { return m_selectionStart; }
    int32_t selection_end() const { return m_selectionEnd; }
    uint32_t caret_line() const { return m_caretLine; }
    uint32_t top_line = 0;
    int32_t horizontal_scroll = 0;
    int32_t visible_characters = 0;
    int32_t visible_lines = 0;
    int32_t line_height = 0;
    int32_t length() const { return m_length; }
    const std::string& mask() const { return m_mask; }
    // One byte per text byte is shown, so the mask character is a single byte.
    void set_mask_byte(char byte);
    char mask_byte() const { return m_maskByte; }
    bool password() const { return m_password; }
    bool word_wrap() const { return m_wordWrap; }
    bool multi_line() const { return m_multiLine; }
    bool read_only() const { return m_readOnly; }

private:
    int32_t line_length() const { return int32_t(m_lines[m_caretLine].size()); }
    void changed();
    void erase(size_t line, int32_t at, int32_t count);
    void insert_bytes(int32_t at, const std::string& bytes);
    void left(bool shift, bool control, int32_t textWidth);
    void right(bool shift, bool control);
    void vertical(int32_t direction, int32_t textWidth);
    void delete_forward();
    void delete_backward();
    void scroll_caret_into_view(int32_t textWidth);
    int32_t word_step_back() const;
    int32_t word_step_forward() const;

    // One line's measures: x after each of its first bytes, and where its wrapped rows start.
    struct line_layout {
        std::string text;
        std::vector<int32_t> x { 0 };
        std::vector<int32_t> rows { 0 };
        bool complete = false;
    };
    void measure_line(line_layout& line, const measurer& measure, int32_t wrapWidth, int32_t lineHeight, int32_t reachX,
        int32_t reachBytes);
    bool line_needed(size_t line) const;

    std::vector<line_layout> m_layouts;
    int32_t m_layoutWrap = -1;
    int32_t m_layoutHeight = -1;
    std::string m_layoutKey;
    std::vector<std::string> m_lines { std::string() };
    std::string m_mask;
    char m_maskByte = '*';
    std::vector<int32_t> m_x { 0 };
    std::vector<int32_t> m_lineStarts;
    std::vector<std::pair<int32_t, int32_t>> m_rows;
    int32_t m_selectionStart = 0;
    int32_t m_selectionEnd = -1;
    int32_t m_anchor = -1;
    uint32_t m_caretLine = 0;
    int32_t m_length = 0;
    bool m_password = false;
    bool m_wordWrap = false;
    bool m_multiLine = false;
    bool m_readOnly = false;
};

} // namespace Toolkit
