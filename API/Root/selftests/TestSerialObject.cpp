// The self-tests' serial object: creation, stored form, overwrite and equality by target. The three self-test
// classes are bound by Root's generated type rows.
#include "API/Root/selftests/TestSerialObject.h"

#include "API/Root/tree/APINode.h"
#include "API/Root/variant/ObjectArrays.h"
#include "Base/Serial.h"

namespace Root {

namespace {

// Reading a missing pointer makes a new object of the class.
QEN::StrongPtr<QEN::Abstract> NewTestSerialObject()
{
    return TestSerialObject::Func__New();
}

} // namespace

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
    QEN::StrongPtr<APINode> type = Root::NodeOf(sType);
    serial->SerializePointer("Prop", &Prop, type, &NewTestSerialObject, false);
    // Each element is stored with its own type: the property paths' type mode reads and replaces it.
    serial->SerializeDynamicChildren("Array", &Array);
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
    return ObjectEquals(Prop, other.Prop) && ArrayObjectEquals(Array, other.Array, -1) && MatchEntries(other);
}

} // namespace Root
