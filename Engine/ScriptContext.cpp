// Script contexts and the engine a context makes for itself.
#include "Engine/ScriptContext.h"

#include "Engine/Engine.h"

namespace QEN {

// Defined here, where Engine is a complete type: the header only declares it, and deleting through
// mOwnedEngine needs the full class.
ScriptContext::~ScriptContext() = default;

ScriptContext ScriptContext::Create(Engine* engine, const StrongPtr<Root::APINode>& type, const WeakPtr<Abstract>& self,
    const StrongPtr<Root::APINode>& member, const StrongPtr<Root::Script>& script)
{
    ScriptContext context;
    // Saved before the global can change, so that ReleaseEngine has the earlier engine to put
    // back.
    context.mPreviousEngine = gEngine;
    if (!engine) {
        context.mOwnedEngine = std::make_unique<Engine>();
        engine = context.mOwnedEngine.get();
        gEngine = engine;
    }
    context.mEngine = engine;
    context.mType = type;
    context.mThis = self;
    context.mMember = member;
    context.mScript = script;
    return context;
}

void ScriptContext::ReleaseEngine()
{
    if (!mOwnedEngine)
        return;
    // If another engine has become the global one since, it is left in place.
    if (gEngine == mOwnedEngine.get())
        gEngine = mPreviousEngine;
    mOwnedEngine.reset();
    mEngine = nullptr;
}

} // namespace QEN
