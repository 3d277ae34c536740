// Materials compare their shader by identity and their images by the images' own equality.
#include "API/OpenGL/ModelMaterial.h"

#include "API/OpenGL/Shader.h"
#include "API/Root/variant/ObjectArrays.h"

namespace OpenGL {

bool ModelMaterial::operator==(const ModelMaterial& other) const
{
    // Compared for every hologram drawn (its parameters against its built mesh's): one image on both sides, the
    // common case, is answered without the general comparison's handle copies.
    auto same = [](const QEN::StrongPtr<Root::Image>& a, const QEN::StrongPtr<Root::Image>& b) {
        return a.Ptr() == b.Ptr() || Root::ObjectEquals(a, b);
    };
    return Shader.PtrIfAlive() == other.Shader.PtrIfAlive() && Uniforms == other.Uniforms
        && same(TextureDiffuse, other.TextureDiffuse) && TextureDiffuseOffset == other.TextureDiffuseOffset
        && TextureDiffuseScale == other.TextureDiffuseScale && same(TextureNormal, other.TextureNormal)
        && Ambient == other.Ambient && Diffuse == other.Diffuse && Specular == other.Specular
        && Emissive == other.Emissive && Power == other.Power;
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
