// A function node bound to an object and a stream of arguments, called later: event handlers, tick
// functions, log callbacks and wait actions are held this way.
#pragma once

#include "API/Root/variant/StreamMemory.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace QEN {
class Abstract;
class Engine;
class Serial;
extern Engine* gEngine;
} // namespace QEN

namespace Root {

class APINode;

// The engine a binding was made under is current for a call, and the previous one comes back afterwards.
class EngineSwitch {
public:
    explicit EngineSwitch(QEN::Engine* bound)
        : m_previous(QEN::gEngine)
    {
        if (bound)
            QEN::gEngine = bound;
    }
    ~EngineSwitch() { QEN::gEngine = m_previous; }
    EngineSwitch(const EngineSwitch&) = delete;
    EngineSwitch& operator=(const EngineSwitch&) = delete;

private:
    QEN::Engine* m_previous;
};

class Callback {
public:
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType() { return sType; }

    Callback() = default;
    // Binds the function: checks that it can be called and holds a native callback object strongly.
    Callback(const QEN::StrongPtr<APINode>& function, const StreamMemory& parameters,
        const QEN::StrongPtr<QEN::Abstract>& self);
    // The engine's own tick and log entries: bound without arguments and without the binding's checks.
    Callback(const QEN::StrongPtr<APINode>& function, std::nullptr_t, const QEN::StrongPtr<QEN::Abstract>& self);

    // First, in one cache line: what the frame tick reads of every tick entry each frame.
    QEN::WeakPtr<APINode> Function;
    QEN::WeakPtr<QEN::Abstract> This;
    QEN::Engine* BoundEngine = nullptr;
    float TickCallTime = 0.0f;
    float TickCallInterval = 0.015f;
    // Set by the module that made a tick entry for an object whose tick may find nothing to do: asked in place of
    // the call, it does what the call would have done before it found that, and answers whether the call is spared
    // (true also vouches that the entry's function and object live). A new function or object clears it.
    bool (*Quiet)(const Callback& entry) = nullptr;
    bool DebugHadThis = false;
    // Compared only, never dereferenced.
    const void* ThisPointer = nullptr;
    String FunctionURI;
    StreamMemory Parameters;
    QEN::StrongPtr<QEN::Abstract> ThisStrong;
    String DebugFunctionPath;

    // The function, found again by its URI when its node has gone.
    QEN::StrongPtr<APINode> Get_Function();
    void Set_Function(const QEN::WeakPtr<APINode>& function);
    const StreamMemory& Get_Parameters() const { return Parameters; }
    void Set_Parameters(const StreamMemory& parameters) { Parameters = parameters; }
    QEN::WeakPtr<QEN::Abstract> Get_This() const { return This; }
    void Set_This(const QEN::WeakPtr<QEN::Abstract>& self)
    {
        This = self;
        Quiet = nullptr;
    }
    QEN::StrongPtr<QEN::Abstract> Get_ThisStrong() const { return ThisStrong; }
    void Set_ThisStrong(const QEN::StrongPtr<QEN::Abstract>& self)
    {
        ThisStrong = self;
        Quiet = nullptr;
    }
    float Get_TickCallTime() const { return TickCallTime; }
    void Set_TickCallTime(float time) { TickCallTime = time; }
    float Get_TickCallInterval() const { return TickCallInterval; }
    void Set_TickCallInterval(float interval) { TickCallInterval = interval; }
    bool Get_DebugHadThis() const { return DebugHadThis; }
    void Set_DebugHadThis(bool hadThis) { DebugHadThis = hadThis; }
    const String& Get_DebugFunctionPath() const { return DebugFunctionPath; }
    void Set_DebugFunctionPath(const String& path) { DebugFunctionPath = path; }

    void Func_CallVoid();
    // Func_CallVoid with a copy of the arguments, touching this callback no more once the function runs: the frame
    // tick calls its entries where they are listed, and an entry may leave the list during its own call.
    void CallVoidInPlace() const;
    bool Func_CallBool();
    // Replaces the arguments with the one object, then calls.
    void Func_CallVoidObject(const QEN::StrongPtr<QEN::Abstract>& object);
    // The function is alive and so is the object, when one was given.
    bool Get_Valid() const;

    bool operator==(const Callback& other) const;

    // A callback is run-time state: nothing is stored.
    void Serialize(QEN::Serial*) { }

private:
    void CallVoidWith(StreamMemory& parameters) const;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Callback, "class Root::Callback")
