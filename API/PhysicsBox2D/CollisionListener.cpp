// Contacts of the 2-D world: collision events for the scene, off-plane limits while two bodies touch, and contacts
// switched off when the bodies lie apart along the off-plane axis.
#include "API/PhysicsBox2D/CollisionListener.h"

#include "API/Game/objects/Object.h"
#include "API/PhysicsBox2D/Physics.h"
#include "API/PhysicsBox2D/PhysicsInternal.h"
#include "Base/Assert.h"

#include <cfloat>
#include <cmath>

namespace PhysicsBox2D {

using namespace detail;

namespace {

// One side of a contact: its record, its object (null when the object is gone) and the object's position.
struct Side {
    BodyUserData* record = nullptr;
    QEN::StrongPtr<Game::Object> object;
    Root::Vector3 position;
};

Side SideOf(b2Fixture* fixture)
{
    Side side;
    side.record = Physics::RecordOf(fixture->GetBody());
    if (side.record)
        side.object = side.record->Object.lock();
    if (side.object)
        side.position = side.object->Get_RawPosition();
    return side;
}

float LowerFace(Enum_Axis axis, const Root::Box& box)
{
    return IsXZ(axis) ? box.Get_Top() : box.Get_Front();
}

float UpperFace(Enum_Axis axis, const Root::Box& box)
{
    return IsXZ(axis) ? box.Get_Bottom() : box.Get_Back();
}

// Where the two boxes stand along the off-plane axis.
struct Stacking {
    bool bLies = false; // B lies further along the axis than A
    float gap = 0.0f;
    bool stacked = false;
    float centreDistance = 0.0f; // h(B) - h(A)
};

Stacking StackingOf(Enum_Axis axis, const Side& a, const Side& b)
{
    const Root::Box& boxA = a.record->BoundingBox;
    const Root::Box& boxB = b.record->BoundingBox;
    const float hA = OffPlane(axis, Root::Vector3::Add(a.position, boxA.Get_Center()));
    const float hB = OffPlane(axis, Root::Vector3::Add(b.position, boxB.Get_Center()));
    const float d = OffPlane(axis, b.position) - OffPlane(axis, a.position);
    Stacking result;
    result.centreDistance = hB - hA;
    result.bLies = hB > hA;
    result.gap
        = result.bLies ? LowerFace(axis, boxB) - UpperFace(axis, boxA) : UpperFace(axis, boxB) - LowerFace(axis, boxA);
    result.stacked = std::fabs(d) >= std::fabs(0.9f * result.gap);
    return result;
}

// Removes the first limit that names other (a gone object matches a null other); false when there is none.
bool RemoveLimit(BodyUserData& record, const QEN::StrongPtr<Game::Object>& other)
{
    for (size_t i = 0; i < record.PositionLimits.size(); ++i) {
        if (record.PositionLimits[i].Object.lock().Ptr() == other.Ptr()) {
            record.PositionLimits.RemoveAt(int32_t(i));
            return true;
        }
    }
    return false;
}

bool SameSign(float a, float b)
{
    return std::signbit(a) == std::signbit(b);
}

} // namespace

void CollisionListener::BeginContact(b2Contact* contact)
{
    const Side a = SideOf(contact->GetFixtureA());
    const Side b = SideOf(contact->GetFixtureB());
    // A body whose object is gone waits for its removal at the next step and takes part in nothing.
    if (!a.record || !b.record || !a.object || !b.object)
        return;
    const Enum_Axis axis = m_World.Axis;
    BodyUserDataPositionLimit limitA { b.object, -FLT_MAX, FLT_MAX };
    BodyUserDataPositionLimit limitB { a.object, -FLT_MAX, FLT_MAX };
    const Stacking stacking = StackingOf(axis, a, b);
    if (stacking.stacked) {
        if (stacking.bLies) {
            limitA.Maximum = stacking.gap;
            limitB.Minimum = -stacking.gap;
        } else {
            limitA.Minimum = stacking.gap;
            limitB.Maximum = -stacking.gap;
        }
    }
    a.record->PositionLimits.push_back(limitA);
    b.record->PositionLimits.push_back(limitB);
    m_World.Func_CollisionEvent(a.object, b.object, true);
}

void CollisionListener::EndContact(b2Contact* contact)
{
    const Side a = SideOf(contact->GetFixtureA());
    const Side b = SideOf(contact->GetFixtureB());
    if (!a.record || !b.record)
        return;
    if (!a.object || !b.object) {
        // The contact may have begun while both lived; its limits go, but nothing is reported for a gone object.
        RemoveLimit(*a.record, b.object);
        RemoveLimit(*b.record, a.object);
        return;
    }
    // Only queued here: the scene's handlers run after the step. The records are the world's own and no script reaches
    // them, so a begin without its limits is a broken invariant of this listener.
    m_World.Func_CollisionEvent(a.object, b.object, false);
    bool found = RemoveLimit(*a.record, b.object);
    QEN_ASSERT(found);
    found = RemoveLimit(*b.record, a.object);
    QEN_ASSERT(found);
}

void CollisionListener::PreSolve(b2Contact* contact, const b2Manifold*)
{
    const Side a = SideOf(contact->GetFixtureA());
    const Side b = SideOf(contact->GetFixtureB());
    if (!a.record || !b.record || !a.object || !b.object) {
        contact->SetEnabled(false);
        return;
    }
    const Enum_Axis axis = m_World.Axis;
    const float offA = OffPlane(axis, a.position);
    const float offB = OffPlane(axis, b.position);
    const float lowA = LowerFace(axis, a.record->BoundingBox) + offA;
    const float highA = UpperFace(axis, a.record->BoundingBox) + offA;
    const float lowB = LowerFace(axis, b.record->BoundingBox) + offB;
    const float highB = UpperFace(axis, b.record->BoundingBox) + offB;
    // Touching faces count as apart.
    if (highB <= lowA || highA <= lowB) {
        contact->SetEnabled(false);
        return;
    }
    const Stacking stacking = StackingOf(axis, a, b);
    if (!stacking.stacked)
        return;
    Root::Vector3 velocityA = a.object->Get_RawVelocity();
    Root::Vector3 velocityB = b.object->Get_RawVelocity();
    float& vA = OffPlane(axis, velocityA);
    float& vB = OffPlane(axis, velocityB);
    const float c = stacking.centreDistance;
    if (SameSign(vA, c))
        vA *= -0.5f;
    if (!SameSign(vB, c))
        vB *= -0.5f;
    a.object->Set_RawVelocity(velocityA);
    b.object->Set_RawVelocity(velocityB);
}

} // namespace PhysicsBox2D
