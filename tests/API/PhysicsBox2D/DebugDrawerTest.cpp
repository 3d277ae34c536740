// Debug outlines of a world's fixtures through a recording render context: positions and sizes in engine units on
// each plane, the segments of a polygon, the colour bytes, and no drawer left behind.
#include "Box2DFixture.h"

#include "API/GUI/RenderContext.h"
#include "API/PhysicsBox2D/DebugDrawer.h"

using Box2DTest::Box2DFixture;

namespace {

class RecordingContext : public GUI::RenderContext {
public:
    static QEN::StrongPtr<RecordingContext> Make() { return QEN::NewPtr<RecordingContext>(); }
    void Func_Draw3DPath(const QEN::Array<Root::Vector3>& points, const Root::Color& color, bool) override
    {
        lines.push_back(points);
        lineColor = color;
    }
    // An ellipsoid is drawn as three ellipses, one in each plane of its axes.
    void Func_Draw3DEllipse(const Root::Vector3& position, const Root::Vector2& size, const Root::Vector4&,
        int32_t pointCount, const Root::Color& line, const Root::Color& fill) override
    {
        ellipses.push_back({ position, size, pointCount, line, fill });
    }
    struct Ellipse {
        Root::Vector3 position;
        Root::Vector2 size;
        int32_t points;
        Root::Color line;
        Root::Color fill;
    };
    QEN::Array<QEN::Array<Root::Vector3>> lines;
    QEN::Array<Ellipse> ellipses;
    Root::Color lineColor;
};

b2Body* AddStaticCircle(b2World& world, b2Vec2 centre, float radius)
{
    b2BodyDef definition;
    b2Body* body = world.CreateBody(&definition);
    b2CircleShape circle;
    circle.m_p = centre;
    circle.m_radius = radius;
    body->CreateFixture(&circle, 0.0f);
    return body;
}

} // namespace

TEST_F(Box2DFixture, CirclesBecomeEllipsoidsOnTheWorldsPlane)
{
    struct Case {
        PhysicsBox2D::Enum_Axis axis;
        Root::Vector3 position;
        Root::Vector3 size;
    };
    const Case cases[] = {
        { PhysicsBox2D::Enum_Axis::E_XY, { 100, 200, 0 }, { 100, 100, 0 } },
        { PhysicsBox2D::Enum_Axis::E_XZ, { 100, 0, 200 }, { 100, 0, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.axis));
        MakeScene(c.axis, {});
        AddStaticCircle(*m_world->World(), { 1, 2 }, 0.5f);
        QEN::StrongPtr<RecordingContext> context = RecordingContext::Make();
        m_world->Func_DrawDebug(context);
        ASSERT_EQ(context->ellipses.size(), 3u);
        // The first ellipse lies in the XY plane of the ellipsoid, the second in XZ.
        EXPECT_EQ(context->ellipses[0].position, c.position);
        EXPECT_EQ(context->ellipses[0].size, Root::Vector2(c.size.X, c.size.Y));
        EXPECT_EQ(context->ellipses[1].size, Root::Vector2(c.size.X, c.size.Z));
        EXPECT_EQ(context->ellipses[0].points, 16);
        EXPECT_EQ(context->ellipses[0].fill, Root::Color(255, 255, 255, 255));
        EXPECT_TRUE(context->lines.empty());
        // Nothing stays installed: the library draws nothing more after the call.
        context->ellipses.clear();
        m_world->World()->DebugDraw();
        EXPECT_TRUE(context->ellipses.empty());
    }
}

TEST_F(Box2DFixture, BoxesBecomeFourLinesAndCapsulesTwoEllipsoids)
{
    MakeScene(PhysicsBox2D::Enum_Axis::E_XY, {});
    b2BodyDef definition;
    definition.position.Set(1, 1);
    b2Body* body = m_world->World()->CreateBody(&definition);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.25f);
    body->CreateFixture(&box, 0.0f);
    QEN::StrongPtr<RecordingContext> context = RecordingContext::Make();
    m_world->Func_DrawDebug(context);
    ASSERT_EQ(context->lines.size(), 4u);
    EXPECT_EQ(context->lines[0], (QEN::Array<Root::Vector3> { { 50, 75, 0 }, { 150, 75, 0 } }));
    EXPECT_EQ(context->lines[3], (QEN::Array<Root::Vector3> { { 50, 125, 0 }, { 50, 75, 0 } }));
    // A static body in Box2D's own colour (0.5, 0.9, 0.5).
    EXPECT_EQ(context->lineColor, Root::Color(127, 229, 127, 255));

    m_world->World()->DestroyBody(body);
    AddStaticCircle(*m_world->World(), { 0, 0 }, 0.1f);
    AddStaticCircle(*m_world->World(), { 1, 0 }, 0.1f);
    context = RecordingContext::Make();
    m_world->Func_DrawDebug(context);
    EXPECT_EQ(context->ellipses.size(), 6u);
    EXPECT_TRUE(context->lines.empty());
}

TEST(Box2DDebugDrawer, ColoursAreScaledAndTruncatedToBytes)
{
    struct Case {
        b2Color colour;
        Root::Color bytes;
    };
    const Case cases[] = {
        { { 0.9f, 0.7f, 0.7f, 1.0f }, { 229, 178, 178, 255 } },
        { { 0.0f, 0.5f, 0.3f, 0.0f }, { 0, 127, 76, 0 } },
        { { 0.6f, 0.6f, 0.6f, 1.0f }, { 153, 153, 153, 255 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhysicsBox2D::DebugDrawer::ColorOf(c.colour), c.bytes);
}

TEST_F(Box2DFixture, AWorldWithoutBodiesNeverTouchesTheContext)
{
    MakeScene(PhysicsBox2D::Enum_Axis::E_XY, {});
    QEN::StrongPtr<RecordingContext> context = RecordingContext::Make();
    m_world->Func_DrawDebug(context);
    // Every outline the drawer makes arrives as a path or an ellipse.
    EXPECT_TRUE(context->lines.empty());
    EXPECT_TRUE(context->ellipses.empty());
}
