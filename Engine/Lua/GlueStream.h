// Shared shapes of the generated stream callers: each argument is taken from the parameter stream by its type,
// the member runs, and the result is handed back in the kind the invoking node operation passes.
#pragma once

#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Stream.h"
#include "API/Root/variant/StreamMemory.h"
#include "API/Root/variant/StreamVariants.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/SerialStreamRead.h"
#include "Base/TypeName.h"

#include <concepts>
#include <type_traits>
#include <utility>

namespace Root {
class Callback;
class MapStringPointer;
class MapStringVariant;
} // namespace Root

namespace QEN::Glue {

// An enum or flags argument crosses the stream as its number and binds to whichever enumeration the member takes.
struct EnumValue {
    int32_t value = 0;
    template <class E>
    requires std::is_enum_v<E>
    operator E() const { return static_cast<E>(value); }
    operator int32_t() const { return value; }
};

// Overload ranks of the member adaptors: the accessor is preferred over the field.
struct Last { };
struct Fallback : Last { };
struct Secondary : Fallback { };
struct Preferred : Secondary { };

// Whether a generated caller was made: a test on the caller as a template argument, which the compiler settles
// where it cannot compare a function's address with null.
template <auto Caller> inline constexpr bool kBound = true;
template <> inline constexpr bool kBound<Root::APINode::ScripterCallerType(nullptr)> = false;
template <> inline constexpr bool kBound<Root::APINode::LuaCallerType(nullptr)> = false;

// The argument-list form of a stream caller, for APINode::Call: the arguments are read from a variant stream.
template <Root::APINode::ScripterCallerType F>
void CallThroughVariants(const Array<Root::Variant>& arguments, const StrongPtr<Abstract>& self)
{
    Root::StreamVariants stream;
    stream.Variants = arguments;
    F(stream, self.Ptr(), nullptr);
}

template <Root::APINode::ScripterCallerType F> constexpr Root::APINode::NativeCaller VariantCaller()
{
    if constexpr (kBound<F>)
        return &CallThroughVariants<F>;
    else
        return nullptr;
}

// The owner of a module's own functions and properties: they take no object.
struct ModuleScope { };

template <class T>
concept AbstractClass = std::is_base_of_v<Abstract, T>;

// An engine class declares its type node through QEN_OBJECT. One that declares none answers the node of
// QEN::Abstract, which every object passes: its values are told apart by their class, and an empty one is refused.
template <class T>
concept ClassWithoutTypeNode = AbstractClass<T> && !std::is_same_v<T, Abstract> && (&T::sType == &Abstract::sType);

// The self pointer the engine hands to a caller: the object's QEN::Abstract part, or the record itself.
template <class C> C* SelfAs(void* self)
{
    if constexpr (AbstractClass<C>)
        return static_cast<C*>(static_cast<Abstract*>(self));
    else
        return static_cast<C*>(self);
}

template <class T> struct IsStrongPtr : std::false_type {
};
template <class T> struct IsStrongPtr<StrongPtr<T>> : std::true_type {
    using Element = T;
};
template <class T> struct IsWeakPtr : std::false_type {
};
template <class T> struct IsWeakPtr<WeakPtr<T>> : std::true_type {
    using Element = T;
};
template <class T> struct IsArray : std::false_type {
};
template <class T> struct IsArray<Array<T>> : std::true_type {
    using Element = T;
};

// Logs at Error that a stream held an object of another class than the parameter's.
void ReportForeignObject(const StrongPtr<Root::APINode>& expected, const StrongPtr<Abstract>& object);
// The same for a class without a node of its own, named by its dotted class name.
void ReportForeignObject(const String& className, const StrongPtr<Abstract>& object);

// An object of another class than the parameter's arrives as a null handle, and is logged.
template <class T> StrongPtr<T> ConvertObject(const StrongPtr<Abstract>& object)
{
    if constexpr (std::is_same_v<T, Abstract>) {
        return object;
    } else {
        if (!object)
            return nullptr;
        StrongPtr<Root::APINode> expected = Root::NodeOf(T::sType);
        StrongPtr<Root::APINode> actual = Root::NodeOf(object->GetType());
        if constexpr (ClassWithoutTypeNode<T>) {
            if (!dynamic_cast<const T*>(object.Ptr())) {
                ReportForeignObject(GetTypeName<T>(), object);
                return nullptr;
            }
        }
        if (!expected || !actual || !actual->Func_IsA(expected)) {
            ReportForeignObject(expected, object);
            return nullptr;
        }
        return StaticCast<T>(object);
    }
}

// A handle argument that the stream names by URI (a resource a record constructor takes): read with the class's
// type node, then checked like any handle.
template <class H> struct ByURI {
    H handle;
    operator H() const { return handle; }
};
template <class T> struct IsByURI : std::false_type {
};
template <class H> struct IsByURI<ByURI<H>> : std::true_type {
    using Handle = H;
};

// Records read themselves through the stream serializer; a serializer error shows on the stream. A record whose
// serialization visits nothing (a callback, a map of pointers) takes no bytes and arrives empty.
template <class T> T ReadStreamRecord(Root::Stream& stream)
{
    T value {};
    SerialStreamRead serial(&stream);
    serial.SetDomain(stream.Get_Domain());
    value.Serialize(&serial);
    if (serial.HasError())
        stream.Set_Error(serial.GetError());
    return value;
}

template <class T> T ReadStreamArgument(Root::Stream& stream);

// Records whose serialization visits nothing: an array of them is its count alone.
template <class T>
inline constexpr bool kTakesNoBytes
    = std::is_same_v<T,
          Root::Callback> || std::is_same_v<T, Root::MapStringVariant> || std::is_same_v<T, Root::MapStringPointer>;
inline constexpr int64_t kMostEmptyElements = 65536;

// Sets the stream's error for an element count it cannot hold, and logs it.
void ReportStreamCount(Root::Stream& stream, int32_t count);

template <class T> Array<T> ReadStreamArray(Root::Stream& stream)
{
    if constexpr (std::is_same_v<T, bool>) {
        return stream.Func_ReadArrayBool();
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        return stream.Func_ReadArrayByte();
    } else if constexpr (std::is_same_v<T, int16_t>) {
        return stream.Func_ReadArrayShort();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return stream.Func_ReadArrayInt();
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return stream.Func_ReadArrayLong();
    } else if constexpr (std::is_same_v<T, float>) {
        return stream.Func_ReadArrayFloat();
    } else if constexpr (std::is_same_v<T, double>) {
        return stream.Func_ReadArrayDouble();
    } else if constexpr (std::is_same_v<T, String>) {
        return stream.Func_ReadArrayString();
    } else if constexpr (IsStrongPtr<T>::value || IsWeakPtr<T>::value) {
        Array<T> result;
        for (const StrongPtr<Abstract>& object : stream.Func_ReadArrayPointer())
            result.push_back(ConvertObject<
                typename std::conditional_t<IsStrongPtr<T>::value, IsStrongPtr<T>, IsWeakPtr<T>>::Element>(object));
        return result;
    } else {
        // Parameter streams also arrive from the network: a count below zero or beyond the bytes left sizes
        // nothing and reads as an empty array, with the stream's error set. Elements that take no bytes are
        // bounded by a fixed count instead.
        const int32_t count = stream.Func_ReadInt();
        Array<T> result;
        const int64_t limit
            = kTakesNoBytes<T> ? kMostEmptyElements : int64_t(stream.Get_Size()) - int64_t(stream.Get_Seek());
        if (count < 0 || int64_t(count) > limit) {
            ReportStreamCount(stream, count);
            return result;
        }
        for (int32_t i = 0; i < count; ++i)
            result.push_back(ReadStreamRecord<T>(stream));
        return result;
    }
}

template <class T> T ReadStreamArgument(Root::Stream& stream)
{
    if constexpr (std::is_same_v<T, bool>) {
        return stream.Func_ReadBool();
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        return stream.Func_ReadByte();
    } else if constexpr (std::is_same_v<T, int16_t>) {
        return stream.Func_ReadShort();
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>) {
        return T(stream.Func_ReadInt());
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(stream.Func_ReadInt());
    } else if constexpr (std::is_same_v<T, EnumValue>) {
        return EnumValue { stream.Func_ReadInt() };
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return stream.Func_ReadLong();
    } else if constexpr (std::is_same_v<T, float>) {
        return stream.Func_ReadFloat();
    } else if constexpr (std::is_same_v<T, double>) {
        return stream.Func_ReadDouble();
    } else if constexpr (std::is_same_v<T, String>) {
        return stream.Func_ReadString();
    } else if constexpr (std::is_same_v<T, Root::StreamMemory>) {
        return stream.Func_ReadStream();
    } else if constexpr (IsByURI<T>::value) {
        using H = typename IsByURI<T>::Handle;
        using E = typename std::conditional_t<IsStrongPtr<H>::value, IsStrongPtr<H>, IsWeakPtr<H>>::Element;
        return T { H(ConvertObject<E>(stream.Func_ReadURI(Root::NodeOf(E::sType)))) };
    } else if constexpr (IsStrongPtr<T>::value) {
        return ConvertObject<typename IsStrongPtr<T>::Element>(stream.Func_ReadPointer());
    } else if constexpr (IsWeakPtr<T>::value) {
        return ConvertObject<typename IsWeakPtr<T>::Element>(stream.Func_ReadPointer());
    } else if constexpr (IsArray<T>::value) {
        return ReadStreamArray<typename IsArray<T>::Element>(stream);
    } else {
        return ReadStreamRecord<T>(stream);
    }
}

// An object held by value (the whole camera of a configuration) comes off the stream as a new object of its class
// that reads itself through its own stored form; the member is given that object, which goes after the call.
template <class T> struct StreamValue {
    using Held = T;
    using Passed = T;
    static Held Read(Root::Stream& stream) { return ReadStreamArgument<T>(stream); }
    static T&& Pass(Held& value) { return std::move(value); }
};
template <class T>
requires(AbstractClass<T> && !std::is_abstract_v<T>) struct StreamValue<T> {
    using Held = StrongPtr<T>;
    using Passed = const T&;
    static Held Read(Root::Stream& stream)
    {
        Held object = T::Func__New();
        SerialStreamRead serial(&stream);
        serial.SetDomain(stream.Get_Domain());
        object->Serialize(&serial);
        if (serial.HasError())
            stream.Set_Error(serial.GetError());
        return object;
    }
    static const T& Pass(Held& value) { return *value; }
};

// Writes one argument as ReadStreamArgument reads it back.
template <class T>
concept StreamWritable = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T,
    String> || IsStrongPtr<T>::value || IsWeakPtr<T>::value;

template <class T>
requires StreamWritable<T>
void WriteStreamArgument(Root::Stream& stream, const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        stream.Func_WriteBool(value);
    else if constexpr (std::is_same_v<T, uint8_t>)
        stream.Func_WriteByte(value);
    else if constexpr (std::is_same_v<T, int16_t>)
        stream.Func_WriteShort(value);
    else if constexpr (std::is_same_v<T, int64_t>)
        stream.Func_WriteLong(value);
    else if constexpr (std::is_same_v<T, float>)
        stream.Func_WriteFloat(value);
    else if constexpr (std::is_same_v<T, double>)
        stream.Func_WriteDouble(value);
    else if constexpr (std::is_same_v<T, String>)
        stream.Func_WriteString(value);
    else if constexpr (IsStrongPtr<T>::value)
        stream.Func_WritePointer(StrongPtr<Abstract>(value));
    else if constexpr (IsWeakPtr<T>::value)
        stream.Func_WritePointer(StrongPtr<Abstract>(value.lock()));
    else
        stream.Func_WriteInt(int32_t(value));
}

// The invoking operation passes the result kind it wants (Call: none, CallBool: bool, CallArrayString: texts,
// CallPointer: a raw pointer); any other result is dropped rather than written through a foreign pointer.
template <class R> void StoreStreamResult(void* result, R&& value)
{
    using Value = std::remove_cvref_t<R>;
    if (!result)
        return;
    if constexpr (std::is_same_v<Value, bool>) {
        *static_cast<bool*>(result) = value;
    } else if constexpr (std::is_same_v<Value, Array<String>>) {
        *static_cast<Array<String>*>(result) = std::forward<R>(value);
    }
}

// Member adaptors: a generated struct M with `template <class C, class... A> static auto Call(C* self, A&&...)`
// names the native member; when no such member exists the caller is not made.
template <class C, class M, class... Args>
concept Callable = requires(C* self, Args&&... arguments)
{
    M::Call(self, std::forward<Args>(arguments)...);
};

template <class E> bool IsNullElement(const E& value)
{
    if constexpr (IsStrongPtr<E>::value)
        return !value;
    else if constexpr (IsWeakPtr<E>::value)
        return !value.lock();
    else
        return false;
}

// A setter adaptor of an owner array (QEN_GLUE_OWNER_SETTER) says so; its array takes no null element.
template <class S>
concept OwnerArraySetter = requires
{
    S::kOwnerArray;
};

// Logs "<member>: Unexpected null pointer of type: <URI>" at Error and sets it as the stream's error.
void ReportNullElement(Root::Stream* stream, const char* member, const StrongPtr<Root::APINode>& type);
// The same for a class without a node of its own, named by its dotted class name.
void ReportNullElement(Root::Stream* stream, const char* member, const String& className);

// A handle of a class without a type node of its own stands for a record (a cache format's file): it is never
// empty in an array, and two of them compare by the records' values.
template <class E> inline constexpr bool kRecordHandle = false;
template <class T> inline constexpr bool kRecordHandle<StrongPtr<T>> = ClassWithoutTypeNode<T>;
template <class V> inline constexpr bool kRefusesNullElements = false;
template <class E> inline constexpr bool kRefusesNullElements<Array<E>> = kRecordHandle<E>;

// Whether an owner array read from a stream holds a null element; such an assignment is refused whole.
template <class V> bool RefusesNullElement(Root::Stream& parameters, const V& values)
{
    if constexpr (IsArray<V>::value) {
        using E = typename IsArray<V>::Element;
        for (const E& element : values) {
            if (IsNullElement(element)) {
                using Element =
                    typename std::conditional_t<IsStrongPtr<E>::value, IsStrongPtr<E>, IsWeakPtr<E>>::Element;
                if constexpr (kRecordHandle<E>)
                    ReportNullElement(&parameters, "Parameter stream", GetTypeName<Element>());
                else
                    ReportNullElement(&parameters, "Parameter stream", Root::NodeOf(Element::sType));
                return true;
            }
        }
    }
    return false;
}

template <class C, class M, class... Args> void StreamCall(Root::Stream& parameters, void* self, void* result)
{
    // Arguments are read in parameter order before the member runs; braces fix the order of evaluation.
    std::tuple<typename StreamValue<Args>::Held...> arguments { StreamValue<Args>::Read(parameters)... };
    if constexpr ((OwnerArraySetter<M> || (kRefusesNullElements<Args> && ...)) && sizeof...(Args) == 1) {
        if (RefusesNullElement(parameters, std::get<0>(arguments)))
            return;
    }
    C* object = SelfAs<C>(self);
    std::apply(
        [&](typename StreamValue<Args>::Held&... values) {
            using R = decltype(M::Call(object, StreamValue<Args>::Pass(values)...));
            if constexpr (std::is_void_v<R>)
                M::Call(object, StreamValue<Args>::Pass(values)...);
            else
                StoreStreamResult(result, M::Call(object, StreamValue<Args>::Pass(values)...));
        },
        arguments);
}

template <class C, class M, class... Args> constexpr Root::APINode::ScripterCallerType StreamCaller()
{
    if constexpr (Callable<C, M, typename StreamValue<Args>::Passed...>)
        return &StreamCall<C, M, Args...>;
    else
        return nullptr;
}

// A record constructor hands a new record to CallPointer; the receiver owns it.
template <class C, class M, class... Args> void StreamConstruct(Root::Stream& parameters, void* self, void* result)
{
    std::tuple<Args...> arguments { ReadStreamArgument<Args>(parameters)... };
    C* object = std::apply(
        [](Args&... values) { return new C(M::Call(static_cast<C*>(nullptr), std::move(values)...)); }, arguments);
    if (result)
        *static_cast<void**>(result) = object;
    else
        delete object;
}

template <class C, class M, class... Args> constexpr Root::APINode::ScripterCallerType RecordConstructor()
{
    // Records are deleted by the receiver through their own type; a polymorphic one needs a virtual destructor.
    if constexpr (!std::is_base_of_v<Abstract,
                      C> && (!std::is_polymorphic_v<C> || std::has_virtual_destructor_v<C>)&&Callable<C, M, Args...>) {
        return &StreamConstruct<C, M, Args...>;
    } else {
        return nullptr;
    }
}

} // namespace QEN::Glue

// A property setter adaptor: the class's Set_ accessor, or its field of the property's name.
#define QEN_GLUE_SETTER(Adaptor, Name)                                                                                 \
    struct Adaptor {                                                                                                   \
        template <class C, class V>                                                                                    \
        static auto Set(QEN::Glue::Preferred, C* self, V&& value)                                                      \
            -> decltype(void(self->Set_##Name(std::forward<V>(value))))                                                \
        {                                                                                                              \
            self->Set_##Name(std::forward<V>(value));                                                                  \
        }                                                                                                              \
        template <class C, class V>                                                                                    \
        static auto Set(QEN::Glue::Fallback, C* self, V&& value)                                                       \
            -> decltype(void(self->Name = std::forward<V>(value)))                                                     \
        {                                                                                                              \
            self->Name = std::forward<V>(value);                                                                       \
        }                                                                                                              \
        template <class C, class V>                                                                                    \
        static auto Call(C* self, V&& value) -> decltype(Set(QEN::Glue::Preferred {}, self, std::forward<V>(value)))   \
        {                                                                                                              \
            Set(QEN::Glue::Preferred {}, self, std::forward<V>(value));                                                \
        }                                                                                                              \
    };

// A constructor adaptor of "_New" + Number: the class's creator Func__New + Number, its creator _New + Number, or
// (for a record) its constructor with the same arguments.
#define QEN_GLUE_CONSTRUCTOR(Adaptor, Number)                                                                          \
    struct Adaptor {                                                                                                   \
        template <class C, class... A>                                                                                 \
        static auto Make(QEN::Glue::Preferred, A&&... a) -> decltype(C::Func__New##Number(std::forward<A>(a)...))      \
        {                                                                                                              \
            return C::Func__New##Number(std::forward<A>(a)...);                                                        \
        }                                                                                                              \
        template <class C, class... A>                                                                                 \
        static auto Make(QEN::Glue::Secondary, A&&... a) -> decltype(C::_New##Number(std::forward<A>(a)...))           \
        {                                                                                                              \
            return C::_New##Number(std::forward<A>(a)...);                                                             \
        }                                                                                                              \
        template <class C, class... A>                                                                                 \
        static auto Make(QEN::Glue::Fallback, A&&... a) -> decltype(C(std::forward<A>(a)...))                          \
        {                                                                                                              \
            return C(std::forward<A>(a)...);                                                                           \
        }                                                                                                              \
        template <class C, class... A>                                                                                 \
        static auto Call(C*, A&&... a) -> decltype(Make<C>(QEN::Glue::Preferred {}, std::forward<A>(a)...))            \
        {                                                                                                              \
            return Make<C>(QEN::Glue::Preferred {}, std::forward<A>(a)...);                                            \
        }                                                                                                              \
    };

// A member adaptor: the class's member function of that name, called on the object.
#define QEN_GLUE_METHOD(Adaptor, Native)                                                                               \
    struct Adaptor {                                                                                                   \
        template <class C, class... A>                                                                                 \
        static auto Call(C* self, A&&... a) -> decltype(self->Native(std::forward<A>(a)...))                           \
        {                                                                                                              \
            return self->Native(std::forward<A>(a)...);                                                                \
        }                                                                                                              \
    };

// The same for a static member function: the object is ignored.
#define QEN_GLUE_FUNCTION(Adaptor, Native)                                                                             \
    struct Adaptor {                                                                                                   \
        template <class C, class... A> static auto Call(C*, A&&... a) -> decltype(C::Native(std::forward<A>(a)...))    \
        {                                                                                                              \
            return C::Native(std::forward<A>(a)...);                                                                   \
        }                                                                                                              \
    };

// The same for a static property: the setter ignores the object.
#define QEN_GLUE_STATIC_SETTER(Adaptor, Name)                                                                          \
    struct Adaptor {                                                                                                   \
        template <class C, class V>                                                                                    \
        static auto Set(QEN::Glue::Preferred, C*, V&& value) -> decltype(void(C::Set_##Name(std::forward<V>(value))))  \
        {                                                                                                              \
            C::Set_##Name(std::forward<V>(value));                                                                     \
        }                                                                                                              \
        template <class C, class V>                                                                                    \
        static auto Set(QEN::Glue::Fallback, C*, V&& value) -> decltype(void(C::Name = std::forward<V>(value)))        \
        {                                                                                                              \
            C::Name = std::forward<V>(value);                                                                          \
        }                                                                                                              \
        template <class C, class V>                                                                                    \
        static auto Call(C* self, V&& value) -> decltype(Set(QEN::Glue::Preferred {}, self, std::forward<V>(value)))   \
        {                                                                                                              \
            Set(QEN::Glue::Preferred {}, self, std::forward<V>(value));                                                \
        }                                                                                                              \
    };

// A module-level function of the module's namespace; the object is ignored.
#define QEN_GLUE_FREE_FUNCTION(Adaptor, Native)                                                                        \
    struct Adaptor {                                                                                                   \
        template <class C, class... A> static auto Call(C*, A&&... a) -> decltype(Native(std::forward<A>(a)...))       \
        {                                                                                                              \
            return Native(std::forward<A>(a)...);                                                                      \
        }                                                                                                              \
    };

// A module-level property's setter: the variable of the module's namespace.
#define QEN_GLUE_FREE_SETTER(Adaptor, Scope, Name)                                                                     \
    struct Adaptor {                                                                                                   \
        template <class C, class V>                                                                                    \
        static auto Call(C*, V&& value) -> decltype(void(Scope::Name = std::forward<V>(value)))                        \
        {                                                                                                              \
            Scope::Name = std::forward<V>(value);                                                                      \
        }                                                                                                              \
    };
