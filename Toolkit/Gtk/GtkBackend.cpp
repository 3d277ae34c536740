// The GTK back-end: the loop's dispatch step, windows, pop-ups, sizers, canvases and system services.
#include "Toolkit/Gtk/GtkBackend.h"

#include "Toolkit/App.h"
#include "Toolkit/Font.h"
#include "Toolkit/FontInternal.h"
#include "Toolkit/Gtk/GtkControls.h"
#include "Toolkit/Gtk/GtkSurface.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Image.h"
#include "Toolkit/MessageBox.h"
#include "Toolkit/Popup.h"
#include "Toolkit/Window.h"

#include "Platform/Cursor.h"
#include "Platform/DynamicLibrary.h"

#include <gdk/gdkx.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <thread>

namespace Toolkit {

namespace {

// The background GTK's theme gives a window: owner-drawn controls fill with the button face, which therefore
// matches the window they sit in. An unreadable or see-through theme colour keeps the classic grey.
gui_color ThemeWindowColour()
{
    static const gui_color colour = [] {
        gui_color classic { 240, 240, 240, 255 };
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GdkRGBA* background = nullptr;
        gtk_style_context_get(
            gtk_widget_get_style_context(window), GTK_STATE_FLAG_NORMAL, "background-color", &background, nullptr);
        gtk_widget_destroy(window);
        if (!background)
            return classic;
        gui_color read { uint8_t(std::lround(background->red * 255)), uint8_t(std::lround(background->green * 255)),
            uint8_t(std::lround(background->blue * 255)), 255 };
        bool opaque = background->alpha >= 1.0;
        gdk_rgba_free(background);
        return opaque ? read : classic;
    }();
    return colour;
}

gboolean RunPosted(gpointer data)
{
    auto* call = static_cast<std::function<void()>*>(data);
    (*call)();
    return G_SOURCE_REMOVE;
}

void DeletePosted(gpointer data)
{
    delete static_cast<std::function<void()>*>(data);
}

// A window with a fixed container for its children; every event goes to the fixed container's own window.
gui_gtk_window* MakeContainerWindow(GtkWidget* outer, GtkWidget* holder)
{
    GtkWidget* fixed = gui_gtk_fixed_new();
    gtk_widget_set_has_window(fixed, TRUE);
    gtk_container_add(GTK_CONTAINER(holder), fixed);
    gtk_widget_show(fixed);
    return new gui_gtk_window(outer, fixed, fixed);
}

class gui_native_top_window;

// Whether a top-level window has been on the screen yet: the first one takes the input focus.
bool g_windowMapped = false;

// Once the first window is on the screen it takes the input focus. A window manager would give it, but without one
// X leaves the keyboard with whatever window the pointer is over, and keys typed before the pointer crosses the
// window would reach no one. A window shown minimised takes nothing.
gboolean TakeFocusWhenFirst(GtkWidget* widget, GdkEvent*, gpointer)
{
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&TakeFocusWhenFirst), nullptr);
    const bool first = !g_windowMapped;
    g_windowMapped = true;
    GdkWindow* window = gtk_widget_get_window(widget);
    gui_gtk_window* native = gui_gtk_window::from(widget);
    gui_widget* front = native ? native->get_widget() : nullptr;
    const bool minimized = front && (front->get_style_flags() & gui_window_minimized);
    if (first && window && !minimized)
        gdk_window_focus(window, GDK_CURRENT_TIME);
    return FALSE;
}

// The top-level windows the back-end made, for the active-window question.
std::set<gui_native_top_window*>& TopWindows()
{
    static std::set<gui_native_top_window*> windows;
    return windows;
}

class gui_native_top_window : public gui_window_impl {
public:
    gui_native_top_window() { TopWindows().insert(this); }
    ~gui_native_top_window() override { TopWindows().erase(this); }

    bool needs_subclassing() const override { return true; }

    // The front of the window when it is the one with the input focus.
    gui_window* active_front() const
    {
        return m_gtkWindow && m_front && gtk_window_is_active(m_gtkWindow) ? m_front : nullptr;
    }

    void set_display_state(int32_t state) override
    {
        if (!m_gtkWindow)
            return;
        switch (state) {
        case 0:
            gtk_window_unmaximize(m_gtkWindow);
            gtk_window_deiconify(m_gtkWindow);
            break;
        case 1:
            gtk_window_iconify(m_gtkWindow);
            break;
        case 2:
            gtk_window_deiconify(m_gtkWindow);
            gtk_window_maximize(m_gtkWindow);
            break;
        default:
            break;
        }
    }
    bool is_iconic() const override { return has_state(GDK_WINDOW_STATE_ICONIFIED); }
    bool is_zoomed() const override { return has_state(GDK_WINDOW_STATE_MAXIMIZED); }

    gui_native_window* create(gui_window* front, const std::string& caption, int32_t x, int32_t y, int32_t width,
        int32_t height, uint32_t flags) override
    {
        m_front = front;
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        m_gtkWindow = GTK_WINDOW(window);
        gtk_window_set_title(m_gtkWindow, caption.c_str());
        gtk_window_set_decorated(m_gtkWindow, (flags & gui_window_caption) != 0);
        gtk_window_set_resizable(m_gtkWindow, (flags & (gui_window_maximize_box | gui_window_sizing_frame)) != 0);
        gtk_window_set_deletable(m_gtkWindow, (flags & gui_window_closable) != 0);
        gtk_window_set_keep_above(m_gtkWindow, (flags & gui_window_topmost) != 0);
        bool tool = !(flags & (gui_window_maximize_box | gui_window_sizing_frame | gui_window_minimize_box))
            && !(flags & gui_window_app_window);
        if (tool) {
            gtk_window_set_type_hint(m_gtkWindow, GDK_WINDOW_TYPE_HINT_UTILITY);
            gtk_window_set_skip_taskbar_hint(m_gtkWindow, TRUE);
        }
        gtk_window_move(m_gtkWindow, x, y);
        gtk_window_set_default_size(m_gtkWindow, std::max(width, 1), std::max(height, 1));
        m_native = MakeContainerWindow(window, window);
        m_native->set_closable((flags & gui_window_closable) != 0);
        if (!g_windowMapped)
            g_signal_connect(window, "map-event", G_CALLBACK(TakeFocusWhenFirst), nullptr);
        if (!gtk_window_get_resizable(m_gtkWindow))
            m_native->resize_client({ width, height });
        front->set_current_size({ width, height });
        return m_native;
    }

    void set_outer_position(int32_t x, int32_t y) override { gtk_window_move(m_gtkWindow, x, y); }
    void set_text(const std::string& caption) override { gtk_window_set_title(m_gtkWindow, caption.c_str()); }
    std::string get_text() const override
    {
        const char* title = gtk_window_get_title(m_gtkWindow);
        return title ? title : "";
    }
    void set_focus() override
    {
        gtk_window_deiconify(m_gtkWindow);
        gtk_window_present(m_gtkWindow);
    }
    void set_native_size(int32_t width, int32_t height) override { m_native->resize_client({ width, height }); }
    void show_window(bool show, gui_window* owner, uint32_t flags) override
    {
        if (!show) {
            gtk_widget_hide(GTK_WIDGET(m_gtkWindow));
            return;
        }
        if (owner && owner->get_native_widget()) {
            auto* native = static_cast<gui_gtk_window*>(owner->get_native_widget());
            gtk_window_set_transient_for(m_gtkWindow, GTK_WINDOW(native->outer()));
        }
        gtk_widget_show(GTK_WIDGET(m_gtkWindow));
        if (flags & gui_window_maximized)
            gtk_window_maximize(m_gtkWindow);
        else if (flags & gui_window_minimized)
            gtk_window_iconify(m_gtkWindow);
    }
    void set_icon(gui_image* icon) override;
    gui_size get_shown_size(gui_size requested) override
    {
        GtkRequisition minimum;
        gtk_widget_get_preferred_size(GTK_WIDGET(m_gtkWindow), &minimum, nullptr);
        gui_size whole(requested.width, requested.height + m_native->bar_height());
        return whole.max({ minimum.width, minimum.height });
    }
    void set_min_size(int32_t width, int32_t height) override { m_native->set_min_client({ width, height }); }

private:
    bool has_state(GdkWindowState bit) const
    {
        GdkWindow* window = m_gtkWindow ? gtk_widget_get_window(GTK_WIDGET(m_gtkWindow)) : nullptr;
        return window && (gdk_window_get_state(window) & bit) != 0;
    }

    gui_window* m_front = nullptr;
    GtkWindow* m_gtkWindow = nullptr;
    gui_gtk_window* m_native = nullptr;
};

GtkMessageType MessageType(gui_message_icon icon)
{
    switch (icon) {
    case gui_message_icon::warning:
        return GTK_MESSAGE_WARNING;
    case gui_message_icon::error:
        return GTK_MESSAGE_ERROR;
    case gui_message_icon::question:
        return GTK_MESSAGE_QUESTION;
    default:
        return GTK_MESSAGE_INFO;
    }
}

void gui_native_top_window::set_icon(gui_image* icon)
{
    GdkPixbuf* pixbuf = icon ? gui_gtk_make_pixbuf(*icon) : nullptr;
    gtk_window_set_icon(m_gtkWindow, pixbuf);
    if (pixbuf)
        g_object_unref(pixbuf);
}

// A borderless pop-up that never takes the focus.
class gui_native_popup : public gui_popup_impl {
public:
    bool needs_subclassing() const override { return true; }

    // x, y, width and height in device pixels; a size of 0 leaves the window to its content.
    gui_native_window* create(
        gui_popup*, const std::string&, int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
        gtk_window_set_default_size(GTK_WINDOW(window), std::max(width, 1), std::max(height, 1));
        gtk_window_move(GTK_WINDOW(window), x, y);
        m_native = MakeContainerWindow(window, window);
        return m_native;
    }
    void show(bool show, gui_window* owner) override
    {
        GtkWindow* window = GTK_WINDOW(m_native->outer());
        if (show && owner && owner->get_native_widget())
            gtk_window_set_transient_for(
                window, GTK_WINDOW(static_cast<gui_gtk_window*>(owner->get_native_widget())->outer()));
        if (show)
            gtk_widget_show(GTK_WIDGET(window));
        else
            gtk_widget_hide(GTK_WIDGET(window));
    }
    gui_size get_natural_size() override { return { 0, 0 }; }

private:
    gui_gtk_window* m_native = nullptr;
};

class gui_native_sizer : public gui_sizer_impl {
public:
    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_sizer*, uint32_t) override
    {
        GtkWidget* fixed = gui_gtk_fixed_new();
        gtk_widget_set_has_window(fixed, TRUE);
        return new gui_gtk_window(fixed, fixed, fixed);
    }
};

void* DefaultXDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

class gui_native_canvas : public gui_canvas_impl {
public:
    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_canvas*) override
    {
        GtkWidget* area = gtk_drawing_area_new();
        gtk_widget_set_can_focus(area, TRUE);
        gtk_widget_set_size_request(area, 1, 1);
        auto* window = new gui_gtk_window(area, area, nullptr);
        window->use_back_buffer();
        return window;
    }
    void* get_system_display() override { return DefaultXDisplay(); }
};

// Without a session bus the accessibility bridge goes looking for one: a display connection of its own, then a
// fork of the whole player to start dbus-launch for the display (a new bus daemon where that program is installed),
// and with no bus found it gives up: nothing can reach it there. A bus named in the environment, the user's own bus
// socket, or the user's own choice of bridge keeps it.
void SkipAccessibilityBridgeWithoutBus()
{
    if (g_getenv("NO_AT_BRIDGE") || g_getenv("DBUS_SESSION_BUS_ADDRESS") || g_getenv("AT_SPI_BUS_ADDRESS"))
        return;
    if (const char* runtime = g_getenv("XDG_RUNTIME_DIR")) {
        gchar* bus = g_build_filename(runtime, "bus", nullptr);
        const bool found = g_file_test(bus, G_FILE_TEST_EXISTS);
        g_free(bus);
        if (found)
            return;
    }
    // Set while the player has no other thread that reads the environment.
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
}

// ---- The GL driver, loaded beside the start ----

// The thread loading the display's GL driver; null while none is loading.
std::thread* g_glDriverLoad = nullptr;
bool g_glDriverAsked = false;

using QueryGLXFunction = int (*)(Display*, int*, int*);
using GLXExtensionsFunction = const char* (*)(Display*, int);

// Asking a screen for its GLX extensions has the dispatch library load the screen's vendor library, and that one
// its driver and the driver's screen: most of the first context's time. The dispatch library is the one the GL
// layer loads (by the same name), so both find the same vendor and driver.
void LoadGLDriver(Display* display, int screen)
{
    void* library = Platform::OpenLibrary("libGL.so.1");
    auto query = reinterpret_cast<QueryGLXFunction>(Platform::LibrarySymbol(library, "glXQueryExtension"));
    auto extensions
        = reinterpret_cast<GLXExtensionsFunction>(Platform::LibrarySymbol(library, "glXQueryExtensionsString"));
    int errorBase = 0;
    int eventBase = 0;
    if (query && extensions && query(display, &errorBase, &eventBase))
        extensions(display, screen);
}

} // namespace

void gui_gtk_backend::prepare_gl_driver()
{
    if (g_glDriverAsked)
        return;
    g_glDriverAsked = true;
    auto* display = static_cast<Display*>(DefaultXDisplay());
    if (!display)
        return;
    // Without a thread to spare the first context loads the driver itself, as it would without the preparation.
    try {
        g_glDriverLoad = new std::thread(LoadGLDriver, display, DefaultScreen(display));
    } catch (const std::exception&) {
        g_glDriverLoad = nullptr;
    }
}

void gui_gtk_backend::wait_gl_driver()
{
    if (!g_glDriverLoad)
        return;
    g_glDriverLoad->join();
    delete g_glDriverLoad;
    g_glDriverLoad = nullptr;
    // What the driver's start freed stays in the loading thread's own heap, where this thread's allocations never
    // reuse it: its pages go back before the first frame adds its own.
    malloc_trim(0);
}

gui_gtk_backend* gui_gtk_backend::start()
{
    static gui_gtk_backend* backend = nullptr;
    if (backend)
        return backend;
    // The GL driver may be loaded on a thread of its own while this one draws: both use the display connection.
    XInitThreads();
    SkipAccessibilityBridgeWithoutBus();
    if (!gtk_init_check(nullptr, nullptr))
        return nullptr;
    // The toolkit's own templates (the tooltip window: a box, an image and a label) name their widgets' types, which
    // its builder looks up among the program's global symbols; the toolkit is loaded in a scope of its own, so
    // without these the builder registers every type it has to find them.
    g_type_ensure(GTK_TYPE_BOX);
    g_type_ensure(GTK_TYPE_IMAGE);
    g_type_ensure(GTK_TYPE_LABEL);
    // A pointer position noted before an event (a frame's own read, reused by its next read) is asked anew after it,
    // in every loop that dispatches, nested ones too.
    gdk_event_handler_set(
        [](GdkEvent* event, gpointer) {
            Platform::ForgetNotedCursorPosition();
            gtk_main_do_event(event);
        },
        nullptr, nullptr);
    // An X error outside GDK's own traps ends the process; one trap held for good keeps every error to
    // be reported by the dispatch step instead.
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display))
        gdk_x11_display_error_trap_push(display);
    backend = new gui_gtk_backend();
    gui_backend::set(backend);
    return backend;
}

bool gui_gtk_backend::dispatch_pending()
{
    Platform::ForgetNotedCursorPosition();
    bool dispatched = g_main_context_iteration(nullptr, FALSE);
    report_x_errors();
    return dispatched;
}

// Collecting the trapped errors waits for the server, so it happens a few times a second at most.
void gui_gtk_backend::report_x_errors()
{
    GdkDisplay* display = gdk_display_get_default();
    gint64 now = g_get_monotonic_time();
    if (!GDK_IS_X11_DISPLAY(display) || now - m_lastErrorCheck < 250000)
        return;
    m_lastErrorCheck = now;
    gint code = gdk_x11_display_error_trap_pop(display);
    gdk_x11_display_error_trap_push(display);
    if (code != 0)
        gui_app::report_errorf("X error %d.", int(code));
}

void gui_gtk_backend::post(std::function<void()> call)
{
    g_idle_add_full(G_PRIORITY_DEFAULT, RunPosted, new std::function<void()>(std::move(call)), DeletePosted);
}

bool gui_gtk_backend::show_message_box(const gui_message_box& box, gui_message_answer& answer)
{
    GtkWindow* parent = nullptr;
    if (box.owner && box.owner->get_native_widget()) {
        auto* native = static_cast<gui_gtk_window*>(box.owner->get_native_widget());
        parent = GTK_WINDOW(native->outer());
    }
    GtkButtonsType buttons = box.buttons == gui_message_buttons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
        : box.buttons == gui_message_buttons::yes_no                       ? GTK_BUTTONS_YES_NO
                                                                           : GTK_BUTTONS_OK;
    GtkWidget* dialog = gtk_message_dialog_new(parent, box.modal ? GTK_DIALOG_MODAL : GtkDialogFlags(0),
        MessageType(box.icon), buttons, "%s", box.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), box.caption.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    // The first button (OK or Yes) is the default answer and has the focus, so that Return chooses it.
    const gint first = box.buttons == gui_message_buttons::yes_no ? GTK_RESPONSE_YES : GTK_RESPONSE_OK;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), first);
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), first))
        gtk_widget_grab_focus(button);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    switch (response) {
    case GTK_RESPONSE_OK:
        answer = gui_message_answer::ok;
        break;
    case GTK_RESPONSE_YES:
        answer = gui_message_answer::yes;
        break;
    case GTK_RESPONSE_NO:
        answer = gui_message_answer::no;
        break;
    default:
        answer = gui_closed_answer(box.buttons);
        break;
    }
    return true;
}

int32_t gui_gtk_backend::get_screen_dpi()
{
    GdkScreen* screen = gdk_screen_get_default();
    const double resolution = screen ? gdk_screen_get_resolution(screen) : -1.0;
    return resolution > 0 ? int32_t(std::lround(resolution)) : 0;
}

gui_window* gui_gtk_backend::get_active_window()
{
    for (gui_native_top_window* window : TopWindows()) {
        if (gui_window* front = window->active_front())
            return front;
    }
    return nullptr;
}

void* gui_gtk_backend::get_system_display()
{
    return DefaultXDisplay();
}

std::unique_ptr<gui_window_impl> gui_gtk_backend::make_window_impl()
{
    return std::make_unique<gui_native_top_window>();
}

std::unique_ptr<gui_popup_impl> gui_gtk_backend::make_popup_impl()
{
    return std::make_unique<gui_native_popup>();
}

std::unique_ptr<gui_sizer_impl> gui_gtk_backend::make_sizer_impl()
{
    return std::make_unique<gui_native_sizer>();
}

std::unique_ptr<gui_canvas_impl> gui_gtk_backend::make_canvas_impl()
{
    return std::make_unique<gui_native_canvas>();
}

std::unique_ptr<gui_button_impl> gui_gtk_backend::make_button_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_button_impl(true) : gui_gtk_make_button();
}

std::unique_ptr<gui_checkbox_impl> gui_gtk_backend::make_checkbox_impl(bool ownerDrawn, bool toggle)
{
    return ownerDrawn ? gui_backend::make_checkbox_impl(true, toggle) : gui_gtk_make_checkbox(toggle);
}

std::unique_ptr<gui_label_impl> gui_gtk_backend::make_label_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_label_impl(true) : gui_gtk_make_label();
}

std::unique_ptr<gui_scrollbar_impl> gui_gtk_backend::make_scrollbar_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_scrollbar_impl(true) : gui_gtk_make_scrollbar();
}

std::unique_ptr<gui_radiobutton_impl> gui_gtk_backend::make_radiobutton_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_radiobutton_impl(true) : gui_gtk_make_radiobutton();
}

std::unique_ptr<gui_separator_impl> gui_gtk_backend::make_separator_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_separator_impl(true) : gui_gtk_make_separator();
}

std::unique_ptr<gui_staticimage_impl> gui_gtk_backend::make_staticimage_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_staticimage_impl(true) : gui_gtk_make_staticimage();
}

std::unique_ptr<gui_slider_impl> gui_gtk_backend::make_slider_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_slider_impl(true) : gui_gtk_make_slider();
}

std::unique_ptr<gui_textbox_impl> gui_gtk_backend::make_textbox_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_textbox_impl(true) : gui_gtk_make_textbox();
}

std::unique_ptr<gui_listbox_impl> gui_gtk_backend::make_listbox_impl(bool ownerDrawn, bool checks)
{
    return ownerDrawn ? gui_backend::make_listbox_impl(true, checks) : gui_gtk_make_listbox(checks);
}

std::unique_ptr<gui_combobox_impl> gui_gtk_backend::make_combobox_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_combobox_impl(true) : gui_gtk_make_combobox();
}

std::unique_ptr<gui_menu_impl> gui_gtk_backend::make_menu_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_menu_impl(true) : gui_gtk_make_menu();
}

std::unique_ptr<gui_menubar_impl> gui_gtk_backend::make_menubar_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_menubar_impl(true) : gui_gtk_make_menubar();
}

std::unique_ptr<gui_popupmenu_impl> gui_gtk_backend::make_popupmenu_impl()
{
    return gui_gtk_make_popupmenu();
}

std::unique_ptr<gui_tool_impl> gui_gtk_backend::make_tool_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_tool_impl(true) : gui_gtk_make_tool();
}

std::unique_ptr<gui_toolbar_impl> gui_gtk_backend::make_toolbar_impl(bool ownerDrawn)
{
    return ownerDrawn ? gui_backend::make_toolbar_impl(true) : gui_gtk_make_toolbar();
}

std::unique_ptr<gui_part_renderer> gui_gtk_backend::make_part_renderer(bool skin)
{
    return skin ? gui_backend::make_part_renderer(true) : gui_gtk_make_part_renderer();
}

// The system's default colours of the indices the toolkit asks for.
gui_color gui_gtk_backend::get_system_color(int32_t index)
{
    switch (index) {
    case 0: // scroll bar
        return { 200, 200, 200, 255 };
    case 1: // desktop
        return { 0, 0, 0, 255 };
    case 2: // active caption
        return { 153, 180, 209, 255 };
    case 3: // inactive caption
        return { 191, 205, 219, 255 };
    case 4: // menu
    case 30: // menu bar
        return { 240, 240, 240, 255 };
    case 6: // window frame
        return { 100, 100, 100, 255 };
    case 7: // menu text
    case 9: // caption text
    case 19: // inactive caption text
    case 23: // tooltip text
        return { 0, 0, 0, 255 };
    case 10: // active border
        return { 180, 180, 180, 255 };
    case 11: // inactive border
        return { 244, 247, 252, 255 };
    case 12: // application workspace
        return { 171, 171, 171, 255 };
    case 24: // tooltip background
        return { 255, 255, 225, 255 };
    case 26: // hot-tracked item
        return { 0, 102, 204, 255 };
    case 27: // active caption gradient
        return { 185, 209, 234, 255 };
    case 28: // inactive caption gradient
        return { 215, 228, 242, 255 };
    case 29: // menu highlight
        return { 0, 120, 215, 255 };
    case 5: // window
        return { 255, 255, 255, 255 };
    case 8: // window text
    case 18: // button text
        return { 0, 0, 0, 255 };
    case 13: // highlight
        return { 0, 120, 215, 255 };
    case 14: // highlight text
        return { 255, 255, 255, 255 };
    case 15: // button face
        return ThemeWindowColour();
    case 16: // button shadow
        return { 160, 160, 160, 255 };
    case 17: // grey text
        return { 109, 109, 109, 255 };
    case 20: // button highlight
        return { 255, 255, 255, 255 };
    case 21: // 3-D dark shadow
        return { 105, 105, 105, 255 };
    case 22: // 3-D light
        return { 227, 227, 227, 255 };
    default:
        return gui_backend::get_system_color(index);
    }
}

gui_size gui_gtk_backend::get_desktop_client_size()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return { 0, 0 };
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    return { area.width, area.height };
}

bool gui_gtk_backend::is_key_down(uint16_t key)
{
    return gui_gtk_key_is_down(key);
}

void gui_gtk_backend::describe_system_font(int32_t kind, std::string& faceName, int32_t& size, int32_t& style)
{
    switch (kind) {
    case 5:
        faceName.clear();
        size = 11;
        style = int32_t(0x20000000);
        return;
    case 6:
        faceName.clear();
        size = 11;
        style = int32_t(0x40000000);
        return;
    case 7:
        faceName.clear();
        size = 11;
        style = int32_t(0x80000000);
        return;
    default:
        break;
    }
    // Every other kind is the desktop's interface font.
    gchar* name = nullptr;
    GtkSettings* settings = gtk_settings_get_default();
    if (settings)
        g_object_get(settings, "gtk-font-name", &name, nullptr);
    PangoFontDescription* description = pango_font_description_from_string(name ? name : "Sans 10");
    g_free(name);
    const char* family = pango_font_description_get_family(description);
    faceName = family ? family : "Sans";
    int points = pango_font_description_get_size(description);
    bool absolute = pango_font_description_get_size_is_absolute(description);
    // Pixel height of the character cell at 96 dots per inch.
    size = absolute ? points / PANGO_SCALE : (points * 96 + 72 * PANGO_SCALE / 2) / (72 * PANGO_SCALE);
    if (size <= 0)
        size = 13;
    style = gui_font::smoothed;
    PangoWeight weight = pango_font_description_get_weight(description);
    if (weight > PANGO_WEIGHT_MEDIUM)
        style |= gui_font::bold;
    else if (weight < PANGO_WEIGHT_NORMAL)
        style |= gui_font::light;
    if (pango_font_description_get_style(description) != PANGO_STYLE_NORMAL)
        style |= gui_font::italic;
    pango_font_description_free(description);
}

void* gui_gtk_backend::make_font(const gui_font& font)
{
    return gui_make_pango_font(font);
}

void gui_gtk_backend::release_font(void* handle)
{
    if (handle)
        pango_font_description_free(static_cast<PangoFontDescription*>(handle));
}

} // namespace Toolkit
