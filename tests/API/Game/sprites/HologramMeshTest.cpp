// Hologram meshes: vertices, texture coordinates and indices per type, patch cells, section cropping, names, the
// shared cache with its bound, custom models; the hologram object's box, equality, copies and draw-list entry.
#include "SpriteFixture.h"

#include "API/Game/objects/Hologram.h"
#include "API/Game/sprites/ResourceHologramParametersMetadata.h"
#include "API/OpenGL/RFModel.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

#include <algorithm>
#include <vector>

namespace {

using namespace GameTest;
using Type = Game::HologramParameters::Enum_HologramType;

class HologramMesh : public SpriteFixture {
protected:
    static OpenGL::ModelMesh Mesh(const Game::HologramParameters& parameters)
    {
        OpenGL::ModelMesh mesh;
        parameters.BuildMesh(mesh);
        return mesh;
    }
    static QEN::Array<int16_t> Indices(std::initializer_list<int> list)
    {
        QEN::Array<int16_t> indices;
        for (int i : list)
            indices.push_back(int16_t(i));
        return indices;
    }
};

TEST_F(HologramMesh, PlanesHaveTheirVerticesTexturesAndIndices)
{
    struct Case {
        Type type;
        size_t vertices;
        QEN::Array<int16_t> indices;
        // vertex index, position, normal, texture
        int probe;
        Root::Vector3 position, normal;
        float u, v;
    } cases[] = {
        { Type::E_PlaneFlat, 4, Indices({ 3, 1, 0, 3, 0, 2 }), 1, { 0.5f, -0.5f, 0 }, { 0, 0, 1 }, 1, 0 },
        { Type::E_PlaneTall, 4, Indices({ 3, 1, 0, 3, 0, 2 }), 2, { -0.5f, 0, 0 }, { 0, 1, 0 }, 0, 1 },
        { Type::E_PlaneBent, 6, Indices({ 3, 1, 0, 3, 0, 2, 5, 3, 2, 5, 2, 4 }), 3, { 0.5f, 0.5f, 0.5f }, { 0, 1, 1 },
            1, 0.5f },
        { Type::E_Sphere, 0, {}, -1, {}, {}, 0, 0 },
        { Type::E_Cone, 0, {}, -1, {}, {}, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Game::HologramParameters parameters;
        parameters.Type = c.type;
        const OpenGL::ModelMesh mesh = Mesh(parameters);
        ASSERT_EQ(mesh.Vertices.size(), c.vertices);
        EXPECT_EQ(mesh.Indices, c.indices);
        EXPECT_EQ(mesh.Faces, int32_t(c.indices.size() / 3));
        if (c.probe < 0)
            continue;
        const OpenGL::ModelMeshVertex& vertex = mesh.Vertices[size_t(c.probe)];
        EXPECT_EQ(Root::Vector3(vertex.X, vertex.Y, vertex.Z), c.position);
        EXPECT_EQ(Root::Vector3(vertex.NX, vertex.NY, vertex.NZ), c.normal);
        EXPECT_EQ(vertex.TU0, c.u);
        EXPECT_EQ(vertex.TV0, c.v);
        EXPECT_EQ(vertex.Specular, Root::ColorHDR(0, 0, 0, 0));
        EXPECT_EQ(vertex.Color, Root::ColorHDR(1, 1, 1, 1));
    }
}

TEST_F(HologramMesh, BoxesAreTriangleListsWithOptionalCubeCross)
{
    Game::HologramParameters parameters;
    parameters.Type = Type::E_Box;
    const OpenGL::ModelMesh plain = Mesh(parameters);
    ASSERT_EQ(plain.Vertices.size(), 36u);
    // Without indices of its own the box becomes the list of its vertices in order.
    ASSERT_EQ(plain.Indices.size(), 36u);
    EXPECT_EQ(plain.Indices[35], 35);
    EXPECT_EQ(plain.Vertices[0].TU0, 0.0f);
    EXPECT_EQ(plain.Vertices[0].TV0, 1.0f);
    EXPECT_EQ(plain.Vertices[0].Specular, Root::ColorHDR(0, 0, 0, 1));
    parameters.Cubemap = true;
    const OpenGL::ModelMesh cube = Mesh(parameters);
    EXPECT_FLOAT_EQ(cube.Vertices[24].TU0, 0.25f);
    EXPECT_FLOAT_EQ(cube.Vertices[24].TV0, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(cube.Vertices[0].TU0, 0.5f);
    EXPECT_FLOAT_EQ(cube.Vertices[0].TV0, 2.0f / 3.0f);
    EXPECT_EQ(Root::Vector3(cube.Vertices[30].NX, cube.Vertices[30].NY, cube.Vertices[30].NZ), Root::Vector3(0, 0, -1));
    EXPECT_EQ(parameters.HologramName(), "_InstantHologram_9Boxcube");
    // A section never crops the box: it has no indices to drop.
    parameters.Section = Root::Rect(2, 2, 1, 1);
    EXPECT_EQ(Mesh(parameters).Indices.size(), 36u);
}

TEST_F(HologramMesh, PatchesKeepTheirBordersAndCountTheirCells)
{
    struct Case {
        Type type;
        Root::Vector3 scale;
        float edge;
        size_t cells;
        const char* name;
    } cases[] = {
        { Type::E_PatchStretched, { 1, 1, 1 }, 32, 9, "_InstantHologram_9PatchStretched1x1x0.333333x32.000000" },
        { Type::E_PatchStretched, { 100, 50, 1 }, 10, 9, "_InstantHologram_9PatchStretched100x50x0.333333x10.000000" },
        // 70 / 14.999998 rounds up to 5 tiles: 5 + 3 columns and rows.
        { Type::E_PatchTiled, { 100, 100, 1 }, 15, 64, nullptr },
        // In single precision the tile is 9.999999 wide, and 80 of it need 9 tiles, not 8.
        { Type::E_PatchTiled, { 100, 100, 1 }, 10, 144, nullptr },
        // Rows: 20 / 9.999999 is just over 2, so 3 tiles and 6 rows.
        { Type::E_PatchTiled, { 100, 40, 1 }, 10, 12 * 6, nullptr },
        // No middle at all: the quotient is not finite and no tile is added.
        { Type::E_PatchTiled, { 1, 1, 1 }, 32, 9, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        Game::HologramParameters parameters;
        parameters.Type = c.type;
        parameters.Scale = c.scale;
        parameters.PatchEdgeScale = c.edge;
        const OpenGL::ModelMesh mesh = Mesh(parameters);
        EXPECT_EQ(mesh.Vertices.size(), c.cells * 4);
        EXPECT_EQ(mesh.Indices.size(), c.cells * 6);
        if (c.name)
            EXPECT_EQ(parameters.HologramName(), c.name);
    }
    // Stretched with the border as wide as the patch: X = [0, 1, 0, 1], so columns 0 and 2 span the whole patch.
    Game::HologramParameters stretched;
    stretched.Type = Type::E_PatchStretched;
    const OpenGL::ModelMesh mesh = Mesh(stretched);
    EXPECT_EQ(mesh.Vertices[0].X, -0.5f);
    EXPECT_EQ(mesh.Vertices[1].X, 0.5f);
    EXPECT_EQ(mesh.Vertices[12].X, 0.5f);
    EXPECT_EQ(mesh.Vertices[13].X, -0.5f);
    EXPECT_FLOAT_EQ(mesh.Vertices[1].TU0, 1.0f / 3.0f);
    // A tiled middle cell repeats the middle of the texture from the border on.
    Game::HologramParameters tiled;
    tiled.Type = Type::E_PatchTiled;
    tiled.Scale = Root::Vector3(100, 100, 1);
    tiled.PatchEdgeScale = 15;
    const OpenGL::ModelMesh tiles = Mesh(tiled);
    const OpenGL::ModelMeshVertex& middle = tiles.Vertices[(1 * 8 + 1) * 4];
    EXPECT_FLOAT_EQ(middle.TU0, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(tiles.Vertices[(1 * 8 + 1) * 4 + 1].TU0, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(middle.X, 15.0f / 100.0f - 0.5f);
}

TEST_F(HologramMesh, ATilingBeyondTheMeshIndicesIsDrawnStretched)
{
    // Four vertices a cell, signed 16-bit indices: up to 8191 cells tile, more are drawn as a stretched patch with a
    // warning (they would otherwise wrap the indices, or take the memory). Edge 10 makes tiles 9.999999 wide; a
    // height of 20 leaves no middle row, so the cells are (columns + 3) x 3.
    struct Case {
        const char* what;
        Root::Vector3 scale;
        size_t cells;
        const char* counts;
    } cases[] = {
        { "2727 columns: 8190 cells", { 27285, 20, 1 }, 2730 * 3, nullptr },
        { "2728 columns: 8193 cells", { 27295, 20, 1 }, 9, "2728 x 0" },
        { "a square of ten thousand", { 100000, 100000, 1 }, 9, "9999 x 9999" },
        { "a quotient beyond any count", { 1e30f, 1e30f, 1 }, 9,
            "100000010949479587726959312896 x 100000010949479587726959312896" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QEN::LogCapture log;
        Game::HologramParameters parameters;
        parameters.Type = Type::E_PatchTiled;
        parameters.Scale = c.scale;
        parameters.PatchEdgeScale = 10;
        const OpenGL::ModelMesh mesh = Mesh(parameters);
        EXPECT_EQ(mesh.Vertices.size(), c.cells * 4);
        EXPECT_EQ(mesh.Indices.size(), c.cells * 6);
        for (int16_t index : mesh.Indices)
            ASSERT_TRUE(index >= 0 && size_t(index) < mesh.Vertices.size()) << index;
        if (c.counts)
            EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Warning,
                String("Too many tiles for a tiled patch hologram, drawn stretched: ") + c.counts))
                << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    // The name truncates the size, held to the int range.
    Game::HologramParameters huge;
    huge.Type = Type::E_PatchTiled;
    huge.Scale = Root::Vector3(1e30f, -1e30f, 1);
    EXPECT_EQ(huge.HologramName(), "_InstantHologram_9PatchTiled2147483647x-2147483648x0.333333x32.000000");
}

TEST_F(HologramMesh, SectionsDropTrianglesWhollyOutside)
{
    struct Case {
        Type type;
        Root::Rect section;
        QEN::Array<int16_t> indices;
    } cases[] = {
        { Type::E_PlaneFlat, { 0, 0, 0.5f, 1 }, Indices({ 3, 1, 0, 3, 0, 2 }) },
        { Type::E_PlaneFlat, { 0.6f, 0.6f, 0.4f, 0.4f }, Indices({ 3, 1, 0, 3, 0, 2 }) },
        { Type::E_PlaneFlat, { 2, 2, 1, 1 }, {} },
        { Type::E_PlaneBent, { 0, 0.75f, 1, 0.25f }, Indices({ 5, 3, 2, 5, 2, 4 }) },
        { Type::E_PlaneFlat, { -1, -1, 3, 3 }, Indices({ 3, 1, 0, 3, 0, 2 }) },
    };
    for (const Case& c : cases) {
        Game::HologramParameters parameters;
        parameters.Type = c.type;
        parameters.Section = c.section;
        const OpenGL::ModelMesh mesh = Mesh(parameters);
        EXPECT_EQ(mesh.Indices, c.indices);
        // A section that keeps no triangle leaves nothing to draw.
        EXPECT_EQ(mesh.Vertices.size(), c.indices.empty() ? 0u : c.type == Type::E_PlaneBent ? 6u : 4u);
    }
}

TEST_F(HologramMesh, EqualSetsShareOneBuiltModel)
{
    QEN::StrongPtr<Game::Hologram> a = Game::Hologram::Func__New();
    QEN::StrongPtr<Game::Hologram> b = Game::Hologram::Func__New();
    b->TintColor = Root::ColorHDR(1, 0, 0, 1);
    EXPECT_FALSE(*a == *b);
    QEN::StrongPtr<Root::Model> model = a->Parameters.Func_GetHologram();
    ASSERT_TRUE(model);
    EXPECT_EQ(b->Parameters.Func_GetHologram().Ptr(), model.Ptr());
    EXPECT_EQ(model->Name, "_InstantHologram_9PlaneFlat");
    EXPECT_EQ(a->Parameters.CachedHologram.lock().Ptr(), model.Ptr());
    auto* metadata = dynamic_cast<Game::ResourceHologramParametersMetadata*>(model->Metadata.Ptr());
    ASSERT_TRUE(metadata);
    EXPECT_TRUE(metadata->Parameters == a->Parameters);
    QEN::StrongPtr<OpenGL::RFModel> format = Game::ModelFormatOf(model);
    ASSERT_TRUE(format);
    ASSERT_EQ(format->Meshes.size(), 1u);
    EXPECT_EQ(format->Meshes[0].Indices, Indices({ 3, 1, 0, 3, 0, 2 }));
    EXPECT_EQ(format->Materials.size(), 1u);
    EXPECT_EQ(format->RootNode.MeshIndices, (QEN::Array<int32_t> { 0 }));
    EXPECT_EQ(Game::HologramParameters::ManagedHolograms.size(), 1u);

    // Smooth changes the set: a second model of the same name; the saved drawing state does not.
    b->Parameters.OldMatrixWorld = Root::Matrix4x4::CreateRotationXYZ(Root::Vector3(1, 0, 0));
    EXPECT_TRUE(a->Parameters == b->Parameters);
    b->Parameters.Drawing = Game::HologramParameters::Enum_DrawingFlags(29 | 2);
    QEN::StrongPtr<Root::Model> smooth = b->Parameters.Func_GetHologram();
    EXPECT_NE(smooth.Ptr(), model.Ptr());
    EXPECT_EQ(smooth->Name, model->Name);
    EXPECT_EQ(Game::HologramParameters::ManagedHolograms.size(), 2u);
    // Back to the first values: found again in the cache.
    b->Parameters.Drawing = Game::HologramParameters::Enum_DrawingFlags(29);
    EXPECT_EQ(b->Parameters.Func_GetHologram().Ptr(), model.Ptr());
    Game::HologramParameters copy = b->Parameters;
    EXPECT_EQ(copy.CachedHologram.lock().Ptr(), model.Ptr());
}

// Sets asked for once each: the cache grows by its limit between trims, and each trim drops the models that only it
// holds and that nobody made or asked for since the previous one. Models held elsewhere and the newest stay.
TEST_F(HologramMesh, TheCacheDropsModelsNobodyHoldsOrAsksForAnyMore)
{
    const size_t limit = Game::HologramParameters::kManagedLimit;
    const auto& managed = Game::HologramParameters::ManagedHolograms;
    QEN::Array<QEN::StrongPtr<Root::Model>> held;
    size_t largest = 0;
    for (size_t i = 0; i < 3 * limit; ++i) {
        Game::HologramParameters parameters;
        parameters.Detail = int32_t(i);
        QEN::StrongPtr<Root::Model> model = parameters.Func_GetHologram();
        ASSERT_TRUE(model);
        if (i < 10)
            held.push_back(model);
        largest = std::max(largest, managed.size());
    }
    EXPECT_LE(largest, 2 * limit + 10 + 1);
    EXPECT_LT(managed.size(), 3 * limit);
    for (const auto& model : held)
        EXPECT_NE(std::find(managed.begin(), managed.end(), model), managed.end());
    EXPECT_EQ(managed.back()->Name, "_InstantHologram_" + std::to_string(3 * limit - 1) + "PlaneFlat");
    // The first models nobody holds were dropped long ago.
    for (const auto& model : managed)
        EXPECT_NE(model->Name, "_InstantHologram_10PlaneFlat");
}

// More sets in use than the limit, each asked for every round, beside a stretched patch whose scale changes every
// round: the sets in use keep their models for good (no rebuilding), and the models of the old scales go.
TEST_F(HologramMesh, ModelsInUseStayWhileAChangingSetLeavesNoTrail)
{
    const size_t limit = Game::HologramParameters::kManagedLimit;
    const size_t inUse = limit + 44;
    std::vector<Game::HologramParameters> sets(inUse);
    for (size_t i = 0; i < inUse; ++i)
        sets[i].Detail = int32_t(i);
    Game::HologramParameters patch;
    patch.Type = Type::E_PatchStretched;
    std::vector<const Root::Model*> first;
    size_t largest = 0;
    for (int round = 0; round < 3 * int(limit); ++round) {
        for (size_t i = 0; i < inUse; ++i) {
            QEN::StrongPtr<Root::Model> model = sets[i].Func_GetHologram();
            ASSERT_TRUE(model);
            if (round == 0)
                first.push_back(model.Ptr());
            else
                ASSERT_EQ(model.Ptr(), first[i]) << "set " << i << " round " << round;
        }
        patch.Scale = Root::Vector3(float(10 + round), 4, 1);
        ASSERT_TRUE(patch.Func_GetHologram());
        largest = std::max(largest, Game::HologramParameters::ManagedHolograms.size());
    }
    EXPECT_LE(largest, inUse + 2 * limit + 1);
}

TEST_F(HologramMesh, CustomSetsShowTheirModelsFormat)
{
    Game::HologramParameters parameters;
    parameters.Type = Type::E_Custom;
    EXPECT_FALSE(parameters.Func_GetHologram());
    EXPECT_TRUE(Game::HologramParameters::ManagedHolograms.empty());

    QEN::StrongPtr<Root::Model> source = Root::Model::Func__New();
    parameters.Type = Type::E_Box;
    parameters.Model = source;
    // A model without a model format shows nothing, but the set is Custom from now on.
    EXPECT_FALSE(parameters.Func_GetHologram());
    EXPECT_EQ(parameters.Type, Type::E_Custom);
    QEN::StrongPtr<OpenGL::RFModel> format = OpenGL::RFModel::Func__New();
    source->AddFormat(format);
    QEN::StrongPtr<Root::Model> model = parameters.Func_GetHologram();
    ASSERT_TRUE(model);
    EXPECT_EQ(Game::ModelFormatOf(model).Ptr(), format.Ptr());
    EXPECT_EQ(model->Name, "_InstantHologram_9Custom");
    // A set whose model has gone equals a set without one.
    Game::HologramParameters other = parameters;
    other.Model.reset();
    source = nullptr;
    EXPECT_TRUE(parameters == other);
}

TEST_F(HologramMesh, TheHologramObjectBoxIsItsMeshAtItsScale)
{
    QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
    hologram->Scale = Root::Vector3(2, 3, 4);
    const Root::Box box = hologram->Get_BoundingBox();
    QEN::StrongPtr<Root::Model> model = hologram->Parameters.Func_GetHologram();
    QEN::StrongPtr<OpenGL::RFModel> format = Game::ModelFormatOf(model);
    ASSERT_TRUE(format);
    const Root::Box modelBox = Game::ModelFormatBox(*format);
    // The flat plane's vertices under the root turn: 1 x 1 in two axes, flat in the third.
    const Root::Vector3 size = modelBox.Get_Size();
    EXPECT_NEAR(size.X * size.Y + size.Y * size.Z + size.X * size.Z, 1.0f, 1e-5);
    const Root::Vector4 turn = Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, -1.5707964f, 0));
    EXPECT_EQ(box, Game::TransformBox(modelBox, Root::Vector3(), Root::Vector3(4, 2, 3), turn));
    hologram->Scale = Root::Vector3(9, 9, 9);
    EXPECT_EQ(hologram->Get_BoundingBox(), box);

    // Copies, the stored form and the draw-list entry.
    hologram->Set_TintSpecular(Root::ColorHDR(0.5f, 0.5f, 0.5f, 1));
    hologram->Parameters.Type = Type::E_PlaneTall;
    QEN::StrongPtr<Game::Hologram> copy = QEN::StaticCast<Game::Hologram>(hologram->AbstractClone());
    EXPECT_TRUE(*copy == *hologram);
    QEN::SerialXMLWrite writer;
    hologram->Serialize(&writer);
    String text;
    writer.Print(text);
    EXPECT_NE(text.find("PlaneTall"), String::npos) << text;
    EXPECT_NE(text.find("TintSpecular"), String::npos) << text;
    QEN::StrongPtr<Game::Hologram> read = Game::Hologram::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    read->Serialize(&reader);
    EXPECT_EQ(read->Parameters.Type, Type::E_PlaneTall);
    EXPECT_EQ(read->TintSpecularOrDefault(), hologram->TintSpecularOrDefault());

    QEN::StrongPtr<Game::Scene> scene = MakeScene("s", nullptr);
    hologram->Set_RenderGroup("nowhere");
    hologram->Func_DrawProcess(scene);
    ASSERT_EQ(scene->RenderList.size(), 1u);
    EXPECT_EQ(scene->RenderList[0].object, hologram.Ptr());
    EXPECT_EQ(scene->RenderList[0].OrderIndex, 0);
}

} // namespace

namespace {

// The render-group slot of the one entry a hologram of that group adds to a fresh list of the scene.
int32_t EntrySlot(Game::Scene& scene, Game::Hologram& hologram, const String& group)
{
    scene.RenderList.clear();
    hologram.Set_RenderGroup(group);
    hologram.Func_DrawProcess(QEN::StaticCast<Game::Scene>(scene.GetThis().lock()));
    return scene.RenderList.empty() ? -1 : scene.RenderList.back().OrderIndex;
}

Game::RenderGroup Group(const String& name)
{
    Game::RenderGroup group;
    group.Name = name;
    return group;
}

} // namespace

// A list collection finds the project's configuration once: its groups are still read as they are, and another
// running project, or none, is seen at the next entry.
TEST_F(HologramMesh, RenderEntriesOfOneCollectionFollowTheRunningProjectsGroups)
{
    QEN::StrongPtr<Game::Config> first = UseProject({});
    first->Set_RenderGroups({ Group("back"), Group("front") });
    QEN::StrongPtr<Root::Project> firstProject = m_project;
    QEN::StrongPtr<Game::Scene> scene = MakeScene("s", nullptr);
    QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
    {
        const Game::RenderListConfigScope scope;
        EXPECT_EQ(EntrySlot(*scene, *hologram, "front"), 1);
        first->Set_RenderGroups({ Group("front"), Group("back") });
        EXPECT_EQ(EntrySlot(*scene, *hologram, "front"), 0);

        QEN::StrongPtr<Game::Config> second = UseProject({});
        second->Set_RenderGroups({ Group("a"), Group("b"), Group("front") });
        EXPECT_EQ(EntrySlot(*scene, *hologram, "front"), 2);
        {
            // An inner collection looks for itself and leaves the outer one as it was.
            const Game::RenderListConfigScope inner;
            Root::SystemInfo::Set_AppProject(firstProject);
            EXPECT_EQ(EntrySlot(*scene, *hologram, "front"), 0);
            Root::SystemInfo::Set_AppProject(m_project);
        }
        EXPECT_EQ(EntrySlot(*scene, *hologram, "front"), 2);
        Root::SystemInfo::Set_AppProject(nullptr);
        EXPECT_EQ(EntrySlot(*scene, *hologram, "front"), 0);
    }
    // Outside a collection every entry looks again.
    Root::SystemInfo::Set_AppProject(firstProject);
    EXPECT_EQ(EntrySlot(*scene, *hologram, "front"), 0);
}
