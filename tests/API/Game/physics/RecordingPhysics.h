// A physics object that records every call it receives, answers the getters from values the test sets, and can be
// locked to make the objects use the scene's queues. Shared by the Game tests.
#pragma once

#include "API/Game/objects/Object.h"
#include "API/Game/physics/Physics.h"

#include <functional>
#include <map>

namespace GameTest {

// Nothing is simulated here: calls that name an object go through Record, which appends one text
// line to calls in order of arrival. Gravity and positions written by a setter come back from the
// matching getter, while a set orientation or velocity is merely kept for the test to inspect.
// Velocity getters read the object's own fields. Step hands control to onStep, so a test can act
// in the middle of a step.
class RecordingPhysics : public Game::Physics {
    QEN_OBJECT(RecordingPhysics)

public:
    static QEN::StrongPtr<RecordingPhysics> Make() { return QEN::NewPtr<RecordingPhysics>(); }
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return QEN::NewPtr<RecordingPhysics>(*this); }

    void Func_RegisterObject(ObjectHandle object) override
    {
        Record("Register", object);
        // Pre-increment makes the first body 1, so 0 can mean no body, and numbers are not reused
        // after Unregister.
        object->PhysicsBody = ++m_nextBody;
    }
    void Func_UnregisterObject(ObjectHandle object) override
    {
        Record("Unregister", object);
        object->PhysicsBody = 0;
    }
    void Func_Step() override
    {
        calls.push_back("Step");
        // An empty std::function throws when called, hence the test. "Step" is already logged, so
        // calls made by the callback follow it.
        if (onStep)
            onStep();
    }
    void Func_SetGravity(const Root::Vector3& value) override
    {
        calls.push_back("SetGravity");
        gravity = value;
    }
    Root::Vector3 Func_GetGravity() override { return gravity; }
    bool Func_IsLocked() override { return locked; }
    void Func_SetPosition(ObjectHandle object, const Root::Vector3& position) override
    {
        Record("SetPosition", object);
        bodyPosition[object.Ptr()] = position;
    }
    Root::Vector3 Func_GetPosition(ObjectHandle object) override
    {
        Record("GetPosition", object);
        auto found = bodyPosition.find(object.Ptr());
        // Until SetPosition has been called for this object, its own Position is the answer.
        return found != bodyPosition.end() ? found->second : object->Position;
    }
    void Func_SetOrientation(ObjectHandle object, const Root::Vector4& orientation) override
    {
        Record("SetOrientation", object);
        lastOrientation = orientation;
    }
    Root::Vector4 Func_GetOrientation(ObjectHandle object) override
    {
        Record("GetOrientation", object);
        // Independent of Func_SetOrientation, which writes lastOrientation instead.
        return bodyOrientation;
    }
    void Func_SetVelocity(ObjectHandle object, const Root::Vector3& velocity) override
    {
        Record("SetVelocity", object);
        lastVelocity = velocity;
    }
    Root::Vector3 Func_GetVelocity(ObjectHandle object) override
    {
        Record("GetVelocity", object);
        return object->Velocity;
    }
    void Func_SetAngularVelocity(ObjectHandle object, const Root::Vector3&) override
    {
        Record("SetAngularVelocity", object);
    }
    Root::Vector3 Func_GetAngularVelocity(ObjectHandle object) override
    {
        Record("GetAngularVelocity", object);
        return object->AngularVelocity;
    }
    void Func_SetPhysicsType(ObjectHandle object, Game::Enum_PhysicsType type) override
    {
        Record("SetPhysicsType " + std::to_string(int(type)), object);
    }
    void Func_SetPhysicsProperty(Game::Enum_PhysicsQueued bit, ObjectHandle object) override
    {
        Record("SetPhysicsProperty " + std::to_string(int(bit)), object);
    }
    void Func_Move(ObjectHandle object, const Root::Vector3&, const Root::Vector4&, float time) override
    {
        // std::to_string prints six decimals: a time of 0.5 on an object named Crate logs "Move
        // 0.500000 Crate".
        Record("Move " + std::to_string(time), object);
    }

    // "Call Name" lines; the getters are left out unless asked for.
    QEN::Array<String> calls;
    bool recordGetters = false;
    bool locked = false;
    // Runs inside Step, as a back-end reports contacts.
    std::function<void()> onStep;
    Root::Vector3 gravity;
    // Keyed by address; an entry does not keep its object alive and stays after Unregister.
    std::map<const Game::Object*, Root::Vector3> bodyPosition;
    Root::Vector4 bodyOrientation;
    Root::Vector4 lastOrientation;
    Root::Vector3 lastVelocity;

    RecordingPhysics() = default;
    // A clone also takes over the log, the flags, onStep and the body counter.
    RecordingPhysics(const RecordingPhysics& other) = default;

private:
    void Record(const String& call, const ObjectHandle& object)
    {
        // rfind from position 0 can match only at the start, so this is a prefix test:
        // "GetPosition" is dropped, "SetPosition" is kept.
        if (!recordGetters && call.rfind("Get", 0) == 0)
            return;
        calls.push_back(call + " " + (object ? object->Name : String("null")));
    }
    uint32_t m_nextBody = 0;
};

} // namespace GameTest
