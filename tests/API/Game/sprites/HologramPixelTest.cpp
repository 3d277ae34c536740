// Holograms drawn by the OpenGL renderer under the test display: a hologram in a scene shows its PNG picture, tinted,
// with the colours PIL reads from the file times the tint; and the state DrawPre switches for each combination of
// the drawing flags and modes is what DrawPost leaves as it found it, as a hologram's whole draw does but for the
// world matrix it draws at; a box hologram shows the faces its siding asks for; what a script writes in a hologram's
// parameters, by each way it writes them, shows at the next frame; plain holograms merged into one draw
// show what they show drawn one by one, but at edges a rounding step apart, and smooth ones on whole pixels byte for
// byte; images drawn under rotations one after another each show their own turn. The hologram frame is written to the
// build tree as "game-hologram.png", a merged one as "game-hologram-merged.png", the turned images as
// "game-hologram-turns.png".
#include "API/GUI/RFImage.h"
#include "API/GUI/RenderContext.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/objects/Label.h"
#include "API/Game/objects/Light.h"
#include "API/OpenGL/GLContextState.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/variant/Variant.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "LuaEval.h"
#include "TestPaths.h"
#include "tests/API/Game/view/GamePixelFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using namespace GamePixels;
using Parameters = Game::HologramParameters;

const char* const kPython = "/usr/bin/python3";

std::string Shell(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int code = pclose(pipe);
    if (status)
        *status = code;
    return output;
}

std::string Oracle(const std::string& arguments, int* status)
{
    return Shell(std::string(kPython) + " '" + QENTest::SourceFolder() + "/tests/API/Game/sprites/hologram_oracle.py' "
            + arguments,
        status);
}

// An image resource read from a picture file.
QEN::StrongPtr<Root::Image> FileImage(const std::string& path)
{
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    QEN::StrongPtr<Root::RFFilenames> files = Root::RFFilenames::Func__New();
    Root::ResourceFilename entry;
    entry.Path = path;
    files->Files.push_back(entry);
    image->AddFormat(files);
    return image;
}

bool HavePIL()
{
    int status = -1;
    Shell(std::string(kPython) + " -c 'import PIL'", &status);
    return status == 0;
}

// A folder for the oracle's pictures, made inside the application's data folder, which the file access allows.
std::string ScratchFolder()
{
    const std::string folder = Root::Filesystem::Get_DataPath() + "/hologram-scratch-" + std::to_string(getpid());
    Shell("mkdir -p '" + folder + "'");
    return folder;
}

using Pixel4 = std::array<uint8_t, 4>;

Pixel4 PixelOf(const std::vector<uint8_t>& frame, int size, int x, int y)
{
    const size_t at = (size_t(y) * size_t(size) + size_t(x)) * 4;
    return { frame[at], frame[at + 1], frame[at + 2], frame[at + 3] };
}

// Whether each channel of the pixel of one frame lies between the least and the most the other frame shows at the
// same place and its eight neighbours: what an edge that moved by less than a pixel shows, also where a translucent
// picture that changed there lies over another.
bool WithinTheNeighbours(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& other, int size, int x, int y)
{
    const Pixel4 pixel = PixelOf(frame, size, x, y);
    Pixel4 least { 255, 255, 255, 255 };
    Pixel4 most { 0, 0, 0, 0 };
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= size || ny >= size)
                continue;
            const Pixel4 near = PixelOf(other, size, nx, ny);
            for (size_t c = 0; c < 4; ++c) {
                least[c] = std::min(least[c], near[c]);
                most[c] = std::max(most[c], near[c]);
            }
        }
    }
    for (size_t c = 0; c < 4; ++c) {
        if (pixel[c] < least[c] || pixel[c] > most[c])
            return false;
    }
    return true;
}

TEST_F(GameViewPixels, AHologramShowsItsPictureTinted)
{
    if (!HavePIL())
        GTEST_SKIP() << "the oracle needs PIL (python3-pil)";
    int status = -1;
    const std::string folder = ScratchFolder();
    const std::string png = folder + "/quadrants.png";
    ASSERT_EQ((Oracle("make '" + png + "'", &status), status), 0);
    QEN::StrongPtr<Root::Image> image = FileImage(png);

    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 64);
    QEN::StrongPtr<Game::View> view = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
    QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
    hologram->Position = Root::Vector3(10, 0, 0);
    hologram->Scale = Root::Vector3(32, 32, 32);
    // Holograms lie in the ground plane, their pictures' tops towards -X; stood up and turned about the view axis,
    // this one faces the camera, which looks along +X, top up.
    hologram->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
    hologram->Image = image;
    hologram->TintColor = Root::ColorHDR(1, 0.5f, 0.25f, 1);
    hologram->Set_LayerColor(Root::ColorHDR(1, 1, 1, 1));
    // Unlit: the picture times the tint, whatever the scene's light.
    hologram->Parameters.Drawing = Parameters::Enum_DrawingFlags(25);
    scenes.back()->Func__Add_Children(hologram);
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    QEN::LogCapture logged;
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    WriteScreenshot(64, 64, "game-hologram");
    EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();

    std::istringstream expected(Oracle("expect '" + png + "' 1 0.5 0.25 1", &status));
    ASSERT_EQ(status, 0);
    // The picture stands upright and unmirrored, 32 pixels square about the view's centre; GL rows run upwards.
    const std::array<std::pair<int, int>, 4> samples { { { 24, 40 }, { 40, 40 }, { 24, 24 }, { 40, 24 } } };
    for (const auto& [x, y] : samples) {
        int red = -1, green = -1, blue = -1;
        expected >> red >> green >> blue;
        const Pixel pixel = PixelAt(x, y);
        SCOPED_TRACE(testing::Message() << x << "," << y << ": " << int(pixel[0]) << " " << int(pixel[1]) << " "
                                        << int(pixel[2]));
        EXPECT_NEAR(pixel[0], red, 2);
        EXPECT_NEAR(pixel[1], green, 2);
        EXPECT_NEAR(pixel[2], blue, 2);
    }
    // Outside the picture the camera's clear colour.
    EXPECT_EQ(PixelAt(4, 4), (Pixel { 0, 0, 0, 255 }));
    EXPECT_EQ(PixelAt(60, 60), (Pixel { 0, 0, 0, 255 }));
    Shell("rm -rf '" + folder + "'");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The renderer and GL state a hologram drawing touches.
// The holograms among a scene's children, in their order.
std::vector<const Game::Hologram*> HologramsOf(const Game::Scene& scene)
{
    std::vector<const Game::Hologram*> found;
    for (const QEN::StrongPtr<Game::Object>& child : scene.Children)
        if (const auto* hologram = dynamic_cast<const Game::Hologram*>(child.Ptr()))
            found.push_back(hologram);
    return found;
}

struct DrawState {
    Root::Matrix4x4 world;
    bool currentDepth;
    GLboolean depth, cull;
    GLint cullMode, source, destination;
    Root::Variant noLight, ambient;

    static DrawState Read()
    {
        OpenGL::Renderer& renderer = ActiveGL();
        DrawState state { renderer.MatrixWorld, renderer.CurrentDepth, glIsEnabled(GL_DEPTH_TEST),
            glIsEnabled(GL_CULL_FACE), 0, 0, 0,
            renderer.GlobalShaderDefines.Get(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::NoLight)),
            renderer.GlobalShaderUniforms.Get(OpenGL::ShaderSymbol("inAmbient")) };
        glGetIntegerv(GL_CULL_FACE_MODE, &state.cullMode);
        glGetIntegerv(GL_BLEND_SRC_RGB, &state.source);
        glGetIntegerv(GL_BLEND_DST_RGB, &state.destination);
        return state;
    }
    bool operator==(const DrawState& other) const
    {
        return world == other.world && currentDepth == other.currentDepth && depth == other.depth && cull == other.cull
            && cullMode == other.cullMode && source == other.source && destination == other.destination
            && noLight == other.noLight && ambient == other.ambient;
    }
};

// Lights on with a dim ambient light, so that an unlit drawing shows by what it switches; the world matrix the
// hologram is drawn under.
Root::Matrix4x4 LitAndPlaced(OpenGL::Renderer& renderer)
{
    renderer.GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::NoLight), Root::Variant(false));
    renderer.GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::LightCount), Root::Variant(int32_t(1)));
    renderer.GlobalShaderUniforms.Set(
        OpenGL::ShaderSymbol("inAmbient"), Root::Variant(QEN::Array<float> { 0.25f, 0.25f, 0.25f, 1 }));
    return Root::Matrix4x4::CreateTransformation(
        Root::Vector3(5, 6, 7), Root::Vector3(2, 2, 2), Root::Vector4(0, 0, 0.6f, 0.8f), {});
}

TEST_F(GameViewPixels, DrawPreSwitchesWhatTheParametersAskAndDrawPostPutsItBack)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(32, 32);
    int combinations = 0;
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) {
        OpenGL::Renderer& renderer = ActiveGL();
        const Root::Matrix4x4 placed = LitAndPlaced(renderer);
        for (bool depthOn : { false, true }) {
            for (int drawing : { 29, 25, 21, 17 }) {
                for (auto siding : { Parameters::Enum_SidingMode::E_Outside, Parameters::Enum_SidingMode::E_Inside,
                         Parameters::Enum_SidingMode::E_Both }) {
                    for (auto coloring :
                        { Parameters::Enum_ColoringMode::E_Normal, Parameters::Enum_ColoringMode::E_Additive }) {
                        for (auto rendering : { Parameters::Enum_RenderingMode::E_Default,
                                 Parameters::Enum_RenderingMode::E_Billboard }) {
                            SCOPED_TRACE(testing::Message()
                                << "depth " << depthOn << " drawing " << drawing << " siding " << int(siding)
                                << " coloring " << int(coloring) << " rendering " << int(rendering));
                            depthOn ? OpenGL::Func_Enable(int32_t(OpenGL::Enum_Cap::E_DEPTH_TEST))
                                    : OpenGL::Func_Disable(int32_t(OpenGL::Enum_Cap::E_DEPTH_TEST));
                            renderer.Set_MatrixWorld(placed);
                            Parameters parameters;
                            parameters.Drawing = Parameters::Enum_DrawingFlags(drawing);
                            parameters.Siding = siding;
                            parameters.Coloring = coloring;
                            parameters.Rendering = rendering;
                            const DrawState before = DrawState::Read();
                            parameters.Func_DrawPre(
                                context, Root::Vector3(1, 0, 0), Root::Vector3(1, 1, 1), Root::Vector4(0, 0, 0, 1));
                            const DrawState during = DrawState::Read();
                            parameters.Func_DrawPost(context);
                            EXPECT_TRUE(DrawState::Read() == before);
                            // What the drawing itself runs with.
                            const bool lit = (drawing & 4) != 0;
                            const bool depth = (drawing & 8) != 0;
                            EXPECT_EQ(during.depth, GLboolean(depthOn && depth));
                            EXPECT_EQ(during.currentDepth, depthOn && depth);
                            EXPECT_EQ(during.cull, GLboolean(siding != Parameters::Enum_SidingMode::E_Both));
                            EXPECT_EQ(
                                during.cullMode, siding == Parameters::Enum_SidingMode::E_Inside ? GL_FRONT : GL_BACK);
                            EXPECT_EQ(during.destination,
                                coloring == Parameters::Enum_ColoringMode::E_Additive ? GL_ONE
                                                                                      : GL_ONE_MINUS_SRC_ALPHA);
                            EXPECT_TRUE(during.noLight == Root::Variant(!lit));
                            if (!lit)
                                EXPECT_TRUE(during.ambient == Root::Variant(QEN::Array<float> { 1, 1, 1, 1 }));
                            // The hologram stands where its position puts it under the saved matrix.
                            const Root::Vector3 at = during.world.TransformPosition(Root::Vector3());
                            const Root::Vector3 expected = placed.TransformPosition(Root::Vector3(1, 0, 0));
                            EXPECT_NEAR(at.X, expected.X, 1e-4);
                            EXPECT_NEAR(at.Y, expected.Y, 1e-4);
                            EXPECT_NEAR(at.Z, expected.Z, 1e-4);
                            ++combinations;
                        }
                    }
                }
            }
        }
    };
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    EXPECT_EQ(combinations, 96);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A hologram's own draw puts back what its parameters changed and leaves its own world matrix, whether its mesh was
// worked out afresh or taken again from the draw before.
TEST_F(GameViewPixels, AHologramDrawLeavesTheRendererAsItFoundIt)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(32, 32);
    int draws = 0;
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) {
        OpenGL::Renderer& renderer = ActiveGL();
        const Root::Matrix4x4 placed = LitAndPlaced(renderer);
        // The first object drawn has no scene and finds no lights to publish: the lighting set above stays.
        Game::Hologram::Func__New()->Func_Draw(context);
        for (int drawing : { 29, 25, 21, 17 }) {
            SCOPED_TRACE(testing::Message() << "drawing " << drawing);
            QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
            hologram->Position = Root::Vector3(1, 2, 3);
            hologram->Scale = Root::Vector3(4, 4, 4);
            hologram->Parameters.Drawing = Parameters::Enum_DrawingFlags(drawing);
            for (int pass = 0; pass < 2; ++pass) {
                SCOPED_TRACE(testing::Message() << "pass " << pass);
                renderer.Set_MatrixWorld(placed);
                // The object's own world matrix is where its draw begins, and what it leaves.
                DrawState expected = DrawState::Read();
                expected.world = hologram->Get_MatrixWorld();
                hologram->Func_Draw(context);
                EXPECT_TRUE(DrawState::Read() == expected);
                // The set was placed under the object's matrix, not the one the renderer held before.
                EXPECT_TRUE(hologram->Parameters.OldMatrixWorld == expected.world);
                ++draws;
            }
        }
    };
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    EXPECT_EQ(draws, 8);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A box is a plain triangle list; its drawn mesh still has the index list the metrics append. Seen along +X with a
// cube-cross picture, the face the depth test keeps with both sides drawn is the near one; drawing only outsides
// shows that same face, drawing only insides the far one. The outside frame is written to the build tree as
// "game-hologram-box.png".
TEST_F(GameViewPixels, ABoxHologramShowsItsNearFaceOutsideAndItsFarFaceInside)
{
    if (!HavePIL())
        GTEST_SKIP() << "the oracle needs PIL (python3-pil)";
    int status = -1;
    const std::string folder = ScratchFolder();
    const std::string png = folder + "/cross.png";
    // One line per face, 0 to 5: the colour of its cell of the cross.
    std::istringstream cells(Oracle("cube '" + png + "'", &status));
    ASSERT_EQ(status, 0);
    std::vector<Pixel> faces;
    for (int red = 0, green = 0, blue = 0; cells >> red >> green >> blue;)
        faces.push_back(Pixel { uint8_t(red), uint8_t(green), uint8_t(blue), 255 });
    ASSERT_EQ(faces.size(), 6u);

    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 64);
    QEN::StrongPtr<Game::View> view = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
    QEN::StrongPtr<Game::Hologram> box = Game::Hologram::Func__New();
    box->Position = Root::Vector3(40, 0, 0);
    box->Scale = Root::Vector3(24, 24, 24);
    // The hologram holds its image weakly.
    const QEN::StrongPtr<Root::Image> image = FileImage(png);
    box->Image = image;
    box->Parameters.Type = Parameters::Enum_HologramType::E_Box;
    box->Parameters.Cubemap = true;
    // Unlit, with the depth test.
    box->Parameters.Drawing = Parameters::Enum_DrawingFlags(25);
    scenes.back()->Func__Add_Children(box);
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };

    auto shown = [&](Parameters::Enum_SidingMode siding) {
        box->Parameters.Siding = siding;
        QEN::LogCapture logged;
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
        if (siding == Parameters::Enum_SidingMode::E_Outside)
            WriteScreenshot(64, 64, "game-hologram-box");
        // Around the box the clear colour.
        EXPECT_EQ(PixelAt(4, 4), (Pixel { 0, 0, 0, 255 }));
        EXPECT_EQ(PixelAt(32, 60), (Pixel { 0, 0, 0, 255 }));
        const Pixel centre = PixelAt(32, 32);
        const auto face = std::find(faces.begin(), faces.end(), centre);
        EXPECT_NE(face, faces.end()) << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
        // The face fills the box's square of 24 pixels.
        EXPECT_EQ(PixelAt(22, 22), centre);
        EXPECT_EQ(PixelAt(41, 41), centre);
        return face - faces.begin();
    };
    const auto nearest = shown(Parameters::Enum_SidingMode::E_Both);
    QEN::StrongPtr<Root::Model> model = box->Parameters.Func_GetHologram();
    ASSERT_TRUE(model);
    QEN::StrongPtr<OpenGL::RFModel> format = Game::CastTo<OpenGL::RFModel>(model->Get_RFModel().lock());
    ASSERT_TRUE(format);
    ASSERT_EQ(format->Meshes.size(), 1u);
    EXPECT_EQ(format->Meshes[0].Vertices.size(), 36u);
    EXPECT_EQ(format->Meshes[0].Indices.size(), 36u);
    EXPECT_EQ(format->Meshes[0].Faces, 12);
    EXPECT_EQ(shown(Parameters::Enum_SidingMode::E_Outside), nearest);
    const auto inside = shown(Parameters::Enum_SidingMode::E_Inside);
    EXPECT_NE(inside, nearest);
    // The near and the far face are a pair of opposite faces: 0 and 1, 2 and 3, or 4 and 5.
    EXPECT_EQ(inside / 2, nearest / 2) << nearest << " " << inside;
    Game::HologramParameters::ManagedHolograms.clear();
    Shell("rm -rf '" + folder + "'");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A scene's plain holograms that want the same switches are drawn one after another without switching back between
// them: the frame and the state left behind are those of the same holograms drawn each on its own (an empty label
// between every two makes the scene give the switches back before each one).
TEST_F(GameViewPixels, HologramsInARowDrawAsEachOnItsOwn)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 64);
    const Root::Color colours[] = { Root::Color(255, 0, 0, 160), Root::Color(0, 0, 255, 200),
        Root::Color(255, 255, 0, 255), Root::Color(0, 255, 255, 120) };
    QEN::StrongPtr<Root::Image> images[4];
    for (int i = 0; i < 4; ++i)
        images[i] = OpenGL::Func_CreateTexture(8, 8, int32_t(OpenGL::Enum_Format::E_RGBA), true, colours[i]);
    // Unlit without depth (the common case) in runs, broken by holograms with depth, lit ones and both.
    const int drawings[] = { 1, 1, 17, 9, 1, 1, 5, 1, 25, 29, 1, 17, 13, 1 };
    auto fill = [&](Game::Scene& scene, bool apart) {
        // A light for the lit ones, published before the first draw.
        QEN::StrongPtr<Game::Light> light = Game::Light::Func__New();
        light->Position = Root::Vector3(4, 10, 20);
        light->Scale = Root::Vector3(200, 200, 200);
        light->Color = Root::ColorHDR(1, 0.8f, 0.6f, 1);
        scene.Func__Add_Children(light);
        int index = 0;
        for (int drawing : drawings) {
            if (apart) {
                QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
                label->Text = "";
                scene.Func__Add_Children(label);
            }
            QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
            // Nearer and farther along the view axis in turn, overlapping about the centre.
            hologram->Position
                = Root::Vector3(float(10 + (index * 7) % 30), float(index % 5) * 3 - 6, float(index % 3) * 4 - 4);
            hologram->Scale = Root::Vector3(24, 24, 24);
            hologram->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
            hologram->Image = images[index % 4];
            hologram->Parameters.Drawing = Parameters::Enum_DrawingFlags(drawing);
            scene.Func__Add_Children(hologram);
            ++index;
        }
    };
    QEN::StrongPtr<Game::View> together = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
    fill(*scenes.back(), false);
    QEN::StrongPtr<Game::View> apart = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
    fill(*scenes.back(), true);
    for (const QEN::StrongPtr<Game::Scene>& scene : scenes)
        scene->AmbientLightColor = Root::ColorHDR(0.5f, 0.25f, 0.75f, 1);

    struct Frame {
        std::vector<uint8_t> pixels;
        DrawState state;
    };
    auto draw = [&](const QEN::StrongPtr<Game::View>& view) {
        std::optional<DrawState> state;
        g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) {
            view->Func_Draw(context);
            state = DrawState::Read();
        };
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        Frame frame { std::vector<uint8_t>(64 * 64 * 4), *state };
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
        return frame;
    };
    QEN::LogCapture logged;
    const Frame first = draw(together);
    WriteScreenshot(64, 64, "game-hologram-row");
    const Frame second = draw(apart);
    EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
    EXPECT_TRUE(first.pixels == second.pixels);
    EXPECT_TRUE(first.state == second.state);
    // Each hologram of a run keeps the lighting it found, as when drawn on its own.
    auto same = [](const Root::Variant& a, const Root::Variant& b) {
        return (a.IsEmpty() && b.IsEmpty()) || a.IsSameValue(b);
    };
    ASSERT_EQ(scenes.size(), 2u);
    const std::vector<const Game::Hologram*> inRuns = HologramsOf(*scenes[0]);
    const std::vector<const Game::Hologram*> alone = HologramsOf(*scenes[1]);
    ASSERT_EQ(inRuns.size(), std::size(drawings));
    ASSERT_EQ(alone.size(), inRuns.size());
    for (size_t i = 0; i < inRuns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(same(inRuns[i]->Parameters.Get_OldNoLight(), alone[i]->Parameters.Get_OldNoLight()));
        EXPECT_TRUE(same(inRuns[i]->Parameters.Get_OldInAmbient(), alone[i]->Parameters.Get_OldInAmbient()));
    }
    // The unlit lighting the last hologram left is given back: the scene's ambient light is published again.
    EXPECT_TRUE(first.state.ambient == Root::Variant(QEN::Array<float> { 0.5f, 0.25f, 0.75f, 1 }));
    EXPECT_EQ(first.state.currentDepth, bool(first.state.depth));
    // The frame is no blank: the holograms' colours and their blends are in it.
    std::vector<std::array<uint8_t, 4>> seen;
    for (size_t i = 0; i < first.pixels.size(); i += 4) {
        const std::array<uint8_t, 4> pixel { first.pixels[i], first.pixels[i + 1], first.pixels[i + 2],
            first.pixels[i + 3] };
        if (std::find(seen.begin(), seen.end(), pixel) == seen.end())
            seen.push_back(pixel);
    }
    EXPECT_GE(seen.size(), 8u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A run of unlit holograms drawn frame after frame: each keeps the ambient light it found in that frame, as when each
// is drawn on its own (a label between each two breaks the run), also after the scene's ambient light changed and
// changed back; and the pictures stay those of the holograms drawn apart.
TEST_F(GameViewPixels, HologramsInARowKeepTheLightingOfEachFrame)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(48, 48);
    QEN::StrongPtr<Root::Image> image
        = OpenGL::Func_CreateTexture(8, 8, int32_t(OpenGL::Enum_Format::E_RGBA), true, Root::Color(200, 90, 30, 255));
    const int count = 6;
    auto fill = [&](Game::Scene& scene, bool apart) {
        for (int index = 0; index < count; ++index) {
            if (apart) {
                QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
                label->Text = "";
                scene.Func__Add_Children(label);
            }
            QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
            hologram->Position = Root::Vector3(float(8 + index * 5), float(index % 3) * 4 - 4, 0);
            hologram->Scale = Root::Vector3(12, 12, 12);
            hologram->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
            hologram->Image = image;
            hologram->Parameters.Drawing = Parameters::Enum_DrawingFlags(1);
            // A set of its own: the mesh built for it keeps the last image it showed after the test.
            hologram->Parameters.Filtering = Parameters::Enum_FilteringMode(1);
            scene.Func__Add_Children(hologram);
        }
    };
    QEN::StrongPtr<Game::View> together = ColourView(0, 48, 48, Root::ColorHDR(0, 0, 0, 1));
    fill(*scenes.back(), false);
    QEN::StrongPtr<Game::View> apart = ColourView(0, 48, 48, Root::ColorHDR(0, 0, 0, 1));
    fill(*scenes.back(), true);
    ASSERT_EQ(scenes.size(), 2u);
    auto draw = [&](const QEN::StrongPtr<Game::View>& view) {
        g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        std::vector<uint8_t> pixels(48 * 48 * 4);
        glReadPixels(0, 0, 48, 48, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    const Root::ColorHDR ambients[] = { Root::ColorHDR(0.5f, 0.25f, 0.75f, 1), Root::ColorHDR(0.5f, 0.25f, 0.75f, 1),
        Root::ColorHDR(0.1f, 0.9f, 0.3f, 1), Root::ColorHDR(0.1f, 0.9f, 0.3f, 1),
        Root::ColorHDR(0.5f, 0.25f, 0.75f, 1) };
    QEN::LogCapture logged;
    for (size_t frame = 0; frame < std::size(ambients); ++frame) {
        SCOPED_TRACE(frame);
        const Root::ColorHDR& a = ambients[frame];
        for (const QEN::StrongPtr<Game::Scene>& scene : scenes)
            scene->AmbientLightColor = a;
        const std::vector<uint8_t> first = draw(together);
        const std::vector<uint8_t> second = draw(apart);
        EXPECT_TRUE(first == second);
        const Root::Variant published(QEN::Array<float> { a.Red, a.Green, a.Blue, a.Alpha });
        const std::vector<const Game::Hologram*> inRun = HologramsOf(*scenes[0]);
        const std::vector<const Game::Hologram*> alone = HologramsOf(*scenes[1]);
        ASSERT_EQ(inRun.size(), size_t(count));
        ASSERT_EQ(alone.size(), inRun.size());
        for (size_t i = 0; i < inRun.size(); ++i) {
            SCOPED_TRACE(i);
            // What each saved is the scene's ambient light of this frame.
            EXPECT_TRUE(inRun[i]->Parameters.Get_OldInAmbient().IsSameValue(published));
            EXPECT_TRUE(alone[i]->Parameters.Get_OldInAmbient().IsSameValue(published));
            // Every hologram of the run saves what the first of it found (nothing, when there was no such define).
            const Root::Variant& first = inRun[0]->Parameters.Get_OldNoLight();
            const Root::Variant& saved = inRun[i]->Parameters.Get_OldNoLight();
            EXPECT_TRUE((first.IsEmpty() && saved.IsEmpty()) || saved.IsSameValue(first));
        }
    }
    EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Each draw of a hologram's mesh takes the texture its image has at that draw: two holograms of one run with images
// of their own each show their own, and so they do after a swap of their images, after which an image given a new
// texture in place shows that one.
TEST_F(GameViewPixels, AHologramDrawsTheTextureItsImageHasAtThatDraw)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 64);
    auto solid = [](const Root::Color& colour) {
        return OpenGL::Func_CreateTexture(8, 8, int32_t(OpenGL::Enum_Format::E_RGBA), true, colour);
    };
    const Pixel red { 255, 0, 0, 255 }, blue { 0, 0, 255, 255 }, green { 0, 255, 0, 255 };
    QEN::StrongPtr<Root::Image> reds = solid(Root::Color(255, 0, 0, 255));
    QEN::StrongPtr<Root::Image> blues = solid(Root::Color(0, 0, 255, 255));
    QEN::StrongPtr<Game::View> view = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
    QEN::StrongPtr<Game::Hologram> holograms[2];
    for (int i = 0; i < 2; ++i) {
        holograms[i] = Game::Hologram::Func__New();
        // Side by side across the view; unlit without depth, so that both join one run.
        holograms[i]->Position = Root::Vector3(10, i == 0 ? -12.0f : 12.0f, 0);
        holograms[i]->Scale = Root::Vector3(16, 16, 16);
        holograms[i]->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
        holograms[i]->Parameters.Drawing = Parameters::Enum_DrawingFlags(1);
        scenes.back()->Func__Add_Children(holograms[i]);
    }
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    QEN::LogCapture logged;
    auto draw = [&](const QEN::StrongPtr<Root::Image>& first, const QEN::StrongPtr<Root::Image>& second) {
        holograms[0]->Image = first;
        holograms[1]->Image = second;
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        return std::array<Pixel, 2> { PixelAt(20, 32), PixelAt(44, 32) };
    };
    const std::array<Pixel, 2> before = draw(reds, blues);
    ASSERT_TRUE((before == std::array<Pixel, 2> { red, blue }) || (before == std::array<Pixel, 2> { blue, red }));
    const std::array<Pixel, 2> swapped = draw(blues, reds);
    EXPECT_EQ(swapped[0], before[1]);
    EXPECT_EQ(swapped[1], before[0]);
    // The image the second hologram shows takes another texture of its own.
    QEN::StrongPtr<Root::Image> greens = solid(Root::Color(0, 255, 0, 255));
    reds->Func_RemoveFormat(Root::NodeOf(OpenGL::RFTexture::sType));
    reds->AddFormat(greens->Get_RFTexture().lock());
    const std::array<Pixel, 2> replaced = draw(blues, reds);
    EXPECT_EQ(replaced[0], swapped[0]);
    EXPECT_EQ(replaced[1], green);
    EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// What a hologram shows follows what it and its parameters hold at each frame, also after frames in which nothing
// changed: each change below is made after two frames of a white picture, and shows in the next two frames.
TEST_F(GameViewPixels, AHologramShowsWhatItHoldsAtEachFrameAfterFramesWithoutChange)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 64);
    auto solid = [](const Root::Color& colour) {
        return OpenGL::Func_CreateTexture(8, 8, int32_t(OpenGL::Enum_Format::E_RGBA), true, colour);
    };
    QEN::StrongPtr<Root::Image> whites = solid(Root::Color(255, 255, 255, 255));
    QEN::StrongPtr<Root::Image> reds = solid(Root::Color(255, 0, 0, 255));
    const Pixel white { 255, 255, 255, 255 }, red { 255, 0, 0, 255 }, green { 0, 255, 0, 255 }, blue { 0, 0, 255, 255 },
        black { 0, 0, 0, 255 };
    using Hologram = Game::Hologram;
    const Parameters::Enum_DrawingFlags unlit = Parameters::Enum_DrawingFlags(0);
    const struct {
        const char* change;
        std::function<void(Hologram&)> make;
        Pixel shown;
    } cases[] = {
        { "another image", [&](Hologram& h) { h.Image = reds; }, red },
        { "the tint", [](Hologram& h) { h.TintColor = Root::ColorHDR(0, 0, 1, 1); }, blue },
        // The layer colour counts only once the parameters ask for tinting: a changed set.
        { "tinted by the layer", [](Hologram& h) { h.Parameters.Drawing = Parameters::Enum_DrawingFlags::E_Tinted; },
            green },
        { "shown from the inside only",
            [](Hologram& h) { h.Parameters.Siding = Parameters::Enum_SidingMode::E_Inside; }, black },
        // The mesh keeps only triangles with a corner in the section: none.
        { "a section beside the picture", [](Hologram& h) { h.Parameters.Section = Root::Rect(2, 2, 0.5f, 0.5f); },
            black },
        { "the built models dropped", [](Hologram&) { Parameters::ManagedHolograms.clear(); }, white },
        { "moved aside", [](Hologram& h) { h.Set_Position(Root::Vector3(10, 40, 0)); }, black },
        { "moved out of the view", [](Hologram& h) { h.Set_Position(Root::Vector3(10, 4000, 0)); }, black },
        { "turned edge on", [](Hologram& h) { h.Set_Orientation(Root::Vector4(0, 0, 0, 1)); }, black },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.change);
        QEN::StrongPtr<Game::View> view = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
        QEN::StrongPtr<Hologram> hologram = Hologram::Func__New();
        hologram->Position = Root::Vector3(10, 0, 0);
        hologram->Scale = Root::Vector3(32, 32, 32);
        hologram->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
        hologram->Image = whites;
        hologram->Set_LayerColor(Root::ColorHDR(0, 1, 0, 1));
        hologram->Parameters.Drawing = unlit;
        scenes.back()->Func__Add_Children(hologram);
        g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
        QEN::LogCapture logged;
        auto centre = [&] {
            ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
            return PixelAt(32, 32);
        };
        EXPECT_EQ(centre(), white);
        EXPECT_EQ(centre(), white);
        test.make(*hologram);
        EXPECT_EQ(centre(), test.shown);
        EXPECT_EQ(centre(), test.shown);
        EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
        scenes.back()->Func__Remove_Children(hologram);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The same after each count of frames at one placement, around the count after which a hologram keeps a memo of its
// own mesh: a change at the draw before the memo, at it and after it shows at once and stays over the frames that
// follow, when the memo is made of the changed hologram. A hologram moved on the fifth frame and held there, then moved
// back and held again, shows each placement while it holds.
TEST_F(GameViewPixels, AHologramShowsEachChangeAfterAnyCountOfStillFrames)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 64);
    auto solid = [](const Root::Color& colour) {
        return OpenGL::Func_CreateTexture(8, 8, int32_t(OpenGL::Enum_Format::E_RGBA), true, colour);
    };
    QEN::StrongPtr<Root::Image> whites = solid(Root::Color(255, 255, 255, 255));
    QEN::StrongPtr<Root::Image> reds = solid(Root::Color(255, 0, 0, 255));
    const Pixel white { 255, 255, 255, 255 }, red { 255, 0, 0, 255 }, green { 0, 255, 0, 255 }, blue { 0, 0, 255, 255 },
        black { 0, 0, 0, 255 }, purple { 255, 0, 255, 255 };
    using Hologram = Game::Hologram;
    const Parameters::Enum_DrawingFlags unlit = Parameters::Enum_DrawingFlags(0);
    const struct {
        const char* change;
        std::function<void(Hologram&)> make;
        Pixel shown;
    } cases[] = {
        { "another image", [&](Hologram& h) { h.Image = reds; }, red },
        { "the tint", [](Hologram& h) { h.TintColor = Root::ColorHDR(0, 0, 1, 1); }, blue },
        { "the tint specular over a blue tint",
            [](Hologram& h) {
                h.TintColor = Root::ColorHDR(0, 0, 1, 1);
                h.Set_TintSpecular(Root::ColorHDR(1, 0, 0, 1));
            },
            purple },
        { "tinted by the layer", [](Hologram& h) { h.Parameters.Drawing = Parameters::Enum_DrawingFlags::E_Tinted; },
            green },
        { "a section beside the picture", [](Hologram& h) { h.Parameters.Section = Root::Rect(2, 2, 0.5f, 0.5f); },
            black },
        { "moved aside", [](Hologram& h) { h.Set_Position(Root::Vector3(10, 40, 0)); }, black },
        { "moved by a thousandth of its size", [](Hologram& h) { h.Set_Position(Root::Vector3(10, 0.032f, 0)); },
            white },
        { "scaled to a point", [](Hologram& h) { h.Set_Scale(Root::Vector3(0.001f, 0.001f, 0.001f)); }, black },
        { "turned edge on", [](Hologram& h) { h.Set_Orientation(Root::Vector4(0, 0, 0, 1)); }, black },
    };
    for (const int still : { 1, 3, 4, 5, 6, 9 }) {
        for (const auto& test : cases) {
            SCOPED_TRACE(testing::Message() << test.change << " after " << still << " still frames");
            QEN::StrongPtr<Game::View> view = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
            QEN::StrongPtr<Hologram> hologram = Hologram::Func__New();
            hologram->Position = Root::Vector3(10, 0, 0);
            hologram->Scale = Root::Vector3(32, 32, 32);
            hologram->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
            hologram->Image = whites;
            hologram->Set_LayerColor(Root::ColorHDR(0, 1, 0, 1));
            hologram->Parameters.Drawing = unlit;
            scenes.back()->Func__Add_Children(hologram);
            g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
            QEN::LogCapture logged;
            auto centre = [&] {
                ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
                return PixelAt(32, 32);
            };
            for (int frame = 0; frame < still; ++frame)
                ASSERT_EQ(centre(), white) << "frame " << frame;
            test.make(*hologram);
            for (int frame = 0; frame < 7; ++frame)
                ASSERT_EQ(centre(), test.shown) << "frame " << frame << " after the change";
            EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
            scenes.back()->Func__Remove_Children(hologram);
        }
    }
    // Held, moved on the fifth frame, held aside, moved back and held: each frame shows where it stands then.
    QEN::StrongPtr<Game::View> view = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
    QEN::StrongPtr<Hologram> hologram = Hologram::Func__New();
    hologram->Position = Root::Vector3(10, 0, 0);
    hologram->Scale = Root::Vector3(32, 32, 32);
    hologram->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
    hologram->Image = whites;
    hologram->Parameters.Drawing = unlit;
    scenes.back()->Func__Add_Children(hologram);
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    const float places[] = { 0, 0, 0, 0, 40, 40, 40, 40, 40, 40, 0, 0, 0, 0, 0, 0, 40, 0, 40, 0 };
    for (size_t frame = 0; frame < std::size(places); ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        hologram->Set_Position(Root::Vector3(10, places[frame], 0));
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        EXPECT_EQ(PixelAt(32, 32), places[frame] == 0 ? white : black);
    }
    scenes.back()->Func__Remove_Children(hologram);
    // A still hologram, past the frames its memo waits for, after one whose tint specular turns from black to red and
    // back: the run both are drawn in takes the tint specular as a uniform or per vertex in turn, and each shows its
    // own.
    QEN::StrongPtr<Hologram> first = Hologram::Func__New();
    QEN::StrongPtr<Hologram> second = Hologram::Func__New();
    for (const auto& [h, y, tint] : { std::tuple { first, -16.0f, Root::ColorHDR(0, 0, 1, 1) },
             std::tuple { second, 16.0f, Root::ColorHDR(0, 1, 0, 1) } }) {
        h->Position = Root::Vector3(10, y, 0);
        h->Scale = Root::Vector3(16, 16, 16);
        h->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
        h->Image = whites;
        h->TintColor = tint;
        h->Parameters.Drawing = unlit;
        scenes.back()->Func__Add_Children(h);
    }
    const bool redFrames[] = { false, false, false, false, false, false, true, false, true, true, false, true, false,
        false, false, false, false, false, true, true, true, true, true, true, false };
    for (size_t frame = 0; frame < std::size(redFrames); ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << (redFrames[frame] ? ", red" : ", black"));
        first->Set_TintSpecular(redFrames[frame] ? Root::ColorHDR(1, 0, 0, 1) : Root::ColorHDR(0, 0, 0, 1));
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        EXPECT_EQ(PixelAt(16, 32), redFrames[frame] ? purple : blue);
        EXPECT_EQ(PixelAt(48, 32), green);
    }
    scenes.back()->Func__Remove_Children(first);
    scenes.back()->Func__Remove_Children(second);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The same from a script, by each way a script writes a hologram's parameters: a field's setter, the whole set, a
// record field written in place, and a set or a record field the script took on an earlier frame and writes now.
// What it wrote shows at the next frame and stays; writing a value back shows the first picture again.
TEST_F(GameViewPixels, AHologramShowsWhatAScriptWroteInItsParametersAtTheNextFrame)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 64);
    QEN::StrongPtr<Root::Image> whites
        = OpenGL::Func_CreateTexture(8, 8, int32_t(OpenGL::Enum_Format::E_RGBA), true, Root::Color(255, 255, 255, 255));
    const Pixel white { 255, 255, 255, 255 }, green { 0, 255, 0, 255 }, black { 0, 0, 0, 255 };
    const std::string tinted = std::to_string(int32_t(Parameters::Enum_DrawingFlags::E_Tinted));
    const std::string inside = std::to_string(int32_t(Parameters::Enum_SidingMode::E_Inside));
    const std::string outside = std::to_string(int32_t(Parameters::Enum_SidingMode::E_Outside));
    const struct {
        const char* route;
        // Run before the first frame, then between the second and the third.
        std::string before, change;
        Pixel shown;
        // Run after the fourth frame: the picture is the first one again.
        std::string back;
    } cases[] = {
        { "a field's setter", "", "h.Parameters.Siding = " + inside, black, "h.Parameters.Siding = " + outside },
        { "a flag field's setter", "", "h.Parameters.Drawing = " + tinted, green, "h.Parameters.Drawing = 0" },
        { "the whole set", "",
            "local p = Game.HologramParameters() p.Drawing = " + tinted + " p.Filtering = 1 h.Parameters = p", green,
            "local p = Game.HologramParameters() p.Drawing = 0 h.Parameters = p" },
        { "a record field in place", "", "h.Parameters.Section.X = 2", black, "h.Parameters.Section.X = 0" },
        { "a record field's setter", "", "h.Parameters.Section = Root.Rect(0, 2, 1, 1)", black,
            "h.Parameters.Section.Y = 0" },
        { "a set taken before", "T.held = h.Parameters", "T.held.Drawing = " + tinted, green, "T.held.Drawing = 0" },
        { "a record field taken before", "T.section = h.Parameters.Section", "T.section.Width = 0 T.section.X = -2",
            black, "T.section.X = 0 T.section.Width = 1" },
        { "the set's copy taken before", "T.copy = Game.HologramParameters() T.copy.Drawing = 0",
            "T.copy.Siding = " + inside + " h.Parameters = T.copy", black,
            "T.copy.Siding = " + outside + " h.Parameters = T.copy" },
    };
    lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.route);
        QEN::StrongPtr<Game::View> view = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
        QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
        hologram->Position = Root::Vector3(10, 0, 0);
        hologram->Scale = Root::Vector3(32, 32, 32);
        hologram->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
        hologram->Image = whites;
        hologram->Set_LayerColor(Root::ColorHDR(0, 1, 0, 1));
        hologram->Parameters.Drawing = Parameters::Enum_DrawingFlags(0);
        scenes.back()->Func__Add_Children(hologram);
        lua_pushglobaltable(state);
        lua_pushstring(state, "h");
        QEN::LuaPushObject(state, QEN::StrongPtr<QEN::Abstract>(hologram));
        lua_rawset(state, -3);
        // What a chunk keeps for a later one.
        lua_pushstring(state, "T");
        lua_newtable(state);
        lua_rawset(state, -3);
        lua_pop(state, 1);
        auto run = [&](const std::string& chunk) {
            EXPECT_EQ(QENTest::EvalChunk(state, chunk + " return 'done'"), "done") << chunk;
        };
        g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
        QEN::LogCapture logged;
        auto centre = [&] {
            ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
            return PixelAt(32, 32);
        };
        run(test.before);
        EXPECT_EQ(centre(), white);
        EXPECT_EQ(centre(), white);
        run(test.change);
        EXPECT_EQ(centre(), test.shown);
        EXPECT_EQ(centre(), test.shown);
        run(test.back);
        EXPECT_EQ(centre(), white);
        EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
        run("rawset(_G, 'h', nil) rawset(_G, 'T', nil) collectgarbage()");
        scenes.back()->Func__Remove_Children(hologram);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A lit hologram that a script moves on every frame and whose section it writes in place on every frame shows what
// it holds at each frame: merged with the plain holograms beside it as it is drawn on its own between labels, at its
// new place and with its new section, never the mesh or the place of the frame before.
TEST_F(GameViewPixels, ALitHologramAScriptMovesAndWritesEveryFrameShowsEachFrameAsItIsThen)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 64);
    QEN::StrongPtr<Root::Image> image
        = OpenGL::Func_CreateTexture(8, 8, int32_t(OpenGL::Enum_Format::E_RGBA), true, Root::Color(200, 90, 30, 255));
    const auto lit = Parameters::Enum_DrawingFlags(
        enum_int(Parameters::Enum_DrawingFlags::E_Lit) | enum_int(Parameters::Enum_DrawingFlags::E_Depth));
    const Pixel black { 0, 0, 0, 255 };
    lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
    lua_pushglobaltable(state);
    lua_pushstring(state, "T");
    lua_newtable(state);
    lua_rawset(state, -3);
    lua_pop(state, 1);
    // The moved hologram of each scene goes into T; two still ones stand in corners, apart from where it goes.
    auto fill = [&](Game::Scene& scene, bool apart, int slot) {
        QEN::StrongPtr<Game::Light> light = Game::Light::Func__New();
        light->Position = Root::Vector3(40, 0, 0);
        light->Scale = Root::Vector3(200, 200, 200);
        scene.Func__Add_Children(light);
        const Root::Vector3 places[]
            = { Root::Vector3(10, -24, -24), Root::Vector3(10, 0, 0), Root::Vector3(10, 24, 24) };
        for (int index = 0; index < 3; ++index) {
            if (apart) {
                QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
                label->Text = "";
                scene.Func__Add_Children(label);
            }
            QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
            hologram->Position = places[index];
            hologram->Scale = Root::Vector3(index == 1 ? 16.0f : 8.0f, index == 1 ? 16.0f : 8.0f, 16);
            hologram->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
            hologram->Image = image;
            hologram->Parameters.Drawing = lit;
            scene.Func__Add_Children(hologram);
            if (index == 1) {
                lua_pushglobaltable(state);
                lua_pushstring(state, "T");
                lua_rawget(state, -2);
                QEN::LuaPushObject(state, QEN::StrongPtr<QEN::Abstract>(hologram));
                lua_rawseti(state, -2, slot);
                lua_pop(state, 2);
            }
        }
    };
    QEN::StrongPtr<Game::View> together = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
    fill(*scenes.back(), false, 1);
    QEN::StrongPtr<Game::View> apart = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
    fill(*scenes.back(), true, 2);
    for (const QEN::StrongPtr<Game::Scene>& scene : scenes)
        scene->AmbientLightColor = Root::ColorHDR(0.5f, 0.5f, 0.5f, 1);
    auto draw = [&](const QEN::StrongPtr<Game::View>& view) {
        g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        std::vector<uint8_t> pixels(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    // Each frame's place (the hologram is moved on every one) and section (written in place on every one); a
    // section beside the picture keeps no triangle. The centre shows the picture only while the hologram is there
    // with its whole section.
    const struct {
        float y;
        float sectionX;
        bool centreShown;
    } frames[] = { { 0, 0, true }, { 0.5f, 2, false }, { 0, 0, true }, { 40, 0, false }, { 0, 0, true },
        { -40, 2, false }, { 0, 0, true } };
    QEN::LogCapture logged;
    std::optional<Pixel> shown;
    for (size_t frame = 0; frame < std::size(frames); ++frame) {
        SCOPED_TRACE(frame);
        const std::string chunk = "for _, h in ipairs(T) do h.Position = Root.Vector3(10, "
            + std::to_string(frames[frame].y)
            + ", 0) h.Parameters.Section.X = " + std::to_string(frames[frame].sectionX) + " end return 'done'";
        ASSERT_EQ(QENTest::EvalChunk(state, chunk), "done");
        const std::vector<uint8_t> merged = draw(together);
        const Pixel centre = PixelAt(32, 32);
        const std::vector<uint8_t> alone = draw(apart);
        EXPECT_TRUE(merged == alone);
        if (!frames[frame].centreShown) {
            EXPECT_EQ(centre, black);
            continue;
        }
        EXPECT_NE(centre, black);
        // Lit the same at each frame it stands there whole, at the one place.
        if (shown)
            EXPECT_EQ(centre, *shown);
        shown = centre;
    }
    EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
    QENTest::EvalChunk(state, "rawset(_G, 'T', nil) collectgarbage() return 'done'");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Plain holograms in a row are drawn as one merged run, their corners taken into world space on the CPU; holograms
// that are not plain are drawn on their own. Each case draws the same scene merged and one draw call a hologram: the
// frames are the same to the byte, whether the holograms are turned, scaled, mirrored, tinted, translucent or lie over
// one another in draw order.
TEST_F(GameViewPixels, MergedHologramsShowThePixelsOfHologramsDrawnOneByOne)
{
    constexpr int kSize = 96;
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kSize, kSize);
    // A picture with a different colour in each quarter and a translucent corner, so that a turn or a mirror shows.
    QEN::StrongPtr<Root::Image> picture = GUI::Func_CreateImage(4, 4, Root::Color(200, 120, 40, 255), true);
    const QEN::StrongPtr<GUI::RFImage> texels = GUI::RFImage::Of(picture);
    ASSERT_NE(texels, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels->Func_SetPixel(x, y,
                Root::Color(uint8_t(x < 2 ? 230 : 30), uint8_t(y < 2 ? 200 : 60), uint8_t(40 + 50 * x),
                    uint8_t(x == 3 && y == 3 ? 90 : 255)));
    QEN::StrongPtr<Root::Image> other
        = OpenGL::Func_CreateTexture(8, 8, int32_t(OpenGL::Enum_Format::E_RGBA), true, Root::Color(40, 90, 250, 170));
    const Root::Vector4 facing = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
    struct Shown {
        float y, z, depth;
        Root::Vector3 scale;
        // A roll about the axis the camera looks along, in radians.
        float roll;
        Root::ColorHDR tint;
        int drawing;
        Parameters::Enum_SidingMode siding;
        bool otherImage;
    };
    const Root::Vector3 square(30, 30, 30);
    const Root::ColorHDR white(1, 1, 1, 1);
    const auto outside = Parameters::Enum_SidingMode::E_Outside;
    const auto both = Parameters::Enum_SidingMode::E_Both;
    const struct {
        const char* name;
        std::vector<Shown> holograms;
        // Whether all of them are plain and alike, so that merging draws fewer calls.
        bool merges;
        // Bilinear filtering instead of the nearest texel.
        bool smooth = false;
    } cases[] = {
        { "side by side",
            { { -24, 18, 0, square, 0, white, 1, outside, false }, { 20, 16, 0, square, 0, white, 1, outside, false },
                { 0, -20, 0, square, 0, white, 1, outside, false } },
            true },
        { "turned at odd angles",
            { { -20, 14, 0, square, 0.3f, white, 1, outside, false },
                { 18, 12, 0, square, 2.1f, white, 1, outside, false },
                { 2, -18, 0, square, -0.77f, white, 1, outside, false } },
            true },
        { "scaled unevenly and by fractions",
            { { -18, 10, 0, Root::Vector3(13.3f, 41.7f, 7.1f), 0.5f, white, 1, outside, false },
                { 22, -12, 0, Root::Vector3(27.25f, 9.9f, 30), -1.2f, white, 1, outside, false },
                { 0, 20, 0, Root::Vector3(50.5f, 17.75f, 3), 0, white, 1, outside, false } },
            true },
        { "mirrored and seen from both sides",
            { { -20, 12, 0, Root::Vector3(-30, 30, 30), 0.4f, white, 1, both, false },
                { 20, 12, 0, Root::Vector3(30, -26, 30), 0, white, 1, both, false },
                { 0, -20, 0, Root::Vector3(-22, -22, 22), 1.0f, white, 1, both, false } },
            true },
        { "tinted and translucent",
            { { -20, 14, 0, square, 0.2f, Root::ColorHDR(1, 0.5f, 0.25f, 1), 1, outside, false },
                { 18, 14, 0, square, 0, Root::ColorHDR(1, 0.5f, 0.25f, 1), 1, outside, false },
                { -2, -16, 0, square, -0.6f, Root::ColorHDR(0.3f, 1, 0.8f, 0.45f), 1, outside, false },
                { 10, -18, 0, square, 0.9f, Root::ColorHDR(0.3f, 1, 0.8f, 0.45f), 1, outside, false } },
            true },
        { "lying over one another in draw order",
            { { -6, 6, 0, square, 0, white, 1, outside, false }, { 0, 0, 4, square, 0.25f, white, 1, outside, false },
                { 6, -6, 8, square, 0.5f, white, 1, outside, false },
                { 10, 2, 12, square, 0.75f, white, 1, outside, false },
                { -8, -4, 16, square, 1.0f, white, 1, outside, false } },
            true, true },
        // Runs broken by another image, a lit hologram and one with the depth test.
        { "plain ones between others",
            { { -20, 14, 0, square, 0, white, 1, outside, false }, { -4, 14, 2, square, 0.4f, white, 1, outside, true },
                { 14, 14, 4, square, 0, white, 5, outside, false },
                { -14, -14, 6, square, 0.8f, white, 9, outside, false },
                { 6, -12, 8, square, -0.3f, white, 1, outside, false } },
            false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QEN::StrongPtr<Game::View> view = ColourView(0, kSize, kSize, Root::ColorHDR(0.1f, 0.2f, 0.3f, 1));
        QEN::StrongPtr<Game::Scene> scene = scenes.back();
        std::vector<QEN::StrongPtr<Game::Hologram>> added;
        for (const Shown& shown : test.holograms) {
            QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
            // The camera looks along +X: y and z place the hologram across the view, depth moves it away.
            hologram->Position = Root::Vector3(20 + shown.depth, shown.y, shown.z);
            hologram->Scale = shown.scale;
            hologram->Orientation = Root::Vector4::MultiplyQuaternion(
                facing, Root::Vector4::CreateAnglesXYZ(Root::Vector3(shown.roll, 0, 0)));
            hologram->Image = shown.otherImage ? other : picture;
            hologram->TintColor = shown.tint;
            hologram->Parameters.Drawing = Parameters::Enum_DrawingFlags(shown.drawing);
            hologram->Parameters.Siding = shown.siding;
            if (test.smooth)
                hologram->Parameters.Filtering = Parameters::Enum_FilteringMode::E_Bilinear;
            scene->Func__Add_Children(hologram);
            added.push_back(hologram);
        }
        g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
        QEN::LogCapture logged;
        auto frame = [&](bool merged, uint64_t& calls) {
            OpenGL::SetImageBatching(merged);
            const uint64_t before = OpenGL::ImmediateDrawCallCount();
            ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
            calls = OpenGL::ImmediateDrawCallCount() - before;
            std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        };
        uint64_t singleCalls = 0;
        uint64_t mergedCalls = 0;
        const std::vector<uint8_t> single = frame(false, singleCalls);
        const std::vector<uint8_t> merged = frame(true, mergedCalls);
        // Drawn again merged: the second frame of a run takes the packed corners its holograms' memos kept.
        uint64_t againCalls = 0;
        const std::vector<uint8_t> again = frame(true, againCalls);
        OpenGL::SetImageBatching(true);
        EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
        // The merged corners are taken into world space on the CPU and the others by the shader, whose products round
        // otherwise: a pixel whose centre lies on an edge (of a triangle or of a texel the nearest filter picks) may
        // fall to the other side. Each pixel that differs shows what the other frame shows next to it, and few do.
        size_t differing = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (PixelOf(single, kSize, x, y) == PixelOf(merged, kSize, x, y))
                    continue;
                ++differing;
                EXPECT_TRUE(WithinTheNeighbours(merged, single, kSize, x, y)
                    && WithinTheNeighbours(single, merged, kSize, x, y))
                    << "at " << x << ", " << y;
            }
        }
        EXPECT_LT(differing, size_t(kSize) * kSize / 50);
        EXPECT_TRUE(again == merged);
        EXPECT_EQ(againCalls, mergedCalls);
        if (test.merges)
            EXPECT_LT(mergedCalls, singleCalls);
        else
            EXPECT_LE(mergedCalls, singleCalls);
        // Every hologram shows: the frame holds more colours than the background's.
        size_t painted = 0;
        for (size_t i = 0; i < merged.size(); i += 4)
            painted += merged[i] != single[0] || merged[i + 1] != single[1] || merged[i + 2] != single[2] ? 1 : 0;
        EXPECT_GT(painted, size_t(kSize) * kSize / 20);
        if (&test == &cases[3])
            WriteScreenshot(kSize, kSize, "game-hologram-merged");
        for (const QEN::StrongPtr<Game::Hologram>& hologram : added)
            scene->Func__Remove_Children(hologram);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Smoothly filtered holograms merged into one draw sample the nearest texel only while each of them puts one texel
// on each pixel: turned to face the camera (whose rounding moves their corners by millionths of a pixel) at whole
// pixels they show the pixels of the same holograms drawn one by one with linear filtering, byte for byte; one
// moved by half a pixel, scaled or rolled keeps the whole draw linear.
TEST_F(GameViewPixels, MergedSmoothHologramsOnWholePixelsShowTheirLinearPixels)
{
    constexpr int kSize = 96;
    constexpr int kTexels = 16;
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kSize, kSize);
    // Neighbouring texels differ in every channel, so that a sample off a texel centre shows.
    QEN::StrongPtr<Root::Image> picture = GUI::Func_CreateImage(kTexels, kTexels, Root::Color(200, 120, 40, 255), true);
    const QEN::StrongPtr<GUI::RFImage> texels = GUI::RFImage::Of(picture);
    ASSERT_NE(texels, nullptr);
    for (int y = 0; y < kTexels; ++y)
        for (int x = 0; x < kTexels; ++x)
            texels->Func_SetPixel(x, y,
                Root::Color(uint8_t((x * 53 + y * 17) % 256), uint8_t((x * 29 + y * 71) % 256), uint8_t(255 - 15 * x),
                    uint8_t((x + y) % 3 == 0 ? 120 : 255)));
    const Root::Vector4 facing = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
    struct Shown {
        float y, z;
        float size;
        float roll;
        Root::ColorHDR tint { 1, 1, 1, 1 };
        Root::Vector3 turn { 0, 0, 0 };
        bool bothSides = false;
    };
    const float s = float(kTexels);
    const Root::ColorHDR reddish(1, 0.5f, 0.5f, 1);
    const Root::ColorHDR white(1, 1, 1, 1);
    const float half = 3.1415927f;
    const float quarter = 1.5707964f;
    // Squares on whole pixels through the bare texel are drawn as point sprites (points): the same pixels.
    const struct {
        const char* name;
        std::vector<Shown> holograms;
        bool nearest;
        bool points;
    } cases[] = {
        { "on whole pixels", { { -24, 18, s, 0 }, { 13, 16, s, 0 }, { 0, -21, s, 0 }, { 6, -15, s, 0 } }, true, true },
        { "one half a pixel off", { { -24, 18, s, 0 }, { 13.5f, 16, s, 0 }, { 0, -21, s, 0 } }, false, false },
        { "one scaled", { { -24, 18, s, 0 }, { 13, 16, s * 1.5f, 0 }, { 0, -21, s, 0 } }, false, false },
        { "one rolled", { { -24, 18, s, 0 }, { 13, 16, s, 0.3f }, { 0, -21, s, 0 } }, false, false },
        // Half a turn in its plane: mirrored both ways, still one texel a pixel.
        { "one turned half a turn", { { -24, 18, s, 0 }, { 13, 16, s, 0, white, { 0, 0, half } }, { 0, -21, s, 0 } },
            true, true },
        { "one turned a quarter turn",
            { { -24, 18, s, 0 }, { 13, 16, s, 0, white, { 0, 0, quarter } }, { 0, -21, s, 0 } }, false, false },
        // Flipped over: its back faces the camera, which culling leaves out, as a point would not.
        { "one flipped over",
            { { -24, 18, s, 0 }, { 13, 16, s, 0, white, { 0, half, 0 } }, { 0, -21, s, 0 }, { 6, -15, s, 0 } }, true,
            false },
        // Flipped over with both sides drawn: mirrored one way.
        { "one flipped over, both sides drawn",
            { { -24, 18, s, 0 }, { 13, 16, s, half, white, { 0, 0, 0 }, true }, { 0, -21, s, 0 } }, true, true },
        // Half out of the view: drawn by its triangles, the others as points.
        { "one half out of view", { { -24, 18, s, 0 }, { 44, 16, s, 0 }, { 0, -21, s, 0 } }, true, true },
        // A tint of its own: not the bare texel, a run of tinted triangles between the points.
        { "one tinted", { { -24, 18, s, 0 }, { 13, 16, s, 0, reddish }, { 0, -21, s, 0 } }, true, true },
        { "all tinted", { { -24, 18, s, 0, reddish }, { 13, 16, s, 0, reddish }, { 0, -21, s, 0, reddish } }, true,
            false },
    };
    // Twice as many texels each way: on the same hologram two texels fall on each pixel.
    QEN::StrongPtr<Root::Image> finer
        = GUI::Func_CreateImage(2 * kTexels, 2 * kTexels, Root::Color(200, 120, 40, 255), true);
    const QEN::StrongPtr<GUI::RFImage> finerTexels = GUI::RFImage::Of(finer);
    ASSERT_NE(finerTexels, nullptr);
    for (int y = 0; y < 2 * kTexels; ++y)
        for (int x = 0; x < 2 * kTexels; ++x)
            finerTexels->Func_SetPixel(
                x, y, Root::Color(uint8_t(x * 7), uint8_t(255 - y * 7), uint8_t((x + y) * 3), 255));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QEN::StrongPtr<Game::View> view = ColourView(0, kSize, kSize, Root::ColorHDR(0.1f, 0.2f, 0.3f, 1));
        QEN::StrongPtr<Game::Scene> scene = scenes.back();
        std::vector<QEN::StrongPtr<Game::Hologram>> added;
        for (const Shown& shown : test.holograms) {
            QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
            hologram->Position = Root::Vector3(20, shown.y, shown.z);
            hologram->Scale = Root::Vector3(shown.size, shown.size, shown.size);
            hologram->Orientation = Root::Vector4::MultiplyQuaternion(
                Root::Vector4::MultiplyQuaternion(
                    facing, Root::Vector4::CreateAnglesXYZ(Root::Vector3(shown.roll, 0, 0))),
                Root::Vector4::CreateAnglesXYZ(shown.turn));
            hologram->Image = picture;
            hologram->TintColor = shown.tint;
            if (shown.bothSides)
                hologram->Parameters.Siding = Parameters::Enum_SidingMode::E_Both;
            hologram->Parameters.Drawing = Parameters::Enum_DrawingFlags(1);
            hologram->Parameters.Filtering = Parameters::Enum_FilteringMode::E_Bilinear;
            scene->Func__Add_Children(hologram);
            added.push_back(hologram);
        }
        g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
        QEN::LogCapture logged;
        auto frame = [&](bool merged) {
            OpenGL::SetImageBatching(merged);
            ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
            std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        };
        const std::vector<uint8_t> single = frame(false);
        const uint64_t before = OpenGL::NearestDrawCount();
        const uint64_t pointsBefore = OpenGL::PointSpriteDrawCount();
        const std::vector<uint8_t> merged = frame(true);
        const bool nearest = OpenGL::NearestDrawCount() > before;
        OpenGL::SetImageBatching(true);
        EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
        EXPECT_EQ(nearest, test.nearest);
        EXPECT_EQ(OpenGL::PointSpriteDrawCount() > pointsBefore, test.points);
        if (test.nearest)
            EXPECT_TRUE(merged == single);
        // The next frame answers from the holograms' memos: the same choice and pixels; until the images have finer
        // texels under the same corners.
        const uint64_t beforeAgain = OpenGL::NearestDrawCount();
        const uint64_t pointsAgain = OpenGL::PointSpriteDrawCount();
        EXPECT_TRUE(frame(true) == merged);
        EXPECT_EQ(OpenGL::NearestDrawCount() > beforeAgain, test.nearest);
        EXPECT_EQ(OpenGL::PointSpriteDrawCount() > pointsAgain, test.points);
        // Held still for frames enough that each hologram keeps a memo of its own, which gives its point again; then
        // moved by whole pixels and flipped over, each held as long: each frame shows what the holograms drawn one by
        // one show then.
        auto held = [&](const char* what, bool points) {
            SCOPED_TRACE(what);
            for (int still = 0; still < 6; ++still)
                frame(true);
            const uint64_t pointsNow = OpenGL::PointSpriteDrawCount();
            const std::vector<uint8_t> shown = frame(true);
            EXPECT_EQ(OpenGL::PointSpriteDrawCount() > pointsNow, points);
            EXPECT_TRUE(shown == frame(false));
            return shown;
        };
        EXPECT_TRUE(held("still", test.points) == merged);
        if (test.points) {
            added[0]->Set_Position(Root::Vector3(20, test.holograms[0].y + 3, test.holograms[0].z - 2));
            EXPECT_FALSE(held("moved by whole pixels", true) == merged);
            // Their backs, which culling leaves out: only one drawn from both sides is still a point.
            bool bothSides = false;
            for (size_t i = 0; i < added.size(); ++i) {
                bothSides = bothSides || test.holograms[i].bothSides;
                if (!test.holograms[i].bothSides)
                    added[i]->Set_Orientation(Root::Vector4::MultiplyQuaternion(
                        facing, Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, half, 0))));
            }
            EXPECT_FALSE(held("flipped over", bothSides) == merged);
        }
        for (const QEN::StrongPtr<Game::Hologram>& hologram : added)
            hologram->Image = finer;
        const uint64_t beforeFiner = OpenGL::NearestDrawCount();
        const uint64_t pointsFiner = OpenGL::PointSpriteDrawCount();
        frame(true);
        EXPECT_EQ(OpenGL::NearestDrawCount(), beforeFiner);
        EXPECT_EQ(OpenGL::PointSpriteDrawCount(), pointsFiner);
        size_t painted = 0;
        for (size_t i = 0; i < merged.size(); i += 4)
            painted += merged[i] != single[0] || merged[i + 1] != single[1] || merged[i + 2] != single[2] ? 1 : 0;
        EXPECT_GT(painted, size_t(2 * kTexels * kTexels));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

TEST_F(GameViewPixels, HologramsOfGeneratedAndPackedImagesShowTheirPixelsInTheNextSharedContext)
{
    constexpr int kSize = 64;
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kSize, kSize);
    // A made picture, and one decoded from a package's memory: once uploaded, neither has its pixels anywhere else.
    QEN::StrongPtr<Root::Image> made = GUI::Func_CreateImage(4, 4, Root::Color(0, 0, 0, 0), true);
    const QEN::StrongPtr<GUI::RFImage> texels = GUI::RFImage::Of(made);
    ASSERT_NE(texels, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels->Func_SetPixel(x, y,
                Root::Color(uint8_t(x < 2 ? 230 : 30), uint8_t(y < 2 ? 200 : 60), uint8_t(40 + 50 * x),
                    uint8_t((x + y) % 2 == 0 ? 255 : 0)));
    QEN::StrongPtr<Root::RFMemoryFiles> png = Root::RFMemoryFiles::Func__New();
    ASSERT_EQ(texels->Func_Export(png), Root::FormatSuccess);
    QEN::StrongPtr<Root::Image> packed = Root::Image::Func__New();
    packed->AddFormat(png);
    const Root::Vector4 facing = Root::Vector4::CreateAnglesXYZ(Root::Vector3(3.1415927f, -1.5707964f, 0));
    auto frame = [&](bool withImages) {
        QEN::StrongPtr<Game::View> view = ColourView(0, kSize, kSize, Root::ColorHDR(0.1f, 0.2f, 0.3f, 1));
        QEN::StrongPtr<Game::Scene> scene = scenes.back();
        for (int i = 0; withImages && i < 2; ++i) {
            QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
            hologram->Position = Root::Vector3(20, i == 0 ? -14.0f : 14.0f, 0);
            hologram->Scale = Root::Vector3(20, 20, 20);
            hologram->Orientation = facing;
            hologram->Image = i == 0 ? made : packed;
            hologram->Parameters.Drawing = Parameters::Enum_DrawingFlags(1);
            scene->Func__Add_Children(hologram);
        }
        g_draw = [view](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    const std::vector<uint8_t> background = frame(false);
    const std::vector<uint8_t> shown = frame(true);
    size_t covered = 0;
    for (size_t i = 0; i < shown.size(); i += 4)
        covered += std::equal(shown.begin() + ptrdiff_t(i), shown.begin() + ptrdiff_t(i + 3),
                       background.begin() + ptrdiff_t(i))
            ? 0
            : 1;
    // Half of each picture's texels are clear: two 20x20 squares cover 400 pixels, not 800.
    EXPECT_GT(covered, 300u);
    EXPECT_LT(covered, 500u);
    // The player's GL plug-in ended and started again, twice: the shared context goes, a new one comes.
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart);
        g_draw = nullptr;
        for (QEN::StrongPtr<GUI::Window>& window : windows)
            window->Func_Destroy();
        windows.clear();
        scenes.clear();
        End();
        ASSERT_TRUE(Start(Root::Enum_SystemLaunchMode::E_Client));
        canvas = ShowCanvas(kSize, kSize);
        EXPECT_EQ(frame(true), shown);
        if (restart == 0)
            WriteScreenshot(kSize, kSize, "game-holograms-next-context");
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Images drawn one after another under rotations of their own, each of them again later: each shows as the same image
// drawn unturned under a world matrix of its rotation, about its position.
TEST_F(GameViewPixels, ImagesDrawnUnderRotationsOneAfterAnotherShowEachItsOwnTurn)
{
    constexpr int kSize = 96;
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kSize, kSize);
    QEN::StrongPtr<Root::Image> image
        = OpenGL::Func_CreateTexture(8, 8, int32_t(OpenGL::Enum_Format::E_RGBA), true, Root::Color(255, 160, 0, 255));
    // Long and thin, so that each turn in the image's plane and out of it shows in its outline.
    const Root::Vector3 scale(36, 10, 36);
    const Root::Vector4 rotations[] = { Root::Vector4::CreateAnglesXYZ(Root::Vector3(0.3f, 0, 0)),
        Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, 0, 1.1f)),
        Root::Vector4::CreateAnglesXYZ(Root::Vector3(1.2f, 0, 0)), Root::Vector4(0, 0, 0, 1),
        Root::Vector4::CreateAnglesXYZ(Root::Vector3(0.3f, 0, 0)),
        Root::Vector4::CreateAnglesXYZ(Root::Vector3(-0.7f, 0.4f, 2.0f)),
        Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, 0, 1.1f)),
        Root::Vector4::CreateAnglesXYZ(Root::Vector3(2.5f, 0.2f, -0.6f)),
        Root::Vector4::CreateAnglesXYZ(Root::Vector3(0.3f, 0, 0)) };
    auto frame = [&](bool underMatrix) {
        g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) {
            OpenGL::Renderer& renderer = ActiveGL();
            renderer.Set_MatrixView(Root::Matrix4x4());
            renderer.Set_MatrixProjection(Root::Matrix4x4::CreateOrtho(float(kSize), float(kSize), -1000, 1000));
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            Parameters parameters;
            parameters.Drawing = Parameters::Enum_DrawingFlags(17);
            parameters.Siding = Parameters::Enum_SidingMode::E_Both;
            int index = 0;
            for (const Root::Vector4& rotation : rotations) {
                const Root::Vector3 at(float(-30 + 30 * (index % 3)), float(30 - 30 * (index / 3)), 0);
                ++index;
                if (underMatrix) {
                    renderer.Set_MatrixWorld(Root::Matrix4x4::Multiply(
                        Root::Matrix4x4::CreateRotationQuaternion(rotation), Root::Matrix4x4::CreateTranslation(at)));
                    parameters.Func_Draw(context, Root::Vector3(), scale, Root::Vector4(0, 0, 0, 1), 0,
                        Root::ColorHDR(1, 1, 1, 1), Root::ColorHDR(0, 0, 0, 1), Root::ColorHDR(1, 1, 1, 1), image,
                        Root::Rect(0, 0, 1, 1));
                } else {
                    renderer.Set_MatrixWorld(Root::Matrix4x4());
                    parameters.Func_Draw(context, at, scale, rotation, 0, Root::ColorHDR(1, 1, 1, 1),
                        Root::ColorHDR(0, 0, 0, 1), Root::ColorHDR(1, 1, 1, 1), image, Root::Rect(0, 0, 1, 1));
                }
            }
            renderer.Set_MatrixWorld(Root::Matrix4x4());
        };
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    QEN::LogCapture logged;
    const std::vector<uint8_t> turned = frame(false);
    WriteScreenshot(kSize, kSize, "game-hologram-turns");
    const std::vector<uint8_t> oracle = frame(true);
    WriteScreenshot(kSize, kSize, "game-hologram-turns-oracle");
    EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
    int off = 0;
    int lit = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            off += !WithinTheNeighbours(turned, oracle, kSize, x, y);
            lit += PixelOf(oracle, kSize, x, y)[0] > 128;
        }
    }
    EXPECT_EQ(off, 0) << "pixels apart of " << kSize * kSize;
    // The images cover a good part of the frame, each in an outline of its own.
    EXPECT_GT(lit, kSize * kSize / 8);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
