// Root::TestClassesParent: a class whose default the self-tests find again in a subclass.
#pragma once

#include "Base/Abstract.h"
#include "Base/TypeName.h"

namespace Root {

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

    bool operator==(const TestClassesParent& other) const { return PropA == other.PropA && MatchEntries(other); }

protected:
    TestClassesParent() = default;
    TestClassesParent(const TestClassesParent& other) = default;
    TestClassesParent& operator=(const TestClassesParent& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::TestClassesParent, "class Root::TestClassesParent")
