// Shadow depth maps through the OpenGL renderer under the test display: a Draw pass collects a scene with a
// shadow-mapped light and a solid box in front of it, the ShadowMap pass renders the light's depth map, and the depth
// texture, read back from its surface, holds the box where the light's projection puts it and the cleared depth
// everywhere else.
#include "API/Game/objects/Light.h"
#include "GamePixelFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace GamePixels;

// A solid box, drawn through the render context in world coordinates.
class BoxObject : public Game::Object {
    QEN_OBJECT(BoxObject)

public:
    static QEN::StrongPtr<BoxObject> Make(const Root::Vector3& position, const Root::Vector3& size)
    {
        sType = Game::Object::sType;
        QEN::StrongPtr<BoxObject> object = QEN::NewPtr<BoxObject>();
        object->Position = position;
        object->BoundingBox = Root::Box(-size.X / 2, -size.Y / 2, -size.Z / 2, size.X, size.Y, size.Z);
        object->m_size = size;
        return object;
    }
    void Func_DrawProcess(const QEN::StrongPtr<Game::Scene>& scene) override
    {
        scene->RenderList.push_back(Game::MakeRenderEntry(*scene, *this));
        Object::Func_DrawProcess(scene);
    }
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context) override
    {
        ++draws;
        // Faces only: outlines would widen its footprint by a pixel on each side.
        context->Func_Draw3DBox(
            Position, m_size, Root::Vector4(0, 0, 0, 1), Root::Color(0, 0, 0, 0), Root::Color(255, 255, 255, 255));
    }
    int draws = 0;

private:
    Root::Vector3 m_size;
};

// The depth texture of the light, read back through its surface; rows from the bottom.
std::vector<float> ReadDepth(const Game::Light& light, int size)
{
    std::vector<float> depth(size_t(size) * size_t(size), -1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(light.ShadowSurface->Framebuffer));
    glReadPixels(0, 0, size, size, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return depth;
}

// Window depth of a world point through the light's shadow matrix (row vectors, then the divide by w).
float ShadowDepth(const Root::Matrix4x4& m, const Root::Vector3& p)
{
    const float z = p.X * m.M13 + p.Y * m.M23 + p.Z * m.M33 + m.M43;
    const float w = p.X * m.M14 + p.Y * m.M24 + p.Z * m.M34 + m.M44;
    return (z / w + 1) / 2;
}

class GameShadowPixels : public GameViewPixels {
protected:
    // The canvas's passes draw the scene: its list in the Draw pass, its lights' depth maps in the ShadowMap pass.
    static void DrawScene(const QEN::StrongPtr<Game::Scene>& scene)
    {
        g_draw = [scene](const QEN::StrongPtr<GUI::RenderContext>& context) {
            if (ActiveGL().CurrentPhase == Phase::E_ShadowMap)
                scene->Func_SceneDrawPrepare(context);
            else
                scene->Func_Draw(context);
        };
    }
};

TEST_F(GameShadowPixels, AShadowMappedLightsDepthMapReceivesTheDepthOfADrawnBox)
{
    struct Case {
        const char* name;
        Game::Light::Enum_LightStyle style;
        float spotOuter;
        // Pixels the box's front face covers across the 64-pixel map: 50 of 346.4 units (twice the length of the
        // light's scale) for the orthographic map; (25 / 475) / tan(0.5) of the half map for the spot light, whose
        // field of view is twice its outer angle.
        float width;
    };
    const Case cases[] = {
        { "directional: orthographic", Game::Light::Enum_LightStyle::E_Directional, 2.0f, 50.0f / 346.4102f * 64 },
        { "spot: perspective", Game::Light::Enum_LightStyle::E_Spot, 0.5f, float(25.0 / 475.0 / std::tan(0.5) * 64) },
    };
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(32, 32);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QEN::StrongPtr<Game::Scene> scene = Game::Scene::Func__New();
        scene->OwnerInstance = scene;
        scene->Frozen = false;
        scenes.push_back(scene);
        QEN::StrongPtr<Game::Light> light = Game::Light::Func__New();
        light->Style = item.style;
        light->Shadowing = Game::Light::Enum_ShadowingMode::E_ShadowMap;
        light->ShadowResolution = 40;
        light->SpotOuterAngle = item.spotOuter;
        light->Scale = Root::Vector3(100, 100, 100);
        scene->Func__Add_Children(light);
        // The light looks along +X; the box's near face is 475 units ahead of it.
        QEN::StrongPtr<BoxObject> box = BoxObject::Make(Root::Vector3(500, 0, 0), Root::Vector3(50, 50, 50));
        scene->Func__Add_Children(box);

        DrawScene(scene);
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        ASSERT_EQ(scene->RenderLights.size(), 1u);
        const int drawsBefore = box->draws;
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_ShadowMap));
        // The shadow pass draws the list of the last Draw pass.
        EXPECT_EQ(box->draws, drawsBefore + 1);

        // 40 rounds up to 64, which this renderer can make.
        EXPECT_EQ(light->ShadowResolution, 64);
        ASSERT_EQ(light->ShadowTextures.size(), 1u);
        ASSERT_TRUE(light->ShadowTextures[0]);
        EXPECT_EQ(light->ShadowTextures[0]->Width, 64);
        ASSERT_TRUE(light->ShadowSurface);
        ASSERT_EQ(light->MatrixShadows.size(), 1u);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        const std::vector<float> depth = ReadDepth(*light, 64);
        // Cleared where nothing was drawn.
        EXPECT_EQ(depth[0], 1.0f);
        EXPECT_EQ(depth[size_t(63 * 64 + 63)], 1.0f);
        // The centre holds the near face, at the depth the shadow matrix gives it.
        const float expected = ShadowDepth(light->MatrixShadows[0], Root::Vector3(475, 0, 0));
        EXPECT_GT(expected, 0.0f);
        EXPECT_LT(expected, 1.0f);
        EXPECT_NEAR(depth[size_t(32 * 64 + 32)], expected, 1e-3);
        int covered = 0;
        for (int x = 0; x < 64; ++x)
            covered += depth[size_t(32 * 64 + x)] < 1.0f ? 1 : 0;
        EXPECT_NEAR(covered, item.width, 1.5);

        // A second frame at the same size keeps the texture and the surface.
        const QEN::StrongPtr<Root::Image> texture = light->ShadowTextures[0];
        const QEN::StrongPtr<OpenGL::Surface> surface = light->ShadowSurface;
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_ShadowMap));
        EXPECT_EQ(light->ShadowTextures[0].Ptr(), texture.Ptr());
        EXPECT_EQ(light->ShadowSurface.Ptr(), surface.Ptr());
        g_draw = nullptr;
    }
}

// A light whose shadowing is off gets no depth map; a scene's shadow pass without a default camera reports it and
// draws nothing.
TEST_F(GameShadowPixels, OnlyShadowMappedLightsOfAScenesWithARangeGetDepthMaps)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(32, 32);
    QEN::StrongPtr<Game::Scene> scene = Game::Scene::Func__New();
    scene->OwnerInstance = scene;
    scenes.push_back(scene);
    QEN::StrongPtr<Game::Light> plain = Game::Light::Func__New();
    scene->Func__Add_Children(plain);
    QEN::StrongPtr<Game::Light> shadowed = Game::Light::Func__New();
    shadowed->Shadowing = Game::Light::Enum_ShadowingMode::E_ShadowMap;
    shadowed->ShadowResolution = 10;
    scene->Func__Add_Children(shadowed);
    DrawScene(scene);
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    ASSERT_EQ(scene->RenderLights.size(), 2u);
    QEN::StrongPtr<Game::Camera> camera = scene->DefaultCamera;
    scene->DefaultCamera = nullptr;
    QEN::LogCapture logged;
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_ShadowMap));
    EXPECT_TRUE(logged.Contains(Root::Enum_LogLevel::E_Error, "A scene without a default camera has no shadow range."))
        << logged.Text();
    EXPECT_TRUE(shadowed->ShadowTextures.empty());
    scene->DefaultCamera = camera;
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_ShadowMap));
    EXPECT_TRUE(plain->ShadowTextures.empty());
    EXPECT_FALSE(plain->ShadowSurface);
    // 10 is raised to the smallest map, 32.
    ASSERT_EQ(shadowed->ShadowTextures.size(), 1u);
    EXPECT_EQ(shadowed->ShadowTextures[0]->Width, 32);
    EXPECT_EQ(shadowed->ShadowResolution, 32);
    g_draw = nullptr;
}

} // namespace
