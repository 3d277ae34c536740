// Materials compare their shader by identity and their images by the images' own equality.
#include "API/OpenGL/ModelMaterial.h"

#include "API/OpenGL/Shader.h"
#include "API/Root/variant/ObjectArrays.h"

namespace OpenGL {

namespace {

// Without short cuts, so that the lanes compare at once; the same answer as the members' operators.
unsigned Lane(float a, float b)
{
    return unsigned(a == b);
}

unsigned SameColour(const Root::ColorHDR& a, const Root::ColorHDR& b)
{
    return Lane(a.Red, b.Red) & Lane(a.Green, b.Green) & Lane(a.Blue, b.Blue) & Lane(a.Alpha, b.Alpha);
}

unsigned SameVector(const Root::Vector2& a, const Root::Vector2& b)
{
    return Lane(a.X, b.X) & Lane(a.Y, b.Y);
}

} // namespace

bool ModelMaterial::operator==(const ModelMaterial& other) const
{
    // Compared for every hologram drawn (its parameters against its built mesh's): one image on both sides, the
    // common case, is answered without the general comparison's handle copies.
    auto same = [](const QEN::StrongPtr<Root::Image>& a, const QEN::StrongPtr<Root::Image>& b) {
        return a.Ptr() == b.Ptr() || Root::ObjectEquals(a, b);
    };
    // In the members' order; the plain numbers of each group compare at once.
    // Most materials have no uniforms: two empty maps are equal without the map's comparison.
    const bool noUniforms = Uniforms.mMap.empty() && other.Uniforms.mMap.empty();
    if (Shader.PtrIfAlive() != other.Shader.PtrIfAlive() || !(noUniforms || Uniforms == other.Uniforms)
        || !same(TextureDiffuse, other.TextureDiffuse))
        return false;
    if ((SameVector(TextureDiffuseOffset, other.TextureDiffuseOffset)
            & SameVector(TextureDiffuseScale, other.TextureDiffuseScale))
        == 0)
        return false;
    if (!same(TextureNormal, other.TextureNormal))
        return false;
    return (SameColour(Ambient, other.Ambient) & SameColour(Diffuse, other.Diffuse)
               & SameColour(Specular, other.Specular) & SameColour(Emissive, other.Emissive) & Lane(Power, other.Power))
        != 0;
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
