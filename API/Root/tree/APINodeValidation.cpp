// Root::APINode definition check: the rules that native and script names, pointers and types rely on.
#include "API/Root/tree/APINodeInternal.h"

#include "API/Root/script/Script.h"
#include "API/Root/text/Text.h"
#include "Base/EnumNames.h"

#include <unordered_set>

namespace Root {

using namespace detail;

namespace {

// Runs one tree node through a fixed series of rules and returns a message for each broken one,
// grading the whole in ErrorLevel: 0 for no message, 1 for ordinary errors, 2 for grave ones. The
// checks begin with the node itself, go on to its type and parent, and end with a walk over the
// names in the enclosing scope and, for classes, up the base chain. An unresolved type ends the
// run at once, since the later rules read that type. The small helpers build flag masks and hold
// tests that are needed more than once.
constexpr int32_t Flag(Enum_APINodeFlags flag)
{
    return int32_t(flag);
}

constexpr int32_t Generated(Enum_APINodeGeneratedFlags flag)
{
    return int32_t(flag);
}

bool IsValidScript(const QEN::StrongPtr<Script>& script)
{
    return script && script->Get_Valid();
}

// With structureByFlag the type's own E_struct flag decides what a structure is, otherwise
// Get_IsStructure does. The cpointer rule asks the first way, the rule for unflagged nodes the
// second.
bool IsPlainValueType(const APINode& type, bool structureByFlag)
{
    const bool structure = structureByFlag ? type.Has(Enum_APINodeFlags::E_struct) : type.Get_IsStructure();
    return structure || type.Is(Enum_APINodeType::E_type) || type.Get_IsIntrinsic() || type.Get_IsString();
}

// One such node on either side of a name clash makes it grave: a function against a property gives
// level 2, two functions give level 1.
bool IsGraveKind(const APINode& node)
{
    return node.Is(Enum_APINodeType::E_class) || node.Is(Enum_APINodeType::E_type) || node.Is(Enum_APINodeType::E_enum)
        || node.Is(Enum_APINodeType::E_flags) || node.Is(Enum_APINodeType::E_property);
}

} // namespace

QEN::Array<String> APINode::Func_CheckErrors()
{
    ErrorLevel = 0;
    QEN::Array<String> errors;
    QEN::StrongPtr<APINode> type = Get_Type().lock();
    QEN::StrongPtr<APINode> parent = Parent.lock();
    // A node without a parent counts as sitting in the root, so a parentless class passes the
    // nesting rule below.
    const int32_t parentKind = parent ? parent->NodeType : int32_t(Enum_APINodeType::E_root);
    const bool user = Has(Enum_APINodeGeneratedFlags::E_user);

    if (user) {
        if (!Name.empty() && !Text::Func_ValidateIdentifier(Name))
            errors.push_back("Name contains invalid characters to be used as an identifier.");
        if (Is(Enum_APINodeType::E_property)) {
            const bool scripts = IsValidScript(Get_GetterScript()) || IsValidScript(Get_SetterScript());
            // Any one of the three flags is a mark, so a user property that is only readonly still
            // needs a valid script; either the getter or the setter will do.
            const int32_t marks = Flags
                & (Flag(Enum_APINodeFlags::E_readonly) | Flag(Enum_APINodeFlags::E_scripted)
                    | Flag(Enum_APINodeFlags::E_transparent));
            if (scripts && marks == 0)
                errors.push_back("Property has getter/setter scripts without being flagged as scripted.");
            else if (!scripts && marks != 0)
                errors.push_back("Property is flagged as scripted but doesn't have getter/setter scripts.");
        }
    }

    if (type && type->Is(Enum_APINodeType::E_unresolved)) {
        errors.push_back("Specified type could not be resolved.");
        ErrorLevel = Is(Enum_APINodeType::E_class) ? 2 : 1;
        return errors;
    }

    if (type) {
        // The set is what ends this walk when types refer to each other in a ring. With A typed B
        // and B typed A, checking A visits A, B, then A again, and the second insert fails.
        std::unordered_set<const APINode*> seen;
        for (QEN::StrongPtr<APINode> step = type->Get_Type().lock(); step; step = step->Get_Type().lock()) {
            if (!seen.insert(step.Ptr()).second) {
                errors.push_back("Cyclical type reference.");
                ErrorLevel = 2;
                break;
            }
        }
    }

    if (Is(Enum_APINodeType::E_class)) {
        // AbstractType() is exempt as a base, so classes and structs alike may derive from it
        // whatever its own flag says.
        if (type && type != AbstractType()
            && (!type->Is(Enum_APINodeType::E_class)
                || type->Has(Enum_APINodeFlags::E_struct) != Has(Enum_APINodeFlags::E_struct)))
            errors.push_back("Class must inherit from class with same struct flag.");
        if (parentKind != int32_t(Enum_APINodeType::E_namespace) && parentKind != int32_t(Enum_APINodeType::E_root))
            errors.push_back("Nested classes are not supported.");
        if (type && type->Has(Enum_APINodeGeneratedFlags::E_primary)) {
            errors.push_back("Class cannot inherit from a resource class. Please use resource members to expand on "
                             "a resource class.");
            ErrorLevel = 2;
        }
    } else if (Has(Enum_APINodeFlags::E_cpointer)) {
        const bool secret = Visibility == int32_t(Enum_APINodeVisibility::E_secret);
        // Three cases may point at a standard class: a secret node that is no property, a secret
        // transient property, and a non-secret argument whose parent is secret.
        const bool exempt = (secret && !Is(Enum_APINodeType::E_property))
            || (secret && Is(Enum_APINodeType::E_property) && Has(Enum_APINodeFlags::E_transient))
            || (Is(Enum_APINodeType::E_arg) && !secret && parent
                && parent->Visibility == int32_t(Enum_APINodeVisibility::E_secret));
        if (type && !IsPlainValueType(*type, true) && !exempt)
            errors.push_back("Invalid use of cpointer flag used when type is a standard class.");
    } else if (Flags & (Flag(Enum_APINodeFlags::E_pointer) | Flag(Enum_APINodeFlags::E_weak))) {
        // This chain reports at most one error, and the order matters: the type must be known to
        // exist before Get_IsClass is asked. A node that also has E_cpointer never gets here, as
        // the branch above takes it.
        if (!type)
            errors.push_back("Pointer must have its type specified.");
        else if (!type->Get_IsClass())
            errors.push_back("Invalid use of strong/weak pointer flags used when type is not a standard class.");
        else if (Has(Enum_APINodeFlags::E_pointer) && Has(Enum_APINodeFlags::E_weak))
            errors.push_back("Pointer cannot be both strong and weak.");
    } else {
        // Only user nodes are held to this; generated or native ones may name a class type without
        // a pointer flag.
        if (user && type && !IsPlainValueType(*type, false)) {
            errors.push_back("Must use strong/weak pointer when type is a class that is not a structure.");
            ErrorLevel = 2;
        }
        if (!type && Is(Enum_APINodeType::E_property))
            errors.push_back("Property must have its type specified.");
        if (!type && Is(Enum_APINodeType::E_arg))
            errors.push_back("Parameter must have its type specified.");
    }

    // Any one of these flags exempts a property from the rule below, so it fires only for a
    // property with none of them whose type is exactly AbstractType(), not a class derived from
    // it.
    constexpr int32_t stored = Flag(Enum_APINodeFlags::E_static) | Flag(Enum_APINodeFlags::E_readonly)
        | Flag(Enum_APINodeFlags::E_transparent) | Flag(Enum_APINodeFlags::E_parent)
        | Flag(Enum_APINodeFlags::E_transient) | Flag(Enum_APINodeFlags::E_dynamic);
    if (Is(Enum_APINodeType::E_property) && (Flags & stored) == 0 && type && type == AbstractType())
        errors.push_back("Cannot serialize an Abstract statically as it is abstract, use dynamic.");

    constexpr int32_t network
        = int32_t(Enum_APINodeNetworkFlags::E_server) | int32_t(Enum_APINodeNetworkFlags::E_client);
    if (Is(Enum_APINodeType::E_function) && (NetworkFlags & network) && parent && parent->Is(Enum_APINodeType::E_class)
        && !Has(Enum_APINodeFlags::E_static))
        errors.push_back("Cannot have non-static network functions.");

    constexpr int32_t generatedSkip = Generated(Enum_APINodeGeneratedFlags::E_constructor)
        | Generated(Enum_APINodeGeneratedFlags::E_cloner) | Generated(Enum_APINodeGeneratedFlags::E_spawn)
        | Generated(Enum_APINodeGeneratedFlags::E_callbacker) | Generated(Enum_APINodeGeneratedFlags::E_setter)
        | Generated(Enum_APINodeGeneratedFlags::E_getter) | Generated(Enum_APINodeGeneratedFlags::E_instance)
        | Generated(Enum_APINodeGeneratedFlags::E_primary);
    // Virtual nodes, nodes with one of the generated roles above and the special names are left
    // out of the name check, as is a node without a parent, which has no scope to search.
    if (parent && !Has(Enum_APINodeFlags::E_virtual) && (GeneratedFlags & generatedSkip) == 0 && Name != "_Copy"
        && Name != "~" && !Name.empty()) {
        const bool isOverride = Has(Enum_APINodeFlags::E_override);
        bool overrideFound = false;
        bool clashReported = false;
        QEN::StrongPtr<APINode> source = CloneSource.lock();
        QEN::StrongPtr<APINode> ownType = Type.lock();
        std::unordered_set<const APINode*> seen;
        // Starts among the node's siblings and climbs from class to base class. The set keeps the
        // walk finite even when the cycle check above has found a ring, because that error does
        // not stop the run.
        for (QEN::StrongPtr<APINode> scope = parent; scope && !clashReported && seen.insert(scope.Ptr()).second;) {
            for (const QEN::StrongPtr<APINode>& entry : scope->Children) {
                // A child is passed over when it is this node, comes from the same clone source,
                // has another name or is marked E_argument.
                APINode* child = QEN::CheckPointer(entry);
                if (child == this || (source && child->CloneSource.lock() == source) || child->Name != Name
                    || child->Has(Enum_APINodeGeneratedFlags::E_argument))
                    continue;
                if (isOverride) {
                    // An override needs a namesake of the same type; two nodes without a type also
                    // match, null being equal to null. A namesake of another type is no clash
                    // here, the search just goes on.
                    if (child->Get_Type().lock() == ownType) {
                        overrideFound = true;
                        break;
                    }
                    continue;
                }
                errors.push_back("Nodes with the same name can cause serious issues: "
                    + QEN::EnumNameOf(EnumNames_APINodeType, child->NodeType) + " " + child->GetURI());
                if (IsGraveKind(*this) || IsGraveKind(*child))
                    ErrorLevel = 2;
                // Ends both loops, so a node reports one clash at most, the nearest one up the
                // chain.
                clashReported = true;
                break;
            }
            if (clashReported || !scope->Is(Enum_APINodeType::E_class))
                break;
            scope = scope->Get_Type().lock();
            // Stops before a base that is the parent itself or the node the parent was cloned
            // from, so that the original's members are not taken for clashes with their copies.
            if (scope == parent || (scope && scope == parent->CloneSource.lock()))
                break;
        }
        if (isOverride && !overrideFound)
            errors.push_back("Node is marked as an override but does not match an inherited node.");
    }

    // Rules that set no level of their own end up at 1, while a 2 set earlier stays. ErrorLevel is
    // thus 0 exactly when the array is empty.
    if (!errors.empty() && ErrorLevel == 0)
        ErrorLevel = 1;
    return errors;
}

} // namespace Root
