// A packed project run by the real player under the test display: its canvas's Lua Draw script permutes a GLSL shader
// resource with a texture switch, logs the program's reflected uniforms and the texture made from a packed 100 x 50
// PNG, and draws the picture with it; a second shader that does not compile is reported and the run goes on. An
// ImageMagick capture of the window ("opengl-shader.png" in the build tree) shows the picture's two halves.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

using namespace QENTest;

namespace {

// An RGB PNG whose left half is red and right half blue.
std::string HalvesPng(int width, int height)
{
    return RgbPng(width, height, [width](int x, int) { return x < width / 2 ? 0xFF0000u : 0x0000FFu; });
}

std::string ShaderResource(const std::string& name, const std::string& vertex, const std::string& fragment)
{
    return "<OpenGL.Shader Name=\"" + name + "\" Type=\"OpenGL.ShaderData\"><Formats><Root.RFInternal/></Formats>"
        + "<Object><OpenGL.ShaderData Name=\"" + name + "\"><Event_ProgramVertex Language=\"GLSL\" Code=\""
        + XmlAttribute(vertex) + "\"/><Event_ProgramFragment Language=\"GLSL\" Code=\"" + XmlAttribute(fragment)
        + "\"/></OpenGL.ShaderData></Object></OpenGL.Shader>";
}

// A quad over the whole canvas from the vertex number alone: no vertex data is needed.
const char* const kQuadVertex = "#version 140\n"
                                "#ifdef GFX_TEXTURE\nout vec2 uv;\n#endif\n"
                                "void main() {\n"
                                "    vec2 corners[6] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, "
                                "1.0),\n"
                                "        vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));\n"
                                "    vec2 p = corners[gl_VertexID];\n"
                                "#ifdef GFX_TEXTURE\n    uv = vec2(p.x + 1.0, 1.0 - p.y) * 0.5;\n#endif\n"
                                "    gl_Position = vec4(p, 0.0, 1.0);\n}\n";

// The picture covers AREA of the padded texture; without the switch everything is magenta.
const char* const kQuadFragment = "#version 140\nuniform sampler2D texDiffuse;\nuniform float strength;\n"
                                  "#ifdef GFX_TEXTURE\nin vec2 uv;\n#endif\n"
                                  "void main() {\n"
                                  "#ifdef GFX_TEXTURE\n"
                                  "    gl_FragColor = texture(texDiffuse, uv * AREA) * strength;\n"
                                  "#else\n    gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0);\n#endif\n}\n";

// The first Draw permutes the shader, logs what it made and finds the picture's texture; every Draw then draws the
// picture over the canvas. The project's resources are found by name: a shader is no application member of its own.
std::string ShaderDraw()
{
    return R"(if not rawget(_G, 'Shaded') then
    local found = {}
    local resources = Root.SystemInfo.Resources
    for i = 1, #resources do local entry = resources[i] found[entry and entry.Name or ''] = entry end
    rawset(_G, 'Shaded', found['Quad']:Permutate({ GFX_TEXTURE = true, AREA = 0.78125 }))
    local program = rawget(_G, 'Shaded').RFShader
    local names = {}
    for i = 1, program:_Size_Uniforms() do names[#names + 1] = program.Uniforms[i].Name end
    table.sort(names)
    )" + Say("'Uniforms: ' .. table.concat(names, ' ')")
        + R"(
    local broken = found['Broken']:Permutate({ BROKEN = true }).RFShader
    )" + Say("'Broken shader checked'")
        + R"(
    local texture = Pic.RFTexture
    )" + Say("'Texture ' .. texture.Width .. ' ' .. texture.Height .. ' ' .. texture.TextureArea.Width")
        + R"(
end
local program = rawget(_G, 'Shaded').RFShader
OpenGL.ClearColor(0, 0, 0, 1)
OpenGL.Clear(1)
OpenGL.UseProgram(program.Handle)
OpenGL.Uniform1f(OpenGL.GetUniformLocation(program.Handle, 'strength'), 1.0)
GUI.ActiveRenderer:ChangeTexture(0, program.UniformTextureDiffuse, Pic)
OpenGL.DrawArrays(6, 0, 6)
rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)
if rawget(_G, 'Frames') == 3 then
    GUI.Windows[1].Caption = 'Drawn'
end
)";
}

// The start script hides the window once the test has taken its picture (the file the environment names exists),
// or after a minute.
std::string HideWhenCaptured()
{
    return "local signal = os.getenv('QEN_TEST_CAPTURED')\nlocal waited = 0\n"
           "while waited < 600 and not io.open(signal) do\n"
           "    Root.Delay(Root.Time(0.1))\n    waited = waited + 1\nend\n"
        + Say("'Hiding'") + "\nGUI.Windows[1]:Hide()";
}

std::string ShaderProject()
{
    const std::string broken = "#version 140\n#ifdef BROKEN\nthis is not glsl\n#endif\n"
                               "void main() { gl_FragColor = vec4(1.0); }\n";
    const std::string start = HideWhenCaptured();
    return "<Root Name=\"Shaders\"><Resources>" + ShaderResource("Quad", kQuadVertex, kQuadFragment)
        + ShaderResource("Broken", kQuadVertex, broken)
        + "<Root.Image "
          "Name=\"Pic\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
          "<GUI.WindowResource Name=\"Main\" "
          "Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Shaders\"><Size X=\"400\" "
          "Y=\"200\"/><Children>"
          "<GUI.Canvas Name=\"View\" Renderer=\"OpenGL\" "
          "Alignment=\"ExpandH,ExpandV\"><Size X=\"400\" Y=\"200\"/>"
          "<Event_Draw Code=\""
        + XmlAttribute(ShaderDraw())
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></"
          "GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig "
          "BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config "
          "StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" "
          "Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

} // namespace

TEST(OpenGLShader, ADrawScriptDrawsAPackedPictureWithAPackedShader)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = ShaderProject();
    options.files["pic.png"] = HalvesPng(100, 50);
    options.packArguments = { "--split", "Pic=pic.png" };
    options.timeoutSeconds = 80;
    const std::string captured = std::string(QENTest::ProgramFolder()) + "/opengl-shader-captured";
    std::filesystem::remove(captured);
    options.environment["QEN_TEST_CAPTURED"] = captured;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    // The Draw script renames the window once three frames showed the picture.
    const std::string id = WaitForWindow("Drawn", 50);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Drawn appeared\n" << result.log << result.err;
    }
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/opengl-shader.png";
    std::filesystem::remove(picture);
    RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");
    RunCommand("touch '" + captured + "'");

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    std::filesystem::remove(captured);
    // The broken shader's warning is the one thing logged above Info, and it makes the exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    for (const char* line : { "App [Info] Uniforms: strength texDiffuse", "App [Info] Broken shader checked",
             "App [Info] Texture 128 64 0.78125",
             "[Warning] Could not compile fragment shader (BROKEN=", "App [Info] Hiding" })
        EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    // The left half of the canvas shows the picture's red half, the right half its blue one.
    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    const unsigned char* left = pixels.At(pixels.width / 4, pixels.height / 2);
    const unsigned char* right = pixels.At(pixels.width * 3 / 4, pixels.height / 2);
    EXPECT_TRUE(left[0] > 200 && left[1] < 40 && left[2] < 40)
        << "left " << int(left[0]) << "," << int(left[1]) << "," << int(left[2]) << " in " << picture;
    EXPECT_TRUE(right[0] < 40 && right[1] < 40 && right[2] > 200)
        << "right " << int(right[0]) << "," << int(right[1]) << "," << int(right[2]) << " in " << picture;
}

namespace {

// One statement a line, as the event script reader wants (a loop sits on one line). A quad lit by a light set of N
// lights that a script hands to the renderer (as many as the 120 slots take, the
// first with a shadow map that shadows nothing) and announces in a permutation of the model shader. Each light adds
// a little colour; the quad glows green-grey of its own. Spherical lighting needs no normals.
std::string LightsDraw(int lights)
{
    const std::string count = std::to_string(lights);
    const std::string slots = std::to_string(std::min(lights, 120));
    return R"(local r = GUI.ActiveRenderer
if not rawget(_G, 'Lit') then
    rawset(_G, 'Lit', r.ShaderModel:Permutate({ GFX_NO_LIGHT = false, GFX_SPHERICALLIGHTING = true, GFX_LIGHT_COUNT = )"
        + count + R"(, GFX_SHADOWMAP = true, GFX_SHADOW_COUNT = 1 }))
    rawset(_G, 'Map', OpenGL.CreateTexture(4, 4, 6, 1, Root.Color(255, 255, 255, 255)))
    rawset(_G, 'Material', OpenGL.ModelMaterial())
    rawget(_G, 'Material').Shader = rawget(_G, 'Lit')
    rawget(_G, 'Material').Ambient = Root.ColorHDR(0, 0, 0, 1)
    rawget(_G, 'Material').Diffuse = Root.ColorHDR(1, 1, 1, 1)
    rawget(_G, 'Material').Specular = Root.ColorHDR(0, 0, 0, 0)
    rawget(_G, 'Material').Emissive = Root.ColorHDR(0.2, 0.4, 0.2, 1)
    rawset(_G, 'Quad', OpenGL.ModelMesh())
    rawget(_G, 'Quad').Vertices = { OpenGL.ModelMeshVertex._New5(20, 80, 0), OpenGL.ModelMeshVertex._New5(180, 80, 0), OpenGL.ModelMeshVertex._New5(180, 20, 0), OpenGL.ModelMeshVertex._New5(20, 20, 0) }
    rawget(_G, 'Quad').Indices = { 0, 1, 2, 0, 2, 3 }
end
RenderContext:Clear(Root.Color(255, 255, 255, 255))
r:ChangeLight(0, 1, 1, Root.Vector3(0, 0, 0), Root.Vector4(0, 0, 0, 1), 1000, Root.ColorHDR(0.03, 0.02, 0.01, 1), 0, 0, 0, { Root.Matrix4x4() }, { rawget(_G, 'Map') })
for i = 1, )"
        + slots
        + R"( - 1 do r:ChangeLight(i, 1, 0, Root.Vector3(0, 0, 0), Root.Vector4(0, 0, 0, 1), 1000, Root.ColorHDR(0.03, 0.02, 0.01, 1), 0, 0, 0, {}, {}) end
RenderContext:DrawMesh(rawget(_G, 'Quad'), { rawget(_G, 'Material') })
rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)
if rawget(_G, 'Frames') == 3 then
    GUI.Windows[1].Caption = 'Lit'
end
)";
}

std::string LightsProject(int lights)
{
    return "<Root Name=\"Lights\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Lights\"><Size X=\"200\" Y=\"100\"/><Children>"
           "<GUI.Canvas Name=\"View\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"200\" Y=\"100\"/>"
           "<Event_Draw Code=\""
        + XmlAttribute(LightsDraw(lights))
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(HideWhenCaptured()) + "\"/></Children></API></Root>";
}

} // namespace

// Light sets of 16, 48 and 200 lights with one shadow map: the program links and the quad is drawn every time. The
// 16 lights reach it (the emissive colour plus 16 times each light's); the arrays of 48 lights are too long for the
// program's reflection, which gives their elements no entries, so only the emissive colour shows; 200 lights are more
// than a program holds and are cut to it with one Error, drawn as 48 are.
TEST(OpenGLShader, LightSetsOfManyLightsLinkAndTheSceneIsDrawn)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    struct Case {
        int lights;
        int r, g, b;
        bool cut;
    };
    // Emissive (0.2, 0.4, 0.2) plus 16 x (0.03, 0.02, 0.01).
    const Case cases[] = { { 16, 173, 184, 92, false }, { 48, 51, 102, 51, false }, { 200, 51, 102, 51, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lights) + " lights");
        QenRunOptions options = GuiRunOptions();
        options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
        options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
        options.files["project.xml"] = LightsProject(c.lights);
        options.timeoutSeconds = 80;
        const std::string captured = std::string(QENTest::ProgramFolder()) + "/opengl-lights-captured";
        std::filesystem::remove(captured);
        options.environment["QEN_TEST_CAPTURED"] = captured;
        // An Error shows its box; the answer goes on.
        const std::filesystem::path folder = std::filesystem::path(QENTest::ProgramFolder()) / "opengl-lights";
        std::filesystem::create_directories(folder);
        const std::string answers = (folder / "answers.txt").string();
        const std::string record = (folder / "record.txt").string();
        std::ofstream(answers) << "ok\nok\nok\n";
        std::filesystem::remove(record);
        options.environment["QEN_DIALOG_ANSWERS"] = answers;
        options.environment["QEN_DIALOG_RECORD"] = record;
        std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
        const std::string id = WaitForWindow("Lit", 50);
        if (id.empty()) {
            QenResult result = run.get();
            FAIL() << "no window titled Lit appeared\n" << result.log << result.err;
        }
        const std::string picture
            = std::string(QENTest::ProgramFolder()) + "/opengl-lights-" + std::to_string(c.lights) + ".png";
        std::filesystem::remove(picture);
        RunCommand("timeout 20 import -window '" + id + "' '" + picture + "'");
        RunCommand("touch '" + captured + "'");
        ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
        QenResult result = run.get();
        std::filesystem::remove(captured);

        EXPECT_EQ(result.exitCode, c.cut ? 1 : 0) << result.log << result.err;
        EXPECT_EQ(result.log.find("[Warning]"), std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
        const std::string cut
            = "[Error] A shader program holds no more than 120 for GFX_LIGHT_COUNT: 200 is cut to it.";
        const size_t at = result.log.find(cut);
        const std::string boxes = ReadFileBytes(record);
        if (c.cut) {
            EXPECT_NE(at, std::string::npos) << result.log;
            EXPECT_EQ(result.log.find("[Error]", at + 1), std::string::npos) << "one Error\n" << result.log;
            EXPECT_NE(boxes.find("message-box"), std::string::npos) << boxes;
            EXPECT_EQ(boxes.find("message-box", boxes.find("message-box") + 1), std::string::npos) << boxes;
        } else {
            EXPECT_EQ(boxes.find("message-box"), std::string::npos) << boxes;
            EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
        }
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

        Pixels pixels;
        ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
        ASSERT_GE(pixels.width, 200) << picture;
        ASSERT_GE(pixels.height, 100) << picture;
        const unsigned char* inside = pixels.At(100, 50);
        const unsigned char* outside = pixels.At(5, 5);
        EXPECT_TRUE(std::abs(inside[0] - c.r) <= 3 && std::abs(inside[1] - c.g) <= 3 && std::abs(inside[2] - c.b) <= 3)
            << "quad " << int(inside[0]) << "," << int(inside[1]) << "," << int(inside[2]) << " in " << picture;
        EXPECT_TRUE(outside[0] == 255 && outside[1] == 255 && outside[2] == 255)
            << "background " << int(outside[0]) << "," << int(outside[1]) << "," << int(outside[2]) << " in "
            << picture;
    }
}
