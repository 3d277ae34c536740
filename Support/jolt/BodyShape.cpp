// Turns shape settings into Bullet shapes, and computes mass, centre of mass and principal inertia.
#include "Support/jolt/BodyInternal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Support::Jolt::detail {

namespace {

// Flattens shape settings into checked leaves, then derives from them the collision shapes, mass,
// principal frame and sleep offsets of a BodyBullet. BuildBodyShape drives it all: ReadLeaves and
// ReadLeaf validate first, so the volume and inertia helpers can rely on positive, finite
// dimensions. The order matters, as the masses give the common centre, the centre and summed
// tensor give the principal frame, and the compound's children are placed in that frame. A failed
// build returns false with a reason and can leave the output partly filled.
struct Leaf {
    DrawnShape shape;
    float density = 0;
};

// NaN fails the comparison and infinity fails isfinite, so both are rejected along with zero and
// negative values.
bool IsPositive(float value)
{
    return value > 0 && std::isfinite(value);
}

// Fields of out are written as the checks pass, so its content counts only when this returns true.
bool ReadLeaf(const ShapeSettings* settings, Vec3Arg position, QuatArg rotation, Leaf& out, std::string& error)
{
    // The cast of a null pointer is null too, so one test catches both a missing shape and a
    // non-convex one; the message then tells them apart.
    auto* convex = dynamic_cast<const ConvexShapeSettings*>(settings);
    if (convex == nullptr) {
        error = settings == nullptr ? "missing shape" : "unsupported shape kind";
        return false;
    }
    if (!IsPositive(convex->mDensity)) {
        error = "invalid density";
        return false;
    }
    out.density = convex->mDensity;
    out.shape.position = position;
    out.shape.rotation = rotation;
    if (auto* box = dynamic_cast<const BoxShapeSettings*>(settings)) {
        Vec3 h = box->mHalfExtent;
        if (!IsPositive(h.GetX()) || !IsPositive(h.GetY()) || !IsPositive(h.GetZ())) {
            error = "invalid half extent";
            return false;
        }
        // Written as a negated comparison so that NaN is rejected. Half extents of (2, 1, 0.5)
        // allow a radius from 0 up to 0.5.
        if (!(box->mConvexRadius >= 0) || box->mConvexRadius > h.ReduceMin()) {
            error = "invalid convex radius";
            return false;
        }
        out.shape.kind = DrawnShape::Kind::Box;
        out.shape.halfExtent = h;
        // For a box, radius holds the convex radius. It becomes the Bullet margin and plays no
        // part in volume or inertia.
        out.shape.radius = box->mConvexRadius;
        return true;
    }
    if (auto* sphere = dynamic_cast<const SphereShapeSettings*>(settings)) {
        if (!IsPositive(sphere->mRadius)) {
            error = "invalid radius";
            return false;
        }
        out.shape.kind = DrawnShape::Kind::Sphere;
        out.shape.radius = sphere->mRadius;
        return true;
    }
    if (auto* capsule = dynamic_cast<const CapsuleShapeSettings*>(settings)) {
        if (!IsPositive(capsule->mRadius)) {
            error = "invalid radius";
            return false;
        }
        if (!(capsule->mHalfHeightOfCylinder >= 0) || !std::isfinite(capsule->mHalfHeightOfCylinder)) {
            error = "invalid height";
            return false;
        }
        // Without a cylinder part the capsule is a sphere.
        out.shape.kind = capsule->mHalfHeightOfCylinder == 0 ? DrawnShape::Kind::Sphere : DrawnShape::Kind::Capsule;
        out.shape.radius = capsule->mRadius;
        out.shape.halfHeight = capsule->mHalfHeightOfCylinder;
        return true;
    }
    error = "unsupported shape kind";
    return false;
}

// Gives one leaf for a plain shape, or one per child in child order. BuildBodyShape relies on that
// order when it pairs leaves with masses and shapes by index.
bool ReadLeaves(const ShapeSettings* settings, std::vector<Leaf>& leaves, bool& fromCompound, std::string& error)
{
    auto* compound = dynamic_cast<const CompoundShapeSettings*>(settings);
    if (compound == nullptr) {
        fromCompound = false;
        leaves.resize(1);
        return ReadLeaf(settings, Vec3::sZero(), Quat::sIdentity(), leaves[0], error);
    }
    fromCompound = true;
    if (compound->mSubShapes.empty()) {
        error = "compound shape without children";
        return false;
    }
    for (const auto& child : compound->mSubShapes) {
        // Leaves stay one level deep, so each child's placement is directly relative to the
        // compound and no transforms need chaining.
        if (dynamic_cast<const CompoundShapeSettings*>(child.mShape.GetPtr()) != nullptr) {
            error = "nested compound shapes are not supported";
            return false;
        }
        // A rotation of zero length has no direction to normalise, so it must be stopped before
        // Normalized() below.
        if (child.mPosition.IsNaN() || child.mRotation.IsNaN() || !(child.mRotation.LengthSq() > 0)) {
            error = "invalid child placement";
            return false;
        }
        leaves.emplace_back();
        if (!ReadLeaf(child.mShape.GetPtr(), child.mPosition, child.mRotation.Normalized(), leaves.back(), error))
            return false;
    }
    return true;
}

// Inertia about the leaf's own centre, in its own axes, per unit mass... times the mass.
btVector3 LeafInertia(const DrawnShape& shape, float mass)
{
    switch (shape.kind) {
    case DrawnShape::Kind::Box: {
        // A solid box has m/3 times the sum of the two other squared half extents on each axis.
        // Half extents (1, 2, 3) with mass 3 give (13, 10, 5).
        Vec3 h = shape.halfExtent;
        float x = h.GetX() * h.GetX(), y = h.GetY() * h.GetY(), z = h.GetZ() * h.GetZ();
        return btVector3(y + z, x + z, x + y) * (mass / 3.0f);
    }
    case DrawnShape::Kind::Sphere:
        return btVector3(1, 1, 1) * (0.4f * mass * shape.radius * shape.radius);
    case DrawnShape::Kind::Capsule: {
        // A cylinder plus two half spheres, each moved out to its place along Y.
        float r = shape.radius, height = 2.0f * shape.halfHeight, pi = std::numbers::pi_v<float>;
        float cylinderVolume = pi * r * r * height;
        float halfSphereVolume = 2.0f / 3.0f * pi * r * r * r;
        float total = cylinderVolume + 2.0f * halfSphereVolume;
        // Density is uniform, so mass splits by volume. With radius 1, height 2 and mass 10, the
        // cylinder gets 6 and each half sphere 2.
        float cylinderMass = mass * cylinderVolume / total, halfSphereMass = mass * halfSphereVolume / total;
        float axial = 0.5f * cylinderMass * r * r + 0.8f * halfSphereMass * r * r;
        // The last term moves both half spheres out to the cylinder's ends. Each one's centroid
        // lies 3r/8 beyond its flat face, and the squares of 3r/8 cancel, which leaves the height
        // terms only. The example above gives 1.5 + 2 + 1.6 + 7 = 12.1 across and 4.6 along the
        // axis.
        float across = 0.25f * cylinderMass * r * r + cylinderMass * height * height / 12.0f
            + 0.8f * halfSphereMass * r * r + halfSphereMass * (0.5f * height * height + 0.75f * height * r);
        return btVector3(across, axial, across);
    }
    }
    return btVector3(0, 0, 0);
}

// The shape is built unrotated about its own centre; the caller applies the leaf's placement.
std::unique_ptr<btCollisionShape> MakeBulletShape(const DrawnShape& shape)
{
    switch (shape.kind) {
    case DrawnShape::Kind::Box: {
        auto box = std::make_unique<btBoxShape>(ToBullet(shape.halfExtent));
        // Bullet keeps the outer half extents when the margin changes.
        box->setMargin(shape.radius);
        return box;
    }
    case DrawnShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(shape.radius);
    case DrawnShape::Kind::Capsule:
        // Bullet takes the full height of the cylinder part, without the caps, hence the doubling.
        return std::make_unique<btCapsuleShape>(shape.radius, 2.0f * shape.halfHeight);
    }
    return nullptr;
}

// Radius of the largest sphere that fits inside the leaf. A box cannot use its radius field here,
// since that is only the rounding of its edges.
float InnerExtent(const DrawnShape& shape)
{
    return shape.kind == DrawnShape::Kind::Box ? shape.halfExtent.ReduceMin() : shape.radius;
}

} // namespace

// Bullet's world transform is already that of the centre-of-mass frame in which sleepOffsets are
// kept, so the principal transform is not needed here.
void SleepTestPoints(const btRigidBody& body, const BodyBullet& bullet, Vec3 (&points)[3])
{
    const btTransform& transform = body.getWorldTransform();
    points[0] = FromBullet(transform.getOrigin());
    points[1] = FromBullet(transform * bullet.sleepOffsets[0]);
    points[2] = FromBullet(transform * bullet.sleepOffsets[1]);
}

float ShapeVolume(const DrawnShape& shape)
{
    float pi = std::numbers::pi_v<float>, r = shape.radius;
    switch (shape.kind) {
    case DrawnShape::Kind::Box:
        return 8.0f * shape.halfExtent.GetX() * shape.halfExtent.GetY() * shape.halfExtent.GetZ();
    case DrawnShape::Kind::Sphere:
        return 4.0f / 3.0f * pi * r * r * r;
    case DrawnShape::Kind::Capsule:
        return pi * r * r * 2.0f * shape.halfHeight + 4.0f / 3.0f * pi * r * r * r;
    }
    return 0;
}

// Expects an empty out, because drawn and shapes are appended to and shapes[i] is later read as
// the shape of leaves[i]. The multiplier scales the inertia but not the mass.
bool BuildBodyShape(const ShapeSettings* settings, float inertiaMultiplier, BodyBullet& out, std::string& error)
{
    std::vector<Leaf> leaves;
    if (!ReadLeaves(settings, leaves, out.fromCompound, error))
        return false;

    std::vector<float> masses;
    float totalMass = 0;
    btVector3 centre(0, 0, 0);
    // ReadLeaves succeeds only with at least one leaf, so leaves[0] exists.
    out.smallestExtent = InnerExtent(leaves[0].shape);
    for (const Leaf& leaf : leaves) {
        float mass = leaf.density * ShapeVolume(leaf.shape);
        masses.push_back(mass);
        totalMass += mass;
        centre += ToBullet(leaf.shape.position) * mass;
        out.smallestExtent = std::min(out.smallestExtent, InnerExtent(leaf.shape));
        out.drawn.push_back(leaf.shape);
    }
    // Valid dimensions can still underflow to a zero mass or overflow to infinity, and the centre
    // is divided by this sum next.
    if (!IsPositive(totalMass)) {
        error = "shape has no mass";
        return false;
    }
    // Masses 1 and 3 at x = 0 and x = 4 put the centre at x = 3.
    centre /= totalMass;

    btMatrix3x3 principalAxes = btMatrix3x3::getIdentity();
    btVector3 inertia;
    if (leaves.size() == 1) {
        // One leaf is already in its principal frame; this keeps the leaf exactly on the body frame.
        principalAxes.setRotation(ToBullet(leaves[0].shape.rotation));
        inertia = LeafInertia(leaves[0].shape, masses[0]);
    } else {
        // Sum each leaf's tensor, turned into the compound's axes and moved to the common centre, then
        // take the eigenvectors as the principal axes.
        btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (size_t i = 0; i < leaves.size(); ++i) {
            btMatrix3x3 rotation(ToBullet(leaves[i].shape.rotation));
            btVector3 local = LeafInertia(leaves[i].shape, masses[i]);
            btMatrix3x3 diagonal(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
            // Takes the tensor from the leaf's axes to the compound's; only then may tensors of
            // differently turned leaves be added.
            btMatrix3x3 turned = rotation * diagonal * rotation.transpose();
            btVector3 d = ToBullet(leaves[i].shape.position) - centre;
            float dd = d.dot(d);
            // The parallel axis theorem per unit mass. An offset of (2, 0, 0) adds 4 about Y and Z
            // and nothing about X.
            btMatrix3x3 shift(dd - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), dd - d.y() * d.y(),
                -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), dd - d.z() * d.z());
            for (int row = 0; row < 3; ++row)
                tensor[row] += turned[row] + shift[row] * masses[i];
        }
        // Works in place: afterwards the diagonal holds the principal moments and principalAxes
        // the rotation to their axes. It stops at the tolerance or after 30 steps.
        tensor.diagonalize(principalAxes, 1.0e-6f, 30);
        inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    }
    // A single leaf uses its position as given, since multiplying by the mass and dividing again
    // could round it.
    out.principal = btTransform(principalAxes, leaves.size() == 1 ? ToBullet(leaves[0].shape.position) : centre);
    out.mass = totalMass;
    out.inertia = inertia * inertiaMultiplier;
    // Takes placements relative to the body's origin into its centre-of-mass frame.
    const btTransform toBody = out.principal.inverse();

    for (const Leaf& leaf : leaves)
        out.shapes.push_back(MakeBulletShape(leaf.shape));
    // The bounds of the leaves in the body's frame, and the sleep test points on the two longest of its axes.
    btVector3 lowest(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), highest = -lowest;
    // The bounds start inverted, so the first leaf replaces both limits.
    for (size_t i = 0; i < leaves.size(); ++i) {
        btVector3 low, high;
        out.shapes[i]->getAabb(ToBullet(leaves[i].shape.rotation, leaves[i].shape.position), low, high);
        lowest.setMin(low);
        highest.setMax(high);
    }
    const btVector3 extent = (highest - lowest) * 0.5f;
    // Of equal axes the shortest is Jolt's pick: Y before X and Z, Z before X.
    const int shortest
        = extent.x() < extent.y() ? (extent.z() < extent.x() ? 2 : 0) : (extent.z() < extent.y() ? 2 : 1);
    // Exactly one axis is skipped, so both offsets get filled. Extents (3, 1, 2) skip Y and give
    // offsets of 3 along X and 2 along Z.
    int next = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == shortest)
            continue;
        btVector3 along(0, 0, 0);
        along[axis] = extent[axis];
        // Only the rotation applies, as this is a displacement from the centre of mass and not a
        // point.
        out.sleepOffsets[next++] = toBody.getBasis() * along;
    }
    if (leaves.size() == 1) {
        out.root = out.shapes[0].get();
        return true;
    }
    auto compound = std::make_unique<btCompoundShape>(true, int(leaves.size()));
    const btTransform& toPrincipal = toBody;
    for (size_t i = 0; i < leaves.size(); ++i)
        compound->addChildShape(
            toPrincipal * ToBullet(leaves[i].shape.rotation, leaves[i].shape.position), out.shapes[i].get());
    // Moving the unique_ptr leaves the compound at its address, so root stays valid. The compound
    // only points to its children, so shapes must keep them alive as well.
    out.root = compound.get();
    out.shapes.push_back(std::move(compound));
    return true;
}

} // namespace Support::Jolt::detail
