// One entry of a scene's draw list: the object drawn and where its render group and depth put it; the ordering of a
// draw list and the frustum test that decides whether an entry is drawn.
#pragma once

#include "API/Root/values/Box.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Array.h"
#include "Base/Ptr.h"

#include <array>
#include <cstdint>

namespace QEN {
class Abstract;
}

namespace Game {

class Object;

struct RenderEntry {
    Object* object = nullptr;
    // The object's own weak handle: a script run by an earlier draw, or between frames, may free the object, and an
    // entry whose object has gone is skipped.
    QEN::WeakPtr<QEN::Abstract> handle;
    float DepthNear = 0.0f;
    float DepthFar = 0.0f;
    // Collection order: the list's length when the entry was made.
    int32_t Index = 0;
    // The part of the object to draw; -1 for the whole object.
    int32_t SubObjectIndex = -1;
    int32_t OrderIndex = 0;
    int32_t Sorting = 0;

    bool operator==(const RenderEntry& other) const = default;
};

// True when a is drawn before b. May mark an object whose depth range contains the other's for split drawing, and
// then sets splitRequested; a is the entry being moved by the sort.
bool RenderEntryPrecedes(const RenderEntry& a, const RenderEntry& b, bool& splitRequested);

// Stable in-place ordering by RenderEntryPrecedes. Never clears splitRequested.
void SortRenderEntries(QEN::Array<RenderEntry>& entries, bool& splitRequested);

// A plane n.x + d = 0 whose normal points out of the volume it bounds.
struct FrustumPlane {
    Root::Vector3 normal;
    float distance = 0.0f;
};
using FrustumPlanes = std::array<FrustumPlane, 6>;

enum class CullResult { Outside = 0, Intersecting = 1, Inside = 2 };

// Tests a world box against the planes.
CullResult CullTest(const FrustumPlanes& planes, const Root::Box& box);

// The planes as CullTransformedBox reads them, made once for the many objects of a pass: each quantity of the six
// planes in a row of eight (the last two cut nothing), so that the planes' sums go four at a time.
struct CullPlanes {
    alignas(16) float normalX[8];
    alignas(16) float normalY[8];
    alignas(16) float normalZ[8];
    alignas(16) float distance[8];
    alignas(16) float absoluteX[8];
    alignas(16) float absoluteY[8];
    alignas(16) float absoluteZ[8];
    alignas(16) float absoluteDistance[8];
};
CullPlanes PrepareCullPlanes(const FrustumPlanes& planes);

// CullTest of the box TransformBox makes of the arguments, the same answer, mostly without the box: from its centre and
// half extents under the turn. Only where a plane passes within rounding of the box is the box made and tested.
CullResult CullTransformedBox(const FrustumPlanes& planes, const CullPlanes& prepared, const Root::Box& box,
    const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation);

// The planes the scene whose list draws now culls its entries against, or null (no camera, or no scene drawing): an
// object that draws many parts may leave out those that lie wholly outside them.
const FrustumPlanes* DrawPassFrustum();
// Sets the planes for the draws of a list, and gives back the ones before when it ends.
class DrawPassFrustumScope {
public:
    explicit DrawPassFrustumScope(const FrustumPlanes* planes);
    ~DrawPassFrustumScope();
    DrawPassFrustumScope(const DrawPassFrustumScope&) = delete;
    DrawPassFrustumScope& operator=(const DrawPassFrustumScope&) = delete;

private:
    const FrustumPlanes* m_outer;
};

} // namespace Game
