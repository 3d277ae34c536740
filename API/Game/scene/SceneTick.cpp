// The scene's frame tick: physics step, contacts into the objects' collision lists and events, stale matrices of
// physics-moved objects, then the object tick.
#include "API/Game/objects/ObjectTreeInternal.h"
#include "API/Game/scene/Scene.h"

#include "API/Game/objects/GameEvents.h"
#include "API/Game/physics/Physics.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

#include <cstdint>
#include <vector>

namespace Game {

namespace {

// Indexes into Object::kEventNames.
constexpr int kCollisionActorStartedEvent = 0;
constexpr int kCollisionActorEndedEvent = 1;
constexpr int kCollisionStartedEvent = 2;
constexpr int kCollisionEndedEvent = 3;

QEN::StrongPtr<Root::APINode> CollisionEventNode(int index)
{
    static QEN::WeakPtr<Root::APINode> nodes[4];
    QEN::StrongPtr<Root::APINode> node = nodes[index].lock();
    if (!node && QEN::gAPI) {
        node = QEN::gAPI->Find(String("Game.Object.") + Object::kEventNames[index]);
        nodes[index] = node;
    }
    return node;
}

bool IsActor(const Object& object)
{
    static QEN::WeakPtr<Root::APINode> actorType;
    QEN::StrongPtr<Root::APINode> actor = actorType.lock();
    if (!actor && QEN::gAPI) {
        // Classes have no generated handle: the type is found by name.
        actor = QEN::gAPI->Find("Game.Actor");
        actorType = actor;
    }
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(object.GetType(false));
    return actor && type && type->Func_IsA(actor);
}

// Raises one collision event of the object about the other, without the dispatch's gate and stop checks: the next
// event and the next pair follow whatever a handler did.
void RaiseCollision(const QEN::StrongPtr<Object>& object, const QEN::StrongPtr<Object>& other, int index)
{
    const char* argument
        = index == kCollisionActorStartedEvent || index == kCollisionActorEndedEvent ? "Actor" : "Object";
    DispatchEvent(*object, CollisionEventNode(index), object->EventHolder(index), argument, other, false, false);
}

} // namespace

void Scene::AddCollisionObject(Object& object, const QEN::StrongPtr<Object>& other)
{
    object.CollisionObjects.push_back(other);
}

bool Scene::HasCollisionObject(const Object& object, const QEN::StrongPtr<Object>& other)
{
    for (const QEN::WeakPtr<Object>& entry : object.CollisionObjects) {
        QEN::StrongPtr<Object> live = entry.lock();
        if (live && live == other)
            return true;
    }
    return false;
}

void Scene::RemoveCollisionObject(Object& object, const QEN::StrongPtr<Object>& other)
{
    for (size_t i = 0; i < object.CollisionObjects.size(); ++i) {
        QEN::StrongPtr<Object> live = object.CollisionObjects[i].lock();
        if (live && live == other) {
            object.CollisionObjects.erase(object.CollisionObjects.begin() + long(i));
            return;
        }
    }
}

namespace {

bool Simulated(const Object& object)
{
    return object.PhysicsType == Enum_PhysicsType::E_Controlled || object.PhysicsType == Enum_PhysicsType::E_Dynamic;
}

void GatherMoving(Object& object, TreeWalk& walk, std::vector<Object*>& moving)
{
    const TreeLevel level;
    if (level.TooDeep())
        return;
    if (Simulated(object))
        moving.push_back(&object);
    // Most children are leaves, which are taken here without a level and a call of their own. They all lie one level
    // below this one: whether that is too deep is asked once, at the first leaf entered, as its own call would ask it.
    enum class Below : uint8_t { Unknown, Allowed, TooDeep };
    Below below = Below::Unknown;
    for (size_t i = 0; i < object.Children.size(); ++i) {
        Object* child = object.Children[i].Ptr();
        if (!child || !walk.Enter(*child))
            continue;
        if (!child->Children.empty()) {
            GatherMoving(*child, walk, moving);
            continue;
        }
        if (below == Below::Unknown) {
            const TreeLevel leaf;
            below = leaf.TooDeep() ? Below::TooDeep : Below::Allowed;
        }
        if (below == Below::Allowed && Simulated(*child))
            moving.push_back(child);
    }
}

} // namespace

void Scene::UnprepareMovingMatrices(Object& object)
{
    // Gathered first, read after the walk: a read that finds its body moved walks the object's children itself. The
    // list is this call's own, so a read that comes back here gathers into another; the spare keeps one list's capacity
    // per thread for the next tick.
    thread_local std::vector<Object*> spare;
    std::vector<Object*> moving = std::move(spare);
    spare.clear();
    moving.clear();
    {
        TreeWalk walk(TreeWalkKind::Pass, object);
        GatherMoving(object, walk, moving);
    }
    // A place or turn the body gives that differs from the stored one makes the object's matrices stale, and its
    // children's: most bodies of a scene did not move in a step, and their matrices and world boxes stay.
    const bool bodies = object.ScenePhysics() != nullptr;
    for (Object* each : moving) {
        if (bodies) {
            each->ReadBodyPlace();
        } else {
            each->MatrixPrepared = false;
        }
    }
    moving.clear();
    if (moving.capacity() > spare.capacity())
        spare = std::move(moving);
}

void Scene::DrainCollisions(QEN::Array<QEN::WeakPtr<Object>>& queue, bool start)
{
    // Handlers may append to the queue: its size is read again before every pair. A trailing element without a
    // partner is left unread.
    for (size_t i = 0; i + 1 < queue.size(); i += 2) {
        QEN::StrongPtr<Object> a = queue[i].lock();
        QEN::StrongPtr<Object> b = queue[i + 1].lock();
        if (!a || !b)
            continue;
        const bool aKnows = HasCollisionObject(*a, b);
        const bool bKnows = HasCollisionObject(*b, a);
        if (start) {
            if (aKnows && bKnows)
                continue;
            if (!aKnows)
                AddCollisionObject(*a, b);
            if (!bKnows)
                AddCollisionObject(*b, a);
        } else {
            if (!aKnows || !bKnows)
                continue;
            RemoveCollisionObject(*a, b);
            RemoveCollisionObject(*b, a);
        }
        const int plain = start ? kCollisionStartedEvent : kCollisionEndedEvent;
        const int actor = start ? kCollisionActorStartedEvent : kCollisionActorEndedEvent;
        RaiseCollision(a, b, plain);
        if (IsActor(*b))
            RaiseCollision(a, b, actor);
        RaiseCollision(b, a, plain);
        if (IsActor(*a))
            RaiseCollision(b, a, actor);
    }
    queue.clear();
}

void Scene::Func_SceneTick()
{
    if (IsFrozen())
        return;
    if (!AlwaysProcess && FocusedViews.empty())
        return;
    // Held for the whole tick: a handler may drop the last other reference to the scene or its physics.
    QEN::StrongPtr<QEN::Abstract> keep = GetThis().lock();
    if (QEN::StrongPtr<Game::Physics> physics = Physics) {
        physics->Func_Step();
        DrainCollisions(PhysicsQueuedCollisionStarts, true);
        DrainCollisions(PhysicsQueuedCollisionEnds, false);
        UnprepareMovingMatrices(*this);
    }
    Object::Func_Tick();
}

} // namespace Game
