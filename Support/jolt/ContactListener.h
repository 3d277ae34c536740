// Contact callbacks: the system reports each sub-shape contact that begins and each that ends.
#pragma once

#include "Support/jolt/Body.h"

#include <vector>

namespace Support::Jolt {

// Not built here: contact validation is never asked for (see OnContactValidate).
class CollideShapeResult;

enum class ValidateResult {
    AcceptAllContactsForThisBodyPair,
    AcceptContact,
    RejectContact,
    RejectAllContactsForThisBodyPair,
};

// The touching points of one sub-shape pair. The normal points from body 1 towards body 2; points are
// relative to mBaseOffset.
class ContactManifold {
public:
    RVec3 GetWorldSpaceContactPointOn1(uint index) const { return mBaseOffset + mRelativeContactPointsOn1[index]; }
    RVec3 GetWorldSpaceContactPointOn2(uint index) const { return mBaseOffset + mRelativeContactPointsOn2[index]; }

    RVec3 mBaseOffset = RVec3::sZero();
    Vec3 mWorldSpaceNormal = Vec3::sZero();
    float mPenetrationDepth = 0;
    SubShapeID mSubShapeID1;
    SubShapeID mSubShapeID2;
    std::vector<Vec3> mRelativeContactPointsOn1;
    std::vector<Vec3> mRelativeContactPointsOn2;
};

// The combined material of a contact. Bullet has solved the step when listeners hear of it, so changes
// made here have no effect.
class ContactSettings {
public:
    float mCombinedFriction = 0;
    float mCombinedRestitution = 0;
    bool mIsSensor = false;
};

// Body 1 has the larger motion type (dynamic, kinematic, static); equal types are ordered by body ID.
class ContactListener {
public:
    virtual ~ContactListener() = default;
    // Never called: the layer learns of contacts after Bullet has resolved them.
    virtual ValidateResult OnContactValidate(
        const Body& body1, const Body& body2, RVec3Arg baseOffset, const CollideShapeResult& collisionResult)
    {
        return ValidateResult::AcceptAllContactsForThisBodyPair;
    }
    virtual void OnContactAdded(
        const Body& body1, const Body& body2, const ContactManifold& manifold, ContactSettings& settings)
    {
    }
    // Never called either: telling every lasting contact each step costs too much with many resting bodies.
    virtual void OnContactPersisted(
        const Body& body1, const Body& body2, const ContactManifold& manifold, ContactSettings& settings)
    {
    }
    // The bodies may be gone by now, hence IDs only.
    virtual void OnContactRemoved(const SubShapeIDPair& subShapePair) { }
};

} // namespace Support::Jolt
