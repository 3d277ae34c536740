// Renderer lights: one light's values into the global uniform map under the light arrays' element names (its shadow
// map under the shadow arrays' ones), and the light set published in the global defines.
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/Root/variant/Variant.h"
#include "Base/FailCheck.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace OpenGL {

namespace {

enum LightArray {
    kLightSty,
    kLightPos,
    kLightDir,
    kLightCol,
    kLightRan,
    kLightAtt,
    kLightSpotOuter,
    kLightSpotInner,
    kLightMat,
    kLightTex,
    kLightArrayCount
};

// Element keys "name[slot]" of every light array, interned once so that a light costs no text work.
const std::array<std::array<uint32_t, kLightSlots>, kLightArrayCount>& LightKeys()
{
    static const auto keys = [] {
        static const char* const names[kLightArrayCount] = { "lights_sty", "lights_pos", "lights_dir", "lights_col",
            "lights_ran", "lights_att", "lights_spot_outer", "lights_spot_inner", "lights_mat", "lights_tex" };
        std::array<std::array<uint32_t, kLightSlots>, kLightArrayCount> table {};
        for (int32_t array = 0; array < kLightArrayCount; ++array)
            for (int32_t slot = 0; slot < kLightSlots; ++slot)
                table[array][slot] = QEN::InternString(String(names[array]) + "[" + std::to_string(slot) + "]").index;
        return table;
    }();
    return keys;
}

} // namespace

void Renderer::Func_ChangeLight(int32_t index, int32_t type, int32_t shadow, const Root::Vector3& position,
    const Root::Vector4& orientation, float range, const Root::ColorHDR& color, float attenuation, float spotOuter,
    float spotInner, const QEN::Array<Root::Matrix4x4>& shadowMatrices,
    const QEN::Array<QEN::StrongPtr<Root::Image>>& shadowTextures)
{
    // Scripts reach this: a bad call is the script's error (a logged one outside a script) and leaves the light set
    // as it was.
    auto refuse = [](const String& text) {
        QEN::OfferGuardFailure(text);
        QEN::LogError(text);
    };
    if (index < 0 || index >= kLightSlots) {
        refuse("Invalid light index: " + std::to_string(index));
        return;
    }
    // The shadow count is a property scripts may set: a shadowed light needs one that names a slot of the arrays.
    const int32_t shadowIndex = index == 0 ? 0 : CurrentLightShadowIndex;
    if ((shadow != 0 || !shadowTextures.empty()) && (shadowIndex < 0 || shadowIndex >= kLightSlots)) {
        refuse("Invalid light shadow index: " + std::to_string(shadowIndex));
        return;
    }
    if (shadowMatrices.size() != shadowTextures.size()) {
        QEN::FailCheck("ShadowMatrices.size() == ShadowTextures.size()");
        return;
    }
    if (shadowMatrices.size() > 1) {
        QEN::FailCheck("ShadowMatrices.size() == 1");
        return;
    }
    const auto& keys = LightKeys();
    if (index == 0)
        CurrentLightShadowIndex = 0;
    const int32_t ordinal = shadow != 0 ? CurrentLightShadowIndex + 1 : 0;
    const Root::Vector3 direction = orientation.TransformDirection(Root::Vector3(1.0f, 0.0f, 0.0f));
    GlobalShaderUniforms.Set(keys[kLightSty][index], Root::Variant(int32_t(type | (ordinal * 4))));
    GlobalShaderUniforms.Set(
        keys[kLightPos][index], Root::Variant(QEN::Array<float> { position.X, position.Y, position.Z }));
    GlobalShaderUniforms.Set(
        keys[kLightDir][index], Root::Variant(QEN::Array<float> { direction.X, direction.Y, direction.Z }));
    GlobalShaderUniforms.Set(keys[kLightCol][index], Root::Variant(color.Array()));
    GlobalShaderUniforms.Set(keys[kLightRan][index], Root::Variant(range));
    GlobalShaderUniforms.Set(keys[kLightAtt][index], Root::Variant(attenuation));
    GlobalShaderUniforms.Set(keys[kLightSpotOuter][index], Root::Variant(std::cos(spotOuter)));
    GlobalShaderUniforms.Set(keys[kLightSpotInner][index], Root::Variant(std::cos(spotInner)));
    // The shadow arrays of the programs hold one entry per shadow map of the set, sized by the shadow count: a map
    // goes to the index its ordinal names (the maps handed over before it), whatever the light's slot.
    for (const Root::Matrix4x4& matrix : shadowMatrices) {
        // Storage order, as the renderer's own matrices reach the programs.
        QEN::Array<float> floats(16);
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                floats[size_t(row * 4 + column)] = matrix.Element(row, column);
        GlobalShaderUniforms.Set(keys[kLightMat][shadowIndex], Root::Variant(floats));
    }
    for (const QEN::StrongPtr<Root::Image>& texture : shadowTextures) {
        Root::Variant value;
        value.Set_Weak(QEN::WeakPtr<QEN::Abstract>(QEN::StrongPtr<QEN::Abstract>(texture)));
        GlobalShaderUniforms.Set(keys[kLightTex][shadowIndex], value);
    }
    CurrentLightShadowIndex += int32_t(shadowTextures.size());
    GlobalShaderUniformsChanged = true;
}

void Renderer::PublishLights(int32_t lightCount, int32_t sceneLights)
{
    const int32_t lit = std::min(lightCount, kLitLightLimit);
    const int32_t leftOut = std::max(lightCount, sceneLights) - lit;
    if (leftOut > m_lightsLeftOut) {
        m_lightsLeftOut = leftOut;
        QEN::LogWarning("Only the first " + std::to_string(kLitLightLimit) + " lights light a drawing: "
            + std::to_string(leftOut) + " of " + std::to_string(lit + leftOut) + " lights left out.");
    }
    GlobalShaderDefines.Set(ShaderSymbol(ShaderDefine::NoLight), Root::Variant(lit <= 0));
    if (lit > 0) {
        GlobalShaderDefines.Set(ShaderSymbol(ShaderDefine::LightCount), Root::Variant(lit));
        GlobalShaderDefines.Set(ShaderSymbol(ShaderDefine::ShadowMap), Root::Variant(CurrentLightShadowIndex != 0));
        GlobalShaderDefines.Set(ShaderSymbol(ShaderDefine::ShadowCount), Root::Variant(CurrentLightShadowIndex));
    } else {
        GlobalShaderDefines.Set(ShaderSymbol(ShaderDefine::ShadowMap), Root::Variant(false));
    }
    GlobalShaderDefinesChanged = true;
}

} // namespace OpenGL
