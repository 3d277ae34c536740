// The engine's tagged value: a type node, flags (pointer, weak, cpointer, array) and one value storage.
#pragma once

#include "API/Root/tree/APINodeFlags.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"
#include "Base/VariantValue.h"
#include "Root/RootEnums.gen.h"

namespace QEN {
class Abstract;
class Serial;
} // namespace QEN

namespace Root {

class APINode;
class MapStringVariant;

class Variant : public QEN::VariantValue {
public:
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType() { return sType; }
    // Set by a failed construction from text, cleared when the next one begins.
    static inline bool ConstructionError = false;

    Variant();
    Variant(const String& value);
    Variant(const char* value);
    Variant(bool value);
    Variant(uint8_t value);
    Variant(int16_t value);
    Variant(int32_t value);
    Variant(int64_t value);
    Variant(float value);
    Variant(double value);
    Variant(const QEN::StrongPtr<QEN::Abstract>& object);
    // Raw pointers are adopted as they are; the untyped form is never freed by the variant.
    explicit Variant(void* pointer);
    explicit Variant(Enum_VariantType marker);
    Variant(const String& text, const QEN::StrongPtr<APINode>& type, int32_t flags);
    Variant(const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type);
    Variant(const QEN::Array<bool>& values);
    Variant(const QEN::Array<uint8_t>& values);
    Variant(const QEN::Array<int16_t>& values);
    Variant(const QEN::Array<int32_t>& values);
    Variant(const QEN::Array<int64_t>& values);
    Variant(const QEN::Array<float>& values);
    Variant(const QEN::Array<double>& values);
    Variant(const QEN::Array<String>& values);
    Variant(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& values);
    explicit Variant(const QEN::Array<void*>& pointers);
    Variant(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& values, const QEN::StrongPtr<APINode>& type);
    Variant(void* pointer, const QEN::StrongPtr<APINode>& type);
    Variant(const QEN::Array<void*>& pointers, const QEN::StrongPtr<APINode>& type);
    Variant(const MapStringVariant& dictionary);
    Variant(const QEN::Array<MapStringVariant>& dictionaries);
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    // Fields (declaration order of the data model).
    mutable QEN::WeakPtr<APINode> Type;
    String TypeURI;
    int32_t Flags = 0;

    // Type and flags.
    QEN::StrongPtr<APINode> Get_Type() const;
    void Set_Type(const QEN::WeakPtr<APINode>& type);
    int32_t Get_Flags() const { return Flags; }
    void Set_Flags(int32_t flags) { Flags = flags; }
    static bool Get_ConstructionError() { return ConstructionError; }
    static void Set_ConstructionError(bool value) { ConstructionError = value; }
    // Flags 0 and a zeroed storage without releasing: for a variant that holds nothing to release.
    void Reset();

    // Comparison and tests (VariantConvert.cpp).
    bool operator==(const Variant& other) const;
    bool Func_ObjectEqual(const Variant& other) const;
    // The same type node, flags and stored value, compared without conversions. False also for values that would
    // compare equal after a conversion: for callers that skip work only when nothing at all changed.
    bool IsSameValue(const Variant& other) const;
    bool Get_IsEmpty() const;
    bool Get_IsNumeric() const;
    bool Get_IsString() const;
    bool Get_IsPointer() const;
    bool Get_IsArray() const;
    bool Get_IsDictionary() const;
    bool Get_IsVariant() const;
    bool Func_IsVariantType(int32_t marker) const;
    bool IsEmpty() const { return Get_IsEmpty(); }
    bool IsPointer() const { return Get_IsPointer(); }

    // Conversions (VariantConvert.cpp): neutral results and a message where the request makes no sense.
    bool Get_Bool() const;
    uint8_t Get_Byte() const;
    int16_t Get_Short() const;
    int32_t Get_Int() const;
    int64_t Get_Long() const;
    float Get_Float() const;
    double Get_Double() const;
    String Get_String() const;
    QEN::StrongPtr<QEN::Abstract> Get_Pointer() const;
    QEN::WeakPtr<QEN::Abstract> Get_Weak() const;
    void* GetCPointer() const;
    MapStringVariant Get_Dictionary() const;
    Variant Get_Variant() const;
    QEN::Array<Variant> Get_Array() const;
    int32_t Get_SafeInt() const;
    int64_t Get_SafeLong() const;
    float Get_SafeFloat() const;
    double Get_SafeDouble() const;
    String Get_SafeString() const;
    QEN::Array<Variant> Get_SafeArray() const;
    MapStringVariant Get_SafeDictionary() const;

    // Typed setters: release the value, then set flags, type and value.
    void Set_Bool(bool value);
    void Set_Byte(uint8_t value);
    void Set_Short(int16_t value);
    void Set_Int(int32_t value);
    void Set_Long(int64_t value);
    void Set_Float(float value);
    void Set_Double(double value);
    void Set_String(const String& value);
    void Set_Pointer(const QEN::StrongPtr<QEN::Abstract>& object);
    void Set_Weak(const QEN::WeakPtr<QEN::Abstract>& object);
    void Set_Dictionary(const MapStringVariant& dictionary);
    void Set_Variant(const Variant&) { }
    Variant Func_Clone() const;
    Variant Clone() const { return Func_Clone(); }

    // Arrays (VariantArray.cpp).
    Variant ElementAt(int32_t index) const;
    int32_t Size() const;
    void Func__Add_Array(const Variant& value);
    void Func__InsertAt_Array(int32_t index, const Variant& value);
    void Func__RemoveAt_Array(int32_t index);
    void Func__SetAt_Array(int32_t index, const Variant& value);
    void Func__Clear_Array();
    void Set_Array(const QEN::Array<Variant>& elements);
    Variant Func__GetAt_Array(int32_t index) const { return ElementAt(index); }
    int32_t Func__Size_Array() const { return Size(); }
    Variant Func__GetBackAt_Array(int32_t index) const;
    void Func__SetBackAt_Array(int32_t index, const Variant& value);
    void Func__Insert_Array(const Variant& before, const Variant& value);
    void Func__Remove_Array(const Variant& value);
    Variant Func__GetAt_SafeArray(int32_t index) const;
    int32_t Func__Size_SafeArray() const;
    Variant Func__GetBackAt_SafeArray(int32_t index) const;

    // Serialization (VariantSerialize.cpp).
    void Serialize(QEN::Serial* serial);

    // Construction from text (VariantText.cpp); the constructor of the same arguments is this.
    void ConstructFromText(const String& text, const QEN::StrongPtr<APINode>& type, int32_t flags);

    // Value members: the storage read and written directly; Type and Flags are never looked at or changed.
    // A read of a member that is not the live one gives its default; a write switches the live member.
    bool Get_ValueBool() const;
    uint8_t Get_ValueByte() const;
    int16_t Get_ValueShort() const;
    int32_t Get_ValueInt() const;
    int64_t Get_ValueLong() const;
    float Get_ValueFloat() const;
    double Get_ValueDouble() const;
    String Get_ValueString() const;
    QEN::StrongPtr<QEN::Abstract> Get_ValuePointer() const;
    QEN::WeakPtr<QEN::Abstract> Get_ValueWeak() const;
    void Set_ValueBool(bool value);
    void Set_ValueByte(uint8_t value);
    void Set_ValueShort(int16_t value);
    void Set_ValueInt(int32_t value);
    void Set_ValueLong(int64_t value);
    void Set_ValueFloat(float value);
    void Set_ValueDouble(double value);
    void Set_ValueString(const String& value);
    void Set_ValuePointer(const QEN::StrongPtr<QEN::Abstract>& value);
    void Set_ValueWeak(const QEN::WeakPtr<QEN::Abstract>& value);
    QEN::Array<bool> Get_ValueArrayBool() const { return ValueArrayCopy<bool>(); }
    QEN::Array<uint8_t> Get_ValueArrayByte() const { return ValueArrayCopy<uint8_t>(); }
    QEN::Array<int16_t> Get_ValueArrayShort() const { return ValueArrayCopy<int16_t>(); }
    QEN::Array<int32_t> Get_ValueArrayInt() const { return ValueArrayCopy<int32_t>(); }
    QEN::Array<int64_t> Get_ValueArrayLong() const { return ValueArrayCopy<int64_t>(); }
    QEN::Array<float> Get_ValueArrayFloat() const { return ValueArrayCopy<float>(); }
    QEN::Array<double> Get_ValueArrayDouble() const { return ValueArrayCopy<double>(); }
    QEN::Array<String> Get_ValueArrayString() const { return ValueArrayCopy<String>(); }
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> Get_ValueArrayPointer() const
    {
        return ValueArrayCopy<QEN::StrongPtr<QEN::Abstract>>();
    }
    QEN::Array<QEN::WeakPtr<QEN::Abstract>> Get_ValueArrayWeak() const
    {
        return ValueArrayCopy<QEN::WeakPtr<QEN::Abstract>>();
    }
    void Set_ValueArrayBool(const QEN::Array<bool>& value) { ValueArray<bool>() = value; }
    void Set_ValueArrayByte(const QEN::Array<uint8_t>& value) { ValueArray<uint8_t>() = value; }
    void Set_ValueArrayShort(const QEN::Array<int16_t>& value) { ValueArray<int16_t>() = value; }
    void Set_ValueArrayInt(const QEN::Array<int32_t>& value) { ValueArray<int32_t>() = value; }
    void Set_ValueArrayLong(const QEN::Array<int64_t>& value) { ValueArray<int64_t>() = value; }
    void Set_ValueArrayFloat(const QEN::Array<float>& value) { ValueArray<float>() = value; }
    void Set_ValueArrayDouble(const QEN::Array<double>& value) { ValueArray<double>() = value; }
    void Set_ValueArrayString(const QEN::Array<String>& value) { ValueArray<String>() = value; }
    void Set_ValueArrayPointer(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& value)
    {
        ValueArray<QEN::StrongPtr<QEN::Abstract>>() = value;
    }
    void Set_ValueArrayWeak(const QEN::Array<QEN::WeakPtr<QEN::Abstract>>& value)
    {
        ValueArray<QEN::WeakPtr<QEN::Abstract>>() = value;
    }
    // The member array itself, made the live member first; the generated array members work on it.
    template <class T> QEN::Array<T>& ValueArray();
    template <class T> QEN::Array<T> ValueArrayCopy() const;

    // Forms the object model and the API tree use.
    // The constructor of a position among Root.VariantType's children: no value, that child node its type (an integer
    // given to the constructor would otherwise make an integer variant).
    static Variant Func__New12(int32_t marker) { return Variant(Enum_VariantType(marker)); }
    static Variant FromBool(bool value) { return Variant(value); }
    static Variant FromInt(int64_t value) { return Variant(value); }
    static Variant FromDouble(double value) { return Variant(value); }
    static Variant FromString(const String& value) { return Variant(value); }
    static Variant VariantFromStrongPtr(const QEN::StrongPtr<QEN::Abstract>& object) { return Variant(object); }
    static Variant VariantFromPointer(const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type)
    {
        return Variant(object, type);
    }
    static Variant FromPointer(
        const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type, bool weak = false);
    // The pointer flag, no type, and a raw pointer the variant neither owns nor frees (a paused run's context).
    static Variant FromRawPointer(void* pointer);
    // The elements converted to the array kind that the type (or, without one, the first element) gives.
    static Variant FromArray(const QEN::Array<Variant>& elements, const QEN::StrongPtr<APINode>& type);
    // A value of the type as the default text describes it, without messages; the type's default otherwise.
    static Variant VariantOfType(const String& text, const QEN::StrongPtr<APINode>& type, uint32_t flags);
    void SetType(const QEN::StrongPtr<APINode>& type, uint32_t flags);
    QEN::StrongPtr<QEN::Abstract> GetObject() const { return Get_Pointer(); }
    const QEN::Array<QEN::StrongPtr<QEN::Abstract>>* PointerArray() const;
    void SetPointerArray(
        const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& elements, const QEN::StrongPtr<APINode>& type);
    // Every element as a variant; nothing, silently, when this is no array.
    QEN::Array<Variant> GetElements() const;
    bool ToBool() const { return Get_Bool(); }
    int64_t ToInt() const { return Get_Long(); }
    double ToDouble() const { return Get_Double(); }
    String ToString() const { return Get_String(); }
    // GetCPointer, or the pointer of FromRawPointer.
    void* ToRawPointer() const;

    // Storage bookkeeping, public only so that the variant's own sources can name it.
    // Which union member is constructed: release and copy follow this tag, never the type node, which may die.
    enum class Kind : uint8_t {
        None,
        Bool,
        Byte,
        Short,
        Int,
        Long,
        Float,
        Double,
        String,
        Pointer,
        Weak,
        CPointer,
        ArrayBool,
        ArrayByte,
        ArrayShort,
        ArrayInt,
        ArrayLong,
        ArrayFloat,
        ArrayDouble,
        ArrayString,
        ArrayPointer,
        ArrayWeak,
        ArrayCPointer,
    };
    // What a raw pointer block is, fixed when it is stored.
    enum class Block : uint8_t { Untyped, Dictionary, Variant, Structure, Borrowed };
    using ReleaseFunction = void (*)(void* block);

private:
    union Storage {
        Storage()
            : bits(0)
        {
        }
        ~Storage() { }
        uint64_t bits;
        bool ValueBool;
        uint8_t ValueByte;
        int16_t ValueShort;
        int32_t ValueInt;
        int64_t ValueLong;
        float ValueFloat;
        double ValueDouble;
        String ValueString;
        QEN::StrongPtr<QEN::Abstract> ValuePointer;
        QEN::WeakPtr<QEN::Abstract> ValueWeak;
        void* ValueCPointer;
        QEN::Array<bool> ValueArrayBool;
        QEN::Array<uint8_t> ValueArrayByte;
        QEN::Array<int16_t> ValueArrayShort;
        QEN::Array<int32_t> ValueArrayInt;
        QEN::Array<int64_t> ValueArrayLong;
        QEN::Array<float> ValueArrayFloat;
        QEN::Array<double> ValueArrayDouble;
        QEN::Array<String> ValueArrayString;
        QEN::Array<QEN::StrongPtr<QEN::Abstract>> ValueArrayPointer;
        QEN::Array<QEN::WeakPtr<QEN::Abstract>> ValueArrayWeak;
        QEN::Array<void*> ValueArrayCPointer;
    };

    friend struct VariantDetail;
    friend struct VariantView;

    // Destroys the live member and zeroes the storage; Type and Flags stay.
    void ReleaseValue();
    // Makes kind the live member (default-constructed), releasing another one first.
    void MakeLive(Kind kind);
    // The full release of the data model: value, then Type emptied and Flags 0.
    void Release();
    void CopyValueFrom(const Variant& other);
    void TakeValueFrom(Variant& other);
    // The kind that the data model's dispatch picks from Type and Flags.
    Kind Dispatch() const;
    // The dispatched kind when it is also the constructed member, else None.
    Kind Live() const;
    // Type when it is alive; a variant of a plain kind whose intrinsic node does not exist in this process
    // (no API tree) counts as typed by its storage.
    QEN::StrongPtr<APINode> LiveType() const;
    bool HasLiveType() const;
    bool SameType(const Variant& other) const;
    String TypeText() const;
    // Stores a structure, dictionary or variant block of the type as the live raw pointer.
    void AdoptBlock(void* block, const QEN::StrongPtr<APINode>& type);

    Kind m_kind = Kind::None;
    Block m_block = Block::Untyped;
    ReleaseFunction m_release = nullptr;
    Storage m_value;
};

// The enumeration node "Root.VariantType", kept by the Root member registration for the marker variants.
inline QEN::StrongPtr<APINode> VariantTypeNode;

} // namespace Root

// The streams of Base read variants of this class by value.
template <> struct QEN::VariantClass<void> {
    using Type = Root::Variant;
};

QEN_READABLE_TYPE_NAME(Root::Variant, "class Root::Variant")
