// The owner-drawn text box's editing rules. Every column move is held within its line, and the x positions
// of the last layout are read through x_at, so edits made since then cannot read past them.
#include "Toolkit/Owner/SkinTextEditor.h"

#include "Toolkit/Owner/SkinKeys.h"

#include <algorithm>

namespace Toolkit {

namespace {

// The pieces between line feeds, without the bytes to drop.
std::vector<std::string> Pieces(const std::string& text, const std::string& dropped)
{
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == '\n')
            pieces.emplace_back();
        else if (dropped.find(c) == std::string::npos)
            pieces.back() += c;
    }
    return pieces;
}

// One Unicode character as UTF-8; a surrogate half or a number beyond Unicode gives nothing.
std::string Utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0xD800 || (c > 0xDFFF && c < 0x10000)) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c >= 0x10000 && c <= 0x10FFFF) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

void gui_skin_text_editor::set_style(uint32_t flags)
{
    m_password = m_wordWrap = m_multiLine = false;
    m_readOnly = (flags & 1) != 0;
    if (flags & 8) {
        m_password = true;
        m_mask.assign(size_t(m_length), m_maskByte);
        return;
    }
    m_multiLine = (flags & 2) != 0;
    m_wordWrap = (flags & 4) != 0;
}

void gui_skin_text_editor::set_mask_byte(char byte)
{
    m_maskByte = byte;
    if (m_password)
        m_mask.assign(size_t(m_length), byte);
}

void gui_skin_text_editor::changed()
{
    if (on_changed)
        on_changed();
}

// Caret column, selection and horizontal scroll stay; the caret is held within the new caret line.
void gui_skin_text_editor::set_text(const std::string& text)
{
    m_lines.clear();
    m_length = 0;
    top_line = 0;
    std::string joined;
    for (std::string& piece : Pieces(text, "\r")) {
        m_length += int32_t(piece.size());
        if (m_multiLine)
            m_lines.push_back(std::move(piece));
        else
            joined += piece;
    }
    if (m_lines.empty())
        m_lines.push_back(joined);
    m_mask = m_password ? std::string(size_t(m_length), m_maskByte) : std::string();
    m_caretLine = 0;
    caret = std::min(caret, line_length());
    changed();
}

std::string gui_skin_text_editor::get_text() const
{
    std::string text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i)
            text += '\n';
        text += m_lines[i];
    }
    return text;
}

std::string gui_skin_text_editor::get_selected_text() const
{
    if (!has_selection())
        return {};
    size_t first = size_t(std::max(m_selectionStart - 1, 0));
    const std::string& line = m_lines[m_caretLine];
    if (first >= line.size())
        return {};
    return line.substr(first, size_t(m_selectionEnd - m_selectionStart + 1));
}

void gui_skin_text_editor::set_selection(int32_t a, int32_t b)
{
    caret = m_selectionStart = std::min(a, b);
    m_selectionEnd = std::max(a, b);
}

void gui_skin_text_editor::erase(size_t line, int32_t at, int32_t count)
{
    std::string& text = m_lines[line];
    count = std::clamp(count, 0, int32_t(text.size()) - at);
    if (count <= 0)
        return;
    text.erase(size_t(at), size_t(count));
    if (m_password)
        m_mask.erase(0, size_t(count));
    m_length -= count;
}

void gui_skin_text_editor::insert_bytes(int32_t at, const std::string& bytes)
{
    m_lines[m_caretLine].insert(size_t(at), bytes);
    m_length += int32_t(bytes.size());
    if (m_password)
        m_mask.append(bytes.size(), m_maskByte);
}

void gui_skin_text_editor::delete_selection()
{
    if (!has_selection())
        return;
    int32_t count = m_selectionEnd - m_selectionStart + 1;
    int32_t first = std::max(m_selectionStart - 1, 0);
    if (caret != first && caret != 0)
        caret -= std::min(caret, count);
    if (first < line_length())
        erase(m_caretLine, first, count);
    caret = std::min(caret, line_length());
    m_selectionEnd = -1;
    changed();
}

// Further lines of a multi-line text go after the caret line; the rest of that line follows the last of them.
void gui_skin_text_editor::insert(const std::string& text)
{
    delete_selection();
    std::vector<std::string> pieces = Pieces(text, std::string("\r\0", 2));
    caret = std::clamp(caret, 0, line_length());
    if (!m_multiLine || pieces.size() == 1) {
        std::string joined;
        for (const std::string& piece : pieces)
            joined += piece;
        insert_bytes(caret, joined);
        caret += int32_t(joined.size());
    } else {
        std::string rest = m_lines[m_caretLine].substr(size_t(caret));
        erase(m_caretLine, caret, int32_t(rest.size()));
        insert_bytes(caret, pieces.front());
        for (size_t i = 1; i < pieces.size(); ++i) {
            m_lines.insert(m_lines.begin() + m_caretLine + 1, std::string());
            ++m_caretLine;
            insert_bytes(0, pieces[i]);
        }
        caret = line_length();
        insert_bytes(caret, rest);
        horizontal_scroll = 0;
    }
    changed();
}

int32_t gui_skin_text_editor::word_step_back() const
{
    const std::string& line = m_lines[m_caretLine];
    int32_t position = caret - 1;
    // Spaces right before the caret belong to the word being left.
    while (position >= 0 && line[size_t(position)] == ' ')
        --position;
    while (position >= 0 && line[size_t(position)] != ' ')
        --position;
    if (position < 0)
        return caret;
    return std::max(caret - position - 1, 1);
}

int32_t gui_skin_text_editor::word_step_forward() const
{
    const std::string& line = m_lines[m_caretLine];
    auto position = size_t(caret + 1);
    while (position < line.size() && line[position] != ' ')
        ++position;
    while (position < line.size() && line[position] == ' ')
        ++position;
    return std::max(int32_t(position) - caret, 1);
}

void gui_skin_text_editor::scroll_caret_into_view(int32_t textWidth)
{
    if (m_wordWrap)
        return;
    int32_t start = line_start(m_caretLine);
    int32_t origin = 0;
    while (caret > 0 && horizontal_scroll < caret && x_at(start + caret) - origin >= textWidth) {
        ++horizontal_scroll;
        origin = x_at(start + horizontal_scroll);
    }
}

void gui_skin_text_editor::left(bool shift, bool control, int32_t textWidth)
{
    if (caret <= 0) {
        if (m_caretLine > 0) {
            --m_caretLine;
            caret = line_length();
            horizontal_scroll = 0;
            scroll_caret_into_view(textWidth);
        }
        return;
    }
    int32_t step = control ? word_step_back() : 1;
    if (shift) {
        if (has_selection() && caret + 1 == m_selectionStart)
            m_selectionStart -= step;
        else if (has_selection())
            m_selectionEnd = std::max(m_selectionEnd - step, -1);
        else {
            m_selectionEnd = caret;
            m_selectionStart = caret - step + 1;
        }
        caret -= step;
    } else if (has_selection()) {
        m_selectionEnd = -1;
        caret = m_selectionStart - step;
    } else {
        caret -= step;
    }
    caret = std::max(caret, 0);
    if (!m_wordWrap && caret < horizontal_scroll)
        horizontal_scroll = std::max(horizontal_scroll - step - 10, 0);
}

void gui_skin_text_editor::right(bool shift, bool control)
{
    int32_t length = line_length();
    if (caret >= length) {
        if (m_caretLine + 1 < m_lines.size()) {
            ++m_caretLine;
            caret = 0;
            horizontal_scroll = 0;
        }
        return;
    }
    int32_t step = control ? word_step_forward() : 1;
    if (shift) {
        if (has_selection() && caret + 1 == m_selectionStart)
            m_selectionStart += step;
        else if (has_selection())
            m_selectionEnd += step;
        else {
            m_selectionStart = caret + 1;
            m_selectionEnd = caret + step;
        }
        caret += step;
    } else if (has_selection()) {
        caret = std::min(length - 1, m_selectionEnd - 1) + step;
        m_selectionEnd = -1;
    } else {
        caret += step;
    }
    caret = std::min(caret, length);
    if (!m_wordWrap && visible_characters - std::max(horizontal_scroll, 0) < caret)
        horizontal_scroll = std::min(length, horizontal_scroll + step + 10);
}

void gui_skin_text_editor::vertical(int32_t direction, int32_t textWidth)
{
    if (direction < 0 ? m_caretLine == 0 : m_caretLine + 1 >= m_lines.size())
        return;
    m_caretLine += direction;
    caret = std::min(caret, line_length());
    horizontal_scroll = 0;
    scroll_caret_into_view(textWidth);
}

void gui_skin_text_editor::delete_forward()
{
    if (has_selection()) {
        delete_selection();
    } else if (caret < line_length()) {
        erase(m_caretLine, caret, 1);
        changed();
    } else if (m_caretLine + 1 < m_lines.size()) {
        m_lines[m_caretLine] += m_lines[m_caretLine + 1];
        m_lines.erase(m_lines.begin() + m_caretLine + 1);
        changed();
    }
}

void gui_skin_text_editor::delete_backward()
{
    if (has_selection()) {
        delete_selection();
    } else if (caret > 0) {
        --caret;
        erase(m_caretLine, caret, 1);
        horizontal_scroll = std::max(horizontal_scroll - 1, 0);
        changed();
    } else if (m_caretLine > 0) {
        caret = int32_t(m_lines[m_caretLine - 1].size());
        m_lines[m_caretLine - 1] += m_lines[m_caretLine];
        m_lines.erase(m_lines.begin() + m_caretLine);
        --m_caretLine;
        changed();
    }
}

void gui_skin_text_editor::key_down(uint16_t key, bool shift, bool control, int32_t textWidth)
{
    if (m_readOnly)
        return;
    // An edit made since the last layout may have left the caret past its line's end.
    caret = std::clamp(caret, 0, line_length());
    switch (key) {
    case gui_key_left:
        left(shift, control, textWidth);
        break;
    case gui_key_right:
        right(shift, control);
        break;
    case gui_key_up:
        vertical(-1, textWidth);
        break;
    case gui_key_down:
        vertical(1, textWidth);
        break;
    case gui_key_home:
        if (shift) {
            if (!has_selection())
                m_selectionEnd = caret;
            m_selectionStart = 1;
        } else {
            m_selectionEnd = -1;
        }
        caret = 0;
        break;
    case gui_key_end:
        if (shift) {
            if (!has_selection())
                m_selectionStart = caret + 1;
            m_selectionEnd = line_length();
        } else {
            m_selectionEnd = -1;
        }
        caret = line_length();
        break;
    case gui_key_delete:
        delete_forward();
        break;
    case gui_key_backspace:
        delete_backward();
        break;
    case gui_key_a:
        if (control)
            select_all();
        break;
    case gui_key_c:
        if (control && has_selection() && !m_password && clipboard_set)
            clipboard_set(get_selected_text());
        break;
    case gui_key_x:
        if (control && has_selection() && !m_password) {
            if (clipboard_set)
                clipboard_set(get_selected_text());
            delete_selection();
            changed();
        }
        break;
    case gui_key_v:
        if (control && clipboard_get)
            insert(clipboard_get());
        break;
    default:
        break;
    }
}

bool gui_skin_text_editor::character(char32_t c, bool control)
{
    if (m_readOnly || control || c == 8)
        return false;
    delete_selection();
    caret = std::clamp(caret, 0, line_length());
    if (c == '\n' || c == '\r') {
        if (!m_multiLine)
            return false;
        std::string rest = m_lines[m_caretLine].substr(size_t(caret));
        m_lines[m_caretLine].resize(size_t(caret));
        m_lines.insert(m_lines.begin() + m_caretLine + 1, rest);
        ++m_caretLine;
        caret = 0;
        horizontal_scroll = 0;
    } else {
        std::string bytes = Utf8(c);
        if (bytes.empty())
            return false;
        insert_bytes(caret, bytes);
        caret += int32_t(bytes.size());
    }
    changed();
    return true;
}

// Before the first paint no line is known to fit, and the top line stays.
bool gui_skin_text_editor::follow_caret_line()
{
    if (visible_lines <= 0)
        return false;
    if (top_line + uint32_t(std::max(visible_lines, 0)) <= m_caretLine) {
        ++top_line;
        return true;
    }
    if (m_caretLine < top_line) {
        --top_line;
        return true;
    }
    return false;
}

int32_t gui_skin_text_editor::x_at(int32_t index) const
{
    if (m_x.empty() || index <= 0)
        return 0;
    return m_x[std::min(size_t(index), m_x.size() - 1)];
}

std::pair<int32_t, int32_t> gui_skin_text_editor::hit_test(gui_point point) const
{
    int32_t px = std::max(point.x - 2, 0);
    int32_t py = std::max(point.y - 2, 0);
    if (m_rows.empty())
        return { int32_t(m_caretLine), 0 };
    size_t row = top_line + (line_height > 0 ? uint32_t(py) / uint32_t(line_height) : 0);
    row = std::min(row, m_rows.size() - 1);
    int32_t origin = horizontal_scroll == 0 ? 0 : x_at(line_start(m_caretLine) + horizontal_scroll);
    auto [line, column] = m_rows[row];
    if (size_t(line) >= m_lines.size())
        return { int32_t(m_lines.size()) - 1, 0 };
    int32_t start = line_start(size_t(line));
    auto length = int32_t(m_lines[size_t(line)].size());
    // A row's first byte starts at 0: the entry before it is the right edge of the row before.
    int32_t first = column;
    while (column < length) {
        int32_t next = x_at(start + column + 1);
        int32_t left = column == first ? 0 : x_at(start + column);
        if (next - (next - left) / 2 - origin - px >= 0)
            break;
        ++column;
    }
    return { line, column };
}

void gui_skin_text_editor::mouse_down(gui_point point)
{
    m_selectionEnd = -1;
    auto [line, column] = hit_test(point);
    m_caretLine = uint32_t(line);
    caret = m_anchor = column;
    m_selectionStart = column + 1;
}

void gui_skin_text_editor::drag(gui_point point)
{
    auto [line, column] = hit_test(point);
    if (uint32_t(line) != m_caretLine)
        return;
    if (point.x - 2 < 2 && horizontal_scroll > 0)
        horizontal_scroll = std::max(horizontal_scroll - 5, 0);
    else if (visible_characters - std::max(horizontal_scroll, 0) < caret)
        horizontal_scroll = std::min(line_length(), horizontal_scroll + 10);
    m_selectionStart = std::min(column, m_anchor) + 1;
    m_selectionEnd = std::max(column, m_anchor);
    caret = column;
}

// A run of spaces or of other bytes is selected; past the line's end the last byte's run counts.
void gui_skin_text_editor::double_click(gui_point point)
{
    m_selectionEnd = -1;
    auto [line, column] = hit_test(point);
    m_caretLine = uint32_t(line);
    const std::string& text = m_lines[m_caretLine];
    auto length = int32_t(text.size());
    if (length == 0) {
        caret = 0;
        return;
    }
    column = std::min(column, length - 1);
    m_selectionStart = m_selectionEnd = column + 1;
    auto isSpace = [&](int32_t column) { return text[size_t(column)] == ' '; };
    if (column == 0) {
        while (m_selectionEnd < length && !isSpace(m_selectionEnd))
            ++m_selectionEnd;
    } else {
        bool space = isSpace(column);
        while (m_selectionStart > 1 && isSpace(m_selectionStart - 2) == space)
            --m_selectionStart;
        while (m_selectionEnd < length && isSpace(m_selectionEnd) == space)
            ++m_selectionEnd;
    }
    caret = m_selectionEnd;
}

std::string gui_skin_text_editor::shown_line(size_t line) const
{
    if (!m_password)
        return m_lines[line];
    return m_mask.substr(0, m_lines[line].size());
}

namespace {

// Bytes past the measured ones sit far beyond any view, each a little further than the one before.
constexpr int32_t kUnmeasured = 1 << 24;

} // namespace

bool gui_skin_text_editor::line_needed(size_t line) const
{
    if (visible_lines <= 0 || line == m_caretLine)
        return true;
    return line >= top_line && line <= size_t(top_line) + size_t(visible_lines);
}

// Wrapped rows start where a measured run first needs a second line. Without wrapping, measuring stops once
// the prefix reaches past reachX and covers reachBytes.
void gui_skin_text_editor::measure_line(line_layout& line, const measurer& measure, int32_t wrapWidth,
    int32_t lineHeight, int32_t reachX, int32_t reachBytes)
{
    const std::string& text = line.text;
    size_t rowFirst = size_t(line.rows.back());
    for (size_t k = line.x.size(); k <= text.size(); ++k) {
        if (wrapWidth <= 0 && reachX > 0 && int32_t(k) > reachBytes && line.x.back() > reachX)
            return;
        gui_size run = measure(text.substr(rowFirst, k - rowFirst), wrapWidth);
        int32_t width = run.width;
        if (wrapWidth > 0 && lineHeight > 0 && run.height > lineHeight && k - 1 > rowFirst) {
            line.rows.push_back(int32_t(k - 1));
            rowFirst = k - 1;
            width = measure(text.substr(k - 1, 1), 0).width;
        }
        line.x.push_back(width);
    }
    line.complete = true;
}

void gui_skin_text_editor::layout(const measurer& measure, int32_t lineHeight, int32_t wrapWidth)
{
    line_height = lineHeight;
    if (wrapWidth != m_layoutWrap || lineHeight != m_layoutHeight || layout_key != m_layoutKey) {
        m_layouts.clear();
        m_layoutWrap = wrapWidth;
        m_layoutHeight = lineHeight;
        m_layoutKey = layout_key;
    }
    m_layouts.resize(m_lines.size());
    m_x.assign(size_t(m_length) + 1, 0);
    m_lineStarts.assign(m_lines.size(), 0);
    m_rows.clear();
    // The caret line first: its scroll gives the origin the other lines are seen from.
    int32_t origin = 0;
    auto reach = [&](size_t j) { return visible_width > 0 ? origin + visible_width : 0; };
    auto prepare = [&](size_t j) {
        line_layout& line = m_layouts[j];
        std::string text = shown_line(j);
        if (line.text != text)
            line = line_layout { std::move(text) };
        int32_t bytes = j == m_caretLine ? std::max(caret, horizontal_scroll) : 0;
        if (line_needed(j) && !line.complete)
            measure_line(line, measure, wrapWidth, lineHeight, reach(j), bytes);
    };
    if (m_caretLine < m_lines.size()) {
        prepare(m_caretLine);
        const line_layout& caretLine = m_layouts[m_caretLine];
        if (horizontal_scroll > 0 && size_t(horizontal_scroll) < caretLine.x.size())
            origin = caretLine.x[size_t(horizontal_scroll)];
        // Measured only as far as the old origin allowed: the scroll may need more of it.
        if (!caretLine.complete && visible_width > 0 && caretLine.x.back() <= origin + visible_width)
            measure_line(m_layouts[m_caretLine], measure, wrapWidth, lineHeight, reach(m_caretLine),
                std::max(caret, horizontal_scroll));
    }
    int32_t before = 0;
    for (size_t j = 0; j < m_lines.size(); ++j) {
        if (j != m_caretLine)
            prepare(j);
        const line_layout& line = m_layouts[j];
        m_lineStarts[j] = before;
        for (int32_t row : line.rows)
            m_rows.emplace_back(int32_t(j), row);
        for (size_t k = 1; k <= line.text.size(); ++k) {
            size_t index = size_t(before) + k;
            if (index >= m_x.size())
                break;
            m_x[index] = k < line.x.size() ? line.x[k] : kUnmeasured + int32_t(k);
        }
        before += int32_t(line.text.size());
    }
}

} // namespace Toolkit
