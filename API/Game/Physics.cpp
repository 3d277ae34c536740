/*
 * Answers the physics queries of an object from the values the object itself holds, and turns its
 * bounding box into the one shape used for its body. Contacts go the other way: each is queued as
 * a pair of objects on the scene that the physics object weakly refers to. The queues may be
 * filled from several threads, so they are written under the scene's lock where it has one. The
 * default shapes live in one static store and are refilled on every shape query.
 */
#include "API/Game/Physics.h"

#include "API/Game/Object.h"
#include "API/Game/PhysicsShape.h"
#include "API/Game/Scene.h"
#include "API/Root/RootEnums.h"
#include "Base/Log.h"

#include <mutex>
#include <stdexcept>

namespace Game {

// Only the Updating flag goes into the record; the link to the scene does not, so reading a record
// back does not attach the physics to a scene.
void Physics::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Updating", &Updating, false);
}

void Physics::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

// Without a body of their own the getters answer what the object holds.
Root::Vector3 Physics::Func_GetPosition(ObjectHandle object)
{
    // A null object gives a default-constructed value here and in the four getters below, whereas
    // Func_GetShapes throws for it.
    return object ? object->Get_RawPosition() : Root::Vector3();
}

Root::Vector3 Physics::Func_GetScale(ObjectHandle object)
{
    return object ? object->Get_RawScale() : Root::Vector3();
}

Root::Vector4 Physics::Func_GetOrientation(ObjectHandle object)
{
    return object ? object->Get_RawOrientation() : Root::Vector4();
}

Root::Vector3 Physics::Func_GetVelocity(ObjectHandle object)
{
    return object ? object->Get_RawVelocity() : Root::Vector3();
}

Root::Vector3 Physics::Func_GetAngularVelocity(ObjectHandle object)
{
    return object ? object->Get_RawAngularVelocity() : Root::Vector3();
}

void Physics::Func_CollisionEvent(ObjectHandle objectA, ObjectHandle objectB, bool start)
{
    // The strong handle keeps the scene, and with it the mutex, alive to the end of the call. The
    // lock is declared later and so is released first.
    QEN::StrongPtr<Game::Scene> scene = Scene.lock();
    if (!scene) {
        // A script can call this on a physics object whose scene is gone: the contact has nowhere to go.
        QEN::Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Error,
            "Collision event of a physics object without a scene.");
        return;
    }
    QEN::Array<QEN::WeakPtr<Object>>& queue
        = start ? scene->PhysicsQueuedCollisionStarts : scene->PhysicsQueuedCollisionEnds;
    std::unique_lock<std::mutex> lock;
    // Without a mutex the empty lock does nothing. With one, both pushes happen under a single
    // hold, so the pairs of two threads cannot interleave: readers can rely on entries 0 and 1
    // being one contact, 2 and 3 the next.
    if (scene->PhysicsLock)
        lock = std::unique_lock<std::mutex>(*scene->PhysicsLock);
    queue.push_back(objectA);
    queue.push_back(objectB);
}

namespace {

// Made once, kept for the whole run: the default shapes are reused by every call.
struct DefaultShapes {
    QEN::StrongPtr<ShapeBox> Box = ShapeBox::Func__New();
    QEN::StrongPtr<ShapeCapsule> Ball = ShapeCapsule::Func__New();
};

DefaultShapes& Defaults()
{
    static DefaultShapes shapes;
    return shapes;
}

// A shape of no extent takes no part in a body.
bool HasExtent(const Shape& shape)
{
    // A box is left out only when all three sizes are zero; a flat box such as 4 x 2 x 0 still
    // counts. Shapes of other classes are always kept.
    if (const auto* box = dynamic_cast<const ShapeBox*>(&shape)) {
        const Root::Vector3& size = box->Get_Size();
        return size.X != 0 || size.Y != 0 || size.Z != 0 || size.X != size.X || size.Y != size.Y
            || size.Z != size.Z;
    }
    if (const auto* capsule = dynamic_cast<const ShapeCapsule*>(&shape))
        return capsule->Get_Diameter() != 0;
    return true;
}

void AddShapes(QEN::Array<PhysicsShape>& result, std::initializer_list<QEN::StrongPtr<Shape>> shapes,
    const Root::Vector3& offset, const Root::Vector4& orientation)
{
    for (const QEN::StrongPtr<Shape>& shape : shapes) {
        if (!shape || !HasExtent(*shape))
            continue;
        PhysicsShape entry;
        entry.Shape = shape;
        entry.Offset = offset;
        entry.Orientation = orientation;
        result.push_back(entry);
    }
}

} // namespace

QEN::Array<PhysicsShape> Physics::Func_GetShapes(ObjectHandle object)
{
    if (!object)
        throw std::invalid_argument("Game::Physics::GetShapes: Unexpected null pointer of type: Game.Object");
    QEN::Array<PhysicsShape> result;
    // Every object without sprite shapes is the box of its bounds; a point is a ball of diameter 1.
    Root::Box bounds = object->Get_BoundingBox();
    QEN::StrongPtr<Shape> shape;
    if (bounds.Width == 0 && bounds.Height == 0 && bounds.Depth == 0) {
        QEN::StrongPtr<ShapeCapsule> ball = Defaults().Ball;
        ball->Set_Diameter(1.0f);
        shape = ball;
    } else {
        // Flat sides get a tiny thickness before the centre is worked out, so centre and size
        // agree: bounds at the origin of 4 x 2 x 0 become a box of 4 x 2 x 0.0001 centred at (2,
        // 1, 0.00005).
        for (float* extent : { &bounds.Width, &bounds.Height, &bounds.Depth }) {
            if (*extent == 0)
                *extent = 0.0001f;
        }
        QEN::StrongPtr<ShapeBox> box = Defaults().Box;
        box->Set_Center(Root::Vector3(
            bounds.X + bounds.Width / 2, bounds.Y + bounds.Height / 2, bounds.Z + bounds.Depth / 2));
        box->Set_Size(Root::Vector3(bounds.Width, bounds.Height, bounds.Depth));
        shape = box;
    }
    AddShapes(result, { shape }, Root::Vector3(), Root::Vector4(0, 0, 0, 1));
    return result;
}

// Two physics objects whose scenes are both gone compare as having the same scene, since both
// locks give null.
bool Physics::operator==(const Physics& other) const
{
    return Scene.lock() == other.Scene.lock() && Updating == other.Updating;
}

} // namespace Game
