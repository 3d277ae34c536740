// The script engine. This is the part the object model uses; the Lua engine grows it.
#pragma once

#include "Base/Ptr.h"

namespace Root {
class APINode;
class Script;
} // namespace Root

namespace QEN {

class ScriptContext;

class Engine {
public:
    // Runs a script for a node in a context. A script that waits leaves the context paused, to be
    // resumed by the engine's wait loop; a finished run leaves its value in the context's mReturn.
    // Until scripts can run here, a run ends at once with no value.
    void RunScript(const StrongPtr<Root::Script>& script, const StrongPtr<Root::APINode>& node, ScriptContext* context);
};

// The script engine of the run; null while window events are pumped for a waiting script.
extern Engine* gEngine;

// Processes the pending window events once; installed by the GUI module, a no-op until then.
extern void (*gPumpEvents)();

} // namespace QEN
