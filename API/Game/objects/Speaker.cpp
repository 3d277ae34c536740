/*
 * Creates, clones, overwrites and stores a scene object that has no stored data of its own:
 * Serialize registers the object with the serial, then leaves every member to Object.
 */
#include "API/Game/objects/Speaker.h"

#include "API/Game/GameTypes.h"
#include "Base/Serial.h"

namespace Game {

QEN::StrongPtr<Speaker> Speaker::Func__New()
{
    return NewObject<Speaker>();
}

QEN::StrongPtr<QEN::Abstract> Speaker::AbstractClone() const
{
    QEN::StrongPtr<Speaker> copy = QEN::NewPtr<Speaker>(*this);
    CloneInto(*copy, *this);
    return copy;
}

void Speaker::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

void Speaker::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Object::Serialize(serial);
}

} // namespace Game
