// GTK windows of toolkit widgets: placement in GtkFixed containers and GDK event translation.
#include "Toolkit/Gtk/GtkWindow.h"

#include "Platform/Cursor.h"
#include "Toolkit/App.h"
#include "Toolkit/Font.h"
#include "Toolkit/Widget.h"
#include "Toolkit/Window.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <iterator>
#include <set>

// Joins a toolkit widget, the front, to the GTK widgets that stand for it. The outer widget is
// placed, sized and shown, the event widget gives the signals, and an optional fixed container
// holds the children. Small signal functions pass each GTK signal to a method that fills a toolkit
// record and raises it on the front. A handler may destroy the window at that moment, so these
// methods hold a busy_scope, look at m_front again after raising, and destroy() puts off the
// delete until the last scope ends. The held mouse buttons and keys are shared by all windows.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace Toolkit {

namespace {

// Both the outer and the event widget carry their wrapper under this key. It is read by from() and
// on_key, and cleared by destroy().
constexpr const char* kWindowKey = "qen-window";
constexpr int32_t kLargestSide = 32767;

// One bit for each held button, 1 << number: left is 2, middle 4, right 8. It belongs to no window
// in particular.
uint32_t gPressedMask = 0;

gboolean ButtonSignal(GtkWidget*, GdkEventButton* event, gpointer self)
{
    return static_cast<gui_gtk_window*>(self)->on_button(event);
}

gboolean MotionSignal(GtkWidget*, GdkEventMotion* event, gpointer self)
{
    return static_cast<gui_gtk_window*>(self)->on_motion(event);
}

gboolean CrossingSignal(GtkWidget*, GdkEventCrossing* event, gpointer self)
{
    return static_cast<gui_gtk_window*>(self)->on_crossing(event);
}

gboolean ScrollSignal(GtkWidget*, GdkEventScroll* event, gpointer self)
{
    return static_cast<gui_gtk_window*>(self)->on_scroll(event);
}

gboolean KeySignal(GtkWidget*, GdkEventKey* event, gpointer self)
{
    return static_cast<gui_gtk_window*>(self)->on_key(event);
}

gboolean FocusInSignal(GtkWidget*, GdkEvent*, gpointer self)
{
    // The result below is FALSE in both focus functions, so GTK's own focus handling still runs.
    static_cast<gui_gtk_window*>(self)->on_focus(true);
    return FALSE;
}

gboolean FocusOutSignal(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<gui_gtk_window*>(self)->on_focus(false);
    return FALSE;
}

void AllocateSignal(GtkWidget*, GdkRectangle* allocation, gpointer self)
{
    static_cast<gui_gtk_window*>(self)->on_allocate(allocation->width, allocation->height);
}

gboolean DrawSignal(GtkWidget*, cairo_t* cr, gpointer self)
{
    return static_cast<gui_gtk_window*>(self)->on_draw(cr);
}

gboolean DeleteSignal(GtkWidget*, GdkEvent*, gpointer self)
{
    return static_cast<gui_gtk_window*>(self)->on_delete();
}

gboolean ConfigureSignal(GtkWidget*, GdkEventConfigure* event, gpointer self)
{
    return static_cast<gui_gtk_window*>(self)->on_configure(event);
}

void ShowSignal(GtkWidget* widget, gpointer self)
{
    // Serves both "show" and "hide". GTK has changed the visible flag by the time this runs, so
    // the flag tells which of the two it was.
    if (gui_widget* front = static_cast<gui_gtk_window*>(self)->get_widget()) {
        gui_event record(front);
        gui_object::raise_event(record, gtk_widget_get_visible(widget) ? gui_slot::on_show : gui_slot::on_hide);
    }
}

gboolean MnemonicSignal(GtkWidget*, gboolean, gpointer self)
{
    return static_cast<gui_gtk_window*>(self)->on_mnemonic();
}

void HierarchySignal(GtkWidget*, GtkWidget*, gpointer self)
{
    // A mnemonic is registered with one top-level window, so it has to follow when the widget gets
    // into another one.
    static_cast<gui_gtk_window*>(self)->register_mnemonic();
}

void MnemonicsShownSignal(GObject*, GParamSpec*, gpointer self)
{
    // The underline under the mnemonic's letter appears or goes, so the whole widget is drawn
    // again.
    static_cast<gui_gtk_window*>(self)->refresh(nullptr, false);
}

void PlaceChild(GtkWidget* child, gpointer)
{
    if (gui_gtk_window* window = gui_gtk_window::from(child))
        window->place_now();
}

// Other buttons, such as those on the side of a mouse, give 0, and on_button ignores them.
int32_t ButtonNumber(guint button)
{
    switch (button) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

// Native controls that capture the pointer by themselves, and any press while another button is held.
bool WantsCapture(gui_widget* widget)
{
    if (gPressedMask != 0)
        return false;
    switch (widget->get_kind()) {
    case gui_kind_checkbox:
    case gui_kind_togglebutton:
    case gui_kind_listbox:
    case gui_kind_check_listbox:
    case gui_kind_combobox:
        return false;
    default:
        return true;
    }
}

int32_t Modifiers(guint state)
{
    int32_t modifiers = 0;
    if (state & GDK_SHIFT_MASK)
        modifiers |= gui_modifier_shift;
    if (state & GDK_CONTROL_MASK)
        modifiers |= gui_modifier_control;
    if (state & GDK_MOD1_MASK)
        modifiers |= gui_modifier_alt;
    return modifiers;
}

// Holds toolkit key numbers, not GDK ones. on_key fills and empties it, and it is made at the
// first use.
std::set<uint16_t>& KeysDown()
{
    static std::set<uint16_t> keys;
    return keys;
}

// The system's colours have no alpha.
GdkRGBA Rgba(gui_color color)
{
    return { color.r / 255.0, color.g / 255.0, color.b / 255.0, 1.0 };
}

// A plain GtkFixed asks for enough room to hold its children, which would keep a window from being
// made smaller than its content. This one asks for none.
struct QenFixed {
    GtkFixed parent;
};

struct QenFixedClass {
    GtkFixedClass parent;
};

// The macro makes qen_fixed_get_type and expects the class and instance functions below under
// exactly these names.
G_DEFINE_TYPE(QenFixed, qen_fixed, GTK_TYPE_FIXED)

// GTK raises the answer to the size request set on the widget.
void NoChildrenSize(GtkWidget*, gint* minimum, gint* natural)
{
    *minimum = 0;
    *natural = 0;
}

void qen_fixed_class_init(QenFixedClass* type)
{
    GtkWidgetClass* widget = GTK_WIDGET_CLASS(type);
    widget->get_preferred_width = NoChildrenSize;
    widget->get_preferred_height = NoChildrenSize;
}

void qen_fixed_init(QenFixed*) { }

} // namespace

GtkWidget* gui_gtk_fixed_new()
{
    return GTK_WIDGET(g_object_new(qen_fixed_get_type(), nullptr));
}

// Turns a GDK key into the toolkit's key number, or 0 when it has none. Shift+1 arrives as the
// exclamation mark, is translated back to the key 1 by its hardware code, and gives 28.
uint16_t gui_key_from_gdk(guint keyval, guint16 hardwareKeycode)
{
    // The unshifted key: Shift+1 is still the key 1.
    if (hardwareKeycode != 0) {
        guint base = 0;
        GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
        // Keypad digits keep the value they came with. Translated without Num Lock, the keypad's 5
        // would become KP_Begin and give 100 instead of 92.
        if (keymap
            && gdk_keymap_translate_keyboard_state(
                keymap, hardwareKeycode, GdkModifierType(0), 0, &base, nullptr, nullptr, nullptr)
            && base != GDK_KEY_VoidSymbol && !(keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_9))
            keyval = base;
    }
    // Capitals can still be here when no translation was made. Letters then count from 1, so B
    // gives 2 and Z gives 26.
    keyval = gdk_keyval_to_lower(keyval);
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
        return uint16_t(1 + keyval - GDK_KEY_a);
    // 1 to 9 give 28 to 36. The key 0 follows them as 37 and stands in the table, because GDK puts
    // it before 1.
    if (keyval >= GDK_KEY_1 && keyval <= GDK_KEY_9)
        return uint16_t(28 + keyval - GDK_KEY_1);
    // F1 to F20 give 48 to 67, and the keypad digits below give 87 to 96.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F20)
        return uint16_t(48 + keyval - GDK_KEY_F1);
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
        return uint16_t(87 + keyval - GDK_KEY_KP_0);
    struct Entry {
        guint keyval;
        uint16_t key;
    };
    // Keys outside the runs above. Two GDK keys may share a number: Shift+Tab comes as
    // ISO_Left_Tab and must still be 69. on_key compares with 68, 69, 70, 75 and 78 directly, so
    // those numbers must stay in step with it.
    static const Entry table[] = {
        { GDK_KEY_grave, 27 },
        { GDK_KEY_0, 37 },
        { GDK_KEY_minus, 38 },
        { GDK_KEY_equal, 39 },
        { GDK_KEY_bracketright, 40 },
        { GDK_KEY_bracketleft, 41 },
        { GDK_KEY_backslash, 42 },
        { GDK_KEY_semicolon, 43 },
        { GDK_KEY_apostrophe, 44 },
        { GDK_KEY_comma, 45 },
        { GDK_KEY_period, 46 },
        { GDK_KEY_slash, 47 },
        { GDK_KEY_Return, 68 },
        { GDK_KEY_Tab, 69 },
        { GDK_KEY_ISO_Left_Tab, 69 },
        { GDK_KEY_space, 70 },
        { GDK_KEY_BackSpace, 71 },
        { GDK_KEY_Delete, 72 },
        { GDK_KEY_Escape, 73 },
        { GDK_KEY_Super_L, 74 },
        { GDK_KEY_Shift_L, 75 },
        { GDK_KEY_Caps_Lock, 76 },
        { GDK_KEY_Alt_L, 77 },
        { GDK_KEY_Control_L, 78 },
        { GDK_KEY_Shift_R, 79 },
        { GDK_KEY_Alt_R, 80 },
        { GDK_KEY_ISO_Level3_Shift, 80 },
        { GDK_KEY_Control_R, 81 },
        { GDK_KEY_KP_Divide, 83 },
        { GDK_KEY_KP_Enter, 84 },
        { GDK_KEY_KP_Subtract, 85 },
        { GDK_KEY_KP_Equal, 86 },
        { GDK_KEY_KP_Decimal, 97 },
        { GDK_KEY_KP_Multiply, 98 },
        { GDK_KEY_KP_Add, 99 },
        { GDK_KEY_KP_Begin, 100 },
        { GDK_KEY_Num_Lock, 103 },
        { GDK_KEY_Insert, 104 },
        { GDK_KEY_Home, 105 },
        { GDK_KEY_Page_Up, 106 },
        { GDK_KEY_Page_Down, 107 },
        { GDK_KEY_End, 108 },
        { GDK_KEY_Left, 109 },
        { GDK_KEY_Right, 110 },
        { GDK_KEY_Up, 111 },
        { GDK_KEY_Down, 112 },
        { GDK_KEY_yen, 113 },
        { GDK_KEY_Eisu_toggle, 114 },
        { GDK_KEY_Kana_Shift, 115 },
        { GDK_KEY_Katakana, 115 },
    };
    for (const Entry& entry : table)
        if (entry.keyval == keyval)
            return entry.key;
    // on_key still raises a key event for such a key, with the GDK value in native_key, but does
    // not note it as held.
    return 0;
}

bool gui_gtk_key_is_down(uint16_t key)
{
    return key != 0 && KeysDown().count(key) != 0;
}

gui_gtk_window::gui_gtk_window(GtkWidget* outer, GtkWidget* events, GtkWidget* fixed)
    : m_outer(outer)
    , m_events(events)
    , m_fixed(fixed)
{
    // The wrapper's own reference keeps the widget alive while set_parent takes it out of one
    // container and puts it into the next. destroy() gives it back.
    g_object_ref_sink(m_outer);
    // The two may be one and the same widget; setting the same data twice does no harm then.
    g_object_set_data(G_OBJECT(m_outer), kWindowKey, this);
    g_object_set_data(G_OBJECT(m_events), kWindowKey, this);
    connect_events();
}

gui_gtk_window::busy_scope::busy_scope(gui_gtk_window& window)
    : m_window(window)
{
    // Scopes nest: on_delete holds one while raise_simple opens a second, so the count goes to 2
    // and only the outer scope can bring it to 0.
    ++m_window.m_busy;
}

gui_gtk_window::busy_scope::~busy_scope()
{
    // If a handler called destroy() during the scope, the delete happens here. The scope is
    // therefore the first local of each method, so that it ends after everything else in it.
    if (--m_window.m_busy == 0 && m_window.m_destroyed)
        delete &m_window;
}

gui_gtk_window::~gui_gtk_window()
{
    if (m_backBuffer)
        cairo_surface_destroy(m_backBuffer);
}

gui_gtk_window* gui_gtk_window::from(GtkWidget* widget)
{
    return widget ? static_cast<gui_gtk_window*>(g_object_get_data(G_OBJECT(widget), kWindowKey)) : nullptr;
}

void gui_gtk_window::connect_events()
{
    // GDK delivers only the kinds of event a widget has asked for, so the signals below depend on
    // this mask.
    gtk_widget_add_events(m_events,
        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK
            | GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK
            | GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
    g_signal_connect(m_events, "button-press-event", G_CALLBACK(ButtonSignal), this);
    g_signal_connect(m_events, "button-release-event", G_CALLBACK(ButtonSignal), this);
    g_signal_connect(m_events, "motion-notify-event", G_CALLBACK(MotionSignal), this);
    g_signal_connect(m_events, "enter-notify-event", G_CALLBACK(CrossingSignal), this);
    g_signal_connect(m_events, "leave-notify-event", G_CALLBACK(CrossingSignal), this);
    g_signal_connect(m_events, "scroll-event", G_CALLBACK(ScrollSignal), this);
    g_signal_connect(m_events, "key-press-event", G_CALLBACK(KeySignal), this);
    g_signal_connect(m_events, "key-release-event", G_CALLBACK(KeySignal), this);
    g_signal_connect(m_events, "focus-in-event", G_CALLBACK(FocusInSignal), this);
    g_signal_connect(m_events, "focus-out-event", G_CALLBACK(FocusOutSignal), this);
    g_signal_connect(m_events, "size-allocate", G_CALLBACK(AllocateSignal), this);
    g_signal_connect(m_events, "draw", G_CALLBACK(DrawSignal), this);
    // Visibility is switched on the outer widget, so these two are listened for there and not on
    // the event widget.
    g_signal_connect(m_outer, "show", G_CALLBACK(ShowSignal), this);
    g_signal_connect(m_outer, "hide", G_CALLBACK(ShowSignal), this);
    if (is_top_level()) {
        g_signal_connect(m_outer, "delete-event", G_CALLBACK(DeleteSignal), this);
        g_signal_connect(m_outer, "configure-event", G_CALLBACK(ConfigureSignal), this);
    }
}

void gui_gtk_window::attach(gui_widget* widget)
{
    // Until this is called m_front is null, and signals that come earlier raise nothing.
    m_front = widget;
}

void gui_gtk_window::set_parent(gui_native_window* parent)
{
    auto* target = static_cast<gui_gtk_window*>(parent);
    if (is_top_level()) {
        // A top-level window stays one; the parent only becomes its owner.
        if (target && target->is_top_level())
            gtk_window_set_transient_for(GTK_WINDOW(m_outer), GTK_WINDOW(target->m_outer));
        return;
    }
    // A parent without a fixed container cannot take children, and putting the widget again into
    // the parent it is in would be wrong for GTK.
    if (!target || !target->m_fixed || target == m_parent)
        return;
    if (GtkWidget* current = gtk_widget_get_parent(m_outer))
        gtk_container_remove(GTK_CONTAINER(current), m_outer);
    // Uses the position remembered by move(), which may have been called before there was a
    // parent.
    gtk_fixed_put(GTK_FIXED(target->m_fixed), m_outer, m_position.x, m_position.y);
    m_parent = target;
}

void gui_gtk_window::move(gui_point position)
{
    // Kept even without a container: set_parent and place_now both read it later.
    m_position = position;
    if (is_top_level()) {
        gtk_window_move(GTK_WINDOW(m_outer), position.x, position.y);
        return;
    }
    GtkWidget* container = gtk_widget_get_parent(m_outer);
    if (container && GTK_IS_FIXED(container)) {
        gtk_fixed_move(GTK_FIXED(container), m_outer, position.x, position.y);
        place_now();
    }
}

// Sizes and places asked for while GTK allocates (a size handler laying out its inner parts) would wait for
// the next resize of the whole window: a child of an allocated container gets its rectangle at once.
void gui_gtk_window::place_now()
{
    GtkWidget* container = gtk_widget_get_parent(m_outer);
    // A hidden widget gets no room in its container, so there is nothing to place until it is
    // shown.
    if (!container || !GTK_IS_FIXED(container) || !gtk_widget_get_visible(m_outer))
        return;
    GtkAllocation area;
    gtk_widget_get_allocation(container, &area);
    // Not allocated yet: its own allocation will place the child.
    if (area.x == -1 && area.y == -1 && area.width <= 1 && area.height <= 1)
        return;
    GtkAllocation place { m_position.x, m_position.y, 1, 1 };
    // Allocations count from the nearest GDK window. A container without its own adds its offset:
    // a child at 10, 20 in a container at 100, 50 goes to 110, 70.
    if (!gtk_widget_get_has_window(container)) {
        place.x += area.x;
        place.y += area.y;
    }
    GtkRequisition natural;
    // Asked even if a size was requested, because GTK warns about allocating a widget that was
    // never measured.
    gtk_widget_get_preferred_size(m_outer, nullptr, &natural);
    int requestedWidth = -1;
    int requestedHeight = -1;
    gtk_widget_get_size_request(m_outer, &requestedWidth, &requestedHeight);
    // Without a request the value is -1, and the natural size is taken.
    place.width = std::clamp(requestedWidth > 0 ? requestedWidth : natural.width, 1, kLargestSide);
    place.height = std::clamp(requestedHeight > 0 ? requestedHeight : natural.height, 1, kLargestSide);
    GtkAllocation current;
    gtk_widget_get_allocation(m_outer, &current);
    // An unchanged rectangle is not given again, so the walk over the children at the end of
    // on_allocate raises size events only for those that really changed.
    if (current.x != place.x || current.y != place.y || current.width != place.width || current.height != place.height)
        gtk_widget_size_allocate(m_outer, &place);
}

// Height taken by the visible bars that share the window's box with the client area: a menu bar of
// 25 and a toolbar of 40 give 65. It is 0 when the client area is the window's direct child.
int32_t gui_gtk_window::bar_height() const
{
    GtkWidget* child = is_top_level() ? gtk_bin_get_child(GTK_BIN(m_outer)) : nullptr;
    if (!child || child == m_fixed || !GTK_IS_CONTAINER(child))
        return 0;
    int32_t height = 0;
    GList* parts = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* part = parts; part; part = part->next) {
        auto* widget = GTK_WIDGET(part->data);
        if (widget == m_fixed || !gtk_widget_get_visible(widget))
            continue;
        int natural = 0;
        gtk_widget_get_preferred_height(widget, nullptr, &natural);
        height += natural;
    }
    // Frees the list only; the widgets belong to their container.
    g_list_free(parts);
    return height;
}

void gui_gtk_window::resize_client(gui_size size)
{
    // X windows are at most 32,767 pixels each way; more is refused with an error.
    int32_t width = std::clamp(size.width, 1, kLargestSide);
    // GTK sizes the whole content, while callers mean the client area: 300 with bars of 65 asks
    // for 365.
    int32_t height = std::clamp(size.height + bar_height(), 1, kLargestSide);
    // A window the user cannot resize takes the size GTK asks of its content, and an empty client area asks for
    // none, which GTK answers with its own default: the client area asks for the size itself.
    if (GTK_IS_WINDOW(m_outer) && !gtk_window_get_resizable(GTK_WINDOW(m_outer)) && m_fixed)
        gtk_widget_set_size_request(m_fixed, width, std::clamp(size.height, 1, kLargestSide));
    gtk_window_resize(GTK_WINDOW(m_outer), width, height);
}

void gui_gtk_window::set_min_client(gui_size size)
{
    // A size without width or height is ignored, and an earlier minimum stays in force.
    if (size.width <= 0 || size.height <= 0)
        return;
    // Kept without the bars, so that bar_added can work out the window's minimum again when their
    // height changes.
    m_minClient = size;
    GdkGeometry geometry {};
    geometry.min_width = std::min(size.width, kLargestSide);
    geometry.min_height = std::min(size.height + bar_height(), kLargestSide);
    gtk_window_set_geometry_hints(GTK_WINDOW(m_outer), nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

void gui_gtk_window::bar_added()
{
    if (!is_top_level() || !m_front)
        return;
    // The client area must keep its size although the bars now take more of the window, so both
    // the minimum and the current size are set anew.
    set_min_client(m_minClient);
    gui_size client = m_front->get_current_size();
    if (client.width > 0 && client.height > 0)
        resize_client(client);
}

void gui_gtk_window::set_size(gui_size size)
{
    if (is_top_level()) {
        resize_client(size);
        return;
    }
    // X windows are at most 32,767 pixels each way; more is refused with an error.
    int32_t width = std::clamp(size.width, 1, kLargestSide);
    int32_t height = std::clamp(size.height, 1, kLargestSide);
    // The request is the size place_now reads, so it has to be set first.
    gtk_widget_set_size_request(m_outer, width, height);
    place_now();
}

void gui_gtk_window::show(bool visible)
{
    if (visible)
        gtk_widget_show(m_outer);
    else
        gtk_widget_hide(m_outer);
}

bool gui_gtk_window::is_visible() const
{
    // True only if the widget and its parents are all marked visible, and thus false for a shown
    // child of a hidden window.
    return gtk_widget_is_visible(m_outer);
}

void gui_gtk_window::enable(bool enabled)
{
    gtk_widget_set_sensitive(m_outer, enabled);
}

bool gui_gtk_window::is_enabled() const
{
    // Tells the widget's own setting, even under a disabled parent. on_mnemonic asks for the
    // effective state instead.
    return gtk_widget_get_sensitive(m_outer);
}

void gui_gtk_window::refresh(const gui_rect* area, bool)
{
    if (!is_visible())
        return;
    if (area)
        gtk_widget_queue_draw_area(m_events, area->x, area->y, area->width, area->height);
    else
        gtk_widget_queue_draw(m_events);
    // Has the queued drawing handled now rather than with the next frame, so paint handlers may
    // run inside this call.
    if (GdkWindow* window = gtk_widget_get_window(m_events))
        gdk_window_process_updates(window, TRUE);
}

void gui_gtk_window::set_focus()
{
    if (is_top_level()) {
        // A top-level window is brought to the front, and the widget inside that had the focus
        // keeps it.
        gtk_window_present(GTK_WINDOW(m_outer));
        return;
    }
    // grab_focus does nothing for a widget that cannot have the focus, and drawing areas start out
    // that way.
    gtk_widget_set_can_focus(m_events, TRUE);
    gtk_widget_grab_focus(m_events);
}

bool gui_gtk_window::has_focus() const
{
    // An active top-level window counts as focused even while a widget inside it holds the
    // keyboard.
    if (is_top_level())
        return gtk_window_is_active(GTK_WINDOW(m_outer));
    return gtk_widget_has_focus(m_events);
}

bool gui_gtk_window::is_active() const
{
    GtkWidget* top = gtk_widget_get_toplevel(m_outer);
    return GTK_IS_WINDOW(top) && gtk_window_is_active(GTK_WINDOW(top));
}

void gui_gtk_window::set_font(gui_font* font)
{
    PangoFontDescription* description = font ? static_cast<PangoFontDescription*>(font->get_native_handle()) : nullptr;
    // A null description takes the override off and the theme's font returns.
    gtk_widget_override_font(m_events, description);
}

void gui_gtk_window::set_background_color(gui_color color)
{
    GdkRGBA rgba = Rgba(color);
    // An event box without a window of its own (a label's) paints no background: a colour needs one.
    if (GTK_IS_EVENT_BOX(m_events) && !gtk_event_box_get_visible_window(GTK_EVENT_BOX(m_events)))
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(m_events), TRUE);
    gtk_widget_override_background_color(m_events, GTK_STATE_FLAG_NORMAL, &rgba);
}

void gui_gtk_window::set_foreground_color(gui_color color)
{
    GdkRGBA rgba = Rgba(color);
    gtk_widget_override_color(m_events, GTK_STATE_FLAG_NORMAL, &rgba);
}

void gui_gtk_window::clear_background_color()
{
    gtk_widget_override_background_color(m_events, GTK_STATE_FLAG_NORMAL, nullptr);
}

void gui_gtk_window::clear_foreground_color()
{
    gtk_widget_override_color(m_events, GTK_STATE_FLAG_NORMAL, nullptr);
}

// An X pointer grab on GDK's own connection, so the events keep going to GTK, confined to an input-only X window
// over the widget's area: GTK draws most widgets without an X window of their own.
bool gui_gtk_window::confine_cursor(bool confine)
{
    GdkDisplay* display = gtk_widget_get_display(m_events);
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return false;
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    // An earlier confinement is ended first in either case, so calling again with true moves it to
    // where the widget is now.
    if (m_confineWindow) {
        XUngrabPointer(xdisplay, CurrentTime);
        XDestroyWindow(xdisplay, Window(m_confineWindow));
        m_confineWindow = 0;
        XFlush(xdisplay);
    }
    if (!confine)
        return true;
    GtkWidget* top = gtk_widget_get_toplevel(m_events);
    GdkWindow* topWindow = top ? gtk_widget_get_window(top) : nullptr;
    // X does not grab the pointer for a window that is not viewable.
    if (!topWindow || !gdk_window_is_viewable(topWindow) || !gtk_widget_get_mapped(m_events))
        return false;
    int x = 0;
    int y = 0;
    // The input-only window becomes a child of the top-level X window, so its place is measured
    // from there.
    gtk_widget_translate_coordinates(m_events, top, 0, 0, &x, &y);
    GtkAllocation area;
    gtk_widget_get_allocation(m_events, &area);
    const Window parent = gdk_x11_window_get_xid(topWindow);
    XSetWindowAttributes attributes {};
    // X refuses windows without width or height, hence at least 1 each way.
    const Window area_window = XCreateWindow(xdisplay, parent, x, y, unsigned(std::max(area.width, 1)),
        unsigned(std::max(area.height, 1)), 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    // Below every other window, and selecting no events: input passes on to the windows GTK reads.
    XLowerWindow(xdisplay, area_window);
    XMapWindow(xdisplay, area_window);
    const unsigned int mask
        = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    XSync(xdisplay, False);
    // The True argument lets the program's own windows get their pointer events as usual;
    // area_window is what the pointer is kept inside.
    const int result
        = XGrabPointer(xdisplay, parent, True, mask, GrabModeAsync, GrabModeAsync, area_window, None, CurrentTime);
    XFlush(xdisplay);
    // The grab can fail, for example while another program holds the pointer. m_confineWindow then
    // stays 0, so a later call starts afresh.
    if (result != GrabSuccess) {
        XDestroyWindow(xdisplay, area_window);
        return false;
    }
    m_confineWindow = area_window;
    return true;
}

void gui_gtk_window::set_tooltip(const std::string& text)
{
    if (text == m_tooltip)
        return;
    m_tooltip = text;
    gtk_widget_set_tooltip_text(m_events, text.empty() ? nullptr : text.c_str());
}

std::string gui_gtk_window::get_tooltip() const
{
    return m_tooltip;
}

namespace {

// The X window of a GDK window that has one of its own, else 0.
unsigned long NativeXid(GdkWindow* window)
{
    // Whether the window is native is asked first, because asking GDK for the X id would itself
    // turn a client-side window into a native one.
    return window && GDK_IS_X11_WINDOW(window) && gdk_window_has_native(window) ? gdk_x11_window_get_xid(window) : 0;
}

// The mouse's pointer query must never name a destroyed window: the window goes with its widget's unrealizing.
void OriginWindowGoes(GtkWidget* widget, gpointer)
{
    // This handler runs before GTK's own unrealizing, so the widget still has its window here.
    if (unsigned long xid = NativeXid(gtk_widget_get_window(widget)))
        Platform::ForgetOriginWindow(xid);
}

} // namespace

bool gui_gtk_window::get_screen_position(gui_point& position) const
{
    GdkWindow* window = gtk_widget_get_window(m_events);
    // An unrealized widget has no window yet; position is left as it was.
    if (!window)
        return false;
    gint x = 0;
    gint y = 0;
    // The mouse's last pointer query, asked against this window, read its origin too: that saves a round trip a frame
    // for a canvas that reads the cursor. Otherwise the server is asked, and the next query reads this window's.
    const unsigned long xid = NativeXid(window);
    Platform::CursorPoint noted;
    if (xid && Platform::TakeNotedOrigin(xid, noted)) {
        // X counts device pixels and GDK scaled ones: at scale 2 a noted 800 becomes 400.
        const gint scale = gdk_window_get_scale_factor(window);
        x = noted.x / scale;
        y = noted.y / scale;
    } else {
        gdk_window_get_origin(window, &x, &y);
        if (xid && Platform::OriginWindow() != xid) {
            // Connected once for each wrapper. Its data is null rather than this, so the
            // disconnecting in destroy() leaves it in place and it still runs when the widget is
            // unrealized there.
            if (!m_originWatched) {
                m_originWatched = true;
                g_signal_connect(m_events, "unrealize", G_CALLBACK(OriginWindowGoes), nullptr);
            }
            Platform::SetOriginWindow(xid);
        }
    }
    // The origin was that of a window shared with other widgets, so the widget's offset inside it
    // is added.
    if (!gtk_widget_get_has_window(m_events)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(m_events, &allocation);
        x += allocation.x;
        y += allocation.y;
    }
    position = { x, y };
    return true;
}

void gui_gtk_window::set_mnemonic(char32_t key)
{
    // S and s give the same key, and 0 takes the mnemonic away.
    const guint keyval = key ? gdk_keyval_to_lower(gdk_unicode_to_keyval(guint32(key))) : 0;
    if (keyval == m_mnemonic)
        return;
    m_mnemonic = keyval;
    // The signals stay connected when the key changes or goes; only the registration below is
    // redone.
    if (keyval && !m_mnemonicSignals) {
        m_mnemonicSignals = true;
        g_signal_connect(m_events, "mnemonic-activate", G_CALLBACK(MnemonicSignal), this);
        g_signal_connect(m_outer, "hierarchy-changed", G_CALLBACK(HierarchySignal), this);
    }
    register_mnemonic();
}

void gui_gtk_window::register_mnemonic()
{
    // Undoes the last registration with the key it was made with, as m_mnemonic may hold the new
    // one already. If that top-level window has gone in the meantime, the weak pointer has set
    // m_mnemonicWindow to null and nothing is left to undo.
    if (m_mnemonicWindow) {
        g_signal_handler_disconnect(m_mnemonicWindow, m_mnemonicsShown);
        gtk_window_remove_mnemonic(GTK_WINDOW(m_mnemonicWindow), m_registeredMnemonic, m_events);
        g_object_remove_weak_pointer(G_OBJECT(m_mnemonicWindow), reinterpret_cast<gpointer*>(&m_mnemonicWindow));
        m_mnemonicWindow = nullptr;
    }
    GtkWidget* top = gtk_widget_get_toplevel(m_outer);
    // Outside a window GTK returns the topmost plain widget, hence the type check. The
    // "hierarchy-changed" signal brings the code here again once the widget is inside a window.
    if (!m_mnemonic || m_destroyed || !GTK_IS_WINDOW(top) || top == m_outer)
        return;
    m_mnemonicWindow = top;
    m_registeredMnemonic = m_mnemonic;
    g_object_add_weak_pointer(G_OBJECT(top), reinterpret_cast<gpointer*>(&m_mnemonicWindow));
    gtk_window_add_mnemonic(GTK_WINDOW(top), m_mnemonic, m_events);
    m_mnemonicsShown = g_signal_connect(top, "notify::mnemonics-visible", G_CALLBACK(MnemonicsShownSignal), this);
}

bool gui_gtk_window::shows_mnemonics() const
{
    GtkWidget* top = gtk_widget_get_toplevel(m_outer);
    return GTK_IS_WINDOW(top) && gtk_window_get_mnemonics_visible(GTK_WINDOW(top));
}

// Alt with the mnemonic's key clicks the widget, as a button's own mnemonic does.
bool gui_gtk_window::on_mnemonic()
{
    busy_scope busy(*this);
    // False tells GTK that the key was not used here.
    if (!m_front || !gtk_widget_is_sensitive(m_events))
        return false;
    gui_mouse_event click;
    click.sender = m_front;
    click.position = { 0, 0 };
    click.button = 1;
    gui_object::raise_event(click, gui_slot::on_click);
    return true;
}

void gui_gtk_window::destroy()
{
    // With the key at 0, register_mnemonic only unregisters. This has to happen while m_events
    // still exists.
    m_mnemonic = 0;
    register_mnemonic();
    if (m_confineWindow)
        confine_cursor(false);
    // The front is gone: nothing may reach it any more.
    g_signal_handlers_disconnect_by_data(m_events, this);
    // When both are one widget, the call above has already done it.
    if (m_outer != m_events)
        g_signal_handlers_disconnect_by_data(m_outer, this);
    // From here on from() finds no wrapper, so neither PlaceChild nor on_key can reach this object
    // through its widgets.
    g_object_set_data(G_OBJECT(m_outer), kWindowKey, nullptr);
    g_object_set_data(G_OBJECT(m_events), kWindowKey, nullptr);
    m_front = nullptr;
    // Takes the widget out of its parent and breaks what GTK holds on it; our own reference is
    // still needed until the next line.
    gtk_widget_destroy(m_outer);
    g_object_unref(m_outer);
    // One of the on_ methods is still running further up the stack and will use its members; its
    // busy_scope does the delete.
    if (m_busy > 0) {
        m_destroyed = true;
        return;
    }
    delete this;
}

uint32_t gui_gtk_window::pressed_mask()
{
    return gPressedMask;
}

void gui_gtk_window::reset_pressed_mask()
{
    gPressedMask = 0;
}

bool gui_gtk_window::raise_simple(int32_t slot)
{
    busy_scope busy(*this);
    if (!m_front)
        return false;
    gui_event record(m_front);
    return gui_object::raise_event(record, gui_slot(slot));
}

bool gui_gtk_window::on_button(GdkEventButton* event)
{
    busy_scope busy(*this);
    int32_t button = ButtonNumber(event->button);
    if (!m_front || button == 0)
        return false;
    gui_mouse_event record;
    record.sender = m_front;
    record.position = { int32_t(event->x), int32_t(event->y) };
    record.button = button;
    // The same numbering as in gPressedMask, 2, 4 or 8.
    uint32_t bit = 1u << button;
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS)
        return m_lastWasDouble; // the press before it already stood for the double click
    if (event->type == GDK_BUTTON_PRESS) {
        // Stays at 400 milliseconds if the setting cannot be read.
        gint doubleTime = 400;
        g_object_get(gtk_widget_get_settings(m_events), "gtk-double-click-time", &doubleTime, nullptr);
        // A press right after a double click starts a new count. With a limit of 400, presses at
        // 1000, 1200, 1350 and 1500 give down, double click, down, double click.
        bool isDouble = !m_lastWasDouble && m_lastPressButton == event->button && m_lastPressTime != 0
            && event->time - m_lastPressTime <= uint32_t(doubleTime);
        m_lastPressTime = event->time;
        m_lastPressButton = event->button;
        m_lastWasDouble = isDouble;
        if (isDouble) {
            // The second press of a double click is the double click alone: no down, no pressed bit.
            return gui_object::raise_event(record, gui_slot::on_double_click);
        }
        WantsCapture(m_front);
        // A press activates what it lands on: a surface the toolkit draws takes the keyboard, as the system's
        // mouse activation gives it, before the press is raised.
        if (!is_top_level() && GTK_IS_DRAWING_AREA(m_events) && !gtk_widget_has_focus(m_events)) {
            // Taking the focus raises focus events, whose handlers may destroy this window.
            set_focus();
            if (!m_front)
                return true;
        }
        bool handled = gui_object::raise_event(record, gui_slot::on_mouse_down);
        if (!m_front)
            return true;
        // Set after the handlers, so they still see the state from before the press. If they
        // destroyed the front, neither the state nor the mask is touched.
        m_front->set_state_bits(m_front->get_state_bits() | gui_state_button_down);
        gPressedMask |= bit;
        return handled;
    }
    if (event->type != GDK_BUTTON_RELEASE)
        return false;
    gui_size size = m_front->get_current_size();
    bool inside = record.position.x >= 0 && record.position.y >= 0 && record.position.x < size.width
        && record.position.y < size.height;
    // A click needs a noted press and a release inside the widget. The second press of a double
    // click noted no bit, so its release raises a mouse up and no click.
    bool click = (gPressedMask & bit) != 0 && inside;
    // Cleared before the handlers run, so pressed_mask() no longer shows the button to them.
    gPressedMask &= ~bit;
    bool handled = gui_object::raise_event(record, gui_slot::on_mouse_up);
    if (!m_front)
        return true;
    if (click) {
        // The record is used a second time and must not carry over the answer to the mouse up.
        record.handled = false;
        handled |= gui_object::raise_event(record, gui_slot::on_click);
    }
    return handled;
}

bool gui_gtk_window::on_motion(GdkEventMotion* event)
{
    busy_scope busy(*this);
    if (!m_front)
        return false;
    // With several buttons held the lowest number wins: left and right together are a drag with 1.
    int32_t button = (event->state & GDK_BUTTON1_MASK) ? 1
        : (event->state & GDK_BUTTON2_MASK)            ? 2
        : (event->state & GDK_BUTTON3_MASK)            ? 3
                                                       : 0;
    gui_mouse_event record;
    record.sender = m_front;
    record.position = { int32_t(event->x), int32_t(event->y) };
    bool handled = false;
    if (!(m_front->get_state_bits() & gui_state_pointer_inside)) {
        // Marked before raising, so a move arriving while the handlers run does not raise a second
        // enter.
        m_front->set_state_bits(m_front->get_state_bits() | gui_state_pointer_inside);
        handled |= gui_object::raise_event(record, gui_slot::on_mouse_enter);
        record.handled = false;
        if (!m_front)
            return true;
    }
    // GTK says that no button is held, so whatever is still noted comes from a release that never
    // got here.
    if (button == 0) {
        m_front->set_state_bits(m_front->get_state_bits() & ~gui_state_button_down);
        gPressedMask = 0;
    }
    record.button = button;
    handled |= gui_object::raise_event(record, button ? gui_slot::on_mouse_drag : gui_slot::on_mouse_move);
    if (!m_front)
        return true;
    // After the handlers, which may have picked another cursor for this spot.
    apply_cursor();
    return handled;
}

const char* gui_gtk_window::cursor_name(int32_t kind)
{
    // Default, Arrow, IBeam, Wait, Cross, UpArrow, SizeNWSE, SizeNESW, SizeWE, SizeNS, SizeAll, No, Hand,
    // AppStartup, Help, Pin, Person, None.
    static const char* const names[]
        = { nullptr, "default", "text", "wait", "crosshair", "n-resize", "nwse-resize", "nesw-resize", "ew-resize",
              "ns-resize", "move", "not-allowed", "pointer", "progress", "help", "pointer", "pointer", "none" };
    // Kind 0 and kinds outside the table give null, which apply_cursor turns into no cursor of its
    // own; kind 1 gives "default".
    return kind > 0 && kind < int32_t(std::size(names)) ? names[kind] : nullptr;
}

void gui_gtk_window::apply_cursor()
{
    // A widget without a window of its own would change its parent's cursor.
    if (!m_front || !gtk_widget_get_has_window(m_events))
        return;
    GdkWindow* window = gtk_widget_get_window(m_events);
    int32_t kind = m_front->get_cursor();
    // Only a change goes to GDK, as this runs with each move of the pointer.
    if (!window || kind == m_appliedCursor)
        return;
    m_appliedCursor = kind;
    const char* name = cursor_name(kind);
    GdkCursor* cursor = name ? gdk_cursor_new_from_name(gdk_window_get_display(window), name) : nullptr;
    // A null cursor makes the window show its parent's.
    gdk_window_set_cursor(window, cursor);
    // The window keeps its own reference to the cursor.
    if (cursor)
        g_object_unref(cursor);
}

// Inferior means that the pointer went into a child window and is still within this widget, so no
// leave is raised for it.
bool gui_gtk_window::on_crossing(GdkEventCrossing* event)
{
    busy_scope busy(*this);
    // Entering is raised with the first move inside, as the pointer may enter during a grab.
    if (!m_front || event->type != GDK_LEAVE_NOTIFY || event->detail == GDK_NOTIFY_INFERIOR)
        return false;
    // Keeps enter and leave in pairs: without an enter raised by on_motion there is no leave.
    if (!(m_front->get_state_bits() & gui_state_pointer_inside))
        return false;
    m_front->set_state_bits(m_front->get_state_bits() & ~gui_state_pointer_inside);
    gui_mouse_event record;
    record.sender = m_front;
    return gui_object::raise_event(record, gui_slot::on_mouse_leave);
}

bool gui_gtk_window::on_scroll(GdkEventScroll* event)
{
    busy_scope busy(*this);
    if (!m_front)
        return false;
    gui_wheel_event record;
    record.sender = m_front;
    // The wheel is reported in screen coordinates, unlike buttons and moves, which count from the
    // widget.
    record.position = { int32_t(event->x_root), int32_t(event->y_root) };
    // Toward the user is a negative notch, as the system's wheel delta counts it.
    switch (event->direction) {
    case GDK_SCROLL_UP:
        record.dy = 1.0;
        break;
    case GDK_SCROLL_DOWN:
        record.dy = -1.0;
        break;
    case GDK_SCROLL_LEFT:
        record.dx = -1.0;
        break;
    case GDK_SCROLL_RIGHT:
        record.dx = 1.0;
        break;
    case GDK_SCROLL_SMOOTH:
        // Smooth scrolling gives parts of a notch. GDK counts down as positive, so a delta_y of
        // 0.5 becomes a dy of -0.5.
        record.dx = event->delta_x;
        record.dy = -event->delta_y;
        break;
    default:
        return false;
    }
    return gui_object::raise_event(record, gui_slot::on_wheel);
}

bool gui_gtk_window::on_key(GdkEventKey* event)
{
    busy_scope busy(*this);
    if (!m_front)
        return false;
    // GTK offers a key that the focus widget left unhandled to its parent widgets too; the toolkit has already
    // offered it to the parents itself, so a parent takes only a key whose focus widget is its own.
    GtkWidget* top = gtk_widget_get_toplevel(m_events);
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    // Walks up from the focus widget. Plain GTK parts inside this widget carry no wrapper and the
    // key is still ours; if another wrapper is met first, the key was that one's and is left
    // alone.
    if (focus && focus != m_events && gtk_widget_is_ancestor(focus, m_events)) {
        for (GtkWidget* w = focus; w && w != m_events; w = gtk_widget_get_parent(w)) {
            auto* owner = static_cast<gui_gtk_window*>(g_object_get_data(G_OBJECT(w), kWindowKey));
            if (owner && owner != this)
                return false;
        }
    }
    bool down = event->type == GDK_KEY_PRESS;
    uint16_t key = gui_key_from_gdk(event->keyval, event->hardware_keycode);
    // Noted before the handlers run, so gui_gtk_key_is_down already gives the new state inside
    // them.
    if (key) {
        if (down)
            KeysDown().insert(key);
        else
            KeysDown().erase(key);
    }
    // Tab steps the focus through the toolkit's own order and goes no further.
    if (key == 69 && down && !(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
        // Shift turns the direction round. The true result keeps GTK from moving the focus a
        // second time.
        m_front->step_focus(!(event->state & GDK_SHIFT_MASK));
        return true;
    }
    bool consumed = false;
    uint32_t state = m_front->get_state_bits();
    if (down) {
        // A key other than space pressed in between clears the mark, so letting go of space
        // afterwards does not click.
        m_front->set_state_bits(key == 70 ? state | gui_state_space_down : state & ~gui_state_space_down);
        // Enter clicks a button when pressed, while space clicks it when let go.
        if (key == 68 && m_front->get_kind() == gui_kind_button) {
            gui_mouse_event click;
            click.sender = m_front;
            click.button = 1;
            consumed |= gui_object::raise_event(click, gui_slot::on_click);
            if (!m_front)
                return true;
        }
    } else if (key == 70 && (state & gui_state_space_down) && m_front->get_kind() == gui_kind_button) {
        gui_mouse_event click;
        click.sender = m_front;
        click.button = 1;
        consumed |= gui_object::raise_event(click, gui_slot::on_click);
    }
    gui_key_event record;
    record.native_key = int32_t(event->keyval);
    record.key = key;
    record.modifiers = Modifiers(event->state);
    // Keys 75 and 78 go to the modifier slot both when pressed and when let go; the others are
    // split by direction.
    gui_slot slot = (key == 75 || key == 78) ? gui_slot::on_modifier_key
        : down                               ? gui_slot::on_key_down
                                             : gui_slot::on_key_up;
    gui_widget* front = m_front;
    // The key handlers may delete the front, so the watch is asked after each raise before
    // anything else is used.
    gui_object_watch alive(front);
    consumed |= front->raise_key_event(slot, record);
    if (!alive)
        return true;
    // A character is typed only by a press that nobody consumed.
    if (!down || consumed)
        return consumed;
    // The typed character follows its key down, as one record however many UTF-16 units it takes.
    gunichar character = gdk_keyval_to_unicode(event->keyval);
    // Makes sure that Enter types a carriage return when GDK gives no character for it.
    if (character == 0 && key == 68)
        character = '\r';
    // Keys that produce no character, and those held with Control or Alt, type nothing.
    if (character == 0 || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)))
        return consumed;
    gui_char_event typed;
    typed.character = char32_t(character);
    consumed |= front->raise_char_event(typed);
    if (!alive)
        return true;
    return consumed;
}

bool gui_gtk_window::on_focus(bool in)
{
    return raise_simple(int32_t(in ? gui_slot::on_focus_in : gui_slot::on_focus_out));
}

void gui_gtk_window::on_allocate(int32_t width, int32_t height)
{
    gui_app::count_allocation();
    busy_scope busy(*this);
    if (m_backBuffered) {
        // Made again only when the size differs, and before the size event, so painting finds a
        // buffer that fits. A width or height of 0 still gives one pixel.
        bool remake = !m_backBuffer || cairo_image_surface_get_width(m_backBuffer) != width
            || cairo_image_surface_get_height(m_backBuffer) != height;
        if (remake) {
            if (m_backBuffer)
                cairo_surface_destroy(m_backBuffer);
            m_backBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
        }
    }
    if (!m_front)
        return;
    gui_size size { width, height };
    // The mark is still set when a size handler caused another allocation of the same widget. That
    // is reported, and the inner size is handled all the same.
    if (m_front->get_state_bits() & gui_state_in_size)
        gui_app::report_error("Recursive WM_SIZE.");
    m_front->set_state_bits(m_front->get_state_bits() | gui_state_in_size);
    if (m_front->get_kind() == gui_kind_window)
        static_cast<gui_window*>(m_front)->on_native_size(width, height);
    // Set before raising, so size handlers that ask the front for its size get the new one.
    m_front->set_current_size(size);
    gui_size_event record;
    record.sender = m_front;
    record.size = size;
    gui_object::raise_event(record, gui_slot::on_size);
    // A size handler may have destroyed the window, and then the children are not placed either.
    if (!m_front)
        return;
    m_front->set_state_bits(m_front->get_state_bits() & ~gui_state_in_size);
    // The size handlers may have moved or resized children inside this allocation.
    if (m_fixed)
        gtk_container_forall(GTK_CONTAINER(m_fixed), PlaceChild, nullptr);
}

bool gui_gtk_window::on_draw(cairo_t* cr)
{
    busy_scope busy(*this);
    if (!m_front)
        return false;
    // OpenGL presents the content; TRUE stops GTK from drawing anything for this widget.
    if (m_glMode)
        return TRUE;
    gui_paint_event record;
    record.sender = m_front;
    GdkRectangle clip;
    // If nothing is to be drawn within the clip, the update area keeps its initial value.
    if (gdk_cairo_get_clip_rectangle(cr, &clip))
        record.update_area = { clip.x, clip.y, clip.width, clip.height };
    // GTK's containers draw no background of their own: a coloured one fills its area before its children draw. Only
    // its own area: a container without a window of its own draws on its parent's, whose repaint may span siblings.
    if (m_fixed && m_front->erases_background()) {
        const gui_color color = m_front->get_background_color();
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(m_events), gtk_widget_get_allocated_height(m_events));
        cairo_clip(cr);
        cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    if (!m_backBuffered) {
        record.device_context = cr;
        // The handlers' answer decides whether GTK goes on with the widget's own drawing.
        return gui_object::raise_event(record, gui_slot::on_paint);
    }
    // Drawing goes to the back buffer, which is then shown whole, so its content never flickers.
    cairo_t* buffer = m_backBuffer ? cairo_create(m_backBuffer) : nullptr;
    record.device_context = buffer;
    // Without a buffer, as before the first allocation, no paint is raised.
    bool handled = buffer && gui_object::raise_event(record, gui_slot::on_paint);
    if (buffer)
        cairo_destroy(buffer);
    if (m_backBuffer) {
        cairo_save(cr);
        // Copies the buffer as it is, transparent pixels included, instead of blending it over
        // what was there.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, m_backBuffer, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    (void)handled;
    // Keeps GTK from drawing over the buffer, whatever the handlers answered.
    return TRUE;
}

bool gui_gtk_window::get_system_window(void** display, unsigned long* window)
{
    if (!m_outer || m_destroyed)
        return false;
    // Only a widget inside a top-level window can be realized.
    if (!gtk_widget_get_realized(m_outer)) {
        GtkWidget* top = gtk_widget_get_toplevel(m_outer);
        if (!top || !gtk_widget_is_toplevel(top))
            return false;
        // Realizing creates the GDK window that is asked for next.
        gtk_widget_realize(m_outer);
    }
    GdkWindow* own = gtk_widget_get_window(m_outer);
    // Turns a window that exists only inside GDK into a real X window. On a display other than X11
    // there is none to give, hence false.
    if (!own || !GDK_IS_X11_WINDOW(own) || !gdk_window_ensure_native(own))
        return false;
    // Either result may be null for a caller that does not need it; enter_gl_mode passes null for
    // both and only wants the window made.
    if (display)
        *display = gdk_x11_display_get_xdisplay(gdk_window_get_display(own));
    if (window)
        *window = gdk_x11_window_get_xid(own);
    return true;
}

bool gui_gtk_window::enter_gl_mode()
{
    if (!m_outer || m_destroyed || !gtk_widget_get_has_window(m_outer))
        return false;
    m_glMode = true;
    // Turned off along with freeing the buffer, as on_allocate would otherwise make a new one at
    // the next size.
    m_backBuffered = false;
    if (m_backBuffer) {
        cairo_surface_destroy(m_backBuffer);
        m_backBuffer = nullptr;
    }
    // Keeps GTK from painting the theme's background on the window.
    gtk_widget_set_app_paintable(m_outer, TRUE);
    // GTK must not paint its own buffer over what OpenGL presents.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(m_outer, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return get_system_window(nullptr, nullptr);
}

// Returns true on all paths, because GTK destroys the window by default when the request goes
// unanswered.
bool gui_gtk_window::on_delete()
{
    busy_scope busy(*this);
    // A window that may not be closed swallows the request without telling its handlers.
    if (!m_closable)
        return true;
    // Either a handler dealt with the close itself or the window was destroyed meanwhile; both
    // leave nothing to do here.
    if (raise_simple(int32_t(gui_slot::on_close)) || !m_front)
        return true;
    // An unhandled close hides the window: the front still owns it and destroys it itself. To its handlers the
    // window is gone all the same.
    gtk_widget_hide(m_outer);
    // Hiding raised on_hide through ShowSignal, and its handlers may have destroyed the window.
    if (m_front)
        raise_simple(int32_t(gui_slot::on_destroy));
    return true;
}

bool gui_gtk_window::on_configure(GdkEventConfigure* event)
{
    busy_scope busy(*this);
    gui_point origin { event->x, event->y };
    // GTK sends this event for a new size too, so on_move is raised only when the origin differs
    // from the last one.
    if (origin != m_lastOrigin) {
        m_lastOrigin = origin;
        raise_simple(int32_t(gui_slot::on_move));
    }
    // GTK must see the event as well, since it takes the window's new size from it.
    return false;
}

} // namespace Toolkit

G_GNUC_END_IGNORE_DEPRECATIONS
