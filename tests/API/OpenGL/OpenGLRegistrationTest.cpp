// The OpenGL member registration on the real descriptions: its records and slots, the steps that stand outside the
// record pattern, and the stop at a missing node; then scripts on the registered tree.
#include "API/OpenGL/ModelMesh.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/RootModule.h"
#include "API/Root/resources/Image.h"
#include "API/Root/script/Callback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Abstract.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/GlueStream.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"
#include "OpenGL/OpenGLHandles.gen.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using Root::APINode;
using Root::Enum_APINodeGeneratedFlags;
using GLNode = QEN::StrongPtr<APINode>;

// The enum value as a plain integer, ready to be masked against a node's GeneratedFlags.
constexpr int32_t kGLRegistered = int32_t(Enum_APINodeGeneratedFlags::E_registered);

// The path is relative to the source folder. A file that cannot be opened gives an empty string
// and no report here, so a wrong path shows up only later, in whatever is built from the text.
String ReadGLSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces the global API tree. The Root description is read and its intrinsics resolved before
// the GUI and OpenGL texts are read, and the nodes are spawned from the root once all three are
// in. The OpenGL text is a parameter, which lets a test pass an edited description.
void BuildGLTree(const String& openGLText)
{
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadGLSource("API/Root/Root.xml"));
    QEN::gAPI->ResolveIntrinsics();
    QEN::gAPI->ReadPluginText(ReadGLSource("API/GUI/GUI.xml"));
    QEN::gAPI->ReadPluginText(openGLText);
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
}

// Looks a node up below the OpenGL module. A missing path records a failure and still returns the
// empty handle, because a fatal assertion cannot be used in a function that returns a value.
// Checks that a node is absent call Find directly instead, since this helper would fail them.
GLNode GL(const String& path)
{
    GLNode node = QEN::gAPI->Find("OpenGL." + path);
    EXPECT_TRUE(node) << path;
    return node;
}

class OpenGLRegistration : public ::testing::Test {
protected:
    // Registers the OpenGL module alone, without an engine and without the Root module's own
    // registration; the tests on this fixture look at nodes and call native callers directly.
    void SetUp() override
    {
        BuildGLTree(ReadGLSource("API/OpenGL/OpenGL.xml"));
        // Cleared between building the tree and registering, so that the totals hold what the next
        // two calls add and nothing left from an earlier test in the same process.
        QEN::ResetGlueRegistrationTotals();
        OpenGL::RegisterTypes();
        OpenGL::RegisterMembers();
    }
    void TearDown() override { QEN::gAPI.reset(); }
};

TEST_F(OpenGLRegistration, RecordsAndRegisteredNodes)
{
    const QEN::GlueTotals& totals = QEN::GlueRegistrationTotals();
    EXPECT_EQ(totals.records, 1250);
    EXPECT_EQ(totals.declared, 403);
    // The 230 native callers, the render context's constructor among them.
    EXPECT_EQ(totals.streamCallers, 230);
    // Counts the flagged nodes by walking the tree, the module node included, as a second source
    // for the 403 that the totals report. A declared record that never flagged its node, or two
    // that flagged the same one, would make the two numbers differ.
    int marked = 0;
    const GLNode module = QEN::gAPI->Find("OpenGL");
    for (GLNode node = module; node; node = QEN::ApiBuilder::NextNode(node, module))
        marked += (node->GeneratedFlags & kGLRegistered) != 0 ? 1 : 0;
    EXPECT_EQ(marked, 403);
}

TEST_F(OpenGLRegistration, SlotsOfTheExamples)
{
    // The property node carries both script slots and the flag. Its _Get_ and _Set_ nodes carry
    // copies of those pointers, and the getter stays unflagged, so the flag alone does not tell
    // whether a node can be called.
    GLNode property = GL("Config.VRSupport");
    EXPECT_TRUE(property->GeneratedFlags & kGLRegistered);
    EXPECT_TRUE(property->LuaCaller && property->LuaSetter);
    EXPECT_FALSE(property->ScripterCaller);
    GLNode getter = GL("Config._Get_VRSupport");
    EXPECT_FALSE(getter->GeneratedFlags & kGLRegistered);
    EXPECT_EQ(getter->LuaCaller, property->LuaCaller);
    GLNode setter = GL("Config._Set_VRSupport");
    EXPECT_TRUE(setter->ScripterCaller);
    // The two slots have different function types, so the setter is cast before the pointers can
    // be compared.
    EXPECT_EQ(setter->LuaCaller, reinterpret_cast<APINode::LuaCallerType>(property->LuaSetter));

    // This property has a _Branch_ node where VRSupport has a _Get_ node, and that node shares the
    // property's read caller. ProjectionInfo below has no setter, neither as a slot nor as a node.
    EXPECT_EQ(GL("Renderer._Branch_CurrentDepth")->LuaCaller, GL("Renderer.CurrentDepth")->LuaCaller);
    EXPECT_FALSE(QEN::gAPI->Find("OpenGL.Renderer._Get_CurrentDepth"));
    EXPECT_TRUE(GL("Renderer.ProjectionInfo")->LuaCaller);
    EXPECT_FALSE(GL("Renderer.ProjectionInfo")->LuaSetter);
    EXPECT_FALSE(QEN::gAPI->Find("OpenGL.Renderer._Set_ProjectionInfo"));

    // The tick: its native caller with its record, its callback caller stored after the accessor nodes.
    GLNode tick = GL("Renderer.Tick");
    EXPECT_TRUE(tick->ScripterCaller);
    EXPECT_TRUE(tick->LuaCaller);
    // The generated global handle must refer to the very node found by path, not to an equal one.
    EXPECT_EQ(tick.Ptr(), OpenGL::g_function_OpenGL_Renderer_Tick.Ptr());

    // Nodes that are flagged as registered although all three caller slots stay empty.
    for (const char* path : { "ShaderData.ProgramVertex", "ShaderData.ProgramFragment", "ShaderData._Copy",
             "RFModel._Copy", "RFShader._Copy", "RFTexture._Copy", "Renderer.RenderPhase", "VRSystem", "ClearFlags" }) {
        GLNode node = GL(path);
        EXPECT_TRUE(node->GeneratedFlags & kGLRegistered) << path;
        EXPECT_FALSE(node->ScripterCaller || node->LuaCaller || node->LuaSetter) << path;
    }
    // The reverse of the loop above: a node that has a caller but no flag.
    EXPECT_TRUE(GL("RFShader._Clear_Uniforms")->LuaCaller);
    EXPECT_FALSE(GL("RFShader._Clear_Uniforms")->GeneratedFlags & kGLRegistered);
    EXPECT_TRUE(GL("ModelMesh.UpdateMetrics")->GeneratedFlags & kGLRegistered);
    EXPECT_FALSE(GL("ModelMesh.UpdateMetrics")->ScripterCaller);
    // A constructor is reached through its _New node, which has both callers; the type node itself
    // names no new function.
    EXPECT_TRUE(GL("ModelMesh._New")->ScripterCaller && GL("ModelMesh._New")->LuaCaller);
    EXPECT_FALSE(GL("ModelMesh")->Get_NewFunction());

    // The shader type is the only one with a look-up, and its method node is another thing.
    int lookups = 0;
    const GLNode module = QEN::gAPI->Find("OpenGL");
    for (GLNode node = module; node; node = QEN::ApiBuilder::NextNode(node, module))
        lookups += node->Get_FindURI() ? 1 : 0;
    EXPECT_EQ(lookups, 1);
    EXPECT_TRUE(GL("Shader")->Get_FindURI());
    EXPECT_TRUE(GL("Shader.FindURI")->LuaCaller);
}

// The native callers read their arguments from a parameter stream, in the order of the declaration.
TEST_F(OpenGLRegistration, NativeCallersReadTheParameterStream)
{
    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    Root::StreamMemory primed;
    QEN::Glue::WriteStreamArgument(primed, true);
    // Writing leaves the position at the end of the stream, so it goes back to 0 before the caller
    // reads.
    primed.Set_Seek(0);
    // The second argument is the object to work on. A setter hands nothing back, so the third, the
    // place for a result, is null.
    GL("RFModel._Set_Primed")->ScripterCaller(primed, model.Ptr(), nullptr);
    EXPECT_TRUE(model->Primed);

    Root::StreamMemory values;
    // Five different values, so that two arguments read in the wrong order would make the
    // comparison below fail. All of them are exact in binary, which allows comparing with ==.
    for (float value : { 1.0f, 2.0f, 3.0f, 0.25f, 0.75f })
        QEN::Glue::WriteStreamArgument(values, value);
    values.Set_Seek(0);
    void* made = nullptr;
    GL("ModelMeshVertex._New7")->ScripterCaller(values, nullptr, &made);
    ASSERT_TRUE(made);
    // The caller hands out a new object through the untyped pointer, and the test owns it from
    // here.
    std::unique_ptr<OpenGL::ModelMeshVertex> vertex(static_cast<OpenGL::ModelMeshVertex*>(made));
    EXPECT_TRUE(*vertex == OpenGL::ModelMeshVertex::Func__New7(1, 2, 3, 0.25f, 0.75f));
    // The position ends exactly at the size: a caller that read too few arguments would stop short
    // of it.
    EXPECT_EQ(values.Get_Seek(), values.Get_Size());

    // Width, height, then the image: all three are read, and the stream holds nothing more.
    Root::StreamMemory sized;
    QEN::Glue::WriteStreamArgument(sized, int32_t(64));
    QEN::Glue::WriteStreamArgument(sized, int32_t(32));
    QEN::Glue::WriteStreamArgument(sized, QEN::StrongPtr<Root::Image>(Root::Image::Func__New()));
    sized.Set_Seek(0);
    GL("Surface._New2")->ScripterCaller(sized, nullptr, nullptr);
    EXPECT_EQ(sized.Get_Seek(), sized.Get_Size());
}

// A description without the renderer's tick: the node is reported with its description and left unbound, and every
// other record, before and after it, takes effect.
TEST(OpenGLRegistrationGaps, AMissingTickIsReportedAndTheRestIsBound)
{
    String text = ReadGLSource("API/OpenGL/OpenGL.xml");
    // The match needs the exact indentation and line end of the description. If the line is
    // written differently there, the assertion below stops the test before erase is called with
    // npos.
    const String tick = "        <function Name=\"Tick\" Flags=\"tick\"/>\n";
    const size_t at = text.find(tick);
    ASSERT_NE(at, String::npos);
    text.erase(at, tick.size());
    BuildGLTree(text);
    OpenGL::RegisterTypes();
    // Capturing starts after the types are registered, so the single entry expected below comes
    // from the members.
    QEN::LogCapture log;
    OpenGL::RegisterMembers();
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error,
        "API/OpenGL.xml does not describe OpenGL.Renderer.Tick that the player binds: left unbound."))
        << log.Text();
    EXPECT_TRUE(GL("Renderer.CurrentDepth")->LuaCaller);
    EXPECT_TRUE(GL("Surface._New2")->ScripterCaller);
    // A plain TEST has no TearDown, so the tree is released by hand.
    QEN::gAPI.reset();
}

// Scripts on the Root, GUI and OpenGL trees, registered as the start-up registers them.
class OpenGLLua : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        BuildGLTree(ReadGLSource("API/OpenGL/OpenGL.xml"));
        // This static handle points into the tree, which is why TearDown resets it before the tree
        // goes.
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterTypes();
        Root::RegisterMembers();
        OpenGL::RegisterTypes();
        OpenGL::RegisterMembers();
        // The engine is made after both modules have filled their slots, and it is published as
        // the global engine before the tree is registered with it.
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        // The global is a raw pointer, so it is cleared before the engine it points to is
        // destroyed.
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    String Eval(const String& chunk)
    {
        // The cast holds because scripter 3 is the Lua one. A chunk that raises an error yields
        // the error text as its result, which the tests compare like any other value.
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    std::unique_ptr<QEN::Engine> m_engine;
};

TEST_F(OpenGLLua, RecordsThroughScripts)
{
    struct Case {
        const char* chunk;
        const char* result;
    };
    // Some results need a calculation. Indices are kept in 16 signed bits: 70000 - 65536 = 4464,
    // while -1 stays -1. _New3 has 6 required and 8 defaulted parameters, hence "6 to 14". A list
    // read as a Lua table counts from 1, so Vertices[2] is the second vertex with X 4, whereas
    // _GetAt_ counts from 0 and gives the first one with Y 2.
    const Case cases[] = {
        { "local v = OpenGL.ModelMeshVertex._New() local s = v.Specular "
          "return s.Red .. ' ' .. s.Green .. ' ' .. s.Blue .. ' ' .. s.Alpha",
            "0.0 0.0 0.0 1.0" },
        { "local v = OpenGL.ModelMeshVertex._New2(Root.Vector3(1, 2, 3), Root.Vector3(0, 1, 0)) local s = v.Specular "
          "return s.Red .. ' ' .. s.Green .. ' ' .. s.Blue .. ' ' .. s.Alpha .. ' ' .. v.Z .. ' ' .. v.NY",
            "0.0 0.0 0.0 0.0 3.0 1.0" },
        { "OpenGL.ModelMeshVertex._New3(1, 2, 3, 4, 5)",
            "test:1: Function 'OpenGL::ModelMeshVertex::_New3' expected 6 to 14 arguments, but 5 was provided. "
            "(OpenGL.ModelMeshVertex(X: float, Y: float, Z: float, NX: float, NY: float, NZ: float, TX: float = 0, TY: "
            "float = 0, TZ: float = 0, BX: float = 0, BY: float = 0, BZ: float = 0, TU0: float = 0, TV0: float = 0), "
            "or one of its 5 other forms)" },
        { "local m = OpenGL.ModelMesh() m.Indices = { 70000, -1 } return m.Indices[1] .. ' ' .. m.Indices[2]",
            "4464 -1" },
        { "local m = OpenGL.ModelMesh() m:_Add_Vertices(OpenGL.ModelMeshVertex._New5(1, 2, 3)) "
          "m:_Add_Vertices(OpenGL.ModelMeshVertex._New7(4, 5, 6, 0, 0)) return m:_Size_Vertices() .. ' ' .. "
          "m.Vertices[2].X .. ' ' .. m:_GetAt_Vertices(0).Y",
            "2 4.0 2.0" },
        { "local c = OpenGL.Config() c.VRSupport = 1 return c.VRSupport", "1" },
        { "return OpenGL.Config().VRSupport", "3" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        EXPECT_EQ(Eval(item.chunk), item.result);
    }
}

TEST_F(OpenGLLua, ReadersRefuseWrongValues)
{
    const String array = Eval("local m = OpenGL.ModelMesh() m.BoneIndices = 5");
    EXPECT_NE(array.find("expected but non-array was provided."), String::npos) << array;
    const String record = Eval("local m = OpenGL.ModelMesh() m:_Add_Vertices('text')");
    EXPECT_NE(record.find("Value of type 'OpenGL.ModelMeshVertex' expected; found: "), String::npos) << record;
    // The null value passes every handle reader.
    const String handles = Eval("local m = OpenGL.ModelMaterial() m.TextureDiffuse = Root.null m.Shader = Root.null "
                                "local w = OpenGL.RendererWindow() w.SurfaceDraw = Root.null "
                                "local f = OpenGL.RFFreeTypeFont() f.GlyphImages = Root.null return 'read'");
    // Reaching the chunk's return shows that none of the four assignments raised an error.
    EXPECT_EQ(handles, "read");
}

TEST_F(OpenGLLua, ABadIndexIsLoggedAndTheScriptGoesOn)
{
    QEN::LogCapture log;
    // Unlike a wrong type, which ends the chunk with an error, an index out of range is only
    // logged: the chunk still returns its value.
    EXPECT_EQ(
        Eval(
            "local m = OpenGL.ModelMesh() m.Vertices = { OpenGL.ModelMeshVertex._New(), OpenGL.ModelMeshVertex._New(), "
            "OpenGL.ModelMeshVertex._New() } m:_GetAt_Vertices(5) return 'on'"),
        "on");
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid 'OpenGL.ModelMeshVertex' array index: 5, size: 3"))
        << log.Text();
}

// The array operations of a property, each with the log line a bad index gives (empty: nothing is logged).
TEST_F(OpenGLLua, ArrayOperationsAndTheirReports)
{
    struct Case {
        const char* chunk;
        const char* result;
        const char* logged;
    };
    // Put in front of each chunk, so that each case starts from a fresh node holding 10, 20, 30.
    const char* const fill = "local n = OpenGL.ModelNode() n.MeshIndices = { 10, 20, 30 } ";
    // A back index i means size - 1 - i: 0 gives 30, and 3 gives 3 - 1 - 3 = -1, which is logged
    // and read as 0. Inserting at 3, the size, is a legal append; inserting at 4 is logged and
    // still appends. _Remove_ takes the first match only, so 10 20 30 20 becomes 10 30 20.
    // _Insert_ puts the new value before the one searched for and does nothing when that is not
    // found.
    const Case cases[] = {
        { "return n:_GetBackAt_MeshIndices(0)", "30", "" },
        { "return n:_GetBackAt_MeshIndices(n:_Size_MeshIndices())", "0", "Invalid 'int' array index: -1, size: 3" },
        { "n:_InsertAt_MeshIndices(3, 40) return n:_Size_MeshIndices() .. ' ' .. n.MeshIndices[4]", "4 40", "" },
        { "n:_InsertAt_MeshIndices(4, 40) return n:_Size_MeshIndices() .. ' ' .. n.MeshIndices[4]", "4 40",
            "Invalid 'int' array insert index: 4, size: 3" },
        { "n:_RemoveAt_MeshIndices(7) return n:_Size_MeshIndices()", "3",
            "Invalid 'int' array remove index: 7, size: 3" },
        { "n:_Add_MeshIndices(20) n:_Remove_MeshIndices(20) "
          "return n.MeshIndices[1] .. ' ' .. n.MeshIndices[2] .. ' ' .. n.MeshIndices[3]",
            "10 30 20", "" },
        { "n:_Insert_MeshIndices(99, 5) return n:_Size_MeshIndices()", "3", "" },
        { "n:_Insert_MeshIndices(20, 5) return n.MeshIndices[2] .. ' ' .. n:_Size_MeshIndices()", "5 4", "" },
        { "n:_SetBackAt_MeshIndices(0, 7) return n.MeshIndices[3]", "7", "" },
        { "n:_Clear_MeshIndices() return n:_Size_MeshIndices()", "0", "" },
        // A node set into the array is a copy: the source's children do not follow it.
        { "local child = OpenGL.ModelNode() child.Bone = 4 n:_Add_Nodes(child) child.Bone = 9 "
          "return n.Nodes[1].Bone",
            "4", "" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        // One capture per case, so that an entry from one chunk cannot satisfy or spoil the next.
        QEN::LogCapture log;
        EXPECT_EQ(Eval(String(fill) + item.chunk), item.result);
        if (*item.logged) {
            EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, item.logged)) << log.Text();
        } else {
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        }
    }
}

TEST_F(OpenGLLua, TheTickMakerReturnsACallbackForTheRenderer)
{
    EXPECT_EQ(
        Eval("local r = OpenGL.Renderer() local c = r:Tick() return c.Function.Name .. ' ' .. c.Valid"), "Tick 1");
    // Both sides are compared inside one chunk, because each chunk makes a renderer of its own.
    EXPECT_EQ(Eval("local r = OpenGL.Renderer() return tostring(r:Tick().This == r)"), "true");
}

} // namespace
