// Binding of the project, its records, the plug-in, module, configuration and theme classes to their API type nodes.
#pragma once

#include "Base/Abstract.h"
#include "Base/String.h"

namespace Root {

class APINode;

// Sets each class's type node, creator and equality, and the URI look-ups of Root.Plugin and Root.Module.
void RegisterProjectTypes();

} // namespace Root
