// The fatal path of the null-pointer guard.
#include "Base/CheckPointer.h"

#include "Base/Log.h"
#include "Base/ObjectModelHooks.h"

namespace QEN {

// Builds the fatal message from the type's URI when the node is still alive and the hook is set,
// else a general one, and stops the process.
void ReportNullPointer(const WeakPtr<TypeNode>* typeNode)
{
    const ObjectModelHooks& hooks = GetObjectModelHooks();
    StrongPtr<TypeNode> type = typeNode ? typeNode->lock() : nullptr;
    const String text = type && hooks.TypeURI ? "Unexpected null pointer of type: " + hooks.TypeURI(type)
                                              : String("Unexpected null pointer of unknown type.");
    // FatalStop does not return, so the destructor would never release this reference.
    type.reset();
    FatalStop(text);
}

} // namespace QEN
