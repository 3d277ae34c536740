// Bodies: registration from an object's transform, physics properties and shapes; the compound of box, sphere and
// capsule shapes; the per-object operations; free fall in closed form; bodies from the shapes of sprite data; contact
// events through a scene.
#include "JoltFixture.h"

#include "API/Game/objects/Actor.h"
#include "API/Game/objects/Light.h"
#include "API/Game/objects/Tilepatch.h"
#include "API/PhysicsJolt/BodyUserData.h"
#include "API/PhysicsJolt/PhysicsInternal.h"
#include "API/Root/log/SystemLogOptions.h"
#include "Base/InstanceMeta.h"
#include "Base/LogCapture.h"
#include "Support/jolt/Jolt.h"
#include "tests/API/Game/sprites/SpriteBuilders.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace JoltTest;
using PhysicsJolt::Physics;
using Level = Root::Enum_LogLevel;
using Type = Game::Enum_PhysicsType;
using Queued = Game::Enum_PhysicsQueued;

// Gives each test a fresh scene and a physics world that hangs on it, then checks the Jolt bodies
// that the world makes from game objects. A test builds objects under the scene, sets their fields
// and registers them; it then looks at the library's body through BodyOf or asks the world for
// values in the object's own terms. Time passes only when a test steps the world, so anything
// checked straight after registration is the start state. The tests share two process-wide
// settings, the tick interval and the verbose physics log switch. The contact tests add to this by
// draining the pair queues that the scene collects during steps.
class JoltBodies : public JoltFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the scene is made and goes down after the scene and
        // world are dropped, so both live wholly within whatever the base provides.
        JoltFixture::SetUp();
        scene = MakeScene(&world);
    }
    void TearDown() override
    {
        // This switch is global. Left on by one test, it would put debug lines into the log of a
        // later one and break its check for an empty log.
        Root::gSystemLogOptions.LogPhysicsVerbose = false;
        world = nullptr;
        scene = nullptr;
        JoltFixture::TearDown();
    }
    // Dereferences the object, so it must not be null. The result is null when this world holds no
    // body for the object, even if another world does.
    JPH::Body* BodyOf(const QEN::StrongPtr<Game::Object>& object) { return world->BodyOf(*object); }
    // Replaces the object's whole meta record with a new one that carries just the override type,
    // so anything set on the old record is gone. Call it before registering, since registration is
    // what looks at the type.
    static void SetType(const QEN::StrongPtr<Game::Object>& object, const char* uri)
    {
        object->mMeta = std::make_unique<QEN::InstanceMeta>();
        object->mMeta->SetOverrideType(QEN::gAPI->Find(uri));
    }
    // Runs whole steps of 1/60 s.
    void Steps(int count)
    {
        Root::SystemInfo::TickInterval = 1.0 / 60.0;
        for (int i = 0; i < count; ++i) {
            // The small surplus puts the accumulated time just over one step, so that rounding
            // cannot make a call run no step at all. Assigning it afresh each round, instead of
            // adding, keeps a remainder from carrying over into the next step.
            world->Time = 0.0001f;
            world->Func_Step();
        }
    }

    QEN::StrongPtr<Physics> world;
    QEN::StrongPtr<Game::Scene> scene;
};

// ---- Registration ----

struct RegisterCase {
    const char* name;
    // Runs on a unit box under the scene, before registration; what it leaves in the object is the
    // whole difference between the cases.
    std::function<void(Game::Object&)> prepare;
    // When this is false, the motion type and layer of the entry are not read.
    bool body;
    JPH::EMotionType motion = JPH::EMotionType::Dynamic;
    JPH::ObjectLayer layer = PhysicsJolt::Layers::MOVING;
    // Null means that registration must log nothing at all, not merely that no error is expected.
    const char* error = nullptr;
};

// Registers a fresh object for each case in one shared world and takes it out again, so that every
// case starts from an empty world. A refused object must show both signs at once: no body found by
// the world and a handle of 0 in the object.
TEST_F(JoltBodies, RegistrationTable)
{
    using Motion = JPH::EMotionType;
    const RegisterCase cases[] = {
        { "dynamic", [](Game::Object&) {}, true },
        { "no free axis", [](Game::Object& o) { o.PhysicsTranslate = o.PhysicsRotate = 0; }, true, Motion::Static,
            PhysicsJolt::Layers::NON_MOVING },
        { "static", [](Game::Object& o) { o.PhysicsType = Type::E_Static; }, true, Motion::Static,
            PhysicsJolt::Layers::NON_MOVING },
        { "controlled", [](Game::Object& o) { o.PhysicsType = Type::E_Controlled; }, true, Motion::Kinematic },
        { "controlled on one axis",
            [](Game::Object& o) {
                // The axis masks use 1 for X, 2 for Y and 4 for Z. One free axis is enough to keep
                // a controlled object kinematic, whereas the dynamic object above with both masks
                // at 0 becomes static.
                o.PhysicsType = Type::E_Controlled;
                o.PhysicsTranslate = 2;
                o.PhysicsRotate = 0;
            },
            true, Motion::Kinematic },
        { "disabled", [](Game::Object& o) { o.PhysicsType = Type::E_Disabled; }, false },
        { "no parent", [](Game::Object& o) { o.Parent.reset(); }, false, Motion::Dynamic, 0,
            "Cannot register actor that has no parent." },
        { "view", [](Game::Object& o) { SetType(QEN::StrongPtr<Game::Object>(o.GetThis().lock()), "Game.View"); },
            false },
        { "all shapes too small", [](Game::Object& o) { o.Scale = Root::Vector3(0, 0, 0); }, false },
    };
    for (const RegisterCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        QEN::StrongPtr<Game::Object> object = MakeBox(entry.name, scene, Root::Vector3(1, 1, 1));
        entry.prepare(*object);
        // The capture starts after the case has been prepared, so the count covers what
        // registration itself logs.
        QEN::LogCapture log;
        world->Func_RegisterObject(object);
        JPH::Body* body = BodyOf(object);
        EXPECT_EQ(body != nullptr, entry.body);
        EXPECT_EQ(object->PhysicsBody != 0, entry.body);
        if (entry.error)
            EXPECT_TRUE(log.Contains(Level::E_Error, entry.error)) << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        // The body is null from here on for refused objects, and there is nothing further to
        // compare.
        if (!body)
            continue;
        EXPECT_EQ(body->GetMotionType(), entry.motion);
        EXPECT_EQ(body->GetObjectLayer(), entry.layer);
        // The library stores one integer per body; here it is the address of a record that refers
        // back to the object. The record must therefore stay at that address for as long as the
        // body uses it.
        auto* record = reinterpret_cast<PhysicsJolt::BodyUserData*>(body->GetUserData());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Object.lock(), object);
        world->Func_UnregisterObject(object);
        EXPECT_EQ(object->PhysicsBody, 0u);
        // The count must return to 0 here, or a body left by one case would still be in the world
        // for the next.
        EXPECT_EQ(world->BodyCount(), 0u);
        // Unregistering an object without a body does nothing.
        world->Func_UnregisterObject(object);
    }
}

// Gives the object values that differ from one another wherever possible, so that two swapped
// settings would show up, and compares each with its counterpart in the library's body.
TEST_F(JoltBodies, BodySettingsComeFromTheObject)
{
    QEN::StrongPtr<Game::Object> object = MakeBox("Crate", scene, Root::Vector3(2, 2, 2));
    object->Position = Root::Vector3(1, 2, 3);
    // An object that is not solid still gets a body, but as a sensor: it reports contacts without
    // pushing anything away.
    object->PhysicsSolid = false;
    object->PhysicsSleep = false;
    object->PhysicsFriction = 0.25f;
    object->PhysicsRestitution = 0.5f;
    object->PhysicsVelocityDamping = 0.125f;
    object->PhysicsRotationDamping = 0.375f;
    object->PhysicsGravityFactor = 0.5f;
    // Sweeping selects the library's linear cast, which tests the path between two positions so
    // that a fast body does not pass through a thin one.
    object->PhysicsSweep = true;
    // Mask 5 is 1 + 4 and frees X and Z; the rotation mask 2 frees the turn about Y. Together they
    // give the three degrees of freedom checked below.
    object->PhysicsTranslate = 5;
    object->PhysicsRotate = 2;
    object->PhysicsDensity = 3;
    // Has to be on before the object is registered, because the debug lines are written during
    // that call.
    Root::gSystemLogOptions.LogPhysicsVerbose = true;
    QEN::LogCapture log;
    world->Func_RegisterObject(object);
    JPH::Body* body = BodyOf(object);
    ASSERT_TRUE(body);
    EXPECT_TRUE(log.Contains(Level::E_Debug, "Registering DYNAMIC physics object: Crate")) << log.Text();
    EXPECT_TRUE(log.Contains(Level::E_Debug, " Physics Position: 1.000000, 2.000000, 3.000000")) << log.Text();
    EXPECT_EQ(body->GetPosition(), JPH::Vec3(1, 2, 3));
    EXPECT_TRUE(body->IsSensor());
    EXPECT_FALSE(body->GetAllowSleeping());
    EXPECT_FLOAT_EQ(body->GetFriction(), 0.25f);
    EXPECT_FLOAT_EQ(body->GetRestitution(), 0.5f);
    const JPH::MotionProperties& motion = *body->GetMotionProperties();
    EXPECT_FLOAT_EQ(motion.GetLinearDamping(), 0.125f);
    EXPECT_FLOAT_EQ(motion.GetAngularDamping(), 0.375f);
    EXPECT_FLOAT_EQ(motion.GetGravityFactor(), 0.5f);
    EXPECT_EQ(motion.GetMotionQuality(), JPH::EMotionQuality::LinearCast);
    EXPECT_EQ(motion.GetAllowedDOFs(),
        JPH::EAllowedDOFs::TranslationX | JPH::EAllowedDOFs::TranslationZ | JPH::EAllowedDOFs::RotationY);
    // Mass: density times the volume of the 2 x 2 x 2 box.
    EXPECT_NEAR(motion.GetInverseMass(), 1.0 / 24.0, 1e-6);

    Root::gSystemLogOptions.LogPhysicsVerbose = true;
    QEN::StrongPtr<Game::Object> still = MakeBox("Wall", scene, Root::Vector3(1, 1, 1));
    // A dynamic object without a free axis is registered as static, and the log line names that
    // outcome, not the type stored in the object.
    still->PhysicsTranslate = still->PhysicsRotate = 0;
    world->Func_RegisterObject(still);
    EXPECT_TRUE(log.Contains(Level::E_Debug, "Registering STATIC physics object: Wall")) << log.Text();
}

// Covers a start speed above, at and below the maximum. The three boxes share one place and stay
// registered, which is harmless here because the world is not stepped and they cannot push each
// other apart.
TEST_F(JoltBodies, StartVelocityStaysBelowTheMaximum)
{
    const struct {
        float length, maximum, expected;
    } cases[] = { { 20, 10, 9.999999f }, { 10, 10, 10 }, { 3, 10, 3 } };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.length);
        QEN::StrongPtr<Game::Object> object = MakeBox("Shot", scene, Root::Vector3(1, 1, 1));
        // The direction (0, 0.6, 0.8) has length 1, so the entry's length is the speed: 20 gives
        // (0, 12, 16).
        object->Velocity = Root::Vector3(0, entry.length * 0.6f, entry.length * 0.8f);
        object->PhysicsMaximumVelocity = entry.maximum;
        world->Func_RegisterObject(object);
        const JPH::Vec3 velocity = BodyOf(object)->GetLinearVelocity();
        EXPECT_NEAR(velocity.Length(), entry.expected, 2e-6);
        // The share of Y must still be 0.6 after limiting. That holds if the whole vector is
        // scaled down, and fails if each axis is cut off by itself: (0, 12, 16) would become (0,
        // 10, 10).
        EXPECT_NEAR(velocity.GetY() / velocity.Length(), 0.6, 1e-6);
    }
}

// The start rotation is taken apart into its X, Y and Z angles, the angles whose mask bit is clear
// become 0, and the rest is put together again. Mask 7 keeps all three, 4 keeps the turn about Z
// and 1 the turn about X.
TEST_F(JoltBodies, StartOrientationKeepsTheMaskedAngles)
{
    const Root::Vector3 angles(0.3f, 0.2f, 0.5f);
    const struct {
        int32_t mask;
        Root::Vector3 kept;
    } cases[] = { { 7, angles }, { 4, Root::Vector3(0, 0, 0.5f) }, { 1, Root::Vector3(0.3f, 0, 0) } };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.mask);
        QEN::StrongPtr<Game::Object> object = MakeBox("Turned", scene, Root::Vector3(1, 1, 1));
        object->Orientation = Root::Vector4::CreateAnglesXYZ(angles);
        object->PhysicsOrientation = entry.mask;
        world->Func_RegisterObject(object);
        const Root::Vector4 expected = Root::Vector4::CreateAnglesXYZ(entry.kept);
        const JPH::Quat rotation = BodyOf(object)->GetRotation();
        // Equal up to sign.
        const float dot = rotation.GetX() * expected.X + rotation.GetY() * expected.Y + rotation.GetZ() * expected.Z
            + rotation.GetW() * expected.W;
        // A quaternion and its negative describe the same rotation, and two unit quaternions have
        // a dot product of 1 or -1 exactly when they do; hence the absolute value.
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5);
    }
}

TEST_F(JoltBodies, UnitScaleClassesTakeOnlyTheParentsScale)
{
    QEN::StrongPtr<Game::Object> parent = MakeObject("Holder", scene);
    parent->PropagateScale = true;
    parent->Scale = Root::Vector3(2, 2, 2);
    QEN::StrongPtr<Game::Object> light = Game::Light::Func__New();
    light->Parent = parent;
    // The values are a corner and a size, so this is a unit cube about the origin. The expected
    // volume of 8 depends on it: side 1 times the holder's scale of 2, cubed.
    light->BoundingBox = Root::Box(-0.5f, -0.5f, -0.5f, 1, 1, 1);
    // This scale must have no effect on the light's body. With it the side would be 6 and the mass
    // 216, as for the plain box, which has the same scale and the same parent.
    light->Scale = Root::Vector3(3, 3, 3);
    QEN::StrongPtr<Game::Object> plain = MakeBox("Plain", parent, Root::Vector3(1, 1, 1));
    plain->Scale = Root::Vector3(3, 3, 3);
    world->Func_RegisterObject(light);
    world->Func_RegisterObject(plain);
    // Volumes 2^3 and 6^3 at density 1.
    EXPECT_NEAR(BodyOf(light)->GetMotionProperties()->GetInverseMass(), 1.0 / 8.0, 1e-6);
    EXPECT_NEAR(BodyOf(plain)->GetMotionProperties()->GetInverseMass(), 1.0 / 216.0, 1e-7);
}

TEST_F(JoltBodies, ReRegisteringReplacesTheBodyAndShapesTooSmallRemoveIt)
{
    QEN::StrongPtr<Game::Object> object = MakeBox("Crate", scene, Root::Vector3(1, 1, 1));
    world->Func_RegisterObject(object);
    const uint32_t first = object->PhysicsBody;
    world->Func_RegisterObject(object);
    // The new body must not get the old handle again, so that a handle kept from before cannot be
    // taken for the new body.
    EXPECT_NE(object->PhysicsBody, first);
    EXPECT_EQ(world->BodyCount(), 1u);
    // One side below the limit is enough to drop the shape, although the other two are still 1.
    // Registering then has to remove the existing body, not leave the old one in place at its
    // former size.
    object->Scale = Root::Vector3(1e-7f, 1, 1);
    world->Func_RegisterObject(object);
    EXPECT_EQ(object->PhysicsBody, 0u);
    EXPECT_EQ(world->BodyCount(), 0u);
}

// The world holds 65,536 bodies: the next object is refused and left without a body, its name in the message. The
// world's capacity is its library system's: all but the last two bodies are made there directly (one shared box,
// not added to the simulation), which spares 65,534 objects and registrations; the last two come from registered
// objects, so the world fills through its own registration.
TEST_F(JoltBodies, AFullWorldRefusesTheNextBody)
{
    JPH::PhysicsSystem& system = *world->Get_PhysicsSystem();
    // The filling below counts up to this constant. If the library's capacity differed, the world
    // would end up not quite full, or creation would fail early.
    ASSERT_EQ(system.GetMaxBodies(), Physics::kMaxBodies);
    JPH::BodyInterface& bodies = system.GetBodyInterface();
    // Shape settings are reference counted and each creation settings object in the loop holds a
    // reference for one round. This one keeps the count above zero between rounds; without it the
    // box would be deleted at the end of the first.
    const JPH::Ref<JPH::BoxShapeSettings> brick = new JPH::BoxShapeSettings(JPH::Vec3(0.5f, 0.5f, 0.5f));
    // Adding 2 on the left avoids a subtraction and stops after 65,534 bodies. They are laid out
    // in rows of 256, two units apart: number 300 is 44 in row 1 and stands at (88, 0, 2).
    for (unsigned i = 0; i + 2 < Physics::kMaxBodies; ++i) {
        const JPH::BodyCreationSettings settings(brick, JPH::RVec3(float(i % 256) * 2, 0, float(i / 256) * 2),
            JPH::Quat::sIdentity(), JPH::EMotionType::Static, PhysicsJolt::Layers::NON_MOVING);
        ASSERT_NE(bodies.CreateBody(settings), nullptr) << i;
    }
    // Keeps the two objects alive beyond their round of the loop, so that their bodies still have
    // an owner when the counts are checked.
    std::vector<QEN::StrongPtr<Game::Object>> objects;
    for (int i = 0; i < 2; ++i) {
        QEN::StrongPtr<Game::Object> object = MakeBox("Brick", scene, Root::Vector3(1, 1, 1));
        object->PhysicsType = Type::E_Static;
        object->Position = Root::Vector3(float(i) * 2, 4, 0);
        world->Func_RegisterObject(object);
        EXPECT_NE(object->PhysicsBody, 0u);
        objects.push_back(object);
    }
    ASSERT_EQ(system.GetNumBodies(), Physics::kMaxBodies);
    QEN::StrongPtr<Game::Object> last = MakeBox("Last", scene, Root::Vector3(1, 1, 1));
    QEN::LogCapture log;
    world->Func_RegisterObject(last);
    EXPECT_EQ(last->PhysicsBody, 0u);
    EXPECT_TRUE(log.Contains(Level::E_Error, "Physics body limit reached: Last")) << log.Text();
    // The world counts just the bodies that came from registered objects, 2, while the library's
    // own count includes those made directly.
    EXPECT_EQ(world->BodyCount(), 2u);
}

TEST_F(JoltBodies, DestroyingTheWorldClearsItsObjects)
{
    QEN::StrongPtr<Game::Object> object = MakeBox("Crate", scene, Root::Vector3(1, 1, 1));
    world->Func_RegisterObject(object);
    ASSERT_NE(object->PhysicsBody, 0u);
    // The scene holds a reference to the world as well. Both this one and the fixture's must go
    // before the world is destroyed; the object outlives it and must not keep a handle to a body
    // that is gone.
    scene->Physics = nullptr;
    world = nullptr;
    EXPECT_EQ(object->PhysicsBody, 0u);
}

// An object that moves on to a second world while it still has a body in the first leaves no body behind there and
// takes nothing of the second world with it: the second world's own body keeps falling, and each world answers only
// for its own bodies.
TEST_F(JoltBodies, AHandleNamesABodyOfOneWorldOnly)
{
    QEN::StrongPtr<Physics> other;
    QEN::StrongPtr<Game::Scene> otherScene = MakeScene(&other);
    // Each world's first body: the library numbers both alike.
    QEN::StrongPtr<Game::Object> falling = MakeBox("Falling", otherScene, Root::Vector3(1, 1, 1));
    falling->Position = Root::Vector3(0, 100, 0);
    other->Func_RegisterObject(falling);
    QEN::StrongPtr<Game::Object> traveller = MakeBox("Traveller", scene, Root::Vector3(1, 1, 1));
    traveller->Position = Root::Vector3(50, 0, 0);
    // Without gravity the traveller stays at its place, so a change in its position after the
    // steps could only come from a mix-up with the falling body.
    traveller->PhysicsGravityFactor = 0;
    world->Func_RegisterObject(traveller);
    // The library's numbers for the two bodies are alike, so the handle has to carry something
    // more that tells the worlds apart.
    ASSERT_NE(traveller->PhysicsBody, falling->PhysicsBody);

    QEN::LogCapture log;
    // Registers with the second world without unregistering from the first. The first world's body
    // must go as part of this call, as the checks below show.
    other->Func_RegisterObject(traveller);
    EXPECT_EQ(other->BodyCount(), 2u);
    ASSERT_NE(other->BodyOf(*falling), nullptr);
    EXPECT_EQ(world->BodyOf(*traveller), nullptr);
    EXPECT_EQ(world->BodyCount(), 0u);
    Root::SystemInfo::TickInterval = 1.0 / 60.0;
    for (int i = 0; i < 30; ++i) {
        // Does what Steps does, which always drives the fixture's own world and so cannot be used
        // for the second one.
        other->Time = 0.0001f;
        other->Func_Step();
    }
    const float dt = 1.0f / 60.0f;
    EXPECT_NEAR(other->Func_GetPosition(falling).Y, 100.0 - 9.81 * dt * dt * 30 * 31 / 2.0, 1e-3);
    EXPECT_NEAR(other->Func_GetPosition(traveller).X, 50.0, 1e-6);
    EXPECT_EQ(log.Count(), 0u) << log.Text();

    // A removal queued for a body of the scene's earlier world, applied by the world it has now, removes nothing.
    QEN::StrongPtr<Game::Object> stay = MakeBox("Stay", scene, Root::Vector3(1, 1, 1));
    world->Func_RegisterObject(stay);
    // From here the scene and the second world point to each other, while the body of the object
    // just registered still belongs to the first world. The queue is the scene's, so whichever
    // world steps for the scene gets to see that foreign handle.
    scene->Physics = other;
    other->Scene = scene;
    scene->PhysicsQueuedUnregisters.push_back(stay->PhysicsBody);
    // A number that was not taken from any body must be passed over just as quietly: the counts
    // stay as they are and nothing is logged.
    scene->PhysicsQueuedUnregisters.push_back(12345);
    other->Func_Step();
    EXPECT_EQ(other->BodyCount(), 2u);
    EXPECT_NE(world->BodyOf(*stay), nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    otherScene->Physics = nullptr;
}

// A world asked to unregister an object whose body another world holds leaves the object and that body alone: the
// object goes on falling in its own world, which still holds one body, and no world's count changes.
TEST_F(JoltBodies, AWorldThatNeverHeldTheBodyUnregistersNothing)
{
    QEN::StrongPtr<Physics> other;
    QEN::StrongPtr<Game::Scene> otherScene = MakeScene(&other);
    // Gives the second world a body of its own, which a removal by the library's bare number could
    // hit by mistake. Its count of 1 below shows that this did not happen.
    QEN::StrongPtr<Game::Object> neighbour = MakeBox("Neighbour", otherScene, Root::Vector3(1, 1, 1));
    other->Func_RegisterObject(neighbour);
    QEN::StrongPtr<Game::Object> falling = MakeBox("Falling", scene, Root::Vector3(1, 1, 1));
    falling->Position = Root::Vector3(0, 100, 0);
    world->Func_RegisterObject(falling);
    const uint32_t handle = falling->PhysicsBody;
    ASSERT_NE(handle, 0u);

    QEN::LogCapture log;
    other->Func_UnregisterObject(falling);
    EXPECT_EQ(falling->PhysicsBody, handle);
    EXPECT_NE(world->BodyOf(*falling), nullptr);
    EXPECT_EQ(world->BodyCount(), 1u);
    EXPECT_EQ(other->BodyCount(), 1u);
    Root::SystemInfo::TickInterval = 1.0 / 60.0;
    for (int i = 0; i < 30; ++i) {
        world->Time = 0.0001f;
        world->Func_Step();
    }
    const float dt = 1.0f / 60.0f;
    EXPECT_NEAR(world->Func_GetPosition(falling).Y, 100.0 - 9.81 * dt * dt * 30 * 31 / 2.0, 1e-3);
    // The object's own position must agree with the body's, so a step also writes the result back
    // into the object.
    EXPECT_NEAR(falling->Get_Position().Y, 100.0 - 9.81 * dt * dt * 30 * 31 / 2.0, 1e-3);
    // Its own world still removes it.
    world->Func_UnregisterObject(falling);
    EXPECT_EQ(falling->PhysicsBody, 0u);
    EXPECT_EQ(world->BodyCount(), 0u);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    otherScene->Physics = nullptr;
}

// ---- The compound ----

QEN::StrongPtr<Game::ShapeBox> Box(const Root::Vector3& size, float cornerRadius)
{
    QEN::StrongPtr<Game::ShapeBox> box = Game::ShapeBox::Func__New();
    box->Set_Size(size);
    // Stored as given, including negative values and NAN; bringing it into range is left to
    // BuildCompound.
    box->CornerRadius = cornerRadius;
    return box;
}

// The points are the centres of the two round ends, so a capsule is longer than their distance by
// one diameter: points 2 apart with diameter 1 give a length of 3.
QEN::StrongPtr<Game::ShapeCapsule> Capsule(const Root::Vector3& a, const Root::Vector3& b, float diameter, bool sphere)
{
    QEN::StrongPtr<Game::ShapeCapsule> capsule = Game::ShapeCapsule::Func__New();
    capsule->Set_PointA(a);
    capsule->Set_PointB(b);
    capsule->Set_Diameter(diameter);
    capsule->Set_Sphere(sphere);
    return capsule;
}

// Offset and orientation keep their defaults; a test that needs others sets them on the returned
// entry.
Game::PhysicsShape Entry(const QEN::StrongPtr<Game::Shape>& shape)
{
    Game::PhysicsShape entry;
    entry.Shape = shape;
    return entry;
}

// For a cube of side 2 the radius may reach half the side less 1e-6, so 5 becomes 0.999999. A
// negative radius and NAN become 0. A box with a side of 0 is skipped, and since it was the only
// entry the result is null, not an empty compound.
TEST_F(JoltBodies, BoxesClampTheirCornerRadiusAndSkipFlatOnes)
{
    const struct {
        Root::Vector3 size;
        float corner;
        bool added;
        float radius;
    } cases[] = {
        { Root::Vector3(2, 2, 2), 5, true, 1 - 1e-6f },
        { Root::Vector3(2, 2, 2), -1, true, 0 },
        { Root::Vector3(2, 2, 2), NAN, true, 0 },
        { Root::Vector3(2, 4, 2), 0.25f, true, 0.25f },
        { Root::Vector3(1, 1, 0), 0.1f, false, 0 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.corner);
        QEN::LogCapture log;
        auto compound
            = PhysicsJolt::BuildCompound({ Entry(Box(entry.size, entry.corner)) }, Root::Vector3(1, 1, 1), 1, true);
        ASSERT_EQ(compound != nullptr, entry.added);
        if (!entry.added) {
            EXPECT_TRUE(log.Contains(Level::E_Warning, "Box size is too small: 0.000000")) << log.Text();
            continue;
        }
        // The cast gives null for any other kind of shape, so the check after it also proves that
        // a box came out as a box.
        const auto* box = dynamic_cast<const JPH::BoxShapeSettings*>(compound->mSubShapes[0].mShape.GetPtr());
        ASSERT_TRUE(box);
        EXPECT_FLOAT_EQ(box->mConvexRadius, entry.radius);
        // The half extent is half the full size whatever the radius: the library's convex radius
        // rounds the box inwards and does not enlarge it. The size (2, 4, 2) gives (1, 2, 1).
        EXPECT_EQ(box->mHalfExtent, PhysicsJolt::ToJoltVec3(Root::Vector3::Divide(entry.size, 2)));
    }
}

TEST_F(JoltBodies, CapsulesAndSpheres)
{
    const Root::Vector3 origin;
    // Diameter 2 under the scale (1, 2, 3): radius 2; the cylinder's half height ignores the scale.
    auto compound = PhysicsJolt::BuildCompound(
        { Entry(Capsule(origin, Root::Vector3(0, 4, 0), 2, false)) }, Root::Vector3(1, 2, 3), 1, false);
    ASSERT_TRUE(compound);
    const auto* capsule = dynamic_cast<const JPH::CapsuleShapeSettings*>(compound->mSubShapes[0].mShape.GetPtr());
    ASSERT_TRUE(capsule);
    EXPECT_FLOAT_EQ(capsule->mRadius, 2);
    EXPECT_FLOAT_EQ(capsule->mHalfHeightOfCylinder, 2);
    // The midpoint of the two points is (0, 2, 0), and unlike the cylinder's height it does follow
    // the scale: 2 times the Y scale of 2 is 4.
    EXPECT_EQ(compound->mSubShapes[0].mPosition, JPH::Vec3(0, 4, 0));

    // The capsule's axis (the library's Y) points from A to B.
    const struct {
        Root::Vector3 b;
        JPH::Vec3 axis;
    } axes[] = { { Root::Vector3(0, -1, 0), JPH::Vec3(0, -1, 0) }, { Root::Vector3(1, 0, 0), JPH::Vec3(1, 0, 0) },
        { Root::Vector3(0, 0, 3), JPH::Vec3(0, 0, 1) } };
    // The first entry points exactly against the library's axis, where the shortest turn from one
    // direction to the other has no unique axis and the usual formula breaks down. The last has
    // length 3 and shows that only the direction counts.
    for (const auto& entry : axes) {
        auto turned = PhysicsJolt::BuildCompound(
            { Entry(Capsule(origin, entry.b, 1, false)) }, Root::Vector3(1, 1, 1), 1, false);
        ASSERT_TRUE(turned);
        const JPH::Vec3 axis = turned->mSubShapes[0].mRotation * JPH::Vec3::sAxisY();
        // The library compares the squared distance with the tolerance, so 1e-10 allows a
        // deviation of 1e-5.
        EXPECT_TRUE(axis.IsClose(entry.axis, 1e-10f)) << axis.GetX() << " " << axis.GetY() << " " << axis.GetZ();
    }

    // The sphere flag, and two equal points, make a sphere.
    for (bool flag : { true, false }) {
        // With the flag set, the points are two units apart and must be ignored as a length;
        // without it, they are equal and leave no axis for a capsule.
        auto round = PhysicsJolt::BuildCompound(
            { Entry(Capsule(Root::Vector3(1, 1, 1), flag ? Root::Vector3(1, 3, 1) : Root::Vector3(1, 1, 1), 1, flag)) },
            Root::Vector3(1, 1, 1), 1, false);
        ASSERT_TRUE(round);
        const auto* sphere = dynamic_cast<const JPH::SphereShapeSettings*>(round->mSubShapes[0].mShape.GetPtr());
        ASSERT_TRUE(sphere);
        EXPECT_FLOAT_EQ(sphere->mRadius, 0.5f);
    }
    QEN::LogCapture log;
    // The flag is off here, but equal points already lead to the sphere, so the warning speaks of
    // a sphere radius. With its only shape dropped, the compound is null.
    EXPECT_FALSE(
        PhysicsJolt::BuildCompound({ Entry(Capsule(origin, origin, 0, false)) }, Root::Vector3(1, 1, 1), 1, true));
    EXPECT_TRUE(log.Contains(Level::E_Warning, "Sphere radius is too small: 0.000000")) << log.Text();
}

TEST_F(JoltBodies, EntriesArePlacedByTheirOffsetAndOrientation)
{
    const float half = std::sqrt(0.5f);
    Game::PhysicsShape entry = Entry(Box(Root::Vector3(2, 2, 2), 0));
    // The offset is turned by the entry's orientation and scaled: (1, 0, 0) becomes (0, 1, 0) and
    // then (0, 2, 0). Were it applied without the turn, the box would end up at (2, 0, 0).
    entry.Offset = Root::Vector3(1, 0, 0);
    // A quarter turn about Z takes X onto Y.
    entry.Orientation = Root::Vector4(0, 0, half, half);
    auto compound = PhysicsJolt::BuildCompound({ entry }, Root::Vector3(2, 2, 2), 1, false);
    ASSERT_TRUE(compound);
    EXPECT_TRUE(compound->mSubShapes[0].mPosition.IsClose(JPH::Vec3(0, 2, 0), 1e-10f));
    EXPECT_TRUE(compound->mSubShapes[0].mRotation.IsClose(JPH::Quat(0, 0, half, half), 1e-10f));
}

// ---- Free fall ----

TEST_F(JoltBodies, FreeFallMatchesTheClosedForm)
{
    QEN::StrongPtr<Game::Object> falling = MakeBox("Falling", scene, Root::Vector3(1, 1, 1));
    falling->Position = Root::Vector3(0, 100, 0);
    QEN::StrongPtr<Game::Object> floating = MakeBox("Floating", scene, Root::Vector3(1, 1, 1));
    // Five units to the side, so the two unit boxes never touch and each moves by its own gravity
    // factor alone.
    floating->Position = Root::Vector3(5, 100, 0);
    floating->PhysicsGravityFactor = 0;
    world->Func_RegisterObject(falling);
    world->Func_RegisterObject(floating);
    const float dt = 1.0f / 60.0f;
    const int n = 30;
    Steps(n);
    // The library updates the velocity before the position, so step k moves the body by 9.81 * dt
    // * dt * k. Over 30 steps the factors add up to 465, a fall of about 1.267 to 98.733. The
    // continuous formula gives 1.226, which is outside the tolerance. There is no damping term, so
    // the boxes must have none.
    const double expected = 100.0 - 9.81 * dt * dt * n * (n + 1) / 2.0;
    EXPECT_NEAR(world->Func_GetPosition(falling).Y, expected, 1e-3);
    EXPECT_NEAR(world->Func_GetVelocity(falling).Y, -9.81 * dt * n, 1e-3);
    EXPECT_NEAR(world->Func_GetPosition(floating).Y, 100.0, 1e-6);

    // One frame worth 100 steps runs only 30 of them.
    const Root::Vector3 before = world->Func_GetVelocity(falling);
    // The whole backlog is put in directly, and the tick interval of 0 adds nothing to it. Thirty
    // steps change the velocity by 9.81 * 0.5 = 4.905; all 100 would change it by 16.35.
    world->Time = 100 * dt;
    Root::SystemInfo::TickInterval = 0;
    world->Func_Step();
    EXPECT_NEAR(world->Func_GetVelocity(falling).Y - before.Y, -9.81 * dt * 30, 1e-3);
}

// Objects of the module's default properties dropped apart onto a ground: each comes to rest no deeper in it than
// the contact slop of 0.02, and falls asleep.
TEST_F(JoltBodies, DroppedBoxesRestWithinTheSlopAndSleep)
{
    QEN::StrongPtr<Game::Object> ground = MakeBox("Ground", scene, Root::Vector3(40, 1, 40));
    // The slab is 1 thick, so its top lies at Y = 0 and the bottom of a box at rest can be read as
    // its depth in the ground.
    ground->Position = Root::Vector3(0, -0.5f, 0);
    ground->PhysicsType = Type::E_Static;
    world->Func_RegisterObject(ground);
    std::vector<std::pair<QEN::StrongPtr<Game::Object>, float>> boxes;
    for (int i = 0; i < 9; ++i) {
        const float size = 0.5f + 0.25f * float(i % 3);
        QEN::StrongPtr<Game::Object> box = MakeBox("Box", scene, Root::Vector3(size, size, size));
        // Places three sizes in a 3 by 3 grid, 4 units apart so that the boxes do not meet, each
        // higher than the one before. Box 5 has side 1 and starts at (4, 2.5, 0).
        box->Position = Root::Vector3(float(i % 3) * 4 - 4, 1 + float(i) * 0.3f, float(i / 3) * 4 - 4);
        world->Func_RegisterObject(box);
        boxes.emplace_back(box, size / 2);
    }
    // Five seconds: the highest box starts at 3.4 and lands within the first, which leaves the
    // rest for settling and for the library's sleep timer.
    Steps(300);
    for (const auto& [box, half] : boxes) {
        SCOPED_TRACE(half);
        const float bottom = world->Func_GetPosition(box).Y - half;
        EXPECT_LE(bottom, 0.005f);
        // The extra 1e-4 allows for rounding on top of the slop; the upper bound above catches a
        // box that hovers or leans.
        EXPECT_GE(bottom, -0.02f - 1e-4f);
        ASSERT_NE(BodyOf(box), nullptr);
        EXPECT_FALSE(BodyOf(box)->IsActive());
    }
}

// ---- Operations ----

TEST_F(JoltBodies, VelocitySetters)
{
    QEN::StrongPtr<Game::Object> object = MakeBox("Ball", scene, Root::Vector3(1, 1, 1));
    object->PhysicsMaximumVelocity = 10;
    world->Func_RegisterObject(object);
    world->Func_SetVelocity(object, Root::Vector3(0, 0, 10));
    EXPECT_NEAR(world->Func_GetVelocity(object).Z, 9.999999f, 1e-6);
    world->Func_SetVelocity(object, Root::Vector3(0, 0, 9));
    EXPECT_FLOAT_EQ(world->Func_GetVelocity(object).Z, 9);
    world->Func_SetAngularVelocity(object, Root::Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(world->Func_GetAngularVelocity(object).Y, 1);

    QEN::StrongPtr<Game::Object> still = MakeBox("Floor", scene, Root::Vector3(1, 1, 1));
    still->PhysicsType = Type::E_Static;
    // The object has a velocity of its own, yet the world must answer zero below, because a static
    // body does not move.
    still->Velocity = Root::Vector3(1, 2, 3);
    world->Func_RegisterObject(still);
    // Set by hand to put the world in the state it has during an update, in which requests for a
    // body are recorded instead of carried out. For a static body, velocity and move requests must
    // not even be recorded.
    world->Updating = true;
    world->Func_SetVelocity(still, Root::Vector3(4, 0, 0));
    world->Func_Move(still, Root::Vector3(4, 0, 0), Root::Vector4(), 1);
    world->Updating = false;
    EXPECT_EQ(uint32_t(still->PhysicsQueued), 0u);
    EXPECT_EQ(world->Func_GetVelocity(still), Root::Vector3());
    // Without a body the object answers.
    QEN::StrongPtr<Game::Object> loose = MakeObject("Loose", scene);
    loose->Velocity = Root::Vector3(1, 2, 3);
    EXPECT_EQ(world->Func_GetVelocity(loose), Root::Vector3(1, 2, 3));
    // With no body there is nothing to set, and the call must not create one as a side effect.
    world->Func_SetVelocity(loose, Root::Vector3());
    EXPECT_EQ(loose->PhysicsBody, 0u);
}

TEST_F(JoltBodies, RequestsWhileUpdatingAreRecorded)
{
    QEN::StrongPtr<Game::Object> object = MakeBox("Ball", scene, Root::Vector3(1, 1, 1));
    world->Func_RegisterObject(object);
    // Stands in for a call that arrives in the middle of an update, when bodies must not be
    // changed. Each request leaves a bit in the object, and the body stays as it is.
    world->Updating = true;
    world->Func_SetPosition(object, Root::Vector3(5, 5, 5));
    EXPECT_EQ(uint32_t(object->PhysicsQueued), 1u);
    EXPECT_EQ(BodyOf(object)->GetPosition(), JPH::Vec3(0, 0, 0));
    world->Func_SetOrientation(object, Root::Vector4());
    world->Func_SetVelocity(object, Root::Vector3());
    world->Func_Move(object, Root::Vector3(1, 2, 3), Root::Vector4(), 0.5f);
    world->Func_SetPhysicsProperty(Queued::E_PhysicsDensity, object);
    world->Updating = false;
    // Five requests leave five bits, 0xAD together; the comparison is exact, so a bit too many
    // fails as well.
    EXPECT_EQ(uint32_t(object->PhysicsQueued), 0x1u | 0x4u | 0x8u | 0x20u | 0x80u);
    // A bit says that a move was asked for but not where to, so the target and the time have to be
    // kept in the object next to it.
    EXPECT_EQ(object->Get_MovePosition(), Root::Vector3(1, 2, 3));
    EXPECT_EQ(object->Get_MoveTime(), 0.5f);
    // With the flag cleared, the same call reaches the body at once.
    world->Func_SetPosition(object, Root::Vector3(5, 6, 7));
    EXPECT_EQ(world->Func_GetPosition(object), Root::Vector3(5, 6, 7));
}

TEST_F(JoltBodies, PropertiesChangeInPlaceOrRebuild)
{
    QEN::StrongPtr<Game::Object> object = MakeBox("Ball", scene, Root::Vector3(1, 1, 1));
    world->Func_RegisterObject(object);
    const uint32_t first = object->PhysicsBody;
    // The field is assigned first because the call names the property but does not carry its
    // value; the world reads it from the object.
    object->PhysicsFriction = 0.125f;
    world->Func_SetPhysicsProperty(Queued::E_PhysicsFriction, object);
    EXPECT_EQ(object->PhysicsBody, first);
    EXPECT_FLOAT_EQ(BodyOf(object)->GetFriction(), 0.125f);
    object->PhysicsSleep = false;
    world->Func_SetPhysicsProperty(Queued::E_PhysicsSleep, object);
    EXPECT_EQ(object->PhysicsBody, first);
    EXPECT_FALSE(BodyOf(object)->GetAllowSleeping());
    object->PhysicsSolid = false;
    world->Func_SetPhysicsProperty(Queued::E_PhysicsSolid, object);
    EXPECT_TRUE(BodyOf(object)->IsSensor());
    // Density enters the mass, which is worked out when the body is built, so this change replaces
    // the body and its handle. The unit box then weighs 8 * 1 = 8. Code that keeps a handle across
    // such a change would hold an outdated one.
    object->PhysicsDensity = 8;
    world->Func_SetPhysicsProperty(Queued::E_PhysicsDensity, object);
    EXPECT_NE(object->PhysicsBody, first);
    EXPECT_NEAR(BodyOf(object)->GetMotionProperties()->GetInverseMass(), 1.0 / 8.0, 1e-6);
    EXPECT_EQ(world->Func_GetScale(object), object->Scale);
}

TEST_F(JoltBodies, PhysicsTypeChanges)
{
    QEN::StrongPtr<Game::Object> object = MakeBox("Ball", scene, Root::Vector3(1, 1, 1));
    object->PhysicsType = Type::E_Disabled;
    world->Func_RegisterObject(object);
    EXPECT_EQ(object->PhysicsBody, 0u);
    // Without a body the type change registers the object with its stored type.
    object->PhysicsType = Type::E_Dynamic;
    world->Func_SetPhysicsType(object, Type::E_Dynamic);
    const uint32_t first = object->PhysicsBody;
    ASSERT_NE(first, 0u);
    // The field still says dynamic, so for an object with a body it is the argument that decides.
    // The change happens in place, and the layer has to follow the motion type, as collision
    // filtering goes by layer.
    world->Func_SetPhysicsType(object, Type::E_Static);
    EXPECT_EQ(object->PhysicsBody, first);
    EXPECT_TRUE(BodyOf(object)->IsStatic());
    EXPECT_EQ(BodyOf(object)->GetObjectLayer(), PhysicsJolt::Layers::NON_MOVING);
    world->Func_SetPhysicsType(object, Type::E_Disabled);
    EXPECT_EQ(object->PhysicsBody, 0u);

    // A body made static moves again only as a new body.
    object->PhysicsType = Type::E_Static;
    world->Func_RegisterObject(object);
    const uint32_t still = object->PhysicsBody;
    // Stored before the call because the world makes a new body here, and registration reads the
    // type from the object.
    object->PhysicsType = Type::E_Controlled;
    world->Func_SetPhysicsType(object, Type::E_Controlled);
    EXPECT_NE(object->PhysicsBody, still);
    EXPECT_TRUE(BodyOf(object)->IsKinematic());
    EXPECT_EQ(BodyOf(object)->GetObjectLayer(), PhysicsJolt::Layers::MOVING);
    const uint32_t kinematic = object->PhysicsBody;
    // From kinematic to dynamic the motion data is already there, so the body and its handle stay.
    world->Func_SetPhysicsType(object, Type::E_Dynamic);
    EXPECT_EQ(object->PhysicsBody, kinematic);
    EXPECT_TRUE(BodyOf(object)->IsDynamic());
}

TEST_F(JoltBodies, MoveTurnsAKinematicBodyTowardsItsTarget)
{
    QEN::StrongPtr<Game::Object> object = MakeBox("Lift", scene, Root::Vector3(1, 1, 1));
    object->PhysicsType = Type::E_Controlled;
    // Raised far above the speeds below; a lower limit would cut the second move, which reaches a
    // million units per second.
    object->PhysicsMaximumVelocity = 1e9f;
    world->Func_RegisterObject(object);
    // Covers 2 units in 0.5 s, hence a velocity of 4. The body does not travel, as no step is run,
    // so the next move starts from the origin too.
    world->Func_Move(object, Root::Vector3(0, 2, 0), Root::Vector4(), 0.5f);
    EXPECT_NEAR(world->Func_GetVelocity(object).Y, 4, 1e-4);
    // A time of 0 must not lead to a division by zero. The expected 1e6 is a distance of 1 over a
    // time of 1e-6, which acts as the shortest time.
    world->Func_Move(object, Root::Vector3(0, 1, 0), Root::Vector4(), 0);
    EXPECT_NEAR(world->Func_GetVelocity(object).Y, 1e6, 1);
    QEN::StrongPtr<Game::Object> loose = MakeObject("Loose", scene);
    world->Func_Move(loose, Root::Vector3(0, 1, 0), Root::Vector4(), 1);
    EXPECT_EQ(uint32_t(loose->PhysicsQueued), 0u);
}

TEST_F(JoltBodies, PositionsAndOrientationsAreInTheParentsFrame)
{
    QEN::StrongPtr<Game::Object> parent = MakeObject("Holder", scene);
    parent->PropagatePosition = true;
    parent->PropagateScale = true;
    parent->Position = Root::Vector3(10, 0, 0);
    parent->Scale = Root::Vector3(2, 2, 2);
    // The holder serves as a frame of reference only and needs no body.
    parent->PhysicsType = Type::E_Disabled;
    QEN::StrongPtr<Game::Object> object = MakeBox("Child", parent, Root::Vector3(1, 1, 1));
    object->Position = Root::Vector3(1, 2, 3);
    world->Func_RegisterObject(object);
    // The body lives in world space: the child's (1, 2, 3) doubled is (2, 4, 6), and moved by the
    // holder's 10 on X it is (12, 4, 6). Reading back undoes this in reverse order: (12 - 10) / 2
    // = 1.
    EXPECT_TRUE(BodyOf(object)->GetPosition().IsClose(JPH::Vec3(12, 4, 6), 1e-10f));
    Root::Vector3 back = world->Func_GetPosition(object);
    EXPECT_NEAR(back.X, 1, 1e-5);
    EXPECT_NEAR(back.Z, 3, 1e-5);
    world->Func_SetPosition(object, Root::Vector3(0, 0, 1));
    EXPECT_TRUE(BodyOf(object)->GetPosition().IsClose(JPH::Vec3(10, 0, 2), 1e-10f));
    const float half = std::sqrt(0.5f);
    // A quarter turn about Y. The holder is not turned, so the same values must come back.
    world->Func_SetOrientation(object, Root::Vector4(0, half, 0, half));
    const Root::Vector4 turned = world->Func_GetOrientation(object);
    EXPECT_NEAR(turned.Y, half, 1e-5);
    EXPECT_NEAR(turned.W, half, 1e-5);
}

// ---- Bodies from sprite shapes ----

// A tile patch whose tile names a standing capsule and an actor whose layer's tile names a ball: the ball comes to
// rest on the capsule's upper cap.
TEST_F(JoltBodies, SpriteShapesMakeTheBodies)
{
    // A capsule from the ground up to 2, half a unit thick, and a ball of diameter 1.
    QEN::StrongPtr<Game::ShapeCapsule> capsule = Game::ShapeCapsule::Func__New();
    capsule->Set_PointA(Root::Vector3(0, 0, 0));
    capsule->Set_PointB(Root::Vector3(0, 2, 0));
    capsule->Set_Diameter(1);
    QEN::StrongPtr<Game::ShapeCapsule> ball = Game::ShapeCapsule::Func__New();
    ball->Set_Sphere(true);
    ball->Set_Diameter(1);
    QEN::StrongPtr<Game::SpriteData> data = Game::SpriteData::Func__New();
    data->TileAxisX = Root::Vector3(2, 0, 0);
    data->TileAxisY = Root::Vector3(0, 0, 2);
    data->TileAxisZ = Root::Vector3(0, 2, 0);
    // The order matters, since tile sequences refer to these shapes by index.
    data->PhysicsShapes = { capsule, ball };
    // Tile 0 names the capsule, tile 1 the ball.
    for (int32_t shape : { 0, 1 })
        GameTest::AddTileSequence(data, 1)->Tracks[0]->PhysicsShapeIndex = shape;
    QEN::StrongPtr<Game::Sprite> sprite = GameTest::MakeSprite(data);

    // One slot holding tile 0: the capsule stands at the slot's centre, (1, 0, 1) on these axes.
    QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
    patch->Parent = scene;
    patch->PhysicsType = Type::E_Static;
    patch->TileCountX = patch->TileCountY = patch->TileCountZ = 1;
    // The stored value is the tile's index plus one, so 1 stands for tile 0.
    patch->Tiles = { 1 };
    patch->Set_Sprite(sprite);
    // The slot's centre is half of the first two tile axes, (2, 0, 0) and (0, 0, 2), with nothing
    // added in height. The actor has to start at the same X and Z to land on the top of the
    // capsule.
    ASSERT_EQ(patch->Func_GetTilePosition(0), Root::Vector3(1, 0, 1));
    world->Func_RegisterObject(patch);

    // The ball above it, free to move up and down only.
    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    actor->Parent = scene;
    actor->Layers = { Game::ActorLayer(sprite, 1) };
    actor->Position = Root::Vector3(1, 8, 1);
    // Mask 2 frees only Y. On a round cap the ball would otherwise roll off at the slightest
    // offset.
    actor->PhysicsTranslate = 2;
    actor->PhysicsRotate = 0;
    // A body asleep is not moved by the solver, and taking away what it rests on does not by
    // itself wake it. Were the ball allowed to sleep, it could stay in mid-air in the last part of
    // the test.
    actor->PhysicsSleep = false;
    world->Func_RegisterObject(actor);

    // Four seconds; the fall of 5 units from 8 to 3 takes about one, and the rest is for settling.
    Steps(240);
    // The capsule's top is its upper point plus its radius, 2.5; the ball's centre lies a radius above that.
    const Root::Vector3 rest = world->Func_GetPosition(actor);
    EXPECT_NEAR(rest.Y, 3.0, 0.02);
    EXPECT_NEAR(world->Func_GetVelocity(actor).Y, 0.0, 0.05);

    // With the slot emptied and the patch registered again, nothing holds the ball up.
    patch->Func_SetTileSpriteTile(0, -1);
    // The body is built from the tiles at registration, so the emptied slot takes effect through
    // this call.
    world->Func_RegisterObject(patch);
    // Half a second of free fall is about 1.27, which takes the ball from 3 to about 1.73, clearly
    // under the limit of 2.
    Steps(30);
    EXPECT_LT(world->Func_GetPosition(actor).Y, 2.0);
}

// ---- Contacts ----

class JoltContacts : public JoltBodies {
protected:
    // Pairs queued since the last call, counted and cleared.
    size_t Starts() { return Take(scene->PhysicsQueuedCollisionStarts); }
    size_t Ends() { return Take(scene->PhysicsQueuedCollisionEnds); }
    // The queue holds two entries for each pair, one after the other, hence the division. Clearing
    // it makes each call report only what came since the last one.
    static size_t Take(QEN::Array<QEN::WeakPtr<Game::Object>>& queue)
    {
        const size_t pairs = queue.size() / 2;
        queue.clear();
        return pairs;
    }
    // The top of the slab lies at Y = 0, so a unit box touches it with its centre at 0.5.
    QEN::StrongPtr<Game::Object> Ground()
    {
        QEN::StrongPtr<Game::Object> ground = MakeBox("Ground", scene, Root::Vector3(40, 1, 40));
        ground->PhysicsType = Type::E_Static;
        ground->Position = Root::Vector3(0, -0.5f, 0);
        world->Func_RegisterObject(ground);
        return ground;
    }
};

TEST_F(JoltContacts, ATouchingPairStartsAndEndsOnce)
{
    QEN::StrongPtr<Game::Object> ground = Ground();
    QEN::StrongPtr<Game::Object> box = MakeBox("Box", scene, Root::Vector3(1, 1, 1));
    box->Position = Root::Vector3(0, 1, 0);
    world->Func_RegisterObject(box);
    size_t starts = 0;
    for (int i = 0; i < 120; ++i) {
        Steps(1);
        starts += Starts();
        // Checked after every step, because a pair that came apart and met again while settling
        // would otherwise be hidden in a sum.
        EXPECT_EQ(Ends(), 0u);
    }
    EXPECT_EQ(starts, 1u);
    EXPECT_NEAR(world->Func_GetPosition(box).Y, 0.5, 0.05);
    // At rest on the ground the pair stays in contact: a further step queues neither a start nor an end.
    Steps(1);
    EXPECT_TRUE(scene->PhysicsQueuedCollisionStarts.empty());
    EXPECT_TRUE(scene->PhysicsQueuedCollisionEnds.empty());
    // Lifted away: one end.
    world->Func_SetPosition(box, Root::Vector3(0, 10, 0));
    size_t ends = 0;
    for (int i = 0; i < 5; ++i) {
        Steps(1);
        ends += Ends();
    }
    EXPECT_EQ(ends, 1u);
}

TEST_F(JoltContacts, AStartNamesBothObjects)
{
    QEN::StrongPtr<Game::Object> ground = Ground();
    QEN::StrongPtr<Game::Object> box = MakeBox("Box", scene, Root::Vector3(1, 1, 1));
    box->Position = Root::Vector3(0, 0.6f, 0);
    world->Func_RegisterObject(box);
    // Stops at the first step that queues something and looks at the queue itself, as Starts would
    // clear it before the two objects can be read.
    for (int i = 0; i < 30 && scene->PhysicsQueuedCollisionStarts.empty(); ++i)
        Steps(1);
    ASSERT_EQ(scene->PhysicsQueuedCollisionStarts.size(), 2u);
    const QEN::StrongPtr<Game::Object> a = scene->PhysicsQueuedCollisionStarts[0].lock();
    const QEN::StrongPtr<Game::Object> b = scene->PhysicsQueuedCollisionStarts[1].lock();
    // Which of the two comes first is up to the library, so either order is right.
    EXPECT_TRUE((a == box && b == ground) || (a == ground && b == box));
}

TEST_F(JoltContacts, ASlidingBoxGivesNoExtraEvents)
{
    QEN::StrongPtr<Game::Object> ground = Ground();
    QEN::StrongPtr<Game::Object> box = MakeBox("Box", scene, Root::Vector3(1, 1, 1));
    box->Position = Root::Vector3(0, 0.5f, 0);
    box->Velocity = Root::Vector3(2, 0, 0);
    // The library combines the friction of both bodies by multiplication, so 0 on the box is
    // enough to remove it. At a steady speed of 2 the box covers about 3 units in 90 steps, well
    // past the 2 asked for below.
    box->PhysicsFriction = 0;
    world->Func_RegisterObject(box);
    size_t starts = 0, ends = 0;
    for (int i = 0; i < 90; ++i) {
        Steps(1);
        starts += Starts();
        ends += Ends();
    }
    EXPECT_GT(world->Func_GetPosition(box).X, 2.0f);
    // The contact points move along with the box, but the pair stays the same: one start and no
    // end.
    EXPECT_EQ(starts, 1u);
    EXPECT_EQ(ends, 0u);
}

TEST_F(JoltContacts, UnregisteringATouchingBodyEndsNothing)
{
    QEN::StrongPtr<Game::Object> ground = Ground();
    QEN::StrongPtr<Game::Object> box = MakeBox("Box", scene, Root::Vector3(1, 1, 1));
    box->Position = Root::Vector3(0, 0.5f, 0);
    world->Func_RegisterObject(box);
    Steps(10);
    // Confirms that the two were touching and empties the queue; without a real contact the check
    // at the end would prove nothing.
    EXPECT_EQ(Starts(), 1u);
    world->Func_UnregisterObject(box);
    Steps(10);
    // A pair that ends because one body is taken out of the world is not reported, so code that
    // counts starts against ends cannot rely on an end here.
    EXPECT_EQ(Ends(), 0u);
}

TEST_F(JoltContacts, StaticBodiesNeverMeet)
{
    QEN::StrongPtr<Game::Object> ground = Ground();
    QEN::StrongPtr<Game::Object> wall = MakeBox("Wall", scene, Root::Vector3(2, 2, 2));
    wall->PhysicsType = Type::E_Static;
    // The wall reaches from -1 to 1 on each axis and so overlaps the ground, whose top is at 0.
    // The lack of events therefore comes from both being static, not from a gap between them.
    world->Func_RegisterObject(wall);
    Steps(10);
    EXPECT_EQ(Starts(), 0u);
}

} // namespace
