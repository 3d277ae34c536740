// Root::APINode: one node of the API tree (module, namespace, type, class, member, argument, enum, constant).
#pragma once

#include "API/Root/tree/APINodeFlags.h"
#include "API/Root/tree/NameHash.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/TypeName.h"
#include "Base/TypeNode.h"

#include <atomic>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct lua_State;

namespace QEN {
class SerialXMLRead;
class Stream;
} // namespace QEN

namespace Root {

class Image;
class Script;
using Stream = QEN::Stream;

// A unique pointer that copies what it points to: a member made on first use, in a holder that stays copyable.
template <class T> class APINodeCopiedPtr {
public:
    APINodeCopiedPtr() = default;
    APINodeCopiedPtr(const APINodeCopiedPtr& other) { *this = other; }
    APINodeCopiedPtr(APINodeCopiedPtr&&) noexcept = default;
    // A value already made is assigned in place, so references into it stay valid across the assignment.
    APINodeCopiedPtr& operator=(const APINodeCopiedPtr& other)
    {
        if (this == &other)
            return *this;
        if (m_value)
            *m_value = other.m_value ? *other.m_value : T();
        else if (other.m_value)
            m_value = std::make_unique<T>(*other.m_value);
        return *this;
    }
    APINodeCopiedPtr& operator=(APINodeCopiedPtr&&) noexcept = default;

    T* Get() const { return m_value.get(); }
    T& Make()
    {
        if (!m_value)
            m_value = std::make_unique<T>();
        return *m_value;
    }
    void Reset() { m_value.reset(); }

private:
    std::unique_ptr<T> m_value;
};

// A node's children by the names asked for. It is only looked up, never walked, and most of the tree's nodes are
// never asked for a child: the table itself is made with the first entry. Emptying every node's cache at once (the
// builder's ClearCache) moves one process-wide count on instead of walking the tree: a table made under an earlier
// count holds nothing. The entries lie side by side, found through open addressing by their kept hashes: a map of
// one allocation per entry cost the registration of a module's classes more than the look-ups it saved.
class APINodeNameCache {
public:
    QEN::WeakPtr<QEN::Abstract> Get(std::string_view name) const
    {
        const Store* store = Current();
        if (!store || store->entries.empty())
            return {};
        const uint32_t place = store->slots[store->Probe(name, HashName(name))];
        return place == 0 ? QEN::WeakPtr<QEN::Abstract>() : store->entries[place - 1].value;
    }
    void Set(std::string_view name, const QEN::WeakPtr<QEN::Abstract>& value) { Put(name, value, true); }
    // Adds the entry unless the name has one: the first child of a name keeps it.
    void Add(std::string_view name, const QEN::WeakPtr<QEN::Abstract>& value) { Put(name, value, false); }
    // The first `count` children, all of whose names the table holds, known by the first and the last of them.
    struct Indexed {
        size_t count = 0;
        const void* first = nullptr;
        const void* last = nullptr;
    };
    Indexed GetIndexed() const
    {
        const Store* store = Current();
        return store ? store->indexed : Indexed();
    }
    void SetIndexed(const Indexed& indexed) { Fresh().indexed = indexed; }
    int32_t Get_Size() const
    {
        const Store* store = Current();
        return store ? static_cast<int32_t>(store->entries.size()) : 0;
    }
    void Clear() { m_store.Reset(); }
    // Empties every node's cache.
    static void ClearAll() { s_generation.fetch_add(1, std::memory_order_relaxed); }

private:
    struct Entry {
        String name;
        size_t hash;
        QEN::WeakPtr<QEN::Abstract> value;
    };
    struct Store {
        uint32_t generation = 0;
        std::vector<Entry> entries;
        // A power of two of places, at most half of them taken: an entry's index plus one, or 0.
        std::vector<uint32_t> slots;
        Indexed indexed;

        // The place of the entry of that name, or the free place where it would go.
        size_t Probe(std::string_view name, size_t hash) const
        {
            const size_t mask = slots.size() - 1;
            for (size_t at = hash & mask;; at = (at + 1) & mask) {
                const uint32_t place = slots[at];
                if (place == 0 || (entries[place - 1].hash == hash && entries[place - 1].name == name))
                    return at;
            }
        }
    };

    const Store* Current() const
    {
        const Store* store = m_store.Get();
        return store && store->generation == s_generation.load(std::memory_order_relaxed) ? store : nullptr;
    }

    // The store, emptied first when it was made under an earlier count.
    Store& Fresh();
    void Put(std::string_view name, const QEN::WeakPtr<QEN::Abstract>& value, bool replace);

    static std::atomic<uint32_t> s_generation;
    APINodeCopiedPtr<Store> m_store;
};

// The texts, lists, scripts and objects of a node that almost every node leaves empty (the module descriptions set
// none of them), kept apart and made with the first one set: a node without them is 600 bytes smaller, which the
// thousands of nodes of the tree feel in memory, page faults and cache at every start.
struct APINodeRarities {
    String SerialDefault;
    String Alias;
    String MAlias;
    String Section;
    String Category;
    String Description;
    String MDescription;
    String Union;
    QEN::Array<String> GeneratedFunctionURIs;
    // CopyStructure hands out raw pointers; the copies of user structures stay owned here.
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> UserStructureCopies;
    Variant DefaultObject;
    QEN::StrongPtr<Image> Icon;
    QEN::StrongPtr<APINode> SpawnFunction;
    QEN::StrongPtr<Root::Script> BranchesScript;
    QEN::StrongPtr<Root::Script> GetterScript;
    QEN::StrongPtr<Root::Script> SetterScript;
    QEN::StrongPtr<Root::Script> EnumScript;
    QEN::StrongPtr<Root::Script> Script;
    QEN::WeakPtr<QEN::Abstract> UnresolvedDomain;
    String CachedConcreteAlias;
    String CachedConcreteAliasSource;
};

// Holds a node's rarities by value: copies copy them, and reads of a node without them see empty ones.
class APINodeRaritiesHolder {
public:
    const APINodeRarities& View() const
    {
        static const APINodeRarities s_none;
        return m_rarities.Get() ? *m_rarities.Get() : s_none;
    }
    APINodeRarities& Writable() { return m_rarities.Make(); }
    APINodeRarities* Stored() const { return m_rarities.Get(); }
    bool HasStorage() const { return m_rarities.Get() != nullptr; }
    // An empty value written where nothing is stored changes nothing, so it makes no storage.
    template <class T> void Set(T APINodeRarities::*field, const T& value)
    {
        if (HasStorage() || !IsUnset(value))
            Writable().*field = value;
    }

private:
    // One template, not overloads: weighing conversions to a variant or a handle would ask about the held types,
    // which are incomplete here.
    template <class T> static bool IsUnset(const T& value)
    {
        if constexpr (std::is_same_v<T, String>) {
            return value.empty();
        } else if constexpr (std::is_same_v<T, Variant>) {
            // Flags 0 holds no value; without a type or its text the variant is the one a node is made with.
            return value.Flags == 0 && value.Type.Block() == nullptr && value.TypeURI.empty();
        } else if constexpr (std::is_same_v<T, QEN::WeakPtr<QEN::Abstract>>) {
            return value.Block() == nullptr;
        } else {
            return !value;
        }
    }

    APINodeCopiedPtr<APINodeRarities> m_rarities;
};

class APINode;

// A node's generated-function slots. Readers see the full list of empty handles, but its storage is made with
// the first write: almost every node of the tree, clones included, never has a slot set, and a node that has any
// sets three or four of its twenty. The storage holds only the slots written, in the order they were first written,
// with a mask of which they are; a reader of the whole list, or a list longer than the mask, has it laid out in full.
// Copies share the written slots: every member spawned from a node copies the node's slots as they stand, and the
// node then writes the slot of that member. A table that sees every slot of the shared storage adds a new one at
// its end, which the copies do not see (their masks lack it); any other write first takes storage of its own.
class APINodeFunctionTable {
public:
    using Entry = QEN::WeakPtr<APINode>;
    using Table = QEN::Array<Entry>;
    static constexpr uint32_t Kinds = 20;

    APINodeFunctionTable() = default;
    APINodeFunctionTable(const APINodeFunctionTable& other) { *this = other; }
    APINodeFunctionTable& operator=(const APINodeFunctionTable& other);

    // The list as readers see it; a node with written slots has them laid out in full from then on.
    const Table& View() const;
    const Entry& Get(int32_t index) const
    {
        // A call's read of its node's caller: the slot written first, answered without a call.
        const auto bit = static_cast<uint32_t>(index);
        if (!m_full && bit < m_size && (m_mask & (1u << bit)) && m_packed->Index()[0] == bit) [[likely]]
            return m_packed->Entries()[0];
        return at(index);
    }
    const Entry& at(int32_t index) const;
    const Entry& operator[](size_t index) const;
    size_t size() const { return Size(); }
    uint32_t Size() const { return m_full ? m_full->Size() : m_size; }
    bool empty() const { return Size() == 0; }
    Table::const_iterator begin() const { return View().begin(); }
    Table::const_iterator end() const { return View().end(); }
    // True once a writer made the storage.
    bool HasStorage() const { return m_packed || m_full; }

    // Writers: these make the storage (clear drops it).
    APINodeFunctionTable& operator=(const Table& table);
    Table& Writable();
    Entry& at(int32_t index);
    Entry& operator[](size_t index) { return at(int32_t(index)); }
    void resize(size_t count);
    void push_back(const Entry& entry) { Writable().push_back(entry); }
    Entry& InsertAt(int32_t index, const Entry& entry) { return Writable().InsertAt(index, entry); }
    void RemoveAt(int32_t index) { Writable().RemoveAt(index); }
    void clear();
    // Room for count slots about to be written, made at once by a table without storage: its copies made meanwhile
    // share the room, and the writes after them take no storage of their own.
    void Reserve(uint32_t count);

private:
    // The packed slots cover the indices the mask can tell.
    static constexpr uint32_t kPackedMost = 32;

    // Room for count written slots: a power of two, at least the two a property gets, so that most writes of a new
    // slot move none.
    static constexpr uint32_t kPackedLeast = 2;
    static uint32_t PackedRoom(uint32_t count)
    {
        return count <= kPackedLeast ? kPackedLeast : uint32_t(2) << (31 - __builtin_clz(count - 1));
    }

    // The written slots in the order of their first writes, in one block with their indices: entry k is the slot
    // of index k. A table sees the first popcount(mask) of them; the ones after belong to a table that shares the
    // block and added them.
    class Packed {
    public:
        static Packed* Make(uint32_t room);
        static void Release(Packed* packed);
        void AddUse() { m_uses.fetch_add(1, std::memory_order_relaxed); }
        bool Shared() const { return m_uses.load(std::memory_order_relaxed) > 1; }
        Entry* Entries() { return std::launder(reinterpret_cast<Entry*>(this + 1)); }
        uint8_t* Index() { return reinterpret_cast<uint8_t*>(this + 1) + sizeof(Entry) * room; }

        uint16_t used = 0;
        uint16_t room = 0;

    private:
        std::atomic<uint32_t> m_uses { 1 };
    };
    static_assert(sizeof(Packed) % alignof(Entry) == 0);
    // A shared handle of a block.
    class PackedHandle {
    public:
        PackedHandle() = default;
        explicit PackedHandle(Packed* packed)
            : m_packed(packed)
        {
        }
        PackedHandle(const PackedHandle& other)
            : m_packed(other.m_packed)
        {
            if (m_packed)
                m_packed->AddUse();
        }
        PackedHandle(PackedHandle&& other) noexcept
            : m_packed(std::exchange(other.m_packed, nullptr))
        {
        }
        PackedHandle& operator=(const PackedHandle& other)
        {
            PackedHandle(other).Swap(*this);
            return *this;
        }
        PackedHandle& operator=(PackedHandle&& other) noexcept
        {
            PackedHandle(std::move(other)).Swap(*this);
            return *this;
        }
        ~PackedHandle() { Packed::Release(m_packed); }
        void Swap(PackedHandle& other) noexcept { std::swap(m_packed, other.m_packed); }
        void reset() { PackedHandle().Swap(*this); }
        Packed* operator->() const { return m_packed; }
        Packed* get() const { return m_packed; }
        explicit operator bool() const { return m_packed != nullptr; }

    private:
        Packed* m_packed = nullptr;
    };

    uint32_t Seen() const { return uint32_t(__builtin_popcount(m_mask)); }
    // The place of a written slot among the ones this table sees.
    uint32_t PlaceOf(uint32_t index) const;
    // Storage of this table's own for the slots it sees, with room for room of them.
    void OwnPacked(uint32_t room);
    // Lays the list out in full; the packed slots go into it.
    Table& Unpack() const;

    // Without storage the list is m_size empty handles.
    uint32_t m_size = 0;
    uint32_t m_mask = 0;
    mutable PackedHandle m_packed;
    mutable std::unique_ptr<Table> m_full;
};

class APINode : public QEN::TypeNode {
    QEN_OBJECT(APINode)

public:
    // The tree's thousands of nodes take their blocks from a pool rather than one allocation each.
    static constexpr bool kPooledBlocks = true;

    // The native function slots; the type and member registrations fill them, null means "not available".
    using NewFunctionType = QEN::StrongPtr<QEN::Abstract> (*)();
    using CopyFunctionType = void* (*)(const void* source);
    using EqualFunctionType = bool (*)(const void* a, const void* b);
    using SerializeFunctionType = void (*)(void* object, QEN::Serial* serial);
    // Frees a structure block made by CopyFunction; the type registration sets it with CopyFunction. Without
    // it, variants leave the blocks of the type to whoever made them.
    using ReleaseFunctionType = void (*)(void* block);
    using FindURIFunctionType = QEN::StrongPtr<QEN::Abstract> (*)(
        const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<APINode>& type);
    // The member's result goes to result, typed as the member declares (bool, void*, QEN::Array<String>,
    // Variant); result is null when the caller does not take it.
    using ScripterCallerType = void (*)(Stream& parameters, void* self, void* result);
    // Static members ignore self.
    using LuaCallerType = int (*)(lua_State* state, void* self);
    using LuaSetterType = int (*)(lua_State* state, void* self);

    static constexpr int32_t GeneratedKinds = int32_t(APINodeFunctionTable::Kinds);

    static QEN::StrongPtr<APINode> Func__New();
    void Constructor();

    // Data model, in the order of the API's own description of the node but for the fields the walks over the
    // tree read at every node, which come first, so that a walk reads one or two cache lines of a node, not four,
    // and the small fields, kept together further down.
    int32_t NodeType = int32_t(Enum_APINodeType::E_root);
    int32_t Visibility = int32_t(Enum_APINodeVisibility::E_normal);
    QEN::Array<QEN::StrongPtr<APINode>> Children;
    QEN::WeakPtr<APINode> Parent;
    String Name;
    int32_t Flags = 0;
    int32_t NetworkFlags = 0;
    int32_t GeneratedFlags = 0;
    int32_t EditorFlags = 0;
    QEN::WeakPtr<APINode> Type;
    String TypeURI;
    String Default;
    QEN::WeakPtr<APINode> CloneSource;
    QEN::WeakPtr<APINode> CloneDestination;
    ScripterCallerType ScripterCaller = nullptr;
    LuaCallerType LuaCaller = nullptr;
    LuaSetterType LuaSetter = nullptr;
    APINodeFunctionTable GeneratedFunctions;
    APINodeNameCache ChildNameCache;
    // The small fields side by side: with no padding between them a node takes one allocation size less.
    float TickCallInterval = 0.015f;
    int32_t Difficulty = int32_t(Enum_Difficulty::E_beginner);
    int32_t Expanded = -1;
    int32_t ErrorLevel = 0;
    int32_t ScopeIndex = -1;
    int16_t NetworkFunctionID = 0;
    bool Spawned = false;

    // The rarely set fields, read and written through these (the API's fields of the same names).
#define QEN_APINODE_RARE(FieldType, Field)                                                                             \
    const FieldType& Get_##Field() const                                                                               \
    {                                                                                                                  \
        return m_rarities.View().Field;                                                                                \
    }                                                                                                                  \
    void Set_##Field(const FieldType& value)                                                                           \
    {                                                                                                                  \
        m_rarities.Set(&APINodeRarities::Field, value);                                                                \
    }
    QEN_APINODE_RARE(String, SerialDefault)
    QEN_APINODE_RARE(String, Alias)
    QEN_APINODE_RARE(String, MAlias)
    QEN_APINODE_RARE(String, Section)
    QEN_APINODE_RARE(String, Category)
    QEN_APINODE_RARE(String, Description)
    QEN_APINODE_RARE(String, MDescription)
    QEN_APINODE_RARE(String, Union)
    QEN_APINODE_RARE(Variant, DefaultObject)
    QEN_APINODE_RARE(QEN::StrongPtr<Image>, Icon)
    QEN_APINODE_RARE(QEN::StrongPtr<APINode>, SpawnFunction)
    QEN_APINODE_RARE(QEN::StrongPtr<Root::Script>, BranchesScript)
    QEN_APINODE_RARE(QEN::StrongPtr<Root::Script>, GetterScript)
    QEN_APINODE_RARE(QEN::StrongPtr<Root::Script>, SetterScript)
    QEN_APINODE_RARE(QEN::StrongPtr<Root::Script>, EnumScript)
    QEN_APINODE_RARE(QEN::StrongPtr<Root::Script>, Script)
    QEN_APINODE_RARE(QEN::WeakPtr<QEN::Abstract>, UnresolvedDomain)
    QEN_APINODE_RARE(String, CachedConcreteAlias)
    QEN_APINODE_RARE(String, CachedConcreteAliasSource)
#undef QEN_APINODE_RARE
    // The stored default object for changing in place, null when the node has none stored.
    Variant* StoredDefaultObject()
    {
        APINodeRarities* rarities = m_rarities.Stored();
        return rarities ? &rarities->DefaultObject : nullptr;
    }
    // Serializes the default object by the rules of the node's own serialization (APINodeSerialize.cpp).
    void SerializeDefaultObject(QEN::Serial* serial);

    // A type's native functions, null for "not available": only the hundred or so types have any, so they are
    // kept apart too.
#define QEN_APINODE_NATIVE(FunctionType, Field)                                                                        \
    FunctionType Get_##Field() const                                                                                   \
    {                                                                                                                  \
        const Natives* natives = m_natives.Get();                                                                      \
        return natives ? natives->Field : nullptr;                                                                     \
    }                                                                                                                  \
    void Set_##Field(FunctionType function)                                                                            \
    {                                                                                                                  \
        if (function || m_natives.Get())                                                                               \
            m_natives.Make().Field = function;                                                                         \
    }
    QEN_APINODE_NATIVE(NewFunctionType, NewFunction)
    QEN_APINODE_NATIVE(CopyFunctionType, CopyFunction)
    QEN_APINODE_NATIVE(EqualFunctionType, EqualFunction)
    QEN_APINODE_NATIVE(SerializeFunctionType, SerializeFunction)
    QEN_APINODE_NATIVE(FindURIFunctionType, FindURI)
    QEN_APINODE_NATIVE(ReleaseFunctionType, ReleaseFunction)
#undef QEN_APINODE_NATIVE
    const QEN::Array<String>& Get_GeneratedFunctionURIs() const
    {
        return m_rarities.View().GeneratedFunctionURIs;
    }
    bool HasRarities() const
    {
        return m_rarities.HasStorage();
    }

    bool Has(Enum_APINodeFlags flag) const
    {
        return (Flags & int32_t(flag)) != 0;
    }
    bool Has(Enum_APINodeGeneratedFlags flag) const
    {
        return (GeneratedFlags & int32_t(flag)) != 0;
    }
    bool Is(Enum_APINodeType type) const
    {
        return NodeType == int32_t(type);
    }
    QEN::StrongPtr<APINode> Self() const
    {
        return GetThis().lock();
    }
    QEN::StrongPtr<APINode> GetOwner() const
    {
        return Parent.lock();
    }

    // A native caller over an argument list, used by the object model until the generated stream callers exist.
    using NativeCaller = void (*)(const QEN::Array<Variant>& arguments, const QEN::StrongPtr<QEN::Abstract>& self);
    NativeCaller Caller = nullptr;
    // Runs Caller; an unresolved node does nothing.
    void Call(const QEN::Array<Variant>& arguments, const QEN::StrongPtr<QEN::Abstract>& self);

    // Without an API builder, dotted URIs are looked up from this root (tools and tests build loose trees).
    static void SetTreeRoot(const QEN::StrongPtr<APINode>& root);
    static QEN::StrongPtr<APINode> GetTreeRoot();
    // The node of a dotted URI in the built tree, never a placeholder; null when none has it.
    static QEN::StrongPtr<APINode> FindExisting(const String& uri);

    // Type references (APINodeTypes.cpp). Type, ReturnType and BaseType are one field.
    QEN::WeakPtr<APINode> Get_Type();
    // The stored reference as it is, for readers that must not change the node.
    QEN::WeakPtr<APINode> Get_Type() const
    {
        return Type;
    }
    QEN::WeakPtr<APINode> Get_ReturnType()
    {
        return Get_Type();
    }
    QEN::WeakPtr<APINode> Get_BaseType()
    {
        return Get_Type();
    }
    void Set_Type(const QEN::WeakPtr<APINode>& type);
    void Set_ReturnType(const QEN::WeakPtr<APINode>& type)
    {
        Set_Type(type);
    }
    void Set_BaseType(const QEN::WeakPtr<APINode>& type)
    {
        Set_Type(type);
    }
    const QEN::Array<QEN::WeakPtr<APINode>>& Get_GeneratedFunctions();
    // Replaces the list whole and keeps each node's URI beside it, so that the getter finds an expired entry again.
    void Set_GeneratedFunctions(const QEN::Array<QEN::WeakPtr<APINode>>& functions);

    bool Func_IsA(const QEN::StrongPtr<APINode>& other) const;
    // The same for a node the caller keeps alive otherwise, without a handle.
    bool IsA(const APINode* other) const;
    bool Func_IsEither(const QEN::Array<QEN::StrongPtr<APINode>>& nodes) const;
    bool Get_IsClass() const;
    bool Get_IsStructure() const;
    bool Get_IsIntrinsic() const;
    bool Get_IsEnumInt() const;
    bool Get_IsInteger() const;
    bool Get_IsFloat() const;
    bool Get_IsString() const;
    bool Get_IsDataMember() const;
    bool Get_HasDataMember();
    bool Get_HasInstanceParameter() const;
    bool Get_IsPropertyObjectVariantTyped() const;
    bool IsSecret() const;
    QEN::StrongPtr<APINode> Get_OverrideDestination();
    bool VariantTypeMatches(const APINode& other) const;

    // Look-up and paths (APINodeLookup.cpp).
    String GetURI() const override;
    // Whether GetURI would give this text, without building it.
    bool HasURI(std::string_view uri) const;
    // GetURI's text, kept for the last few nodes asked: reads and spawns give thousands of nodes one of a few
    // types, and building the text climbs the tree. A kept text is used only while it still names its node.
    const String& KnownURI() const;
    String Func_GetURI() const
    {
        return GetURI();
    }
    QEN::StrongPtr<APINode> Func_FindChild(const QEN::Array<String>& path, bool useBaseType = false);
    // Func_FindChild without the base types, over names that lie in a text: the same walk, caches included.
    QEN::StrongPtr<APINode> FindChildNamed(std::span<const std::string_view> path);
    static QEN::StrongPtr<APINode> Func_FindURI(const String& uri,
        const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const QEN::StrongPtr<QEN::Abstract>& unused = nullptr);
    String Func_GetIdentifierPath(bool full = true) const;
    String Func_GetNamesPath() const;
    static QEN::Array<String> Func_GetPropertyPath(const QEN::Array<QEN::StrongPtr<APINode>>& nodes);
    static QEN::Array<String> Func_GetEnumConstantsAliases(const QEN::StrongPtr<APINode>& node);
    QEN::StrongPtr<APINode> Get_PluginNamespace() const;
    String Get_PluginIdentifier() const;
    QEN::StrongPtr<APINode> Get_Next() const;
    QEN::StrongPtr<APINode> Get_Previous() const;

    // Children (APINodeChildren.cpp).
    void AddChild(const QEN::StrongPtr<APINode>& child);
    void InsertChild(int32_t index, const QEN::StrongPtr<APINode>& child);
    // Replaces the list whole; every child's parent becomes this node.
    const QEN::Array<QEN::StrongPtr<APINode>>& Get_Children() const
    {
        return Children;
    }
    void Set_Children(const QEN::Array<QEN::StrongPtr<APINode>>& children);
    // The element operations of Children: each checks only the child it stores and links that one to this node.
    // A child that is this node or lies above it is refused with an Error, an empty one raises the null guard.
    void Func__Add_Children(const QEN::StrongPtr<APINode>& child);
    void Func__InsertAt_Children(int32_t index, const QEN::StrongPtr<APINode>& child);
    void Func__Insert_Children(const QEN::StrongPtr<APINode>& existing, const QEN::StrongPtr<APINode>& child);
    void Func__SetAt_Children(int32_t index, const QEN::StrongPtr<APINode>& child);
    void Func__SetBackAt_Children(int32_t index, const QEN::StrongPtr<APINode>& child);
    // A parent link that would lead back to this node is refused with an Error: every walk up would go round.
    void Set_Parent(const QEN::WeakPtr<APINode>& parent);
    static void MoveChild(QEN::Array<QEN::StrongPtr<APINode>>& children, int32_t indexSource, int32_t indexDestination);
    static bool AddIfAbsent(QEN::Array<QEN::StrongPtr<APINode>>& nodes, const QEN::StrongPtr<APINode>& node);

    // Copying, cloning and equality (APINodeClone.cpp).
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    // AbstractClone of the node without its children: the copy has none, the clone links are set the same way.
    QEN::StrongPtr<APINode> CloneAlone() const;
    static bool Equal(const APINode& a, const APINode& b);
    // The node equality in the shape of the EqualFunction slot.
    static bool EqualValues(const void* a, const void* b);

    // Concrete metadata and constants (APINodeConcrete.cpp).
    String Get_ConcreteAlias();
    String Get_ConcreteMAlias();
    String Get_ConcreteCategory();
    String Get_ConcreteSection();
    String Get_ConcreteDescription();
    String Get_ConcreteMDescription();
    String Get_ConcreteMDescriptionVerbose();
    int32_t Get_ConcreteDifficulty() const;
    QEN::StrongPtr<APINode> Get_ConcreteVirtual() const;
    QEN::Array<QEN::StrongPtr<APINode>> Get_ConcreteTypeChain();
    int32_t Get_ConstantIndex() const;
    int32_t Get_ConstantValue() const;
    QEN::StrongPtr<Image> Func_GetConcreteIcon(bool fallback = true);

    // Calls and instance creation (APINodeCalls.cpp).
    void Func_Call(Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self);
    bool Func_CallBool(Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self);
    QEN::Array<String> Func_CallArrayString(Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self);
    void* CallPointer(Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self);
    Variant Func_CallUserVariant(Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self);
    QEN::StrongPtr<QEN::Abstract> Func_CallFindURI(const String& uri,
        const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const QEN::StrongPtr<APINode>& type = nullptr);
    int32_t Func_ConvertConstantString(const String& text);
    bool Func_CanConvertConstantString(const String& text);
    QEN::StrongPtr<APINode> Func_GetDefaultConstructor(int32_t argumentCount = 0) const;
    QEN::StrongPtr<APINode> Func_GetLongestConstructor() const;
    QEN::StrongPtr<QEN::Abstract> Func_New();
    void* CopyStructure(const void* source);
    bool CompareStructure(const void* a, const void* b);

    // One run of a user function, handed to the script engine: the function, This, one local per argument
    // child (in child order) and, after the run, the returned value and whether the script paused.
    struct UserFunctionRun {
        APINode& function;
        QEN::StrongPtr<QEN::Abstract> self;
        QEN::Array<std::pair<String, Variant>> locals;
        // Set by CallUserVariant: the engine keeps the context of a paused run alive.
        bool keepPausedContext = false;
        Variant result;
        bool paused = false;
        void* pausedContext = nullptr;
    };
    using UserFunctionRunner = void (*)(UserFunctionRun& run);
    // A test's own runner in place of the script engine's (QEN::RunUserFunction), which runs the script when null.
    static UserFunctionRunner sUserFunctionRunner;

    // Validation (APINodeValidation.cpp).
    QEN::Array<String> Func_CheckErrors();

    // Serialization (APINodeSerialize.cpp).
    void Serialize(QEN::Serial* serial) override;
    // Set by the API builder exactly while it reads one plug-in description.
    static bool sReadingDescription;

protected:
    APINode();
    APINode(const APINode& other) = default;
    APINode& operator=(const APINode& other) = default;

private:
    QEN::StrongPtr<APINode> CloneTree(bool withChildren) const;
    QEN::StrongPtr<Image> ConcreteIconOfType(bool fallback);
    QEN::StrongPtr<QEN::Abstract> NewOnChain(std::unordered_set<const APINode*>& seen);
    void SerializeRareText(
        QEN::Serial* serial, const QEN::SerialXMLRead* xml, const char* key, String APINodeRarities::*field);
    void SerializeRareScript(QEN::Serial* serial, const QEN::SerialXMLRead* xml, const char* key,
        QEN::StrongPtr<Root::Script> APINodeRarities::*field);

    APINodeRaritiesHolder m_rarities;
    struct Natives {
        NewFunctionType NewFunction = nullptr;
        CopyFunctionType CopyFunction = nullptr;
        EqualFunctionType EqualFunction = nullptr;
        SerializeFunctionType SerializeFunction = nullptr;
        FindURIFunctionType FindURI = nullptr;
        ReleaseFunctionType ReleaseFunction = nullptr;
    };
    APINodeCopiedPtr<Natives> m_natives;
};

} // namespace Root

namespace Root {

// The API node behind a type handle of the object model: the tree makes every type node, so each one is an APINode.
// The one place where a handle of Base's node type becomes one of the tree's.
inline QEN::StrongPtr<APINode> NodeOf(const QEN::WeakPtr<QEN::TypeNode>& type)
{
    return QEN::StaticCast<APINode>(type.lock());
}
inline QEN::StrongPtr<APINode> NodeOf(const QEN::StrongPtr<QEN::TypeNode>& type)
{
    return QEN::StaticCast<APINode>(type);
}
// The same without a reference, for the hot paths that read a node another handle keeps alive.
inline APINode* NodeOf(QEN::TypeNode* type)
{
    return static_cast<APINode*>(type);
}
inline const APINode* NodeOf(const QEN::TypeNode* type)
{
    return static_cast<const APINode*>(type);
}
// Records hold typed handles of their own; code written for records and objects alike reads both the same way.
inline QEN::StrongPtr<APINode> NodeOf(const QEN::WeakPtr<APINode>& node)
{
    return node.lock();
}

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::APINode, "class Root::APINode")
