// Instance state of script-defined classes: values, clones with parent links, post-init, equality,
// getter scripts and the node cache reset.
#include "API/Root/script/InstanceModel.h"

#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/InstanceSerialize.h"
#include "API/Root/script/MemberState.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/CheckPointer.h"
#include "Base/InstanceMeta.h"
#include "Base/ObjectModelHooks.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"

#include <unordered_set>
#include <vector>

namespace Root {

namespace {

// Keeps the per-object state of script-defined classes in a table of named Variants inside the
// object's InstanceMeta. Creation fills the table from the class node, cloning copies its values
// and points children at their new parent, and equality compares the names both objects hold.
// Reading a member may run its getter script instead of returning the stored value. Base code
// reaches most of this through the hooks that InstallObjectModel sets, which must be in place
// before objects depend on them.
constexpr uint32_t kEqualityExcluded = static_cast<uint32_t>(Enum_APINodeFlags::E_static)
    | static_cast<uint32_t>(Enum_APINodeFlags::E_parent) | static_cast<uint32_t>(Enum_APINodeFlags::E_nonequal);
// Position in a member's GeneratedFunctions at which SetParentLink looks up the setter.
constexpr int32_t kSetterIndex = 7;
// Bounds a chain that loops without meeting its start: in A, B, C, B, C and so on, A never
// returns, so the walk ends after 256 visits.
constexpr int kMaxChainLength = 256;

bool IsUser(const APINode& node)
{
    return HasFlag(node.GeneratedFlags, Enum_APINodeGeneratedFlags::E_user);
}

bool IsProperty(const APINode& node)
{
    return node.Is(Enum_APINodeType::E_property);
}

// Visits a class and its bases, stopping at the end of the chain or where it comes back to the start.
template <class Visit> void WalkClassChain(const QEN::StrongPtr<APINode>& start, Visit visit)
{
    QEN::StrongPtr<APINode> level = start;
    for (int steps = 0; level && steps < kMaxChainLength; ++steps) {
        visit(level);
        level = level->Get_Type().lock();
        // The start has already been visited, so a chain A, B, A visits A and B once each.
        if (level == start)
            break;
    }
}

// A member list: a null child is a broken tree and stops the process.
template <class Visit> void ForEachMember(const QEN::StrongPtr<APINode>& level, Visit visit)
{
    // A copy of the list, so the loop stays valid and the children stay alive even if a visit
    // changes the level's members.
    const QEN::Array<QEN::StrongPtr<APINode>> children = level->Children;
    for (const QEN::StrongPtr<APINode>& child : children)
        visit(*CheckPointer(child));
}

void CloneValues(QEN::Abstract& copy, const QEN::Abstract& source)
{
    // Without values in the source there is nothing to clone; otherwise the copy must already have
    // its own mMeta, which is written below without a check.
    if (!source.mMeta)
        return;
    for (const auto& [name, stored] : source.mMeta->mValues) {
        const Variant* value = std::any_cast<Variant>(&stored);
        if (!value)
            continue;
        // Weak and raw pointers keep the copy constructor's plain copies: they still name the source's targets.
        if (HasFlag(value->Get_Flags(), Enum_APINodeFlags::E_weak)
            || HasFlag(value->Get_Flags(), Enum_APINodeFlags::E_cpointer))
            continue;
        InstanceValue(*copy.mMeta, name) = value->Clone();
    }
}

void SetParentLink(QEN::Abstract& copy, QEN::Abstract& child, const APINode& level, const APINode& parentMember)
{
    QEN::StrongPtr<QEN::Abstract> self = copy.GetThis().lock();
    // A script-defined parent member lives in the child's value table and is written there
    // directly; a native one has its own storage and goes through its generated setter, with the
    // child as the object.
    if (IsUser(level)) {
        if (!child.mMeta)
            child.mMeta = std::make_unique<QEN::InstanceMeta>();
        Variant& slot = InstanceValue(*child.mMeta, parentMember.Name);
        // A weak member must get a weak link: a strong one would form a cycle with the parent's
        // own pointer to the child, and neither would be freed.
        if (HasFlag(parentMember.Flags, Enum_APINodeFlags::E_weak))
            slot.Set_Weak(self);
        else
            slot = Variant::VariantFromStrongPtr(self);
        return;
    }
    QEN::StrongPtr<APINode> setter = parentMember.GeneratedFunctions.at(kSetterIndex).lock();
    CheckPointer(setter)->Call(QEN::Array<Variant> { Variant::VariantFromStrongPtr(self) }, child.GetThis().lock());
}

// Children reached through pointer members of script-defined levels learn their new parent.
void LinkChildren(QEN::Abstract& copy, const QEN::StrongPtr<APINode>& type)
{
    // For each single pointer member of the copy's script-defined levels, looks in the pointed-to
    // class for parent members that can take the copy. If a Car holds a pointer to a Wheel, and
    // Wheel has a parent member of type Car or a base of Car, the wheel's link is set to the new
    // Car.
    WalkClassChain(type, [&](const QEN::StrongPtr<APINode>& level) {
        if (!IsUser(*level))
            return;
        ForEachMember(level, [&](const APINode& holder) {
            if (!IsProperty(holder) || !HasFlag(holder.Flags, Enum_APINodeFlags::E_pointer)
                || HasFlag(holder.Flags, Enum_APINodeFlags::E_array))
                return;
            // Walks the member's declared class and its bases, not the actual class of the child,
            // so parent members declared only in a more derived class are not seen.
            WalkClassChain(holder.Get_Type().lock(), [&](const QEN::StrongPtr<APINode>& childLevel) {
                ForEachMember(childLevel, [&](const APINode& link) {
                    QEN::StrongPtr<APINode> linkType = link.Get_Type().lock();
                    if (!IsProperty(link) || !HasFlag(link.Flags, Enum_APINodeFlags::E_parent) || !linkType
                        || !type->Func_IsA(linkType))
                        return;
                    QEN::StrongPtr<QEN::Abstract> child = InstanceValue(*copy.mMeta, holder.Name).Get_Pointer();
                    // A member that points at nothing has no child to link.
                    if (child)
                        SetParentLink(copy, *child, *childLevel, link);
                });
            });
        });
    });
}

void CloneInstanceState(QEN::Abstract& copy, const QEN::Abstract& source, const QEN::StrongPtr<APINode>& type)
{
    // The values must be cloned before the links are set, because LinkChildren takes the children
    // from the copy's table; in the other order it would redirect the children still shared with
    // the source.
    CloneValues(copy, source);
    if (type)
        LinkChildren(copy, type);
    if (QEN::StrongPtr<ObjectResource> resource = QEN::StaticCast<ObjectResource>(copy.mMeta->mObjectResource))
        resource->BindObject(copy.GetThis().lock());
}

void PostInitInstance(QEN::Abstract& object, const QEN::StrongPtr<APINode>& type)
{
    if (!IsUser(*type))
        return;
    QEN::StrongPtr<QEN::Abstract> self = object.GetThis().lock();
    // Ticks are registered only while the system runs; an object made in another state gets none
    // here.
    if (SystemInfo::State == Enum_SystemState::E_Running) {
        WalkClassChain(type, [&](const QEN::StrongPtr<APINode>& level) {
            for (const QEN::StrongPtr<APINode>& function : QEN::Array<QEN::StrongPtr<APINode>>(level->Children)) {
                const APINode& node = *CheckPointer(function);
                if (IsUser(node) && node.Is(Enum_APINodeType::E_function)
                    && HasFlag(node.Flags, Enum_APINodeFlags::E_tick)
                    && !HasFlag(node.Flags, Enum_APINodeFlags::E_static))
                    SystemInfo::Func_RegisterTick(Callback(function, StreamMemory(), self));
            }
        });
    }
    // Must come before the walk below, which dereferences mMeta for each member it initializes.
    if (!object.mMeta)
        object.mMeta = std::make_unique<QEN::InstanceMeta>();
    WalkClassChain(type, [&](const QEN::StrongPtr<APINode>& level) {
        if (!IsUser(*level))
            return;
        for (const QEN::StrongPtr<APINode>& member : QEN::Array<QEN::StrongPtr<APINode>>(level->Children)) {
            const APINode& node = *CheckPointer(member);
            // Only members flagged both override and readonly are initialized here, at the
            // script-defined levels of the chain.
            if (HasFlag(node.Flags, Enum_APINodeFlags::E_override)
                && HasFlag(node.Flags, Enum_APINodeFlags::E_readonly))
                InitMemberState(self, *object.mMeta, member, true, nullptr);
        }
    });
}

// Names only this object holds are compared; static members, parent links and members declared
// not to take part in equality are left out.
bool MatchInstanceValues(const QEN::Abstract& self, const QEN::Abstract& other)
{
    if (!other.mMeta)
        return true;
    // The object itself must have an mMeta; only the other side may lack one.
    QEN::StrongPtr<APINode> overrideType = Root::NodeOf(self.mMeta->GetOverrideType());
    for (const auto& [name, stored] : self.mMeta->mValues) {
        const Variant* otherValue = FindInstanceValue(*other.mMeta, name);
        // A name missing on the other side is no difference: {a=1, b=2} against {a=1, c=3}
        // compares only a and gives true.
        if (!otherValue)
            continue;
        // Without an override type the member flags cannot be looked up, so no shared name is left
        // out.
        if (overrideType) {
            QEN::StrongPtr<APINode> member = overrideType->Func_FindChild(QEN::StringArray { name });
            if (member && (member->Flags & kEqualityExcluded) != 0)
                continue;
        }
        const Variant* value = std::any_cast<Variant>(&stored);
        // An entry that holds no Variant is compared as an empty one.
        if (!(value ? *value : Variant()).Func_ObjectEqual(*otherValue))
            return false;
    }
    return true;
}

void InitializeMembers(
    QEN::InstanceMeta& meta, const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& classNode)
{
    // The first pass has no script context; the second, below, repeats the initialization with
    // one.
    InitMemberStates(object, meta, classNode, true, nullptr);
    // While editing, or without an app project, the values from the first pass stay as they are.
    if (SystemInfo::State == Enum_SystemState::E_Editing || !SystemInfo::Get_AppProject())
        return;
    // Values that need scripts are computed now, in a context of their own.
    const bool engineExisted = QEN::gEngine != nullptr;
    QEN::ScriptContext context = QEN::ScriptContext::Create(QEN::gEngine);
    InitMemberStates(object, meta, classNode, true, &context);
    if (!engineExisted)
        context.ReleaseEngine();
}

Variant& ValueIn(std::any& stored)
{
    // An entry that is new or holds another type becomes an empty Variant, dropping what was
    // there, so callers always get a usable reference.
    if (Variant* value = std::any_cast<Variant>(&stored))
        return *value;
    // Made in place: no temporary to move into the new entry.
    return stored.emplace<Variant>();
}

} // namespace

Variant& InstanceValue(QEN::InstanceMeta& meta, const String& name)
{
    // Looking a name up this way inserts it when missing; FindInstanceValue reads without changing
    // the table.
    return ValueIn(meta.mValues[name]);
}

Variant& InstanceValue(QEN::InstanceMeta& meta, String&& name)
{
    // A new entry can take over the name's storage instead of copying it, so the caller should not
    // use the name afterwards.
    return ValueIn(meta.mValues[std::move(name)]);
}

const Variant* FindInstanceValue(const QEN::InstanceMeta& meta, const String& name)
{
    auto found = meta.mValues.find(name);
    // The pointer form of any_cast gives null for an entry of another type, so null means either
    // no such name or no Variant under it.
    return found == meta.mValues.end() ? nullptr : std::any_cast<Variant>(&found->second);
}

// Returns the stored value, or the result of the member's getter script when it has a valid one.
// The object may be null; the script then runs without a type or an object.
Variant GetMemberValue(QEN::InstanceMeta& meta, QEN::Abstract* object, const QEN::StrongPtr<APINode>& member)
{
    const APINode& node = *CheckPointer(member);
    QEN::StrongPtr<Script> getter = node.Get_GetterScript();
    // A getter reading its own member gets the stored value instead of recursing.
    if (!getter || !getter->Get_Valid() || meta.mScriptGuard.contains(member))
        return InstanceValue(meta, node.Name);

    // The guard belongs to this object's meta and covers indirect recursion too: if the getter of
    // A reads B, and B's getter reads A, that inner read gets A's stored value.
    meta.mScriptGuard[member] = true;
    const bool engineExisted = QEN::gEngine != nullptr;
    QEN::ScriptContext context = QEN::ScriptContext::Create(QEN::gEngine,
        object ? Root::NodeOf(object->GetType()) : nullptr, object ? object->GetThis() : nullptr, member, getter);
    context.mEngine->RunScript(getter, context);
    // The getter blocks until its script has finished.
    Variant result = FinishScriptRun(context);
    // Released only after the result has been taken out of the context.
    if (!engineExisted)
        context.ReleaseEngine();
    // Erased after the script has finished; left in place, it would make every later read skip the
    // getter.
    meta.mScriptGuard.erase(member);
    return result;
}

void ClearChildNameCaches(const QEN::StrongPtr<APINode>& node)
{
    // Without recursion, each node once: a node listed under two parents is not walked again.
    std::vector<APINode*> pending { CheckPointer(node) };
    // Also ends the walk when children lead back to a node that was already cleared.
    std::unordered_set<const APINode*> seen;
    while (!pending.empty()) {
        APINode* target = pending.back();
        pending.pop_back();
        if (!seen.insert(target).second)
            continue;
        target->ChildNameCache.Clear();
        for (const QEN::StrongPtr<APINode>& child : target->Children)
            pending.push_back(CheckPointer(child));
    }
}

bool IsEnumIntHandle(const QEN::StrongPtr<APINode>& node)
{
    return node && node->Get_IsEnumInt();
}

bool IsIntrinsicHandle(const QEN::StrongPtr<APINode>& node)
{
    // Both conditions are needed: the node must be a type or a class and carry the intrinsic flag,
    // and a null handle is never intrinsic.
    return node && (node->Is(Enum_APINodeType::E_type) || node->Is(Enum_APINodeType::E_class))
        && node->Has(Enum_APINodeFlags::E_intrinsic);
}

bool IsStringHandle(const QEN::StrongPtr<APINode>& node)
{
    // Types derived from String count as well; the String node is looked up anew on each call.
    return node && node->Func_IsA(APINode::Func_FindURI("String"));
}

void InstallObjectModel()
{
    QEN::ObjectModelHooks hooks;
    // The address of the handle is passed, not its present value, so a type node bound later is
    // still seen through it.
    hooks.APINodeType = &APINode::sType;
    using TypeHandle = QEN::StrongPtr<QEN::TypeNode>;
    // Base code knows types only as TypeNode handles, so these small functions convert them with
    // NodeOf, or pass them through, before calling the functions above. A null type is not
    // accepted here.
    hooks.TypeURI = [](const TypeHandle& type) { return CheckPointer(type)->GetURI(); };
    hooks.FindType = [](const String& uri) { return TypeHandle(APINode::Func_FindURI(uri)); };
    hooks.UnregisterTicks = [](QEN::Abstract& object) { SystemInfo::Func_UnregisterTicks(&object); };
    hooks.CloneInstanceState = [](QEN::Abstract& copy, const QEN::Abstract& source, const TypeHandle& type) {
        CloneInstanceState(copy, source, NodeOf(type));
    };
    hooks.PostInitInstance
        = [](QEN::Abstract& object, const TypeHandle& type) { PostInitInstance(object, NodeOf(type)); };
    // Needs no wrapper, because its parameters contain no type handle to convert.
    hooks.MatchInstanceValues = MatchInstanceValues;
    hooks.InitializeMembers = [](QEN::InstanceMeta& meta, const QEN::StrongPtr<QEN::Abstract>& object,
                                  const TypeHandle& classNode) { InitializeMembers(meta, object, NodeOf(classNode)); };
    QEN::SetObjectModelHooks(hooks);
}

} // namespace Root
