// Root::APINode type references that resolve again from their URI text, and the type tests.
#include "API/Root/tree/APINodeInternal.h"

#include "API/Root/system/SystemInfo.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_set>

namespace Root {

using namespace detail;

namespace detail {

QEN::StrongPtr<APINode> Intrinsic(const char* name)
{
    if (!QEN::gAPI)
        return {};
    QEN::ApiBuilder& api = *QEN::gAPI;
    const struct {
        const char* name;
        const QEN::StrongPtr<APINode>* handle;
    } table[] = { { "byte", &api.mByte }, { "short", &api.mShort }, { "int", &api.mInt }, { "Long", &api.mLong },
        { "float", &api.mFloat }, { "double", &api.mDouble }, { "bool", &api.mBool }, { "String", &api.mString },
        { "LocalizedString", &api.mLocalizedString } };
    for (const auto& entry : table) {
        if (String(entry.name) == name)
            return *entry.handle;
    }
    return {};
}

QEN::StrongPtr<APINode> AbstractType()
{
    return Root::NodeOf(QEN::Abstract::sType);
}

Enum_LogLevel LaunchModeLevel(Enum_LogLevel clientLevel)
{
    const auto mode = int32_t(SystemInfo::LaunchMode);
    if (mode == int32_t(Enum_SystemLaunchMode::E_Client) || mode == int32_t(Enum_SystemLaunchMode::E_Process))
        return clientLevel;
    return Enum_LogLevel::E_Verbose;
}

} // namespace detail

namespace {

bool StartsWith(const String& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// An application-relative path survives resolution to a node whose URI is written otherwise.
void FollowURI(String& typeURI, const String& nodeURI)
{
    if (StartsWith(typeURI, "App.") && !StartsWith(nodeURI, "App."))
        return;
    typeURI = nodeURI;
}

// By identity with the builder's handles: the type tests run for values on every frame.
bool IsOneOf(const APINode* node, std::initializer_list<QEN::StrongPtr<APINode> QEN::ApiBuilder::*> handles)
{
    if (!QEN::gAPI || !node)
        return false;
    for (QEN::StrongPtr<APINode> QEN::ApiBuilder::*handle : handles) {
        if (((*QEN::gAPI).*handle).Ptr() == node)
            return true;
    }
    return false;
}

} // namespace

QEN::WeakPtr<APINode> APINode::Get_Type()
{
    // A resolved type, the usual case, needs no hold on it: nothing below can release it.
    if (const APINode* resolved = Type.PtrIfAlive(); resolved && !resolved->Is(Enum_APINodeType::E_unresolved)) {
        if (!resolved->HasURI(TypeURI))
            FollowURI(TypeURI, resolved->KnownURI());
        return Type;
    }
    QEN::StrongPtr<APINode> type = Type.lock();
    if (type && type->Is(Enum_APINodeType::E_unresolved)) {
        type = Func_FindURI(type->Name, type->Get_UnresolvedDomain().lock());
        Type = type;
    }
    if (type) {
        // Most reads find the text naming the type already: it is built only when it differs.
        if (!type->HasURI(TypeURI))
            FollowURI(TypeURI, type->KnownURI());
    } else {
        type = Func_FindURI(TypeURI);
        Type = type;
    }
    if (type && type->Is(Enum_APINodeType::E_unresolved) && (TypeURI == "App" || StartsWith(TypeURI, "App."))) {
        QEN::StrongPtr<APINode> top = Self();
        while (QEN::StrongPtr<APINode> parent = top->Parent.lock())
            top = parent;
        QEN::StringArray segments = QEN::SplitString(TypeURI, ".");
        segments.erase(segments.begin());
        QEN::StrongPtr<APINode> found = top->Func_FindChild(segments);
        if (found && !found->Is(Enum_APINodeType::E_arg))
            Type = found;
    }
    return Type;
}

const String& APINode::KnownURI() const
{
    // One slot for each node by its address: the descriptions type a few hundred nodes, each many times over, and a
    // slot a node shares with another only costs a rebuilt text.
    struct Known {
        const APINode* node = nullptr;
        String uri;
    };
    constexpr size_t kSlots = 1024;
    thread_local std::unique_ptr<Known[]> known;
    if (!known)
        known = std::make_unique<Known[]>(kSlots);
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    Known& entry = known[((address >> 4) * 0x9E3779B97F4A7C15ull) >> 54];
    static_assert(kSlots == size_t(1) << (64 - 54));
    if (entry.node != this || !HasURI(entry.uri)) {
        entry.node = this;
        entry.uri = GetURI();
    }
    return entry.uri;
}

void APINode::Set_Type(const QEN::WeakPtr<APINode>& type)
{
    Type = type;
    if (QEN::StrongPtr<APINode> node = Type.lock()) {
        if (!node->HasURI(TypeURI))
            FollowURI(TypeURI, node->KnownURI());
    } else {
        TypeURI.clear();
    }
}

const QEN::Array<QEN::WeakPtr<APINode>>& APINode::Get_GeneratedFunctions()
{
    const QEN::Array<String>& uris = Get_GeneratedFunctionURIs();
    for (uint32_t i = 0; i < GeneratedFunctions.Size() && i < uris.Size(); ++i) {
        if (GeneratedFunctions.Get(int32_t(i)).lock() || uris[i].empty())
            continue;
        // Only a found function makes the table's storage.
        if (QEN::StrongPtr<APINode> found = Func_FindURI(uris[i]))
            GeneratedFunctions[i] = found;
    }
    return GeneratedFunctions.View();
}

void APINode::Set_GeneratedFunctions(const QEN::Array<QEN::WeakPtr<APINode>>& functions)
{
    GeneratedFunctions = functions;
    QEN::Array<String> uris;
    for (const QEN::WeakPtr<APINode>& function : functions) {
        QEN::StrongPtr<APINode> node = function.lock();
        uris.push_back(node ? node->GetURI() : String());
    }
    if (m_rarities.HasStorage() || !uris.empty())
        m_rarities.Writable().GeneratedFunctionURIs = std::move(uris);
}

bool APINode::Func_IsA(const QEN::StrongPtr<APINode>& other) const
{
    return IsA(other.Ptr());
}

bool APINode::IsA(const APINode* target) const
{
    // The caller holds both nodes and the tree owns every node of a type chain, so nothing here can release one:
    // the links are read without taking references. This test runs for every object of every frame.
    if (target == this)
        return true;
    if (!target)
        return false;
    const APINode* source = CloneSource.PtrIfAlive();
    const APINode* targetSource = target->CloneSource.PtrIfAlive();
    if (targetSource == this || source == target || (source && source == targetSource))
        return true;
    if (Is(Enum_APINodeType::E_unresolved)) {
        QEN::LogError("Checked type of an unresolved type.");
        return false;
    }
    if (target->Is(Enum_APINodeType::E_unresolved))
        return false;
    if (target == QEN::Abstract::sType.PtrIfAlive())
        return Get_IsClass();
    // A chain that loops without passing this node is cut at the first repeat. Chains are short: the steps are kept
    // in a small array, those of a longer chain in a set.
    constexpr size_t kFewSteps = 32;
    const APINode* few[kFewSteps];
    size_t count = 0;
    std::optional<std::unordered_set<const APINode*>> seen;
    auto firstVisit = [&](const APINode* node) {
        if (count < kFewSteps) {
            if (std::find(few, few + count, node) != few + count)
                return false;
            few[count++] = node;
            return true;
        }
        if (!seen)
            seen.emplace(few, few + kFewSteps);
        return seen->insert(node).second;
    };
    const APINode* destination = CloneDestination.PtrIfAlive();
    const APINode* targetDestination = target->CloneDestination.PtrIfAlive();
    for (const APINode* step = Type.PtrIfAlive(); step && firstVisit(step); step = step->Type.PtrIfAlive()) {
        if (step == this || step == source || step == destination)
            return false;
        if (step == target || step == targetSource || step == targetDestination)
            return true;
    }
    return false;
}

bool APINode::Func_IsEither(const QEN::Array<QEN::StrongPtr<APINode>>& nodes) const
{
    for (const QEN::StrongPtr<APINode>& node : nodes) {
        if (Func_IsA(node))
            return true;
    }
    return false;
}

bool APINode::Get_IsClass() const
{
    QEN::StrongPtr<APINode> abstractType = AbstractType();
    return (abstractType && abstractType.Ptr() == this)
        || (Is(Enum_APINodeType::E_class) && !Has(Enum_APINodeFlags::E_struct));
}

bool APINode::Get_IsStructure() const
{
    return (Is(Enum_APINodeType::E_class) || Is(Enum_APINodeType::E_type)) && Has(Enum_APINodeFlags::E_struct);
}

bool APINode::Get_IsIntrinsic() const
{
    return (Is(Enum_APINodeType::E_type) && Has(Enum_APINodeFlags::E_intrinsic)) || Get_IsEnumInt();
}

bool APINode::Get_IsEnumInt() const
{
    return Is(Enum_APINodeType::E_enum) || Is(Enum_APINodeType::E_flags);
}

bool APINode::Get_IsInteger() const
{
    return IsOneOf(this,
               { &QEN::ApiBuilder::mBool, &QEN::ApiBuilder::mByte, &QEN::ApiBuilder::mShort, &QEN::ApiBuilder::mInt,
                   &QEN::ApiBuilder::mLong })
        || Get_IsEnumInt();
}

bool APINode::Get_IsFloat() const
{
    return IsOneOf(this, { &QEN::ApiBuilder::mFloat, &QEN::ApiBuilder::mDouble });
}

bool APINode::Get_IsString() const
{
    return IsOneOf(this, { &QEN::ApiBuilder::mString, &QEN::ApiBuilder::mLocalizedString });
}

bool APINode::Get_IsDataMember() const
{
    constexpr int32_t excluded = int32_t(Enum_APINodeFlags::E_static) | int32_t(Enum_APINodeFlags::E_readonly)
        | int32_t(Enum_APINodeFlags::E_transparent);
    return Is(Enum_APINodeType::E_property) && (Flags & excluded) == 0;
}

bool APINode::Get_HasDataMember()
{
    std::unordered_set<const APINode*> seen;
    for (QEN::StrongPtr<APINode> node = Self(); node && node->Is(Enum_APINodeType::E_class);
         node = node->Get_Type().lock()) {
        if (!seen.insert(node.Ptr()).second)
            return false;
        for (const QEN::StrongPtr<APINode>& child : node->Children) {
            if (QEN::CheckPointer(child)->Get_IsDataMember())
                return true;
        }
    }
    return false;
}

bool APINode::Get_HasInstanceParameter() const
{
    if (!(Is(Enum_APINodeType::E_property) || Is(Enum_APINodeType::E_function) || Is(Enum_APINodeType::E_event)))
        return false;
    QEN::StrongPtr<APINode> parent = Parent.lock();
    return parent && parent->Is(Enum_APINodeType::E_class) && !Has(Enum_APINodeFlags::E_static);
}

bool APINode::Get_IsPropertyObjectVariantTyped() const
{
    QEN::StrongPtr<APINode> variantType = Variant::sType.lock();
    if (!variantType || Type.lock() != variantType)
        return false;
    QEN::StrongPtr<APINode> parent = Parent.lock();
    QEN::StrongPtr<APINode> grandParent = parent ? parent->Parent.lock() : nullptr;
    if (!grandParent || !QEN::gAPI)
        return false;
    // Classes have no generated handle: the type is found by name.
    QEN::StrongPtr<APINode> value = QEN::gAPI->Find("Root.Value");
    QEN::StrongPtr<APINode> arrayValue = QEN::gAPI->Find("Root.ArrayValue");
    return (value && grandParent == value) || (arrayValue && grandParent == arrayValue);
}

bool APINode::IsSecret() const
{
    for (const APINode* node = this; node;) {
        if (node->Visibility == int32_t(Enum_APINodeVisibility::E_secret))
            return true;
        QEN::StrongPtr<APINode> parent = node->Parent.lock();
        node = parent.Ptr();
    }
    return false;
}

QEN::StrongPtr<APINode> APINode::Get_OverrideDestination()
{
    if (!Has(Enum_APINodeFlags::E_override))
        return {};
    QEN::StrongPtr<APINode> parent = Parent.lock();
    QEN::StrongPtr<APINode> ownType = Type.lock();
    std::unordered_set<const APINode*> seen;
    for (QEN::StrongPtr<APINode> base = parent ? parent->Get_Type().lock() : nullptr;
         base && seen.insert(base.Ptr()).second; base = base->Get_Type().lock()) {
        for (const QEN::StrongPtr<APINode>& child : base->Children) {
            APINode* candidate = QEN::CheckPointer(child);
            if (candidate->NodeType != NodeType || candidate->Name != Name)
                continue;
            if (candidate->Get_Type().lock() == ownType)
                return child;
            QEN::LogAt(LaunchModeLevel(Enum_LogLevel::E_Warning),
                "Override property doesn't match type of property it is replacing.");
        }
    }
    return {};
}

bool APINode::VariantTypeMatches(const APINode& other) const
{
    Variant mine = Get_DefaultObject();
    Variant theirs = other.Get_DefaultObject();
    QEN::StrongPtr<APINode> myType = mine.Get_Type();
    QEN::StrongPtr<APINode> theirType = theirs.Get_Type();
    if (!myType && !theirType)
        return true;
    if (!myType || !theirType)
        return false;
    if (!myType->Func_IsA(theirType) || !theirType->Func_IsA(myType))
        return false;
    if (mine.Get_IsArray() != theirs.Get_IsArray())
        return false;
    if (mine.Get_IsArray()) {
        const QEN::Array<Variant>& a = mine.GetElements();
        const QEN::Array<Variant>& b = theirs.GetElements();
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const bool equal = a[i].IsPointer() ? ObjectsEqual(a[i].GetObject(), b[i].GetObject()) : a[i] == b[i];
            if (!equal)
                return false;
        }
        return true;
    }
    if (mine.IsPointer())
        return ObjectsEqual(mine.GetObject(), theirs.GetObject());
    return mine == theirs;
}

} // namespace Root
