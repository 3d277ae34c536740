// The script engine.
#include "Engine/Engine.h"

#include "Engine/ScriptContext.h"

namespace QEN {

Engine* gEngine = nullptr;
void (*gPumpEvents)() = nullptr;

void Engine::RunScript(
    const StrongPtr<Root::Script>& script, const StrongPtr<Root::APINode>& node, ScriptContext* context)
{
    if (context)
        context->mPaused = false;
}

} // namespace QEN
