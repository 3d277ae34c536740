// The world itself: the physics system with its layers and listeners, the fixed-step update, gravity, copies,
// equality, serialization and destruction.
#include "API/PhysicsJolt/Physics.h"

#include "API/Game/GameTypes.h"
#include "API/Game/objects/Object.h"
#include "API/Game/scene/Scene.h"
#include "API/PhysicsJolt/BodyUserData.h"
#include "API/PhysicsJolt/CollisionListener.h"
#include "API/PhysicsJolt/PhysicsInternal.h"
#include "API/PhysicsJolt/PhysicsJolt.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/CheckPointer.h"
#include "Base/FailCheck.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace PhysicsJolt {

QEN::StrongPtr<Physics> Physics::Func__New()
{
    return Game::NewObject<Physics>();
}

Physics::Physics(const Physics& other)
    : Game::Physics(other)
    , Time(other.Time)
{
}

Physics& Physics::operator=(const Physics& other)
{
    Game::Physics::operator=(other);
    Time = other.Time;
    return *this;
}

void Physics::Constructor()
{
    Game::Physics::Constructor();
    CreateSystem();
}

void Physics::CreateSystem()
{
    // A project that uses the world without listing the plug-in still gets a prepared library.
    if (!IsLibraryReady())
        PluginInit();
    void* memory = JPH::AlignedAllocate(sizeof(JPH::PhysicsSystem), 16);
    if (!memory)
        throw std::bad_alloc();
    m_PhysicsSystem = ::new (memory) JPH::PhysicsSystem();
    m_PhysicsSystem->Init(kMaxBodies, 0, kMaxBodyPairs, kMaxContactConstraints, gBroadPhaseLayerMap,
        gObjectToBroadPhaseFilter, gObjectPairFilter);
    m_PhysicsSystem->SetBodyActivationListener(&gActivationListener);
    m_ContactListener = new CollisionListener(GetThis());
    m_PhysicsSystem->SetContactListener(m_ContactListener);
}

Physics::~Physics()
{
    DestroySystem();
}

void Physics::DestroySystem()
{
    // The objects learn that their bodies are gone, and the link records go with the bodies.
    while (!m_Bodies.empty()) {
        const uint32_t handle = m_Bodies.begin()->first;
        JPH::Body* body = m_Bodies.begin()->second;
        if (auto* record = reinterpret_cast<BodyUserData*>(body->GetUserData())) {
            QEN::StrongPtr<Game::Object> object = record->Object.lock();
            if (object && object->PhysicsBody == handle)
                object->PhysicsBody = 0;
        }
        DestroyBody(handle);
    }
    if (m_PhysicsSystem)
        m_PhysicsSystem->SetContactListener(nullptr);
    delete m_ContactListener;
    m_ContactListener = nullptr;
    if (m_PhysicsSystem) {
        m_PhysicsSystem->~PhysicsSystem();
        JPH::AlignedFree(m_PhysicsSystem);
        m_PhysicsSystem = nullptr;
    }
}

void Physics::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Time", &Time, 0.0f);
    Game::Physics::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Physics::AbstractClone() const
{
    // The copy simulates on its own: a new empty system and listener, the source's scene, Updating and Time.
    QEN::StrongPtr<Physics> copy = QEN::NewPtr<Physics>(*this);
    copy->Constructor();
    CloneObject(copy.Ptr(), *this);
    copy->PostInit();
    return copy;
}

void Physics::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool Physics::operator==(const Physics& other) const
{
    return Game::Physics::operator==(other) && MatchEntries(other) && m_PhysicsSystem == other.m_PhysicsSystem
        && m_ContactListener == other.m_ContactListener && Time == other.Time;
}

void Physics::Func_SetGravity(const Root::Vector3& gravity)
{
    System().SetGravity(ToJoltVec3(gravity));
}

Root::Vector3 Physics::Func_GetGravity()
{
    return FromJoltVec3(System().GetGravity());
}

void Physics::RegisterPendingObjects()
{
    QEN::StrongPtr<Game::Scene> scene = Scene.lock();
    // Removals first: a body whose object left the scene goes before anything new is added.
    // The objects gave up their handles when queued; a handle of a body this world does not hold (one of a world
    // the scene had before) removes nothing.
    const QEN::Array<uint32_t> removals = scene->PhysicsQueuedUnregisters;
    for (uint32_t handle : removals)
        DestroyBody(handle);
    const QEN::Array<QEN::WeakPtr<Game::Object>> registers = scene->PhysicsQueuedRegisters;
    for (const QEN::WeakPtr<Game::Object>& entry : registers) {
        if (QEN::StrongPtr<Game::Object> object = entry.lock())
            Func_RegisterObject(object);
    }
    scene->PhysicsQueuedRegisters.clear();
    scene->PhysicsQueuedUnregisters.clear();
}

void Physics::Func_Step()
{
    if (!Scene.lock()) {
        // Scripts can step a world that was never given a scene: that is their error, not the player's end.
        QEN::FailCheck("m_Scene");
        return;
    }
    // Held for the step: a registration may run code that drops the last other handle.
    QEN::StrongPtr<Physics> keep = GetThis().lock();
    RegisterPendingObjects();
    Time = UsableTime(Time + float(Root::SystemInfo::TickInterval));
    const int due = QEN::SaturatingCast<int>(std::floor(Time / kStepTime));
    if (due == 0)
        return;
    Updating = true;
    // Every due step is consumed, also those beyond the catch-up limit.
    Time -= float(due) * kStepTime;
    const int run = std::min(due, kMaxStepsPerCall);
    for (int i = 0; i < run; ++i)
        System().Update(kStepTime, 1, gTempAllocator, gJobSystem);
    Updating = false;
}

JPH::PhysicsSystem& Physics::System()
{
    // A world copied by its type's copy function has no system until it is first used.
    if (!m_PhysicsSystem)
        CreateSystem();
    return *m_PhysicsSystem;
}

JPH::Body* Physics::BodyOf(const Game::Object& object) const
{
    if (object.PhysicsBody == 0)
        return nullptr;
    auto found = m_Bodies.find(object.PhysicsBody);
    return found != m_Bodies.end() ? found->second : nullptr;
}

void Physics::DestroyBody(uint32_t handle)
{
    auto found = m_Bodies.find(handle);
    if (found == m_Bodies.end())
        return;
    JPH::Body* body = found->second;
    m_Bodies.erase(found);
    auto* record = reinterpret_cast<BodyUserData*>(body->GetUserData());
    const JPH::BodyID id = body->GetID();
    JPH::BodyInterface& bodies = System().GetBodyInterface();
    bodies.RemoveBody(id);
    bodies.DestroyBody(id);
    delete record;
    ReleaseBodyHandle(handle);
}

} // namespace PhysicsJolt
