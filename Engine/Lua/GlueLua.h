// Shared shapes of the generated Lua glue: argument-count checks with their fixed texts, the value conversions
// (all through the Lua engine's readers and pushers) and the caller templates that the generated files instantiate:
// getter, setter, method, function, constructor, clone, the eleven array operations and the callback caller.
#pragma once

#include "API/Root/script/Callback.h"
#include "API/Root/variant/Variant.h"
#include "Base/Array.h"
#include "Base/PtrBlock.h"
#include "Base/String.h"
#include "Base/TypeName.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/GlueStream.h"
#include "Engine/Lua/LuaBoundary.h"
#include "Engine/Lua/LuaCallScopes.h"
#include "Engine/Lua/LuaGuard.h"
#include "Engine/Lua/LuaValues.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <exception>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

struct lua_State;

// The Lua calls of the glue's hot conversions, declared here so that a caller reaches Lua directly instead of through
// a helper of the engine: the generated units compile without Lua's headers. GlueLua.cpp sees these beside Lua's own
// declarations, which any difference would fail to compile.
extern "C" {
int lua_gettop(lua_State* state);
int lua_isinteger(lua_State* state, int index);
double lua_tonumberx(lua_State* state, int index, int* isNumber);
long long lua_tointegerx(lua_State* state, int index, int* isNumber);
void lua_pushnumber(lua_State* state, double value);
void lua_pushinteger(lua_State* state, long long value);
}

namespace QEN {
// LuaNewInlineRecord and LuaSetInlineMetatable at once: the value of that type on top, with its metatable, and its
// storage of size bytes handed back for the caller to construct the record in straight away.
void* LuaPushInlineRecord(lua_State* state, const Root::APINode& type, size_t size);
} // namespace QEN

namespace QEN::Glue {

// The number of arguments a caller was given: the stack size, less the object for an instance member.
inline int LuaGivenCount(lua_State* state, bool instance)
{
    return lua_gettop(state) - (instance ? 1 : 0);
}

// Unless required <= given <= maximum, raises "Function '" + member + "' expected N argument(s), but " + given +
// " was provided." (or the form "' expected N to M arguments, but ") as a Lua error; returns the count given.
int CheckLuaArguments(lua_State* state, const char* member, bool instance, int required, int maximum);
// The error of that check, apart from it so that a check's frame builds no text.
[[noreturn, gnu::noinline]] void RefuseLuaArguments(
    lua_State* state, const char* member, int required, int maximum, int given);

// The same check with the counts known when the caller is compiled.
template <bool Instance, int Required, int Maximum> int CheckLuaArgumentCount(lua_State* state, const char* member)
{
    const int given = LuaGivenCount(state, Instance);
    if (given < Required || given > Maximum)
        RefuseLuaArguments(state, member, Required, Maximum, given);
    return given;
}

// Unless the stack holds exactly the value (and the object for an instance property), raises "Setter function '" +
// member + "' expected 1 argument, but " + given + " was provided.".
void CheckLuaSetter(lua_State* state, const char* member, bool instance);

// ---- Type nodes of native classes ----

// A class whose own declaration holds its type node (engine classes through QEN_OBJECT, and the few records that
// carry one); a class that only inherits its base's must not overwrite it.
template <class T>
concept OwnsTypeNode = requires
{
    T::sType;
}
&&(!AbstractClass<T> || requires(const T& object) {
    {
        object.GetThis()
        } -> std::same_as<WeakPtr<T>>;
});

// The node a class was bound to by its module's registration.
template <class T> struct BoundType {
    static inline WeakPtr<Root::APINode> node;
};

template <class T> StrongPtr<Root::APINode> TypeNode()
{
    if constexpr (OwnsTypeNode<T>) {
        if (StrongPtr<Root::APINode> own = Root::NodeOf(T::sType))
            return own;
    }
    if constexpr (ClassWithoutTypeNode<T>) {
        if (!BoundType<T>::node)
            return Root::NodeOf(T::sType);
    }
    return BoundType<T>::node.lock();
}

// The same node without taking a reference, for the hot paths: null when the class has none bound or it is gone.
template <class T> const Root::APINode* TypeNodeAddress()
{
    if constexpr (OwnsTypeNode<T>) {
        if (const Root::APINode* own = Root::NodeOf(T::sType.PtrIfAlive()))
            return own;
    }
    if constexpr (ClassWithoutTypeNode<T>) {
        if (!BoundType<T>::node)
            return Root::NodeOf(T::sType.PtrIfAlive());
    }
    return BoundType<T>::node.PtrIfAlive();
}

// The type node of a class the registration has not bound is a broken invariant of the generated glue.
const Root::APINode& RequireTypeNode(lua_State* state, const StrongPtr<Root::APINode>& type);
// The class node of the description for the registration; a missing one is reported and null.
StrongPtr<Root::APINode> FindClassNode(const char* uri);

template <class T> void DestroyRecord(void* object)
{
    std::unique_ptr<T> owned(static_cast<T*>(object));
}

// A record whose destructor does nothing lives inside its Lua value: no block of its own, no finalizer.
template <class T> constexpr bool IsInlineRecord()
{
    if constexpr (std::is_class_v<T>) {
        return std::is_trivially_destructible_v<T> && std::is_copy_constructible_v<T> && alignof(T) <= alignof(void*)
            && sizeof(T) <= 256;
    }
    return false;
}
template <class T> inline constexpr bool kInlineRecord = IsInlineRecord<T>();

template <class T> void CopyInlineRecord(void* to, const void* from)
{
    new (to) T(*static_cast<const T*>(from));
}

using BindFunction = void (*)(const char* uri);
// Runs the binding of a class whose native header exists (a null bind otherwise).
void BindClass(BindFunction bind, const char* uri);

// A copy of nothing is the record's default value.
template <class T> void* CopyRecord(const void* source)
{
    if (!source)
        return new T();
    return new T(*static_cast<const T*>(source));
}

// The block was made by CopyRecord as a T: it is deleted as exactly that type.
template <class T> void ReleaseRecord(void* block)
{
    std::unique_ptr<T> owned(static_cast<T*>(block));
}

template <class T> bool EqualRecords(const void* a, const void* b)
{
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

template <class T> void SerializeRecord(void* object, Serial* serial)
{
    static_cast<T*>(object)->Serialize(serial);
}

// An engine object is written or read by its own class's Serialize, also through the node of a base class.
template <class T> void SerializeObject(void* object, Serial* serial)
{
    static_cast<T*>(object)->Serialize(serial);
}

// A loose copy of an engine object (LooseCopy): owned by whoever asked the node for it, never by a handle.
template <class T> void* CopyLooseObject(const void* source)
{
    return LooseCopy::Make(static_cast<const T*>(source));
}

template <class T> void ReleaseLooseObject(void* block)
{
    LooseCopy::Free(static_cast<T*>(block));
}

// The type hooks of a record, so that generic code (variants, "==" and tostring in scripts) copies, compares and
// writes it through its node. Hooks another registration set are kept. An engine object's copy hook makes a loose
// object that only its caller holds: the generic copy of a structure value refuses class nodes, so no variant or
// script ever gets one.
template <class T> void BindRecordHooks(Root::APINode& node)
{
    if constexpr (AbstractClass<T>) {
        if (!node.Get_SerializeFunction())
            node.Set_SerializeFunction(&SerializeObject<T>);
        if constexpr (!std::is_abstract_v<T> && LooseCopy::kPossible<T>) {
            // A node flagged as a structure would have its copies adopted by variants: such a node gets none.
            if (!node.Get_CopyFunction() && !node.Get_IsStructure()) {
                node.Set_CopyFunction(&CopyLooseObject<T>);
                node.Set_ReleaseFunction(&ReleaseLooseObject<T>);
            }
        }
        if constexpr (!std::is_abstract_v<T> && std::equality_comparable<T>) {
            if (!node.Get_EqualFunction())
                node.Set_EqualFunction(&EqualRecords<T>);
        }
    }
    // An abstract class (a stream, a format) has no value of its own to copy, and two of its values are never equal.
    if constexpr (std::is_abstract_v<T>) {
        if (!node.Get_CopyFunction())
            node.Set_CopyFunction([](const void*) -> void* { return nullptr; });
        if (!node.Get_EqualFunction())
            node.Set_EqualFunction([](const void*, const void*) { return false; });
    }
    if constexpr (!AbstractClass<T> && !std::is_abstract_v<T>) {
        if constexpr (std::is_copy_constructible_v<T> && std::is_destructible_v<T>) {
            if (!node.Get_CopyFunction()) {
                node.Set_CopyFunction(&CopyRecord<T>);
                node.Set_ReleaseFunction(&ReleaseRecord<T>);
            }
        }
        if constexpr (std::equality_comparable<T>) {
            if (!node.Get_EqualFunction())
                node.Set_EqualFunction(&EqualRecords<T>);
        }
        if constexpr (requires(T & object, Serial * serial) { object.Serialize(serial); }) {
            if (!node.Get_SerializeFunction())
                node.Set_SerializeFunction(&SerializeRecord<T>);
        }
    }
}

// Binds a class to its node; Lua-owned copies of a record are destroyed through the record's own type.
template <class T> void BindType(const char* uri)
{
    StrongPtr<Root::APINode> node = FindClassNode(uri);
    if (!node)
        return;
    BoundType<T>::node = node;
    if constexpr (OwnsTypeNode<T>)
        T::sType = node;
    if constexpr (!AbstractClass<T> && !std::is_abstract_v<T> && std::is_destructible_v<T>)
        LuaSetDestroyFunction(node.Ptr(), &DestroyRecord<T>);
    // A node made where an earlier tree's node of an inline record stood is told what it is itself.
    if constexpr (!AbstractClass<T> && !std::is_abstract_v<T> && kInlineRecord<T>)
        LuaSetInlineRecord(node.Ptr(), sizeof(T), &CopyInlineRecord<T>);
    else
        LuaSetInlineRecord(node.Ptr(), 0, nullptr);
    BindRecordHooks<T>(*node);
}

// ---- Value conversions ----

// LuaReadInteger with a number (or numeric string) that converts exactly read in one call into Lua; every other value
// goes the reader's way, its errors with it.
inline int64_t ReadGlueInteger(lua_State* state, int index)
{
    int isInteger = 0;
    const long long value = lua_tointegerx(state, index, &isInteger);
    return isInteger ? int64_t(value) : LuaReadInteger(state, index);
}

// LuaReadNumber the same way: a number or numeric string in one call into Lua, every other value by the reader.
inline double ReadGlueNumber(lua_State* state, int index)
{
    int isNumber = 0;
    const double value = lua_tonumberx(state, index, &isNumber);
    return isNumber ? value : LuaReadNumber(state, index);
}

// A class the file only declares (a handle member of a class whose header names its type but does not include it)
// has no conversion here: members that need one get no caller.
template <class T>
concept Complete = requires
{
    sizeof(T);
};

// Records cross as pointers: borrowed for a field, owned by Lua for a value made by the call.
template <class T>
concept Record = std::is_class_v<T> && Complete<T> && !AbstractClass<
                     T> && !std::is_same_v<T, String> && !std::is_same_v<T, EnumValue> && !IsArray<T>::value
    && !IsStrongPtr<T>::value && !IsWeakPtr<T>::value;

template <class T> T* RecordPointer(lua_State* state, int index)
{
    // The common case takes no reference to the type node; every other value is checked and worded by LuaReadCPtr.
    if (const Root::APINode* type = TypeNodeAddress<T>()) {
        if (void* object = LuaReadFittingRecord(state, index, *type))
            return static_cast<T*>(object);
    }
    return static_cast<T*>(LuaReadCPtr(state, index, TypeNode<T>(), true));
}

// The node the binding registered for T as a record held in place, once a push has asked.
template <class T> inline const Root::APINode* gInlineRecordNode = nullptr;

// A record made for Lua: in place inside its value where its type allows, else a block Lua owns.
template <class T, class V> void PushOwnedRecord(lua_State* state, const Root::APINode& type, V&& value)
{
    if constexpr (kInlineRecord<T>) {
        const Root::APINode*& known = gInlineRecordNode<T>;
        if (&type == known || (LuaIsInlineRecord(&type) && (known = &type))) [[likely]] {
            new (LuaPushInlineRecord(state, type, sizeof(T))) T(std::forward<V>(value));
            return;
        }
    }
    auto owned = std::make_unique<T>(std::forward<V>(value));
    LuaPushNewCPtr(state, owned.release(), &type);
}

template <class T> void PushRecordCopy(lua_State* state, const T& value)
{
    // Lua owns the copy from here: the push cannot fail any more once the type is known.
    PushOwnedRecord<T>(state, RequireTypeNode(state, TypeNode<T>()), value);
}

template <class T> struct LuaValue;

template <> struct LuaValue<bool> {
    using Local = bool;
    // LuaReadBool and LuaPushBool: an integer, 0 for false.
    static bool Read(lua_State* state, int index) { return ReadGlueInteger(state, index) != 0; }
    static void Push(lua_State* state, bool value) { lua_pushinteger(state, value ? 1 : 0); }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct LuaValue<T> {
    using Local = T;
    static T Read(lua_State* state, int index) { return T(ReadGlueInteger(state, index)); }
    // Signed values are sign-extended, unsigned ones zero-extended.
    static void Push(lua_State* state, T value) { lua_pushinteger(state, int64_t(value)); }
};

template <class T>
requires std::is_floating_point_v<T>
struct LuaValue<T> {
    using Local = T;
    static T Read(lua_State* state, int index) { return T(ReadGlueNumber(state, index)); }
    static void Push(lua_State* state, T value) { lua_pushnumber(state, double(value)); }
};

template <class T>
requires std::is_enum_v<T>
struct LuaValue<T> {
    using Local = T;
    static T Read(lua_State* state, int index) { return static_cast<T>(int32_t(ReadGlueInteger(state, index))); }
    // The 32-bit value, zero-extended.
    static void Push(lua_State* state, T value) { lua_pushinteger(state, int64_t(uint32_t(value))); }
};

template <> struct LuaValue<EnumValue> {
    using Local = EnumValue;
    static EnumValue Read(lua_State* state, int index) { return { int32_t(LuaReadInteger(state, index)) }; }
};

template <> struct LuaValue<String> {
    using Local = String;
    static String Read(lua_State* state, int index) { return LuaToString(state, index); }
    static void Push(lua_State* state, const String& value) { LuaPushString(state, value); }
};

// An object of another class where a class without a type node of its own is read: "Value of type '<class>'
// expected; found: <URI>", followed by where the value was given. The class is named by its dotted name.
[[noreturn]] void RaiseForeignObject(
    lua_State* state, int index, const String& className, const StrongPtr<Abstract>& found);

template <class T>
requires Complete<T>
struct LuaValue<StrongPtr<T>> {
    using Local = StrongPtr<T>;
    static StrongPtr<T> Read(lua_State* state, int index)
    {
        // A strong handle of the class is copied straight from the value; everything else goes the way below.
        if (const Root::APINode* fast = TypeNodeAddress<T>()) {
            if (const StrongPtr<Abstract>* held = LuaFittingStrongHandle(state, index, *fast)) {
                if constexpr (ClassWithoutTypeNode<T>) {
                    if (*held && !dynamic_cast<const T*>(held->Ptr()))
                        RaiseForeignObject(state, index, GetTypeName<T>(), *held);
                }
                return StaticCast<T>(*held);
            }
        }
        StrongPtr<Abstract> object;
        const StrongPtr<Root::APINode> node = TypeNode<T>();
        const Root::APINode& type = RequireTypeNode(state, node);
        if (!LuaReadFittingHandle(state, index, type, object))
            object = LuaReadStrongPtrTyped(state, index, type.Self());
        if constexpr (ClassWithoutTypeNode<T>) {
            if (object && !dynamic_cast<const T*>(object.Ptr()))
                RaiseForeignObject(state, index, GetTypeName<T>(), object);
        }
        return StaticCast<T>(object);
    }
    static void Push(lua_State* state, const StrongPtr<T>& value)
    {
        LuaPushObjectOfType(state, StrongPtr<Abstract>(value), TypeNode<T>());
    }
};

template <class T>
requires Complete<T>
struct LuaValue<WeakPtr<T>> {
    using Local = WeakPtr<T>;
    static WeakPtr<T> Read(lua_State* state, int index)
    {
        const Root::APINode& type = RequireTypeNode(state, TypeNode<T>());
        return WeakPtr<T>(StaticCast<T>(LuaReadWeakPtrTyped(state, index, type.Self()).lock()));
    }
    static void Push(lua_State* state, const WeakPtr<T>& value)
    {
        LuaPushObjectOfType(state, StrongPtr<Abstract>(value.lock()), TypeNode<T>());
    }
};

template <> struct LuaValue<Root::Variant> {
    using Local = Root::Variant;
    // The variant Lua holds stays alive until the glue call returns; the member gets a copy.
    static Root::Variant Read(lua_State* state, int index) { return *LuaReadVariantInto(state, index); }
    static void Push(lua_State* state, const Root::Variant& value) { PushRecordCopy(state, value); }
};

// An abstract record (a stream) is passed on as the object Lua holds.
template <class T>
requires(Record<T> && !std::is_same_v<T, Root::Variant> && std::is_abstract_v<T>) struct LuaValue<T> {
    using Local = T&;
    static T& Read(lua_State* state, int index) { return *RecordPointer<T>(state, index); }
};

// A record argument is the member's own copy: nothing the call does to the value Lua holds (an array it points into
// that grows, a script the call runs) reaches the parameter. A member whose native writes its parameter gets the
// record Lua holds instead (LuaWrittenLocal).
template <class T>
concept CopiedRecord
    = Record<T> && !std::is_same_v<T, Root::Variant> && !std::is_abstract_v<T> && std::is_copy_constructible_v<T>;

template <class T>
requires CopiedRecord<T>
struct LuaValue<T> {
    using Local = T;
    static T& Read(lua_State* state, int index) { return *RecordPointer<T>(state, index); }
    static void Push(lua_State* state, const T& value) { PushRecordCopy(state, value); }
};

// An object held by value (a whole object as a property): read from the handle Lua holds, whose object stays alive for
// the call; handed to Lua as a handle to a copy.
[[noreturn]] void RaiseNullValueObject(lua_State* state, const StrongPtr<Root::APINode>& type);

template <class T>
requires(AbstractClass<T>&& Complete<T> && !std::is_abstract_v<T>) struct LuaValue<T> {
    using Local = const T&;
    static const T& Read(lua_State* state, int index)
    {
        StrongPtr<T> object = LuaValue<StrongPtr<T>>::Read(state, index);
        if (!object)
            RaiseNullValueObject(state, TypeNode<T>());
        return *object;
    }
    static void Push(lua_State* state, const T& value)
    {
        LuaPushObjectOfType(state, value.AbstractClone(), TypeNode<T>());
    }
};

template <class T>
concept LuaReadable = requires(lua_State* state)
{
    LuaValue<T>::Read(state, -1);
};

template <class T>
concept LuaPushable = requires(lua_State* state, const T& value)
{
    LuaValue<T>::Push(state, value);
};

// Array helpers over the engine's array tables and array readers.
void LuaForEachElement(lua_State* state, int index, const StrongPtr<Root::APINode>& recordType,
    void (*each)(lua_State* state, void* context), void* context);
// The same over the values at 1..n in order; a table with any other key raises a Lua error before a value is read.
void LuaForEachSequenceElement(lua_State* state, int index, const StrongPtr<Root::APINode>& recordType,
    void (*each)(lua_State* state, void* context), void* context);
void LuaNewArray(lua_State* state);
// Pops the value on top into the table just below it at key.
void LuaSetElement(lua_State* state, int key);

// One element of an array value. An element of a record type is an object of that type, a variant too: a number or
// a text where a Root.Variant element is read is refused with "Value of type 'Root.Variant' expected; found: ...",
// though a variant argument of a call takes any value.
template <class T> T LuaReadElement(lua_State* state, int index)
{
    if constexpr (std::is_same_v<T, Root::Variant>)
        return *RecordPointer<Root::Variant>(state, index);
    else
        return LuaValue<T>::Read(state, index);
}

// The elements of an array value read one by one, by the walk given (LuaForEachElement or
// LuaForEachSequenceElement).
template <class T, class Walk> Array<T> LuaReadElements(lua_State* state, int index, Walk walk)
{
    Array<T> result;
    StrongPtr<Root::APINode> recordType;
    if constexpr (Record<T>)
        recordType = TypeNode<T>();
    walk(
        state, index, recordType,
        [](lua_State* elementState, void* context) {
            static_cast<Array<T>*>(context)->push_back(LuaReadElement<T>(elementState, -1));
        },
        &result);
    return result;
}

template <class T>
requires LuaReadable<T>
struct LuaValue<Array<T>> {
    using Local = Array<T>;
    static Array<T> Read(lua_State* state, int index) { return LuaReadElements<T>(state, index, &LuaForEachElement); }
    static void Push(lua_State* state, const Array<T>& values) requires LuaPushable<T>
    {
        LuaNewArray(state);
        for (size_t i = 0; i < values.size(); ++i) {
            LuaValue<T>::Push(state, values[i]);
            LuaSetElement(state, int(i + 1));
        }
    }
};

// An array that a script must give as a sequence (the natives table names such arrays): read in index order, and a
// table under other keys, whose traversal order is undefined, is refused.
template <class A> struct LuaSequence {
};

template <class T>
requires LuaReadable<T>
struct LuaValue<LuaSequence<Array<T>>> {
    using Local = Array<T>;
    static Array<T> Read(lua_State* state, int index)
    {
        return LuaReadElements<T>(state, index, &LuaForEachSequenceElement);
    }
};

template <class T> using LuaLocal = typename LuaValue<T>::Local;

// The argument as a member that writes its parameter takes it: a record is the one Lua holds.
template <class T> struct LuaWritten {
    using Type = LuaLocal<T>;
};
template <class T>
requires CopiedRecord<T>
struct LuaWritten<T> {
    using Type = T&;
};
template <class T> using LuaWrittenLocal = typename LuaWritten<T>::Type;

template <class T> struct IsRecordArray : std::false_type {
};
template <class T> struct IsRecordArray<Array<T>> : std::bool_constant<Record<T>> {
};

// The address of an array's element, or null once the index is past its end. The array is marked borrowed: the
// element's holder is told of its next move.
template <class E> const void* ReachElement(const void* array, uint32_t index)
{
    const auto& elements = *static_cast<const Array<E>*>(array);
    elements.MarkBorrowed();
    return index < elements.size() ? static_cast<const void*>(&elements[index]) : nullptr;
}

// A borrowed pointer to element i of a stored array of records, checked against the array at each use.
template <class E> void PushBorrowedElement(lua_State* state, const Array<E>& array, int32_t index, const E& element)
{
    const LuaBorrowLink link { &array, &ReachElement<E>, uint32_t(index) };
    // A bad index hands out the array's spare element, which outlives every array: nothing to check it against.
    const bool inArray = ReachElement<E>(&array, uint32_t(index)) == &element;
    LuaPushBorrowed(state, const_cast<E*>(&element), &RequireTypeNode(state, TypeNode<E>()), inArray ? &link : nullptr);
}

// Pushes a result. A record (or an array of records) that the member hands out by reference is a field of the
// object: Lua gets borrowed pointers to it, guarded by the object the call ran on. Anything handed out by value is
// copied.
template <class R> void PushLuaResult(lua_State* state, R&& value)
{
    using V = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && Record<V>) {
        const Root::APINode* type = TypeNodeAddress<V>();
        LuaPushBorrowed(state, const_cast<V*>(&value), type ? type : &RequireTypeNode(state, TypeNode<V>()), nullptr);
    } else if constexpr (std::is_lvalue_reference_v<R> && IsRecordArray<V>::value) {
        using E = typename IsArray<V>::Element;
        RequireTypeNode(state, TypeNode<E>());
        LuaNewArray(state);
        for (size_t i = 0; i < value.size(); ++i) {
            PushBorrowedElement<E>(state, value, int32_t(i), value[i]);
            LuaSetElement(state, int(i + 1));
        }
    } else if constexpr (!std::is_lvalue_reference_v<
                             R> && Record<V> && !std::is_abstract_v<V> && std::is_move_constructible_v<V>) {
        // A record made for the call is moved into Lua's copy: a file stream keeps its open file that way.
        const Root::APINode* known = TypeNodeAddress<V>();
        PushOwnedRecord<V>(state, known ? *known : RequireTypeNode(state, TypeNode<V>()), std::move(value));
    } else {
        LuaValue<V>::Push(state, value);
    }
}

template <class R>
concept LuaResult = std::is_void_v<R> || LuaPushable<std::remove_cvref_t<R>>;

// ---- Methods, functions and constructors ----

template <class C, class M, class... Args>
concept CallableWithPrefix = requires(C* self, Args&&... arguments)
{
    M::Call(self, std::forward<Args>(arguments)...);
};

// Calls the member with the first k parameters, argument i (0-based) read at stack index first + i: the stack holds
// the arguments alone above the object, and an absolute index is the shortest way into Lua's stack.
template <class C, class M, class Parameters, bool Written, size_t... I>
int LuaInvoke(lua_State* state, C* object, int first, std::index_sequence<I...>)
{
    using Locals = std::conditional_t<Written, std::tuple<LuaWrittenLocal<std::tuple_element_t<I, Parameters>>...>,
        std::tuple<LuaLocal<std::tuple_element_t<I, Parameters>>...>>;
    // Braces read the arguments in parameter order, so the first bad one is the one reported.
    Locals values { LuaValue<std::tuple_element_t<I, Parameters>>::Read(state, first + int(I))... };
    using R = decltype(M::Call(object, std::forward<std::tuple_element_t<I, Locals>>(std::get<I>(values))...));
    if constexpr (std::is_void_v<R>) {
        M::Call(object, std::forward<std::tuple_element_t<I, Locals>>(std::get<I>(values))...);
        return 0;
    } else {
        PushLuaResult<R>(state, M::Call(object, std::forward<std::tuple_element_t<I, Locals>>(std::get<I>(values))...));
        return 1;
    }
}

// Apart from the lambda below, so that clang looks M::Call up only where M is a parameter of the template.
template <class C, class M, class... Args> constexpr bool PrefixCallableWith()
{
    if constexpr (CallableWithPrefix<C, M, Args...>)
        return LuaResult<decltype(M::Call(static_cast<C*>(nullptr), std::declval<Args>()...))>;
    else
        return false;
}

// Callable with the first Count arguments as copies, or (Written) as a member that writes its parameters takes them.
template <class C, class M, class Parameters, size_t Count, bool Written> constexpr bool PrefixCallableAs()
{
    return []<size_t... I>(std::index_sequence<I...>)
    {
        if constexpr (Written)
            return PrefixCallableWith<C, M, LuaWrittenLocal<std::tuple_element_t<I, Parameters>>...>();
        else
            return PrefixCallableWith<C, M, LuaLocal<std::tuple_element_t<I, Parameters>>...>();
    }
    (std::make_index_sequence<Count>());
}

template <class C, class M, class Parameters, size_t Count> constexpr bool PrefixCallable()
{
    return PrefixCallableAs<C, M, Parameters, Count, false>() || PrefixCallableAs<C, M, Parameters, Count, true>();
}

template <class C, class M, class Parameters, size_t Count> int LuaInvokeCount(lua_State* state, C* object, int first)
{
    if constexpr (PrefixCallableAs<C, M, Parameters, Count, false>())
        return LuaInvoke<C, M, Parameters, false>(state, object, first, std::make_index_sequence<Count>());
    else if constexpr (PrefixCallableAs<C, M, Parameters, Count, true>())
        return LuaInvoke<C, M, Parameters, true>(state, object, first, std::make_index_sequence<Count>());
    else
        return 0;
}

// ---- A class's call ----

// A number, boolean or enumeration: read and pushed without variants or borrowed values.
template <class T>
inline constexpr bool kPlainValue
    = std::is_arithmetic_v<std::remove_cvref_t<T>> || std::is_enum_v<std::remove_cvref_t<T>>;

// A class's call (Root.Vector3(x, y, z)) leaves the class table at 1, below the arguments. The caller of a constructor
// of plain values reads them above it when it is handed this as its object, instead of having the table taken out
// of the stack first; any other path takes it out itself.
extern const char gClassCallMark;
inline void* ClassCallSelf()
{
    return const_cast<char*>(&gClassCallMark);
}

// The constructor callers that take a class's call so, marked while the program (or a module library) starts.
constexpr size_t kClassCallerSlots = 4096;
extern std::atomic<Root::APINode::LuaCallerType> gClassCallers[kClassCallerSlots];
inline size_t ClassCallerSlot(Root::APINode::LuaCallerType caller)
{
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(caller)) * 0x9E3779B97F4A7C15ull) >> 52);
}
// Gives true; a caller that finds the table full is left unmarked and takes the class's call the usual way.
bool MarkClassCaller(Root::APINode::LuaCallerType caller);
inline bool TakesClassCall(Root::APINode::LuaCallerType caller)
{
    size_t slot = ClassCallerSlot(caller);
    for (size_t probe = 0; probe < kClassCallerSlots; ++probe, slot = (slot + 1) % kClassCallerSlots) {
        const Root::APINode::LuaCallerType found = gClassCallers[slot].load(std::memory_order_acquire);
        if (found == caller)
            return true;
        if (!found)
            return false;
    }
    return false;
}
// Takes the class table out from below the arguments.
void DropClassTable(lua_State* state);

// A constructor adaptor (QEN_GLUE_CONSTRUCTOR) of plain values alone.
template <class C, class M, class... Args> constexpr bool ClassCallShape()
{
    if constexpr (!(kPlainValue<Args> && ...))
        return false;
    else
        return requires
        {
            M::template Make<C>(Preferred {}, std::declval<Args>()...);
        };
}

// A plain argument read as LuaValue<T>::Read reads it when it converts in one call into Lua; fits turns false for any
// value that would take the reader's way.
template <class T> T PlainArgument(lua_State* state, int index, bool& fits)
{
    int converted = 0;
    if constexpr (std::is_floating_point_v<T>) {
        // An integer (a count, a literal 0) converts as Lua converts it, without the general conversion's call.
        if (lua_isinteger(state, index))
            return T(double(lua_tointegerx(state, index, nullptr)));
        const double value = lua_tonumberx(state, index, &converted);
        fits = fits && converted;
        return T(value);
    } else {
        const long long value = lua_tointegerx(state, index, &converted);
        fits = fits && converted;
        if constexpr (std::is_same_v<T, bool>)
            return value != 0;
        else if constexpr (std::is_enum_v<T>)
            return static_cast<T>(int32_t(value));
        else
            return T(value);
    }
}

// A class call's result: a record held in place, of a class whose pushes have found it so, is made in its value in
// the caller's frame; everything else as any result.
template <class R> [[gnu::always_inline]] inline void PushClassCallResult(lua_State* state, R&& value)
{
    using V = std::remove_cvref_t<R>;
    if constexpr (!std::is_lvalue_reference_v<R> && Record<V> && kInlineRecord<V>) {
        const Root::APINode* known = TypeNodeAddress<V>();
        if (known && known == gInlineRecordNode<V>) [[likely]] {
            new (LuaPushInlineRecord(state, *known, sizeof(V))) V(std::move(value));
            return;
        }
    }
    PushLuaResult<R>(state, std::forward<R>(value));
}

// The member with the first Count parameters read above the class table; false, having pushed nothing, for an
// argument that does not convert in one call.
template <class C, class M, class Parameters, size_t Count> bool LuaInvokeAboveClass(lua_State* state, int& pushed)
{
    if constexpr (!PrefixCallableAs<C, M, Parameters, Count, false>()) {
        return false;
    } else {
        return [&]<size_t... I>(std::index_sequence<I...>)
        {
            bool fits = true;
            // Braces read the arguments in parameter order.
            std::tuple<std::tuple_element_t<I, Parameters>...> values {
                PlainArgument<std::tuple_element_t<I, Parameters>>(state, 2 + int(I), fits)...
            };
            if (!fits)
                return false;
            C* object = nullptr;
            using R = decltype(M::Call(object, std::get<I>(std::move(values))...));
            if constexpr (std::is_void_v<R>) {
                M::Call(object, std::get<I>(std::move(values))...);
                pushed = 0;
            } else {
                PushClassCallResult<R>(state, M::Call(object, std::get<I>(std::move(values))...));
                pushed = 1;
            }
            return true;
        }
        (std::make_index_sequence<Count>());
    }
}

// A class's call of the constructor, its arguments above the class table: false when the count or an argument takes
// the full path.
template <class C, class M, int Required, class... Args> bool LuaClassCall(lua_State* state, int& pushed)
{
    using Parameters = std::tuple<Args...>;
    constexpr int maximum = int(sizeof...(Args));
    // A member without parameters never looks at the stack.
    const int given = maximum == 0 ? 0 : lua_gettop(state) - 1;
    if (given < Required || given > maximum)
        return false;
    bool done = false;
    [&]<size_t... K>(std::index_sequence<K...>)
    {
        ((given == int(K) ? (done = LuaInvokeAboveClass<C, M, Parameters, K>(state, pushed), 0) : 0), ...);
    }
    (std::make_index_sequence<sizeof...(Args) + 1>());
    return done;
}

// LuaCall's body, which a direct entry runs in its own frame.
template <class C, class M, class N, bool Instance, int Required, class... Args>
[[gnu::always_inline]] inline int LuaCallBody(lua_State* state, void* self)
{
    using Parameters = std::tuple<Args...>;
    constexpr int maximum = int(sizeof...(Args));
    if constexpr (!Instance && ClassCallShape<C, M, Args...>()) {
        if (self == ClassCallSelf()) {
            int classPushed = 0;
            if (LuaClassCall<C, M, Required, Args...>(state, classPushed)) [[likely]]
                return classPushed;
            DropClassTable(state);
        }
    }
    C* object = Instance ? SelfAs<C>(self) : nullptr;
    // A member without parameters never looks at the stack.
    const int given = maximum == 0 ? 0 : CheckLuaArgumentCount<Instance, Required, maximum>(state, N::Text);
    int pushed = 0;
    [&]<size_t... K>(std::index_sequence<K...>)
    {
        ((given == int(K) ? (pushed = LuaInvokeCount<C, M, Parameters, K>(state, object, Instance ? 2 : 1), 0) : 0),
            ...);
    }
    (std::make_index_sequence<sizeof...(Args) + 1>());
    return pushed;
}

template <class C, class M, class N, bool Instance, int Required, class... Args>
int LuaCall(lua_State* state, void* self)
{
    return LuaCallBody<C, M, N, Instance, Required, Args...>(state, self);
}

// Every accepted argument count reaches the member, and every argument and the result convert.
template <class C, class M, int Required, class... Args> constexpr bool LuaCallable()
{
    using Parameters = std::tuple<Args...>;
    if constexpr (!(LuaReadable<Args> && ...)) {
        return false;
    } else {
        return []<size_t... K>(std::index_sequence<K...>)
        {
            return ((int(K) < Required || PrefixCallable<C, M, Parameters, K>()) && ...);
        }
        (std::make_index_sequence<sizeof...(Args) + 1>());
    }
}

// A member without defaults that takes and gives plain values alone, and has a caller.
template <class C, class M, int Required, class... Args> constexpr bool PlainShape()
{
    if constexpr (Required != int(sizeof...(Args)) || !(kPlainValue<Args> && ...)) {
        return false;
    } else if constexpr (!LuaCallable<C, M, Required, Args...>()) {
        return false;
    } else {
        using R = decltype(M::Call(static_cast<C*>(nullptr), std::declval<LuaLocal<Args>>()...));
        return std::is_void_v<R> || kPlainValue<R>;
    }
}

// A member without defaults that takes plain values and records it copies (at least one record), and gives a plain
// value or nothing, with a caller: Root.Delay(Root.Time(d)) and the like.
template <class C, class M, bool Instance, int Required, class... Args> constexpr bool RecordArgumentShape()
{
    if constexpr (Instance || Required != int(sizeof...(Args)) || (kPlainValue<Args> && ...)
        || !((kPlainValue<Args> || CopiedRecord<std::remove_cvref_t<Args>>)&&...)) {
        return false;
    } else if constexpr (!LuaCallable<C, M, Required, Args...>()) {
        return false;
    } else if constexpr (!requires { M::Call(static_cast<C*>(nullptr), std::declval<LuaLocal<Args>>()...); }) {
        // A native that writes its record parameter gets the value Lua holds: the full path's.
        return false;
    } else {
        using R = decltype(M::Call(static_cast<C*>(nullptr), std::declval<LuaLocal<Args>>()...));
        return std::is_void_v<R> || kPlainValue<R>;
    }
}

// ---- Functions of plain values that Lua calls straight away ----

using LuaFunction = int (*)(lua_State* state);

// Where a direct entry finds the node it runs: claimed by the first node whose closure takes the entry, for good (a
// weak reference taken then keeps the node's block allocated).
struct DirectEntrySlot {
    std::atomic<Root::APINode*> node { nullptr };
    std::atomic<PtrBlock*> block { nullptr };
};

// Offers the entry to the closures of functions whose plain caller is that caller; run while the program or a module
// library starts. An entry that sees another guard than the engine's own is not taken. scoped: the entry runs its
// caller with every scope of the engine's calls (ScopedDirectEntry). Gives true.
bool OfferDirectEntry(Root::APINode::LuaCallerType caller, LuaFunction entry, DirectEntrySlot& slot, const void* guard,
    bool scoped = false);
// An entry's call by the full path: its node removed, or given another caller since the closure was made.
[[gnu::noinline]] int RunDirectEntryFully(lua_State* state);

// Whether the entry's node is still there with the caller the closure was made for.
[[gnu::always_inline]] inline bool DirectEntryHolds(const DirectEntrySlot& slot, Root::APINode::LuaCallerType caller)
{
    const PtrBlock* block = slot.block.load(std::memory_order_relaxed);
    return !(block && block->UseCount() == 0) && slot.node.load(std::memory_order_acquire)->LuaCaller == caller;
}

// A function of plain values that takes no object, as Lua calls it: the checks the engine's own slot functions make,
// the guard and the caller's body in the same frame, without a call between them.
template <class C, class M, class N, int Required, class... Args> struct DirectEntry {
    static constexpr Root::APINode::LuaCallerType Caller = &LuaCall<C, M, N, false, Required, Args...>;
    static inline DirectEntrySlot slot;
    static int Run(lua_State* state)
    {
        if (!DirectEntryHolds(slot, Caller))
            return RunDirectEntryFully(state);
        LuaGuardScope guard(state);
        return LuaCallBody<C, M, N, false, Required, Args...>(state, nullptr);
    }
    // Lua calls it as an entry, which turns a native failure into the script's error.
    static inline const bool kOffered = OfferDirectEntry(Caller, &LuaEntry<&Run>, slot, LuaGuardScope::Identity());
};

// A function that takes no object and reads records it copies, as Lua calls it: what the engine's slot function and
// its native call make (the checks, the guard, the scopes for variants and borrowed values, the catch of a native
// failure), and the caller's body, in one frame.
template <class C, class M, class N, int Required, class... Args> struct ScopedDirectEntry {
    static constexpr Root::APINode::LuaCallerType Caller = &LuaCall<C, M, N, false, Required, Args...>;
    static inline DirectEntrySlot slot;
    static int Run(lua_State* state)
    {
        if (!DirectEntryHolds(slot, Caller))
            return RunDirectEntryFully(state);
        LuaGuardScope guard(state);
        LuaAnchorScope anchors(state);
        LuaBorrowScope borrow(state, 0);
        try {
            return LuaCallBody<C, M, N, false, Required, Args...>(state, nullptr);
        } catch (const std::exception& error) {
            LuaRaiseNativeFailure(state, error.what());
        }
    }
    static inline const bool kOffered
        = OfferDirectEntry(Caller, &LuaEntry<&Run>, slot, LuaGuardScope::Identity(), true);
};

// Marks a constructor's caller as one that takes a class's call with the class table below the arguments.
template <class C, class M, class N, int Required, class... Args> struct ClassCallEntry {
    static inline const bool kMarked = MarkClassCaller(&LuaCall<C, M, N, false, Required, Args...>);
};

template <class C, class M, class N, bool Instance, int Required, class... Args>
constexpr Root::APINode::LuaCallerType LuaCaller()
{
    if constexpr (LuaCallable<C, M, Required, Args...>()) {
        // Naming the entry's offer makes it, and so runs it at the start.
        if constexpr (!Instance && PlainShape<C, M, Required, Args...>())
            static_cast<void>(&DirectEntry<C, M, N, Required, Args...>::kOffered);
        else if constexpr (RecordArgumentShape<C, M, Instance, Required, Args...>())
            static_cast<void>(&ScopedDirectEntry<C, M, N, Required, Args...>::kOffered);
        if constexpr (!Instance && ClassCallShape<C, M, Args...>())
            static_cast<void>(&ClassCallEntry<C, M, N, Required, Args...>::kMarked);
        return &LuaCall<C, M, N, Instance, Required, Args...>;
    } else {
        return nullptr;
    }
}

// A function or method without defaults that takes and gives plain values alone: its call reads no variant and hands
// out no borrowed value, so it runs without the scopes for them. A method's object is checked all the same.
template <class C, class M, class N, bool Instance, int Required, class... Args> constexpr bool PlainCall()
{
    return PlainShape<C, M, Required, Args...>();
}

// "_Clone": the object's own copy, handed to the script as a handle of the class.
template <class C> int LuaClone(lua_State* state, void* self)
{
    StrongPtr<Abstract> copy = SelfAs<C>(self)->AbstractClone();
    LuaPushObjectOfType(state, copy, TypeNode<C>());
    return 1;
}

template <class C> constexpr Root::APINode::LuaCallerType LuaCloner()
{
    if constexpr (AbstractClass<C>)
        return &LuaClone<C>;
    else
        return nullptr;
}

// ---- Callback callers ----

// A call of the node packed into a Root::Callback: the arguments written into the callback's stream, the object (or
// none, for a module's member) as its This. The body of every "_Callback_" maker, for scripts and engine code alike.
template <class... Args>
Root::Callback MakeCallback(
    const StrongPtr<Root::APINode>& node, const StrongPtr<Abstract>& self, const Args&... arguments)
{
    Root::StreamMemory parameters;
    (WriteStreamArgument<Args>(parameters, arguments), ...);
    parameters.Set_Seek(0);
    return Root::Callback(node, parameters, self);
}

// Packs a call of the member into a Root::Callback instead of running it: the object (for an instance member) and
// the arguments are all counted, the arguments go into the callback's stream.
template <class C, const StrongPtr<Root::APINode>* Handle, class N, bool Instance, class... Args>
int LuaCallbackCall(lua_State* state, void*)
{
    constexpr int count = int(sizeof...(Args)) + (Instance ? 1 : 0);
    // A maker without arguments ignores what it is given, like any member without parameters.
    if constexpr (count > 0)
        CheckLuaArguments(state, N::Text, false, count, count);
    StrongPtr<Abstract> self;
    if constexpr (Instance)
        self = LuaValue<StrongPtr<C>>::Read(state, -count);
    int index = (Instance ? 1 : 0) - count;
    // Braces read the arguments in parameter order.
    std::tuple<Args...> values { Args(LuaValue<Args>::Read(state, index++))... };
    PushRecordCopy(state,
        std::apply(
            [&](const Args&... arguments) { return MakeCallback<Args...>(*Handle, self, arguments...); }, values));
    return 1;
}

template <class C, const StrongPtr<Root::APINode>* Handle, class N, bool Instance, class... Args>
constexpr Root::APINode::LuaCallerType LuaCallbackCaller()
{
    if constexpr ((!Instance || AbstractClass<C>)&&((LuaReadable<Args> && StreamWritable<Args>)&&...))
        return &LuaCallbackCall<C, Handle, N, Instance, Args...>;
    else
        return nullptr;
}

// ---- Owner links ----

// The owner link of an array whose elements point back at their owner; NoLink for every other array.
struct NoLink { };

template <class L> inline constexpr bool kLinks = !std::is_same_v<L, NoLink>;

// Stores the owner's own weak handle in the element's link field; an owner held by no strong handle leaves it empty.
template <class Field, class O> void LinkToOwner(Field& field, O* owner)
{
    using Target = typename IsWeakPtr<std::remove_cvref_t<Field>>::Element;
    StrongPtr<Target> held;
    if (StrongPtr<O> self = owner->GetThis().lock())
        held = StrongPtr<Target>(self);
    field = held;
}

// "Unexpected null pointer of type: <URI>" (the element class's node), as a Lua error naming the member.
[[noreturn]] void RaiseNullElement(lua_State* state, const char* member, const StrongPtr<Root::APINode>& type);
// The same for a class without a node of its own, named by its dotted class name.
[[noreturn]] void RaiseNullElement(lua_State* state, const char* member, const String& className);

template <class E> StrongPtr<Root::APINode> ElementTypeNode()
{
    if constexpr (IsStrongPtr<E>::value)
        return TypeNode<typename IsStrongPtr<E>::Element>();
    else if constexpr (IsWeakPtr<E>::value)
        return TypeNode<typename IsWeakPtr<E>::Element>();
    else
        return nullptr;
}

template <class E> [[noreturn]] void RaiseNullElementOf(lua_State* state, const char* member)
{
    if constexpr (kRecordHandle<E>)
        RaiseNullElement(state, member, GetTypeName<typename IsStrongPtr<E>::Element>());
    else
        RaiseNullElement(state, member, ElementTypeNode<E>());
}

// Whether two elements are the same for "_Insert_" and "_Remove_": handles standing for records by value.
template <class E> bool SameElement(const E& element, const E& sought)
{
    if constexpr (kRecordHandle<E>)
        return element && sought && *element == *sought;
    else
        return element == sought;
}

// ---- Properties ----

// Where a getter adaptor takes its value from: a field of the object read in place, or code the class runs.
struct FieldSource { };
struct CodeSource { };

template <class C, class G> int LuaGet(lua_State* state, void* self)
{
    C* object = SelfAs<C>(self);
    PushLuaResult<decltype(G::Call(object))>(state, G::Call(object));
    return 1;
}

template <class C, class G> constexpr Root::APINode::LuaCallerType LuaGetter()
{
    if constexpr (requires(C * self) { G::Call(self); }) {
        if constexpr (LuaResult<decltype(G::Call(static_cast<C*>(nullptr)))>)
            return &LuaGet<C, G>;
        else
            return nullptr;
    } else {
        return nullptr;
    }
}

// A getter that reads a number, boolean or enumeration field of its object in place: it cannot throw, fail a guard,
// borrow or anchor, so the member reads run it without the scopes a call into the engine needs.
template <class C, class G> constexpr bool PlainGetter()
{
    if constexpr (!kBound<LuaGetter<C, G>()>) {
        return false;
    } else {
        using Source = decltype(G::Source(Preferred {}, static_cast<C*>(nullptr)));
        using V = std::remove_cvref_t<decltype(G::Call(static_cast<C*>(nullptr)))>;
        return std::is_same_v<Source, FieldSource> && (std::is_arithmetic_v<V> || std::is_enum_v<V>);
    }
}

template <class C, class G> GlueField ReadRecordField(void* self)
{
    using V = std::remove_cvref_t<decltype(G::Call(static_cast<C*>(nullptr)))>;
    return { &G::Call(SelfAs<C>(self)), TypeNodeAddress<V>() };
}

// A getter that hands out a record field of its object in place: its address is where LuaGet's borrowed value points,
// found without a call into the engine.
template <class C, class G> constexpr GlueFieldReader RecordField()
{
    if constexpr (!kBound<LuaGetter<C, G>()>) {
        return nullptr;
    } else {
        using Source = decltype(G::Source(Preferred {}, static_cast<C*>(nullptr)));
        using R = decltype(G::Call(static_cast<C*>(nullptr)));
        if constexpr (std::is_same_v<Source,
                          FieldSource> && std::is_lvalue_reference_v<R> && Record<std::remove_cvref_t<R>>)
            return &ReadRecordField<C, G>;
        else
            return nullptr;
    }
}

template <class C, class S, class N, bool Instance, class V> int LuaSet(lua_State* state, void* self)
{
    CheckLuaSetter(state, N::Text, Instance);
    LuaLocal<V> value = LuaValue<V>::Read(state, -1);
    // The whole assignment is refused before anything is stored.
    if constexpr ((OwnerArraySetter<S> || kRefusesNullElements<V>)&&IsArray<V>::value) {
        for (const auto& element : value)
            if (IsNullElement(element))
                RaiseNullElementOf<typename IsArray<V>::Element>(state, N::Text);
    }
    S::Call(SelfAs<C>(self), std::forward<LuaLocal<V>>(value));
    return 0;
}

template <class C, class S, class N, bool Instance, class V> constexpr Root::APINode::LuaSetterType LuaSetter()
{
    if constexpr (LuaReadable<V>) {
        if constexpr (Callable<C, S, LuaLocal<V>>)
            return &LuaSet<C, S, N, Instance, V>;
        else
            return nullptr;
    } else {
        return nullptr;
    }
}

// ---- Array operations ----

enum class ArrayOperation { Add, InsertAt, Insert, RemoveAt, Remove, GetAt, GetBackAt, SetAt, SetBackAt, Clear, Size };

// The Lua arguments of each operation, as a native member of the class that implements it takes them.
template <ArrayOperation Operation, class E> struct ArrayArguments {
    using Type = std::tuple<>;
};
template <class E> struct ArrayArguments<ArrayOperation::Add, E> {
    using Type = std::tuple<E>;
};
template <class E> struct ArrayArguments<ArrayOperation::Remove, E> {
    using Type = std::tuple<E>;
};
template <class E> struct ArrayArguments<ArrayOperation::Insert, E> {
    using Type = std::tuple<E, E>;
};
template <class E> struct ArrayArguments<ArrayOperation::InsertAt, E> {
    using Type = std::tuple<int32_t, E>;
};
template <class E> struct ArrayArguments<ArrayOperation::SetAt, E> {
    using Type = std::tuple<int32_t, E>;
};
template <class E> struct ArrayArguments<ArrayOperation::SetBackAt, E> {
    using Type = std::tuple<int32_t, E>;
};
template <class E> struct ArrayArguments<ArrayOperation::RemoveAt, E> {
    using Type = std::tuple<int32_t>;
};
template <class E> struct ArrayArguments<ArrayOperation::GetAt, E> {
    using Type = std::tuple<int32_t>;
};
template <class E> struct ArrayArguments<ArrayOperation::GetBackAt, E> {
    using Type = std::tuple<int32_t>;
};

template <class C, class M, class N, bool Instance, class Arguments> struct NativeArrayCall;
template <class C, class M, class N, bool Instance, class... Args>
struct NativeArrayCall<C, M, N, Instance, std::tuple<Args...>> {
    static constexpr bool kCallable = LuaCallable<C, M, int(sizeof...(Args)), Args...>();
    static constexpr Root::APINode::LuaCallerType Caller()
    {
        if constexpr (kCallable)
            return &LuaCall<C, M, N, Instance, int(sizeof...(Args)), Args...>;
        else
            return nullptr;
    }
};

template <ArrayOperation Operation>
constexpr bool kReadsArray
    = Operation == ArrayOperation::GetAt || Operation == ArrayOperation::GetBackAt || Operation == ArrayOperation::Size;

// An array stored through its property: every operation edits a copy from Get_X and hands it back to Set_X.
template <class A>
concept ThroughArray = requires
{
    A::kThrough;
};

// One operation on the array, its arguments read before the array is reached. A linked array refuses a null element
// before anything is stored and points each element it stores back at the owner.
template <class C, class A, class N, bool Instance, ArrayOperation Operation, class E, class Link>
int LuaArrayCall(lua_State* state, void* self)
{
    constexpr int parameters = int(std::tuple_size_v<typename ArrayArguments<Operation, E>::Type>);
    if constexpr (parameters > 0)
        CheckLuaArguments(state, N::Text, Instance, parameters, parameters);
    C* object = Instance ? SelfAs<C>(self) : nullptr;
    constexpr bool stores = Operation == ArrayOperation::Add || Operation == ArrayOperation::InsertAt
        || Operation == ArrayOperation::Insert || Operation == ArrayOperation::SetAt
        || Operation == ArrayOperation::SetBackAt;
    std::conditional_t<stores || Operation == ArrayOperation::Remove, E, int32_t> value {};
    int32_t index = 0;
    if constexpr (Operation == ArrayOperation::RemoveAt || Operation == ArrayOperation::GetAt
        || Operation == ArrayOperation::GetBackAt)
        index = LuaValue<int32_t>::Read(state, -1);
    if constexpr (Operation == ArrayOperation::InsertAt || Operation == ArrayOperation::SetAt
        || Operation == ArrayOperation::SetBackAt)
        index = LuaValue<int32_t>::Read(state, -2);
    std::conditional_t<Operation == ArrayOperation::Insert, E, int32_t> existing {};
    if constexpr (Operation == ArrayOperation::Insert)
        existing = LuaValue<E>::Read(state, -2);
    if constexpr (stores || Operation == ArrayOperation::Remove)
        value = LuaValue<E>::Read(state, -1);
    if constexpr ((kLinks<Link> && stores) || (kRecordHandle<E> && (stores || Operation == ArrayOperation::Remove))) {
        if (IsNullElement(value))
            RaiseNullElementOf<E>(state, N::Text);
    }
    if constexpr (kRecordHandle<E> && Operation == ArrayOperation::Insert) {
        if (IsNullElement(existing))
            RaiseNullElementOf<E>(state, N::Text);
    }
    auto&& array = A::Array(object);
    const int32_t size = int32_t(array.size());
    // Where the stored element sits afterwards, for the owner link; -1 when nothing was stored.
    int32_t stored = -1;
    int pushed = 0;
    if constexpr (Operation == ArrayOperation::Add) {
        array.push_back(std::move(value));
        stored = size;
    } else if constexpr (Operation == ArrayOperation::InsertAt) {
        // A bad index appends (the array reports it).
        stored = uint32_t(index) <= uint32_t(size) ? index : size;
        array.InsertAt(index, value);
    } else if constexpr (Operation == ArrayOperation::Insert || Operation == ArrayOperation::Remove) {
        for (int32_t i = 0; i < int32_t(array.size()); ++i) {
            bool found = false;
            if constexpr (Operation == ArrayOperation::Insert)
                found = SameElement<E>(array[size_t(i)], existing);
            else
                found = SameElement<E>(array[size_t(i)], value);
            if (found) {
                if constexpr (Operation == ArrayOperation::Insert) {
                    array.InsertAt(i, value);
                    stored = i;
                } else {
                    array.RemoveAt(i);
                }
                break;
            }
        }
    } else if constexpr (Operation == ArrayOperation::RemoveAt) {
        array.RemoveAt(index);
    } else if constexpr (Operation == ArrayOperation::GetAt || Operation == ArrayOperation::GetBackAt) {
        const int32_t target = Operation == ArrayOperation::GetAt ? index : size - 1 - index;
        // A stored element is handed out by reference: a record element reaches Lua as a borrowed pointer, checked
        // against the array. An element of a computed array (or of a copy) is copied: the array ends with the call.
        using Stored = decltype(A::Array(object));
        if constexpr (Record<E> && std::is_lvalue_reference_v<Stored>)
            PushBorrowedElement<E>(state, array, target, array.at(target));
        else
            PushLuaResult<E>(state, E(array.at(target)));
        pushed = 1;
    } else if constexpr (Operation == ArrayOperation::SetAt || Operation == ArrayOperation::SetBackAt) {
        const int32_t target = Operation == ArrayOperation::SetAt ? index : size - 1 - index;
        // An index out of range is only reported: writing into the shared fallback would show in later bad reads.
        if (uint32_t(target) < uint32_t(size)) {
            array.at(target) = std::move(value);
            stored = target;
        } else {
            array.at(target);
        }
    } else if constexpr (Operation == ArrayOperation::Clear) {
        array.clear();
    } else {
        LuaValue<int32_t>::Push(state, size);
        pushed = 1;
    }
    if constexpr (kLinks<Link> && stores) {
        if (stored >= 0)
            Link::Link(object, array[size_t(stored)]);
    }
    // The setter runs after every change, a refused one too, so that its own work is done.
    if constexpr (ThroughArray<A> && !kReadsArray<Operation>)
        A::Store(object, array);
    return pushed;
}

// The class's own member for the operation (Func__Add_X and the like) where it has one, so that links it keeps
// stay right; otherwise the stored array. A computed array only reads, unless it is stored through its setter.
template <class C, class A, class N, bool Instance, ArrayOperation Operation, class E, class Native,
    class Link = NoLink>
constexpr Root::APINode::LuaCallerType LuaArrayCaller()
{
    using NativeCall = NativeArrayCall<C, Native, N, Instance, typename ArrayArguments<Operation, E>::Type>;
    if constexpr (NativeCall::kCallable) {
        return NativeCall::Caller();
    } else if constexpr (requires(C * self) { A::Array(self).at(0); }) {
        using Stored = decltype(A::Array(static_cast<C*>(nullptr)));
        constexpr bool through = ThroughArray<A> && requires(C * self, std::remove_cvref_t<Stored> & copy)
        {
            A::Store(self, copy);
        };
        constexpr bool writable
            = through || (std::is_lvalue_reference_v<Stored> && !std::is_const_v<std::remove_reference_t<Stored>>);
        constexpr bool compares = !(Operation == ArrayOperation::Insert || Operation == ArrayOperation::Remove)
            || std::equality_comparable<E>;
        // The checked array names its element type in its messages: a type without a name has no stored path.
        constexpr bool named = requires
        {
            ReadableTypeName<E>::Get();
        };
        constexpr bool converts = LuaReadable<E> && LuaPushable<E> && std::is_copy_constructible_v<E>;
        constexpr bool links = !kLinks<Link> || requires(C * owner, E & element)
        {
            Link::Link(owner, element);
        };
        if constexpr (converts && named && compares && links && (writable || kReadsArray<Operation>))
            return &LuaArrayCall<C, A, N, Instance, Operation, E, Link>;
        else
            return nullptr;
    } else {
        return nullptr;
    }
}

// The value of a module-level property: its variable, or the result of its function without arguments.
template <class T> T& FreeValue(T& variable)
{
    return variable;
}
template <class R> R FreeValue(R (&compute)())
{
    return compute();
}

} // namespace QEN::Glue

// A getter adaptor: the class's Get_ accessor, or its field of the property's name.
#define QEN_GLUE_GETTER(Adaptor, Name)                                                                                 \
    struct Adaptor {                                                                                                   \
        template <class C> static auto Get(QEN::Glue::Preferred, C* self) -> decltype(self->Get_##Name())              \
        {                                                                                                              \
            return self->Get_##Name();                                                                                 \
        }                                                                                                              \
        template <class C> static auto Get(QEN::Glue::Fallback, C* self) -> decltype((self->Name))                     \
        {                                                                                                              \
            return self->Name;                                                                                         \
        }                                                                                                              \
        template <class C> static auto Get(QEN::Glue::Last, C* self) -> decltype(self->Name())                         \
        {                                                                                                              \
            return self->Name();                                                                                       \
        }                                                                                                              \
        template <class C> static auto Call(C* self) -> decltype(Get(QEN::Glue::Preferred {}, self))                   \
        {                                                                                                              \
            return Get(QEN::Glue::Preferred {}, self);                                                                 \
        }                                                                                                              \
        template <class C>                                                                                             \
        static auto Source(QEN::Glue::Preferred, C* self)                                                              \
            -> decltype(void(self->Get_##Name()), QEN::Glue::CodeSource {});                                           \
        template <class C>                                                                                             \
        static auto Source(QEN::Glue::Fallback, C* self) -> decltype(void(self->Name), QEN::Glue::FieldSource {});     \
        template <class C>                                                                                             \
        static auto Source(QEN::Glue::Last, C* self) -> decltype(void(self->Name()), QEN::Glue::CodeSource {});        \
    };

// The same for a static property.
#define QEN_GLUE_STATIC_GETTER(Adaptor, Name)                                                                          \
    struct Adaptor {                                                                                                   \
        template <class C> static auto Get(QEN::Glue::Preferred, C*) -> decltype(C::Get_##Name())                      \
        {                                                                                                              \
            return C::Get_##Name();                                                                                    \
        }                                                                                                              \
        template <class C> static auto Get(QEN::Glue::Fallback, C*) -> decltype((C::Name)) { return C::Name; }         \
        template <class C> static auto Get(QEN::Glue::Last, C*) -> decltype(C::Name()) { return C::Name(); }           \
        template <class C> static auto Call(C* self) -> decltype(Get(QEN::Glue::Preferred {}, self))                   \
        {                                                                                                              \
            return Get(QEN::Glue::Preferred {}, self);                                                                 \
        }                                                                                                              \
    };

// The array of an array property: its field of the property's name, or what its Get_ accessor computes.
#define QEN_GLUE_ARRAY(Adaptor, Name)                                                                                  \
    struct Adaptor {                                                                                                   \
        template <class C> static auto Stored(QEN::Glue::Preferred, C* self) -> decltype((self->Name))                 \
        {                                                                                                              \
            return self->Name;                                                                                         \
        }                                                                                                              \
        template <class C> static auto Stored(QEN::Glue::Fallback, C* self) -> decltype(self->Get_##Name())            \
        {                                                                                                              \
            return self->Get_##Name();                                                                                 \
        }                                                                                                              \
        template <class C> static auto Array(C* self) -> decltype(Stored(QEN::Glue::Preferred {}, self))               \
        {                                                                                                              \
            return Stored(QEN::Glue::Preferred {}, self);                                                              \
        }                                                                                                              \
    };

// The same for a static array property.
#define QEN_GLUE_STATIC_ARRAY(Adaptor, Name)                                                                           \
    struct Adaptor {                                                                                                   \
        template <class C> static auto Stored(QEN::Glue::Preferred, C*) -> decltype((C::Name)) { return C::Name; }     \
        template <class C> static auto Stored(QEN::Glue::Fallback, C*) -> decltype(C::Get_##Name())                    \
        {                                                                                                              \
            return C::Get_##Name();                                                                                    \
        }                                                                                                              \
        template <class C> static auto Array(C* self) -> decltype(Stored(QEN::Glue::Preferred {}, self))               \
        {                                                                                                              \
            return Stored(QEN::Glue::Preferred {}, self);                                                              \
        }                                                                                                              \
    };

// The member name a Lua caller reports in its count error.
#define QEN_GLUE_NAME(Struct, Literal)                                                                                 \
    struct Struct {                                                                                                    \
        static constexpr const char* Text = Literal;                                                                   \
    };

// A module-level property: the variable of the module's namespace, or what its function of that name computes.
#define QEN_GLUE_FREE_GETTER(Adaptor, Scope, Name)                                                                     \
    struct Adaptor {                                                                                                   \
        template <class C> static auto Call(C*) -> decltype(QEN::Glue::FreeValue(Scope::Name))                         \
        {                                                                                                              \
            return QEN::Glue::FreeValue(Scope::Name);                                                                  \
        }                                                                                                              \
    };

// A module-level array property: the array variable of the module's namespace.
#define QEN_GLUE_FREE_ARRAY(Adaptor, Scope, Name)                                                                      \
    struct Adaptor {                                                                                                   \
        template <class C> static auto Array(C*) -> decltype((Scope::Name)) { return Scope::Name; }                    \
    };

// The owner link of an array's elements: the element's field of that name points back at the array's owner.
#define QEN_GLUE_LINK(Adaptor, Field)                                                                                  \
    struct Adaptor {                                                                                                   \
        template <class O, class E> static auto Link(O* owner, E& element) -> decltype(void(element->Field))           \
        {                                                                                                              \
            QEN::Glue::LinkToOwner(element->Field, owner);                                                             \
        }                                                                                                              \
    };

// The setter of an owner array: the class's Set_ accessor (which keeps the links itself), or its field, after which
// every element points back at the object, also when the array was assigned to itself.
#define QEN_GLUE_OWNER_SETTER(Adaptor, Name, LinkAdaptor)                                                              \
    struct Adaptor {                                                                                                   \
        static constexpr bool kOwnerArray = true;                                                                      \
        template <class C, class V>                                                                                    \
        static auto Set(QEN::Glue::Preferred, C* self, V&& value)                                                      \
            -> decltype(void(self->Set_##Name(std::forward<V>(value))))                                                \
        {                                                                                                              \
            self->Set_##Name(std::forward<V>(value));                                                                  \
        }                                                                                                              \
        template <class C, class V>                                                                                    \
        static auto Set(QEN::Glue::Fallback, C* self, V&& value) -> decltype(void(self->Name = value))                 \
        {                                                                                                              \
            if (static_cast<const void*>(&self->Name) != static_cast<const void*>(&value))                             \
                self->Name = std::forward<V>(value);                                                                   \
            for (auto& element : self->Name)                                                                           \
                LinkAdaptor::Link(self, element);                                                                      \
        }                                                                                                              \
        template <class C, class V>                                                                                    \
        static auto Call(C* self, V&& value) -> decltype(Set(QEN::Glue::Preferred {}, self, std::forward<V>(value)))   \
        {                                                                                                              \
            Set(QEN::Glue::Preferred {}, self, std::forward<V>(value));                                                \
        }                                                                                                              \
    };

// An array stored through its property: a copy from the Get_ accessor, handed back to the Set_ accessor.
#define QEN_GLUE_THROUGH_ARRAY(Adaptor, Name)                                                                          \
    struct Adaptor {                                                                                                   \
        static constexpr bool kThrough = true;                                                                         \
        template <class C> static auto Array(C* self) -> std::remove_cvref_t<decltype(self->Get_##Name())>             \
        {                                                                                                              \
            return self->Get_##Name();                                                                                 \
        }                                                                                                              \
        template <class C, class V> static auto Store(C* self, V& value) -> decltype(void(self->Set_##Name(value)))    \
        {                                                                                                              \
            self->Set_##Name(value);                                                                                   \
        }                                                                                                              \
    };
