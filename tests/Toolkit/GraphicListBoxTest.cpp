// The graphic list box over the recording back-end: tree building, display order, selection, input and layout.
#include "Toolkit/GraphicListBox.h"

#include "ReportCapture.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/TestWidgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Toolkit;
using namespace Toolkit::Testing;
using ToolkitTest::ReportedLines;

namespace {

// These values go into a key event through Key, or into backend.key_down when the key is to count
// as held during another event.
constexpr uint16_t g_keyA = 1, g_keyShift = 75, g_keyControl = 78, g_keyHome = 105, g_keyEnd = 108, g_keyUp = 111,
                   g_keyDown = 112;

// Counts select events only; Make connects the fixture's one instance to each list it builds. A
// test that builds several lists, or selects during its setup, therefore resets the count before
// the step it measures.
class SelectCounter : public gui_event_handler {
public:
    void on_select(gui_event& event, void*) override { ++count; }
    int count = 0;
};

// One item as a test table writes it. The defaults describe a root: an empty parentKey with
// parentData 0 names no parent and reports nothing. A size of 0 by 0 asks for the automatic size,
// which fills the row's width and takes its height from the text.
struct ItemSpec {
    const char* key;
    intptr_t data = 0;
    const char* parentKey = "";
    intptr_t parentData = 0;
    gui_size size { 0, 0 };
    bool expanded = true;
    bool lineBreak = false;
};

// Tests build a list with Make, fill it with Add, then call Layout when they need item areas or
// clicks by coordinates. Key and Press raise events in the canvas's name, and Order and Selected
// read the outcome back. The list is a local of the test body, so it is gone before the counter
// and the handles it points to.
class GraphicListBox : public testing::Test {
protected:
    // A list whose canvas is 100 x 200 while nothing scrolls and whose rows are all 18 pixels high (text
    // height 16). The bars show only once there is something to scroll.
    std::unique_ptr<gui_graphic_listbox> Make(gui_graphic_listbox_config config = {})
    {
        // Headings are drawn as such only while their text and background colours differ, so a
        // text colour is set here to keep them on.
        config.heading_text = gui_color(1, 1, 1, 1);
        auto list = std::make_unique<gui_graphic_listbox>(config);
        // With no border and both bars off, the canvas gets the full 100 x 200 that the expected
        // areas are worked out from.
        list->set_border(0);
        list->set_show_horizontal_bar(false);
        list->set_show_vertical_bar(false);
        list->get_vertical_bar()->show(false);
        list->apply_size(100, 200, true);
        list->connect(&counter, nullptr);
        return list;
    }

    // Item indices follow the order of the specs, continuing after items already in the list.
    // Parents are named by key or data and resolved at the rebuild, so a child may be listed
    // before its parent.
    void Add(gui_graphic_listbox& list, const std::vector<ItemSpec>& specs)
    {
        for (const ItemSpec& s : specs) {
            // The list keeps this address and writes the item's current index through it. Each
            // integer has its own allocation so that the address stays valid when the vector
            // grows.
            handles.push_back(std::make_unique<int32_t>(-1));
            list.add_item(handles.back().get(), s.key, s.data, s.size, s.parentKey, s.parentData, s.expanded, false,
                s.lineBreak, true);
        }
    }

    // Calls the layout directly, with a chosen text height instead of one measured from a font, so
    // the expected pixels hold on any machine. Areas change only here: after adding, removing or
    // collapsing, call it again before reading them.
    void Layout(gui_graphic_listbox& list, int32_t textHeight = 16)
    {
        list.layout_content(list.get_canvas()->get_size(), textHeight, 0, 0);
    }

    // Turns display order into keys, which read more easily than indices. Tests call it without a
    // rebuild of their own, so asking for the order has to bring pending changes up to date.
    std::vector<std::string> Order(gui_graphic_listbox& list)
    {
        std::vector<std::string> keys;
        for (int32_t index : list.get_display_order())
            keys.push_back(list.get_item(index).key);
        return keys;
    }

    // The result holds item indices, not row numbers: with keys c, a, b added in that order, the
    // top row is index 1.
    std::vector<int32_t> Selected(gui_graphic_listbox& list)
    {
        std::vector<int32_t> indices;
        list.get_selected_indices(indices);
        return indices;
    }

    // The sender is the canvas, because the list takes its input from there. Modifiers are not
    // part of the event; a test that needs one sets backend.key_down first.
    void Key(gui_graphic_listbox& list, uint16_t key)
    {
        gui_key_event event;
        event.sender = list.get_canvas();
        event.key = key;
        gui_object::raise_event(event, gui_slot::on_key_down);
    }

    void Press(gui_graphic_listbox& list, gui_point at, int32_t button = 1, uint16_t held = 0)
    {
        // The held key lasts for this one event and is cleared below, so a later Press or Key in
        // the same test does not inherit it. Only one key can be held at a time.
        backend.key_down = held;
        gui_mouse_event event;
        event.sender = list.get_canvas();
        event.position = at;
        event.button = button;
        gui_object::raise_event(event, gui_slot::on_mouse_down);
        backend.key_down = 0;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    FakeBackend backend;
    SelectCounter counter;
    // Grows with each Add and is never cleared, so handles[i] matches the i-th item added only in
    // a test that uses a single list.
    std::vector<std::unique_ptr<int32_t>> handles;
};

} // namespace

// A parent key, when given, decides alone: "key-wins" has data 7, which would match, yet its
// unknown key leaves it a root. Where two items share a key or data value the later one becomes
// the parent, so both children land under item 1 and not item 0. An unresolved parent is reported
// and the item stays in the list as a root.
TEST_F(GraphicListBox, ResolvesParentsByKeyThenData)
{
    auto list = Make();
    Add(*list,
        {
            { "a", 7 },
            { "a", 7 },
            { "by-key", 0, "a" },
            { "by-data", 0, "", 7 },
            { "lost", 0, "nobody" },
            { "key-wins", 0, "nobody", 7 },
            { "no-data", 0, "", 99 },
        });
    // Parents are resolved during the rebuild, so it has to run inside the capture. The three
    // lines belong to items 4, 5 and 6, in that order.
    std::vector<std::string> lines = ReportedLines([&] { list->rebuild(); });
    EXPECT_EQ(lines, (std::vector<std::string> { "Invalid parent_key", "Invalid parent_key", "Invalid parent_data" }));
    struct Case {
        int32_t index, parent, depth;
    };
    const Case cases[]
        = { { 0, -1, 0 }, { 1, -1, 0 }, { 2, 1, 1 }, { 3, 1, 1 }, { 4, -1, 0 }, { 5, -1, 0 }, { 6, -1, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list->get_item(c.index).parent, c.parent);
        EXPECT_EQ(list->get_item(c.index).depth, c.depth);
    }
    EXPECT_EQ(list->get_item(1).children, (std::vector<int32_t> { 2, 3 }));
}

// Covers a loop of one item, a loop of two by key and a loop of two by data. An uncut loop would
// have no root, so its items could not be reached from the top of the tree.
TEST_F(GraphicListBox, BreaksParentLoops)
{
    auto list = Make();
    Add(*list,
        {
            { "self", 0, "self" },
            { "a", 0, "b" },
            { "b", 0, "a" },
            { "c", 0, "a" },
            { "d", 5, "", 6 },
            { "e", 6, "", 5 },
        });
    // One report for each loop, worded after the way its closing item named the parent: by key for
    // "self" and "b", by data for "e".
    std::vector<std::string> lines = ReportedLines([&] { list->rebuild(); });
    EXPECT_EQ(lines, (std::vector<std::string> { "Invalid parent_key", "Invalid parent_key", "Invalid parent_data" }));
    // Each loop is cut where it closes: the first item of a loop keeps its parent, the one closing it loses it.
    EXPECT_EQ(list->get_item(0).parent, -1);
    EXPECT_EQ(list->get_item(1).parent, 2);
    EXPECT_EQ(list->get_item(2).parent, -1);
    // "c" is outside the loop and keeps its parent: b is at depth 0, a at 1 and c at 2.
    EXPECT_EQ(list->get_item(3).depth, 2);
    // The roots left after cutting are b, e and self, sorted by key, each followed directly by its
    // descendants.
    EXPECT_EQ(Order(*list), (std::vector<std::string> { "b", "a", "c", "e", "d", "self" }));
}

// Sorting works among siblings only, and a subtree moves along with its parent. By key the roots
// are a, c, m, z, and m is followed by b, then b's child x, then m's own c. Reversing flips
// siblings at each level but still puts a parent before its children, so x follows b in all four
// cases.
TEST_F(GraphicListBox, OrdersSiblingsAndKeepsChildrenAfterParents)
{
    const std::vector<ItemSpec> tree = {
        { "m" },
        { "c", 0, "m" },
        { "z" },
        { "b", 0, "m" },
        { "a" },
        { "c", 0, "" },
        { "x", 0, "b" },
    };
    struct Case {
        const char* name;
        bool reverse;
        bool indexOrder;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "by key, ties by index", false, false, { "a", "c", "m", "b", "x", "c", "z" } },
        { "insertion order", false, true, { "m", "c", "b", "x", "z", "a", "c" } },
        { "reversed keys", true, false, { "z", "m", "c", "b", "x", "c", "a" } },
        { "reversed insertion", true, true, { "c", "a", "z", "m", "b", "x", "c" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui_graphic_listbox_config config;
        config.compare_reverse = c.reverse;
        auto list = Make(config);
        Add(*list, tree);
        // An empty function means insertion order; leaving it alone keeps the default order by
        // key.
        if (c.indexOrder)
            list->set_sort_function({});
        EXPECT_EQ(Order(*list), c.expected);
    }
}

// A comparison that answers true both ways breaks the strict weak ordering std::sort requires, and
// passing it on unguarded would be undefined behaviour. The resulting order does not matter here,
// only that no item is lost or repeated.
TEST_F(GraphicListBox, SurvivesAComparisonThatIsNotAnOrder)
{
    auto list = Make();
    std::vector<ItemSpec> many;
    for (int i = 0; i < 100; ++i)
        many.push_back({ "k" });
    Add(*list, many);
    list->set_sort_function([](const gui_graphic_listbox_item&, const gui_graphic_listbox_item&) { return true; });
    std::vector<int32_t> order = list->get_display_order();
    // Sorted by value, a permutation of 0 to 99 becomes 0, 1, 2 and so on, so a missing or doubled
    // index shows up as a mismatch.
    std::sort(order.begin(), order.end());
    for (int32_t i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
}

// Indices shift when an earlier item goes, but the integers held by owners are rewritten only by
// the rebuild. Between removal and rebuild a handle still gives the old index.
TEST_F(GraphicListBox, IndexHandlesFollowRemovalAtTheNextRebuild)
{
    auto list = Make();
    Add(*list, { { "a" }, { "b" }, { "c" } });
    EXPECT_EQ(*handles[2], 2);
    list->remove_item(0);
    EXPECT_EQ(*handles[2], 2);
    list->rebuild();
    EXPECT_EQ(*handles[1], 0);
    EXPECT_EQ(*handles[2], 1);
    EXPECT_EQ(list->get_count(), 2);
}

// Display order is a, b, c, which are indices 1, 2 and 0. With nothing selected, Down starts at
// the top row. At either end the selection stays put and no event is raised, so the count goes up
// only when the selection changes. The plain A key does nothing without Control.
TEST_F(GraphicListBox, KeysMoveTheSingleSelectionInDisplayOrder)
{
    auto list = Make();
    Add(*list, { { "c" }, { "a" }, { "b" } });
    Layout(*list);
    struct Step {
        uint16_t key;
        int32_t selected;
        int events;
    };
    const Step steps[] = {
        { g_keyDown, 1, 1 },
        { g_keyUp, 1, 1 },
        { g_keyDown, 2, 2 },
        { g_keyEnd, 0, 3 },
        { g_keyDown, 0, 3 },
        { g_keyHome, 1, 4 },
        { g_keyA, 1, 4 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        Key(*list, s.key);
        EXPECT_EQ(Selected(*list), std::vector<int32_t> { s.selected });
        EXPECT_EQ(counter.count, s.events);
    }
}

// No rebuild is asked for between the removals and the key, so the key handling must not use an
// outdated display order. End has to land on "b", the last item left.
TEST_F(GraphicListBox, KeysNeverReachRemovedItems)
{
    auto list = Make();
    Add(*list, { { "a" }, { "b" }, { "c" }, { "d" } });
    Layout(*list);
    list->select_item(3, true);
    // Removing from the back keeps index 2 pointing at "c" for the next call.
    list->remove_item(3);
    list->remove_item(2);
    Key(*list, g_keyEnd);
    EXPECT_EQ(Selected(*list), std::vector<int32_t> { 1 });
    list->clear();
    Key(*list, g_keyDown);
    EXPECT_TRUE(Selected(*list).empty());
}

TEST_F(GraphicListBox, ControlASelectsAllInMultiSelection)
{
    gui_graphic_listbox_config config;
    config.multi_select = true;
    auto list = Make(config);
    Add(*list, { { "a" }, { "b" }, { "c" } });
    backend.key_down = g_keyControl;
    Key(*list, g_keyA);
    EXPECT_EQ(Selected(*list), (std::vector<int32_t> { 0, 1, 2 }));
    // Selecting three items at once counts as one change and raises one event.
    EXPECT_EQ(counter.count, 1);
}

// Each case starts from its own selection and sends a single press. Shift extends from the first
// selected item, or from the top row if there is none, and adds to what was selected: from { 1, 3
// }, a press on row 2 adds the range 1 to 2 and keeps 3. An event is raised only if the selection
// ends up different.
TEST_F(GraphicListBox, ClicksSelectByMode)
{
    // Rows are 18 pixels high in display order a, b, c, d.
    const gui_point row[] = { { 5, 5 }, { 5, 23 }, { 5, 41 }, { 5, 59 } };
    struct Case {
        const char* name;
        bool multi;
        std::vector<int32_t> before;
        int32_t row;
        int32_t button;
        uint16_t held;
        std::vector<int32_t> after;
        int events;
    };
    const Case cases[] = {
        { "plain", false, { 0 }, 2, 1, 0, { 2 }, 1 },
        { "plain on the selected one", false, { 2 }, 2, 1, 0, { 2 }, 0 },
        { "shift from nothing", true, {}, 2, 1, g_keyShift, { 0, 1, 2 }, 1 },
        { "shift from the first selected", true, { 1, 3 }, 2, 1, g_keyShift, { 1, 2, 3 }, 1 },
        { "shift over a selected range", true, { 1, 2 }, 1, 1, g_keyShift, { 1, 2 }, 0 },
        { "control toggles on", true, { 0 }, 2, 1, g_keyControl, { 0, 2 }, 1 },
        { "control toggles off", true, { 0, 2 }, 2, 1, g_keyControl, { 0 }, 1 },
        { "right on a selected one keeps all", true, { 0, 2 }, 2, 3, 0, { 0, 2 }, 0 },
        { "right on another selects it alone", true, { 0, 2 }, 1, 3, 0, { 1 }, 1 },
        { "middle is ignored", false, { 0 }, 2, 2, 0, { 0 }, 0 },
        { "shift without multi is plain", false, { 0 }, 3, 1, g_keyShift, { 3 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui_graphic_listbox_config config;
        config.multi_select = c.multi;
        auto list = Make(config);
        Add(*list, { { "a" }, { "b" }, { "c" }, { "d" } });
        Layout(*list);
        for (int32_t index : c.before)
            list->select_item(index, true);
        // Only the press is to be counted, not the selections made to prepare the case.
        counter.count = 0;
        Press(*list, row[c.row], c.button, c.held);
        EXPECT_EQ(Selected(*list), c.after);
        EXPECT_EQ(counter.count, c.events);
    }
}

// While something is selected, only items with the same parent may join it. Here c1 and c2 share
// p, whereas q is a root.
TEST_F(GraphicListBox, SiblingsOnlyRefusesAnotherParent)
{
    gui_graphic_listbox_config config;
    config.multi_select = true;
    config.siblings_only = true;
    // At the default depth p would become a heading, as it is a root with a child; -1 turns
    // headings off.
    config.heading_depth = -1;
    auto list = Make(config);
    Add(*list, { { "p" }, { "c1", 0, "p" }, { "c2", 0, "p" }, { "q" } });
    Layout(*list);
    // Display order p, c1, c2, q: every item is a normal row of 18 pixels.
    list->select_item(1, true);
    // y 41 falls in the third row, 36 to 54, which is c2, and y 59 below falls in q's row. x 50 is
    // well to the right of a child's indent.
    Press(*list, { 50, 41 }, 1, g_keyControl);
    EXPECT_EQ(Selected(*list), (std::vector<int32_t> { 1, 2 }));
    counter.count = 0;
    Press(*list, { 50, 59 }, 1, g_keyControl);
    EXPECT_EQ(Selected(*list), (std::vector<int32_t> { 1, 2 }));
    // The refused press leaves the selection as it was but still raises one select event.
    EXPECT_EQ(counter.count, 1);
    EXPECT_FALSE(list->can_select(3));
    EXPECT_TRUE(list->can_select(2));
}

// Items fill a row from left to right and wrap when the next one would not fit: 40 + 40 leaves 20
// of the 100 pixels, so the third item starts at y 20. A line break starts a new row early, and
// the next item continues beside it. A child starts a new row, indented by 6. Children of a
// collapsed parent get an empty area and take no room, so "c" follows "a" directly.
TEST_F(GraphicListBox, FlowsItemsIntoRows)
{
    struct Case {
        const char* name;
        int32_t headingDepth;
        int32_t textHeight;
        std::vector<ItemSpec> items;
        std::vector<gui_rect> areas;
    };
    const Case cases[] = {
        { "automatic sizes", 0, 16, { { "a" }, { "b" } }, { { 0, 0, 100, 18 }, { 0, 18, 100, 18 } } },
        { "automatic height without text", 0, 0, { { "a" } }, { { 0, 0, 100, 32 } } },
        { "two per line", 0, 16,
            { { "a", 0, "", 0, { 40, 20 } }, { "b", 0, "", 0, { 40, 20 } }, { "c", 0, "", 0, { 40, 20 } } },
            { { 0, 0, 40, 20 }, { 40, 0, 40, 20 }, { 0, 20, 40, 20 } } },
        { "line break", 0, 16,
            { { "a", 0, "", 0, { 40, 20 } }, { "b", 0, "", 0, { 40, 20 }, true, true }, { "c", 0, "", 0, { 40, 20 } } },
            { { 0, 0, 40, 20 }, { 0, 20, 40, 20 }, { 40, 20, 40, 20 } } },
        { "child starts an indented group", -1, 16, { { "a", 0, "", 0, { 40, 20 } }, { "b", 0, "a", 0, { 40, 20 } } },
            { { 0, 0, 40, 20 }, { 6, 20, 40, 20 } } },
        { "collapsed parent hides its children", -1, 16,
            { { "a", 0, "", 0, { 40, 20 }, false }, { "b", 0, "a", 0, { 40, 20 } }, { "c", 0, "", 0, { 40, 20 } } },
            { { 0, 0, 40, 20 }, {}, { 40, 0, 40, 20 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui_graphic_listbox_config config;
        config.heading_depth = c.headingDepth;
        auto list = Make(config);
        Add(*list, c.items);
        Layout(*list, c.textHeight);
        for (size_t i = 0; i < c.areas.size(); ++i)
            EXPECT_EQ(list->get_item(int32_t(i)).area, c.areas[i]) << "item " << i;
    }
}

// A root with children becomes a heading: it fills a row of its own, its rectangle is in
// expander_area and its area stays empty. "z" has no children and remains a normal row. Each depth
// indents by 6, so x starts at 6 and y at 12.
TEST_F(GraphicListBox, HeadingsTakeWholeRowsAndCollapse)
{
    auto list = Make();
    Add(*list, { { "a/b/top" }, { "x", 0, "a/b/top", 0, { 40, 20 } }, { "y", 0, "x", 0, { 40, 20 } }, { "z" } });
    Layout(*list);
    // Row height max(16, 16), heading height + padding 5.
    EXPECT_EQ(list->get_item(0).expander_area, gui_rect(0, 0, 100, 21));
    EXPECT_EQ(list->get_item(0).area, gui_rect());
    EXPECT_EQ(list->get_item(1).area, gui_rect(6, 21, 40, 20));
    EXPECT_EQ(list->get_item(2).area, gui_rect(12, 41, 40, 20));
    EXPECT_EQ(list->get_item(3).area, gui_rect(0, 61, 100, 18));

    // A press anywhere on the heading row toggles it, not just on a symbol at its edge.
    Press(*list, { 50, 10 });
    EXPECT_FALSE(list->is_expanded(0));
    Layout(*list);
    EXPECT_EQ(list->get_item(1).area, gui_rect());
    EXPECT_EQ(list->get_item(2).area, gui_rect());
    // With x and y gone, z moves up to the heading's lower edge, from 61 to 21.
    EXPECT_EQ(list->get_item(3).area, gui_rect(0, 21, 100, 18));

    // Equal heading colours turn headings back into items.
    list->get_config().heading_text = list->get_config().heading_background;
    Layout(*list);
    EXPECT_EQ(list->get_item(0).area, gui_rect(0, 0, 100, 18));
    EXPECT_EQ(list->get_item(0).expander_area, gui_rect());
}

// The horizontal maximum is content width minus view width: 0 - 300 = -300 for an empty list and
// 500 - 300 = 200 for the wide item. The bar shows only when that is above zero. The vertical
// maximum is 0 for the empty list rather than negative.
TEST_F(GraphicListBox, ScrollRangesFollowTheContent)
{
    auto list = Make();
    gui_scrollbar* vertical = list->get_vertical_bar();
    gui_scrollbar* horizontal = list->get_horizontal_bar();
    ASSERT_TRUE(vertical && horizontal);
    list->layout_content({ 300, 200 }, 16, 0, 0);
    FakeScrollbarState& v = ScrollbarState(vertical->get_native_widget());
    FakeScrollbarState& h = ScrollbarState(horizontal->get_native_widget());
    EXPECT_EQ(v.maximum, 0);
    EXPECT_EQ(h.maximum, -300);
    EXPECT_FALSE(list->get_show_horizontal_bar());

    Add(*list, { { "wide", 0, "", 0, { 500, 20 } } });
    list->layout_content({ 300, 200 }, 16, 0, 0);
    EXPECT_EQ(h.minimum, 0);
    EXPECT_EQ(h.maximum, 200);
    EXPECT_TRUE(list->get_show_horizontal_bar());
    // A scroll line is the wheel's line count times the 20 pixel row, and a page is the height of
    // the view.
    EXPECT_EQ(v.line, backend.wheel_lines * 20);
    EXPECT_EQ(v.page, 200);

    list->remove_item(0);
    Add(*list, { { "narrow", 0, "", 0, { 200, 20 } } });
    list->layout_content({ 300, 200 }, 16, 0, 0);
    EXPECT_FALSE(list->get_show_horizontal_bar());
}

// The vertical bar takes its room only while the content is taller than the view.
TEST_F(GraphicListBox, VerticalBarShowsOnlyWhileSomethingScrolls)
{
    auto list = Make();
    gui_scrollbar* vertical = list->get_vertical_bar();
    // Two rows take 36 pixels of 200. The twenty added below make 22 x 18 = 396, which no longer
    // fits, so the bar appears and the canvas gets narrower by its thickness. Clearing must give
    // that width back.
    Add(*list, { { "a" }, { "b" } });
    Layout(*list);
    EXPECT_FALSE(list->get_show_vertical_bar());
    EXPECT_FALSE(vertical->is_visible());
    EXPECT_EQ(list->get_canvas()->get_size(), gui_size(100, 200));
    std::vector<ItemSpec> many(20, ItemSpec { "k" });
    Add(*list, many);
    Layout(*list);
    EXPECT_TRUE(list->get_show_vertical_bar());
    EXPECT_TRUE(vertical->is_visible());
    EXPECT_EQ(list->get_canvas()->get_size(), gui_size(100 - backend.bar_thickness, 200));
    list->clear();
    Layout(*list);
    EXPECT_FALSE(list->get_show_vertical_bar());
    EXPECT_EQ(list->get_canvas()->get_size(), gui_size(100, 200));
}

TEST_F(GraphicListBox, WheelScrollsByRows)
{
    auto list = Make();
    std::vector<ItemSpec> many(40, ItemSpec { "k" });
    Add(*list, many);
    Layout(*list);
    FakeScrollbarState& v = ScrollbarState(list->get_vertical_bar()->get_native_widget());
    // Item 11 ends at 216, below the 200-pixel view: selecting it scrolls it into view.
    list->select_item(11, false);
    // Just enough to bring the item's lower edge to the bottom of the view: 216 - 200 = 16.
    EXPECT_EQ(v.position, 16);
    gui_wheel_event wheel;
    wheel.sender = list->get_canvas();
    wheel.dy = -1;
    gui_object::raise_event(wheel, gui_slot::on_wheel);
    // A negative dy scrolls down. The step is counted in units of 16 here, not in rows of 18.
    EXPECT_EQ(v.position, 16 + backend.wheel_lines * 16);
}

TEST_F(GraphicListBox, TracksHoverAndTogglesOnDoubleClick)
{
    gui_graphic_listbox_config config;
    config.heading_depth = -1;
    auto list = Make(config);
    Add(*list, { { "a" }, { "b", 0, "a" } });
    Layout(*list);
    gui_mouse_event move;
    move.sender = list->get_canvas();
    // y 20 is in the second row, 18 to 36, so the hovered item is b.
    move.position = { 50, 20 };
    gui_object::raise_event(move, gui_slot::on_mouse_move);
    EXPECT_EQ(list->get_hovered(), 1);
    gui_mouse_event leave;
    leave.sender = list->get_canvas();
    gui_object::raise_event(leave, gui_slot::on_mouse_leave);
    EXPECT_EQ(list->get_hovered(), -1);

    list->select_item(0, true);
    gui_mouse_event twice;
    twice.sender = list->get_canvas();
    gui_object::raise_event(twice, gui_slot::on_double_click);
    EXPECT_FALSE(list->is_expanded(0));
    // Expanding b also expands its parent a, which the double click had just collapsed; otherwise
    // b would stay hidden.
    list->set_expanded(1, true, false);
    EXPECT_TRUE(list->is_expanded(0));
    list->set_visible(0, false, true);
    // Visibility works the same way upwards: showing b shows its hidden parent as well.
    list->set_visible(1, true, true);
    EXPECT_TRUE(list->is_visible(0));
}

// Owners may hold indices of items that are gone; such indices change nothing.
TEST_F(GraphicListBox, IgnoresIndicesOutsideTheItems)
{
    auto list = Make();
    Add(*list, { { "a" }, { "b" } });
    // One below the range, the first index past the end and one far beyond it. Changing calls must
    // do nothing and queries must answer false.
    for (int32_t index : { -1, 2, 1000 }) {
        SCOPED_TRACE(index);
        list->select_item(index, false);
        list->deselect_item(index, false);
        list->set_expanded(index, true, false);
        list->set_visible(index, true, false);
        list->ensure_visible(index);
        list->remove_item(index);
        EXPECT_FALSE(list->is_selected(index));
        EXPECT_FALSE(list->is_expanded(index));
        EXPECT_FALSE(list->is_visible(index));
    }
    EXPECT_EQ(list->get_count(), 2);
    EXPECT_EQ(counter.count, 0);
}
