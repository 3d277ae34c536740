// QEN::ApiBuilder: the tree's root, dotted look-up, tree walks, description reading and cache clearing.
#include "Engine/ApiBuilder.h"

#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/SerialXMLRead.h"
#include "Base/StringUtil.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace QEN {

std::unique_ptr<ApiBuilder> gAPI;

String (*ApiBuilder::sAppNodeName)() = nullptr;

namespace {

// Decided once: a server keeps no path cache, so nodes it replaces at run time are always found afresh.
bool CacheEnabled()
{
    static const bool enabled = Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Server
        && Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Master;
    return enabled;
}

// Room for the names of a dotted path and one more ahead of them.
constexpr size_t kNearNames = 32;
using PathNames = std::string_view[kNearNames + 1];

// The names of a dotted path, empty ones included, as views into it from names[1] on; 0 when they do not fit.
size_t SplitNames(std::string_view path, PathNames& names)
{
    size_t count = 0;
    for (size_t from = 0;;) {
        if (count == kNearNames)
            return 0;
        const size_t dot = path.find('.', from);
        names[1 + count++] = path.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
        if (dot == std::string_view::npos)
            return count;
        from = dot + 1;
    }
}

int KindRank(const StrongPtr<Root::APINode>& node)
{
    if (node->Is(Root::Enum_APINodeType::E_enum) || node->Is(Root::Enum_APINodeType::E_flags))
        return int(Root::Enum_APINodeType::E_type);
    return node->NodeType;
}

} // namespace

// ----- The dotted-name cache

namespace {

uint64_t LoadWord(const char* at)
{
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

uint64_t LoadHalf(const char* at)
{
    uint32_t half;
    std::memcpy(&half, at, 4);
    return half;
}

// The hash of the builder's own tables (paths and a run's child names), which nothing outside them sees: eight bytes
// at a time as the tree's name hash, with the last bytes read by loads of a fixed size (overlapping the ones before)
// instead of a copy of a varying length.
size_t TableHash(std::string_view text)
{
    constexpr uint64_t kMix = 0xBF58476D1CE4E5B9ull;
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* at = text.data();
    size_t left = text.size();
    const auto mix = [&hash](uint64_t chunk) {
        hash = (hash ^ chunk) * kMix;
        hash ^= hash >> 29;
    };
    if (left >= 8) {
        for (; left > 8; at += 8, left -= 8)
            mix(LoadWord(at));
        mix(LoadWord(at + left - 8));
    } else if (left >= 4) {
        mix(LoadHalf(at) | LoadHalf(at + left - 4) << 32);
    } else if (left != 0) {
        mix(uint64_t(uint8_t(at[0])) | uint64_t(uint8_t(at[left / 2])) << 8 | uint64_t(uint8_t(at[left - 1])) << 16);
    }
    hash *= 0x94D049BB133111EBull;
    hash ^= hash >> 31;
    return static_cast<size_t>(hash);
}

// The registration alone asks for thousands of names: the table starts large, not grown step by step.
constexpr size_t kFirstPlaces = 8192;
// What the project's own look-ups add once the registration's entries are gone: about a hundred.
constexpr size_t kEntriesAfterClear = 128;

} // namespace

ApiBuilder::PathTable::PathTable()
{
    Clear();
    m_entries.reserve(kFirstPlaces / 2);
}

size_t ApiBuilder::PathTable::Probe(std::string_view path, size_t hash) const
{
    const size_t mask = m_places.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint32_t place = m_places[at];
        if (place == 0)
            return at;
        const Entry& entry = m_entries[place - 1];
        if (entry.hash == hash && entry.path == path)
            return at;
    }
}

WeakPtr<Root::APINode>* ApiBuilder::PathTable::Find(std::string_view path)
{
    const uint32_t place = m_places[Probe(path, TableHash(path))];
    return place == 0 ? nullptr : &m_entries[place - 1].node;
}

std::pair<WeakPtr<Root::APINode>*, bool> ApiBuilder::PathTable::TryEmplace(std::string_view path)
{
    const size_t hash = TableHash(path);
    size_t at = Probe(path, hash);
    m_lastPlace = SIZE_MAX;
    if (m_places[at] != 0)
        return { &m_entries[m_places[at] - 1].node, false };
    // At most half the places are taken, so that probes stay short.
    if ((m_entries.size() + 1) * 2 > m_places.size()) {
        Grow();
        at = Probe(path, hash);
    }
    m_entries.push_back({ path, hash, {} });
    m_places[at] = static_cast<uint32_t>(m_entries.size());
    m_lastPlace = at;
    return { &m_entries.back().node, true };
}

void ApiBuilder::PathTable::TakeBackLast()
{
    // Nothing was added since: freeing the one place the entry took leaves the table as it was before it.
    if (m_lastPlace >= m_places.size())
        return;
    m_places[m_lastPlace] = 0;
    m_entries.pop_back();
    m_lastPlace = SIZE_MAX;
}

void ApiBuilder::PathTable::Grow()
{
    std::vector<uint32_t> places(m_places.size() * 2, 0);
    const size_t mask = places.size() - 1;
    for (size_t index = 0; index < m_entries.size(); ++index) {
        size_t at = m_entries[index].hash & mask;
        while (places[at] != 0)
            at = (at + 1) & mask;
        places[at] = static_cast<uint32_t>(index + 1);
    }
    m_places = std::move(places);
}

void ApiBuilder::PathTable::Clear()
{
    m_lastPlace = SIZE_MAX;
    // The registration's thousands of entries give their blocks back: what is looked up after is far fewer.
    std::vector<Entry>().swap(m_entries);
    std::vector<uint32_t>(kFirstPlaces, 0).swap(m_places);
    m_entries.reserve(kEntriesAfterClear);
}

// ----- The builder

ApiBuilder::ApiBuilder()
    : mRootNode(Root::APINode::Func__New())
{
}

ApiBuilder::~ApiBuilder() = default;

StrongPtr<Root::APINode> ApiBuilder::Find(const String& uri)
{
    if (uri.empty())
        return nullptr;
    const bool useCache = CacheEnabled();
    if (useCache) {
        // A dead entry keeps answering null until ClearCache: the cache is the answer on a hit.
        if (const WeakPtr<Root::APINode>* cached = m_cache.Find(uri))
            return cached->lock();
    }
    String alias = "App";
    if (sAppNodeName) {
        String name = sAppNodeName();
        if (!name.empty())
            alias = name;
    }
    // The names are walked where they lie in the text, one place ahead kept free for the retries' first name.
    PathNames names;
    const size_t count = SplitNames(uri, names);
    StrongPtr<Root::APINode> node;
    if (count == 0) {
        // Too many names for the room: the same tries over a split copy.
        StringArray segments = SplitString(uri, ".");
        if (segments[0] == "App")
            segments[0] = alias;
        node = FindPath(segments);
        if (!node) {
            segments.insert(segments.begin(), alias);
            node = FindPath(segments);
        }
        if (!node) {
            segments[0] = "Root";
            node = FindPath(segments);
        }
    } else {
        if (names[1] == "App")
            names[1] = alias;
        Root::APINode& root = *CheckPointer(mRootNode);
        node = root.FindChildNamed({ names + 1, count });
        if (!node) {
            names[0] = alias;
            node = root.FindChildNamed({ names, count + 1 });
        }
        if (!node) {
            names[0] = "Root";
            node = root.FindChildNamed({ names, count + 1 });
        }
    }
    if (node && useCache)
        Remember(uri, node, true);
    return node;
}

void ApiBuilder::Remember(std::string_view path, const StrongPtr<Root::APINode>& node, bool overwrite, bool lasting)
{
    // Callers ask the cache first: a path already kept is rare, and its copy then only stays unused in the arena.
    std::string_view kept = path;
    if (!lasting) {
        char* text = static_cast<char*>(m_cacheArena.allocate(path.size(), 1));
        std::copy(path.begin(), path.end(), text);
        kept = std::string_view(text, path.size());
    }
    auto [slot, added] = m_cache.TryEmplace(kept);
    if (added || overwrite)
        *slot = node;
}

StrongPtr<Root::APINode> ApiBuilder::FindInRun(const char* uri, bool lastingUri)
{
    const std::string_view text(uri);
    // A path under the open run's parent needs no search for its last dot: the parent's text is compared, and the
    // rest is searched for a dot forwards (a run's paths passed the tests below when the run opened).
    size_t dot = std::string_view::npos;
    const size_t runLength = m_runPath.size();
    const bool underRun = m_runOpen && text.size() > runLength + 1 && text[runLength] == '.'
        && std::memcmp(text.data(), m_runPath.data(), runLength) == 0
        && !std::memchr(text.data() + runLength + 1, '.', text.size() - runLength - 1);
    if (underRun) {
        dot = runLength;
    } else {
        dot = text.rfind('.');
        // The application node's alias and single names go the whole way.
        if (dot == std::string_view::npos || dot == 0 || text.substr(0, text.find('.')) == "App")
            return Find(String(text));
    }
    const bool useCache = CacheEnabled();
    // A lasting path goes into the cache at its first probe: a hit answers from the entry, a miss fills it below
    // (or takes it out again when the run finds nothing), one probe of the table instead of two. Nothing below
    // erases entries, so the slot stays where it is.
    WeakPtr<Root::APINode>* slot = nullptr;
    if (useCache && lastingUri) {
        auto [entry, added] = m_cache.TryEmplace(text);
        if (!added)
            return entry->lock();
        slot = entry;
    } else if (useCache) {
        if (const WeakPtr<Root::APINode>* cached = m_cache.Find(text))
            return cached->lock();
    }
    const std::string_view parentPath = text.substr(0, dot);
    if (!underRun && (!m_runOpen || parentPath != m_runPath)) {
        m_runOpen = true;
        m_runPath.assign(parentPath);
        m_runChildren.clear();
        // As Find's first try walks it, child-name caches included.
        PathNames names;
        const size_t count = SplitNames(m_runPath, names);
        m_runParent = count ? CheckPointer(mRootNode)->FindChildNamed({ names + 1, count })
                            : FindPath(SplitString(m_runPath, "."));
        // A parent whose own cache answers some names is asked the way Find asks it, name by name.
        m_runParentCached = m_runParent && m_runParent->ChildNameCache.Get_Size() != 0;
        m_runScans = 0;
    }
    const std::string_view name = text.substr(dot + 1);
    StrongPtr<Root::APINode> node;
    if (m_runParentCached) {
        if (StrongPtr<Abstract> cached = m_runParent->ChildNameCache.Get(name).lock())
            node = StaticCast<Root::APINode>(cached);
    }
    if (!node && m_runParent) {
        // A short run scans the children; a long one indexes them once by name, keeping the first child of each
        // name, the one a walk over the children meets first. The child's handle is taken from the list.
        const Array<StrongPtr<Root::APINode>>& children = m_runParent->Children;
        constexpr size_t kScansBeforeIndex = 8;
        if (m_runChildren.empty() && m_runScans < kScansBeforeIndex) {
            ++m_runScans;
            for (const StrongPtr<Root::APINode>& child : children) {
                if (child && child->Name == name) {
                    node = child;
                    break;
                }
            }
        } else {
            if (m_runChildren.empty())
                IndexRunChildren();
            if (const size_t place = FindRunChild(name); place < children.size())
                node = children[place];
        }
        // As a walk over the children keeps what it finds in a parent that has a cache.
        if (node && m_runParentCached)
            m_runParent->ChildNameCache.Set(name, node);
    }
    if (!node) {
        // Misses are never cached: the entry made for the miss goes again.
        if (slot)
            m_cache.TakeBackLast();
        return Find(String(text));
    }
    if (slot)
        *slot = node;
    else if (useCache)
        Remember(text, node, false, lastingUri);
    return node;
}

void ApiBuilder::IndexRunChildren()
{
    const Array<StrongPtr<Root::APINode>>& children = m_runParent->Children;
    m_runChildren.reserve(children.size());
    for (size_t place = 0; place < children.size(); ++place) {
        if (children[place])
            m_runChildren.emplace_back(children[place]->Name, static_cast<uint32_t>(place));
    }
    // Open addressing over a table at least twice the children: a slot holds a child's place plus one.
    size_t slots = 16;
    while (slots < m_runChildren.size() * 2)
        slots *= 2;
    m_runSlots.assign(slots, 0);
    for (size_t i = 0; i < m_runChildren.size(); ++i) {
        const std::string_view name = m_runChildren[i].first;
        for (size_t at = TableHash(name) & (slots - 1);; at = (at + 1) & (slots - 1)) {
            if (m_runSlots[at] == 0) {
                m_runSlots[at] = static_cast<uint32_t>(i + 1);
                break;
            }
            if (m_runChildren[m_runSlots[at] - 1].first == name)
                break;
        }
    }
}

size_t ApiBuilder::FindRunChild(std::string_view name) const
{
    const size_t mask = m_runSlots.size() - 1;
    for (size_t at = TableHash(name) & mask;; at = (at + 1) & mask) {
        const uint32_t slot = m_runSlots[at];
        if (slot == 0)
            return SIZE_MAX;
        if (m_runChildren[slot - 1].first == name)
            return m_runChildren[slot - 1].second;
    }
}

void ApiBuilder::ForgetRun()
{
    m_runOpen = false;
    m_runParentCached = false;
    m_runParent.reset();
    m_runChildren.clear();
}

StrongPtr<Root::APINode> ApiBuilder::FindPath(const StringArray& segments) const
{
    QEN_ASSERT(mRootNode);
    return mRootNode->Func_FindChild(segments, false);
}

StrongPtr<Root::APINode> ApiBuilder::NextNode(
    const StrongPtr<Root::APINode>& node, const StrongPtr<Root::APINode>& stop)
{
    const StrongPtr<Root::APINode>* next = NextHandle(*CheckPointer(node), stop.Ptr());
    return next ? *next : nullptr;
}

const StrongPtr<Root::APINode>* ApiBuilder::NextHandle(const Root::APINode& node, const Root::APINode* stop)
{
    // A walk asks for the node after the one it was given last: the places of that node and of its ancestors
    // among their siblings are kept and tried before a search (checked, so a stale place only costs the search).
    // Climbing out of a large namespace thus takes no scan of it. One per thread: walks on different threads
    // must not share it.
    struct Place {
        const Root::APINode* node;
        size_t index;
    };
    // Deeper walks than this fall back to the search below the kept depth.
    constexpr size_t kKeptDepth = 64;
    thread_local Place s_places[kKeptDepth];
    thread_local size_t s_depth = 0;
    if (s_depth == 0 || s_places[s_depth - 1].node != &node)
        s_depth = 0;
    if (!node.Children.empty()) {
        if (s_depth < kKeptDepth)
            s_places[s_depth++] = { node.Children[0].Ptr(), 0 };
        else
            s_depth = 0;
        return &node.Children[0];
    }
    // Nothing can release the nodes while this climbs: their handles are not taken.
    const Root::APINode* current = &node;
    while (true) {
        if (current->Is(Root::Enum_APINodeType::E_root))
            return nullptr;
        const Root::APINode* parent = current->Parent.PtrIfAlive();
        if (!parent || current == stop)
            return nullptr;
        const auto& siblings = parent->Children;
        size_t at = siblings.size();
        const bool kept = s_depth != 0 && s_places[s_depth - 1].node == current;
        if (kept && s_places[s_depth - 1].index < siblings.size()
            && siblings[s_places[s_depth - 1].index].Ptr() == current) {
            at = s_places[s_depth - 1].index;
        } else {
            for (size_t index = 0; index < siblings.size(); ++index) {
                if (siblings[index].Ptr() == current) {
                    at = index;
                    break;
                }
            }
        }
        // The place of current is used up; below it lies its parent's, when this walk kept it.
        if (kept)
            --s_depth;
        else
            s_depth = 0;
        if (at + 1 < siblings.size()) {
            s_places[s_depth++] = { siblings[at + 1].Ptr(), at + 1 };
            return &siblings[at + 1];
        }
        current = parent;
    }
}

std::vector<StrongPtr<Root::APINode>> ApiBuilder::GetDerivedTypes(const StrongPtr<Root::APINode>& type) const
{
    std::vector<StrongPtr<Root::APINode>> result;
    VisitNodes(
        mRootNode,
        [&](const Root::APINode& node) {
            return &node != type.Ptr() && node.Is(Root::Enum_APINodeType::E_class) && node.Func_IsA(type);
        },
        [&](const StrongPtr<Root::APINode>& node) { result.push_back(node); });
    return result;
}

void ApiBuilder::SortChildren(const StrongPtr<Root::APINode>& node)
{
    CheckPointer(node);
    // Each node's children are sorted on their own, so the order of the walk (without recursion) does not matter.
    std::vector<StrongPtr<Root::APINode>> pending { node };
    while (!pending.empty()) {
        const StrongPtr<Root::APINode> at = std::move(pending.back());
        pending.pop_back();
        for (const StrongPtr<Root::APINode>& child : at->Children) {
            if (child)
                pending.push_back(child);
        }
        std::stable_sort(at->Children.begin(), at->Children.end(),
            [](const StrongPtr<Root::APINode>& a, const StrongPtr<Root::APINode>& b) {
                if (!a)
                    return false;
                if (!b)
                    return true;
                return KindRank(a) < KindRank(b);
            });
    }
}

StrongPtr<Root::APINode> ApiBuilder::ReadPluginXML(SerialXMLRead& reader)
{
    StrongPtr<Root::APINode> module = Root::APINode::Func__New();
    mRootNode->AddChild(module);
    reader.SetParentObject(mRootNode);
    Root::APINode::sReadingDescription = true;
    module->Serialize(&reader);
    Root::APINode::sReadingDescription = false;
    reader.SetParentObject(nullptr);
    return module;
}

StrongPtr<Root::APINode> ApiBuilder::ReadPluginText(const String& xml)
{
    SerialXMLRead reader;
    reader.Parse(xml);
    return ReadPluginXML(reader);
}

void ApiBuilder::BindType(const String& name, WeakPtr<TypeNode>& type, const TypeCallbacks& callbacks)
{
    if (StrongPtr<Root::APINode> node = BindCallbacks(name, callbacks))
        type = node;
}

void ApiBuilder::BindType(const String& name, WeakPtr<Root::APINode>& type, const TypeCallbacks& callbacks)
{
    if (StrongPtr<Root::APINode> node = BindCallbacks(name, callbacks))
        type = node;
}

StrongPtr<Root::APINode> ApiBuilder::BindCallbacks(const String& name, const TypeCallbacks& callbacks)
{
    StrongPtr<Root::APINode> node = Find(name);
    if (!node) {
        ReportMissingTypeNode(name);
        return {};
    }
    node->Set_SerializeFunction(callbacks.serialize);
    node->Set_CopyFunction(callbacks.copy);
    node->Set_ReleaseFunction(callbacks.release);
    node->Set_EqualFunction(callbacks.equal);
    return node;
}

void ApiBuilder::ReportMissingTypeNode(const String& name)
{
    // The editor's own plug-ins are not part of a player run.
    const bool editorType = name.rfind("Editor.", 0) == 0;
    if (!(editorType && Root::SystemInfo::LaunchMode == Root::Enum_SystemLaunchMode::E_Client))
        LogError("Could not register type.");
}

void ApiBuilder::ReportUnregisteredType()
{
    LogError("Type is not registered.");
}

void ApiBuilder::ResolveIntrinsics()
{
    struct Entry {
        const char* name;
        StrongPtr<Root::APINode>* handle;
    };
    const Entry entries[] = { { "byte", &mByte }, { "short", &mShort }, { "int", &mInt }, { "Long", &mLong },
        { "float", &mFloat }, { "double", &mDouble }, { "bool", &mBool }, { "String", &mString },
        { "LocalizedString", &mLocalizedString }, { "Abstract", &mAbstract }, { "Resource", &mResource },
        { "Stream", &mStream }, { "StreamMemory", &mStreamMemory } };
    for (const Entry& entry : entries)
        *entry.handle = Find(entry.name);
    if (mAbstract && !mAbstract->Get_NewFunction()) {
        RegisterType<Abstract>("Abstract");
        mAbstract->Set_NewFunction([] { return NewPtr<Abstract>(); });
    }
}

void ApiBuilder::ClearCache()
{
    ForgetRun();
    // The entries go before the arena that holds their texts.
    m_cache.Clear();
    m_cacheArena.release();
    Root::APINodeNameCache::ClearAll();
}

} // namespace QEN
