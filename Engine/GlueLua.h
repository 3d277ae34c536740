// Shared shapes of the generated Lua glue: argument-count checks with their fixed texts, and the caller templates
// (getter, method, function, the eleven array operations, setter) that the generated files instantiate.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"
#include "Engine/GlueStream.h"

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

struct lua_State;

namespace QEN::Glue {

// The number of arguments a caller was given: the stack size, less the object for an instance member.
int LuaGivenCount(lua_State* state, bool instance);

// Unless required <= given <= maximum, raises "Function '" + member + "' expected N argument(s), but " + given +
// " was provided." (or the form "' expected N to M arguments, but ") as a Lua error; returns the count given.
int CheckLuaArguments(lua_State* state, const char* member, bool instance, int required, int maximum);

// Unless the stack holds exactly the value (and the object for an instance property), raises "Setter function '" +
// member + "' expected 1 argument, but " + given + " was provided.".
void CheckLuaSetter(lua_State* state, const char* member, bool instance);

// Conversions of one native type between the Lua stack and the engine. Defined for the types whose readers and
// pushers exist; a member with another type gets no Lua caller.
template <class T> struct LuaValue;

#define QEN_GLUE_LUA_VALUE(Type)                                                                                       \
    template <> struct LuaValue<Type> {                                                                                \
        static Type Read(lua_State* state, int index);                                                                 \
        static void Push(lua_State* state, const Type& value);                                                         \
    };
QEN_GLUE_LUA_VALUE(bool)
QEN_GLUE_LUA_VALUE(uint8_t)
QEN_GLUE_LUA_VALUE(int16_t)
QEN_GLUE_LUA_VALUE(int32_t)
QEN_GLUE_LUA_VALUE(uint32_t)
QEN_GLUE_LUA_VALUE(int64_t)
QEN_GLUE_LUA_VALUE(float)
QEN_GLUE_LUA_VALUE(double)
QEN_GLUE_LUA_VALUE(String)
#undef QEN_GLUE_LUA_VALUE

template <> struct LuaValue<EnumValue> {
    static EnumValue Read(lua_State* state, int index) { return { LuaValue<int32_t>::Read(state, index) }; }
};

template <class T>
concept LuaReadable = requires(lua_State* state)
{
    LuaValue<T>::Read(state, -1);
};

// Array helpers: the elements of the table at index in traversal order, and a new table of n elements.
void LuaForEachElement(lua_State* state, int index, void (*each)(lua_State* state, void* context), void* context);
void LuaNewArray(lua_State* state, int size);
// Pops the value on top into the table just below it at key.
void LuaSetElement(lua_State* state, int key);

template <class T>
requires LuaReadable<T>
struct LuaValue<Array<T>> {
    static Array<T> Read(lua_State* state, int index)
    {
        Array<T> result;
        LuaForEachElement(
            state, index,
            [](lua_State* elementState, void* context) {
                static_cast<Array<T>*>(context)->push_back(LuaValue<T>::Read(elementState, -1));
            },
            &result);
        return result;
    }
    static void Push(lua_State* state, const Array<T>& values)
    {
        LuaNewArray(state, int(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            LuaValue<T>::Push(state, values[i]);
            LuaSetElement(state, int(i + 1));
        }
    }
};

template <class T>
concept LuaPushable = requires(lua_State* state, const T& value)
{
    LuaValue<T>::Push(state, value);
};

// Pushes a result: enumerations as their 32-bit value, zero-extended.
template <class R> void PushLuaResult(lua_State* state, const R& value)
{
    if constexpr (std::is_enum_v<R>)
        LuaValue<int64_t>::Push(state, int64_t(uint32_t(value)));
    else
        LuaValue<R>::Push(state, value);
}

template <class R>
concept LuaResult = std::is_void_v<R> || std::is_enum_v<std::remove_cvref_t<R>> || LuaPushable<std::remove_cvref_t<R>>;

// ---- Methods and functions ----

template <class C, class M, class... Args>
concept CallableWithPrefix = requires(C* self, Args&&... arguments)
{
    M::Call(self, std::forward<Args>(arguments)...);
};

// Calls the member with the first k parameters, argument i of k read at stack index i - k (0-based i).
template <class C, class M, class Parameters, size_t... I>
int LuaInvoke(lua_State* state, C* object, std::index_sequence<I...>)
{
    constexpr int count = int(sizeof...(I));
    std::tuple<std::tuple_element_t<I, Parameters>...> values { LuaValue<std::tuple_element_t<I, Parameters>>::Read(
        state, int(I) - count)... };
    using R = decltype(M::Call(object, std::move(std::get<I>(values))...));
    if constexpr (std::is_void_v<R>) {
        M::Call(object, std::move(std::get<I>(values))...);
        return 0;
    } else {
        PushLuaResult<std::remove_cvref_t<R>>(state, M::Call(object, std::move(std::get<I>(values))...));
        return 1;
    }
}

template <class C, class M, class Parameters, size_t Count> constexpr bool PrefixCallable()
{
    return []<size_t... I>(std::index_sequence<I...>)
    {
        if constexpr (CallableWithPrefix<C, M, std::tuple_element_t<I, Parameters>...>)
            return LuaResult<decltype(M::Call(
                static_cast<C*>(nullptr), std::declval<std::tuple_element_t<I, Parameters>>()...))>;
        else
            return false;
    }
    (std::make_index_sequence<Count>());
}

template <class C, class M, class Parameters, size_t Count> int LuaInvokeCount(lua_State* state, C* object)
{
    if constexpr (PrefixCallable<C, M, Parameters, Count>())
        return LuaInvoke<C, M, Parameters>(state, object, std::make_index_sequence<Count>());
    else
        return 0;
}

template <class C, class M, class N, bool Instance, int Required, class... Args>
int LuaCall(lua_State* state, void* self)
{
    using Parameters = std::tuple<Args...>;
    constexpr int maximum = int(sizeof...(Args));
    C* object = static_cast<C*>(self);
    // A member without parameters never looks at the stack.
    const int given = maximum == 0 ? 0 : CheckLuaArguments(state, N::Text, Instance, Required, maximum);
    int pushed = 0;
    [&]<size_t... K>(std::index_sequence<K...>)
    {
        ((given == int(K) ? (pushed = LuaInvokeCount<C, M, Parameters, K>(state, object), 0) : 0), ...);
    }
    (std::make_index_sequence<sizeof...(Args) + 1>());
    return pushed;
}

template <class C, class M, class N, bool Instance, int Required, class... Args>
constexpr Root::APINode::LuaCallerType LuaCaller()
{
    using Parameters = std::tuple<Args...>;
    constexpr bool all = []<size_t... K>(std::index_sequence<K...>)
    {
        return ((int(K) < Required || PrefixCallable<C, M, Parameters, K>()) && ...);
    }
    (std::make_index_sequence<sizeof...(Args) + 1>());
    if constexpr (all && (LuaReadable<Args> && ...))
        return &LuaCall<C, M, N, Instance, Required, Args...>;
    else
        return nullptr;
}

// ---- Properties ----

template <class C, class G> int LuaGet(lua_State* state, void* self)
{
    PushLuaResult<std::remove_cvref_t<decltype(G::Call(static_cast<C*>(self)))>>(state, G::Call(static_cast<C*>(self)));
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

template <class C, class S, class N, bool Instance, class V> int LuaSet(lua_State* state, void* self)
{
    CheckLuaSetter(state, N::Text, Instance);
    V value = LuaValue<V>::Read(state, -1);
    S::Call(static_cast<C*>(self), std::move(value));
    return 0;
}

template <class C, class S, class N, bool Instance, class V> constexpr Root::APINode::LuaSetterType LuaSetter()
{
    if constexpr (LuaReadable<V> && Callable<C, S, V>)
        return &LuaSet<C, S, N, Instance, V>;
    else
        return nullptr;
}

// ---- Array operations on a stored array property ----

enum class ArrayOperation { Add, InsertAt, Insert, RemoveAt, Remove, GetAt, GetBackAt, SetAt, SetBackAt, Clear, Size };

// Bad indices are reported by the array itself; the glue only converts values.
template <class C, class A, class N, bool Instance, ArrayOperation Operation, class E>
int LuaArrayCall(lua_State* state, void* self)
{
    auto& array = A::Array(static_cast<C*>(self));
    constexpr int parameters = Operation == ArrayOperation::Clear || Operation == ArrayOperation::Size ? 0
        : Operation == ArrayOperation::InsertAt || Operation == ArrayOperation::Insert
            || Operation == ArrayOperation::SetAt || Operation == ArrayOperation::SetBackAt
        ? 2
        : 1;
    if constexpr (parameters > 0)
        CheckLuaArguments(state, N::Text, Instance, parameters, parameters);
    const int32_t size = int32_t(array.size());
    if constexpr (Operation == ArrayOperation::Add) {
        array.push_back(LuaValue<E>::Read(state, -1));
    } else if constexpr (Operation == ArrayOperation::InsertAt) {
        const int32_t index = LuaValue<int32_t>::Read(state, -2);
        array.InsertAt(index, LuaValue<E>::Read(state, -1));
    } else if constexpr (Operation == ArrayOperation::Insert || Operation == ArrayOperation::Remove) {
        const E existing = LuaValue<E>::Read(state, Operation == ArrayOperation::Insert ? -2 : -1);
        for (int32_t i = 0; i < size; ++i) {
            if (array[size_t(i)] == existing) {
                if constexpr (Operation == ArrayOperation::Insert)
                    array.InsertAt(i, LuaValue<E>::Read(state, -1));
                else
                    array.RemoveAt(i);
                break;
            }
        }
    } else if constexpr (Operation == ArrayOperation::RemoveAt) {
        array.RemoveAt(LuaValue<int32_t>::Read(state, -1));
    } else if constexpr (Operation == ArrayOperation::GetAt || Operation == ArrayOperation::GetBackAt) {
        const int32_t index = LuaValue<int32_t>::Read(state, -1);
        PushLuaResult<E>(state, array.at(Operation == ArrayOperation::GetAt ? index : size - 1 - index));
        return 1;
    } else if constexpr (Operation == ArrayOperation::SetAt || Operation == ArrayOperation::SetBackAt) {
        const int32_t index = LuaValue<int32_t>::Read(state, -2);
        const int32_t target = Operation == ArrayOperation::SetAt ? index : size - 1 - index;
        // An index out of range is reported by the checked access and changes nothing.
        if (uint32_t(target) < uint32_t(size))
            array.at(target) = LuaValue<E>::Read(state, -1);
        else
            array.at(target);
    } else if constexpr (Operation == ArrayOperation::Clear) {
        array.clear();
    } else {
        LuaValue<int32_t>::Push(state, size);
        return 1;
    }
    return 0;
}

template <class C, class A, class N, bool Instance, ArrayOperation Operation, class E>
constexpr Root::APINode::LuaCallerType LuaArrayCaller()
{
    if constexpr (requires(C * self) { A::Array(self).InsertAt(0, std::declval<E>()); }
        && LuaReadable<E> && LuaPushable<E>)
        return &LuaArrayCall<C, A, N, Instance, Operation, E>;
    else
        return nullptr;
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
        template <class C> static auto Call(C* self) -> decltype(Get(QEN::Glue::Preferred {}, self))                   \
        {                                                                                                              \
            return Get(QEN::Glue::Preferred {}, self);                                                                 \
        }                                                                                                              \
    };

// The same for a static property.
#define QEN_GLUE_STATIC_GETTER(Adaptor, Name)                                                                          \
    struct Adaptor {                                                                                                   \
        template <class C> static auto Get(QEN::Glue::Preferred, C*) -> decltype(C::Get_##Name())                      \
        {                                                                                                              \
            return C::Get_##Name();                                                                                    \
        }                                                                                                              \
        template <class C> static auto Get(QEN::Glue::Fallback, C*) -> decltype((C::Name)) { return C::Name; }         \
        template <class C> static auto Call(C* self) -> decltype(Get(QEN::Glue::Preferred {}, self))                   \
        {                                                                                                              \
            return Get(QEN::Glue::Preferred {}, self);                                                                 \
        }                                                                                                              \
    };

// The stored array of an array property: its field of the property's name.
#define QEN_GLUE_ARRAY(Adaptor, Name)                                                                                  \
    struct Adaptor {                                                                                                   \
        template <class C> static auto Array(C* self) -> decltype((self->Name)) { return self->Name; }                 \
    };

// The member name a Lua caller reports in its count error.
#define QEN_GLUE_NAME(Struct, Literal)                                                                                 \
    struct Struct {                                                                                                    \
        static constexpr const char* Text = Literal;                                                                   \
    };
