// The drawing order of a scene's draw list and the frustum test of its entries.
#include "API/Game/scene/RenderEntry.h"

#include "API/Game/objects/Object.h"
#include "Game/GameEnums.gen.h"

#include <cmath>
#include <functional>
#include <utility>

namespace Game {

namespace {

bool SortsByDepth(int32_t sorting)
{
    return sorting == int32_t(Enum_RenderGroupSorting::E_Group)
        || sorting == int32_t(Enum_RenderGroupSorting::E_NeighborGroup);
}

// Two ranges that cannot be put in order: the object of the wider one is drawn in parts from now on.
void RequestSplit(const RenderEntry& a, const RenderEntry& b, bool& splitRequested)
{
    if (a.DepthNear == a.DepthFar && b.DepthNear == b.DepthFar)
        return;
    const float extentA = a.DepthFar - a.DepthNear;
    const float extentB = b.DepthFar - b.DepthNear;
    const RenderEntry& wider = extentA > extentB ? a : b;
    Object* candidate = wider.handle ? wider.object : nullptr;
    if (candidate && !candidate->RenderSplit) {
        candidate->RenderSplit = true;
        splitRequested = true;
    }
}

} // namespace

bool RenderEntryPrecedes(const RenderEntry& a, const RenderEntry& b, bool& splitRequested)
{
    if (a.OrderIndex != b.OrderIndex)
        return a.OrderIndex < b.OrderIndex;
    if (SortsByDepth(a.Sorting)) {
        if (a.DepthNear > b.DepthNear && a.DepthFar > b.DepthFar)
            return true;
        if (b.DepthNear > a.DepthNear && b.DepthFar > a.DepthFar)
            return false;
        RequestSplit(a, b, splitRequested);
    }
    if (a.Index != b.Index)
        return a.Index < b.Index;
    return std::less<const Object*>()(a.object, b.object);
}

// The comparison is no strict weak ordering and marks objects as it runs, so the standard sorts cannot take it: an
// insertion sort moves each entry back past the entries it precedes, which keeps equal entries in their order.
void SortRenderEntries(QEN::Array<RenderEntry>& entries, bool& splitRequested)
{
    for (size_t i = 1; i < entries.size(); ++i) {
        // A list collected in drawing order moves nothing: the entry in place is compared without a copy of its
        // handle (whose counts sit with the object, elsewhere on the heap).
        if (!RenderEntryPrecedes(entries[i], entries[i - 1], splitRequested))
            continue;
        RenderEntry moving = std::move(entries[i]);
        entries[i] = std::move(entries[i - 1]);
        size_t place = i - 1;
        while (place > 0 && RenderEntryPrecedes(moving, entries[place - 1], splitRequested)) {
            entries[place] = std::move(entries[place - 1]);
            --place;
        }
        entries[place] = std::move(moving);
    }
}

CullResult CullTest(const FrustumPlanes& planes, const Root::Box& box)
{
    const Root::Vector3 centre = box.Get_Center();
    const Root::Vector3 half(box.Width / 2, box.Height / 2, box.Depth / 2);
    const Root::Vector3 low(centre.X - half.X, centre.Y - half.Y, centre.Z - half.Z);
    const Root::Vector3 high(centre.X + half.X, centre.Y + half.Y, centre.Z + half.Z);
    CullResult result = CullResult::Inside;
    for (const FrustumPlane& plane : planes) {
        const Root::Vector3& n = plane.normal;
        // The corner deepest inside the plane, and the one farthest out.
        const Root::Vector3 inner(n.X < 0 ? high.X : low.X, n.Y < 0 ? high.Y : low.Y, n.Z < 0 ? high.Z : low.Z);
        const Root::Vector3 outer(n.X >= 0 ? high.X : low.X, n.Y >= 0 ? high.Y : low.Y, n.Z >= 0 ? high.Z : low.Z);
        if (n.X * inner.X + n.Y * inner.Y + n.Z * inner.Z + plane.distance >= 0)
            return CullResult::Outside;
        if (n.X * outer.X + n.Y * outer.Y + n.Z * outer.Z + plane.distance >= 0)
            result = CullResult::Intersecting;
    }
    return result;
}

CullPlanes PrepareCullPlanes(const FrustumPlanes& planes)
{
    CullPlanes prepared {};
    for (size_t k = 0; k < 8; ++k) {
        const FrustumPlane plane = k < planes.size() ? planes[k] : FrustumPlane { Root::Vector3(0, 0, 0), -1.0f };
        prepared.normalX[k] = plane.normal.X;
        prepared.normalY[k] = plane.normal.Y;
        prepared.normalZ[k] = plane.normal.Z;
        prepared.distance[k] = plane.distance;
        prepared.absoluteX[k] = std::fabs(plane.normal.X);
        prepared.absoluteY[k] = std::fabs(plane.normal.Y);
        prepared.absoluteZ[k] = std::fabs(plane.normal.Z);
        prepared.absoluteDistance[k] = std::fabs(plane.distance);
    }
    return prepared;
}

CullResult CullTransformedBox(const FrustumPlanes& planes, const CullPlanes& prepared, const Root::Box& box,
    const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation)
{
    // The box's scaled faces as TransformBox makes them, then its centre and half extents.
    const float low[3] = { box.X * scale.X, box.Y * scale.Y, box.Z * scale.Z };
    const float size[3] = { box.Width * scale.X, box.Height * scale.Y, box.Depth * scale.Z };
    float centre[3], half[3];
    float reach = 0;
    for (int j = 0; j < 3; ++j) {
        centre[j] = low[j] + size[j] * 0.5f;
        half[j] = std::fabs(size[j]) * 0.5f;
        reach += std::fabs(centre[j]) + half[j];
    }
    const float move[3] = { position.X, position.Y, position.Z };
    float world[3], extent[3], bound[3];
    const float x = rotation.X, y = rotation.Y, z = rotation.Z, w = rotation.W;
    if (x == 0 && y == 0 && z == 0 && w == 1) {
        // Unturned, as most objects are: the matrix below is the identity.
        for (int i = 0; i < 3; ++i) {
            world[i] = centre[i] + move[i];
            extent[i] = half[i];
            bound[i] = 3 * reach + std::fabs(move[i]);
        }
    } else {
        // The turn's matrix as CreateRotationQuaternion makes it, a point taken as a row.
        const float turn[3][3] = {
            { 1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y) },
            { 2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x) },
            { 2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y) },
        };
        // Every turned corner, and every sum on the way to the box's test, lies within bound of the origin on its
        // axis (no element of the matrix exceeds 1 + 2|q|^2).
        const float span = (1 + 2 * (x * x + y * y + z * z + w * w)) * reach;
        for (int i = 0; i < 3; ++i) {
            world[i] = centre[0] * turn[0][i] + centre[1] * turn[1][i] + centre[2] * turn[2][i] + move[i];
            extent[i]
                = half[0] * std::fabs(turn[0][i]) + half[1] * std::fabs(turn[1][i]) + half[2] * std::fabs(turn[2][i]);
            bound[i] = span + std::fabs(move[i]);
        }
    }
    // The box made and tested in floats strays from the exact one by a few dozen roundings of the magnitudes it sums
    // (46 at most), these sums by about 30 more: a plane's answer is certain where both lie farther than this from
    // 0. The smallest term covers products that fall below the normal floats; the largest keeps every sum of the
    // float test far from overflow (NaN fails each comparison, which leaves the plane uncertain).
    constexpr float kRounding = 256.0f / 16777216.0f;
    constexpr float kTiny = 1e-30f;
    constexpr float kLargest = 1e30f;
    if (!(bound[0] < kLargest && bound[1] < kLargest && bound[2] < kLargest))
        return CullTest(planes, TransformBox(box, position, scale, rotation));
    int outside = 0, uncertain = 0, intersecting = 0;
    for (int k = 0; k < 8; ++k) {
        const float distance = prepared.normalX[k] * world[0] + prepared.normalY[k] * world[1]
            + prepared.normalZ[k] * world[2] + prepared.distance[k];
        const float radius
            = prepared.absoluteX[k] * extent[0] + prepared.absoluteY[k] * extent[1] + prepared.absoluteZ[k] * extent[2];
        const float magnitude = prepared.absoluteX[k] * bound[0] + prepared.absoluteY[k] * bound[1]
            + prepared.absoluteZ[k] * bound[2] + prepared.absoluteDistance[k];
        const float margin = magnitude * kRounding + kTiny;
        // The distances of the corner deepest inside the plane, and of the one farthest out.
        const float inner = distance - radius;
        const float outer = distance + radius;
        const bool fits = magnitude < kLargest;
        outside |= int(fits & (inner > margin));
        intersecting |= int(outer > margin);
        uncertain |= int(!fits | !(inner < -margin) | !((outer > margin) | (outer < -margin)));
    }
    // A plane the box lies wholly outside of culls it, whatever the planes before it say.
    if (outside)
        return CullResult::Outside;
    if (uncertain)
        return CullTest(planes, TransformBox(box, position, scale, rotation));
    return intersecting ? CullResult::Intersecting : CullResult::Inside;
}

namespace {

// Drawing runs on the user-interface thread alone.
const FrustumPlanes* g_drawPassFrustum = nullptr;

} // namespace

const FrustumPlanes* DrawPassFrustum()
{
    return g_drawPassFrustum;
}

DrawPassFrustumScope::DrawPassFrustumScope(const FrustumPlanes* planes)
    : m_outer(g_drawPassFrustum)
{
    g_drawPassFrustum = planes;
}

DrawPassFrustumScope::~DrawPassFrustumScope()
{
    g_drawPassFrustum = m_outer;
}

} // namespace Game
