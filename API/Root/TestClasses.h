// The small classes the self-tests make: inherited defaults (parent and child) and owned handles for the
// property-path serializers (TestSerialObject).
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace Root {

// Base of a two-level pair that shows how a property and its default pass through inheritance.
// Objects are made by Func__New, stored by Serialize and copied by AbstractClone or Overwrite. A
// derived class has to supply its own version of each, because the parent's versions know PropA
// but nothing added below it.
class TestClassesParent : public QEN::Abstract {
    QEN_OBJECT(TestClassesParent)
public:
    String PropA = "A";

    static QEN::StrongPtr<TestClassesParent> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    const String& Get_PropA() const { return PropA; }
    void Set_PropA(const String& value) { PropA = value; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    // Not virtual: two children compared through parent references are judged by PropA and their
    // entries, and a different PropB goes unnoticed.
    bool operator==(const TestClassesParent& other) const { return PropA == other.PropA && MatchEntries(other); }
    bool operator!=(const TestClassesParent& other) const { return !(*this == other); }

protected:
    TestClassesParent() = default;
    TestClassesParent(const TestClassesParent& other) = default;
    // Protected, so outside code copies through Overwrite, which checks the type first.
    TestClassesParent& operator=(const TestClassesParent& other) = default;
};

class TestClassesChild : public TestClassesParent {
    QEN_OBJECT(TestClassesChild)
public:
    // Keep this equal to the default that Serialize passes for PropB.
    String PropB = "B";

    static QEN::StrongPtr<TestClassesChild> Func__New();
    // Hides the parent's function of the same name. BindTestClass takes &T::NewAbstract, and with
    // the inherited one the child's node would create a TestClassesParent.
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    const String& Get_PropB() const { return PropB; }
    void Set_PropB(const String& value) { PropB = value; }

    void Serialize(QEN::Serial* serial) override;
    // The inherited override would clone just the parent part and lose PropB.
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const TestClassesChild& other) const
    {
        // The parent's comparison also covers the entries, so they are not compared again here.
        return TestClassesParent::operator==(other) && PropB == other.PropB;
    }
    bool operator!=(const TestClassesChild& other) const { return !(*this == other); }

protected:
    TestClassesChild() = default;
    TestClassesChild(const TestClassesChild& other) = default;
    TestClassesChild& operator=(const TestClassesChild& other) = default;
};

// Holds handles to objects of its own class, one single and one list, so objects can nest to any
// depth. That gives a property path something to descend through.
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
    // Returns the array itself and not a copy, so a caller's changes take effect in the object at
    // once.
    QEN::Array<Handle>& Get_Array() { return Array; }
    void Set_Array(const QEN::Array<Handle>& value) { Array = value; }
    void Func__Add_Array(const Handle& element) { Array.push_back(element); }
    // The reference lets a caller replace the handle in place. Do not keep it across
    // Func__Add_Array or Set_Array, which may move or replace the elements. The index must lie
    // from 0 to Func__Size_Array() - 1.
    Handle& Func__GetAt_Array(int32_t index) { return Array.at(index); }
    int32_t Func__Size_Array() const { return int32_t(Array.size()); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    // Handles compare by their targets, elements at the same index.
    bool operator==(const TestSerialObject& other) const;
    bool operator!=(const TestSerialObject& other) const { return !(*this == other); }

protected:
    TestSerialObject() = default;
    TestSerialObject(const TestSerialObject& other) = default;
    TestSerialObject& operator=(const TestSerialObject& other) = default;
};

// Binds the three classes to their nodes, when the tree has them.
void RegisterTestClasses();

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::TestClassesParent, "class Root::TestClassesParent")
QEN_READABLE_TYPE_NAME(Root::TestClassesChild, "class Root::TestClassesChild")
QEN_READABLE_TYPE_NAME(Root::TestSerialObject, "class Root::TestSerialObject")
