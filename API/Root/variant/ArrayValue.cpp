// Root::ArrayValue: creation, cloning and the stored form.
#include "API/Root/variant/ArrayValue.h"

#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace Root {

QEN::StrongPtr<ArrayValue> ArrayValue::Func__New()
{
    QEN::StrongPtr<ArrayValue> value = QEN::NewPtr<ArrayValue>();
    // The C++ constructor has already finished when Constructor and PostInit run, in that order;
    // an object made with NewPtr alone would have had neither call.
    value->Constructor();
    value->PostInit();
    return value;
}

QEN::StrongPtr<QEN::Abstract> ArrayValue::Func__Clone(const QEN::StrongPtr<ArrayValue>& value)
{
    return QEN::CheckPointer(value)->AbstractClone();
}

void ArrayValue::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

} // namespace Root
