// The self-tests' classes: creation, stored form, overwrite and equality.
#include "API/Root/TestClasses.h"

#include "API/Root/APINode.h"
#include "API/Root/ObjectArrays.h"
#include "Base/Serial.h"
#include "Engine/ApiBuilder.h"

namespace Root {

namespace {

// Reading a missing pointer makes a new object of the class.
QEN::StrongPtr<QEN::Abstract> NewTestSerialObject()
{
    // The serial takes a plain function that returns a base handle. Func__New returns the typed
    // handle and cannot be passed directly, so this converts the result.
    return TestSerialObject::Func__New();
}

template <class T> void BindTestClass(const char* uri)
{
    // Registration comes first because the next line reads T::sType to reach the class's node. If
    // that handle is empty, the class is left without a creation function.
    QEN::gAPI->RegisterType<T>(uri);
    if (QEN::StrongPtr<APINode> node = T::sType.lock())
        node->NewFunction = &T::NewAbstract;
}

} // namespace

QEN::StrongPtr<TestClassesParent> TestClassesParent::Func__New()
{
    // The handle exists before Constructor and PostInit run, and PostInit comes last, on an object
    // whose Constructor has finished. The other Func__New functions here keep the same order.
    QEN::StrongPtr<TestClassesParent> object = QEN::NewPtr<TestClassesParent>();
    object->Constructor();
    object->PostInit();
    return object;
}

void TestClassesParent::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // The default must equal the initializer of PropA in the class. If they differed, an object
    // read without this key would not match a newly made one.
    serial->Serialize("PropA", &PropA, String("A"));
    QEN::Abstract::Serialize(serial);
}

void TestClassesParent::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    // Only an object of the same class is a source; anything else leaves this one as it is.
    const auto* source = dynamic_cast<const TestClassesParent*>(other.Ptr());
    // The cast also accepts a TestClassesChild, and assigning from one would copy its PropA and
    // drop its PropB. The exact type test refuses it, so a parent with "A" stays "A" when given a
    // child with "X".
    if (source && source != this && typeid(*source) == typeid(*this))
        *this = *source;
}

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
    // The parent's part follows the child's own, so the keys come in the order PropB, PropA. The
    // parent calls SetThis again with the same object.
    TestClassesParent::Serialize(serial);
}

void TestClassesChild::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const TestClassesChild*>(other.Ptr());
    // The defaulted assignment also runs the parent's, so both PropB and PropA are taken over.
    if (source && source != this && typeid(*source) == typeid(*this))
        *this = *source;
}

TestSerialObject::Handle TestSerialObject::Func__New()
{
    Handle object = QEN::NewPtr<TestSerialObject>();
    object->Constructor();
    object->PostInit();
    return object;
}

void TestSerialObject::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // The type handle is empty until RegisterTestClasses has bound the class, so register before
    // storing or reading these objects.
    QEN::StrongPtr<APINode> type = sType.lock();
    serial->SerializePointer("Prop", &Prop, type, &NewTestSerialObject, false);
    serial->SerializeChildren("Array", &Array, type, &NewTestSerialObject);
    QEN::Abstract::Serialize(serial);
}

void TestSerialObject::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const TestSerialObject*>(other.Ptr());
    if (source && source != this)
        *this = *source;
}

bool TestSerialObject::operator==(const TestSerialObject& other) const
{
    // The tests run from left to right and stop at the first difference, so the array is not
    // walked when the Prop targets differ.
    return ObjectEquals(Prop, other.Prop) && ArrayObjectEquals(Array, other.Array, -1) && MatchEntries(other);
}

void RegisterTestClasses()
{
    // Without a tree the call does nothing and is not remembered; it must be made again once the
    // tree exists.
    if (!QEN::gAPI)
        return;
    BindTestClass<TestClassesParent>("Root.TestClassesParent");
    BindTestClass<TestClassesChild>("Root.TestClassesChild");
    BindTestClass<TestSerialObject>("Root.TestSerialObject");
}

} // namespace Root
