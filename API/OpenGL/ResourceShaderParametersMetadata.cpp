// ResourceShaderParametersMetadata: creation, copy and equality; the behaviour comes with the renderer and resource
// code.
#include "API/OpenGL/ResourceShaderParametersMetadata.h"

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
    // The stored fields come with the class's own behaviour; the base part is stored already.
    QEN::Abstract::Serialize(serial);
}

bool ResourceShaderParametersMetadata::operator==(const ResourceShaderParametersMetadata& other) const
{
    return Defines == other.Defines && CopyDefines == other.CopyDefines && SearchDefines == other.SearchDefines
        && MatchEntries(other);
}

} // namespace OpenGL
