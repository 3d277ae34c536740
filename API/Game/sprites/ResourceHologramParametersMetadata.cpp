/*
 * Creates the metadata object and reads or writes its one stored member, Parameters, with a
 * default-constructed set as the fallback; AskedFor is not serialized and so never enters the
 * stored form.
 */
#include "API/Game/sprites/ResourceHologramParametersMetadata.h"

#include "API/Game/GameTypes.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"

namespace Game {

QEN::StrongPtr<ResourceHologramParametersMetadata> ResourceHologramParametersMetadata::Func__New()
{
    return NewObject<ResourceHologramParametersMetadata>();
}

void ResourceHologramParametersMetadata::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const HologramParameters defaults;
    serial->SerializeMember("Parameters", &Parameters, &defaults);
    QEN::Abstract::Serialize(serial);
}

} // namespace Game
