// Views drawn on an OpenGL canvas under the test display with Mesa's software renderer: two views side by side clear
// their rectangles to their cameras' colours, a view with a render image fills the image's texture and leaves the
// canvas alone, and a view draw leaves the renderer's matrices, viewport and depth test as it found them. The
// two-view frame is written to the build tree as "game-two-views.png".
#include "GamePixelFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace GamePixels;

// A scene object that records its draws.
class RecordingObject : public Game::Object {
    QEN_OBJECT(RecordingObject)

public:
    static QEN::StrongPtr<RecordingObject> Make(const char* name, std::vector<std::string>* log)
    {
        // Typed as a plain object for the tree and the scripts.
        sType = Game::Object::sType;
        QEN::StrongPtr<RecordingObject> object = QEN::NewPtr<RecordingObject>();
        object->Name = name;
        object->m_log = log;
        return object;
    }
    void Func_DrawProcess(const QEN::StrongPtr<Game::Scene>& scene) override
    {
        Game::RenderEntry entry = Game::MakeRenderEntry(*scene, *this);
        entry.Sorting = 1;
        entry.DepthNear = depthNear;
        entry.DepthFar = depthFar;
        scene->RenderList.push_back(entry);
        Object::Func_DrawProcess(scene);
    }
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context) override
    {
        m_log->push_back(Name);
        if (onDraw)
            onDraw(context);
    }
    float depthNear = 0, depthFar = 0;
    // Runs after each draw is recorded.
    std::function<void(const QEN::StrongPtr<GUI::RenderContext>&)> onDraw;

private:
    std::vector<std::string>* m_log = nullptr;
};

TEST_F(GameViewPixels, TwoViewsClearTheirOwnRectanglesAndRestoreTheRenderer)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 32);
    QEN::StrongPtr<Game::View> left = ColourView(0, 32, 32, Root::ColorHDR(1, 0, 0, 1));
    QEN::StrongPtr<Game::View> right = ColourView(32, 32, 32, Root::ColorHDR(0, 0, 1, 1));
    // A label in the right scene, ahead of its camera and turned to face it.
    QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
    label->Text = "Hi";
    label->Position = Root::Vector3(10, 0, 0);
    label->Orientation = Root::Vector4(0, -0.70710678f, 0, 0.70710678f);
    scenes.back()->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
    scenes.back()->Func__Add_Children(label);
    struct State {
        Root::Rect viewport;
        Root::Matrix4x4 world, view, projection;
        bool depth;
        GLboolean glDepth;
    } before {}, after {};
    auto capture = [](State& state) {
        OpenGL::Renderer& renderer = ActiveGL();
        state = { renderer.Viewport, renderer.MatrixWorld, renderer.MatrixView, renderer.MatrixProjection,
            renderer.CurrentDepth, glIsEnabled(GL_DEPTH_TEST) };
    };
    bool drew = false;
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) {
        OpenGL::Func_Enable(2);
        capture(before);
        left->Func_Draw(context);
        right->Func_Draw(context);
        capture(after);
        drew = true;
    };
    QEN::LogCapture logged;
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    ASSERT_TRUE(drew);
    // The label draws nothing on the OpenGL context, and says nothing about it.
    EXPECT_EQ(logged.Text().find("Warning"), std::string::npos) << logged.Text();
    EXPECT_EQ(PixelAt(8, 16), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(PixelAt(31, 0), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(PixelAt(32, 31), (Pixel { 0, 0, 255, 255 }));
    EXPECT_EQ(PixelAt(63, 1), (Pixel { 0, 0, 255, 255 }));
    WriteScreenshot(64, 32, "game-two-views");
    // The label's text shows in the right view only, from about its centre, where the scene's origin is, rightwards.
    int ink = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const Pixel pixel = PixelAt(x, y);
            if (x < 32) {
                EXPECT_EQ(pixel, (Pixel { 255, 0, 0, 255 })) << x << "," << y;
            } else if (!(pixel == Pixel { 0, 0, 255, 255 })) {
                ++ink;
                EXPECT_TRUE(x >= 44) << x << "," << y;
            }
        }
    EXPECT_GT(ink, 20);

    EXPECT_EQ(after.viewport, before.viewport);
    EXPECT_EQ(after.world, before.world);
    EXPECT_EQ(after.view, before.view);
    EXPECT_EQ(after.projection, before.projection);
    EXPECT_TRUE(after.depth);
    EXPECT_TRUE(after.glDepth);
    // The pass wrote where it placed the eye back to the scene's camera.
    EXPECT_EQ(scenes[0]->DefaultCamera->VectorForward, Root::Vector3(1, 0, 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GameViewPixels, ARenderImageGetsThePixelsAndTheCanvasStaysUntouched)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 32);
    QEN::StrongPtr<Game::View> view = ColourView(0, 32, 16, Root::ColorHDR(1, 0, 1, 1));
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    view->RenderImage = image;
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    // The canvas keeps its own clear colour where the view would have drawn.
    EXPECT_EQ(PixelAt(8, 24), (Pixel { 0, 255, 0, 255 }));
    EXPECT_EQ(PixelAt(8, 8), (Pixel { 0, 255, 0, 255 }));
    ASSERT_TRUE(view->ManagedSurface);
    EXPECT_EQ(image->Width, 32);
    EXPECT_EQ(image->Height, 16);
    QEN::StrongPtr<OpenGL::RFTexture> texture = image->FindFormatAs<OpenGL::RFTexture>();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->TextureArea,
        Root::Rect(0, 16.0f / float(texture->Height), 32.0f / float(texture->Width), -16.0f / float(texture->Height)));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(view->ManagedSurface->Framebuffer));
    EXPECT_EQ(PixelAt(4, 4), (Pixel { 255, 0, 255, 255 }));
    EXPECT_EQ(PixelAt(31, 15), (Pixel { 255, 0, 255, 255 }));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A second frame at the same size makes nothing new.
    QEN::StrongPtr<OpenGL::Surface> surface = view->ManagedSurface;
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    EXPECT_EQ(view->ManagedSurface.Ptr(), surface.Ptr());
    EXPECT_EQ(image->FindFormatAs<OpenGL::RFTexture>().Ptr(), texture.Ptr());
}

TEST_F(GameViewPixels, TheSceneDrawOrdersCullsAndSkipsWhatTheHitTestMustNotSee)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(32, 32);
    QEN::StrongPtr<Game::View> view = ColourView(0, 32, 32, Root::ColorHDR(0, 0, 0, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    std::vector<std::string> drawn;
    auto add = [&](const char* name, Root::Vector3 position, float near, float far) {
        QEN::StrongPtr<RecordingObject> object = RecordingObject::Make(name, &drawn);
        object->Position = position;
        object->depthNear = near;
        object->depthFar = far;
        scene->Func__Add_Children(object);
        return object;
    };
    // The camera looks along +X from the scene's origin; the orthographic view is 32 units wide and high.
    add("near", { 0, 0, 0 }, 1, 2);
    add("far", { 0, 4, 0 }, 5, 6);
    QEN::StrongPtr<RecordingObject> wide = add("wide", { 0, -4, 0 }, 0, 10);
    add("outside", { 0, 100, 0 }, 7, 8);
    QEN::StrongPtr<RecordingObject> untouchable = add("untouchable", { 0, 0, 4 }, 3, 3);
    untouchable->CursorHitTest = false;
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    // The wide range contains others: its object is drawn in parts from now on, and the list was collected again.
    EXPECT_TRUE(wide->RenderSplit);
    // The insertion sort moves "far" ahead of "near"; "wide" overlaps its neighbours and keeps its place; "outside"
    // is culled. The hit-test pass reuses the list and skips what the cursor cannot hit.
    EXPECT_EQ(drawn, (std::vector<std::string> { "far", "near", "wide", "untouchable" }));
    drawn.clear();
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_HitTest));
    EXPECT_EQ(drawn, (std::vector<std::string> { "far", "near", "wide" }));
}

// A view that stands in the scene it shows would draw itself inside its own drawing without end: it is drawn once a
// frame, the scene's other objects with it, and the loop is reported once.
TEST_F(GameViewPixels, AViewInTheSceneItShowsIsNotDrawnInsideItself)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(32, 32);
    QEN::StrongPtr<Game::View> view = ColourView(0, 32, 32, Root::ColorHDR(0, 0, 1, 1));
    view->Name = "Mirror";
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    std::vector<std::string> drawn;
    QEN::StrongPtr<RecordingObject> probe = RecordingObject::Make("probe", &drawn);
    scene->Func__Add_Children(probe);
    scene->Func__Add_Children(view);
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    QEN::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        drawn.clear();
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        EXPECT_EQ(drawn, (std::vector<std::string> { "probe" })) << frame;
    }
    EXPECT_EQ(PixelAt(16, 16), (Pixel { 0, 0, 255, 255 }));
    size_t reports = 0;
    for (const auto& entry : log.Entries())
        reports += entry.message == "View not drawn inside its own drawing: Mirror";
    EXPECT_EQ(reports, 1u) << log.Text();
}

// An object whose draw draws its own scene again collects the scene's list anew, with an object added in between: the
// draw under way goes on with the list it began with, and the nested one draws the new list whole.
TEST_F(GameViewPixels, ASceneDrawnAgainFromOneOfItsObjectsFinishesTheListItBegan)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(32, 32);
    QEN::StrongPtr<Game::View> view = ColourView(0, 32, 32, Root::ColorHDR(0, 0, 0, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    std::vector<std::string> drawn;
    auto add = [&](const char* name, float depth) {
        QEN::StrongPtr<RecordingObject> object = RecordingObject::Make(name, &drawn);
        object->depthNear = depth;
        object->depthFar = depth;
        scene->Func__Add_Children(object);
        return object;
    };
    // Farthest first.
    add("first", 9);
    QEN::StrongPtr<RecordingObject> nesting = add("nesting", 7);
    add("second", 5);
    add("third", 3);
    bool inside = false;
    nesting->onDraw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) {
        if (inside)
            return;
        inside = true;
        add("late", 11);
        scene->Func_Draw(context);
        inside = false;
    };
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    QEN::LogCapture logged;
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    EXPECT_EQ(drawn,
        (std::vector<std::string> {
            "first", "nesting", "late", "first", "nesting", "second", "third", "second", "third" }));
    // The list the nested draw collected is the scene's afterwards: the hit-test pass draws it.
    drawn.clear();
    nesting->onDraw = nullptr;
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_HitTest));
    EXPECT_EQ(drawn, (std::vector<std::string> { "late", "first", "nesting", "second", "third" }));
    EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
}

} // namespace
