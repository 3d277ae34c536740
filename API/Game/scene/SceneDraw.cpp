// A scene's draw pass: collect the draw list (again while an ordering asks for split drawing), cull it against the
// frustum of the camera in use and draw it; and the depth maps of its shadow-mapped lights.
#include "API/GUI/Renderer.h"
#include "API/Game/objects/Actor.h"
#include "API/Game/objects/ActorInternal.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/objects/Light.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/ViewDraw.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/log/SystemLogOptions.h"
#include "Base/CheckPointer.h"
#include "Base/FailCheck.h"
#include "Base/Log.h"
#include "OpenGL/OpenGLEnums.gen.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <utility>

namespace Game {

namespace {

using Phase = OpenGL::Renderer::Enum_RenderPhase;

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

// The memory of the object an entry a few places ahead draws, asked for before it is needed: the objects of a long
// list lie scattered on the heap, and each draw would otherwise wait for its own in turn. The span is a plain
// hologram's, the common entry; for a smaller object the rest is memory that is not read, which a fetch hint does
// not mind.
constexpr size_t kFetchAhead = 6;
constexpr size_t kCacheLine = 64;

// One fetch per line, written out: a loop would spend more on its counting than on the fetches.
template <size_t... Lines> void FetchLines(uintptr_t first, std::index_sequence<Lines...>)
{
    (__builtin_prefetch(reinterpret_cast<const void*>(first + Lines * kCacheLine)), ...);
}

void FetchAhead(const QEN::Array<RenderEntry>& list, size_t index)
{
    if (index >= list.size())
        return;
    const auto address = reinterpret_cast<uintptr_t>(list[index].object);
    if (address < kCacheLine)
        return;
    // From the line before: the handle's counts sit in front of an object made in place with them.
    FetchLines(address - kCacheLine, std::make_index_sequence<(sizeof(Hologram) + kCacheLine - 1) / kCacheLine + 1>());
}

// Nearer, the memory the draw of a plain hologram reaches through its parameters (read out of the object fetched
// above by now).
constexpr size_t kFetchMemoAhead = 2;

// Whether the object is of exactly that class, by the address of its type's record (a class has one, made beside its
// virtual table): typeid's comparison compares the names when the records differ, which costs a call for each miss.
template <class T> bool IsExactly(const Object& object)
{
    return &typeid(object) == &typeid(T);
}

void FetchMemoAhead(const QEN::Array<RenderEntry>& list, size_t index)
{
    if (index >= list.size())
        return;
    const RenderEntry& entry = list[index];
    Object* object = entry.handle.PtrIfAlive() ? entry.object : nullptr;
    if (!object)
        return;
    if (IsExactly<Hologram>(*object))
        static_cast<const Hologram*>(object)->Parameters.FetchDrawMemory();
    else if (IsExactly<Actor>(*object))
        static_cast<const Actor*>(object)->FetchDrawMemory();
}

// Nearer still, what an actor's memos fetched above say where to find: a read of a memo that has not come yet would
// hold the draw up until it comes.
constexpr size_t kFetchPackedAhead = 1;

void FetchPackedAhead(const QEN::Array<RenderEntry>& list, size_t index)
{
    if (index >= list.size())
        return;
    const RenderEntry& entry = list[index];
    Object* object = entry.handle.PtrIfAlive() ? entry.object : nullptr;
    if (object && IsExactly<Actor>(*object))
        static_cast<const Actor*>(object)->FetchPackedMemory();
}

// About pi - 0.1: a perspective of pi or more has no projection.
constexpr float kMaxShadowFieldOfView = 3.0415928f;

// Carries each light's point of view into the scene's draw; one for the whole process.
Camera& ShadowCamera()
{
    static auto* camera = new QEN::StrongPtr<Camera>(Camera::Func__New());
    return *QEN::CheckPointer(*camera);
}

// Asked of GL once, on the first pass that has a context.
int32_t LargestTextureSize()
{
    static int32_t largest = 0;
    if (largest == 0 && Platform::GLIsCurrent()) {
        GLint value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        largest = std::max<int32_t>(32, value);
    }
    return largest == 0 ? 32 : largest;
}

// Brings the light's depth texture and surface to the size, halving on failure; answers whether it has a surface to
// render into.
bool PrepareShadowTarget(Light& light, int32_t size)
{
    const QEN::StrongPtr<Root::Image> current = light.ShadowTextures.empty() ? nullptr : light.ShadowTextures[0];
    if (current && current->Width == size && current->Height == size)
        return bool(light.ShadowSurface);
    QEN::StrongPtr<Root::Image> image;
    bool made = false;
    // A depth texture cannot be cleared at creation; the pass clears its depth before drawing.
    const int32_t tried = CreateShadowTexture(
        size,
        [&](int32_t attempt) {
            image = OpenGL::Func_CreateTexture(attempt, attempt, int32_t(OpenGL::Enum_Format::E_DEPTH_COMPONENT));
            return bool(image);
        },
        made);
    light.ShadowResolution = tried;
    if (made) {
        image->ParentInstance = QEN::StrongPtr<Root::Instance>(light.GetThis().lock());
        light.ShadowTextures.clear();
        light.ShadowTextures.push_back(image);
        light.Set_ShadowSurface(OpenGL::Surface::Func__New2(tried, tried, image));
    }
    return bool(light.ShadowSurface);
}

// The light's view and projection on the renderer, and their product as the light's shadow matrix.
void SetShadowMatrices(OpenGL::Renderer& renderer, Light& light, const Camera& range)
{
    const Root::Vector3 position = light.Get_PositionWorld();
    const Root::Matrix4x4 rotation = Root::Matrix4x4::CreateRotationQuaternion(light.Get_OrientationWorld());
    renderer.Set_MatrixView(Root::Matrix4x4::CreateLookAt(position,
        Root::Vector3::Add(position, rotation.TransformPosition(Root::Vector3(1, 0, 0))), Root::Vector3(0, 0, 1)));
    const float reach = light.Get_ScaleWorld().Get_Length();
    if (light.Style == Light::Enum_LightStyle::E_Directional)
        renderer.Set_MatrixProjection(
            Root::Matrix4x4::CreateOrtho(2 * reach, 2 * reach, range.RangeNear, range.RangeFar));
    else
        renderer.Set_MatrixProjection(Root::Matrix4x4::CreatePerspectiveFov(
            std::min(kMaxShadowFieldOfView, 2 * light.SpotOuterAngle), 1.0f, range.RangeNear, range.RangeFar));
    light.MatrixShadows.resize(1, Root::Matrix4x4::CreateIdentity());
    light.MatrixShadows[0] = Root::Matrix4x4::Multiply(renderer.MatrixView, renderer.MatrixProjection);
}

} // namespace

FrustumPlanes CameraFrustum(const Camera& camera, const Root::Rect& viewport, float farZ)
{
    const Root::Vector3 front = camera.VectorForward.Normalized();
    Root::Vector3 up = camera.VectorUp.Normalized();
    const float along = up.X * front.X + up.Y * front.Y + up.Z * front.Z;
    up = Root::Vector3::Subtract(up, Scaled(front, along)).Normalized();
    const Root::Vector3 right = Cross(front, up);
    Root::Vector3 position = camera.VectorSource;
    float nearPlane = 1.0f, farPlane = farZ;
    FrustumPlanes planes;
    if (camera.Projection == Enum_CameraProjection::E_Perspective) {
        const float tanV = std::tan(camera.FieldOfView / 2);
        const float tanH = viewport.Height != 0 ? tanV * viewport.Width / viewport.Height : tanV;
        planes[2] = PlaneThrough(Root::Vector3::Subtract(right, Scaled(front, tanH)), position);
        planes[3] = PlaneThrough(Root::Vector3::Subtract(Scaled(right, -1), Scaled(front, tanH)), position);
        planes[4] = PlaneThrough(Root::Vector3::Subtract(up, Scaled(front, tanV)), position);
        planes[5] = PlaneThrough(Root::Vector3::Subtract(Scaled(up, -1), Scaled(front, tanV)), position);
    } else {
        position = Root::Vector3::Subtract(position, Scaled(front, 10000));
        farPlane = farZ + 10000;
        const float halfWidth = viewport.Width / camera.Scale.X / 2;
        const float halfHeight = viewport.Height / camera.Scale.Y / 2;
        planes[2] = PlaneThrough(right, Root::Vector3::Add(position, Scaled(right, halfWidth)));
        planes[3] = PlaneThrough(Scaled(right, -1), Root::Vector3::Subtract(position, Scaled(right, halfWidth)));
        planes[4] = PlaneThrough(up, Root::Vector3::Add(position, Scaled(up, halfHeight)));
        planes[5] = PlaneThrough(Scaled(up, -1), Root::Vector3::Subtract(position, Scaled(up, halfHeight)));
    }
    planes[0] = PlaneThrough(Scaled(front, -1), Root::Vector3::Add(position, Scaled(front, nearPlane)));
    planes[1] = PlaneThrough(front, Root::Vector3::Add(position, Scaled(front, farPlane)));
    return planes;
}

void Scene::CollectRenderList(OpenGL::Renderer& renderer)
{
    // Each object asks for split drawing at most once, so this ends.
    while (true) {
        renderer.CurrentProcessRenderObjects = true;
        if (ListWalk* walk = m_listWalk.walk; walk && !walk->moved) {
            walk->handed = std::move(RenderList);
            walk->moved = true;
        }
        RenderList.clear();
        RenderLights.clear();
        {
            const RenderListConfigScope entries;
            Func_DrawProcess(QEN::StaticCast<Scene>(GetThis().lock()));
        }
        // The flag is a renderer property a draw-process handler can clear: reported, and the list drawn as it is.
        if (!renderer.CurrentProcessRenderObjects)
            QEN::FailCheck("renderer->Get_CurrentProcessRenderObjects()");
        renderer.CurrentProcessRenderObjects = false;
        if (RenderList.size() < 2)
            return;
        bool split = false;
        SortRenderEntries(RenderList, split);
        if (!split)
            return;
    }
}

void Scene::Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& given)
{
    // Held for the whole pass: the caller's handle may be a member that a handler resets, and the objects drawn
    // take this one by reference.
    const QEN::StrongPtr<GUI::RenderContext> context = given;
    if (!Visible)
        return;
    QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
    if (!renderer) {
        QEN::LogError("No active renderer to draw a scene.");
        return;
    }
    renderer->GlobalShaderUniforms.Set(OpenGL::ShaderSymbol("inAmbient"),
        Root::Variant(QEN::Array<float> {
            AmbientLightColor.Red, AmbientLightColor.Green, AmbientLightColor.Blue, AmbientLightColor.Alpha }));
    renderer->GlobalShaderUniformsChanged = true;
    renderer->CurrentLightList.clear();
    const Phase phase = renderer->CurrentPhase;
    if (phase == Phase::E_Draw || (phase == Phase::E_HitTest && Root::gSystemLogOptions.DebugPixelClicks))
        CollectRenderList(*renderer);
    const QEN::StrongPtr<Camera> camera = CastTo<Camera>(renderer->CurrentViewObject.lock());
    const bool cull = camera != nullptr;
    FrustumPlanes planes;
    uint32_t frustum = 0;
    if (cull) {
        planes = CameraFrustum(*camera, renderer->Viewport, renderer->ViewportMaxZ);
        frustum = Object::FrustumNumber(planes);
    }
    // A draw may drop the last other handle to the scene; the walk below ends on its members.
    const QEN::StrongPtr<Scene> keep = QEN::StaticCast<Scene>(GetThis().lock());
    ListWalk walk;
    walk.outer = m_listWalk.walk;
    m_listWalk.walk = &walk;
    struct Unwalk {
        WalkSlot& slot;
        ListWalk& walk;
        ~Unwalk() { slot.walk = walk.outer; }
    } unwalk { m_listWalk, walk };
    // The entries there were when the walk began; a draw may change the list (a nested view collecting it again),
    // which then hands this walk the list first.
    const size_t count = RenderList.size();
    {
        // Whatever an earlier draw left is given back before this list draws, and before anything but a plain
        // hologram (whose draw runs nothing between its own switches) draws.
        HologramParameters::SettleSwitches();
        // Given back when the list is done, also when a draw raised an error.
        struct Leaving {
            ~Leaving()
            {
                HologramParameters::LeaveSwitches(false);
                HologramParameters::SettleSwitches();
            }
        } leaving;
        // The project's configuration is found once for the list's draws (the actors' primary poses ask it).
        const RenderListConfigScope configuration;
        // The actors' order list keeps its handles from one actor's draw to the next until the list is done.
        const SpriteOrdersKeptScope keptOrders;
        // The scene and its renderer are held for the walk: its actors' draws take no handles to them.
        const DrawListHoldScope holds(keep.Ptr(), renderer.Ptr());
        const DrawPassFrustumScope frustumScope(cull ? &planes : nullptr);
        for (size_t i = 0; i < count; ++i) {
            const QEN::Array<RenderEntry>& list = walk.moved ? walk.handed : RenderList;
            if (i >= list.size())
                break;
            FetchAhead(list, i + kFetchAhead);
            FetchMemoAhead(list, i + kFetchMemoAhead);
            FetchPackedAhead(list, i + kFetchPackedAhead);
            const RenderEntry& entry = list[i];
            // Held while it draws: its own draw may drop the last other handle to it.
            const QEN::StrongPtr<QEN::Abstract> held = entry.handle.lock();
            Object* object = held ? entry.object : nullptr;
            if (!object || (phase == Phase::E_HitTest && !object->CursorHitTest))
                continue;
            if (cull && object->CullAgainst(planes, frustum) == CullResult::Outside)
                continue;
            const bool plain = IsExactly<Hologram>(*object);
            if (!plain)
                HologramParameters::SettleSwitches();
            renderer->CurrentSubObjectIndex = entry.SubObjectIndex;
            HologramParameters::LeaveSwitches(plain);
            const WalkDrawScope drawn(*object, plain);
            object->Func_Draw(context);
            HologramParameters::LeaveSwitches(false);
        }
    }
    renderer->GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::NoLight), Root::Variant(true));
    renderer->GlobalShaderDefines.Set(OpenGL::ShaderSymbol("GFX_SHADOWMAP"), Root::Variant(false));
    renderer->GlobalShaderDefinesChanged = true;
}

} // namespace Game

namespace Game {

void Scene::Func_SceneDrawPrepare(QEN::StrongPtr<GUI::RenderContext> context)
{
    QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
    if (!renderer) {
        QEN::LogError("No active renderer to draw a scene's shadows.");
        return;
    }
    if (!DefaultCamera) {
        if (!std::exchange(m_noCameraReported, true))
            QEN::LogError("A scene without a default camera has no shadow range.");
        return;
    }
    m_noCameraReported = false;
    // The draws may drop the last reference to the scene or change its light list.
    QEN::StrongPtr<Scene> keep = QEN::StaticCast<Scene>(GetThis().lock());
    const QEN::StrongPtr<Camera> range = DefaultCamera;
    const QEN::Array<SceneLight> lights = RenderLights;
    for (const SceneLight& entry : lights) {
        QEN::StrongPtr<Light> light = CastTo<Light>(entry.light.lock());
        if (!light || light->Shadowing != Light::Enum_ShadowingMode::E_ShadowMap)
            continue;
        const int32_t size = ShadowMapSize(light->ShadowResolution, LargestTextureSize());
        // Without a surface of its own the depth would land in the window.
        if (!PrepareShadowTarget(*light, size))
            continue;

        const Root::Vector3 position = light->Get_PositionWorld();
        const Root::Vector4 orientation = light->Get_OrientationWorld();
        const Root::Vector3 scale = light->Get_ScaleWorld();
        const Root::Matrix4x4 rotation = Root::Matrix4x4::CreateRotationQuaternion(orientation);
        Camera& camera = ShadowCamera();
        camera.Set_Position(position);
        camera.Set_Orientation(orientation);
        camera.FieldOfView = light->SpotOuterAngle;
        camera.Set_Scale(Root::Vector3(float(size) / scale.X / 2, float(size) / scale.Y / 2, 1));
        camera.Projection = light->Style == Light::Enum_LightStyle::E_Directional
            ? Enum_CameraProjection::E_Orthogonal
            : Enum_CameraProjection::E_Perspective;
        camera.VectorSource = position;
        camera.VectorForward = rotation.TransformPosition(Root::Vector3(scale.Get_Length(), 0, 0));
        camera.VectorDestination = Root::Vector3::Add(position, camera.VectorForward);
        camera.VectorUp = rotation.TransformPosition(Root::Vector3(0, 0, 1));

        renderer->Set_CurrentSurface(light->ShadowSurface);
        renderer->CurrentCanvasSize = Root::Vector2(float(size), float(size));
        renderer->CurrentRenderViewport = Root::Rect(0, 0, float(size), float(size));
        renderer->CurrentViewObject = camera.GetThis();
        renderer->Func_Prepare();
        OpenGL::Func_Enable(int32_t(OpenGL::Enum_Cap::E_DEPTH_TEST));
        OpenGL::Func_ClearDepth(1.0f);
        OpenGL::Func_Clear(int32_t(OpenGL::Enum_ClearFlags::E_DEPTH_BUFFER_BIT));
        SetShadowMatrices(*renderer, *light, *range);
        Func_Draw(context);
    }
}

} // namespace Game
