// Menu trees against changes that would make a menu contain itself, and their walks over chains far deeper and
// trees far more shared than any real menu: each ring is refused with an Error, each walk runs without the stack,
// and a bar builds items down to the depth the toolkit's menus nest.
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/Menu.h"
#include "API/GUI/Menubar.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/FakeControls.h"
#include "Toolkit/Menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using GUI::Menu;
using GUI::Menubar;

namespace {

using Entries = QEN::Array<QEN::StrongPtr<Menu>>;

std::vector<String> MenuErrors(const QEN::LogCapture& capture)
{
    std::vector<String> errors;
    for (const QEN::LogRecord& entry : capture.Entries()) {
        if (entry.level == QEN::LogLevel::E_Error)
            errors.push_back(entry.message);
    }
    return errors;
}

class MenuTreeFixture : public ::testing::Test {
protected:
    void SetUp() override { QENTest::RegisterRootAndGUI(); }
    void TearDown() override
    {
        GUI::Func_Tick();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    static QEN::StrongPtr<Menu> Named(const char* name)
    {
        QEN::StrongPtr<Menu> menu = Menu::Func__New();
        menu->Name = name;
        menu->Text = name;
        return menu;
    }

    // A chain of entries below the top, built top down as a script builds it; the deepest is named "leaf".
    static QEN::StrongPtr<Menu> Chain(const QEN::StrongPtr<Menu>& top, int depth)
    {
        QEN::StrongPtr<Menu> at = top;
        for (int i = 1; i <= depth; ++i) {
            QEN::StrongPtr<Menu> next = Named(i == depth ? "leaf" : "link");
            at->Func__Add_Menus(next);
            at = next;
        }
        return at;
    }

    static size_t Depth(const QEN::StrongPtr<Menu>& top)
    {
        size_t depth = 0;
        for (QEN::StrongPtr<Menu> at = top; !at->Menus.empty(); at = at->Menus.front())
            ++depth;
        return depth;
    }

    Toolkit::Testing::FakeControlsBackend backend;
};

} // namespace

// Every way a script can put a menu inside itself: as its own entry, under one of its entries, by a whole array, by
// an overwrite, and by its parent links. Each is refused with an Error naming the two menus, and the tree
// a > b > c with its parent links is as it was.
TEST_F(MenuTreeFixture, ChangesThatWouldMakeTheTreeContainItselfAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(std::map<String, QEN::StrongPtr<Menu>>&)> change;
        const char* error;
    };
    const Case cases[] = {
        { "itself as its entry", [](auto& m) { m["c"]->Func__Add_Menus(m["c"]); },
            "Cannot add 'c' as an entry of 'c'" },
        { "its parent as its entry", [](auto& m) { m["c"]->Func__Add_Menus(m["b"]); },
            "Cannot add 'b' as an entry of 'c'" },
        { "its root inserted", [](auto& m) { m["c"]->Func__InsertAt_Menus(0, m["a"]); },
            "Cannot add 'a' as an entry of 'c'" },
        { "its root inserted before", [](auto& m) { m["b"]->Func__Insert_Menus(m["c"], m["a"]); },
            "Cannot add 'a' as an entry of 'b'" },
        { "its root set in place of its entry", [](auto& m) { m["b"]->Func__SetAt_Menus(0, m["a"]); },
            "Cannot add 'a' as an entry of 'b'" },
        { "its root set from the back", [](auto& m) { m["b"]->Func__SetBackAt_Menus(0, m["a"]); },
            "Cannot add 'a' as an entry of 'b'" },
        { "an array holding its root", [](auto& m) { m["c"]->Set_Menus(Entries { m["a"] }); },
            "Cannot add 'a' as an entry of 'c'" },
        { "an overwrite by its parent", [](auto& m) { m["c"]->Overwrite(m["b"]); },
            "Cannot add 'c' as an entry of 'c'" },
        { "itself as its parent", [](auto& m) { m["a"]->Set_ParentMenu(m["a"]); },
            "Cannot make 'a' the parent of 'a'" },
        { "its entry's entry as its parent", [](auto& m) { m["a"]->Set_ParentMenu(m["c"]); },
            "Cannot make 'c' the parent of 'a'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<String, QEN::StrongPtr<Menu>> menus { { "a", Named("a") }, { "b", Named("b") }, { "c", Named("c") } };
        menus["a"]->Func__Add_Menus(menus["b"]);
        menus["b"]->Func__Add_Menus(menus["c"]);
        QEN::LogCapture capture;
        c.change(menus);
        EXPECT_EQ(MenuErrors(capture), std::vector<String> { String(c.error) + ": the menu would contain itself." });
        EXPECT_EQ(menus["a"]->Menus, Entries { menus["b"] });
        EXPECT_EQ(menus["b"]->Menus, Entries { menus["c"] });
        EXPECT_TRUE(menus["c"]->Menus.empty());
        EXPECT_EQ(menus["a"]->ParentMenu.lock(), nullptr);
        EXPECT_EQ(menus["c"]->ParentMenu.lock(), menus["b"]);
    }
}

// What is no ring is taken: a menu moved under its former entry once it left it, the same entry twice, and the
// entries of an array that close none while the one that would is left out.
TEST_F(MenuTreeFixture, ChangesThatCloseNoRingAreTaken)
{
    QEN::StrongPtr<Menu> a = Named("a");
    QEN::StrongPtr<Menu> b = Named("b");
    QEN::StrongPtr<Menu> c = Named("c");
    QEN::LogCapture capture;
    a->Func__Add_Menus(b);
    a->Func__Remove_Menus(b);
    b->Func__Add_Menus(a);
    b->Func__Add_Menus(c);
    b->Func__Add_Menus(c);
    EXPECT_TRUE(MenuErrors(capture).empty()) << capture.Text();
    EXPECT_EQ(b->Menus, (Entries { a, c, c }));
    c->Set_Menus(Entries { Named("d"), b, Named("e") });
    EXPECT_EQ(MenuErrors(capture),
        std::vector<String> { "Cannot add 'b' as an entry of 'c': the menu would contain itself." });
    ASSERT_EQ(c->Menus.size(), 2u);
    EXPECT_EQ(c->Menus[0]->Name, "d");
    EXPECT_EQ(c->Menus[1]->Name, "e");
    // b still names a as its parent, and a now names b: the owner queries climb the ring and end.
    EXPECT_EQ(b->ParentMenu.lock(), a);
    EXPECT_EQ(a->ParentMenu.lock(), b);
    EXPECT_EQ(c->Get_OwnerResource(), nullptr);
    EXPECT_EQ(c->GetOwnerEngine(), nullptr);
    EXPECT_FALSE(c->IsFrozen());
}

// Chains of 10, 1,000 and 100,000 entries under a menu bar, built top down: the owner queries climb to the bar, the
// bar's search lists every menu, the ring test, clones and their comparison, and the release all get through the
// deepest chain.
TEST_F(MenuTreeFixture, WalksGetThroughChainsOfAnyDepth)
{
    for (const int depth : { 10, 1000, 100000 }) {
        SCOPED_TRACE(depth);
        QEN::LogCapture capture;
        QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
        bar->Frozen = true;
        QEN::StrongPtr<Menu> top = Named("top");
        bar->Func__Add_Menus(top);
        QEN::StrongPtr<Menu> leaf = Chain(top, depth);
        EXPECT_TRUE(leaf->IsFrozen());
        EXPECT_EQ(bar->CollectMenus().size(), size_t(depth) + 1);
        leaf->Func__Add_Menus(top);
        top->Set_ParentMenu(leaf);
        EXPECT_TRUE(leaf->Menus.empty());
        const QEN::StrongPtr<Menu> first = QEN::StaticCast<Menu>(top->AbstractClone());
        const QEN::StrongPtr<Menu> second = QEN::StaticCast<Menu>(top->AbstractClone());
        EXPECT_EQ(Depth(first), size_t(depth));
        EXPECT_EQ(first->Menus.front()->ParentMenu.lock(), first);
        EXPECT_TRUE(*first == *second);
        QEN::StrongPtr<Menu> copyLeaf = first;
        while (!copyLeaf->Menus.empty())
            copyLeaf = copyLeaf->Menus.front();
        copyLeaf->Text = "changed";
        EXPECT_FALSE(*first == *second);
        const QEN::StrongPtr<Menubar> barCopy = QEN::StaticCast<Menubar>(bar->AbstractClone());
        EXPECT_EQ(Depth(barCopy->Menus.front()), size_t(depth));
        EXPECT_EQ(MenuErrors(capture),
            (std::vector<String> { "Cannot add 'top' as an entry of 'leaf': the menu would contain itself.",
                "Cannot make 'leaf' the parent of 'top': the menu would contain itself." }));
    }
}

// A tree in which every level holds the next twice has 2^40 paths to its bottom: a clone holds one clone of each
// menu where the source holds the menu, the comparison, the search and the building meet each menu once.
TEST_F(MenuTreeFixture, SharedEntriesCostWhatTheListsHold)
{
    constexpr int levels = 40;
    QEN::StrongPtr<Menu> top = Named("top");
    QEN::StrongPtr<Menu> at = top;
    for (int i = 0; i < levels; ++i) {
        QEN::StrongPtr<Menu> next = Named(i + 1 == levels ? "leaf" : "link");
        at->Func__Add_Menus(next);
        at->Func__Add_Menus(next);
        at = next;
    }
    const QEN::StrongPtr<Menu> copy = QEN::StaticCast<Menu>(top->AbstractClone());
    ASSERT_EQ(copy->Menus.size(), 2u);
    EXPECT_EQ(copy->Menus[0], copy->Menus[1]);
    EXPECT_NE(copy->Menus[0], top->Menus[0]);
    EXPECT_EQ(Depth(copy), size_t(levels));
    EXPECT_TRUE(*copy == *top);
    QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
    bar->Func__Add_Menus(top);
    EXPECT_EQ(bar->CollectMenus().size(), size_t(levels) + 1);
    QEN::LogCapture capture;
    bar->Func_Create();
    // Each menu has one item, made where the walk meets it first.
    size_t built = 0;
    for (const QEN::StrongPtr<Menu>& menu : bar->CollectMenus())
        built += menu->GetNativeItem() != nullptr;
    EXPECT_EQ(built, size_t(levels) + 1);
    EXPECT_TRUE(MenuErrors(capture).empty()) << capture.Text();
    bar->Func_Destroy();
}

// A chain deeper than the toolkit's menus nest gets items down to that depth: one Error names the first entry left
// without one, and a rebuild says so again.
TEST_F(MenuTreeFixture, ItemsStopAtTheDepthTheToolkitMenusNest)
{
    const int32_t bound = Toolkit::gui_menu::max_depth;
    QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
    bar->Name = "bar";
    QEN::StrongPtr<Menu> top = Named("top");
    bar->Func__Add_Menus(top);
    Chain(top, bound + 20);
    QEN::LogCapture capture;
    bar->Func_Create();
    std::vector<QEN::StrongPtr<Menu>> levels;
    for (QEN::StrongPtr<Menu> at = top;; at = at->Menus.front()) {
        levels.push_back(at);
        if (at->Menus.empty())
            break;
    }
    ASSERT_EQ(levels.size(), size_t(bound) + 21);
    EXPECT_NE(levels[size_t(bound) - 1]->GetNativeItem(), nullptr);
    EXPECT_EQ(levels[size_t(bound)]->GetNativeItem(), nullptr);
    EXPECT_EQ(levels.back()->GetNativeItem(), nullptr);
    const String error
        = "Cannot build the menu 'link' inside 'link': menus nest at most " + std::to_string(bound) + " deep.";
    EXPECT_EQ(MenuErrors(capture), std::vector<String> { error });
    bar->Set_Menus(Entries(bar->Menus));
    EXPECT_EQ(MenuErrors(capture), (std::vector<String> { error, error }));
    bar->Func_Destroy();
    EXPECT_EQ(levels.front()->GetNativeItem(), nullptr);
}
