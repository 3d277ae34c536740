// The state of one script run. This is the part the object model uses; the Lua engine grows it.
#pragma once

#include "API/Root/Variant.h"
#include "Base/InstanceMeta.h"
#include "Base/Ptr.h"

#include <memory>

namespace Root {
class APINode;
class Script;
} // namespace Root

namespace QEN {

class Abstract;
class Engine;

class ScriptContext {
public:
    ScriptContext() = default;
    ~ScriptContext();
    ScriptContext(ScriptContext&&) = default;
    ScriptContext& operator=(ScriptContext&&) = default;

    // A context for a run on the engine; without an engine it makes one, makes it the global
    // engine and remembers to release it.
    static ScriptContext Create(Engine* engine, const StrongPtr<Root::APINode>& type = nullptr,
        const WeakPtr<Abstract>& self = nullptr, const StrongPtr<Root::APINode>& member = nullptr,
        const StrongPtr<Root::Script>& script = nullptr);

    // Ends a context that made its own engine: deletes it and restores the previous one.
    void ReleaseEngine();

    Engine* mEngine = nullptr;
    StrongPtr<Root::APINode> mType;
    WeakPtr<Abstract> mThis;
    StrongPtr<Root::APINode> mMember;
    StrongPtr<Root::Script> mScript;
    InstanceMeta mLocals;
    Root::Variant mReturn;
    Engine* mPreviousEngine = nullptr;
    bool mPaused = false;

private:
    std::unique_ptr<Engine> mOwnedEngine;
};

} // namespace QEN
