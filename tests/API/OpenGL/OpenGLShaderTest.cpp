// Shaders and textures on Mesa's software renderer under the test display: built-in programs and failures, reflection,
// the shader change, uniform upload, texture binding, the depth bias, a lit quad against the light loop computed with
// numpy, and textures made from PIL pictures and read back.
#include "API/GUI/Canvas.h"
#include "API/GUI/Config.h"
#include "API/GUI/Container.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFShader.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResourceShaderParametersMetadata.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/ShaderData.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "GUI/GUIHandles.gen.h"
#include "LuaEval.h"
#include "OpenGLTestTree.h"
#include "TestPaths.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Image.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

using Root::Enum_LogLevel;
using Root::MapSymbolVariant;
using Root::Variant;
using Toolkit::Testing::Settle;

namespace {

// An absolute path, so the interpreter does not depend on PATH.
const char* const kPython = "/usr/bin/python3";

// Builds a map keyed by the interned index of each name. The tests use it for shader defines and
// for uniform values alike, since both are passed as the same map type.
MapSymbolVariant ShaderDefinesOf(std::initializer_list<std::pair<const char*, Variant>> entries)
{
    MapSymbolVariant map;
    for (const auto& [name, value] : entries)
        map.Set(QEN::InternString(name).index, value);
    return map;
}

// Runs a command through the shell and returns its output, with stderr merged in so that a failed
// assertion can print the reason. The status is the one pclose gives, not a bare exit code, so
// callers only compare it with 0. If the pipe cannot be opened the status is left untouched;
// callers therefore start it at -1.
String ShaderShell(const String& command, int* status = nullptr)
{
    String output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        const int result = pclose(pipe);
        if (status)
            *status = result;
    }
    return output;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
String ShaderFileBytes(const String& path)
{
    std::ifstream file(path, std::ios::binary);
    return String(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Starts an interpreter just to import the module. The initial -1 makes a pipe that never opened
// count as "not available".
bool HaveNumpy()
{
    int status = -1;
    ShaderShell(String(kPython) + " -c 'import numpy'", &status);
    return status == 0;
}

// The cast requires that the active GUI renderer is the OpenGL one, which holds between the
// fixture's plugin initialisation and its termination.
OpenGL::Renderer& ActiveShaderRenderer()
{
    return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
}

class GLShaderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a value that is already in the environment. Both variables are
        // set before the toolkit starts, as they have to be in place by the time the GL driver
        // reads them.
        setenv("MESA_SHADER_CACHE_DIR", (QENTest::ProgramFolder() + "/mesa-shader-cache").c_str(), 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Skipping leaves SetUp early, but the test framework still runs TearDown, which is why
        // that begins by checking whether a tree exists.
        if (!Toolkit::gui_gtk_backend::start())
            GTEST_SKIP() << "no display";
        Root::gSystemLogOptions = Root::SystemLogOptions();
        // The order matters from here: the registered tree first, then the format prototypes and
        // the engine, then the project with an OpenGL configuration, and the plugin's
        // initialisation last, before a canvas asks for an OpenGL renderer.
        QENTest::RegisterRootGUIAndOpenGL();
        Root::MakeFormatPrototypes();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        project = QENTest::StartGLTestProject(OpenGL::Config::Func__New());
        OpenGL::Func_PluginInit();

        // One canvas shown, its render window current.
        canvas = GUI::Canvas::Func__New();
        canvas->Name = "Shaders";
        canvas->Renderer = GUI::Canvas::Enum_CanvasRenderer::E_OpenGL;
        canvas->Set_Size(Root::Vector2(kWidth, kHeight));
        window = GUI::Window::Func__New();
        window->Caption = "Shaders";
        window->Set_Size(Root::Vector2(300, 200));
        window->Func__Add_Children(canvas);
        window->Func_Show();
        Settle(10);
        // The window must have been shown and its events handled before the renderer lists it. The
        // fatal assertion keeps the next line from indexing an empty list.
        ASSERT_EQ(Renderer().RendererWindows.size(), 1u);
        Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[0]);
        // GL hands out its recorded errors one per call. Draining them here means that a later
        // glGetError reports what the test itself caused.
        while (glGetError() != GL_NO_ERROR) { }
    }

    void TearDown() override
    {
        if (!QEN::gAPI)
            return;
        // The kept shaders and images go first, while the window and its GL context still exist,
        // because their formats delete GL names when they end.
        kept.clear();
        if (window)
            window->Func_Destroy();
        window = nullptr;
        canvas = nullptr;
        GUI::Windows.clear();
        // The window and canvas handles are dropped before the plugin is terminated, and the tree
        // is released only after the engine and the static type handle that refer to it.
        OpenGL::Func_PluginTerminate();
        GUI::Func_Tick();
        Settle();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        project = nullptr;
        Root::ResourceFormat::ResourceFormats.clear();
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        // Log options, system state and Dpi are process-wide, so they are put back for whichever
        // test runs next.
        Root::gSystemLogOptions = Root::SystemLogOptions();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    OpenGL::Renderer& Renderer() { return ActiveShaderRenderer(); }

    String Eval(const String& chunk)
    {
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    // A project shader of two GLSL stages; with defines, the permutation for them.
    QEN::StrongPtr<OpenGL::Shader> ProjectShader(
        const String& vertex, const String& fragment, const MapSymbolVariant& defines = MapSymbolVariant())
    {
        // The shader's object exists only after InitializeObject, so the two script handles are
        // filled after that call.
        QEN::StrongPtr<OpenGL::Shader> shader = OpenGL::Shader::Func__New();
        shader->Name = "Project";
        shader->InitializeObject();
        shader->Metadata = OpenGL::ResourceShaderParametersMetadata::Func__New();
        auto* data = static_cast<OpenGL::ShaderData*>(shader->Object.Ptr());
        for (auto [script, code] : { std::pair { &data->Event_ProgramVertex, vertex },
                 std::pair { &data->Event_ProgramFragment, fragment } }) {
            *script = Root::Script::Func__New();
            (*script)->Language = int32_t(Root::Enum_ScriptLanguage::E_GLSL);
            (*script)->Code = code;
        }
        // A permutation refers to the shader it was made from through a weak handle, so the
        // original is held until TearDown; otherwise it would be gone as soon as this function
        // returned the permutation.
        kept.push_back(shader);
        return defines.Get_Size() ? shader->Func_Permutate(defines) : shader;
    }

    // An image resource over a raster of the given size, each pixel a distinct colour.
    QEN::StrongPtr<Root::Image> RasterImage(int32_t width, int32_t height)
    {
        QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
        QEN::StrongPtr<GUI::RFImage> format = GUI::RFImage::Func__New();
        image->AddFormat(format);
        format->RasterImage = std::make_shared<Toolkit::gui_image>(width, height, Toolkit::GUI_IMAGE_RGBA32);
        image->Width = width;
        image->Height = height;
        // The factors 9 and 13 are odd, so the colour bytes stay different for up to 256 columns
        // and rows even where they wrap around.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                format->Func_SetPixel(x, y, Root::Color(uint8_t(x * 9), uint8_t(y * 13), uint8_t(x + y), 255));
        kept.push_back(image);
        return image;
    }

    // Asks the image for its texture format and returns a strong handle to it. The dynamic cast
    // checks the real type first, so a missing format or one of another type gives an empty
    // handle, which the tests assert on.
    static QEN::StrongPtr<OpenGL::RFTexture> TextureOf(const QEN::StrongPtr<Root::Image>& image)
    {
        QEN::StrongPtr<Root::ResourceFormat> format = image->Get_RFTexture().lock();
        auto* texture = dynamic_cast<OpenGL::RFTexture*>(format.Ptr());
        return texture ? QEN::StaticCast<OpenGL::RFTexture>(format) : nullptr;
    }

    // The canvas size is also the viewport of the quad tests and enters the conversion from probe
    // pixels to clip coordinates, so the probes must lie inside 200 x 100.
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;
    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> project;
    QEN::StrongPtr<GUI::Window> window;
    QEN::StrongPtr<GUI::Canvas> canvas;
    // Owns the shaders and images a test creates, since their formats are reached through weak
    // handles that do not keep anything alive.
    std::vector<QEN::StrongPtr<QEN::Abstract>> kept;
};

// Has exactly one attribute and one uniform; the reflection test relies on that when it expects a
// single attribute record.
const char* const kPlainVertex = "#version 140\nin vec3 inPosition;\nuniform mat4 inMVP;\n"
                                 "void main() { gl_Position = inMVP * vec4(inPosition, 1.0); }\n";

// Starts at -1, which is no program name, so a query that wrote nothing could be taken neither for
// a real program nor for "none", which is 0.
GLint CurrentProgram()
{
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

TEST_F(GLShaderFixture, BuiltinShadersLinkAndTheirFailuresAreReported)
{
    QEN::LogCapture log;
    // The light defines select the lit code of the model shaders; without them the same two
    // shaders are tested as "without a light count" and "animated".
    const MapSymbolVariant lights = ShaderDefinesOf(
        { { OpenGL::ShaderDefine::NoLight, Variant(false) }, { OpenGL::ShaderDefine::LightCount, Variant(int32_t(4)) },
            { OpenGL::ShaderDefine::ShadowCount, Variant(int32_t(2)) },
            { OpenGL::ShaderDefine::ShadowMap, Variant(true) } });
    const MapSymbolVariant hitTest = ShaderDefinesOf({ { OpenGL::ShaderDefine::HitTest, Variant(true) } });
    std::vector<std::pair<String, QEN::StrongPtr<OpenGL::Shader>>> shaders = {
        { "line", Renderer().ShaderLine },
        { "color", Renderer().ShaderColor },
        { "lit", Renderer().ShaderLit },
        { "model without a light count", Renderer().ShaderModel },
        { "animated", Renderer().ShaderModelAnimated },
        { "model with lights", Renderer().ShaderModel->Func_Permutate(lights) },
        { "animated with lights", Renderer().ShaderModelAnimated->Func_Permutate(lights) },
        { "model with its tint per vertex",
            Renderer().ShaderModel->Func_Permutate(
                ShaderDefinesOf({ { OpenGL::ShaderDefine::VertexTint, Variant(true) } })) },
    };
    // The count is taken before the list grows. The loop then adds a hit-test permutation of each
    // of the 8 entries, those that are permutations already included, which makes 16 programs to
    // link.
    const size_t plain = shaders.size();
    for (size_t i = 0; i < plain; ++i)
        shaders.emplace_back(shaders[i].first + " hit test", shaders[i].second->Func_Permutate(hitTest));
    for (const auto& [name, shader] : shaders) {
        SCOPED_TRACE(name);
        // Asking for the format is what compiles and links the program, so a build failure shows
        // up as an empty handle here and as an entry in the log checked at the end.
        QEN::StrongPtr<OpenGL::RFShader> program = shader->Get_RFShader().lock();
        ASSERT_TRUE(program);
        EXPECT_NE(program->Handle, 0);
        EXPECT_TRUE(glIsProgram(GLuint(program->Handle)));
    }
    EXPECT_EQ(Renderer().ShaderColor->Name, "ShaderColor");
    EXPECT_EQ(Renderer().ShaderLine->Name, "");
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(GLShaderFixture, CompileAndLinkFailuresAreWarningsAndTheRequestIsMadeAgain)
{
    // A stage that does not compile is left out; whether the rest links is the driver's answer.
    const MapSymbolVariant defines = ShaderDefinesOf({ { "BROKEN", Variant(true) } });
    // The invalid line sits behind #ifdef, so the same source is broken in the permutation with
    // BROKEN and valid in the shader it is made from.
    QEN::StrongPtr<OpenGL::Shader> broken = ProjectShader(kPlainVertex,
        "#version 140\n#ifdef BROKEN\nthis is not glsl\n#endif\nvoid main() { gl_FragColor = vec4(1.0); }\n", defines);
    QEN::LogCapture log;
    // The result is ignored on purpose of the check: only the text of the compile warning is
    // compared.
    broken->Get_RFShader();
    const String text = log.Text();
    EXPECT_NE(text.find("[Warning] Could not compile fragment shader (BROKEN="), String::npos) << text;
    EXPECT_NE(text.find("):\n0:4(1): error"), String::npos) << text;

    // The shader it was made from is no permutation: the same text compiles without the define.
    QEN::StrongPtr<OpenGL::Shader> root
        = QEN::StaticCast<OpenGL::Shader>(QEN::StrongPtr<Root::Resource>(broken->ParentResource.lock()));
    log.Clear();
    ASSERT_TRUE(root->Get_RFShader().lock());
    EXPECT_EQ(log.Count(), 0u) << log.Text();

    // A program that does not link: the warning, no program, and the next request tries again.
    QEN::StrongPtr<OpenGL::Shader> unlinked = ProjectShader(kPlainVertex, "#version 140\nvoid helper() { }\n");
    // A fragment stage without main compiles but cannot be linked, which separates this failure
    // from the compile error above.
    EXPECT_FALSE(unlinked->Get_RFShader().lock());
    EXPECT_NE(log.Text().find("[Warning] Could not link shader program: "), String::npos) << log.Text();
    // The count must rise on the second request: a failed program is not remembered as such but
    // built, and reported, again.
    const size_t first = log.Count();
    EXPECT_FALSE(unlinked->Get_RFShader().lock());
    EXPECT_GT(log.Count(), first);

    // The shader change draws nothing with a shader without program.
    ASSERT_TRUE(Renderer().ChangeShader(root, nullptr));
    // A working program was bound just before, so a current program of 0 shows that the failed
    // change unbinds it instead of leaving the old one active.
    EXPECT_FALSE(Renderer().ChangeShader(unlinked, nullptr));
    EXPECT_EQ(CurrentProgram(), 0);
    EXPECT_FALSE(Renderer().CurrentShader.lock());
}

TEST_F(GLShaderFixture, ReflectionExpandsArraysAndFindsTheWellKnownNames)
{
    // The array sizes sit on both sides of the limit: 4 and exactly 16 are expanded, 17 is not.
    // The mat3 stands for a type the reflection does not know. The main function uses each
    // uniform, because the GL compiler may drop unused ones and they would then be missing from
    // the list.
    const String fragment = "#version 140\nuniform vec4 u[4];\nuniform float exact[16];\nuniform float big[17];\n"
                            "uniform mat3 m3;\nuniform vec4 matDiffuse;\nuniform sampler2D texDiffuse;\n"
                            "void main() { gl_FragColor = u[0] + u[1] + u[2] + u[3] + vec4(exact[0] + exact[15]) "
                            "+ vec4(big[0] + big[16]) + vec4(m3[0], 1.0) + matDiffuse + texture(texDiffuse, "
                            "vec2(0.5)); }\n";
    QEN::StrongPtr<OpenGL::Shader> shader = ProjectShader(kPlainVertex, fragment);
    QEN::LogCapture log;
    QEN::StrongPtr<OpenGL::RFShader> program = shader->Get_RFShader().lock();
    ASSERT_TRUE(program);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Unknown attribute/uniform type for 'm3': 0x8b5b")) << log.Text();
    const GLuint handle = GLuint(program->Handle);

    // Resolves a name the way the program itself does. The pointer leads into the Uniforms array,
    // so it is good only as long as that array is not changed; a negative index becomes null.
    auto find = [&](const String& name) -> const OpenGL::ShaderVariable* {
        const int32_t index = program->UniformIndex(QEN::InternString(name).index);
        return index < 0 ? nullptr : &program->Uniforms[size_t(index)];
    };
    // Arrays of up to 16 elements: a record per element, with its own location.
    for (const char* name : { "u[0]", "u[1]", "u[2]", "u[3]", "exact[0]", "exact[1]", "exact[15]" }) {
        SCOPED_TRACE(name);
        const OpenGL::ShaderVariable* variable = find(name);
        ASSERT_TRUE(variable);
        // The location is compared with the one GL gives for the element's own name, as
        // consecutive numbering should not be taken for granted.
        EXPECT_EQ(variable->Index, glGetUniformLocation(handle, name));
        EXPECT_NE(variable->Index, -1);
        EXPECT_EQ(variable->Type, uint32_t(OpenGL::Enum_Type::E_FLOAT));
    }
    // Size is the length of the whole array in each element's record, not what remains from that
    // element on; Components counts the floats of one element.
    EXPECT_EQ(find("u[0]")->Size, 4);
    EXPECT_EQ(find("u[3]")->Size, 4);
    EXPECT_EQ(find("u[1]")->Components, 4);
    EXPECT_EQ(find("exact[5]")->Components, 1);
    EXPECT_EQ(find("exact[15]")->Size, 16);
    // 17 elements are not expanded: no element is found by its name, and the array's own record has no location.
    for (const char* name : { "big[0]", "big[1]", "big[16]", "big" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find(name), nullptr);
    }
    size_t bigRecords = 0;
    for (const OpenGL::ShaderVariable& variable : program->Uniforms) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (variable.Name.rfind("big", 0) != 0)
            continue;
        ++bigRecords;
        EXPECT_EQ(variable.Size, 17);
        EXPECT_EQ(variable.Index, 0);
    }
    EXPECT_EQ(bigRecords, 1u);
    // The unknown type is reported in the log, but the uniform still gets a record, with E_BYTE as
    // its type.
    EXPECT_EQ(find("m3")->Type, uint32_t(OpenGL::Enum_Type::E_BYTE));
    EXPECT_EQ(find("texDiffuse")->Type, uint32_t(OpenGL::Enum_Type::E_INT));
    // The expanded elements come after every uniform GL reported, in order.
    GLint active = 0;
    glGetProgramiv(handle, GL_ACTIVE_UNIFORMS, &active);
    // GL counts an array as one active uniform, which serves as element 0. So u adds 3 records and
    // exact adds 15, while big adds none. The first added record therefore sits at index active.
    EXPECT_EQ(program->Uniforms.size(), size_t(active) + 3 + 15);
    EXPECT_EQ(program->Uniforms[size_t(active)].Name, "u[1]");
    EXPECT_EQ(program->Uniforms.back().Name, "exact[15]");

    // The well-known fields must hold the same locations that GL reports; a name the shader does
    // not declare, such as the ambient material colour, gives -1.
    EXPECT_EQ(program->UniformTextureDiffuse, glGetUniformLocation(handle, "texDiffuse"));
    EXPECT_EQ(program->UniformMaterialDiffuse, glGetUniformLocation(handle, "matDiffuse"));
    EXPECT_EQ(program->UniformMatrixMVP, glGetUniformLocation(handle, "inMVP"));
    EXPECT_EQ(program->UniformMaterialAmbient, -1);
    EXPECT_EQ(program->UniformAmbient, 0);
    EXPECT_EQ(program->AttributePosition, glGetAttribLocation(handle, "inPosition"));
    ASSERT_EQ(program->Attributes.size(), 1u);
    EXPECT_EQ(program->Attributes[0].Index, 0);
    EXPECT_EQ(program->Attributes[0].Name, "inPosition");
    EXPECT_EQ(program->Attributes[0].Components, 3);

    // A clone holds no program; the one it was copied from keeps it.
    QEN::StrongPtr<OpenGL::RFShader> clone = QEN::StaticCast<OpenGL::RFShader>(program->AbstractClone());
    // The clone starts without a handle and as expired, so it would have to build a program of its
    // own before use.
    EXPECT_EQ(clone->Handle, 0);
    EXPECT_EQ(clone->Status, Root::Enum_ResourceFormatStatus::E_Expired);
    clone = nullptr;
    EXPECT_TRUE(glIsProgram(handle));
    // A format overwritten with this one deletes nothing when it goes; the original does.
    QEN::StrongPtr<OpenGL::RFShader> copy = OpenGL::RFShader::Func__New();
    copy->Overwrite(program);
    // Overwriting copies the program's name but not the duty to delete it, so dropping the copy
    // must leave the program alive.
    EXPECT_EQ(copy->Handle, program->Handle);
    copy = nullptr;
    EXPECT_TRUE(glIsProgram(handle));
    // Ending the original deletes the program and sets the handle to 0, so that the name cannot be
    // used or deleted a second time.
    program->Func_Terminate();
    EXPECT_EQ(program->Handle, 0);
    EXPECT_FALSE(glIsProgram(handle));
}

TEST_F(GLShaderFixture, TheShaderChangeBindsReusesAndReportsByKey)
{
    OpenGL::Renderer& renderer = Renderer();
    // As a scene does, the global defines name the light set: the base permutation is then one of the shader's.
    renderer.PublishLights(0);
    int key = 0;
    // The caller's key remembers the last change it has seen. With a key of 0 the program is
    // returned, and the key is brought up to date for the next call.
    QEN::StrongPtr<OpenGL::RFShader> program = renderer.ChangeShader(renderer.ShaderColor, &key);
    ASSERT_TRUE(program);
    EXPECT_EQ(CurrentProgram(), program->Handle);
    // Exactly the arrays the program has attributes for are enabled. One left on from an earlier
    // program would make a draw read from a pointer nobody has set.
    for (GLuint index = 0; index < 8; ++index) {
        GLint enabled = -1;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled != 0, index < program->Attributes.size()) << index;
    }
    // The key is current, so the result is empty: nothing was rebound and the caller need not set
    // its uniforms again. Without a key, or with a key that is out of date, the program is
    // returned each time even though it stays bound.
    EXPECT_FALSE(renderer.ChangeShader(renderer.ShaderColor, &key));
    EXPECT_TRUE(renderer.ChangeShader(renderer.ShaderColor, nullptr));
    EXPECT_TRUE(renderer.ChangeShader(renderer.ShaderColor, nullptr));
    int other = 0;
    EXPECT_TRUE(renderer.ChangeShader(renderer.ShaderColor, &other));

    // Changed defines: a new permutation, returned, and the changed flags cleared.
    QEN::StrongPtr<OpenGL::Shader> before = renderer.CurrentShaderBase.lock();
    renderer.GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::Fog), Variant(true));
    // Editing the defines is not noticed by itself; the flag makes the next change look at them.
    // That change then clears both flags.
    renderer.GlobalShaderDefinesChanged = true;
    renderer.GlobalShaderUniformsChanged = true;
    EXPECT_TRUE(renderer.ChangeShader(renderer.ShaderColor, &other));
    EXPECT_NE(renderer.CurrentShaderBase.lock().Ptr(), before.Ptr());
    EXPECT_FALSE(renderer.GlobalShaderDefinesChanged);
    EXPECT_FALSE(renderer.GlobalShaderUniformsChanged);

    // The hit-test pass draws the base permutation's hit-test permutation, made once.
    renderer.CurrentPhase = OpenGL::Renderer::Enum_RenderPhase::E_HitTest;
    QEN::StrongPtr<OpenGL::RFShader> hit = renderer.ChangeShader(renderer.ShaderColor, nullptr);
    ASSERT_TRUE(hit);
    QEN::StrongPtr<OpenGL::Shader> base = renderer.CurrentShaderBase.lock();
    // The base permutation refers to its hit-test permutation, so the second request finds the
    // same object instead of making another. The base stays CurrentShaderBase while CurrentShader
    // is the hit-test one.
    QEN::StrongPtr<OpenGL::Shader> hitShader = base->PermutationHitTest.lock();
    ASSERT_TRUE(hitShader);
    EXPECT_EQ(renderer.CurrentShader.lock().Ptr(), hitShader.Ptr());
    EXPECT_NE(hit->UniformHitColor, -1);
    EXPECT_TRUE(renderer.ChangeShader(renderer.ShaderColor, nullptr));
    EXPECT_EQ(base->PermutationHitTest.lock().Ptr(), hitShader.Ptr());
    EXPECT_EQ(renderer.CurrentShaderBase.lock().Ptr(), base.Ptr());
    // Back to the drawing phase, so that the null check below runs on the ordinary path.
    renderer.CurrentPhase = OpenGL::Renderer::Enum_RenderPhase::E_Draw;

    QEN::LogCapture log;
    EXPECT_FALSE(renderer.ChangeShader(nullptr, nullptr));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Invalid shader.")) << log.Text();
}

TEST_F(GLShaderFixture, TheBaseIsReusedOnlyForTheShaderItWasMadeForUntilTheDefinesAreFlagged)
{
    OpenGL::Renderer& renderer = Renderer();
    using ShaderHandle = QEN::StrongPtr<OpenGL::Shader>;
    // The table keeps references to these maps, so they must outlive it.
    const MapSymbolVariant none;
    const MapSymbolVariant fog = ShaderDefinesOf({ { OpenGL::ShaderDefine::Fog, Variant(true) } });
    const MapSymbolVariant tint = ShaderDefinesOf({ { OpenGL::ShaderDefine::Tint, Variant(true) } });
    const ShaderHandle general = renderer.ShaderGeneral;
    const ShaderHandle color = renderer.ShaderColor;
    // Made from the general shader, as the built-ins are, with defines of its own.
    const ShaderHandle generalFog = general->Func_Permutate(fog);
    // Each case draws the first shader with its defines, then asks for the second. The field
    // reused tells whether the base from the first draw must still be the current one afterwards.
    struct Case {
        const char* name;
        ShaderHandle first;
        const MapSymbolVariant& firstDefines;
        ShaderHandle second;
        const MapSymbolVariant& secondDefines;
        bool flagged; // the defines-changed flag set before the second draw
        bool reused;
    };
    // Two things force a new base: the flag, even if the defines are the same, and a different
    // requested shader, even if the current one was made from it. For example, fog replaced by
    // tint without the flag keeps the fog permutation; with the flag the tint permutation is
    // drawn.
    const Case cases[] = {
        { "the same shader", color, none, color, none, false, true },
        { "its permutation for the current defines", color, fog, color, fog, false, true },
        { "the same defines flagged as changed", color, fog, color, fog, true, false },
        { "a built-in made from the requested shader", color, none, general, none, false, false },
        { "a permutation made from it with other defines", generalFog, none, general, none, false, false },
        { "a built-in's permutation, then the shader it was made from", color, fog, general, fog, false, false },
        { "defines changed between draws", color, fog, color, tint, true, false },
        // Changed defines wait for the flag.
        { "defines changed without the flag", color, fog, color, tint, false, true },
        { "defines cleared without the flag", color, fog, color, none, false, true },
        { "defines added without the flag", color, none, color, fog, false, true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Worked out before the draws. This relies on a shader returning the same permutation
        // object for the same defines, since the checks below compare addresses.
        const ShaderHandle expected = test.reused ? test.first->Func_Permutate(test.firstDefines)
                                                  : test.second->Func_Permutate(test.secondDefines);
        QEN::StrongPtr<OpenGL::RFShader> expectedProgram = expected->Get_RFShader().lock();
        ASSERT_TRUE(expectedProgram);

        renderer.GlobalShaderDefines = test.firstDefines;
        // The flag is raised for the first draw in each case, so that no base from the previous
        // case can be reused.
        renderer.GlobalShaderDefinesChanged = true;
        int key = 0;
        ASSERT_TRUE(renderer.ChangeShader(test.first, &key));
        ASSERT_EQ(renderer.CurrentShaderBase.lock().Ptr(), test.first->Func_Permutate(test.firstDefines).Ptr());

        renderer.GlobalShaderDefines = test.secondDefines;
        // Set last, because the first draw has cleared it; this is where a case decides whether
        // the new defines are seen.
        renderer.GlobalShaderDefinesChanged = test.flagged;
        // The same key returns no program only when nothing was rebound.
        const bool returned = bool(renderer.ChangeShader(test.second, &key));
        EXPECT_EQ(returned, !test.reused);
        EXPECT_EQ(renderer.CurrentShaderBase.lock().Ptr(), expected.Ptr());
        EXPECT_EQ(renderer.CurrentShader.lock().Ptr(), expected.Ptr());
        EXPECT_EQ(CurrentProgram(), expectedProgram->Handle);
        EXPECT_FALSE(renderer.GlobalShaderDefinesChanged);
    }
    // The distinct programs the table tells apart.
    EXPECT_NE(color->Get_RFShader().lock()->Handle, general->Get_RFShader().lock()->Handle);
    EXPECT_NE(generalFog->Get_RFShader().lock()->Handle, general->Get_RFShader().lock()->Handle);
    renderer.GlobalShaderDefines.Clear();
}

TEST_F(GLShaderFixture, UniformsTexturesAndTheDepthBias)
{
    const String fragment = "#version 140\nuniform sampler2D first;\nuniform "
                            "sampler2D second;\nuniform vec2 v2;\n"
                            "uniform vec4 c;\nuniform int number;\n"
                            "void main() { gl_FragColor = texture(first, v2) + "
                            "texture(second, v2) + c"
                            " + vec4(float(number)); }\n";
    QEN::StrongPtr<OpenGL::Shader> shader = ProjectShader(kPlainVertex, fragment);
    OpenGL::Renderer& renderer = Renderer();
    // Called without a key, so the program is returned and is also the current one, which the
    // uniform uploads below act on.
    QEN::StrongPtr<OpenGL::RFShader> program = renderer.ChangeShader(shader, nullptr);
    ASSERT_TRUE(program);
    const GLuint handle = GLuint(program->Handle);
    QEN::StrongPtr<Root::Image> a = RasterImage(4, 4);
    QEN::StrongPtr<Root::Image> b = RasterImage(8, 2);
    // Reads the value back from the program itself, so it shows what reached GL and not what the
    // renderer has stored.
    auto uniformInt = [&](const char* name) {
        GLint value = -1;
        glGetUniformiv(handle, glGetUniformLocation(handle, name), &value);
        return value;
    };
    // Selects the unit in order to query it and leaves it active; later GL calls that act on the
    // active unit are affected by this.
    auto boundOn = [](int unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        GLint name = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    };

    // Images are put on texture units counted up from 2, and the sampler gets the unit's number.
    // The entry "missing" names no uniform of this shader. Which image gets unit 2 depends on the
    // order of the map, so both assignments are accepted.
    renderer.Func_ApplyUniforms(ShaderDefinesOf({ { "first", Variant(QEN::StrongPtr<QEN::Abstract>(a)) },
        { "second", Variant(QEN::StrongPtr<QEN::Abstract>(b)) }, { "number", Variant(int32_t(5)) },
        { "missing", Variant(1.0f) } }));
    const GLint firstUnit = uniformInt("first");
    const GLint secondUnit = uniformInt("second");
    EXPECT_TRUE((firstUnit == 2 && secondUnit == 3) || (firstUnit == 3 && secondUnit == 2))
        << firstUnit << " " << secondUnit;
    EXPECT_EQ(GLuint(boundOn(firstUnit)), TextureOf(a)->Handle);
    EXPECT_EQ(GLuint(boundOn(secondUnit)), TextureOf(b)->Handle);
    EXPECT_EQ(uniformInt("number"), 5);
    // Each call hands out units from 2 again; a plain integer only sets the sampler.
    renderer.Func_ApplyUniforms(
        ShaderDefinesOf({ { "second", Variant(QEN::StrongPtr<QEN::Abstract>(b)) }, { "first", Variant(int32_t(7)) } }));
    EXPECT_EQ(uniformInt("second"), 2);
    // An integer for a sampler is written as it is: unit 7 is set without any texture being bound
    // to it, and it takes no unit away from the images.
    EXPECT_EQ(uniformInt("first"), 7);
    EXPECT_EQ(GLuint(boundOn(2)), TextureOf(b)->Handle);

    struct Case {
        const char* what;
        MapSymbolVariant uniforms;
        const char* message;
    };
    // Each value fits its uniform badly in one way: a vec2 has a number of components that is not
    // supported, three floats are too few for a vec4, and a shader is no image for a sampler. Each
    // gives one warning.
    const Case cases[] = {
        { "a vec2", ShaderDefinesOf({ { "v2", Variant(QEN::Array<float> { 1, 2 }) } }),
            "Invalid float uniform components: 2" },
        { "a short array", ShaderDefinesOf({ { "c", Variant(QEN::Array<float> { 1, 2, 3 }) } }),
            "Invalid uniform value: c" },
        { "not an image", ShaderDefinesOf({ { "first", Variant(QEN::StrongPtr<QEN::Abstract>(shader)) } }),
            "Invalid uniform value: first" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        QEN::LogCapture log;
        renderer.Func_ApplyUniforms(item.uniforms);
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, item.message)) << log.Text();
        EXPECT_EQ(log.Count(), 1u) << log.Text();
    }
    // After the refused three floats, a full array of four goes through to the same uniform.
    renderer.Func_ApplyUniforms(ShaderDefinesOf({ { "c", Variant(QEN::Array<float> { 0.25f, 0.5f, 0.75f, 1 }) } }));
    float c[4] = {};
    glGetUniformfv(handle, glGetUniformLocation(handle, "c"), c);
    EXPECT_EQ(c[1], 0.5f);
    EXPECT_EQ(c[3], 1.0f);

    // Filters reach the texture when it is bound, once.
    QEN::StrongPtr<OpenGL::RFTexture> texture = TextureOf(a);
    texture->FilteringMin = uint32_t(OpenGL::Enum_TexParameterFilter::E_NEAREST);
    // Setting FilteringMin only changes the format; the GL parameter follows when the texture is
    // bound. LastFilteringMin then holds the value that was sent.
    renderer.Func_ChangeTexture(0, -1, a);
    GLint filter = 0;
    // The query reads the active unit, so it depends on the call above leaving unit 0 active with
    // this texture on it.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(texture->LastFilteringMin, texture->FilteringMin);
    // No image: the empty texture.
    renderer.Func_ChangeTexture(1, -1, nullptr);
    EXPECT_EQ(boundOn(1), renderer.EmptyTexture);

    float range[2] = {};
    // A bias of 65535 pulls the far end of the depth range in to 0.75 and keeps the near end at 0,
    // which moves what is drawn towards the viewer. The opposite bias leaves the far end at 1.
    renderer.Func_ChangeZBias(65535);
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_FLOAT_EQ(range[0], 0.0f);
    EXPECT_FLOAT_EQ(range[1], 0.75f);
    renderer.Func_ChangeZBias(-65535);
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_FLOAT_EQ(range[1], 1.0f);
    // The depth range is GL state that outlasts the call, so the bias is set back to none.
    renderer.Func_ChangeZBias(0);
}

// A quad at z = 0.5 facing the viewer at the origin, lit by one point light through the renderer's own path (light
// uniforms, published defines, shader change), read back at probe points and compared with the light loop in numpy.
TEST_F(GLShaderFixture, ALitQuadMatchesTheLightLoop)
{
    if (!HaveNumpy())
        GTEST_SKIP() << "the oracle needs numpy (python3-numpy)";
    OpenGL::Renderer& renderer = Renderer();
    auto floats = [](std::initializer_list<float> values) { return Variant(QEN::Array<float>(values)); };
    // These material and light values are repeated by hand in the JSON text below. A change here
    // without the same change there makes the two calculations differ.
    renderer.GlobalShaderUniforms.Set(QEN::InternString("inAmbient").index, floats({ 0.1f, 0.1f, 0.1f, 1 }));
    renderer.GlobalShaderUniforms.Set(QEN::InternString("matAmbient").index, floats({ 1, 1, 1, 1 }));
    renderer.GlobalShaderUniforms.Set(QEN::InternString("matDiffuse").index, floats({ 0.9f, 0.8f, 1, 1 }));
    renderer.GlobalShaderUniforms.Set(QEN::InternString("matSpecular").index, floats({ 0.5f, 0.5f, 0.5f, 0.3f }));
    renderer.GlobalShaderUniforms.Set(QEN::InternString("matEmissive").index, floats({ 0.05f, 0, 0, 0 }));
    renderer.GlobalShaderUniforms.Set(QEN::InternString("matShininess").index, Variant(8.0f));
    // The light sits at (0.2, 0.1, -0.5) with range 3 and attenuation 0.5; the empty arrays at the
    // end mean that it has no shadow matrices or maps.
    renderer.Func_ChangeLight(0, 0, 0, Root::Vector3(0.2f, 0.1f, -0.5f), Root::Vector4(0, 0, 0, 1), 3.0f,
        Root::ColorHDR(1.0f, 0.8f, 0.6f, 1.0f), 0.5f, 0, 0, {}, {});
    // Publishing the light count must come before the shader change, because the permutation is
    // chosen from the published defines.
    renderer.PublishLights(1);
    // Lighting without texture, so that the colour is the light alone.
    renderer.GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::AlphaTest), Variant(0.01f));
    renderer.GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::Lighting), Variant(true));
    // With three identity matrices the quad's coordinates are world and clip coordinates at the
    // same time, so a probe's position can be worked out from its pixel alone.
    renderer.Set_MatrixWorld(Root::Matrix4x4());
    renderer.Set_MatrixView(Root::Matrix4x4());
    renderer.Set_MatrixProjection(Root::Matrix4x4());
    QEN::LogCapture log;
    QEN::StrongPtr<OpenGL::RFShader> program = renderer.ChangeShader(renderer.ShaderGeneral, nullptr);
    ASSERT_TRUE(program) << log.Text();
    // Without a normal attribute the location would be -1, which turns into a huge index in the
    // casts to GLuint below.
    ASSERT_NE(program->AttributeNormal, -1);

    const float z = 0.5f;
    // Two triangles that cover the whole viewport. Each vertex has three floats of position and
    // three of normal, which gives the stride of 24 bytes and the normal's offset of 12. The
    // normal points along -z, towards the viewer.
    const float quad[] = { -1, -1, z, 0, 0, -1, 1, -1, z, 0, 0, -1, 1, 1, z, 0, 0, -1, -1, -1, z, 0, 0, -1, 1, 1, z, 0,
        0, -1, -1, 1, z, 0, 0, -1 };
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glVertexAttribPointer(GLuint(program->AttributePosition), 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glVertexAttribPointer(GLuint(program->AttributeNormal), 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(GLuint(program->AttributePosition));
    glEnableVertexAttribArray(GLuint(program->AttributeNormal));
    // Framebuffer 0 is the window's own. Depth test, blending and scissoring are switched off
    // because earlier drawing may have left them on, and each would change or hide the pixels that
    // are read.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glFinish();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const int probes[][2] = { { 100, 50 }, { 10, 10 }, { 190, 90 }, { 130, 60 }, { 50, 80 }, { 160, 20 } };
    String json = "{\"pos\":[0.2,0.1,-0.5],\"col\":[1,0.8,0.6,1],\"range\":3,\"att\":0.5,"
                  "\"ambient_in\":[0.1,0.1,0.1,1],\"mat_ambient\":[1,1,1,1],\"mat_"
                  "diffuse\":[0.9,0.8,1,1],"
                  "\"mat_specular\":[0.5,0.5,0.5,0.3],\"mat_emissive\":[0.05,0,0,0],"
                  "\"shininess\":8,"
                  "\"normal\":[0,0,-1],\"probes\":[";
    for (size_t i = 0; i < std::size(probes); ++i) {
        // The half pixel moves to the pixel's centre, where the fragment is shaded: for the probe
        // (100, 50), x = 100.5 / 200 * 2 - 1 = 0.005 and y = 50.5 / 100 * 2 - 1 = 0.01. GL counts
        // rows from the bottom, in glReadPixels too, so y needs no flip.
        const double x = (probes[i][0] + 0.5) / kWidth * 2 - 1;
        const double y = (probes[i][1] + 0.5) / kHeight * 2 - 1;
        json += (i ? "," : "") + String("[") + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z)
            + "]";
    }
    json += "]}";
    int status = -1;
    const String expected = ShaderShell(
        String(kPython) + " '" + QENTest::SourceFolder() + "/tests/API/OpenGL/light_oracle.py' '" + json + "'",
        &status);
    // The program's output is shown on failure, as stderr was merged into it.
    ASSERT_EQ(status, 0) << expected;
    std::istringstream lines(expected);
    for (const auto& probe : probes) {
        // The oracle's output is read as four integers per probe, in the order in which the probes
        // were sent.
        int want[4] = {};
        lines >> want[0] >> want[1] >> want[2] >> want[3];
        uint8_t got[4] = {};
        glReadPixels(probe[0], probe[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, got);
        // Only red, green and blue are compared. The tolerance of 2 steps out of 255 leaves room
        // for differences in precision and rounding between GLSL and numpy.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(int(got[channel]), want[channel], 2)
                << "probe " << probe[0] << "," << probe[1] << " channel " << channel;
    }
    glDisableVertexAttribArray(GLuint(program->AttributePosition));
    glDisableVertexAttribArray(GLuint(program->AttributeNormal));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

TEST_F(GLShaderFixture, TexturesFromPicturesArePaddedAndReadBack)
{
    if (!HaveNumpy())
        GTEST_SKIP() << "the oracle needs numpy (python3-numpy)";
    // The file access allows the application's data folder.
    const String folder = Root::Filesystem::Get_DataPath() + "/texture-scratch-" + std::to_string(getpid());
    // The process id in the name keeps two runs at the same time from writing to each other's
    // files.
    ShaderShell("mkdir -p '" + folder + "'");
    struct Case {
        int width;
        int height;
        int textureWidth;
        int textureHeight;
    };
    // Each side is padded to the next power of two: 100 x 50 becomes 128 x 64, 64 x 63 needs
    // padding in its height only, and 16 x 8 fits as it is.
    for (const Case& item : { Case { 100, 50, 128, 64 }, Case { 64, 63, 64, 64 }, Case { 16, 8, 16, 8 } }) {
        const String name = folder + "/" + std::to_string(item.width) + "x" + std::to_string(item.height);
        SCOPED_TRACE(name);
        int status = -1;
        // The script leaves two files behind: the picture to load, and the raw pixels that the
        // padded texture is expected to hold.
        const String made = ShaderShell(String(kPython) + " '" + QENTest::SourceFolder()
                + "/tests/API/OpenGL/texture_oracle.py' '" + name + ".png' '" + name + ".rgba' "
                + std::to_string(item.width) + " " + std::to_string(item.height),
            &status);
        ASSERT_EQ(status, 0) << made;
        QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
        QEN::StrongPtr<Root::RFFilenames> files = Root::RFFilenames::Func__New();
        Root::ResourceFilename entry;
        entry.Path = name + ".png";
        files->Files.push_back(entry);
        // The image has nothing but a file name, so asking for its texture makes the whole chain
        // run, from the file through a picture to the texture.
        image->AddFormat(files);
        kept.push_back(image);
        QEN::StrongPtr<OpenGL::RFTexture> texture = TextureOf(image);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->Width, item.textureWidth);
        EXPECT_EQ(texture->Height, item.textureHeight);
        EXPECT_EQ(texture->Format, uint32_t(OpenGL::Enum_Format::E_RGBA));
        EXPECT_EQ(texture->Type, uint32_t(OpenGL::Enum_Type::E_UNSIGNED_BYTE));
        // The part of the texture that the picture covers: for 100 x 50 it is 100 / 128 = 0.78125
        // in width and 50 / 64 = 0.78125 in height.
        EXPECT_FLOAT_EQ(texture->TextureArea.Width, float(item.width) / float(item.textureWidth));
        EXPECT_FLOAT_EQ(texture->TextureArea.Height, float(item.height) / float(item.textureHeight));
        // The picture's pixels now live in the texture only.
        QEN::StrongPtr<Root::ResourceFormat> picture = image->Func_FindFormat(Root::NodeOf(GUI::RFImage::sType));
        EXPECT_FALSE(picture);

        glBindTexture(GL_TEXTURE_2D, texture->Handle);
        // Four bytes per texel, so 128 x 64 needs 32768 bytes. Rows of RGBA bytes are a multiple
        // of 4 long, which means GL's default row alignment adds no gaps.
        String pixels(size_t(item.textureWidth) * size_t(item.textureHeight) * 4, '\0');
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_TRUE(pixels == ShaderFileBytes(name + ".rgba")) << "the texture differs from the padded picture";

        // Read back into a picture, which PIL reads as the padded texture.
        QEN::StrongPtr<GUI::RFImage> back = GUI::RFImage::Func__New();
        back->Resource = image;
        ASSERT_EQ(texture->Func_Export(back), Root::FormatSuccess);
        ASSERT_TRUE(back->RasterImage);
        // The exported picture has the padded width, 128 and not 100: the export does not cut the
        // padding off.
        EXPECT_EQ(back->RasterImage->get_size().width, item.textureWidth);
        QEN::StrongPtr<Root::RFFilenames> out = Root::RFFilenames::Func__New();
        Root::ResourceFilename outEntry;
        outEntry.Path = name + "-back.png";
        out->Files.push_back(outEntry);
        ASSERT_EQ(back->Func_Export(out), Root::FormatSuccess);
        // The exported file is decoded by PIL and not by the program's own loader, so a mistake
        // made the same way in writing and reading would not go unnoticed.
        ShaderShell(String(kPython)
            + " -c \"import sys; from PIL import Image; open(sys.argv[2], "
              "'wb').write("
              "Image.open(sys.argv[1]).convert('RGBA').tobytes())\" '"
            + name + "-back.png' '" + name + "-back.rgba'");
        EXPECT_TRUE(ShaderFileBytes(name + "-back.rgba") == ShaderFileBytes(name + ".rgba"));
    }
    ShaderShell("rm -rf '" + folder + "'");
}

// A depth texture reads back as grey: each depth times 255, truncated, in red, green and blue, alpha opaque.
TEST_F(GLShaderFixture, ADepthTextureExportsAsGrey)
{
    QEN::StrongPtr<Root::Image> image
        = OpenGL::Func_CreateTexture(4, 4, int32_t(OpenGL::Enum_Format::E_DEPTH_COMPONENT));
    ASSERT_TRUE(image);
    kept.push_back(image);
    QEN::StrongPtr<OpenGL::RFTexture> texture = TextureOf(image);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Type, uint32_t(OpenGL::Enum_Type::E_FLOAT));
    // One depth for each of the 4 x 4 texels.
    const std::vector<float> depths(16, 0.5f);
    glBindTexture(GL_TEXTURE_2D, texture->Handle);
    // Fills the existing texture name through GL directly; the format object is not told, so the
    // export has to read the texels back from GL.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, 4, 4, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    QEN::StrongPtr<GUI::RFImage> back = GUI::RFImage::Func__New();
    ASSERT_EQ(texture->Func_Export(back), Root::FormatSuccess);
    ASSERT_TRUE(back->RasterImage);
    for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { 3, 3 }, std::pair { 1, 2 } }) {
        const Root::Color pixel = back->Func_GetPixel(x, y);
        // 0.5 * 255 = 127.5, cut to 127; rounding would give 128.
        EXPECT_EQ(pixel, Root::Color(127, 127, 127, 255)) << x << "," << y;
    }
}

TEST_F(GLShaderFixture, TextureNamesAreDeletedOnceByTheFormatThatMadeThem)
{
    QEN::StrongPtr<Root::Image> image = RasterImage(4, 4);
    QEN::StrongPtr<OpenGL::RFTexture> texture = TextureOf(image);
    ASSERT_TRUE(texture);
    // Kept apart, because the format's own handle becomes 0 when it ends, while the test still has
    // to ask GL about the name.
    const GLuint handle = texture->Handle;
    EXPECT_TRUE(glIsTexture(handle));

    QEN::StrongPtr<OpenGL::RFTexture> clone = QEN::StaticCast<OpenGL::RFTexture>(texture->AbstractClone());
    EXPECT_EQ(clone->Handle, 0u);
    EXPECT_EQ(clone->Status, Root::Enum_ResourceFormatStatus::E_Expired);
    clone = nullptr;
    QEN::StrongPtr<OpenGL::RFTexture> overwritten = OpenGL::RFTexture::Func__New();
    overwritten->Overwrite(texture);
    // The overwritten format shares the name but does not own it, so its end must not delete the
    // texture.
    EXPECT_EQ(overwritten->Handle, handle);
    overwritten = nullptr;
    EXPECT_TRUE(glIsTexture(handle));
    // A script-set name is not the format's own either.
    EXPECT_EQ(Eval("local t = OpenGL.RFTexture() t.Handle = -1 local h = "
                   "t.Handle t:Terminate() return h"),
        "4294967295");
    // Only now does the name go, through the format that created it.
    texture->Func_Terminate();
    EXPECT_EQ(texture->Handle, 0u);
    EXPECT_FALSE(glIsTexture(handle));

    EXPECT_EQ(texture->Func_GetPriority(nullptr, false), 1001);
    // A texture is made from a picture, never directly from file names: those have to be loaded
    // into a picture first.
    EXPECT_TRUE(texture->Func_CanImport(Root::NodeOf(GUI::RFImage::sType)));
    EXPECT_FALSE(texture->Func_CanImport(Root::NodeOf(Root::RFFilenames::sType)));
    EXPECT_EQ(
        OpenGL::RFShader::Func__New()->Get_FileFilters(), "GLSL Files (*.glsl;*.vs;*.ps;*.fs)|*.glsl;*.vs;*.ps;*.fs|");
}

// Light sets of every size link, the shadow arrays sized by the shadow maps; a count past what a program holds (more
// lights than slots, more shadow maps than a style word addresses) is cut to it with one Error per count, and the
// program links all the same.
TEST_F(GLShaderFixture, LightSetsOfAnySizeLinkAndCountsPastAProgramAreCutOnce)
{
    // A null cut means that both counts fit and nothing may be logged; otherwise it is the end of
    // the message expected.
    struct Case {
        int32_t lights;
        int32_t shadows;
        const char* cut;
    };
    // The counts run from a single light up to ones past the limits. 200 lights exceed the light
    // limit, and 20 shadow maps exceed the shadow limit with a light count, 48, that links without
    // a message two rows up the table.
    const Case cases[] = {
        { 1, 1, nullptr },
        { 16, 1, nullptr },
        { 17, 0, nullptr },
        { 40, 1, nullptr },
        { 48, 1, nullptr },
        { 64, 1, nullptr },
        { 64, 15, nullptr },
        { 120, 1, nullptr },
        { 200, 1, "for GFX_LIGHT_COUNT: 200 is cut to it." },
        { 48, 20, "for GFX_SHADOW_COUNT: 20 is cut to it." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lights) + " lights, " + std::to_string(c.shadows) + " shadows");
        // A shadow count of 0 also switches the shadow define off, so the 17-light case links
        // without any shadow code being asked for.
        const MapSymbolVariant defines = ShaderDefinesOf({ { OpenGL::ShaderDefine::NoLight, Variant(false) },
            { OpenGL::ShaderDefine::LightCount, Variant(c.lights) },
            { OpenGL::ShaderDefine::ShadowMap, Variant(c.shadows > 0) },
            { OpenGL::ShaderDefine::ShadowCount, Variant(c.shadows) } });
        // One capture for both programs of a case, which is what lets the count of 1 show that the
        // second program did not repeat the message.
        QEN::LogCapture log;
        // Two programs of the same counts: the cut is reported for the first only.
        for (const QEN::StrongPtr<OpenGL::Shader>& base : { Renderer().ShaderModel, Renderer().ShaderModelAnimated }) {
            QEN::StrongPtr<OpenGL::RFShader> program = base->Func_Permutate(defines)->Get_RFShader().lock();
            ASSERT_TRUE(program) << log.Text();
            EXPECT_TRUE(glIsProgram(GLuint(program->Handle)));
        }
        if (c.cut) {
            // Fatal, because the next lines read the first entry.
            ASSERT_EQ(log.Count(), 1u) << log.Text();
            EXPECT_EQ(log.Entries()[0].level, QEN::LogLevel::E_Error);
            const String message = log.Entries()[0].message;
            // The message is checked at its start and at its end; the limit in between is left
            // open, so a different limit does not break the test.
            EXPECT_EQ(message.rfind("A shader program holds no more than ", 0), 0u) << message;
            EXPECT_NE(message.find(c.cut), String::npos) << message;
        } else {
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        }
    }
}

struct TestLight {
    Root::Vector3 position;
    Root::ColorHDR color;
    // 0 none; a shadow map whose depth is 0 (everything in its shadow) for -1, or 1 (nothing in it) for 1.
    int shadow = 0;
};

// A light's shadow map is found by the light's shadow ordinal, whichever slot the light has and however many lights
// come before it: a map that shadows everything takes exactly that light away, and one that shadows nothing leaves
// the picture as without shadows.
TEST_F(GLShaderFixture, AShadowMapBelongsToItsLightWhateverTheLightsSlot)
{
    OpenGL::Renderer& renderer = Renderer();
    auto floats = [](std::initializer_list<float> values) { return Variant(QEN::Array<float>(values)); };
    renderer.GlobalShaderUniforms.Set(QEN::InternString("inAmbient").index, floats({ 0.05f, 0.05f, 0.05f, 1 }));
    renderer.GlobalShaderUniforms.Set(QEN::InternString("matAmbient").index, floats({ 1, 1, 1, 1 }));
    renderer.GlobalShaderUniforms.Set(QEN::InternString("matDiffuse").index, floats({ 1, 1, 1, 1 }));
    // Specular and emissive are black, so a pixel is the ambient part plus each light's diffuse
    // part. Taking one light away then gives the same picture as never having had it.
    renderer.GlobalShaderUniforms.Set(QEN::InternString("matSpecular").index, floats({ 0, 0, 0, 0 }));
    renderer.GlobalShaderUniforms.Set(QEN::InternString("matEmissive").index, floats({ 0, 0, 0, 0 }));
    renderer.GlobalShaderUniforms.Set(QEN::InternString("matShininess").index, Variant(0.0f));
    renderer.GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::AlphaTest), Variant(0.01f));
    renderer.GlobalShaderDefines.Set(OpenGL::ShaderSymbol(OpenGL::ShaderDefine::Lighting), Variant(true));
    renderer.Set_MatrixWorld(Root::Matrix4x4());
    renderer.Set_MatrixView(Root::Matrix4x4());
    renderer.Set_MatrixProjection(Root::Matrix4x4());
    // Two constant maps: depth 0 lies in front of the quad's 0.75 and shadows it everywhere, depth
    // 1 lies behind it and shadows nothing.
    QEN::StrongPtr<Root::Image> dark = OpenGL::Func_CreateTexture(4, 4, 6, true, Root::Color(0, 0, 0, 255));
    QEN::StrongPtr<Root::Image> clear = OpenGL::Func_CreateTexture(4, 4, 6, true, Root::Color(255, 255, 255, 255));
    ASSERT_TRUE(dark && clear);
    // A quad at z = 0.5 facing the viewer; the identity shadow matrix puts it at depth 0.75 of every map.
    const float z = 0.5f;
    const float quad[] = { -1, -1, z, 0, 0, -1, 1, -1, z, 0, 0, -1, 1, 1, z, 0, 0, -1, -1, -1, z, 0, 0, -1, 1, 1, z, 0,
        0, -1, -1, 1, z, 0, 0, -1 };
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    const int probes[][2] = { { 100, 50 }, { 30, 20 }, { 170, 80 } };
    // Draws the quad with the given lights, each in the slot of its place in the list, and returns
    // red, green and blue of the three probes: nine numbers, or none if there is no program.
    auto draw = [&](const std::vector<TestLight>& lights) {
        std::vector<int> colors;
        for (size_t slot = 0; slot < lights.size(); ++slot) {
            const TestLight& light = lights[slot];
            QEN::Array<Root::Matrix4x4> matrices;
            QEN::Array<QEN::StrongPtr<Root::Image>> textures;
            // A shadowed light gets one matrix and one map; for the others both arrays stay empty.
            if (light.shadow) {
                matrices.push_back(Root::Matrix4x4());
                textures.push_back(light.shadow < 0 ? dark : clear);
            }
            renderer.Func_ChangeLight(int32_t(slot), 0, light.shadow != 0, light.position, Root::Vector4(0, 0, 0, 1),
                4.0f, light.color, 0.5f, 0, 0, matrices, textures);
        }
        // Comes after all slots are filled and before the shader change, since the number of
        // lights and shadows decides which permutation is drawn.
        renderer.PublishLights(int32_t(lights.size()));
        QEN::StrongPtr<OpenGL::RFShader> program = renderer.ChangeShader(renderer.ShaderGeneral, nullptr);
        // A fatal assertion cannot be used in a lambda that returns a value, so the failure is
        // recorded and an empty list returned, which never counts as near to anything.
        EXPECT_TRUE(program);
        if (!program)
            return colors;
        // The attribute pointers take the buffer that is bound at the time of the call. They are
        // set for each draw, as another light set may select another program with other attribute
        // locations.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexAttribPointer(GLuint(program->AttributePosition), 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glVertexAttribPointer(GLuint(program->AttributeNormal), 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(GLuint(program->AttributePosition));
        glEnableVertexAttribArray(GLuint(program->AttributeNormal));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glFinish();
        for (const auto& probe : probes) {
            uint8_t got[4] = {};
            glReadPixels(probe[0], probe[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, got);
            colors.insert(colors.end(), { got[0], got[1], got[2] });
        }
        // Switched off again, so that the next program starts without arrays enabled for locations
        // it may not have.
        glDisableVertexAttribArray(GLuint(program->AttributePosition));
        glDisableVertexAttribArray(GLuint(program->AttributeNormal));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return colors;
    };
    // Equal within one step per channel. Lists of different length, and empty ones, are never
    // near, so a failed draw cannot pass as a match.
    auto near = [](const std::vector<int>& a, const std::vector<int>& b) {
        if (a.size() != b.size() || a.empty())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i] - b[i]) > 1)
                return false;
        return true;
    };
    auto text = [](const std::vector<int>& colors) {
        String out;
        for (int value : colors)
            out += std::to_string(value) + " ";
        return out;
    };
    // Each light is strongest in a different channel, a in red, b in blue and c in green, so a
    // shadow applied to the wrong light changes the picture clearly.
    const TestLight a { Root::Vector3(0.3f, 0.1f, -0.5f), Root::ColorHDR(0.8f, 0.2f, 0.1f, 1) };
    const TestLight b { Root::Vector3(-0.4f, 0.2f, -0.4f), Root::ColorHDR(0.1f, 0.3f, 0.9f, 1) };
    const TestLight c { Root::Vector3(0.0f, -0.3f, -0.6f), Root::ColorHDR(0.1f, 0.6f, 0.1f, 1) };
    // Takes the light by value, so that a, b and c themselves stay without a shadow.
    auto with = [](TestLight light, int shadow) {
        light.shadow = shadow;
        return light;
    };
    QEN::LogCapture log;
    const std::vector<int> ac = draw({ a, c });
    const std::vector<int> cb = draw({ c, b });
    const std::vector<int> acb = draw({ a, c, b });
    // A check of the test itself: if light b made no visible difference, a picture with b shadowed
    // could not be told from one with b lit.
    EXPECT_FALSE(near(ac, acb)) << "the third light shows: " << text(ac) << "| " << text(acb);
    struct Case {
        const char* what;
        std::vector<TestLight> lights;
        const std::vector<int>& expected;
    };
    // In the first two rows light b is in slot 2 but is the first light with a shadow, so a
    // look-up by slot would go wrong. In the last two rows b is the second one with a shadow. For
    // instance, with a lit and b shadowed, the picture must equal the one of a and c alone.
    const Case cases[] = {
        { "the only shadowed light, in slot 2, shadowed", { a, c, with(b, -1) }, ac },
        { "the only shadowed light, in slot 2, lit", { a, c, with(b, 1) }, acb },
        { "two shadowed lights, the second one's map shadows", { with(a, 1), c, with(b, -1) }, ac },
        { "two shadowed lights, the first one's map shadows", { with(a, -1), c, with(b, 1) }, cb },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        const std::vector<int> got = draw(item.lights);
        EXPECT_TRUE(near(got, item.expected)) << text(got) << "| expected " << text(item.expected);
    }
    // Covers all the draws since the capture began, the three reference pictures included.
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

} // namespace
