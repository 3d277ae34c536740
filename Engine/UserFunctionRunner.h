// Native calls of script-defined API functions: the runner behind Root::APINode's call family.
#pragma once

#include "API/Root/tree/APINode.h"

namespace QEN {

// Runs the function's script in a new context with the read arguments as locals; an engine made for
// the call is released afterwards unless the caller keeps a paused context.
void RunUserFunction(Root::APINode::UserFunctionRun& run);

} // namespace QEN
