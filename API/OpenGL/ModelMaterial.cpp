// Materials compare their shader by identity and their images by the images' own equality.
#include "API/OpenGL/ModelMaterial.h"

#include "API/OpenGL/Shader.h"
#include "API/Root/variant/ObjectArrays.h"

namespace OpenGL {

bool ModelMaterial::operator==(const ModelMaterial& other) const
{
    return Shader.lock().Ptr() == other.Shader.lock().Ptr() && Uniforms == other.Uniforms
        && Root::ObjectEquals(TextureDiffuse, other.TextureDiffuse)
        && TextureDiffuseOffset == other.TextureDiffuseOffset && TextureDiffuseScale == other.TextureDiffuseScale
        && Root::ObjectEquals(TextureNormal, other.TextureNormal) && Ambient == other.Ambient
        && Diffuse == other.Diffuse && Specular == other.Specular && Emissive == other.Emissive && Power == other.Power;
}

void ModelMaterial::Constructor()
{
    Shader.reset();
    TextureDiffuse.reset();
    TextureNormal.reset();
    TextureDiffuseScale = Root::Vector2(1.0f, 1.0f);
    Ambient = Root::ColorHDR(1.0f, 1.0f, 1.0f, 1.0f);
    Diffuse = Root::ColorHDR(1.0f, 1.0f, 1.0f, 1.0f);
    Specular = Root::ColorHDR(0.0f, 0.0f, 0.0f, 1.0f);
    Emissive = Root::ColorHDR(0.0f, 0.0f, 0.0f, 1.0f);
    Power = 0.0f;
}

} // namespace OpenGL
