// The glue model: its records read once from the spawned tree, and the native type's C++ spelling.
#include "tools/bindgen/GlueModel.h"

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/GeneratedFlagIndex.h"
#include "tools/bindgen/Template.h"
#include "tools/bindgen/sourcetree/SourceGeneratorInternal.h"

#include <iterator>

namespace Bindgen {

namespace {

constexpr const char* kArrayType = "QEN::Array<{{element}}>";
constexpr const char* kStrongType = "QEN::StrongPtr<{{class}}>";
constexpr const char* kWeakType = "QEN::WeakPtr<{{class}}>";
constexpr const char* kEnumType = "QEN::Glue::EnumValue";
constexpr const char* kVoidType = "void";

} // namespace

NativeType NativeType::Element() const
{
    NativeType element = *this;
    element.array = false;
    return element;
}

String NativeType::Text() const
{
    if (array)
        return RenderTemplate(kArrayType, { { "element", Element().Text() } });
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::Void:
        return kVoidType;
    case Kind::Enum:
        return kEnumType;
    case Kind::Borrowed:
        return name;
    case Kind::Value:
    case Kind::Object:
        break;
    }
    if (holder == Holder::Strong)
        return RenderTemplate(kStrongType, { { "class", name } });
    if (holder == Holder::Weak)
        return RenderTemplate(kWeakType, { { "class", name } });
    return name;
}

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;
using Node = QEN::StrongPtr<APINode>;

// The spawn's kinds of hidden nodes, which are no declared members.
constexpr uint32_t kUndeclaredKinds = uint32_t(Enum_APINodeGeneratedFlags::E_getter)
    | uint32_t(Enum_APINodeGeneratedFlags::E_setter) | uint32_t(Enum_APINodeGeneratedFlags::E_callbacker)
    | uint32_t(Enum_APINodeGeneratedFlags::E_sender) | uint32_t(Enum_APINodeGeneratedFlags::E_branches)
    | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_add) | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_insertat)
    | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_insert) | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_removeat)
    | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_remove) | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_getat)
    | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_getbackat) | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_setat)
    | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_setbackat) | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_clear)
    | uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_size);

// The hidden node kind of each accessor, in GlueAccessor's order.
constexpr Enum_APINodeGeneratedFlags kAccessorKinds[] = { Enum_APINodeGeneratedFlags::E_getter,
    Enum_APINodeGeneratedFlags::E_setter, Enum_APINodeGeneratedFlags::E_arrayer_getat,
    Enum_APINodeGeneratedFlags::E_arrayer_getbackat, Enum_APINodeGeneratedFlags::E_arrayer_size,
    Enum_APINodeGeneratedFlags::E_arrayer_add, Enum_APINodeGeneratedFlags::E_arrayer_insertat,
    Enum_APINodeGeneratedFlags::E_arrayer_insert, Enum_APINodeGeneratedFlags::E_arrayer_removeat,
    Enum_APINodeGeneratedFlags::E_arrayer_remove, Enum_APINodeGeneratedFlags::E_arrayer_setat,
    Enum_APINodeGeneratedFlags::E_arrayer_setbackat, Enum_APINodeGeneratedFlags::E_arrayer_clear };
static_assert(std::size(kAccessorKinds) == kGlueAccessorCount, "one hidden node kind per accessor");

constexpr int32_t kFirstTestVisibility = int32_t(Root::Enum_APINodeVisibility::E_test);
constexpr int32_t kLastTestVisibility = int32_t(Root::Enum_APINodeVisibility::E_test_continuous);
constexpr int32_t kNetworkPeers
    = int32_t(Root::Enum_APINodeNetworkFlags::E_server) | int32_t(Root::Enum_APINodeNetworkFlags::E_client);

const char* const kNodeTypeNames[] = { "root", "node", "namespace", "type", "class", "property", "function", "event",
    "arg", "enum", "flags", "const", "unresolved" };

bool HasGenerated(const APINode& node, Enum_APINodeGeneratedFlags flag)
{
    return (uint32_t(node.GeneratedFlags) & uint32_t(flag)) != 0;
}

bool IsMemberKind(const APINode& node)
{
    return node.Is(Enum_APINodeType::E_property) || node.Is(Enum_APINodeType::E_function)
        || node.Is(Enum_APINodeType::E_event) || node.Is(Enum_APINodeType::E_enum)
        || node.Is(Enum_APINodeType::E_flags);
}

bool IsDeclared(const APINode& node)
{
    return IsMemberKind(node) && !node.Name.empty() && (uint32_t(node.GeneratedFlags) & kUndeclaredKinds) == 0;
}

String HandleOf(const APINode& node)
{
    String path = node.Name;
    for (Node parent = node.Parent.lock(); parent && !parent->Is(Enum_APINodeType::E_root);
         parent = parent->Parent.lock())
        path = parent->Name + "_" + path;
    const size_t kind = size_t(node.NodeType) < std::size(kNodeTypeNames) ? size_t(node.NodeType) : 1;
    return String("g_") + kNodeTypeNames[kind] + "_" + path;
}

GlueValueFlags ValueFlagsOf(const APINode& node)
{
    GlueValueFlags value;
    value.array = node.Has(Enum_APINodeFlags::E_array);
    value.pointer = node.Has(Enum_APINodeFlags::E_pointer);
    value.weak = node.Has(Enum_APINodeFlags::E_weak);
    value.cpointer = node.Has(Enum_APINodeFlags::E_cpointer);
    return value;
}

class ModuleReader {
public:
    explicit ModuleReader(GlueModule& model)
        : m_model(model)
        , m_resource(QEN::gAPI ? QEN::gAPI->Find("Root.Resource") : nullptr)
    {
    }

    void Read(const Node& module, const std::set<String>& lookUps)
    {
        m_model.name = module->Name;
        m_model.uri = module->GetURI();
        for (const Node& child : module->Children) {
            if (!child)
                continue;
            if (child->Is(Enum_APINodeType::E_class)) {
                const size_t index = ClassIndex(*child);
                std::vector<GlueMember> members = MembersOf(*child);
                m_model.classes[index].members = std::move(members);
                m_model.children.push_back({ true, index });
            } else if (Listed(*child)) {
                GlueMember member = MemberOf(*child);
                m_model.members.push_back(std::move(member));
                m_model.children.push_back({ false, m_model.members.size() - 1 });
            }
        }
        for (const String& uri : lookUps) {
            GlueNamedNode& named = m_model.named[uri];
            Node found = QEN::gAPI ? QEN::gAPI->Find(uri) : nullptr;
            named.resolved = found && !found->Is(Enum_APINodeType::E_unresolved);
            named.arrayProperty
                = found && found->Is(Enum_APINodeType::E_property) && found->Has(Enum_APINodeFlags::E_array);
        }
    }

private:
    // The members a glue emitter meets: declared ones and the spawn's branch lists.
    static bool Listed(const APINode& node)
    {
        return IsDeclared(node) || HasGenerated(node, Enum_APINodeGeneratedFlags::E_branches);
    }

    std::vector<GlueMember> MembersOf(const APINode& owner)
    {
        std::vector<GlueMember> members;
        for (const Node& child : owner.Children)
            if (child && Listed(*child))
                members.push_back(MemberOf(*child));
        return members;
    }

    size_t ClassIndex(const APINode& node)
    {
        auto known = m_classes.find(&node);
        if (known != m_classes.end())
            return known->second;
        GlueClass record;
        record.uri = node.GetURI();
        record.name = node.Name;
        record.path = node.Func_GetIdentifierPath();
        const APINode* top = &node;
        for (Node outer = node.Parent.lock(); outer && outer->Is(Enum_APINodeType::E_class);
             outer = outer->Parent.lock())
            top = outer.Ptr();
        record.topURI = top == &node ? record.uri : top->GetURI();
        record.topName = top->Name;
        const APINode* module = &node;
        for (Node parent = node.Parent.lock(); parent && !parent->Is(Enum_APINodeType::E_root);
             parent = parent->Parent.lock())
            module = parent.Ptr();
        record.module = module->Name;
        record.record = node.Has(Enum_APINodeFlags::E_struct);
        record.resource = m_resource && node.Func_IsA(m_resource);
        m_model.classes.push_back(std::move(record));
        m_classes[&node] = m_model.classes.size() - 1;
        return m_model.classes.size() - 1;
    }

    GlueType TypeOf(const APINode& node)
    {
        GlueType type;
        Node found = const_cast<APINode&>(node).Get_Type().lock();
        if (!found)
            return type;
        if (found->Is(Enum_APINodeType::E_type)) {
            type.kind = GlueType::Kind::Intrinsic;
            type.name = found->Name;
        } else if (found->Is(Enum_APINodeType::E_enum) || found->Is(Enum_APINodeType::E_flags)) {
            type.kind = GlueType::Kind::Enumeration;
        } else if (found->Is(Enum_APINodeType::E_unresolved)) {
            type.kind = GlueType::Kind::Unresolved;
            type.name = found->Name;
        } else if (found->Is(Enum_APINodeType::E_class)) {
            type.kind = GlueType::Kind::Class;
            type.classIndex = ClassIndex(*found);
        } else {
            type.kind = GlueType::Kind::Other;
        }
        return type;
    }

    GlueOwner OwnerOf(const APINode& member)
    {
        GlueOwner owner;
        Node parent = member.Parent.lock();
        if (parent && parent->Is(Enum_APINodeType::E_namespace)) {
            owner.kind = GlueOwner::Kind::Namespace;
            owner.uri = parent->GetURI();
            owner.name = parent->Name;
        } else if (parent && parent->Is(Enum_APINodeType::E_class)) {
            owner.kind = GlueOwner::Kind::Class;
            owner.classIndex = ClassIndex(*parent);
        }
        return owner;
    }

    GlueMember MemberOf(const APINode& node)
    {
        GlueMember member;
        member.kind = node.Is(Enum_APINodeType::E_property)                           ? GlueMember::Kind::Property
            : node.Is(Enum_APINodeType::E_function)                                   ? GlueMember::Kind::Function
            : node.Is(Enum_APINodeType::E_event)                                      ? GlueMember::Kind::Event
            : node.Is(Enum_APINodeType::E_enum) || node.Is(Enum_APINodeType::E_flags) ? GlueMember::Kind::Enumeration
                                                                                      : GlueMember::Kind::Other;
        member.name = node.Name;
        member.uri = node.GetURI();
        member.handle = HandleOf(node);
        member.owner = OwnerOf(node);
        member.declared = IsDeclared(node);
        GlueMemberFlags& flags = member.flags;
        flags.isStatic = node.Has(Enum_APINodeFlags::E_static);
        flags.readonly = node.Has(Enum_APINodeFlags::E_readonly);
        flags.intrinsic = node.Has(Enum_APINodeFlags::E_intrinsic);
        flags.branches = node.Has(Enum_APINodeFlags::E_branches);
        flags.tick = node.Has(Enum_APINodeFlags::E_tick);
        flags.callback = node.Has(Enum_APINodeFlags::E_callback);
        flags.constructor = HasGenerated(node, Enum_APINodeGeneratedFlags::E_constructor);
        flags.cloner = HasGenerated(node, Enum_APINodeGeneratedFlags::E_cloner);
        flags.branchList = HasGenerated(node, Enum_APINodeGeneratedFlags::E_branches);
        flags.inheritedCopy = HasGenerated(node, Enum_APINodeGeneratedFlags::E_spawn);
        flags.overrider = HasGenerated(node, Enum_APINodeGeneratedFlags::E_overrider);
        flags.secret = node.IsSecret();
        flags.selfTest = node.Visibility >= kFirstTestVisibility && node.Visibility <= kLastTestVisibility;
        flags.network = (node.NetworkFlags & kNetworkPeers) != 0;
        member.value = ValueFlagsOf(node);
        if (member.kind == GlueMember::Kind::Function)
            member.type = TypeOf(node);
        if (member.kind == GlueMember::Kind::Property) {
            member.type = TypeOf(node);
            for (size_t i = 0; i < kGlueAccessorCount; ++i) {
                const int index = QEN::GeneratedFlagIndex(uint32_t(kAccessorKinds[i]));
                if (index < 0 || size_t(index) >= node.GeneratedFunctions.size())
                    continue;
                if (Node hidden = node.GeneratedFunctions[size_t(index)].lock())
                    member.hidden[i] = { true, hidden->GetURI(), hidden->Name };
            }
            // Only an owned array points its elements back at the owner.
            if (member.value.array && !flags.isStatic) {
                const std::vector<Node> links = ParentPointerProperties(const_cast<APINode&>(node));
                if (!links.empty())
                    member.parentLink = links.front()->Name;
            }
        }
        for (const Node& child : node.Children) {
            if (!child || !child->Is(Enum_APINodeType::E_arg))
                continue;
            member.arguments.push_back({ child->Name, TypeOf(*child), ValueFlagsOf(*child), child->Default });
        }
        return member;
    }

    GlueModule& m_model;
    Node m_resource;
    std::map<const APINode*, size_t> m_classes;
};

} // namespace

GlueModule ReadGlueModule(const QEN::StrongPtr<Root::APINode>& module, const std::set<String>& lookUps)
{
    GlueModule model;
    if (module)
        ModuleReader(model).Read(module, lookUps);
    return model;
}

} // namespace Bindgen
