// Menu entries, menu bars and popup menus as GTK menu items, menu bars and menus. A chosen entry goes
// through the toolkit's command map, so an entry deleted in the meantime is never reached.
#include "Toolkit/App.h"
#include "Toolkit/Gtk/GtkControls.h"
#include "Toolkit/Gtk/GtkSurface.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Menu.h"
#include "Toolkit/MenuBar.h"
#include "Toolkit/PopupMenu.h"

#include <vector>

namespace Toolkit {

namespace {

const char* const g_ownerDrawnMenu = "An Owner Drawn menu cannot be placed on a native menubar.";

// Check and radio entries are check menu items whose mark the entry sets itself; radio entries are drawn
// as radio items, and the entry keeps its menu's radio items exclusive.
class gui_native_menu : public gui_menu_impl {
public:
    ~gui_native_menu() override
    {
        if (m_item) {
            if (GtkWidget* parent = gtk_widget_get_parent(m_item))
                gtk_container_remove(GTK_CONTAINER(parent), m_item);
            g_object_unref(m_item);
        }
    }

    bool needs_subclassing() const override { return true; }

    gui_native_window* create(gui_menu* front, int32_t kind, const std::string& text, int32_t) override
    {
        m_front = front;
        m_kind = kind;
        if (kind == gui_menu_separator) {
            m_item = gtk_separator_menu_item_new();
        } else if (kind == gui_menu_check || kind == gui_menu_radio) {
            m_item = gtk_check_menu_item_new_with_mnemonic(text.c_str());
            gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(m_item), kind == gui_menu_radio);
        } else {
            m_item = gtk_menu_item_new_with_mnemonic(text.c_str());
        }
        g_object_ref_sink(m_item);
        if (kind == gui_menu_submenu) {
            m_submenu = gtk_menu_new();
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(m_item), m_submenu);
        }
        // Opening a submenu is not a choice: only entries without one send their command.
        if (kind != gui_menu_separator && kind != gui_menu_submenu)
            g_signal_connect(m_item, "activate", G_CALLBACK(Activated), this);
        return nullptr;
    }

    void set_checked(bool checked) override
    {
        m_checked = checked;
        if (!in_menu())
            return;
        if (m_kind == gui_menu_check) {
            show_mark(checked);
        } else if (m_kind == gui_menu_radio) {
            // Whatever the flag, the entry becomes the checked radio item of its menu.
            m_checked = true;
            GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(m_item)));
            for (GList* child = children; child; child = child->next) {
                auto* widget = static_cast<GtkWidget*>(child->data);
                auto* other = static_cast<gui_native_menu*>(g_object_get_data(G_OBJECT(widget), "qen-menu"));
                if (other && other->m_kind == gui_menu_radio) {
                    other->m_checked = other == this;
                    other->show_mark(other == this);
                }
            }
            g_list_free(children);
        }
    }
    bool is_checked() const override
    {
        if (in_menu() && GTK_IS_CHECK_MENU_ITEM(m_item))
            return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(m_item));
        return m_checked;
    }
    bool is_enabled() const override { return in_menu() && gtk_widget_get_sensitive(m_item); }
    void set_enabled(bool enabled) override
    {
        if (in_menu())
            gtk_widget_set_sensitive(m_item, enabled);
    }
    bool is_visible() const override { return m_visible; }
    // A hidden item keeps its place, so showing it again puts it back between the same neighbours.
    void set_visible(bool visible) override
    {
        if (visible == m_visible)
            return;
        m_visible = visible;
        if (in_menu())
            gtk_widget_set_visible(m_item, visible);
    }
    void* get_menu_handle() const override { return in_menu() ? gtk_widget_get_parent(m_item) : nullptr; }
    // The label moves into a box with the picture in front of it; the item keeps its own copy of the pixels.
    void set_image(gui_image* image) override
    {
        if (!m_item || m_kind == gui_menu_separator)
            return;
        if (!m_box) {
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(m_item));
            m_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
            if (label) {
                g_object_ref(label);
                gtk_container_remove(GTK_CONTAINER(m_item), label);
                gtk_box_pack_end(GTK_BOX(m_box), label, TRUE, TRUE, 0);
                g_object_unref(label);
            }
            gtk_container_add(GTK_CONTAINER(m_item), m_box);
            gtk_widget_show_all(m_box);
        }
        if (m_picture) {
            gtk_widget_destroy(m_picture);
            m_picture = nullptr;
        }
        GdkPixbuf* pixbuf = image ? gui_gtk_make_pixbuf(*image) : nullptr;
        if (!pixbuf)
            return;
        m_picture = gtk_image_new_from_pixbuf(pixbuf);
        g_object_unref(pixbuf);
        gtk_box_pack_start(GTK_BOX(m_box), m_picture, FALSE, FALSE, 0);
        gtk_widget_show(m_picture);
    }

    // Puts the item at the end of the menu; the first time it also takes its command number.
    void add_to(GtkWidget* menu)
    {
        if (m_command == 0)
            m_command = gui_menu::assign_command(m_front);
        if (in_menu())
            return;
        g_object_set_data(G_OBJECT(m_item), "qen-menu", this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), m_item);
        gtk_widget_set_visible(m_item, m_visible);
        // A radio entry that is not checked must not take the mark from the one that is.
        if (m_kind == gui_menu_check || (m_kind == gui_menu_radio && m_checked))
            set_checked(m_checked);
        else if (m_kind == gui_menu_radio)
            show_mark(false);
    }
    GtkWidget* submenu() const { return m_submenu; }
    GtkWidget* item() const { return m_item; }
    uint32_t command() const { return m_command; }

private:
    bool in_menu() const { return m_item && gtk_widget_get_parent(m_item); }

    void show_mark(bool shown)
    {
        if (!GTK_IS_CHECK_MENU_ITEM(m_item))
            return;
        m_syncing = true;
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(m_item), shown);
        m_syncing = false;
    }

    // GTK flips a check item's mark before this runs; the mark is put back, since choosing sets it
    // through the entry.
    static void Activated(GtkMenuItem*, gpointer self)
    {
        auto* impl = static_cast<gui_native_menu*>(self);
        if (impl->m_syncing)
            return;
        impl->show_mark(impl->m_checked);
        uint32_t command = impl->m_command;
        if (command != 0)
            gui_menu::choose(command);
    }

    gui_menu* m_front = nullptr;
    int32_t m_kind = gui_menu_command;
    GtkWidget* m_item = nullptr;
    GtkWidget* m_submenu = nullptr;
    GtkWidget* m_box = nullptr;
    GtkWidget* m_picture = nullptr;
    uint32_t m_command = 0;
    bool m_checked = false;
    bool m_visible = true;
    bool m_syncing = false;
};

gui_native_menu* NativeEntry(gui_menu* entry)
{
    return entry ? dynamic_cast<gui_native_menu*>(entry->get_impl()) : nullptr;
}

// Adds an entry to the menu of its parent entry, or to the bar's or popup's own menu.
void AddEntry(GtkWidget* ownMenu, gui_menu* entry, gui_menu* parent)
{
    gui_native_menu* native = NativeEntry(entry);
    if (!native || !entry->get_impl()->needs_subclassing()) {
        gui_app::report_error(g_ownerDrawnMenu);
        return;
    }
    GtkWidget* menu = ownMenu;
    if (parent) {
        gui_native_menu* parentNative = NativeEntry(parent);
        if (!parentNative || !parentNative->submenu())
            return;
        menu = parentNative->submenu();
    }
    native->add_to(menu);
}

// ---- Menu bar -------------------------------------------------------------------------------------------------------

// The bar goes above the window's fixed container; the window then holds a box of the two.
class gui_native_menubar : public gui_menubar_impl {
public:
    ~gui_native_menubar() override
    {
        if (GtkWidget* parent = gtk_widget_get_parent(m_bar))
            gtk_container_remove(GTK_CONTAINER(parent), m_bar);
        g_object_unref(m_bar);
    }

    bool needs_subclassing() const override { return true; }
    void* create(gui_menubar*) override
    {
        m_bar = gtk_menu_bar_new();
        g_object_ref_sink(m_bar);
        gtk_widget_show(m_bar);
        return m_bar;
    }
    void add_entry(gui_menu* entry, gui_menu* parent) override { AddEntry(m_bar, entry, parent); }
    void attach_to(gui_native_window* window) override
    {
        auto* native = static_cast<gui_gtk_window*>(window);
        if (!native || !native->is_top_level() || gtk_widget_get_parent(m_bar))
            return;
        GtkWidget* top = native->outer();
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        if (child) {
            g_object_ref(child);
            gtk_container_remove(GTK_CONTAINER(top), child);
        }
        gtk_box_pack_start(GTK_BOX(box), m_bar, FALSE, FALSE, 0);
        if (child) {
            gtk_box_pack_start(GTK_BOX(box), child, TRUE, TRUE, 0);
            g_object_unref(child);
        }
        gtk_container_add(GTK_CONTAINER(top), box);
        gtk_widget_show(box);
        native->bar_added();
    }

private:
    GtkWidget* m_bar = nullptr;
};

// ---- Popup menu -----------------------------------------------------------------------------------------------------

GtkWindow* ActiveWindow()
{
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* window = windows; window && !found; window = window->next)
        if (gtk_window_is_active(GTK_WINDOW(window->data)))
            found = GTK_WINDOW(window->data);
    for (GList* window = windows; window && !found; window = window->next)
        if (gtk_widget_get_visible(GTK_WIDGET(window->data)) && GTK_IS_WINDOW(window->data)
            && gtk_window_get_window_type(GTK_WINDOW(window->data)) == GTK_WINDOW_TOPLEVEL)
            found = GTK_WINDOW(window->data);
    g_list_free(windows);
    return found;
}

// Shown at its screen position; open returns once the menu is closed, as the system's tracking does.
class gui_native_popupmenu : public gui_popupmenu_impl {
public:
    ~gui_native_popupmenu() override
    {
        if (m_loop && g_main_loop_is_running(m_loop))
            g_main_loop_quit(m_loop);
        gtk_widget_destroy(m_menu);
        g_object_unref(m_menu);
    }

    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_popupmenu*, int32_t x, int32_t y, int32_t, int32_t, int32_t) override
    {
        m_menu = gtk_menu_new();
        g_object_ref_sink(m_menu);
        m_x = x;
        m_y = y;
        g_signal_connect(m_menu, "deactivate", G_CALLBACK(Closed), this);
        return nullptr;
    }
    void open(bool open, gui_widget* owner) override
    {
        if (!open || m_loop)
            return;
        GtkWindow* window = nullptr;
        if (owner && owner->get_native_widget()) {
            GtkWidget* top = gtk_widget_get_toplevel(static_cast<gui_gtk_window*>(owner->get_native_widget())->outer());
            if (GTK_IS_WINDOW(top))
                window = GTK_WINDOW(top);
        }
        if (!window)
            window = ActiveWindow();
        GdkWindow* gdkWindow = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
        if (!gdkWindow)
            return;
        gint originX = 0;
        gint originY = 0;
        gdk_window_get_origin(gdkWindow, &originX, &originY);
        GdkRectangle rect { m_x - originX, m_y - originY, 1, 1 };
        gtk_menu_set_screen(GTK_MENU(m_menu), gtk_window_get_screen(window));
        gtk_menu_popup_at_rect(
            GTK_MENU(m_menu), gdkWindow, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
        if (!gtk_widget_get_visible(m_menu))
            return;
        m_loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(m_loop);
        g_main_loop_unref(m_loop);
        m_loop = nullptr;
    }
    void add_entry(gui_menu* entry, gui_menu* parent) override { AddEntry(m_menu, entry, parent); }
    void set_position(int32_t x, int32_t y) override
    {
        m_x = x;
        m_y = y;
    }

private:
    static void Closed(GtkMenuShell*, gpointer self)
    {
        auto* impl = static_cast<gui_native_popupmenu*>(self);
        if (impl->m_loop)
            g_main_loop_quit(impl->m_loop);
    }

    GtkWidget* m_menu = nullptr;
    int32_t m_x = 0;
    int32_t m_y = 0;
    GMainLoop* m_loop = nullptr;
};

} // namespace

std::unique_ptr<gui_menu_impl> gui_gtk_make_menu()
{
    return std::make_unique<gui_native_menu>();
}

std::unique_ptr<gui_menubar_impl> gui_gtk_make_menubar()
{
    return std::make_unique<gui_native_menubar>();
}

std::unique_ptr<gui_popupmenu_impl> gui_gtk_make_popupmenu()
{
    return std::make_unique<gui_native_popupmenu>();
}

} // namespace Toolkit
