// The owner-drawn combo box: field editing, the drop-down and its sizing, caret blink and painting.
#include "Toolkit/Owner/SkinCombobox.h"

#include "Toolkit/App.h"
#include "Toolkit/Clipboard.h"
#include "Toolkit/ComboBox.h"
#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinListbox.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/Popup.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/SystemColor.h"
#include "Toolkit/Window.h"

#include <algorithm>
#include <chrono>

namespace Toolkit {

// The drop-down list's widget: the skin list box's front inside the pop-up.
class gui_skin_combobox::list_holder : public gui_widget {
public:
    // The list takes this holder as its front, so the pop-up gets an ordinary child widget while
    // the list inside does the work.
    list_holder() { m_native = list.create(this, gui_style_owner_drawn | 0x200); }
    ~list_holder() override = default;

    gui_size get_natural_size() override { return list.get_best_size(); }
    int32_t get_kind() const override { return gui_kind_listbox; }
    const char* get_type_name() const override { return "gui_listbox"; }
    bool has_focus() const override { return list.has_focus(); }

    // Held by value: it is destroyed before the gui_widget base that serves as its front.
    gui_skin_listbox list;
};

namespace {

// The length of one phase, shown or hidden, so a full blink takes a second.
constexpr int64_t kComboBlinkNanoseconds = 500'000'000;
constexpr int32_t kMaxDropdownHeight = 400;

// A steady clock does not jump when the system time is set, so the difference to m_lastBlink stays
// a true elapsed time.
int64_t Now()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

class gui_skin_combobox_handler : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* self) override
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        if (e.button == 1 && c->m_state != gui_skin_disabled)
            c->press(e.position);
    }
    // The second press of a fast pair counts as a press of its own, so two quick clicks on the
    // button open and close the list.
    void on_double_click(gui_mouse_event& e, void* self) override { on_mouse_down(e, self); }
    void on_mouse_up(gui_mouse_event& e, void* self) override
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        // Comes before the button and state tests, so a release ends a text drag even when the
        // field was disabled in the meantime.
        c->m_editor.drag_end();
        if (e.button == 1 && c->m_state != gui_skin_disabled)
            c->set_state(gui_skin_hot);
    }
    void on_mouse_drag(gui_mouse_event& e, void* self) override
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        // Only a drag that press began in the text selects; one that started on the arrow button
        // is ignored.
        if (e.button != 1 || c->m_state == gui_skin_disabled || !c->m_editor.is_dragging())
            return;
        c->m_editor.drag(e.position);
        c->refresh();
    }
    void on_mouse_move(gui_mouse_event& e, void* self) override { cursor(e, self); }
    void on_mouse_enter(gui_mouse_event& e, void* self) override
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        if (c->m_state == gui_skin_disabled)
            return;
        c->set_state(gui_skin_hot);
        cursor(e, self);
    }
    void on_mouse_leave(gui_mouse_event&, void* self) override
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        c->m_surface->set_cursor(0);
        if (c->m_state != gui_skin_disabled)
            c->set_state(gui_skin_normal);
    }
    void on_key_down(gui_key_event& e, void* self) override { static_cast<gui_skin_combobox*>(self)->key(e); }
    void on_char(gui_char_event& e, void* self) override
    {
        static_cast<gui_skin_combobox*>(self)->character(e.character);
    }
    void on_modifier_key(gui_key_event& e, void* self) override
    {
        // Kept for character, whose event is passed on as a bare character without modifiers.
        static_cast<gui_skin_combobox*>(self)->m_controlHeld = (e.modifiers & gui_modifier_control) != 0;
    }
    void on_focus_in(gui_event&, void* self) override
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        // The caret shows at once and gets a full phase, because the blink time restarts with it.
        c->m_focused = c->m_caretShown = true;
        c->m_lastBlink = Now();
        c->refresh();
    }
    void on_focus_out(gui_event&, void* self) override
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        // The caret flag is left alone here; the next idle call sees the lost focus, clears it and
        // repaints.
        c->m_focused = false;
        c->m_editor.clear_selection();
        c->refresh();
    }
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_combobox*>(self)->paint(e); }

private:
    static void cursor(const gui_mouse_event& e, void* self)
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        // m_buttonX is the value of the last paint. The text cursor applies only left of the
        // button and only while the field can be edited.
        c->m_surface->set_cursor(c->m_editable && e.position.x < c->m_buttonX ? 2 : 0);
    }
};

// The list's presses and paints, the top-level window's size and move, and the application's idle event.
// The window and the list raise more of these kinds than are meant, so each reaction checks its sender.
class gui_skin_combobox_parts : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* self) override
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        if (e.sender != c->m_list.get())
            return;
        // The list has already toggled the row under the press.
        gui_skin_listbox& list = c->get_list();
        int32_t row = list.get_selected_index();
        // set_selection raises on_select, whose handler may delete the combo box. Both c and list
        // would then dangle, so nothing after the call may touch them before the watch has been
        // asked.
        gui_object_watch alive(c->m_front);
        if (row >= 0)
            c->set_selection(row);
        if (!alive)
            return;
        c->close_dropdown();
        // A row left selected would be taken by idle as a pending choice the next time the list is
        // open and loses the focus.
        list.clear_selection();
        c->m_front->set_focus();
    }
    void on_double_click(gui_mouse_event& e, void* self) override { on_mouse_down(e, self); }
    void on_paint(gui_paint_event& e, void* self) override
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        // Sizing while the list paints lets the drop-down follow its current row count and the
        // front's font.
        if (e.sender == c->m_list.get())
            c->size_dropdown();
    }
    void on_size(gui_size_event& e, void* self) override { close(e, self); }
    void on_move(gui_event& e, void* self) override { close(e, self); }
    void on_idle(gui_event&, void* self) override { static_cast<gui_skin_combobox*>(self)->idle(Now()); }

private:
    // The pop-up is placed when it opens, so a window that moves or changes size closes it. The
    // list's selection is dropped without being chosen.
    static void close(const gui_event& e, void* self)
    {
        auto* c = static_cast<gui_skin_combobox*>(self);
        if (e.sender != c->m_window)
            return;
        c->close_dropdown();
        c->get_list().clear_selection();
    }
};

namespace {

gui_skin_combobox_handler g_comboboxHandler;
gui_skin_combobox_parts g_comboboxParts;

} // namespace

// Defined here, like the destructor, because the unique_ptr members need the full types of
// list_holder and gui_popup, which the header only declares.
gui_skin_combobox::gui_skin_combobox() = default;

gui_skin_combobox::~gui_skin_combobox()
{
    // The handlers go first: the window and the application can outlive this object and would
    // otherwise call back with a dead pointer. The list is then destroyed before the pop-up that
    // has it as a child.
    if (m_windowConnected && m_window)
        m_window->disconnect(&g_comboboxParts, this);
    gui_app::instance().disconnect(&g_comboboxParts, this);
    destroy_surface();
    m_list.reset();
    m_popup.reset();
}

gui_native_window* gui_skin_combobox::create(gui_combobox* front, int32_t style)
{
    // The cast selects the other overload, since a gui_widget pointer does not convert to
    // gui_combobox; this method therefore cannot call itself.
    return create(static_cast<gui_widget*>(front), uint32_t(style));
}

void gui_skin_combobox::deselect(int32_t index)
{
    if (index == m_currentItem)
        clear_selection();
}

gui_native_window* gui_skin_combobox::create(gui_widget* front, uint32_t style)
{
    // Marks the width as not yet measured: the first paint uses the minimum of 16, stores the
    // width for the font and asks for another paint.
    m_buttonWidth = -1;
    gui_native_window* native = create_surface(front, g_comboboxHandler, this);
    m_currentItem = -1;
    m_lastBlink = Now();
    // Runs for every text change of the editor. m_quiet tells changes made by this class from
    // those of the user, which alone may drop the current item and raise on_change.
    m_editor.on_changed = [this] {
        if (!m_quiet)
            edited();
    };
    m_editor.clipboard_get = [] { return gui_clipboard_paste(); };
    m_editor.clipboard_set = [](const std::string& text) { gui_clipboard_copy(text); };
    set_style_flags(style);
    // The 100 by 100 here and on the list is only a start; size_dropdown replaces it when the list
    // first paints.
    m_popup = std::make_unique<gui_popup>("", 0, 0, 100, 100);
    m_list = std::make_unique<list_holder>();
    m_list->set_size(100, 100);
    m_list->connect(&g_comboboxParts, this);
    m_list->set_border(1);
    m_popup->add_child(m_list.get(), gui_align_left, 0, true);
    // The idle event drives both the caret blink and the closing after a lost focus. The
    // destructor undoes this connection.
    gui_app::instance().connect(&g_comboboxParts, this);
    return native;
}

gui_skin_listbox& gui_skin_combobox::get_list() const
{
    return m_list->list;
}

gui_widget* gui_skin_combobox::get_list_widget() const
{
    return m_list.get();
}

void gui_skin_combobox::set_style_flags(uint32_t flags)
{
    m_editable = (flags & 0x1) == 0;
    m_editor.set_style(m_editable ? 0 : 1);
    refresh();
}

// The text no longer stands for a list item, so the index is dropped before the front's handler
// can ask for it. Raising comes last because that handler may delete the combo box.
void gui_skin_combobox::edited()
{
    m_currentItem = -1;
    gui_event record(m_front);
    gui_object::raise_event(record, gui_slot::on_change);
}

void gui_skin_combobox::insert(const std::string& text, int32_t index)
{
    get_list().insert_item(text, index);
}

std::string gui_skin_combobox::get_item_text(int32_t index) const
{
    return get_list().get_item(index);
}

void gui_skin_combobox::set_item_text(const std::string& text, int32_t index)
{
    get_list().set_item(text, index);
}

void gui_skin_combobox::set_selection(int32_t index)
{
    // Choosing the current item again raises nothing. The arrow keys rely on the range test: Down
    // on the last row passes count() and is simply ignored.
    if (index < 0 || index >= count() || index == m_currentItem)
        return;
    m_editor.clear_selection();
    m_currentItem = index;
    // Without this the editor's change would run edited, which sets the index just stored back to
    // -1 and raises on_change as well.
    m_quiet = true;
    m_editor.set_text(get_list().get_item(index));
    m_quiet = false;
    // Counted in bytes, like the size of the string: the end of an editable text, the start of a
    // read-only one.
    m_editor.caret = m_editable ? int32_t(m_editor.get_text().size()) : 0;
    refresh();
    // Last: the handler may delete the combo box.
    gui_event record(m_front);
    gui_object::raise_event(record, gui_slot::on_select);
}

// Drops the highlight and the index only; the text stays in the field and no event is raised.
void gui_skin_combobox::clear_selection()
{
    m_editor.clear_selection();
    m_currentItem = -1;
    refresh();
}

void gui_skin_combobox::remove(int32_t index)
{
    get_list().remove_item(index);
}

std::string gui_skin_combobox::get_selected_text() const
{
    return m_currentItem < 0 ? std::string() : get_list().get_item(m_currentItem);
}

int32_t gui_skin_combobox::count() const
{
    return get_list().count();
}

// Appends to what the vector holds and returns its whole size, whereas get_selections empties it
// first.
int32_t gui_skin_combobox::get_selected_indices(std::vector<int32_t>& indices) const
{
    if (m_currentItem >= 0)
        indices.push_back(m_currentItem);
    return int32_t(indices.size());
}

int32_t gui_skin_combobox::get_selections(std::vector<int32_t>& indices) const
{
    indices.clear();
    if (m_currentItem >= 0)
        indices.push_back(m_currentItem);
    return int32_t(indices.size());
}

int32_t gui_skin_combobox::find(const std::string& text) const
{
    return get_list().find_item(text);
}

void gui_skin_combobox::set_items(const std::vector<std::string>& texts)
{
    // Also empties the field and drops the current item, so an index into the old rows does not
    // survive into the new ones.
    clear();
    get_list().set_items(texts);
}

// The caret is kept within the emptied text.
void gui_skin_combobox::clear()
{
    get_list().clear_items();
    m_currentItem = -1;
    m_quiet = true;
    m_editor.set_text("");
    m_quiet = false;
    m_editor.caret = 0;
    refresh();
}

int32_t gui_skin_combobox::row_at(int32_t y) const
{
    return get_list().row_at(y);
}

gui_size gui_skin_combobox::compute_empty_size() const
{
    gui_size m = gui_painter::measure(m_front->get_font(), "M", 0);
    return { m.width + 24, m.height + 2 };
}

gui_size gui_skin_combobox::compute_best_size() const
{
    if (count() == 0)
        return compute_empty_size();
    gui_size text = m_front->get_text_size_cache();
    // Measured from a sample and not from the items, so the best width does not depend on the
    // list's contents. The result is cached on the front; a width or height of 0 or less counts as
    // not cached.
    if (text.width <= 0 || text.height <= 0) {
        text = gui_painter::measure(m_front->get_font(), "ABCD", 0);
        m_front->set_text_size_cache(text);
    }
    // The room for the arrow grows with the font but is at least 24: height 12 gives 24, 16 gives
    // 24 and 20 gives 28. Both branches meet at 16, so there is no jump.
    int32_t width = text.height < 17 ? text.width + 24 : text.width + text.height + 8;
    return { width, text.height + 2 };
}

void gui_skin_combobox::apply_style()
{
    m_front->hand_style("listbox-", m_list.get());
}

void gui_skin_combobox::set_text(const std::string& text)
{
    if (!m_editable)
        return;
    m_editor.clear_selection();
    // The editor's own notice is held back so that on_change is raised once, by the last line, and
    // the current item is not dropped through edited.
    m_quiet = true;
    m_editor.set_text(text);
    m_quiet = false;
    // A caret beyond the new text is pulled back: 7 in a text of 3 bytes becomes 3.
    m_editor.caret = std::min(m_editor.caret, int32_t(text.size()));
    refresh();
    // Last: the handler may delete the combo box.
    gui_event record(m_front);
    gui_object::raise_event(record, gui_slot::on_change);
}

void gui_skin_combobox::open_dropdown()
{
    m_popup->show_below(true, m_front, nullptr);
    m_dropped = true;
    // Found by walking up the parents at the first opening and kept from then on.
    if (!m_window) {
        for (gui_widget* w = m_front; w; w = w->get_parent()) {
            if (w->get_kind() == gui_kind_window) {
                m_window = static_cast<gui_window*>(w);
                break;
            }
        }
    }
    if (!m_window) {
        gui_app::report_error("Combo box not part of a window. Should not be possible to get here");
        return;
    }
    // The window is listened to only while the list is open; the flag keeps one connection for
    // close_dropdown to undo.
    if (!m_windowConnected) {
        m_window->connect(&g_comboboxParts, this);
        m_windowConnected = true;
    }
}

void gui_skin_combobox::close_dropdown()
{
    m_popup->show_popup(false, nullptr);
    m_dropped = false;
    if (m_windowConnected && m_window) {
        m_window->disconnect(&g_comboboxParts, this);
        m_windowConnected = false;
    }
}

void gui_skin_combobox::press(gui_point point)
{
    m_editor.clear_selection();
    // Remembered because close_dropdown resets m_dropped. A press in the text while the list is
    // open only closes it and places no caret.
    bool wasDropped = m_dropped;
    if (m_dropped)
        close_dropdown();
    else if (!m_editable || point.x >= m_buttonX)
        open_dropdown();
    m_editor.drag_end();
    if (point.x >= m_buttonX)
        m_state = gui_skin_pressed;
    else if (m_editable && !wasDropped)
        m_editor.mouse_down(point);
    refresh();
}

void gui_skin_combobox::key(const gui_key_event& event)
{
    bool shift = (event.modifiers & gui_modifier_shift) != 0;
    bool control = (event.modifiers & gui_modifier_control) != 0;
    switch (event.key) {
    case gui_key_a:
        if (control)
            m_editor.select_all();
        break;
    // Select all and copy stand outside the m_editable test, so they work in a read-only field
    // too.
    case gui_key_c:
        if (control && m_editor.has_selection())
            gui_clipboard_copy(m_editor.get_selected_text());
        break;
    case gui_key_up:
        // Selecting raises last: the handler may delete the combo box.
        set_selection(m_currentItem > 0 ? m_currentItem - 1 : std::max(find(get_text()) - 1, 0));
        return;
    case gui_key_down:
        // Index 0 takes the lookup path as well: its text found at 0 leads to 1.
        set_selection(m_currentItem > 0 ? m_currentItem + 1 : std::max(find(get_text()) + 1, 0));
        return;
    default:
        if (m_editable) {
            // A key that changes the text reaches the front's on_change through edited, so the
            // combo box may be gone when key_down returns.
            gui_object_watch alive(m_front);
            m_editor.key_down(event.key, shift, control, m_buttonX - 4);
            if (!alive)
                return;
        }
        break;
    }
    refresh();
}

// A typed character replacing the selection makes one change, not two.
void gui_skin_combobox::character(char32_t c)
{
    // Backspace and line breaks are not text to insert, and a character typed with Control held
    // belongs to a shortcut.
    if (!m_editable || m_controlHeld || c == 8 || c == '\n' || c == '\r')
        return;
    m_quiet = true;
    bool typed = m_editor.character(c, false);
    m_quiet = false;
    if (!typed)
        return;
    // The last paint found the caret at the right edge of a full field, so the view moves on by
    // one character to keep the new one in sight.
    if (m_overflowing)
        ++m_editor.horizontal_scroll;
    refresh();
    edited();
}

void gui_skin_combobox::size_dropdown()
{
    gui_skin_listbox& list = get_list();
    m_list->set_font(m_front->get_font());
    int32_t h = gui_painter::measure(m_front->get_font(), "M", 0).height;
    // Without a usable font height there is no row height, so the old size stays.
    if (h <= 0)
        return;
    m_listRows = list.count();
    // As wide as the field and at least one row high. With rows of 16, no items give 16, 5 give
    // 80, and 30 give 400 instead of 480.
    gui_size size { m_front->get_current_size().width, std::max(std::min(m_listRows * h, kMaxDropdownHeight), h) };
    // This runs inside the list's paint; resizing only on a difference keeps paint and resize from
    // setting each other off without end.
    if (m_list->get_current_size() != size) {
        m_popup->set_size(size.width, size.height);
        m_list->set_size(size.width, size.height);
    }
}

void gui_skin_combobox::idle(int64_t now)
{
    bool shown = m_caretShown;
    if (m_focused && m_editable) {
        if (now - m_lastBlink >= kComboBlinkNanoseconds) {
            m_caretShown = !m_caretShown;
            m_lastBlink = now;
        }
    } else {
        // Without focus or in a read-only field the caret stays hidden, and the blink time moves
        // along with the clock.
        m_caretShown = false;
        m_lastBlink = now;
    }
    // Idle calls are frequent, so only a real change of the caret repaints.
    if (shown != m_caretShown)
        refresh();
    // The focus may move between field, pop-up and list; only when none of them has it does the
    // list close, and a row selected in it by then is chosen.
    if (m_dropped && !m_focused && !m_popup->has_focus() && !m_list->has_focus()) {
        int32_t row = get_list().get_selected_index();
        // Closed first: selecting raises, and the handler may delete the combo box.
        close_dropdown();
        if (row >= 0)
            set_selection(row);
    }
}

// Besides drawing, this stores what the input code works with: the button's x, the number of
// visible characters and whether the field is full. Those values are therefore as old as the last
// paint.
void gui_skin_combobox::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    gui_color text = m_state == gui_skin_disabled
        ? paint.style("disabled-text-color", gui_color::from_system(gui_system_gray_text))
        : paint.style("text-color", gui_color::from_system(gui_system_button_text));
    gui_color border = m_state >= gui_skin_hot
        ? paint.style("border-color", gui_color::from_system(gui_system_button_shadow))
        : paint.style("disabled-border-color", gui_color::from_system(gui_system_button_shadow));
    gui_color background = paint.style("background-color", { 255, 255, 255, 255 });
    gui_color arrow = paint.style("arrow-color", { 0, 0, 0, 255 });
    int32_t w = paint.size.width;
    int32_t h = paint.size.height;
    paint.painter.draw_rectangle({ 0, 0, w, h }, { border, background, true, 1 });
    int32_t bw = std::max(m_buttonWidth, 16);
    // One pixel is left for the border: width 120 and button 20 put it at 99, and the text area
    // below then spans 2 to 98.
    gui_rect button { w - bw - 1, 1, bw, h - 2 };
    m_buttonX = button.x;
    paint.look.draw_button(button, m_state);
    int32_t d = bw / 5;
    gui_point c = button.centre();
    // The tip lies d below the centre and the base d above it, so the arrow points down.
    paint.painter.draw_polygon(
        { { c.x, c.y + d }, { c.x - d, c.y - d }, { c.x + d, c.y - d } }, { arrow, arrow, true, 1 });

    gui_rect area { 2, 2, w - bw - 4, h - 4 };
    const std::string shown = m_editor.get_text();
    gui_size m = paint.painter.measure_text("M", 0);
    // Has to run before edge is used, as the character positions come from this layout with the
    // painter's current font.
    m_editor.layout([&](const std::string& run, int32_t) { return paint.painter.measure_text(run, 0); }, m.height, 0);
    auto edge = [&](int32_t n) { return m_editor.x_at(n); };
    auto length = int32_t(shown.size());
    // The scroll is the index of the first character shown; the text may have become shorter since
    // it was set.
    int32_t f = std::clamp(m_editor.horizontal_scroll, 0, length);
    bool overflow = false;
    int32_t visible = 0;
    int32_t selectionX = -1, selectionWidth = 0;
    for (int32_t i = f; i < length; ++i) {
        // Only whole characters count: with edges 0, 8, 16, 24 and an area of 20, two are visible
        // and the third marks the overflow.
        if (edge(i + 1) - edge(f) > area.width) {
            overflow = true;
            break;
        }
        ++visible;
        if (m_editor.has_selection() && i + 1 >= m_editor.selection_start() && i + 1 <= m_editor.selection_end()) {
            if (selectionX < 0)
                selectionX = edge(i);
            selectionWidth += edge(i + 1) - edge(i);
        }
    }
    if (!overflow)
        overflow = edge(length) - edge(f) + m.width + 2 >= area.width;
    if (selectionX >= 0)
        paint.look.fill_selection({ 2 + selectionX - edge(f), 2, selectionWidth, m.height });
    paint.text(area, shown.substr(size_t(f), size_t(visible)), text, gui_text_left_top, false);
    m_overflowing = overflow && m_editor.caret - f >= visible - 1;
    m_editor.visible_characters = visible;
    if (m_caretShown) {
        // Held within the visible part, so a caret scrolled out of view is drawn at the nearer
        // end.
        int32_t x = 2 + edge(std::clamp(m_editor.caret, f, f + visible)) - edge(f);
        paint.painter.draw_line({ x, 0 }, { x, m.height }, { arrow, arrow, false, 1 });
    }
    // The button follows the font: height 16 gives 20. The extra paint finds the width equal and
    // asks for no further one.
    if (m_buttonWidth != m.height + 4) {
        m_buttonWidth = m.height + 4;
        refresh();
    }
}

} // namespace Toolkit
