// The draw hook of a bound canvas: the loading screen until the canvas has a scene, then its views in scene order,
// with the statistics overlay and the branding splash over them; and the splash logo's loading.
#include "API/GUI/Canvas.h"
#include "API/GUI/Renderer.h"
#include "API/Game/GameTypes.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/GamePlugin.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/GameCanvas.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/InstantResource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/values/Math.h"
#include "Base/FailCheck.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/NumberText.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Game {

namespace {

const char* const kLogoPath = "Editor/Res/General/logo.png";
// Must equal the default of BrandingSplashTime in GameState::Serialize, because progress is
// measured against it. A countdown starting at 10 would begin with a progress of (5 - 10) / 5 =
// -1.
constexpr float kSplashSeconds = 5.0f;
const Root::Color kWhite(255, 255, 255, 255);
const Root::Color kBlack(0, 0, 0, 255);

// Empty when there is no project or the configuration type has no node; DrawSplash then treats the
// project as having no splash.
QEN::StrongPtr<Root::RootConfig> RootConfiguration()
{
    QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    if (!project || !Root::NodeOf(Root::RootConfig::sType))
        return nullptr;
    return CastTo<Root::RootConfig>(project->Func_GetPluginConfig(Root::NodeOf(Root::RootConfig::sType), true));
}

void DrawLoadingScreen(GUI::RenderContext& context, float width, float height)
{
    // The clear comes before the progress test, so a fully loaded game whose canvas has no scene
    // yet shows plain black.
    context.Func_Clear(kBlack);
    const float progress = Root::SystemInfo::LoadingProgress;
    if (progress >= 1.0f)
        return;
    // A tenth of the bar's height: on a canvas 1000 high the bar is 50 high and the margin 5.
    const float margin = height * 0.05f * 0.1f;
    // An empty text draws nothing, so it is not measured either.
    const String& text = Root::SystemInfo::LoadingText;
    if (!text.empty()) {
        QEN::StrongPtr<Config> config = ProjectConfig();
        QEN::StrongPtr<Root::Font> font = config ? config->LoadingFont.Get_Font() : nullptr;
        const Root::Vector2 size = context.Func_GetTextDimensions(text, font, QEN::SaturatingCast<int32_t>(width));
        // Centres the text and puts its lower edge one margin above the bar. On a 1000 by 1000
        // canvas, a text of 200 by 20 lands at x 400 and y 475 - 20 - 5 = 450.
        context.Func_DrawText(text,
            Root::Rect(width * 0.5f - size.X * 0.5f, height * 0.475f - size.Y - margin, size.X, size.Y), kWhite, kWhite,
            font);
    }
    // The white bar is laid down first and the black one over it, inset by the margin, so white
    // remains as a frame and as the part still to load. At 1000 by 1000 and half progress the
    // black part starts at x 355 and is 150 - 10 = 140 wide, out of 290 at the end.
    context.Func_DrawFilledRectangle(Root::Rect(width * 0.35f, height * 0.475f, width * 0.3f, height * 0.05f), kWhite);
    context.Func_DrawFilledRectangle(Root::Rect(width * 0.35f + margin, height * 0.475f + margin,
                                         width * progress * 0.3f - 2.0f * margin, height * 0.05f - 2.0f * margin),
        kBlack);
}

void DrawViews(GameCanvas& gameCanvas, const QEN::StrongPtr<GUI::RenderContext>& context, float width, float height)
{
    // Only views whose scene is still alive are drawn. The separate list can be sorted without
    // changing the canvas's own order, and it keeps the views alive if a draw removes one from the
    // canvas.
    QEN::Array<QEN::StrongPtr<View>> views;
    for (const QEN::StrongPtr<View>& view : gameCanvas.Views)
        if (view && view->FocusedScene.lock())
            views.push_back(view);
    // Lower indices are drawn first and so end up underneath. The stable sort keeps views with
    // equal indices in canvas order: indices 2, 0, 2 become 0, 2, 2 with the two 2s unswapped.
    std::stable_sort(views.begin(), views.end(), [](const QEN::StrongPtr<View>& a, const QEN::StrongPtr<View>& b) {
        QEN::StrongPtr<Scene> first = a->FocusedScene.lock(), second = b->FocusedScene.lock();
        return (first ? first->RenderOrderIndex : 0) < (second ? second->RenderOrderIndex : 0);
    });
    const Root::Vector3 scale(width, height, 0.0f);
    for (const QEN::StrongPtr<View>& view : views) {
        // Catches a view that missed the resize hook, such as one added after the last resize, and
        // leaves an up-to-date view untouched.
        if (view->Get_Scale() != scale)
            view->Set_Scale(scale);
        view->Time += float(Root::SystemInfo::TickInterval);
        view->Func_Draw(context);
    }
}

// Each active option appends its mark in a fixed order; with script logging on and sleep disabled
// the text ends in " -log +cpu".
String OverlayText(const GUI::Canvas& canvas)
{
    const Root::SystemLogOptions& options = Root::gSystemLogOptions;
    String text = "FPS: " + QEN::FormatDouble(canvas.FramerateCurrent, 2, true);
    if (options.LogScriptExecution)
        text += " -log";
    if (options.DisableSleep)
        text += " +cpu";
    if (options.DisableFramerateLimits)
        text += " +limit";
    if (options.DisableLighting)
        text += " -lights";
    return text;
}

void DrawSplash(GameState& state, const GUI::Canvas& canvas, GUI::RenderContext& context, float width, float height)
{
    QEN::StrongPtr<Root::RootConfig> root = RootConfiguration();
    const bool gameSplash = root
        && (root->BrandingType == Root::Enum_BrandingType::E_WindowTitles_GameSplash
            || root->BrandingType == Root::Enum_BrandingType::E_GameSplash);
    // Other branding types finish the splash at once, and DrawCanvasHook stops calling this
    // function when it sees the done flag.
    if (!gameSplash) {
        state.BrandingSplashProgress = 1.0f;
        state.BrandingSplashDone = true;
        return;
    }
    const String label = root->GetBrandingLabelText();
    // Counts down and stops at zero, which keeps the progress from passing 1. With 4 seconds left,
    // progress is (5 - 4) / 5 = 0.2 and the white is still about four fifths opaque.
    state.BrandingSplashTime = std::max(0.0f, state.BrandingSplashTime - canvas.DrawInterval);
    state.BrandingSplashProgress = (kSplashSeconds - state.BrandingSplashTime) / kSplashSeconds;
    const Root::Color faded = Root::Color::Lerp(kWhite, Root::Color(255, 255, 255, 0), state.BrandingSplashProgress);

    // A package without a logo is a normal case: the splash goes on with its label alone, and the logo that failed
    // once is not asked for again. A logo whose file does not decode is reported once, by its conversion, and is
    // then left out as a missing one.
    QEN::StrongPtr<Root::Image> logo = state.BrandingLogoMissing ? nullptr : LoadImageResource(kLogoPath, true);
    if (logo && !logo->Get_RFImage().lock())
        logo = nullptr;
    if (!logo)
        state.BrandingLogoMissing = true;
    Root::FontParameters parameters;
    parameters.Family = "Verdana";
    parameters.Size = 20;
    QEN::StrongPtr<Root::Font> font = parameters.Get_Font();

    const float scale = SplashScale(std::min(width, height));
    // Set before the label is measured, so the measured size matches the drawn one. The logo is
    // not text, so its size is multiplied by hand below.
    context.Set_TextScaling(Root::Vector2(scale, scale));
    const Root::Vector2 text = context.Func_GetTextDimensions(label, font, 0);
    const Root::Vector2 image
        = logo ? Root::Vector2(logo->Get_Size().X * scale, logo->Get_Size().Y * scale) : Root::Vector2(0.0f, 0.0f);
    // The label starts two text heights above the logo, which leaves one text height between them.
    // With a height of 1000, a logo 200 high and a text 30 high, y is 500 - 100 - 60 = 340, and
    // the text ends at 370 above a logo starting at 400.
    context.Func_DrawText(label,
        Root::Rect(width / 2 - text.X / 2, height / 2 - image.Y / 2 - 2 * text.Y, text.X, text.Y), faded, faded, font);
    if (logo)
        context.Func_DrawImage(logo, Root::Rect(width / 2 - image.X / 2, height / 2 - image.Y / 2, image.X, image.Y),
            faded, Root::Rect(0, 0, 1, 1));
    // Reached once the countdown is clamped to zero, where the division gives exactly 1.
    if (state.BrandingSplashProgress >= 1.0f) {
        state.BrandingSplashProgress = 1.0f;
        state.BrandingSplashDone = true;
    }
}

} // namespace

// Sides of 1408 or more scale up, smaller ones scale down. A side of 2816 gives m = 2 and a scale
// of 4 / 2 = 2; a side of 704 gives m = 0.5 and 1 / 2. The lower limit of 1 keeps an empty canvas
// from dividing by zero.
float SplashScale(float smallerSide)
{
    const double m = std::max(1.0, double(smallerSide)) / 1408.0;
    if (m >= 1.0) {
        // Doubling before the integer cast keeps half steps: m = 1.5 enters the rounding as 3,
        // where a direct cast would leave 1. The cap keeps the cast in range, and the next power
        // of two above it, 2^30, still fits an int32_t.
        const double doubled = std::min(2.0 * m, double(INT32_MAX / 2));
        return float(Root::Math::RoundPower2(int32_t(doubled)) / 2);
    }
    return 1.0f / float(Root::Math::RoundPower2(int32_t(Root::Math::RoundUp(1.0 / m, 1.0))));
}

void DrawCanvasHook(const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<QEN::Abstract>& canvasObject,
    const QEN::StrongPtr<QEN::Abstract>& contextObject, const Root::Rect& area)
{
    (void)owner;
    (void)area;
    QEN::StrongPtr<GUI::Canvas> canvas = CastTo<GUI::Canvas>(canvasObject);
    QEN::StrongPtr<GUI::RenderContext> context = CastTo<GUI::RenderContext>(contextObject);
    QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
    if (!canvas || !context || !renderer)
        return;
    QEN::StrongPtr<GameState> state = CastTo<GameState>(canvas->Metadata);
    if (!state)
        return;
    const OpenGL::Renderer::Enum_RenderPhase phase = renderer->CurrentPhase;
    // The shadow map phase prepares the scenes of the whole state and draws nothing on the canvas,
    // so it returns before any canvas is looked up.
    if (phase == OpenGL::Renderer::Enum_RenderPhase::E_ShadowMap) {
        // A copy: a scene's draw may run scripts that change the list.
        const QEN::Array<QEN::WeakPtr<Scene>> scenes = state->Scenes;
        for (const QEN::WeakPtr<Scene>& weak : scenes) {
            if (QEN::StrongPtr<Scene> scene = weak.lock())
                scene->Func_SceneDrawPrepare(context);
        }
        return;
    }
    const Root::Vector2 size = canvas->Get_Size().ScaleDpi();
    const float width = size.X, height = size.Y;

    // Cleared first, so a canvas without a record cannot leave the previously drawn one as the
    // current canvas.
    state->CurrentCanvas.reset();
    for (const QEN::StrongPtr<GameCanvas>& candidate : state->Canvases) {
        if (candidate && candidate->Canvas.lock() == canvas) {
            state->CurrentCanvas = candidate;
            break;
        }
    }
    QEN::StrongPtr<GameCanvas> gameCanvas = state->CurrentCanvas.lock();
    // BindOne sets the Metadata and adds the record together, so a canvas with a state but no
    // record breaks that rule and is reported.
    if (!gameCanvas) {
        QEN::FailCheck("gameCanvas");
        return;
    }
    // The loading screen belongs to the draw phase alone, while the views are also drawn in the
    // renderer's other phases apart from the shadow map.
    if (gameCanvas->Scenes.empty()) {
        if (phase == OpenGL::Renderer::Enum_RenderPhase::E_Draw)
            DrawLoadingScreen(*context, width, height);
    } else {
        DrawViews(*gameCanvas, context, width, height);
    }
    renderer->ViewportMinZ = 1.0f;
    renderer->ViewportMaxZ = 1024.0f;
    if (Root::gSystemLogOptions.DisplayFPS && phase == OpenGL::Renderer::Enum_RenderPhase::E_Draw) {
        // DrawSplash changes the text scaling of the context, so the overlay sets its own before
        // drawing.
        context->Set_TextScaling(Root::Vector2(1.0f, 1.0f));
        context->Func_DrawText(OverlayText(*canvas), Root::Rect(0, 0, 0, 0), kWhite, kWhite, nullptr);
    }
    if (!state->BrandingSplashDone)
        DrawSplash(*state, *canvas, *context, width, height);
}

QEN::StrongPtr<Root::Image> LoadImageResource(const String& path, bool cache)
{
    // These exact texts are the content types the logo's file records carry.
    static constexpr const char* kPngType = "iamge/png";
    static constexpr const char* kSvgType = "iamge/svg";
    // Lower case is used for the comparison only; the path is still tried exactly as it was given.
    const String extension = Root::Text::Func_CaseLower(Root::Filesystem::Func_GetExtension(path));
    String base = Root::Filesystem::Func_GetDirectory(path);
    // The slash is added only after a non-empty directory, so a bare file name stays relative and
    // does not turn into a path from the root.
    if (!base.empty() && base.back() != '/')
        base += "/";
    base += Root::Filesystem::Func_GetFilename(path);
    struct Attempt {
        String path;
        const char* contentType;
    };
    QEN::Array<Attempt> attempts;
    if (extension == ".png") {
        attempts = { { path, kPngType }, { base + ".svg", kSvgType } };
    } else if (extension == ".svg") {
        attempts = { { path, kSvgType }, { base + ".png", kPngType } };
    } else {
        // With an unknown extension the path is tried first without a content type, then as ".svg"
        // and ".png" beside it.
        attempts = { { path, nullptr }, { base + ".svg", kSvgType }, { base + ".png", kPngType } };
    }
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(Root::Image::sType);
    for (const Attempt& attempt : attempts) {
        QEN::Array<String> types;
        if (attempt.contentType)
            types.push_back(attempt.contentType);
        QEN::StrongPtr<Root::Resource> resource
            = Root::detail::MakeInstantResource({ attempt.path }, types, true, cache, type);
        // A resource that is not an image counts as a failed attempt, and the loop goes on to the
        // next one.
        if (QEN::StrongPtr<Root::Image> image = CastTo<Root::Image>(resource))
            return image;
    }
    return nullptr;
}

} // namespace Game
