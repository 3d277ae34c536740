// Script-defined API functions called natively: a context of the function's own, a temporary engine
// when none exists, the arguments as locals and the script's return value as the result.
#include "Engine/UserFunctionRunner.h"

#include "API/Root/script/Script.h"
#include "Base/Abstract.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"

#include <memory>

namespace QEN {

void RunUserFunction(Root::APINode::UserFunctionRun& run)
{
    const bool engineExisted = gEngine != nullptr;
    Root::APINode& function = run.function;
    WeakPtr<Root::APINode> thisType;
    if (run.self)
        thisType = Root::NodeOf(run.self->GetType(false));
    // A context that may pause outlives this call, so every context lives on the heap; made there in place rather
    // than moved there.
    std::unique_ptr<ScriptContext> context(new ScriptContext(
        ScriptContext::Create(nullptr, thisType.lock(), run.self, function.Self(), function.Get_Script())));
    for (auto& [name, value] : run.locals)
        context->Local(name) = value;
    context->mEngine->RunScript(function.Get_Script(), *context);
    if (run.keepPausedContext && context->mPause) {
        // The paused script resumes later in this context; the engine made for it stays too.
        run.paused = true;
        run.pausedContext = context.release();
        return;
    }
    run.result = context->Returned();
    if (!engineExisted && !run.keepPausedContext)
        context->ReleaseEngine();
}

} // namespace QEN
