// PhysicsBox2D::Physics: the 2-D physics world of one scene on Box2D. Two engine axes are the world's plane (100 units
// to the metre); the third, the off-plane axis, is moved and limited here.
#pragma once

#include "API/Game/physics/Physics.h"
#include "API/PhysicsBox2D/BodyUserData.h"
#include "API/PhysicsBox2D/PhysicsBox2DTypeNames.h"
#include "Base/HandleMap.h"
#include "Base/ObjectPool.h"
#include "Base/PtrBlock.h"
#include "PhysicsBox2D/PhysicsBox2DEnums.gen.h"

#include <box2d/b2_body.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class b2World;

namespace PhysicsBox2D {

class CollisionListener;

class Physics : public Game::Physics {
    QEN_OBJECT(Physics)

public:
    static QEN::StrongPtr<Physics> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    ~Physics() override;
    void Constructor();
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    // Takes the other world's scene, flag, axis and time; this world keeps its own Box2D world.
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    Physics& operator=(const Physics& other);

    void Func_RegisterObject(ObjectHandle object) override;
    void Func_UnregisterObject(ObjectHandle object) override;
    void Func_Step() override;
    bool Func_IsLocked() override;
    void Func_SetGravity(const Root::Vector3& gravity) override;
    Root::Vector3 Func_GetGravity() override;
    void Func_SetPosition(ObjectHandle object, const Root::Vector3& position) override;
    Root::Vector3 Func_GetPosition(ObjectHandle object) override;
    Root::Vector3 ReadPosition(Game::Object& object) override;
    void Func_SetScale(ObjectHandle object, const Root::Vector3& scale) override;
    Root::Vector3 Func_GetScale(ObjectHandle object) override;
    void Func_SetOrientation(ObjectHandle object, const Root::Vector4& orientation) override;
    Root::Vector4 Func_GetOrientation(ObjectHandle object) override;
    Root::Vector4 ReadOrientation(Game::Object& object) override;
    void ReadPlace(Game::Object& object, Root::Vector3& position, Root::Vector4& orientation) override;
    void Func_SetVelocity(ObjectHandle object, const Root::Vector3& velocity) override;
    Root::Vector3 Func_GetVelocity(ObjectHandle object) override;
    void Func_SetAngularVelocity(ObjectHandle object, const Root::Vector3& velocity) override;
    Root::Vector3 Func_GetAngularVelocity(ObjectHandle object) override;
    void Func_SetPhysicsType(ObjectHandle object, Game::Enum_PhysicsType type) override;
    void Func_SetPhysicsProperty(Game::Enum_PhysicsQueued property, ObjectHandle object) override;
    void Func_Move(
        ObjectHandle object, const Root::Vector3& position, const Root::Vector4& orientation, float time) override;
    void Func_DrawDebug(QEN::StrongPtr<GUI::RenderContext> context) override;

    bool operator==(const Physics& other) const;

    // The Box2D side, for the listener, the drawer and tests.
    b2World* World() const { return m_World.get(); }
    const CollisionListener* Listener() const { return m_ContactListener.get(); }
    // The body of an object registered with this world, or null. The place the object keeps is tried first: the
    // crowd's reads of every body on every frame then skip the map.
    b2Body* BodyOf(const Game::Object& object) const;

    // What the step and the listener read of a body while Box2D steps. The step takes it for every body at its start
    // and keeps it up to date: only registration and the step's own off-plane move change it before Box2D runs, and
    // nothing inside Box2D's step moves an object along the off-plane axis or drops it. The walk before each step
    // reads every body's, so they lie side by side, two to a cache line, in the order of the list of bodies.
    struct BodyWatch {
        // The object's control block, kept alive by the body's record: the object is gone once no owner is left.
        const QEN::PtrBlock* block = nullptr;
        Game::Object* object = nullptr; // null when the object is gone
        // Along the off-plane axis: the object's coordinate, the box's centre less it and its faces relative to it.
        float position = 0.0f;
        float centreOffset = 0.0f;
        float lower = 0.0f;
        float upper = 0.0f;
        float Centre() const { return position + centreOffset; }
    };
    // The rest of a body's entry: its record, its handle and its place in the world's lists.
    struct BodyState {
        BodyUserData record;
        uint32_t id = 0;
        // 32 bits beside the handle, which makes each body's map entry 16 bytes smaller: no world holds 2^32 bodies.
        uint32_t listed = 0;
    };
    // A body's watch and state by the place its user data names, or null for a body this world did not make.
    const BodyWatch* WatchOf(const b2Body* body) const
    {
        const size_t place = PlaceOf(body);
        return place ? &m_Watches[place - 1] : nullptr;
    }
    BodyState* StateOf(const b2Body* body) const
    {
        const size_t place = PlaceOf(body);
        return place ? m_States[place - 1] : nullptr;
    }
    BodyUserData* RecordOf(const b2Body* body) const
    {
        BodyState* state = StateOf(body);
        return state ? &state->record : nullptr;
    }
    // True while every body's box straddles one common off-plane coordinate, its object's: then any two boxes overlap
    // along the axis without one stacked on the other, and no contact needs a look at its bodies' watches.
    bool BoxesShareThePlane() const { return m_SharedPlane; }
    size_t BodyCount() const { return m_Bodies.Size(); }

    Enum_Axis Axis = Enum_Axis::E_XY;
    float Time = 0.0f;

protected:
    Physics();
    // A copy simulates nothing of the source: it gets a new empty Box2D world of its own.
    Physics(const Physics& other);

private:
    void MakeWorld();
    // The place an object keeps for the body listed there: 0 beyond what it holds, which leaves the look-up to the map.
    static uint16_t PlaceHint(size_t listed) { return listed + 1 <= UINT16_MAX ? uint16_t(listed + 1) : uint16_t(0); }
    // The reads of a body found already (null when the object has none in this world).
    Root::Vector3 PositionOf(b2Body* body, Game::Object& object);
    Root::Vector4 OrientationOf(b2Body* body, Game::Object& object);
    // A body's user data is its place in the lists, counted from 1.
    static size_t PlaceOf(const b2Body* body)
    {
        return body ? size_t(const_cast<b2Body*>(body)->GetUserData().pointer) : 0;
    }
    BodyState& AddBody(uint32_t id);
    void DestroyBody(uint32_t id);
    void RefreshBodies();
    // Fills m_StepObjects; returns the references that keep a listed deep tree alive, else nothing.
    QEN::Array<QEN::StrongPtr<Game::Object>> ListObjects(Game::Object& scene);
    void StepOffPlane(const std::vector<Game::Object*>& objects);
    // Takes the watch of the body listed there from its record's object and box; false when the object is gone.
    bool TakeState(Enum_Axis axis, size_t listed);
    // Whether every live body's box straddles the coordinate, taken again only after a watch's faces or the list of
    // bodies changed, or for another coordinate.
    bool AllStraddle(float coordinate);
    // Registration (PhysicsRegister.cpp).
    void BuildFixtures(b2Body* body, BodyUserData& record, Game::Object& object, const Root::Vector3& scale);
    // A dynamic body whose fixtures weigh nothing still falls, as with unit mass at its origin.
    static void GiveUnitMass(b2Body* body);

    std::unique_ptr<b2World> m_World;
    std::unique_ptr<CollisionListener> m_ContactListener;
    // Each body's state by its handle. A state stays where it was made until its body goes: the list of states points
    // at it. Made from a pool, as a world may hold bodies by the thousand.
    QEN::ObjectPool<BodyState> m_StatePool;
    QEN::HandleMap<BodyState*> m_Bodies;
    // The same bodies' watches and states in one order: a body's place in both is its state's listed.
    std::vector<BodyWatch> m_Watches;
    std::vector<BodyState*> m_States;
    // And each one's body with its handle, in the same order: what BodyOf reads at the place an object names.
    struct BodySlot {
        b2Body* body = nullptr;
        uint32_t id = 0;
    };
    std::vector<BodySlot> m_Slots;
    // Where an object's coordinate lies from its start, taken from a live object: only ever a hint of a line to fetch
    // early, never read through, since the object may be gone since.
    uintptr_t m_PositionOffset = 0;
    // Whether an object of a body had a speed along the off-plane axis when the step took the watches, or was
    // registered with one since.
    bool m_OffPlaneSpeed = false;
    // See BoxesShareThePlane; taken with the watches, and false from any later change of one until the next step.
    bool m_SharedPlane = false;
    // What AllStraddle last found, and for which coordinate; unknown after any change of a watch's faces.
    bool m_StraddlesKnown = false;
    bool m_AllStraddle = false;
    float m_StraddleCoordinate = 0.0f;
    // The axis the watches' faces were taken along: a script can change the world's axis between two steps.
    Enum_Axis m_StatesAxis = Enum_Axis::E_XY;
    // A body was registered along another axis than that.
    bool m_StatesMixed = false;
    // The step's list of the scene's objects and the walk's stack, kept so that a step allocates nothing.
    static constexpr size_t kListedLevels = 64;
    std::vector<Game::Object*> m_StepObjects;
    std::vector<std::pair<const QEN::StrongPtr<Game::Object>*, const QEN::StrongPtr<Game::Object>*>> m_StepPlaces;
};

} // namespace PhysicsBox2D
