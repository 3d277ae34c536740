// Shader texts and permutations without GL: define injection, the permutation cache and its merge rule, the shader's
// data object and copies, and the built-in stage texts of every built-in shader checked by glslangValidator.
#include "API/GUI/GUITestTree.h"
#include "API/OpenGL/BuiltinShaders.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFShader.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResourceShaderParametersMetadata.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/ShaderData.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/Root/RootModule.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace {

using Root::MapSymbolVariant;
using Root::Variant;

// The keys are the indices of interned names, so a name gives the same key in each call. That lets
// a map built here be compared with, or looked up against, one built from the same pairs in
// another order.
MapSymbolVariant Defines(std::initializer_list<std::pair<const char*, Variant>> entries)
{
    MapSymbolVariant map;
    for (const auto& [name, value] : entries)
        map.Set(QEN::InternString(name).index, value);
    return map;
}

// The file is read in binary, so line ends are kept. One that cannot be opened gives an empty
// string, not an error; the only use here is to show a compiler log in a failure message.
String WholeFile(const String& path)
{
    std::ifstream file(path, std::ios::binary);
    return String(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class ShaderText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state is static and outlives the case, so TearDown puts it back to editing.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        // Root is read first and its intrinsics are resolved before the GUI and OpenGL
        // descriptions are added. The nodes are spawned only when all three are in, and the types
        // are registered last, because registration binds each class to its node. GUI is described
        // here but its types are not registered.
        QEN::gAPI->ReadPluginText(QENTest::ReadSourceText("API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->ReadPluginText(QENTest::ReadSourceText("API/GUI/GUI.xml"));
        QEN::gAPI->ReadPluginText(QENTest::ReadSourceText("API/OpenGL/OpenGL.xml"));
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterTypes();
        Root::RegisterMembers();
        OpenGL::RegisterTypes();
        OpenGL::RegisterMembers();
    }
    void TearDown() override
    {
        // This static handle was taken from the builder's tree in SetUp, so it is let go before
        // the builder itself.
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    // A project shader: its data object holds two GLSL scripts.
    static QEN::StrongPtr<OpenGL::Shader> ProjectShader()
    {
        QEN::StrongPtr<OpenGL::Shader> shader = OpenGL::Shader::Func__New();
        shader->Name = "Project";
        // Fills Object with the ShaderData that TheDataObjectIsTheOneInstance finds there. A
        // permutation, by contrast, is left without one.
        shader->InitializeObject();
        return shader;
    }
};

// Pins how each kind of value reaches the text. A true switch becomes a #define line behind the
// first line, a false one adds nothing, and any other value replaces its name in the text after
// the first line, without a #define.
TEST_F(ShaderText, InjectDefines)
{
    struct Case {
        const char* what;
        MapSymbolVariant defines;
        String text;
        String expected;
    };
    // In the first case GFX_LIGHT_COUNT stays in the #version line but turns into "four" in both
    // places below it. The added line ends in a plain line feed even where the first line ends in
    // a carriage return and line feed. Without any line feed there is no first line to spare: the
    // define goes to the very start and N is replaced by 7 in the whole text.
    const Case cases[] = {
        { "switches and a value",
            Defines({ { "GFX_TEXTURE", Variant(true) }, { "GFX_FOG", Variant(false) },
                { "GFX_LIGHT_COUNT", Variant("four") } }),
            "#version 140 GFX_LIGHT_COUNT\r\nuniform vec3 "
            "a[GFX_LIGHT_COUNT];\nGFX_LIGHT_COUNT\n",
            "#version 140 GFX_LIGHT_COUNT\r\n#define GFX_TEXTURE\nuniform vec3 "
            "a[four];\nfour\n" },
        { "no line feed", Defines({ { "GFX_TEXTURE", Variant(true) }, { "N", Variant(int32_t(7)) } }),
            "void main() { N; }", "#define GFX_TEXTURE\nvoid main() { 7; }" },
        { "an empty name replaces nothing", Defines({ { "", Variant(int32_t(3)) } }), "#version 140\nabc",
            "#version 140\nabc" },
        { "a float value", Defines({ { "GFX_ALPHA_TEST", Variant(0.5f) } }), "#version 140\nx < GFX_ALPHA_TEST",
            "#version 140\nx < 0.5" },
        { "no defines", MapSymbolVariant(), "#version 140\nbody", "#version 140\nbody" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        // InjectDefines changes its argument in place, so each case works on a copy of the
        // constant table's text.
        String text = item.text;
        OpenGL::RFShader::InjectDefines(item.defines, text);
        EXPECT_EQ(text, item.expected);
    }
}

TEST_F(ShaderText, PermutationsAreCachedByTheirDefines)
{
    QEN::StrongPtr<OpenGL::Shader> shader = ProjectShader();
    // Empty defines give back the shader itself and add no cache entry, which the count of two
    // further down relies on.
    EXPECT_EQ(shader->Func_Permutate(MapSymbolVariant()).Ptr(), shader.Ptr());

    const MapSymbolVariant a = Defines({ { "A", Variant(true) }, { "N", Variant(int32_t(2)) } });
    QEN::StrongPtr<OpenGL::Shader> first = shader->Func_Permutate(a);
    ASSERT_TRUE(first);
    EXPECT_NE(first.Ptr(), shader.Ptr());
    // The same pairs in another order must hit the cache and return the same object, since the key
    // is the content of the map.
    EXPECT_EQ(
        shader->Func_Permutate(Defines({ { "N", Variant(int32_t(2)) }, { "A", Variant(true) } })).Ptr(), first.Ptr());
    QEN::StrongPtr<OpenGL::Shader> second
        = shader->Func_Permutate(Defines({ { "A", Variant(true) }, { "N", Variant(int32_t(3)) } }));
    EXPECT_NE(second.Ptr(), first.Ptr());
    // Four requests leave two entries, {A, N=2} and {A, N=3}: the empty one made none and the
    // reordered one was a hit.
    EXPECT_EQ(shader->Get_RFInternal().lock()->SubResources.size(), 2u);

    // A permutation has no object and no name; its metadata names its parent and its defines.
    EXPECT_FALSE(first->Object);
    EXPECT_EQ(first->Name, "");
    EXPECT_EQ(first->ParentResource.lock().Ptr(), shader.Ptr());
    auto* metadata = dynamic_cast<OpenGL::ResourceShaderParametersMetadata*>(first->Metadata.Ptr());
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->ParentShader.lock().Ptr(), shader.Ptr());
    // The three maps are equal only because this permutation was asked for directly on the root
    // and has had none asked of it. The next case shows them part.
    EXPECT_TRUE(metadata->Defines == a && metadata->SearchDefines == a && metadata->CopyDefines == a);
    // Made by Constructor, a permutation of a project shader is in the resource list.
    bool listed = false;
    for (const QEN::WeakPtr<Root::Resource>& entry : Root::SystemInfo::Resources)
        listed = listed || entry.lock().Ptr() == first.Ptr();
    EXPECT_TRUE(listed);
}

// Traces the merge: N1 has {A}, is asked for {B}, and the root is given {A, B}. N1 then keeps its
// own clone, so both levels can answer a later request from their own cache.
TEST_F(ShaderText, APermutationOfAPermutationMergesOnTheRoot)
{
    QEN::StrongPtr<OpenGL::Shader> shader = ProjectShader();
    QEN::StrongPtr<OpenGL::Shader> n1 = shader->Func_Permutate(Defines({ { "A", Variant(true) } }));
    const MapSymbolVariant b = Defines({ { "B", Variant(true) } });
    QEN::StrongPtr<OpenGL::Shader> n2 = n1->Func_Permutate(b);
    const MapSymbolVariant merged = Defines({ { "A", Variant(true) }, { "B", Variant(true) } });

    // The root gains the merged permutation, cached under the merged defines.
    QEN::StrongPtr<OpenGL::Shader> onRoot = shader->Func_Permutate(merged);
    // The two entries are {A} and {A, B}. A third would mean that the request for the merged
    // defines built a new permutation instead of finding the one made through N1.
    EXPECT_EQ(shader->Get_RFInternal().lock()->SubResources.size(), 2u);
    auto* rootMetadata = dynamic_cast<OpenGL::ResourceShaderParametersMetadata*>(onRoot->Metadata.Ptr());
    ASSERT_TRUE(rootMetadata);
    EXPECT_TRUE(rootMetadata->SearchDefines == merged);

    // N1 holds a clone of it with the merged defines, found again under what N1 was asked for.
    auto* metadata = dynamic_cast<OpenGL::ResourceShaderParametersMetadata*>(n2->Metadata.Ptr());
    ASSERT_TRUE(metadata);
    EXPECT_NE(n2.Ptr(), onRoot.Ptr());
    // Defines is the full set that goes into the shader text, while SearchDefines is the key in
    // the parent's cache. They differ here, {A, B} against {B}, because N1 is asked only for what
    // it lacks.
    EXPECT_TRUE(metadata->Defines == merged);
    EXPECT_TRUE(metadata->SearchDefines == b);
    EXPECT_EQ(metadata->ParentShader.lock().Ptr(), n1.Ptr());
    EXPECT_EQ(n2->ParentResource.lock().Ptr(), n1.Ptr());
    EXPECT_EQ(n1->Func_Permutate(b).Ptr(), n2.Ptr());
    auto* n1Metadata = dynamic_cast<OpenGL::ResourceShaderParametersMetadata*>(n1->Metadata.Ptr());
    // Asking for {B} also changed the asking permutation: its CopyDefines went from {A} to {A, B}.
    EXPECT_TRUE(n1Metadata->CopyDefines == merged);
    // A clone is not entered in the resource list.
    for (const QEN::WeakPtr<Root::Resource>& entry : Root::SystemInfo::Resources)
        EXPECT_NE(entry.lock().Ptr(), n2.Ptr());

    // A value asked for on the permutation wins over the inherited one.
    QEN::StrongPtr<OpenGL::Shader> n3 = n1->Func_Permutate(Defines({ { "A", Variant(false) } }));
    auto* n3Metadata = dynamic_cast<OpenGL::ResourceShaderParametersMetadata*>(n3->Metadata.Ptr());
    // The result has no B although N1's CopyDefines now holds it, so the merge starts from N1's
    // Defines. A false value stays in the map as an entry; it is not removed.
    EXPECT_TRUE(n3Metadata->Defines == Defines({ { "A", Variant(false) } }));
}

TEST_F(ShaderText, TheDataObjectIsTheOneInstance)
{
    QEN::StrongPtr<OpenGL::Shader> shader = ProjectShader();
    auto* data = dynamic_cast<OpenGL::ShaderData*>(shader->Object.Ptr());
    ASSERT_TRUE(data);
    EXPECT_EQ(shader->Type.lock().Ptr(), Root::NodeOf(OpenGL::ShaderData::sType).Ptr());
    // A null previous instance starts the walk and yields the data object. Passing that object
    // back ends the walk with null, so a loop over a shader's instances runs once.
    const QEN::StrongPtr<Root::Instance> first = shader->Func_GetNextInstance(shader->Object, nullptr);
    EXPECT_EQ(first.Ptr(), data);
    EXPECT_FALSE(shader->Func_GetNextInstance(shader->Object, first));
    // The capture has to exist before the call whose message it is to hold.
    QEN::LogCapture log;
    EXPECT_FALSE(shader->Func_GetNextInstance(nullptr, nullptr));
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "No shader specified.")) << log.Text();

    // A copy owns its scripts; the scripts take no part in equality.
    data->Event_ProgramVertex = Root::Script::Func__New();
    data->Event_ProgramVertex->Code = "vertex";
    QEN::StrongPtr<OpenGL::ShaderData> copy = QEN::StaticCast<OpenGL::ShaderData>(data->AbstractClone());
    ASSERT_TRUE(copy->Event_ProgramVertex);
    EXPECT_NE(copy->Event_ProgramVertex.Ptr(), data->Event_ProgramVertex.Ptr());
    copy->Event_ProgramVertex->Code = "changed";
    EXPECT_EQ(data->Event_ProgramVertex->Code, "vertex");
    // The two codes are "changed" and "vertex" at this point, so equality holds only because the
    // scripts are left out of it.
    EXPECT_TRUE(*copy == *data);
}

// The built-in texts with the defines of each built-in shader, its hit-test form and light sets, as the shader resource
// would compile them, given to the reference compiler.
TEST_F(ShaderText, BuiltinShadersPassTheReferenceCompiler)
{
    // The shell's exit status tells whether the tool can be found. Without it the case is skipped,
    // not failed.
    if (std::system("command -v glslangValidator >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    QEN::StrongPtr<OpenGL::Renderer> renderer = OpenGL::Renderer::Func__New();
    struct Built {
        const char* name;
        QEN::StrongPtr<OpenGL::Shader> shader;
    };
    const Built builtins[]
        = { { "line", renderer->ShaderLine }, { "color", renderer->ShaderColor }, { "lit", renderer->ShaderLit },
              { "model", renderer->ShaderModel }, { "animated", renderer->ShaderModelAnimated } };
    // NoLight is given as false instead of being left out, because a value asked for wins over an
    // inherited one. The two counts are numbers, so 4 and 2 are written into the text in place of
    // their names.
    const MapSymbolVariant lights = Defines(
        { { OpenGL::ShaderDefine::NoLight, Variant(false) }, { OpenGL::ShaderDefine::LightCount, Variant(int32_t(4)) },
            { OpenGL::ShaderDefine::ShadowCount, Variant(int32_t(2)) },
            { OpenGL::ShaderDefine::ShadowMap, Variant(true) } });
    const MapSymbolVariant extras
        = Defines({ { OpenGL::ShaderDefine::NormalMap, Variant(true) }, { OpenGL::ShaderDefine::TwoUV, Variant(true) },
            { OpenGL::ShaderDefine::Fog, Variant(true) }, { OpenGL::ShaderDefine::OneSidedLighting, Variant(true) } });
    const MapSymbolVariant spherical = Defines({ { OpenGL::ShaderDefine::SphericalLighting, Variant(true) } });
    const MapSymbolVariant hitTest = Defines({ { OpenGL::ShaderDefine::HitTest, Variant(true) } });
    // Gathers 18 shaders: five built-ins with a hit-test form each, then four lit forms for each
    // of the two model shaders. The strong handles keep them alive until the loop below has used
    // them.
    std::vector<std::pair<String, QEN::StrongPtr<OpenGL::Shader>>> shaders;
    for (const Built& built : builtins) {
        ASSERT_TRUE(built.shader) << built.name;
        shaders.emplace_back(built.name, built.shader);
        shaders.emplace_back(String(built.name) + "-hit", built.shader->Func_Permutate(hitTest));
    }
    for (const char* name : { "model", "animated" }) {
        QEN::StrongPtr<OpenGL::Shader> base
            = name == String("model") ? renderer->ShaderModel : renderer->ShaderModelAnimated;
        QEN::StrongPtr<OpenGL::Shader> lit = base->Func_Permutate(lights);
        shaders.emplace_back(String(name) + "-lights", lit);
        // Permuting the lit shader again takes the merge path, so these forms carry the light
        // defines as well as their own.
        shaders.emplace_back(String(name) + "-lights-hit", lit->Func_Permutate(hitTest));
        shaders.emplace_back(String(name) + "-lights-all", lit->Func_Permutate(extras));
        shaders.emplace_back(String(name) + "-spherical", lit->Func_Permutate(spherical));
    }
    // The process id keeps test processes that run at the same time out of each other's folder.
    const String folder = "/tmp/qen-glsl-" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    for (const auto& [name, shader] : shaders) {
        SCOPED_TRACE(name);
        auto* metadata = dynamic_cast<OpenGL::ResourceShaderParametersMetadata*>(shader->Metadata.Ptr());
        ASSERT_TRUE(metadata);
        // All the shaders start from the same two texts and differ only by their defines. Fresh
        // strings are taken each time because the injection changes them.
        String vertex = OpenGL::BuiltinVertexText();
        String fragment = OpenGL::BuiltinFragmentText();
        OpenGL::RFShader::InjectDefines(metadata->Defines, vertex);
        OpenGL::RFShader::InjectDefines(metadata->Defines, fragment);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. GLSL wants #version ahead of all other statements, and an injected line must not
        // get before it.
        EXPECT_EQ(vertex.rfind("#version 140\r\n", 0), 0u);
        EXPECT_EQ(fragment.rfind("#version 140\r\n", 0), 0u);
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete when the compiler opens it. Binary mode keeps the line ends as injected.
        std::ofstream(folder + "/" + name + ".vert", std::ios::binary) << vertex;
        std::ofstream(folder + "/" + name + ".frag", std::ios::binary) << fragment;
        // With -l the two stages are also linked, so outputs and inputs that do not match fail as
        // well as errors within one stage. The output goes to a log that the failure message
        // quotes.
        const String command = "glslangValidator -l '" + folder + "/" + name + ".vert' '" + folder + "/" + name
            + ".frag' > '" + folder + "/" + name + ".log' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << WholeFile(folder + "/" + name + ".log");
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
