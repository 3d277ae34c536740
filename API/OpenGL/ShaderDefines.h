// The define names of the shader interface: the built-in programs and project shaders switch their features on
// these, and the scene publishes its light set under them in the renderer's global defines.
#pragma once

#include "API/Root/variant/MapSymbolVariant.h"
#include "Base/InternedString.h"

#include <cstdint>

namespace OpenGL {

class Renderer;

namespace ShaderDefine {
inline constexpr const char* AlphaTest = "GFX_ALPHA_TEST";
inline constexpr const char* Texture = "GFX_TEXTURE";
inline constexpr const char* TwoUV = "GFX_TWO_UV";
inline constexpr const char* Anim = "GFX_ANIM";
inline constexpr const char* HitTest = "GFX_HITTEST";
inline constexpr const char* Color = "GFX_COLOR";
inline constexpr const char* Specular = "GFX_SPECULAR";
inline constexpr const char* Tint = "GFX_TINT";
// With GFX_TINT: the tint and its specular come with each vertex (inTint, inTintSpecular), flat across a triangle,
// instead of as uniforms, so that meshes of different tints share a draw.
inline constexpr const char* VertexTint = "GFX_VERTEX_TINT";
// With GFX_VERTEX_TINT: only the tint comes with each vertex; the tint specular stays a uniform, for a run of meshes
// that share one (the driver then sets up one input fewer per triangle).
inline constexpr const char* UniformTintSpecular = "GFX_UNIFORM_TINT_SPECULAR";
// Each vertex is a point sprite: inPointSize pixels square, its texture coordinates those at its upper left corner and
// across it (inPointArea), for runs of squares that put one texel on each pixel.
inline constexpr const char* PointSprite = "GFX_POINT_SPRITE";
inline constexpr const char* Lighting = "GFX_LIGHTING";
inline constexpr const char* NoLight = "GFX_NO_LIGHT";
inline constexpr const char* SphericalLighting = "GFX_SPHERICALLIGHTING";
inline constexpr const char* NormalMap = "GFX_NORMALMAP";
inline constexpr const char* OneSidedLighting = "GFX_ONESIDEDLIGHTING";
inline constexpr const char* ShadowMap = "GFX_SHADOWMAP";
inline constexpr const char* LightCount = "GFX_LIGHT_COUNT";
inline constexpr const char* ShadowCount = "GFX_SHADOW_COUNT";
inline constexpr const char* Fog = "GFX_FOG";
} // namespace ShaderDefine

// The map key of a define or uniform name.
inline uint32_t ShaderSymbol(const char* name)
{
    return QEN::InternString(name).index;
}

// Uniform arrays of up to 16 elements get a record and an index entry per element; a longer one is left whole, with
// no location and no entry, so values given for its elements are skipped.
inline constexpr int32_t kExpandedArrayLimit = 16;
// Lights one program is lit by: a light array sized past the expanded limit would receive no value at all.
inline constexpr int32_t kLitLightLimit = kExpandedArrayLimit;

// Light slots a scene can fill; ChangeLight's key tables have one entry per slot.
inline constexpr int32_t kLightSlots = 120;
// Shadow maps a light set can address: a light's style word holds its shadow ordinal in four bits, 0 for none.
inline constexpr int32_t kShadowSlots = 15;

} // namespace OpenGL
