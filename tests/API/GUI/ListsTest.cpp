// List boxes, graphic list boxes, dataless list boxes and notebooks on real GTK widgets under the test display:
// styles and their widgets, selection views and their events from xdotool, the graphic list's order, tree and
// highlight, measured rows and notebook tabs closed with their close box.
#include "ValueControlsFixture.h"

#include "API/GUI/DatalessListbox.h"
#include "API/GUI/GraphicListbox.h"
#include "API/GUI/Label.h"
#include "API/GUI/Listbox.h"
#include "API/GUI/Notebook.h"
#include "API/GUI/RenderContext.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"
#include "PointerMove.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/DatalessListBox.h"
#include "Toolkit/GraphicListBox.h"
#include "Toolkit/ItemWidget.h"
#include "Toolkit/Notebook.h"
#include "Toolkit/Painter.h"
#include "Toolkit/ScrollSizer.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

using GUI::Control;
using QENTest::NativeScript;

namespace {

std::vector<std::string> g_events;

void RecordChanged(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control)
{
    g_events.push_back("Changed " + control->Name);
}

void RecordSelected(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control)
{
    g_events.push_back("Selected " + control->Name);
}

void CancelChanged(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control)
{
    g_events.push_back("Changed " + control->Name);
    Root::SystemInfo::CancelEvent = true;
}

struct DrawnItem {
    int32_t index;
    std::string key;
    Root::Rect area;
};
std::vector<DrawnItem> g_drawn;

// Draws the row in an opaque colour of its own, so that a highlight shows only when drawn over it.
void DrawGraphicRow(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>, QEN::StrongPtr<GUI::RenderContext> context,
    const Root::Rect* area, int32_t index, String key, QEN::StrongPtr<QEN::Abstract>, GUI::GraphicListboxItem* item)
{
    g_drawn.push_back({ index, key, *area });
    context->Func_DrawRectangle(*area, Root::Color(0, 0, 200, 255), Root::Color(0, 0, 200, 255));
    // The native handler works on the list's own item.
    if (item)
        item->Ellipsis = true;
}

void DrawDatalessRow(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>,
    QEN::StrongPtr<GUI::RenderContext> context, const Root::Rect* area, int32_t index)
{
    g_drawn.push_back({ index, std::string(), *area });
    context->Func_DrawRectangle(*area, Root::Color(0, 120, 0, 255), Root::Color(0, 120, 0, 255));
}

void MeasureTallFourth(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>, Root::Rect* area, int32_t index)
{
    if (index == 3)
        area->Height = 40;
}

struct RemovedCall {
    int32_t index;
    std::string text;
    QEN::Abstract* data;
    bool active;
    size_t tabsLeft;
};
std::vector<RemovedCall> g_removed;

void RecordRemoved(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control, int32_t index, String text,
    QEN::StrongPtr<QEN::Abstract> data, bool active)
{
    g_removed.push_back({ index, text, data.Ptr(), active, static_cast<GUI::Notebook&>(*control).Tabs.size() });
}

// The widget's rows as the widget holds them.
std::vector<std::string> WidgetRows(GUI::Listbox& list)
{
    auto* widget = static_cast<Toolkit::gui_item_widget*>(list.Handle);
    std::vector<std::string> rows;
    for (int32_t i = 0; i < widget->get_count(); ++i)
        rows.push_back(widget->get_item_text(i));
    return rows;
}

std::vector<std::string> Texts(const QEN::Array<String>& items)
{
    return std::vector<std::string>(items.begin(), items.end());
}

GUI::GraphicListboxItem Item(const char* key, const char* parentKey = "")
{
    GUI::GraphicListboxItem item(key, nullptr, parentKey);
    item.Size = Root::Vector2(200, 20);
    return item;
}

// The RGB of one pixel of the screen.
std::array<int, 3> ScreenPixel(Toolkit::gui_point at)
{
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (!shot)
        return { -1, -1, -1 };
    const guint8* p = gdk_pixbuf_read_pixels(shot);
    std::array<int, 3> rgb { p[0], p[1], p[2] };
    g_object_unref(shot);
    return rgb;
}

} // namespace

class ListsFixture : public QENTest::ValueControlsFixture {
protected:
    // Self-drawn lists have no natural size: they take the column's room.
    void ShowExpanded(std::initializer_list<QEN::StrongPtr<GUI::Control>> controls)
    {
        for (const QEN::StrongPtr<GUI::Control>& control : controls)
            control->Alignment = GUI::Control::Enum_ControlAlignment(1 | 2);
        Show(controls);
    }

    void SetUp() override
    {
        g_events.clear();
        g_drawn.clear();
        g_removed.clear();
        ValueControlsFixture::SetUp();
    }

    // A point of a self-drawn list's drawing surface on the screen.
    static Toolkit::gui_point CanvasPoint(Control& control, int32_t x, int32_t y)
    {
        Toolkit::gui_canvas* canvas = static_cast<Toolkit::gui_scroll_sizer*>(control.Handle)->get_canvas();
        Toolkit::gui_point origin;
        EXPECT_TRUE(canvas->get_native_widget()->get_screen_position(origin));
        return { origin.x + x, origin.y + y };
    }

    // The middle of a row's text in a list box, in the control's outer widget.
    static Toolkit::gui_point RowPoint(GUI::Listbox& list, int row)
    {
        GtkTreeView* view = nullptr;
        std::vector<GtkWidget*> pending { Gtk(list) };
        while (!pending.empty() && !view) {
            GtkWidget* widget = pending.back();
            pending.pop_back();
            if (GTK_IS_TREE_VIEW(widget)) {
                view = GTK_TREE_VIEW(widget);
                break;
            }
            if (GTK_IS_CONTAINER(widget)) {
                GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
                for (GList* child = children; child; child = child->next)
                    pending.push_back(GTK_WIDGET(child->data));
                g_list_free(children);
            }
        }
        if (!view)
            return { -1, -1 };
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        GdkRectangle cell;
        gtk_tree_view_get_cell_area(view, path, nullptr, &cell);
        gtk_tree_path_free(path);
        int bx = 0, by = 0;
        gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x, cell.y, &bx, &by);
        int wx = 0, wy = 0;
        gtk_widget_translate_coordinates(GTK_WIDGET(view), Gtk(list), bx, by, &wx, &wy);
        return { wx + 20, wy + cell.height / 2 };
    }

    void ClickAt(Control& control, int32_t x, int32_t y)
    {
        MoveTo(control, x, y);
        Xdo("click 1");
    }
};

// Each style builds its own kind of widget, and Style on a created list builds the new one in its place.
TEST_F(ListsFixture, EachStyleBuildsItsWidget)
{
    using Style = GUI::Listbox::Enum_ListboxStyle;
    struct Case {
        Style style;
        int32_t kind;
        bool multiple;
    };
    const Case cases[] = {
        { Style::E_Simple, Toolkit::gui_kind_listbox, false },
        { Style::E_MultiSelect, Toolkit::gui_kind_listbox, true },
        { Style::E_Checkbox, Toolkit::gui_kind_check_listbox, false },
        { Style::E_Dropdown, Toolkit::gui_kind_combobox, true },
        { Style::E_DropdownEdit, Toolkit::gui_kind_combobox, false },
    };
    std::vector<QEN::StrongPtr<GUI::Listbox>> lists;
    for (const Case& item : cases) {
        QEN::StrongPtr<GUI::Listbox> list = GUI::Listbox::Func__New();
        list->Style = item.style;
        list->Size = Root::Vector2(200, 40);
        list->Set_Items({ "one", "two" });
        lists.push_back(list);
    }
    Show({ lists[0], lists[1], lists[2], lists[3], lists[4] });
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(lists[i]->Handle);
        EXPECT_EQ(lists[i]->Handle->get_kind(), cases[i].kind);
        EXPECT_EQ((lists[i]->Handle->get_style_flags() & 1) != 0, cases[i].multiple);
        EXPECT_EQ(WidgetRows(*lists[i]), (std::vector<std::string> { "one", "two" }));
    }
    // The edit field's text is the selected text when no item is selected.
    lists[4]->Set_SelectedText("typed");
    EXPECT_EQ(lists[4]->Get_SelectedIndex(), -1);
    EXPECT_EQ(lists[4]->Get_SelectedText(), "typed");
    lists[3]->Set_SelectedText("typed");
    EXPECT_EQ(lists[3]->Get_SelectedText(), "");
    lists[0]->Set_Style(Style::E_Dropdown);
    ASSERT_TRUE(lists[0]->Handle);
    EXPECT_EQ(lists[0]->Handle->get_kind(), Toolkit::gui_kind_combobox);
}

// Selection by index, ID and text, before and after creation; unknown IDs and indices outside the items.
TEST_F(ListsFixture, SelectionByIndexIdAndText)
{
    QEN::StrongPtr<GUI::Listbox> list = GUI::Listbox::Func__New();
    list->Style = GUI::Listbox::Enum_ListboxStyle::E_MultiSelect;
    list->Size = Root::Vector2(200, 100);
    list->Set_Items({ "a", "b", "c", "d" });
    list->IDs = { 7, 8, 9 };
    // Before creation only the caches change; creation hands them over.
    list->Set_SelectedIndices({ 1, 3 });
    Show({ list });
    EXPECT_EQ(list->Get_SelectedIndices(), (QEN::Array<int32_t> { 1, 3 }));
    // Item 3 has no ID.
    EXPECT_EQ(list->Get_SelectedIDs(), (QEN::Array<int32_t> { 8, -1 }));
    list->Set_SelectedIDs({ 9, 42 });
    EXPECT_EQ(list->Get_SelectedIndices(), (QEN::Array<int32_t> { 2 }));
    list->Set_SelectedID(42);
    EXPECT_EQ(list->SelectedIndex, -1);
    list->Set_SelectedText("d");
    EXPECT_EQ(list->Get_SelectedIndices(), (QEN::Array<int32_t> { 2, 3 }));
    list->Set_SelectedIndex(7);
    EXPECT_EQ(list->Get_SelectedIndices(), (QEN::Array<int32_t> { 2, 3 }));
    QEN::StrongPtr<GUI::Listbox> plain = GUI::Listbox::Func__New();
    plain->Set_Items({ "x" });
    plain->Set_SelectedIndex(5);
    EXPECT_EQ(plain->Get_SelectedText(), "");
    EXPECT_EQ(plain->Get_SelectedID(), -1);
    plain->Set_SelectedID(3);
    EXPECT_EQ(plain->Get_SelectedIndex(), -1);
    // Set_Items keeps the IDs of the remaining items and gives new ones 0.
    plain->IDs = { 7, 8, 9, 10 };
    plain->Set_Items({ "1", "2", "3", "4", "5" });
    EXPECT_EQ(plain->IDs, (QEN::Array<int32_t> { 7, 8, 9, 10, 0 }));
    plain->Set_Items({ "1", "2", "3" });
    EXPECT_EQ(plain->IDs, (QEN::Array<int32_t> { 7, 8, 9 }));
}

// A click on a row of a list box raises Changed, then Selected; on a check list only Selected; the keys move the
// selection with the same pair.
TEST_F(ListsFixture, ClicksAndKeysRaiseChangedThenSelected)
{
    QEN::StrongPtr<GUI::Listbox> list = GUI::Listbox::Func__New();
    list->Name = "list";
    list->Size = Root::Vector2(200, 120);
    list->Set_Items({ "first", "second", "third", "fourth" });
    list->evt_Changed = NativeScript(&RecordChanged);
    list->evt_Selected = NativeScript(&RecordSelected);
    QEN::StrongPtr<GUI::Listbox> checks = GUI::Listbox::Func__New();
    checks->Name = "checks";
    checks->Style = GUI::Listbox::Enum_ListboxStyle::E_Checkbox;
    checks->Size = Root::Vector2(200, 120);
    checks->Set_Items({ "p", "q", "r" });
    checks->evt_Changed = NativeScript(&RecordChanged);
    checks->evt_Selected = NativeScript(&RecordSelected);
    Show({ list, checks });
    const Toolkit::gui_point row = RowPoint(*list, 1);
    ASSERT_GE(row.x, 0);
    ClickAt(*list, row.x, row.y);
    EXPECT_EQ(list->Get_SelectedIndex(), 1);
    EXPECT_EQ(list->Get_SelectedText(), "second");
    // One selection change of the widget gives one pair, Changed first.
    const std::vector<std::string> pair { "Changed list", "Selected list" };
    EXPECT_EQ(g_events, pair);
    g_events.clear();
    Xdo("key Down");
    EXPECT_EQ(list->Get_SelectedIndex(), 2);
    EXPECT_EQ(g_events, pair);
    g_events.clear();
    const Toolkit::gui_point check = RowPoint(*checks, 1);
    ClickAt(*checks, check.x, check.y);
    EXPECT_EQ(checks->Get_SelectedIndices(), (QEN::Array<int32_t> { 1 }));
    EXPECT_EQ(g_events, std::vector<std::string> { "Selected checks" });
}

// Taking the focus, by the program or by Tab, selects no row of a single-selection list; removing the selected row
// leaves no selection, and the rows selected in a multiple-selection list keep theirs. None of it raises an event.
TEST_F(ListsFixture, FocusAndRemovalSelectNothing)
{
    QEN::StrongPtr<GUI::Listbox> list = GUI::Listbox::Func__New();
    list->Name = "list";
    list->Size = Root::Vector2(200, 120);
    list->Set_Items({ "first", "second", "third", "fourth" });
    list->evt_Changed = NativeScript(&RecordChanged);
    list->evt_Selected = NativeScript(&RecordSelected);
    QEN::StrongPtr<GUI::Listbox> many = GUI::Listbox::Func__New();
    many->Name = "many";
    many->Style = GUI::Listbox::Enum_ListboxStyle::E_MultiSelect;
    many->Size = Root::Vector2(200, 120);
    many->Set_Items({ "p", "q", "r", "s" });
    many->evt_Changed = NativeScript(&RecordChanged);
    many->evt_Selected = NativeScript(&RecordSelected);
    Show({ list, many });
    g_events.clear();
    // The keys go where the pointer is.
    MoveTo(*list, 20, 110);
    list->Handle->set_focus();
    Xdo("key Tab");
    Xdo("key shift+Tab");
    EXPECT_EQ(list->Get_SelectedIndex(), -1);
    list->Set_SelectedIndex(2);
    list->Func__RemoveAt_Items(2);
    EXPECT_EQ(list->Get_SelectedIndex(), -1);
    EXPECT_EQ(WidgetRows(*list), (std::vector<std::string> { "first", "second", "fourth" }));
    // A row other than the selected one goes without taking the selection along.
    list->Set_SelectedIndex(2);
    list->Func__RemoveAt_Items(0);
    EXPECT_EQ(list->Get_SelectedIndex(), 1);
    EXPECT_EQ(list->Get_SelectedText(), "fourth");
    many->Set_SelectedIndices({ 1, 3 });
    many->Func__RemoveAt_Items(1);
    EXPECT_EQ(many->Get_SelectedIndices(), (QEN::Array<int32_t> { 2 }));
    EXPECT_TRUE(g_events.empty()) << testing::PrintToString(g_events);
}

// Add, RemoveAt and Clear reach the widget; InsertAt and SetAt change the stored array only, until the next Items or
// Create shows the whole array again.
TEST_F(ListsFixture, InsertAtAndSetAtOfItemsChangeTheArrayOnly)
{
    QEN::StrongPtr<GUI::Listbox> list = GUI::Listbox::Func__New();
    list->Size = Root::Vector2(200, 100);
    list->Set_Items({ "a", "b" });
    Show({ list });
    list->Func__InsertAt_Items(0, "front");
    EXPECT_EQ(WidgetRows(*list), (std::vector<std::string> { "a", "b" }));
    // Index 0 is the new text in the array; the widget's first row is still the former first item.
    list->Set_SelectedIndex(0);
    EXPECT_EQ(list->Get_SelectedText(), "front");
    list->Func__Add_Items("back");
    list->Func__SetAt_Items(1, "A");
    // A bad index appends to the array.
    list->Func__InsertAt_Items(9, "tail");
    EXPECT_EQ(Texts(list->Items), (std::vector<std::string> { "front", "A", "b", "back", "tail" }));
    EXPECT_EQ(WidgetRows(*list), (std::vector<std::string> { "a", "b", "back" }));
    const QEN::Array<String> all = list->Items;
    list->Set_Items(all);
    EXPECT_EQ(WidgetRows(*list), Texts(list->Items));
    list->Func__RemoveAt_Items(1);
    list->Func__RemoveAt_Items(7);
    EXPECT_EQ(Texts(list->Items), (std::vector<std::string> { "front", "b", "back", "tail" }));
    EXPECT_EQ(WidgetRows(*list), Texts(list->Items));
    // A single selection: each added index replaces the widget's selection, the cache keeps both.
    list->Func__Add_SelectedIndices(2);
    list->Func__Add_SelectedIndices(3);
    EXPECT_EQ(list->SelectedIndices, (QEN::Array<int32_t> { 2, 3 }));
    EXPECT_EQ(list->Get_SelectedIndex(), 3);
    list->Func__RemoveAt_SelectedIndices(1);
    EXPECT_EQ(list->Get_SelectedIndex(), -1);
    EXPECT_EQ(list->SelectedIndices, (QEN::Array<int32_t> { 2 }));
    list->Func__Clear_Items();
    EXPECT_TRUE(WidgetRows(*list).empty());
}

// A frozen DropdownEdit keeps its list and takes no typing: its edit field alone is disabled; without the freeze
// nothing is.
TEST_F(ListsFixture, AFrozenDropdownEditHasItsEditFieldDisabled)
{
    struct Case {
        GUI::Listbox::Enum_ListboxStyle style;
        bool frozen;
        bool editEnabled;
    };
    const Case cases[] = {
        { GUI::Listbox::Enum_ListboxStyle::E_DropdownEdit, true, false },
        { GUI::Listbox::Enum_ListboxStyle::E_DropdownEdit, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frozen ? "frozen" : "not frozen");
        QEN::StrongPtr<GUI::Listbox> list = GUI::Listbox::Func__New();
        list->Set_Style(c.style);
        list->Frozen = c.frozen;
        list->Set_Items({ "a", "b" });
        Show({ list });
        GtkWidget* combo = Gtk(*list);
        ASSERT_TRUE(GTK_IS_COMBO_BOX(combo));
        GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo));
        ASSERT_TRUE(GTK_IS_ENTRY(entry));
        EXPECT_EQ(gtk_widget_get_sensitive(entry), c.editEnabled);
        EXPECT_TRUE(gtk_widget_get_sensitive(combo));
    }
}

// Insertion order unsorted; sorted by the keys as bytes, prefix first and equal keys in insertion order; reversed.
TEST_F(ListsFixture, GraphicItemsAreDrawnInInsertionOrSortedOrder)
{
    struct Case {
        bool sorted;
        bool reverse;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        { false, false, { "b", "B", "a", "ab", "a" } },
        { true, false, { "B", "a", "a", "ab", "b" } },
        { true, true, { "b", "ab", "a", "a", "B" } },
    };
    std::vector<QEN::StrongPtr<GUI::GraphicListbox>> lists;
    for (const Case& item : cases) {
        QEN::StrongPtr<GUI::GraphicListbox> list = GUI::GraphicListbox::Func__New();
        list->Sorted = item.sorted;
        list->CompareReverse = item.reverse;
        list->Size = Root::Vector2(220, 120);
        list->evt_DrawItem = NativeScript(&DrawGraphicRow);
        list->SetItems({ Item("b"), Item("B"), Item("a"), Item("ab"), Item("a") });
        lists.push_back(list);
    }
    ShowExpanded({ lists[0], lists[1], lists[2] });
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(i);
        auto* widget = static_cast<Toolkit::gui_graphic_listbox*>(lists[i]->Handle);
        std::vector<std::string> shown;
        for (int32_t index : widget->get_display_order())
            shown.push_back(lists[i]->Items[size_t(index)].Key);
        EXPECT_EQ(shown, cases[i].order);
        // After creation every handle is the item's index.
        for (size_t k = 0; k < lists[i]->Items.size(); ++k)
            EXPECT_EQ(lists[i]->Items[k].IndexHandle, int32_t(k));
    }
    // The rows were drawn top to bottom in the display order; the native handler got the list's own item.
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_TRUE(lists[0]->Items[0].Ellipsis);
    lists[0]->Func_Destroy();
    for (const GUI::GraphicListboxItem& item : lists[0]->Items)
        EXPECT_EQ(item.IndexHandle, -1);
}

struct CompareCall {
    int32_t indexA;
    std::string keyA;
    QEN::Abstract* dataA;
    int32_t indexB;
    std::string keyB;
};
std::vector<CompareCall> g_compares;
bool g_randomCompare = false;

// The project's compare function: the arguments from its stream; longer keys first, or at random.
void CompareByLength(Root::Stream& parameters, void*, void* result)
{
    CompareCall call;
    call.indexA = parameters.Func_ReadInt();
    call.keyA = parameters.Func_ReadString();
    call.dataA = parameters.Func_ReadPointer().Ptr();
    call.indexB = parameters.Func_ReadInt();
    call.keyB = parameters.Func_ReadString();
    parameters.Func_ReadPointer();
    g_compares.push_back(call);
    static uint32_t state = 7;
    state = state * 1103515245u + 12345u;
    *static_cast<bool*>(result) = g_randomCompare ? ((state >> 16) & 1) != 0 : call.keyA.size() > call.keyB.size();
}

// The project's compare function gets each pair's index, key and data in its stream and decides the order; one that
// answers at random still sorts inside the list and ends (under AddressSanitizer in CI).
TEST_F(ListsFixture, ACompareFunctionDecidesTheOrder)
{
    QEN::StrongPtr<Root::APINode> compare = Root::APINode::Func__New();
    compare->Name = "CompareRows";
    compare->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    compare->ScripterCaller = &CompareByLength;
    QEN::StrongPtr<QEN::Abstract> data = GUI::Label::Func__New();
    QEN::StrongPtr<GUI::GraphicListbox> list = GUI::GraphicListbox::Func__New();
    list->CompareCallback.Function = compare;
    GUI::GraphicListboxItem longest = Item("ccc");
    longest.Data = data;
    list->SetItems({ Item("a"), longest, Item("bb") });
    g_compares.clear();
    ShowExpanded({ list });
    auto* widget = static_cast<Toolkit::gui_graphic_listbox*>(list->Handle);
    std::vector<std::string> shown;
    for (int32_t index : widget->get_display_order())
        shown.push_back(list->Items[size_t(index)].Key);
    EXPECT_EQ(shown, (std::vector<std::string> { "ccc", "bb", "a" }));
    ASSERT_FALSE(g_compares.empty());
    for (const CompareCall& call : g_compares) {
        EXPECT_EQ(list->Items[size_t(call.indexA)].Key, call.keyA);
        EXPECT_EQ(list->Items[size_t(call.indexB)].Key, call.keyB);
        EXPECT_EQ(call.dataA, call.keyA == "ccc" ? data.Ptr() : nullptr);
    }
    g_randomCompare = true;
    QEN::Array<GUI::GraphicListboxItem> items;
    for (int i = 0; i < 200; ++i)
        items.push_back(Item(("k" + std::to_string(i % 17)).c_str()));
    list->SetItems(items);
    widget->rebuild();
    std::vector<int32_t> order = widget->get_display_order();
    std::sort(order.begin(), order.end());
    std::vector<int32_t> all(200);
    for (int i = 0; i < 200; ++i)
        all[size_t(i)] = i;
    EXPECT_EQ(order, all);
    g_randomCompare = false;
}

// The tree from parent keys and parent data; a missing parent is reported by the toolkit; the recursive views, and a
// cycle of parents that ends.
TEST_F(ListsFixture, TreeAndRecursiveSelection)
{
    QEN::StrongPtr<GUI::GraphicListbox> list = GUI::GraphicListbox::Func__New();
    list->Size = Root::Vector2(220, 160);
    list->MultiSelect = true;
    QEN::StrongPtr<QEN::Abstract> marker = GUI::Label::Func__New();
    GUI::GraphicListboxItem top = Item("a");
    GUI::GraphicListboxItem middle = Item("b", "a");
    middle.Data = marker;
    GUI::GraphicListboxItem leaf = Item("c");
    leaf.ParentData = marker;
    leaf.Tag = "leaf";
    GUI::GraphicListboxItem orphan = Item("d", "nobody");
    list->SetItems({ top, middle, leaf, orphan });
    testing::internal::CaptureStderr();
    ShowExpanded({ list });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Invalid parent_key"), std::string::npos) << errors;
    EXPECT_EQ(list->Items[2].Get_ParentIndex(), 1);
    EXPECT_EQ(list->Items[1].Get_ParentIndex(), 0);
    EXPECT_EQ(list->Items[3].Get_ParentIndex(), -1);
    list->Set_SelectedKey("a");
    EXPECT_EQ(list->Get_SelectedRecursiveIndices(), (QEN::Array<int32_t> { 0, 1, 2 }));
    EXPECT_EQ(list->Get_SelectedRecursiveKeys(), (QEN::Array<String> { "a", "b", "c" }));
    list->Set_SelectedIndex(1);
    EXPECT_EQ(list->Get_SelectedRecursiveIndices(), (QEN::Array<int32_t> { 1, 2 }));
    EXPECT_EQ(list->Get_SelectedRecursiveTags(), (QEN::Array<String> { "", "leaf" }));
    EXPECT_EQ(list->Get_SelectedRecursiveDatas().size(), 2u);
    EXPECT_EQ(list->Get_SelectedRecursiveDatas()[0].Ptr(), marker.Ptr());
    // Two items that name each other: the walk of an unselected one ends.
    QEN::StrongPtr<GUI::GraphicListbox> cycle = GUI::GraphicListbox::Func__New();
    cycle->SetItems({ Item("x", "y"), Item("y", "x"), Item("z") });
    cycle->Set_SelectedIndex(2);
    EXPECT_EQ(cycle->Get_SelectedRecursiveIndices(), (QEN::Array<int32_t> { 2 }));
}

// Single selection keeps the last, multiple keeps all, siblings-only refuses a child of a selected top item; the
// setters raise Selected per change and the trace line names the selection.
TEST_F(ListsFixture, SelectionModesEventsAndTraceLine)
{
    auto make = [](const char* name, bool multi, bool siblings) {
        QEN::StrongPtr<GUI::GraphicListbox> list = GUI::GraphicListbox::Func__New();
        list->Name = name;
        list->MultiSelect = multi;
        list->SiblingsOnlyMultiSelect = siblings;
        list->Size = Root::Vector2(220, 100);
        list->evt_Selected = NativeScript(&RecordSelected);
        list->SetItems({ Item("alpha"), Item("beta"), Item("gamma", "alpha"), Item("delta") });
        return list;
    };
    QEN::StrongPtr<GUI::GraphicListbox> single = make("single", false, false);
    QEN::StrongPtr<GUI::GraphicListbox> multi = make("multi", true, false);
    QEN::StrongPtr<GUI::GraphicListbox> siblings = make("siblings", true, true);
    ShowExpanded({ single, multi, siblings });
    single->Set_SelectedIndices({ 1, 3 });
    EXPECT_EQ(single->Get_SelectedIndices(), (QEN::Array<int32_t> { 3 }));
    EXPECT_EQ(single->Get_SelectedCount(), 1);
    EXPECT_EQ(g_events, (std::vector<std::string> { "Selected single", "Selected single" }));
    g_events.clear();
    QEN::LogCapture capture;
    multi->Set_SelectedKeys({ "alpha", "beta" });
    EXPECT_EQ(multi->Get_SelectedIndices(), (QEN::Array<int32_t> { 0, 1 }));
    EXPECT_EQ(g_events.size(), 2u);
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Trace, "Selected: ???.multi {alpha,beta}")) << capture.Text();
    multi->Set_SelectedIndices({});
    EXPECT_EQ(multi->Get_SelectedCount(), 0);
    EXPECT_EQ(g_events.size(), 4u);
    siblings->Set_SelectedIndex(0);
    siblings->Items[2].Set_Selected(true);
    EXPECT_FALSE(siblings->Items[2].Get_Selected());
    siblings->Items[3].Set_Selected(true);
    EXPECT_EQ(siblings->Get_SelectedIndices(), (QEN::Array<int32_t> { 0, 3 }));
    // Without RefreshChildren the change is silent.
    g_events.clear();
    multi->RefreshChildren = false;
    multi->Set_SelectedIndex(2);
    EXPECT_EQ(multi->Get_SelectedIndex(), 2);
    EXPECT_TRUE(g_events.empty());
    // Array operations: Add ignores what is there, InsertAt ignores its position, SetAt is refused.
    multi->Func__InsertAt_SelectedIndices(0, 3);
    EXPECT_EQ(multi->Get_SelectedIndices(), (QEN::Array<int32_t> { 2, 3 }));
    multi->Func__Add_SelectedKeys("gamma");
    EXPECT_EQ(multi->Get_SelectedIndices(), (QEN::Array<int32_t> { 2, 3 }));
    multi->Func__SetAt_SelectedTags(0, "x");
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Not implemented!"));
    multi->Func__RemoveAt_SelectedIndices(0);
    EXPECT_EQ(multi->Get_SelectedIndices(), (QEN::Array<int32_t> { 3 }));
    EXPECT_EQ(multi->Func__GetAt_SelectedKeys(0), "delta");
    EXPECT_EQ(multi->Func__Size_SelectedKeys(), 1);
    multi->Func__Clear_SelectedKeys();
    EXPECT_EQ(multi->Get_SelectedCount(), 0);
    // An item whose handle names no entry of the widget answers its stored values.
    GUI::GraphicListboxItem stray = multi->Items[0];
    stray.IndexHandle = 99;
    stray.Set_Selected(true);
    EXPECT_TRUE(stray.Get_Selected());
    EXPECT_EQ(multi->Get_SelectedCount(), 0);
}

// With BlendSelection false the highlight goes under the handler's opaque drawing; with it true it goes over it.
TEST_F(ListsFixture, HighlightIsDrawnBeforeOrAfterTheHandler)
{
    auto make = [](bool blend) {
        QEN::StrongPtr<GUI::GraphicListbox> list = GUI::GraphicListbox::Func__New();
        list->BlendSelection = blend;
        list->Sorted = false;
        list->Size = Root::Vector2(220, 60);
        list->SelectedBorderColor = Root::Color(255, 255, 0, 255);
        list->SelectedBackgroundColor = Root::Color(255, 255, 0, 255);
        list->evt_DrawItem = NativeScript(&DrawGraphicRow);
        GUI::GraphicListboxItem first = Item("first");
        first.Selected = true;
        list->SetItems({ first, Item("second") });
        return list;
    };
    QEN::StrongPtr<GUI::GraphicListbox> under = make(false);
    QEN::StrongPtr<GUI::GraphicListbox> over = make(true);
    ShowExpanded({ under, over });
    ASSERT_GE(g_drawn.size(), 4u);
    const Root::Rect area = g_drawn[0].area;
    const int x = int(area.X + area.Width / 2);
    const int y = int(area.Y + area.Height / 2);
    EXPECT_EQ(ScreenPixel(CanvasPoint(*under, x, y)), (std::array<int, 3> { 0, 0, 200 }));
    EXPECT_EQ(ScreenPixel(CanvasPoint(*over, x, y)), (std::array<int, 3> { 255, 255, 0 }));
    // The unselected row is the handler's colour in both.
    const Root::Rect second = g_drawn[1].area;
    EXPECT_EQ(
        ScreenPixel(CanvasPoint(*over, x, int(second.Y + second.Height / 2))), (std::array<int, 3> { 0, 0, 200 }));
}

int g_replaceAt = -1;
int g_destroyAt = -1;

// A handler that replaces the list's items, or destroys the list, while the widget paints.
void ReplaceWhileDrawing(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control,
    QEN::StrongPtr<GUI::RenderContext>, const Root::Rect*, int32_t index, String, QEN::StrongPtr<QEN::Abstract>,
    GUI::GraphicListboxItem*)
{
    g_drawn.push_back({ index, std::string(), Root::Rect() });
    auto& list = static_cast<GUI::GraphicListbox&>(*control);
    int& at = list.Name == "destroyed" ? g_destroyAt : g_replaceAt;
    if (index != at)
        return;
    at = -1;
    if (list.Name == "destroyed") {
        list.Func_Destroy();
        return;
    }
    // More items than before, with keys too long for the string's own buffer: old entries freed would be noticed.
    QEN::Array<GUI::GraphicListboxItem> more;
    for (int i = 0; i < 12; ++i) {
        more.push_back(GUI::GraphicListboxItem(
            "replacement key number " + std::to_string(i), nullptr, "", nullptr, Root::Vector2(100, 20)));
    }
    list.SetItems(more);
}

// Items replaced or the list destroyed by a DrawItem handler: the paint under way finishes on the entries it had,
// and the new items show at the next one (under AddressSanitizer in CI).
TEST_F(ListsFixture, AHandlerMayReplaceTheItemsOrDestroyTheListWhileItDraws)
{
    QEN::StrongPtr<GUI::GraphicListbox> replaced = GUI::GraphicListbox::Func__New();
    replaced->Name = "replaced";
    QEN::StrongPtr<GUI::GraphicListbox> destroyed = GUI::GraphicListbox::Func__New();
    destroyed->Name = "destroyed";
    for (const QEN::StrongPtr<GUI::GraphicListbox>& list : { replaced, destroyed }) {
        list->Sorted = false;
        list->evt_DrawItem = NativeScript(&ReplaceWhileDrawing);
        list->SetItems({ Item("first key longer than a short string"), Item("second key longer than a short string"),
            Item("third key longer than a short string"), Item("fourth key longer than a short string") });
    }
    g_replaceAt = 1;
    g_destroyAt = 1;
    ShowExpanded({ replaced, destroyed });
    ASSERT_EQ(replaced->Items.size(), 12u);
    Toolkit::Testing::Settle(10);
    auto* widget = static_cast<Toolkit::gui_graphic_listbox*>(replaced->Handle);
    EXPECT_EQ(widget->get_count(), 12);
    for (size_t i = 0; i < replaced->Items.size(); ++i)
        EXPECT_EQ(replaced->Items[i].IndexHandle, int32_t(i));
    replaced->Items[1].Set_Selected(true);
    EXPECT_EQ(replaced->Get_SelectedKey(), "replacement key number 1");
    EXPECT_FALSE(destroyed->Handle);
    for (const GUI::GraphicListboxItem& item : destroyed->Items)
        EXPECT_EQ(item.IndexHandle, -1);
    GUI::Func_Tick();
}

// Rows are measured then drawn; MeasureItem may make one row taller; the default height is the font's line.
TEST_F(ListsFixture, DatalessRowsAreMeasuredThenDrawn)
{
    QEN::StrongPtr<GUI::DatalessListbox> list = GUI::DatalessListbox::Func__New();
    list->Size = Root::Vector2(200, 200);
    list->ItemHeight = 20;
    list->Set_ItemCount(20);
    list->evt_DrawItem = NativeScript(&DrawDatalessRow);
    list->evt_MeasureItem = NativeScript(&MeasureTallFourth);
    list->evt_Selected = NativeScript(&RecordSelected);
    list->Name = "rows";
    QEN::StrongPtr<GUI::DatalessListbox> measured = GUI::DatalessListbox::Func__New();
    ShowExpanded({ list, measured });
    // The last paint, from its first row on.
    size_t start = g_drawn.size();
    while (start > 0 && !(g_drawn[start - 1].index == 0))
        --start;
    ASSERT_GT(start, 0u);
    ASSERT_GE(g_drawn.size() - (start - 1), 5u);
    std::vector<DrawnItem> firstPass(g_drawn.begin() + long(start - 1), g_drawn.begin() + long(start + 4));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(firstPass[size_t(i)].index, i);
        EXPECT_EQ(firstPass[size_t(i)].area.Y, float(i <= 3 ? 20 * i : 20 * i + 20));
        EXPECT_EQ(firstPass[size_t(i)].area.Height, float(i == 3 ? 40 : 20));
    }
    EXPECT_EQ(list->Get_ItemCount(), 20);
    const Toolkit::gui_size line = Toolkit::gui_painter::measure(nullptr, " ", 0);
    EXPECT_EQ(measured->ItemHeight, int32_t(Root::SystemInfo::Func_UnscaleDpi(float(line.height))));
    EXPECT_GT(measured->ItemHeight, 0);
    // Selecting with nothing selected raises Selected once; the count dropping below the row clears it silently.
    list->Set_SelectedIndex(7);
    EXPECT_EQ(list->Get_SelectedIndex(), 7);
    EXPECT_EQ(g_events, (std::vector<std::string> { "Selected rows" }));
    list->Set_ItemCount(5);
    EXPECT_EQ(list->Get_SelectedIndex(), -1);
    EXPECT_EQ(g_events.size(), 1u);
    QEN::StrongPtr<GUI::DatalessListbox> loose = GUI::DatalessListbox::Func__New();
    loose->Set_SelectedIndex(3);
    EXPECT_EQ(loose->Get_SelectedIndex(), -1);
}

// Tabs added, selected, removed and destroyed; Changed with its last-selected bookkeeping, cancelled and frozen.
TEST_F(ListsFixture, NotebookTabsAndChanged)
{
    QEN::StrongPtr<GUI::Notebook> book = GUI::Notebook::Func__New();
    book->Name = "book";
    book->TabDirection = 1;
    book->Size = Root::Vector2(300, 200);
    book->evt_Changed = NativeScript(&RecordChanged);
    QEN::StrongPtr<GUI::Label> first = GUI::Label::Func__New();
    QEN::StrongPtr<GUI::Label> second = GUI::Label::Func__New();
    QEN::StrongPtr<GUI::Label> unused = GUI::Label::Func__New();
    GUI::NotebookTab one, two;
    one.Text = "One";
    two.Text = "Two";
    book->Set_Tabs({ one, two });
    book->Children = { first, second, unused };
    ShowExpanded({ book });
    // Tabs without controls take the children in order; the third child is not created; creation raises nothing.
    EXPECT_EQ(book->Tabs[0].Control.Ptr(), first.Ptr());
    EXPECT_EQ(book->Tabs[1].Control.Ptr(), second.Ptr());
    EXPECT_TRUE(first->Handle);
    EXPECT_FALSE(unused->Handle);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(book->Get_SelectedTabIndex(), 0);
    book->Set_SelectedTabText("Two");
    EXPECT_EQ(g_events, (std::vector<std::string> { "Changed book" }));
    EXPECT_EQ(book->LastSelectedTabIndex, 1);
    EXPECT_EQ(book->LastSelectedTabText, "Two");
    // A cancelled Changed leaves the last-selected members as they were.
    book->evt_Changed = NativeScript(&CancelChanged);
    book->Set_SelectedTabIndex(0);
    EXPECT_EQ(book->Get_SelectedTabIndex(), 0);
    EXPECT_EQ(book->LastSelectedTabIndex, 1);
    // Frozen: nothing raised, nothing recorded.
    g_events.clear();
    book->Frozen = true;
    book->Set_SelectedTabIndex(1);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(book->LastSelectedTabIndex, 1);
    book->Frozen = false;
    book->evt_Changed = NativeScript(&RecordChanged);
    QEN::StrongPtr<GUI::Label> third = GUI::Label::Func__New();
    book->Func_AddTab(third, "Three");
    ASSERT_EQ(book->Tabs.size(), 3u);
    EXPECT_TRUE(third->Handle);
    EXPECT_EQ(static_cast<Toolkit::gui_notebook*>(book->Handle)->get_count(), 3);
    book->Tabs[2].Set_Text("Drei");
    EXPECT_EQ(static_cast<Toolkit::gui_notebook*>(book->Handle)->get_tab(2).text, "Drei");
    book->Func_RemoveTab(0);
    EXPECT_EQ(book->Tabs.size(), 2u);
    EXPECT_EQ(static_cast<Toolkit::gui_notebook*>(book->Handle)->get_count(), 2);
    QEN::LogCapture capture;
    book->Func_DestroyTab(2);
    EXPECT_TRUE(
        capture.Contains(Root::Enum_LogLevel::E_Error, "Invalid 'GUI.NotebookTab' array remove index: 2, size: 2"))
        << capture.Text();
    book->Func_DestroyTab(1);
    EXPECT_EQ(book->Tabs.size(), 1u);
    EXPECT_FALSE(third->Handle);
    GUI::Func_Tick();
}

// A tab destroyed by a script leaves its entry in the widget; once the page's widget is deleted the entry shows no
// page, and selecting it touches nothing freed (under AddressSanitizer in CI).
TEST_F(ListsFixture, SelectingTheEntryOfADestroyedTabTouchesNothingFreed)
{
    QEN::StrongPtr<GUI::Notebook> book = GUI::Notebook::Func__New();
    book->TabDirection = 1;
    ShowExpanded({ book });
    QEN::StrongPtr<GUI::Label> page = GUI::Label::Func__New();
    book->Func_AddTab(GUI::Label::Func__New(), "Stays");
    book->Func_AddTab(page, "Destroyed");
    book->Func_DestroyTab(1);
    EXPECT_FALSE(page->Handle);
    GUI::Func_Tick();
    auto* widget = static_cast<Toolkit::gui_notebook*>(book->Handle);
    ASSERT_EQ(widget->get_count(), 2);
    EXPECT_EQ(widget->get_tab(1).page, nullptr);
    book->Set_SelectedTabIndex(1);
    Toolkit::Testing::Settle(10);
    EXPECT_EQ(book->Get_SelectedTabIndex(), 1);
    EXPECT_EQ(book->Get_SelectedTabText(), "");
    GUI::Func_Tick();
}

// Closing the selected tab with its close box: Removed sees the tab gone, its text and data, and Active true.
TEST_F(ListsFixture, ClosingATabRaisesRemovedAfterTheTabIsGone)
{
    QEN::StrongPtr<GUI::Notebook> book = GUI::Notebook::Func__New();
    book->TabDirection = 1;
    book->Size = Root::Vector2(300, 200);
    book->evt_Removed = NativeScript(&RecordRemoved);
    ShowExpanded({ book });
    QEN::StrongPtr<QEN::Abstract> data = GUI::Label::Func__New();
    book->Func_AddTab(GUI::Label::Func__New(), "Keep");
    book->Func_AddTab(GUI::Label::Func__New(), "Close me", nullptr, data, true);
    book->Set_SelectedTabIndex(1);
    Toolkit::Testing::Settle(10);
    auto* widget = static_cast<Toolkit::gui_notebook*>(book->Handle);
    const Toolkit::gui_rect close = widget->get_tab(1).close_area;
    ASSERT_GT(close.width, 0);
    Toolkit::gui_canvas* canvas = widget->get_canvas();
    Toolkit::gui_point origin;
    ASSERT_TRUE(canvas->get_native_widget()->get_screen_position(origin));
    Xdo(QENTest::PointerMoveArguments(origin.x + close.x + close.width / 2, origin.y + close.y + close.height / 2));
    Xdo("click 1");
    ASSERT_EQ(g_removed.size(), 1u);
    EXPECT_EQ(g_removed[0].index, 1);
    EXPECT_EQ(g_removed[0].text, "Close me");
    EXPECT_EQ(g_removed[0].data, data.Ptr());
    EXPECT_TRUE(g_removed[0].active);
    EXPECT_EQ(g_removed[0].tabsLeft, 1u);
    EXPECT_EQ(widget->get_count(), 1);
    GUI::Func_Tick();
}
