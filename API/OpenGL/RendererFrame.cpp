// Renderer: the frame tick over the render windows, the passes of one canvas, the 2-D state reset, the switches of
// the current window and surface, and the raise of a canvas's Draw event.
#include "API/OpenGL/Renderer.h"

#include "API/GUI/Canvas.h"
#include "API/GUI/RenderContext.h"
#include "API/OpenGL/ColourWrites.h"
#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/VRBackend.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Assert.h"
#include "Base/FailCheck.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Platform/GLContext.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/App.h"
#include "Toolkit/NativeWindow.h"
#include "Toolkit/Widget.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <string>

namespace OpenGL {

namespace {

// Whether the last Draw pass made draw calls after its clear: the next pass flushes its clear at once only when not.
bool g_lastDrawPassDrew = false;

// The window whose depth buffer the last Draw pass cleared, and what could have changed that buffer since: the
// context's surface (new buffers), the native size allocations (a resized window gets new buffers) and the module's
// depth writes. While none has moved, the buffer still holds the clear's 1 everywhere and a clear to 1 changes no
// pixel; a software driver spends more on clearing depth than on clearing colour. Only GLX keeps the depth buffer
// over a swap as it was (EGL leaves it undefined).
struct ClearedDepth {
    QEN::WeakPtr<RendererWindow> window;
    uint64_t surface = 0;
    uint64_t allocations = 0;
    uint64_t depthChanges = 0;
};

ClearedDepth g_clearedDepth;

// The draw calls of a Draw pass, logged about once a second while OpenGL is verbose: what a frame costs the driver
// is mostly its count of calls.
void NoteDrawCalls(uint64_t calls)
{
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last;
    static uint64_t passes = 0;
    static uint64_t total = 0;
    ++passes;
    total += calls;
    const Clock::time_point now = Clock::now();
    if (now - last < std::chrono::seconds(1))
        return;
    QEN::LogVerbose("Draw calls: " + std::to_string(calls) + " in the last frame, "
        + std::to_string(passes != 0 ? total / passes : 0) + " a frame over " + std::to_string(passes) + " frames.");
    last = now;
    passes = 0;
    total = 0;
}

bool DepthStillCleared(const Renderer& renderer, const RendererWindow& window)
{
    const ClearedDepth& cleared = g_clearedDepth;
    return cleared.window.PtrIfAlive() == &window && window.WindowContext && !window.SurfaceDraw
        && !renderer.CurrentVREnabled && !renderer.CurrentVREmulated
        && Platform::GLSharedBinding() == Platform::GLBinding::GLX
        && cleared.surface == window.WindowContext->SurfaceSerial()
        && cleared.allocations == Toolkit::gui_app::get_allocation_count()
        && cleared.depthChanges == DepthChangeCount();
}

// After a full clear of the window's depth buffer to 1: no scissor, depth writes on.
void NoteDepthCleared(const Renderer& renderer, const QEN::StrongPtr<RendererWindow>& window)
{
    g_clearedDepth = {};
    if (!window->WindowContext || window->SurfaceDraw || renderer.CurrentVREnabled || renderer.CurrentVREmulated
        || !Platform::GLIsCurrent() || Platform::GLSharedBinding() != Platform::GLBinding::GLX)
        return;
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    if (!writes || glIsEnabled(GL_SCISSOR_TEST))
        return;
    g_clearedDepth = { window, window->WindowContext->SurfaceSerial(), Toolkit::gui_app::get_allocation_count(),
        DepthChangeCount() };
}

// The window whose colour buffer holds nothing but the background its last Draw pass cleared it to, and what could
// have changed that buffer since: the surface, the native size allocations and the module's colour writes (colour
// clears and draws, into any framebuffer). While none has moved and a present keeps the back buffer, the buffer shows
// the background everywhere and another clear to it changes no pixel. A software driver wakes all its threads for a
// frame that clears, and none for one that only presents.
struct ClearedColour {
    QEN::WeakPtr<RendererWindow> window;
    uint64_t surface = 0;
    uint64_t allocations = 0;
    uint64_t colourWrites = 0;
    GLfloat colour[4] = {};
};

ClearedColour g_clearedColour;

uint64_t g_colourWrites = 0;

bool ColourWatchable(const Renderer& renderer, const RendererWindow& window, const GUI::Canvas& canvas)
{
    return kColourWritesNoted && window.WindowContext && !window.SurfaceDraw && !canvas.VREnabled
        && !renderer.CurrentVREnabled && !renderer.CurrentVREmulated && !Root::gSystemLogOptions.DebugPixelClicks
        && Platform::GLSwapKeepsBackBuffer();
}

bool ColourStillCleared(
    const Renderer& renderer, const RendererWindow& window, const GUI::Canvas& canvas, const GLfloat (&colour)[4])
{
    const ClearedColour& cleared = g_clearedColour;
    return cleared.window.PtrIfAlive() == &window && ColourWatchable(renderer, window, canvas)
        && cleared.surface == window.WindowContext->SurfaceSerial()
        && cleared.allocations == Toolkit::gui_app::get_allocation_count() && cleared.colourWrites == ColourWriteCount()
        && std::equal(std::begin(colour), std::end(colour), std::begin(cleared.colour));
}

// After the window's colour buffer was cleared to the background, or found still holding it.
void NoteColourCleared(const Renderer& renderer, const QEN::StrongPtr<RendererWindow>& window,
    const GUI::Canvas& canvas, const GLfloat (&colour)[4], bool fullClear)
{
    ClearedColour& cleared = g_clearedColour;
    if (!ColourWatchable(renderer, *window, canvas) || !Platform::GLIsCurrent()) {
        cleared = {};
        return;
    }
    if (fullClear) {
        GLboolean mask[4] = { GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE };
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        if (glIsEnabled(GL_SCISSOR_TEST) || !mask[0] || !mask[1] || !mask[2] || !mask[3]) {
            cleared = {};
            return;
        }
    }
    cleared.window = window;
    cleared.surface = window->WindowContext->SurfaceSerial();
    cleared.allocations = Toolkit::gui_app::get_allocation_count();
    cleared.colourWrites = ColourWriteCount();
    std::copy(std::begin(colour), std::end(colour), std::begin(cleared.colour));
}

// Frame-rate statistics cover this many seconds.
constexpr float kFramerateWindowSeconds = 3.0f;

QEN::StrongPtr<Root::APINode> FrameDrawNode()
{
    static QEN::WeakPtr<Root::APINode> cache;
    QEN::StrongPtr<Root::APINode> node = cache.lock();
    if (!node && QEN::gAPI) {
        // Frames are also drawn on trees without the GUI glue registered, where no handle is set: found by name.
        node = QEN::gAPI->Find("GUI.Canvas.Draw");
        cache = node;
    }
    return node;
}

// The guarded framebuffer binding of the frame: queued errors are warnings, its own error is an Error.
void BindFramebufferGuarded(uint32_t framebuffer, const char* callText)
{
    GLGuardBefore(callText);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLGuardAfter(callText);
}

bool FrameIsInternal(const Root::Script& script)
{
    return script.Language == int32_t(Root::Enum_ScriptLanguage::E_Internal);
}

// Whether the canvas's top-level window is not the active window: such canvases draw at their inactive rate.
bool IsCanvasInactive(GUI::Canvas& canvas)
{
    if (!canvas.Parent.lock())
        return false;
    QEN::StrongPtr<GUI::Control> window = canvas.Get_Window().lock();
    Toolkit::gui_widget* widget = window ? window->Get_Handle() : nullptr;
    Toolkit::gui_native_window* native = widget ? widget->get_native_widget() : nullptr;
    return native && !native->is_active();
}

// ---- VR steps of the tick ----

// Field of view of the emulated eyes: left, right, up, down.
constexpr float kEmulatedEyeFOV[2][4] = {
    { -0.9075712f, 0.7853982f, 0.8377581f, -0.8726646f },
    { -0.7853982f, 0.9075712f, 0.8377581f, -0.8726646f },
};
constexpr size_t kVRJointCount = 5;

// Runtime space (right-handed, y up, metres) to engine space, placed by the renderer's scale and offset.
Root::Vector3 VRToEnginePosition(const Renderer& renderer, const float* position)
{
    const Root::Vector3 turned(-position[2], position[0], position[1]);
    return Root::Vector3::Add(Root::Vector3::Scale(turned, renderer.CurrentVRScale), renderer.CurrentVROffset);
}

Root::Vector4 VRToEngineOrientation(const float* orientation)
{
    return Root::Vector4(orientation[2], -orientation[0], -orientation[1], orientation[3]);
}

void StoreVRJoint(
    Renderer& renderer, Enum_VRJoint joint, const Root::Vector3& position, const Root::Vector4& orientation)
{
    // Scripts may have emptied the arrays; the joints keep one entry each.
    if (renderer.CurrentVRPositions.size() < kVRJointCount)
        renderer.CurrentVRPositions.resize(kVRJointCount);
    if (renderer.CurrentVROrientations.size() < kVRJointCount)
        renderer.CurrentVROrientations.resize(kVRJointCount);
    renderer.CurrentVRPositions[size_t(joint)] = position;
    renderer.CurrentVROrientations[size_t(joint)] = orientation;
}

// A hand the runtime does not track keeps its last entries.
void UpdateVRPoses(Renderer& renderer, RendererWindow& window)
{
    const Enum_VRJoint joints[2] = { Enum_VRJoint::E_HandLeft, Enum_VRJoint::E_HandRight };
    for (int32_t hand = 0; hand < 2; ++hand) {
        VRPose pose;
        if (window.WindowContext && window.WindowContext->GetPose(hand, pose))
            StoreVRJoint(renderer, joints[hand], VRToEnginePosition(renderer, pose.Position),
                VRToEngineOrientation(pose.Orientation));
    }
}

// One eye of a pass: its view, viewport and field of view, then the canvas's Draw pass into it.
void RunEye(
    Renderer& renderer, RendererWindow& window, const QEN::StrongPtr<GUI::Canvas>& canvas, int32_t eye, bool emulated)
{
    canvas->VRActive = true;
    canvas->VREmulated = emulated;
    Root::Vector4 orientation;
    float rawPosition[3] = { 0.0f, 0.0f, 0.0f };
    float fieldOfView[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    int32_t viewport[4] = { 0, 0, 0, 0 };
    if (!emulated) {
        const VREyeView view = window.WindowContext->BeginEye(eye);
        constexpr const char* readText = ": glGetIntegerv(GL_VIEWPORT, viewport)";
        GLGuardBefore(readText);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLGuardAfter(readText);
        orientation = VRToEngineOrientation(view.Orientation);
        std::copy(std::begin(view.Position), std::end(view.Position), rawPosition);
        std::copy(std::begin(view.FieldOfView), std::end(view.FieldOfView), fieldOfView);
    } else {
        const Root::Vector2 size = canvas->Get_Size().ScaleDpi();
        const auto width = QEN::SaturatingCast<int32_t>(size.X * 0.5f);
        const auto height = QEN::SaturatingCast<int32_t>(size.Y);
        viewport[0] = eye == 0 ? 0 : width;
        viewport[2] = width;
        viewport[3] = height;
        std::copy(std::begin(kEmulatedEyeFOV[eye]), std::end(kEmulatedEyeFOV[eye]), fieldOfView);
        orientation = Root::Vector4::CreateStandardOrientation(Root::Enum_StandardOrientation(0));
    }
    const Root::Vector3 position = VRToEnginePosition(renderer, rawPosition);
    renderer.CurrentVREyeIndex = eye;
    renderer.CurrentVREyeOrientation = orientation;
    renderer.CurrentVREyePosition = position;
    StoreVRJoint(renderer, eye == 0 ? Enum_VRJoint::E_EyeLeft : Enum_VRJoint::E_EyeRight, position, orientation);
    Root::Rect& fov = renderer.CurrentVREyeFOV;
    fov.Set_Left(fieldOfView[0]);
    fov.Set_Right(fieldOfView[1]);
    fov.Set_Top(fieldOfView[2]);
    fov.Set_Bottom(fieldOfView[3]);
    renderer.CurrentRenderViewport
        = Root::Rect(float(viewport[0]), float(viewport[1]), float(viewport[2]), float(viewport[3]));
    renderer.Func_Render(canvas, int32_t(Renderer::Enum_RenderPhase::E_Draw));
    if (!emulated)
        window.WindowContext->EndEye(eye);
}

// The runtime's frame and the eye passes of a due frame: the real pass into the runtime's eye framebuffers when it
// asks for a frame, the emulated one side by side on the window with DebugVR. True when an emulated pass drew the
// window, so the normal pass is left out.
bool RunEyePasses(Renderer& renderer, RendererWindow& window, GUI::Canvas& drawn)
{
    GLWindowContext* context = window.WindowContext;
    VRFrameResult frame;
    if (context) {
        context->Update(double(drawn.DrawInterval));
        frame = context->BeginFrame();
    }
    bool emulatedRan = false;
    for (int32_t pass = 0; pass < 2; ++pass) {
        const bool emulated = pass == 1;
        if (emulated ? !Root::gSystemLogOptions.DebugVR : !(frame.ShouldRender && context))
            continue;
        QEN::StrongPtr<GUI::Canvas> canvas = window.Canvas.lock();
        if (!QEN::CheckPointer(canvas)->VREnabled)
            continue;
        renderer.CurrentVREnabled = true;
        renderer.CurrentVREmulated = emulated;
        for (int32_t eye = 0; eye < 2; ++eye)
            RunEye(renderer, window, canvas, eye, emulated);
        emulatedRan = emulatedRan || emulated;
        renderer.CurrentVREnabled = false;
        const size_t left = size_t(Enum_VRJoint::E_EyeLeft);
        const size_t right = size_t(Enum_VRJoint::E_EyeRight);
        StoreVRJoint(renderer, Enum_VRJoint::E_Head,
            Root::Vector3::Divide(
                Root::Vector3::Add(renderer.CurrentVRPositions[left], renderer.CurrentVRPositions[right]), 2.0f),
            Root::Vector4::Slerp(renderer.CurrentVROrientations[left], renderer.CurrentVROrientations[right], 0.5));
    }
    return emulatedRan;
}

} // namespace

void NoteColourWrite()
{
    ++g_colourWrites;
}

uint64_t ColourWriteCount()
{
    return g_colourWrites;
}

// ---- The frame tick ----

void Renderer::Func_Tick()
{
    // The walk holds its own handles: scripts may add or remove windows while it runs.
    QEN::StrongPtr<QEN::Abstract> self = GetThis().lock();
    CurrentRendering = true;
    std::vector<QEN::WeakPtr<RendererWindow>> snapshot;
    snapshot.reserve(RendererWindows.size());
    for (const QEN::StrongPtr<RendererWindow>& window : RendererWindows)
        snapshot.emplace_back(window);
    for (const QEN::WeakPtr<RendererWindow>& entry : snapshot)
        TickWindow(entry);
    CurrentRendering = false;
}

void Renderer::TickWindow(const QEN::WeakPtr<RendererWindow>& entry)
{
    QEN::StrongPtr<RendererWindow> window = entry.lock();
    if (!window)
        return;
    window->Rendered = false;
    QEN::StrongPtr<GUI::Canvas> canvas = window->Canvas.lock();
    if (!canvas || !canvas->Get_RenderContext() || !canvas->Get_Visible())
        return;
    // A scripted Draw handler runs only for a canvas whose owner holds a script engine.
    if (canvas->evt_Draw && !FrameIsInternal(*canvas->evt_Draw) && !canvas->GetOwnerEngine())
        return;
    const Root::Vector2 size = canvas->Get_Size().ScaleDpi();
    if (size.X < 1.0f && size.Y < 1.0f)
        return;
    const bool inactive = IsCanvasInactive(*canvas);
    Set_CurrentRenderWindow(window);

    const auto frameTime = float(Root::SystemInfo::TickInterval);
    const float elapsed = canvas->DrawInterval + frameTime;
    canvas->DrawInterval = elapsed;
    bool due = true;
    float next = 0.0f;
    if (!Root::gSystemLogOptions.DisableFramerateLimits) {
        const float rate = inactive ? canvas->FramerateMaximumInactive : canvas->FramerateMaximum;
        // The excess over the period is dropped, not carried into the next interval. A rate of 0 never draws.
        const float period = rate > 0.0f ? (1000.0f / rate) / 1000.0f : 0.0f;
        due = rate > 0.0f && elapsed >= period;
        next = due ? 0.0f : elapsed;
    }

    // Updated every tick, drawn or not.
    canvas->FramerateCalculateTime += frameTime;
    if (due)
        canvas->FramerateCalculateFrames += 1;
    QEN::Array<float>& times = canvas->FramerateCalculateBufferTime;
    QEN::Array<int32_t>& frames = canvas->FramerateCalculateBufferFrames;
    times.push_back(frameTime);
    frames.push_back(due ? 1 : 0);
    // The oldest entries are counted off first and removed together: one move of the rest, however many go.
    size_t dropped = 0;
    while (
        canvas->FramerateCalculateTime > kFramerateWindowSeconds && dropped < times.size() && dropped < frames.size()) {
        canvas->FramerateCalculateTime -= times[dropped];
        canvas->FramerateCalculateFrames -= frames[dropped];
        ++dropped;
    }
    if (dropped != 0) {
        times.erase(times.begin(), times.begin() + std::ptrdiff_t(dropped));
        frames.erase(frames.begin(), frames.begin() + std::ptrdiff_t(dropped));
    }
    canvas->FramerateCurrent = canvas->FramerateCalculateTime > 0.0f
        ? float(canvas->FramerateCalculateFrames) / canvas->FramerateCalculateTime
        : 0.0f;

    GLWindowContext* context = window->WindowContext;
    if (context && context->GetStatus().Success)
        UpdateVRPoses(*this, *window);
    if (due) {
        Func_Render(canvas, int32_t(Enum_RenderPhase::E_ShadowMap));
        if (!RunEyePasses(*this, *window, *canvas)) {
            CurrentVREmulated = false;
            CurrentRenderViewport = Root::Rect(0.0f, 0.0f, size.X, size.Y);
            Func_Render(canvas, int32_t(Enum_RenderPhase::E_Draw));
            window->Rendered = true;
        }
        FlushImageBatch();
        if (window->WindowContext)
            window->WindowContext->SwapAndSubmit();
    }
    canvas->DrawInterval = next;
}

// ---- One pass ----

RendererWindow& Renderer::GetRendererWindow() const
{
    return *QEN::CheckPointer(CurrentRenderWindow.lock());
}

void Renderer::Func_Render(const QEN::StrongPtr<GUI::Canvas>& canvas, int32_t phase)
{
    auto effective = Enum_RenderPhase(phase);
    bool debugHitDraw = false;
    if (Root::gSystemLogOptions.DebugPixelClicks && effective == Enum_RenderPhase::E_Draw) {
        effective = Enum_RenderPhase::E_HitTest;
        debugHitDraw = true;
    }
    // Scripts can set the current window, also from the handler of an earlier pass of this frame: a window that is
    // not this canvas's (or none) is their error, and the pass is left out.
    QEN::StrongPtr<RendererWindow> window = CurrentRenderWindow.lock();
    if (!window || window->Canvas.lock().Ptr() != canvas.Ptr()) {
        QEN::FailCheck("m_CurrentRenderWindow->Get_Canvas() == Canvas");
        return;
    }
    GUI::Canvas* target = QEN::CheckPointer(canvas);
    CurrentPhase = effective;
    CurrentShader = QEN::WeakPtr<Shader>();
    RendererStateChanged();
    CurrentCanvasSize = target->Get_Size().ScaleDpi();
    if (CurrentCanvasSize.X < 1.0f || CurrentCanvasSize.Y < 1.0f)
        return;
    QEN::StrongPtr<GUI::RenderContext> context = target->Get_RenderContext();
    bool drawPass = false;

    switch (effective) {
    case Enum_RenderPhase::E_Draw: {
        window->HitTested = false;
        Set_CurrentSurface(window->SurfaceDraw);
        // The emulated right eye draws beside the left one and must keep it.
        if (CurrentVREmulated && CurrentVREyeIndex != 0)
            break;
        const Root::Color background = target->Get_BackgroundColor();
        const GLfloat colour[4] = { float(background.Red) / 255.0f, float(background.Green) / 255.0f,
            float(background.Blue) / 255.0f, float(background.Alpha) / 255.0f };
        const bool ownContext = dynamic_cast<RenderContext*>(context.Ptr()) != nullptr;
        bool cleared = false;
        switch (target->Clearing) {
        case GUI::Enum_CanvasClearing::E_ColorDepth: {
            // Each way leaves the GL state the full clear leaves.
            const bool colourKept = ownContext && ColourStillCleared(*this, *window, *target, colour);
            if (ownContext && DepthStillCleared(*this, *window)) {
                Func_ClearColor(colour[0], colour[1], colour[2], colour[3]);
                Func_ClearDepth(1.0f);
                if (!colourKept)
                    Func_Clear(int32_t(Enum_ClearFlags::E_COLOR_BUFFER_BIT));
                cleared = !colourKept;
            } else if (colourKept) {
                Func_ClearColor(colour[0], colour[1], colour[2], colour[3]);
                Func_ClearDepth(1.0f);
                Func_Clear(int32_t(Enum_ClearFlags::E_DEPTH_BUFFER_BIT));
                NoteDepthCleared(*this, window);
                cleared = true;
            } else {
                QEN::CheckPointer(context)->Func_Clear(background);
                NoteDepthCleared(*this, window);
                cleared = true;
            }
            NoteColourCleared(*this, window, *target, colour, !colourKept);
            break;
        }
        case GUI::Enum_CanvasClearing::E_Color: {
            const bool colourKept = ColourStillCleared(*this, *window, *target, colour);
            Func_ClearColor(colour[0], colour[1], colour[2], colour[3]);
            if (!colourKept)
                Func_Clear(int32_t(Enum_ClearFlags::E_COLOR_BUFFER_BIT));
            cleared = !colourKept;
            NoteColourCleared(*this, window, *target, colour, !colourKept);
            break;
        }
        case GUI::Enum_CanvasClearing::E_Depth:
            Func_ClearDepth(1.0f);
            Func_ClearStencil(0);
            Func_Clear(int32_t(Enum_ClearFlags::E_DEPTH_BUFFER_BIT));
            cleared = true;
            break;
        default:
            break;
        }
        // A software driver clears only when the commands are flushed. After a pass that drew nothing the clear is
        // flushed at once, so that the driver's threads clear while the pass runs instead of in the present; after
        // one that drew, it goes with the pass's first run, which wakes those threads once a frame instead of twice.
        if (!g_lastDrawPassDrew && cleared && Platform::GLIsCurrent())
            glFlush();
        drawPass = true;
        break;
    }
    case Enum_RenderPhase::E_HitTest: {
        const auto width = QEN::SaturatingCast<int32_t>(CurrentCanvasSize.X);
        const auto height = QEN::SaturatingCast<int32_t>(CurrentCanvasSize.Y);
        if (!window->SurfaceHitTest || window->SurfaceHitTest->Width != width
            || window->SurfaceHitTest->Height != height) {
            window->SurfaceHitTest = Surface::Func__New2(width, height, nullptr);
            window->HitTested = false;
        }
        Set_CurrentSurface(window->SurfaceHitTest);
        if (debugHitDraw)
            Set_CurrentSurface(window->SurfaceDraw);
        if (Root::gSystemLogOptions.DebugPixelClicks)
            window->HitTested = false;
        // The hit-test image of this canvas is still valid.
        if (window->HitTested)
            return;
        window->HitTested = true;
        QEN::CheckPointer(context)->Func_Clear(Root::Color(0, 0, 0, 0));
        window->HitTestResults.clear();
        CurrentHitTestColor = Root::Color(0, 0, 0, 0);
        break;
    }
    default:
        // The scene's drawing in the shadow-map phase binds its own targets.
        break;
    }
    const uint64_t drawsBefore = ImmediateDrawCallCount();
    Func_Prepare();
    RaiseDraw(*target);
    // The pass's last merged images belong to its target.
    FlushImageBatch();
    if (drawPass) {
        g_lastDrawPassDrew = ImmediateDrawCallCount() != drawsBefore;
        if (Root::gSystemLogOptions.LogOpenGLVerbose)
            NoteDrawCalls(ImmediateDrawCallCount() - drawsBefore);
    }
}

void Renderer::Func_Prepare()
{
    // The module functions keep the active renderer's depth flag; a renderer that is not (or no longer, while the
    // application quits) the active one sets the GL state itself.
    const bool active = GUI::ActiveRenderer.Ptr() == this;
    auto enable = [active](Enum_Cap capability, bool on) {
        if (active)
            on ? Func_Enable(int32_t(capability)) : Func_Disable(int32_t(capability));
        else if (Platform::GLIsCurrent())
            on ? glEnable(GLCap(int32_t(capability))) : glDisable(GLCap(int32_t(capability)));
    };
    if (CurrentPhase == Enum_RenderPhase::E_Draw) {
        enable(Enum_Cap::E_BLEND, true);
        Func_BlendFunc(int32_t(Enum_Factor::E_SRC_ALPHA), int32_t(Enum_Factor::E_ONE_MINUS_SRC_ALPHA));
    } else {
        // Hit-test colours and depth maps are written unblended.
        enable(Enum_Cap::E_BLEND, false);
    }
    Set_Viewport(Root::Rect(0.0f, 0.0f, CurrentCanvasSize.X, CurrentCanvasSize.Y));
    ViewportMinZ = 1.0f;
    ViewportMaxZ = 10000.0f;
    Set_MatrixProjection(Root::Matrix4x4::CreateOrthoRect(
        Root::Rect(0.0f, 0.0f, CurrentCanvasSize.X, CurrentCanvasSize.Y), ViewportMinZ, ViewportMaxZ));
    Set_MatrixView(Root::Matrix4x4::CreateIdentity());
    Set_MatrixWorld(Root::Matrix4x4::CreateIdentity());
    enable(Enum_Cap::E_CULL_FACE, true);
    enable(Enum_Cap::E_DEPTH_TEST, false);
    CurrentDepth = false;
    if (Platform::GLIsCurrent())
        glDepthFunc(GL_LEQUAL);
}

// ---- The current window and surface ----

void Renderer::Set_CurrentRenderWindow(const QEN::WeakPtr<RendererWindow>& window)
{
    FlushImageBatch();
    QEN::StrongPtr<RendererWindow> next = window.lock();
    if (next.Ptr() != CurrentRenderWindow.lock().Ptr()) {
        CurrentRenderWindow = window;
        RendererStateChanged();
    }
    // Made current even when it is already the current window: the context moves onto the canvas's own X window
    // only once that is realized, which may be after the window became current.
    if (next && next->WindowContext)
        next->WindowContext->MakeCurrent();
}

void Renderer::Set_CurrentSurface(const QEN::WeakPtr<Surface>& surface)
{
    FlushImageBatch();
    QEN::StrongPtr<Surface> value = surface.lock();
    if (value.Ptr() == CurrentSurface.lock().Ptr())
        return;
    CurrentSurface = surface;
    RendererStateChanged();
    if (!Platform::GLIsCurrent()) {
        QEN::LogError("No current OpenGL context.");
        return;
    }
    if (value) {
        if (value->Framebuffer == 0)
            QEN::FailAssertion("!!value->Get_Framebuffer()");
        BindFramebufferGuarded(
            uint32_t(value->Framebuffer), ": glBindFramebuffer(GL_FRAMEBUFFER, value->Get_Framebuffer())");
        // The texture is about to receive new pixels: the resource's other formats go stale.
        if (QEN::StrongPtr<RFTexture> texture = value->RFTexture.lock()) {
            if (QEN::StrongPtr<Root::Resource> resource = texture->Resource.lock()) {
                QEN::Array<Root::Resource::TypeHandle> keep;
                keep.push_back(Root::NodeOf(RFTexture::sType));
                resource->Func_ExpireFormats(keep);
            }
        }
    } else if (CurrentVREnabled && !CurrentVREmulated) {
        GLWindowContext* context = GetRendererWindow().WindowContext;
        BindFramebufferGuarded(context ? context->GetCurrentFramebuffer() : 0,
            ": glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentRenderWindow->Get_Handle()->getFrameBuffer())");
    } else {
        BindFramebufferGuarded(0, ": glBindFramebuffer(GL_FRAMEBUFFER, 0)");
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        QEN::FailAssertion("glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE");
}

// ---- The Draw event ----

void Renderer::RaiseDraw(GUI::Canvas& canvas)
{
    // The handlers draw through this renderer: a quit they ask for waits until they have returned.
    const Root::QuitAfterDraw drawing;
    QEN::StrongPtr<Root::APINode> node = FrameDrawNode();
    QEN::StrongPtr<Root::Script> script = canvas.evt_Draw;
    if (!QEN::HasEventScript(node, &canvas, script))
        return;
    if (node)
        canvas.LogDrawEvent(*node);
    Root::SystemInfo::CancelEvent = false;
    const Root::Rect area(0.0f, 0.0f, CurrentCanvasSize.X, CurrentCanvasSize.Y);
    QEN::StrongPtr<GUI::RenderContext> context = canvas.Get_RenderContext();
    QEN::StrongPtr<GUI::Canvas> self = QEN::StaticCast<GUI::Canvas>(canvas.GetThis().lock());

    auto run = [&](const QEN::StrongPtr<Root::Script>& handler) {
        if (FrameIsInternal(*handler) && (handler->m_DrawFunction || handler->m_InternalFunction)) {
            QEN::Engine* saved = QEN::gEngine;
            if (QEN::Engine* own = canvas.GetOwnerEngine())
                QEN::gEngine = own;
            QEN::StrongPtr<Root::Instance> owner = canvas.OwnerInstance.lock();
            if (handler->m_DrawFunction) {
                handler->m_DrawFunction(owner, self, context, area);
            } else {
                // The untyped slot holds the form the GUI canvas calls.
                Root::Rect copy = area;
                reinterpret_cast<GUI::CanvasEventHandler::DrawFunction>(handler->m_InternalFunction)(
                    owner, self, context, &copy);
            }
            QEN::gEngine = saved;
            return;
        }
        canvas.RunDrawScript(handler, node, context, area);
    };
    // An override of the event answers for an empty script: there is no handler of the canvas's own to run.
    if (!script)
        return;
    run(script);
    if (script->LinkedScript && QEN::HasEventScript(nullptr, nullptr, script->LinkedScript))
        run(script->LinkedScript);
}

} // namespace OpenGL
