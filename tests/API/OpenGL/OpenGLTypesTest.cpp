// The OpenGL type registration on the real descriptions, whole and with a class cut out.
#include "API/OpenGL/Config.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/HitTestResult.h"
#include "API/OpenGL/ModelMeshVertex.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/ShaderVariable.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using TypeNode = QEN::StrongPtr<Root::APINode>;

// A file that cannot be opened gives an empty string, so a wrong path shows up later, in the
// checks on the tree.
String ReadOpenGLSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The three descriptions an OpenGL project reads, the OpenGL one possibly changed.
void BuildOpenGLTree(const String& openGLText)
{
    // Builds the tree but registers nothing, so a case can cut a class out or start a log capture
    // before it calls RegisterTypes.
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadOpenGLSource("API/Root/Root.xml"));
    QEN::gAPI->ResolveIntrinsics();
    QEN::gAPI->ReadPluginText(ReadOpenGLSource("API/GUI/GUI.xml"));
    QEN::gAPI->ReadPluginText(openGLText);
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
}

// The description without one class element.
String WithoutClass(const String& text, const String& name)
{
    // The quote after the name keeps "Shader" from matching "ShaderVariable". The lazy middle part
    // spans lines and stops at the first closing tag indented by four spaces, which is the
    // element's own level.
    const std::regex element("\\n    <class Name=\"" + name + "\"[^>]*>[\\s\\S]*?\\n    </class>");
    String cut = std::regex_replace(text, element, "", std::regex_constants::format_first_only);
    // An unchanged size means the pattern matched nothing, and the case would then run on the
    // whole description without noticing.
    EXPECT_NE(cut.size(), text.size()) << name;
    return cut;
}

// Classes made through their node: registration gives them a creator next to the equality and
// serialize functions.
const char* const kCreatable[]
    = { "Config", "RFModel", "RFFreeTypeFont", "RFFont", "ShaderData", "ResourceShaderParametersMetadata", "Shader",
          "RFShader", "RFTexture", "Surface", "RenderContext", "RendererWindow", "Renderer" };
// Plain values that are copied, not created: their nodes have a copy function and no creator.
const char* const kRecords[] = { "ModelMaterial", "ModelMeshVertex", "ModelMesh", "ModelAnimation",
    "ModelNodeAnimationKeyVector3", "ModelNodeAnimationKeyVector4", "ModelNodeAnimation", "ModelNode",
    "FreeTypeFontGlyph", "FontGlyph", "ShaderVariable", "HitTestResult" };

class OpenGLTypes : public ::testing::Test {
protected:
    // Only the tree is dropped. The static sType handles of the classes stay set, which is why the
    // cases that cut a class out reset its handle first.
    void TearDown() override { QEN::gAPI.reset(); }
    static TypeNode Node(const String& name) { return QEN::gAPI->Find("OpenGL." + name); }
};

TEST_F(OpenGLTypes, EveryClassIsBoundAndTheEngineClassesGetCreators)
{
    BuildOpenGLTree(ReadOpenGLSource("API/OpenGL/OpenGL.xml"));
    // Started after the tree is built, so the count covers registration alone.
    QEN::LogCapture log;
    OpenGL::RegisterTypes();
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    for (const char* name : kCreatable) {
        TypeNode node = Node(name);
        ASSERT_TRUE(node) << name;
        EXPECT_TRUE(node->Get_NewFunction()) << name;
        EXPECT_TRUE(node->Get_EqualFunction()) << name;
        EXPECT_TRUE(node->Get_SerializeFunction()) << name;
        // This holds for Shader too at this stage; its look-up arrives with RegisterShaderURI at
        // the end of the case.
        EXPECT_FALSE(node->Get_FindURI()) << name;
    }
    for (const char* name : kRecords) {
        TypeNode node = Node(name);
        ASSERT_TRUE(node) << name;
        EXPECT_FALSE(node->Get_NewFunction()) << name;
        EXPECT_TRUE(node->Get_CopyFunction() && node->Get_EqualFunction() && node->Get_SerializeFunction()) << name;
    }
    EXPECT_EQ(Root::NodeOf(OpenGL::ModelMeshVertex::sType).Ptr(), Node("ModelMeshVertex").Ptr());

    // A made object reports its own node, and the creator's handle is the only owner.
    QEN::StrongPtr<QEN::Abstract> surface = Node("Surface")->Get_NewFunction()();
    ASSERT_TRUE(surface);
    // A count above one would mean that the creator or the registration kept a handle, and the
    // object would outlive its user.
    EXPECT_EQ(surface.UseCount(), 1);
    EXPECT_EQ(Root::NodeOf(surface->GetType()).Ptr(), Node("Surface").Ptr());

    // The shader look-up is given only when the member registration asks for it.
    OpenGL::RegisterShaderURI(nullptr);
    EXPECT_TRUE(Node("Shader")->Get_FindURI());
}

TEST_F(OpenGLTypes, TheNullGuardNamesTheRegisteredType)
{
    BuildOpenGLTree(ReadOpenGLSource("API/OpenGL/OpenGL.xml"));
    OpenGL::RegisterTypes();
    const QEN::StrongPtr<OpenGL::Renderer> none;
    // The check ends the process, so it runs in a child process whose exit code and error output
    // are compared. The type name in the message comes from the registration, as the pointer
    // itself is null.
    EXPECT_EXIT(
        QEN::CheckPointer(none), ::testing::ExitedWithCode(1), "Unexpected null pointer of type: OpenGL.Renderer");
}

TEST_F(OpenGLTypes, VertexCopyAndEqualityThroughTheTypeNode)
{
    BuildOpenGLTree(ReadOpenGLSource("API/OpenGL/OpenGL.xml"));
    OpenGL::RegisterTypes();
    TypeNode node = Node("ModelMeshVertex");
    // Copying from null gives a default vertex. The function returns an untyped pointer that the
    // caller owns, so both vertices go back through the node's release function at the end.
    auto* fresh = static_cast<OpenGL::ModelMeshVertex*>(node->Get_CopyFunction()(nullptr));
    EXPECT_TRUE(*fresh == OpenGL::ModelMeshVertex());
    EXPECT_EQ(fresh->Color.Red, 1.0f);
    EXPECT_EQ(fresh->Specular.Alpha, 1.0f);
    fresh->X = 5;
    auto* copy = static_cast<OpenGL::ModelMeshVertex*>(node->Get_CopyFunction()(fresh));
    EXPECT_TRUE(node->Get_EqualFunction()(fresh, copy));
    // One changed texture coordinate is enough to make the vertices unequal, while the copied X of
    // 5 left them equal.
    copy->TV0 = 1;
    EXPECT_FALSE(node->Get_EqualFunction()(fresh, copy));
    node->Get_ReleaseFunction()(fresh);
    node->Get_ReleaseFunction()(copy);
}

TEST_F(OpenGLTypes, AMissingTypeIsReportedOnceAndTheOthersRegister)
{
    BuildOpenGLTree(WithoutClass(ReadOpenGLSource("API/OpenGL/OpenGL.xml"), "ShaderVariable"));
    // An earlier case in the same process may have bound this handle. Without the reset, the check
    // that the type has no node could see that old binding.
    OpenGL::ShaderVariable::sType.reset();
    QEN::LogCapture log;
    OpenGL::RegisterTypes();
    // One message for the missing class, and the types checked below are still bound: a failed
    // registration does not stop the rest.
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Could not register type."));
    EXPECT_FALSE(Root::NodeOf(OpenGL::ShaderVariable::sType));
    EXPECT_TRUE(Root::NodeOf(OpenGL::HitTestResult::sType));
    EXPECT_TRUE(Root::NodeOf(OpenGL::Renderer::sType));
    EXPECT_TRUE(Node("Renderer")->Get_NewFunction());
}

TEST_F(OpenGLTypes, AMissingEngineClassGetsNoCreatorAndNoSecondMessage)
{
    BuildOpenGLTree(WithoutClass(ReadOpenGLSource("API/OpenGL/OpenGL.xml"), "Shader"));
    OpenGL::Shader::sType.reset();
    QEN::LogCapture log;
    OpenGL::RegisterTypes();
    // Shader also has a creator to be set, and that step has to pass over the missing node
    // silently, or there would be a second message.
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    log.Clear();
    // Unlike that step, the look-up registration does report the missing type. The log was cleared
    // so that only this call can supply the message.
    OpenGL::RegisterShaderURI(nullptr);
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Type is not registered.")) << log.Text();
}

} // namespace

namespace {

// The virtual destructor makes the class polymorphic, which dynamic_cast needs to go from a base
// to a derived class.
struct CastBase {
    virtual ~CastBase() = default;
};
struct CastExact : CastBase { };
struct CastDerived : CastExact { };
struct CastOther : CastBase { };
// Being the first base of CastBoth and having data of its own, it pushes the CastExact part away
// from the start of the object.
struct CastSecond {
    virtual ~CastSecond() = default;
    int padding = 0;
};
// The wanted class reached through a second base: its part sits away from the object's start.
struct CastBoth : CastSecond, CastExact { };

} // namespace

// The cast that compares the exact class first answers what dynamic_cast answers, for the exact class, a class made
// from it, another class and an object whose wanted part does not start it.
TEST(GLCast, TheExactClassShortcutAnswersAsTheFullCast)
{
    CastExact exact;
    CastDerived derived;
    CastOther other;
    CastBoth both;
    // The fourth pointer leads to the CastExact part inside both, not to its start, so a cast back
    // to CastBoth has to move the address. The null entry must come out as null.
    CastBase* const objects[] = { &exact, &derived, &other, static_cast<CastExact*>(&both), nullptr };
    for (CastBase* object : objects) {
        // CastExact is found in exact, derived and both, but not in other. CastDerived is found in
        // derived alone, so an exact object must not pass for a class made from it.
        EXPECT_EQ(OpenGL::FastCast<CastExact>(object), dynamic_cast<CastExact*>(object));
        EXPECT_EQ(OpenGL::FastCast<CastDerived>(object), dynamic_cast<CastDerived*>(object));
        EXPECT_EQ(OpenGL::FastCast<CastBoth>(object), dynamic_cast<CastBoth*>(object));
        const CastBase* constant = object;
        EXPECT_EQ(OpenGL::FastCast<const CastExact>(constant), dynamic_cast<const CastExact*>(constant));
    }
    // The comparisons in the loop would also hold if both casts gave null. This one demands that
    // the cast back to the whole object succeeds.
    EXPECT_NE(OpenGL::FastCast<CastBoth>(static_cast<CastBase*>(static_cast<CastExact*>(&both))), nullptr);
}
