// PhysicsJolt::Physics: the 3-D physics world of one scene. It owns one physics system, steps it at a fixed 1/60 s
// from the scene's tick, turns scene objects into bodies and answers their position and velocity queries.
#pragma once

#include "API/Game/physics/Physics.h"

#include <cstdint>
#include <unordered_map>

namespace QEN {
class Serial;
} // namespace QEN

namespace Support::Jolt {
class Body;
class PhysicsSystem;
} // namespace Support::Jolt

namespace PhysicsJolt {

class CollisionListener;

class Physics : public Game::Physics {
    QEN_OBJECT(Physics)

public:
    // Fixed length of one library update, in seconds.
    static constexpr float kStepTime = 1.0f / 60.0f;
    // Updates run by one Step at most; the surplus time is dropped.
    static constexpr int kMaxStepsPerCall = 30;
    static constexpr unsigned kMaxBodies = 65536;
    static constexpr unsigned kMaxBodyPairs = 65536;
    static constexpr unsigned kMaxContactConstraints = 10240;

    static QEN::StrongPtr<Physics> Func__New();
    ~Physics() override;
    // The scene handle, Updating and Time; each world keeps its own system, listener and bodies.
    Physics& operator=(const Physics& other);

    // Builds the physics system and installs the listeners.
    void Constructor();
    void PostInit() { Game::Physics::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    void Func_RegisterObject(ObjectHandle object) override;
    void Func_UnregisterObject(ObjectHandle object) override;
    void Func_Step() override;
    bool Func_IsLocked() override { return Updating; }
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

    Support::Jolt::PhysicsSystem* Get_PhysicsSystem() const { return m_PhysicsSystem; }
    CollisionListener* Get_ContactListener() const { return m_ContactListener; }
    // The body an object holds in this world, or null.
    Support::Jolt::Body* BodyOf(const Game::Object& object) const;
    size_t BodyCount() const { return m_Bodies.size(); }

    float Time = 0.0f;

protected:
    Physics() = default;
    // A copy takes the scene handle, Updating and Time, and none of the source's system, listener or bodies.
    Physics(const Physics& other);

    // The system, built first when this world has none yet.
    Support::Jolt::PhysicsSystem& System();

private:
    void CreateSystem();
    // Removes and destroys the body of a handle and frees its link record; the object is not touched.
    void DestroyBody(uint32_t handle);
    void DestroySystem();
    void RegisterPendingObjects();

    Support::Jolt::PhysicsSystem* m_PhysicsSystem = nullptr;
    CollisionListener* m_ContactListener = nullptr;
    // The objects' PhysicsBody handles and their bodies. Handles are claimed from Game::Physics, so a handle names a
    // body of one world only; 0 stays "none".
    std::unordered_map<uint32_t, Support::Jolt::Body*> m_Bodies;
};

} // namespace PhysicsJolt
