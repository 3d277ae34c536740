// A physics system set up as the game module sets it up, with helpers to make bodies and record contacts.
#pragma once

#include "Support/jolt/Jolt.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace JoltTest {

using namespace Support::Jolt;

constexpr float cStep = 1.0f / 60.0f;

namespace Layers {
constexpr ObjectLayer NON_MOVING = 0;
constexpr ObjectLayer MOVING = 1;
} // namespace Layers

// The module's layer tables, counting how often the system asks them.
class BroadPhaseLayerMap final : public BroadPhaseLayerInterface {
public:
    uint GetNumBroadPhaseLayers() const override { return 2; }
    BroadPhaseLayer GetBroadPhaseLayer(ObjectLayer layer) const override
    {
        return BroadPhaseLayer(layer == Layers::MOVING ? 1 : 0);
    }
};

class ObjectToBroadPhaseFilter final : public ObjectVsBroadPhaseLayerFilter {
public:
    bool ShouldCollide(ObjectLayer layer1, BroadPhaseLayer layer2) const override
    {
        asked.insert({ layer1, layer2.GetValue() });
        if (layer1 == Layers::NON_MOVING)
            return layer2.GetValue() == 1;
        return layer1 == Layers::MOVING;
    }
    // The (object layer, broad-phase layer) questions asked.
    mutable std::set<std::pair<int, int>> asked;
};

class ObjectPairFilter final : public ObjectLayerPairFilter {
public:
    bool ShouldCollide(ObjectLayer layer1, ObjectLayer layer2) const override
    {
        asked.insert({ layer1, layer2 });
        if (rejectMovingPairs && layer1 == Layers::MOVING && layer2 == Layers::MOVING)
            return false;
        if (layer1 == Layers::NON_MOVING)
            return layer2 == Layers::MOVING;
        return layer1 == Layers::MOVING;
    }
    // The (first, second) layer questions asked.
    mutable std::set<std::pair<int, int>> asked;
    bool rejectMovingPairs = false;
};

struct ContactEvent {
    enum class Kind { Added, Removed } kind;
    BodyID body1, body2;
    uint32 subShape1, subShape2;
    bool wereInContact;
};

// Records added and removed contacts with what WereBodiesInContact said at that moment.
class RecordingListener final : public ContactListener {
public:
    explicit RecordingListener(PhysicsSystem& system)
        : m_System(system)
    {
    }
    void OnContactAdded(
        const Body& body1, const Body& body2, const ContactManifold& manifold, ContactSettings&) override
    {
        events.push_back({ ContactEvent::Kind::Added, body1.GetID(), body2.GetID(), manifold.mSubShapeID1.GetValue(),
            manifold.mSubShapeID2.GetValue(), m_System.WereBodiesInContact(body1.GetID(), body2.GetID()) });
        manifolds.push_back(manifold);
    }
    void OnContactRemoved(const SubShapeIDPair& pair) override
    {
        events.push_back(
            { ContactEvent::Kind::Removed, pair.GetBody1ID(), pair.GetBody2ID(), pair.GetSubShapeID1().GetValue(),
                pair.GetSubShapeID2().GetValue(), m_System.WereBodiesInContact(pair.GetBody1ID(), pair.GetBody2ID()) });
    }
    int Count(ContactEvent::Kind kind) const
    {
        int count = 0;
        for (const ContactEvent& event : events)
            count += event.kind == kind;
        return count;
    }

    std::vector<ContactEvent> events;
    std::vector<ContactManifold> manifolds;

private:
    PhysicsSystem& m_System;
};

// Collects what the layer reports through Trace while it is alive.
class TraceCapture {
public:
    TraceCapture()
        : m_Previous(Trace)
    {
        s_Lines.clear();
        Trace = Record;
    }
    ~TraceCapture() { Trace = m_Previous; }
    const std::vector<std::string>& Lines() const { return s_Lines; }

private:
    static void Record(const char* format, ...)
    {
        char text[512];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        s_Lines.push_back(text);
    }

    TraceFunction m_Previous;
    static inline std::vector<std::string> s_Lines;
};

// A body resting on a surface at height surface touches it and sinks into it by at most the layer's resting depth,
// 5 mm (a little more, within the solver's own error).
inline testing::AssertionResult RestsAt(float height, float surface)
{
    if (height <= surface + 0.005f && height >= surface - 0.005f - 1e-3f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "at " << height << ", " << surface - height << " below " << surface;
}

// Body settings with the layer's damping off, so closed forms hold.
inline BodyCreationSettings Settings(
    const ShapeSettings* shape, Vec3Arg position, EMotionType type = EMotionType::Dynamic)
{
    BodyCreationSettings settings(
        shape, position, Quat::sIdentity(), type, type == EMotionType::Static ? Layers::NON_MOVING : Layers::MOVING);
    settings.mLinearDamping = 0;
    settings.mAngularDamping = 0;
    return settings;
}

struct World {
    explicit World(uint maxBodies = 1024)
    {
        system.Init(maxBodies, 0, 65536, 10240, layers, broadPhaseFilter, pairFilter);
        system.SetContactListener(&listener);
    }

    // Creates and adds a body; fails the test when the layer refuses it.
    Body& Add(const BodyCreationSettings& settings, EActivation activation = EActivation::Activate)
    {
        Body* body = system.GetBodyInterface().CreateBody(settings);
        EXPECT_NE(body, nullptr);
        system.GetBodyInterface().AddBody(body->GetID(), activation);
        return *body;
    }
    Body& AddBox(Vec3Arg halfExtent, Vec3Arg position, EMotionType type = EMotionType::Dynamic)
    {
        return Add(Settings(new BoxShapeSettings(halfExtent, 0.01f), position, type));
    }
    Body& AddGround() { return AddBox(Vec3(20, 0.5f, 20), Vec3(0, -0.5f, 0), EMotionType::Static); }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            system.Update(cStep, 1, &tempAllocator, &jobSystem);
    }

    BroadPhaseLayerMap layers;
    ObjectToBroadPhaseFilter broadPhaseFilter;
    ObjectPairFilter pairFilter;
    PhysicsSystem system;
    RecordingListener listener { system };
    TempAllocatorImpl tempAllocator { 1024 };
    JobSystemThreadPool jobSystem { 2048, 8, 0 };
};

} // namespace JoltTest
