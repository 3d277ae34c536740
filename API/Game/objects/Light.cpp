/*
 * Registers a light with its scene for drawing, and clones, compares and serializes it. On a draw
 * pass the light's settings, shadow matrices and shadow textures go into a SceneLight appended to
 * the scene's RenderLights, before the base class handles the object. The shadow members are
 * run-time state: cloning empties them and Serialize leaves them out, though equality still counts
 * them.
 */
#include "API/Game/objects/Light.h"

#include "API/Game/GameTypes.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/Surface.h"
#include "Base/Serial.h"

#include <climits>

namespace Game {

QEN::StrongPtr<Light> Light::Func__New()
{
    return NewObject<Light>();
}

// Shadow data belongs to the light it was rendered for. Unlike other objects the copy keeps the source's children
// as they are: only the instance step runs on it. A physics body handle stays with the object it was made for.
QEN::StrongPtr<QEN::Abstract> Light::AbstractClone() const
{
    QEN::StrongPtr<Light> copy = QEN::NewPtr<Light>(*this);
    // The copy constructor has just taken over the source's members, so these are emptied before
    // the instance step and PostInit run on the copy.
    copy->ShadowSurface = nullptr;
    copy->ShadowTextures.clear();
    copy->ShadowRenderList.clear();
    copy->MatrixShadows.clear();
    copy->PhysicsBody = 0;
    copy->ClearEffectInstances();
    Root::Instance::CloneFrom(copy.Ptr(), *this);
    copy->PostInit();
    return copy;
}

void Light::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

void Light::ReleaseShadows()
{
    ShadowTextures.clear();
    Set_ShadowSurface(nullptr);
}

void Light::Func_DrawProcess(const QEN::StrongPtr<Scene>& scene)
{
    // Without a scene nothing is registered, yet the base class call at the end still runs.
    if (scene) {
        SceneLight entry;
        entry.light = GetThis();
        entry.style = int32_t(Style);
        entry.shadowing = int32_t(Shadowing);
        entry.color = Color;
        entry.attenuation = Attenuation;
        entry.spotOuter = SpotOuterAngle;
        entry.spotInner = SpotInnerAngle;
        entry.shadowMatrices = MatrixShadows;
        entry.shadowTextures = ShadowTextures;
        scene->RenderLights.push_back(entry);
        if (scene->Frozen) {
            // Lights sort after every render group.
            RenderEntry drawn = MakeRenderEntry(*scene, *this);
            drawn.OrderIndex = INT_MAX;
            scene->RenderList.push_back(drawn);
        }
    }
    Object::Func_DrawProcess(scene);
}

bool Light::operator==(const Light& other) const
{
    // Two null surfaces match by pointer, and a null one never equals a set one. Distinct surfaces
    // are compared by value only when both are set and share a type node.
    bool surfaces = ShadowSurface.Ptr() == other.ShadowSurface.Ptr();
    if (!surfaces && ShadowSurface && other.ShadowSurface
        && Root::NodeOf(ShadowSurface->GetType()) == Root::NodeOf(other.ShadowSurface->GetType()))
        surfaces = *ShadowSurface == *other.ShadowSurface;
    return Object::operator==(other) && Style == other.Style && Shadowing == other.Shadowing
        && ShadowResolution == other.ShadowResolution && Color == other.Color && Attenuation == other.Attenuation
        && SpotOuterAngle == other.SpotOuterAngle && SpotInnerAngle == other.SpotInnerAngle && surfaces
        && ShadowTextures == other.ShadowTextures && ShadowRenderList == other.ShadowRenderList
        && MatrixShadows == other.MatrixShadows && BoundingBox == other.BoundingBox;
}

void Light::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // Each enum goes through an int32_t local and is stored back, so a number the serializer
    // changes reaches the member.
    int32_t style = int32_t(Style);
    serial->Serialize("Style", EnumNames_LightStyle, &style, int32_t(Enum_LightStyle::E_Point));
    Style = Enum_LightStyle(style);
    int32_t shadowing = int32_t(Shadowing);
    serial->Serialize("Shadowing", EnumNames_ShadowingMode, &shadowing, int32_t(Enum_ShadowingMode::E_Disabled));
    Shadowing = Enum_ShadowingMode(shadowing);
    // The defaults passed from here on equal the member initializers of the class, such as 4096
    // and 1.178097, so change both together.
    serial->Serialize("ShadowResolution", &ShadowResolution, 4096);
    const Root::ColorHDR white { 1, 1, 1, 1 };
    serial->SerializeMember("Color", &Color, &white);
    serial->Serialize("Attenuation", &Attenuation, 1.0f);
    serial->Serialize("SpotOuterAngle", &SpotOuterAngle, 1.178097f);
    serial->Serialize("SpotInnerAngle", &SpotInnerAngle, 0.589049f);
    Object::Serialize(serial);
}

} // namespace Game
