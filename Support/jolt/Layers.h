// Collision layers and the three filters a program gives the physics system to decide every pair.
#pragma once

#include "Support/jolt/BodyID.h"

namespace Support::Jolt {

using ObjectLayer = uint16;

class BroadPhaseLayer {
public:
    using Type = uint8;

    BroadPhaseLayer() = default;
    constexpr explicit BroadPhaseLayer(Type value)
        : m_Value(value)
    {
    }

    constexpr Type GetValue() const { return m_Value; }
    constexpr explicit operator Type() const { return m_Value; }
    bool operator==(const BroadPhaseLayer& other) const = default;

private:
    Type m_Value = 0;
};

// Maps object layers to broad-phase layers.
class BroadPhaseLayerInterface {
public:
    virtual ~BroadPhaseLayerInterface() = default;
    virtual uint GetNumBroadPhaseLayers() const = 0;
    virtual BroadPhaseLayer GetBroadPhaseLayer(ObjectLayer layer) const = 0;
    virtual const char* GetBroadPhaseLayerName(BroadPhaseLayer layer) const { return "Undefined"; }
};

// Whether an object in a layer is tested against a broad-phase layer.
class ObjectVsBroadPhaseLayerFilter {
public:
    virtual ~ObjectVsBroadPhaseLayerFilter() = default;
    virtual bool ShouldCollide(ObjectLayer layer1, BroadPhaseLayer layer2) const { return true; }
};

// Whether objects in two layers collide.
class ObjectLayerPairFilter {
public:
    virtual ~ObjectLayerPairFilter() = default;
    virtual bool ShouldCollide(ObjectLayer layer1, ObjectLayer layer2) const { return true; }
};

// Kept by the system and never called: Bullet's island sleeping is not reported.
class BodyActivationListener {
public:
    virtual ~BodyActivationListener() = default;
    virtual void OnBodyActivated(const BodyID& bodyID, uint64 bodyUserData) = 0;
    virtual void OnBodyDeactivated(const BodyID& bodyID, uint64 bodyUserData) = 0;
};

} // namespace Support::Jolt
