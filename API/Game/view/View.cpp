// Game::View: construction, the focus setters, copies, equality, the stored form and the view's draw-list entry.
#include "API/Game/view/View.h"

#include "API/GUI/Renderer.h"
#include "API/Game/GameTypes.h"
#include "API/Game/objects/Actor.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/GameCanvas.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/Serial.h"

#include <utility>

namespace Game {

const char* const View::kDrawEventNames[kDrawEventCount] = { "DrawBefore", "DrawBelow", "DrawAbove", "DrawAfter" };

namespace {

QEN::StrongPtr<QEN::Abstract> NewViewEventScript()
{
    return Root::Script::Func__New();
}

template <class T> bool SameObject(const QEN::StrongPtr<T>& a, const QEN::StrongPtr<T>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b || Root::NodeOf(a->GetType()) != Root::NodeOf(b->GetType()))
        return false;
    return *a == *b;
}

template <class A, class B> bool SameTarget(const QEN::WeakPtr<A>& a, const QEN::WeakPtr<B>& b)
{
    return static_cast<const void*>(a.lock().Ptr()) == static_cast<const void*>(b.lock().Ptr());
}

} // namespace

View::View()
    : ManagedCamera(Camera::Func__New())
{
    // A view is not a physics body.
    ClearPhysicsProperties();
}

QEN::StrongPtr<View> View::Func__New()
{
    return NewObject<View>();
}

QEN::StrongPtr<QEN::Abstract> View::AbstractClone() const
{
    QEN::StrongPtr<View> copy = QEN::NewPtr<View>(*this);
    Root::Instance::CloneFrom(copy.Ptr(), *this);
    copy->PostInit();
    return copy;
}

void View::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

QEN::StrongPtr<Root::Script>& View::DrawEventHolder(int index)
{
    QEN::StrongPtr<Root::Script>* holders[kDrawEventCount]
        = { &Event_DrawBefore, &Event_DrawBelow, &Event_DrawAbove, &Event_DrawAfter };
    return *holders[index];
}

void View::CopyEvents()
{
    Object::CopyEvents();
    for (int i = 0; i < kDrawEventCount; ++i) {
        QEN::StrongPtr<Root::Script>& holder = DrawEventHolder(i);
        if (holder)
            holder = CastTo<Root::Script>(holder->AbstractClone());
    }
}

void View::DropForeignFocus()
{
    QEN::StrongPtr<Scene> scene = FocusedScene.lock();
    if (QEN::StrongPtr<Actor> actor = FocusedActor.lock(); actor && actor->Get_Scene().lock() != scene)
        FocusedActor.reset();
    if (QEN::StrongPtr<Camera> camera = FocusedCamera.lock(); camera && camera->Get_Scene().lock() != scene)
        FocusedCamera.reset();
}

void View::Set_FocusedScene(const QEN::WeakPtr<Scene>& scene)
{
    QEN::StrongPtr<Scene> wanted = scene.lock();
    if (wanted == FocusedScene.lock())
        return;
    // A view on a game canvas moves through the canvas, which keeps both scenes' lists of views; a view without one
    // only stores its scene.
    QEN::StrongPtr<GameCanvas> canvas = CastTo<GameCanvas>(FocusedCanvas.lock());
    QEN::StrongPtr<View> self = QEN::StaticCast<View>(GetThis().lock());
    if (canvas && self)
        canvas->EnsureView(wanted, true, self);
    else
        FocusedScene = wanted;
    DropForeignFocus();
}

void View::Set_FocusedCamera(const QEN::WeakPtr<Camera>& camera)
{
    FocusedCamera = camera;
    if (QEN::StrongPtr<Camera> alive = camera.lock())
        Set_FocusedScene(alive->Get_Scene());
}

void View::Set_FocusedActor(const QEN::WeakPtr<Actor>& actor)
{
    FocusedActor = actor;
    if (QEN::StrongPtr<Actor> alive = actor.lock())
        Set_FocusedScene(alive->Get_Scene());
}

void View::Set_LayeredScenesBelow(const QEN::Array<QEN::WeakPtr<Scene>>& scenes)
{
    QEN::Array<QEN::WeakPtr<Scene>> previous = LayeredScenesBelow;
    LayeredScenesBelow = scenes;
    RebuildLayering(GetThis().lock(), std::move(previous));
}

void View::Set_LayeredScenesAbove(const QEN::Array<QEN::WeakPtr<Scene>>& scenes)
{
    QEN::Array<QEN::WeakPtr<Scene>> previous = LayeredScenesAbove;
    LayeredScenesAbove = scenes;
    RebuildLayering(GetThis().lock(), std::move(previous));
}

bool View::operator==(const View& other) const
{
    return Object::operator==(other) && SameTarget(FocusedScene, other.FocusedScene)
        && SameTarget(FocusedCamera, other.FocusedCamera) && SameTarget(FocusedActor, other.FocusedActor)
        && FocusedFree == other.FocusedFree && FocusedPosition == other.FocusedPosition
        && ArrayEquals(LayeredScenesBelow, other.LayeredScenesBelow, -1)
        && ArrayEquals(LayeredScenesAbove, other.LayeredScenesAbove, -1) && EffekseerTime == other.EffekseerTime
        && SameObject(ManagedCamera, other.ManagedCamera) && SameObject(ManagedSurface, other.ManagedSurface)
        && SameTarget(FocusedCanvas, other.FocusedCanvas) && SameTarget(RenderImage, other.RenderImage)
        && ProjectionInfo == other.ProjectionInfo && CameraSourceOffset == other.CameraSourceOffset
        && BoundingBox == other.BoundingBox;
}

void View::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // Focus values read back equal to the current ones call no setter, so nothing moves between scenes.
    QEN::WeakPtr<Scene> scene = FocusedScene;
    SerializeWeakMember(*serial, "FocusedScene", scene, false);
    if (!serial->IsWriting() && !SameTarget(scene, FocusedScene))
        Set_FocusedScene(scene);
    QEN::WeakPtr<Camera> camera = FocusedCamera;
    SerializeWeakMember(*serial, "FocusedCamera", camera, false);
    if (!serial->IsWriting() && !SameTarget(camera, FocusedCamera))
        Set_FocusedCamera(camera);
    // Walked as an object, so that a stored reference to something else reads as no actor.
    QEN::WeakPtr<Object> actor = FocusedActor;
    SerializeWeakMember(*serial, "FocusedActor", actor, false);
    if (!serial->IsWriting() && !SameTarget(actor, FocusedActor))
        Set_FocusedActor(CastTo<Actor>(actor.lock()));
    serial->Serialize("FocusedFree", &FocusedFree, false);
    const Root::Vector3 zero;
    serial->SerializeMember("FocusedPosition", &FocusedPosition, &zero);
    QEN::WeakPtr<QEN::Abstract> image = RenderImage.lock();
    serial->SerializeResource("RenderImage", &image, Root::NodeOf(Root::Image::sType), String(), nullptr, false);
    if (!serial->IsWriting())
        RenderImage = CastTo<Root::Image>(image.lock());
    serial->SerializeMember("CameraSourceOffset", &CameraSourceOffset, &zero);
    const QEN::StrongPtr<Root::APINode> scriptType = Root::NodeOf(Root::Script::sType);
    for (int i = 0; i < kDrawEventCount; ++i) {
        const String name = String("Event_") + kDrawEventNames[i];
        serial->SerializePointer(name.c_str(), &DrawEventHolder(i), scriptType, &NewViewEventScript, false);
    }
    Object::Serialize(serial);
}

namespace {

// The object, its handle, its place in the list and its render group's order.
void FillRenderEntry(RenderEntry& entry, int32_t index, Object& object)
{
    entry.object = &object;
    entry.handle = object.QEN::Abstract::GetThis();
    entry.Index = index;
    // Inside the collection's scope its configuration is read without a handle copy per entry.
    QEN::StrongPtr<Config> unscoped;
    const QEN::StrongPtr<Config>* scoped = ScopedConfigForEntries();
    if (!scoped) {
        unscoped = ProjectConfig();
        scoped = &unscoped;
    }
    if (const Config* config = scoped->Ptr()) {
        if (const RenderGroup* group = config->FindRenderGroup(object.Get_RenderGroup())) {
            entry.OrderIndex = group->OrderIndex;
            entry.Sorting = int32_t(group->Sorting);
        }
    }
}

} // namespace

RenderEntry MakeRenderEntry(const Scene& scene, Object& object)
{
    RenderEntry entry;
    FillRenderEntry(entry, int32_t(scene.RenderList.size()), object);
    return entry;
}

namespace {

// The depth coordinate of the renderer's projection of a point, with the same arithmetic as the projection's, without
// the other two coordinates and the copy of the projection: asked once per entry of every frame.
float ProjectedDepth(OpenGL::Renderer& renderer, const Root::Vector3& v)
{
    const Root::Matrix4x4& m = renderer.Get_MatrixMVP();
    const float w = v.X * m.M14 + v.Y * m.M24 + v.Z * m.M34 + m.M44;
    const float z = w == 0.0f ? 0.0f : (v.X * m.M13 + v.Y * m.M23 + v.Z * m.M33 + m.M43) / w;
    return z * (renderer.ViewportMaxZ - renderer.ViewportMinZ) + renderer.ViewportMinZ;
}

} // namespace

void AddPointRenderEntry(Scene& scene, Object& object)
{
    // Made in its place: a copy would count the object's handle up and down once more for every entry of every frame,
    // and a move still copies the entry and clears the one it leaves.
    const int32_t index = int32_t(scene.RenderList.size());
    RenderEntry& entry = scene.RenderList.emplace_back();
    FillRenderEntry(entry, index, object);
    if (OpenGL::Renderer* renderer = OpenGL::ActiveGLRenderer()) {
        const float depth = ProjectedDepth(*renderer, object.Get_RawPositionWorld());
        entry.DepthNear = depth;
        entry.DepthFar = depth;
    }
}

void View::Func_DrawProcess(const QEN::StrongPtr<Scene>& scene)
{
    if (scene)
        AddPointRenderEntry(*scene, *this);
    Object::Func_DrawProcess(scene);
}

} // namespace Game
