// The per-object operations on real bodies: positions and orientations through the parent's space, velocities, type
// and property changes, and the requests that wait for the object's tick while Box2D steps.
#include "Box2DFixture.h"

#include "API/PhysicsBox2D/CollisionListener.h"
#include "Base/LogCapture.h"

#include <cmath>
#include <cstring>
#include <functional>

using Box2DTest::Box2DFixture;
using Box2DTest::kCube;
using PhysicsBox2D::Enum_Axis;

namespace {

// Runs a request inside Box2D's step, where the world is locked.
class InsideStep : public b2ContactListener {
public:
    explicit InsideStep(std::function<void()> request)
        : m_request(std::move(request))
    {
    }
    void BeginContact(b2Contact*) override { m_request(); }

private:
    std::function<void()> m_request;
};

} // namespace

TEST_F(Box2DFixture, PositionsPassThroughTheBodyOnItsPlane)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 0, 0, 7 }, kCube);
    BodyOf(box)->SetTransform({ 1.5f, -2 }, 0);
    EXPECT_EQ(m_world->Func_GetPosition(box), Root::Vector3(150, -200, 7));

    QEN::StrongPtr<Game::Scene> flat = MakeScene(Enum_Axis::E_XZ, {});
    QEN::StrongPtr<Game::Object> other = AddBox(flat, "Other", {}, kCube);
    m_world->Func_SetPosition(other, { 300, 100, 5 });
    EXPECT_NEAR(BodyOf(other)->GetPosition().x, 3.0f, 1e-6);
    EXPECT_NEAR(BodyOf(other)->GetPosition().y, 0.05f, 1e-6);
    // Turning about Y: the body's angle is minus the Y angle.
    m_world->Func_SetAngularVelocity(other, { 0, 2, 0 });
    EXPECT_FLOAT_EQ(BodyOf(other)->GetAngularVelocity(), 2.0f);
    other->PhysicsRotate = 2;
    m_world->Func_SetPhysicsProperty(Game::Enum_PhysicsQueued::E_PhysicsRotate, other);
    m_world->Func_SetAngularVelocity(other, { 0, 2, 0 });
    StepOnce();
    EXPECT_LT(m_world->Func_GetOrientation(other).AnglesXYZ().Y, 0.0f);
    EXPECT_NEAR(m_world->Func_GetAngularVelocity(other).Y, 2.0f, 1e-5);
}

TEST_F(Box2DFixture, PositionsAreInTheParentsSpace)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> holder = Game::Object::Func__New();
    holder->Position = { 1000, 0, 0 };
    holder->PhysicsType = Game::Enum_PhysicsType::E_Disabled;
    holder->PropagatePosition = true;
    scene->Func__Add_Children(holder);
    QEN::StrongPtr<Game::Object> box = AddBox(holder, "Box", { 100, 0, 0 }, kCube);
    EXPECT_NEAR(BodyOf(box)->GetPosition().x, 11.0f, 1e-5);
    m_world->Func_SetPosition(box, { 200, 50, 0 });
    EXPECT_NEAR(BodyOf(box)->GetPosition().x, 12.0f, 1e-5);
    const Root::Vector3 position = m_world->Func_GetPosition(box);
    EXPECT_NEAR(position.X, 200, 1e-3);
    EXPECT_NEAR(position.Y, 50, 1e-3);
    m_world->Func_SetOrientation(box, Root::Vector4::CreateAnglesXYZ({ 0, 0, 0.5f }));
    EXPECT_NEAR(BodyOf(box)->GetAngle(), 0.5f, 1e-5);
    EXPECT_NEAR(m_world->Func_GetOrientation(box).AnglesXYZ().Z, 0.5f, 1e-5);
}

// Position reads under holders whose nests are the identity but for a bit (a negative zero moved by, a turn or a scale
// a float's step from none) and under holders whose nests are the identity itself, in both planes, of stored values
// with negative zeros and of bodies at negative zeros: each read is, bit for bit, what the holder's matrix and its
// inverse give, whether the nest was prepared before the read or the read prepares it.
TEST_F(Box2DFixture, ReadsUnderNestsNearTheIdentityAreThoseOfTheirProducts)
{
    struct Holder {
        const char* name;
        Root::Vector3 position;
        Root::Vector3 scale;
        Root::Vector4 orientation;
        bool propagates;
    };
    const float tiny = 1e-7f;
    const Holder holders[] = {
        { "identity", {}, { 1, 1, 1 }, {}, true },
        { "passing nothing on", { 5, 6, 7 }, { 2, 2, 2 }, Root::Vector4::CreateAnglesXYZ({ 0, 0, 0.5f }), false },
        { "moved by negative zeros", { -0.0f, -0.0f, -0.0f }, { 1, 1, 1 }, {}, true },
        { "moved by a negative zero on Z", { 0, 0, -0.0f }, { 1, 1, 1 }, {}, true },
        { "turned a little", {}, { 1, 1, 1 }, Root::Vector4::CreateAnglesXYZ({ 0, 0, tiny }), true },
        { "turned a little off the plane", {}, { 1, 1, 1 }, Root::Vector4::CreateAnglesXYZ({ tiny, 0, 0 }), true },
        { "scaled a little", {}, { 1, 1, 1.0000001f }, {}, true },
        { "moved a little", { 0, tiny, 0 }, { 1, 1, 1 }, {}, true },
    };
    const Root::Vector3 raws[] = { { 30, 50, 0 }, { -0.0f, -0.0f, -0.0f }, { 1e30f, -1e-30f, 3 }, { 0, 0, -0.0f } };
    const b2Vec2 bodies[] = { { -0.0f, -0.0f }, { 0.125f, -0.5f }, { 1e6f, 3 } };
    for (const Enum_Axis axis : { Enum_Axis::E_XY, Enum_Axis::E_XZ }) {
        QEN::StrongPtr<Game::Scene> scene = MakeScene(axis, {});
        for (const Holder& h : holders) {
            QEN::StrongPtr<Game::Object> holder = Game::Object::Func__New();
            holder->Position = h.position;
            holder->Scale = h.scale;
            holder->Orientation = h.orientation;
            holder->PhysicsType = Game::Enum_PhysicsType::E_Disabled;
            holder->PropagatePosition = h.propagates;
            holder->PropagateScale = h.propagates;
            holder->PropagateOrientation = h.propagates;
            scene->Func__Add_Children(holder);
            QEN::StrongPtr<Game::Object> box = AddBox(holder, "Box", { 1, 2, 3 }, kCube);
            for (const Root::Vector3& raw : raws) {
                for (const b2Vec2& at : bodies) {
                    for (const bool preparedFirst : { true, false }) {
                        SCOPED_TRACE(testing::Message()
                            << (axis == Enum_Axis::E_XZ ? "XZ " : "XY ") << h.name << ", raw " << raw.X << " " << raw.Y
                            << " " << raw.Z << ", body " << at.x << " " << at.y << (preparedFirst ? ", prepared" : ""));
                        box->Set_RawPosition(raw);
                        BodyOf(box)->SetTransform(at, 0.0f);
                        holder->Func_MatrixUnprepare();
                        Root::Vector3 read;
                        if (!preparedFirst)
                            read = m_world->Func_GetPosition(box);
                        const Root::Matrix4x4 nest = holder->Get_MatrixNest();
                        if (preparedFirst)
                            read = m_world->Func_GetPosition(box);
                        Root::Vector3 world = nest.TransformPosition(raw);
                        const b2Vec2 metres = BodyOf(box)->GetPosition();
                        world = axis == Enum_Axis::E_XZ ? Root::Vector3(metres.x * 100.0f, world.Y, metres.y * 100.0f)
                                                        : Root::Vector3(metres.x * 100.0f, metres.y * 100.0f, world.Z);
                        const Root::Vector3 expected = nest.Inverted().TransformPosition(world);
                        EXPECT_EQ(std::memcmp(&read, &expected, sizeof(expected)), 0)
                            << read.X << " " << read.Y << " " << read.Z << " instead of " << expected.X << " "
                            << expected.Y << " " << expected.Z;
                    }
                }
            }
        }
    }
}

// Reads of positions and orientations under parents that differ and change between reads give, bit for bit, what the
// parent's matrix and orientation at that moment give: nothing of an earlier read's parent stays in the answer.
TEST_F(Box2DFixture, ReadsFollowTheirParentsBitForBit)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> holder = Game::Object::Func__New();
    holder->Position = { 1000, 40, 0 };
    holder->Orientation = Root::Vector4::CreateAnglesXYZ({ 0, 0, 0.3f });
    holder->PhysicsType = Game::Enum_PhysicsType::E_Disabled;
    holder->PropagatePosition = true;
    holder->PropagateOrientation = true;
    scene->Func__Add_Children(holder);
    QEN::StrongPtr<Game::Object> held = AddBox(holder, "Held", { 100, -20, 3 }, kCube);
    QEN::StrongPtr<Game::Object> first = AddBox(scene, "First", { -0.0f, 50, -0.0f }, kCube);
    QEN::StrongPtr<Game::Object> second = AddBox(scene, "Second", { 30, 50, 0 }, kCube);
    for (const QEN::StrongPtr<Game::Object>& box : { held, first, second })
        box->PhysicsRotate = 4;
    BodyOf(first)->SetTransform({ -0.0f, 0.25f }, 0.0f);
    BodyOf(second)->SetTransform({ 0.125f, -0.5f }, 0.0f);
    BodyOf(held)->SetTransform({ 11.5f, 1.25f }, 0.7f);

    const auto expectRead = [&](const QEN::StrongPtr<Game::Object>& box) {
        Game::Object& parent = *box->Parent.lock();
        const Root::Matrix4x4 nest = parent.Get_MatrixNest();
        const Root::Vector3 raw = box->Get_RawPosition();
        const Root::Vector3 through = nest.TransformPosition(raw);
        const b2Vec2 at = BodyOf(box)->GetPosition();
        const Root::Vector3 position = nest.Inverted().TransformPosition({ at.x * 100.0f, at.y * 100.0f, through.Z });
        const Root::Vector4 turn = parent.Get_RawOrientationNest();
        Root::Vector3 angles = Root::Vector4::MultiplyQuaternion(turn, box->Get_RawOrientation()).AnglesXYZ();
        angles.Z = BodyOf(box)->GetAngle();
        const Root::Vector4 orientation
            = Root::Vector4::MultiplyQuaternion(turn.Inverted(), Root::Vector4::CreateAnglesXYZ(angles));
        const Root::Vector3 readPosition = m_world->Func_GetPosition(box);
        const Root::Vector4 readOrientation = m_world->Func_GetOrientation(box);
        EXPECT_EQ(std::memcmp(&readPosition, &position, sizeof(position)), 0) << box->Name;
        EXPECT_EQ(std::memcmp(&readOrientation, &orientation, sizeof(orientation)), 0) << box->Name;
        // Both read at once, as the scene reads every moving body after a step, give the same bits.
        Root::Vector3 placed;
        Root::Vector4 turned;
        m_world->ReadPlace(*box, placed, turned);
        EXPECT_EQ(std::memcmp(&placed, &position, sizeof(position)), 0) << box->Name;
        EXPECT_EQ(std::memcmp(&turned, &orientation, sizeof(orientation)), 0) << box->Name;
    };
    for (const QEN::StrongPtr<Game::Object>& box : { first, held, second, second, held, first, first })
        expectRead(box);
    // The holder moves and turns, the scene's bodies turn: each read takes the change.
    holder->Set_RawPosition({ -250, 600, 9 });
    expectRead(held);
    holder->Set_RawOrientation(Root::Vector4::CreateAnglesXYZ({ 0, 0, -1.1f }));
    expectRead(held);
    expectRead(first);
    BodyOf(first)->SetTransform(BodyOf(first)->GetPosition(), 0.2f);
    expectRead(first);
    expectRead(second);
    BodyOf(second)->SetTransform(BodyOf(second)->GetPosition(), 0.2f);
    expectRead(second);
    expectRead(held);
    // Under the scene's identity a stored value that is not finite goes through the products as they give it.
    for (const float odd : { INFINITY, -INFINITY, NAN }) {
        second->Set_RawPosition({ 30, 50, odd });
        expectRead(second);
    }
    second->Set_RawPosition({ 30, 50, -0.0f });
    expectRead(second);
    // A turned scene passes its orientation on only while it propagates it.
    scene->Set_RawOrientation(Root::Vector4::CreateAnglesXYZ({ 0, 0, 0.4f }));
    for (const bool propagates : { false, true, false }) {
        scene->PropagateOrientation = propagates;
        scene->Func_MatrixUnprepare();
        for (const QEN::StrongPtr<Game::Object>& box : { first, second, held })
            expectRead(box);
    }
}

TEST_F(Box2DFixture, VelocitiesTypesAndPropertiesChangeTheBody)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> fixed = AddBox(scene, "Fixed", {}, kCube, Game::Enum_PhysicsType::E_Static);
    m_world->Func_SetVelocity(fixed, { 100, 0, 0 });
    EXPECT_EQ(BodyOf(fixed)->GetLinearVelocity(), b2Vec2(0, 0));

    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 500, 0, 0 }, kCube);
    BodyOf(box)->SetAwake(false);
    m_world->Func_SetVelocity(box, { 100, 0, 3 });
    EXPECT_TRUE(BodyOf(box)->IsAwake());
    EXPECT_EQ(m_world->Func_GetVelocity(box), Root::Vector3(100, 0, 0));
    box->Velocity.Z = 3;
    EXPECT_EQ(m_world->Func_GetVelocity(box), Root::Vector3(100, 0, 3));

    // Density changes the fixtures, not the mass; the unused properties change nothing.
    const float mass = BodyOf(box)->GetMass();
    box->PhysicsDensity = 5;
    m_world->Func_SetPhysicsProperty(Game::Enum_PhysicsQueued::E_PhysicsDensity, box);
    EXPECT_FLOAT_EQ(BodyOf(box)->GetFixtureList()->GetDensity(), 5.0f);
    EXPECT_FLOAT_EQ(BodyOf(box)->GetMass(), mass);
    m_world->Func_SetPhysicsProperty(Game::Enum_PhysicsQueued::E_PhysicsInertiaMultiplier, box);
    EXPECT_FLOAT_EQ(BodyOf(box)->GetMass(), mass);
    // Scale and PhysicsOrientation rebuild the fixtures of the same body.
    b2Body* body = BodyOf(box);
    box->Scale = { 2, 2, 2 };
    m_world->Func_SetScale(box, box->Scale);
    EXPECT_EQ(BodyOf(box), body);
    EXPECT_NEAR(body->GetFixtureList()->GetAABB(0).GetExtents().x, 1.0f, 0.02f);
    m_world->Func_SetPhysicsProperty(Game::Enum_PhysicsQueued::E_PhysicsOrientation, box);
    EXPECT_EQ(BodyOf(box), body);
    EXPECT_FLOAT_EQ(BodyOf(box)->GetMass(), 20.0f);

    // Disabled keeps the body but makes it inactive.
    m_world->Func_SetPhysicsType(box, Game::Enum_PhysicsType::E_Disabled);
    EXPECT_EQ(BodyOf(box), body);
    EXPECT_FALSE(body->IsEnabled());
    m_world->Func_SetPhysicsType(box, Game::Enum_PhysicsType::E_Controlled);
    EXPECT_TRUE(body->IsEnabled());
    EXPECT_EQ(body->GetType(), b2_kinematicBody);

    // Without a body: the type registers, a property does nothing.
    QEN::StrongPtr<Game::Object> loose = Game::Object::Func__New();
    loose->BoundingBox = kCube;
    loose->Parent = scene;
    m_world->Func_SetPhysicsProperty(Game::Enum_PhysicsQueued::E_PhysicsFriction, loose);
    EXPECT_FALSE(BodyOf(loose));
    m_world->Func_SetPhysicsType(loose, Game::Enum_PhysicsType::E_Dynamic);
    EXPECT_TRUE(BodyOf(loose));
}

TEST_F(Box2DFixture, RequestsInsideTheStepWaitForTheTick)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> ground = AddBox(scene, "Ground", {}, kCube, Game::Enum_PhysicsType::E_Static);
    QEN::StrongPtr<Game::Object> box = Game::Object::Func__New();
    box->Position = { 10, 0, 0 };
    box->BoundingBox = kCube;
    box->PhysicsRotate = 0;
    scene->Func__Add_Children(box);
    bool locked = false;
    InsideStep listener([&] {
        locked = m_world->Func_IsLocked();
        m_world->Func_SetOrientation(box, Root::Vector4::CreateAnglesXYZ({ 0, 0, 1 }));
        m_world->Func_SetPosition(box, { 0, 900, 0 });
        m_world->Func_SetPhysicsProperty(Game::Enum_PhysicsQueued::E_PhysicsFriction, box);
        m_world->Func_SetVelocity(box, { 0, 300, 0 });
    });
    m_world->World()->SetContactListener(&listener);
    StepOnce();
    m_world->World()->SetContactListener(const_cast<PhysicsBox2D::CollisionListener*>(m_world->Listener()));
    EXPECT_TRUE(locked);
    EXPECT_EQ(uint32_t(box->PhysicsQueued), 0x1u | 0x4u | 0x100u);
    EXPECT_EQ(BodyOf(box)->GetAngle(), 0.0f);
    // The velocity was taken at once.
    EXPECT_GT(BodyOf(box)->GetLinearVelocity().y, 2.5f);
    EXPECT_FALSE(m_world->Func_IsLocked());
}

TEST_F(Box2DFixture, MoveOnlyWarns)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", {}, kCube);
    for (int i = 0; i < 2; ++i) {
        QEN::LogCapture log;
        m_world->Func_Move(box, { 100, 0, 0 }, {}, 1.0f);
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Warning, "Box2D does not have Move implemented yet!"));
        EXPECT_EQ(log.Count(), 1u);
    }
    EXPECT_EQ(BodyOf(box)->GetPosition(), b2Vec2(0, 0));
}
