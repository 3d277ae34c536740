// The instance state of script-defined classes behind the object model: values, clones, post-init,
// equality and getter scripts. InstallObjectModel hands these to the object model.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Ptr.h"

namespace QEN {
class Abstract;
class InstanceMeta;
} // namespace QEN

namespace Root {

class APINode;

// The instance value of that name, created empty when missing.
Variant& InstanceValue(QEN::InstanceMeta& meta, const String& name);
// The same, a name made for it moved into a new entry rather than copied (a resource's name may be megabytes).
Variant& InstanceValue(QEN::InstanceMeta& meta, String&& name);
// The instance value of that name, or null when there is none.
const Variant* FindInstanceValue(const QEN::InstanceMeta& meta, const String& name);

// The member's current value: from its getter script when it has a valid one that is not already
// running on this instance, else the stored value.
Variant GetMemberValue(QEN::InstanceMeta& meta, QEN::Abstract* object, const QEN::StrongPtr<APINode>& member);

// Empties the child-name caches of the node and its descendants.
void ClearChildNameCaches(const QEN::StrongPtr<APINode>& node);

// Type tests on node handles; false for an empty handle.
bool IsEnumIntHandle(const QEN::StrongPtr<APINode>& node);
bool IsIntrinsicHandle(const QEN::StrongPtr<APINode>& node);
bool IsStringHandle(const QEN::StrongPtr<APINode>& node);

// Installs the API tree's and the variants' services into the object model.
void InstallObjectModel();

} // namespace Root
