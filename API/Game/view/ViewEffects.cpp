// Game::View's particle pass: the manager of the pass's scene (or the view's own) stepped by the canvas's frame time
// and drawn in two layers for the pass's camera, with the render window's framebuffer copied between them for the
// front layer's distortion. Also the particle hosts the model drawing finds behind the renderer's current object and
// view: the objects' effect records and the managers of scenes and views.
#include "API/GUI/Canvas.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/View.h"
#include "API/Game/view/ViewDraw.h"
#include "API/OpenGL/EffectBackgroundTexture.h"
#include "API/OpenGL/ParticleEffectsHost.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "Base/NumberCast.h"

#include <cstring>

namespace Game {

namespace {

namespace Effects = OpenGL::ParticleEffects;

// The time step of a pass without a current render window.
constexpr float kStepWithoutWindow = 0.5f;

Effects::Matrix Copied(const Root::Matrix4x4& matrix)
{
    static_assert(sizeof(Root::Matrix4x4) == sizeof(Effects::Matrix), "a matrix is its sixteen floats");
    Effects::Matrix copy;
    std::memcpy(copy.data(), &matrix, sizeof(copy));
    return copy;
}

// The window's background copy at the canvas size: the one it holds, or a new one when it has none of that size.
OpenGL::EffectBackgroundTexture& BackgroundOf(OpenGL::RendererWindow& window, const Root::Vector2& canvasSize)
{
    const int32_t width = QEN::SaturatingCast<int32_t>(canvasSize.X);
    const int32_t height = QEN::SaturatingCast<int32_t>(canvasSize.Y);
    std::unique_ptr<OpenGL::EffectBackgroundTexture>& held = window.EffectBackground;
    if (held && (held->Width != width || held->Height != height))
        held.reset();
    if (!held)
        held = std::make_unique<OpenGL::EffectBackgroundTexture>(width, height);
    return *held;
}

// The renderer's current object and view are the game's own: set by the objects' draw preparation and the views.
OpenGL::ParticleHost* ObjectHost(void* object)
{
    return static_cast<Object*>(object);
}

OpenGL::ParticleHost* ViewHost(void* view)
{
    return static_cast<View*>(view);
}

[[maybe_unused]] const bool g_hostsInstalled = [] {
    OpenGL::gParticleObjectHost = &ObjectHost;
    OpenGL::gParticleViewHost = &ViewHost;
    return true;
}();

} // namespace

OpenGL::ParticleHost* Object::ParticleScene()
{
    return SceneOf();
}

std::shared_ptr<Effects::Manager>& Object::ParticleManager()
{
    // Only scenes and views hold a manager; what is stored here is dropped at the next ask.
    static std::shared_ptr<Effects::Manager> s_none;
    s_none.reset();
    return s_none;
}

std::function<OpenGL::ParticleHost*()> Object::ParticleWeak()
{
    return [weak = GetThis()]() -> OpenGL::ParticleHost* {
        const QEN::StrongPtr<QEN::Abstract> alive = weak.lock();
        return dynamic_cast<Object*>(alive.Ptr());
    };
}

void View::DrawEffects(OpenGL::Renderer& renderer, const Camera& camera, Effects::Manager& manager)
{
    const Effects::Matrix projection = Copied(renderer.MatrixProjection);
    const Effects::Matrix view = Copied(renderer.MatrixView);
    manager.SetLayerParameter(0, Effects::LayerParameter { camera.VectorSource, 0.0f });

    const QEN::StrongPtr<OpenGL::RendererWindow> window = renderer.CurrentRenderWindow.lock();
    const QEN::StrongPtr<GUI::Canvas> canvas = window ? window->Canvas.lock() : nullptr;
    const float step = canvas ? canvas->DrawInterval : kStepWithoutWindow;
    StepEffectTime(EffekseerTime, step);
    manager.Update(Effects::UpdateParameter { 1.0f, step, true });

    Effects::EffectRenderer* effects = Effects::Current().GetRenderer();
    if (effects) {
        effects->SetTime(Time);
        effects->SetProjectionMatrix(projection);
        effects->SetCameraMatrix(view);
    }
    Effects::DrawParameter parameter;
    parameter.CameraCullingMask = -1;
    parameter.ZNear = renderer.ViewportMinZ;
    parameter.ZFar = renderer.ViewportMaxZ;
    parameter.ViewProjectionMatrix = view;
    parameter.CameraPosition = camera.VectorSource;
    parameter.CameraFrontDirection = camera.VectorForward;
    OpenGL::EffectBackgroundTexture* background = window ? &BackgroundOf(*window, renderer.CurrentCanvasSize) : nullptr;

    if (effects)
        effects->BeginRendering();
    manager.DrawBack(parameter);
    if (effects) {
        effects->EndRendering();
        if (background)
            background->CopyToBackground(*effects);
        effects->BeginRendering();
    }
    manager.DrawFront(parameter);
    if (effects)
        effects->EndRendering();
}

} // namespace Game
