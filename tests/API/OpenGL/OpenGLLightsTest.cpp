// Lights into the renderer's global uniforms and the published light set, natively and through scripts; no GL.
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/Root/RootModule.h"
#include "API/Root/resources/Image.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using Root::Enum_LogLevel;
using Root::Variant;

// Uniforms are keyed by the index of their interned name, so the whole string, element subscript
// included, is the key: "lights_pos[3]" and "lights_pos[0]" are unrelated entries. Absence is
// tested with Exists on the same index rather than through this helper.
Variant Uniform(const OpenGL::Renderer& renderer, const String& name)
{
    return renderer.GlobalShaderUniforms.Get(QEN::InternString(name).index);
}

Variant Define(const OpenGL::Renderer& renderer, const char* name)
{
    return renderer.GlobalShaderDefines.Get(OpenGL::ShaderSymbol(name));
}

// A light with every value distinct, so a value under the wrong key shows.
void PutLight(OpenGL::Renderer& renderer, int32_t index, int32_t type, int32_t shadow,
    const QEN::Array<Root::Matrix4x4>& matrices = {}, const QEN::Array<QEN::StrongPtr<Root::Image>>& textures = {})
{
    // The larger angle goes first: pi/4 is the outer cone and pi/8 the inner, and swapping them
    // would swap the values expected under lights_spot_outer and lights_spot_inner. The empty
    // default arrays describe a light without a shadow map, even when shadow is 1.
    renderer.Func_ChangeLight(index, type, shadow, Root::Vector3(1.0f, 2.0f, 3.0f), Root::Vector4(0, 0, 0, 1), 25.0f,
        Root::ColorHDR(0.5f, 1.5f, 2.0f, 0.25f), 0.75f, float(M_PI / 4), float(M_PI / 8), matrices, textures);
}

// Fills the matrix with 1 to 16 row by row, so element (0, 1) is 2, (1, 0) is 5 and (3, 3) is 16.
// No two elements are equal, which makes a transposed or shifted copy visible.
Root::Matrix4x4 Numbered()
{
    Root::Matrix4x4 matrix;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix.Element(row, column) = float(row * 4 + column + 1);
    return matrix;
}

TEST(OpenGLLights, ALightsValuesUnderItsSlotsElementNames)
{
    QEN::StrongPtr<OpenGL::Renderer> renderer = OpenGL::Renderer::Func__New();
    PutLight(*renderer, 3, 2, 0);
    EXPECT_EQ(Uniform(*renderer, "lights_sty[3]").Get_Int(), 2);
    EXPECT_EQ(Uniform(*renderer, "lights_pos[3]").Get_ValueArrayFloat(), (QEN::Array<float> { 1, 2, 3 }));
    // The identity orientation shines along X.
    EXPECT_EQ(Uniform(*renderer, "lights_dir[3]").Get_ValueArrayFloat(), (QEN::Array<float> { 1, 0, 0 }));
    EXPECT_EQ(Uniform(*renderer, "lights_col[3]").Get_ValueArrayFloat(), (QEN::Array<float> { 0.5f, 1.5f, 2, 0.25f }));
    EXPECT_EQ(Uniform(*renderer, "lights_ran[3]").Get_Float(), 25.0f);
    EXPECT_EQ(Uniform(*renderer, "lights_att[3]").Get_Float(), 0.75f);
    // The uniforms hold cosines of the cone angles, not the angles: cos(pi/4) is 0.70711 and
    // cos(pi/8) is 0.92388, so the narrower inner cone has the larger number.
    EXPECT_NEAR(Uniform(*renderer, "lights_spot_outer[3]").Get_Float(), 0.70711f, 1e-5);
    EXPECT_NEAR(Uniform(*renderer, "lights_spot_inner[3]").Get_Float(), 0.92388f, 1e-5);
    EXPECT_FALSE(renderer->GlobalShaderUniforms.Exists(QEN::InternString("lights_mat[3]").index));
    EXPECT_FALSE(renderer->GlobalShaderUniforms.Exists(QEN::InternString("lights_sty[0]").index));
    // The eight entries are the sty, pos, dir, col, ran, att, spot_outer and spot_inner elements
    // of slot 3. A light without a map adds no matrix or texture entry.
    EXPECT_EQ(renderer->GlobalShaderUniforms.Get_Size(), 8);
    EXPECT_TRUE(renderer->GlobalShaderUniformsChanged);

    // A quarter turn about Z turns the X axis onto Y; the new values replace the old ones.
    renderer->Func_ChangeLight(3, 1, 0, Root::Vector3(), Root::Vector4(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)), 1,
        Root::ColorHDR(), 1, 0, 0, {}, {});
    const QEN::Array<float> direction = Uniform(*renderer, "lights_dir[3]").Get_ValueArrayFloat();
    ASSERT_EQ(direction.size(), 3u);
    // The absolute values accept a rotation of either handedness, since Y and -Y both pass. The
    // quaternion is in x, y, z, w order: a 90 degree turn has sin(45) = cos(45) = sqrt(0.5) in z
    // and w.
    EXPECT_NEAR(std::fabs(direction[0]), 0.0f, 1e-6);
    EXPECT_NEAR(std::fabs(direction[1]), 1.0f, 1e-6);
    EXPECT_EQ(Uniform(*renderer, "lights_sty[3]").Get_Int(), 1);
    EXPECT_EQ(renderer->GlobalShaderUniforms.Get_Size(), 8);
}

// The style value packs the light type with the shadow ordinal as type + 4 * ordinal, where the
// ordinal is the current shadow count plus one. Type 2 as the first shadow gives 2 + 4, and type 0
// as the second gives 0 + 8.
TEST(OpenGLLights, ShadowOrdinalsCountFromSlotZero)
{
    QEN::StrongPtr<OpenGL::Renderer> renderer = OpenGL::Renderer::Func__New();
    QEN::StrongPtr<Root::Image> map0 = Root::Image::Func__New();
    QEN::StrongPtr<Root::Image> map1 = Root::Image::Func__New();
    // A stale count that the call for slot 0 has to discard. If it were kept, the first shadow
    // would get ordinal 10 and the style would be 2 + 40 instead of 2 + 4.
    renderer->CurrentLightShadowIndex = 9;
    PutLight(*renderer, 0, 2, 1, { Numbered() }, { map0 });
    EXPECT_EQ(Uniform(*renderer, "lights_sty[0]").Get_Int(), 2 + 4);
    EXPECT_EQ(renderer->CurrentLightShadowIndex, 1);
    PutLight(*renderer, 1, 0, 1, { Root::Matrix4x4() }, { map1 });
    EXPECT_EQ(Uniform(*renderer, "lights_sty[1]").Get_Int(), 0 + 8);
    EXPECT_EQ(renderer->CurrentLightShadowIndex, 2);

    // The matrix in storage order; the texture by weak reference.
    QEN::Array<float> expected;
    for (int i = 1; i <= 16; ++i)
        expected.push_back(float(i));
    EXPECT_EQ(Uniform(*renderer, "lights_mat[0]").Get_ValueArrayFloat(), expected);
    const Variant texture = Uniform(*renderer, "lights_tex[0]");
    // An empty weak variant serves as the reference for the flags, so the comparison checks the
    // kind of reference held and does not depend on what it points to.
    Variant weak;
    weak.Set_Weak(QEN::WeakPtr<QEN::Abstract>());
    EXPECT_EQ(texture.Get_Flags(), weak.Get_Flags());
    EXPECT_EQ(texture.Get_Pointer().Ptr(), map0.Ptr());
    // The arrays passed to the call are gone by now, so a count of one means that map0 is the sole
    // strong owner. Whoever sets a light has to keep its image alive, because the uniform will
    // not.
    EXPECT_EQ(map0.UseCount(), 1);

    // Shadows asked for with no map: an ordinal, but no count and no entries.
    PutLight(*renderer, 2, 1, 1);
    // Two maps are already counted, so this light gets ordinal 3 and a style of 1 + 4 * 3. As the
    // count stays at 2, the next light with a map would get ordinal 3 as well.
    EXPECT_EQ(Uniform(*renderer, "lights_sty[2]").Get_Int(), 1 + 12);
    EXPECT_EQ(renderer->CurrentLightShadowIndex, 2);
    EXPECT_FALSE(renderer->GlobalShaderUniforms.Exists(QEN::InternString("lights_mat[2]").index));
    EXPECT_FALSE(renderer->GlobalShaderUniforms.Exists(QEN::InternString("lights_tex[2]").index));

    // A new set restarts the count.
    PutLight(*renderer, 0, 0, 1, { Numbered() }, { map1 });
    EXPECT_EQ(Uniform(*renderer, "lights_sty[0]").Get_Int(), 4);
    EXPECT_EQ(renderer->CurrentLightShadowIndex, 1);
    EXPECT_EQ(Uniform(*renderer, "lights_tex[0]").Get_Pointer().Ptr(), map1.Ptr());
}

// The programs' shadow arrays hold one entry per shadow map of the set: a light's map goes to the index its shadow
// ordinal names, whatever the light's slot.
TEST(OpenGLLights, AShadowMapGoesUnderItsShadowIndexWhateverTheLightsSlot)
{
    QEN::StrongPtr<OpenGL::Renderer> renderer = OpenGL::Renderer::Func__New();
    QEN::StrongPtr<Root::Image> first = Root::Image::Func__New();
    QEN::StrongPtr<Root::Image> second = Root::Image::Func__New();
    // Slot 0 restarts the count and the other unshadowed lights leave it at zero, so the first map
    // arrives with slot 5 and shadow index 0. This pulls slot and shadow index apart.
    for (int32_t slot = 0; slot < 5; ++slot)
        PutLight(*renderer, slot, 0, 0);
    PutLight(*renderer, 5, 2, 1, { Numbered() }, { first });
    // An unshadowed light between the two shadowed ones must not use up a shadow index, or the
    // second map would land at index 2.
    PutLight(*renderer, 6, 0, 0);
    PutLight(*renderer, 7, 1, 1, { Root::Matrix4x4() }, { second });
    EXPECT_EQ(Uniform(*renderer, "lights_sty[5]").Get_Int(), 2 + 4);
    EXPECT_EQ(Uniform(*renderer, "lights_sty[7]").Get_Int(), 1 + 8);
    EXPECT_EQ(renderer->CurrentLightShadowIndex, 2);
    EXPECT_EQ(Uniform(*renderer, "lights_tex[0]").Get_Pointer().Ptr(), first.Ptr());
    EXPECT_EQ(Uniform(*renderer, "lights_tex[1]").Get_Pointer().Ptr(), second.Ptr());
    // The last element tells the matrices apart: 16 comes from Numbered() and 1 from a default
    // matrix.
    EXPECT_EQ(Uniform(*renderer, "lights_mat[0]").Get_ValueArrayFloat()[15], 16.0f);
    EXPECT_EQ(Uniform(*renderer, "lights_mat[1]").Get_ValueArrayFloat()[15], 1.0f);
    for (const char* name : { "lights_tex[5]", "lights_tex[7]", "lights_mat[5]", "lights_mat[7]" })
        EXPECT_FALSE(renderer->GlobalShaderUniforms.Exists(QEN::InternString(name).index)) << name;
}

TEST(OpenGLLights, BadCallsAreReportedAndChangeNothing)
{
    QEN::StrongPtr<OpenGL::Renderer> renderer = OpenGL::Renderer::Func__New();
    QEN::StrongPtr<Root::Image> map = Root::Image::Func__New();
    // One bad call: the slot and shadow arrays to pass, the error text expected, and the shadow
    // count in place beforehand.
    struct Case {
        int32_t index;
        QEN::Array<Root::Matrix4x4> matrices;
        QEN::Array<QEN::StrongPtr<Root::Image>> textures;
        const char* message;
        // The shadow count a script left before the call.
        int32_t shadowIndex = 5;
    };
    // Rows for slot 0 also prove that the checks run before the count restarts, since the 5 must
    // survive. Rows with a bad shadow count use slot 1, because slot 0 would reset the count and
    // hide the error. The highest int32 value is included because adding one to it for the ordinal
    // would overflow.
    const Case cases[] = {
        { 0, { Numbered() }, {}, "Failed assertion: ShadowMatrices.size() == ShadowTextures.size()" },
        { 0, {}, { map }, "Failed assertion: ShadowMatrices.size() == ShadowTextures.size()" },
        { 0, { Numbered(), Numbered() }, { map, map }, "Failed assertion: ShadowMatrices.size() == 1" },
        { 120, {}, {}, "Invalid light index: 120" },
        { -1, {}, {}, "Invalid light index: -1" },
        { 1, { Numbered() }, { map }, "Invalid light shadow index: 120", 120 },
        { 1, {}, {}, "Invalid light shadow index: -3", -3 },
        { 2, {}, {}, "Invalid light shadow index: 2147483647", 2147483647 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.message);
        renderer->CurrentLightShadowIndex = item.shadowIndex;
        // Cleared for each row, so that a flag raised by this call cannot be confused with an
        // earlier one.
        renderer->GlobalShaderUniformsChanged = false;
        QEN::LogCapture log;
        PutLight(*renderer, item.index, 0, 1, item.matrices, item.textures);
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, item.message)) << log.Text();
        EXPECT_EQ(log.Count(), 1u);
        // The renderer is shared by all rows, so an entry written by one rejected call would also
        // fail the rows after it.
        EXPECT_EQ(renderer->GlobalShaderUniforms.Get_Size(), 0);
        EXPECT_EQ(renderer->CurrentLightShadowIndex, item.shadowIndex);
        EXPECT_FALSE(renderer->GlobalShaderUniformsChanged);
    }
    // The last slot is a slot.
    PutLight(*renderer, 119, 0, 0);
    // The count is still 2147483647 from the last row, yet the call succeeds: a light that asks
    // for no shadow is not held to the shadow index range.
    EXPECT_EQ(Uniform(*renderer, "lights_ran[119]").Get_Float(), 25.0f);
}

// PublishLights takes the number of lights as its argument, but the shadow defines follow the
// count that the preceding ChangeLight calls left behind. The lights therefore have to be set,
// starting from slot 0, before they are published.
TEST(OpenGLLights, PublishedLightSets)
{
    QEN::StrongPtr<OpenGL::Renderer> renderer = OpenGL::Renderer::Func__New();
    QEN::StrongPtr<Root::Image> map = Root::Image::Func__New();
    PutLight(*renderer, 0, 0, 0);
    PutLight(*renderer, 1, 0, 1, { Numbered() }, { map });
    renderer->PublishLights(2);
    EXPECT_TRUE(renderer->GlobalShaderDefinesChanged);
    EXPECT_EQ(Define(*renderer, OpenGL::ShaderDefine::NoLight), Variant(false));
    EXPECT_EQ(Define(*renderer, OpenGL::ShaderDefine::LightCount), Variant(int32_t(2)));
    EXPECT_EQ(Define(*renderer, OpenGL::ShaderDefine::ShadowMap), Variant(true));
    EXPECT_EQ(Define(*renderer, OpenGL::ShaderDefine::ShadowCount), Variant(int32_t(1)));

    renderer->GlobalShaderDefinesChanged = false;
    // Setting slot 0 again without a shadow brings the count from 1 back to 0, which is what turns
    // ShadowMap off in the next publish.
    PutLight(*renderer, 0, 0, 0);
    renderer->PublishLights(1);
    EXPECT_EQ(Define(*renderer, OpenGL::ShaderDefine::ShadowMap), Variant(false));
    EXPECT_EQ(Define(*renderer, OpenGL::ShaderDefine::ShadowCount), Variant(int32_t(0)));
    EXPECT_TRUE(renderer->GlobalShaderDefinesChanged);

    renderer->PublishLights(0);
    EXPECT_EQ(Define(*renderer, OpenGL::ShaderDefine::NoLight), Variant(true));
    EXPECT_EQ(Define(*renderer, OpenGL::ShaderDefine::ShadowMap), Variant(false));
}

// Reads a whole file relative to the source folder. A file that cannot be opened yields an empty
// string, not an error, so a wrong path shows up later, when the text is used.
String ReadLightsSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Scripts on the registered Root, GUI and OpenGL trees.
class OpenGLLightsLua : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        // The builder has to exist before the steps below, which all work through this global. The
        // Root description is read and its intrinsics resolved before the GUI and OpenGL
        // descriptions are added, and the tree is spawned once all three are in.
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(ReadLightsSource("API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->ReadPluginText(ReadLightsSource("API/GUI/GUI.xml"));
        QEN::gAPI->ReadPluginText(ReadLightsSource("API/OpenGL/OpenGL.xml"));
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterTypes();
        Root::RegisterMembers();
        OpenGL::RegisterTypes();
        OpenGL::RegisterMembers();
        m_engine = std::make_unique<QEN::Engine>();
        // The global is a borrowed pointer; m_engine owns the engine.
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        // Teardown runs against the order of setup: the global pointer is cleared before its
        // engine is destroyed, and the engine goes before the type tree it was registered with.
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    String Eval(const String& chunk)
    {
        // The cast is unchecked, so scripter 3 must be the Lua one. Chunks evaluated within one
        // test go to the same engine.
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    std::unique_ptr<QEN::Engine> m_engine;
};

TEST_F(OpenGLLightsLua, ScriptsSetLightsAndBadOnesGoOn)
{
    // A format for one call: slot, then the matrix and texture tables as Lua source. The light has
    // type 2 and asks for a shadow. The trailing space lets several calls be joined into one
    // chunk.
    const String light = "r:ChangeLight(%d, 2, 1, Root.Vector3(1, 2, 3), Root.Vector4(0, 0, 0, 1), 10, "
                         "Root.ColorHDR(1, 1, 1, 1), 0.5, 0.7853982, 0.3926991, %s, %s) ";
    auto call = [&](int index, const char* matrices, const char* textures) {
        char text[512];
        std::snprintf(text, sizeof text, light.c_str(), index, matrices, textures);
        return String(text);
    };
    // Slot 0 brings a map and raises the count to 1; slot 1 asks for a shadow without a map and
    // leaves it there.
    EXPECT_EQ(Eval("local r = OpenGL.Renderer() " + call(0, "{ Root.Matrix4x4() }", "{ Root.Image() }")
                  + call(1, "{}", "{}") + "return r.CurrentLightShadowIndex"),
        "1");
    // A bad call inside a script is that script's Lua error, caught here; nothing is logged and the light set stays.
    QEN::LogCapture log;
    const struct {
        int index;
        const char* matrices;
        const char* textures;
        const char* message;
    } bad[] = {
        { 0, "{ Root.Matrix4x4() }", "{}", "Failed assertion: ShadowMatrices.size() == ShadowTextures.size()" },
        { 0, "{ Root.Matrix4x4(), Root.Matrix4x4() }", "{ Root.Image(), Root.Image() }",
            "Failed assertion: ShadowMatrices.size() == 1" },
        { 400, "{}", "{}", "Invalid light index: 400" },
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.message);
        // The count is set to 3 first because a slot 0 call that got through would restart it.
        // pcall keeps the chunk running after the error, so it can still report the count along
        // with the message.
        const String result = Eval("local r = OpenGL.Renderer() r.CurrentLightShadowIndex = 3 "
                                   "local ok, e = pcall(function() "
            + call(row.index, row.matrices, row.textures)
            + " end) return tostring(ok) .. ' ' .. r.CurrentLightShadowIndex .. ' ' .. tostring(e)");
        // The prefix is eight characters long: "false", a space, "3" and a space. It shows in one
        // check that the call failed and that the count was kept.
        EXPECT_EQ(result.substr(0, 8), "false 3 ") << result;
        EXPECT_NE(result.find(row.message), String::npos) << result;
        EXPECT_FALSE(log.Contains(Enum_LogLevel::E_Error, row.message)) << log.Text();
    }
    // With most arguments missing and no pcall, the error ends the chunk and its text comes back
    // from Eval. Had the call been accepted, the result would be "on", which does not contain the
    // method name.
    const String wrong = Eval("local r = OpenGL.Renderer() r:ChangeLight(0, 2) return 'on'");
    EXPECT_NE(wrong.find("ChangeLight"), String::npos) << wrong;
}

} // namespace
