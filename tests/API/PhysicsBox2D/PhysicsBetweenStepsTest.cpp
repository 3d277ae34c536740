// What scripts do to bodies between two steps: bodies that go and leave their place in the world's lists to another,
// sleeping bodies moved and woken, and bodies removed by the handlers of the contacts a step reported. Each step must
// see every remaining object where the script left it.
#include "Box2DFixture.h"

#include <string>
#include <vector>

using Box2DTest::Box2DFixture;
using Box2DTest::FallenHeight;
using Box2DTest::kCube;
using PhysicsBox2D::Enum_Axis;

namespace {

// A cube resting on the ground below stands with its centre here.
constexpr float kRestingCentre = 100.0f;
// Its faces along Z lie far from the ground's: the two never touch. A box apart starts inside the ground's outline in
// the plane, so that its contact with the ground touches from the first step and is switched off before Box2D could
// stop it at the ground's face.
constexpr float kZApart = 500.0f;

const Root::Box kLongGround(-2000, -50, -50, 4000, 100, 100);

} // namespace

// A body that goes leaves its place in the lists to the last one. The one moved there must still be seen with its own
// coordinate, also after a later body takes the place it left: here the moved one stands apart from the ground along Z
// and falls through it, while every body in the plane comes to rest on the ground.
TEST_F(Box2DFixture, ABodyMovedIntoAGoneBodysPlaceKeepsItsOwnOffPlaneCoordinate)
{
    enum class How { Unregistered, RemovedFromTheScene, ObjectDropped };
    struct Case {
        const char* name;
        int gone;
        How how;
    };
    const Case cases[] = {
        { "first unregistered", 0, How::Unregistered },
        { "middle unregistered", 1, How::Unregistered },
        { "last in the plane removed from the scene", 2, How::RemovedFromTheScene },
        { "first removed from the scene", 0, How::RemovedFromTheScene },
        { "first dropped by its script", 0, How::ObjectDropped },
        { "middle dropped by its script", 1, How::ObjectDropped },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, -980, 0 });
        AddBox(scene, "Ground", {}, kLongGround, Game::Enum_PhysicsType::E_Static);
        std::vector<QEN::StrongPtr<Game::Object>> inPlane;
        for (int i = 0; i < 3; ++i) {
            const Root::Vector3 position(float(-900 + 300 * i), 200, 0);
            if (c.how == How::ObjectDropped && i == c.gone) {
                // A script's object, registered without a place in the scene's tree.
                QEN::StrongPtr<Game::Object> scripted = Game::Object::Func__New();
                scripted->BoundingBox = kCube;
                scripted->Position = position;
                scripted->Parent = scene;
                m_world->Func_RegisterObject(scripted);
                inPlane.push_back(scripted);
                continue;
            }
            inPlane.push_back(AddBox(scene, "Box" + std::to_string(i), position, kCube));
        }
        QEN::StrongPtr<Game::Object> apart = AddBox(scene, "Apart", { 0, 0, kZApart }, kCube);
        QEN::StrongPtr<Game::Object>& gone = inPlane[size_t(c.gone)];
        if (c.how == How::Unregistered)
            m_world->Func_UnregisterObject(gone);
        else if (c.how == How::RemovedFromTheScene)
            scene->Func__Remove_Children(gone);
        gone.reset();
        // Registered after the removal (and, for the dropped object, before the step that removes its body).
        QEN::StrongPtr<Game::Object> later = AddBox(scene, "Later", { 300, 200, 0 }, kCube);
        inPlane.push_back(later);
        for (int n = 1; n <= 120; ++n) {
            StepOnce();
            ASSERT_NEAR(m_world->Func_GetPosition(apart).Y, FallenHeight(0, n), 0.05) << n;
        }
        EXPECT_EQ(m_world->BodyCount(), 5u);
        for (const QEN::StrongPtr<Game::Object>& box : inPlane) {
            if (!box)
                continue;
            SCOPED_TRACE(box->Name.c_str());
            EXPECT_NEAR(m_world->Func_GetPosition(box).Y, kRestingCentre, 1.5);
        }
        scene->Physics = nullptr;
        m_world = nullptr;
    }
}

// Box2D leaves a sleeping body alone, but a script can still move its object along Z; once something wakes the body,
// its contacts must follow the coordinate the script gave it, not the one it fell asleep at.
TEST_F(Box2DFixture, ASleepingBodyMovedByAScriptIsSeenWhereTheScriptPutIt)
{
    struct Case {
        const char* name;
        float z;
        bool falls;
    };
    const Case cases[] = {
        { "left where it slept", 0.0f, false },
        { "moved along Z, its box still across the ground's", 60.0f, false },
        { "moved along Z clear of the ground", kZApart, true },
        { "moved along Z clear of the ground, the other way", -kZApart, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, -980, 0 });
        AddBox(scene, "Ground", {}, kLongGround, Game::Enum_PhysicsType::E_Static);
        QEN::StrongPtr<Game::Object> box = AddBox(scene, "Box", { 0, 150, 0 }, kCube);
        // A second sleeper in the plane keeps the world from sharing one plane once the first is moved.
        QEN::StrongPtr<Game::Object> other = AddBox(scene, "Other", { 600, 150, 0 }, kCube);
        int steps = 0;
        while (BodyOf(box)->IsAwake() && steps < 600) {
            StepOnce();
            ++steps;
        }
        ASSERT_FALSE(BodyOf(box)->IsAwake());
        const float rest = m_world->Func_GetPosition(box).Y;
        ASSERT_NEAR(rest, kRestingCentre, 1.5);
        box->Set_RawPosition({ box->Get_RawPosition().X, box->Get_RawPosition().Y, c.z });
        // Asleep, it stays where it lay, whatever its coordinate.
        StepOnce();
        EXPECT_FALSE(BodyOf(box)->IsAwake());
        EXPECT_EQ(m_world->Func_GetPosition(box).Y, rest);
        m_world->Func_SetVelocity(box, { 1, 0, 0 });
        ASSERT_TRUE(BodyOf(box)->IsAwake());
        for (int n = 1; n <= 60; ++n)
            StepOnce();
        if (c.falls)
            EXPECT_NEAR(m_world->Func_GetPosition(box).Y, FallenHeight(rest, 60), 0.05);
        else
            EXPECT_NEAR(m_world->Func_GetPosition(box).Y, rest, 1.0);
        EXPECT_EQ(box->Get_RawPosition().Z, c.z);
        EXPECT_NEAR(m_world->Func_GetPosition(other).Y, kRestingCentre, 1.5);
        scene->Physics = nullptr;
        m_world = nullptr;
    }
}

// Handlers run after the step, from the scene's queue: one that replaces every other box as it lands by a new one
// above keeps removing bodies from the middle of the lists and adding others at their end, while the rest fall, land
// and stay. A tall pole apart along Z, registered before them all, is moved into one gone place after another and
// falls through the ground all the while.
TEST_F(Box2DFixture, BoxesReplacedByTheirCollisionHandlersLeaveTheOthersSteppingAsBefore)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, -980, 0 });
    QEN::StrongPtr<Game::Object> ground = AddBox(scene, "Ground", {}, kLongGround, Game::Enum_PhysicsType::E_Static);
    constexpr int kBoxes = 12;
    std::vector<QEN::StrongPtr<Game::Object>> boxes;
    // Each lands a few steps after the one before.
    for (int i = 0; i < kBoxes; ++i)
        boxes.push_back(
            AddBox(scene, "Box" + std::to_string(i), { float(-1800 + 300 * i), float(150 + 40 * i), 0 }, kCube));
    // It overlaps the ground in the plane for its first hundred steps.
    QEN::StrongPtr<Game::Object> pole
        = AddBox(scene, "Pole", { 1900, 0, kZApart }, Root::Box(-20, -1500, -50, 40, 3000, 100));
    std::vector<QEN::StrongPtr<Game::Object>> spawned(kBoxes);
    std::vector<bool> removed(kBoxes, false);
    for (int n = 1; n <= 150; ++n) {
        StepOnce();
        ASSERT_NEAR(m_world->Func_GetPosition(pole).Y, FallenHeight(0, n), 0.05) << n;
        // The handler: every odd box that touched something goes from the scene, and a new one falls in its place.
        const QEN::Array<QEN::WeakPtr<Game::Object>> starts = scene->PhysicsQueuedCollisionStarts;
        scene->PhysicsQueuedCollisionStarts.clear();
        scene->PhysicsQueuedCollisionEnds.clear();
        for (const QEN::WeakPtr<Game::Object>& entry : starts) {
            const QEN::StrongPtr<Game::Object> object = entry.lock();
            for (int i = 1; i < kBoxes; i += 2) {
                if (removed[size_t(i)] || object != boxes[size_t(i)])
                    continue;
                scene->Func__Remove_Children(boxes[size_t(i)]);
                EXPECT_FALSE(BodyOf(boxes[size_t(i)]));
                removed[size_t(i)] = true;
                spawned[size_t(i)]
                    = AddBox(scene, "Spawned" + std::to_string(i), { float(-1800 + 300 * i), 400, 0 }, kCube);
            }
        }
    }
    for (int i = 0; i < kBoxes; ++i)
        ASSERT_EQ(removed[size_t(i)], i % 2 == 1) << i;
    EXPECT_EQ(m_world->BodyCount(), size_t(2 + kBoxes));
    for (int i = 0; i < kBoxes; ++i) {
        const QEN::StrongPtr<Game::Object>& box = removed[size_t(i)] ? spawned[size_t(i)] : boxes[size_t(i)];
        SCOPED_TRACE(box->Name.c_str());
        EXPECT_NEAR(m_world->Func_GetPosition(box).Y, kRestingCentre, 1.5);
        EXPECT_NEAR(m_world->Func_GetPosition(box).X, float(-1800 + 300 * i), 1.5);
    }
    // The ground holds the limits of the boxes on it, and only theirs: the pole has fallen clear of it.
    EXPECT_EQ(RecordOf(ground)->PositionLimits.size(), size_t(kBoxes));
}
