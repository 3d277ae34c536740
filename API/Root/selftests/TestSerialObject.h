// Root::TestSerialObject: an owned handle and an array of owned handles of its own class, for the property-path
// serializers' self-test.
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace Root {

class TestSerialObject : public QEN::Abstract {
    QEN_OBJECT(TestSerialObject)
public:
    using Handle = QEN::StrongPtr<TestSerialObject>;

    Handle Prop;
    QEN::Array<Handle> Array;

    static Handle Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    const Handle& Get_Prop() const { return Prop; }
    void Set_Prop(const Handle& value) { Prop = value; }
    QEN::Array<Handle>& Get_Array() { return Array; }
    void Set_Array(const QEN::Array<Handle>& value) { Array = value; }
    void Func__Add_Array(const Handle& element) { Array.push_back(element); }
    Handle& Func__GetAt_Array(int32_t index) { return Array.at(index); }
    int32_t Func__Size_Array() const { return int32_t(Array.size()); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    // Handles compare by their targets, elements at the same index.
    bool operator==(const TestSerialObject& other) const;

protected:
    TestSerialObject() = default;
    TestSerialObject(const TestSerialObject& other) = default;
    TestSerialObject& operator=(const TestSerialObject& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::TestSerialObject, "class Root::TestSerialObject")
