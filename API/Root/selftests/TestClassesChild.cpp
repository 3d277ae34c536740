// The self-tests' subclass: creation, stored form (its own field before the inherited one) and overwrite.
#include "API/Root/selftests/TestClassesChild.h"

#include "Base/Serial.h"

#include <typeinfo>

namespace Root {

QEN::StrongPtr<TestClassesChild> TestClassesChild::Func__New()
{
    QEN::StrongPtr<TestClassesChild> object = QEN::NewPtr<TestClassesChild>();
    object->Constructor();
    object->PostInit();
    return object;
}

void TestClassesChild::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("PropB", &PropB, String("B"));
    TestClassesParent::Serialize(serial);
}

void TestClassesChild::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const TestClassesChild*>(other.Ptr());
    if (source && source != this && typeid(*source) == typeid(*this))
        *this = *source;
}

} // namespace Root
