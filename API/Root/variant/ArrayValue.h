// Root::ArrayValue: an engine object that names the element operations of an array; it holds no elements, so
// every operation leaves it as it is and every query gives the neutral answer.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Root/RootEnums.gen.h"

namespace Root {

class ArrayValue : public QEN::Abstract {
    QEN_OBJECT(ArrayValue)
public:
    // Runs the constructor, Constructor and PostInit, as every creation through the API does.
    static QEN::StrongPtr<ArrayValue> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    static QEN::StrongPtr<QEN::Abstract> Func__Clone(const QEN::StrongPtr<ArrayValue>& value);

    void Func_Set(const QEN::Array<Variant>&) { }
    void Func_Add(const Variant&) { }
    void Func_InsertAt(int32_t, const Variant&) { }
    void Func_Insert(const Variant&, const Variant&) { }
    void Func_RemoveAt(int32_t) { }
    void Func_Remove(const Variant&) { }
    Variant Func_GetAt(int32_t) const { return {}; }
    Variant Func_GetBackAt(int32_t) const { return {}; }
    void Func_SetAt(int32_t, const Variant&) { }
    void Func_SetBackAt(int32_t, const Variant&) { }
    void Func_Clear() { }
    int32_t Get_Size() const { return 0; }
    Variant Func_Mid(int32_t, int32_t) const { return {}; }
    bool Func_Contains(const Variant&) const { return false; }
    int32_t Func_Search(const Variant&) const { return 0; }
    void Func_Sort(int32_t, bool, Enum_ArraySortMethod) { }

    // The object is made the serializer's current one, then the reflective default walks its type's members.
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    // Takes over the other object's instance metadata.
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // Only the instance metadata can differ.
    bool operator==(const ArrayValue& other) const { return MatchEntries(other); }
    ArrayValue& operator=(const ArrayValue& other) = default;

protected:
    ArrayValue() = default;
    ArrayValue(const ArrayValue& other) = default;
};

} // namespace Root
