// The views' particle pass through the effects facade under the test display: a fake effect library records what the
// view hands its manager and renderer (the layer's viewer, the time step, the camera and draw parameters, the two
// layer draws and the background handed over between them), and its layer draws paint the framebuffer, so that the
// render window's background texture, read back from GL, shows what the back layer left and not the front layer.
// The managers are the ones the model drawing makes for an effect model drawn in the pass: the scene's for a
// hologram of the scene, the view's own for a pass without a scene.
#include "API/Game/objects/Hologram.h"
#include "API/OpenGL/EffectBackgroundTexture.h"
#include "API/OpenGL/ParticleEffects.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RenderContext.h"
#include "API/Root/resources/Model.h"
#include "GamePixelFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace GamePixels;
namespace Effects = OpenGL::ParticleEffects;

// Everything the fake library is told, in order.
struct Record {
    std::vector<std::string> calls;
    Effects::LayerParameter layer;
    Effects::UpdateParameter update;
    Effects::DrawParameter back, front;
    Effects::Matrix projection {}, camera {};
    float time = -1;
    uint32_t background = 0;
    int managers = 0;
    int renderers = 0;
};

// Paints a square of the framebuffer, as a layer's particles would.
void Paint(int x, int y, float red, float green, float blue)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, 6, 6);
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

class RecordingManager final : public Effects::Manager {
public:
    explicit RecordingManager(Record& record)
        : m_record(record)
    {
    }
    Effects::Handle Play(const Effects::Effect&, const Root::Vector3&) override
    {
        m_record.calls.push_back("play");
        return 1;
    }
    void SetRemovingCallback(Effects::Handle, std::function<void()>) override { }
    void Show(Effects::Handle) override { }
    void Stop(Effects::Handle) override { }
    void SetMatrix(Effects::Handle, const std::array<float, 12>&) override { }
    void SetAllColor(Effects::Handle, const Root::Color&) override { }
    void SetSpeed(Effects::Handle, float) override { }
    void SetLayerParameter(int32_t layer, const Effects::LayerParameter& parameter) override
    {
        m_record.calls.push_back("layer " + std::to_string(layer));
        m_record.layer = parameter;
    }
    void Update(const Effects::UpdateParameter& parameter) override
    {
        m_record.calls.push_back("update");
        m_record.update = parameter;
    }
    void DrawBack(const Effects::DrawParameter& parameter) override
    {
        m_record.calls.push_back("draw back");
        m_record.back = parameter;
        Paint(2, 2, 1, 0, 0);
    }
    void DrawFront(const Effects::DrawParameter& parameter) override
    {
        m_record.calls.push_back("draw front");
        m_record.front = parameter;
        Paint(12, 12, 0, 0, 1);
    }

private:
    Record& m_record;
};

class RecordingRenderer final : public Effects::EffectRenderer {
public:
    explicit RecordingRenderer(Record& record)
        : m_record(record)
    {
    }
    void SetProjectionMatrix(const Effects::Matrix& matrix) override
    {
        m_record.calls.push_back("projection");
        m_record.projection = matrix;
    }
    void SetCameraMatrix(const Effects::Matrix& matrix) override
    {
        m_record.calls.push_back("camera");
        m_record.camera = matrix;
    }
    void SetTime(float seconds) override
    {
        m_record.calls.push_back("time");
        m_record.time = seconds;
    }
    void BeginRendering() override { m_record.calls.push_back("begin"); }
    void EndRendering() override { m_record.calls.push_back("end"); }
    void SetBackground(uint32_t texture, bool hasMipmap) override
    {
        m_record.calls.push_back(hasMipmap ? "background with mipmaps" : "background");
        m_record.background = texture;
    }

private:
    Record& m_record;
};

class RecordingLibrary final : public Effects::Library {
public:
    explicit RecordingLibrary(Record& record)
        : m_record(record)
        , m_renderer(record)
    {
    }
    bool CreateRenderer() override
    {
        ++m_record.renderers;
        m_made = true;
        return true;
    }
    void ReleaseRenderer() override { m_made = false; }
    Effects::EffectRenderer* GetRenderer() override { return m_made ? &m_renderer : nullptr; }
    std::shared_ptr<Effects::Manager> CreateManager(int32_t) override
    {
        ++m_record.managers;
        return std::make_shared<RecordingManager>(m_record);
    }
    std::shared_ptr<Effects::Effect> Load(Effects::FileInterface&, const std::u16string&) override { return nullptr; }

private:
    Record& m_record;
    RecordingRenderer m_renderer;
    bool m_made = false;
};

// An effect model, as the model import makes one from an effect file.
QEN::StrongPtr<Root::Model> EffectModel()
{
    QEN::StrongPtr<Root::Model> model = Root::Model::Func__New();
    QEN::StrongPtr<OpenGL::RFModel> format = OpenGL::RFModel::Func__New();
    format->Effect = std::make_shared<Effects::Effect>();
    model->AddFormat(format);
    return model;
}

Effects::Matrix Floats(const Root::Matrix4x4& matrix)
{
    Effects::Matrix floats;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            floats[size_t(row * 4 + column)] = matrix.Element(row, column);
    return floats;
}

// The view's own manager gets the effect a native DrawBelow handler draws in a pass without a scene.
QEN::StrongPtr<Root::Model> g_handlerModel;
void DrawEffectModel(
    QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>, QEN::StrongPtr<QEN::Abstract> context)
{
    if (auto* gl = dynamic_cast<OpenGL::RenderContext*>(context.Ptr()))
        gl->Func_DrawModel(g_handlerModel, 0, 1.0, 1.0, 0, Root::ColorHDR(1, 1, 1, 1));
}

class ViewEffects : public GameViewPixels {
protected:
    void SetUp() override
    {
        // The renderer of the library is made with the render window: installed first.
        Effects::Install(std::make_unique<RecordingLibrary>(record));
        GameViewPixels::SetUp();
    }
    void TearDown() override
    {
        GameViewPixels::TearDown();
        g_handlerModel = nullptr;
        Effects::Install(nullptr);
    }

    // Runs the canvas's pass of that phase with the given frame time, drawing the view.
    void Pass(const QEN::StrongPtr<GUI::Canvas>& canvas, Phase phase, float frameTime)
    {
        canvas->DrawInterval = frameTime;
        ActiveGL().Func_Render(canvas, int32_t(phase));
    }

    Record record;
};

TEST_F(ViewEffects, ADrawPassStepsAndDrawsTheScenesManagerWithTheBackgroundCopiedBetweenTheLayers)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(32, 32);
    EXPECT_EQ(record.renderers, 1);
    // A scene cleared to green holds a hologram of an effect model; the view's time is 2.5 s.
    QEN::StrongPtr<Game::View> view = ColourView(0, 32, 32, Root::ColorHDR(0, 1, 0, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    QEN::StrongPtr<Root::Model> model = EffectModel();
    QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
    hologram->Parameters.Type = Game::HologramParameters::Enum_HologramType::E_Custom;
    hologram->Parameters.Model = model;
    hologram->Position = Root::Vector3(100, 0, 0);
    scene->Func__Add_Children(hologram);
    view->Time = 2.5f;
    view->EffekseerTime = 0.01f;
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };

    // The passes that draw no picture step nothing.
    for (const Phase phase : { Phase::E_ShadowMap, Phase::E_HitTest }) {
        Pass(canvas, phase, 0.02f);
        EXPECT_TRUE(record.calls.empty()) << int(phase);
        EXPECT_EQ(view->EffekseerTime, 0.01f);
    }

    Pass(canvas, Phase::E_Draw, 0.02f);
    // The hologram's draw made the scene's manager and played the effect in it; then the view's pass.
    EXPECT_EQ(record.managers, 1);
    ASSERT_TRUE(scene->EffectManager.manager);
    EXPECT_FALSE(view->EffectManager.manager);
    const std::vector<std::string> expected = { "play", "layer 0", "update", "time", "projection", "camera", "begin",
        "draw back", "end", "background", "begin", "draw front", "end" };
    EXPECT_EQ(record.calls, expected);
    // One 1/60 s frame of the 0.03 s gathered is taken.
    EXPECT_NEAR(view->EffekseerTime, 0.03f - 0.016666668f, 1e-6f);
    EXPECT_EQ(record.update.DeltaFrame, 1.0f);
    EXPECT_EQ(record.update.UpdateInterval, 0.02f);
    EXPECT_TRUE(record.update.SyncUpdateInstances);
    EXPECT_EQ(record.time, 2.5f);

    // The default camera stands 600 units behind the origin looking along +X, +Z up, orthographic over the 32 by 32
    // pixels, from 32 to 8192 units.
    const Game::Camera& camera = *view->ManagedCamera;
    EXPECT_EQ(camera.VectorSource, Root::Vector3(-600, 0, 0));
    EXPECT_EQ(record.layer.ViewerPosition, camera.VectorSource);
    EXPECT_EQ(record.layer.DistanceBias, 0.0f);
    const Effects::Matrix lookAt = Floats(
        Root::Matrix4x4::CreateLookAt(Root::Vector3(-600, 0, 0), Root::Vector3(0, 0, 0), Root::Vector3(0, 0, 1)));
    const Effects::Matrix ortho = Floats(Root::Matrix4x4::CreateOrtho(32, 32, 32, 8192));
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(record.camera[i], lookAt[i], 1e-4f) << i;
        EXPECT_NEAR(record.projection[i], ortho[i], 1e-6f) << i;
    }
    for (const Effects::DrawParameter* parameter : { &record.back, &record.front }) {
        EXPECT_EQ(parameter->CameraCullingMask, -1);
        EXPECT_EQ(parameter->ZNear, 32.0f);
        EXPECT_EQ(parameter->ZFar, 8192.0f);
        EXPECT_EQ(parameter->ViewProjectionMatrix, record.camera);
        EXPECT_EQ(parameter->CameraPosition, Root::Vector3(-600, 0, 0));
        EXPECT_EQ(parameter->CameraFrontDirection, Root::Vector3(1, 0, 0));
    }

    // The window's background texture at the canvas size holds the scene and the back layer's red square, not the
    // front layer's blue one, which the canvas shows.
    OpenGL::RendererWindow& window = *ActiveGL().RendererWindows[0];
    ASSERT_TRUE(window.EffectBackground);
    const OpenGL::EffectBackgroundTexture& background = *window.EffectBackground;
    EXPECT_EQ(background.Width, 32);
    EXPECT_EQ(background.Height, 32);
    ASSERT_NE(background.Texture, 0u);
    EXPECT_EQ(record.background, background.Texture);
    std::vector<uint8_t> copied(32 * 32 * 4);
    glBindTexture(GL_TEXTURE_2D, background.Texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, copied.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    auto texel = [&](int x, int y) {
        const uint8_t* p = &copied[(size_t(y) * 32 + size_t(x)) * 4];
        return Pixel { p[0], p[1], p[2], p[3] };
    };
    EXPECT_EQ(texel(4, 4), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(texel(14, 14), (Pixel { 0, 255, 0, 255 }));
    EXPECT_EQ(texel(28, 28), (Pixel { 0, 255, 0, 255 }));
    EXPECT_EQ(PixelAt(14, 14), (Pixel { 0, 0, 255, 255 }));
    EXPECT_EQ(PixelAt(4, 4), (Pixel { 255, 0, 0, 255 }));

    // The same size keeps the texture; another canvas size makes a new one of that size.
    record.calls.clear();
    Pass(canvas, Phase::E_Draw, 0.01f);
    EXPECT_EQ(window.EffectBackground.get(), &background);
    EXPECT_EQ(record.managers, 1);
    canvas->Set_Size(Root::Vector2(48, 40));
    window.SurfaceDraw = OpenGL::Surface::Func__New2(48, 40);
    ActiveGL().CurrentRenderViewport = Root::Rect(0, 0, 48, 40);
    view->Scale = Root::Vector3(48, 40, 1);
    Pass(canvas, Phase::E_Draw, 0.01f);
    ASSERT_TRUE(window.EffectBackground);
    EXPECT_EQ(window.EffectBackground->Width, 48);
    EXPECT_EQ(window.EffectBackground->Height, 40);
    EXPECT_EQ(record.background, window.EffectBackground->Texture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ViewEffects, APassWithoutASceneRunsTheViewsOwnManagerAndWithoutAWindowStepsHalfASecond)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(32, 32);
    // A view that shows no scene; its DrawBelow handler draws an effect model.
    QEN::StrongPtr<Game::View> view = Game::View::Func__New();
    view->Scale = Root::Vector3(32, 32, 1);
    g_handlerModel = EffectModel();
    view->Event_DrawBelow = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal),
        reinterpret_cast<Root::Script::InternalFunction>(&DrawEffectModel), "");
    QEN::StrongPtr<GUI::RenderContext> context;
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& given) {
        context = given;
        view->Func_Draw(given);
    };
    Pass(canvas, Phase::E_Draw, 0.04f);
    ASSERT_TRUE(view->EffectManager.manager);
    EXPECT_EQ(record.managers, 1);
    ASSERT_FALSE(record.calls.empty());
    EXPECT_EQ(record.calls.front(), "play");
    EXPECT_EQ(record.update.UpdateInterval, 0.04f);
    // Two whole frames of the 0.04 s are taken.
    EXPECT_NEAR(view->EffekseerTime, 0.04f - 2 * 0.016666668f, 1e-6f);

    // Drawn with no render window current: the step is half a second and nothing is copied.
    ASSERT_TRUE(context);
    record.calls.clear();
    view->EffekseerTime = 0;
    ActiveGL().CurrentRenderWindow = {};
    ActiveGL().CurrentPhase = Phase::E_Draw;
    view->Func_Draw(context);
    EXPECT_EQ(record.update.UpdateInterval, 0.5f);
    EXPECT_GE(view->EffekseerTime, 0.0f);
    EXPECT_LT(view->EffekseerTime, 0.016666668f);
    const std::vector<std::string> withoutCopy = { "layer 0", "update", "time", "projection", "camera", "begin",
        "draw back", "end", "begin", "draw front", "end" };
    // The handler's model draw shows the instance it plays before the pass.
    std::vector<std::string> pass(record.calls.begin() + (record.calls.front() == "play" ? 1 : 0), record.calls.end());
    EXPECT_EQ(pass, withoutCopy);
    // A copy of the view starts without its manager; an assignment keeps the target's own.
    QEN::StrongPtr<Game::View> copy = Game::CastTo<Game::View>(view->AbstractClone());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->EffectManager.manager);
    QEN::StrongPtr<Game::View> other = Game::View::Func__New();
    other->Overwrite(view);
    EXPECT_FALSE(other->EffectManager.manager);
    EXPECT_TRUE(view->EffectManager.manager);
}

} // namespace
