// The owner-drawn text box: its parts, input handlers, caret blink and painting over the editing model.
#include "Toolkit/Owner/SkinTextbox.h"

#include "Toolkit/App.h"
#include "Toolkit/Clipboard.h"
#include "Toolkit/Font.h"
#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/SystemColor.h"
#include "Toolkit/TextBox.h"

#include <algorithm>
#include <chrono>

namespace Toolkit {

namespace {

constexpr int64_t kTextBlinkNanoseconds = 500'000'000;
constexpr gui_color kBlack { 0, 0, 0, 255 };

int64_t Now()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsContinuation(char c)
{
    return (uint8_t(c) & 0xC0) == 0x80;
}

// Runs cut out of UTF-8 text by byte may split a character: the split pieces measure as nothing.
std::string WholeCharacters(const std::string& text)
{
    size_t first = 0;
    while (first < text.size() && IsContinuation(text[first]))
        ++first;
    size_t end = text.size();
    size_t lead = end;
    while (lead > first && IsContinuation(text[lead - 1]))
        --lead;
    if (lead > first) {
        auto byte = uint8_t(text[lead - 1]);
        size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (end - (lead - 1) < need)
            end = lead - 1;
    }
    return text.substr(first, end - first);
}

} // namespace

class gui_skin_textbox_handler : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* self) override
    {
        if (auto* t = usable(e, self)) {
            t->m_editor.mouse_down(e.position);
            t->refresh();
        }
    }
    void on_mouse_drag(gui_mouse_event& e, void* self) override
    {
        if (auto* t = usable(e, self)) {
            t->m_editor.drag(e.position);
            t->refresh();
        }
    }
    void on_double_click(gui_mouse_event& e, void* self) override
    {
        if (auto* t = usable(e, self)) {
            t->m_editor.double_click(e.position);
            t->refresh();
        }
    }
    void on_mouse_enter(gui_mouse_event&, void* self) override
    {
        static_cast<gui_skin_textbox*>(self)->m_surface->set_cursor(2);
    }
    void on_mouse_leave(gui_mouse_event&, void* self) override
    {
        static_cast<gui_skin_textbox*>(self)->m_surface->set_cursor(0);
    }
    void on_key_down(gui_key_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_textbox*>(self);
        if (t->m_editor.read_only())
            return;
        bool shift = gui_app::is_key_down(gui_key_shift);
        bool control = gui_app::is_key_down(gui_key_control);
        t->m_editor.key_down(e.key, shift, control, t->m_front->get_current_size().width - 10);
        t->after_edit();
    }
    void on_char(gui_char_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_textbox*>(self);
        if (t->m_editor.character(e.character, gui_app::is_key_down(gui_key_control)))
            t->after_edit();
    }
    void on_wheel(gui_wheel_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_textbox*>(self);
        gui_wheel_event record = e;
        record.handled = false;
        record.sender = t->m_scrollbar.get();
        gui_object::raise_event(record, gui_slot::on_wheel);
    }
    void on_focus_in(gui_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_textbox*>(self);
        t->m_focused = true;
        t->refresh();
    }
    void on_focus_out(gui_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_textbox*>(self);
        t->m_focused = false;
        t->m_editor.focus_lost();
        t->refresh();
    }
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_textbox*>(self)->paint(e); }

private:
    static gui_skin_textbox* usable(const gui_mouse_event& e, void* self)
    {
        auto* t = static_cast<gui_skin_textbox*>(self);
        return e.button == 1 && t->m_state != gui_skin_disabled ? t : nullptr;
    }
};

// The layout's size and focus, the scroll bar's changes and the application's idle event.
class gui_skin_textbox_parts : public gui_event_handler {
public:
    // The front's window is the layout's: focus given to the front belongs to the surface, where the editor
    // reads the keys.
    void on_focus_in(gui_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_textbox*>(self);
        if (e.sender == t->m_layout.get())
            t->m_surface->set_focus();
    }
    void on_size(gui_size_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_textbox*>(self);
        t->update_scrollbar();
        t->refresh();
    }
    void on_change(gui_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_textbox*>(self);
        t->m_editor.top_line = uint32_t(std::max(t->m_scrollbar->get_position(), 0));
        t->refresh();
    }
    void on_idle(gui_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_textbox*>(self);
        if (t->m_barPending) {
            t->m_barPending = false;
            t->update_scrollbar();
        }
        t->blink(Now());
    }
};

namespace {

gui_skin_textbox_handler g_textboxHandler;
gui_skin_textbox_parts g_textboxParts;

} // namespace

gui_skin_textbox::gui_skin_textbox() = default;

gui_skin_textbox::~gui_skin_textbox()
{
    gui_app::instance().disconnect(&g_textboxParts, this);
    // The parts go before the layout that holds them; the layout's window stays with the front.
    m_scrollbar.reset();
    destroy_surface();
    m_layout.reset();
}

gui_native_window* gui_skin_textbox::create(gui_textbox* front, const std::string& text, int32_t style)
{
    return create(static_cast<gui_widget*>(front), text, uint32_t(style));
}

gui_native_window* gui_skin_textbox::create(gui_widget* front, const std::string& text, uint32_t style)
{
    create_surface(front, g_textboxHandler, this);
    m_editor.set_style(style);
    m_editor.caret = 0;
    m_editor.on_changed = [this] {
        gui_event record(m_front);
        gui_object::raise_event(record, gui_slot::on_change);
    };
    m_editor.clipboard_get = [] { return gui_clipboard_paste(); };
    m_editor.clipboard_set = [](const std::string& text) { gui_clipboard_copy(text); };
    m_focused = m_caretShown = false;
    m_blinkTime = Now();
    m_editor.set_text(text);

    m_scrollbar
        = std::make_unique<gui_scrollbar>(int32_t(uint32_t(gui_style_owner_drawn) | uint32_t(gui_scrollbar_vertical)));
    m_scrollbar->set_border(0);
    m_scrollbar->connect(&g_textboxParts, this);
    m_layout = std::make_unique<gui_sizer>(gui_sizer_manual, 1);
    m_layout->connect(&g_textboxParts, this);
    // The surface moves from the front into the layout.
    m_surface->set_parent(nullptr);
    m_layout->add_child(m_surface.get(), gui_align_left, 0, true);
    m_layout->add_child(m_scrollbar.get(), gui_align_left, 0, true);
    m_layout->set_parent(front);
    gui_app::instance().connect(&g_textboxParts, this);
    return m_layout->get_native_widget();
}

void gui_skin_textbox::apply_style()
{
    m_front->hand_style("scrollbar-", m_scrollbar.get());
    refresh();
}

void gui_skin_textbox::set_text(const std::string& text)
{
    m_editor.set_text(text);
    refresh();
}

void gui_skin_textbox::insert(const std::string& text)
{
    m_editor.insert(text);
    refresh();
}

gui_size gui_skin_textbox::get_best_size() const
{
    gui_size m = gui_painter::measure(m_front->get_font(), "M", 0);
    return { m.width + 4, m.height + 4 };
}

void gui_skin_textbox::after_edit()
{
    update_scrollbar();
    if (m_editor.follow_caret_line())
        m_scrollbar->set_position(int32_t(m_editor.top_line));
    m_caretShown = true;
    refresh();
}

void gui_skin_textbox::blink(int64_t now)
{
    bool shown = m_caretShown;
    if (!m_focused) {
        m_blinkTime = now;
        m_caretShown = false;
    } else if (now - m_blinkTime >= kTextBlinkNanoseconds) {
        m_blinkTime = now;
        m_caretShown = !m_caretShown;
    }
    if (shown != m_caretShown)
        refresh();
}

void gui_skin_textbox::update_scrollbar()
{
    auto lines = int32_t(m_editor.lines().size());
    gui_size size = m_layout->get_current_size();
    int32_t visible = m_editor.visible_lines;
    bool shown = lines > visible && visible != 0;
    if (shown) {
        m_scrollbar->set_range(0, lines + 1);
        m_scrollbar->set_steps(gui_app::get_wheel_lines(), visible);
    }
    m_scrollbar->show(shown);
    if (shown) {
        int32_t width = m_scrollbar->get_natural_size().width;
        size.width -= width;
        m_scrollbar->set_native_position(size.width, 0);
        m_scrollbar->resize(width, size.height, true);
        m_scrollbar->refresh();
    }
    m_surface->resize(size.width, size.height, true);
    m_surface->refresh();
}

void gui_skin_textbox::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    int32_t w = paint.size.width;
    int32_t h = paint.size.height;
    const gui_color field = paint.style("background-color", paint.own_background({ 255, 255, 255, 255 }));
    paint.painter.draw_rectangle({ 0, 0, w, h }, { field, field, true, 1 });
    // The frame: the dark edges above and left, the light ones below and right, black unless the style says.
    const gui_color dark = paint.style("dark-border-color", kBlack);
    const gui_color light = paint.style("light-border-color", kBlack);
    if (w > 0 && h > 0) {
        paint.painter.draw_line({ 0, h - 1 }, { 0, 0 }, { dark, dark, false, 1 });
        paint.painter.draw_line({ 0, 0 }, { w - 1, 0 }, { dark, dark, false, 1 });
        paint.painter.draw_line({ w - 1, 0 }, { w - 1, h - 1 }, { light, light, false, 1 });
        paint.painter.draw_line({ w - 1, h - 1 }, { 0, h - 1 }, { light, light, false, 1 });
    }
    int32_t wrap = m_editor.word_wrap() ? w - 4 : 0;
    int32_t lineHeight = paint.painter.measure_text("M", 0).height;
    const int32_t visibleBefore = m_editor.visible_lines;
    m_editor.visible_lines = lineHeight < 1 ? 0 : (h - 4) / lineHeight;
    // The lines that fit are known only now: the bar a size change set up before the first paint is set up again
    // once this paint is over, at the next idle event.
    if (m_editor.visible_lines != visibleBefore)
        m_barPending = true;
    m_editor.visible_width = std::max(w - 4, 1);
    gui_font* font = m_front->get_font();
    m_editor.layout_key = font
        ? font->get_face_name() + "/" + std::to_string(font->get_size()) + "/" + std::to_string(font->get_style())
        : std::string();
    m_editor.layout([&](const std::string& text,
                        int32_t width) { return paint.painter.measure_text(WholeCharacters(text), width); },
        lineHeight, wrap);
    const std::vector<std::string>& lines = m_editor.lines();
    uint32_t caretLine = m_editor.caret_line();
    int32_t origin = m_editor.horizontal_scroll == 0
        ? 0
        : m_editor.x_at(m_editor.line_start(caretLine) + m_editor.horizontal_scroll);
    int32_t top = 2;
    for (size_t line = m_editor.top_line; line < lines.size() && top + lineHeight <= h - 4 + 2; ++line) {
        if (m_editor.word_wrap()) {
            gui_size size = paint.painter.measure_text(WholeCharacters(m_editor.shown_line(line)), wrap);
            paint_line(paint, line, top, origin);
            top += size.height > 0 ? size.height : lineHeight;
            continue;
        }
        if (line == caretLine) {
            if (!paint_caret_line(paint, line, top, origin))
                return;
        } else {
            paint_line(paint, line, top, origin);
        }
        top += lineHeight;
    }
}

// The text and the caret: the system's colours, the front's own text colour over them, its style entry over that.
gui_color gui_skin_textbox::text_color(const gui_skin_paint& paint) const
{
    if (m_state == gui_skin_disabled && !m_editor.read_only())
        return gui_color::from_system(gui_system_gray_text);
    return paint.style("text-color", paint.own_foreground(gui_color::from_system(gui_system_button_text)));
}

// A line other than the caret line, or any line with word wrap.
void gui_skin_textbox::paint_line(gui_skin_paint& paint, size_t line, int32_t top, int32_t origin)
{
    std::string text = m_editor.shown_line(line);
    int32_t lineHeight = m_editor.line_height;
    int32_t w = paint.size.width;
    const gui_color color = text_color(paint);
    int32_t start = m_editor.line_start(line);
    if (m_editor.word_wrap()) {
        gui_size size = paint.painter.measure_text(WholeCharacters(text), w - 4);
        paint.text({ 2, top, size.width, size.height }, text, color, gui_text_left_top, true);
        if (line != m_editor.caret_line() || !m_caretShown)
            return;
        int32_t rows = 0;
        for (int32_t i = 1; i < m_editor.caret; ++i)
            rows += m_editor.x_at(start + i + 1) < m_editor.x_at(start + i) ? 1 : 0;
        int32_t x = m_editor.x_at(start + m_editor.caret) - origin + 2;
        int32_t y = top + rows * lineHeight;
        paint.painter.draw_line({ x, y }, { x, y + lineHeight }, { color, color, false, 1 });
        return;
    }
    int32_t first = -1;
    int32_t count = 0;
    for (int32_t m = 0; m < int32_t(text.size()); ++m) {
        int32_t right = m_editor.x_at(start + m + 1) - origin;
        if (right >= w - 4)
            break;
        if (right < 0)
            continue;
        if (first < 0)
            first = m;
        ++count;
    }
    if (first >= 0)
        paint.text(
            { 2, top, w - 2, lineHeight }, text.substr(size_t(first), size_t(count)), color, gui_text_left_top, false);
}

// The caret line without word wrap: visible run, selection and caret. False when the scroll had to move
// and another paint was asked for instead.
bool gui_skin_textbox::paint_caret_line(gui_skin_paint& paint, size_t line, int32_t top, int32_t origin)
{
    std::string text = m_editor.shown_line(line);
    int32_t lineHeight = m_editor.line_height;
    int32_t w = paint.size.width;
    int32_t start = m_editor.line_start(line);
    auto left = [&](int32_t m) { return m == 0 ? 0 : m_editor.x_at(start + m); };
    const gui_color color = text_color(paint);
    int32_t first = -1, count = 0, selectionFirst = -1, selectionLast = -1, selectionX = 0, selectionWidth = 0;
    bool selection = m_editor.has_selection();
    for (int32_t m = 0; m < int32_t(text.size()); ++m) {
        int32_t right = m_editor.x_at(start + m + 1) - origin;
        if (right >= w - 4)
            break;
        if (right < 0)
            continue;
        if (first < 0)
            first = m;
        ++count;
        if (selection && m + 1 >= m_editor.selection_start() && m + 1 <= m_editor.selection_end()) {
            if (selectionFirst < 0) {
                selectionFirst = m;
                selectionX = left(m);
            }
            selectionLast = m;
            selectionWidth += m_editor.x_at(start + m + 1) - left(m);
        }
    }
    int32_t shownOrigin = first <= 0 ? 0 : left(first);
    if (first >= 0)
        paint.text(
            { 2, top, w - 2, lineHeight }, text.substr(size_t(first), size_t(count)), color, gui_text_left_top, false);
    if (selectionFirst >= 0) {
        gui_rect area { 2 + selectionX - shownOrigin, top, selectionWidth, lineHeight };
        paint.look.fill_selection(area);
        paint.text(area, text.substr(size_t(selectionFirst), size_t(selectionLast - selectionFirst + 1)),
            gui_color::from_system(gui_system_highlight_text), gui_text_left_top, false);
    }
    m_editor.visible_characters = count;
    int32_t caret = std::min(m_editor.caret, int32_t(text.size()));
    int32_t x = caret == 0 ? 0 : m_editor.x_at(start + caret) - shownOrigin;
    int32_t& scroll = m_editor.horizontal_scroll;
    // The scroll converges one byte per paint until the caret is inside the text area.
    if ((x < 0 && scroll > 0) || (caret == 0 && scroll > 0) || (x > w - 4 && scroll < caret)) {
        scroll = caret == 0 ? 0 : x < 0 ? scroll - 1 : scroll + 1;
        refresh();
        return false;
    }
    if (m_caretShown)
        paint.painter.draw_line({ x + 2, top }, { x + 2, top + lineHeight }, { color, color, false, 1 });
    return true;
}

} // namespace Toolkit
