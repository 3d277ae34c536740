// Mesh drawing under the test display with Mesa's software renderer: pixels read back from the framebuffer at points
// the geometry decides, for plain, textured and skinned meshes, a mesh without indices and a missing material.
#include "API/GUI/Canvas.h"
#include "API/GUI/Container.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/RenderContext.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/MeshDrawMemo.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "GUI/GUIHandles.gen.h"
#include "ModelCanvasFixture.h"
#include "OpenGLTestTree.h"
#include "Platform/GLContext.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using OpenGL::ModelMaterial;
using OpenGL::ModelMesh;
using OpenGL::ModelMeshVertex;
using Root::Color;
using Root::ColorHDR;
using Toolkit::Testing::Settle;

testing::AssertionResult Shows(const QENTest::ModelFrame& frame, int x, int y, const Color& expected)
{
    const Color found = frame.At(x, y);
    if (std::abs(found.Red - expected.Red) <= 2 && std::abs(found.Green - expected.Green) <= 2
        && std::abs(found.Blue - expected.Blue) <= 2)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "at " << x << "," << y << ": " << int(found.Red) << "," << int(found.Green)
                                       << "," << int(found.Blue);
}

// Warnings, errors and fatal entries.
size_t Problems(const QEN::LogCapture& log)
{
    size_t count = 0;
    for (const QEN::LogRecord& record : log.Entries())
        count += record.level >= Root::Enum_LogLevel::E_Warning;
    return count;
}

const Color kWhite(255, 255, 255, 255);
const Color kBlack(0, 0, 0, 255);
const Color kRed(255, 0, 0, 255);
const Color kGreen(0, 255, 0, 255);
const Color kBlue(0, 0, 255, 255);
const Color kYellow(255, 255, 0, 255);

// A material that shows one flat colour through the built-in model shaders, which light nothing here: no ambient
// colour, only its emissive one.
ModelMaterial Glowing(const ColorHDR& color)
{
    ModelMaterial material;
    material.Ambient = ColorHDR(0, 0, 0, 1);
    material.Emissive = color;
    return material;
}

ModelMesh Triangle(float left, float top, float right, float bottom)
{
    ModelMesh mesh;
    mesh.Vertices
        = { ModelMeshVertex::Func__New7(left, bottom, 0, 0, 1), ModelMeshVertex::Func__New7(right, bottom, 0, 1, 1),
              ModelMeshVertex::Func__New7((left + right) / 2, top, 0, 0.5f, 0) };
    mesh.Indices = { 0, 1, 2 };
    return mesh;
}

// Corners top-left, top-right, bottom-right, bottom-left with texture coordinates 0 to 1.
ModelMesh Quad(float left, float top, float right, float bottom)
{
    ModelMesh mesh;
    mesh.Vertices = { ModelMeshVertex::Func__New7(left, top, 0, 0, 0), ModelMeshVertex::Func__New7(right, top, 0, 1, 0),
        ModelMeshVertex::Func__New7(right, bottom, 0, 1, 1), ModelMeshVertex::Func__New7(left, bottom, 0, 0, 1) };
    mesh.Indices = { 0, 2, 1, 0, 3, 2 };
    return mesh;
}

class MeshDraw : public QENTest::ModelCanvasTest {
protected:
    // A scene drawn one mesh a call, then merged into runs: both frames, the draw calls each way made, and what the
    // merged draw logged.
    struct BothWays {
        QENTest::ModelFrame single;
        uint64_t singleCalls = 0;
        QENTest::ModelFrame merged;
        uint64_t mergedCalls = 0;
        size_t mergedProblems = 0;
        std::string mergedLog;
    };

    BothWays DrawBothWays(const std::function<void(OpenGL::RenderContext&)>& scene)
    {
        BothWays both;
        OpenGL::SetImageBatching(false);
        uint64_t calls = OpenGL::ImmediateDrawCallCount();
        both.single = Draw(scene);
        both.singleCalls = OpenGL::ImmediateDrawCallCount() - calls;
        OpenGL::SetImageBatching(true);
        calls = OpenGL::ImmediateDrawCallCount();
        QEN::LogCapture log;
        both.merged = Draw(scene);
        both.mergedCalls = OpenGL::ImmediateDrawCallCount() - calls;
        both.mergedProblems = Problems(log);
        both.mergedLog = log.Text();
        return both;
    }
};

// A 32 by 8 texture with every alpha from 0 to 255 (the ones below the alpha test among them), as a material.
ModelMaterial AlphaRampMaterial()
{
    QEN::StrongPtr<Root::Image> ramp = GUI::Func_CreateImage(32, 8, Color(0, 0, 0, 0), true);
    QEN::StrongPtr<GUI::RFImage> pixels = GUI::RFImage::Of(ramp);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            pixels->Func_SetPixel(x, y, Color(uint8_t(x * 8), uint8_t(255 - y * 30), 90, uint8_t((y * 32 + x) & 255)));
    ModelMaterial material;
    material.TextureDiffuse = ramp;
    return material;
}

// A white ambient light for the model shader while it lives.
class WhiteAmbient {
public:
    explicit WhiteAmbient(OpenGL::Renderer& renderer)
        : m_renderer(renderer)
    {
        m_renderer.GlobalShaderUniforms.Set(
            OpenGL::ShaderSymbol("inAmbient"), Root::Variant(QEN::Array<float> { 1.0f, 1.0f, 1.0f, 1.0f }));
        m_renderer.GlobalShaderUniformsChanged = true;
    }
    ~WhiteAmbient()
    {
        m_renderer.GlobalShaderUniforms.mMap.erase(OpenGL::ShaderSymbol("inAmbient"));
        m_renderer.GlobalShaderUniformsChanged = true;
    }
    WhiteAmbient(const WhiteAmbient&) = delete;
    WhiteAmbient& operator=(const WhiteAmbient&) = delete;

private:
    OpenGL::Renderer& m_renderer;
};

TEST_F(MeshDraw, ATriangleTakesItsMaterialsColour)
{
    const ModelMesh mesh = Triangle(20, 10, 180, 110);
    QEN::LogCapture log;
    const QENTest::ModelFrame frame
        = Draw([&](OpenGL::RenderContext& context) { context.Func_DrawMesh(mesh, { Glowing(ColorHDR(1, 0, 0, 1)) }); });
    EXPECT_EQ(Problems(log), 0u) << log.Text();
    EXPECT_TRUE(Shows(frame, 100, 80, kRed));
    EXPECT_TRUE(Shows(frame, 100, 20, kRed));
    EXPECT_TRUE(Shows(frame, 30, 20, kWhite));
    EXPECT_TRUE(Shows(frame, 190, 100, kWhite));

    // A material with a shader of its own draws with it: the line shader shows the vertex colours.
    ModelMesh coloured = mesh;
    for (ModelMeshVertex& vertex : coloured.Vertices)
        vertex.Color = ColorHDR(0, 1, 0, 1);
    ModelMaterial own;
    own.Shader = QENTest::ActiveModelRenderer().ShaderLit;
    const QENTest::ModelFrame green
        = Draw([&](OpenGL::RenderContext& context) { context.Func_DrawMesh(coloured, { own }); });
    EXPECT_TRUE(Shows(green, 100, 80, kGreen));
}

TEST_F(MeshDraw, TheTextureWindowSamplesTheRightHalf)
{
    // Left half blue, right half yellow.
    QEN::StrongPtr<Root::Image> picture = GUI::Func_CreateImage(16, 16, kBlue, true);
    QEN::StrongPtr<GUI::RFImage> pixels = GUI::RFImage::Of(picture);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            pixels->Func_SetPixel(x, y, kYellow);
    ModelMaterial material;
    material.Shader = QENTest::ActiveModelRenderer().ShaderLit;
    material.TextureDiffuse = picture;
    const ModelMesh quad = Quad(20, 20, 180, 100);
    const QENTest::ModelFrame whole
        = Draw([&](OpenGL::RenderContext& context) { context.Func_DrawMesh(quad, { material }); });
    EXPECT_TRUE(Shows(whole, 40, 60, kBlue));
    EXPECT_TRUE(Shows(whole, 160, 60, kYellow));

    material.TextureDiffuseOffset = Root::Vector2(0.5f, 0.0f);
    material.TextureDiffuseScale = Root::Vector2(0.5f, 1.0f);
    const QENTest::ModelFrame right
        = Draw([&](OpenGL::RenderContext& context) { context.Func_DrawMesh(quad, { material }); });
    // Away from the edges, where filtering blends in the neighbouring texels.
    for (int x : { 50, 100, 150 })
        EXPECT_TRUE(Shows(right, x, 60, kYellow));
}

TEST_F(MeshDraw, ABoneMatrixMovesTheCornersItWeighs)
{
    // The right corners follow bone 1, the left ones bone 0.
    ModelMesh quad = Quad(20, 20, 60, 100);
    quad.BoneIDs = { 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
    quad.BoneWeights = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    const std::vector<ModelMaterial> materials { Glowing(ColorHDR(1, 0, 0, 1)) };
    const QEN::Array<ModelMaterial> glowing(materials.begin(), materials.end());
    const QEN::Array<Root::Matrix4x4> bones { Root::Matrix4x4(), Root::Matrix4x4::CreateTranslation({ 100, 0, 0 }) };
    const QENTest::ModelFrame skinned = Draw([&](OpenGL::RenderContext& context) {
        context.Func_DrawMesh(quad, glowing, ColorHDR(1, 1, 1, 1), ColorHDR(0, 0, 0, 1), bones);
    });
    EXPECT_TRUE(Shows(skinned, 40, 60, kRed));
    EXPECT_TRUE(Shows(skinned, 140, 60, kRed));
    EXPECT_TRUE(Shows(skinned, 170, 60, kWhite));

    // Bone 0 moved the whole quad; drawn again without bone matrices, bone 0 is the identity once more.
    ModelMesh rigid = quad;
    std::fill(rigid.BoneIDs.begin(), rigid.BoneIDs.end(), 0.0f);
    const QEN::Array<Root::Matrix4x4> moved { Root::Matrix4x4::CreateTranslation({ 100, 0, 0 }) };
    const QENTest::ModelFrame shifted = Draw([&](OpenGL::RenderContext& context) {
        context.Func_DrawMesh(rigid, glowing, ColorHDR(1, 1, 1, 1), ColorHDR(0, 0, 0, 1), moved);
    });
    EXPECT_TRUE(Shows(shifted, 40, 60, kWhite));
    EXPECT_TRUE(Shows(shifted, 140, 60, kRed));
    const QENTest::ModelFrame still
        = Draw([&](OpenGL::RenderContext& context) { context.Func_DrawMesh(rigid, glowing); });
    EXPECT_TRUE(Shows(still, 40, 60, kRed));
    EXPECT_TRUE(Shows(still, 140, 60, kWhite));
}

TEST_F(MeshDraw, NothingIsDrawnWithoutIndicesAndAMissingMaterialIsReported)
{
    ModelMesh unindexed = Triangle(20, 10, 180, 110);
    unindexed.Indices.clear();
    const uint64_t before = OpenGL::ImmediateDrawCallCount();
    QEN::LogCapture quiet;
    const QENTest::ModelFrame empty = Draw(
        [&](OpenGL::RenderContext& context) { context.Func_DrawMesh(unindexed, { Glowing(ColorHDR(1, 0, 0, 1)) }); });
    EXPECT_EQ(OpenGL::ImmediateDrawCallCount(), before);
    EXPECT_EQ(Problems(quiet), 0u) << quiet.Text();
    EXPECT_TRUE(Shows(empty, 100, 80, kWhite));

    // Index 1 of one material: reported, then drawn with the default material, whose white ambient colour shows the
    // ambient light published here.
    ModelMesh mesh = Triangle(20, 10, 180, 110);
    mesh.MaterialIndex = 1;
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    renderer.GlobalShaderUniforms.Set(
        OpenGL::ShaderSymbol("inAmbient"), Root::Variant(QEN::Array<float> { 0.5f, 0.25f, 0.0f, 1.0f }));
    renderer.GlobalShaderUniformsChanged = true;
    QEN::LogCapture log;
    const QENTest::ModelFrame frame
        = Draw([&](OpenGL::RenderContext& context) { context.Func_DrawMesh(mesh, { Glowing(ColorHDR(1, 0, 0, 1)) }); });
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid 'OpenGL.ModelMaterial' array index: 1, size: 1"))
        << log.Text();
    EXPECT_TRUE(Shows(frame, 100, 80, Color(128, 64, 0, 255)));
}

// An unlit mesh under a white ambient light with the default material, a white tint and white vertex colours is its
// bare texel: it goes through the colour shader without its vertex colour, and gives the pixels the model shader gives
// the same mesh with other vertex colours (which the model shader leaves out); a tint that is not white keeps the model
// shader, as its merged runs take it, with the tint per vertex.
TEST_F(MeshDraw, AMeshShadedAsItsTexelGoesThroughTheTexelShaderWithTheModelShadersPixels)
{
    const ModelMaterial material = AlphaRampMaterial();
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    const WhiteAmbient ambient(renderer);
    const ModelMesh white = Quad(20, 10, 180, 110);
    ModelMesh coloured = white;
    for (ModelMeshVertex& vertex : coloured.Vertices)
        vertex.Color = ColorHDR(0.2f, 0.4f, 0.6f, 1.0f);
    struct Case {
        const ModelMesh& mesh;
        ColorHDR tint;
        const OpenGL::Shader* expected;
    };
    const OpenGL::Shader* texel = OpenGL::TexelShader(renderer);
    ASSERT_NE(texel, nullptr);
    EXPECT_NE(texel, renderer.ShaderColor.Ptr());
    // Under the white ambient light and the default material the lighting terms leave the colours as they are.
    const OpenGL::Shader* model = OpenGL::VertexTintShader(renderer, true, true);
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model, OpenGL::VertexTintShader(renderer, true));
    const Case cases[] = { { white, ColorHDR(1, 1, 1, 1), texel }, { coloured, ColorHDR(1, 1, 1, 1), model },
        { white, ColorHDR(1, 1, 1, 0.5f), model } };
    std::vector<QENTest::ModelFrame> frames;
    for (const Case& c : cases) {
        QEN::WeakPtr<OpenGL::Shader> used;
        frames.push_back(Draw([&](OpenGL::RenderContext& context) {
            context.Func_DrawMesh(c.mesh, { material }, c.tint);
            OpenGL::FlushImageBatch();
            used = QENTest::ActiveModelRenderer().CurrentShader;
        }));
        EXPECT_EQ(used.lock().Ptr(), c.expected);
    }
    EXPECT_EQ(QENTest::DifferingBytes(frames[0].rgba, frames[1].rgba), 0u);
    EXPECT_GT(QENTest::DifferingBytes(frames[0].rgba, frames[2].rgba), 0u) << "the half-transparent tint shows";
    EXPECT_GT(QENTest::PaintedPixels(frames[0].rgba), frames[0].rgba.size() / 4 / 4) << "the quad covers the canvas";
}

// Under a perspective camera, where a corner's attributes are interpolated with its depth, a quad that recedes from
// the eye shows through the texel shader the pixels the model shader shows, merged into one run or drawn alone.
TEST_F(MeshDraw, UnderAPerspectiveCameraATexelMeshGivesTheModelShadersPixels)
{
    const ModelMaterial material = AlphaRampMaterial();
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    const WhiteAmbient ambient(renderer);
    // The left edge near the eye, the right one far; both windings, so that face culling leaves one of each pair.
    ModelMesh white;
    white.Vertices = { ModelMeshVertex::Func__New7(-2, 1, 0, 0, 0), ModelMeshVertex::Func__New7(2, 1, -6, 1, 0),
        ModelMeshVertex::Func__New7(2, -1, -6, 1, 1), ModelMeshVertex::Func__New7(-2, -1, 0, 0, 1) };
    white.Indices = { 0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3 };
    ModelMesh coloured = white;
    for (ModelMeshVertex& vertex : coloured.Vertices)
        vertex.Color = ColorHDR(0.2f, 0.4f, 0.6f, 1.0f);
    const Root::Matrix4x4 view
        = Root::Matrix4x4::CreateLookAt(Root::Vector3(0, 0, 4), Root::Vector3(0, 0, 0), Root::Vector3(0, 1, 0));
    const Root::Matrix4x4 projection = Root::Matrix4x4::CreatePerspectiveFov(1.0f, 200.0f / 120.0f, 0.1f, 100.0f);
    struct Case {
        const ModelMesh& mesh;
        bool texel;
        int copies;
    };
    const Case cases[] = { { white, true, 1 }, { coloured, false, 1 }, { white, true, 3 }, { coloured, false, 3 } };
    std::vector<QENTest::ModelFrame> frames;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "texel " << c.texel << ", copies " << c.copies);
        QEN::WeakPtr<OpenGL::Shader> used;
        OpenGL::RecordImmediateDraws(true);
        frames.push_back(Draw([&](OpenGL::RenderContext& context) {
            OpenGL::Renderer& active = QENTest::ActiveModelRenderer();
            const Root::Matrix4x4 savedView = active.Get_MatrixView();
            const Root::Matrix4x4 savedProjection = active.Get_MatrixProjection();
            active.Set_MatrixView(view);
            active.Set_MatrixProjection(projection);
            // Copies over one another, one run when merged: the same blend of the same pixels in both cases.
            for (int copy = 0; copy < c.copies; ++copy)
                context.Func_DrawMesh(c.mesh, { material }, ColorHDR(1, 1, 1, 1));
            OpenGL::FlushImageBatch();
            used = active.CurrentShader;
            active.Set_MatrixView(savedView);
            active.Set_MatrixProjection(savedProjection);
        }));
        const size_t calls = OpenGL::RecordedImmediateDraws().size();
        OpenGL::RecordImmediateDraws(false);
        EXPECT_EQ(used.lock().Ptr(),
            c.texel ? OpenGL::TexelShader(renderer) : OpenGL::VertexTintShader(renderer, true, true));
        if (c.texel)
            EXPECT_EQ(calls, 1u) << "the copies are one merged draw";
    }
    EXPECT_EQ(QENTest::DifferingBytes(frames[0].rgba, frames[1].rgba), 0u);
    EXPECT_EQ(QENTest::DifferingBytes(frames[2].rgba, frames[3].rgba), 0u);
    EXPECT_GT(QENTest::DifferingBytes(frames[0].rgba, frames[2].rgba), 0u) << "the copies blend over one another";
    EXPECT_GT(QENTest::PaintedPixels(frames[0].rgba), frames[0].rgba.size() / 4 / 16) << "the quad shows";
}

// The texel shader's choice follows every change of the published ambient light, back and forth, whatever the light
// was at the draw before.
TEST_F(MeshDraw, TheTexelShortcutFollowsEachChangeOfTheAmbientLight)
{
    ModelMaterial material;
    material.TextureDiffuse = GUI::Func_CreateImage(8, 8, Color(200, 100, 50, 255), true);
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    const ModelMesh quad = Quad(20, 10, 180, 110);
    struct Case {
        QEN::Array<float> ambient;
        bool texel;
    };
    const Case cases[] = { { { 1, 1, 1, 1 }, true }, { { 0.5f, 0.5f, 0.5f, 1 }, false }, { { 1, 1, 1, 1 }, true },
        { { 1, 1, 1, 1 }, true }, { { 1, 1, 0.99f, 1 }, false }, { { 1, 1, 1, 0.25f }, true }, { { 1, 1 }, false },
        { { 1, 1, 1 }, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<float>(c.ambient.begin(), c.ambient.end())));
        renderer.GlobalShaderUniforms.Set(OpenGL::ShaderSymbol("inAmbient"), Root::Variant(c.ambient));
        renderer.GlobalShaderUniformsChanged = true;
        QEN::WeakPtr<OpenGL::Shader> used;
        Draw([&](OpenGL::RenderContext& context) {
            context.Func_DrawMesh(quad, { material }, ColorHDR(1, 1, 1, 1));
            OpenGL::FlushImageBatch();
            used = QENTest::ActiveModelRenderer().CurrentShader;
        });
        EXPECT_EQ(
            used.lock().Ptr(), (c.texel ? OpenGL::TexelShader(renderer) : OpenGL::VertexTintShader(renderer, true)));
    }
    renderer.GlobalShaderUniforms.mMap.erase(OpenGL::ShaderSymbol("inAmbient"));
    renderer.GlobalShaderUniformsChanged = true;
}

TEST_F(MeshDraw, WithoutAPublishedAmbientLightTheModelShaderSeesNoAmbientLight)
{
    // Outside a scene nothing publishes an ambient light: a model lit by nothing else comes out black.
    ModelMaterial material;
    material.Ambient = ColorHDR(1, 0.5f, 0, 1);
    material.Diffuse = ColorHDR(0, 1, 0, 1);
    const ModelMesh mesh = Triangle(20, 10, 180, 110);
    const QENTest::ModelFrame plain = Draw(
        [&](OpenGL::RenderContext& context) { context.Func_DrawMesh(mesh, { material }, ColorHDR(1, 0.5f, 1, 1)); });
    EXPECT_TRUE(Shows(plain, 100, 80, Color(0, 0, 0, 255)));

    // A published ambient light lights it, and the animated shader sees it too.
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    renderer.GlobalShaderUniforms.Set(
        OpenGL::ShaderSymbol("inAmbient"), Root::Variant(QEN::Array<float> { 0.5f, 0.5f, 0.5f, 1.0f }));
    renderer.GlobalShaderUniformsChanged = true;
    ModelMesh skinned = mesh;
    skinned.BoneIDs.assign(12, 0.0f);
    skinned.BoneWeights = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    const QENTest::ModelFrame dimmed
        = Draw([&](OpenGL::RenderContext& context) { context.Func_DrawMesh(skinned, { material }); });
    EXPECT_TRUE(Shows(dimmed, 100, 80, Color(128, 64, 0, 255)));
}

// World matrices whose products with the canvas's projection are exact in single precision, so that a mesh taken
// into world space before the shader lands on the same pixels as one the shader moves.
Root::Matrix4x4 Placed(float x, float y, float scale, bool turned)
{
    Root::Matrix4x4 m = Root::Matrix4x4::CreateScaling(Root::Vector3(scale, scale, 1));
    if (turned) {
        // A quarter turn about the view axis: (x, y) to (-y, x).
        m = Root::Matrix4x4();
        m.M11 = 0, m.M12 = scale, m.M21 = -scale, m.M22 = 0;
    }
    m.M41 = x, m.M42 = y;
    return m;
}

// Whether a corner of the mesh under the world matrix lies beyond the edge of the 200 by 120 canvas, or on its right or
// bottom edge: there the clip coordinate is a product and the projection's offset, whose sum the driver may round
// the other way. On the left or top edge it is the offset alone, the driver's to the bit, and inside.
bool ReachesOut(const ModelMesh& mesh, const Root::Matrix4x4& world)
{
    for (const ModelMeshVertex& v : mesh.Vertices) {
        const float x = v.X * world.M11 + v.Y * world.M21 + world.M41;
        const float y = v.X * world.M12 + v.Y * world.M22 + world.M42;
        if (x < 0 || x >= 200 || y < 0 || y >= 120)
            return true;
    }
    return false;
}

TEST_F(MeshDraw, ConsecutiveLikeMeshesAreMergedIntoOneCallWithThePixelsOfOneCallEach)
{
    QEN::StrongPtr<Root::Image> picture = GUI::Func_CreateImage(4, 4, Color(200, 120, 40, 255), true);
    GUI::RFImage::Of(picture)->Func_SetPixel(1, 1, Color(20, 60, 220, 128));
    ModelMaterial textured = Glowing(ColorHDR(0.2f, 0.1f, 0, 1));
    textured.TextureDiffuse = picture;
    // Lit by the ambient light, which the scene sets again before every draw, the same each time but for a stretch.
    textured.Ambient = ColorHDR(1, 1, 1, 1);
    const QEN::Array<ModelMaterial> materials { textured, Glowing(ColorHDR(0, 0.6f, 0.3f, 1)) };
    ModelMesh square = Quad(0, 0, 8, 8);
    ModelMesh second = square;
    second.MaterialIndex = 1;
    ModelMesh skinned = square;
    skinned.BoneIDs.assign(16, 0.0f);
    skinned.BoneWeights = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    ModelMaterial own = Glowing(ColorHDR(1, 1, 1, 1));
    own.Shader = QENTest::ActiveModelRenderer().ShaderLit;
    const QEN::Array<ModelMaterial> owned { own };
    // What breaks a run, by draw: the other material, a tint, a blend function, a skinned mesh, a shader of its own;
    // a depth-test switch that is put back before the next draw does not.
    const auto scene = [&](OpenGL::RenderContext& context) {
        OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
        uint32_t seed = 4242;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFF;
        };
        for (int i = 0; i < 300; ++i) {
            // Inside the canvas (a turned square reaches 16 to the left of its place, a square 16 down): a mesh that
            // reaches out of the view breaks the run too.
            const Root::Matrix4x4 world
                = Placed(float(17 + next() % 167), float(1 + next() % 103), i % 7 == 0 ? 2.0f : 1.0f, i % 3 == 0);
            renderer.Set_MatrixWorld(world);
            const float ambient = i >= 125 && i < 145 ? 0.5f : 1.0f;
            renderer.GlobalShaderUniforms.Set(
                OpenGL::ShaderSymbol("inAmbient"), Root::Variant(QEN::Array<float> { ambient, ambient, ambient, 1 }));
            renderer.GlobalShaderUniformsChanged = true;
            renderer.GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::NoLight), Root::Variant(true));
            renderer.GlobalShaderDefinesChanged = true;
            const ColorHDR tint = i % 50 < 40 ? ColorHDR(1, 1, 1, 1) : ColorHDR(1, 0.5f, 0.5f, 0.75f);
            if (i % 41 == 40) {
                OpenGL::Func_BlendFunc(int32_t(OpenGL::Enum_Factor::E_SRC_ALPHA), int32_t(OpenGL::Enum_Factor::E_ONE));
                context.Func_DrawMesh(square, materials, tint);
                OpenGL::Func_BlendFunc(
                    int32_t(OpenGL::Enum_Factor::E_SRC_ALPHA), int32_t(OpenGL::Enum_Factor::E_ONE_MINUS_SRC_ALPHA));
            } else if (i == 150) {
                context.Func_DrawMesh(skinned, materials, tint);
            } else if (i == 200) {
                context.Func_DrawMesh(square, owned, tint);
            } else {
                OpenGL::Func_Enable(int32_t(OpenGL::Enum_Cap::E_DEPTH_TEST));
                OpenGL::Func_Disable(int32_t(OpenGL::Enum_Cap::E_DEPTH_TEST));
                context.Func_DrawMesh((i / 60) % 2 ? second : square, materials, tint);
            }
        }
        renderer.Set_MatrixWorld(Root::Matrix4x4());
    };
    const auto [single, singleCalls, merged, mergedCalls, problems, logged] = DrawBothWays(scene);
    EXPECT_EQ(problems, 0u) << logged;
    EXPECT_EQ(singleCalls, 300u);
    // Runs break at the 5 material changes, the 2 tint stretches, the 2 ends of the dimmer ambient light, 7 blend
    // changes, the skinned and the own mesh.
    EXPECT_LT(mergedCalls, 50u);
    EXPECT_GT(mergedCalls, 15u);
    EXPECT_EQ(QENTest::DifferingBytes(single.rgba, merged.rgba), 0u);
    EXPECT_GT(QENTest::PaintedPixels(merged.rgba), merged.rgba.size() / 16) << "the meshes cover the canvas";
    // The run was drawn with the depth test off, as its meshes were, and the switch is where the scene left it.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

// A change of the view, the projection or the surface between two draws that could be merged is seen by the second:
// it lands where the changed state puts it, as drawn one by one; a change of the world matrix alone keeps the run.
// Meshes of the model shader that differ in their tints alone (tint and tint specular, opaque or not, lit by a dim
// ambient light) overlap one another: merged, they take every tint per vertex and give the pixels of one call each;
// a white tint among them keeps the bare-texel choice of its own where the light is white. The first one's black tint
// specular begins a run that takes it as a uniform, which the second one's ends: the rest share the second's draw,
// which takes the tint specular per vertex too.
TEST_F(MeshDraw, MeshesDifferingInTheirTintsShareOneMergedDrawWithThePixelsOfOneCallEach)
{
    const QEN::Array<ModelMaterial> materials { AlphaRampMaterial() };
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    struct Tint {
        ColorHDR colour;
        ColorHDR specular;
    };
    const Tint tints[] = { { ColorHDR(1, 0.2f, 0.2f, 1), ColorHDR(0, 0, 0, 1) },
        { ColorHDR(0.3f, 1, 0.4f, 0.6f), ColorHDR(0.1f, 0, 0.2f, 1) },
        { ColorHDR(0.2f, 0.5f, 1, 1), ColorHDR(0, 0, 0, 1) }, { ColorHDR(1, 1, 0.3f, 0.35f), ColorHDR(0, 0.3f, 0, 1) },
        { ColorHDR(0.9f, 0.9f, 0.9f, 1), ColorHDR(0, 0, 0, 1) } };
    for (const float light : { 0.6f, 1.0f }) {
        SCOPED_TRACE(testing::Message() << "ambient " << light);
        renderer.GlobalShaderUniforms.Set(
            OpenGL::ShaderSymbol("inAmbient"), Root::Variant(QEN::Array<float> { light, light, light, 1.0f }));
        renderer.GlobalShaderUniformsChanged = true;
        const BothWays both = DrawBothWays([&](OpenGL::RenderContext& context) {
            for (size_t i = 0; i < std::size(tints); ++i) {
                renderer.Set_MatrixWorld(Placed(10.0f + 25.0f * float(i), 20.0f + 10.0f * float(i), 1, false));
                context.Func_DrawMesh(Quad(0, 0, 60, 50), materials, tints[i].colour, tints[i].specular);
            }
            renderer.Set_MatrixWorld(Root::Matrix4x4());
        });
        EXPECT_EQ(both.singleCalls, std::size(tints));
        EXPECT_EQ(both.mergedCalls, 2u);
        EXPECT_EQ(QENTest::DifferingBytes(both.single.rgba, both.merged.rgba), 0u);
        EXPECT_EQ(both.mergedProblems, 0u) << both.mergedLog;
        EXPECT_GT(QENTest::PaintedPixels(both.merged.rgba), both.merged.rgba.size() / 4 / 4) << "the quads show";
    }
    renderer.GlobalShaderUniforms.mMap.erase(OpenGL::ShaderSymbol("inAmbient"));
    renderer.GlobalShaderUniformsChanged = true;
}

// A merged run of tinted meshes whose lighting terms leave their colours as they are (no lights, a white ambient light
// and material ambient, an opaque diffuse, a black emissive, each colour finite) is shaded without those terms; any
// material that the terms change keeps them. Either way the run gives the pixels of one call a mesh, tints above 1 and
// below 0 among them.
TEST_F(MeshDraw, ATintedRunIsShadedWithoutLightingTermsOnlyWhereTheyLeaveItsColours)
{
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    const WhiteAmbient ambient(renderer);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(ModelMaterial&)> change;
        bool unlit;
    };
    const Case cases[] = {
        { "the default material", [](ModelMaterial&) {}, true },
        { "a coloured diffuse and specular",
            [](ModelMaterial& m) {
                m.Diffuse = ColorHDR(0.3f, 0.6f, 0.9f, 1);
                m.Specular = ColorHDR(0.5f, 0.2f, 0.7f, 0.8f);
            },
            true },
        { "a grey ambient", [](ModelMaterial& m) { m.Ambient = ColorHDR(0.5f, 0.5f, 0.5f, 1); }, false },
        { "an emissive", [](ModelMaterial& m) { m.Emissive = ColorHDR(0, 0.25f, 0, 1); }, false },
        { "a half-opaque diffuse", [](ModelMaterial& m) { m.Diffuse = ColorHDR(1, 1, 1, 0.5f); }, false },
        { "an endless diffuse", [&](ModelMaterial& m) { m.Diffuse = ColorHDR(inf, 1, 1, 1); }, false },
        { "an endless specular", [&](ModelMaterial& m) { m.Specular = ColorHDR(0, inf, 0, 1); }, false },
    };
    const ColorHDR tints[] = { ColorHDR(1, 0.2f, 0.2f, 1), ColorHDR(0.3f, 1, 0.4f, 0.6f), ColorHDR(1.7f, 0.5f, 2, 1),
        ColorHDR(-0.5f, 1, 0.3f, 0.8f), ColorHDR(0.9f, 0.9f, 0.9f, 1) };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelMaterial material = AlphaRampMaterial();
        c.change(material);
        const QEN::Array<ModelMaterial> materials { material };
        QEN::WeakPtr<OpenGL::Shader> used;
        const BothWays both = DrawBothWays([&](OpenGL::RenderContext& context) {
            for (size_t i = 0; i < std::size(tints); ++i) {
                renderer.Set_MatrixWorld(Placed(10.0f + 25.0f * float(i), 20.0f + 10.0f * float(i), 1, false));
                context.Func_DrawMesh(Quad(0, 0, 60, 50), materials, tints[i], ColorHDR(0, 0, 0, 1));
            }
            renderer.Set_MatrixWorld(Root::Matrix4x4());
            OpenGL::FlushImageBatch();
            used = renderer.CurrentShader;
        });
        EXPECT_EQ(both.mergedCalls, 1u);
        EXPECT_EQ(used.lock().Ptr(), OpenGL::VertexTintShader(renderer, true, c.unlit));
        EXPECT_EQ(QENTest::DifferingBytes(both.single.rgba, both.merged.rgba), 0u);
        EXPECT_EQ(both.mergedProblems, 0u) << both.mergedLog;
        EXPECT_GT(QENTest::PaintedPixels(both.merged.rgba), both.merged.rgba.size() / 4 / 4) << "the quads show";
    }
}

// Runs of tinted meshes whose tint speculars are black in colour but not in every bit: one that differs from the
// run's first only in alpha, a negative zero, a run begun by a negative zero, runs mixing black with coloured ones and
// a coloured one first, and a white tint among them. Merged, each gives the pixels of one call a mesh.
TEST_F(MeshDraw, MeshesWhoseTintSpecularsAreBlackButForTheirBitsGiveThePixelsOfOneCallEach)
{
    const QEN::Array<ModelMaterial> materials { AlphaRampMaterial() };
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    const ColorHDR black(0, 0, 0, 1), halfBlack(0, 0, 0, 0.5f), clearBlack(0, 0, 0, 0),
        negative(-0.0f, -0.0f, -0.0f, 1), negativeRed(-0.0f, 0, 0, 1), red(0.4f, 0, 0, 1), greenClear(0, 0.3f, 0, 0);
    struct Case {
        const char* name;
        std::vector<ColorHDR> speculars;
    };
    const Case cases[] = {
        { "alpha alone differs", { black, halfBlack, clearBlack, black, halfBlack } },
        { "negative zeros after a black one", { black, negative, negativeRed, black } },
        { "a negative zero first", { negative, black, negativeRed, halfBlack } },
        { "black and coloured mixed", { black, red, black, greenClear, halfBlack, red, negative } },
        { "a coloured one first", { red, black, halfBlack, greenClear, black } },
        { "a coloured one differing in alpha alone", { greenClear, ColorHDR(0, 0.3f, 0, 1), black } },
    };
    const ColorHDR colours[] = { ColorHDR(1, 0.2f, 0.2f, 1), ColorHDR(0.3f, 1, 0.4f, 0.6f), ColorHDR(0.2f, 0.5f, 1, 1),
        ColorHDR(1, 1, 0.3f, 0.35f), ColorHDR(1, 1, 1, 1) };
    for (const float light : { 0.6f, 1.0f }) {
        renderer.GlobalShaderUniforms.Set(
            OpenGL::ShaderSymbol("inAmbient"), Root::Variant(QEN::Array<float> { light, light, light, 1.0f }));
        renderer.GlobalShaderUniformsChanged = true;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", ambient " << light);
            const BothWays both = DrawBothWays([&](OpenGL::RenderContext& context) {
                for (size_t i = 0; i < c.speculars.size(); ++i) {
                    renderer.Set_MatrixWorld(Placed(6.0f + 18.0f * float(i), 14.0f + 8.0f * float(i), 1, false));
                    context.Func_DrawMesh(
                        Quad(0, 0, 50, 44), materials, colours[i % std::size(colours)], c.speculars[i]);
                }
                renderer.Set_MatrixWorld(Root::Matrix4x4());
            });
            EXPECT_EQ(both.singleCalls, c.speculars.size());
            EXPECT_LE(both.mergedCalls, c.speculars.size());
            EXPECT_EQ(QENTest::DifferingBytes(both.single.rgba, both.merged.rgba), 0u);
            EXPECT_EQ(both.mergedProblems, 0u) << both.mergedLog;
            EXPECT_GT(QENTest::PaintedPixels(both.merged.rgba), both.merged.rgba.size() / 4 / 8) << "the quads show";
        }
    }
    renderer.GlobalShaderUniforms.mMap.erase(OpenGL::ShaderSymbol("inAmbient"));
    renderer.GlobalShaderUniformsChanged = true;
}

TEST_F(MeshDraw, AChangeOfViewProjectionOrSurfaceBetweenTwoLikeDrawsIsSeenByTheSecond)
{
    const QEN::Array<ModelMaterial> materials { Glowing(ColorHDR(1, 0, 0, 1)) };
    const ModelMesh square = Quad(0, 0, 20, 20);
    QEN::StrongPtr<OpenGL::Surface> offscreen;
    QEN::WeakPtr<OpenGL::Surface> before;
    struct Case {
        const char* name;
        std::function<void(OpenGL::Renderer&)> change;
        std::function<void(OpenGL::Renderer&)> undo;
        // Where the second square's centre shows red, and where it would under the first draw's state.
        int x, y, staleX, staleY;
        uint64_t calls;
    };
    const Case cases[] = {
        { "the world matrix alone", [](OpenGL::Renderer&) {}, [](OpenGL::Renderer&) {}, 20, 80, 100, 80, 1 },
        { "the view", [](OpenGL::Renderer& renderer) { renderer.Set_MatrixView(Placed(100, 0, 1, false)); },
            [](OpenGL::Renderer& renderer) { renderer.Set_MatrixView(Root::Matrix4x4()); }, 120, 80, 20, 80, 2 },
        { "the projection",
            [](OpenGL::Renderer& renderer) {
                renderer.Set_MatrixProjection(Root::Matrix4x4::Multiply(
                    Root::Matrix4x4::CreateScaling(Root::Vector3(0.5f, 0.5f, 1)), renderer.MatrixProjection));
            },
            [](OpenGL::Renderer& renderer) {
                renderer.Set_MatrixProjection(Root::Matrix4x4::Multiply(
                    Root::Matrix4x4::CreateScaling(Root::Vector3(2, 2, 1)), renderer.MatrixProjection));
            },
            10, 40, 20, 80, 2 },
        { "the surface",
            [&](OpenGL::Renderer& renderer) {
                before = renderer.CurrentSurface;
                offscreen = OpenGL::Surface::Func__New2(200, 120);
                renderer.Set_CurrentSurface(offscreen);
            },
            [&](OpenGL::Renderer& renderer) { renderer.Set_CurrentSurface(before); }, -1, -1, 20, 80, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scene = [&](OpenGL::RenderContext& context) {
            OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
            renderer.Set_MatrixWorld(Placed(10, 10, 1, false));
            context.Func_DrawMesh(square, materials);
            c.change(renderer);
            renderer.Set_MatrixWorld(Placed(10, 70, 1, false));
            context.Func_DrawMesh(square, materials);
            OpenGL::FlushImageBatch();
            c.undo(renderer);
            renderer.Set_MatrixWorld(Root::Matrix4x4());
        };
        const BothWays both = DrawBothWays(scene);
        const QENTest::ModelFrame& single = both.single;
        const QENTest::ModelFrame& merged = both.merged;
        EXPECT_EQ(both.mergedCalls, c.calls);
        EXPECT_EQ(QENTest::DifferingBytes(single.rgba, merged.rgba), 0u);
        EXPECT_TRUE(Shows(merged, 20, 20, kRed)) << "the first square";
        if (c.x >= 0)
            EXPECT_TRUE(Shows(merged, c.x, c.y, kRed)) << "the second square";
        EXPECT_TRUE(Shows(merged, c.staleX, c.staleY, c.x == c.staleX ? kRed : kWhite))
            << "the second square under the first draw's state";
        offscreen = nullptr;
    }
}

// A draw that follows a run of texel draws with the same material and tint chooses its shader again when anything
// else the choice reads differs: its vertex colours, the ambient light, the renderer's model shader. It shows what it
// shows drawn alone, and only the draw like the first joins its run.
TEST_F(MeshDraw, ADrawAfterATexelRunChoosesItsShaderAgainWhenAnInputOfTheChoiceDiffers)
{
    ModelMaterial material;
    material.TextureDiffuse = GUI::Func_CreateImage(8, 8, Color(200, 100, 50, 255), true);
    const QEN::Array<ModelMaterial> materials { material };
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    const WhiteAmbient ambient(renderer);
    const ModelMesh white = Quad(0, 0, 40, 40);
    ModelMesh coloured = white;
    for (ModelMeshVertex& vertex : coloured.Vertices)
        vertex.Color = ColorHDR(0.2f, 0.4f, 0.6f, 1.0f);
    const QEN::StrongPtr<OpenGL::Shader> model = renderer.ShaderModel;
    enum class Expect { Texel, Unlit, Model, NotTexel };
    struct Case {
        const char* name;
        const ModelMesh& second;
        std::function<void()> change;
        std::function<void()> undo;
        Expect shader;
        Color shows;
        uint64_t calls;
    };
    auto setAmbient = [&](float value) {
        renderer.GlobalShaderUniforms.Set(
            OpenGL::ShaderSymbol("inAmbient"), Root::Variant(QEN::Array<float> { value, value, value, 1.0f }));
        renderer.GlobalShaderUniformsChanged = true;
    };
    const Case cases[] = {
        { "like the first", white, [] {}, [] {}, Expect::Texel, Color(200, 100, 50, 255), 1 },
        { "coloured vertices", coloured, [] {}, [] {}, Expect::Unlit, Color(200, 100, 50, 255), 2 },
        { "a dimmer ambient light", white, [&] { setAmbient(0.5f); }, [&] { setAmbient(1.0f); }, Expect::Model,
            Color(100, 50, 25, 255), 2 },
        { "another model shader", white, [&] { renderer.ShaderModel = renderer.ShaderLit; },
            [&] { renderer.ShaderModel = model; }, Expect::NotTexel, Color(0, 0, 0, 0), 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::WeakPtr<OpenGL::Shader> used;
        const auto scene = [&](OpenGL::RenderContext& context) {
            renderer.Set_MatrixWorld(Placed(10, 10, 1, false));
            context.Func_DrawMesh(white, materials);
            c.change();
            renderer.Set_MatrixWorld(Placed(110, 60, 1, false));
            context.Func_DrawMesh(c.second, materials);
            OpenGL::FlushImageBatch();
            used = renderer.CurrentShader;
            c.undo();
            renderer.Set_MatrixWorld(Root::Matrix4x4());
        };
        const BothWays both = DrawBothWays(scene);
        const QENTest::ModelFrame& single = both.single;
        const QENTest::ModelFrame& merged = both.merged;
        EXPECT_EQ(both.mergedCalls, c.calls);
        const OpenGL::Shader* texel = OpenGL::TexelShader(renderer);
        if (c.shader == Expect::Texel)
            EXPECT_EQ(used.lock().Ptr(), texel);
        else if (c.shader == Expect::Model)
            // The merged run, drawn last, takes the model shader with the tint per vertex.
            EXPECT_EQ(used.lock().Ptr(), OpenGL::VertexTintShader(renderer, true));
        else if (c.shader == Expect::Unlit)
            // The same without the lighting terms, which the white ambient light and material leave out.
            EXPECT_EQ(used.lock().Ptr(), OpenGL::VertexTintShader(renderer, true, true));
        else
            EXPECT_NE(used.lock().Ptr(), texel);
        EXPECT_EQ(QENTest::DifferingBytes(single.rgba, merged.rgba), 0u);
        EXPECT_TRUE(Shows(merged, 30, 30, Color(200, 100, 50, 255))) << "the first square";
        if (c.shows.Alpha != 0)
            EXPECT_TRUE(Shows(merged, 130, 80, c.shows)) << "the second square";
    }
}

// A caller's memo answers the texel shortcut's question of the vertex colours only while the mesh is the one it took:
// a colour written in place, and written back, switches the shader at the next draw, as without the memo.
TEST_F(MeshDraw, TheTexelShortcutFollowsVertexColoursWrittenInPlaceUnderAMemo)
{
    ModelMaterial material;
    material.TextureDiffuse = GUI::Func_CreateImage(8, 8, Color(200, 100, 50, 255), true);
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    renderer.GlobalShaderUniforms.Set(
        OpenGL::ShaderSymbol("inAmbient"), Root::Variant(QEN::Array<float> { 1.0f, 1.0f, 1.0f, 1.0f }));
    renderer.GlobalShaderUniformsChanged = true;
    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    model->Materials = { material };
    model->Meshes = { Quad(20, 10, 180, 110) };
    model->RootNode.MeshIndices = { 0 };
    struct Case {
        ColorHDR colour;
        bool texel;
    };
    const Case cases[] = { { ColorHDR(1, 1, 1, 1), true }, { ColorHDR(1, 1, 1, 1), true },
        { ColorHDR(0.2f, 0.4f, 0.6f, 1), false }, { ColorHDR(1, 1, 1, 0.5f), false }, { ColorHDR(1, 1, 1, 1), true } };
    OpenGL::MeshDrawMemo memo;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour.Red << " " << c.colour.Alpha);
        model->Meshes[0].Vertices[2].Color = c.colour;
        QEN::WeakPtr<OpenGL::Shader> used;
        QENTest::ModelFrame frames[2];
        for (int memoized = 0; memoized < 2; ++memoized) {
            frames[memoized] = Draw([&](OpenGL::RenderContext& context) {
                OpenGL::DrawMeshModel(context, renderer, *model, -1, 0, 1, 0, ColorHDR(1, 1, 1, 1),
                    ColorHDR(0, 0, 0, 1), memoized ? &memo : nullptr);
                OpenGL::FlushImageBatch();
                used = QENTest::ActiveModelRenderer().CurrentShader;
            });
            EXPECT_EQ(used.lock().Ptr(),
                (c.texel ? OpenGL::TexelShader(renderer) : OpenGL::VertexTintShader(renderer, true, true)));
        }
        EXPECT_EQ(QENTest::DifferingBytes(frames[0].rgba, frames[1].rgba), 0u);
    }
    renderer.GlobalShaderUniforms.mMap.erase(OpenGL::ShaderSymbol("inAmbient"));
    renderer.GlobalShaderUniformsChanged = true;
}

// A draw vouched for takes its memo's snapshot as holding the mesh only while the vouch names that snapshot and that
// same mesh: a draw of another mesh, a memo of another snapshot (the mesh moved before the snapshot vouched for was
// taken) or a vouch ended compare the bytes as before. The seam that compares vouched draws all the same counts the
// vouch that was wrong (the mesh changed in place after it was found held) and no other; an honest vouch draws the
// pixels of a draw without a memo.
TEST_F(MeshDraw, AVouchedDrawTakesItsSnapshotOnlyForTheMeshItWasFoundHolding)
{
    QEN::StrongPtr<Root::Image> picture = GUI::Func_CreateImage(4, 4, Color(200, 120, 40, 255), true);
    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    ModelMaterial material;
    material.TextureDiffuse = picture;
    model->Materials = { material };
    model->Meshes = { Quad(20, 10, 60, 50) };
    model->RootNode.MeshIndices = { 0 };
    QEN::StrongPtr<OpenGL::RFModel> other = OpenGL::RFModel::Func__New();
    other->Materials = { material };
    other->Meshes = { Quad(80, 10, 120, 50) };
    other->RootNode.MeshIndices = { 0 };
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    auto draw = [&](OpenGL::RenderContext& context, OpenGL::RFModel& drawn, OpenGL::MeshDrawMemo* memo) {
        OpenGL::DrawMeshModel(context, renderer, drawn, -1, 0, 1, 0, ColorHDR(1, 1, 1, 1), ColorHDR(0, 0, 0, 1), memo);
    };
    struct Case {
        const char* name;
        // The mesh moved in place after both memos were made, before the first memo's draw.
        bool movedBefore;
        // The mesh moved in place after the first memo's snapshot was found holding it.
        bool moved;
        // The vouch ended before the second memo's draw.
        bool ended;
        // The vouched draw is of the other model's mesh, with the memo of the first model's.
        bool otherMesh;
        size_t differing;
    };
    const Case cases[] = {
        { "unchanged", false, false, false, false, 0 },
        { "moved before both", true, false, false, false, 0 },
        { "moved in place", false, true, false, false, 1 },
        { "another mesh", false, false, false, true, 0 },
        { "vouch ended", false, true, true, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int compare = 0; compare < 2; ++compare) {
            OpenGL::CompareVouchedMeshes(compare == 1);
            // Both memos are made of the mesh first, sharing one snapshot.
            OpenGL::MeshDrawMemo first, second;
            model->Meshes[0] = Quad(20, 10, 60, 50);
            Draw([&](OpenGL::RenderContext& context) {
                draw(context, *model, &first);
                draw(context, *model, &second);
            });
            const auto scene = [&](OpenGL::RenderContext& context, bool memoized) {
                model->Meshes[0] = Quad(20, 10, 60, 50);
                if (c.movedBefore)
                    model->Meshes[0].Vertices[1].X = 70;
                draw(context, *model, memoized ? &first : nullptr);
                const OpenGL::HeldMesh held = OpenGL::HeldSnapshotOf(first, model->Meshes[0]);
                EXPECT_NE(held.snapshot, nullptr);
                if (c.moved)
                    model->Meshes[0].Vertices[1].X = 70;
                OpenGL::VouchHeldMesh(held);
                if (c.ended)
                    OpenGL::VouchHeldMesh({});
                draw(context, c.otherMesh ? *other : *model, memoized ? &second : nullptr);
                OpenGL::VouchHeldMesh({});
            };
            const size_t before = OpenGL::VouchedMeshesDiffered();
            const QENTest::ModelFrame vouched = Draw([&](OpenGL::RenderContext& context) { scene(context, true); });
            EXPECT_EQ(OpenGL::VouchedMeshesDiffered() - before, compare == 1 ? c.differing : 0u);
            if (c.differing != 0)
                continue;
            const QENTest::ModelFrame plain = Draw([&](OpenGL::RenderContext& context) { scene(context, false); });
            EXPECT_EQ(QENTest::DifferingBytes(plain.rgba, vouched.rgba), 0u);
            EXPECT_GT(QENTest::PaintedPixels(vouched.rgba), 0u);
        }
    }
    OpenGL::CompareVouchedMeshes(false);
}

// A caller's memo of a one-mesh model gives the pixels of a draw without one, frame after frame, while the draws change
// their world matrices, the mesh's vertices (in place), its material and the view.
TEST_F(MeshDraw, AMemoOfAMeshModelDrawsWhatADrawWithoutOneDrawsWhileItsInputsChange)
{
    QEN::StrongPtr<Root::Image> picture = GUI::Func_CreateImage(4, 4, Color(200, 120, 40, 255), true);
    GUI::RFImage::Of(picture)->Func_SetPixel(2, 1, Color(20, 60, 220, 255));
    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    ModelMaterial material = Glowing(ColorHDR(0.2f, 0.1f, 0, 1));
    material.TextureDiffuse = picture;
    model->Materials = { material };
    model->Meshes = { Quad(0, 0, 8, 8) };
    model->RootNode.MeshIndices = { 0 };
    model->RootNode.TransformationLocal = Root::Matrix4x4::CreateScaling(Root::Vector3(1.5f, 1, 1));
    constexpr int kDraws = 40;
    std::vector<OpenGL::MeshDrawMemo> memos(kDraws);
    int frame = 0;
    const auto scene = [&](OpenGL::RenderContext& context, bool memoized) {
        OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
        renderer.GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::NoLight), Root::Variant(true));
        renderer.GlobalShaderDefinesChanged = true;
        // From the fourth frame on the view moves a little.
        if (frame >= 3)
            renderer.Set_MatrixView(Placed(float(frame - 2), 0, 1, false));
        for (int i = 0; i < kDraws; ++i) {
            // Half the draws move from the second frame on, one in five of them every frame.
            const float shift = i % 2 == 0 && frame >= 1 ? float(i % 5 == 0 ? frame : 1) : 0.0f;
            renderer.Set_MatrixWorld(
                Placed(float(10 + (i * 37) % 170) + shift, float(5 + (i * 23) % 100), 1, i % 4 == 0));
            // The tints change between draws and frames: a memo keeps the vertices, each draw its own tint.
            const ColorHDR tint(1, (i + frame) % 3 == 0 ? 0.5f : 1.0f, 1, 1);
            OpenGL::DrawMeshModel(context, renderer, *model, -1, 0, 1, 0, tint, ColorHDR(0, 0, 0, 1),
                memoized ? &memos[size_t(i)] : nullptr);
        }
        renderer.Set_MatrixWorld(Root::Matrix4x4());
        renderer.Set_MatrixView(Root::Matrix4x4());
    };
    for (frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 2) {
            // The mesh changes where it lies, vertex by vertex, and so does the way the texture lies on it.
            model->Meshes[0].Vertices[1].X = 10;
            model->Meshes[0].Vertices[2].TU0 = 0.5f;
        }
        if (frame == 4)
            model->Materials[0].TextureDiffuseOffset = Root::Vector2(0.25f, 0);
        if (frame == 5)
            model->Meshes[0].Indices = { 0, 2, 1 };
        const QENTest::ModelFrame plain = Draw([&](OpenGL::RenderContext& context) { scene(context, false); });
        const QENTest::ModelFrame memoized = Draw([&](OpenGL::RenderContext& context) { scene(context, true); });
        EXPECT_EQ(QENTest::DifferingBytes(plain.rgba, memoized.rgba), 0u);
        EXPECT_GT(QENTest::PaintedPixels(memoized.rgba), memoized.rgba.size() / 80) << "the meshes show";
    }
}

// A run longer than 16-bit indices reach is still one call while its meshes stay inside the view; meshes that reach
// out of it are drawn in calls of their own between the stretches of the others, since the driver clips the whole
// batch of vertices around such a mesh triangle by triangle, but for a few inside between them, which go with them. Lit
// meshes are drawn one call each, since normals taken into world space before the shader would round otherwise than its
// normal matrix. All show one call's pixels.
TEST_F(MeshDraw, ALongRunIsHandedToTheDriverACallPer4096CornersAndLitMeshesAreNotMerged)
{
    struct Case {
        const char* name;
        int meshes;
        bool lit;
        bool inside;
    };
    const Case cases[] = {
        { "beyond 65,536 vertices", 17000, false, true },
        { "beyond 65,536 vertices, some reaching out of the view", 17000, false, false },
        { "lit, normals turned with the mesh", 300, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelMaterial material = Glowing(ColorHDR(0.1f, 0.3f, 0.2f, 1));
        if (c.lit) {
            material.Ambient = ColorHDR(0.2f, 0.2f, 0.2f, 1);
            material.Emissive = ColorHDR(0, 0, 0, 1);
            material.Diffuse = ColorHDR(0.9f, 0.6f, 0.3f, 1);
        }
        const QEN::Array<ModelMaterial> materials { material };
        ModelMesh square;
        for (const auto& [x, y] :
            { std::pair(0.0f, 0.0f), std::pair(6.0f, 0.0f), std::pair(6.0f, 6.0f), std::pair(0.0f, 6.0f) }) {
            // Normals leaning apart, so that the light falls differently across the square.
            square.Vertices.push_back(
                ModelMeshVertex::Func__New3(x, y, 0, (x - 3) / 6, (y - 3) / 6, -1, 0, 0, 0, 0, 0, 0, x / 6, y / 6));
        }
        square.Indices = { 0, 2, 1, 0, 3, 2 };
        // The world matrix of the mesh drawn i-th, from the next number of the seeded sequence. A square reaches up
        // to 9 to the left (turned) or down of its place.
        const auto place = [&c](const std::function<uint32_t()>& next, int i) {
            const float x = c.inside ? float(10 + next() % 180) : float(next() % 195);
            const float y = c.inside ? float(1 + next() % 110) : float(next() % 115);
            return Placed(x, y, i % 5 == 0 ? 1.5f : 1.0f, i % 3 == 0);
        };
        const auto scene = [&](OpenGL::RenderContext& context) {
            OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
            if (c.lit) {
                renderer.Func_ChangeLight(0, 1, 0, Root::Vector3(100, 60, -40), Root::Vector4(0, 0, 0, 1), 500.0f,
                    ColorHDR(1, 1, 1, 1), 0.0f, 0.5f, 0.4f, {}, {});
                renderer.PublishLights(1);
            } else {
                renderer.PublishLights(0);
            }
            uint32_t seed = 99;
            auto next = [&seed] {
                seed = seed * 1103515245u + 12345u;
                return (seed >> 8) & 0xFFFF;
            };
            for (int i = 0; i < c.meshes; ++i) {
                renderer.Set_MatrixWorld(place(next, i));
                context.Func_DrawMesh(square, materials);
            }
            renderer.Set_MatrixWorld(Root::Matrix4x4());
        };
        // The calls a merged draw makes: one per lit mesh, else one per part of a run. A run ends at each 1,024
        // squares of 4 corners; a part ends after the squares whose 6 indices each fill kRangeIndices, and where the
        // squares begin or stop reaching out of the view, but for fewer than kFewInsideMeshes inside between ones
        // outside, which go with those. flipCalls: a call at every such change, as the fewer calls are measured
        // against.
        const size_t partSquares = OpenGL::kRangeIndices / 6;
        uint64_t mergedCalls = 0;
        uint64_t flipCalls = 0;
        {
            uint32_t seed = 99;
            auto next = [&seed] {
                seed = seed * 1103515245u + 12345u;
                return (seed >> 8) & 0xFFFF;
            };
            struct Part {
                bool out;
                size_t first;
                size_t squares;
            };
            std::vector<Part> parts;
            int last = -1;
            size_t inPart = 0;
            for (int i = 0; i < c.meshes; ++i) {
                const bool out = ReachesOut(square, place(next, i));
                const size_t k = size_t(i % 1024);
                if (k == 0) {
                    mergedCalls += parts.size();
                    parts.clear();
                    last = -1;
                }
                const bool flip = c.lit || int(out) != last || inPart == partSquares;
                flipCalls += flip;
                inPart = flip ? 1 : inPart + 1;
                last = int(out);
                if (c.lit) {
                    ++mergedCalls;
                    continue;
                }
                if (out && !parts.empty() && !parts.back().out && parts.back().squares < OpenGL::kFewInsideMeshes) {
                    const size_t count = parts.size();
                    if (count >= 2 && parts[count - 2].out && (k + 1 - parts[count - 2].first) <= partSquares) {
                        parts[count - 2].squares += parts.back().squares;
                        parts.pop_back();
                    } else {
                        parts.back().out = true;
                    }
                }
                if (parts.empty() || parts.back().out != out || k + 1 - parts.back().first > partSquares)
                    parts.push_back({ out, k, 0 });
                ++parts.back().squares;
            }
            mergedCalls += parts.size();
        }
        if (!c.lit && !c.inside)
            EXPECT_LT(mergedCalls, flipCalls * 3 / 4) << "a few squares inside between others go with those";
        else
            EXPECT_EQ(mergedCalls, flipCalls);
        // 16 runs of 1,024 squares in 7 parts of up to 170, and one of 616 in 4.
        if (c.inside)
            EXPECT_EQ(mergedCalls, 116u);
        else
            EXPECT_GT(mergedCalls, 19u);
        const BothWays both = DrawBothWays(scene);
        const QENTest::ModelFrame& single = both.single;
        const QENTest::ModelFrame& merged = both.merged;
        EXPECT_EQ(both.singleCalls, uint64_t(c.meshes));
        EXPECT_EQ(both.mergedCalls, mergedCalls);
        EXPECT_EQ(both.mergedProblems, 0u) << both.mergedLog;
        EXPECT_EQ(QENTest::DifferingBytes(single.rgba, merged.rgba), 0u);
        EXPECT_GT(QENTest::PaintedPixels(merged.rgba), merged.rgba.size() / 16) << "the meshes cover the canvas";
    }
    QENTest::ActiveModelRenderer().PublishLights(0);
}

// Squares apart from one another, some across the left edge of the view and some inside it, in one run: a few inside
// between ones across the edge go into their call, with their indices counted from that call's first corner; a few
// first in the run, or after a call that has no room left for them, are drawn as such a call. Each square inside
// shows where it was drawn, as one call each draws it.
TEST_F(MeshDraw, AFewMeshesInsideTakenIntoACallOfMeshesAcrossTheEdgeShowWhereTheyWereDrawn)
{
    const QEN::Array<ModelMaterial> materials { Glowing(ColorHDR(0, 0, 1, 1)) };
    const ModelMesh square = Quad(0, 0, 6, 6);
    const size_t few = OpenGL::kFewInsideMeshes - 1;
    const size_t many = OpenGL::kFewInsideMeshes + 4;
    // Squares inside (true) and across the edge (false), in stretches: the first inside ones open the run, a few and
    // many follow, and last a few after a call filled up to all but their indices.
    std::vector<std::pair<bool, size_t>> stretches;
    for (int repeat = 0; repeat < 3; ++repeat)
        stretches.insert(stretches.end(),
            { { true, 3 }, { false, 2 }, { true, 4 }, { false, 2 }, { true, many }, { false, 1 }, { true, few },
                { false, 1 } });
    stretches.insert(
        stretches.end(), { { true, many }, { false, OpenGL::kRangeIndices / 6 - 2 }, { true, 2 }, { false, 1 } });
    std::vector<std::pair<float, float>> inside;
    std::vector<Root::Matrix4x4> worlds;
    size_t across = 0;
    for (const auto& [in, count] : stretches) {
        for (size_t i = 0; i < count; ++i) {
            if (in) {
                const size_t n = inside.size();
                inside.emplace_back(float(10 + 8 * (n % 23)), float(6 + 8 * (n / 23)));
                worlds.push_back(Placed(inside.back().first, inside.back().second, 1, false));
            } else {
                worlds.push_back(Placed(-3, float(6 + 8 * (across++ % 13)), 1, false));
            }
            ASSERT_EQ(ReachesOut(square, worlds.back()), !in);
        }
    }
    ASSERT_LT(inside.back().second + 6, 120.0f);
    const BothWays both = DrawBothWays([&](OpenGL::RenderContext& context) {
        OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
        renderer.PublishLights(0);
        for (const Root::Matrix4x4& world : worlds) {
            renderer.Set_MatrixWorld(world);
            context.Func_DrawMesh(square, materials);
        }
        renderer.Set_MatrixWorld(Root::Matrix4x4());
    });
    EXPECT_EQ(both.singleCalls, worlds.size());
    EXPECT_EQ(both.mergedProblems, 0u) << both.mergedLog;
    // A call at each change between inside and across would make 28; the few inside go with the calls around them.
    EXPECT_EQ(both.mergedCalls, 10u);
    for (const auto& [x, y] : inside) {
        EXPECT_TRUE(Shows(both.single, int(x) + 3, int(y) + 3, kBlue));
        EXPECT_TRUE(Shows(both.merged, int(x) + 3, int(y) + 3, kBlue));
    }
    EXPECT_EQ(QENTest::DifferingBytes(both.single.rgba, both.merged.rgba), 0u);
}

// Under a view that puts the canvas's middle at the origin, a clip coordinate is a product alone: squares whose sides
// stand on each edge of the canvas are inside the view as the driver finds them, and go into the call of the squares
// around them, where a square a pixel across the edge takes a call of its own. Each shows where it was drawn, as one
// call each draws it.
TEST_F(MeshDraw, SquaresOnTheEdgesOfTheViewGoIntoTheCallOfTheSquaresAroundThem)
{
    const QEN::Array<ModelMaterial> materials { Glowing(ColorHDR(0, 0, 1, 1)) };
    const ModelMesh square = Quad(0, 0, 8, 8);
    const Root::Matrix4x4 view = Placed(100, 60, 1, false);
    Root::Matrix4x4 clip;
    // More squares inside between those on an edge than a call takes in with ones across it.
    const size_t between = OpenGL::kFewInsideMeshes + 4;
    struct Edge {
        const char* name;
        float x, y;
        // A pixel the square shows at.
        int px, py;
    };
    const Edge edges[] = { { "left", -100, 0, 0, 63 }, { "right", 92, 4, 199, 67 }, { "top", 8, -60, 111, 0 },
        { "bottom", -16, 52, 87, 119 } };
    std::vector<Root::Matrix4x4> worlds;
    size_t inside = 0;
    const auto addInside = [&] {
        for (size_t i = 0; i < between; ++i, ++inside)
            worlds.push_back(Placed(float(-80 + 10 * int(inside % 16)), float(-48 + 10 * int(inside / 16)), 1, false));
    };
    addInside();
    for (const Edge& edge : edges) {
        worlds.push_back(Placed(edge.x, edge.y, 1, false));
        addInside();
    }
    // A pixel across the left edge, then more inside.
    worlds.push_back(Placed(-101, 20, 1, false));
    addInside();
    ASSERT_LT(worlds.size(), OpenGL::kRangeIndices / 6);
    const BothWays both = DrawBothWays([&](OpenGL::RenderContext& context) {
        OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
        renderer.PublishLights(0);
        renderer.Set_MatrixView(view);
        clip = Root::Matrix4x4::Multiply(view, renderer.MatrixProjection);
        for (const Root::Matrix4x4& world : worlds) {
            renderer.Set_MatrixWorld(world);
            context.Func_DrawMesh(square, materials);
        }
        OpenGL::FlushImageBatch();
        renderer.Set_MatrixWorld(Root::Matrix4x4());
        renderer.Set_MatrixView(Root::Matrix4x4());
    });
    ASSERT_EQ(clip.M41, 0.0f);
    ASSERT_EQ(clip.M42, 0.0f);
    EXPECT_EQ(both.singleCalls, worlds.size());
    EXPECT_EQ(both.mergedProblems, 0u) << both.mergedLog;
    // The squares up to the one across the edge, that one, and the squares after it; a call of its own for each
    // square on an edge would make 11.
    EXPECT_EQ(both.mergedCalls, 3u);
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.name);
        EXPECT_TRUE(Shows(both.single, edge.px, edge.py, kBlue));
        EXPECT_TRUE(Shows(both.merged, edge.px, edge.py, kBlue));
    }
    EXPECT_TRUE(Shows(both.merged, 6, 83, kBlue)) << "the square across the edge";
    EXPECT_EQ(QENTest::DifferingBytes(both.single.rgba, both.merged.rgba), 0u);
}

// A material made for one draw may be gone before its merged run is drawn: the run's handle to the texture image
// is then the last one, and the texture must outlive the draw call.
TEST_F(MeshDraw, AMergedRunHoldingTheTexturesLastHandleStillDrawsIt)
{
    OpenGL::SetImageBatching(true);
    // Lit by a white ambient light, the texture shows unchanged.
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    renderer.GlobalShaderUniforms.Set(
        OpenGL::ShaderSymbol("inAmbient"), Root::Variant(QEN::Array<float> { 1.0f, 1.0f, 1.0f, 1.0f }));
    renderer.GlobalShaderUniformsChanged = true;
    const ModelMesh quad = Quad(20, 20, 180, 100);
    QEN::StrongPtr<Root::Image> kept;
    const auto scene = [&](bool keep) {
        return [&, keep](OpenGL::RenderContext& context) {
            ModelMaterial material = Glowing(ColorHDR(0, 0, 0, 1));
            material.Ambient = ColorHDR(1, 1, 1, 1);
            material.TextureDiffuse = GUI::Func_CreateImage(8, 8, kBlue, true);
            if (keep)
                kept = material.TextureDiffuse;
            context.Func_DrawMesh(quad, { material });
        };
    };
    const QENTest::ModelFrame held = Draw(scene(true));
    const QENTest::ModelFrame dropped = Draw(scene(false));
    EXPECT_TRUE(Shows(held, 100, 60, kBlue));
    EXPECT_TRUE(Shows(dropped, 100, 60, kBlue));
}

TEST_F(MeshDraw, MeshesOfAHitTestPassAreNeverMerged)
{
    const ModelMesh square = Quad(0, 0, 8, 8);
    OpenGL::Renderer& renderer = QENTest::ActiveModelRenderer();
    std::vector<OpenGL::ImmediateDraw> calls;
    QENTest::ModelCanvasScene() = [&](OpenGL::RenderContext& context) {
        OpenGL::RecordImmediateDraws(true);
        for (int i = 0; i < 6; ++i) {
            renderer.Set_MatrixWorld(Placed(float(i * 20), 10, 1, false));
            context.Func_DrawMesh(square, { Glowing(ColorHDR(1, 0, 0, 1)) });
        }
        renderer.Set_MatrixWorld(Root::Matrix4x4());
        calls = OpenGL::RecordedImmediateDraws();
        OpenGL::RecordImmediateDraws(false);
    };
    renderer.Set_CurrentRenderWindow(renderer.RendererWindows[0]);
    renderer.Func_Render(m_canvas, int32_t(OpenGL::Renderer::Enum_RenderPhase::E_HitTest));
    EXPECT_EQ(calls.size(), 6u);
}

} // namespace
