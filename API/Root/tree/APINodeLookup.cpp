// Root::APINode look-up: URIs, child paths, placeholders for unknown URIs, native names and siblings.
#include "API/Root/tree/APINode.h"

#include "API/Root/system/SystemInfo.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"

#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace Root {

namespace {

constexpr int32_t LocalOrArgument
    = int32_t(Enum_APINodeGeneratedFlags::E_local) | int32_t(Enum_APINodeGeneratedFlags::E_argument);

String ReplaceDoubleDollars(String text)
{
    size_t position = 0;
    while ((position = text.find("$$", position)) != String::npos) {
        text.replace(position, 2, "::");
        position += 2;
    }
    return text;
}

// Whether two texts of one length match, by fixed-size loads that overlap at the end rather than a call into the
// library: the names compared are mostly a few to a few dozen bytes long.
bool SameBytes(const char* a, const char* b, size_t size)
{
    if (size >= 8) {
        uint64_t x;
        uint64_t y;
        for (size_t at = 0; at + 8 < size; at += 8) {
            std::memcpy(&x, a + at, 8);
            std::memcpy(&y, b + at, 8);
            if (x != y)
                return false;
        }
        std::memcpy(&x, a + size - 8, 8);
        std::memcpy(&y, b + size - 8, 8);
        return x == y;
    }
    if (size >= 4) {
        uint32_t x[2];
        uint32_t y[2];
        std::memcpy(&x[0], a, 4);
        std::memcpy(&x[1], a + size - 4, 4);
        std::memcpy(&y[0], b, 4);
        std::memcpy(&y[1], b + size - 4, 4);
        return x[0] == y[0] && x[1] == y[1];
    }
    for (size_t at = 0; at < size; ++at) {
        if (a[at] != b[at])
            return false;
    }
    return true;
}

bool IsRootName(const String& name)
{
    return name.size() == 4 && SameBytes(name.data(), "Root", 4);
}

} // namespace

std::atomic<uint32_t> APINodeNameCache::s_generation { 0 };

APINodeNameCache::Store& APINodeNameCache::Fresh()
{
    Store& store = m_store.Make();
    const uint32_t generation = s_generation.load(std::memory_order_relaxed);
    if (store.generation != generation) {
        store.entries.clear();
        store.slots.clear();
        store.indexed = Indexed();
        store.generation = generation;
    }
    return store;
}

void APINodeNameCache::Put(std::string_view name, const QEN::WeakPtr<QEN::Abstract>& value, bool replace)
{
    constexpr size_t kFirstSlots = 8;
    Store& store = Fresh();
    if (store.slots.empty())
        store.slots.assign(kFirstSlots, 0);
    const size_t hash = HashName(name);
    size_t at = store.Probe(name, hash);
    if (store.slots[at] != 0) {
        if (replace)
            store.entries[store.slots[at] - 1].value = value;
        return;
    }
    if ((store.entries.size() + 1) * 2 > store.slots.size()) {
        std::vector<uint32_t> slots(store.slots.size() * 2, 0);
        const size_t mask = slots.size() - 1;
        for (size_t index = 0; index < store.entries.size(); ++index) {
            size_t free = store.entries[index].hash & mask;
            while (slots[free] != 0)
                free = (free + 1) & mask;
            slots[free] = static_cast<uint32_t>(index + 1);
        }
        store.slots = std::move(slots);
        at = store.Probe(name, hash);
    }
    store.entries.push_back({ String(name), hash, value });
    store.slots[at] = static_cast<uint32_t>(store.entries.size());
}

String APINode::GetURI() const
{
    // The names from this node up to the first that starts the URI, gathered without recursion; nothing can
    // release the nodes while this climbs. Parent links that loop (made past the checks that refuse them) end the
    // climb where a node comes round again (Brent's check), so the text stays as long as the loop.
    // Most climbs are a few names long: those are kept on the stack, a longer one moves to the heap.
    constexpr size_t kNearNames = 16;
    const String* nearNames[kNearNames];
    std::vector<const String*> farNames;
    size_t count = 0;
    const auto keep = [&](const String* name) {
        if (count < kNearNames) {
            nearNames[count] = name;
        } else {
            if (farNames.empty())
                farNames.assign(nearNames, nearNames + kNearNames);
            farNames.push_back(name);
        }
        ++count;
    };
    size_t size = 0;
    const APINode* mark = this;
    size_t steps = 0;
    size_t span = 1;
    for (const APINode* node = this;;) {
        keep(&node->Name);
        size += node->Name.size() + 1;
        const APINode* parent = node->Parent.PtrIfAlive();
        if (!parent || parent == mark || (parent->Is(Enum_APINodeType::E_root) && parent->Name.empty()))
            break;
        // The intrinsic and value types of the Root module go by their bare names.
        if (node->Is(Enum_APINodeType::E_type) && IsRootName(parent->Name))
            break;
        node = parent;
        if (++steps == span) {
            mark = node;
            span *= 2;
            steps = 0;
        }
    }
    const String* const* names = count <= kNearNames ? nearNames : farNames.data();
    String uri;
    uri.reserve(size);
    for (size_t i = count; i-- > 0;) {
        if (i + 1 != count)
            uri += '.';
        uri += *names[i];
    }
    return uri;
}

bool APINode::HasURI(std::string_view uri) const
{
    // GetURI's names and rules from this node up, matched against the text from its end.
    const APINode* node = this;
    while (true) {
        const String& name = node->Name;
        if (uri.size() < name.size() || !SameBytes(uri.data() + uri.size() - name.size(), name.data(), name.size()))
            return false;
        uri.remove_suffix(name.size());
        const APINode* parent = node->Parent.PtrIfAlive();
        if (!parent || (parent->Is(Enum_APINodeType::E_root) && parent->Name.empty())
            || (node->Is(Enum_APINodeType::E_type) && IsRootName(parent->Name)))
            return uri.empty();
        if (uri.empty() || uri.back() != '.')
            return false;
        uri.remove_suffix(1);
        node = parent;
    }
}

namespace {

// A node with at least this many children keeps all of their names in its cache once it is asked for one the cache
// does not hold. A name none of them has is then answered without a walk over them: the application node has a class
// per resource, and each type path that is tried under it as well (one of a module the project did not load) walked
// all of them, so a start spent time in the square of the resources.
constexpr size_t kIndexedChildren = 32;

// The first child of that name, from the cache's index of all the children's names. Children added at the end since
// the index was made are indexed first; a list that changed otherwise (its first or last indexed child is another) is
// indexed again. Entries stay as they were, as a kept entry always did until the cache is cleared.
QEN::StrongPtr<APINode> FindIndexed(APINode& node, std::string_view name)
{
    APINodeNameCache& cache = node.ChildNameCache;
    const QEN::Array<QEN::StrongPtr<APINode>>& children = node.Children;
    const APINodeNameCache::Indexed indexed = cache.GetIndexed();
    size_t from = 0;
    if (indexed.count != 0 && indexed.count <= children.size() && children.front().Ptr() == indexed.first
        && children[indexed.count - 1].Ptr() == indexed.last)
        from = indexed.count;
    for (size_t i = from; i < children.size(); ++i) {
        if (const APINode* child = children[i].Ptr())
            cache.Add(child->Name, children[i]);
    }
    cache.SetIndexed({ children.size(), children.front().Ptr(), children.back().Ptr() });
    return QEN::StaticCast<APINode>(cache.Get(name).lock());
}

// The walk of a child path from node: a name the current node's cache knows is taken from it, any other is the first
// child of that name, which the cache then keeps. Null at the first name that leads nowhere.
template <class Names> QEN::StrongPtr<APINode> WalkChildNames(QEN::StrongPtr<APINode> current, const Names& path)
{
    for (const auto& segment : path) {
        const std::string_view name(segment);
        const QEN::WeakPtr<QEN::Abstract> entry = current->ChildNameCache.Get(name);
        QEN::StrongPtr<QEN::Abstract> cached = entry.lock();
        if (cached) {
            current = QEN::StaticCast<APINode>(cached);
            continue;
        }
        QEN::StrongPtr<APINode> found;
        // A kept child that is gone is looked for afresh, as in a short list.
        if (current->Children.size() >= kIndexedChildren && !entry.Block()) {
            found = FindIndexed(*current, name);
            if (!found)
                return {};
            current = std::move(found);
            continue;
        }
        for (const QEN::StrongPtr<APINode>& child : current->Children) {
            if (child && child->Name.size() == name.size() && SameBytes(child->Name.data(), name.data(), name.size())) {
                found = child;
                break;
            }
        }
        if (!found)
            return {};
        current->ChildNameCache.Set(name, found);
        current = std::move(found);
    }
    return current;
}

} // namespace

QEN::StrongPtr<APINode> APINode::Func_FindChild(const QEN::Array<String>& path, bool useBaseType)
{
    if (path.empty())
        return Self();
    if (QEN::StrongPtr<APINode> found = WalkChildNames(Self(), path))
        return found;
    // The retry restarts the whole path at the base of the node asked, not of the current one; a chain of bases
    // that loops is tried once round.
    QEN::StrongPtr<APINode> base = Type.lock();
    if (!useBaseType || !base)
        return {};
    std::unordered_set<const APINode*> tried { this };
    for (; base && tried.insert(base.Ptr()).second; base = base->Type.lock()) {
        if (QEN::StrongPtr<APINode> inBase = base->Func_FindChild(path, false))
            return inBase;
    }
    return {};
}

QEN::StrongPtr<APINode> APINode::FindChildNamed(std::span<const std::string_view> path)
{
    return WalkChildNames(Self(), path);
}

QEN::StrongPtr<APINode> APINode::FindExisting(const String& uri)
{
    if (uri.empty())
        return {};
    if (QEN::gAPI)
        return QEN::gAPI->Find(uri);
    if (QEN::StrongPtr<APINode> root = GetTreeRoot())
        return root->Func_FindChild(QEN::SplitString(uri, "."));
    return {};
}

QEN::StrongPtr<APINode> APINode::Func_FindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<QEN::Abstract>&)
{
    if (uri.empty())
        return {};
    if (QEN::StrongPtr<APINode> node = FindExisting(uri))
        return node;
    if (uri == "void")
        return {};
    if (QEN::StrongPtr<QEN::Abstract> existing = SystemInfo::UnresolvedNodes.Get(uri))
        return QEN::StaticCast<APINode>(existing);
    QEN::StrongPtr<APINode> placeholder = Func__New();
    placeholder->NodeType = int32_t(Enum_APINodeType::E_unresolved);
    placeholder->Name = uri;
    placeholder->Set_UnresolvedDomain(domain);
    SystemInfo::UnresolvedNodes.Set(uri, placeholder);
    return placeholder;
}

String APINode::Func_GetIdentifierPath(bool full) const
{
    // The identifiers from this node up, gathered without recursion; the parent links never close a loop.
    std::vector<String> identifiers;
    QEN::StrongPtr<APINode> held;
    for (const APINode* at = this; at;) {
        const APINode* node = at;
        QEN::StrongPtr<APINode> destination = at->CloneDestination.lock();
        if (destination && destination->NodeType == at->NodeType)
            node = destination.Ptr();
        String identifier;
        if (node->Is(Enum_APINodeType::E_enum) || node->Is(Enum_APINodeType::E_flags))
            identifier = "Enum_" + node->Name;
        else if (node->Is(Enum_APINodeType::E_const))
            identifier = "E_" + node->Name;
        else
            identifier = node->Name;
        identifiers.push_back(ReplaceDoubleDollars(identifier));
        at = nullptr;
        if (node->Is(Enum_APINodeType::E_type))
            break;
        QEN::StrongPtr<APINode> parent = node->Parent.lock();
        if (parent && !parent->Is(Enum_APINodeType::E_root)) {
            QEN::StrongPtr<APINode> grandParent = parent->Parent.lock();
            if (full || (grandParent && !grandParent->Is(Enum_APINodeType::E_root))) {
                held = std::move(parent);
                at = held.Ptr();
            }
        }
    }
    String path;
    for (auto identifier = identifiers.rbegin(); identifier != identifiers.rend(); ++identifier) {
        if (!path.empty())
            path += "::";
        path += *identifier;
    }
    return path;
}

String APINode::Func_GetNamesPath() const
{
    String base = Is(Enum_APINodeType::E_enum) || Is(Enum_APINodeType::E_flags) ? "EnumNames_" + Name : Name;
    if (Is(Enum_APINodeType::E_type))
        return base;
    APINode* parent = QEN::CheckPointer(Parent);
    if (!parent->Is(Enum_APINodeType::E_root))
        return parent->Func_GetIdentifierPath(true) + "::" + base;
    return base;
}

QEN::Array<String> APINode::Func_GetPropertyPath(const QEN::Array<QEN::StrongPtr<APINode>>& nodes)
{
    QEN::Array<String> path;
    for (const QEN::StrongPtr<APINode>& node : nodes) {
        if (!node)
            return {};
        path.push_back(node->Is(Enum_APINodeType::E_event) ? "Event_" + node->Name : node->Name);
    }
    return path;
}

QEN::Array<String> APINode::Func_GetEnumConstantsAliases(const QEN::StrongPtr<APINode>& node)
{
    if (!node || !(node->Is(Enum_APINodeType::E_enum) || node->Is(Enum_APINodeType::E_flags))) {
        QEN::LogError("Provided node is not an enumeration.");
        return {};
    }
    QEN::Array<String> aliases;
    for (const QEN::StrongPtr<APINode>& child : node->Children)
        aliases.push_back(QEN::CheckPointer(child)->Get_ConcreteAlias());
    return aliases;
}

QEN::StrongPtr<APINode> APINode::Get_PluginNamespace() const
{
    QEN::StrongPtr<APINode> node = CloneDestination.lock();
    if (!node)
        node = Self();
    while (node) {
        if (node->Is(Enum_APINodeType::E_namespace) && QEN::CheckPointer(node->Parent)->Is(Enum_APINodeType::E_root))
            return node;
        node = node->Parent.lock();
    }
    return {};
}

String APINode::Get_PluginIdentifier() const
{
    if (QEN::StrongPtr<APINode> plugin = Get_PluginNamespace())
        return plugin->Name;
    return (GeneratedFlags & LocalOrArgument) == 0 ? "App" : String();
}

QEN::StrongPtr<APINode> APINode::Get_Next() const
{
    const QEN::Array<QEN::StrongPtr<APINode>>& siblings = QEN::CheckPointer(Parent)->Children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].Ptr() == this)
            return i + 1 < siblings.size() ? siblings[i + 1] : QEN::StrongPtr<APINode>();
    }
    return {};
}

QEN::StrongPtr<APINode> APINode::Get_Previous() const
{
    const QEN::Array<QEN::StrongPtr<APINode>>& siblings = QEN::CheckPointer(Parent)->Children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].Ptr() == this)
            return i > 0 ? siblings[i - 1] : QEN::StrongPtr<APINode>();
    }
    return {};
}

} // namespace Root
