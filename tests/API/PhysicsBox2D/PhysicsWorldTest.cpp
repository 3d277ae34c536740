// The world's step on real Game scenes: free fall against the closed form on both planes, the time accumulator,
// off-plane gravity and motion with its limits, the scene's queues, and what a world leaves behind when it goes.
#include "Base/LogCapture.h"
#include "Box2DFixture.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Box2DTest::Box2DFixture;
using Box2DTest::FallenHeight;
using Box2DTest::kCube;
using PhysicsBox2D::Enum_Axis;

TEST_F(Box2DFixture, ABoxFallsAsTheClosedFormOnEitherPlane)
{
    for (Enum_Axis axis : { Enum_Axis::E_XY, Enum_Axis::E_XZ }) {
        SCOPED_TRACE(int(axis));
        QEN::StrongPtr<Game::Scene> scene = MakeScene(axis, { 0, -980, 0 });
        QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 30, 1000, 7 }, kCube);
        ASSERT_TRUE(BodyOf(box));
        for (int n = 1; n <= 120; ++n) {
            StepOnce();
            const Root::Vector3 position = m_world->Func_GetPosition(box);
            ASSERT_NEAR(position.Y, FallenHeight(1000, n), 0.05) << n;
            ASSERT_NEAR(position.X, 30, 1e-3);
            ASSERT_NEAR(position.Z, 7, 1e-3);
        }
        if (axis == Enum_Axis::E_XY) {
            // The off-plane axis is Z: the step leaves it alone.
            EXPECT_EQ(box->Get_RawVelocity().Z, 0.0f);
            EXPECT_EQ(box->Get_RawPosition().Z, 7.0f);
        } else {
            // Gravity is off-plane: the world itself has none, the step moves the object.
            EXPECT_EQ(m_world->World()->GetGravity(), b2Vec2(0, 0));
            EXPECT_NEAR(box->Get_RawVelocity().Y, -980.0 * 120 / 60, 1e-2);
        }
    }
}

TEST_F(Box2DFixture, TheAccumulatorRunsOnlyWholeStepsAndDropsTheSurplus)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, -1000, -500 });
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 0, 0, 0 }, kCube);
    EXPECT_EQ(m_world->Func_GetGravity(), Root::Vector3(0, -1000, -500));
    EXPECT_EQ(m_world->World()->GetGravity(), b2Vec2(0, -10));
    struct Case {
        float time;
        double frame;
        int steps; // Box2D steps that run
        int due; // steps consumed, whose time off-plane gravity acts for
        float left;
    };
    const Case cases[] = {
        { 0.0f, 0.01, 0, 0, 0.01f },
        { 0.02f, 0.015, 2, 2, 0.035f - 2.0f / 60.0f },
        // Worth 100 steps (a stored value): 30 run, and off-plane gravity acts for all 100/60 s.
        { 100 * (1.0f / 60.0f), 0.0, 30, 100, 0.0f },
        // A negative time (a stored value) runs nothing and comes back into the range of one step; no gravity
        // acts for it.
        { -0.05f, 0.01, 0, 0, 0.01f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        box->Set_RawVelocity({});
        box->Set_RawPosition({});
        b2Body* body = BodyOf(box);
        body->SetTransform({ 0, 0 }, 0);
        body->SetLinearVelocity({ 0, 0 });
        m_world->Time = c.time;
        StepFrame(c.frame);
        EXPECT_NEAR(m_world->Time, c.left, 1e-6);
        EXPECT_FALSE(m_world->Updating);
        // Planar gravity acts through the Box2D steps that ran, off-plane gravity for every due step.
        EXPECT_NEAR(body->GetLinearVelocity().y, -10.0 * c.steps / 60.0, 1e-4);
        EXPECT_NEAR(box->Get_RawVelocity().Z, -500.0 * c.due / 60.0, 1e-3);
        EXPECT_TRUE(scene->PhysicsQueuedRegisters.empty());
        EXPECT_TRUE(scene->PhysicsQueuedUnregisters.empty());
    }
}

// A stored or scripted time that is not finite, or absurdly long, must not freeze the world for good.
TEST_F(Box2DFixture, ATimeNotFiniteOrBeyondADayIsAnErrorAndTheWorldStepsOn)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, -1000, 0 });
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 0, 0, 0 }, kCube);
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float time;
        const char* error; // nullptr: none
        int steps;
    };
    const Case cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), "Physics time is not finite (nan s): it starts again from 0.", 0 },
        { infinity, "Physics time is not finite (inf s): it starts again from 0.", 0 },
        { -infinity, "Physics time is not finite (-inf s): it starts again from 0.", 0 },
        { 1e30f, "Physics time 1e+30 s is out of range: clamped to 86400 s.", 30 },
        { -1e30f, "Physics time -1e+30 s is out of range: clamped to -86400 s.", 0 },
        // A day is the longest time allowed.
        { 86400.0f, nullptr, 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        b2Body* body = BodyOf(box);
        body->SetTransform({ 0, 0 }, 0);
        body->SetLinearVelocity({ 0, 0 });
        m_world->Time = c.time;
        QEN::LogCapture log;
        StepFrame(0.0);
        if (c.error) {
            EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, c.error)) << log.Text();
        } else {
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        }
        EXPECT_TRUE(std::isfinite(m_world->Time));
        EXPECT_LT(std::fabs(m_world->Time), 1.0f / 60.0f);
        EXPECT_NEAR(body->GetLinearVelocity().y, -10.0 * c.steps / 60.0, 1e-4);
        // Afterwards each frame of a step runs one again.
        for (int n = 1; n <= 3; ++n) {
            StepOnce();
            EXPECT_NEAR(body->GetLinearVelocity().y, -10.0 * (c.steps + n) / 60.0, 1e-4) << n;
        }
    }
}

TEST_F(Box2DFixture, OffPlaneMotionStopsAtItsLimits)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 0, 0, 0 }, kCube);
    QEN::StrongPtr<Game::Object> other
        = AddBox(scene, "Other", { 5000, 0, 20 }, kCube, Game::Enum_PhysicsType::E_Static);
    // Free: 60 units/s moves one unit a step.
    box->Set_RawVelocity({ 0, 0, 60 });
    StepOnce();
    EXPECT_FLOAT_EQ(box->Get_RawPosition().Z, 1.0f);
    EXPECT_FLOAT_EQ(box->Get_RawVelocity().Z, 60.0f);
    // A limit of at most the other's Z - 18.5 stops it exactly there and halves the speed.
    RecordOf(box)->PositionLimits.push_back({ other, -FLT_MAX, -18.5f });
    StepOnce();
    EXPECT_FLOAT_EQ(box->Get_RawPosition().Z, 1.5f);
    EXPECT_FLOAT_EQ(box->Get_RawVelocity().Z, 30.0f);
    // Contradictory limits: only the speed halves.
    RecordOf(box)->PositionLimits.push_back({ other, 0.0f, FLT_MAX });
    StepOnce();
    EXPECT_FLOAT_EQ(box->Get_RawPosition().Z, 1.5f);
    EXPECT_FLOAT_EQ(box->Get_RawVelocity().Z, 15.0f);
    EXPECT_FLOAT_EQ(box->Get_RawPosition().X, 0.0f);
}

// The off-plane passes reach every object of the scene's tree, in shallow trees and in trees deeper than 64 levels,
// and no object of another tree, even one whose body is in this world.
TEST_F(Box2DFixture, OffPlaneMotionAndGravityReachEveryObjectOfTheSceneAtAnyDepth)
{
    for (int depth : { 1, 3, 64, 65, 100 }) {
        SCOPED_TRACE(depth);
        QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, 0, -600 });
        std::vector<QEN::StrongPtr<Game::Object>> objects;
        QEN::StrongPtr<Game::Object> parent = scene;
        for (int level = 0; level < depth; ++level) {
            // A sibling at each level, so that the walk also goes on after a branch ends.
            objects.push_back(AddBox(parent, "Leaf", { 0, 200, 0 }, kCube));
            parent = AddBox(parent, "Chain", { 200, 0, 0 }, kCube);
            objects.push_back(parent);
        }
        QEN::StrongPtr<Game::Object> elsewhere = Game::Object::Func__New();
        QEN::StrongPtr<Game::Object> outsider = AddBox(elsewhere, "Outsider", { -400, 0, 0 }, kCube);
        m_world->Func_RegisterObject(outsider);
        ASSERT_TRUE(BodyOf(outsider));
        for (const QEN::StrongPtr<Game::Object>& object : objects)
            object->Set_RawVelocity({ 0, 0, 60 });
        outsider->Set_RawVelocity({ 0, 0, 60 });
        StepOnce();
        for (size_t i = 0; i < objects.size(); ++i) {
            EXPECT_FLOAT_EQ(objects[i]->Get_RawVelocity().Z, 50.0f) << i;
            EXPECT_FLOAT_EQ(objects[i]->Get_RawPosition().Z, 50.0f / 60.0f) << i;
        }
        EXPECT_EQ(outsider->Get_RawVelocity().Z, 60.0f);
        EXPECT_EQ(outsider->Get_RawPosition().Z, 0.0f);
        m_world->Func_UnregisterObject(outsider);
    }
}

// A scene at rest off the plane still moves in it; an off-plane speed or gravity moves a body off the plane in the
// very step it appears in, however the body or the speed came: set on a body at rest, registered with one by a script
// or from the scene's queue, on either plane.
TEST_F(Box2DFixture, AnOffPlaneSpeedMovesItsBodyInTheStepItAppearsIn)
{
    enum class Start { SetAtRest, Registered, Queued, Gravity };
    const struct {
        Start start;
        Enum_Axis axis;
    } cases[] = {
        { Start::SetAtRest, Enum_Axis::E_XY },
        { Start::SetAtRest, Enum_Axis::E_XZ },
        { Start::Registered, Enum_Axis::E_XY },
        { Start::Queued, Enum_Axis::E_XY },
        { Start::Queued, Enum_Axis::E_XZ },
        { Start::Gravity, Enum_Axis::E_XY },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.start) * 10 + int(c.axis));
        const bool xz = c.axis == Enum_Axis::E_XZ;
        // Each plane's own "down" for the falling box beside the mover.
        const Root::Vector3 down = xz ? Root::Vector3(0, 0, -980) : Root::Vector3(0, -980, 0);
        const Root::Vector3 offGravity = xz ? Root::Vector3(0, -600, 0) : Root::Vector3(0, 0, -600);
        QEN::StrongPtr<Game::Scene> scene = MakeScene(c.axis, c.start == Start::Gravity ? offGravity : down);
        QEN::StrongPtr<Game::Object> faller = AddBox(scene, "Faller", { -5000, 0, 0 }, kCube);
        QEN::StrongPtr<Game::Object> mover = AddBox(scene, "Mover", { 5000, 0, 0 }, kCube);
        const Root::Vector3 speed = xz ? Root::Vector3(0, 60, 0) : Root::Vector3(0, 0, 60);
        auto off = [xz](const QEN::StrongPtr<Game::Object>& object) {
            return xz ? object->Get_RawPosition().Y : object->Get_RawPosition().Z;
        };
        // A step with nothing moving off the plane but gravity along it: the faller falls in the plane.
        StepOnce();
        if (c.start != Start::Gravity)
            EXPECT_LT(BodyOf(faller)->GetLinearVelocity().y, 0.0f);
        EXPECT_FLOAT_EQ(off(mover), c.start == Start::Gravity ? -10.0f / 60.0f : 0.0f);
        QEN::StrongPtr<Game::Object> moved = mover;
        // A moving box that joins the scene during the run, away from the other two.
        auto newMover = [&] {
            moved = Game::Object::Func__New();
            moved->BoundingBox = kCube;
            moved->Position = xz ? Root::Vector3(0, 0, 5000) : Root::Vector3(0, 5000, 0);
            moved->Velocity = speed;
            moved->Parent = scene;
            scene->Children.push_back(moved);
        };
        switch (c.start) {
        case Start::SetAtRest:
            mover->Set_RawVelocity(speed);
            break;
        case Start::Registered:
            newMover();
            m_world->Func_RegisterObject(moved);
            break;
        case Start::Queued:
            newMover();
            scene->PhysicsQueuedRegisters.push_back(moved);
            break;
        case Start::Gravity:
            break;
        }
        StepOnce();
        ASSERT_TRUE(BodyOf(moved));
        // Free motion: one 1/60 s step at 60 units/s, or two under 600 units/s^2 (10 units/s more each).
        EXPECT_FLOAT_EQ(off(moved), c.start == Start::Gravity ? -30.0f / 60.0f : 1.0f);
        if (c.start == Start::Gravity)
            EXPECT_FLOAT_EQ(off(faller), off(moved));
    }
}

TEST_F(Box2DFixture, QueuesAreDrainedAtTheStartOfTheStep)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> kept = AddBox(scene, "Kept", { 0, 0, 0 }, kCube);
    QEN::StrongPtr<Game::Object> queued = Game::Object::Func__New();
    queued->BoundingBox = kCube;
    queued->Parent = scene;
    scene->Children.push_back(queued);
    scene->PhysicsQueuedRegisters.push_back(queued);
    {
        QEN::StrongPtr<Game::Object> dead = Game::Object::Func__New();
        scene->PhysicsQueuedRegisters.push_back(dead);
    }
    const uint32_t removed = kept->PhysicsBody;
    kept->PhysicsBody = 0;
    scene->PhysicsQueuedUnregisters.push_back(removed);
    ASSERT_EQ(m_world->BodyCount(), 1u);
    StepFrame(0.001);
    EXPECT_TRUE(BodyOf(queued));
    EXPECT_FALSE(BodyOf(kept));
    EXPECT_EQ(m_world->BodyCount(), 1u);
    EXPECT_TRUE(scene->PhysicsQueuedRegisters.empty());
    EXPECT_TRUE(scene->PhysicsQueuedUnregisters.empty());
}

TEST_F(Box2DFixture, ABodyWhoseObjectIsGoneTouchesNothingAndGoesAtTheNextStep)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> ground = AddBox(scene, "Ground", { 0, 0, 0 }, kCube, Game::Enum_PhysicsType::E_Static);
    {
        // Registered by a script and dropped: the object has no parent link keeping it.
        QEN::StrongPtr<Game::Object> lost = Game::Object::Func__New();
        lost->BoundingBox = kCube;
        lost->Parent = scene;
        m_world->Func_RegisterObject(lost);
        ASSERT_TRUE(BodyOf(lost));
        // It overlaps the ground, but the contact would only begin inside the next step.
    }
    EXPECT_EQ(m_world->BodyCount(), 2u);
    StepOnce();
    EXPECT_EQ(m_world->BodyCount(), 1u);
    StepOnce();
    EXPECT_TRUE(scene->PhysicsQueuedCollisionStarts.empty());
    EXPECT_TRUE(RecordOf(ground)->PositionLimits.empty());
}

TEST_F(Box2DFixture, AWorldThatGoesClearsTheBodiesOfItsObjects)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 0, 0, 0 }, kCube);
    QEN::StrongPtr<Game::Object> ground
        = AddBox(scene, "Ground", { 0, -50, 0 }, kCube, Game::Enum_PhysicsType::E_Static);
    StepOnce();
    EXPECT_NE(box->PhysicsBody, 0u);
    scene->Physics = nullptr;
    m_world = nullptr;
    EXPECT_EQ(box->PhysicsBody, 0u);
    EXPECT_EQ(ground->PhysicsBody, 0u);
}

// A script can step a world it made without a scene: the failed check is an Error and nothing steps.
TEST_F(Box2DFixture, StepWithoutItsSceneIsAnErrorNotAStop)
{
    MakeScene(Enum_Axis::E_XY, {});
    m_world->Scene = QEN::WeakPtr<Game::Scene>();
    const float before = m_world->Time;
    QEN::LogCapture log;
    m_world->Func_Step();
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Failed assertion: m_Scene")) << log.Text();
    EXPECT_EQ(m_world->Time, before);
}

// Bodies go in any order, by unregistering and by their objects going; each step still reads every remaining body's
// place along the off-plane axis, and only those bodies.
TEST_F(Box2DFixture, EachStepReadsEveryRemainingBodyWhateverOrderBodiesWent)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    std::vector<QEN::StrongPtr<Game::Object>> boxes;
    for (int i = 0; i < 8; ++i)
        boxes.push_back(AddBox(scene, "Box" + std::to_string(i), { float(i) * 500.0f, 0, 0 }, kCube));
    {
        // Registered by a script and dropped between the others.
        QEN::StrongPtr<Game::Object> lost = Game::Object::Func__New();
        lost->BoundingBox = kCube;
        lost->Position = { -2000, 0, 0 };
        lost->Parent = scene;
        m_world->Func_RegisterObject(lost);
    }
    boxes.push_back(AddBox(scene, "Last", { 8000, 0, 0 }, kCube));
    ASSERT_EQ(m_world->BodyCount(), 10u);
    // The first, a middle one, the last and the one that took a gone one's place.
    for (int gone : { 0, 4, 8, 7 })
        m_world->Func_UnregisterObject(boxes[size_t(gone)]);
    const std::vector<int> kept { 1, 2, 3, 5, 6 };
    for (int round = 0; round < 3; ++round) {
        for (int i : kept) {
            QEN::StrongPtr<Game::Object>& box = boxes[size_t(i)];
            box->Set_RawPosition({ box->Get_RawPosition().X, 0, float(10 * i + round) });
        }
        StepOnce();
        EXPECT_EQ(m_world->BodyCount(), kept.size());
        for (int i : kept) {
            SCOPED_TRACE(i);
            const PhysicsBox2D::Physics::BodyWatch* state = m_world->WatchOf(BodyOf(boxes[size_t(i)]));
            ASSERT_TRUE(state);
            EXPECT_EQ(state->object, boxes[size_t(i)].Ptr());
            EXPECT_EQ(state->position, float(10 * i + round));
        }
        for (int gone : { 0, 4, 7, 8 })
            EXPECT_FALSE(BodyOf(boxes[size_t(gone)]));
    }
}

// An object's body is found by its handle whatever place the object names for it: the place it was given, one that
// another body took since, none, or one beyond the list; a gone body is found for no object, whatever place remains.
TEST_F(Box2DFixture, ABodyIsFoundByItsHandleWhateverPlaceItsObjectNames)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    std::vector<QEN::StrongPtr<Game::Object>> boxes;
    std::vector<b2Body*> bodies;
    for (int i = 0; i < 5; ++i) {
        boxes.push_back(AddBox(scene, "Box" + std::to_string(i), { float(i) * 500.0f, 0, 0 }, kCube));
        bodies.push_back(BodyOf(boxes.back()));
        ASSERT_TRUE(bodies.back());
    }
    // The first goes: the last takes its place in the lists.
    const uint16_t gonePlace = boxes[0]->PhysicsBodyPlace;
    const uint32_t goneHandle = boxes[0]->PhysicsBody;
    m_world->Func_UnregisterObject(boxes[0]);
    ASSERT_EQ(boxes[0]->PhysicsBody, 0u);
    const uint16_t places[] = { 0, 1, 2, 3, 4, 5, 6, 1000, UINT16_MAX };
    for (uint16_t place : places) {
        SCOPED_TRACE(place);
        for (int i = 1; i < 5; ++i) {
            SCOPED_TRACE(i);
            boxes[size_t(i)]->PhysicsBodyPlace = place;
            EXPECT_EQ(BodyOf(boxes[size_t(i)]), bodies[size_t(i)]);
            EXPECT_EQ(m_world->RecordOf(bodies[size_t(i)])->Object.lock(), boxes[size_t(i)]);
            EXPECT_EQ(m_world->ReadPosition(*boxes[size_t(i)]).X, float(i) * 500.0f);
        }
        // The gone body's handle, kept by a copy of its object.
        boxes[0]->PhysicsBody = goneHandle;
        boxes[0]->PhysicsBodyPlace = place;
        EXPECT_FALSE(BodyOf(boxes[0]));
    }
    boxes[0]->PhysicsBodyPlace = gonePlace;
    EXPECT_FALSE(BodyOf(boxes[0]));
    boxes[0]->PhysicsBody = 0;
    // An object that names another's handle and place finds that body, as the handle says.
    QEN::StrongPtr<Game::Object> named = Game::Object::Func__New();
    named->PhysicsBody = boxes[2]->PhysicsBody;
    named->PhysicsBodyPlace = 0;
    EXPECT_EQ(BodyOf(named), bodies[2]);
}

// Worlds of every size around the walk's look-ahead, with bodies whose objects went before the first step and others
// that go between two steps, at the start, the middle and the end of the list: each step still reads every remaining
// body's place and removes exactly the bodies of gone objects.
TEST_F(Box2DFixture, EachStepReadsEveryRemainingBodyOfAWorldOfAnySize)
{
    for (int count : { 1, 2, 7, 8, 9, 16, 17, 18, 33, 100 }) {
        SCOPED_TRACE(count);
        QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
        // Every fourth body a script's object dropped at once, every fourth from the second one dropped after the
        // first step, the rest children of the scene.
        std::vector<QEN::StrongPtr<Game::Object>> kept(static_cast<size_t>(count));
        std::vector<QEN::StrongPtr<Game::Object>> later;
        for (int i = 0; i < count; ++i) {
            if (i % 4 == 0 || i % 4 == 1) {
                QEN::StrongPtr<Game::Object> scripted = Game::Object::Func__New();
                scripted->BoundingBox = kCube;
                scripted->Position = { float(i) * 500.0f, 0, 0 };
                scripted->Parent = scene;
                m_world->Func_RegisterObject(scripted);
                if (i % 4 == 1)
                    later.push_back(scripted);
                continue;
            }
            kept[size_t(i)] = AddBox(scene, "Box" + std::to_string(i), { float(i) * 500.0f, 0, 0 }, kCube);
        }
        size_t keptCount = 0;
        for (const QEN::StrongPtr<Game::Object>& box : kept)
            keptCount += box ? 1 : 0;
        for (int round = 0; round < 3; ++round) {
            if (round == 1)
                later.clear();
            for (int i = 0; i < count; ++i)
                if (QEN::StrongPtr<Game::Object>& box = kept[size_t(i)])
                    box->Set_RawPosition({ box->Get_RawPosition().X, 0, float(10 * i + round) });
            StepOnce();
            EXPECT_EQ(m_world->BodyCount(), keptCount + later.size());
            for (int i = 0; i < count; ++i) {
                if (!kept[size_t(i)])
                    continue;
                SCOPED_TRACE(i);
                const PhysicsBox2D::Physics::BodyWatch* state = m_world->WatchOf(BodyOf(kept[size_t(i)]));
                ASSERT_TRUE(state);
                EXPECT_EQ(state->object, kept[size_t(i)].Ptr());
                EXPECT_EQ(state->position, float(10 * i + round));
                EXPECT_EQ(state->Centre(), float(10 * i + round));
            }
        }
        scene->Physics = nullptr;
        m_world = nullptr;
    }
}

// A script can turn the world to the other plane between two steps, and register bodies while it is turned: each step
// reads every body's faces along the axis the world has when it steps.
TEST_F(Box2DFixture, EachStepTakesTheBodiesFacesAlongTheWorldsAxisOfThatStep)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    // Faces 2 to 8 along Y and 30 to 40 along Z, relative to the object.
    const Root::Box box(-10, 2, 30, 20, 6, 10);
    QEN::StrongPtr<Game::Object> first = AddBox(scene, "First", { 0, 100, 200 }, box);
    struct Expected {
        float position, lower, upper, centre;
    };
    const Expected alongZ { 200, 30, 40, 235 };
    const Expected alongY { 100, 2, 8, 105 };
    auto check = [this](const QEN::StrongPtr<Game::Object>& object, const Expected& e) {
        const PhysicsBox2D::Physics::BodyWatch* state = m_world->WatchOf(BodyOf(object));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->position, e.position);
        EXPECT_EQ(state->lower, e.lower);
        EXPECT_EQ(state->upper, e.upper);
        EXPECT_EQ(state->Centre(), e.centre);
    };
    StepOnce();
    check(first, alongZ);
    // Registered while the world lies in XZ, stepped after it went back to XY.
    m_world->Axis = Enum_Axis::E_XZ;
    QEN::StrongPtr<Game::Object> second = AddBox(scene, "Second", { 5000, 100, 200 }, box);
    m_world->Func_RegisterObject(second);
    m_world->Axis = Enum_Axis::E_XY;
    StepOnce();
    for (const auto& object : { first, second }) {
        SCOPED_TRACE(object->Name.c_str());
        check(object, alongZ);
    }
    m_world->Axis = Enum_Axis::E_XZ;
    StepOnce();
    for (const auto& object : { first, second }) {
        SCOPED_TRACE(object->Name.c_str());
        check(object, alongY);
    }
}
