// The 2-D world: construction, copies, the fixed-step loop with its off-plane motion, gravity and the stored form.
#include "API/PhysicsBox2D/Physics.h"

#include "API/Game/objects/Object.h"
#include "API/Game/scene/Scene.h"
#include "API/PhysicsBox2D/CollisionListener.h"
#include "API/PhysicsBox2D/Config.h"
#include "API/PhysicsBox2D/PhysicsInternal.h"
#include "API/Root/project/Project.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/CheckPointer.h"
#include "Base/FailCheck.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace PhysicsBox2D {

using namespace detail;

QEN::StrongPtr<Physics> Physics::Func__New()
{
    QEN::StrongPtr<Physics> physics = QEN::NewPtr<Physics>();
    QEN::CheckPointer(physics)->Constructor();
    QEN::CheckPointer(physics)->PostInit();
    return physics;
}

Physics::Physics()
{
    MakeWorld();
}

Physics::Physics(const Physics& other)
    : Game::Physics(other)
    , Axis(other.Axis)
    , Time(other.Time)
{
    MakeWorld();
}

Physics::~Physics()
{
    // Objects must not keep handles to bodies that go with the world.
    std::vector<uint32_t> ids;
    ids.reserve(m_Bodies.Size());
    m_Bodies.ForEach([&](uint32_t id, BodyState*) { ids.push_back(id); });
    if (m_World)
        m_World->SetContactListener(nullptr);
    for (uint32_t id : ids) {
        if (BodyState* const* state = m_Bodies.Find(id)) {
            if (QEN::StrongPtr<Game::Object> object = (*state)->record.Object.lock())
                if (object->PhysicsBody == id)
                    object->PhysicsBody = 0;
        }
        ReleaseBodyHandle(id);
    }
    m_Bodies.ForEach([&](uint32_t, BodyState* state) { m_StatePool.Free(state); });
    m_Bodies.Clear();
    m_Watches.clear();
    m_States.clear();
    m_Slots.clear();
    m_ContactListener.reset();
    m_World.reset();
}

void Physics::MakeWorld()
{
    m_World = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
    // Nothing here applies a force or torque to a body, so they stay zero and the library's clearing after each step
    // would only walk every body for nothing.
    m_World->SetAutoClearForces(false);
    m_ContactListener = std::make_unique<CollisionListener>(*this);
    m_World->SetContactListener(m_ContactListener.get());
}

void Physics::Constructor()
{
    Game::Physics::Constructor();
    QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    QEN::StrongPtr<Root::Config> config
        = QEN::CheckPointer(project)->Func_GetPluginConfig(Root::NodeOf(Config::sType), true);
    QEN::CheckPointer(config);
    if (const auto* own = dynamic_cast<const Config*>(config.Ptr()))
        Axis = own->DefaultAxis;
}

Physics& Physics::operator=(const Physics& other)
{
    if (this == &other)
        return *this;
    Game::Physics::operator=(other);
    Axis = other.Axis;
    Time = other.Time;
    return *this;
}

void Physics::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool Physics::operator==(const Physics& other) const
{
    return Game::Physics::operator==(other) && MatchEntries(other) && m_World == other.m_World
        && m_ContactListener == other.m_ContactListener && Axis == other.Axis && Time == other.Time;
}

void Physics::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    int32_t axis = int32_t(Axis);
    serial->Serialize("Axis", EnumNames_Axis, &axis, int32_t(Enum_Axis::E_XY));
    Axis = Enum_Axis(axis);
    serial->Serialize("Time", &Time, 0.0f);
    Game::Physics::Serialize(serial);
}

// ---- Bodies by handle ----

b2Body* Physics::BodyOf(const Game::Object& object) const
{
    const size_t place = object.PhysicsBodyPlace;
    if (place != 0 && place <= m_Slots.size() && m_Slots[place - 1].id == object.PhysicsBody)
        return m_Slots[place - 1].body;
    if (object.PhysicsBody == 0)
        return nullptr;
    BodyState* const* found = m_Bodies.Find(object.PhysicsBody);
    return found ? m_Slots[(*found)->listed].body : nullptr;
}

void Physics::DestroyBody(uint32_t id)
{
    BodyState* const* found = m_Bodies.Find(id);
    if (!found)
        return;
    BodyState* const state = *found;
    // Destroying the body ends its contacts through the listener, which still reads the record.
    m_World->DestroyBody(m_Slots[state->listed].body);
    if (QEN::StrongPtr<Game::Object> object = state->record.Object.lock())
        if (object->PhysicsBody == id)
            object->PhysicsBody = 0;
    // The last body takes the place of the gone one.
    const size_t listed = state->listed;
    if (listed + 1 != m_States.size()) {
        BodyState* moved = m_States.back();
        m_Watches[listed] = m_Watches.back();
        m_States[listed] = moved;
        m_Slots[listed] = m_Slots.back();
        moved->listed = uint32_t(listed);
        m_Slots[listed].body->GetUserData().pointer = listed + 1;
        if (Game::Object* object = moved->record.Object.PtrIfAlive(); object && object->PhysicsBody == moved->id)
            object->PhysicsBodyPlace = PlaceHint(listed);
    }
    m_Watches.pop_back();
    m_States.pop_back();
    m_Slots.pop_back();
    m_StraddlesKnown = false;
    m_Bodies.Erase(id);
    m_StatePool.Free(state);
    ReleaseBodyHandle(id);
}

Physics::BodyState& Physics::AddBody(uint32_t id)
{
    BodyState* made = m_StatePool.Make();
    BodyState** slot = nullptr;
    try {
        slot = m_Bodies.FindOrAdd(id);
    } catch (...) {
        m_StatePool.Free(made);
        throw;
    }
    // A handle is claimed once; one held already keeps its state, made afresh.
    if (*slot) {
        m_StatePool.Free(made);
        **slot = BodyState();
    } else {
        *slot = made;
    }
    BodyState& state = **slot;
    state.id = id;
    state.listed = uint32_t(m_States.size());
    m_Watches.emplace_back();
    m_States.push_back(&state);
    m_Slots.push_back({ nullptr, id });
    m_StraddlesKnown = false;
    return state;
}

namespace {

// Beyond this, in units, the gap between two boxes that both straddle one coordinate stays non-zero when the listener
// scales it.
constexpr float kReach = 1e-3f;

// What one walk over the bodies' watches found of their objects.
struct StateWalk {
    bool orphans = false;
    bool offPlaneSpeed = false;
    // Every live object stands at the first one's coordinate along the axis.
    bool level = true;
    bool any = false;
    float first = 0.0f;
};

// Takes every live body's coordinate along the axis of XZ. A speed counts when it is not zero: its bits less the sign.
template <bool XZ> StateWalk TakeCoordinates(std::vector<Physics::BodyWatch>& watches, uintptr_t positionOffset)
{
    StateWalk walk;
    for (const Physics::BodyWatch& watch : watches) {
        if (watch.object && watch.block->UseCount() != 0) {
            walk.first = XZ ? watch.object->Position.Y : watch.object->Position.Z;
            walk.any = true;
            break;
        }
    }
    uint32_t speed = 0;
    bool level = true;
    bool orphans = false;
    const float first = walk.first;
    // Each body costs two reads that miss the cache after Box2D's step (its object's block and the object), so the
    // walk asks for later bodies' lines ahead: their misses then overlap instead of queueing one after another. The
    // watches themselves lie in one array, which the processor fetches ahead of the walk by itself.
    constexpr size_t kAhead = 8;
    const size_t count = watches.size();
    Physics::BodyWatch* const data = watches.data();
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            const Physics::BodyWatch& ahead = data[i + kAhead];
            __builtin_prefetch(ahead.block);
            __builtin_prefetch(
                reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(ahead.object) + positionOffset));
        }
        Physics::BodyWatch& watch = data[i];
        Game::Object* object = watch.object;
        if (!object || watch.block->UseCount() == 0) {
            watch.object = nullptr;
            orphans = true;
            continue;
        }
        const float position = XZ ? object->Position.Y : object->Position.Z;
        watch.position = position;
        speed |= std::bit_cast<uint32_t>(XZ ? object->Velocity.Y : object->Velocity.Z) << 1;
        level &= position == first;
    }
    walk.offPlaneSpeed = speed != 0;
    walk.level = level;
    walk.orphans = orphans;
    return walk;
}

} // namespace

// Once a step, before anything else touches a body: a script can register an object and drop it, so the bodies of
// gone objects are destroyed (theirs must not outlive them into another step), and every other body's watch is taken.
// Only the object's coordinate is read again: the faces change with the box, which only registration sets, and it
// takes them itself.
void Physics::RefreshBodies()
{
    const Enum_Axis axis = Axis;
    if (axis != m_StatesAxis || m_StatesMixed) {
        for (size_t i = 0; i < m_Watches.size(); ++i)
            TakeState(axis, i);
        m_StatesAxis = axis;
        m_StatesMixed = false;
    }
    // A look at each handle, no reference taken, nothing allocated while no body is orphaned.
    const StateWalk walk = IsXZ(axis) ? TakeCoordinates<true>(m_Watches, m_PositionOffset)
                                      : TakeCoordinates<false>(m_Watches, m_PositionOffset);
    m_OffPlaneSpeed = walk.offPlaneSpeed;
    // A gone object's box no longer counts, though its body goes only below.
    if (walk.orphans)
        m_StraddlesKnown = false;
    // Every box straddles its object's coordinate, and that is the same for all: the listener's tests of two of them,
    // with the same sums, then find them overlapping and not stacked.
    m_SharedPlane = walk.any && walk.level && AllStraddle(walk.first);
    if (!walk.orphans)
        return;
    std::vector<uint32_t> orphans;
    for (size_t i = 0; i < m_Watches.size(); ++i)
        if (!m_Watches[i].object)
            orphans.push_back(m_States[i]->id);
    std::sort(orphans.begin(), orphans.end());
    for (uint32_t id : orphans)
        DestroyBody(id);
}

bool Physics::AllStraddle(float coordinate)
{
    // A coordinate that is not finite fails every body's test below; the same coordinate with the other sign of zero
    // gives every test the same sums.
    if (m_StraddlesKnown && m_StraddleCoordinate == coordinate)
        return m_AllStraddle;
    bool all = true;
    for (const BodyWatch& watch : m_Watches)
        if (watch.object)
            all &= (watch.lower < -kReach) & (watch.upper > kReach) & (watch.lower + coordinate < coordinate)
                & (coordinate < watch.upper + coordinate);
    m_StraddlesKnown = true;
    m_StraddleCoordinate = coordinate;
    m_AllStraddle = all;
    return all;
}

bool Physics::TakeState(Enum_Axis axis, size_t listed)
{
    BodyWatch& watch = m_Watches[listed];
    const BodyUserData& record = m_States[listed]->record;
    watch.block = record.Object.Block();
    watch.object = record.Object.PtrIfAlive();
    if (!watch.object)
        return false;
    m_PositionOffset = reinterpret_cast<uintptr_t>(&watch.object->Position) - reinterpret_cast<uintptr_t>(watch.object);
    const Span span = SpanOf(axis, record.BoundingBox, OffPlane(axis, std::as_const(watch.object->Get_RawPosition())));
    watch.position = span.position;
    watch.lower = span.lower;
    watch.upper = span.upper;
    watch.centreOffset = CentreOffset(axis, record.BoundingBox);
    m_StraddlesKnown = false;
    return true;
}

// ---- The step ----

bool Physics::Func_IsLocked()
{
    return m_World && m_World->IsLocked();
}

void Physics::Func_Step()
{
    QEN::StrongPtr<Game::Scene> scene = Scene.lock();
    // Scripts can step a world that was never given a scene: their error, not the player's end.
    if (!scene) {
        QEN::FailCheck("m_Scene");
        return;
    }

    const QEN::Array<uint32_t> removals = scene->PhysicsQueuedUnregisters;
    const QEN::Array<QEN::WeakPtr<Game::Object>> registers = scene->PhysicsQueuedRegisters;
    scene->PhysicsQueuedUnregisters.clear();
    scene->PhysicsQueuedRegisters.clear();
    for (uint32_t id : removals)
        DestroyBody(id);
    RefreshBodies();
    for (const QEN::WeakPtr<Game::Object>& entry : registers)
        if (QEN::StrongPtr<Game::Object> object = entry.lock())
            Func_RegisterObject(object);

    Time = UsableTime(Time + float(Root::SystemInfo::TickInterval));
    const int32_t due = QEN::SaturatingCast<int32_t>(std::floor(Time / kTimeStep));
    if (due == 0)
        return;
    // Every due step is consumed: those beyond the catch-up limit are dropped, not carried into the next frame.
    const float dueTime = float(due) * kTimeStep;
    Time -= dueTime;
    // A negative time (a stored value) is no time that passed: it only comes back into the range of one step.
    if (due < 0)
        return;
    const int32_t steps = std::min(due, kMaximumSteps);

    // Gravity along the off-plane axis acts for all the due time, the dropped steps included.
    const float gravity = Finite(OffPlane(Axis, scene->Get_Gravity()));
    // Only a body with a speed along the axis moves off the plane, and neither Box2D's step nor the listener starts
    // one from rest (the listener only turns and halves a speed): with none and no such gravity, the off-plane passes
    // need no walk over the scene's objects.
    // The list lives through the step and is released after it, whatever the step does.
    QEN::Array<QEN::StrongPtr<Game::Object>> held;
    if (gravity != 0.0f || m_OffPlaneSpeed)
        held = ListObjects(*scene);
    else
        m_StepObjects.clear();
    const std::vector<Game::Object*>& objects = m_StepObjects;
    if (gravity != 0.0f) {
        const float added = gravity * dueTime;
        for (Game::Object* object : objects) {
            if (object->PhysicsType == Game::Enum_PhysicsType::E_Static || !BodyOf(*object))
                continue;
            Root::Vector3 velocity = object->Get_RawVelocity();
            OffPlane(Axis, velocity) += added;
            object->Set_RawVelocity(velocity);
        }
    }

    for (int32_t i = 0; i < steps; ++i) {
        Updating = true;
        m_World->Step(kTimeStep, 8, 8);
        Updating = false;
        StepOffPlane(objects);
    }
}

QEN::Array<QEN::StrongPtr<Game::Object>> Physics::ListObjects(Game::Object& scene)
{
    // The scene's objects in the order of its Func_GetAllChildren (depth first, each object before its children), as
    // plain pointers: nothing the step runs adds or drops an object, so the usual tree needs no reference per object.
    // Each object is listed once, at its first place, however many arrays list it: the passes act on each body once a
    // step. A tree deeper than the walk's own bound takes the full list, which has the scene's depth rules.
    m_StepObjects.clear();
    m_StepPlaces.clear();
    Game::TreeWalk walk(Game::TreeWalkKind::Pass, scene);
    if (!scene.Children.empty())
        m_StepPlaces.emplace_back(scene.Children.data(), scene.Children.data() + scene.Children.size());
    while (!m_StepPlaces.empty()) {
        auto& [next, end] = m_StepPlaces.back();
        if (next == end) {
            m_StepPlaces.pop_back();
            continue;
        }
        Game::Object* child = (next++)->Ptr();
        if (!child || !walk.Enter(*child))
            continue;
        m_StepObjects.push_back(child);
        const QEN::Array<QEN::StrongPtr<Game::Object>>& children = child->Children;
        if (children.empty())
            continue;
        if (m_StepPlaces.size() >= kListedLevels)
            break;
        m_StepPlaces.emplace_back(children.data(), children.data() + children.size());
    }
    if (m_StepPlaces.empty())
        return {};
    QEN::Array<QEN::StrongPtr<Game::Object>> all = scene.Func_GetAllChildren();
    m_StepObjects.clear();
    Game::TreeWalk once(Game::TreeWalkKind::Pass, scene);
    for (const QEN::StrongPtr<Game::Object>& object : all)
        if (once.Enter(*object))
            m_StepObjects.push_back(object.Ptr());
    return all;
}

void Physics::StepOffPlane(const std::vector<Game::Object*>& objects)
{
    // Most objects do not move off the plane: one look at their speed along the axis passes them.
    const Enum_Axis axis = Axis;
    for (Game::Object* object : objects) {
        const float speed = OffPlane(axis, std::as_const(object->Get_RawVelocity()));
        if (speed == 0.0f || object->PhysicsType == Game::Enum_PhysicsType::E_Static)
            continue;
        b2Body* body = BodyOf(*object);
        if (!body)
            continue;
        Root::Vector3 velocity = object->Get_RawVelocity();
        Root::Vector3 position = object->Get_RawPosition();
        const float current = OffPlane(axis, position);
        float low = -FLT_MAX;
        float high = FLT_MAX;
        for (const BodyUserDataPositionLimit& limit : RecordOf(body)->PositionLimits) {
            const float other = OffPlane(axis, QEN::CheckPointer(limit.Object)->Get_RawPosition());
            high = std::min(high, limit.Maximum + other);
            low = std::max(low, limit.Minimum + other);
        }
        const float next = current + speed * kTimeStep;
        if (low <= next && next <= high) {
            OffPlane(axis, position) = next;
            object->Set_RawPosition(position);
            TakeState(axis, StateOf(body)->listed);
            m_SharedPlane = false;
            continue;
        }
        OffPlane(axis, velocity) = speed * 0.5f;
        object->Set_RawVelocity(velocity);
        if (high > low) {
            OffPlane(axis, position) = next > high ? high : low;
            object->Set_RawPosition(position);
            TakeState(axis, StateOf(body)->listed);
            m_SharedPlane = false;
        }
    }
}

// ---- Gravity ----

void Physics::Func_SetGravity(const Root::Vector3& gravity)
{
    m_World->SetGravity(ToBox2D(Axis, gravity));
}

Root::Vector3 Physics::Func_GetGravity()
{
    QEN::StrongPtr<Game::Scene> scene = Scene.lock();
    return FromBox2D(Axis, m_World->GetGravity(), QEN::CheckPointer(scene)->Get_RawGravity());
}

Root::Vector4 detail::MaskOrientation(const Root::Vector4& orientation, int32_t axes)
{
    if ((axes & 7) == 7)
        return orientation;
    Root::Vector3 angles = orientation.AnglesXYZ();
    if (!(axes & 1))
        angles.X = 0.0f;
    if (!(axes & 2))
        angles.Y = 0.0f;
    if (!(axes & 4))
        angles.Z = 0.0f;
    return Root::Vector4::CreateAnglesXYZ(angles);
}

} // namespace PhysicsBox2D
