// Contacts of real bodies in a world: collision events for the scene, the off-plane limits of touching boxes, contacts
// switched off between boxes apart along the off-plane axis, and the bounce of stacked boxes.
#include "Box2DFixture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using Box2DTest::Box2DFixture;
using Box2DTest::kCube;
using PhysicsBox2D::Enum_Axis;

namespace {

// Spans -5 to 5 along Z, 40 units square in the plane.
const Root::Box kSlab(-20, -20, -5, 40, 40, 10);
// The same slab for the XZ plane: -5 to 5 along Y.
const Root::Box kSlabXZ(-20, -5, -20, 40, 10, 40);

// A vector with x in the plane and the given off-plane component.
Root::Vector3 WithOffPlane(Enum_Axis axis, float x, float offPlane)
{
    return axis == Enum_Axis::E_XZ ? Root::Vector3(x, offPlane, 0) : Root::Vector3(x, 0, offPlane);
}

float OffPlaneOf(Enum_Axis axis, const Root::Vector3& v)
{
    return axis == Enum_Axis::E_XZ ? v.Y : v.Z;
}

} // namespace

TEST_F(Box2DFixture, OffPlaneCasesOfTwoTouchingBoxes)
{
    struct Case {
        float upperZ;
        bool stacked;
        bool enabled;
        float velocityLower, velocityUpper;
        float afterLower, afterUpper;
        float upperMinimum; // the lower box's Maximum is its negative
    };
    // The limits keep the faces apart: the lower box's Z at most the upper's - 10. In the last case the contact's
    // bounce turns +30 into -15 and -20 into +10; the lower box then starts beyond its limit of -0.5, so the step's
    // off-plane move stops it there and halves its speed again.
    const Case cases[] = {
        { 100, true, false, 0, 0, 0, 0, 10 },
        { 5, false, true, 0, 0, 0, 0, 0 },
        { 10, true, false, 0, 0, 0, 0, 10 },
        { 9.5f, true, true, 30, -20, -7.5f, 10, 10 },
    };
    for (const Enum_Axis axis : { Enum_Axis::E_XY, Enum_Axis::E_XZ }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "axis " << int(axis) << " off-plane " << c.upperZ);
            const Root::Box& slab = axis == Enum_Axis::E_XZ ? kSlabXZ : kSlab;
            QEN::StrongPtr<Game::Scene> scene = MakeScene(axis, {});
            QEN::StrongPtr<Game::Object> lower = AddBox(scene, "Lower", { 0, 0, 0 }, slab);
            QEN::StrongPtr<Game::Object> upper = AddBox(scene, "Upper", WithOffPlane(axis, 10, c.upperZ), slab);
            lower->Set_RawVelocity(WithOffPlane(axis, 0, c.velocityLower));
            upper->Set_RawVelocity(WithOffPlane(axis, 0, c.velocityUpper));
            StepOnce();
            // The start is reported whatever the off-plane distance.
            ASSERT_EQ(scene->PhysicsQueuedCollisionStarts.size(), 2u);
            const auto& lowerLimits = RecordOf(lower)->PositionLimits;
            const auto& upperLimits = RecordOf(upper)->PositionLimits;
            ASSERT_EQ(lowerLimits.size(), 1u);
            ASSERT_EQ(upperLimits.size(), 1u);
            EXPECT_EQ(lowerLimits[0].Object.lock(), upper);
            EXPECT_EQ(upperLimits[0].Object.lock(), lower);
            if (c.stacked) {
                EXPECT_FLOAT_EQ(lowerLimits[0].Maximum, -c.upperMinimum);
                EXPECT_FLOAT_EQ(upperLimits[0].Minimum, c.upperMinimum);
                EXPECT_EQ(lowerLimits[0].Minimum, -FLT_MAX);
                EXPECT_EQ(upperLimits[0].Maximum, FLT_MAX);
            } else {
                EXPECT_EQ(lowerLimits[0].Maximum, FLT_MAX);
                EXPECT_EQ(upperLimits[0].Minimum, -FLT_MAX);
            }
            b2Contact* contact = m_world->World()->GetContactList();
            ASSERT_TRUE(contact);
            EXPECT_EQ(contact->IsEnabled(), c.enabled);
            // Only an enabled contact pushes the boxes apart in the plane.
            EXPECT_EQ(m_world->Func_GetPosition(upper).X > 10.0f, c.enabled);
            EXPECT_FLOAT_EQ(OffPlaneOf(axis, lower->Get_RawVelocity()), c.afterLower);
            if (c.velocityLower != 0)
                EXPECT_FLOAT_EQ(OffPlaneOf(axis, lower->Get_RawPosition()), c.upperZ - 10);
            EXPECT_FLOAT_EQ(OffPlaneOf(axis, upper->Get_RawVelocity()), c.afterUpper);
        }
    }
}

// A frame of two steps: the second step's contacts see where the first step's off-plane move left the boxes.
TEST_F(Box2DFixture, EachStepOfAFrameSeesTheOffPlaneMoveOfTheStepBefore)
{
    for (const Enum_Axis axis : { Enum_Axis::E_XY, Enum_Axis::E_XZ }) {
        SCOPED_TRACE(int(axis));
        const Root::Box& slab = axis == Enum_Axis::E_XZ ? kSlabXZ : kSlab;
        QEN::StrongPtr<Game::Scene> scene = MakeScene(axis, {});
        AddBox(scene, "Still", { 0, 0, 0 }, slab, Game::Enum_PhysicsType::E_Static);
        QEN::StrongPtr<Game::Object> leaving = AddBox(scene, "Leaving", WithOffPlane(axis, 10, 0), slab);
        // 15 units a step: the slabs, 10 thick, are apart after the first step.
        leaving->Set_RawVelocity(WithOffPlane(axis, 0, 900));
        m_world->Time = 0.0f;
        StepFrame(2.5 / 60.0);
        EXPECT_FLOAT_EQ(OffPlaneOf(axis, leaving->Get_RawPosition()), 30.0f);
        b2Contact* contact = m_world->World()->GetContactList();
        ASSERT_TRUE(contact);
        ASSERT_TRUE(contact->IsTouching());
        EXPECT_FALSE(contact->IsEnabled());
    }
}

// A step's contacts see the boxes where the frame found them: moved off the plane by a script since the last frame, or
// registered from the scene's queue at the start of this one.
TEST_F(Box2DFixture, AStepsContactsSeeTheBoxesWhereTheFrameFoundThem)
{
    for (const Enum_Axis axis : { Enum_Axis::E_XY, Enum_Axis::E_XZ }) {
        SCOPED_TRACE(int(axis));
        const Root::Box& slab = axis == Enum_Axis::E_XZ ? kSlabXZ : kSlab;
        QEN::StrongPtr<Game::Scene> scene = MakeScene(axis, {});
        AddBox(scene, "Still", { 0, 0, 0 }, slab, Game::Enum_PhysicsType::E_Static);
        QEN::StrongPtr<Game::Object> queued = Game::Object::Func__New();
        queued->BoundingBox = slab;
        queued->Position = WithOffPlane(axis, 10, 0);
        queued->Parent = scene;
        scene->Children.push_back(queued);
        scene->PhysicsQueuedRegisters.push_back(queued);
        StepOnce();
        b2Contact* contact = m_world->World()->GetContactList();
        ASSERT_TRUE(contact);
        ASSERT_TRUE(contact->IsTouching());
        EXPECT_TRUE(contact->IsEnabled());
        queued->Set_RawPosition(WithOffPlane(axis, queued->Get_RawPosition().X, 100));
        StepOnce();
        contact = m_world->World()->GetContactList();
        ASSERT_TRUE(contact);
        ASSERT_TRUE(contact->IsTouching());
        EXPECT_FALSE(contact->IsEnabled());
    }
}

// Two boxes overlapping in the plane, each box given as its faces along the off-plane axis relative to its object,
// both objects at the same off-plane coordinate unless the second comes from the scene's queue elsewhere: the contact
// is on exactly when the boxes overlap along the axis, wherever the shared coordinate lies.
TEST_F(Box2DFixture, BoxesAtOneOffPlaneCoordinateTouchOnlyWhereTheirBoxesOverlap)
{
    struct Case {
        const char* name;
        float at;
        float lowA, highA, lowB, highB;
        float queuedAt; // NaN: registered before the step, at `at`
        bool enabled;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "both straddle 0", 0, -5, 5, -5, 5, nan, true },
        { "both straddle 100", 100, -5, 5, -5, 5, nan, true },
        { "faces meet at the coordinate", 0, 0, 10, -10, 0, nan, false },
        { "boxes on either side", 0, 10, 20, -20, -10, nan, false },
        { "boxes beside it overlap", 0, 10, 20, 15, 25, nan, true },
        { "queued far off", 0, -5, 5, -5, 5, 100, false },
        { "queued within reach", 0, -5, 5, -5, 5, 4, true },
    };
    for (const Enum_Axis axis : { Enum_Axis::E_XY, Enum_Axis::E_XZ }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "axis " << int(axis) << " " << c.name);
            const bool xz = axis == Enum_Axis::E_XZ;
            auto box = [xz](float low, float high) {
                return xz ? Root::Box(-20, low, -20, 40, high - low, 40) : Root::Box(-20, -20, low, 40, 40, high - low);
            };
            QEN::StrongPtr<Game::Scene> scene = MakeScene(axis, {});
            AddBox(scene, "A", WithOffPlane(axis, 0, c.at), box(c.lowA, c.highA), Game::Enum_PhysicsType::E_Static);
            QEN::StrongPtr<Game::Object> b;
            if (std::isnan(c.queuedAt)) {
                b = AddBox(scene, "B", WithOffPlane(axis, 10, c.at), box(c.lowB, c.highB));
            } else {
                b = Game::Object::Func__New();
                b->BoundingBox = box(c.lowB, c.highB);
                b->Position = WithOffPlane(axis, 10, c.queuedAt);
                b->Parent = scene;
                scene->Children.push_back(b);
                scene->PhysicsQueuedRegisters.push_back(b);
            }
            StepOnce();
            b2Contact* contact = m_world->World()->GetContactList();
            ASSERT_TRUE(contact);
            ASSERT_TRUE(contact->IsTouching());
            EXPECT_EQ(contact->IsEnabled(), c.enabled);
            EXPECT_EQ(m_world->Func_GetPosition(b).X > 10.0f, c.enabled);
        }
    }
}

// Hundreds of boxes registered between two steps, on a grid close enough that each overlaps its neighbours: dynamic
// sensors (which the step leaves where they are), kinematic and static boxes. After one step the touching contacts
// are exactly the pairs whose boxes overlap and of which at least one is dynamic.
TEST_F(Box2DFixture, ABurstOfRegisteredBoxesTouchesExactlyWhereTheyOverlap)
{
    struct Placed {
        int x, y;
        Game::Enum_PhysicsType type;
        bool dynamic;
    };
    // 20 units square at multiples of 8: 16 apart they overlap by 4, 24 apart a gap of 4 lies between them.
    const Game::Enum_PhysicsType kinds[]
        = { Game::Enum_PhysicsType::E_Dynamic, Game::Enum_PhysicsType::E_Controlled, Game::Enum_PhysicsType::E_Static };
    std::vector<Placed> placed;
    for (int i = 0; i < 60; ++i) {
        for (int j = 0; j < 40; ++j) {
            if ((i * 7 + j * 13) % 5 < 2)
                placed.push_back({ 8 * i, 8 * j, kinds[(i + 3 * j) % 3], (i + 3 * j) % 3 == 0 });
        }
    }
    ASSERT_GT(placed.size(), 900u);
    std::set<std::pair<size_t, size_t>> expected;
    for (size_t a = 0; a < placed.size(); ++a) {
        for (size_t b = a + 1; b < placed.size(); ++b) {
            if ((placed[a].dynamic || placed[b].dynamic) && std::abs(placed[a].x - placed[b].x) < 20
                && std::abs(placed[a].y - placed[b].y) < 20)
                expected.insert({ a, b });
        }
    }
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    std::map<const Game::Object*, size_t> index;
    auto indexOf
        = [&](const b2Fixture* fixture) { return index.at(&*m_world->RecordOf(fixture->GetBody())->Object.lock()); };
    for (size_t k = 0; k < placed.size(); ++k) {
        QEN::StrongPtr<Game::Object> box = Game::Object::Func__New();
        box->Name = "Box" + std::to_string(k);
        box->Position = Root::Vector3(float(placed[k].x), float(placed[k].y), 0);
        box->BoundingBox = Root::Box(-10, -10, -10, 20, 20, 20);
        box->PhysicsType = placed[k].type;
        box->PhysicsSolid = !placed[k].dynamic;
        scene->Func__Add_Children(box);
        index[&*box] = k;
    }
    StepOnce();
    std::set<std::pair<size_t, size_t>> touching;
    for (b2Contact* contact = m_world->World()->GetContactList(); contact; contact = contact->GetNext()) {
        if (!contact->IsTouching())
            continue;
        const size_t a = indexOf(contact->GetFixtureA());
        const size_t b = indexOf(contact->GetFixtureB());
        EXPECT_TRUE(touching.insert({ std::min(a, b), std::max(a, b) }).second) << a << " and " << b << " twice";
    }
    EXPECT_EQ(touching.size(), expected.size());
    EXPECT_TRUE(touching == expected);
}

// The bodies of a burst registered between two steps, made afresh in the order the world made them in a plain world of
// the same settings: stepped alike, the plain world makes the same contacts in the same order (the order the scene's
// collision events follow and the solver works through) and leaves every body at the same bits.
TEST_F(Box2DFixture, ABurstOfRegisteredBoxesStepsAsThePlainWorldStepsThem)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, -980, 0 });
    AddBox(scene, "Floor", Root::Vector3(0, -40, 0), Root::Box(-1000, -10, -10, 2000, 20, 20),
        Game::Enum_PhysicsType::E_Static);
    // A heap of 20-unit boxes 19 apart, so that each presses into its neighbours from the first step, every seventh one
    // kinematic: bodies enough for several bursts.
    std::vector<QEN::StrongPtr<Game::Object>> boxes;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 30; ++column) {
            QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box" + std::to_string(boxes.size()),
                Root::Vector3(float(19 * column - 285 + row % 3), float(19 * row), 0),
                Root::Box(-10, -10, -10, 20, 20, 20),
                boxes.size() % 7 == 3 ? Game::Enum_PhysicsType::E_Controlled : Game::Enum_PhysicsType::E_Dynamic);
            boxes.push_back(box);
        }
    }
    b2World& world = *m_world->World();
    std::vector<b2Body*> made;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        made.push_back(body);
    // The world lists its bodies newest first.
    std::reverse(made.begin(), made.end());
    ASSERT_GT(made.size(), 600u);

    b2World plain(world.GetGravity());
    plain.SetAllowSleeping(world.GetAllowSleeping());
    plain.SetWarmStarting(world.GetWarmStarting());
    plain.SetContinuousPhysics(world.GetContinuousPhysics());
    plain.SetSubStepping(world.GetSubStepping());
    std::map<const b2Body*, size_t> index;
    std::vector<b2Body*> twins;
    for (b2Body* body : made) {
        b2BodyDef def;
        def.type = body->GetType();
        def.position = body->GetPosition();
        def.angle = body->GetAngle();
        def.linearVelocity = body->GetLinearVelocity();
        def.angularVelocity = body->GetAngularVelocity();
        def.linearDamping = body->GetLinearDamping();
        def.angularDamping = body->GetAngularDamping();
        def.allowSleep = body->IsSleepingAllowed();
        def.awake = body->IsAwake();
        def.fixedRotation = body->IsFixedRotation();
        def.bullet = body->IsBullet();
        def.enabled = body->IsEnabled();
        def.gravityScale = body->GetGravityScale();
        b2Body* twin = plain.CreateBody(&def);
        std::vector<b2Fixture*> fixtures;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            fixtures.push_back(fixture);
        std::reverse(fixtures.begin(), fixtures.end());
        for (b2Fixture* fixture : fixtures) {
            b2FixtureDef fixtureDef;
            fixtureDef.shape = fixture->GetShape();
            fixtureDef.friction = fixture->GetFriction();
            fixtureDef.restitution = fixture->GetRestitution();
            fixtureDef.restitutionThreshold = fixture->GetRestitutionThreshold();
            fixtureDef.density = fixture->GetDensity();
            fixtureDef.isSensor = fixture->IsSensor();
            fixtureDef.filter = fixture->GetFilterData();
            twin->CreateFixture(&fixtureDef);
        }
        if (twin->GetMass() != body->GetMass() || twin->GetInertia() != body->GetInertia()
            || !(twin->GetLocalCenter() == body->GetLocalCenter())) {
            b2MassData mass;
            body->GetMassData(&mass);
            twin->SetMassData(&mass);
        }
        index[body] = twins.size();
        index[twin] = twins.size();
        twins.push_back(twin);
    }

    // Each contact as its two bodies' places in the order of making, and whether it touches.
    auto contactsOf = [&](b2World& of) {
        std::vector<std::tuple<size_t, size_t, bool>> contacts;
        for (b2Contact* contact = of.GetContactList(); contact; contact = contact->GetNext())
            contacts.emplace_back(index.at(contact->GetFixtureA()->GetBody()),
                index.at(contact->GetFixtureB()->GetBody()), contact->IsTouching());
        return contacts;
    };
    for (int step = 0; step < 20; ++step) {
        StepOnce();
        plain.Step(1.0f / 60.0f, 8, 8);
        if (step == 0) {
            const auto contacts = contactsOf(world);
            ASSERT_GT(contacts.size(), 1000u);
            EXPECT_TRUE(contacts == contactsOf(plain)) << "the contacts differ after the first step";
        }
    }
    size_t apart = 0;
    for (size_t i = 0; i < made.size(); ++i) {
        const b2Vec2 a = made[i]->GetPosition();
        const b2Vec2 b = twins[i]->GetPosition();
        if (a.x != b.x || a.y != b.y || made[i]->GetAngle() != twins[i]->GetAngle())
            ++apart;
    }
    EXPECT_EQ(apart, 0u) << "of " << made.size() << " bodies";
}

TEST_F(Box2DFixture, EachTouchingPairStartsAndEndsOnce)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, -980, 0 });
    QEN::StrongPtr<Game::Object> ground = AddBox(
        scene, "Ground", { 0, 0, 0 }, Root::Box(-500, -50, -50, 1000, 100, 100), Game::Enum_PhysicsType::E_Static);
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 0, 200, 0 }, Root::Box(-50, -50, -50, 100, 100, 100));
    for (int i = 0; i < 180; ++i)
        StepOnce();
    ASSERT_EQ(scene->PhysicsQueuedCollisionStarts.size(), 2u);
    EXPECT_TRUE(scene->PhysicsQueuedCollisionEnds.empty());
    EXPECT_NEAR(m_world->Func_GetPosition(box).Y, 100, 1.5);
    m_world->Func_UnregisterObject(box);
    ASSERT_EQ(scene->PhysicsQueuedCollisionEnds.size(), 2u);
    EXPECT_TRUE(RecordOf(ground)->PositionLimits.empty());
}

TEST_F(Box2DFixture, DestroyingABodyEndsEachOfItsContacts)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> left = AddBox(scene, "Left", { -30, 0, 0 }, kSlab, Game::Enum_PhysicsType::E_Static);
    QEN::StrongPtr<Game::Object> middle = AddBox(scene, "Middle", { 0, 0, 0 }, kSlab);
    QEN::StrongPtr<Game::Object> right = AddBox(scene, "Right", { 30, 0, 0 }, kSlab, Game::Enum_PhysicsType::E_Static);
    StepOnce();
    ASSERT_EQ(scene->PhysicsQueuedCollisionStarts.size(), 4u);
    ASSERT_EQ(RecordOf(left)->PositionLimits.size(), 1u);
    ASSERT_EQ(RecordOf(right)->PositionLimits.size(), 1u);
    ASSERT_EQ(RecordOf(middle)->PositionLimits.size(), 2u);
    m_world->Func_UnregisterObject(middle);
    EXPECT_EQ(scene->PhysicsQueuedCollisionEnds.size(), 4u);
    EXPECT_TRUE(RecordOf(left)->PositionLimits.empty());
    EXPECT_TRUE(RecordOf(right)->PositionLimits.empty());
}

TEST_F(Box2DFixture, AContactOfAGoneObjectEndsWithThatSideEmpty)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> wall = AddBox(scene, "Wall", { 0, 0, 0 }, kSlab, Game::Enum_PhysicsType::E_Static);
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 10, 0, 0 }, kSlab);
    StepOnce();
    ASSERT_EQ(scene->PhysicsQueuedCollisionStarts.size(), 2u);
    scene->PhysicsQueuedCollisionStarts.clear();
    scene->Func__Remove_Children(box);
    box.reset();
    // The body goes at the start of the next step, after its object.
    StepOnce();
    ASSERT_EQ(scene->PhysicsQueuedCollisionEnds.size(), 2u);
    const QEN::StrongPtr<Game::Object> first = scene->PhysicsQueuedCollisionEnds[0].lock();
    const QEN::StrongPtr<Game::Object> second = scene->PhysicsQueuedCollisionEnds[1].lock();
    EXPECT_TRUE((first == wall && !second) || (!first && second == wall));
    EXPECT_TRUE(RecordOf(wall)->PositionLimits.empty());
    EXPECT_TRUE(scene->PhysicsQueuedCollisionStarts.empty());
}

TEST_F(Box2DFixture, SensorsReportContactsAndGainLimits)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> wall = AddBox(scene, "Wall", { 0, 0, 0 }, kSlab, Game::Enum_PhysicsType::E_Static);
    QEN::StrongPtr<Game::Object> ghost = Game::Object::Func__New();
    ghost->PhysicsSolid = false;
    ghost->BoundingBox = kSlab;
    ghost->Position = { 10, 0, 0 };
    scene->Func__Add_Children(ghost);
    StepOnce();
    EXPECT_EQ(scene->PhysicsQueuedCollisionStarts.size(), 2u);
    EXPECT_EQ(RecordOf(ghost)->PositionLimits.size(), 1u);
    // It pushes nothing and is pushed by nothing.
    EXPECT_FLOAT_EQ(m_world->Func_GetPosition(ghost).X, 10.0f);
}

// The off-plane limits are the listener's own bookkeeping: a contact's begin adds one to each side and its end takes
// them away again. Nothing a script can do to the objects between the two (its collision handlers run after the
// step, from the scene's queue) leaves an end without its limits, so the listener's check of that is an invariant.
TEST_F(Box2DFixture, WhatAScriptDoesToTouchingObjectsKeepsEachContactsLimitsPaired)
{
    struct Case {
        const char* name;
        void (*change)(PhysicsBox2D::Physics& world, Game::Scene& scene, QEN::StrongPtr<Game::Object>& a);
    };
    const Case cases[] = {
        { "registered again",
            [](PhysicsBox2D::Physics& world, Game::Scene&, QEN::StrongPtr<Game::Object>& a) {
                world.Func_RegisterObject(a);
            } },
        { "unregistered",
            [](PhysicsBox2D::Physics& world, Game::Scene&, QEN::StrongPtr<Game::Object>& a) {
                world.Func_UnregisterObject(a);
            } },
        { "dropped",
            [](PhysicsBox2D::Physics&, Game::Scene& scene, QEN::StrongPtr<Game::Object>& a) {
                scene.Func__Remove_Children(a);
                a.reset();
            } },
        { "moved away",
            [](PhysicsBox2D::Physics& world, Game::Scene&, QEN::StrongPtr<Game::Object>& a) {
                world.Func_SetPosition(a, Root::Vector3(5000, 0, 0));
            } },
        { "shapes gone",
            [](PhysicsBox2D::Physics& world, Game::Scene&, QEN::StrongPtr<Game::Object>& a) {
                a->BoundingBox = Root::Box();
                world.Func_RegisterObject(a);
            } },
        { "in another world and back",
            [](PhysicsBox2D::Physics& world, Game::Scene&, QEN::StrongPtr<Game::Object>& a) {
                QEN::StrongPtr<PhysicsBox2D::Physics> other = PhysicsBox2D::Physics::Func__New();
                other->Func_RegisterObject(a);
                world.Func_RegisterObject(a);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
        QEN::StrongPtr<Game::Object> a = AddBox(scene, "A", { 0, 0, 0 }, kSlab);
        QEN::StrongPtr<Game::Object> b = AddBox(scene, "B", { 10, 0, 0 }, kSlab, Game::Enum_PhysicsType::E_Static);
        StepOnce();
        ASSERT_EQ(RecordOf(b)->PositionLimits.size(), 1u);
        c.change(*m_world, *scene, a);
        for (int i = 0; i < 3; ++i)
            StepOnce();
        if (a)
            m_world->Func_UnregisterObject(a);
        m_world->Func_UnregisterObject(b);
        // Every contact ended (B's unregistration ends what is left), and each end found the limits its begin added.
        EXPECT_EQ(scene->PhysicsQueuedCollisionStarts.size(), scene->PhysicsQueuedCollisionEnds.size());
    }
}

namespace {

struct PlaneScene {
    PhysicsBox2D::Physics& world;
    QEN::StrongPtr<Game::Scene> scene;
    // The registered boxes; an empty entry is a box gone from the world or one whose object went.
    std::vector<QEN::StrongPtr<Game::Object>> boxes;
};

void SetOffPlane(Game::Object& object, float at)
{
    Root::Vector3 position = object.Get_RawPosition();
    position.Z = at;
    object.Set_RawPosition(position);
}

void AllAt(PlaneScene& s, float at)
{
    for (QEN::StrongPtr<Game::Object>& box : s.boxes)
        if (box)
            SetOffPlane(*box, at);
}

// A box registered by a script at coordinate 0, away from the others, held only by the list.
void Join(PlaneScene& s, const Root::Box& faces)
{
    QEN::StrongPtr<Game::Object> box = Game::Object::Func__New();
    box->BoundingBox = faces;
    box->Position = { float(s.boxes.size()) * 500.0f, 0, 0 };
    box->PhysicsType = Game::Enum_PhysicsType::E_Static;
    box->Parent = s.scene;
    s.world.Func_RegisterObject(box);
    s.boxes.push_back(box);
}

// Read from the objects themselves: every registered box whose object lives has its faces along the axis more than
// the listener's reach either side of its object's coordinate, still apart from it when added to it, and that
// coordinate is one for all.
bool ShareThePlane(const std::vector<QEN::StrongPtr<Game::Object>>& boxes, Enum_Axis axis)
{
    bool any = false;
    float common = 0.0f;
    for (const QEN::StrongPtr<Game::Object>& box : boxes) {
        if (!box)
            continue;
        const bool xz = axis == Enum_Axis::E_XZ;
        const float at = OffPlaneOf(axis, box->Position);
        const float low = xz ? box->BoundingBox.Y : box->BoundingBox.Z;
        const float high = low + (xz ? box->BoundingBox.Height : box->BoundingBox.Depth);
        if ((any && at != common) || !(low < -1e-3f && high > 1e-3f && at + low < at && at < at + high))
            return false;
        any = true;
        common = at;
    }
    return any;
}

// Faces 10 to 20 along Z: beside the plane of coordinate 0.
const Root::Box kBeside(-50, -50, 10, 100, 100, 10);
// Within the listener's reach of the coordinate along Z.
const Root::Box kThin(-50, -50, -5e-4f, 100, 100, 1e-3f);
// Straddling along Z, beside the plane along Y.
const Root::Box kOnlyAlongZ(-50, 10, -50, 100, 10, 100);

} // namespace

// The step skips every contact's look at its bodies' states while the boxes share one plane. Each change a script can
// make between two steps is followed by one step, and the world's answer is held against one read from the objects.
TEST_F(Box2DFixture, TheSharedPlaneIsTakenAgainAfterEveryChangeOfABoxOrItsCoordinate)
{
    const struct {
        const char* name;
        void (*change)(PlaneScene&);
        bool shared;
    } steps[] = {
        { "three cubes at 0", [](PlaneScene&) {}, true },
        { "all at 300", [](PlaneScene& s) { AllAt(s, 300.0f); }, true },
        { "all where a face adds nothing to the coordinate", [](PlaneScene& s) { AllAt(s, 1e10f); }, false },
        { "all back at 0", [](PlaneScene& s) { AllAt(s, 0.0f); }, true },
        { "all at minus 0", [](PlaneScene& s) { AllAt(s, -0.0f); }, true },
        { "one at 10", [](PlaneScene& s) { SetOffPlane(*s.boxes[1], 10.0f); }, false },
        { "that one back", [](PlaneScene& s) { SetOffPlane(*s.boxes[1], 0.0f); }, true },
        { "one not finite", [](PlaneScene& s) { SetOffPlane(*s.boxes[2], std::nanf("")); }, false },
        { "that one back again", [](PlaneScene& s) { SetOffPlane(*s.boxes[2], 0.0f); }, true },
        { "a box beside the plane joins", [](PlaneScene& s) { Join(s, kBeside); }, false },
        { "it is unregistered",
            [](PlaneScene& s) {
                s.world.Func_UnregisterObject(s.boxes.back());
                s.boxes.back() = nullptr;
            },
            true },
        { "another beside it joins", [](PlaneScene& s) { Join(s, kBeside); }, false },
        { "its object goes", [](PlaneScene& s) { s.boxes.back() = nullptr; }, true },
        { "a cube thins and is registered again",
            [](PlaneScene& s) {
                s.boxes[0]->BoundingBox = kThin;
                s.world.Func_RegisterObject(s.boxes[0]);
            },
            false },
        { "it grows back",
            [](PlaneScene& s) {
                s.boxes[0]->BoundingBox = kCube;
                s.world.Func_RegisterObject(s.boxes[0]);
            },
            true },
        { "a box straddling only along Z joins", [](PlaneScene& s) { Join(s, kOnlyAlongZ); }, true },
        { "the world turns to XZ", [](PlaneScene& s) { s.world.Axis = Enum_Axis::E_XZ; }, false },
        { "and back to XY", [](PlaneScene& s) { s.world.Axis = Enum_Axis::E_XY; }, true },
        { "a cube elsewhere comes from the queue",
            [](PlaneScene& s) {
                QEN::StrongPtr<Game::Object> box = Game::Object::Func__New();
                box->BoundingBox = kCube;
                box->Position = { -5000, 0, 40 };
                box->Parent = s.scene;
                s.scene->Children.push_back(box);
                s.scene->PhysicsQueuedRegisters.push_back(box);
                s.boxes.push_back(box);
            },
            false },
        { "it comes to the others", [](PlaneScene& s) { SetOffPlane(*s.boxes.back(), 0.0f); }, true },
    };
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    PlaneScene s { *m_world, scene, {} };
    for (int i = 0; i < 3; ++i)
        s.boxes.push_back(AddBox(scene, "Cube", { float(i) * 500.0f, 0, 0 }, kCube));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const size_t bodies = m_world->BodyCount();
        step.change(s);
        StepOnce();
        ASSERT_EQ(ShareThePlane(s.boxes, m_world->Axis), step.shared);
        EXPECT_EQ(m_world->BoxesShareThePlane(), step.shared);
        if (std::string(step.name) == "its object goes")
            EXPECT_EQ(m_world->BodyCount(), bodies - 1);
    }
}
