// Members whose object may be of any type derived from the declared one: the type travels with the object.
#include "Base/Serial.h"

#include "Base/SerialInternal.h"

namespace QEN {

using namespace detail;

void Serial::SerializeDynamic(
    const char* name, StrongPtr<Abstract>* pointer, StrongPtr<TypeNode> expectedType, const String& defaultValue)
{
    WeakPtr<TypeNode> type;
    if (*pointer)
        type = (*pointer)->GetType(false);
    StrongPtr<TypeNode> oldType = type.lock();

    SerializeAPINode(&type);

    StrongPtr<TypeNode> newType = type.lock();
    if (newType == oldType) {
        if (mParenting && *pointer)
            FailAssertion("!mParenting || !pointer");
    } else if (newType) {
        if (NodeType(newType) == NodeTypeUnresolved) {
            LogWarning("Type does not exist: '" + NodeURI(newType) + "'.");
            pointer->reset();
        } else if (!expectedType) {
            // The declared type is missing from the tree (a description that lacks the class, named when it was
            // bound, or a script that took the class out): nothing read can be checked against it.
            pointer->reset();
        } else if (IsA(newType, expectedType)) {
            *pointer = NewInstance(newType);
        } else {
            LogWarning("Dynamic type '" + NodeURI(newType) + "' is not a '" + NodeURI(expectedType) + "'.");
            pointer->reset();
        }
    } else {
        pointer->reset();
    }

    SerializePointer(name, pointer, false);
    Next(name, 0, true);
}

} // namespace QEN
