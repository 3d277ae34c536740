// List boxes and check lists as GTK tree views over a one-column list store, and combo boxes with or
// without an edit field. Changes made through the implementation raise no event; the user's do.
#include "Toolkit/CheckListBox.h"
#include "Toolkit/ComboBox.h"
#include "Toolkit/Gtk/GtkControls.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Painter.h"

#include <algorithm>

namespace Toolkit {

namespace {

// The system's exact-match search ignores case.
bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    gchar* foldedA = g_utf8_casefold(a.c_str(), gssize(a.size()));
    gchar* foldedB = g_utf8_casefold(b.c_str(), gssize(b.size()));
    bool same = g_strcmp0(foldedA, foldedB) == 0;
    g_free(foldedA);
    g_free(foldedB);
    return same;
}

std::string ModelText(GtkTreeModel* model, int32_t index)
{
    GtkTreeIter iter;
    if (index < 0 || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, index))
        return {};
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

int32_t ModelCount(GtkTreeModel* model)
{
    return gtk_tree_model_iter_n_children(model, nullptr);
}

int32_t ModelFind(GtkTreeModel* model, const std::string& text)
{
    int32_t count = ModelCount(model);
    for (int32_t index = 0; index < count; ++index)
        if (SameTextIgnoringCase(ModelText(model, index), text))
            return index;
    return -1;
}

// Widest item and one line of text, plus the frame the system draws around a list.
gui_size MeasureItems(gui_widget* front, GtkTreeModel* model)
{
    constexpr int32_t frame = 2 * (2 + 3);
    int32_t widest = 0;
    int32_t count = ModelCount(model);
    for (int32_t index = 0; index < count; ++index)
        widest = std::max(widest, gui_painter::measure(front->get_font(), ModelText(model, index), 0).width);
    gui_size line = gui_painter::measure(front->get_font(), " ", 0);
    return { frame + widest, frame + line.height };
}

// A quiet block: signals raised by changes the program makes are not the user's.
class QuietScope {
public:
    explicit QuietScope(bool& flag)
        : m_flag(flag)
        , m_was(flag)
    {
        m_flag = true;
    }
    ~QuietScope() { m_flag = m_was; }

private:
    bool& m_flag;
    bool m_was;
};

// ---- List box and check list ----------------------------------------------------------------------------------------

class gui_native_listbox : public gui_listbox_impl {
public:
    explicit gui_native_listbox(bool checks)
        : m_checks(checks)
    {
    }
    ~gui_native_listbox() override
    {
        if (m_store)
            g_object_unref(m_store);
    }

    bool needs_subclassing() const override { return true; }

    gui_native_window* create(gui_item_widget* front, int32_t style) override
    {
        m_front = front;
        m_store = gtk_list_store_new(1, G_TYPE_STRING);
        m_view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(m_store));
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(m_view), FALSE);
        gtk_tree_view_set_enable_search(GTK_TREE_VIEW(m_view), FALSE);
        GtkTreeViewColumn* column = gtk_tree_view_column_new();
        if (m_checks) {
            GtkCellRenderer* check = gtk_cell_renderer_toggle_new();
            gtk_tree_view_column_pack_start(column, check, FALSE);
            gtk_tree_view_column_set_cell_data_func(column, check, CheckData, this, nullptr);
        }
        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        gtk_tree_view_column_pack_start(column, text, TRUE);
        gtk_tree_view_column_add_attribute(column, text, "text", 0);
        gtk_tree_view_append_column(GTK_TREE_VIEW(m_view), column);
        m_selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(m_view));
        gtk_tree_selection_set_select_function(m_selection, SelectionAllowed, this, nullptr);
        g_signal_connect(m_selection, "changed", G_CALLBACK(SelectionChanged), this);
        // Taking the focus puts GTK's cursor on a row and, in a single-selection list, selects it; the system's list
        // only shows its caret there. The selection stays as it is while the focus comes.
        g_signal_connect(m_view, "grab-focus", G_CALLBACK(FocusComing), this);
        g_signal_connect_after(m_view, "grab-focus", G_CALLBACK(FocusCame), this);
        m_scroller = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(m_scroller), GTK_SHADOW_IN);
        gtk_container_add(GTK_CONTAINER(m_scroller), m_view);
        gtk_widget_show(m_view);
        apply(uint32_t(style));
        auto* window = new gui_gtk_window(m_scroller, m_view, nullptr);
        // After the toolkit's own press handler, so that its events come first.
        if (m_checks)
            g_signal_connect(m_view, "button-press-event", G_CALLBACK(CheckPress), this);
        return window;
    }

    gui_size measure() override { return { 0, 0 }; }

    void insert_item(const std::string& text, int32_t index) override
    {
        QuietScope quiet(m_quiet);
        GtkTreeIter iter;
        if (index < 0 || index > get_count())
            index = -1;
        gtk_list_store_insert_with_values(m_store, &iter, index, 0, text.c_str(), -1);
    }
    std::string get_item_text(int32_t index) const override { return ModelText(model(), index); }
    void set_item_text(const std::string& text, int32_t index) override
    {
        GtkTreeIter iter;
        if (index >= 0 && gtk_tree_model_iter_nth_child(model(), &iter, nullptr, index))
            gtk_list_store_set(m_store, &iter, 0, text.c_str(), -1);
    }
    void select_all() override
    {
        QuietScope quiet(m_quiet);
        if (multiple())
            gtk_tree_selection_select_all(m_selection);
    }
    void deselect_all() override
    {
        QuietScope quiet(m_quiet);
        gtk_tree_selection_unselect_all(m_selection);
    }
    void select(int32_t index) override
    {
        if (index < 0 || index >= get_count())
            return;
        QuietScope quiet(m_quiet);
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        if (!multiple())
            gtk_tree_selection_unselect_all(m_selection);
        gtk_tree_selection_select_path(m_selection, path);
        // Before the view has its size GTK keeps the request until it has.
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(m_view), path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
        m_caret = index;
    }
    void deselect(int32_t index) override
    {
        if (index < 0 || index >= get_count() || (!multiple() && index != get_selection()))
            return;
        QuietScope quiet(m_quiet);
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        gtk_tree_selection_unselect_path(m_selection, path);
        gtk_tree_path_free(path);
    }
    // A removed selected row leaves no selection behind: GTK would select the row after it, as its cursor moves
    // there, and the other rows keep their selection.
    void remove_item(int32_t index) override
    {
        GtkTreeIter iter;
        if (index < 0 || !gtk_tree_model_iter_nth_child(model(), &iter, nullptr, index))
            return;
        QuietScope quiet(m_quiet);
        QuietScope held(m_holdSelection);
        gtk_list_store_remove(m_store, &iter);
        if (m_caret == index)
            m_caret = -1;
        else if (m_caret > index)
            --m_caret;
    }
    // With several selected items, the one last selected or clicked.
    int32_t get_selection() const override
    {
        std::vector<int32_t> selected;
        selected_rows(selected);
        if (selected.empty())
            return multiple() && m_caret < get_count() ? m_caret : -1;
        if (multiple() && m_caret >= 0 && m_caret < get_count())
            return m_caret;
        return selected.front();
    }
    std::string get_selected_text() const override { return get_item_text(get_selection()); }
    bool is_selected(int32_t index) const override
    {
        if (index < 0 || index >= get_count())
            return false;
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        bool selected = gtk_tree_selection_path_is_selected(m_selection, path);
        gtk_tree_path_free(path);
        return selected;
    }
    int32_t get_selected_indices(std::vector<int32_t>& indices) const override
    {
        indices.clear();
        selected_rows(indices);
        return int32_t(indices.size());
    }
    void set_flags(uint32_t flags) override
    {
        apply(flags);
        m_front->gui_widget::set_style_flags(flags);
    }
    int32_t find_item(const std::string& text) const override { return ModelFind(model(), text); }
    void set_items(const std::vector<std::string>& items) override
    {
        QuietScope quiet(m_quiet);
        // Detached while filling, so the view does not follow every row.
        g_object_ref(m_store);
        gtk_tree_view_set_model(GTK_TREE_VIEW(m_view), nullptr);
        gtk_list_store_clear(m_store);
        for (const std::string& item : items)
            gtk_list_store_insert_with_values(m_store, nullptr, -1, 0, item.c_str(), -1);
        gtk_tree_view_set_model(GTK_TREE_VIEW(m_view), GTK_TREE_MODEL(m_store));
        g_object_unref(m_store);
        m_caret = -1;
    }
    void clear() override
    {
        QuietScope quiet(m_quiet);
        gtk_list_store_clear(m_store);
        m_caret = -1;
    }
    // The row at y in the widget's coordinates, or -1 where there is none.
    int32_t item_at(int32_t y) const override
    {
        gint binX = 0;
        gint binY = 0;
        gtk_tree_view_convert_widget_to_bin_window_coords(GTK_TREE_VIEW(m_view), 0, y, &binX, &binY);
        GtkTreePath* path = nullptr;
        if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(m_view), 0, binY, &path, nullptr, nullptr, nullptr))
            return -1;
        int32_t index = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        return index;
    }
    int32_t get_count() const override { return ModelCount(model()); }
    gui_size measure_content() override { return MeasureItems(m_front, model()); }

private:
    GtkTreeModel* model() const { return GTK_TREE_MODEL(m_store); }
    bool multiple() const { return m_checks || (m_flags & gui_listbox_multiple); }

    void apply(uint32_t flags)
    {
        m_flags = flags;
        gtk_tree_selection_set_mode(m_selection, multiple() ? GTK_SELECTION_MULTIPLE : GTK_SELECTION_SINGLE);
        GtkPolicyType vertical = (flags & gui_item_always_scroll_bar) ? GTK_POLICY_ALWAYS : GTK_POLICY_AUTOMATIC;
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_scroller), GTK_POLICY_NEVER, vertical);
    }

    void selected_rows(std::vector<int32_t>& indices) const
    {
        GList* rows = gtk_tree_selection_get_selected_rows(m_selection, nullptr);
        for (GList* row = rows; row; row = row->next)
            indices.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(row->data))[0]);
        g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
        std::sort(indices.begin(), indices.end());
    }

    static gboolean SelectionAllowed(GtkTreeSelection*, GtkTreeModel*, GtkTreePath*, gboolean, gpointer self)
    {
        return !static_cast<gui_native_listbox*>(self)->m_holdSelection;
    }

    static void FocusComing(GtkWidget*, gpointer self)
    {
        static_cast<gui_native_listbox*>(self)->m_holdSelection = true;
    }

    static void FocusCame(GtkWidget*, gpointer self)
    {
        static_cast<gui_native_listbox*>(self)->m_holdSelection = false;
    }

    static void SelectionChanged(GtkTreeSelection*, gpointer self)
    {
        auto* impl = static_cast<gui_native_listbox*>(self);
        if (impl->m_quiet)
            return;
        GtkTreePath* cursor = nullptr;
        gtk_tree_view_get_cursor(GTK_TREE_VIEW(impl->m_view), &cursor, nullptr);
        if (cursor) {
            impl->m_caret = gtk_tree_path_get_indices(cursor)[0];
            gtk_tree_path_free(cursor);
        }
        gui_event record(impl->m_front);
        gui_object::raise_event(record, impl->m_checks ? gui_slot::on_check_select : gui_slot::on_select);
    }

    // A check is shown exactly for a selected row.
    static void CheckData(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel*, GtkTreeIter* iter, gpointer self)
    {
        auto* impl = static_cast<gui_native_listbox*>(self);
        g_object_set(cell, "active", gtk_tree_selection_iter_is_selected(impl->m_selection, iter), nullptr);
    }

    // A click flips the row's check (its selection) and leaves the other rows alone.
    static gboolean CheckPress(GtkWidget* view, GdkEventButton* event, gpointer self)
    {
        if (event->type != GDK_BUTTON_PRESS || event->button != 1)
            return FALSE;
        auto* impl = static_cast<gui_native_listbox*>(self);
        GtkTreePath* path = nullptr;
        if (!gtk_tree_view_get_path_at_pos(
                GTK_TREE_VIEW(view), int(event->x), int(event->y), &path, nullptr, nullptr, nullptr))
            return FALSE;
        int32_t index = gtk_tree_path_get_indices(path)[0];
        impl->m_caret = index;
        if (gtk_tree_selection_path_is_selected(impl->m_selection, path))
            gtk_tree_selection_unselect_path(impl->m_selection, path);
        else
            gtk_tree_selection_select_path(impl->m_selection, path);
        gtk_tree_path_free(path);
        gtk_widget_grab_focus(view);
        return TRUE;
    }

    bool m_checks;
    gui_item_widget* m_front = nullptr;
    GtkListStore* m_store = nullptr;
    GtkWidget* m_view = nullptr;
    GtkWidget* m_scroller = nullptr;
    GtkTreeSelection* m_selection = nullptr;
    uint32_t m_flags = 0;
    int32_t m_caret = -1;
    bool m_quiet = false;
    // While set, GTK's own steps (taking the focus, moving the cursor off a removed row) select and deselect
    // nothing.
    bool m_holdSelection = false;
};

// ---- Combo box ------------------------------------------------------------------------------------------------------

class gui_native_combobox : public gui_combobox_impl {
public:
    bool needs_subclassing() const override { return true; }

    gui_native_window* create(gui_combobox* front, int32_t style) override
    {
        m_front = front;
        m_entry = !(style & gui_combobox_list_only);
        m_combo = m_entry ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
        g_signal_connect(m_combo, "changed", G_CALLBACK(Changed), this);
        m_front->set_state_bits(m_front->get_state_bits() | gui_state_items_changed);
        return new gui_gtk_window(m_combo, m_combo, nullptr);
    }

    void set_flags(uint32_t flags) override { m_front->gui_widget::set_style_flags(flags); }
    void enable_edit(bool enabled) override
    {
        if (GtkWidget* entry = m_entry ? gtk_bin_get_child(GTK_BIN(m_combo)) : nullptr)
            gtk_widget_set_sensitive(entry, enabled);
    }
    void insert_item(const std::string& text, int32_t index) override
    {
        QuietScope quiet(m_quiet);
        if (index < 0 || index > get_count())
            index = -1;
        gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(m_combo), index, text.c_str());
    }
    std::string get_item_text(int32_t index) const override { return ModelText(model(), index); }
    void set_item_text(const std::string& text, int32_t index) override
    {
        if (index < 0 || index >= get_count())
            return;
        QuietScope quiet(m_quiet);
        bool current = index == get_selection();
        gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(m_combo), index);
        gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(m_combo), index, text.c_str());
        if (current)
            gtk_combo_box_set_active(GTK_COMBO_BOX(m_combo), index);
    }
    void select(int32_t index) override
    {
        if (index < 0 || index >= get_count())
            return;
        QuietScope quiet(m_quiet);
        gtk_combo_box_set_active(GTK_COMBO_BOX(m_combo), index);
    }
    void deselect(int32_t index) override
    {
        if (index < 0 || index != get_selection())
            return;
        QuietScope quiet(m_quiet);
        gtk_combo_box_set_active(GTK_COMBO_BOX(m_combo), -1);
    }
    void remove_item(int32_t index) override
    {
        if (index < 0 || index >= get_count())
            return;
        QuietScope quiet(m_quiet);
        gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(m_combo), index);
    }
    int32_t get_selection() const override { return gtk_combo_box_get_active(GTK_COMBO_BOX(m_combo)); }
    std::string get_selected_text() const override { return get_item_text(get_selection()); }
    int32_t get_count() const override { return ModelCount(model()); }
    bool is_selected(int32_t index) const override { return index >= 0 && index == get_selection(); }
    int32_t get_selected_indices(std::vector<int32_t>& indices) const override
    {
        indices.clear();
        if (get_selection() >= 0)
            indices.push_back(get_selection());
        return int32_t(indices.size());
    }
    int32_t find_item(const std::string& text) const override { return ModelFind(model(), text); }
    void set_items(const std::vector<std::string>& items) override
    {
        clear();
        QuietScope quiet(m_quiet);
        for (const std::string& item : items)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(m_combo), item.c_str());
    }
    void clear() override
    {
        QuietScope quiet(m_quiet);
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(m_combo));
    }
    int32_t item_at(int32_t) const override { return -1; }

    // Measured again only after the items changed; never smaller than GTK lets the combo box be.
    gui_size measure_content() override
    {
        uint32_t bits = m_front->get_state_bits();
        if (!(bits & gui_state_items_changed))
            return m_measured;
        gui_size items = MeasureItems(m_front, model());
        GtkRequisition minimum;
        gtk_widget_get_preferred_size(m_combo, &minimum, nullptr);
        m_measured = { std::max(items.width, minimum.width), std::max(items.height, minimum.height) };
        m_front->set_state_bits(bits & ~uint32_t(gui_state_items_changed));
        return m_measured;
    }
    gui_size measure() override { return measure_content(); }

    std::string get_text() const override
    {
        if (m_entry)
            return gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(m_combo))));
        return get_selected_text();
    }
    void set_text(const std::string& text) override
    {
        QuietScope quiet(m_quiet);
        if (m_entry)
            gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(m_combo))), text.c_str());
    }

private:
    GtkTreeModel* model() const { return gtk_combo_box_get_model(GTK_COMBO_BOX(m_combo)); }

    // The user picked an item or edited the text.
    static void Changed(GtkComboBox*, gpointer self)
    {
        auto* impl = static_cast<gui_native_combobox*>(self);
        if (impl->m_quiet)
            return;
        gui_event record(impl->m_front);
        gui_object::raise_event(record, gui_slot::on_change);
    }

    gui_combobox* m_front = nullptr;
    GtkWidget* m_combo = nullptr;
    bool m_entry = true;
    bool m_quiet = false;
    gui_size m_measured;
};

} // namespace

std::unique_ptr<gui_listbox_impl> gui_gtk_make_listbox(bool checks)
{
    return std::make_unique<gui_native_listbox>(checks);
}

std::unique_ptr<gui_combobox_impl> gui_gtk_make_combobox()
{
    return std::make_unique<gui_native_combobox>();
}

} // namespace Toolkit
