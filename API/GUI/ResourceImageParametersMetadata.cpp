// Image import parameters: the stored form, copies and equality.
#include "API/GUI/ResourceImageParametersMetadata.h"

#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace GUI {

QEN::StrongPtr<ResourceImageParametersMetadata> ResourceImageParametersMetadata::Func__New()
{
    QEN::StrongPtr<ResourceImageParametersMetadata> metadata = QEN::NewPtr<ResourceImageParametersMetadata>();
    metadata->Constructor();
    metadata->PostInit();
    return metadata;
}

void ResourceImageParametersMetadata::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    static const Root::ImageParameters defaults;
    serial->SerializeMember("Parameters", &Parameters, &defaults);
    QEN::Abstract::Serialize(serial);
}

void ResourceImageParametersMetadata::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const ResourceImageParametersMetadata*>(QEN::CheckPointer(other));
    if (!source || source == this)
        return;
    QEN::Abstract::operator=(*source);
    Parameters = source->Parameters;
}

bool ResourceImageParametersMetadata::operator==(const ResourceImageParametersMetadata& other) const
{
    return Parameters == other.Parameters && MatchEntries(other);
}

} // namespace GUI
