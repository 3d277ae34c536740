// The one interface through which objects and values store, restore and walk their state.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace QEN {

class Abstract;
class TypeNode;
struct PropertyPath;
struct PropertyPathHash;

// Counts and byte sizes above this are refused by every reader.
constexpr uint32_t MaxSerialCount = 0x4000000;
// Nesting levels a pass may open before it is treated as a pointer cycle.
constexpr int32_t MaxSerialDepth = 25;

// The base class is concrete but silent: its typed operations do nothing, so each implementation overrides only
// what its medium needs, and one Serialize body serves every serializer.
class Serial {
public:
    using Creator = StrongPtr<Abstract> (*)();
    // The scripts are objects of the core's script class.
    using ScriptTable = std::unordered_map<PropertyPath, StrongPtr<Abstract>, PropertyPathHash>;
    // A weak-handle resolution run when the enclosing array is complete.
    using Resolver
        = StrongPtr<Abstract> (*)(const StrongPtr<Abstract>& first, const StrongPtr<Abstract>& second, int32_t value);

    Serial();
    Serial(const Serial& other);
    Serial& operator=(const Serial&) = delete;
    virtual ~Serial();

    virtual int32_t GetSeek();
    virtual void SetSeek(int32_t position);
    // The bytes a counted read may still take, or -1 when the form has no byte limit.
    virtual int64_t BytesLeft() { return -1; }
    virtual bool HasError();
    virtual String GetError();

    virtual void Serialize(const char* name, Array<bool>* value);
    virtual void Serialize(const char* name, Array<double>* value);
    virtual void Serialize(const char* name, Array<float>* value);
    virtual void Serialize(const char* name, Array<int64_t>* value);
    virtual void Serialize(const char* name, Array<int16_t>* value);
    virtual void Serialize(const char* name, Array<uint8_t>* value);
    virtual void Serialize(const char* name, Array<int32_t>* value);
    virtual void Serialize(const char* name, Array<String>* value);
    // An enum: position i of the name table names value i.
    virtual void Serialize(const char* name, const StringArray& names, int32_t* value, int32_t defaultValue);
    virtual void Serialize(const char* name, bool* value, bool defaultValue);
    virtual void Serialize(const char* name, double* value, double defaultValue);
    virtual void Serialize(const char* name, float* value, float defaultValue);
    virtual void Serialize(const char* name, int64_t* value, int64_t defaultValue);
    virtual void Serialize(const char* name, int32_t* value, int32_t defaultValue);
    virtual void Serialize(const char* name, int16_t* value, int16_t defaultValue);
    virtual void Serialize(const char* name, uint8_t* value, uint8_t defaultValue);
    virtual void Serialize(const char* name, String* value, const String& defaultValue);
    // A flag set: position i of the name table names bit i.
    virtual void SerializeFlags(const char* name, const StringArray& names, int64_t* value, int64_t defaultValue);
    virtual void SerializeFlags(const char* name, const StringArray& names, int32_t* value, int32_t defaultValue);

    // Opens a member (count 0 or 1) or an array (count = elements); writers set the count, readers get it.
    virtual void Begin(const char* name, int32_t* count, bool array, bool dynamic);
    virtual void Next(const char* name, int32_t index, bool dynamic);
    virtual void End(const char* name, bool dynamic);

    virtual void SerializeOverride(const char* name, bool* mark);
    virtual void SerializeAPINode(const char* name, WeakPtr<TypeNode>* node, const String& defaultValue, bool element);
    virtual void SerializeResource(const char* name, WeakPtr<Abstract>* resource, StrongPtr<TypeNode> type,
        const String& defaultValue, bool* visitorFlag, bool element);
    virtual void SerializeObject(const char* name, Abstract* object);
    virtual void SerializeWeak(const char* name, WeakPtr<Abstract>* handle, bool element);
    virtual void SerializePointer(const char* name, StrongPtr<Abstract>* handle, bool element);
    // The type of a member of dynamic type: the node's URI with no member name.
    virtual void SerializeAPINode(WeakPtr<TypeNode>* node);
    // The same for a handle of a node class derived from TypeNode: it goes through the TypeNode form, and what the
    // pass leaves there is stored back when it changed.
    template <class N>
    requires(!std::is_same_v<N, TypeNode>) void SerializeAPINode(
        const char* name, WeakPtr<N>* node, const String& defaultValue, bool element)
    {
        StrongPtr<TypeNode> before = node->lock();
        WeakPtr<TypeNode> held = before;
        SerializeAPINode(name, &held, defaultValue, element);
        StoreNode(node, before, held);
    }
    template <class N>
    requires(!std::is_same_v<N, TypeNode>) void SerializeAPINode(WeakPtr<N>* node)
    {
        StrongPtr<TypeNode> before = node->lock();
        WeakPtr<TypeNode> held = before;
        SerializeAPINode(&held);
        StoreNode(node, before, held);
    }

    void SetThis(const StrongPtr<Abstract>& object) { m_this = object; }
    void SetThis(Abstract* object);
    void SetDomain(StrongPtr<Abstract> domain) { m_domain = std::move(domain); }
    const StrongPtr<Abstract>& GetThis() const { return m_this; }
    // The object that encloses the one being serialized; the API builder sets it around a description.
    void SetParentObject(StrongPtr<Abstract> parent) { m_parent = std::move(parent); }
    const StrongPtr<Abstract>& GetParentObject() const { return m_parent; }
    const StrongPtr<Abstract>& GetDomain() const { return m_domain; }

    bool IsWriting() const { return !m_reading; }
    bool IsParenting() const { return mParenting; }
    bool IsProcessor() const { return m_processor; }
    // Set only by the visitor: value types then walk their computed members too.
    bool IsVisitingDerivedMembers() const { return m_derivedMembers; }
    bool IsPropertyPath() const { return m_propertyPath; }
    bool IsTextBased() const { return m_textBased; }
    bool IsSkippingDefaults() const { return m_skipDefaults; }
    int32_t GetSkipDepth() const { return m_skipDepth; }
    int32_t GetNestingDepth() const { return m_depth; }
    bool IsArrayChanged() const { return m_arrayChanged; }
    const char* GetCurrentName() const { return m_currentName; }
    int32_t GetCurrentIndex() const { return m_currentIndex; }

    // The parent as a T when it is one, else an empty handle.
    template <class T> StrongPtr<T> GetParent()
    {
        if (m_parent && ParentIsA(*TypeNodeOf<T>::Get()))
            return StaticCast<T>(m_parent);
        return {};
    }

    // Stores the object's actual type next to it and, when reading, makes an object of the stored type first.
    void SerializeDynamic(
        const char* name, StrongPtr<Abstract>* pointer, StrongPtr<TypeNode> expectedType, const String& defaultValue);

    // Container members. Each opens the member with Begin, walks it and closes it with End.
    void SerializePointer(
        const char* name, StrongPtr<Abstract>* handle, StrongPtr<TypeNode> type, Creator creator, bool element);
    void SerializePointer(const char* name, WeakPtr<Abstract>* handle, StrongPtr<TypeNode> type, bool element);
    void SerializeChildren(const char* name, Array<StrongPtr<Abstract>>* children, StrongPtr<TypeNode> type,
        Creator creator, size_t elementSize);
    void SerializeChildren(const char* name, Array<WeakPtr<Abstract>>* children, StrongPtr<TypeNode> type);
    void SerializeDynamicChildren(
        const char* name, Array<StrongPtr<Abstract>>* children, StrongPtr<TypeNode> type, size_t elementSize);
    void SerializeNativePointers(const char* name, Array<void*>* elements, StrongPtr<TypeNode> type);
    void SerializeNativePointer(const char* name, void* element, StrongPtr<TypeNode> type);
    void SerializeScripts(const char* name, ScriptTable* table);
    // A structure value: its own Serialize(Serial*) walks its fields; absent on reading means the default.
    template <class S> void SerializeMember(const char* name, S* value, const S* defaultValue);
    // An array of structure values, each walked by its own Serialize(Serial*). A stored count above
    // MaxSerialCount / elementSize is refused.
    template <class S> void SerializeConnection(const char* name, Array<S>* elements, size_t elementSize = sizeof(S));
    // Typed forms of the handle operations for members of a derived class.
    template <class T>
    void SerializePointer(
        const char* name, StrongPtr<T>* handle, StrongPtr<TypeNode> type, Creator creator, bool element);
    template <class T>
    void SerializePointer(const char* name, WeakPtr<T>* handle, StrongPtr<TypeNode> type, bool element);
    template <class T>
    void SerializeChildren(const char* name, Array<StrongPtr<T>>* children, StrongPtr<TypeNode> type, Creator creator);
    template <class T> void SerializeChildren(const char* name, Array<WeakPtr<T>>* children, StrongPtr<TypeNode> type);
    template <class T> void SerializeDynamicChildren(const char* name, Array<StrongPtr<T>>* children);

    // Queues a resolution for the end of the array being read.
    void Defer(WeakPtr<Abstract>* target, Resolver resolver, StrongPtr<Abstract> first, StrongPtr<Abstract> second,
        int32_t value);

    // Elements move by successive swaps so that handles never change their counts.
    template <class T> static void MoveElement(Array<T>& elements, int32_t source, int32_t destination);

protected:
    // URI of an object's type for messages, "void" when there is none.
    static String TypeNameOf(const StrongPtr<Abstract>& object);
    void SetError(const String& text) { m_error = text; }
    bool ParentIsA(const WeakPtr<TypeNode>& type) const;
    // A count read from storage: at most MaxSerialCount, and at most 1 for a member.
    static bool IsValidCount(int32_t count, bool array);
    static void LogInvalidCount(const char* name, int32_t count);
    // Removal, move or resize of an array being read; false when the count is refused.
    template <class A> bool ApplyArrayChange(const char* name, A& elements, int32_t& count, size_t elementSize);

    bool AtDepthLimit() const { return m_depth > m_depthLimit; }

    template <class N>
    static void StoreNode(WeakPtr<N>* node, const StrongPtr<TypeNode>& before, const WeakPtr<TypeNode>& held)
    {
        StrongPtr<TypeNode> after = held.lock();
        if (after != before)
            *node = StaticCast<N>(after);
    }

    // Saves the owners, the current name and index of a pass and restores them when a member's walk ends.
    struct WalkScope {
        explicit WalkScope(Serial& serial)
            : serial(serial)
            , parent(serial.m_parent)
            , self(serial.m_this)
            , name(serial.m_currentName)
            , index(serial.m_currentIndex)
        {
        }
        ~WalkScope()
        {
            serial.m_currentName = name;
            serial.m_currentIndex = index;
            serial.m_parent = std::move(parent);
            serial.m_this = std::move(self);
        }
        Serial& serial;
        StrongPtr<Abstract> parent;
        StrongPtr<Abstract> self;
        const char* name;
        int32_t index;
    };

    bool m_reading = false;
    bool mParenting = false;
    bool m_processor = false;
    bool m_derivedMembers = false;
    bool m_propertyPath = false;
    bool m_textBased = false;
    bool m_skipDefaults = false;
    StrongPtr<Abstract> m_parent;
    StrongPtr<Abstract> m_this;
    StrongPtr<Abstract> m_domain;
    const char* m_currentName = nullptr;
    int32_t m_currentIndex = -1;
    String m_error;
    int32_t m_depth = 0;
    int32_t m_depthLimit = MaxSerialDepth;
    int32_t m_skipDepth = 0;
    bool m_arrayChanged = false;
    bool m_pendingRemoval = false;
    int32_t m_pendingMoveSource = -1;
    int32_t m_pendingMoveDestination = -1;

    struct Deferred {
        WeakPtr<Abstract>* target;
        Resolver resolver;
        StrongPtr<Abstract> first;
        StrongPtr<Abstract> second;
        int32_t value;
    };
    std::vector<Deferred> m_deferred;
    void RunDeferred(size_t from);
};

} // namespace QEN

#include "Base/SerialTemplates.h"
