// The recording back-end's windows.
#include "Toolkit/FakeBackend.h"

#include "Toolkit/Widget.h"

namespace Toolkit::Testing {

namespace {

// The two overloads give log entries their "10 20" part, so tests can compare whole strings.
std::string Text(gui_point p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}
std::string Text(gui_size s)
{
    return std::to_string(s.width) + " " + std::to_string(s.height);
}

} // namespace

// The cast is unchecked and relies on the window having come from make_window. Null stays null,
// which set_parent uses for a window without a parent.
FakeWindow* Fake(gui_native_window* window)
{
    return static_cast<FakeWindow*>(window);
}

void FakeWindow::attach(gui_widget* w)
{
    widget = w;
    m_backend.log.push_back("attach " + kind);
}

void FakeWindow::set_parent(gui_native_window* p)
{
    parent = Fake(p);
    m_backend.log.push_back("parent " + kind + " " + (parent ? parent->kind : "none"));
}

void FakeWindow::move(gui_point p)
{
    position = p;
    m_backend.log.push_back("move " + kind + " " + Text(p));
}

void FakeWindow::set_size(gui_size s)
{
    size = s;
    m_backend.log.push_back("size " + kind + " " + Text(s));
}

void FakeWindow::show(bool v)
{
    visible = v;
    m_backend.log.push_back(std::string(v ? "show " : "hide ") + kind);
}

// The area is ignored; a test can see how often a refresh was asked for and whether the latest one
// wanted erasing.
void FakeWindow::refresh(const gui_rect*, bool erase)
{
    ++refreshes;
    last_erase = erase;
    m_backend.log.push_back("refresh " + kind);
}

void FakeWindow::set_focus()
{
    // Focus is a single pointer in the back-end, so taking it here silently removes it from the
    // window that had it. No log entry is written.
    m_backend.focused = this;
}

bool FakeWindow::has_focus() const
{
    return m_backend.focused == this;
}

bool FakeWindow::is_active() const
{
    // The answer comes from the root of the parent chain; the active flag of a child window has no
    // effect.
    const FakeWindow* top = this;
    while (top->parent)
        top = top->parent;
    return top->active;
}

bool FakeWindow::get_screen_position(gui_point& p) const
{
    const FakeWindow* w = this;
    p = { 0, 0 };
    // The loop stops at the window without a parent, so that window's own position is not added;
    // its screen_origin is used instead. A child at (10, 20) in a top window with origin (100, 50)
    // gives (110, 70), wherever the top window was moved.
    for (; w->parent; w = w->parent)
        p += w->position;
    p += w->screen_origin;
    return true;
}

void FakeWindow::destroy()
{
    // Nothing is freed: the record stays in the back-end's list for inspection. The widget link is
    // cut so that get_widget no longer returns a widget that may be gone, and focus is dropped if
    // this window held it.
    destroyed = true;
    widget = nullptr;
    if (m_backend.focused == this)
        m_backend.focused = nullptr;
    m_backend.log.push_back("destroy " + kind);
}

void* FakeBackend::make_font(const gui_font& font)
{
    ++fonts_made;
    // The handle is the address of a separately allocated string, so it stays valid when the
    // vector grows and is unique among the live fonts.
    fonts.push_back(std::make_unique<std::string>(font.get_face_name()));
    return fonts.back().get();
}

void FakeBackend::release_font(void* handle)
{
    // Matching is by address, not face name, so two fonts with the same face are released
    // separately. A handle that is not in the list removes nothing.
    std::erase_if(fonts, [&](const auto& font) { return font.get() == handle; });
}

FakeWindow* FakeBackend::make_window(std::string kind)
{
    // Each record has its own allocation, so the returned pointer survives later calls that make
    // the vector reallocate. It lasts as long as the back-end keeps the record.
    windows.push_back(std::make_unique<FakeWindow>(*this, std::move(kind)));
    return windows.back().get();
}

} // namespace Toolkit::Testing

// ---- Implementation objects -------------------------------------------------------------------

#include "Toolkit/App.h"
#include "Toolkit/ScrollBar.h"

namespace Toolkit::Testing {

FakeWindowState& WindowState(gui_native_window* window)
{
    return Fake(window)->window_state;
}
FakeScrollbarState& ScrollbarState(gui_native_window* window)
{
    return Fake(window)->scrollbar_state;
}

namespace {

// The record made by create holds the state, so create has to run before the other calls, which go
// straight through m_window.
class FakeWindowImpl : public gui_window_impl {
public:
    explicit FakeWindowImpl(FakeBackend& backend)
        : m_backend(backend)
    {
    }

    gui_native_window* create(
        gui_window*, const std::string& caption, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t) override
    {
        m_window = m_backend.make_window("window");
        // The first geometry is written into the fields directly, so the log has no move or size
        // entry for it. Later changes go through move and set_size and are logged.
        m_window->position = { x, y };
        m_window->size = { width, height };
        m_window->window_state.caption = caption;
        return m_window;
    }
    void set_outer_position(int32_t x, int32_t y) override { m_window->move({ x, y }); }
    void set_text(const std::string& caption) override { m_window->window_state.caption = caption; }
    std::string get_text() const override { return m_window->window_state.caption; }
    void set_focus() override { m_window->set_focus(); }
    void set_native_size(int32_t width, int32_t height) override { m_window->set_size({ width, height }); }
    void show_window(bool show, gui_window* owner, uint32_t flags) override
    {
        // Owner and flags are stored on hiding as well as on showing, so they reflect the latest
        // call and not the latest time the window was shown.
        m_window->window_state.owner = owner;
        m_window->window_state.shown_flags = flags;
        m_window->show(show);
    }
    void set_icon(gui_image* icon) override { m_window->window_state.icon = icon; }
    void set_min_size(int32_t width, int32_t height) override { m_window->window_state.min_size = { width, height }; }
    bool needs_subclassing() const override { return true; }

private:
    FakeBackend& m_backend;
    FakeWindow* m_window = nullptr;
};

class FakePopupImpl : public gui_popup_impl {
public:
    explicit FakePopupImpl(FakeBackend& backend)
        : m_backend(backend)
    {
    }

    gui_native_window* create(gui_popup*, const std::string&, int32_t, int32_t, int32_t, int32_t) override
    {
        // The creation arguments are dropped, so a new popup has the record's default size of 1 by
        // 1 until set_size is called.
        m_window = m_backend.make_window("popup");
        return m_window;
    }
    void show(bool show, gui_window* owner) override
    {
        m_window->window_state.owner = owner;
        m_window->show(show);
    }
    gui_size get_natural_size() override { return { 0, 0 }; }
    bool needs_subclassing() const override { return true; }

private:
    FakeBackend& m_backend;
    FakeWindow* m_window = nullptr;
};

class FakeFrameImpl : public gui_frame_impl {
public:
    explicit FakeFrameImpl(FakeBackend& backend)
        : m_backend(backend)
    {
    }

    gui_native_window* create(gui_frame*, const std::string& caption) override
    {
        // The caption lives here and not in the window record, so WindowState of a frame's window
        // does not show it.
        m_caption = caption;
        return m_backend.make_window("frame");
    }
    // The caption height is read on each call, so a test may change it after the frame exists. The
    // default of 10 gives a natural size of 20 by 30 and margins of 15 and 5.
    gui_size get_natural_size() override { return { 20, m_backend.caption_height + 20 }; }
    void get_margins(int32_t& a, int32_t& b) override
    {
        a = m_backend.caption_height + 5;
        b = 5;
    }
    void set_text(const std::string& caption) override { m_caption = caption; }
    std::string get_text() const override { return m_caption; }
    bool needs_subclassing() const override { return false; }

private:
    FakeBackend& m_backend;
    std::string m_caption;
};

class FakeSizerImpl : public gui_sizer_impl {
public:
    explicit FakeSizerImpl(FakeBackend& backend)
        : m_backend(backend)
    {
    }

    gui_native_window* create(gui_sizer*, uint32_t) override { return m_backend.make_window("sizer"); }
    bool needs_subclassing() const override { return true; }

private:
    FakeBackend& m_backend;
};

class FakeCanvasImpl : public gui_canvas_impl {
public:
    explicit FakeCanvasImpl(FakeBackend& backend)
        : m_backend(backend)
    {
    }

    // Canvases are made visible, as the owner-drawn surfaces are.
    gui_native_window* create(gui_canvas*) override
    {
        FakeWindow* window = m_backend.make_window("canvas");
        // The flag is set directly, so no "show canvas" entry appears in the log.
        window->visible = true;
        return window;
    }
    bool needs_subclassing() const override { return false; }

private:
    FakeBackend& m_backend;
};

// Behaves like the owner-drawn bar: the position is clamped to [min, max(min, max - page)].
class FakeScrollbarImpl : public gui_scrollbar_impl {
public:
    explicit FakeScrollbarImpl(FakeBackend& backend)
        : m_backend(backend)
    {
    }

    gui_native_window* create(gui_scrollbar* front, int32_t style) override
    {
        // The front is kept because it is the sender of the change event raised in set_position.
        m_front = front;
        m_window = m_backend.make_window(style & gui_scrollbar_horizontal ? "hbar" : "vbar");
        state().horizontal = style & gui_scrollbar_horizontal;
        // Copied once at creation: changing the back-end's bar_thickness later affects new bars,
        // while an existing one needs set_thickness.
        state().thickness = m_backend.bar_thickness;
        return m_window;
    }
    gui_size measure() override
    {
        // The thickness runs across the bar and 40 along it, so a default vertical bar measures 17
        // by 40.
        return state().horizontal ? gui_size(40, state().thickness) : gui_size(state().thickness, 40);
    }
    void set_range(int32_t minimum, int32_t maximum) override
    {
        state().minimum = minimum;
        state().maximum = maximum;
        // New limits can leave the old position outside them, so it is clamped again. With page
        // 100 and position 60, lowering the maximum from 200 to 120 moves the bar to 20 and raises
        // on_change.
        set_position(state().position);
    }
    void set_position(int32_t position) override
    {
        FakeScrollbarState& s = state();
        // The highest position is maximum minus page: range 0 to 200 with page 100 stops at 100.
        // When the page exceeds the range, say maximum 50 and page 100, the inner max turns -50
        // into the minimum, so the bar rests at 0.
        int32_t clamped
            = position < s.minimum ? s.minimum : std::min(position, std::max(s.minimum, s.maximum - s.page));
        // An unchanged position raises no event. This also ends the recursion when a change
        // handler sets the same position again.
        if (clamped == s.position)
            return;
        // Stored before the event is raised, so a handler that calls get_position reads the new
        // value.
        s.position = clamped;
        gui_event record(m_front);
        gui_object::raise_event(record, gui_slot::on_change);
    }
    int32_t get_position() override { return state().position; }
    void set_steps(int32_t line, int32_t page) override
    {
        state().line = line;
        state().page = page;
        // The page size takes part in the upper limit, so a larger page can force the position
        // down and raise on_change too.
        set_position(state().position);
    }
    void set_thickness(int32_t pixels) override { state().thickness = pixels; }
    void set_arrows(bool shown) override { state().arrows = shown; }
    bool needs_subclassing() const override { return false; }

private:
    // The values sit in the window record, so a test reading ScrollbarState sees the very state
    // the bar works on.
    FakeScrollbarState& state() { return m_window->scrollbar_state; }

    FakeBackend& m_backend;
    gui_scrollbar* m_front = nullptr;
    FakeWindow* m_window = nullptr;
};

} // namespace

// Each factory call returns a new object that refers back to this back-end, so the back-end must
// outlive the widgets built on it.
std::unique_ptr<gui_window_impl> FakeBackend::make_window_impl()
{
    return std::make_unique<FakeWindowImpl>(*this);
}
std::unique_ptr<gui_popup_impl> FakeBackend::make_popup_impl()
{
    return std::make_unique<FakePopupImpl>(*this);
}
std::unique_ptr<gui_frame_impl> FakeBackend::make_frame_impl()
{
    return std::make_unique<FakeFrameImpl>(*this);
}
std::unique_ptr<gui_sizer_impl> FakeBackend::make_sizer_impl()
{
    return std::make_unique<FakeSizerImpl>(*this);
}
std::unique_ptr<gui_canvas_impl> FakeBackend::make_canvas_impl()
{
    return std::make_unique<FakeCanvasImpl>(*this);
}
// The flag is ignored: the same fake bar serves both values.
std::unique_ptr<gui_scrollbar_impl> FakeBackend::make_scrollbar_impl(bool)
{
    return std::make_unique<FakeScrollbarImpl>(*this);
}

} // namespace Toolkit::Testing
