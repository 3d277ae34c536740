// Game::Light: a scene object that lights what its scene draws, with the depth map of its shadow when it casts one.
#pragma once

#include "API/Game/objects/Object.h"
#include "API/Game/scene/RenderEntry.h"
#include "API/Root/resources/Image.h"

namespace OpenGL {
class Surface;
} // namespace OpenGL

namespace Game {

class Light : public Object, public LightEnums {
    QEN_OBJECT(Light)

public:
    static QEN::StrongPtr<Light> Func__New();
    ~Light() override = default;
    Light& operator=(const Light& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    // Joins the scene's lights of this pass; a frozen scene also lists it for drawing, after every render group.
    void Func_DrawProcess(const QEN::StrongPtr<Scene>& scene) override;

    void Set_ShadowSurface(const QEN::StrongPtr<OpenGL::Surface>& surface) { ShadowSurface = surface; }
    // The light's shadow data goes when its scene does.
    void ReleaseShadows();

    bool operator==(const Light& other) const;

    Enum_LightStyle Style = Enum_LightStyle::E_Point;
    Enum_ShadowingMode Shadowing = Enum_ShadowingMode::E_Disabled;
    int32_t ShadowResolution = 4096;
    Root::ColorHDR Color { 1, 1, 1, 1 };
    float Attenuation = 1.0f;
    float SpotOuterAngle = 1.178097f;
    float SpotInnerAngle = 0.589049f;
    QEN::StrongPtr<OpenGL::Surface> ShadowSurface;
    QEN::Array<QEN::StrongPtr<Root::Image>> ShadowTextures;
    QEN::Array<RenderEntry> ShadowRenderList;
    QEN::Array<Root::Matrix4x4> MatrixShadows;

protected:
    Light() = default;
    Light(const Light& other) = default;
};

} // namespace Game
