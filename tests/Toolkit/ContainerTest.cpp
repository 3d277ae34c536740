// Containers: one child, growing to the child, layout down, fit up, minimum sizes and tree checks.
#include "Toolkit/Container.h"

#include "Toolkit/Frame.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/TestWidgets.h"

#include "ReportCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Shared by the cases below. The recorder writes into events, so events is declared before it, and
// its lines start with the "c" given here. Widgets are locals of each test and so are destroyed
// before the backend they were made with.
class Container : public testing::Test {
protected:
    FakeBackend backend;
    std::vector<std::string> events;
    RecordingHandler recorder { events, "c" };
};

} // namespace

TEST_F(Container, PlainContainerKeepsItsFirstChildOnly)
{
    TestContainer box(backend, "box");
    TestWidget first(backend, "first"), second(backend, "second");
    box.add_child(&first, 0x30, 0, false);
    // The second child is turned away rather than replacing the first, and it is left without a
    // parent.
    box.add_child(&second, 0x30, 0, false);
    EXPECT_EQ(box.get_children(), std::vector<gui_widget*> { &first });
    EXPECT_EQ(first.get_parent(), &box);
    EXPECT_FALSE(second.has_parent());
    // The native windows are linked as well as the widgets.
    EXPECT_EQ(first.window()->parent, box.window());
    // The box does not own its children: they are locals here, declared after it and so destroyed
    // before it. Taking the child out first means the box never lists a widget that is gone. The
    // other tests detach theirs for the same reason.
    box.remove_child(&first);
}

TEST_F(Container, AddingSetsAlignmentWeightAndParent)
{
    TestContainer box(backend, "box");
    TestWidget child(backend, "child");
    box.add_child(&child, 0xC0, 7, false);
    EXPECT_EQ(child.get_alignment(), 0xC0);
    EXPECT_EQ(child.get_weight(), 7);
    EXPECT_EQ(child.get_parent_container(), &box);
    box.remove_child(&child);
}

TEST_F(Container, ContainerWithoutWindowIgnoresChildren)
{
    // A bare gui_container has no native window until something sets m_native. With nowhere to put
    // the child's window, add_child leaves both sides untouched, so there is nothing to detach at
    // the end.
    gui_container windowless;
    TestWidget child(backend, "child");
    windowless.add_child(&child, 0x30, 0, true);
    EXPECT_TRUE(windowless.get_children().empty());
    EXPECT_FALSE(child.has_parent());
}

TEST_F(Container, LayoutGivesTheChildTheWholeInnerSizeAtItsPosition)
{
    TestContainer box(backend, "box");
    TestWidget child(backend, "child");
    box.add_child(&child, 0x30, 0, false);
    // A position away from the origin shows that layout changes the child's size and leaves its
    // place alone.
    child.set_native_position(7, 8);
    box.resize(200, 100, true);
    EXPECT_EQ(child.get_current_size(), gui_size(200, 100));
    EXPECT_EQ(child.window()->size, gui_size(200, 100));
    EXPECT_EQ(child.get_inner_position(), gui_point(7, 8));
    EXPECT_FALSE(box.is_layout_pending());
    box.remove_child(&child);
}

TEST_F(Container, AddingALargerChildGrowsContainerAndChild)
{
    TestContainer box(backend, "box");
    // The box starts too narrow for the child but higher than it needs, so the two directions are
    // checked apart: the width grows from 100 to 300 and the height stays 100.
    box.resize(100, 100, true);
    TestWidget child(backend, "child", gui_kind_button, { 290, 40 }); // best (300, 50) with its borders
    box.add_child(&child, 0x30, 0, false);
    EXPECT_EQ(box.get_current_size(), gui_size(300, 100));
    EXPECT_EQ(box.window()->size, gui_size(300, 100));
    EXPECT_EQ(child.get_current_size(), gui_size(300, 100));
    // The natural size follows the child's best size, not the size the box has now, so the height
    // is 50 here and not 100.
    EXPECT_EQ(box.get_natural_size(), gui_size(300, 50));
    box.remove_child(&child);
}

TEST_F(Container, RemovedChildCanJoinAnotherContainer)
{
    TestContainer a(backend, "a"), b(backend, "b");
    TestWidget child(backend, "child");
    a.add_child(&child, 0x30, 0, false);
    a.remove_child(&child);
    EXPECT_FALSE(child.has_parent());
    a.remove_child(&child); // not a child any more: ignored
    b.add_child(&child, 0x30, 0, false);
    EXPECT_EQ(child.get_parent(), &b);
    EXPECT_EQ(child.window()->parent, b.window());
    // Removal also works from the native handle alone, and it leaves the child detached for the
    // end of the test.
    b.remove_child_by_handle(child.get_native_widget());
    EXPECT_TRUE(b.get_children().empty());
}

TEST_F(Container, FitReachesTheTopWhichDoesNotLayOut)
{
    gui_sizer top(gui_sizer_column, 1);
    TestContainer box(backend, "box");
    // With the borders of box and child at 0, the child's (50, 30) passes up through both levels
    // unchanged.
    box.set_border(0);
    top.add_child(&box, 0x06, 0, false);
    TestWidget child(backend, "child", gui_kind_button, { 50, 30 });
    child.set_border(0);
    box.add_child(&child, 0x30, 0, false);
    // Connected only once the tree is built, so the list holds just what the fit causes: a single
    // size event.
    top.connect(&recorder, nullptr);
    box.fit(false);
    // The box asked for (50, 30); the column grew to hold it and placed it.
    EXPECT_EQ(box.get_children_min_size(), gui_size(50, 30));
    EXPECT_EQ(top.get_current_size(), gui_size(50, 30));
    EXPECT_EQ(events, std::vector<std::string> { "c size 50x30" });
    EXPECT_EQ(box.get_current_size(), gui_size(50, 30));
    box.remove_child(&child);
    top.remove_child(&box);
}

// set_minimum stores the minimum in every case, but whether the container grows depends on its
// current size and on the pending flag.
TEST_F(Container, SetMinimumGrowsOnlyWhenSmallerBothWaysOrPending)
{
    // Against a minimum of 40x30, 10x10 is smaller both ways and grows. 50x10 is short in height
    // only, so it stays as it is unless a layout is pending, and then each direction takes the
    // larger value: 50x30. 50x40 is large enough already, so even a pending layout brings no size
    // event.
    struct Case {
        gui_size current;
        bool pending;
        gui_size minimum;
        gui_size expected;
        std::vector<std::string> events;
    } cases[] = {
        { { 10, 10 }, false, { 40, 30 }, { 40, 30 }, { "c size 40x30" } },
        { { 50, 10 }, false, { 40, 30 }, { 50, 10 }, {} },
        { { 50, 10 }, true, { 40, 30 }, { 50, 30 }, { "c size 50x30" } },
        { { 50, 40 }, true, { 40, 30 }, { 50, 40 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current.width << "x" << c.current.height << " " << c.pending);
        TestContainer box(backend, "box");
        box.resize(c.current.width, c.current.height, true);
        // Set after the resize, so that the resize cannot change the flag the case asks for.
        box.set_layout_pending(c.pending);
        box.connect(&recorder, nullptr);
        // The list is shared by all rows, so what an earlier row recorded has to go first.
        events.clear();
        box.set_minimum(c.minimum.width, c.minimum.height);
        EXPECT_EQ(box.get_current_size(), c.expected);
        EXPECT_EQ(box.get_children_min_size(), c.minimum);
        EXPECT_EQ(events, c.events);
        // The flag ends up cleared in each row, also where the size did not change.
        EXPECT_FALSE(box.is_layout_pending());
    }
}

TEST_F(Container, FrameMarginsWidenTheMinimum)
{
    gui_frame frame("Options");
    EXPECT_EQ(frame.get_text(), "Options");
    frame.set_text("Other");
    EXPECT_EQ(frame.get_text(), "Other");
    EXPECT_EQ(frame.get_natural_size(), gui_size(20, 30));
    EXPECT_STREQ(frame.get_type_name(), "gui_frame");
    // The caller gives the size the content needs. The frame adds its margins before storing it,
    // so the stored minimum is already the outer size, and the frame grows to that.
    frame.set_minimum(100, 50);
    // a = caption height + 5 = 15, b = 5: (100 + 30, 50 + 20)
    EXPECT_EQ(frame.get_children_min_size(), gui_size(130, 70));
    EXPECT_EQ(frame.get_current_size(), gui_size(130, 70));
}

TEST_F(Container, SetSizeAndLayoutRequestsAndLaysOut)
{
    TestContainer box(backend, "box");
    TestWidget child(backend, "child");
    box.add_child(&child, 0x30, 0, false);
    // One call does both: it records the size as the requested one and lays out at once, so the
    // child has it without a separate resize.
    box.set_size_and_layout(120, 80);
    EXPECT_EQ(box.get_requested_size(), gui_size(120, 80));
    EXPECT_EQ(child.get_current_size(), gui_size(120, 80));
    box.remove_child(&child);
}

TEST_F(Container, CheckTreeReportsDuplicatesAndWrongParents)
{
    // Writes straight to m_children, so a test can build the broken trees that add_child would not
    // make. put does not touch the child's parent: where the link should be right, the test sets
    // it with set_parent.
    struct Tree : gui_container {
        Tree(FakeBackend& backend) { m_native = backend.make_window("tree"); }
        void put(gui_widget* child) { m_children.push_back(child); }
    };
    Tree root(backend), branch(backend);
    TestWidget leaf(backend, "leaf"), stranger(backend, "stranger");
    root.put(&branch);
    branch.set_parent(&root);
    branch.put(&leaf);
    leaf.set_parent(&branch);
    testing::internal::CaptureStderr();
    // Setting the parent a widget already has must print nothing, and neither must the check of a
    // sound tree.
    leaf.set_parent(&branch);
    branch.check_tree();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Now leaf is listed twice with the right parent, and stranger once with no parent. Each
    // mistake gives one line, in the order of the children.
    branch.put(&leaf);
    branch.put(&stranger);
    testing::internal::CaptureStderr();
    branch.check_tree();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Duplicate child found in gui_widget tree\n"
        "Child/parent inequal relationship in gui_widget tree\n");
    // put has no counterpart that takes a child out, so only the parent links are undone before
    // the objects are destroyed.
    leaf.set_parent(nullptr);
    branch.set_parent(nullptr);
}

TEST_F(Container, CheckTreeSurvivesALoop)
{
    struct Tree : gui_container {
        Tree(FakeBackend& backend) { m_native = backend.make_window("tree"); }
        void put(gui_widget* child) { m_children.push_back(child); }
    };
    Tree root(backend), branch(backend);
    root.put(&branch);
    branch.set_parent(&root);
    // Closes the loop: root holds branch and branch holds root, whose own parent is still null.
    branch.put(&root);
    testing::internal::CaptureStderr();
    root.check_tree();
    // Reached again through branch, root has the wrong parent and has also been seen before, so it
    // gives both lines, the parent one first. The walk must stop there, or it would go round for
    // ever.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Child/parent inequal relationship in gui_widget tree\n"
        "Duplicate child found in gui_widget tree\n");
    branch.set_parent(nullptr);
}

// Widgets nest at most gui_container::max_depth containers deep: a sizer refuses a child, or a child holding a
// subtree, that would reach deeper, and reports it; everything shallower joins.
TEST_F(Container, WidgetsNestNoDeeperThanTheBound)
{
    const int32_t bound = gui_container::max_depth;
    // The chain owns its sizers through pointers, so their addresses, which the parent links use,
    // stay the same while the vector grows.
    std::vector<std::unique_ptr<gui_sizer>> chain;
    chain.push_back(std::make_unique<gui_sizer>(gui_sizer_column, 1));
    // The sizer at index d sits at depth d. With the top at 0 the chain ends up with bound + 1
    // sizers, the last exactly at the bound.
    for (int32_t depth = 1; depth <= bound; ++depth) {
        chain.push_back(std::make_unique<gui_sizer>(gui_sizer_column, 1));
        chain[size_t(depth) - 1]->add_child(chain.back().get(), 0x30, 0, false);
        ASSERT_EQ(chain.back()->get_parent(), chain[size_t(depth) - 1].get()) << depth;
    }
    EXPECT_EQ(gui_container::depth_of(chain.back().get()), bound);
    EXPECT_EQ(gui_container::depth_of(chain.front().get()), 0);

    // One more level, as a single widget or as the top of a small subtree of its own, at the bottom or half way.
    TestWidget leaf(backend, "leaf");
    // Two levels in one child: wherever holder lands, held is one deeper.
    gui_sizer holder(gui_sizer_column, 1);
    TestWidget held(backend, "held");
    holder.add_child(&held, 0x30, 0, false);
    struct Case {
        const char* what;
        gui_sizer* parent;
        gui_widget* child;
        bool joins;
    };
    gui_sizer* last = chain.back().get();
    gui_sizer* beforeLast = chain[size_t(bound) - 1].get();
    gui_sizer* middle = chain[size_t(bound) / 2].get();
    // The leaf under the last sizer would be at bound + 1. Under the last but one, holder itself
    // would fit at the bound, but held would be at bound + 1, so the whole subtree is refused.
    // Half way down there is room for both.
    const Case cases[] = {
        { "a leaf below the deepest sizer", last, &leaf, false },
        { "a sizer holding a leaf below the deepest but one", beforeLast, &holder, false },
        { "a sizer holding a leaf half way down", middle, &holder, true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // can_hold answers without changing the tree, and add_child has to come to the same
        // decision.
        EXPECT_EQ(test.parent->can_hold(test.child), test.joins);
        const std::vector<std::string> lines
            = ToolkitTest::ReportedLines([&] { test.parent->add_child(test.child, 0x30, 0, false); });
        EXPECT_EQ(test.child->get_parent() == test.parent, test.joins);
        if (test.joins) {
            EXPECT_TRUE(lines.empty());
            // Taken out again so that the chain and holder are as they were before the case.
            test.parent->remove_child(test.child);
        } else {
            // A refusal is reported exactly once, whatever the size of the refused subtree.
            EXPECT_EQ(lines, std::vector<std::string> { "Widget tree too deep." });
        }
    }
    // The leaf fits where a level is left.
    beforeLast->add_child(&leaf, 0x30, 0, false);
    // This puts the leaf at the bound itself, which is still allowed. Unlike a plain container,
    // the sizer takes it as a second child beside the chain's last sizer.
    EXPECT_EQ(leaf.get_parent(), beforeLast);
    beforeLast->remove_child(&leaf);
    holder.remove_child(&held);
    // Undone from the bottom up, before the vector destroys the sizers, so none is destroyed while
    // linked to another. The loop ends at 1 because the top sizer has no parent.
    for (size_t i = chain.size() - 1; i > 0; --i)
        chain[i - 1]->remove_child(chain[i].get());
}
