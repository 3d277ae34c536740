// The GTK window behind one toolkit widget, and the translation of its GDK events into toolkit events.
// Back-end private: only the back-end sources include it.
#pragma once

#include "Toolkit/NativeWindow.h"

#include <gtk/gtk.h>

namespace Toolkit {

class gui_gtk_window : public gui_native_window {
public:
    // Takes a reference on the outer widget; events are read from the event widget, children go into the
    // fixed container (null for a window that holds none).
    gui_gtk_window(GtkWidget* outer, GtkWidget* events, GtkWidget* fixed);

    // The toolkit window behind a GTK widget, or null.
    static gui_gtk_window* from(GtkWidget* widget);

    gui_widget* get_widget() const override { return m_front; }
    void attach(gui_widget* widget) override;
    void set_parent(gui_native_window* parent) override;
    void move(gui_point position) override;
    void set_size(gui_size size) override;
    void show(bool visible) override;
    bool is_visible() const override;
    void enable(bool enabled) override;
    bool is_enabled() const override;
    void refresh(const gui_rect* area, bool erase) override;
    void set_focus() override;
    bool has_focus() const override;
    bool is_active() const override;
    void set_font(gui_font* font) override;
    void set_background_color(gui_color color) override;
    void set_foreground_color(gui_color color) override;
    void clear_background_color() override;
    void clear_foreground_color() override;
    bool confine_cursor(bool confine) override;
    void set_tooltip(const std::string& text) override;
    std::string get_tooltip() const override;
    bool get_screen_position(gui_point& position) const override;
    void destroy() override;
    bool get_system_window(void** display, unsigned long* window) override;
    bool enter_gl_mode() override;
    void set_mnemonic(char32_t key) override;
    bool shows_mnemonics() const override;

    GtkWidget* outer() const { return m_outer; }
    GtkWidget* events() const { return m_events; }
    GtkWidget* fixed() const { return m_fixed; }
    bool is_top_level() const { return GTK_IS_WINDOW(m_outer); }
    // A top-level window's size is that of its client area: what it shows above that (a menu bar) comes on top.
    int32_t bar_height() const;
    // Resizes a top-level window so that its client area gets the size.
    void resize_client(gui_size size);
    // The smallest client area the user may size a top-level window to; positive parts only.
    void set_min_client(gui_size size);
    // After a bar was put above the client area: the client area keeps its size and smallest size.
    void bar_added();
    // Close requests: whether the window may be closed by the user at all.
    void set_closable(bool closable) { m_closable = closable; }
    // A canvas keeps its drawing between paints in this image, remade at every size change.
    void use_back_buffer() { m_backBuffered = true; }
    cairo_surface_t* back_buffer() const { return m_backBuffer; }

    // Gives the widget its position and requested size in its container at once, when that is allocated.
    void place_now();

    // Event translation, also reached by tests through injected GDK events.
    bool on_button(GdkEventButton* event);
    bool on_motion(GdkEventMotion* event);
    bool on_crossing(GdkEventCrossing* event);
    bool on_scroll(GdkEventScroll* event);
    bool on_key(GdkEventKey* event);
    bool on_focus(bool in);
    void on_allocate(int32_t width, int32_t height);
    bool on_draw(cairo_t* cr);
    bool on_delete();
    bool on_configure(GdkEventConfigure* event);
    bool on_mnemonic();
    // The mnemonic goes to the top-level window the widget is in now, and leaves the one it was in before.
    void register_mnemonic();

    // The cursor name shown for a toolkit cursor kind; null for kind 0 (the window's own) and unknown kinds.
    static const char* cursor_name(int32_t kind);
    // Shows the front's cursor kind while the pointer is over this window.
    void apply_cursor();

    // The pressed-button mask shared by every toolkit window: bit 1 left, bit 2 middle, bit 3 right.
    static uint32_t pressed_mask();
    static void reset_pressed_mask();

private:
    // Held by every event method: a handler may destroy the widget, and then the window outlives the call
    // with its front cleared, so the method can still see that and stop.
    class busy_scope {
    public:
        explicit busy_scope(gui_gtk_window& window);
        ~busy_scope();

    private:
        gui_gtk_window& m_window;
    };

    ~gui_gtk_window() override;
    void connect_events();
    bool raise_simple(int32_t slot);

    GtkWidget* m_outer;
    GtkWidget* m_events;
    // The X window the pointer is confined to while confine_cursor holds it; 0 when free.
    unsigned long m_confineWindow = 0;
    GtkWidget* m_fixed;
    gui_widget* m_front = nullptr;
    gui_gtk_window* m_parent = nullptr;
    gui_point m_position;
    std::string m_tooltip;
    bool m_closable = true;
    bool m_backBuffered = false;
    // OpenGL draws the window: expose paints nothing.
    bool m_glMode = false;
    cairo_surface_t* m_backBuffer = nullptr;
    gui_point m_lastOrigin { INT32_MIN, INT32_MIN };
    gui_size m_minClient { 0, 0 };
    // The last press, to tell the press of a double click from a plain one.
    uint32_t m_lastPressTime = 0;
    uint32_t m_lastPressButton = 0;
    bool m_lastWasDouble = false;
    int32_t m_appliedCursor = 0;
    int32_t m_busy = 0;
    bool m_destroyed = false;
    // The key value of the mnemonic (0: none), the top-level window it is registered with and the handler that
    // repaints the widget when that window shows or hides its mnemonics.
    guint m_mnemonic = 0;
    guint m_registeredMnemonic = 0;
    GtkWidget* m_mnemonicWindow = nullptr;
    gulong m_mnemonicsShown = 0;
    bool m_mnemonicSignals = false;
    // Whether unrealizing the event widget forgets its window as the one the pointer query reads the origin of.
    mutable bool m_originWatched = false;
};

// The natural size GTK gives the widget.
gui_size gui_gtk_preferred_size(GtkWidget* widget);

// A GtkFixed that asks GTK for its own size request only: the toolkit sizes and places every child itself, so a child
// larger than its container (the content a panel scrolls) must not grow the container, nor the window through it.
GtkWidget* gui_gtk_fixed_new();

// Toolkit key code of a GDK key value and hardware key code; 0 when the key has none.
uint16_t gui_key_from_gdk(guint keyval, guint16 hardwareKeycode);
// Whether a key went down in a toolkit window and has not come up since.
bool gui_gtk_key_is_down(uint16_t key);

} // namespace Toolkit
