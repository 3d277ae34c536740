// PhysicsBox2D::Physics: the 2-D physics world of one scene on Box2D. Two engine axes are the world's plane (100 units
// to the metre); the third, the off-plane axis, is moved and limited here.
#pragma once

#include "API/Game/physics/Physics.h"
#include "API/PhysicsBox2D/BodyUserData.h"
#include "API/PhysicsBox2D/PhysicsBox2DTypeNames.h"
#include "PhysicsBox2D/PhysicsBox2DEnums.gen.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class b2World;
class b2Body;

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
    void Func_SetScale(ObjectHandle object, const Root::Vector3& scale) override;
    Root::Vector3 Func_GetScale(ObjectHandle object) override;
    void Func_SetOrientation(ObjectHandle object, const Root::Vector4& orientation) override;
    Root::Vector4 Func_GetOrientation(ObjectHandle object) override;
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
    // The body of an object registered with this world, or null.
    b2Body* BodyOf(const Game::Object& object) const;
    static BodyUserData* RecordOf(const b2Body* body);

    // A body's record, and what the listener reads of the body while Box2D steps. The step takes it for every body at
    // its start and keeps it up to date: only registration and the step's own off-plane move change it before Box2D
    // runs, and nothing inside Box2D's step moves an object along the off-plane axis or drops it.
    // What the step and the listener read of it, the record's object included, fits one cache line.
    struct alignas(64) BodyState {
        Game::Object* object = nullptr; // null when the object is gone
        // Along the off-plane axis: the object's coordinate, its box's faces relative to it, and the box's centre.
        float position = 0.0f;
        float lower = 0.0f;
        float upper = 0.0f;
        float centre = 0.0f;
        // What of the above depends on the box alone: the centre less the coordinate, and whether the faces lie more
        // than the listener's reach either side of the coordinate.
        float centreOffset = 0.0f;
        bool straddles = false;
        // Where the object's coordinate lies, taken while it lived: only ever a hint of a line to fetch early, never
        // read through, since the object may be gone since.
        const void* watched = nullptr;
        BodyUserData record;
        uint32_t id = 0;
        size_t listed = 0; // its place in the world's list of states
    };
    static BodyState* StateOf(const b2Body* body);
    // True while every body's box straddles one common off-plane coordinate, its object's: then any two boxes overlap
    // along the axis without one stacked on the other, and no contact needs a look at its bodies' states.
    bool BoxesShareThePlane() const { return m_SharedPlane; }
    size_t BodyCount() const { return m_Bodies.size(); }

    Enum_Axis Axis = Enum_Axis::E_XY;
    float Time = 0.0f;

protected:
    Physics();
    // A copy simulates nothing of the source: it gets a new empty Box2D world of its own.
    Physics(const Physics& other);

private:
    struct Body {
        b2Body* body = nullptr;
        std::unique_ptr<BodyState> state;
    };

    void MakeWorld();
    BodyState& AddBody(uint32_t id);
    void DestroyBody(uint32_t id);
    void RefreshBodies();
    // Fills m_StepObjects; returns the references that keep a listed deep tree alive, else nothing.
    QEN::Array<QEN::StrongPtr<Game::Object>> ListObjects(Game::Object& scene);
    void StepOffPlane(const std::vector<Game::Object*>& objects);
    // Takes the state from the record's object and box; false when the object is gone.
    bool TakeState(Enum_Axis axis, BodyState& state);
    // Whether every live body's box straddles the coordinate, taken again only after a state's faces or the list of
    // states changed, or for another coordinate.
    bool AllStraddle(float coordinate);
    // Registration (PhysicsRegister.cpp).
    void BuildFixtures(b2Body* body, BodyUserData& record, Game::Object& object, const Root::Vector3& scale);
    // A dynamic body whose fixtures weigh nothing still falls, as with unit mass at its origin.
    static void GiveUnitMass(b2Body* body);

    std::unique_ptr<b2World> m_World;
    std::unique_ptr<CollisionListener> m_ContactListener;
    std::unordered_map<uint32_t, Body> m_Bodies;
    // The same bodies' states side by side, for the walk over all of them each step.
    std::vector<BodyState*> m_States;
    // Whether an object of a body had a speed along the off-plane axis when the step took the states, or was
    // registered with one since.
    bool m_OffPlaneSpeed = false;
    // See BoxesShareThePlane; taken with the states, and false from any later change of a state until the next step.
    bool m_SharedPlane = false;
    // What AllStraddle last found, and for which coordinate; unknown after any change of a state's faces.
    bool m_StraddlesKnown = false;
    bool m_AllStraddle = false;
    float m_StraddleCoordinate = 0.0f;
    // The axis the states' faces were taken along: a script can change the world's axis between two steps.
    Enum_Axis m_StatesAxis = Enum_Axis::E_XY;
    // A body was registered along another axis than that.
    bool m_StatesMixed = false;
    // The step's list of the scene's objects and the walk's stack, kept so that a step allocates nothing.
    static constexpr size_t kListedLevels = 64;
    std::vector<Game::Object*> m_StepObjects;
    std::vector<std::pair<const QEN::StrongPtr<Game::Object>*, const QEN::StrongPtr<Game::Object>*>> m_StepPlaces;
};

} // namespace PhysicsBox2D
