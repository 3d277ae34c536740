// ResourceShaderParametersMetadata: the defines of a permutation; stored, copied and compared by its three maps.
#include "API/OpenGL/ResourceShaderParametersMetadata.h"

#include "API/OpenGL/Shader.h"
#include "Base/Serial.h"

namespace OpenGL {

QEN::StrongPtr<ResourceShaderParametersMetadata> ResourceShaderParametersMetadata::Func__New()
{
    QEN::StrongPtr<ResourceShaderParametersMetadata> object = QEN::NewPtr<ResourceShaderParametersMetadata>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void ResourceShaderParametersMetadata::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // Read under its shader, the metadata belongs to that shader.
    if (serial->IsParenting())
        ParentShader = serial->GetParent<Shader>();
    const Root::MapSymbolVariant none;
    serial->SerializeMember("Defines", &Defines, &none);
    serial->SerializeMember("CopyDefines", &CopyDefines, &none);
    serial->SerializeMember("SearchDefines", &SearchDefines, &none);
    QEN::Abstract::Serialize(serial);
}

bool ResourceShaderParametersMetadata::operator==(const ResourceShaderParametersMetadata& other) const
{
    return Defines == other.Defines && CopyDefines == other.CopyDefines && SearchDefines == other.SearchDefines
        && MatchEntries(other);
}

} // namespace OpenGL
