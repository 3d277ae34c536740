/*
 * Checks what DrawBodies sends to a renderer by putting a recorder in place of real drawing.
 * Initialize makes the unit box, sphere and cylinder through the two CreateTriangleBatch
 * overloads, which count their calls; DrawBodies then reaches DrawGeometry, which appends a record
 * to drawn. The tests fill a World, draw it and read those records by position, so the order in
 * which bodies and child shapes are added matters. Initialize has to run before drawing; the last
 * test covers a renderer without it.
 */
#include "JoltTestWorld.h"

namespace {

using namespace JoltTest;

// The count starts at zero, so the first reference makes it one and the Release that returns it to
// zero deletes the object. Instances must therefore come from new.
class CountedBatch final : public RefTargetVirtual {
public:
    explicit CountedBatch(int triangles)
        : triangleCount(triangles)
    {
    }
    void AddRef() override { ++m_Count; }
    void Release() override
    {
        if (--m_Count == 0)
            delete this;
    }
    int triangleCount;

private:
    int m_Count = 0;
};

struct Drawn {
    Mat44 model;
    Color color;
    // A plain pointer that keeps nothing alive; it serves to compare identity with the renderer's
    // own mBox, mSphere or mCylinder while that renderer exists.
    const DebugRenderer::Geometry* geometry;
    DebugRenderer::EDrawMode mode;
    AABox bounds;
};

// Records the batches it is asked for and every geometry drawn.
class RecordingRenderer final : public DebugRenderer {
public:
    void DrawLine(RVec3Arg, RVec3Arg, ColorArg) override { }
    void DrawTriangle(RVec3Arg, RVec3Arg, RVec3Arg, ColorArg, ECastShadow) override { }
    Batch CreateTriangleBatch(const Triangle* triangles, int triangleCount) override
    {
        ++triangleBatches;
        return new CountedBatch(triangleCount);
    }
    Batch CreateTriangleBatch(const Vertex* vertices, int vertexCount, const uint32* indices, int indexCount) override
    {
        ++indexedBatches;
        // An index equal to vertexCount would already lie past the last vertex, hence strictly
        // less. Three indices make a triangle, so 36 of them count as 12.
        for (int i = 0; i < indexCount; ++i)
            EXPECT_LT(int(indices[i]), vertexCount);
        return new CountedBatch(indexCount / 3);
    }
    void DrawGeometry(RMat44Arg model, const AABox& bounds, float, ColorArg color, const GeometryRef& geometry,
        ECullMode, ECastShadow, EDrawMode mode) override
    {
        drawn.push_back({ model, color, geometry.GetPtr(), mode, bounds });
    }
    void DrawText3D(RVec3Arg, const std::string_view&, ColorArg, float) override { }

    int triangleBatches = 0;
    int indexedBatches = 0;
    std::vector<Drawn> drawn;
};

TEST(DebugRenderer, InitializeMakesTheUnitGeometriesOnceThroughBothBatchForms)
{
    RecordingRenderer renderer;
    renderer.Initialize();
    EXPECT_EQ(renderer.indexedBatches, 1);
    EXPECT_EQ(renderer.triangleBatches, 2);
    for (const DebugRenderer::GeometryRef* geometry : { &renderer.mBox, &renderer.mSphere, &renderer.mCylinder }) {
        ASSERT_NE(geometry->GetPtr(), nullptr);
        ASSERT_EQ((*geometry)->mLODs.size(), 1u);
        EXPECT_EQ((*geometry)->mBounds.mMin, Vec3(-1, -1, -1));
        EXPECT_EQ((*geometry)->mBounds.mMax, Vec3(1, 1, 1));
    }
    // Six faces of two triangles each give 12. The cast holds because both overloads of this
    // renderer return a CountedBatch.
    EXPECT_EQ(static_cast<CountedBatch*>(renderer.mBox->mLODs[0].mTriangleBatch.GetPtr())->triangleCount, 12);

    World world;
    world.AddGround();
    // Three passes over one ground box give three records, while the batch total stays at the
    // three made by Initialize: drawing reuses the unit geometries.
    for (int i = 0; i < 3; ++i)
        world.system.DrawBodies(BodyManager::DrawSettings(), &renderer);
    EXPECT_EQ(renderer.indexedBatches + renderer.triangleBatches, 3);
    EXPECT_EQ(renderer.drawn.size(), 3u);
}

TEST(DebugRenderer, DrawBodiesDrawsEachLeafWithItsMatrixAndMotionColour)
{
    World world;
    RecordingRenderer renderer;
    renderer.Initialize();
    Quat turn = Quat::sRotation(Vec3(0, 1, 0), 0.5f), tilt = Quat::sRotation(Vec3(1, 0, 0), 0.25f);

    world.AddBox(Vec3(3, 0.5f, 2), Vec3(0, -0.5f, 0), EMotionType::Static);
    BodyCreationSettings sphere = Settings(new SphereShapeSettings(0.75f), Vec3(4, 1, 0), EMotionType::Kinematic);
    world.Add(sphere);
    auto* compound = new StaticCompoundShapeSettings;
    compound->AddShape(Vec3(1, 0, 0), tilt, new BoxShapeSettings(Vec3(0.5f, 0.25f, 0.125f)));
    compound->AddShape(Vec3(-1, 0, 0), Quat::sIdentity(), new CapsuleShapeSettings(0.5f, 0.25f));
    BodyCreationSettings dynamic = Settings(compound, Vec3(0, 5, 0));
    dynamic.mRotation = turn;
    Body& moving = world.Add(dynamic);
    // Half extents of 1 match the unit box, so the expected matrix is a bare translation. Yellow
    // rather than grey shows that being a sensor outweighs being static.
    BodyCreationSettings sensor = Settings(new BoxShapeSettings(Vec3(1, 1, 1)), Vec3(0, 9, 0), EMotionType::Static);
    sensor.mIsSensor = true;
    world.Add(sensor);
    // Bodies that are not in the world are not drawn.
    world.system.GetBodyInterface().CreateBody(Settings(new SphereShapeSettings(1), Vec3(0, 20, 0)));

    world.system.DrawBodies(BodyManager::DrawSettings(), &renderer);
    // In order of adding: static box, sphere, the compound's box, its capsule as a cylinder and
    // two spheres, then the sensor.
    ASSERT_EQ(renderer.drawn.size(), 1u + 1 + 1 + 3 + 1);

    Mat44 body = Mat44::sRotationTranslation(turn, Vec3(0, 5, 0));
    Mat44 capsule = body * Mat44::sTranslation(Vec3(-1, 0, 0));
    struct Expected {
        Mat44 model;
        Color color;
        const DebugRenderer::Geometry* geometry;
    };
    const Color dynamicColor = Color::sGetDistinctColor(int(moving.GetID().GetIndex()));
    // The rightmost factor acts first: the unit shape is scaled, then placed in the compound, then
    // moved with the body. The capsule of half height 0.5 and radius 0.25 becomes a cylinder
    // scaled by (0.25, 0.5, 0.25) and two spheres of radius 0.25, centred 0.5 above and below its
    // middle.
    const Expected expected[] = {
        { Mat44::sTranslation(Vec3(0, -0.5f, 0)) * Mat44::sScale(Vec3(3, 0.5f, 2)), Color::sGrey, renderer.mBox },
        { Mat44::sTranslation(Vec3(4, 1, 0)) * Mat44::sScale(0.75f), Color::sGreen, renderer.mSphere },
        { body * Mat44::sRotationTranslation(tilt, Vec3(1, 0, 0)) * Mat44::sScale(Vec3(0.5f, 0.25f, 0.125f)),
            dynamicColor, renderer.mBox },
        { capsule * Mat44::sScale(Vec3(0.25f, 0.5f, 0.25f)), dynamicColor, renderer.mCylinder },
        { capsule * Mat44::sTranslation(Vec3(0, 0.5f, 0)) * Mat44::sScale(0.25f), dynamicColor, renderer.mSphere },
        { capsule * Mat44::sTranslation(Vec3(0, -0.5f, 0)) * Mat44::sScale(0.25f), dynamicColor, renderer.mSphere },
        { Mat44::sTranslation(Vec3(0, 9, 0)), Color::sYellow, renderer.mBox },
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const Drawn& drawn = renderer.drawn[i];
        EXPECT_TRUE(drawn.model.IsClose(expected[i].model, 1e-10f));
        EXPECT_EQ(drawn.color, expected[i].color);
        EXPECT_EQ(drawn.geometry, expected[i].geometry);
        EXPECT_EQ(drawn.mode, DebugRenderer::EDrawMode::Solid);
        // The bounds hold the drawn unit shape's corners.
        Vec3 corner = drawn.model * Vec3(1, 1, 1);
        EXPECT_LE(drawn.bounds.mMin.GetX(), corner.GetX() + 1e-5f);
        EXPECT_GE(drawn.bounds.mMax.GetX(), corner.GetX() - 1e-5f);
    }
}

// Draws only bodies with user data.
class TaggedOnly final : public BodyDrawFilter {
public:
    bool ShouldDraw(const Body& body) const override { return body.GetUserData() != 0; }
};

TEST(DebugRenderer, SettingsAndFilterChooseWhatIsDrawn)
{
    World world;
    RecordingRenderer renderer;
    renderer.Initialize();
    world.AddGround();
    world.AddBox(Vec3(1, 1, 1), Vec3(0, 5, 0)).SetUserData(1);

    BodyManager::DrawSettings settings;
    settings.mDrawShapeWireframe = true;
    settings.mDrawShapeColor = BodyManager::EShapeColor::InstanceColor;
    TaggedOnly filter;
    // The ground is never given user data, so the filter drops it and the tagged box alone is
    // recorded.
    world.system.DrawBodies(settings, &renderer, &filter);
    ASSERT_EQ(renderer.drawn.size(), 1u);
    EXPECT_EQ(renderer.drawn[0].mode, DebugRenderer::EDrawMode::Wireframe);
    EXPECT_EQ(renderer.drawn[0].color, Color::sGetDistinctColor(1));

    // The records are not cleared between passes, so a size still at one means that this
    // unfiltered pass added nothing.
    settings.mDrawShape = false;
    world.system.DrawBodies(settings, &renderer);
    EXPECT_EQ(renderer.drawn.size(), 1u);

    // The capture starts before the call so that its single report is collected.
    TraceCapture trace;
    RecordingRenderer uninitialized;
    world.system.DrawBodies(BodyManager::DrawSettings(), &uninitialized);
    EXPECT_TRUE(uninitialized.drawn.empty());
    EXPECT_EQ(trace.Lines(), std::vector<std::string> { "Jolt: DrawBodies: the renderer was not initialized" });
}

} // namespace
