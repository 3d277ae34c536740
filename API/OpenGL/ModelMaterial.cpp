// Materials compare their shader by identity and their images by the images' own equality.
#include "API/OpenGL/ModelMaterial.h"

#include "API/OpenGL/Shader.h"
#include "API/Root/ObjectArrays.h"

namespace OpenGL {

bool ModelMaterial::operator==(const ModelMaterial& other) const
{
    return Shader.lock().Ptr() == other.Shader.lock().Ptr() && Uniforms == other.Uniforms
        && Root::ObjectEquals(TextureDiffuse, other.TextureDiffuse)
        && TextureDiffuseOffset == other.TextureDiffuseOffset && TextureDiffuseScale == other.TextureDiffuseScale
        && Root::ObjectEquals(TextureNormal, other.TextureNormal) && Ambient == other.Ambient
        && Diffuse == other.Diffuse && Specular == other.Specular && Emissive == other.Emissive && Power == other.Power;
}

} // namespace OpenGL
