// The control tree against changes that would make it contain itself, and its walks over chains of controls far
// deeper than any window: each is refused with an Error or runs without the stack, and widgets stop at the depth the
// toolkit holds them.
#include "API/GUI/Container.h"
#include "API/GUI/Control.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/Label.h"
#include "API/GUI/Window.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/Container.h"
#include "Toolkit/FakeBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using GUI::Container;
using GUI::Control;

namespace {

using Children = QEN::Array<QEN::StrongPtr<Control>>;

// The Error lines of a capture; creating widgets also warns about fonts this tree cannot load.
std::vector<String> Errors(const QEN::LogCapture& capture)
{
    std::vector<String> errors;
    for (const QEN::LogRecord& entry : capture.Entries()) {
        if (entry.level == QEN::LogLevel::E_Error)
            errors.push_back(entry.message);
    }
    return errors;
}

class ControlTreeFixture : public ::testing::Test {
protected:
    void SetUp() override { QENTest::RegisterRootAndGUI(); }
    void TearDown() override
    {
        GUI::Func_Tick();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    static QEN::StrongPtr<Container> Named(const char* name)
    {
        QEN::StrongPtr<Container> control = Container::Func__New();
        control->Name = name;
        return control;
    }

    // A chain of containers below the top, built top down as a script builds it; the deepest is named "leaf".
    static QEN::StrongPtr<Control> Chain(Control& top, int depth)
    {
        QEN::StrongPtr<Control> at = top.GetThis().lock();
        for (int i = 1; i <= depth; ++i) {
            QEN::StrongPtr<Container> next = Container::Func__New();
            next->Name = i == depth ? "leaf" : "link";
            next->Position = Root::Vector2(1, 2);
            at->Func__Add_Children(next);
            at = next;
        }
        return at;
    }

    Toolkit::Testing::FakeBackend backend;
};

} // namespace

// Every way a script can put a control inside itself: as its own child, under a descendant, by its parent link, and
// through a child that a replaced element left pointing at its old parent. Each is refused with an Error naming the
// two controls, and the tree a > b > c is as it was.
TEST_F(ControlTreeFixture, ChangesThatWouldMakeTheTreeContainItselfAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(std::map<String, QEN::StrongPtr<Container>>&)> change;
        const char* error;
    };
    const String ring = ": the control would contain itself.";
    const Case cases[] = {
        { "itself as its child", [](auto& c) { c["c"]->Func__Add_Children(c["c"]); },
            "Cannot add 'c' as a child of 'c'" },
        { "its parent as its child", [](auto& c) { c["c"]->Func__Add_Children(c["b"]); },
            "Cannot add 'b' as a child of 'c'" },
        { "its root as its child", [](auto& c) { c["c"]->Func__Add_Children(c["a"]); },
            "Cannot add 'a' as a child of 'c'" },
        { "its root inserted", [](auto& c) { c["c"]->Func__InsertAt_Children(0, c["a"]); },
            "Cannot add 'a' as a child of 'c'" },
        { "its root set in place of its child", [](auto& c) { c["b"]->Func__SetAt_Children(0, c["a"]); },
            "Cannot add 'a' as a child of 'b'" },
        { "its root set counted from the end", [](auto& c) { c["b"]->Func__SetBackAt_Children(0, c["a"]); },
            "Cannot add 'a' as a child of 'b'" },
        { "its root inserted before its child", [](auto& c) { c["b"]->Func__Insert_Children(c["c"], c["a"]); },
            "Cannot add 'a' as a child of 'b'" },
        { "itself in its children list",
            [](auto& c) {
                c["b"]->Set_Children({ c["c"], c["b"] });
            },
            "Cannot add 'b' as a child of 'b'" },
        { "moved under itself", [](auto& c) { c["a"]->Func_ChangeParent(c["a"], 0); },
            "Cannot add 'a' as a child of 'a'" },
        { "moved under its grandchild", [](auto& c) { c["a"]->Func_ChangeParent(c["c"], 0); },
            "Cannot add 'a' as a child of 'c'" },
        { "its parent link to itself", [](auto& c) { c["c"]->Set_Parent(c["c"]); },
            "Cannot make 'c' the parent of 'c'" },
        { "its parent link to its grandchild", [](auto& c) { c["a"]->Set_Parent(c["c"]); },
            "Cannot make 'c' the parent of 'a'" },
        { "a child left pointing at its old parent",
            [](auto& c) {
                // x holds y; y is replaced by w but still names x, and x would name y back.
                c["x"]->Func__Add_Children(c["y"]);
                c["x"]->Func__SetAt_Children(0, c["w"]);
                c["y"]->Func__Add_Children(c["x"]);
            },
            "Cannot add 'x' as a child of 'y'" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::map<String, QEN::StrongPtr<Container>> c;
        for (const char* name : { "a", "b", "c", "w", "x", "y" })
            c[name] = Named(name);
        c["a"]->Func__Add_Children(c["b"]);
        c["b"]->Func__Add_Children(c["c"]);
        QEN::LogCapture capture;
        test.change(c);
        EXPECT_EQ(Errors(capture), std::vector<String> { test.error + ring }) << capture.Text();
        EXPECT_EQ(c["a"]->Children, Children { c["b"] });
        EXPECT_EQ(c["b"]->Children, Children { c["c"] });
        EXPECT_TRUE(c["c"]->Children.empty());
        EXPECT_EQ(c["a"]->Parent.lock(), nullptr);
        EXPECT_EQ(c["b"]->Parent.lock(), c["a"]);
        EXPECT_EQ(c["c"]->Parent.lock(), c["b"]);
        // The walks up and down end.
        EXPECT_EQ(c["a"]->Func_GetAllChildren().size(), 2u);
        EXPECT_EQ(c["c"]->Get_Window().lock(), nullptr);
    }
}

// Moves that only look like rings stay allowed: a grandchild taken up to the root, a child added again (it goes to
// the end), a control put under a cousin, and a parent link to an unrelated control.
TEST_F(ControlTreeFixture, MovesWithinTheTreeThatMakeNoRingAreKept)
{
    QEN::LogCapture capture;
    QEN::StrongPtr<Container> a = Named("a"), b = Named("b"), c = Named("c"), d = Named("d"), e = Named("e");
    a->Func__Add_Children(b);
    b->Func__Add_Children(c);
    a->Func__Add_Children(d);
    a->Func__Add_Children(c);
    EXPECT_EQ(a->Children, (Children { b, d, c }));
    EXPECT_TRUE(b->Children.empty());
    a->Func__Add_Children(b);
    EXPECT_EQ(a->Children, (Children { d, c, b }));
    d->Func__Add_Children(e);
    c->Func_ChangeParent(e, 0);
    EXPECT_EQ(e->Children, Children { c });
    EXPECT_EQ(c->Parent.lock(), e);
    b->Set_Parent(e);
    EXPECT_EQ(b->Parent.lock(), e);
    EXPECT_TRUE(Errors(capture).empty()) << capture.Text();
}

// Chains of 10, 1,000 and 100,000 containers under a window, built top down: the window look-up, the descendant list,
// the search, the position summed up the chain, enabling, the refresh switch, the ring test, clones and their
// comparison, the destroy step and the release all get through the deepest chain.
TEST_F(ControlTreeFixture, WalksGetThroughChainsOfAnyDepth)
{
    for (const int depth : { 10, 1000, 100000 }) {
        SCOPED_TRACE(depth);
        QEN::LogCapture capture;
        QEN::StrongPtr<GUI::Window> window = GUI::Window::Func__New();
        QEN::StrongPtr<Control> leaf = Chain(*window, depth);
        EXPECT_EQ(leaf->Get_Window().lock(), window);
        EXPECT_EQ(window->Func_GetAllChildren().size(), size_t(depth));
        EXPECT_EQ(window->Func_Find(nullptr, "leaf", -1), leaf);
        const Root::Vector2 position = leaf->Func_GetAbsolutePosition(window, true);
        EXPECT_EQ(position.X, float(depth));
        EXPECT_EQ(position.Y, float(2 * depth));
        leaf->Func__Add_Children(window);
        EXPECT_TRUE(leaf->Children.empty());
        const QEN::StrongPtr<Control> top = window->Children.front();
        const QEN::StrongPtr<Control> first = QEN::StaticCast<Control>(top->AbstractClone());
        const QEN::StrongPtr<Control> second = QEN::StaticCast<Control>(top->AbstractClone());
        EXPECT_EQ(first->Func_GetAllChildren().size(), size_t(depth - 1));
        EXPECT_TRUE(*first == *second);
        first->Func_Find(nullptr, "leaf", -1)->Name = "changed";
        EXPECT_FALSE(*first == *second);
        top->Set_Enabled(false);
        EXPECT_FALSE(leaf->Enabled);
        window->Set_RefreshChildren(false);
        EXPECT_FALSE(leaf->RefreshChildren);
        window->Func_Destroy();
        EXPECT_EQ(window->Func_GetAllChildren().size(), size_t(depth));
        EXPECT_EQ(leaf->Parent.lock()->Parent.lock()->Children.size(), 1u);
        // The refused ring is the one Error.
        EXPECT_EQ(Errors(capture).size(), 1u) << capture.Text();
    }
}

// A chain added to a created container gets widgets down to the toolkit's depth and no deeper: one Error names the
// first control left without a widget. A created subtree that would reach below that depth is not put into the
// widget it joins.
TEST_F(ControlTreeFixture, WidgetsStopAtTheDepthTheToolkitHolds)
{
    const int32_t bound = Toolkit::gui_container::max_depth;
    QEN::StrongPtr<Container> root = Named("root");
    root->Func_Create();
    QEN::LogCapture capture;
    Chain(*root, bound + 20);
    std::vector<QEN::StrongPtr<Control>> levels { root };
    for (QEN::StrongPtr<Control> at = root; !at->Children.empty();) {
        at = at->Children.front();
        levels.push_back(at);
    }
    ASSERT_EQ(levels.size(), size_t(bound) + 21);
    ASSERT_NE(levels[size_t(bound)]->Handle, nullptr);
    EXPECT_EQ(Toolkit::gui_container::depth_of(levels[size_t(bound)]->Handle), bound);
    EXPECT_EQ(levels[size_t(bound) + 1]->Handle, nullptr);
    EXPECT_EQ(levels.back()->Handle, nullptr);
    const String limit = ": widgets nest at most " + std::to_string(bound) + " deep.";
    EXPECT_EQ(Errors(capture), std::vector<String> { "Cannot create 'link' inside 'link'" + limit });

    // Twenty created levels of their own, put below the level twenty from the bottom: refused.
    capture.Clear();
    QEN::StrongPtr<Container> other = Named("other");
    Chain(*other, 19);
    other->Func_Create();
    levels[size_t(bound) - 10]->Func__Add_Children(other);
    EXPECT_EQ(Errors(capture), std::vector<String> { "Cannot put the widget of 'other' into 'link'" + limit });
    EXPECT_EQ(other->Handle->get_parent(), nullptr);
    // Higher up it fits.
    capture.Clear();
    levels[10]->Func__Add_Children(other);
    EXPECT_TRUE(Errors(capture).empty()) << capture.Text();
    EXPECT_EQ(other->Handle->get_parent(), levels[10]->Handle);
    root->Func_Destroy();
}

// Controls a script put into two places (the inserting members leave a child where it was): forty levels that each
// hold the next one twice are walked, cloned, compared and destroyed in time as long as their lists, not 2^40 steps.
// The descendant list names each control where it is held; the clone shares its children as the source does.
TEST_F(ControlTreeFixture, SharedChildrenAreWalkedOncePerList)
{
    constexpr int kLevels = 40;
    std::vector<QEN::StrongPtr<Container>> levels;
    for (int i = 0; i <= kLevels; ++i)
        levels.push_back(Named(i == kLevels ? "last" : "level"));
    for (int i = 0; i < kLevels; ++i) {
        levels[size_t(i)]->Func__Add_Children(levels[size_t(i) + 1]);
        levels[size_t(i)]->Func__InsertAt_Children(0, levels[size_t(i) + 1]);
    }
    const Children all = levels[0]->Func_GetAllChildren();
    // Each level below the top twice in its parent's list, the children of the second only once.
    ASSERT_EQ(all.size(), size_t(2 * kLevels));
    EXPECT_EQ(all[0], levels[1]);
    EXPECT_EQ(all[1], levels[2]);
    EXPECT_EQ(levels[0]->Func_Find(nullptr, "last", -1), levels[size_t(kLevels)]);
    levels[0]->Set_Enabled(false);
    EXPECT_FALSE(levels[size_t(kLevels)]->Enabled);

    const QEN::StrongPtr<Control> first = QEN::StaticCast<Control>(levels[0]->AbstractClone());
    const QEN::StrongPtr<Control> second = QEN::StaticCast<Control>(levels[0]->AbstractClone());
    ASSERT_EQ(first->Children.size(), 2u);
    EXPECT_EQ(first->Children[0], first->Children[1]);
    EXPECT_EQ(first->Func_GetAllChildren().size(), size_t(2 * kLevels));
    EXPECT_TRUE(*first == *second);
    first->Func_Find(nullptr, "last", -1)->Index = 7;
    EXPECT_FALSE(*first == *second);
    levels[0]->Func_Destroy();
    EXPECT_EQ(levels[0]->Func_GetAllChildren().size(), size_t(2 * kLevels));
}
