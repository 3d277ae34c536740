// The native list box filled with many rows in a real window: what GTK reads of the rows after a fill, the rows and
// the selection read back after each kind of change, and where the view stands after a refill.
#include "Toolkit/CheckListBox.h"
#include "Toolkit/ComboBox.h"
#include "Toolkit/Font.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/ListBox.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/Window.h"

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

constexpr int kRows = 10000;

std::vector<std::string> Rows(int count, const std::string& prefix = "row ")
{
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(prefix + std::to_string(i));
    return rows;
}

class GtkLists : public testing::Test {
protected:
    void SetUp() override
    {
        QEN_START_GTK();
        window = std::make_unique<gui_window>("Lists", 20, 20, 300, 300, gui_window_caption | gui_window_closable);
        sizer = std::make_unique<gui_sizer>(gui_sizer_column, 1);
        window->add_child(sizer.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
    }

    void TearDown() override
    {
        for (auto& list : lists)
            list->disconnect(&log, nullptr);
        lists.clear();
        sizer.reset();
        window.reset();
    }

    template <typename List, typename... Args> List* add(Args&&... args)
    {
        auto list = std::make_unique<List>(std::forward<Args>(args)...);
        List* raw = list.get();
        sizer->add_child(raw, gui_align_left | gui_align_top | gui_align_expand_x, 0, false);
        raw->set_outer_size(260, 200);
        raw->connect(&log, nullptr);
        lists.push_back(std::move(list));
        return raw;
    }

    void show()
    {
        window->fit(true);
        window->layout();
        window->show_window(true, nullptr);
        Settle();
    }

    static GtkTreeView* ViewOf(gui_widget& list) { return GTK_TREE_VIEW(EventWidget(list)); }

    // The renderer that shows the rows' texts: the last cell of the one column.
    static GtkCellRenderer* TextCell(gui_widget& list)
    {
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(gtk_tree_view_get_column(ViewOf(list), 0)));
        auto* text = static_cast<GtkCellRenderer*>(g_list_last(cells)->data);
        g_list_free(cells);
        return text;
    }

    // Each row's text the view takes, for measuring or for drawing, is given to the renderer.
    static void CountText(GObject*, GParamSpec*, gpointer count) { ++*static_cast<int*>(count); }

    // Where a row stands in the view's visible part.
    static GdkRectangle RowArea(gui_widget& list, int row)
    {
        GdkRectangle area;
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_get_background_area(ViewOf(list), path, nullptr, &area);
        gtk_tree_path_free(path);
        return area;
    }
    static int RowHeight(gui_widget& list, int row) { return RowArea(list, row).height; }
    static int PageHeight(gui_widget& list)
    {
        return int(gtk_adjustment_get_page_size(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(ViewOf(list)))));
    }

    // The first row the view shows, or -1.
    static int TopRow(gui_widget& list)
    {
        GtkTreePath* start = nullptr;
        if (!gtk_tree_view_get_visible_range(ViewOf(list), &start, nullptr))
            return -1;
        int row = gtk_tree_path_get_indices(start)[0];
        gtk_tree_path_free(start);
        return row;
    }

    // The text the view's own model gives for a row, as the renderer is given it.
    static std::string ShownText(gui_widget& list, int row)
    {
        GtkTreeModel* model = gtk_tree_view_get_model(ViewOf(list));
        GtkTreeIter iter;
        if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, row))
            return "(none)";
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        std::string result = text ? text : "";
        g_free(text);
        return result;
    }

    std::unique_ptr<gui_window> window;
    std::unique_ptr<gui_sizer> sizer;
    std::vector<std::unique_ptr<gui_widget>> lists;
    // Changes the program makes raise nothing.
    EventLog log;
};

} // namespace

// A list that shows about ten rows takes in ten thousand and hands the renderer no more texts than a few screens
// of rows, where measuring row by row hands it every one; every row is as high as the first.
TEST_F(GtkLists, AFillOfTenThousandRowsIsNotMeasuredRowByRow)
{
    gui_item_widget* both[] = { add<gui_listbox>(0), add<gui_check_listbox>(0, nullptr) };
    show();
    for (gui_item_widget* list : both) {
        SCOPED_TRACE(list->get_type_name());
        list->set_items(Rows(5));
        Settle();
        const int height = RowHeight(*list, 0);
        EXPECT_GT(height, 8);
        int texts = 0;
        gulong handler = g_signal_connect(TextCell(*list), "notify::text", G_CALLBACK(CountText), &texts);
        for (int fill = 0; fill < 3; ++fill) {
            list->set_items(Rows(fill == 1 ? kRows / 2 : kRows));
            Settle();
        }
        g_signal_handler_disconnect(TextCell(*list), handler);
        EXPECT_GT(texts, 0);
        EXPECT_LT(texts, 300);
        for (int row : { 0, 1, kRows / 2, kRows - 1 })
            EXPECT_EQ(RowHeight(*list, row), height) << "row " << row;
        EXPECT_EQ(list->get_count(), kRows);
    }
}

// Every change the program makes shows in the view's rows and in the list's own read-back, at the ends and in the
// middle of a long list.
TEST_F(GtkLists, RowsReadBackAfterEveryKindOfChange)
{
    auto* list = add<gui_listbox>(0);
    show();
    list->set_items(Rows(kRows));
    list->insert_item("first", 0);
    list->insert_item("middle", 5000);
    list->insert_item("last", -1);
    list->insert_item("past the end", kRows + 100);
    list->set_item_text("changed", 1);
    list->remove_item(2);
    list->remove_item(kRows + 50);
    Settle();
    const std::vector<std::pair<int, std::string>> expected
        = { { 0, "first" }, { 1, "changed" }, { 2, "row 2" }, { 4998, "row 4998" }, { 4999, "middle" },
              { 5000, "row 4999" }, { kRows + 1, "last" }, { kRows + 2, "past the end" } };
    EXPECT_EQ(list->get_count(), kRows + 3);
    for (const auto& [row, text] : expected) {
        EXPECT_EQ(list->get_item_text(row), text) << "row " << row;
        EXPECT_EQ(ShownText(*list, row), text) << "row " << row;
    }
    EXPECT_EQ(list->get_item_text(kRows + 3), "");
    EXPECT_EQ(ShownText(*list, kRows + 3), "(none)");
    EXPECT_EQ(list->find_item("MIDDLE"), 4999);
    EXPECT_EQ(list->find_item("row 9999"), kRows);
    EXPECT_EQ(list->find_item("row 10000"), -1);

    list->select(kRows);
    EXPECT_EQ(list->get_selection(), kRows);
    EXPECT_EQ(list->get_selected_text(), "row 9999");
    // The row before the selected one goes: the selection moves down with its row.
    list->remove_item(0);
    EXPECT_EQ(list->get_selection(), kRows - 1);
    EXPECT_EQ(list->get_selected_text(), "row 9999");

    list->clear();
    Settle();
    EXPECT_EQ(list->get_count(), 0);
    EXPECT_EQ(list->get_selection(), -1);
    EXPECT_EQ(ShownText(*list, 0), "(none)");
    list->insert_item("alone", -1);
    EXPECT_EQ(ShownText(*list, 0), "alone");
}

// A refill leaves nothing selected and the first row wholly at the top, however far down and into a row the list
// stood; a selection made right after it scrolls as far as shows its row, to the bottom of the view.
TEST_F(GtkLists, ARefillStartsAtTheTopWithNothingSelected)
{
    auto* single = add<gui_listbox>(0);
    auto* multiple = add<gui_listbox>(int32_t(gui_listbox_multiple));
    show();
    for (gui_listbox* list : { single, multiple }) {
        list->set_items(Rows(kRows));
        list->select(9000);
        list->select(9001);
        // A row height that does not divide the view's leaves the row at the top partly scrolled away.
        EXPECT_NE(PageHeight(*list) % RowHeight(*list, 0), 0);
    }
    for (int round = 0; round < 20 && (TopRow(*single) < 8000 || TopRow(*multiple) < 8000); ++round)
        Settle();
    EXPECT_GT(TopRow(*single), 8000);
    EXPECT_GT(TopRow(*multiple), 8000);
    std::vector<int32_t> indices;
    EXPECT_EQ(multiple->get_selected_indices(indices), 2);

    for (gui_listbox* list : { single, multiple }) {
        SCOPED_TRACE(list == single ? "single" : "multiple");
        list->set_items(Rows(kRows / 3, "again "));
        Settle();
        EXPECT_EQ(RowArea(*list, 0).y, 0);
        EXPECT_EQ(list->get_selection(), -1);
        EXPECT_EQ(list->get_selected_indices(indices), 0);
        EXPECT_EQ(list->get_item_text(3000), "again 3000");
        // Refilled and selected before the view takes in the new rows.
        list->set_items(Rows(kRows, "again "));
        list->select(4999);
        Settle();
        const GdkRectangle row = RowArea(*list, 4999);
        const int page
            = int(gtk_adjustment_get_page_size(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(ViewOf(*list)))));
        EXPECT_EQ(row.y + row.height, page);
        EXPECT_EQ(list->get_selected_text(), "again 4999");
    }
}

// A font of another size after the rows are in gives every row that font's height, the last as the first.
TEST_F(GtkLists, AnotherFontGivesEveryRowItsHeight)
{
    auto* list = add<gui_listbox>(0);
    show();
    list->set_items(Rows(kRows));
    Settle();
    const int small = RowHeight(*list, 0);
    gui_font large("Sans", 28, 0);
    list->set_font(&large);
    Settle();
    const int tall = RowHeight(*list, 0);
    EXPECT_GT(tall, small + 10);
    EXPECT_EQ(RowHeight(*list, kRows - 1), tall);
    list->set_items(Rows(kRows, "again "));
    Settle();
    EXPECT_EQ(RowHeight(*list, 0), tall);
    EXPECT_EQ(RowHeight(*list, kRows - 1), tall);
}

// A drop-down refilled with many rows while shown holds them all, nothing current, and an edit field keeps its text.
TEST_F(GtkLists, ADropDownRefilledWhileShownHoldsItsRows)
{
    auto* edit = add<gui_combobox>(0);
    auto* list = add<gui_combobox>(int32_t(gui_combobox_list_only));
    show();
    for (gui_combobox* combo : { edit, list }) {
        SCOPED_TRACE(combo == edit ? "with an edit field" : "list only");
        combo->set_items(Rows(3));
        combo->select(1);
        EXPECT_EQ(combo->get_text(), "row 1");
        if (combo == edit)
            combo->set_text("typed");
        combo->set_items(Rows(kRows / 5, "again "));
        Settle();
        EXPECT_EQ(combo->get_count(), kRows / 5);
        EXPECT_EQ(combo->get_item_text(0), "again 0");
        EXPECT_EQ(combo->get_item_text(kRows / 5 - 1), "again 1999");
        EXPECT_EQ(combo->get_selection(), -1);
        EXPECT_EQ(combo->get_text(), combo == edit ? "typed" : "");
        combo->select(1500);
        EXPECT_EQ(combo->get_text(), "again 1500");
        combo->clear();
        Settle();
        EXPECT_EQ(combo->get_count(), 0);
        EXPECT_EQ(combo->get_selection(), -1);
        EXPECT_EQ(combo->get_text(), combo == edit ? "again 1500" : "");
    }
    EXPECT_TRUE(log.with("change").empty());
    EXPECT_TRUE(log.with("select").empty());
}

// A drop-down's rows drop down as a list, as a list box shows them: a refill of ten thousand rows makes no menu with
// an item a row, with or without an edit field, and the rows read back.
TEST_F(GtkLists, ADropDownRefilledWithTenThousandRowsMakesNoMenuOfThem)
{
    auto* edit = add<gui_combobox>(0);
    auto* list = add<gui_combobox>(int32_t(gui_combobox_list_only));
    show();
    for (gui_combobox* combo : { edit, list }) {
        SCOPED_TRACE(combo == edit ? "with an edit field" : "list only");
        for (int fill = 0; fill < 2; ++fill) {
            combo->set_items(Rows(kRows));
            Settle();
        }
        EXPECT_EQ(gtk_menu_get_for_attach_widget(EventWidget(*combo)), nullptr);
        EXPECT_EQ(combo->get_count(), kRows);
        EXPECT_EQ(combo->get_item_text(kRows - 1), "row 9999");
        combo->select(kRows - 2);
        EXPECT_EQ(combo->get_selected_text(), "row 9998");
    }
    EXPECT_TRUE(log.with("select").empty());
}
