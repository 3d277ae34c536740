// Root::TestClassesChild: the self-tests' subclass, with a field of its own besides the inherited one.
#pragma once

#include "API/Root/selftests/TestClassesParent.h"

namespace Root {

class TestClassesChild : public TestClassesParent {
    QEN_OBJECT(TestClassesChild)
public:
    String PropB = "B";

    static QEN::StrongPtr<TestClassesChild> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    const String& Get_PropB() const { return PropB; }
    void Set_PropB(const String& value) { PropB = value; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const TestClassesChild& other) const
    {
        return TestClassesParent::operator==(other) && PropB == other.PropB;
    }

protected:
    TestClassesChild() = default;
    TestClassesChild(const TestClassesChild& other) = default;
    TestClassesChild& operator=(const TestClassesChild& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::TestClassesChild, "class Root::TestClassesChild")
