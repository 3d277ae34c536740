// The built-in shader source. Value defines (GFX_ALPHA_TEST, GFX_LIGHT_COUNT, GFX_SHADOW_COUNT) are replaced in the
// text, so the preprocessor sees their numbers; switches are tested by name. The light arrays are indexed by light slot
// and sized by the light count; the shadow arrays are indexed by the shadow ordinal a light's style word carries (its
// shadow map's place among those of the light set) and sized by the shadow count.
#include "API/OpenGL/BuiltinShaders.h"
#include "API/OpenGL/ShaderDefines.h"

#include <string>

namespace OpenGL {

namespace {

// Builds the GLSL text of a vertex and a fragment stage out of constant pieces. Both stages start
// with the same header, so a varying exists in one exactly when it exists in the other. The
// fragment text then adds its uniforms, the generated shadow taps and main, in that order, since
// GLSL wants a name declared before its use. Under GFX_HITTEST only the position and texture
// varyings are left. A define that adds a varying has to be tested the same way in the header, in
// the vertex main that writes it and in the fragment main that reads it.
const char* const kCommonHeader = R"(#version 140
varying vec4 position;
#if defined(GFX_TEXTURE) && !defined(GFX_POINT_SPRITE)
#ifdef GFX_TWO_UV
varying vec4 uv;
#else
varying vec2 uv;
#endif
#endif
#ifndef GFX_HITTEST
#if defined(GFX_LIGHTING) && !defined(GFX_NO_LIGHT)
#ifdef GFX_NORMALMAP
varying vec3 tbnT;
varying vec3 tbnB;
varying vec3 tbnN;
#else
varying vec3 normal;
#endif
#ifdef GFX_SHADOWMAP
varying vec4 lights_spa[GFX_SHADOW_COUNT];
#endif
#endif
#ifdef GFX_COLOR
varying vec4 color;
#endif
#ifdef GFX_SPECULAR
varying vec4 specular;
#endif
#ifdef GFX_FOG
varying vec4 eye;
#endif
#endif
)";

// Skinning sums four bone matrices by weight and does not normalize the weights, so they have to
// add up to 1 for w to stay 1. Normals and tangents enter with w = 0, which drops the translation.
// Without GFX_ANIM the tangent is derived from the normal: the longer of its cross products with Z
// and Y is taken, as a normal along one axis gives a zero vector there. For (0, 0, 1), c1 is zero
// and c2 is (-1, 0, 0), so c2 is used. A point sprite's area gets the offset on xy only, because
// zw is a size.
const char* const kVertexBody = R"(
in vec3 inPosition;
#ifdef GFX_TEXTURE
#ifdef GFX_TWO_UV
in vec4 inUV0;
uniform vec4 inUV0Offset;
uniform vec4 inUV0Scale;
#else
#ifdef GFX_POINT_SPRITE
in vec4 inPointArea;
flat out vec4 pointArea;
#else
in vec2 inUV0;
#endif
uniform vec2 inUV0Offset;
uniform vec2 inUV0Scale;
#endif
#endif
#ifdef GFX_POINT_SPRITE
in float inPointSize;
#endif
#ifdef GFX_ANIM
in vec4 inBoneID;
in vec4 inBoneWeight;
uniform mat4 inBones[96];
#endif
uniform mat4 inMVP;
uniform mat4 inMV;
#if defined(GFX_LIGHTING) && !defined(GFX_HITTEST)
uniform mat4 inM;
uniform mat4 inNMV;
#if !defined(GFX_NO_LIGHT) && !defined(GFX_SPHERICALLIGHTING)
in vec3 inNormal;
#if defined(GFX_NORMALMAP) && defined(GFX_ANIM)
in vec3 inTangent;
in vec3 inBitangent;
#endif
#endif
#if defined(GFX_SHADOWMAP) && !defined(GFX_NO_LIGHT)
uniform mat4 lights_mat[GFX_SHADOW_COUNT];
#endif
#endif
#ifndef GFX_HITTEST
#ifdef GFX_COLOR
in vec4 inColor;
#endif
#ifdef GFX_SPECULAR
in vec4 inSpecular;
#endif
#if defined(GFX_TINT) && defined(GFX_VERTEX_TINT)
in vec4 inTint;
flat out vec4 vertexTint;
#ifndef GFX_UNIFORM_TINT_SPECULAR
in vec4 inTintSpecular;
flat out vec4 vertexTintSpecular;
#endif
#endif
#endif

void main()
{
    vec4 basePosition = vec4(inPosition, 1.0);
#ifdef GFX_ANIM
    mat4 boneTransform = inBones[int(inBoneID.x)] * inBoneWeight.x + inBones[int(inBoneID.y)] * inBoneWeight.y
        + inBones[int(inBoneID.z)] * inBoneWeight.z + inBones[int(inBoneID.w)] * inBoneWeight.w;
    basePosition = boneTransform * basePosition;
#endif
#if !defined(GFX_HITTEST) && defined(GFX_LIGHTING)
    position = inM * basePosition;
#ifndef GFX_NO_LIGHT
#ifndef GFX_SPHERICALLIGHTING
    vec4 baseNormal = vec4(inNormal, 0.0);
#ifdef GFX_ANIM
    baseNormal = boneTransform * baseNormal;
#endif
#ifdef GFX_NORMALMAP
#ifdef GFX_ANIM
    vec4 tangent = boneTransform * vec4(inTangent, 0.0);
    vec4 bitangent = boneTransform * vec4(inBitangent, 0.0);
#else
    vec3 c1 = cross(baseNormal.xyz, vec3(0.0, 0.0, 1.0));
    vec3 c2 = cross(baseNormal.xyz, vec3(0.0, 1.0, 0.0));
    vec4 tangent = vec4(normalize(length(c1) > length(c2) ? c1 : c2), 0.0);
    vec4 bitangent = vec4(normalize(cross(baseNormal.xyz, tangent.xyz)), 0.0);
#endif
    tbnT = normalize((inM * tangent).xyz);
    tbnB = normalize((inM * bitangent).xyz);
    tbnN = normalize((inNMV * baseNormal).xyz);
#else
    normal = normalize((inNMV * baseNormal).xyz);
#endif
#endif
#ifdef GFX_SHADOWMAP
    for (int i = 0; i < GFX_SHADOW_COUNT; ++i)
        lights_spa[i] = lights_mat[i] * position;
#endif
#endif
#endif
#ifndef GFX_HITTEST
#ifdef GFX_FOG
    eye = inMV * basePosition;
#endif
#ifdef GFX_COLOR
    color = inColor;
#endif
#ifdef GFX_SPECULAR
    specular = vec4(inSpecular.rgb, 1.0);
#endif
#if defined(GFX_TINT) && defined(GFX_VERTEX_TINT)
    vertexTint = inTint;
#ifndef GFX_UNIFORM_TINT_SPECULAR
    vertexTintSpecular = inTintSpecular;
#endif
#endif
#endif
#ifdef GFX_POINT_SPRITE
#ifdef GFX_TEXTURE
    pointArea = vec4(inPointArea.xy * inUV0Scale + inUV0Offset, inPointArea.zw * inUV0Scale);
#endif
    gl_PointSize = inPointSize;
#elif defined(GFX_TEXTURE)
    uv = inUV0 * inUV0Scale + inUV0Offset;
#endif
    gl_Position = inMVP * basePosition;
}
)";

// The names inTintColor and inTintSpecular are uniforms in one case and macros for flat vertex
// inputs in the other, so that main is written once for both. The flat inputs need the same
// conditions as the flat outputs of the vertex body. The ambient and material uniforms stay
// declared under GFX_NO_LIGHT, because main still adds ambient and emissive light when no light is
// evaluated.
const char* const kFragmentBody = R"(
#ifdef GFX_TEXTURE
uniform sampler2D texDiffuse;
#ifdef GFX_POINT_SPRITE
flat in vec4 pointArea;
#endif
#endif
#ifdef GFX_HITTEST
uniform vec4 inHitColor;
#else
#if defined(GFX_LIGHTING) && !defined(GFX_NO_LIGHT)
#ifndef GFX_SPHERICALLIGHTING
#ifdef GFX_NORMALMAP
uniform sampler2D texNormal;
#endif
uniform float matShininess;
#endif
uniform mat4 inNV;
uniform int lights_sty[GFX_LIGHT_COUNT];
uniform vec3 lights_pos[GFX_LIGHT_COUNT];
uniform vec3 lights_dir[GFX_LIGHT_COUNT];
uniform vec4 lights_col[GFX_LIGHT_COUNT];
uniform float lights_ran[GFX_LIGHT_COUNT];
uniform float lights_att[GFX_LIGHT_COUNT];
uniform float lights_spot_outer[GFX_LIGHT_COUNT];
uniform float lights_spot_inner[GFX_LIGHT_COUNT];
#ifdef GFX_SHADOWMAP
uniform sampler2D lights_tex[GFX_SHADOW_COUNT];
#endif
#endif
#ifdef GFX_LIGHTING
uniform vec4 inAmbient;
uniform vec4 matAmbient;
uniform vec4 matDiffuse;
uniform vec4 matSpecular;
uniform vec4 matEmissive;
#endif
#ifdef GFX_TINT
#ifdef GFX_VERTEX_TINT
flat in vec4 vertexTint;
#define inTintColor vertexTint
#ifdef GFX_UNIFORM_TINT_SPECULAR
uniform vec4 inTintSpecular;
#else
flat in vec4 vertexTintSpecular;
#define inTintSpecular vertexTintSpecular
#endif
#else
uniform vec4 inTintColor;
uniform vec4 inTintSpecular;
#endif
#endif
#ifdef GFX_FOG
uniform vec4 fogColor;
uniform float fogStart;
uniform float fogEnd;
#endif
#endif
)";

// A light's shadow map is found by its shadow index; a sampler index has to be a constant, so each index of the
// shadow arrays gets its own tap. The result is 0 where the fragment lies in the shadow and 1 elsewhere, also for an
// index past the shadow count (a light whose map was not handed over).
const char* const kShadowTapsHead = R"(
#if !defined(GFX_HITTEST) && defined(GFX_LIGHTING) && !defined(GFX_NO_LIGHT) && defined(GFX_SHADOWMAP)
float ShadowTest(vec4 spa, sampler2D map, float d)
{
    vec3 p = (spa.xyz / spa.w) * 0.5 + 0.5;
    float closest = texture(map, p.xy).r;
    float bias = max(0.00005 * (1.0 - d), 0.000005);
    return p.z <= 1.0 && p.z - bias > closest ? 0.0 : 1.0;
}

float ShadowFactor(int shadow, float d)
{
)";

// Closes the function and the #if that the head opens, so head, taps and tail only compile when
// joined in this order. The return is reached when none of the generated tests matched the index.
const char* const kShadowTapsTail = R"(    return 1.0;
}
#endif
)";

// The alpha test sees the texture's alpha alone, before vertex colour and tint. The low two bits
// of a style word choose the light: 1 is directional and ignores range, 2 is a spot, anything else
// a point light. The next four bits hold the shadow index plus 1, with 0 for none: 14 is a spot
// (14 & 3 = 2) with shadow index 2 (14 >> 2 = 3, less 1). Attenuation falls linearly: at distance
// 5, range 10 and dullness 0.5 it is 0.75. Dullness also flattens the angle term: d = 0.2 becomes
// 1 - 0.8 * 0.5 = 0.6.
const char* const kFragmentMain = R"(
void main()
{
#ifdef GFX_TEXTURE
#ifdef GFX_TWO_UV
    vec4 baseColor = texture(texDiffuse, uv.xy);
#elif defined(GFX_POINT_SPRITE)
    vec4 baseColor = texture(texDiffuse, pointArea.xy + gl_PointCoord * pointArea.zw);
#else
    vec4 baseColor = texture(texDiffuse, uv);
#endif
#else
    vec4 baseColor = vec4(1.0);
#endif
    if (baseColor.a < GFX_ALPHA_TEST)
        discard;
#ifdef GFX_HITTEST
    gl_FragColor = vec4(inHitColor.rgb, 1.0);
#else
#ifdef GFX_COLOR
    baseColor *= color;
#endif
#ifdef GFX_SPECULAR
    baseColor.rgb += specular.rgb;
#endif
#ifdef GFX_TINT
    baseColor *= inTintColor;
#endif
#ifdef GFX_LIGHTING
    vec3 diffuse = vec3(0.0);
    vec3 specularSum = vec3(0.0);
#ifndef GFX_NO_LIGHT
#ifndef GFX_SPHERICALLIGHTING
#ifdef GFX_NORMALMAP
#ifdef GFX_TWO_UV
    vec3 normalTexel = texture(texNormal, uv.zw).rgb;
#else
    vec3 normalTexel = texture(texNormal, uv).rgb;
#endif
    vec3 N = normalize(mat3(tbnT, tbnB, tbnN) * (2.0 * normalTexel - 1.0));
#else
    vec3 N = normalize(normal);
#endif
#endif
    vec3 V = normalize((inNV * vec4(0.0, 0.0, 0.0, 1.0) - position).xyz);
    for (int i = 0; i < GFX_LIGHT_COUNT; ++i) {
        vec3 offset = lights_pos[i] - position.xyz;
        float lightDistance = length(offset);
        float lightRange = lights_ran[i];
        float dullness = lights_att[i];
        float attenuation = lightDistance <= lightRange ? 1.0 - lightDistance * dullness / lightRange : 0.0;
        int style = lights_sty[i] & 3;
        vec3 L;
        if (style == 2) {
            L = -lights_dir[i];
            float theta = dot(normalize(offset), L);
            attenuation *= clamp((theta - lights_spot_outer[i]) / (lights_spot_inner[i] - lights_spot_outer[i]),
                0.0, 1.0);
        } else if (style == 1) {
            L = -lights_dir[i];
            attenuation = 1.0;
        } else {
            L = normalize(offset);
        }
#ifdef GFX_SPHERICALLIGHTING
        float d = 1.0;
#else
        float d = dot(N, L);
#endif
#ifdef GFX_SHADOWMAP
        int shadow = ((lights_sty[i] >> 2) & 15) - 1;
        if (shadow >= 0 && ShadowFactor(shadow, d) == 0.0)
            attenuation = 0.0;
#endif
        vec3 light = attenuation * lights_col[i].rgb;
#ifdef GFX_SPHERICALLIGHTING
        diffuse += light;
#else
        d = sign(d) * (1.0 - (1.0 - abs(d)) * dullness);
        if (d >= 0.0) {
#ifdef GFX_ONESIDEDLIGHTING
            diffuse += light * (d + 1.0) / 2.0;
#else
            diffuse += light * d;
#endif
            if (matShininess > 0.0)
                specularSum += light * matSpecular.a * pow(max(dot(reflect(-L, N), V), 0.0), matShininess);
            else
                specularSum += light * matSpecular.a;
        } else {
#ifdef GFX_ONESIDEDLIGHTING
            diffuse += light * (d + 1.0) / 2.0;
#endif
        }
#endif
    }
#endif
    vec4 resultDiffuse = vec4(min(inAmbient.rgb * matAmbient.rgb + matDiffuse.rgb * diffuse, 1.0), matDiffuse.a);
    vec4 resultSpecular = vec4(matSpecular.rgb * specularSum + matEmissive.rgb, 0.0);
    baseColor = baseColor * resultDiffuse + resultSpecular;
#endif
#ifdef GFX_TINT
    baseColor.rgb += inTintSpecular.rgb;
#endif
#ifdef GFX_FOG
    float fogAmount = 1.0 - clamp((fogEnd - abs(eye.z / eye.w)) / (fogEnd - fogStart), 0.0, 1.0);
    baseColor = mix(baseColor, vec4(fogColor.rgb, baseColor.a), fogAmount);
#endif
    gl_FragColor = baseColor;
#endif
}
)";

// Writes one comparison for each shadow slot, each with a literal array index. The #if around it
// removes the slots past the arrays' size: with GFX_SHADOW_COUNT 2, the tests for 0 and 1 remain
// and those from 2 on are dropped before they could index out of range.
String ShadowTaps()
{
    String taps = kShadowTapsHead;
    // The shadow count must not exceed kShadowSlots: an index from there on has no test of its own
    // and would count as lit.
    for (int32_t index = 0; index < kShadowSlots; ++index) {
        const String k = std::to_string(index);
        // The line feeds matter, since a preprocessor directive needs a line to itself. They are
        // plain here, as the whole text goes through WithCRLF afterwards.
        taps += "#if GFX_SHADOW_COUNT > " + k + "\n    if (shadow == " + k + ")\n        return ShadowTest(lights_spa["
            + k + "], lights_tex[" + k + "], d);\n#endif\n";
    }
    return taps + kShadowTapsTail;
}

// The constants are kept with plain line feeds; the texts handed out end their lines in CR LF.
String WithCRLF(const char* text)
{
    String result;
    for (const char* c = text; *c; ++c) {
        // Each line feed gets a carriage return before it, so "a\nb" becomes "a\r\nb". Text that
        // already ends its lines in CR LF would get a second carriage return, so a piece may be
        // converted only once.
        if (*c == '\n')
            result += '\r';
        result += *c;
    }
    return result;
}

} // namespace

// The header comes first because GLSL lets nothing but comments and white space precede the
// version line; defines put into this text therefore belong after that line.
const String& BuiltinVertexText()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and callers need no copy.
    static const String text = WithCRLF(kCommonHeader) + WithCRLF(kVertexBody);
    return text;
}

const String& BuiltinFragmentText()
{
    // The taps read lights_spa from the header and lights_tex from the body, and main calls
    // ShadowFactor, so the taps have to stand between the body and main.
    static const String text
        = WithCRLF(kCommonHeader) + WithCRLF(kFragmentBody) + WithCRLF(ShadowTaps().c_str()) + WithCRLF(kFragmentMain);
    return text;
}

} // namespace OpenGL
