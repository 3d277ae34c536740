// Computed properties that property-path serializers read and change: each is written with its current value
// and, when a reader hands back another value, applied through the property's setter.
#pragma once

#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "Base/Serial.h"

namespace Root::detail {

inline void SerializeDerivedValue(QEN::Serial* serial, const char* name, float* value)
{
    serial->Serialize(name, value, 0.0f);
}

inline void SerializeDerivedValue(QEN::Serial* serial, const char* name, int32_t* value)
{
    serial->Serialize(name, value, 0);
}

inline void SerializeDerivedValue(QEN::Serial* serial, const char* name, Vector2* value)
{
    const Vector2 zero;
    serial->SerializeMember(name, value, &zero);
}

inline void SerializeDerivedValue(QEN::Serial* serial, const char* name, Vector3* value)
{
    const Vector3 zero;
    serial->SerializeMember(name, value, &zero);
}

template <class Owner, class Value, class Setter>
void SerializeDerived(QEN::Serial* serial, const char* name, Owner& owner, const Value& current, Setter setter)
{
    Value value = current;
    SerializeDerivedValue(serial, name, &value);
    if (!serial->IsWriting() && value != current)
        (owner.*setter)(value);
}

} // namespace Root::detail
