// The model records' own operations: the mesh's derived face figures, the node walk, moving and comparing record
// arrays, the material's constructor, and what scripts see of vertices, meshes and materials through the generated
// bindings.
#include "API/OpenGL/ModelMaterial.h"
#include "API/OpenGL/ModelMesh.h"
#include "API/OpenGL/ModelMeshVertex.h"
#include "API/OpenGL/ModelNode.h"
#include "API/OpenGL/Shader.h"
#include "API/Root/resources/Image.h"
#include "API/Root/variant/ObjectArrays.h"
#include "Base/LogCapture.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using OpenGL::ModelMesh;
using OpenGL::ModelMeshVertex;

// UpdateMetrics works from the indices alone: an empty list is first filled with 0 up to the
// vertex count less one, MaxIndex is the largest signed 16-bit index but not below 0, and Faces is
// the index count divided by three, rounded down. Seven indices therefore give 7 / 3 = 2 faces.
TEST(ModelRecords, UpdateMetricsDerivesIndicesMaximumAndFaces)
{
    struct Case {
        const char* what;
        // Zero vertices alongside given indices is a valid case: the indices are not checked
        // against the vertex array.
        size_t vertices;
        std::vector<int16_t> indices;
        std::vector<int16_t> expectedIndices;
        int16_t maxIndex;
        int32_t faces;
    };
    const Case cases[] = {
        { "four unindexed vertices", 4, {}, { 0, 1, 2, 3 }, 3, 1 },
        { "indices kept as they are", 0, { 5, 2, 9, 1, 0, 3 }, { 5, 2, 9, 1, 0, 3 }, 9, 2 },
        { "a seventh index makes no face", 0, { 5, 2, 9, 1, 0, 3, 4 }, { 5, 2, 9, 1, 0, 3, 4 }, 9, 2 },
        // 40000 is stored as -25536 and compares below every positive index.
        { "an index past 32767", 0, { 1, int16_t(uint16_t(40000)), 2 }, { 1, -25536, 2 }, 2, 1 },
        { "all negative", 0, { -1, -2, -3 }, { -1, -2, -3 }, 0, 1 },
        { "nothing at all", 0, {}, {}, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelMesh mesh = QENTest::MeshOfVertices(c.vertices);
        mesh.Indices.assign(c.indices.begin(), c.indices.end());
        // Stale figures go in first, so a field the call left alone would show up below as 7 or
        // 99.
        mesh.MinIndex = 7;
        mesh.MaxIndex = 7;
        mesh.Faces = 99;
        mesh.Func_UpdateMetrics();
        EXPECT_EQ(std::vector<int16_t>(mesh.Indices.begin(), mesh.Indices.end()), c.expectedIndices);
        EXPECT_EQ(mesh.MaxIndex, c.maxIndex);
        // MinIndex is set to 0 rather than derived: the all-negative case has a smallest index of
        // -3 and still expects 0.
        EXPECT_EQ(mesh.MinIndex, 0);
        EXPECT_EQ(mesh.Faces, c.faces);
        EXPECT_EQ(mesh.Vertices.size(), c.vertices);
    }

    // 40,000 unindexed vertices: the indices run to 32767, then on as negative 16-bit values.
    ModelMesh large = QENTest::MeshOfVertices(40000);
    large.Func_UpdateMetrics();
    // Stops the test on a wrong size, since the lines below read fixed positions up to 39999.
    ASSERT_EQ(large.Indices.size(), 40000u);
    EXPECT_EQ(large.Indices[32767], 32767);
    EXPECT_EQ(large.Indices[32768], -32768);
    // 39999 - 65536 is -25537. The wrapped values compare below 32767, so the maximum stays there,
    // and 40000 / 3 leaves 13333 whole faces with one index over.
    EXPECT_EQ(large.Indices[39999], int16_t(39999 - 65536));
    EXPECT_EQ(large.MaxIndex, 32767);
    EXPECT_EQ(large.Faces, 13333);
}

// The second number is the index the vertex has after the move, not a gap in the old order. Moving
// 0 to 2 takes A out, slides B and C down one and puts A at index 2, giving 1, 2, 0, 3. Moving 3
// to 1 slides B and C up instead.
TEST(ModelRecords, MovingAVertexShiftsThoseItPasses)
{
    struct Case {
        uint32_t from, to;
        std::vector<float> order;
    };
    // Vertices A, B, C, D carry X 0, 1, 2, 3.
    const Case cases[] = { { 0, 2, { 1, 2, 0, 3 } }, { 3, 1, { 0, 3, 1, 2 } }, { 1, 1, { 0, 1, 2, 3 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        ModelMesh mesh = QENTest::MeshOfVertices(4);
        Root::MoveArrayElement(mesh.Vertices, c.from, c.to);
        std::vector<float> order;
        for (const ModelMeshVertex& vertex : mesh.Vertices)
            order.push_back(vertex.X);
        EXPECT_EQ(order, c.order);
    }
}

// A node labelled by its bone index, with children labelled likewise.
OpenGL::ModelNode LabelledNode(int32_t label, std::vector<OpenGL::ModelNode> children = {})
{
    OpenGL::ModelNode node;
    node.Bone = label;
    // The children were passed by value, so this vector is the function's own and its nodes can be
    // moved out, subtrees included.
    for (OpenGL::ModelNode& child : children)
        node.Nodes.push_back(std::move(child));
    return node;
}

// What a visit returns is handed to that node's children only, not to the next node visited. In
// the sibling case node 4 gets depth 2 and yields 42, yet node 3 after it yields 31, because it
// takes the value returned by node 1.
TEST(ModelRecords, NodeWalkVisitsEachNodeBeforeItsChildrenWithItsParentsValue)
{
    struct Case {
        const char* name;
        OpenGL::ModelNode top;
        // Each visit as label * 10 + the depth its parent's visit handed on.
        std::vector<int32_t> visits;
    };
    // Not const, because the visitor takes each node by mutable reference.
    Case cases[] = {
        { "one node", LabelledNode(1), { 10 } },
        { "a chain", LabelledNode(1, { LabelledNode(2, { LabelledNode(3) }) }), { 10, 21, 32 } },
        { "siblings in order", LabelledNode(1, { LabelledNode(2, { LabelledNode(4) }), LabelledNode(3) }),
            { 10, 21, 42, 31 } },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> visits;
        OpenGL::WalkModelNodes(c.top, 0, [&](OpenGL::ModelNode& node, int32_t depth) {
            visits.push_back(node.Bone * 10 + depth);
            return depth + 1;
        });
        EXPECT_EQ(visits, c.visits);
    }
}

TEST(ModelRecords, NodeWalkReadsTheChildrenAVisitLeaves)
{
    // A visit that gives the top node its first child has the walk go on into it.
    OpenGL::ModelNode top = LabelledNode(1);
    std::vector<int32_t> visits;
    OpenGL::WalkModelNodes(top, 0, [&](OpenGL::ModelNode& node, int32_t depth) {
        visits.push_back(node.Bone * 10 + depth);
        // Only the top node gains a child. Without this check each added node would be given one
        // in turn and the walk would not end.
        if (&node == &top)
            node.Nodes.push_back(LabelledNode(2));
        return depth + 1;
    });
    EXPECT_EQ(visits, (std::vector<int32_t> { 10, 21 }));
}

// Adds nothing to its base, but the separate name is needed: GoogleTest does not allow TEST and
// TEST_F in one suite.
class ModelRecordsLua : public QENTest::ModelFixture { };

TEST(ModelRecords, RecordArraysCompareUpToACount)
{
    const ModelMesh three = QENTest::MeshOfVertices(3);
    const ModelMesh two = QENTest::MeshOfVertices(2);
    // The count limits how many leading elements are compared, and -1 asks for the whole arrays. A
    // count of 3 fails here because one side holds only two vertices.
    EXPECT_TRUE(Root::ArrayEquals(three.Vertices, two.Vertices, 2));
    EXPECT_FALSE(Root::ArrayEquals(three.Vertices, two.Vertices, 3));
    EXPECT_FALSE(Root::ArrayEquals(three.Vertices, two.Vertices, -1));
    EXPECT_TRUE(Root::ArrayEquals(three.Vertices, QENTest::MeshOfVertices(3).Vertices, -1));
    ModelMesh changed = QENTest::MeshOfVertices(3);
    changed.Vertices[1].TV0 = 0.5f;
    EXPECT_FALSE(Root::ArrayEquals(three.Vertices, changed.Vertices, -1));
    // The change is at index 1, so a count of 1 looks only at index 0 and still finds the arrays
    // equal.
    EXPECT_TRUE(Root::ArrayEquals(three.Vertices, changed.Vertices, 1));
}

TEST_F(ModelRecordsLua, TheMaterialConstructorKeepsUniformsAndOffset)
{
    OpenGL::ModelMaterial material;
    // This strong pointer keeps the shader alive through the test, so a failed lock below means
    // the constructor cleared the reference, not that the shader expired.
    QEN::StrongPtr<OpenGL::Shader> shader = OpenGL::Shader::Func__New();
    material.Shader = shader;
    material.Uniforms.Set(7, Root::Variant(int32_t(3)));
    material.TextureDiffuse = Root::Image::Func__New();
    material.TextureNormal = Root::Image::Func__New();
    material.TextureDiffuseOffset = Root::Vector2(0.25f, 0.5f);
    material.TextureDiffuseScale = Root::Vector2(2.0f, 3.0f);
    material.Ambient = material.Diffuse = material.Specular = material.Emissive
        = Root::ColorHDR(0.5f, 0.5f, 0.5f, 0.5f);
    material.Power = 8.0f;
    // Called on a material already filled in, so it acts as a reset. Fields it does not assign
    // keep what was set above.
    material.Constructor();
    EXPECT_FALSE(material.Shader.lock());
    EXPECT_FALSE(material.TextureDiffuse);
    EXPECT_FALSE(material.TextureNormal);
    EXPECT_EQ(material.TextureDiffuseScale, Root::Vector2(1.0f, 1.0f));
    // The 0.5 set earlier matches neither default: ambient and diffuse return to opaque white,
    // specular and emissive to opaque black.
    EXPECT_EQ(material.Ambient, Root::ColorHDR(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(material.Diffuse, Root::ColorHDR(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(material.Specular, Root::ColorHDR(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(material.Emissive, Root::ColorHDR(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(material.Power, 0.0f);
    EXPECT_EQ(material.Uniforms.Get_Size(), 1);
    EXPECT_EQ(material.TextureDiffuseOffset, Root::Vector2(0.25f, 0.5f));
}

// What scripts see: views are copies, colours are borrowed, indices keep 16 bits, the array search uses the
// records' equality, and the mesh derives its figures.
TEST_F(ModelRecordsLua, VerticesMeshesAndMaterialsThroughScripts)
{
    struct Case {
        const char* chunk;
        const char* result;
    };
    // Runs ahead of each chunk, so every case starts with a new mesh and new vertices. X is 1 in a
    // and 4 in b, which lets a result tell them apart.
    const char* const fill = "local m = OpenGL.ModelMesh() "
                             "local a = OpenGL.ModelMeshVertex._New7(1, 2, 3, 0, 0) "
                             "local b = OpenGL.ModelMeshVertex._New7(4, 5, 6, 0, 0) ";
    // Script arrays count from 1. Removing by an equal vertex drops only the first match: a, b, a
    // becomes b, a, so the size is 2 and the first X is 4. Inserting a at b puts it in front,
    // giving a, a, b. Of the 16-bit values, 65535 reads back as -1 and 40000 as 40000 - 65536 =
    // -25536. The arguments 1 and 2 to UpdateMetrics leave no trace: four vertices still give
    // indices 0 to 3 and one face.
    const Case cases[] = {
        { "local p = a.Position p.X = 9 return a.X .. ' ' .. p.X", "1.0 9.0" },
        { "local t = a.Texture0 t.Y = 9 return a.TV0", "0.0" },
        { "local c = a.Color c.Red = 0.5 return a.Color.Red", "0.5" },
        { "a.Normal = Root.Vector3(0, 0, 1) return a.NZ", "1.0" },
        { "m.Vertices = { a, b, a } m:_Remove_Vertices(OpenGL.ModelMeshVertex._New7(1, 2, 3, 0, 0)) "
          "return m:_Size_Vertices() .. ' ' .. m.Vertices[1].X",
            "2 4.0" },
        { "m.Vertices = { a, b } m:_Insert_Vertices(b, a) return m:_Size_Vertices() .. ' ' .. m.Vertices[2].X",
            "3 1.0" },
        { "m:_Add_Indices(65535) m.MaxIndex = 40000 return m.Indices[1] .. ' ' .. m.MaxIndex", "-1 -25536" },
        { "m.Vertices = { a, b, a, b } m:UpdateMetrics(1, 2) "
          "return m.Faces .. ' ' .. m.MaxIndex .. ' ' .. #m.Indices .. ' ' .. m.Indices[4]",
            "1 3 4 3" },
        { "local mat = OpenGL.ModelMaterial() local s = mat.TextureDiffuseScale "
          "return s.X .. ' ' .. mat.Specular.Alpha .. ' ' .. mat.Power",
            "1.0 1.0 0.0" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        // Made anew for each case and before the script runs, so a logged message counts against
        // the chunk that caused it, even when the returned text is right.
        QEN::LogCapture log;
        EXPECT_EQ(Eval(String(fill) + item.chunk), item.result);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
}

} // namespace
