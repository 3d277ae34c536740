#include "Engine/ApiBuilder.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Base/Serial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using QEN::ApiBuilder;
using Node = QEN::StrongPtr<Root::APINode>;

const char* const kRoot = R"(<namespace Name="Root">
    <type Name="int" Flags="intrinsic"/>
    <class Name="Text"><function Name="ValidateEmail"/></class>
    <class Name="Shape"/>
    <class Name="Circle" Type="Root.Shape"/>
    <class Name="Disc" Type="Root.Circle"/>
    <class Name="Other"/>
    <class Name="Abstract"/>
    <class Name="Pair" Flags="struct"/>
</namespace>)";

// A plain record bound to "Root.Pair".
struct Pair {
    static inline QEN::WeakPtr<Root::APINode> sType;
    int32_t A = 0;
    int32_t B = 0;
    int serialized = 0;
    void Serialize(QEN::Serial*) { ++serialized; }
    bool operator==(const Pair& other) const { return A == other.A && B == other.B; }
};

const char* const kGame = R"(<namespace Name="Game">
    <class Name="Level"><property Name="Score" Type="int"/></class>
</namespace>)";

const char* const kApp = R"(<namespace Name="MyGame">
    <class Name="Main"><function Name="Start"/></class>
</namespace>)";

class ApiBuilding : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN::gAPI = std::make_unique<ApiBuilder>();
        for (const char* text : { kRoot, kGame, kApp })
            QEN::gAPI->ReadPluginText(text);
        QEN::gAPI->ResolveIntrinsics();
    }
    void TearDown() override
    {
        ApiBuilder::sAppNodeName = nullptr;
        QEN::gAPI.reset();
    }
    static Node Find(const char* path) { return QEN::gAPI->Find(path); }
    static std::string PathOf(const Node& node)
    {
        std::string path;
        for (Node at = node; at && !at->Is(Root::Enum_APINodeType::E_root); at = at->Parent.lock())
            path = path.empty() ? at->Name : at->Name + "." + path;
        return path;
    }
};

TEST_F(ApiBuilding, FindsDottedPathsAndRetriesUnderRoot)
{
    const struct {
        const char* path;
        const char* found; // null: no node
    } cases[] = {
        { "Root.Text.ValidateEmail", "Root.Text.ValidateEmail" },
        { "Text.ValidateEmail", "Root.Text.ValidateEmail" },
        { "Text", "Root.Text" },
        { "Game.Level.Score", "Game.Level.Score" },
        { "Level", nullptr },
        { "Root.Text.Missing", nullptr },
        { "root.text", nullptr },
        { "", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Node node = Find(c.path);
        if (c.found)
            EXPECT_EQ(PathOf(node), c.found);
        else
            EXPECT_FALSE(node);
    }
    EXPECT_EQ(Find("Text"), Find("Root.Text"));
}

TEST_F(ApiBuilding, AppStandsForTheRunningApplicationNode)
{
    // Without a running project the alias is "App", which names nothing here.
    EXPECT_FALSE(Find("App.Main"));

    ApiBuilder::sAppNodeName = [] { return String("MyGame"); };
    QEN::gAPI->ClearCache();
    EXPECT_EQ(PathOf(Find("App.Main.Start")), "MyGame.Main.Start");
    EXPECT_EQ(Find("MyGame.Main.Start"), Find("App.Main.Start"));
    // Tried under the application node before "Root".
    EXPECT_EQ(PathOf(Find("Main.Start")), "MyGame.Main.Start");
    EXPECT_EQ(PathOf(Find("Text")), "Root.Text");
    // The alias replaces "App"; the Root retry does not keep it.
    EXPECT_FALSE(Find("App.Text"));
}

TEST_F(ApiBuilding, ADeadCachedNodeAnswersNullUntilTheCacheIsCleared)
{
    Node game = Find("Game");
    Node level = Find("Game.Level");
    ASSERT_TRUE(level);
    level.reset();
    game->Children.clear();
    EXPECT_FALSE(Find("Game.Level"));

    // Put a new node of the same name in place: the cache still answers for the dead one.
    QEN::gAPI->ReadPluginText(R"(<namespace Name="Extra"><class Name="Level"/></namespace>)");
    Node moved = Find("Extra.Level");
    game->AddChild(moved);
    EXPECT_FALSE(Find("Game.Level"));
    QEN::gAPI->ClearCache();
    EXPECT_EQ(Find("Game.Level"), moved);
}

TEST_F(ApiBuilding, FindInRunAnswersAsFindDoesWithRepeatedNamesAndCachedParents)
{
    QEN::gAPI->ReadPluginText(R"(<namespace Name="Lib">
        <class Name="Dup"><function Name="A"/><function Name="B"/><function Name="A"/><function Name="C"/></class>
        <class Name="Kept"><function Name="A"/><function Name="B"/><function Name="A"/></class>
    </namespace>)");
    Node dup = Find("Lib.Dup");
    Node kept = Find("Lib.Kept");
    ASSERT_TRUE(dup && kept);
    QEN::gAPI->ClearCache();
    // Kept's own cache answers a name with a node it no longer holds: a look-up trusts the cache.
    Node stale = Root::APINode::Func__New();
    stale->Name = "B";
    kept->ChildNameCache.Set("B", stale);

    const struct {
        const char* path;
        Node expected;
    } cases[] = {
        { "Lib.Dup.A", dup->Children[0] },
        { "Lib.Dup.C", dup->Children[3] },
        { "Lib.Dup.Missing", nullptr },
        { "Lib.Dup.A", dup->Children[0] },
        { "Text.ValidateEmail", Find("Root.Text.ValidateEmail") },
        { "Lib.Kept.B", stale },
        { "Lib.Kept.A", kept->Children[0] },
        { "Lib.Kept.A", kept->Children[0] },
        { "Lib.Dup.B", dup->Children[1] },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QEN::gAPI->FindInRun(c.path), c.expected);
        EXPECT_EQ(Find(c.path), c.expected);
    }
    QEN::gAPI->ForgetRun();
    // As Find's walk does, the cached parent's cache now also names the first "A".
    EXPECT_EQ(kept->ChildNameCache.Get("A").lock(), kept->Children[0]);
}

// A run long enough to index its parent's children answers each name, repeated ones and missing ones included, with
// the child a walk meets first.
TEST_F(ApiBuilding, ALongRunAnswersAsFindDoes)
{
    std::string text = R"(<namespace Name="Wide"><class Name="Many">)";
    for (int i = 0; i < 40; ++i)
        text += "<function Name=\"F" + std::to_string(i % 30) + "\"/>";
    text += "</class></namespace>";
    QEN::gAPI->ReadPluginText(text);
    Node many = Find("Wide.Many");
    ASSERT_TRUE(many);
    QEN::gAPI->ClearCache();
    for (int i = 0; i < 45; ++i) {
        const std::string path = "Wide.Many.F" + std::to_string(i % 35);
        SCOPED_TRACE(path);
        const Node expected = i % 35 < 30 ? many->Children[size_t(i % 35)] : nullptr;
        EXPECT_EQ(QEN::gAPI->FindInRun(path.c_str()), expected);
    }
    QEN::gAPI->ForgetRun();
    QEN::gAPI->ClearCache();
    EXPECT_EQ(Find("Wide.Many.F3"), many->Children[3]);
}

// Paths that begin with the open run's parent text without lying under it, or that lie deeper under it, are found
// where they are: each is asked right after a path of the run, so that the run stays open.
TEST_F(ApiBuilding, FindInRunFindsPathsThatOnlyShareTheRunsText)
{
    QEN::gAPI->ReadPluginText(R"(<namespace Name="Lib">
        <class Name="Dup"><function Name="A"/><function Name="B"/><function Name="Inner.G"/>
            <class Name="Inner"><function Name="F"/></class></class>
        <class Name="DupX"><function Name="A"/></class>
        <class Name="Du"><function Name="A"/></class>
        <function Name="DupAB"/>
    </namespace>)");
    QEN::gAPI->ClearCache();
    const struct {
        const char* path;
        const char* found; // null: no node
    } cases[] = {
        { "Lib.DupX.A", "Lib.DupX.A" },
        { "Lib.Dup.Inner.F", "Lib.Dup.Inner.F" },
        { "Lib.Dup.Inner.G", nullptr },
        { "Lib.DupAB", "Lib.DupAB" },
        { "Lib.Du.A", "Lib.Du.A" },
        { "Lib.Dup.", nullptr },
        { "Lib.Dup.Inner", "Lib.Dup.Inner" },
        { "Lib.Dup.Inner.", nullptr },
        { "Lib.Dup.Missing.A", nullptr },
        { "Lib.Dup", "Lib.Dup" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(PathOf(QEN::gAPI->FindInRun("Lib.Dup.A")), "Lib.Dup.A");
        const Node node = QEN::gAPI->FindInRun(c.path);
        if (c.found)
            EXPECT_EQ(PathOf(node), c.found);
        else
            EXPECT_FALSE(node);
    }
    QEN::gAPI->ForgetRun();
}

TEST_F(ApiBuilding, ClearingTheCacheEmptiesEveryChildNameCacheAndLaterEntriesStand)
{
    Node lib = QEN::gAPI->ReadPluginText(R"(<namespace Name="Lib">
        <class Name="Outer"><class Name="Inner"><function Name="Deep"/></class><function Name="A"/></class>
    </namespace>)");
    Node outer = Find("Lib.Outer");
    Node inner = Find("Lib.Outer.Inner");
    ASSERT_TRUE(outer && inner);
    Node stale = Root::APINode::Func__New();
    // A cache of every depth, one of a copy and one of a node outside the tree, each naming a node the walk does
    // not find there: only the cache could give it.
    const std::vector<Node> holders
        = { QEN::gAPI->GetRoot(), lib, outer, inner, outer->CloneAlone(), Root::APINode::Func__New() };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (const Node& holder : holders) {
            holder->ChildNameCache.Set("Planted", stale);
            holder->ChildNameCache.Set("Other", stale);
            ASSERT_EQ(holder->ChildNameCache.Get("Planted").lock(), stale);
            // The look-ups before may have cached more names in the tree's nodes.
            ASSERT_GE(holder->ChildNameCache.Get_Size(), 2);
        }
        QEN::gAPI->ClearCache();
        for (const Node& holder : holders) {
            EXPECT_FALSE(holder->ChildNameCache.Get("Planted").lock());
            EXPECT_EQ(holder->ChildNameCache.Get_Size(), 0);
            // An entry set after the clearing is kept, alone, until the next.
            holder->ChildNameCache.Set("Other", stale);
            EXPECT_EQ(holder->ChildNameCache.Get("Other").lock(), stale);
            EXPECT_EQ(holder->ChildNameCache.Get_Size(), 1);
        }
        // Look-ups fill the caches again and answer from the tree.
        EXPECT_EQ(inner->Func_FindChild({ "Deep" }, false), inner->Children[0]);
        EXPECT_EQ(Find("Lib.Outer.A"), outer->Children[1]);
    }
}

// Every name of a path counts, empty ones included, however many there are; each of the three tries walks them all.
TEST_F(ApiBuilding, FindWalksEveryNameOfLongAndOddPaths)
{
    // Game.Deep holds a chain D0.D1...D39; Game.Odd holds a child without a name, which holds X.
    Node game = Find("Game");
    Node deep = Root::APINode::Func__New();
    deep->Name = "Deep";
    game->AddChild(deep);
    std::vector<Node> chain;
    Node holder = deep;
    for (int i = 0; i < 40; ++i) {
        Node link = Root::APINode::Func__New();
        link->Name = "D" + std::to_string(i);
        holder->AddChild(link);
        chain.push_back(link);
        holder = link;
    }
    Node odd = Root::APINode::Func__New();
    odd->Name = "Odd";
    game->AddChild(odd);
    Node unnamed = Root::APINode::Func__New();
    odd->AddChild(unnamed);
    Node x = Root::APINode::Func__New();
    x->Name = "X";
    unnamed->AddChild(x);
    // Also an X right under Game.Odd: a walk that lost a name would end there.
    Node nearX = Root::APINode::Func__New();
    nearX->Name = "X";
    odd->AddChild(nearX);
    Node text = Find("Root.Text");

    const auto chainPath = [](int links) {
        std::string path = "Game.Deep";
        for (int i = 0; i < links; ++i)
            path += ".D" + std::to_string(i);
        return path;
    };
    ApiBuilder::sAppNodeName = [] { return String("Game"); };
    const struct {
        std::string path;
        Node expected;
    } cases[] = {
        // 32 names, then more than that.
        { chainPath(30), chain[29] },
        { chainPath(31), chain[30] },
        { chainPath(38), chain[37] },
        { chainPath(40), chain[39] },
        { chainPath(40) + ".D40", nullptr },
        // Through the application node's alias and its retry, at both lengths.
        { "App" + chainPath(31).substr(4), chain[30] },
        { "App" + chainPath(40).substr(4), chain[39] },
        { chainPath(40).substr(5), chain[39] },
        { "Game.Odd..X", x },
        { "Game.Odd.X", nearX },
        { "Game.Odd.", unnamed },
        { "Odd..X", x },
        { "Game..X", nullptr },
        { ".Game", nullptr },
        { "Text", text },
        { "App.Text", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QEN::gAPI->ClearCache();
        EXPECT_EQ(QEN::gAPI->Find(c.path), c.expected);
        // The second answer comes from the cache.
        EXPECT_EQ(QEN::gAPI->Find(c.path), c.expected);
        // A run walks to the parent of the last name the same way.
        QEN::gAPI->ClearCache();
        EXPECT_EQ(QEN::gAPI->FindInRun(c.path.c_str()), c.expected);
        // Kept as it is: the cases outlive every entry made for them (the cache is emptied before they go).
        EXPECT_EQ(QEN::gAPI->FindInRun(c.path.c_str(), true), c.expected);
        QEN::gAPI->ForgetRun();
    }
    QEN::gAPI->ClearCache();
}

// A name set again answers the node set last, for names held in place and names long enough to be held apart.
TEST_F(ApiBuilding, AChildNameSetAgainAnswersTheNodeSetLast)
{
    Node holder = Root::APINode::Func__New();
    const Node first = Root::APINode::Func__New();
    const Node second = Root::APINode::Func__New();
    const std::string names[] = { "B", "AVeryLongMemberNameOfThirtyTwo!!" };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        holder->ChildNameCache.Set(name, first);
        EXPECT_EQ(holder->ChildNameCache.Get(name).lock(), first);
        holder->ChildNameCache.Set(name, second);
        EXPECT_EQ(holder->ChildNameCache.Get(name).lock(), second);
        // Only the exact name answers.
        EXPECT_FALSE(holder->ChildNameCache.Get(name.substr(0, name.size() - 1)).lock());
    }
    EXPECT_EQ(holder->ChildNameCache.Get_Size(), 2);
    holder->ChildNameCache.Set(names[0], Node());
    EXPECT_FALSE(holder->ChildNameCache.Get(names[0]).lock());
    EXPECT_EQ(holder->ChildNameCache.Get(names[1]).lock(), second);
    EXPECT_EQ(holder->ChildNameCache.Get_Size(), 2);
}

TEST_F(ApiBuilding, ALastingPathIsCachedAsACopiedOneIs)
{
    // Texts of the program, as the generated records' paths are; a look-up by a text made anew finds their entries.
    static const char* const kLasting[] = { "Game.Level.Score", "Root.Text.ValidateEmail", "Game.Level" };
    for (bool lasting : { true, false }) {
        SCOPED_TRACE(lasting);
        std::vector<Node> found;
        for (const char* path : kLasting) {
            found.push_back(QEN::gAPI->FindInRun(path, lasting));
            ASSERT_TRUE(found.back()) << path;
        }
        QEN::gAPI->ForgetRun();
        // Taken out of the tree, the nodes are still the cache's answers, until it is cleared.
        Node game = Find("Game");
        const auto children = game->Children;
        game->Children.clear();
        for (size_t i = 0; i < std::size(kLasting); ++i) {
            EXPECT_EQ(QEN::gAPI->Find(std::string(kLasting[i])), found[i]) << kLasting[i];
            EXPECT_EQ(QEN::gAPI->FindInRun(std::string(kLasting[i]).c_str()), found[i]) << kLasting[i];
        }
        QEN::gAPI->ClearCache();
        EXPECT_FALSE(Find("Game.Level"));
        EXPECT_EQ(Find("Root.Text.ValidateEmail"), found[1]);
        game->Children = children;
        QEN::gAPI->ClearCache();
    }
}

// A path the run finds nothing for, lasting or not, leaves no entry behind: once the node exists, every look-up
// finds it, the first one after the miss included.
TEST_F(ApiBuilding, AMissInARunIsNotCachedForEitherKindOfPath)
{
    static const char* const kMissing[] = { "Game.Level.Later", "Game.Level.Sooner" };
    for (bool lasting : { true, false }) {
        for (const char* path : kMissing) {
            SCOPED_TRACE(std::string(path) + (lasting ? " lasting" : " copied"));
            EXPECT_FALSE(QEN::gAPI->FindInRun(path, lasting));
            EXPECT_FALSE(QEN::gAPI->FindInRun(path, lasting));
            QEN::gAPI->ForgetRun();
            Node added = Root::APINode::Func__New();
            added->Name = std::string(path).substr(std::string(path).rfind('.') + 1);
            Find("Game.Level")->AddChild(added);
            if (path == kMissing[0])
                EXPECT_EQ(QEN::gAPI->FindInRun(path, lasting), added);
            else
                EXPECT_EQ(Find(path), added);
            EXPECT_EQ(Find(path), added);
            EXPECT_EQ(QEN::gAPI->FindInRun(path, lasting), added);
            QEN::gAPI->ForgetRun();
            Find("Game.Level")->Children.pop_back();
            QEN::gAPI->ClearCache();
        }
    }
}

TEST(ApiBuilderLaunchMode, ServerAndMasterKeepNoCache)
{
    // The cache switch is decided once per process: check it in a fresh child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
            QEN::gAPI = std::make_unique<ApiBuilder>();
            QEN::gAPI->ReadPluginText(kGame);
            Node level = QEN::gAPI->Find("Game.Level");
            Node game = QEN::gAPI->Find("Game");
            Node replacement = QEN::gAPI->ReadPluginText(R"(<namespace Name="X"><class Name="Level"/></namespace>)");
            game->Children.clear();
            level.reset();
            game->AddChild(replacement->Children[0]);
            std::exit(QEN::gAPI->Find("Game.Level") == replacement->Children[0] ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ApiBuilding, NextNodeWalksInPreOrderAndStaysInsideStop)
{
    std::vector<std::string> walk;
    for (Node node = ApiBuilder::NextNode(QEN::gAPI->GetRoot()); node; node = ApiBuilder::NextNode(node))
        walk.push_back(PathOf(node));
    const std::vector<std::string> expected = { "Root", "Root.int", "Root.Text", "Root.Text.ValidateEmail",
        "Root.Shape", "Root.Circle", "Root.Disc", "Root.Other", "Root.Abstract", "Root.Pair", "Game", "Game.Level",
        "Game.Level.Score", "MyGame", "MyGame.Main", "MyGame.Main.Start" };
    EXPECT_EQ(walk, expected);

    Node text = Find("Root.Text");
    Node inside = ApiBuilder::NextNode(text, text);
    EXPECT_EQ(PathOf(inside), "Root.Text.ValidateEmail");
    EXPECT_FALSE(ApiBuilder::NextNode(inside, text));
    EXPECT_FALSE(ApiBuilder::NextNode(Find("MyGame.Main.Start")));
}

// The pre-order a plain recursion gives: the oracle of the walks below.
void PreOrder(const Node& node, std::vector<const Root::APINode*>& out)
{
    out.push_back(node.Ptr());
    for (const Node& child : node->Children)
        PreOrder(child, out);
}

std::vector<const Root::APINode*> WalkFrom(const Node& start, const Node& stop = nullptr)
{
    std::vector<const Root::APINode*> walk;
    for (Node node = start; node; node = ApiBuilder::NextNode(node, stop))
        walk.push_back(node.Ptr());
    return walk;
}

Node NewChild(const Node& parent, const std::string& name)
{
    Node child = Root::APINode::Func__New();
    child->NodeType = int32_t(Root::Enum_APINodeType::E_namespace);
    child->Name = name;
    parent->AddChild(child);
    return child;
}

// A namespace of groups G0, G1, ... below the root, group i holding i % modulo leaves L0, L1, ...
Node NewGroups(const std::string& name, int groups, int modulo)
{
    Node top = QEN::gAPI->ReadPluginText("<namespace Name=\"" + name + "\"/>");
    for (int i = 0; i < groups; ++i) {
        Node group = NewChild(top, "G" + std::to_string(i));
        for (int j = 0; j < i % modulo; ++j)
            NewChild(group, "L" + std::to_string(j));
    }
    return top;
}

TEST_F(ApiBuilding, NextNodeKeepsItsOrderWhereRememberedPlacesGoStale)
{
    // Wide namespaces, a chain deeper than the places a walk keeps, and a deep node with siblings after it.
    Node wide = NewGroups("Wide", 40, 4);
    Node deep = NewChild(wide, "Deep");
    for (int depth = 0; depth < 100; ++depth) {
        NewChild(deep, "Side" + std::to_string(depth));
        deep = NewChild(deep, "D" + std::to_string(depth));
        NewChild(deep->Parent.lock(), "After" + std::to_string(depth));
    }
    NewChild(wide, "Last");

    std::vector<const Root::APINode*> expected;
    PreOrder(QEN::gAPI->GetRoot(), expected);
    EXPECT_EQ(WalkFrom(QEN::gAPI->GetRoot()), expected);

    // Two walks taking turns: each step is asked for a node other than the one the last step gave.
    {
        std::vector<const Root::APINode*> first;
        std::vector<const Root::APINode*> second;
        Node a = QEN::gAPI->GetRoot();
        Node b = wide;
        std::vector<const Root::APINode*> expectedB;
        PreOrder(wide, expectedB);
        while (a || b) {
            if (a) {
                first.push_back(a.Ptr());
                a = ApiBuilder::NextNode(a);
            }
            if (b) {
                second.push_back(b.Ptr());
                b = ApiBuilder::NextNode(b, wide);
            }
        }
        EXPECT_EQ(first, expected);
        EXPECT_EQ(second, expectedB);
    }

    // A walk started inside the tree goes on past its start's ancestors.
    {
        Node start = Find("Wide.G13");
        ASSERT_TRUE(start);
        const auto at = std::find(expected.begin(), expected.end(), start.Ptr());
        ASSERT_NE(at, expected.end());
        EXPECT_EQ(WalkFrom(start), std::vector<const Root::APINode*>(at, expected.end()));
    }

    // The tree changes between two steps: siblings put in before the node and before its parent, so that the
    // places the walk kept no longer hold them.
    {
        std::vector<const Root::APINode*> walk;
        const Root::APINode* changed = nullptr;
        for (Node node = QEN::gAPI->GetRoot(); node; node = ApiBuilder::NextNode(node)) {
            walk.push_back(node.Ptr());
            if (!changed && node->Name == "L2" && node->Parent.lock()->Name == "G7") {
                changed = node.Ptr();
                for (const Node& parent : { node->Parent.lock(), wide }) {
                    Node inserted = Root::APINode::Func__New();
                    inserted->NodeType = int32_t(Root::Enum_APINodeType::E_namespace);
                    inserted->Name = "Before";
                    parent->InsertChild(0, inserted);
                }
            }
        }
        ASSERT_TRUE(changed);
        // From the changed node on, the walk goes as it would in the new tree.
        std::vector<const Root::APINode*> after;
        PreOrder(QEN::gAPI->GetRoot(), after);
        const auto inWalk = std::find(walk.begin(), walk.end(), changed);
        const auto inAfter = std::find(after.begin(), after.end(), changed);
        ASSERT_NE(inAfter, after.end());
        EXPECT_EQ(std::vector<const Root::APINode*>(inWalk, walk.end()),
            std::vector<const Root::APINode*>(inAfter, after.end()));
    }
}

// The walk without handles visits what the walk of handles would, in its order, also when a visit changes the
// tree: the visited node is held while its visit runs, whatever the visit does to it.
TEST_F(ApiBuilding, VisitingWalkMatchesTheHandleWalkAndSurvivesVisitsThatChangeTheTree)
{
    Node wide = NewGroups("Visits", 12, 3);
    struct Case {
        const char* name;
        // What the visit of an accepted node does to the tree; the node is the visited one.
        void (*change)(const Node& node);
    };
    const Case cases[] = {
        { "nothing", [](const Node&) {} },
        { "a sibling put in before the node",
            [](const Node& node) {
                Node before = Root::APINode::Func__New();
                before->Name = "Before";
                node->Parent.lock()->InsertChild(0, before);
            } },
        { "the node's children dropped", [](const Node& node) { node->Children.clear(); } },
        { "the node taken out of its parent",
            [](const Node& node) {
                Node parent = node->Parent.lock();
                parent->Children.erase(std::find(parent->Children.begin(), parent->Children.end(), node));
            } },
    };
    const auto accepts = [](const Root::APINode& node) { return node.Name == "G4" || node.Name == "L1"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two copies of the tree: one walked with handles (the oracle), one visited.
        std::vector<std::string> expected;
        std::vector<std::string> visited;
        for (int round = 0; round < 2; ++round) {
            Node tree = QEN::StaticCast<Root::APINode>(wide->AbstractClone());
            std::vector<std::string>& names = round == 0 ? expected : visited;
            if (round == 0) {
                for (Node node = tree; node; node = ApiBuilder::NextNode(node)) {
                    names.push_back(node->Name);
                    if (accepts(*node))
                        c.change(node);
                }
            } else {
                ApiBuilder::VisitNodes(
                    tree,
                    [&](const Root::APINode& node) {
                        names.push_back(node.Name);
                        return accepts(node);
                    },
                    [&](const Node& node) {
                        EXPECT_GE(node.UseCount(), 2);
                        c.change(node);
                    });
            }
        }
        EXPECT_EQ(visited, expected);
    }
}

TEST_F(ApiBuilding, TheCacheAnswersAgainAfterEveryClearingAndOverManyPaths)
{
    Node wide = QEN::gAPI->ReadPluginText(R"(<namespace Name="Many"/>)");
    std::vector<Node> nodes;
    for (int i = 0; i < 6000; ++i)
        nodes.push_back(NewChild(wide, "A_rather_long_member_name_" + std::to_string(i)));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Paths of texts that die right after the look-up: the cache keeps its own copies.
        for (int i = 0; i < 6000; i += 7) {
            const std::string path = "Many.A_rather_long_member_name_" + std::to_string(i);
            ASSERT_EQ(i % 2 ? QEN::gAPI->Find(path) : QEN::gAPI->FindInRun(path.c_str()), nodes[size_t(i)]);
        }
        QEN::gAPI->ForgetRun();
        // Now the cache answers, even for a node taken out of the tree.
        Node taken = nodes[14];
        wide->Children.RemoveAt(14);
        for (int i = 0; i < 6000; i += 7)
            ASSERT_EQ(QEN::gAPI->Find("Many.A_rather_long_member_name_" + std::to_string(i)), nodes[size_t(i)]);
        QEN::gAPI->ClearCache();
        EXPECT_FALSE(QEN::gAPI->Find("Many.A_rather_long_member_name_14"));
        wide->InsertChild(14, taken);
        QEN::gAPI->ClearCache();
    }
}

// Thousands of lasting paths, found and missed in turn, past the cache's first size: afterwards every found path
// answers its first node although an earlier child of the same name now exists, and every missed one finds the
// node added after the miss. The misses' entries go while the found ones around them stay.
TEST_F(ApiBuilding, FoundPathsStayCachedAndMissedOnesLeaveNoEntryOverManyPaths)
{
    constexpr int kPaths = 9000;
    static std::vector<std::string> s_texts;
    s_texts.clear();
    s_texts.reserve(size_t(kPaths) * 2);
    Node wide = QEN::gAPI->ReadPluginText(R"(<namespace Name="Wide"/>)");
    std::vector<Node> nodes;
    for (int i = 0; i < kPaths; ++i) {
        nodes.push_back(NewChild(wide, "M" + std::to_string(i)));
        s_texts.push_back("Wide.M" + std::to_string(i));
        s_texts.push_back("Wide.X" + std::to_string(i));
    }
    QEN::gAPI->ClearCache();
    std::mt19937 random(11);
    std::vector<int> order(kPaths);
    for (int i = 0; i < kPaths; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (int i : order) {
        ASSERT_EQ(QEN::gAPI->FindInRun(s_texts[size_t(i) * 2].c_str(), true), nodes[size_t(i)]) << i;
        ASSERT_FALSE(QEN::gAPI->FindInRun(s_texts[size_t(i) * 2 + 1].c_str(), true)) << i;
    }
    QEN::gAPI->ForgetRun();
    // Earlier children of the same names: only a look-up that walks the tree meets them.
    std::vector<Node> earlier;
    for (int i = 0; i < kPaths; ++i) {
        earlier.push_back(Root::APINode::Func__New());
        earlier.back()->Name = "M" + std::to_string(i);
    }
    std::vector<Node> added;
    for (int i = 0; i < kPaths; ++i) {
        added.push_back(Root::APINode::Func__New());
        added.back()->Name = "X" + std::to_string(i);
    }
    wide->Children.insert(wide->Children.begin(), earlier.begin(), earlier.end());
    for (const Node& node : added)
        wide->AddChild(node);
    for (int i = 0; i < kPaths; ++i) {
        ASSERT_EQ(Find(s_texts[size_t(i) * 2].c_str()), nodes[size_t(i)]) << i;
        ASSERT_EQ(Find(s_texts[size_t(i) * 2 + 1].c_str()), added[size_t(i)]) << i;
    }
    QEN::gAPI->ClearCache();
    EXPECT_EQ(Find("Wide.M5"), earlier[5]);
}

TEST_F(ApiBuilding, DerivedTypesAreTheClassesThatAreAType)
{
    auto paths = [&](const char* type) {
        std::vector<std::string> result;
        for (const Node& node : QEN::gAPI->GetDerivedTypes(Find(type)))
            result.push_back(PathOf(node));
        return result;
    };
    EXPECT_EQ(paths("Root.Shape"), (std::vector<std::string> { "Root.Circle", "Root.Disc" }));
    EXPECT_EQ(paths("Root.Circle"), (std::vector<std::string> { "Root.Disc" }));
    EXPECT_TRUE(paths("Root.Other").empty());
}

TEST_F(ApiBuilding, SortChildrenOrdersByKindAndKeepsEqualKindsInOrder)
{
    Node module = QEN::gAPI->ReadPluginText(R"(<namespace Name="Mixed">
        <function Name="F1"/><class Name="C1"/><enum Name="E1"/><type Name="T1"/><flags Name="G1"/>
        <property Name="P1" Type="int"/><class Name="C2"/><function Name="F2"/><event Name="V1"/>
    </namespace>)");
    ApiBuilder::SortChildren(module);
    std::vector<std::string> names;
    for (const Node& child : module->Children)
        names.push_back(child->Name);
    EXPECT_EQ(names, (std::vector<std::string> { "E1", "T1", "G1", "C1", "C2", "P1", "F1", "F2", "V1" }));
}

TEST_F(ApiBuilding, RegisterTypeBindsTheClassAndTheNodeSlots)
{
    QEN::gAPI->RegisterType<Pair>("Pair");
    Node node = Find("Root.Pair");
    ASSERT_EQ(Pair::sType.lock(), node);
    ASSERT_TRUE(node->Get_CopyFunction() && node->Get_EqualFunction() && node->Get_SerializeFunction());

    Pair source;
    source.A = 3;
    source.B = 4;
    std::unique_ptr<Pair> copy(static_cast<Pair*>(node->Get_CopyFunction()(&source)));
    EXPECT_TRUE(*copy == source);
    std::unique_ptr<Pair> fresh(static_cast<Pair*>(node->Get_CopyFunction()(nullptr)));
    EXPECT_EQ(fresh->A, 0);
    EXPECT_TRUE(node->Get_EqualFunction()(&source, copy.get()));
    EXPECT_FALSE(node->Get_EqualFunction()(&source, fresh.get()));
    node->Get_SerializeFunction()(copy.get(), nullptr);
    EXPECT_EQ(copy->serialized, 1);
}

TEST_F(ApiBuilding, AbstractIsBoundWithItsCreatorOnceTheDescriptionIsRead)
{
    Node node = Find("Root.Abstract");
    EXPECT_EQ(Root::NodeOf(QEN::Abstract::sType), node);
    ASSERT_TRUE(node->Get_NewFunction());
    QEN::StrongPtr<QEN::Abstract> object = node->Get_NewFunction()();
    ASSERT_TRUE(object);
    EXPECT_TRUE(node->Get_EqualFunction()(object.Ptr(), node->Get_NewFunction()().Ptr()));
    EXPECT_EQ(node->Get_CopyFunction(), nullptr);
}

TEST_F(ApiBuilding, AMissingTypeIsReportedExceptEditorTypesOfAClient)
{
    const auto mode = Root::SystemInfo::LaunchMode;
    const struct {
        Root::Enum_SystemLaunchMode mode;
        const char* name;
        bool reported;
    } cases[] = {
        { Root::Enum_SystemLaunchMode::E_Client, "Editor.Gizmo", false },
        { Root::Enum_SystemLaunchMode::E_Server, "Editor.Gizmo", true },
        { Root::Enum_SystemLaunchMode::E_Client, "editor.Gizmo", true },
        { Root::Enum_SystemLaunchMode::E_Client, "Root.Missing", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Root::SystemInfo::LaunchMode = c.mode;
        Pair::sType.reset();
        QEN::LogCapture log;
        QEN::gAPI->RegisterType<Pair>(c.name);
        EXPECT_EQ(log.Contains(Root::Enum_LogLevel::E_Error, "Could not register type."), c.reported) << log.Text();
        EXPECT_EQ(log.Count(), c.reported ? 1u : 0u);
        EXPECT_FALSE(Pair::sType.lock());
    }
    Root::SystemInfo::LaunchMode = mode;
}

} // namespace
