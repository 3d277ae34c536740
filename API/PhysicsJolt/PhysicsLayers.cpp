// The collision layers, their filters and the value conversions of the module.
#include "API/PhysicsJolt/PhysicsInternal.h"

#include <cmath>

namespace PhysicsJolt {

// Constants at namespace scope are private to their file by default. The extern declarations in
// the included header are what make these visible to the other files.
const BroadPhaseLayerMap gBroadPhaseLayerMap;
const ObjectToBroadPhaseFilter gObjectToBroadPhaseFilter;
const ObjectPairFilter gObjectPairFilter;
ActivationListener gActivationListener;

namespace {

// Broad-phase layer of each object layer, by object layer value.
const JPH::BroadPhaseLayer kBroadPhaseOf[Layers::NUM_LAYERS]
    = { BroadPhaseLayers::NON_MOVING, BroadPhaseLayers::MOVING };

} // namespace

JPH::BroadPhaseLayer BroadPhaseLayerMap::GetBroadPhaseLayer(JPH::ObjectLayer layer) const
{
    // The library only asks about the layers it was given; anything else would read past the table.
    return layer < Layers::NUM_LAYERS ? kBroadPhaseOf[layer] : BroadPhaseLayers::NON_MOVING;
}

const char* BroadPhaseLayerMap::GetBroadPhaseLayerName(JPH::BroadPhaseLayer layer) const
{
    switch (layer.GetValue()) {
    case 0:
        return "NON_MOVING";
    case 1:
        return "MOVING";
    // The name is for display only, so an unknown layer gets a label instead of an error.
    default:
        return "INVALID";
    }
}

// Coarse test against a whole broad-phase layer. It must allow whatever ObjectPairFilter allows,
// because a pair refused here never gets that far.
bool ObjectToBroadPhaseFilter::ShouldCollide(JPH::ObjectLayer layer1, JPH::BroadPhaseLayer layer2) const
{
    switch (layer1) {
    case Layers::NON_MOVING:
        return layer2 == BroadPhaseLayers::MOVING;
    case Layers::MOVING:
        return true;
    default:
        return false;
    }
}

bool ObjectPairFilter::ShouldCollide(JPH::ObjectLayer layer1, JPH::ObjectLayer layer2) const
{
    switch (layer1) {
    // Two bodies that never move need no contact, so static ones meet moving ones only.
    case Layers::NON_MOVING:
        return layer2 == Layers::MOVING;
    case Layers::MOVING:
        return true;
    default:
        return false;
    }
}

JPH::Vec3 ToJoltVec3(const Root::Vector3& value)
{
    // One bad component discards the whole vector: (1, NaN, 3) becomes (0, 0, 0).
    if (std::isnan(value.X) || std::isnan(value.Y) || std::isnan(value.Z))
        return JPH::Vec3::sZero();
    return JPH::Vec3(value.X, value.Y, value.Z);
}

JPH::Quat ToJoltQuat(const Root::Vector4& value)
{
    // NaN has to be tested separately, since the length comparison below is false for it and would
    // let it through.
    if (std::isnan(value.X) || std::isnan(value.Y) || std::isnan(value.Z) || std::isnan(value.W))
        return JPH::Quat::sIdentity();
    const float lengthSquared = value.X * value.X + value.Y * value.Y + value.Z * value.Z + value.W * value.W;
    // A W of 1.001 with the rest zero has squared length 1.002001, which is off by about 0.002 and
    // gives the identity. So does an all-zero quaternion.
    if (std::fabs(lengthSquared - 1.0f) > 1.0e-5f)
        return JPH::Quat::sIdentity();
    return JPH::Quat(value.X, value.Y, value.Z, value.W);
}

Root::Vector3 FromJoltVec3(const JPH::Vec3& value)
{
    return Root::Vector3(value.GetX(), value.GetY(), value.GetZ());
}

Root::Vector4 FromJoltQuat(const JPH::Quat& value)
{
    return Root::Vector4(value.GetX(), value.GetY(), value.GetZ(), value.GetW());
}

} // namespace PhysicsJolt
