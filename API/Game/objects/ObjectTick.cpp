// Tick and motion: clocks, Event_Ticked, timed forces, the replay of changes the physics had to postpone, and the
// physics property setters.
#include "API/Game/objects/Object.h"
#include "API/Game/objects/ObjectTreeInternal.h"

#include "API/Game/physics/Physics.h"
#include "API/Game/scene/Scene.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"

#include <bit>
#include <cstdint>

namespace Game {

namespace {

constexpr int kTickedEvent = 5;
constexpr uint32_t kPropertyBits = ~((uint32_t(Enum_PhysicsQueued::E_PhysicsType) << 1) - 1);

bool HasBit(Enum_PhysicsQueued queued, Enum_PhysicsQueued bit)
{
    return (uint32_t(queued) & uint32_t(bit)) != 0;
}

float RemoveComponent(float value, float force)
{
    if (value > 0 && force > 0)
        return std::max(value - force, 0.0f);
    if (value < 0 && force < 0)
        return std::min(value - force, 0.0f);
    return value;
}

// How many children ahead a walk asks for a child's memory: far enough for the lines to arrive, near enough that
// they are still there when it comes.
constexpr size_t kFetchAhead = 8;

void Fetch(const void* address)
{
    __builtin_prefetch(address);
}

} // namespace

void Object::FetchTickMemory() const
{
    Fetch(this);
    Fetch(&Children);
    Fetch(&Velocity);
    Fetch(&m_rare);
    Fetch(&Time);
    Fetch(&TickCallTime);
    Fetch(&m_events);
}

void Object::FetchEntryMemory() const
{
    // From the line before: the handle's counts sit in front of an object made in place with them.
    Fetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(this) - 64));
    Fetch(this);
    Fetch(&Children);
    Fetch(&Position);
    Fetch(&Visible);
    Fetch(&m_rare);
}

Root::Vector3 Object::RemoveForce(const Root::Vector3& velocity, const Root::Vector3& force)
{
    return Root::Vector3(RemoveComponent(velocity.X, force.X), RemoveComponent(velocity.Y, force.Y),
        RemoveComponent(velocity.Z, force.Z));
}

void Object::Func_Tick()
{
    const float interval = float(Root::SystemInfo::TickInterval);
    Time += interval;
    TickCallTime += interval;
    if (TickCallTime >= TickCallInterval) {
        // Without a handler and without a script class the event is not raised, as RaiseEvent answers itself.
        if ((EventHolder(kTickedEvent) || mMeta) && RaiseEvent(kTickedEvent))
            return;
        TickCallTime = 0.0f;
    }

    if (m_rare && !m_rare->forces.empty()) {
        QEN::Array<PhysicsForce>& forces = m_rare->forces;
        Root::Vector3 velocity = Get_Velocity();
        bool changed = false;
        for (size_t i = 0; i < forces.size();) {
            PhysicsForce& force = forces[i];
            force.Time -= interval;
            if (force.Time > 0) {
                if (force.Constant) {
                    const Root::Vector3 rest = RemoveForce(velocity, force.Velocity);
                    velocity = Root::Vector3::Add(force.Velocity, rest);
                    changed = true;
                }
                ++i;
                continue;
            }
            velocity = RemoveForce(velocity, force.Velocity);
            changed = true;
            forces.erase(forces.begin() + long(i));
        }
        if (changed)
            Set_Velocity(velocity);
    }

    // The scene's physics matters only to an object with something queued or with a velocity to move by: a still
    // object does not look for it.
    const bool moving = Velocity.X != 0 || Velocity.Y != 0 || Velocity.Z != 0;
    const QEN::StrongPtr<Physics> physics = uint32_t(PhysicsQueued) != 0 || moving ? ScenePhysics() : nullptr;
    if (physics) {
        const Enum_PhysicsQueued queued = PhysicsQueued;
        if (uint32_t(queued) != 0) {
            // The setters may queue again while the back-end is still locked; only what was pending is replayed.
            PhysicsQueued = Enum_PhysicsQueued(0);
            QEN::StrongPtr<Object> self = GetThis().lock();
            if (HasBit(queued, Enum_PhysicsQueued::E_Position))
                Set_Position(Root::Vector3(Position));
            if (HasBit(queued, Enum_PhysicsQueued::E_Orientation))
                Set_Orientation(Root::Vector4(Orientation));
            if (HasBit(queued, Enum_PhysicsQueued::E_Velocity))
                Set_Velocity(Root::Vector3(Velocity));
            if (HasBit(queued, Enum_PhysicsQueued::E_AngularVelocity))
                Set_AngularVelocity(Root::Vector3(AngularVelocity));
            if (HasBit(queued, Enum_PhysicsQueued::E_PhysicsType))
                Set_PhysicsType(PhysicsType);
            if (HasBit(queued, Enum_PhysicsQueued::E_Move)
                && (PhysicsType == Enum_PhysicsType::E_Controlled || PhysicsType == Enum_PhysicsType::E_Dynamic))
                physics->Func_Move(self, RareOrNone().movePosition, RareOrNone().moveOrientation, Get_MoveTime());
            const uint32_t properties = uint32_t(queued) & kPropertyBits;
            if (std::popcount(properties) == 1)
                physics->Func_SetPhysicsProperty(Enum_PhysicsQueued(properties), self);
            else if (properties != 0)
                physics->Func_RegisterObject(self);
        }
    } else if (moving) {
        // A still object's place is not written again: its cache line stays clean. A moved one is drawn where it
        // went, so its matrices and its children's are made again.
        // The step and the sum as Vector3's Scale and Add make them, each a statement of its own (no fused multiply
        // and add), without their two calls for every moving object on every tick.
        const Root::Vector3 step(Velocity.X * interval, Velocity.Y * interval, Velocity.Z * interval);
        Position = Root::Vector3(Position.X + step.X, Position.Y + step.Y, Position.Z + step.Z);
        Func_MatrixUnprepare();
    }

    // A leaf has no walk to bound: it counts no level (a thread's own counter costs a look-up in a module).
    if (Children.empty())
        return;
    const TreeLevel level;
    if (level.TooDeep())
        return;
    // Every object ticks once per tick of the tree, at its first place: an object that two arrays list, or a ring
    // leads back to, is not ticked again.
    SharedTreeWalk walk(TreeWalkKind::Tick, *this);
    for (size_t i = 0; i < Children.size(); ++i) {
        if (i + kFetchAhead < Children.size())
            if (const Object* ahead = Children[i + kFetchAhead].Ptr())
                ahead->FetchTickMemory();
        Object* child = QEN::CheckPointer(Children[i]);
        if (walk.Enter(*child))
            child->Func_Tick();
    }
}

void Object::Func_Push(const Root::Vector3& velocity, float time, bool constant)
{
    if (time <= 0) {
        QEN::LogError("Invalid push duration.");
        return;
    }
    const Root::Vector3 push = velocity;
    QEN::Array<PhysicsForce> forces = Forces();
    PhysicsForce force;
    force.Velocity = push;
    force.Time = time;
    force.Constant = constant;
    forces.push_back(force);
    Rare().forces = forces;
    Set_Velocity(Root::Vector3::Add(Get_Velocity(), push));
}

void Object::Func_Slide(const Root::Vector3& offset, float time, bool constant)
{
    if (time <= 0) {
        QEN::LogError("Invalid slide duration.");
        return;
    }
    Func_Push(Root::Vector3(offset.X / time, offset.Y / time, offset.Z / time), time, constant);
}

void Object::Func_Move(const Root::Vector3& position, const Root::Vector4& orientation, float time)
{
    if (PhysicsType != Enum_PhysicsType::E_Controlled && PhysicsType != Enum_PhysicsType::E_Dynamic)
        return;
    if (QEN::StrongPtr<Physics> physics = ScenePhysics())
        physics->Func_Move(GetThis().lock(), position, orientation, time);
}

void Object::Set_Forces(const QEN::Array<PhysicsForce>& forces)
{
    if (forces == Forces())
        return;
    const QEN::Array<PhysicsForce> incoming = forces;
    Root::Vector3 velocity = Get_Velocity();
    for (const PhysicsForce& force : Forces())
        velocity = RemoveForce(velocity, force.Velocity);
    for (const PhysicsForce& force : Forces())
        velocity = Root::Vector3::Add(velocity, force.Velocity);
    Rare().forces = incoming;
    Set_Velocity(velocity);
}

// Physics properties.

void Object::TellPhysicsProperty(Enum_PhysicsQueued bit)
{
    if (QEN::StrongPtr<Physics> physics = ScenePhysics())
        physics->Func_SetPhysicsProperty(bit, GetThis().lock());
}

void Object::Set_PhysicsType(Enum_PhysicsType type)
{
    PhysicsType = type;
    if (QEN::StrongPtr<Physics> physics = ScenePhysics())
        physics->Func_SetPhysicsType(GetThis().lock(), type);
}

#define QEN_GAME_PHYSICS_SETTER(Name, Type)                                                                            \
    void Object::Set_##Name(Type value)                                                                                \
    {                                                                                                                  \
        Name = value;                                                                                                  \
        TellPhysicsProperty(Enum_PhysicsQueued::E_##Name);                                                             \
    }

QEN_GAME_PHYSICS_SETTER(PhysicsDensity, float)
QEN_GAME_PHYSICS_SETTER(PhysicsFriction, float)
QEN_GAME_PHYSICS_SETTER(PhysicsRestitution, float)
QEN_GAME_PHYSICS_SETTER(PhysicsVelocityDamping, float)
QEN_GAME_PHYSICS_SETTER(PhysicsRotationDamping, float)
QEN_GAME_PHYSICS_SETTER(PhysicsInertiaMultiplier, float)
QEN_GAME_PHYSICS_SETTER(PhysicsSolid, bool)
QEN_GAME_PHYSICS_SETTER(PhysicsRotate, int32_t)
QEN_GAME_PHYSICS_SETTER(PhysicsTranslate, int32_t)
QEN_GAME_PHYSICS_SETTER(PhysicsOrientation, int32_t)
QEN_GAME_PHYSICS_SETTER(PhysicsSweep, bool)
QEN_GAME_PHYSICS_SETTER(PhysicsSleep, bool)
QEN_GAME_PHYSICS_SETTER(PhysicsMaximumVelocity, float)
QEN_GAME_PHYSICS_SETTER(PhysicsMaximumRotation, float)
QEN_GAME_PHYSICS_SETTER(PhysicsGravityFactor, float)

#undef QEN_GAME_PHYSICS_SETTER

} // namespace Game
