// Creates, adds, removes and changes bodies of one physics system by ID.
#pragma once

#include "Support/jolt/BodyCreationSettings.h"

namespace Support::Jolt {

class Body;
class PhysicsSystem;

class BodyInterface {
public:
    // Null when the system holds its maximum number of bodies or the shape cannot be built.
    Body* CreateBody(const BodyCreationSettings& settings);
    void AddBody(const BodyID& bodyID, EActivation activation);
    void RemoveBody(const BodyID& bodyID);
    // A body still in the world is removed first.
    void DestroyBody(const BodyID& bodyID);
    bool IsAdded(const BodyID& bodyID) const;

    void SetPosition(const BodyID& bodyID, RVec3Arg position, EActivation activation);
    void SetRotation(const BodyID& bodyID, QuatArg rotation, EActivation activation);
    // Any body may change its motion type here; it is taken out of the world and put back with the new type.
    void SetMotionType(const BodyID& bodyID, EMotionType motionType, EActivation activation);
    void SetObjectLayer(const BodyID& bodyID, ObjectLayer layer);
    void ActivateBody(const BodyID& bodyID);
    // 0 for a body that does not exist (any more).
    uint64 GetUserData(const BodyID& bodyID) const;

private:
    friend class PhysicsSystem;
    explicit BodyInterface(PhysicsSystem& system)
        : m_System(system)
    {
    }

    void Place(Body& body, RVec3Arg position, QuatArg rotation, EActivation activation, const char* operation);

    PhysicsSystem& m_System;
};

} // namespace Support::Jolt
