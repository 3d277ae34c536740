// Game::Physics: the abstract physics object of one scene. The 2-D and 3-D back-ends derive from it; every other Game
// class reaches physics only through these slots.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Game/GameEnums.gen.h"

namespace GUI {
class RenderContext;
} // namespace GUI

namespace Game {

class Object;
class Scene;
class PhysicsShape;

class Physics : public QEN::Abstract {
    QEN_OBJECT(Physics)

public:
    using ObjectHandle = QEN::StrongPtr<Object>;

    ~Physics() override;
    // Member-wise assignment, as Overwrite makes it.
    Physics& operator=(const Physics& other) = default;

    void Serialize(QEN::Serial* serial) override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    virtual void Func_RegisterObject(ObjectHandle) { }
    virtual void Func_UnregisterObject(ObjectHandle) { }
    virtual void Func_Step() { }
    // The slots below have no work of their own: a back-end gives each its meaning.
    virtual bool Func_IsLocked() { return false; }
    virtual void Func_SetGravity(const Root::Vector3&) { }
    virtual Root::Vector3 Func_GetGravity() { return {}; }
    virtual void Func_SetPosition(ObjectHandle, const Root::Vector3&) { }
    virtual Root::Vector3 Func_GetPosition(ObjectHandle object);
    virtual void Func_SetScale(ObjectHandle, const Root::Vector3&) { }
    virtual Root::Vector3 Func_GetScale(ObjectHandle object);
    virtual void Func_SetOrientation(ObjectHandle, const Root::Vector4&) { }
    virtual Root::Vector4 Func_GetOrientation(ObjectHandle object);
    virtual void Func_SetVelocity(ObjectHandle, const Root::Vector3&) { }
    virtual Root::Vector3 Func_GetVelocity(ObjectHandle object);
    virtual void Func_SetAngularVelocity(ObjectHandle, const Root::Vector3&) { }
    virtual Root::Vector3 Func_GetAngularVelocity(ObjectHandle object);
    virtual void Func_SetPhysicsType(ObjectHandle, Enum_PhysicsType) { }
    virtual void Func_SetPhysicsProperty(Enum_PhysicsQueued, ObjectHandle) { }
    virtual void Func_Move(ObjectHandle, const Root::Vector3&, const Root::Vector4&, float) { }
    virtual void Func_DrawDebug(QEN::StrongPtr<GUI::RenderContext>) { }
    // The reads of a body that the object's own getters, its tick and its world box make: as Func_GetPosition and
    // Func_GetOrientation answer, of the object itself. Nothing runs during a read, so a back-end may answer without
    // a handle of the object (the default takes one and asks those).
    virtual Root::Vector3 ReadPosition(Object& object);
    virtual Root::Vector4 ReadOrientation(Object& object);
    // Both reads of one body, the place first, as ReadPosition and ReadOrientation answer: the scene reads both of
    // every moving body after each step, and a back-end then finds the body once.
    virtual void ReadPlace(Object& object, Root::Vector3& position, Root::Vector4& orientation);

    // A contact reported by a back-end (or a script): the pair goes to the scene's start or end queue, under the
    // scene's lock when it has one.
    void Func_CollisionEvent(ObjectHandle objectA, ObjectHandle objectB, bool start);
    // The same for a back-end that holds weak handles already: it takes no reference of the objects.
    void QueueCollisionEvent(const QEN::WeakPtr<Object>& objectA, const QEN::WeakPtr<Object>& objectB, bool start);
    // The collision shapes that make up the object and where they sit on it. Objects without shapes of their own
    // get one made from their bounding box (or their hologram type), made anew by each call.
    QEN::Array<PhysicsShape> Func_GetShapes(ObjectHandle object);

    bool operator==(const Physics& other) const;

    QEN::WeakPtr<Game::Scene> Scene;
    bool Updating = false;

protected:
    Physics() = default;
    Physics(const Physics& other) = default;

    // The world's time as a back-end's step may use it: a time that is not finite is refused (0), one beyond a day
    // either way is clamped to it, each with an Error, so that the world keeps stepping.
    static float UsableTime(float time);

    // Body handles, the objects' PhysicsBody: unique among the worlds of every back-end, so that the handle an object
    // keeps names one body of one world. A world claims one for each body it makes and releases it when the body
    // goes; 0 stays "no body".
    uint32_t ClaimBodyHandle();
    static void ReleaseBodyHandle(uint32_t handle);
    // Before this world gives the object a body: the body it holds in another world goes from that world, which
    // alone touches it.
    void TakeFromOtherWorld(const ObjectHandle& object);
};

} // namespace Game
