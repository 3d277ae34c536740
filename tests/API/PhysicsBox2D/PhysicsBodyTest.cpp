// Bodies and fixtures made from real Game objects: the polygon of a box on both planes and its record's box, the
// circles of a ball, scale rules, body settings from the physics properties, re-registration, and the log.
#include "Box2DFixture.h"

#include "API/Game/objects/Light.h"
#include "API/Game/physics/PhysicsShape.h"
#include "API/Game/physics/Shape.h"
#include "Base/LogCapture.h"

using Box2DTest::Box2DFixture;
using PhysicsBox2D::Enum_Axis;

namespace {

// Looks at the first fixture in the body's list and casts it without a type check, so the body
// must have a fixture and that fixture must hold a polygon. Where a body could have several
// fixtures, assert FixtureCount first.
const b2PolygonShape& PolygonOf(b2Body* body)
{
    return *static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape());
}

// Box2D links a body's fixtures in a list that ends in null, so the number comes from walking it;
// a body without fixtures gives 0.
int FixtureCount(b2Body* body)
{
    int count = 0;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        ++count;
    return count;
}

// Half extents of an axis-aligned polygon around its centroid.
b2Vec2 HalfExtents(const b2PolygonShape& polygon)
{
    // Keeps the largest distance from the centroid on each axis. Vertices at x = -0.1 and 0.3
    // around a centroid at 0.1 give 0.2, which is half the width because the box is symmetric
    // about its centroid.
    b2Vec2 extent(0, 0);
    for (int i = 0; i < polygon.m_count; ++i) {
        extent.x = std::max(extent.x, std::fabs(polygon.m_vertices[i].x - polygon.m_centroid.x));
        extent.y = std::max(extent.y, std::fabs(polygon.m_vertices[i].y - polygon.m_centroid.y));
    }
    return extent;
}

} // namespace

// Registers the same box once for each axis setting and compares the polygon in world units, which
// are a hundredth of the object's units, while the record must keep the box in the object's own.
TEST_F(Box2DFixture, ABoxShapeBecomesAPolygonOnEitherPlane)
{
    struct Case {
        Enum_Axis axis;
        b2Vec2 half;
        b2Vec2 centre;
    };
    // On XY the size 40 by 60 gives half extents 20 and 30, so 0.2 and 0.3, and the centre (10,
    // 20) becomes (0.1, 0.2). On XZ the depth 8 gives 4, so 0.04, and the centre's Z is -4 + 4 =
    // 0.
    const Case cases[] = {
        { Enum_Axis::E_XY, { 0.2f, 0.3f }, { 0.1f, 0.2f } },
        // On XZ the polygon's height is the box's depth and its centre's Z.
        { Enum_Axis::E_XZ, { 0.2f, 0.04f }, { 0.1f, 0.0f } },
    };
    // The axis enters through MakeScene, so each case builds its scene before it adds the box.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.axis));
        QEN::StrongPtr<Game::Scene> scene = MakeScene(c.axis, {});
        // Bounds (-10, -10, -4) of size (40, 60, 8): a box shape of centre (10, 20, 0) and that size.
        QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", {}, Root::Box(-10, -10, -4, 40, 60, 8));
        b2Body* body = BodyOf(box);
        ASSERT_TRUE(body);
        // PolygonOf sees the first fixture alone, so a second one would go unnoticed without this
        // count.
        ASSERT_EQ(FixtureCount(body), 1);
        const b2PolygonShape& polygon = PolygonOf(body);
        ASSERT_EQ(polygon.m_count, 4);
        const b2Vec2 half = HalfExtents(polygon);
        EXPECT_NEAR(half.x, c.half.x, 1e-6);
        EXPECT_NEAR(half.y, c.half.y, 1e-6);
        EXPECT_NEAR(polygon.m_centroid.x, c.centre.x, 1e-6);
        EXPECT_NEAR(polygon.m_centroid.y, c.centre.y, 1e-6);
        // The record's box stays unscaled and three-dimensional on both planes; the projection
        // touches the polygon alone.
        EXPECT_EQ(RecordOf(box)->BoundingBox, Root::Box(-10, -10, -4, 40, 60, 8));
        EXPECT_EQ(RecordOf(box)->Object.lock(), box);
        EXPECT_EQ(body->GetAngle(), 0.0f);
    }
}

// The planar scales 2 and 4 have the mean 3, and the radius 0.5 times 3 is 1.5 units, so 0.015 in
// the world. Were the Z scale 1 counted too, the mean would be 7/3 and the radius about 0.0117.
TEST_F(Box2DFixture, APointIsABallOfTwoCirclesScaledByTheMeanOfItsPlanarScale)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> ball = Game::Object::Func__New();
    // Scale and position are set before the object joins the scene, because that is when its body
    // is built.
    ball->Scale = { 2, 4, 1 };
    ball->Position = { 100, 0, 0 };
    scene->Func__Add_Children(ball);
    b2Body* body = BodyOf(ball);
    ASSERT_TRUE(body);
    // The ball is a capsule of one point: a sphere is one circle, a capsule one at each end.
    const QEN::Array<Game::PhysicsShape> shapes = m_world->Func_GetShapes(ball);
    ASSERT_EQ(shapes.size(), 1u);
    // The cast gives null for another kind of shape, and the assertion below then ends the test
    // before the pointer is used.
    const auto* capsule = dynamic_cast<const Game::ShapeCapsule*>(shapes[0].Shape.Ptr());
    ASSERT_TRUE(capsule);
    ASSERT_EQ(FixtureCount(body), capsule->Sphere ? 1 : 2);
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        ASSERT_EQ(fixture->GetType(), b2Shape::e_circle);
        EXPECT_NEAR(fixture->GetShape()->m_radius, 0.015f, 1e-7);
    }
    // The record's box ignores the object's scale: it is still of size 1 although the circles were
    // scaled by 3.
    EXPECT_EQ(RecordOf(ball)->BoundingBox, Root::Box(-0.5f, -0.5f, -0.5f, 1, 1, 1));
}

// Both boxes are 100 wide, a half extent of 0.5 in the world. The light keeps that despite its
// scale of 3, while the plain object grows to 1.5.
TEST_F(Box2DFixture, LightsLabelsAndHologramsKeepUnitScale)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Light> light = Game::Light::Func__New();
    light->Scale = { 3, 3, 3 };
    light->BoundingBox = Root::Box(-50, -50, -50, 100, 100, 100);
    scene->Func__Add_Children(light);
    QEN::StrongPtr<Game::Object> plain = AddBox(scene, "Plain", {}, Root::Box(-50, -50, -50, 100, 100, 100));
    // AddBox has already built the body with the earlier scale, so the new one reaches the polygon
    // through the second registration below.
    plain->Scale = { 3, 3, 3 };
    m_world->Func_RegisterObject(plain);
    EXPECT_NEAR(HalfExtents(PolygonOf(BodyOf(light))).x, 0.5f, 1e-6);
    EXPECT_NEAR(HalfExtents(PolygonOf(BodyOf(plain))).x, 1.5f, 1e-6);
}

TEST_F(Box2DFixture, BodySettingsFollowThePhysicsProperties)
{
    struct Case {
        Enum_Axis axis;
        int32_t rotate;
        bool fixed;
    };
    // The two values for a plane split the low three bits between them. On XY the value 4 leaves
    // the body free to turn and 3, which is 1 + 2, fixes it; on XZ the value 2 frees it and 5,
    // which is 1 + 4, fixes it.
    const Case cases[] = {
        { Enum_Axis::E_XY, 4, false },
        { Enum_Axis::E_XY, 3, true },
        { Enum_Axis::E_XZ, 2, false },
        { Enum_Axis::E_XZ, 5, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        QEN::StrongPtr<Game::Scene> scene = MakeScene(c.axis, {});
        QEN::StrongPtr<Game::Object> box = Game::Object::Func__New();
        box->BoundingBox = Root::Box(-50, -50, -50, 100, 100, 100);
        // All the properties are set before the object is added, so that the first registration
        // has to carry them over.
        box->PhysicsRotate = c.rotate;
        // An object that is not solid gets a sensor fixture, which reports contacts but does not
        // push other bodies.
        box->PhysicsSolid = false;
        box->PhysicsSweep = true;
        box->PhysicsSleep = false;
        box->PhysicsGravityFactor = 0.5f;
        box->PhysicsVelocityDamping = 0.25f;
        box->PhysicsFriction = 0.3f;
        // Three different components show which ones were taken: XY yields (1, 2) and XZ yields
        // (1, 3), both divided by 100.
        box->Velocity = { 100, 200, 300 };
        scene->Func__Add_Children(box);
        b2Body* body = BodyOf(box);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->IsFixedRotation(), c.fixed);
        EXPECT_TRUE(body->IsBullet());
        EXPECT_FALSE(body->IsSleepingAllowed());
        EXPECT_FLOAT_EQ(body->GetGravityScale(), 0.5f);
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.25f);
        EXPECT_EQ(body->GetLinearVelocity(), c.axis == Enum_Axis::E_XY ? b2Vec2(1, 2) : b2Vec2(1, 3));
        EXPECT_TRUE(body->GetFixtureList()->IsSensor());
        EXPECT_FLOAT_EQ(body->GetFixtureList()->GetFriction(), 0.3f);
    }
}

// A second registration updates the existing body instead of making a new one. Position, angle,
// damping and polygon are taken from the object again, while the type and the bullet flag stay as
// they were found on the body.
TEST_F(Box2DFixture, ReRegistrationKeepsTheBodyAndResetsItsPlace)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 100, 0, 0 }, Root::Box(-50, -50, -50, 100, 100, 100));
    b2Body* body = BodyOf(box);
    // These three calls change the body directly and leave the object untouched, so the checks
    // below can tell what registration overwrites from what it keeps.
    body->SetBullet(true);
    body->SetType(b2_kinematicBody);
    body->SetTransform({ 5, 5 }, 1);
    box->PhysicsVelocityDamping = 2;
    box->BoundingBox = Root::Box(-10, -10, -10, 20, 20, 20);
    m_world->Func_RegisterObject(box);
    EXPECT_EQ(BodyOf(box), body);
    EXPECT_EQ(body->GetType(), b2_kinematicBody);
    EXPECT_TRUE(body->IsBullet());
    // The object still stands at X = 100, so the body returns from (5, 5) to (1, 0).
    EXPECT_EQ(body->GetPosition(), b2Vec2(1, 0));
    EXPECT_EQ(body->GetAngle(), 0.0f);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 2.0f);
    // The new box reaches 10 units from its centre, so 0.1, where the first polygon had 0.5.
    EXPECT_NEAR(HalfExtents(PolygonOf(body)).x, 0.1f, 1e-6);
    EXPECT_EQ(RecordOf(box)->BoundingBox, Root::Box(-10, -10, -10, 20, 20, 20));
}

TEST_F(Box2DFixture, RegistrationOfSceneViewOrOrphanTouchesNoBody)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, -980, 0 });
    // Gravity is scaled like lengths: -980 becomes -9.8.
    EXPECT_EQ(m_world->World()->GetGravity(), b2Vec2(0, -9.8f));
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", {}, Root::Box(-50, -50, -50, 100, 100, 100));
    b2Body* body = BodyOf(box);
    // Its parent gone: the Error line and nothing else, the body stays.
    QEN::StrongPtr<Game::Object> orphan = Game::Object::Func__New();
    // The orphan carries the handle of the box's body, so a registration that went on past the
    // parent check would act on that body.
    orphan->PhysicsBody = box->PhysicsBody;
    QEN::LogCapture log;
    m_world->Func_RegisterObject(orphan);
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Cannot register actor that has no parent.")) << log.Text();
    EXPECT_EQ(BodyOf(box), body);
    // Disabled objects get no body.
    QEN::StrongPtr<Game::Object> disabled
        = AddBox(scene, "Off", {}, Root::Box(-50, -50, -50, 100, 100, 100), Game::Enum_PhysicsType::E_Disabled);
    EXPECT_FALSE(BodyOf(disabled));
    // The one body is the box's; neither the orphan nor the disabled object added any.
    EXPECT_EQ(m_world->BodyCount(), 1u);
}

TEST_F(Box2DFixture, VerboseRegistrationNamesTheBodyType)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    // The registration lines are looked for at Debug level with this global option on, so it is
    // set before the first box is added.
    Root::gSystemLogOptions.LogPhysicsVerbose = true;
    struct Case {
        Game::Enum_PhysicsType type;
        const char* line;
        b2BodyType body;
    };
    // X and Y are printed in world units, 100 as 1 and 200 as 2, but the third coordinate is
    // printed unscaled: Z = 3 stays 3.000000.
    const Case cases[] = {
        { Game::Enum_PhysicsType::E_Static,
            "Registering STATIC physics object: A Physics Position: 1.000000, 2.000000, "
            "3.000000",
            b2_staticBody },
        { Game::Enum_PhysicsType::E_Controlled,
            "Registering KINEMATIC physics object: A Physics Position: 1.000000, "
            "2.000000, 3.000000",
            b2_kinematicBody },
        { Game::Enum_PhysicsType::E_Dynamic,
            "Registering DYNAMIC physics object: A Physics Position: 1.000000, "
            "2.000000, 3.000000",
            b2_dynamicBody },
    };
    for (const Case& c : cases) {
        // The box line is the same for the three types, so each case needs its own capture; an
        // earlier case's line could otherwise satisfy the check.
        QEN::LogCapture log;
        QEN::StrongPtr<Game::Object> box
            = AddBox(scene, "A", { 100, 200, 3 }, Root::Box(-10, -10, -4, 40, 60, 8), c.type);
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Debug, c.line)) << log.Text();
        // The two pairs are the centre and the half extents, not two corners: (10, 20) and (20,
        // 30) divided by 100.
        EXPECT_TRUE(
            log.Contains(Root::Enum_LogLevel::E_Debug, " Physics Box: (0.100000, 0.200000)-(0.200000, 0.300000)"))
            << log.Text();
        EXPECT_EQ(BodyOf(box)->GetType(), c.body);
    }
}

TEST_F(Box2DFixture, ADynamicBodyWithoutDensityFallsLikeOneOfDensityOne)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, -980, 0 });
    QEN::StrongPtr<Game::Object> light = Game::Object::Func__New();
    // Without density the fixture contributes no mass, yet the body must have mass 1 to respond to
    // gravity. Its inertia stays 0.
    light->PhysicsDensity = 0;
    light->BoundingBox = Root::Box(-50, -50, -50, 100, 100, 100);
    light->Position = { 0, 1000, 0 };
    scene->Func__Add_Children(light);
    // The second box stands 1000 units to the side and each is 100 wide, so they fall without
    // touching.
    QEN::StrongPtr<Game::Object> heavy
        = AddBox(scene, "Heavy", { 1000, 1000, 0 }, Root::Box(-50, -50, -50, 100, 100, 100));
    EXPECT_FLOAT_EQ(BodyOf(light)->GetMass(), 1.0f);
    EXPECT_EQ(BodyOf(light)->GetInertia(), 0.0f);
    for (int i = 0; i < 60; ++i)
        StepOnce();
    EXPECT_NEAR(m_world->Func_GetPosition(light).Y, m_world->Func_GetPosition(heavy).Y, 1e-3);
    // The comparison above would also hold if neither had moved; this shows that they fell by more
    // than 100 units.
    EXPECT_LT(m_world->Func_GetPosition(light).Y, 900.0f);
    // A type change keeps the unit mass.
    m_world->Func_SetPhysicsType(light, Game::Enum_PhysicsType::E_Static);
    m_world->Func_SetPhysicsType(light, Game::Enum_PhysicsType::E_Dynamic);
    EXPECT_FLOAT_EQ(BodyOf(light)->GetMass(), 1.0f);
}

// Unregistering destroys the body and sets the object's handle to 0.
TEST_F(Box2DFixture, AnObjectThatLosesItsShapesLosesItsBody)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", {}, Root::Box(-50, -50, -50, 100, 100, 100));
    ASSERT_TRUE(BodyOf(box));
    m_world->Func_UnregisterObject(box);
    EXPECT_EQ(box->PhysicsBody, 0u);
    EXPECT_EQ(m_world->BodyCount(), 0u);
    // With the handle already 0, a second call has to leave everything as it is.
    m_world->Func_UnregisterObject(box);
    EXPECT_EQ(m_world->BodyCount(), 0u);
}
