// The draw-list order (render groups, depth in depth-sorted groups, collection order), the split requests of ranges
// that cannot be ordered, and the frustum test of a world box.
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/Game/scene/RenderEntry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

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

// What a turned, scaled and moved box's test must answer, from its eight corners in double precision: the planes'
// distances of the enclosing box's corners deepest inside each and farthest out, with how far from the origin the
// sums reach, against which rounding is told from a real crossing.
struct ExactDistances {
    double inner[6];
    double outer[6];
    double reach;
};

ExactDistances DistancesOfCorners(const Game::FrustumPlanes& planes, const Root::Box& box,
    const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& q)
{
    const double x = q.X, y = q.Y, z = q.Z, w = q.W;
    const double m[3][3] = {
        { 1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y) },
        { 2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x) },
        { 2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y) },
    };
    const double low[3] = { double(box.X) * scale.X, double(box.Y) * scale.Y, double(box.Z) * scale.Z };
    const double high[3] = { low[0] + double(box.Width) * scale.X, low[1] + double(box.Height) * scale.Y,
        low[2] + double(box.Depth) * scale.Z };
    const double move[3] = { position.X, position.Y, position.Z };
    double least[3], most[3];
    std::fill(least, least + 3, INFINITY);
    std::fill(most, most + 3, -INFINITY);
    ExactDistances exact {};
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3]
            = { (corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1], (corner & 4) ? high[2] : low[2] };
        for (int i = 0; i < 3; ++i) {
            const double turned = p[0] * m[0][i] + p[1] * m[1][i] + p[2] * m[2][i];
            least[i] = std::min(least[i], turned + move[i]);
            most[i] = std::max(most[i], turned + move[i]);
            exact.reach = std::max(exact.reach, std::fabs(turned) + std::fabs(move[i]));
        }
    }
    for (size_t k = 0; k < planes.size(); ++k) {
        const double n[3] = { planes[k].normal.X, planes[k].normal.Y, planes[k].normal.Z };
        exact.inner[k] = exact.outer[k] = planes[k].distance;
        for (int i = 0; i < 3; ++i) {
            exact.inner[k] += n[i] * (n[i] < 0 ? most[i] : least[i]);
            exact.outer[k] += n[i] * (n[i] >= 0 ? most[i] : least[i]);
        }
    }
    return exact;
}

// Six planes of random directions at random distances about a volume that holds the origin: CullTest takes any
// planes, not only a frustum's.
Game::FrustumPlanes RandomPlanes(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_real_distribution<float> distance(-400, -20);
    Game::FrustumPlanes planes;
    for (Game::FrustumPlane& plane : planes) {
        Root::Vector3 n(unit(random), unit(random), unit(random));
        // Now and then an axis-aligned plane, as a camera that looks along an axis has.
        if (random() % 3 == 0)
            n = Root::Vector3(random() % 2 ? 1.0f : -1.0f, 0, 0);
        const float length = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
        plane = { Root::Vector3(n.X / length, n.Y / length, n.Z / length), distance(random) };
    }
    return planes;
}

Root::Vector4 RandomTurn(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1, 1);
    const float h = 0.70710677f;
    switch (random() % 6) {
    case 0:
        return Root::Vector4(0, 0, 0, 1);
    case 1:
        // A quarter and a half turn, whose matrices hold exact zeros only where rounding allows.
        return random() % 2 ? Root::Vector4(0, 0, h, h) : Root::Vector4(1, 0, 0, 0);
    case 2:
        // Not of unit length: the matrix of the formula scales as well as turns.
        return Root::Vector4(unit(random), unit(random), unit(random), 1.5f * unit(random));
    default: {
        Root::Vector4 q(unit(random), unit(random), unit(random), unit(random));
        const float length = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W);
        return Root::Vector4(q.X / length, q.Y / length, q.Z / length, q.W / length);
    }
    }
}

// The test of a moved box found without it answers as CullTest of the box TransformBox makes, and as the corners say
// wherever they are clear of a plane by more than rounding: nothing the box test would draw is culled. Half the
// boxes are moved until a face lies on one of the planes, to within a few roundings, where only the box itself tells.
TEST(GameCull, AMovedBoxIsTestedAsItsEightCornersSayAndAsItsWorldBox)
{
    std::mt19937 random(20270103);
    std::uniform_real_distribution<float> place(-300, 300);
    std::uniform_real_distribution<float> extent(-12, 12);
    std::uniform_real_distribution<float> factor(0.25f, 20);
    int outside = 0, intersecting = 0, inside = 0, touching = 0;
    for (int round = 0; round < 20000; ++round) {
        const bool cube = random() % 4 == 0;
        const Game::FrustumPlanes planes = cube ? UnitCubePlanes() : RandomPlanes(random);
        const Root::Box box(extent(random), extent(random), extent(random), extent(random) + 12, extent(random) + 12,
            random() % 8 == 0 ? 0.0f : extent(random) + 12);
        Root::Vector3 scale(factor(random), factor(random), factor(random));
        if (random() % 5 == 0)
            scale = Root::Vector3(-scale.X, scale.Y, random() % 2 ? -scale.Z : 0.0f);
        const Root::Vector4 turn = RandomTurn(random);
        Root::Vector3 position(place(random), place(random), place(random));
        if (cube)
            position = Root::Vector3(position.X / 100, position.Y / 100, position.Z / 100);
        if (round % 2 == 1) {
            const size_t k = random() % 6;
            const ExactDistances before = DistancesOfCorners(planes, box, position, scale, turn);
            const double onPlane = random() % 2 ? before.inner[k] : before.outer[k];
            const Root::Vector3& n = planes[k].normal;
            const float shift = float(-onPlane) * (1 + float(int(random() % 9) - 4) * 3e-8f);
            position = Root::Vector3(position.X + n.X * shift, position.Y + n.Y * shift, position.Z + n.Z * shift);
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        const Game::CullResult answer
            = Game::CullTransformedBox(planes, Game::PrepareCullPlanes(planes), box, position, scale, turn);
        const Game::CullResult ofBox = Game::CullTest(planes, Game::TransformBox(box, position, scale, turn));
        ASSERT_EQ(answer, ofBox);
        const ExactDistances exact = DistancesOfCorners(planes, box, position, scale, turn);
        const double rounding = 1e-4 * (exact.reach + 300);
        bool clear = true, cut = false, out = false;
        for (size_t k = 0; k < planes.size(); ++k) {
            clear = clear && std::fabs(exact.inner[k]) > rounding && std::fabs(exact.outer[k]) > rounding;
            out = out || exact.inner[k] > rounding;
            cut = cut || exact.outer[k] > rounding;
        }
        if (out) {
            ASSERT_EQ(answer, Game::CullResult::Outside);
            ++outside;
        } else if (clear) {
            ASSERT_EQ(answer, cut ? Game::CullResult::Intersecting : Game::CullResult::Inside);
            ++(cut ? intersecting : inside);
        } else {
            ++touching;
        }
    }
    // Each kind of answer, and the boxes on a plane, came up often enough to tell.
    EXPECT_GT(outside, 2000) << intersecting << " " << inside << " " << touching;
    EXPECT_GT(intersecting, 2000);
    EXPECT_GT(inside, 500);
    EXPECT_GT(touching, 3000);
}

// Boxes walked across a plane one float step of a coordinate at a time, from inside it to outside, with the other
// planes clear of them: at every step the moved box's test answers as CullTest of its world box. Where the two sums of
// the plane round to different sides of it the walk lands between them, which a margin too narrow for the roundings
// would answer wrongly.
TEST(GameCull, AMovedBoxWalkedAcrossAPlaneAnswersAsItsWorldBoxAtEveryStep)
{
    std::mt19937 random(20270104);
    std::uniform_real_distribution<float> place(-150, 150);
    std::uniform_real_distribution<float> extent(-6, 6);
    std::uniform_real_distribution<float> factor(0.25f, 4);
    int walks = 0;
    for (int tries = 0; walks < 300 && tries < 100000; ++tries) {
        const Game::FrustumPlanes planes = RandomPlanes(random);
        const Root::Box box(
            extent(random), extent(random), extent(random), extent(random) + 6, extent(random) + 6, extent(random) + 6);
        const Root::Vector3 scale(factor(random), factor(random), factor(random));
        const Root::Vector4 turn = RandomTurn(random);
        Root::Vector3 position(place(random), place(random), place(random));
        // The side of one plane that the box is brought onto, as closely as floats allow.
        const size_t k = random() % 6;
        const bool innerSide = random() % 2 == 0;
        const Root::Vector3& n = planes[k].normal;
        for (int pass = 0; pass < 2; ++pass) {
            const ExactDistances exact = DistancesOfCorners(planes, box, position, scale, turn);
            const float shift = float(-(innerSide ? exact.inner[k] : exact.outer[k]));
            position = Root::Vector3(position.X + n.X * shift, position.Y + n.Y * shift, position.Z + n.Z * shift);
        }
        // Only the plane walked across may change the answer: the box lies well inside every other one.
        const ExactDistances exact = DistancesOfCorners(planes, box, position, scale, turn);
        bool clear = true;
        for (size_t other = 0; other < planes.size(); ++other)
            clear = clear && (other == k || exact.outer[other] < -1);
        if (!clear)
            continue;
        // The walk goes along the axis the plane faces most, 400 float steps each way: some hundreds of roundings of
        // the largest term of the plane's sum.
        const float along[3] = { std::fabs(n.X), std::fabs(n.Y), std::fabs(n.Z) };
        const int axis = int(std::max_element(along, along + 3) - along);
        float* coordinate = axis == 0 ? &position.X : axis == 1 ? &position.Y : &position.Z;
        const float outwards = (axis == 0 ? n.X : axis == 1 ? n.Y : n.Z) > 0 ? INFINITY : -INFINITY;
        for (int i = 0; i < 400; ++i)
            *coordinate = std::nextafter(*coordinate, -outwards);
        SCOPED_TRACE(testing::Message() << "walk " << walks << (innerSide ? ", inner side" : ", outer side"));
        const Game::CullResult first = Game::CullTest(planes, Game::TransformBox(box, position, scale, turn));
        Game::CullResult last = first;
        for (int step = 0; step <= 800; ++step) {
            const Game::CullResult answer
                = Game::CullTransformedBox(planes, Game::PrepareCullPlanes(planes), box, position, scale, turn);
            const Game::CullResult ofBox = Game::CullTest(planes, Game::TransformBox(box, position, scale, turn));
            ASSERT_EQ(answer, ofBox) << "step " << step;
            last = ofBox;
            *coordinate = std::nextafter(*coordinate, outwards);
        }
        // The walk began on the plane's inner side and ended past it.
        ASSERT_EQ(first, innerSide ? Game::CullResult::Intersecting : Game::CullResult::Inside);
        ASSERT_EQ(last, innerSide ? Game::CullResult::Outside : Game::CullResult::Intersecting);
        ++walks;
    }
    EXPECT_EQ(walks, 300);
}

// Where floats give out the box itself is tested, whatever it holds.
TEST(GameCull, AMovedBoxOfValuesBeyondFloatsIsTestedAsItsWorldBox)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Root::Box box;
        Root::Vector3 position, scale;
        Root::Vector4 turn;
    };
    const Root::Vector4 unturned(0, 0, 0, 1);
    const Root::Vector4 turned(0.5f, 0.5f, -0.5f, 0.5f);
    const Case cases[] = {
        { "a box near the largest float", Root::Box(-1, -1, -1, 2, 2, 2), { 0, 0, 0 }, { 3e38f, 1, 1 }, unturned },
        { "a turned box near the largest float", Root::Box(2e38f, 0, 0, 1, 1, 1), { 0, 0, 0 }, { 1, 1, 1 }, turned },
        { "a far position", Root::Box(-1, -1, -1, 2, 2, 2), { 3e38f, 0, 0 }, { 1, 1, 1 }, turned },
        { "an infinite scale", Root::Box(-1, -1, -1, 2, 2, 2), { 0, 0, 0 }, { inf, 1, 1 }, unturned },
        { "a NaN corner", Root::Box(nan, -1, -1, 2, 2, 2), { 0, 0, 0 }, { 1, 1, 1 }, turned },
        { "a NaN position", Root::Box(-1, -1, -1, 2, 2, 2), { 0, nan, 0 }, { 1, 1, 1 }, unturned },
        { "a NaN turn", Root::Box(-1, -1, -1, 2, 2, 2), { 0, 0, 0 }, { 1, 1, 1 }, { nan, 0, 0, 1 } },
        { "a huge turn", Root::Box(-1, -1, -1, 2, 2, 2), { 0, 0, 0 }, { 1, 1, 1 }, { 1e20f, 0, 0, 1 } },
        { "tiny values", Root::Box(-1e-30f, 0, 0, 1e-30f, 1e-30f, 1e-30f), { 1e-30f, 0, 0 }, { 1e-10f, 1, 1 }, turned },
        { "a point", Root::Box(0, 0, 0, 0, 0, 0), { 1, -1, 0 }, { 1, 1, 1 }, turned },
    };
    Game::FrustumPlanes planes = UnitCubePlanes();
    Game::FrustumPlanes huge = planes;
    huge[0].distance = -3e38f;
    Game::FrustumPlanes broken = planes;
    broken[2].normal.Y = nan;
    for (const Game::FrustumPlanes* set : { &planes, &huge, &broken }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Game::CullTransformedBox(*set, Game::PrepareCullPlanes(*set), c.box, c.position, c.scale, c.turn),
                Game::CullTest(*set, Game::TransformBox(c.box, c.position, c.scale, c.turn)));
        }
    }
}

// An object that moves on every frame is culled by the same answer as its world box, turned or not, with its scale
// or without (a label's box takes no scale, an actor's no turn).
TEST_F(GameRenderEntry, AMovingObjectIsCulledAsItsWorldBox)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-2, 2);
    std::uniform_real_distribution<float> factor(0.5f, 2);
    auto parent = MakeObject("parent");
    auto child = MakeObject("child");
    parent->PropagatePosition = true;
    parent->PropagateOrientation = true;
    parent->PropagateScale = true;
    parent->Func__Add_Children(child);
    parent->Set_Orientation(Root::Vector4(0, 0, 0.38268343f, 0.9238795f));
    child->Set_BoundingBox(Root::Box(-0.25f, -0.5f, -0.125f, 0.5f, 1, 0.25f));
    const Game::FrustumPlanes planes = UnitCubePlanes();
    int outside = 0, drawn = 0;
    for (int frame = 0; frame < 500; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        child->Set_Position(Root::Vector3(place(random), place(random), place(random)));
        child->Set_Orientation(RandomTurn(random));
        child->Set_Scale(Root::Vector3(factor(random), factor(random), factor(random)));
        if (frame % 50 == 0)
            parent->Set_Position(Root::Vector3(place(random), 0, 0));
        const Game::CullResult answer = child->CullAgainst(planes);
        ASSERT_EQ(answer, Game::CullTest(planes, child->Get_BoundingBoxWorld()));
        ++(answer == Game::CullResult::Outside ? outside : drawn);
    }
    EXPECT_GT(outside, 50);
    EXPECT_GT(drawn, 50);
}

// A frame culls each object twice, a shadow pass and then the draw, of one frustum or of two: every answer is that of
// the world box a fresh object at the same inputs has, whether the object moved since the last pass, held still over
// frames, or moved back to where it stood.
TEST_F(GameRenderEntry, AnObjectCulledTwiceAFrameAnswersAsItsWorldBoxInEachPass)
{
    std::mt19937 random(20270104);
    std::uniform_real_distribution<float> place(-1.6f, 1.6f);
    const Game::FrustumPlanes cube = UnitCubePlanes();
    Game::FrustumPlanes shifted = cube;
    shifted[0].distance = -0.25f;
    shifted[3].distance = -1.75f;
    auto object = MakeObject("O");
    object->Set_BoundingBox(Root::Box(-0.25f, -0.5f, -0.125f, 0.5f, 1, 0.25f));
    Root::Vector3 position(0, 0, 0);
    Root::Vector4 turn(0, 0, 0, 1);
    const Root::Vector3 first = position;
    int counts[3] = {};
    for (int frame = 0; frame < 600; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // Moved on most frames, held on some, now and then back at the first place or turned.
        switch (random() % 6) {
        case 0:
            break;
        case 1:
            position = first;
            break;
        case 2:
            turn = RandomTurn(random);
            break;
        default:
            position = Root::Vector3(place(random), place(random), place(random));
        }
        object->Set_Position(position);
        object->Set_Orientation(turn);
        auto fresh = MakeObject("F");
        fresh->Set_BoundingBox(object->Get_BoundingBox());
        fresh->Set_Position(position);
        fresh->Set_Orientation(turn);
        const Root::Box box = fresh->Get_BoundingBoxWorld();
        const Game::FrustumPlanes& second = frame % 3 == 0 ? shifted : cube;
        const Game::CullResult shadow = object->CullAgainst(cube);
        ASSERT_EQ(shadow, Game::CullTest(cube, box));
        const Game::CullResult drawn = object->CullAgainst(second);
        ASSERT_EQ(drawn, Game::CullTest(second, box));
        if (frame % 7 == 0) {
            const Root::Box kept = object->Get_BoundingBoxWorld();
            ASSERT_EQ(std::memcmp(&kept, &box, sizeof(Root::Box)), 0);
        }
        ++counts[int(drawn)];
    }
    EXPECT_GT(counts[int(Game::CullResult::Outside)], 50);
    EXPECT_GT(counts[int(Game::CullResult::Intersecting)], 50);
    EXPECT_GT(counts[int(Game::CullResult::Inside)], 20);
}

} // namespace
