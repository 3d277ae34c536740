// The engine's tagged value: a type node, flags (pointer, weak, cpointer, array) and one value.
// This is the part the object model uses; the variant grows it.
#pragma once

#include "API/Root/APINodeEnums.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

#include <memory>
#include <variant>

namespace QEN {
class Abstract;
class Serial;
} // namespace QEN

namespace Root {

class APINode;

class Variant {
public:
    static inline QEN::WeakPtr<APINode> sType;

    Variant() = default;
    Variant(bool value);
    Variant(int32_t value);
    Variant(int64_t value);
    Variant(double value);
    Variant(const String& value);
    Variant(const char* value)
        : Variant(String(value))
    {
    }

    bool IsEmpty() const;
    bool IsPointer() const;
    // The value's type node, resolved by its type name when the handle is empty.
    QEN::StrongPtr<APINode> Get_Type() const;
    void SetType(const QEN::StrongPtr<APINode>& type, uint32_t flags);
    uint32_t Get_Flags() const { return Flags; }

    int32_t Get_Int() const;
    String Get_String() const;
    QEN::StrongPtr<QEN::Abstract> Get_Pointer() const;
    QEN::WeakPtr<QEN::Abstract> Get_Weak() const;
    void Set_Pointer(const QEN::StrongPtr<QEN::Abstract>& object);
    void Set_Weak(const QEN::WeakPtr<QEN::Abstract>& object);
    static Variant VariantFromStrongPtr(const QEN::StrongPtr<QEN::Abstract>& object);
    static Variant VariantFromPointer(const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type);

    // An array of pointers, element by element.
    const QEN::Array<QEN::StrongPtr<QEN::Abstract>>* PointerArray() const;
    void SetPointerArray(
        const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& elements, const QEN::StrongPtr<APINode>& type);

    // A strong pointer value becomes a clone of its object, an array of pointers is cloned element
    // by element, anything else is copied.
    Variant Clone() const;
    // The value of the type that the default text describes, or the type's default.
    static Variant VariantOfType(const String& text, const QEN::StrongPtr<APINode>& type, uint32_t flags);

    // What the API tree needs: named constructors, arrays of variants, raw pointers, conversions and the stored
    // form of default values.
    static Variant FromBool(bool value) { return Variant(value); }
    static Variant FromInt(int64_t value) { return Variant(value); }
    static Variant FromDouble(double value) { return Variant(value); }
    static Variant FromString(const String& value) { return Variant(value); }
    static Variant FromPointer(
        const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type, bool weak = false);
    // A raw pointer with the pointer flag and no type.
    static Variant FromRawPointer(void* pointer);
    static Variant FromArray(const QEN::Array<Variant>& elements, const QEN::StrongPtr<APINode>& type);
    void Set_Type(const QEN::StrongPtr<APINode>& type) { SetType(type, Flags); }
    bool Get_IsArray() const;
    QEN::StrongPtr<QEN::Abstract> GetObject() const { return Get_Pointer(); }
    const QEN::Array<Variant>& GetElements() const;
    bool ToBool() const;
    int64_t ToInt() const;
    // Numbers as they are, texts parsed, anything else 0.
    double ToDouble() const;
    String ToString() const;
    void* ToRawPointer() const;
    // Scalars and texts with their type; objects and arrays are not stored by this form.
    void Serialize(QEN::Serial* serial);

    bool operator==(const Variant& other) const;
    // Value equality of instance values: pointers by their objects' instance values.
    bool ObjectEqual(const Variant& other) const;

private:
    using Storage = std::variant<std::monostate, bool, int32_t, int64_t, double, String, QEN::StrongPtr<QEN::Abstract>,
        QEN::WeakPtr<QEN::Abstract>, QEN::Array<QEN::StrongPtr<QEN::Abstract>>, void*,
        std::shared_ptr<const QEN::Array<Variant>>>;

    QEN::WeakPtr<APINode> mType;
    String mTypeName;
    uint32_t Flags = 0;
    Storage mValue;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Variant, "class Root::Variant")
