// Contacts of the 2-D world: collision events for the scene, off-plane limits while two bodies touch, and contacts
// switched off when the bodies lie apart along the off-plane axis.
#include "API/PhysicsBox2D/CollisionListener.h"

#include "API/Game/objects/Object.h"
#include "API/PhysicsBox2D/Physics.h"
#include "API/PhysicsBox2D/PhysicsInternal.h"
#include "Base/Assert.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace PhysicsBox2D {

using namespace detail;

namespace {

// One side of a contact that may end outside the step: its record and its object, null when the object is gone. Nothing
// an end does releases an object, so the object is read without a reference.
struct Side {
    BodyUserData* record = nullptr;
    Game::Object* object = nullptr;
};

Side SideOf(const Physics& world, b2Fixture* fixture)
{
    Side side;
    side.record = world.RecordOf(fixture->GetBody());
    if (side.record)
        side.object = side.record->Object.PtrIfAlive();
    return side;
}

// Where the two boxes stand along the off-plane axis.
struct Stacking {
    bool bLies = false; // B lies further along the axis than A
    float gap = 0.0f;
    bool stacked = false;
    float centreDistance = 0.0f; // h(B) - h(A)
};

Stacking StackingOf(const Span& a, const Span& b)
{
    Stacking result;
    result.centreDistance = b.centre - a.centre;
    result.bLies = b.centre > a.centre;
    result.gap = result.bLies ? b.lower - a.upper : b.upper - a.lower;
    result.stacked = std::fabs(b.position - a.position) >= std::fabs(0.9f * result.gap);
    return result;
}

// Removes the first limit that names other (a gone object matches a null other); false when there is none.
bool RemoveLimit(BodyUserData& record, const Game::Object* other)
{
    for (size_t i = 0; i < record.PositionLimits.size(); ++i) {
        if (record.PositionLimits[i].Object.PtrIfAlive() == other) {
            record.PositionLimits.RemoveAt(int32_t(i));
            return true;
        }
    }
    return false;
}

// A body's first contact makes room for a few: a box resting in a stack touches a few others, and their limits then
// take no more allocations inside the step. A body that touches nothing (most of a crowd of kinematic bodies) holds
// no room.
void AddLimit(BodyUserData& record, BodyUserDataPositionLimit&& limit)
{
    if (record.PositionLimits.capacity() == 0)
        record.PositionLimits.reserve(4);
    record.PositionLimits.push_back(std::move(limit));
}

bool SameSign(float a, float b)
{
    return std::signbit(a) == std::signbit(b);
}

} // namespace

// Box2D begins contacts only inside its step, and the world's step took every body's watch before it: the watches
// say which objects live and where they stand along the axis, as PreSolve reads them.
void CollisionListener::BeginContact(b2Contact* contact)
{
    const b2Body* bodyA = contact->GetFixtureA()->GetBody();
    const b2Body* bodyB = contact->GetFixtureB()->GetBody();
    const Physics::BodyWatch* watchA = m_World.WatchOf(bodyA);
    const Physics::BodyWatch* watchB = m_World.WatchOf(bodyB);
    // A body whose object is gone waits for its removal at the next step and takes part in nothing.
    if (!watchA || !watchB || !watchA->object || !watchB->object)
        return;
    Physics::BodyState* a = m_World.StateOf(bodyA);
    Physics::BodyState* b = m_World.StateOf(bodyB);
    BodyUserDataPositionLimit limitA { b->record.Object, -FLT_MAX, FLT_MAX };
    BodyUserDataPositionLimit limitB { a->record.Object, -FLT_MAX, FLT_MAX };
    const Stacking stacking = StackingOf({ watchA->position, watchA->lower, watchA->upper, watchA->Centre() },
        { watchB->position, watchB->lower, watchB->upper, watchB->Centre() });
    if (stacking.stacked) {
        if (stacking.bLies) {
            limitA.Maximum = stacking.gap;
            limitB.Minimum = -stacking.gap;
        } else {
            limitA.Minimum = stacking.gap;
            limitB.Maximum = -stacking.gap;
        }
    }
    AddLimit(a->record, std::move(limitA));
    AddLimit(b->record, std::move(limitB));
    m_World.QueueCollisionEvent(a->record.Object, b->record.Object, true);
}

void CollisionListener::EndContact(b2Contact* contact)
{
    const Side a = SideOf(m_World, contact->GetFixtureA());
    const Side b = SideOf(m_World, contact->GetFixtureB());
    if (!a.record || !b.record)
        return;
    // Only queued here: the scene's handlers run after the step. A gone object's side of the end is empty.
    static const QEN::WeakPtr<Game::Object> kNone;
    m_World.QueueCollisionEvent(a.object ? a.record->Object : kNone, b.object ? b.record->Object : kNone, false);
    if (!a.object || !b.object) {
        // The contact may have begun while both lived, or not at all (a begin is never made for a gone object).
        RemoveLimit(*a.record, b.object);
        RemoveLimit(*b.record, a.object);
        return;
    }
    // The records are the world's own and no script reaches them, so a begin without its limits is a broken invariant
    // of this listener.
    bool found = RemoveLimit(*a.record, b.object);
    QEN_ASSERT(found);
    found = RemoveLimit(*b.record, a.object);
    QEN_ASSERT(found);
}

// Runs for every touching contact at every step, so it reads the bodies' watches the world took before the step and
// takes no references: nothing inside the library's step can move an object off the plane or release it.
void CollisionListener::PreSolve(b2Contact* contact, const b2Manifold*)
{
    if (m_World.BoxesShareThePlane())
        return;
    const Physics::BodyWatch* watchA = m_World.WatchOf(contact->GetFixtureA()->GetBody());
    const Physics::BodyWatch* watchB = m_World.WatchOf(contact->GetFixtureB()->GetBody());
    if (!watchA || !watchB || !watchA->object || !watchB->object) {
        contact->SetEnabled(false);
        return;
    }
    const Span spanA { watchA->position, watchA->lower, watchA->upper, watchA->Centre() };
    const Span spanB { watchB->position, watchB->lower, watchB->upper, watchB->Centre() };
    // Touching faces count as apart.
    if (spanB.upper + spanB.position <= spanA.lower + spanA.position
        || spanA.upper + spanA.position <= spanB.lower + spanB.position) {
        contact->SetEnabled(false);
        return;
    }
    const Stacking stacking = StackingOf(spanA, spanB);
    if (!stacking.stacked)
        return;
    Game::Object* a = watchA->object;
    Game::Object* b = watchB->object;
    const Enum_Axis axis = m_World.Axis;
    Root::Vector3 velocityA = a->Get_RawVelocity();
    Root::Vector3 velocityB = b->Get_RawVelocity();
    float& vA = OffPlane(axis, velocityA);
    float& vB = OffPlane(axis, velocityB);
    const float c = stacking.centreDistance;
    if (SameSign(vA, c))
        vA *= -0.5f;
    if (!SameSign(vB, c))
        vB *= -0.5f;
    a->Set_RawVelocity(velocityA);
    b->Set_RawVelocity(velocityB);
}

} // namespace PhysicsBox2D
