// The drawing order of a scene's draw list and the frustum test of its entries.
#include "API/Game/scene/RenderEntry.h"

#include "API/Game/objects/Object.h"
#include "Game/GameEnums.gen.h"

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
