// Binding of the project, its records, the plug-in, configuration and theme classes to their API type nodes.
#pragma once

#include "Base/Abstract.h"
#include "Base/String.h"

namespace Root {

class APINode;

// Sets each class's type node, creator and equality, and Root.Plugin's URI look-up.
void RegisterProjectTypes();

// The plug-in of that name (exact bytes), the first listed when two share it; null when none has it.
QEN::StrongPtr<QEN::Abstract> FindPluginURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<APINode>& type);

} // namespace Root
