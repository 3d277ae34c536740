// The stored state of instances of script-defined classes: the members, event handlers and override
// marks their type nodes declare, written back through setter scripts, and the property scripts.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Ptr.h"

namespace QEN {
class Abstract;
class InstanceMeta;
class ScriptContext;
class Serial;
} // namespace QEN

namespace Root {

class APINode;

// The members of every script-defined class in the object's type chain, walked by the serializer.
// Installed as the object model's default Serialize of instance members.
void SerializeInstanceMembers(QEN::Abstract& object, QEN::Serial* serial);

// Stores a member value: through the member's setter script when it has a valid one that is not
// already running on this instance, else straight into the instance values.
void SetMemberValue(
    QEN::InstanceMeta& meta, QEN::Abstract* object, const QEN::StrongPtr<APINode>& member, const Variant& value);

// The return value of a getter, setter or property script run that may have paused: the caller waits
// until it has finished, handing each round to the window event pump with no engine set. When nothing
// can resume the run, the caller stops waiting with an error and an empty value; the run stays with
// its engine.
Variant FinishScriptRun(QEN::ScriptContext& context);

// Runs every property script of the object and assigns each result to its property. Without a
// context each script runs in one of its own.
void ApplyPropertyScripts(QEN::Abstract& object, QEN::ScriptContext* context);

} // namespace Root
