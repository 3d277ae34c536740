// Item widgets: comparison functions, sorted insertion, resorting and the combo box's text.
#include "FakeControls.h"
#include "Toolkit/ComboBox.h"
#include "Toolkit/ListBox.h"

#include <gtest/gtest.h>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Fills, sorts and edits item widgets, then compares the whole list read back through get_count
// and get_item_text, so one assertion covers both order and length. The tests of list and combo
// boxes declare a FakeControlsBackend before the widget, so it exists when the widget is built and
// outlives it. The comparison functions are called directly and need no widget.
std::vector<std::string> Items(const gui_item_widget& list)
{
    std::vector<std::string> items;
    for (int32_t i = 0; i < list.get_count(); ++i)
        items.push_back(list.get_item_text(i));
    return items;
}

TEST(gui_item_widget, ComparisonFunctionsOrderAsTheirNamesSay)
{
    struct Case {
        gui_comparator compare;
        const char* a;
        const char* b;
        int32_t expected;
    };
    // The natural rows rest on digit runs being compared as numbers: "file2" goes before "file10"
    // because 2 < 10, although '2' is above '1' as a character. Equal numbers still get a fixed
    // order, "a01" before "a1", and the "x 1" pair is tested both ways round to show that swapping
    // the arguments flips the sign.
    const Case cases[] = {
        { compare_ascending, "a", "b", -1 },
        { compare_ascending, "ab", "a", 1 },
        { compare_ascending, "B", "a", -1 },
        { compare_descending, "a", "b", 1 },
        { compare_nocase_ascending, "B", "a", 1 },
        { compare_nocase_ascending, "abc", "ABC", 0 },
        { compare_nocase_descending, "B", "a", -1 },
        { compare_natural_ascending, "file2", "file10", -1 },
        { compare_natural_ascending, "file10", "file9", 1 },
        { compare_natural_ascending, "x 1", "x1", -1 },
        { compare_natural_ascending, "x1", "x 1", 1 },
        { compare_natural_ascending, "a01", "a1", -1 },
        { compare_natural_ascending, "a010", "a01", 1 },
        { compare_natural_ascending, "a12b", "a12c", -1 },
        { compare_natural_ascending, "File2", "file10", -1 },
        { compare_natural_descending, "file2", "file10", 1 },
        { compare_natural_nocase_ascending, "FILE2", "file10", -1 },
        { compare_natural_nocase_ascending, "abc", "ABC", 0 },
        { compare_natural_nocase_descending, "file2", "FILE10", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        int32_t result = c.compare(c.a, c.b);
        // Reduces the result to its sign, so a comparison function may answer with a value of any
        // size.
        EXPECT_EQ(result < 0 ? -1 : (result > 0 ? 1 : 0), c.expected);
    }
}

TEST(gui_listbox, SortedInsertIgnoresTheIndexGiven)
{
    FakeControlsBackend backend;
    gui_listbox list(0);
    list.append_item("a");
    list.append_item("c");
    list.set_comparator(compare_ascending);
    // With a comparator set, index 0 is overruled: "b" lands at 1, between "a" and "c".
    list.insert_item("b", 0);
    EXPECT_EQ(Items(list), (std::vector<std::string> { "a", "b", "c" }));
    list.insert_item("d", 0);
    EXPECT_EQ(Items(list), (std::vector<std::string> { "a", "b", "c", "d" }));
    EXPECT_EQ(list.find_insert_position("b"), 1);
    // -1 stands for the end of the list, since "z" sorts behind the last item, "d".
    EXPECT_EQ(list.find_insert_position("z"), -1);
}

TEST(gui_listbox, SetComparatorResortsAndNullKeepsTheOrder)
{
    FakeControlsBackend backend;
    gui_listbox list(0);
    list.set_items({ "a", "b", "c" });
    list.set_comparator(compare_descending);
    EXPECT_EQ(Items(list), (std::vector<std::string> { "c", "b", "a" }));
    // Clearing the comparator does not restore the old order, but the index counts again, so "x"
    // really goes to 1.
    list.set_comparator(nullptr);
    list.insert_item("x", 1);
    EXPECT_EQ(Items(list), (std::vector<std::string> { "c", "x", "b", "a" }));
}

TEST(gui_listbox, SortedSetItemTextMovesTheItem)
{
    FakeControlsBackend backend;
    gui_listbox list(0);
    list.set_comparator(compare_ascending);
    list.set_items_sorted(std::vector<std::string> { "d", "b", "a" });
    EXPECT_EQ(Items(list), (std::vector<std::string> { "a", "b", "d" }));
    // "a" at index 0 becomes "e" and moves behind "d" to keep the list sorted.
    list.set_item_text("e", 0);
    EXPECT_EQ(Items(list), (std::vector<std::string> { "b", "d", "e" }));
    // Index 5 is past the three items, so nothing is added.
    list.set_item_text("z", 5);
    EXPECT_EQ(list.get_count(), 3);
    EXPECT_TRUE(list.get_state_bits() & gui_state_items_changed);
}

TEST(gui_listbox, SetItemsSortedLeavesAConstListAlone)
{
    FakeControlsBackend backend;
    gui_listbox list(0);
    list.set_comparator(compare_natural_ascending);
    const std::vector<std::string> given { "file10", "file2" };
    // The list has to sort its own copy, as the caller's vector is const.
    list.set_items_sorted(given);
    EXPECT_EQ(given[0], "file10");
    EXPECT_EQ(Items(list), (std::vector<std::string> { "file2", "file10" }));
}

TEST(gui_combobox, SetTextSelectsAMatchingItemElseFillsTheEditField)
{
    FakeControlsBackend backend;
    gui_combobox combo(0);
    combo.set_items({ "red", "green" });
    combo.set_text("green");
    EXPECT_EQ(combo.get_selection(), 1);
    // No item matches, so the text changes while the selection stays at 1: the two can disagree.
    combo.set_text("blue");
    EXPECT_EQ(combo.get_selection(), 1);
    EXPECT_EQ(combo.get_text(), "blue");
    combo.select_all();
    EXPECT_EQ(combo.get_selection(), 1);
}

TEST(gui_item_widget, TypeNamesAndKinds)
{
    FakeControlsBackend backend;
    gui_listbox list(0);
    gui_combobox combo(0);
    EXPECT_STREQ(list.get_type_name(), "gui_listbox");
    // Kinds are compared with plain numbers, so renumbering them fails here.
    EXPECT_EQ(list.get_kind(), 8);
    EXPECT_STREQ(combo.get_type_name(), "gui_combobox");
    EXPECT_EQ(combo.get_kind(), 10);
}

} // namespace
