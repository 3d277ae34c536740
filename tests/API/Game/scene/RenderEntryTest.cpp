// The draw-list order (render groups, depth in depth-sorted groups, collection order), the split requests of ranges
// that cannot be ordered, and the frustum test of a world box.
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/Game/scene/RenderEntry.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace {

using Game::RenderEntry;
using GameTest::GameObjectFixture;

class GameRenderEntry : public GameObjectFixture { };

constexpr int32_t kNone = 0, kGroup = 1, kNeighborGroup = 2, kNeighbor = 3;

RenderEntry Entry(
    Game::Object* object, float near, float far, int32_t index, int32_t order = 0, int32_t sorting = kGroup)
{
    RenderEntry entry;
    entry.object = object;
    if (object)
        entry.handle = object->QEN::Abstract::GetThis();
    entry.DepthNear = near;
    entry.DepthFar = far;
    entry.Index = index;
    entry.OrderIndex = order;
    entry.Sorting = sorting;
    return entry;
}

TEST_F(GameRenderEntry, PrecedesByGroupThenDepthThenCollectionOrder)
{
    auto a = MakeObject("a");
    auto b = MakeObject("b");
    struct Case {
        const char* name;
        RenderEntry first, second;
        bool precedes;
        bool split;
        const char* marked;
    };
    const Case cases[] = {
        { "lower group first whatever the depth", Entry(a.Ptr(), 0, 1, 5, 0), Entry(b.Ptr(), 9, 10, 0, 1), true, false,
            "" },
        { "higher group after", Entry(a.Ptr(), 9, 10, 0, 1), Entry(b.Ptr(), 0, 1, 5, 0), false, false, "" },
        { "farther range first", Entry(a.Ptr(), 5, 6, 1), Entry(b.Ptr(), 1, 2, 0), true, false, "" },
        { "nearer range after", Entry(a.Ptr(), 1, 2, 0), Entry(b.Ptr(), 5, 6, 1), false, false, "" },
        { "neighbour group sorts by depth", Entry(a.Ptr(), 5, 6, 1, 0, kNeighborGroup), Entry(b.Ptr(), 1, 2, 0), true,
            false, "" },
        { "no sorting keeps collection order", Entry(a.Ptr(), 5, 6, 1, 0, kNone), Entry(b.Ptr(), 1, 2, 0), false, false,
            "" },
        { "neighbour keeps collection order", Entry(a.Ptr(), 5, 6, 1, 0, kNeighbor), Entry(b.Ptr(), 1, 2, 0), false,
            false, "" },
        { "only the first sorting counts", Entry(a.Ptr(), 5, 6, 1, 0, kGroup), Entry(b.Ptr(), 1, 2, 0, 0, kNone), true,
            false, "" },
        { "wider range is marked", Entry(a.Ptr(), 0, 10, 1), Entry(b.Ptr(), 4, 5, 0), false, true, "a" },
        { "wider second range is marked", Entry(a.Ptr(), 4, 5, 0), Entry(b.Ptr(), 0, 10, 1), true, true, "b" },
        { "equal ranges mark the second", Entry(a.Ptr(), 0, 2, 0), Entry(b.Ptr(), 0, 2, 1), true, true, "b" },
        { "two points at one depth mark nothing", Entry(a.Ptr(), 3, 3, 1), Entry(b.Ptr(), 3, 3, 0), false, false, "" },
        { "a point inside a range marks the range", Entry(a.Ptr(), 3, 3, 0), Entry(b.Ptr(), 1, 5, 1), true, true, "b" },
        { "last slot after every group", Entry(a.Ptr(), 0, 0, 0, INT_MAX), Entry(b.Ptr(), 0, 0, 1, 7), false, false,
            "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->RenderSplit = false;
        b->RenderSplit = false;
        bool split = false;
        EXPECT_EQ(Game::RenderEntryPrecedes(c.first, c.second, split), c.precedes);
        EXPECT_EQ(split, c.split);
        EXPECT_EQ(a->RenderSplit, String(c.marked) == "a");
        EXPECT_EQ(b->RenderSplit, String(c.marked) == "b");
    }
}

TEST_F(GameRenderEntry, MarkedObjectsRequestNoSecondSplitAndTheFlagIsNeverCleared)
{
    auto a = MakeObject("a");
    auto b = MakeObject("b");
    a->RenderSplit = true;
    bool split = false;
    EXPECT_FALSE(Game::RenderEntryPrecedes(Entry(a.Ptr(), 0, 10, 1), Entry(b.Ptr(), 4, 5, 0), split));
    EXPECT_FALSE(split);
    split = true;
    EXPECT_TRUE(Game::RenderEntryPrecedes(Entry(a.Ptr(), 5, 6, 1), Entry(b.Ptr(), 1, 2, 0), split));
    EXPECT_TRUE(split);
}

TEST_F(GameRenderEntry, AnEntryWhoseObjectWasFreedMarksNothing)
{
    auto a = MakeObject("a");
    auto b = MakeObject("b");
    // The freed object's entry is the wider range: the one that would be marked.
    const RenderEntry gone = Entry(b.Ptr(), 0, 10, 1);
    b = nullptr;
    EXPECT_FALSE(gone.handle);
    bool split = false;
    EXPECT_FALSE(Game::RenderEntryPrecedes(gone, Entry(a.Ptr(), 4, 5, 0), split));
    EXPECT_FALSE(split);
    EXPECT_FALSE(a->RenderSplit);
}

TEST_F(GameRenderEntry, EqualIndicesFallBackToObjectIdentity)
{
    auto a = MakeObject("a");
    auto b = MakeObject("b");
    Game::Object* low = std::less<Game::Object*>()(a.Ptr(), b.Ptr()) ? a.Ptr() : b.Ptr();
    Game::Object* high = low == a.Ptr() ? b.Ptr() : a.Ptr();
    bool split = false;
    EXPECT_TRUE(Game::RenderEntryPrecedes(Entry(low, 0, 0, 3, 0, kNone), Entry(high, 0, 0, 3, 0, kNone), split));
    EXPECT_FALSE(Game::RenderEntryPrecedes(Entry(high, 0, 0, 3, 0, kNone), Entry(low, 0, 0, 3, 0, kNone), split));
}

String Order(const QEN::Array<RenderEntry>& entries)
{
    String names;
    for (const RenderEntry& entry : entries)
        names += entry.object->Name;
    return names;
}

TEST_F(GameRenderEntry, SortOrdersListsStablyAndReportsSplits)
{
    QEN::Array<QEN::StrongPtr<Game::Object>> keep;
    auto object = [&](const char* name) {
        keep.push_back(MakeObject(name));
        return keep.back().Ptr();
    };
    Game::Object* a = object("a");
    Game::Object* b = object("b");
    Game::Object* c = object("c");
    Game::Object* d = object("d");
    Game::Object* e = object("e");
    struct Case {
        const char* name;
        QEN::Array<RenderEntry> entries;
        const char* order;
        bool split;
    };
    const Case cases[] = {
        { "empty", {}, "", false },
        { "one entry", { Entry(a, 0, 10, 0) }, "a", false },
        { "groups first, then collection order in unsorted groups",
            { Entry(a, 0, 0, 0, 2, kNone), Entry(b, 0, 0, 1, 0, kNone), Entry(c, 0, 0, 2, 1, kNone),
                Entry(d, 0, 0, 3, 0, kNone), Entry(e, 0, 0, 4, INT_MAX, kNone) },
            "bdcae", false },
        { "farther first in a depth-sorted group",
            { Entry(a, 1, 2, 0), Entry(b, 5, 6, 1), Entry(c, 3, 4, 2), Entry(d, 7, 8, 3) }, "dbca", false },
        { "equal points keep their order", { Entry(a, 3, 3, 0), Entry(b, 3, 3, 1), Entry(c, 3, 3, 2) }, "abc", false },
        { "nested ranges request a split", { Entry(a, 0, 10, 0), Entry(b, 4, 5, 1) }, "ab", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& held : keep)
            held->RenderSplit = false;
        QEN::Array<RenderEntry> entries = c.entries;
        bool split = false;
        Game::SortRenderEntries(entries, split);
        EXPECT_EQ(Order(entries), c.order);
        EXPECT_EQ(split, c.split);
    }
    EXPECT_TRUE(a->RenderSplit);
}

TEST_F(GameRenderEntry, SortMatchesAStableOracleOnRandomLists)
{
    // Point entries, one sorting per group: the comparison is then a strict order, and a standard stable sort on
    // (group, farther first where the group sorts by depth, collection order) is an independent oracle.
    const int32_t sortingOfGroup[3] = { kGroup, kNone, kNeighborGroup };
    QEN::Array<QEN::StrongPtr<Game::Object>> keep;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int round = 0; round < 20; ++round) {
        QEN::Array<RenderEntry> entries;
        for (int32_t i = 0; i < 40; ++i) {
            keep.push_back(MakeObject(std::to_string(i)));
            const float depth = float(next(10));
            const int32_t group = int32_t(next(3));
            entries.push_back(Entry(keep.back().Ptr(), depth, depth, i, group, sortingOfGroup[group]));
        }
        QEN::Array<RenderEntry> expected = entries;
        std::stable_sort(expected.begin(), expected.end(), [](const RenderEntry& x, const RenderEntry& y) {
            if (x.OrderIndex != y.OrderIndex)
                return x.OrderIndex < y.OrderIndex;
            if (x.Sorting != kNone && x.DepthNear != y.DepthNear)
                return x.DepthNear > y.DepthNear;
            return false;
        });
        bool split = false;
        Game::SortRenderEntries(entries, split);
        EXPECT_FALSE(split);
        EXPECT_TRUE(entries == expected) << "round " << round;
    }
}

Game::FrustumPlanes UnitCubePlanes()
{
    // The volume -1..1 on each axis, normals out.
    Game::FrustumPlanes planes;
    const Root::Vector3 normals[6]
        = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
    for (int i = 0; i < 6; ++i)
        planes[size_t(i)] = { normals[i], -1.0f };
    return planes;
}

TEST(GameCull, BoxesInsideStraddlingAndOutside)
{
    const Game::FrustumPlanes planes = UnitCubePlanes();
    struct Case {
        const char* name;
        Root::Box box;
        Game::CullResult expected;
    };
    const Case cases[] = {
        { "inside", Root::Box(-0.5f, -0.5f, -0.5f, 1, 1, 1), Game::CullResult::Inside },
        { "straddles +x", Root::Box(0.5f, -0.5f, -0.5f, 1, 1, 1), Game::CullResult::Intersecting },
        { "straddles -z", Root::Box(-0.5f, -0.5f, -1.5f, 1, 1, 1), Game::CullResult::Intersecting },
        { "encloses the volume", Root::Box(-5, -5, -5, 10, 10, 10), Game::CullResult::Intersecting },
        { "outside +y", Root::Box(-0.5f, 2, -0.5f, 1, 1, 1), Game::CullResult::Outside },
        { "outside -x", Root::Box(-4, -0.5f, -0.5f, 1, 1, 1), Game::CullResult::Outside },
        { "touching a plane from outside", Root::Box(1, -0.5f, -0.5f, 1, 1, 1), Game::CullResult::Outside },
        { "a point inside", Root::Box(0.2f, 0.2f, 0.2f, 0, 0, 0), Game::CullResult::Inside },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Game::CullTest(planes, c.box), c.expected);
    }
}

// The answer an object keeps follows every change of its world box and of the planes.
TEST_F(GameRenderEntry, AnObjectsCullAnswerFollowsItsBoxItsParentAndThePlanes)
{
    auto parent = MakeObject("parent");
    auto child = MakeObject("child");
    parent->PropagatePosition = true;
    parent->Func__Add_Children(child);
    child->Set_BoundingBox(Root::Box(-0.25f, -0.25f, -0.25f, 0.5f, 0.5f, 0.5f));
    Game::FrustumPlanes cube = UnitCubePlanes();
    Game::FrustumPlanes wide = cube;
    for (Game::FrustumPlane& plane : wide)
        plane.distance = -10.0f;
    struct Step {
        const char* name;
        std::function<void()> change;
        const Game::FrustumPlanes* planes;
        Game::CullResult expected;
    };
    const Step steps[] = {
        { "first", [] {}, &cube, Game::CullResult::Inside },
        { "nothing changed", [] {}, &cube, Game::CullResult::Inside },
        { "the object moved", [&] { child->Set_Position(Root::Vector3(0.9f, 0, 0)); }, &cube,
            Game::CullResult::Intersecting },
        { "the parent moved", [&] { parent->Set_Position(Root::Vector3(5, 0, 0)); }, &cube, Game::CullResult::Outside },
        { "the planes moved", [] {}, &wide, Game::CullResult::Inside },
        { "the box grew", [&] { child->Set_BoundingBox(Root::Box(-15, -1, -1, 30, 2, 2)); }, &wide,
            Game::CullResult::Intersecting },
        { "back to the small planes", [] {}, &cube, Game::CullResult::Intersecting },
        { "the parent moved back", [&] { parent->Set_Position(Root::Vector3(0, 0, 40)); }, &cube,
            Game::CullResult::Outside },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(child->CullAgainst(*step.planes), step.expected);
        EXPECT_EQ(Game::CullTest(*step.planes, child->Get_BoundingBoxWorld()), step.expected);
    }
}

} // namespace
