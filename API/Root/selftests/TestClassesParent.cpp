// The self-tests' parent class: creation, stored form and overwrite.
#include "API/Root/selftests/TestClassesParent.h"

#include "Base/Serial.h"

#include <typeinfo>

namespace Root {

QEN::StrongPtr<TestClassesParent> TestClassesParent::Func__New()
{
    QEN::StrongPtr<TestClassesParent> object = QEN::NewPtr<TestClassesParent>();
    object->Constructor();
    object->PostInit();
    return object;
}

void TestClassesParent::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("PropA", &PropA, String("A"));
    QEN::Abstract::Serialize(serial);
}

void TestClassesParent::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    // Only an object of the same class is a source; anything else leaves this one as it is.
    const auto* source = dynamic_cast<const TestClassesParent*>(other.Ptr());
    if (source && source != this && typeid(*source) == typeid(*this))
        *this = *source;
}

} // namespace Root
