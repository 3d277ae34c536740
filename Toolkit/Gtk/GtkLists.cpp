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
    const int32_t widest = gui_painter::widest(
        front->get_font(), ModelCount(model), [model](int32_t index) { return ModelText(model, index); });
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

// ---- Text rows ------------------------------------------------------------------------------------------------------

// A one-column list model over a vector of texts. A whole list goes in by swapping in a model filled before anyone
// watches it: a list store raises a signal for every row it is given, which costs a long list more than showing it.
struct TextRows {
    GObject parent;
    std::vector<std::string> rows;
    // Told to every iterator; a row inserted or removed makes the older ones stale.
    gint stamp;
};

struct TextRowsClass {
    GObjectClass parentClass;
};

GObjectClass* g_textRowsParent = nullptr;

TextRows* RowsOf(GtkTreeModel* model)
{
    return reinterpret_cast<TextRows*>(model);
}

int32_t IterIndex(const GtkTreeIter* iter)
{
    return GPOINTER_TO_INT(iter->user_data);
}

gboolean SetIter(TextRows* self, GtkTreeIter* iter, int32_t index)
{
    if (index < 0 || size_t(index) >= self->rows.size()) {
        iter->stamp = 0;
        return FALSE;
    }
    iter->stamp = self->stamp;
    iter->user_data = GINT_TO_POINTER(index);
    iter->user_data2 = nullptr;
    iter->user_data3 = nullptr;
    return TRUE;
}

// An iterator of this model that still names a row.
bool ValidIter(TextRows* self, const GtkTreeIter* iter)
{
    return iter && iter->stamp == self->stamp && IterIndex(iter) >= 0 && size_t(IterIndex(iter)) < self->rows.size();
}

void TextRowsInit(GTypeInstance* instance, gpointer)
{
    auto* self = reinterpret_cast<TextRows*>(instance);
    new (&self->rows) std::vector<std::string>();
    self->stamp = 1;
}

void TextRowsFinalize(GObject* object)
{
    reinterpret_cast<TextRows*>(object)->rows.~vector();
    g_textRowsParent->finalize(object);
}

void TextRowsClassInit(gpointer type, gpointer)
{
    g_textRowsParent = G_OBJECT_CLASS(g_type_class_peek_parent(type));
    G_OBJECT_CLASS(type)->finalize = TextRowsFinalize;
}

void TextRowsModelInit(gpointer table, gpointer)
{
    auto* model = static_cast<GtkTreeModelIface*>(table);
    model->get_flags = [](GtkTreeModel*) { return GtkTreeModelFlags(GTK_TREE_MODEL_LIST_ONLY); };
    model->get_n_columns = [](GtkTreeModel*) -> gint { return 1; };
    model->get_column_type = [](GtkTreeModel*, gint) -> GType { return G_TYPE_STRING; };
    model->get_iter = [](GtkTreeModel* self, GtkTreeIter* iter, GtkTreePath* path) {
        if (gtk_tree_path_get_depth(path) != 1) {
            iter->stamp = 0;
            return gboolean(FALSE);
        }
        return SetIter(RowsOf(self), iter, gtk_tree_path_get_indices(path)[0]);
    };
    model->get_path = [](GtkTreeModel* self, GtkTreeIter* iter) {
        return ValidIter(RowsOf(self), iter) ? gtk_tree_path_new_from_indices(IterIndex(iter), -1) : nullptr;
    };
    model->get_value = [](GtkTreeModel* self, GtkTreeIter* iter, gint, GValue* value) {
        g_value_init(value, G_TYPE_STRING);
        if (ValidIter(RowsOf(self), iter))
            g_value_set_string(value, RowsOf(self)->rows[size_t(IterIndex(iter))].c_str());
    };
    model->iter_next = [](GtkTreeModel* self, GtkTreeIter* iter) {
        return ValidIter(RowsOf(self), iter) ? SetIter(RowsOf(self), iter, IterIndex(iter) + 1) : gboolean(FALSE);
    };
    model->iter_previous = [](GtkTreeModel* self, GtkTreeIter* iter) {
        return ValidIter(RowsOf(self), iter) ? SetIter(RowsOf(self), iter, IterIndex(iter) - 1) : gboolean(FALSE);
    };
    model->iter_children = [](GtkTreeModel* self, GtkTreeIter* iter, GtkTreeIter* parent) {
        return parent ? SetIter(RowsOf(self), iter, -1) : SetIter(RowsOf(self), iter, 0);
    };
    model->iter_has_child = [](GtkTreeModel*, GtkTreeIter*) { return gboolean(FALSE); };
    model->iter_n_children
        = [](GtkTreeModel* self, GtkTreeIter* iter) { return iter ? gint(0) : gint(RowsOf(self)->rows.size()); };
    model->iter_nth_child = [](GtkTreeModel* self, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
        return parent ? SetIter(RowsOf(self), iter, -1) : SetIter(RowsOf(self), iter, n);
    };
    model->iter_parent
        = [](GtkTreeModel* self, GtkTreeIter* iter, GtkTreeIter*) { return SetIter(RowsOf(self), iter, -1); };
}

GType TextRowsType()
{
    static const GType type = [] {
        GTypeInfo info {};
        info.class_size = sizeof(TextRowsClass);
        info.class_init = TextRowsClassInit;
        info.instance_size = sizeof(TextRows);
        info.instance_init = TextRowsInit;
        GType registered = g_type_register_static(G_TYPE_OBJECT, "QenTextRows", &info, GTypeFlags(0));
        GInterfaceInfo model {};
        model.interface_init = TextRowsModelInit;
        g_type_add_interface_static(registered, GTK_TYPE_TREE_MODEL, &model);
        return registered;
    }();
    return type;
}

TextRows* NewTextRows(std::vector<std::string> rows = {})
{
    auto* self = static_cast<TextRows*>(g_object_new(TextRowsType(), nullptr));
    self->rows = std::move(rows);
    return self;
}

// ---- List box and check list ----------------------------------------------------------------------------------------

class gui_native_listbox : public gui_listbox_impl {
public:
    explicit gui_native_listbox(bool checks)
        : m_checks(checks)
    {
    }
    ~gui_native_listbox() override
    {
        if (m_rows)
            g_object_unref(m_rows);
    }

    bool needs_subclassing() const override { return true; }

    gui_native_window* create(gui_item_widget* front, int32_t style) override
    {
        m_front = front;
        m_rows = NewTextRows();
        m_view = gtk_tree_view_new_with_model(model());
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(m_view), FALSE);
        gtk_tree_view_set_enable_search(GTK_TREE_VIEW(m_view), FALSE);
        GtkTreeViewColumn* column = gtk_tree_view_column_new();
        if (m_checks) {
            GtkCellRenderer* check = gtk_cell_renderer_toggle_new();
            gtk_tree_view_column_pack_start(column, check, FALSE);
            gtk_tree_view_column_set_cell_data_func(column, check, CheckData, this, nullptr);
        }
        // Every row is one line in the list's one font, so all rows share the first row's height: GTK then measures
        // that row alone instead of every row's text after each fill. The column spans the view and cuts what is
        // wider, as it did when it took the widest row's width.
        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        g_object_set(text, "single-paragraph-mode", TRUE, nullptr);
        gtk_tree_view_column_pack_start(column, text, TRUE);
        gtk_tree_view_column_add_attribute(column, text, "text", 0);
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_expand(column, TRUE);
        gtk_tree_view_append_column(GTK_TREE_VIEW(m_view), column);
        gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(m_view), TRUE);
        m_selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(m_view));
        gtk_tree_selection_set_select_function(m_selection, SelectionAllowed, this, nullptr);
        g_signal_connect(m_selection, "changed", G_CALLBACK(SelectionChanged), this);
        // Taking the focus puts GTK's cursor on a row and, in a single-selection list, selects it; the system's list
        // only shows its caret there. The selection stays as it is while the focus comes.
        g_signal_connect(m_view, "grab-focus", G_CALLBACK(FocusComing), this);
        g_signal_connect_after(m_view, "grab-focus", G_CALLBACK(FocusCame), this);
        g_signal_connect(m_view, "draw", G_CALLBACK(Drawing), this);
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
        if (index < 0 || index > get_count())
            index = get_count();
        m_rows->rows.insert(m_rows->rows.begin() + index, text);
        ++m_rows->stamp;
        row_signal(index, gtk_tree_model_row_inserted);
        if (m_scrollTo >= index)
            ++m_scrollTo;
    }
    std::string get_item_text(int32_t index) const override
    {
        return index >= 0 && index < get_count() ? m_rows->rows[size_t(index)] : std::string();
    }
    void set_item_text(const std::string& text, int32_t index) override
    {
        if (index < 0 || index >= get_count())
            return;
        m_rows->rows[size_t(index)] = text;
        row_signal(index, gtk_tree_model_row_changed);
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
        gtk_tree_path_free(path);
        m_caret = index;
        // Scrolled just before the view is drawn next, once it has laid out its rows: asked before that, GTK keeps the
        // request and then brings a row from the middle of the list to the top, where the list scrolls only as far as
        // shows the row.
        m_scrollTo = index;
        gtk_widget_queue_draw(m_view);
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
        if (index < 0 || index >= get_count())
            return;
        QuietScope quiet(m_quiet);
        QuietScope held(m_holdSelection);
        m_rows->rows.erase(m_rows->rows.begin() + index);
        ++m_rows->stamp;
        if (m_scrollTo == index)
            m_scrollTo = -1;
        else if (m_scrollTo > index)
            --m_scrollTo;
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        gtk_tree_model_row_deleted(model(), path);
        gtk_tree_path_free(path);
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
    int32_t find_item(const std::string& text) const override
    {
        for (size_t index = 0; index < m_rows->rows.size(); ++index)
            if (SameTextIgnoringCase(m_rows->rows[index], text))
                return int32_t(index);
        return -1;
    }
    // A new model, filled before the view sees it, takes the old one's place: the view then takes in every row at
    // once, with nothing selected and the first row at the top.
    void set_items(const std::vector<std::string>& items) override { replace_rows(items); }
    void clear() override { replace_rows({}); }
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
    int32_t get_count() const override { return int32_t(m_rows->rows.size()); }
    gui_size measure_content() override { return MeasureItems(m_front, model()); }

private:
    GtkTreeModel* model() const { return GTK_TREE_MODEL(m_rows); }
    bool multiple() const { return m_checks || (m_flags & gui_listbox_multiple); }

    void replace_rows(std::vector<std::string> rows)
    {
        QuietScope quiet(m_quiet);
        TextRows* old = m_rows;
        m_rows = NewTextRows(std::move(rows));
        gtk_tree_view_set_model(GTK_TREE_VIEW(m_view), model());
        // GTK keeps how far into its top row the old rows stood.
        gtk_adjustment_set_value(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(m_view)), 0);
        g_object_unref(old);
        m_caret = -1;
        m_scrollTo = -1;
    }

    // Tells the view of a row inserted or changed at the index.
    void row_signal(int32_t index, void (*signal)(GtkTreeModel*, GtkTreePath*, GtkTreeIter*))
    {
        GtkTreeIter iter;
        SetIter(m_rows, &iter, index);
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        signal(model(), path, &iter);
        gtk_tree_path_free(path);
    }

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

    // As far as shows the whole row, at once: GTK's own scroll glides there over several frames.
    static void ScrollIntoView(GtkTreeView* view, int32_t index)
    {
        GdkRectangle row;
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        gtk_tree_view_get_background_area(view, path, nullptr, &row);
        gtk_tree_path_free(path);
        GtkAdjustment* vertical = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
        double page = gtk_adjustment_get_page_size(vertical);
        double value = gtk_adjustment_get_value(vertical);
        if (row.y < 0)
            gtk_adjustment_set_value(vertical, value + row.y);
        else if (row.y + row.height > page)
            gtk_adjustment_set_value(vertical, value + row.y + row.height - page);
    }

    static gboolean Drawing(GtkWidget* view, cairo_t*, gpointer self)
    {
        auto* impl = static_cast<gui_native_listbox*>(self);
        if (impl->m_scrollTo >= 0 && impl->m_scrollTo < impl->get_count())
            ScrollIntoView(GTK_TREE_VIEW(view), impl->m_scrollTo);
        impl->m_scrollTo = -1;
        return FALSE;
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
    TextRows* m_rows = nullptr;
    GtkWidget* m_view = nullptr;
    GtkWidget* m_scroller = nullptr;
    GtkTreeSelection* m_selection = nullptr;
    uint32_t m_flags = 0;
    int32_t m_caret = -1;
    // The row the program selected last, to be scrolled into view before the next draw; -1 for none.
    int32_t m_scrollTo = -1;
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
        // The rows drop down as a list, as a list box shows them, not as a menu: a menu holds a widget for every row,
        // which each new model makes anew (10,000 rows: most of half a second a refill).
        static GtkCssProvider* asList = [] {
            GtkCssProvider* provider = gtk_css_provider_new();
            gtk_css_provider_load_from_data(provider, "combobox { -GtkComboBox-appears-as-list: true; }", -1, nullptr);
            return provider;
        }();
        gtk_style_context_add_provider(
            gtk_widget_get_style_context(m_combo), GTK_STYLE_PROVIDER(asList), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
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
    void set_items(const std::vector<std::string>& items) override { refill(items); }
    void clear() override { refill({}); }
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

    // A new model of the text combo box's two columns (text, ID), filled before the combo box has it: each row given
    // to the combo box's own model inserts a row into its drop-down, in a time that grows with the rows there (2,000
    // rows took 2.4 s with a menu); a new model has the drop-down made anew at once.
    void refill(const std::vector<std::string>& items)
    {
        QuietScope quiet(m_quiet);
        GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
        for (const std::string& item : items)
            gtk_list_store_insert_with_values(store, nullptr, -1, 0, item.c_str(), -1);
        gtk_combo_box_set_model(GTK_COMBO_BOX(m_combo), GTK_TREE_MODEL(store));
        g_object_unref(store);
    }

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
