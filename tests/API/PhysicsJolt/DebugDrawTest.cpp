// Debug drawing: the module's one drawer turns the library's lines, triangles, batches and texts into render-context
// calls, recorded here by a render context of the test's own; geometry sets the renderer's world matrix, and the last
// geometry's stays set.
#include "JoltFixture.h"

#include "API/GUI/RenderContext.h"
#include "API/GUI/Renderer.h"
#include "API/OpenGL/Renderer.h"
#include "API/PhysicsJolt/DebugDrawer.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Rect.h"
#include "Base/LogCapture.h"
#include "Support/jolt/Jolt.h"

#include <vector>

namespace {

using namespace JoltTest;
namespace JPH = Support::Jolt;

// Each draw call's arguments are copied into a list instead of being rendered, in call order, so
// the tests can tell by index what was drawn first. The font argument is dropped.
class RecordingContext : public GUI::RenderContext {
    QEN_OBJECT(RecordingContext)

public:
    struct Path {
        QEN::Array<Root::Vector3> points;
        Root::Color color;
        // As passed by the drawer. True means that every two points form a separate segment, so a,
        // b, c, d is a-b and c-d; false means a connected path, a-b-c-d.
        bool pairs;
    };
    struct Text {
        String text;
        Root::Rect area;
        Root::Color color, second;
    };
    static QEN::StrongPtr<RecordingContext> Make() { return QEN::NewPtr<RecordingContext>(); }
    void Func_Draw3DPath(const QEN::Array<Root::Vector3>& points, const Root::Color& color, bool pairs) override
    {
        paths.push_back({ points, color, pairs });
    }
    void Func_DrawText(const String& text, const Root::Rect& area, const Root::Color& color,
        const Root::Color& secondColor, const QEN::StrongPtr<Root::Font>&) override
    {
        texts.push_back({ text, area, color, secondColor });
    }
    // Calls accumulate until a test clears the list.
    std::vector<Path> paths;
    std::vector<Text> texts;

protected:
    RecordingContext() = default;
};

class JoltDebugDraw : public JoltFixture {
protected:
    // MakeScene fills the world through the pointer it is given and returns the scene. The
    // renderer has to be the active one before any drawing, because Func_DrawDebug draws nothing
    // without it.
    void SetUp() override
    {
        JoltFixture::SetUp();
        scene = MakeScene(&world);
        renderer = QEN::NewPtr<OpenGL::Renderer>();
        GUI::ActiveRenderer = renderer;
        context = RecordingContext::Make();
    }
    // The global is reset first, so that no later test finds this test's renderer active. The
    // world and the scene are released before the base fixture is torn down.
    void TearDown() override
    {
        GUI::ActiveRenderer = nullptr;
        renderer = nullptr;
        context = nullptr;
        world = nullptr;
        scene = nullptr;
        JoltFixture::TearDown();
    }
    // The drawer, made by a first DrawDebug of an empty world.
    PhysicsJolt::DebugDrawer& Drawer()
    {
        // The global is dereferenced unchecked on the next line, so this call has to come first,
        // with the context and active renderer from SetUp in place.
        world->Func_DrawDebug(context);
        return *PhysicsJolt::gDebugDrawer;
    }
    // Only the position is set, which is all that the batch tests compare.
    static JPH::DebugRenderer::Vertex At(float x, float y, float z)
    {
        JPH::DebugRenderer::Vertex vertex;
        vertex.mPosition = JPH::Float3(x, y, z);
        return vertex;
    }

    QEN::StrongPtr<PhysicsJolt::Physics> world;
    QEN::StrongPtr<Game::Scene> scene;
    QEN::StrongPtr<OpenGL::Renderer> renderer;
    QEN::StrongPtr<RecordingContext> context;
};

TEST_F(JoltDebugDraw, BatchesHoldEveryEdgeAsASegment)
{
    PhysicsJolt::DebugDrawer& drawer = Drawer();
    const JPH::DebugRenderer::Triangle triangle(At(1, 0, 0), At(0, 2, 0), At(0, 0, 3));
    JPH::DebugRenderer::Batch batch = drawer.CreateTriangleBatch(&triangle, 1);
    // The library's handle is to an opaque type; the cast relies on the drawer having made the
    // batch as a LineBatch. The raw pointer lasts only as long as a handle holds the batch, so it
    // is fetched again after the handle is reassigned below.
    const auto* lines = static_cast<const PhysicsJolt::LineBatch*>(batch.GetPtr());
    const Root::Vector3 a(1, 0, 0), b(0, 2, 0), c(0, 0, 3);
    // Three edges of two points each make six points, with the closing edge c-a included.
    const QEN::Array<Root::Vector3> expected { a, b, b, c, c, a };
    EXPECT_EQ(lines->Points, expected);

    // Indexed: two triangles sharing an edge, in index order.
    const JPH::DebugRenderer::Vertex vertices[] = { At(0, 0, 0), At(1, 0, 0), At(0, 1, 0), At(1, 1, 0) };
    const JPH::uint32 indices[] = { 0, 1, 2, 2, 1, 3 };
    batch = drawer.CreateTriangleBatch(vertices, 4, indices, 6);
    lines = static_cast<const PhysicsJolt::LineBatch*>(batch.GetPtr());
    const Root::Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0), p3(1, 1, 0);
    // The shared edge is not merged: it appears as p1-p2 from the first triangle and as p2-p1 from
    // the second, so six indices give twelve points.
    const QEN::Array<Root::Vector3> both { p0, p1, p1, p2, p2, p0, p2, p1, p1, p3, p3, p2 };
    EXPECT_EQ(lines->Points, both);

    // Empty requests share one batch.
    EXPECT_EQ(drawer.CreateTriangleBatch(vertices, 4, indices, 0).GetPtr(), drawer.EmptyBatch().GetPtr());
    // Null vertices count as empty even though the index count is 6.
    EXPECT_EQ(drawer.CreateTriangleBatch(nullptr, 4, indices, 6).GetPtr(), drawer.EmptyBatch().GetPtr());
    EXPECT_EQ(drawer.CreateTriangleBatch(&triangle, 0).GetPtr(), drawer.EmptyBatch().GetPtr());
}

TEST_F(JoltDebugDraw, LinesTrianglesAndTexts)
{
    PhysicsJolt::DebugDrawer& drawer = Drawer();
    // Drops whatever the drawing in Drawer() recorded, so the indices below count from this test's
    // own calls.
    context->paths.clear();
    drawer.DrawLine(JPH::Vec3(1, 2, 3), JPH::Vec3(4, 5, 6), JPH::Color(10, 20, 30, 40));
    drawer.DrawTriangle(JPH::Vec3(0, 0, 0), JPH::Vec3(1, 0, 0), JPH::Vec3(0, 1, 0), JPH::Color::sRed,
        JPH::DebugRenderer::ECastShadow::Off);
    drawer.DrawText3D(JPH::Vec3(5, 7, 9), "label", JPH::Color::sGreen, 0.5f);
    ASSERT_EQ(context->paths.size(), 2u);
    EXPECT_EQ(context->paths[0].points, (QEN::Array<Root::Vector3> { Root::Vector3(1, 2, 3), Root::Vector3(4, 5, 6) }));
    EXPECT_EQ(context->paths[0].color, Root::Color(10, 20, 30, 40));
    // Two edges, v1-v2 and v2-v3, as one path.
    EXPECT_EQ(context->paths[1].points,
        (QEN::Array<Root::Vector3> { Root::Vector3(0, 0, 0), Root::Vector3(1, 0, 0), Root::Vector3(0, 1, 0) }));
    // Unlike a batch, a single triangle is a connected path: three points give two segments, and
    // the edge v3-v1 is absent.
    EXPECT_FALSE(context->paths[1].pairs);
    EXPECT_EQ(context->paths[1].color, Root::Color(255, 0, 0, 255));
    ASSERT_EQ(context->texts.size(), 1u);
    EXPECT_EQ(context->texts[0].text, "label");
    // X and Y of the position become the area's origin, the 9 of Z does not appear, and the size
    // is zero.
    EXPECT_EQ(context->texts[0].area, Root::Rect(5, 7, 0, 0));
    EXPECT_EQ(context->texts[0].second, Root::Color(0, 0, 0, 0));
}

TEST_F(JoltDebugDraw, BodiesDrawAsSegmentsInTheirMotionColour)
{
    PhysicsJolt::DebugDrawer* drawer = &Drawer();
    QEN::StrongPtr<Game::Object> ground = MakeBox("Ground", scene, Root::Vector3(10, 1, 10));
    ground->PhysicsType = Game::Enum_PhysicsType::E_Static;
    world->Func_RegisterObject(ground);
    QEN::StrongPtr<Game::Object> box = MakeBox("Box", scene, Root::Vector3(1, 1, 1));
    box->Position = Root::Vector3(0, 3, 0);
    world->Func_RegisterObject(box);
    Root::Matrix4x4 before;
    // A recognisable value to be overwritten: the matrix expected at the end leaves M41 at its
    // default, so a surviving 7 would fail the comparison.
    before.M41 = 7;
    renderer->Set_MatrixWorld(before);
    context->paths.clear();
    world->Func_DrawDebug(context);
    EXPECT_EQ(PhysicsJolt::gDebugDrawer, drawer);
    // One path for each body, the ground first, as it was registered first.
    ASSERT_EQ(context->paths.size(), 2u);
    for (const RecordingContext::Path& path : context->paths) {
        EXPECT_TRUE(path.pairs);
        EXPECT_EQ(path.points.size() % 2, 0u);
        EXPECT_GT(path.points.size(), 0u);
    }
    // Static grey, the dynamic body a colour of its own.
    EXPECT_EQ(context->paths[0].color, Root::Color(128, 128, 128, 255));
    EXPECT_NE(context->paths[1].color, context->paths[0].color);
    // The last geometry drawn, the box's unit cube, leaves its model matrix set: half a unit a side, 3 up.
    Root::Matrix4x4 last;
    last.M11 = last.M22 = last.M33 = 0.5f;
    // The world has not been stepped, so the box is still at its starting height.
    last.M42 = 3;
    EXPECT_EQ(renderer->Get_MatrixWorld(), last);

    // A second world draws through the same drawer into its own context.
    QEN::StrongPtr<PhysicsJolt::Physics> other;
    QEN::StrongPtr<Game::Scene> otherScene = MakeScene(&other);
    QEN::StrongPtr<RecordingContext> otherContext = RecordingContext::Make();
    QEN::StrongPtr<Game::Object> ball = MakeObject("Ball", otherScene);
    other->Func_RegisterObject(ball);
    // Emptied so that anything found in it afterwards could only have come from the second world.
    context->paths.clear();
    other->Func_DrawDebug(otherContext);
    EXPECT_EQ(PhysicsJolt::gDebugDrawer, drawer);
    EXPECT_TRUE(context->paths.empty());
    EXPECT_FALSE(otherContext->paths.empty());
}

TEST_F(JoltDebugDraw, GeometrySetsTheWorldMatrixColumnByColumn)
{
    PhysicsJolt::DebugDrawer& drawer = Drawer();
    const JPH::DebugRenderer::Triangle triangle(At(1, 0, 0), At(0, 1, 0), At(0, 0, 1));
    // The reference owns the geometry. Its default bounds do not keep it from being drawn, since
    // DrawGeometry is called directly.
    JPH::DebugRenderer::GeometryRef geometry
        = new JPH::DebugRenderer::Geometry(drawer.CreateTriangleBatch(&triangle, 1), JPH::AABox());
    // Three different offsets and no rotation show where each one lands: the library's translation
    // column has to become M41, M42 and M43. A transposed copy would put the 4 in M14, which is
    // expected to stay 0.
    const JPH::Mat44 model = JPH::Mat44::sRotationTranslation(JPH::Quat::sIdentity(), JPH::Vec3(4, 5, 6));
    context->paths.clear();
    drawer.DrawGeometry(model, JPH::AABox(), 1, JPH::Color::sBlue, geometry, JPH::DebugRenderer::ECullMode::Off,
        JPH::DebugRenderer::ECastShadow::Off, JPH::DebugRenderer::EDrawMode::Solid);
    const Root::Matrix4x4& world = renderer->Get_MatrixWorld();
    EXPECT_EQ(world.M41, 4);
    EXPECT_EQ(world.M42, 5);
    EXPECT_EQ(world.M43, 6);
    EXPECT_EQ(world.M14, 0);
    ASSERT_EQ(context->paths.size(), 1u);
    EXPECT_TRUE(context->paths[0].pairs);
    EXPECT_EQ(context->paths[0].points.size(), 6u);
    EXPECT_EQ(context->paths[0].color, Root::Color(0, 0, 255, 255));
}

TEST_F(JoltDebugDraw, WithoutAContextOrRendererNothingIsDrawn)
{
    // The capture has to exist before the first call, as it counts the messages of both.
    QEN::LogCapture log;
    world->Func_DrawDebug(nullptr);
    // The first call lacked only the context and this one lacks only the renderer, so each
    // condition is tested by itself and accounts for one of the two messages.
    GUI::ActiveRenderer = nullptr;
    world->Func_DrawDebug(context);
    EXPECT_EQ(log.Count(), 2u) << log.Text();
    EXPECT_TRUE(context->paths.empty());
}

} // namespace
