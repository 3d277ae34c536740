// The OpenGL data records and engine classes as values: defaults, the vertex layout, copies, equality, creators,
// the element names of the checked arrays and the messages of a bad index.
#include "API/OpenGL/Config.h"
#include "API/OpenGL/FontGlyph.h"
#include "API/OpenGL/FreeTypeFontGlyph.h"
#include "API/OpenGL/HitTestResult.h"
#include "API/OpenGL/ModelMaterial.h"
#include "API/OpenGL/ModelMesh.h"
#include "API/OpenGL/ModelMeshVertex.h"
#include "API/OpenGL/ModelNode.h"
#include "API/OpenGL/RFFont.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResolveFormat.h"
#include "API/OpenGL/ResourceShaderParametersMetadata.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/ShaderVariable.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/resources/Font.h"
#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using OpenGL::ModelMeshVertex;

void ExpectColorHDR(const Root::ColorHDR& color, float red, float green, float blue, float alpha, const char* what)
{
    EXPECT_EQ(color.Red, red) << what;
    EXPECT_EQ(color.Green, green) << what;
    EXPECT_EQ(color.Blue, blue) << what;
    EXPECT_EQ(color.Alpha, alpha) << what;
}

TEST(OpenGLValues, VertexDefaultsAndTheEightyEightByteLayout)
{
    const ModelMeshVertex vertex;
    ExpectColorHDR(vertex.Color, 1, 1, 1, 1, "colour");
    ExpectColorHDR(vertex.Specular, 0, 0, 0, 1, "specular");
    // The memory as OpenGL reads it: 22 little-endian floats, colour at byte 12, specular at 28.
    float floats[22];
    // 22 floats of 4 bytes make 88. If a member is added to the vertex or padding appears, the
    // build stops here, before the copy below could leave part of the vertex out or read past its
    // end.
    static_assert(sizeof(floats) == sizeof(ModelMeshVertex));
    // The creator takes the fourteen floats that are not colours and the two colours take 15 to
    // 22, so each float of the vertex has its own value and two swapped members cannot cancel out.
    ModelMeshVertex marked = ModelMeshVertex::Func__New3(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
    marked.Color = { 15, 16, 17, 18 };
    marked.Specular = { 19, 20, 21, 22 };
    std::memcpy(floats, &marked, sizeof(floats));
    // Position 1 to 3 fills bytes 0 to 11, the colour starts at index 3 (byte 12), the specular
    // colour at index 7 (byte 28), and the remaining members 4 to 14 follow from index 11 (byte
    // 44).
    const float expected[22] = { 1, 2, 3, 15, 16, 17, 18, 19, 20, 21, 22, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 };
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(floats[i], expected[i]) << "float at byte " << i * 4;
}

TEST(OpenGLValues, VertexCreatorsFillTheirMembersAndColours)
{
    // The arguments count up, so the first component of a group tells where it came from: in the
    // _New2 row x is 1, nx 4, tx 7, bx 10 and tu0 13. A group that a creator does not take must
    // stay 0.
    struct Case {
        const char* name;
        ModelMeshVertex vertex;
        Root::ColorHDR color;
        Root::ColorHDR specular;
        float x, nx, tx, bx, tu0;
    };
    // Two different blacks matter in the table. A default vertex, and _New5 with its colours left
    // out, has the specular colour (0, 0, 0, 1), while _New2, _New3, _New6 and _New7 leave it at
    // zero in alpha as well, which is what none stands for.
    const Root::ColorHDR white { 1, 1, 1, 1 }, none { 0, 0, 0, 0 }, tint { 0.5f, 0.25f, 0.125f, 1 },
        shine { 0.1f, 0.2f, 0.3f, 0.4f };
    const Case cases[] = {
        { "_New", ModelMeshVertex(), white, { 0, 0, 0, 1 }, 0, 0, 0, 0, 0 },
        { "_New2", ModelMeshVertex::Func__New2({ 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 }, { 10, 11, 12 }, { 13, 14 }),
            white, none, 1, 4, 7, 10, 13 },
        { "_New3", ModelMeshVertex::Func__New3(1, 2, 3, 4, 5, 6), white, none, 1, 4, 0, 0, 0 },
        { "_New4", ModelMeshVertex::Func__New4({ 1, 2, 3 }, tint, shine, { 13, 14 }), tint, shine, 1, 0, 0, 0, 13 },
        { "_New5", ModelMeshVertex::Func__New5(1, 2, 3, tint, shine, 13, 14), tint, shine, 1, 0, 0, 0, 13 },
        { "_New5 defaults", ModelMeshVertex::Func__New5(1, 2, 3), white, { 0, 0, 0, 1 }, 1, 0, 0, 0, 0 },
        { "_New6", ModelMeshVertex::Func__New6({ 1, 2, 3 }, { 13, 14 }), white, none, 1, 0, 0, 0, 13 },
        { "_New7", ModelMeshVertex::Func__New7(1, 2, 3, 13, 14), white, none, 1, 0, 0, 0, 13 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.vertex.Color == c.color);
        EXPECT_TRUE(c.vertex.Specular == c.specular);
        EXPECT_EQ(c.vertex.X, c.x);
        EXPECT_EQ(c.vertex.NX, c.nx);
        EXPECT_EQ(c.vertex.TX, c.tx);
        EXPECT_EQ(c.vertex.BX, c.bx);
        EXPECT_EQ(c.vertex.TU0, c.tu0);
    }
    // The views read and write the same floats.
    ModelMeshVertex vertex;
    // Written through the vector and read back through the plain member, then through the getter.
    // The middle component is checked because a view shifted by one float would show 7 or 9 there
    // instead of 8.
    vertex.Set_Normal({ 7, 8, 9 });
    EXPECT_EQ(vertex.NY, 8);
    EXPECT_TRUE(vertex.Get_Normal() == Root::Vector3(7, 8, 9));
    vertex.Set_Texture0({ 0.5f, 0.75f });
    EXPECT_EQ(vertex.TV0, 0.75f);
}

TEST(OpenGLValues, RecordDefaults)
{
    const OpenGL::ModelNode node;
    EXPECT_EQ(node.Bone, -1);
    EXPECT_TRUE(node.TransformationLocal.IsIdentity());
    EXPECT_TRUE(node.TransformationGlobal.IsIdentity());
    EXPECT_TRUE(node.TransformationGlobalInverted.IsIdentity());
    const OpenGL::ModelMaterial material;
    EXPECT_TRUE(material.TextureDiffuseScale == Root::Vector2(1, 1));
    ExpectColorHDR(material.Ambient, 1, 1, 1, 1, "ambient");
    ExpectColorHDR(material.Diffuse, 1, 1, 1, 1, "diffuse");
    ExpectColorHDR(material.Specular, 0, 0, 0, 1, "specular");
    ExpectColorHDR(material.Emissive, 0, 0, 0, 1, "emissive");
    const OpenGL::HitTestResult hit;
    EXPECT_EQ(hit.Color, 0);
    EXPECT_TRUE(OpenGL::ModelNodeAnimationKeyVector4().Value == Root::Vector4(0, 0, 0, 1));
}

// A table of pairs that must compare unequal; each row changes one member of a default value.
TEST(OpenGLValues, EqualityNoticesEveryKindOfMember)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN differs from itself under the floating-point rules, so an operator that compares raw
    // bytes, or returns early when both sides are the same object, would say equal here.
    ModelMeshVertex nanVertex;
    nanVertex.X = nan;
    EXPECT_FALSE(nanVertex == nanVertex) << "a NaN member is unequal even to itself";
    EXPECT_TRUE(nanVertex != nanVertex);
    ModelMeshVertex negativeZero;
    // The opposite case: -0.0f and 0.0f have different bits but compare equal, which again needs a
    // float comparison and not a byte comparison.
    negativeZero.X = -0.0f;
    EXPECT_TRUE(negativeZero == ModelMeshVertex());

    OpenGL::ModelMesh shorter, longer;
    // One vertex against none: a loop over the shorter list would find no difference, so the
    // lengths have to be compared as well.
    longer.Vertices.push_back(nanVertex);
    EXPECT_FALSE(shorter == longer) << "lengths differ before any vertex is compared";
    OpenGL::ModelMesh indices;
    indices.Indices.push_back(-1);
    EXPECT_FALSE(indices == OpenGL::ModelMesh());

    OpenGL::ShaderVariable named;
    named.Name = "inPosition";
    EXPECT_FALSE(named == OpenGL::ShaderVariable());
    OpenGL::FreeTypeFontGlyph glyph;
    glyph.Advance = nan;
    EXPECT_FALSE(glyph == glyph);
    EXPECT_FALSE(OpenGL::ModelMesh() != OpenGL::ModelMesh());
}

// Each plain member of a material changed on its own: a NaN is unequal even to itself, a negative zero equals zero.
TEST(OpenGLValues, MaterialEqualityComparesEveryNumber)
{
    using Material = OpenGL::ModelMaterial;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row moves one number away from its default, such as the scale from 1 to 2 or an alpha
    // from 1 to 0.5. If operator== forgets that number, the changed material still equals a
    // default one and the row's name is printed.
    const struct {
        const char* name;
        std::function<void(Material&)> change;
    } members[] = {
        { "offset X", [](Material& m) { m.TextureDiffuseOffset.X = 0.5f; } },
        { "offset Y", [](Material& m) { m.TextureDiffuseOffset.Y = 0.5f; } },
        { "scale X", [](Material& m) { m.TextureDiffuseScale.X = 2; } },
        { "scale Y", [](Material& m) { m.TextureDiffuseScale.Y = 2; } },
        { "ambient red", [](Material& m) { m.Ambient.Red = 0.5f; } },
        { "diffuse green", [](Material& m) { m.Diffuse.Green = 0.5f; } },
        { "specular blue", [](Material& m) { m.Specular.Blue = 0.5f; } },
        { "emissive alpha", [](Material& m) { m.Emissive.Alpha = 0.5f; } },
        { "ambient alpha", [](Material& m) { m.Ambient.Alpha = 0.5f; } },
        { "power", [](Material& m) { m.Power = 8; } },
    };
    for (const auto& member : members) {
        SCOPED_TRACE(member.name);
        // A new material for each row. With one shared object the changes would pile up, and an
        // earlier change would hide that a later member is not compared.
        Material changed;
        member.change(changed);
        EXPECT_FALSE(changed == Material());
        EXPECT_FALSE(Material() == changed);
        EXPECT_TRUE(changed == changed);
    }
    Material unknown;
    unknown.Diffuse.Blue = nan;
    EXPECT_FALSE(unknown == unknown);
    Material offsetUnknown;
    offsetUnknown.TextureDiffuseOffset.Y = nan;
    EXPECT_FALSE(offsetUnknown == offsetUnknown);
    Material negativeZero;
    negativeZero.Power = -0.0f;
    negativeZero.Specular.Red = -0.0f;
    EXPECT_TRUE(negativeZero == Material());
}

TEST(OpenGLValues, ANodeTreeCopyIsIndependentOfItsSource)
{
    OpenGL::ModelNode root;
    root.Nodes.resize(1);
    // The tree is a root, one child and two grandchildren. The later writes go to the last
    // grandchild, so a copy that shared its nodes at either level below the root would change the
    // source too.
    root.Nodes[0].Nodes.resize(2);
    root.Nodes[0].Nodes[1].MeshIndices = { 4, 5 };
    OpenGL::ModelNode copy = root;
    EXPECT_TRUE(copy == root);
    copy.Nodes[0].Nodes[1].MeshIndices[0] = 9;
    copy.Nodes[0].Nodes[1].Bone = 3;
    EXPECT_EQ(root.Nodes[0].Nodes[1].MeshIndices[0], 4);
    EXPECT_EQ(root.Nodes[0].Nodes[1].Bone, -1);
    EXPECT_FALSE(copy == root);
}

TEST(OpenGLValues, MaterialCopiesShareTheirImages)
{
    OpenGL::ModelMaterial material;
    material.TextureDiffuse = Root::Image::Func__New();
    material.TextureNormal = Root::Image::Func__New();
    {
        // The copy lives in its own block so that its end can be observed: each count is 2 while
        // it exists and the diffuse count is back to 1 after the closing brace. A copy that
        // duplicated the images would leave the counts at 1 and give different pointers.
        const OpenGL::ModelMaterial copy = material;
        EXPECT_EQ(copy.TextureDiffuse.Ptr(), material.TextureDiffuse.Ptr());
        EXPECT_EQ(material.TextureDiffuse.UseCount(), 2);
        EXPECT_EQ(material.TextureNormal.UseCount(), 2);
        EXPECT_TRUE(copy == material);
    }
    EXPECT_EQ(material.TextureDiffuse.UseCount(), 1);
    // Different images without a registered type compare by their instance values: two fresh images are equal.
    OpenGL::ModelMaterial other = material;
    other.TextureDiffuse = Root::Image::Func__New();
    EXPECT_TRUE(other == material);
    other.TextureDiffuse = nullptr;
    EXPECT_FALSE(other == material) << "exactly one null image";
}

TEST(OpenGLValues, AnExpiredObjectComparesEqualToAnEmptyOne)
{
    OpenGL::HitTestResult withObject;
    {
        // This local handle is the only thing that keeps the surface alive. The hit result refers
        // to it without owning it, so at the end of the block the surface is destroyed and the
        // result's object has expired.
        QEN::StrongPtr<OpenGL::Surface> surface = OpenGL::Surface::Func__New();
        withObject = OpenGL::HitTestResult::Func__New2(surface, 7);
        EXPECT_FALSE(withObject == OpenGL::HitTestResult::Func__New2(nullptr, 7));
    }
    const OpenGL::HitTestResult copy = withObject;
    EXPECT_FALSE(copy.Object.lock());
    EXPECT_TRUE(copy == OpenGL::HitTestResult::Func__New2(nullptr, 7));
    EXPECT_TRUE(withObject == copy);
}

TEST(OpenGLValues, ShaderParametersIgnoreTheirParentShader)
{
    QEN::StrongPtr<OpenGL::ResourceShaderParametersMetadata> a = OpenGL::ResourceShaderParametersMetadata::Func__New();
    QEN::StrongPtr<OpenGL::ResourceShaderParametersMetadata> b = OpenGL::ResourceShaderParametersMetadata::Func__New();
    QEN::StrongPtr<OpenGL::Shader> first = QEN::NewPtr<OpenGL::Shader>();
    QEN::StrongPtr<OpenGL::Shader> second = QEN::NewPtr<OpenGL::Shader>();
    a->ParentShader = first;
    b->ParentShader = second;
    EXPECT_TRUE(*a == *b);
    // A single define on one side turns the result, so the equality before it did not come from an
    // operator that ignores the other members too.
    b->Defines.Set(7, Root::Variant(int32_t(1)));
    EXPECT_FALSE(*a == *b);
}

TEST(OpenGLValues, EngineClassCreatorsAndClones)
{
    QEN::StrongPtr<OpenGL::Config> config = OpenGL::Config::Func__New();
    EXPECT_EQ(int(config->VRSupport), 3);
    // One strong reference: the object's own link to itself, read through GetThis, must not count
    // as an owner, or the object could never be freed.
    EXPECT_EQ(config.UseCount(), 1);
    EXPECT_EQ(config->GetThis().lock().Ptr(), config.Ptr());

    QEN::StrongPtr<OpenGL::Surface> surface = OpenGL::Surface::Func__New2(64, 32);
    EXPECT_EQ(surface->Width, 64);
    EXPECT_EQ(surface->Height, 32);
    QEN::StrongPtr<QEN::Abstract> clone = surface->AbstractClone();
    ASSERT_TRUE(clone);
    EXPECT_TRUE(*surface == *QEN::StaticCast<OpenGL::Surface>(clone));

    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    EXPECT_TRUE(model->Meshes.empty() && model->Materials.empty() && !model->Thumbnail && !model->Primed);
    EXPECT_EQ(model->RootNode.Bone, -1);
    model->Meshes.resize(2);
    QEN::StrongPtr<OpenGL::RFModel> modelCopy = QEN::StaticCast<OpenGL::RFModel>(model->AbstractClone());
    EXPECT_TRUE(*modelCopy == *model);
    modelCopy->Meshes[1].Faces = 3;
    EXPECT_EQ(model->Meshes[1].Faces, 0);

    QEN::StrongPtr<OpenGL::Renderer> renderer = OpenGL::Renderer::Func__New();
    EXPECT_EQ(renderer->CurrentPhase, OpenGL::Renderer::Enum_RenderPhase::E_Draw);
    // The Z range is set by each pass; until then it is zero.
    EXPECT_EQ(renderer->ViewportMaxZ, 0.0f);
    EXPECT_EQ(renderer->CurrentVRScale, 100.0f);
    EXPECT_EQ(renderer->CurrentHitTestColor, Root::Color(0, 0, 0, 255));
}

// The names the checked arrays print, from the explicit name table.
TEST(OpenGLValues, ElementTypeNames)
{
    // The expected name uses '::', and for the handle type it is the name of the class pointed to,
    // with no trace of the handle. The bad index messages in the next test show the same names
    // with '.' in place of '::'.
    const std::pair<String, String> names[] = {
        { QEN::GetTypeName<QEN::StrongPtr<OpenGL::RendererWindow>>(), "OpenGL::RendererWindow" },
        { QEN::GetTypeName<OpenGL::FontGlyph>(), "OpenGL::FontGlyph" },
        { QEN::GetTypeName<OpenGL::FreeTypeFontGlyph>(), "OpenGL::FreeTypeFontGlyph" },
        { QEN::GetTypeName<OpenGL::HitTestResult>(), "OpenGL::HitTestResult" },
        { QEN::GetTypeName<Root::Matrix4x4>(), "Root::Matrix4x4" },
        { QEN::GetTypeName<OpenGL::ModelAnimation>(), "OpenGL::ModelAnimation" },
        { QEN::GetTypeName<OpenGL::ModelMaterial>(), "OpenGL::ModelMaterial" },
        { QEN::GetTypeName<OpenGL::ModelMesh>(), "OpenGL::ModelMesh" },
        { QEN::GetTypeName<OpenGL::ModelMeshVertex>(), "OpenGL::ModelMeshVertex" },
        { QEN::GetTypeName<OpenGL::ModelNode>(), "OpenGL::ModelNode" },
        { QEN::GetTypeName<OpenGL::ModelNodeAnimation>(), "OpenGL::ModelNodeAnimation" },
        { QEN::GetTypeName<OpenGL::ModelNodeAnimationKeyVector3>(), "OpenGL::ModelNodeAnimationKeyVector3" },
        { QEN::GetTypeName<OpenGL::ModelNodeAnimationKeyVector4>(), "OpenGL::ModelNodeAnimationKeyVector4" },
        { QEN::GetTypeName<OpenGL::ShaderVariable>(), "OpenGL::ShaderVariable" },
        { QEN::GetTypeName<Root::Vector3>(), "Root::Vector3" },
        { QEN::GetTypeName<Root::Vector4>(), "Root::Vector4" },
    };
    for (const auto& [printed, expected] : names)
        EXPECT_EQ(printed, expected);
}

// Bad indices of the module's arrays: the exact log line at Error, and the operation's defined result.
TEST(OpenGLValues, CheckedArraysReportBadIndices)
{
    // These sizes, 3, 0, 2 and 0, are the ones the expected messages quote. The lambdas in the
    // table hold references, so the arrays must outlive it.
    OpenGL::ModelMesh mesh;
    mesh.Vertices.resize(3);
    QEN::Array<QEN::StrongPtr<OpenGL::RendererWindow>> windows;
    QEN::Array<Root::Matrix4x4> bones(2);
    QEN::Array<OpenGL::ShaderVariable> uniforms;
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* message;
    };
    // The wording tells the operation: plain index, insert index or remove index. The size is the
    // one before the operation, so the bad insert into two matrices reports 2 although the array
    // then holds 3.
    const Case cases[] = {
        { "read past the end", [&] { mesh.Vertices.at(5); },
            "Invalid 'OpenGL.ModelMeshVertex' array index: 5, size: 3" },
        { "negative read", [&] { mesh.Vertices.at(-1); }, "Invalid 'OpenGL.ModelMeshVertex' array index: -1, size: 3" },
        { "handle array", [&] { windows.at(0); }, "Invalid 'OpenGL.RendererWindow' array index: 0, size: 0" },
        { "insert past the end", [&] { bones.InsertAt(5, Root::Matrix4x4()); },
            "Invalid 'Root.Matrix4x4' array insert index: 5, size: 2" },
        { "remove past the end", [&] { uniforms.RemoveAt(0); },
            "Invalid 'OpenGL.ShaderVariable' array remove index: 0, size: 0" },
    };
    for (const Case& c : cases) {
        // A new capture for each row, so the count of 1 below covers this operation alone and a
        // second message would fail the row.
        QEN::LogCapture log;
        c.run();
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, c.message)) << c.what << "\n" << log.Text();
        EXPECT_EQ(log.Count(), 1u) << c.what;
    }
    EXPECT_EQ(bones.size(), 3u) << "a bad insert index appends";
    // A bad read gives the shared spare element; the valid elements stay as they were.
    QEN::LogCapture log;
    // Index 3 is the first one past the end of three vertices. The write of 42 must neither grow
    // the array nor land in the last vertex.
    mesh.Vertices.at(3).X = 42;
    EXPECT_EQ(mesh.Vertices.size(), 3u);
    EXPECT_EQ(mesh.Vertices.at(2).X, 0.0f);
}

} // namespace

namespace {

// A font that is no placeholder goes straight to the conversion, and the caller's handle stays as it was.
TEST(OpenGLValues, AResolvedFontGoesStraightToTheConversion)
{
    QEN::StrongPtr<Root::Font> font = Root::Font::Func__New();
    // The handle itself is passed to ResolveFormat, so the raw address is kept to see whether the
    // call redirected it.
    Root::Font* before = font.Ptr();
    QEN::StrongPtr<Root::ResourceFormat> format = OpenGL::ResolveFormat(OpenGL::RFFont::sType, font, true);
    EXPECT_EQ(font.Ptr(), before);
    EXPECT_FALSE(format) << "an unbound format type converts to nothing";
}

// Before registration the typed null guard cannot name the class's node; it stops the process all the same.
TEST(OpenGLValuesDeath, TheNullGuardBeforeRegistration)
{
    const QEN::StrongPtr<OpenGL::Renderer> none;
    // The check ends the process, so gtest runs the statement in a child process and looks at its
    // exit code 1 and at its error output, which is matched as a regular expression.
    EXPECT_EXIT(QEN::CheckPointer(none), ::testing::ExitedWithCode(1), "Unexpected null pointer of unknown type.");
}

} // namespace
