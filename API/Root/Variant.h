// The engine's tagged value: a type node, flags (pointer, weak, cpointer, array) and one value.
// This is the part the object model uses; the variant grows it.
#pragma once

#include "API/Root/APINodeEnums.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

#include <variant>

namespace QEN {
class Abstract;
} // namespace QEN

namespace Root {

class APINode;

class Variant {
public:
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

    bool operator==(const Variant& other) const;
    // Value equality of instance values: pointers by their objects' instance values.
    bool ObjectEqual(const Variant& other) const;

private:
    using Storage = std::variant<std::monostate, bool, int32_t, int64_t, double, String, QEN::StrongPtr<QEN::Abstract>,
        QEN::WeakPtr<QEN::Abstract>, QEN::Array<QEN::StrongPtr<QEN::Abstract>>>;

    QEN::WeakPtr<APINode> mType;
    String mTypeName;
    uint32_t Flags = 0;
    Storage mValue;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Variant, "class Root::Variant")
