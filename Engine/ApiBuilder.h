// QEN::ApiBuilder: owns the API tree, reads plug-in descriptions into it and finds nodes by dotted name.
#pragma once

#include "API/Root/tree/NameHash.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Root {
class APINode;
} // namespace Root

namespace QEN {

class Serial;
class TypeNode;
class SerialXMLRead;

// The callbacks a type node keeps for the native class bound to it.
struct TypeCallbacks {
    void (*serialize)(void* object, Serial* serial) = nullptr;
    void* (*copy)(const void* source) = nullptr;
    bool (*equal)(const void* a, const void* b) = nullptr;
    // Frees what copy made; variants holding structure values free their blocks through it.
    void (*release)(void* block) = nullptr;
};

namespace detail {

template <class T> TypeCallbacks CallbacksOf()
{
    TypeCallbacks callbacks;
    if constexpr (requires(T & object, Serial * serial) { object.Serialize(serial); })
        callbacks.serialize = [](void* object, Serial* serial) { static_cast<T*>(object)->Serialize(serial); };
    // Engine objects live only in handles; a raw copy exists for plain records.
    if constexpr (!std::is_base_of_v<Abstract, T> && std::is_copy_constructible_v<T>) {
        callbacks.copy
            = [](const void* source) -> void* { return source ? new T(*static_cast<const T*>(source)) : new T(); };
        callbacks.release = [](void* block) { delete static_cast<T*>(block); };
    }
    if constexpr (std::is_same_v<T, Abstract>) {
        callbacks.equal = [](const void* a, const void* b) {
            return static_cast<const Abstract*>(a)->MatchEntries(*static_cast<const Abstract*>(b));
        };
    } else if constexpr (requires(const T& a, const T& b) { bool(a == b); }) {
        callbacks.equal
            = [](const void* a, const void* b) { return bool(*static_cast<const T*>(a) == *static_cast<const T*>(b)); };
    }
    return callbacks;
}

} // namespace detail

class ApiBuilder {
public:
    ApiBuilder();
    ~ApiBuilder();

    StrongPtr<Root::APINode> GetRoot() const { return mRootNode; }

    // The node of a dotted path, or null. "App" stands for the running project's application node;
    // a path that fails is tried again under the application node, then under "Root".
    StrongPtr<Root::APINode> Find(const String& uri);
    // Walks name segments down from the root, without looking into base types.
    StrongPtr<Root::APINode> FindPath(const StringArray& segments) const;
    // Find for a run of dotted paths that mostly share their parent, as the generated registration's records do
    // (class by class): the same answers, without splitting each path and walking it down from the root. A step
    // that may change the tree ends the run (ForgetRun).
    // A lasting uri is a text that stays for the whole process: the cache keeps it rather than a copy.
    StrongPtr<Root::APINode> FindInRun(const char* uri, bool lastingUri = false);
    void ForgetRun();

    // The node after node in a pre-order walk, or null; with stop, the walk stays inside its subtree.
    static StrongPtr<Root::APINode> NextNode(
        const StrongPtr<Root::APINode>& node, const StrongPtr<Root::APINode>& stop = nullptr);
    // The same step without taking a handle: the tree's own handle of the next node (valid until the tree next
    // changes), or null.
    static const StrongPtr<Root::APINode>* NextHandle(const Root::APINode& node, const Root::APINode* stop = nullptr);
    // A pre-order walk from root that calls visit on each node test accepts, holding that node while visit runs
    // (visit may change the tree), and the node after it until the walk moves on, as a walk of handles would. The
    // walk takes no handle of the other nodes, which spares each a reference count written and written back.
    template <class Test, class Visit>
    static void VisitNodes(const StrongPtr<Root::APINode>& root, const Test& test, const Visit& visit)
    {
        const StrongPtr<Root::APINode>* handle = &root;
        StrongPtr<Root::APINode> kept;
        while (handle && *handle) {
            if (!test(**handle)) {
                handle = NextHandle(**handle);
                continue;
            }
            const StrongPtr<Root::APINode> held = *handle;
            visit(held);
            // Taken before the last kept node goes: the next handle may lie among that node's children.
            const StrongPtr<Root::APINode>* next = NextHandle(*held);
            StrongPtr<Root::APINode> following = next ? *next : nullptr;
            kept = std::move(following);
            handle = &kept;
        }
    }
    // Every class node that is-a type, in tree order, type itself excluded.
    std::vector<StrongPtr<Root::APINode>> GetDerivedTypes(const StrongPtr<Root::APINode>& type) const;
    // Orders the children of node and below by node kind, stably.
    static void SortChildren(const StrongPtr<Root::APINode>& node);

    // Name of the running script's application node, when there is one; the project runtime sets it.
    static String (*sAppNodeName)();

    // Reads the module node of one description (its root element) and adds it under the root.
    StrongPtr<Root::APINode> ReadPluginXML(SerialXMLRead& reader);
    StrongPtr<Root::APINode> ReadPluginText(const String& xml);

    // Binds class T to the type node of name: its static type handle and the node's serialize, copy
    // and equal slots.
    template <class T> void RegisterType(const String& name) { BindType(name, T::sType, detail::CallbacksOf<T>()); }
    // The slot is an engine class's type handle or a record's.
    void BindType(const String& name, WeakPtr<TypeNode>& type, const TypeCallbacks& callbacks);
    void BindType(const String& name, WeakPtr<Root::APINode>& type, const TypeCallbacks& callbacks);
    // What a binder says when the tree lacks the type node of name: "Could not register type.", except for the
    // editor's own types in a player run. The binding goes on with the next type.
    static void ReportMissingTypeNode(const String& name);
    // What a URI look-up registration says for a type that was not bound: "Type is not registered.".
    static void ReportUnregisteredType();

    // Sets the intrinsic type handles by name, once the descriptions are read, and binds QEN::Abstract.
    void ResolveIntrinsics();
    // Empties the dotted-name cache and every node's child-name cache.
    void ClearCache();

    // Adds the hidden members (constructors, accessors, array operations, senders...) to node and below.
    void SpawnNode(const StrongPtr<Root::APINode>& node);
    // One hidden member of kind (one generated-flag bit) made from source and placed in owner.
    StrongPtr<Root::APINode> SpawnMember(const StrongPtr<Root::APINode>& owner, const StrongPtr<Root::APINode>& source,
        uint32_t kind, const String& text);
    // SpawnMember, turned into a function of the given type (none by default) keeping only the source's static flag.
    StrongPtr<Root::APINode> SpawnMethodMember(const StrongPtr<Root::APINode>& owner,
        const StrongPtr<Root::APINode>& source, uint32_t kind, const String& text,
        const WeakPtr<Root::APINode>& type = {});
    // SpawnMember, turned into a nested function of the given type keeping the source's simplearray and static flags.
    StrongPtr<Root::APINode> SpawnArrayMember(const StrongPtr<Root::APINode>& owner,
        const StrongPtr<Root::APINode>& source, uint32_t kind, const String& text,
        const WeakPtr<Root::APINode>& type = {});

    StrongPtr<Root::APINode> mRootNode;
    StrongPtr<Root::APINode> mByte;
    StrongPtr<Root::APINode> mShort;
    StrongPtr<Root::APINode> mInt;
    StrongPtr<Root::APINode> mLong;
    StrongPtr<Root::APINode> mFloat;
    StrongPtr<Root::APINode> mDouble;
    StrongPtr<Root::APINode> mBool;
    StrongPtr<Root::APINode> mString;
    StrongPtr<Root::APINode> mLocalizedString;
    StrongPtr<Root::APINode> mAbstract;
    StrongPtr<Root::APINode> mResource;
    StrongPtr<Root::APINode> mStream;
    StrongPtr<Root::APINode> mStreamMemory;

private:
    // The node of name with the callbacks set, or null after the report of a missing node.
    StrongPtr<Root::APINode> BindCallbacks(const String& name, const TypeCallbacks& callbacks);
    // The hidden members of the node itself; SpawnNode walks the tree.
    void SpawnMembers(const StrongPtr<Root::APINode>& node);
    void IndexRunChildren();
    // The place among the run parent's children of the first of that name, or SIZE_MAX.
    size_t FindRunChild(std::string_view name) const;
    void SpawnFunctionMembers(
        const StrongPtr<Root::APINode>& owner, const StrongPtr<Root::APINode>& function, size_t index);
    void SpawnPropertyMembers(const StrongPtr<Root::APINode>& owner, const StrongPtr<Root::APINode>& property);

    // The dotted-name cache: paths (views of texts kept elsewhere) to nodes, looked up as they come, without a text
    // made for a look-up. Open addressing over a table of places into one list of entries: an insertion is an
    // append, not a block of its own, and a probe compares stored hashes before texts.
    class PathTable {
    public:
        PathTable();
        // The node slot of path, or null.
        WeakPtr<Root::APINode>* Find(std::string_view path);
        // The node slot of path, made empty when it is new (second: true). It stays valid until the next insertion.
        std::pair<WeakPtr<Root::APINode>*, bool> TryEmplace(std::string_view path);
        // Takes out the entry the last TryEmplace made, when nothing has been added since.
        void TakeBackLast();
        void Clear();

    private:
        struct Entry {
            std::string_view path;
            size_t hash;
            WeakPtr<Root::APINode> node;
        };
        // The place of path in m_places, holding its entry or the free place where it would go.
        size_t Probe(std::string_view path, size_t hash) const;
        void Grow();

        // Each place holds an entry's index plus one, or 0 when free.
        std::vector<uint32_t> m_places;
        std::vector<Entry> m_entries;
        // The place of the entry the last TryEmplace made, or SIZE_MAX.
        size_t m_lastPlace = SIZE_MAX;
    };

    // Keeps path under the node; a path already kept is set over only with overwrite. A lasting path is kept as it
    // is, any other as a copy.
    void Remember(std::string_view path, const StrongPtr<Root::APINode>& node, bool overwrite, bool lasting = false);

    // The registration caches thousands of paths: the texts of those that are not lasting are taken from one arena,
    // given back whole when the cache is emptied, instead of a block apiece.
    std::pmr::monotonic_buffer_resource m_cacheArena;
    PathTable m_cache;
    // The parent of the run FindInRun is in, and its children by name (first of equal names first), indexed
    // when the run is long.
    String m_runPath;
    bool m_runOpen = false;
    bool m_runParentCached = false;
    StrongPtr<Root::APINode> m_runParent;
    // Filled once the run has scanned the children kScansBeforeIndex times: names and places among the children.
    std::vector<std::pair<std::string_view, uint32_t>> m_runChildren;
    std::vector<uint32_t> m_runSlots;
    size_t m_runScans = 0;
};

// The process-wide builder; null before the API is built and after shutdown.
extern std::unique_ptr<ApiBuilder> gAPI;

} // namespace QEN
