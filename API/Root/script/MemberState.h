// The member-state initializer: prepares the instance values of one member of a script-defined class.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Ptr.h"

namespace QEN {
class Abstract;
class InstanceMeta;
class ScriptContext;
} // namespace QEN

namespace Root {

class APINode;

// Gives an event member a clean handler entry, a property its initial value (or keeps a present
// value that suits it), and carries an override down to the member it overrides.
void InitMemberState(QEN::StrongPtr<QEN::Abstract> object, QEN::InstanceMeta& values, QEN::StrongPtr<APINode> member,
    bool apply, QEN::ScriptContext* context);
// InitMemberState for each child of the node, in order.
void InitMemberStates(QEN::StrongPtr<QEN::Abstract> object, QEN::InstanceMeta& values, QEN::StrongPtr<APINode> node,
    bool apply, QEN::ScriptContext* context);

// Whether a present value may stay as the member's value: of its type (or an int for an enum)
// and of its shape.
bool ValueSuitsMember(const Variant& value, const QEN::StrongPtr<APINode>& member);

// Makes the member's default object, or its type's default, the value of the slot.
void ApplyDefaultObject(
    Variant& value, const QEN::StrongPtr<APINode>& member, bool nested, QEN::ScriptContext* context);

} // namespace Root
