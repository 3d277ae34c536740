// Game::View::Func_Draw: the view's rectangle becomes a viewport (or its render image), and the scenes layered below,
// the focused scene and the scenes layered above are drawn through the managed camera with the four draw events;
// the renderer is left as it was found.
#include "API/GUI/RenderContext.h"
#include "API/GUI/Renderer.h"
#include "API/Game/objects/Actor.h"
#include "API/Game/objects/GameEvents.h"
#include "API/Game/physics/Physics.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/View.h"
#include "API/Game/view/ViewDraw.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/values/Color.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Engine/ApiBuilder.h"
#include "OpenGL/OpenGLEnums.gen.h"

#include <algorithm>
#include <vector>

namespace Game {

namespace {

using Phase = OpenGL::Renderer::Enum_RenderPhase;
// Func_Draw refuses a view already being drawn, notes the renderer's state, and points the
// renderer at the render image or the canvas. One loop then runs the passes: each picks a source
// camera, copies it into the managed camera, clears, sets the matrices and draws scene, effects
// and overlays. The renderer is the state shared by all these steps, so a pass sets its depth
// range before SetUpCamera reads it. Handlers and nested views can run in the middle of a draw,
// which is why handles are held and values are read once up front.
constexpr int32_t kDepthTest = 2, kScissorTest = 7;
constexpr int32_t kColorBit = 1, kDepthBit = 2;

// The renderer state a view draw changes and gives back.
struct SavedState {
    // Func_Draw fills this struct by position, so a field that is added or moved must change in
    // that initialiser too.
    Root::Rect viewport;
    Root::Rect renderViewport;
    Root::Vector2 canvasSize;
    Root::Matrix4x4 world, view, projection;
    // A strong handle, since the renderer's own is weak and the surface must outlive the draw to
    // be given back.
    QEN::StrongPtr<OpenGL::Surface> surface;
    float minZ = 0, maxZ = 0;
    bool depth = false;
    // The view that was being drawn: a view drawn inside another gives it back.
    void* currentView = nullptr;
};

uint8_t Channel(float value)
{
    // Background colours may exceed 1: a value of 2.0 becomes 510 and is held at 255.
    return QEN::SaturatingCast<uint8_t>(value * 255.0f);
}

// Clears colour and leaves depth alone. OpenGL clears ignore the viewport but obey the scissor
// test, so both callers enable that test around this call.
void ClearColorBuffer(const Root::Color& color)
{
    OpenGL::Func_ClearColor(color.Red / 255.0f, color.Green / 255.0f, color.Blue / 255.0f, color.Alpha / 255.0f);
    OpenGL::Func_Clear(kColorBit);
}

void Raise(View& view, int index, const QEN::StrongPtr<GUI::RenderContext>& context)
{
    // Shared by all views and weak, so the lookup by name runs on first use and again whenever the
    // node has gone.
    static QEN::WeakPtr<Root::APINode> nodes[View::kDrawEventCount];
    QEN::StrongPtr<Root::APINode> node = nodes[index].lock();
    if (!node && QEN::gAPI) {
        node = QEN::gAPI->Find(String("Game.View.") + View::kDrawEventNames[index]);
        nodes[index] = node;
    }
    DispatchEvent(view, node, view.DrawEventHolder(index), "RenderContext", context, false, false);
}

// These values index the node cache, kDrawEventNames and DrawEventHolder alike, so their order
// must match those tables.
enum DrawEvent { kBefore = 0, kBelow = 1, kAbove = 2, kAfter = 3 };

// The views drawing on this thread, outermost first. A view can stand in a scene it shows (or in one that shows a
// scene holding it): its draw would draw itself again without end. It is not drawn again inside its own drawing,
// and views go at most a few inside each other.
constexpr size_t kNestedViews = 8;
// Kept per thread, so a view drawing on one thread does not count as nested on another.
thread_local std::vector<const View*> t_drawingViews;

// Scope guard for one entry in t_drawingViews. The constructor adds the view or refuses it, and
// the caller must ask Entered() before drawing. Guards are locals that end in reverse order, so
// the last entry is the guard's own when it is removed.
class ViewDrawing {
public:
    explicit ViewDrawing(const View& view)
    {
        const bool again = std::find(t_drawingViews.begin(), t_drawingViews.end(), &view) != t_drawingViews.end();
        // With eight views already open, a ninth is refused even if it is a different view.
        if (again || t_drawingViews.size() >= kNestedViews) {
            // One report serves the whole process and both reasons, since a refused view would
            // otherwise log on every frame.
            static bool s_reported = false;
            if (!s_reported) {
                s_reported = true;
                QEN::LogError((again ? "View not drawn inside its own drawing: " : "Views nested too deep to draw: ")
                    + view.Name);
            }
            return;
        }
        t_drawingViews.push_back(&view);
        m_entered = true;
    }
    ~ViewDrawing()
    {
        // A refused guard added nothing; removing an entry here would drop that of an outer view
        // still drawing.
        if (m_entered)
            t_drawingViews.pop_back();
    }
    // A copy would remove the same entry a second time.
    ViewDrawing(const ViewDrawing&) = delete;
    ViewDrawing& operator=(const ViewDrawing&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool m_entered = false;
};

} // namespace

// Brings the render image to the given size and makes it the renderer's target. The caller has
// checked that RenderImage is alive and that both sizes are positive. False means no texture could
// be made; the surface and viewport have not been switched by then.
bool View::BindRenderImage(
    OpenGL::Renderer& renderer, const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector2& size)
{
    QEN::StrongPtr<Root::Image> image = RenderImage.lock();
    QEN::StrongPtr<Root::APINode> textureType = Root::NodeOf(OpenGL::RFTexture::sType);
    QEN::StrongPtr<OpenGL::RFTexture> texture = image->FindFormatAs<OpenGL::RFTexture>();
    const int32_t width = QEN::SaturatingCast<int32_t>(size.X), height = QEN::SaturatingCast<int32_t>(size.Y);
    RenderImageState state;
    state.imageWidth = image->Width;
    state.imageHeight = image->Height;
    state.hasTexture = bool(texture);
    state.textureWidth = texture ? texture->Width : 0;
    state.textureHeight = texture ? texture->Height : 0;
    // The image may have been given another texture since the surface was made, so the two handles
    // are compared.
    state.surfaceOnTexture = ManagedSurface && texture && ManagedSurface->RFTexture.lock() == texture;
    const RenderImageAction action = PlanRenderImage(state, width, height);
    if (action != RenderImageAction::Keep) {
        // This is the size in use, which can be smaller than the texture: shrinking from 512 × 512
        // to 400 × 300 changes these numbers and keeps the texture.
        image->Width = width;
        image->Height = height;
    }
    if (action == RenderImageAction::NewTexture) {
        QEN::StrongPtr<Root::Image> made = OpenGL::Func_CreateTexture(
            width, height, int32_t(OpenGL::Enum_Format::E_RGBA), false, Root::Color(255, 255, 255, 255));
        QEN::StrongPtr<OpenGL::RFTexture> madeTexture = made ? made->FindFormatAs<OpenGL::RFTexture>() : nullptr;
        if (!madeTexture)
            return false;
        // The old format goes only once its replacement exists, so a failed creation leaves the
        // image with the texture it had.
        image->Func_RemoveFormat(textureType);
        image->AddFormat(madeTexture);
        texture = madeTexture;
    }
    // Comes after the image has received its texture, because the surface is made from the image.
    // ReuseLarger needs no new surface, as the present one already renders into that texture.
    if (action == RenderImageAction::NewTexture || action == RenderImageAction::NewSurface)
        ManagedSurface = OpenGL::Surface::Func__New2(width, height, image);
    if (action != RenderImageAction::Keep)
        texture->TextureArea = FlippedTextureArea(width, height, texture->Width, texture->Height);
    renderer.Set_CurrentSurface(ManagedSurface);
    // Viewports are placed inside the render viewport: here that is the image, not the canvas.
    renderer.CurrentRenderViewport = Root::Rect(0, 0, float(width), float(height));
    renderer.CurrentCanvasSize = Root::Vector2(float(width), float(height));
    renderer.Set_Viewport(Root::Rect(0, 0, size.X, size.Y));
    // Follows the switch of surface and viewport, so that the clear lands in the image and not on
    // the canvas.
    if (context)
        context->Func_Clear(Root::Color(0, 0, 0, 0));
    return true;
}

void View::Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& given)
{
    // Held for the whole pass: the caller's handle may be a member that a handler resets, and the objects drawn
    // take this one by reference.
    const QEN::StrongPtr<GUI::RenderContext> context = given;
    QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
    if (!renderer) {
        QEN::LogError("No active renderer to draw a view.");
        return;
    }
    // Entered before any renderer state changes, so a refused draw can simply return.
    const ViewDrawing drawing(*this);
    if (!drawing.Entered())
        return;
    // The handlers may drop the last reference to the view.
    QEN::StrongPtr<View> keep = GetThis().lock();
    // Depth testing is off between passes; a pass turns it on only for a scene with RenderDepth.
    const bool depthAtEntry = renderer->CurrentDepth;
    if (depthAtEntry)
        OpenGL::Func_Disable(kDepthTest);
    // Must precede Get_ProjectionInfo, because the view's corners are projected through this
    // matrix.
    renderer->Set_MatrixWorld(Get_MatrixNest());
    const Root::MatrixProjectionInfo info = renderer->Get_ProjectionInfo();
    const Root::Vector3 corner = Root::Matrix4x4::VectorProject(info, Position);
    const Root::Vector3 farCorner = Root::Matrix4x4::VectorProject(info, Root::Vector3::Add(Position, Scale));
    // Corners projected to (100, 50) and (500, 350) give a size of 400 × 300.
    const Root::Vector2 size(farCorner.X - corner.X, farCorner.Y - corner.Y);
    const bool vr = renderer->CurrentVREnabled;
    SavedState saved { renderer->Viewport, renderer->CurrentRenderViewport, renderer->CurrentCanvasSize,
        renderer->MatrixWorld, renderer->MatrixView, renderer->MatrixProjection, renderer->CurrentSurface.lock(),
        renderer->ViewportMinZ, renderer->ViewportMaxZ, depthAtEntry, renderer->CurrentView };
    // A projection that flips an axis gives a negative size: that draws to the canvas, like a zero one.
    if (RenderImage.lock() && size.X > 0 && size.Y > 0) {
        if (!BindRenderImage(*renderer, context, size)) {
            // This exit skips the restoring code at the end, so it turns the depth test back on
            // itself.
            if (depthAtEntry)
                OpenGL::Func_Enable(kDepthTest);
            return;
        }
    } else {
        renderer->Set_Viewport(Root::Rect::_New3(Root::Vector2(corner.X, corner.Y), size));
    }
    // A default range for the Before event; each pass that draws sets its own.
    renderer->ViewportMinZ = 1.0f;
    renderer->ViewportMaxZ = 1024.0f;
    renderer->Set_MatrixWorld(Root::Matrix4x4());
    renderer->CurrentDrawObject = nullptr;
    // Read once so that all passes agree even if a handler changes it. A frozen view skips the
    // Before and After events and the layered scenes, but its focused pass still raises Below and
    // Above when there is a managed camera.
    const bool frozen = IsFrozen();
    if (!frozen)
        Raise(*this, kBefore, context);

    // Strong handles taken up front, so handlers may change the layer lists during the loop. The
    // focused pass is known by its index, not by its null entry, because an expired scene is null
    // as well: two scenes below put the focus at index 2.
    QEN::Array<QEN::StrongPtr<Scene>> passes;
    for (const QEN::WeakPtr<Scene>& below : LayeredScenesBelow)
        passes.push_back(below.lock());
    const size_t focusedPass = passes.size();
    passes.push_back(nullptr);
    for (const QEN::WeakPtr<Scene>& above : LayeredScenesAbove)
        passes.push_back(above.lock());
    QEN::StrongPtr<Camera> source;
    for (size_t index = 0; index < passes.size(); ++index) {
        const bool focused = index == focusedPass;
        QEN::StrongPtr<Scene> scene;
        // Every pass reuses this one camera, overwritten from the pass's source, so the background
        // and position changes below are made on it and not on the scene's camera.
        QEN::StrongPtr<Camera> camera = ManagedCamera;
        if (!focused) {
            if (!passes[index] || frozen)
                continue;
            scene = passes[index];
            source = scene->DefaultCamera;
            if (camera && source)
                camera->Overwrite(source);
        } else if (QEN::StrongPtr<Camera> focusedCamera = FocusedCamera.lock()) {
            // A focused camera takes precedence over a focused actor, and an actor over a focused
            // scene.
            source = focusedCamera;
            if (camera)
                camera->Overwrite(source);
            scene = focusedCamera->Get_Scene().lock();
        } else if (QEN::StrongPtr<Object> actor = FocusedActor.lock(); actor || FocusedScene.lock()) {
            // An actor outside every scene draws the pass without one.
            scene = actor ? actor->Get_Scene().lock() : FocusedScene.lock();
            if (scene && frozen && scene->EditorCamera) {
                source = scene->EditorCamera;
                if (camera) {
                    camera->Overwrite(source);
                    camera->BackgroundColor = Root::ColorHDR(0, 0, 0, 0);
                }
            } else if (scene) {
                source = scene->DefaultCamera;
                if (camera && source)
                    camera->Overwrite(source);
                // Has to follow Overwrite, which would otherwise replace the actor's position with
                // that of the default camera.
                if (camera && actor)
                    camera->Set_Position(actor->Get_PositionWorld());
            }
        }
        // SetUpCamera and DrawEffects read these as the near and far distances, so they are set
        // before either runs.
        renderer->ViewportMinZ = camera ? camera->RangeNear : 1.0f;
        renderer->ViewportMaxZ = camera ? camera->RangeFar : 1024.0f;
        // Stored as an untyped pointer that ViewHost casts straight back to View, so it must be
        // set from a View pointer.
        renderer->CurrentView = this;
        // Without a managed camera only the focused pass does anything: a frozen view fills its
        // rectangle, and a live one raises Below and Above under a flat projection.
        if (!camera) {
            if (!focused)
                continue;
            if (frozen) {
                Root::Color fill(255, 255, 255, 255);
                if (renderer->CurrentPhase == Phase::E_HitTest) {
                    // The placeholder is itself what the cursor finds in its rectangle.
                    renderer->Func_CreateHitTestResult(GetThis(), 0);
                    fill = renderer->Get_CurrentHitTestColor();
                }
                OpenGL::Func_Enable(kScissorTest);
                ClearColorBuffer(fill);
                OpenGL::Func_Disable(kScissorTest);
                continue;
            }
            // Width and height come from the viewport, so one unit covers one pixel.
            renderer->Set_MatrixProjection(Root::Matrix4x4::CreateOrtho(
                renderer->Viewport.Width, renderer->Viewport.Height, renderer->ViewportMinZ, renderer->ViewportMaxZ));
            Raise(*this, kBelow, context);
            Raise(*this, kAbove, context);
            continue;
        }
        // Clearing during a hit test would wipe out the hit colours already drawn beneath this
        // view.
        if (renderer->CurrentPhase != Phase::E_HitTest)
            ClearPass(*camera, context);
        // Null when the pass's source is the managed camera itself, as there is then nothing to
        // copy back.
        SetUpCamera(*renderer, *camera, source.Ptr() == camera.Ptr() ? nullptr : source.Ptr(), vr);
        // Read once so that enabling and disabling stay paired even if a handler changes the
        // scene's setting.
        const bool sceneDepth = scene && scene->RenderDepth;
        if (sceneDepth)
            OpenGL::Func_Enable(kDepthTest);
        if (focused)
            Raise(*this, kBelow, context);
        if (scene)
            scene->Func_Draw(context);
        // The objects drawn are no longer current: what the events draw is drawn for the view.
        renderer->CurrentDrawObject = nullptr;
        // Hit tests must not come here, since DrawEffects also advances the effects' time.
        if (renderer->CurrentPhase == Phase::E_Draw) {
            // Held: the pass's callbacks may drop the slot's handle.
            const std::shared_ptr<OpenGL::ParticleEffects::Manager> manager
                = scene ? scene->EffectManager.manager : EffectManager.manager;
            if (manager)
                DrawEffects(*renderer, *camera, *manager);
        }
        if (focused) {
            // Drawing the scene can leave an object's world matrix behind; handlers of Above start
            // from the identity.
            if (DrawEventHolder(kAbove))
                renderer->Set_MatrixWorld(Root::Matrix4x4());
            Raise(*this, kAbove, context);
        }
        if (sceneDepth)
            OpenGL::Func_Disable(kDepthTest);
        // Runs with the depth test off again, so the scene's geometry cannot hide the overlays.
        if (renderer->CurrentPhase == Phase::E_Draw && scene)
            DrawOverlays(*renderer, *scene, context, saved.world);
    }
    // The matrices go back before the After event, but the surface and viewport only after it, so
    // its handlers still draw into the render image when there is one.
    renderer->Set_MatrixWorld(saved.world);
    renderer->Set_MatrixView(saved.view);
    renderer->Set_MatrixProjection(saved.projection);
    renderer->ViewportMinZ = saved.minZ;
    renderer->ViewportMaxZ = saved.maxZ;
    if (!frozen)
        Raise(*this, kAfter, context);
    // Set before the viewport, which is placed inside it.
    renderer->CurrentRenderViewport = saved.renderViewport;
    renderer->CurrentCanvasSize = saved.canvasSize;
    renderer->Set_Viewport(saved.viewport);
    renderer->Set_CurrentSurface(saved.surface);
    renderer->CurrentDrawObject = nullptr;
    renderer->CurrentView = saved.currentView;
    if (saved.depth)
        OpenGL::Func_Enable(kDepthTest);
}

void View::ClearPass(const Camera& camera, const QEN::StrongPtr<GUI::RenderContext>& context)
{
    const Root::ColorHDR& background = camera.BackgroundColor;
    const Root::Color color(
        Channel(background.Red), Channel(background.Green), Channel(background.Blue), Channel(background.Alpha));
    OpenGL::Func_Enable(kScissorTest);
    // Mode 0 clears through the context, and does nothing without one; mode 1 clears colour alone,
    // mode 2 resets depth to the farthest value, and any other value keeps what is there.
    switch (camera.Clearing) {
    case 0:
        if (context)
            context->Func_Clear(color);
        break;
    case 1:
        ClearColorBuffer(color);
        break;
    case 2:
        OpenGL::Func_ClearDepth(1.0f);
        OpenGL::Func_ClearStencil(0);
        OpenGL::Func_Clear(kDepthBit);
        break;
    default:
        break;
    }
    OpenGL::Func_Disable(kScissorTest);
}

// Gathers the camera, the view's focus and the renderer's state for ComputeViewCamera, then stores
// the results in the renderer, the camera and the source. The viewport and depth range must
// already be those of this pass. A null source means nothing is copied back.
void View::SetUpCamera(OpenGL::Renderer& renderer, Camera& camera, Camera* source, bool vr)
{
    ViewCameraInput in;
    in.projection = int32_t(camera.Projection);
    in.fieldOfView = camera.FieldOfView;
    in.targetOffset = camera.TargetOffset;
    in.distance = camera.Distance;
    in.vrForcePerspective = camera.VRForcePerspective;
    in.vrClampOrientation = camera.VRClampOrientation;
    in.position = camera.Get_Position();
    in.orientation = camera.Get_Orientation();
    in.scale = camera.Get_Scale();
    in.focusedFree = FocusedFree;
    in.focusedPosition = FocusedPosition;
    in.cameraSourceOffset = CameraSourceOffset;
    in.viewportWidth = renderer.Viewport.Width;
    in.viewportHeight = renderer.Viewport.Height;
    in.nearZ = renderer.ViewportMinZ;
    in.farZ = renderer.ViewportMaxZ;
    in.vr = vr;
    if (vr) {
        in.vrEyeFOV = renderer.CurrentVREyeFOV;
        in.vrEyePosition = renderer.CurrentVREyePosition;
        in.vrEyeOrientation = renderer.CurrentVREyeOrientation;
        in.vrPositions = renderer.CurrentVRPositions;
        in.vrOrientations = renderer.CurrentVROrientations;
    }
    const ViewCameraOutput out = ComputeViewCamera(in);
    // When no projection was computed, the one already in the renderer stays in force.
    if (out.projectionSet)
        renderer.Set_MatrixProjection(out.projection);
    renderer.Set_MatrixView(out.view);
    camera.VectorSource = out.source;
    camera.VectorDestination = out.destination;
    camera.VectorForward = out.forward;
    camera.VectorUp = out.up;
    if (vr) {
        // Stops at the shorter array, so the camera's array keeps its size: with 3 reported
        // positions and 5 slots, the last 2 keep their values.
        for (size_t j = 0; j < out.vrPositions.size() && j < camera.VectorVRPositions.size(); ++j)
            camera.VectorVRPositions[j] = out.vrPositions[j];
        for (size_t j = 0; j < out.vrOrientations.size() && j < camera.VectorVROrientations.size(); ++j)
            camera.VectorVROrientations[j] = out.vrOrientations[j];
    }
    // The computed vectors were written to the managed camera only; this lets code that holds the
    // scene's or the focused camera read them too.
    if (source) {
        source->VectorSource = camera.VectorSource;
        source->VectorDestination = camera.VectorDestination;
        source->VectorForward = camera.VectorForward;
        source->VectorUp = camera.VectorUp;
        source->VectorVRPositions = camera.VectorVRPositions;
        source->VectorVROrientations = camera.VectorVROrientations;
    }
    renderer.CurrentViewObject = camera.GetThis();
    // Taken once both matrices are set, so that it describes this pass; a later pass replaces it.
    ProjectionInfo = renderer.Get_ProjectionInfo();
}

void View::DrawOverlays(OpenGL::Renderer& renderer, Scene& scene, const QEN::StrongPtr<GUI::RenderContext>& context,
    const Root::Matrix4x4& world)
{
    renderer.Set_MatrixWorld(world);
    if (Root::gSystemLogOptions.LogPhysicsVerbose && scene.Physics)
        scene.Physics->Func_DrawDebug(context);
    if (!Root::gSystemLogOptions.DebugBoundingBoxes || !context)
        return;
    // Walks a copy, so that a change to the scene's list during drawing cannot upset the loop.
    for (const RenderEntry& entry : QEN::Array<RenderEntry>(scene.RenderList)) {
        // Locking the handle keeps the object alive while the plain pointer beside it is used;
        // expired entries are skipped.
        const QEN::StrongPtr<QEN::Abstract> held = entry.handle.lock();
        if (!held || !entry.object)
            continue;
        const Root::Box box = entry.object->Get_BoundingBoxWorld();
        context->Func_Draw3DBox(box.Get_Center(), box.Get_Size(), Root::Vector4(0, 0, 0, 1),
            Root::Color(255, 255, 0, 255), Root::Color(0, 0, 0, 0));
    }
}

} // namespace Game
