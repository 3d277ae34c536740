// The member-state initializer, the suitability test and default objects.
#include "API/Root/script/MemberState.h"

#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/InstanceSerialize.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/InstanceMeta.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"

namespace Root {

namespace {

// Prepares the values an instance holds for user-defined members. InitMemberState picks the
// treatment by node type: events have their entry checked, namespaces recurse into their children
// with the same values, and properties receive a default or keep what they hold. With apply set, a
// property's present value is replaced or its override carried out; without it, a value that
// passes ValueSuitsMember stays. Objects inside a freshly cloned default are then initialized in
// turn, each with its own values.
constexpr uint32_t kPointer = static_cast<uint32_t>(Enum_APINodeFlags::E_pointer);
constexpr uint32_t kWeak = static_cast<uint32_t>(Enum_APINodeFlags::E_weak);
constexpr uint32_t kCPointer = static_cast<uint32_t>(Enum_APINodeFlags::E_cpointer);
constexpr uint32_t kArray = static_cast<uint32_t>(Enum_APINodeFlags::E_array);
constexpr int32_t kSetterIndex = 7;

bool IsUser(const APINode& node)
{
    return HasFlag(node.GeneratedFlags, Enum_APINodeGeneratedFlags::E_user);
}

// An event entry may only hold a strong handle to a script.
void InitEventState(QEN::InstanceMeta& values, const APINode& member)
{
    Variant& entry = InstanceValue(values, "__Event_" + member.Name);
    if (entry.IsEmpty())
        return;
    // If the script type's node is not available, no entry can be confirmed, so a filled one is
    // cleared as well.
    QEN::StrongPtr<APINode> scriptType = Root::NodeOf(Script::sType);
    // The flags must equal the pointer flag exactly: a weak handle or an array of scripts fails
    // even though its type matches.
    if (scriptType && entry.Get_Type() == scriptType && entry.Get_Flags() == kPointer)
        return;
    entry = Variant();
}

// Writes the overriding member's default into the member it overrides: straight into the instance
// values when that destination is user-defined, otherwise through the destination's generated
// setter, so that the setter's own code runs.
void ApplyOverride(const QEN::StrongPtr<QEN::Abstract>& object, const APINode& member, const APINode& destination)
{
    Variant value = Variant::VariantOfType(member.Default, member.Get_Type().lock(), member.Flags);
    QEN::Abstract* target = CheckPointer(object);
    if (IsUser(destination)) {
        // The values belong to the object itself, not to the caller's set, and may not exist yet.
        if (!target->mMeta)
            target->mMeta = std::make_unique<QEN::InstanceMeta>();
        InstanceValue(*target->mMeta, member.Name) = value;
        return;
    }
    QEN::StrongPtr<APINode> setter = destination.GeneratedFunctions.at(kSetterIndex).lock();
    CheckPointer(setter)->Call(QEN::Array<Variant> { value }, object);
}

String ValueKey(const APINode& member)
{
    // An instance parameter is keyed by its bare name. Any other member is keyed by its dotted
    // path, so an identifier path "A::B" becomes "A.B".
    if (member.Get_HasInstanceParameter())
        return member.Name;
    // Without the module: the scope a script reads the value from is named after the module.
    return QEN::ReplaceAll(member.Func_GetIdentifierPath(false), "::", ".");
}

void InitPropertyState(const QEN::StrongPtr<QEN::Abstract>& object, QEN::InstanceMeta& values,
    const QEN::StrongPtr<APINode>& member, bool apply, QEN::ScriptContext* context)
{
    const APINode& node = *CheckPointer(member);
    // The member node's own property scripts run first, in the caller's context.
    if (context)
        ApplyPropertyScripts(*member, context);
    if (HasFlag(node.Flags, Enum_APINodeFlags::E_override)) {
        // An override whose destination is found never gets an entry under its own key, even when
        // apply is false and nothing is written. One without a destination falls through and is
        // treated as an ordinary property.
        if (QEN::StrongPtr<APINode> destination = member->Get_OverrideDestination()) {
            if (apply)
                ApplyOverride(object, node, *destination);
            return;
        }
    }
    if (HasFlag(node.Flags, Enum_APINodeFlags::E_readonly) || HasFlag(node.Flags, Enum_APINodeFlags::E_transparent))
        return;
    Variant& entry = InstanceValue(values, ValueKey(node));
    // Only a run without apply respects the present value; one of the wrong type or shape is
    // replaced even then.
    if (!apply && ValueSuitsMember(entry, member))
        return;
    // Passing apply as nested limits the descent: InitNestedObject works with apply false, so
    // defaults set inside a nested object are cloned but not descended into again.
    ApplyDefaultObject(entry, member, apply, context);
}

// Nested objects of a default value get their members set up, without replacing what suits.
void InitNestedObject(
    const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& declared, QEN::ScriptContext* context)
{
    if (!object)
        return;
    if (!object->mMeta) {
        // An object without values gets a set only if its declared type is user-defined; an object
        // that already has one is always processed.
        if (!declared || !IsUser(*declared))
            return;
        object->mMeta = std::make_unique<QEN::InstanceMeta>();
    }
    // The members come from the declared type, and the values go into the nested object's own set.
    InitMemberStates(object, *object->mMeta, declared, false, context);
}

} // namespace

void InitMemberState(QEN::StrongPtr<QEN::Abstract> object, QEN::InstanceMeta& values, QEN::StrongPtr<APINode> member,
    bool apply, QEN::ScriptContext* context)
{
    const APINode& node = *CheckPointer(member);
    // A member that is not user-defined is skipped whole, so a namespace of that kind hides its
    // children from the walk too.
    if (!IsUser(node))
        return;
    switch (Enum_APINodeType(node.NodeType)) {
    case Enum_APINodeType::E_event:
        InitEventState(values, node);
        break;
    case Enum_APINodeType::E_namespace:
        InitMemberStates(object, values, member, apply, context);
        break;
    case Enum_APINodeType::E_property:
        InitPropertyState(object, values, member, apply, context);
        break;
    default:
        break;
    }
}

void InitMemberStates(QEN::StrongPtr<QEN::Abstract> object, QEN::InstanceMeta& values, QEN::StrongPtr<APINode> node,
    bool apply, QEN::ScriptContext* context)
{
    // A copy: a member's initialization may not change which members are visited.
    const QEN::Array<QEN::StrongPtr<APINode>> children = CheckPointer(node)->Children;
    for (const QEN::StrongPtr<APINode>& child : children)
        InitMemberState(object, values, child, apply, context);
}

bool ValueSuitsMember(const Variant& value, const QEN::StrongPtr<APINode>& member)
{
    const APINode& node = *CheckPointer(member);
    QEN::StrongPtr<APINode> type = node.Get_Type().lock();
    // Only these three flags of the member count as shape; others, such as readonly, do not affect
    // the match.
    const uint32_t shape = node.Flags & (kPointer | kWeak | kArray);
    // The cpointer flag is ignored on the value, but any other extra flag makes it unsuitable. For
    // an array member, array plus cpointer matches, while array plus pointer does not.
    const bool shapeMatches = (value.Get_Flags() & ~kCPointer) == shape;
    QEN::StrongPtr<APINode> valueType = value.Get_Type();
    if (valueType && valueType->Func_IsA(type))
        return shapeMatches;
    const bool isInteger
        = valueType && (valueType == APINode::Func_FindURI("int") || valueType == APINode::Func_FindURI("Long"));
    // Enum members also accept plain int or Long values, still subject to the shape test. A value
    // without a type reaches the final false.
    if (isInteger && type && type->Get_IsEnumInt())
        return shapeMatches;
    return false;
}

void ApplyDefaultObject(Variant& value, const QEN::StrongPtr<APINode>& member, bool nested, QEN::ScriptContext* context)
{
    const APINode& node = *CheckPointer(member);
    const Variant& defaultObject = node.Get_DefaultObject();
    if (ValueSuitsMember(defaultObject, member)) {
        // The slot takes a clone, so the member's default object itself is not handed to the
        // instance.
        value = defaultObject.Clone();
        if (!nested || !HasFlag(node.Flags, Enum_APINodeFlags::E_pointer))
            return;
        QEN::StrongPtr<APINode> declared = node.Get_Type().lock();
        if (HasFlag(node.Flags, Enum_APINodeFlags::E_array)) {
            // A null result means there are no elements to visit; null elements are skipped by
            // InitNestedObject.
            if (const auto* elements = value.PointerArray()) {
                for (const QEN::StrongPtr<QEN::Abstract>& element : *elements)
                    InitNestedObject(element, declared, context);
            }
        } else {
            InitNestedObject(value.Get_Pointer(), declared, context);
        }
        return;
    }
    // A default with neither type nor flags counts as absent and is passed over silently. One that
    // is present but unsuitable is logged, at a lower level in the three server modes.
    if (nested && (defaultObject.Get_Type() || defaultObject.Get_Flags() != 0)) {
        const bool server = SystemInfo::LaunchMode == Enum_SystemLaunchMode::E_Server
            || SystemInfo::LaunchMode == Enum_SystemLaunchMode::E_Master
            || SystemInfo::LaunchMode == Enum_SystemLaunchMode::E_Slave;
        QEN::LogAt(server ? Enum_LogLevel::E_Verbose : Enum_LogLevel::E_Warning,
            "Malformed default object for: " + node.GetURI());
    }
    // With a script context the value stays: the scripts may have set it.
    if (!context)
        value = Variant::VariantOfType(String(), node.Get_Type().lock(), node.Flags);
}

} // namespace Root
