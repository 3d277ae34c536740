// A scene's draw pass: collect the draw list (again while an ordering asks for split drawing), cull it against the
// frustum of the camera in use and draw it; and the depth maps of its shadow-mapped lights.
#include "API/Game/Light.h"
#include "API/Game/Scene.h"
#include "API/Game/ViewDraw.h"
#include "API/GUI/Renderer.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/SystemLogOptions.h"
#include "Base/Log.h"

#include <cmath>

namespace Game {

namespace {

using Phase = OpenGL::Renderer::Enum_RenderPhase;

// The plane is stored as a unit normal and an offset, so normal · p + offset is the signed
// distance of p, positive on the side the normal points to. Normal (0, 0, 2) through (0, 0, 5)
// gives (0, 0, 1) and -5; a point at z = 7 is then at distance 2.
FrustumPlane PlaneThrough(const Root::Vector3& normal, const Root::Vector3& point)
{
    const Root::Vector3 n = normal.Normalized();
    return { n, -(n.X * point.X + n.Y * point.Y + n.Z * point.Z) };
}

Root::Vector3 Scaled(const Root::Vector3& v, float factor)
{
    return Root::Vector3(v.X * factor, v.Y * factor, v.Z * factor);
}

Root::Vector3 Cross(const Root::Vector3& a, const Root::Vector3& b)
{
    return Root::Vector3(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

} // namespace

// All six normals point out of the visible volume, so a positive distance means outside that
// plane. The slots are near, far, right, left, top and bottom.
FrustumPlanes CameraFrustum(const Camera& camera, const Root::Rect& viewport, float farZ)
{
    const Root::Vector3 front = camera.VectorForward.Normalized();
    Root::Vector3 up = camera.VectorUp.Normalized();
    const float along = up.X * front.X + up.Y * front.Y + up.Z * front.Z;
    // Takes out the part of up that lies along front, so that front, up and right are at right
    // angles. With front (0, 0, -1) and up (0, 0.8, -0.6), along is 0.6 and up becomes (0, 1, 0).
    // The order in Cross(front, up) matters: here it gives (1, 0, 0), and swapping the two would
    // exchange right and left.
    up = Root::Vector3::Subtract(up, Scaled(front, along)).Normalized();
    const Root::Vector3 right = Cross(front, up);
    Root::Vector3 position = camera.VectorSource;
    float nearPlane = 1.0f, farPlane = farZ;
    FrustumPlanes planes;
    if (camera.Projection == Enum_CameraProjection::E_Perspective) {
        const float tanV = std::tan(camera.FieldOfView / 2);
        // FieldOfView is the full vertical angle in radians. At a right angle tanV is 1, and a
        // 1600 x 900 viewport gives tanH of about 1.78. A viewport of no height uses the vertical
        // value for both.
        const float tanH = viewport.Height != 0 ? tanV * viewport.Width / viewport.Height : tanV;
        planes[2] = PlaneThrough(Root::Vector3::Subtract(right, Scaled(front, tanH)), position);
        planes[3] = PlaneThrough(Root::Vector3::Subtract(Scaled(right, -1), Scaled(front, tanH)), position);
        planes[4] = PlaneThrough(Root::Vector3::Subtract(up, Scaled(front, tanV)), position);
        planes[5] = PlaneThrough(Root::Vector3::Subtract(Scaled(up, -1), Scaled(front, tanV)), position);
    } else {
        // Without perspective, things behind the camera's source can still be in view, so the
        // volume starts 10000 further back. The far distance grows by the same amount and the far
        // plane stays farZ ahead of the source.
        position = Root::Vector3::Subtract(position, Scaled(front, 10000));
        farPlane = farZ + 10000;
        // Scale is pixels per world unit: 1920 pixels at scale 2 show 960 units, 480 to each side.
        // Neither scale may be zero.
        const float halfWidth = viewport.Width / camera.Scale.X / 2;
        const float halfHeight = viewport.Height / camera.Scale.Y / 2;
        planes[2] = PlaneThrough(right, Root::Vector3::Add(position, Scaled(right, halfWidth)));
        planes[3] = PlaneThrough(Scaled(right, -1), Root::Vector3::Subtract(position, Scaled(right, halfWidth)));
        planes[4] = PlaneThrough(up, Root::Vector3::Add(position, Scaled(up, halfHeight)));
        planes[5] = PlaneThrough(Scaled(up, -1), Root::Vector3::Subtract(position, Scaled(up, halfHeight)));
    }
    // Set after the branch because both planes depend on the position and far distance it may have
    // moved.
    planes[0] = PlaneThrough(Scaled(front, -1), Root::Vector3::Add(position, Scaled(front, nearPlane)));
    planes[1] = PlaneThrough(front, Root::Vector3::Add(position, Scaled(front, farPlane)));
    return planes;
}

void Scene::CollectRenderList(OpenGL::Renderer& renderer)
{
    // Each object asks for split drawing at most once, so this ends.
    while (true) {
        renderer.CurrentProcessRenderObjects = true;
        // Both lists start empty on each pass; otherwise a repeated pass would add every entry and
        // light a second time.
        RenderList.clear();
        RenderLights.clear();
        Func_DrawProcess(QEN::StaticCast<Scene>(GetThis().lock()));
        if (!renderer.CurrentProcessRenderObjects)
            QEN::FailAssertion("renderer->Get_CurrentProcessRenderObjects()");
        renderer.CurrentProcessRenderObjects = false;
        if (RenderList.size() < 2)
            return;
        bool split = false;
        SortRenderEntries(RenderList, split);
        if (!split)
            return;
    }
}

void Scene::Func_Draw(QEN::StrongPtr<GUI::RenderContext> context)
{
    if (!Visible)
        return;
    QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
    if (!renderer) {
        QEN::Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Error, "No active renderer to draw a scene.");
        return;
    }
    renderer->GlobalShaderUniforms.Set(OpenGL::ShaderSymbol("inAmbient"),
        Root::Variant(QEN::Array<float> { AmbientLightColor.Red, AmbientLightColor.Green, AmbientLightColor.Blue,
            AmbientLightColor.Alpha }));
    renderer->GlobalShaderUniformsChanged = true;
    renderer->CurrentLightList.clear();
    // Other phases do not collect: a normal hit test walks the list left by the last drawing pass.
    const Phase phase = renderer->CurrentPhase;
    if (phase == Phase::E_Draw || (phase == Phase::E_HitTest && Root::gSystemLogOptions.DebugPixelClicks))
        CollectRenderList(*renderer);
    // The cast is unchecked, so a view object set on the renderer must be a Camera. With none,
    // nothing is culled.
    auto* camera = static_cast<Camera*>(renderer->CurrentViewObject);
    const bool cull = camera != nullptr;
    FrustumPlanes planes;
    if (cull)
        planes = CameraFrustum(*camera, renderer->Viewport, renderer->ViewportMaxZ);
    // A draw may change the list (a nested view): walk a copy.
    const QEN::Array<RenderEntry> entries = RenderList;
    for (const RenderEntry& entry : entries) {
        Object* object = entry.object;
        if (!object || (phase == Phase::E_HitTest && !object->CursorHitTest))
            continue;
        // Only boxes wholly outside are skipped; one that crosses a plane is still drawn.
        if (cull && CullTest(planes, object->Get_BoundingBoxWorld()) == CullResult::Outside)
            continue;
        // Must be set before the draw, as Func_Draw receives only the context and not which part
        // of the object the entry stands for.
        renderer->CurrentSubObjectIndex = entry.SubObjectIndex;
        object->Func_Draw(context);
    }
    // Puts the light defines back to unlit and without shadow map, so the settings of the last
    // object do not reach whatever is drawn after the scene.
    renderer->GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::NoLight), Root::Variant(true));
    renderer->GlobalShaderDefines.Set(OpenGL::ShaderSymbol("GFX_SHADOWMAP"), Root::Variant(false));
    renderer->GlobalShaderDefinesChanged = true;
}

} // namespace Game
