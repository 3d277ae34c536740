// Game::Object against a recording physics: defaults, transform propagation and the world getters, read-back and
// write-through by physics type and axis mask, the tree with its messages and the calls and queues the physics sees,
// tick timelines, the replay of postponed changes, the physics property setters and the stored form.
#include "GameObjectFixture.h"

#include "API/GUI/GUIModule.h"
#include "API/GUI/Renderer.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/scene/ResourceResolution.h"
#include "API/Game/sprites/HologramParameters.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/Image.h"
#include "Base/InstanceMeta.h"
#include "Base/InternedString.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {

using namespace GameTest;
using Game::Enum_PhysicsQueued;
using Game::Enum_PhysicsType;
using Level = Root::Enum_LogLevel;
using ObjectPtr = QEN::StrongPtr<Game::Object>;
using Root::Vector3;
using Root::Vector4;

// Compares X, Y and Z separately within 1e-4, because the world values pass through matrices and
// trigonometry and need not come out exact. The checks are non-fatal, so one call can report all
// three components; what names the case in the failure text.
void ExpectNear(const Vector3& actual, const Vector3& expected, const String& what)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-4) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4) << what;
}

// Ends each entry with a bar, so a whole call list is compared in one check, order included. Two
// calls give "Register K|Register H|" and an empty list gives "".
String Joined(const QEN::Array<String>& lines)
{
    String text;
    for (const String& line : lines)
        text += line + "|";
    return text;
}

// Adds nothing to the fixture; it exists so that the tests below run under their own suite name.
class GameObject : public GameObjectFixture { };

// These values matter beyond this test: later tests rely on an unset object being Dynamic, having
// a tick call interval of 0.015 and passing nothing on to its children.
TEST_F(GameObject, FreshObjectHasTheDefaults)
{
    ObjectPtr object = MakeObject("A");
    EXPECT_EQ(object->Scale, Vector3(1, 1, 1));
    EXPECT_EQ(object->Orientation, Vector4(0, 0, 0, 1));
    EXPECT_EQ(object->PhysicsType, Enum_PhysicsType::E_Dynamic);
    // The float literal matters here: 0.015 has no exact binary form, and a double literal would
    // differ from the stored float.
    EXPECT_EQ(object->TickCallInterval, 0.015f);
    EXPECT_EQ(object->PhysicsMaximumRotation, 47.12389f);
    EXPECT_EQ(object->PhysicsMaximumVelocity, 500.0f);
    // A mask with one bit for each axis: 7 is 1 + 2 + 4. ReadBackDependsOnPhysicsTypeAndAxisMask
    // narrows it to 4, which is Z alone.
    EXPECT_EQ(object->PhysicsOrientation, 7);
    EXPECT_FALSE(object->PropagatePosition || object->PropagateScale || object->PropagateOrientation);
    EXPECT_FALSE(object->MatrixPrepared);
    EXPECT_TRUE(object->Visible && object->Selectable && object->CursorHitTest);
    // The type is compared as a node: the one the object reports must be the very node registered
    // under the name "Game.Object".
    EXPECT_EQ(Root::NodeOf(object->GetType()), QEN::gAPI->Find("Game.Object"));
    // Get_Scene gives a weak handle, so having no scene shows up as a lock that yields null.
    EXPECT_FALSE(object->Get_Scene().lock());
}

// The scene of an object is its nearest scene ancestor, the scene itself for a scene; none once taken out.
TEST_F(GameObject, TheSceneOfAnObjectIsItsNearestSceneAncestor)
{
    // The tree built below is Outer > Top > Inner > Middle > Deep, so one scene lies inside
    // another with a plain object between them.
    QEN::StrongPtr<Game::Scene> outer = MakeScene("Outer", nullptr);
    QEN::StrongPtr<Game::Scene> inner = MakeScene("Inner", nullptr);
    ObjectPtr top = MakeObject("Top");
    ObjectPtr middle = MakeObject("Middle");
    ObjectPtr deep = MakeObject("Deep");
    outer->Func__Add_Children(top);
    top->Func__Add_Children(inner);
    inner->Func__Add_Children(middle);
    middle->Func__Add_Children(deep);
    // Raw pointers are enough in the table, since the strong handles above outlive it.
    struct Case {
        const char* name;
        Game::Object* object;
        Game::Scene* scene;
    };
    // Inner answers with itself and not with Outer, and Deep must climb past Middle, which is no
    // scene, to reach Inner.
    const Case cases[] = {
        { "outer scene", outer.Ptr(), outer.Ptr() },
        { "child of the outer scene", top.Ptr(), outer.Ptr() },
        { "scene in a scene", inner.Ptr(), inner.Ptr() },
        { "child of the inner scene", middle.Ptr(), inner.Ptr() },
        { "grandchild of the inner scene", deep.Ptr(), inner.Ptr() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.object->Get_Scene().lock().Ptr(), c.scene);
    }
    // Cutting Middle off must also change the answer for Deep. Deep is still a child of Middle,
    // but its way up now ends at an object without a parent.
    inner->Func__Remove_Children(middle);
    EXPECT_FALSE(middle->Get_Scene().lock());
    EXPECT_FALSE(deep->Get_Scene().lock());
}

TEST_F(GameObject, PositionsPropagateFromTheNearestPropagatingAncestor)
{
    // The flags belong to the ancestors: each says whether that ancestor hands its position down.
    // The child's own flag plays no part in its own place.
    struct Case {
        bool grandPropagates, parentPropagates;
        Vector3 expected;
    };
    // Grandparent at (10, 0, 0), parent at (5, 0, 0), child at (1, 2, 3).
    const Case cases[] = {
        { false, false, { 1, 2, 3 } },
        { false, true, { 6, 2, 3 } },
        { true, false, { 11, 2, 3 } },
        { true, true, { 16, 2, 3 } },
    };
    // New objects for each case, so that no prepared matrix or flag carries over from the one
    // before.
    for (const Case& entry : cases) {
        ObjectPtr grand = MakeObject("G");
        ObjectPtr parent = MakeObject("P");
        ObjectPtr child = MakeObject("C");
        grand->Set_Position({ 10, 0, 0 });
        parent->Set_Position({ 5, 0, 0 });
        child->Set_Position({ 1, 2, 3 });
        grand->PropagatePosition = entry.grandPropagates;
        parent->PropagatePosition = entry.parentPropagates;
        grand->Func__Add_Children(parent);
        parent->Func__Add_Children(child);
        // Gives a label such as "01": the grandparent's flag first, then the parent's.
        const String what = std::to_string(entry.grandPropagates) + std::to_string(entry.parentPropagates);
        // The world getter, its raw twin and the translation row of the world matrix must agree on
        // one place. Nothing here has a scene, so no physics can make the raw value differ.
        ExpectNear(child->Get_PositionWorld(), entry.expected, what);
        ExpectNear(child->Get_RawPositionWorld(), entry.expected, what);
        // Asking for the matrix is what prepares it, so the MatrixPrepared check has to come after
        // this call.
        const Root::Matrix4x4& world = child->Get_MatrixWorld();
        ExpectNear(Vector3(world.M41, world.M42, world.M43), entry.expected, what);
        EXPECT_TRUE(child->MatrixPrepared);
        // A change above unprepares the whole subtree.
        grand->Set_Position({ 20, 0, 0 });
        // Holds in all four cases, even where neither ancestor propagates: the mark is cleared for
        // the subtree without regard to the flags.
        EXPECT_FALSE(child->MatrixPrepared) << what;
    }
}

TEST_F(GameObject, ScaleAndOrientationFollowPropagatingAncestors)
{
    ObjectPtr grand = MakeObject("G");
    ObjectPtr parent = MakeObject("P");
    ObjectPtr child = MakeObject("C");
    grand->Func__Add_Children(parent);
    parent->Func__Add_Children(child);
    // The parent keeps its defaults and propagates nothing, so what reaches the child comes from
    // two levels up.
    grand->Set_Scale({ 2, 3, 4 });
    child->Set_Scale({ 1, 1, 0.5f });
    // A quarter turn about Z. As a quaternion its Z and W are both about 0.7071, which are the two
    // components compared below.
    const Vector4 quarter = Vector4::CreateAnglesXYZ({ 0, 0, float(M_PI / 2) });
    grand->Set_Orientation(quarter);
    // Asked once before the flags are set, so a world scale kept from this call would show up as a
    // wrong answer in the next check.
    ExpectNear(child->Get_ScaleWorld(), { 1, 1, 0.5f }, "no propagation");
    grand->PropagateScale = true;
    grand->PropagateOrientation = true;
    // Scales multiply axis by axis: 2 * 1, 3 * 1 and 4 * 0.5 give (2, 3, 2).
    ExpectNear(child->Get_ScaleWorld(), { 2, 3, 2 }, "grandparent scale");
    // The child's own orientation is the identity, so its world orientation is simply the
    // grandparent's turn.
    const Vector4 world = child->Get_OrientationWorld();
    EXPECT_NEAR(world.Z, quarter.Z, 1e-5);
    EXPECT_NEAR(world.W, quarter.W, 1e-5);
    const Vector4 raw = child->Get_RawOrientationWorld();
    EXPECT_NEAR(raw.Z, quarter.Z, 1e-5);
}

TEST_F(GameObject, TheWorldBoxFollowsEveryChangeOfTheObjectAndItsAncestors)
{
    // The world box is kept between calls: each step changes one thing it is made of and asks again. The last step's
    // box is that of a new object placed where the child ends up.
    ObjectPtr parent = MakeObject("P");
    ObjectPtr child = MakeObject("C");
    parent->Func__Add_Children(child);
    parent->PropagatePosition = true;
    child->Set_Position({ 5, 0, 0 });
    // The box is given as its low corner and its size: from (-1, -2, -3) to (1, 2, 3) around the
    // object's own origin.
    child->Set_BoundingBox(Root::Box(-1, -2, -3, 2, 4, 6));
    const Vector4 quarter = Vector4::CreateAnglesXYZ({ 0, 0, float(M_PI / 2) });
    // One change and the world box it must lead to. An empty expected value means that the box is
    // worked out from a new object instead.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::optional<Root::Box> expected;
    };
    // The steps build on each other, so their order is part of the data. "scaled" starts from the
    // child at (7, 11, 0): X spans -3 to 3 there, giving 7 - 3 = 4 and a width of 6. "turned" then
    // swaps the X and Y extents: 7 - 2 = 5 with width 4, and 11 - 3 = 8 with height 6.
    const Step steps[] = {
        { "placed", [] {}, Root::Box(4, -2, -3, 2, 4, 6) },
        { "asked again", [] {}, Root::Box(4, -2, -3, 2, 4, 6) },
        { "moved",
            [&] {
                child->Set_Position({ 7, 1, 0 });
            },
            Root::Box(6, -1, -3, 2, 4, 6) },
        { "parent moved",
            [&] {
                parent->Set_Position({ 0, 10, 0 });
            },
            Root::Box(6, 9, -3, 2, 4, 6) },
        { "scaled",
            [&] {
                child->Set_Scale({ 3, 1, 1 });
            },
            Root::Box(4, 9, -3, 6, 4, 6) },
        { "turned", [&] { child->Set_Orientation(quarter); }, Root::Box(5, 8, -3, 4, 6, 6) },
        { "box changed", [&] { child->Set_BoundingBox(Root::Box(-1, -1, 0, 2, 2, 1)); }, Root::Box(6, 8, 0, 2, 6, 1) },
        { "parent turned",
            [&] {
                parent->PropagateOrientation = true;
                parent->Set_Orientation(quarter);
            },
            std::nullopt },
    };
    // The box is asked for after each change, so a step that fails to drop the kept box returns
    // the previous step's numbers.
    for (const Step& step : steps) {
        step.change();
        const Root::Box box = child->Get_BoundingBoxWorld();
        Root::Box expected;
        if (step.expected) {
            expected = *step.expected;
        } else {
            // The new object has no parent and takes the child's world place, turn and scale as
            // its own. It has never been asked for a box, so its answer cannot be an old one.
            ObjectPtr fresh = MakeObject("F");
            fresh->Set_Position(child->Get_PositionWorld());
            fresh->Set_Orientation(child->Get_OrientationWorld());
            fresh->Set_Scale(child->Get_ScaleWorld());
            fresh->Set_BoundingBox(child->Get_BoundingBox());
            expected = fresh->Get_BoundingBoxWorld();
            // Guards the comparison itself: if the parent's turn did not reach the child, both
            // boxes would still agree, with X left at 6.
            EXPECT_GT(std::fabs(expected.X - 6), 1) << "the parent's turn moves the child";
        }
        // Laid out as arrays so that a failure names the step and the index of the component that
        // is off.
        const float got[6] = { box.X, box.Y, box.Z, box.Width, box.Height, box.Depth };
        const float want[6] = { expected.X, expected.Y, expected.Z, expected.Width, expected.Height, expected.Depth };
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4) << step.what << " component " << i;
    }
}

// The world box of an unturned object, which the culling asks of every moving object, is the span of its eight
// corners through the turn's matrix bit for bit: negative scales, signed zeros, overflow and NaN included.
TEST(TransformBox, AnUnturnedBoxIsTheSpanOfItsCornersThroughTheTurnBitForBit)
{
    // Infinity and NaN are put into the inputs directly; other rows reach infinity by overflow
    // instead.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // No orientation in the table: it is fixed below to the identity, the one case this test is
    // about.
    struct Case {
        Root::Box box;
        Vector3 position, scale;
    };
    // A scale of -2 turns the X span -1..1 into a low of 2 and a size of -4, so the far corner
    // becomes the least. A scale of 3e38 overflows the width 2 * 3e38 to infinity while the low
    // stays finite. An infinite scale makes low plus size -infinity + infinity, which is NaN.
    const Case cases[] = {
        { Root::Box(-1, -2, -3, 2, 4, 6), Vector3(5, 0, 0), Vector3(1, 1, 1) },
        { Root::Box(-0.5f, -0.5f, -0.5f, 1, 1, 1), Vector3(-300, 12.25f, 0), Vector3(16, 16, 16) },
        { Root::Box(-1, -2, -3, 2, 4, 6), Vector3(0, 0, 0), Vector3(-2, 1, -0.0f) },
        { Root::Box(-0.0f, 0, -0.0f, -0.0f, 0, 2), Vector3(-0.0f, 0, 0), Vector3(1, -1, 1) },
        { Root::Box(0, 0, 0, 0, 0, 0), Vector3(1, 2, 3), Vector3(1, 1, 1) },
        { Root::Box(-1, -1, -1, 2, 2, 2), Vector3(0, 0, 0), Vector3(3e38f, 1, 1) },
        { Root::Box(3e38f, 0, 0, 3e38f, 1, 1), Vector3(0, 0, 0), Vector3(1, 1, 1) },
        { Root::Box(-1, -1, -1, 2, 2, 2), Vector3(0, 0, 0), Vector3(inf, 1, 1) },
        { Root::Box(nan, -1, -1, 2, 2, 2), Vector3(0, 0, 0), Vector3(1, 1, 1) },
    };
    const Vector4 unturned(0, 0, 0, 1);
    // The reference result takes the long way through a matrix even though it turns nothing:
    // multiplying by its zeros and adding them affects signed zeros, infinities and NaN.
    const Root::Matrix4x4 turn = Root::Matrix4x4::CreateRotationQuaternion(unturned);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.X << " " << c.box.Width << " " << c.scale.X);
        // Scaling comes before the turn, on the low corner and the size separately. Multiplying
        // low + size instead could round to other bits.
        const Vector3 low(c.box.X * c.scale.X, c.box.Y * c.scale.Y, c.box.Z * c.scale.Z);
        const Vector3 size(c.box.Width * c.scale.X, c.box.Height * c.scale.Y, c.box.Depth * c.scale.Z);
        // Starting from infinities, the first ordinary corner replaces both bounds. fmin and fmax
        // return the other operand when one is NaN, so a NaN corner leaves the bounds gathered so
        // far.
        Vector3 least(INFINITY, INFINITY, INFINITY);
        Vector3 most(-INFINITY, -INFINITY, -INFINITY);
        // The three low bits of the counter choose near or far on X, Y and Z. Corner 5 is binary
        // 101: far X, near Y, far Z.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 turned = turn.TransformPosition(Vector3(low.X + ((corner & 1) ? size.X : 0),
                low.Y + ((corner & 2) ? size.Y : 0), low.Z + ((corner & 4) ? size.Z : 0)));
            least = Vector3(std::fmin(least.X, turned.X), std::fmin(least.Y, turned.Y), std::fmin(least.Z, turned.Z));
            most = Vector3(std::fmax(most.X, turned.X), std::fmax(most.Y, turned.Y), std::fmax(most.Z, turned.Z));
        }
        // The position is added after the span is taken, not to each corner. Float addition is not
        // associative, so moving it earlier could change the last bits of the low corner or the
        // size.
        Root::Box expected = Root::Box::_New3(least, Vector3::Subtract(most, least));
        expected.X += c.position.X;
        expected.Y += c.position.Y;
        expected.Z += c.position.Z;
        const Root::Box box = Game::TransformBox(c.box, c.position, c.scale, unturned);
        // A byte comparison is stricter than == in one way and looser in another: it tells -0 from
        // 0, and it accepts a NaN that has the same bits, which == would call unequal.
        EXPECT_EQ(std::memcmp(&box, &expected, sizeof(Root::Box)), 0);
    }
}

TEST_F(GameObject, TheWorldBoxFollowsTheClassTheTypeNamesWhenTheTypeChanges)
{
    // Holograms and labels turn their box but do not scale it, actors scale it without turning, other objects do
    // both. The class is asked of the object's type, which a script class can change between two calls.
    ObjectPtr object = MakeObject("O");
    // The half sizes are 1, 2 and 3. Scaled by 3 on X they are 3, 2, 3, and the quarter turn then
    // swaps X and Y to 2, 3, 3.
    object->Set_BoundingBox(Root::Box(-1, -2, -3, 2, 4, 6));
    object->Set_Scale({ 3, 1, 1 });
    object->Set_Orientation(Vector4::CreateAnglesXYZ({ 0, 0, float(M_PI / 2) }));
    // The override type is set through mMeta, so the object is given one before the loop.
    object->mMeta = std::make_unique<QEN::InstanceMeta>();
    struct Step {
        const char* type;
        Root::Box expected;
    };
    // Without the scale the turned half sizes are 2, 1, 3, as for Hologram and Label; without the
    // turn they are 3, 2, 3, as for Actor. Hologram comes twice to ask again with nothing changed,
    // and the closing null takes the override away and must bring the first box back.
    const Step steps[] = {
        { nullptr, Root::Box(-2, -3, -3, 4, 6, 6) },
        { "Game.Hologram", Root::Box(-2, -1, -3, 4, 2, 6) },
        { "Game.Hologram", Root::Box(-2, -1, -3, 4, 2, 6) },
        { "Game.Actor", Root::Box(-3, -2, -3, 6, 4, 6) },
        { "Game.Label", Root::Box(-2, -1, -3, 4, 2, 6) },
        { "Game.Light", Root::Box(-2, -3, -3, 4, 6, 6) },
        { nullptr, Root::Box(-2, -3, -3, 4, 6, 6) },
    };
    for (const Step& step : steps) {
        QEN::StrongPtr<Root::APINode> type = step.type ? QEN::gAPI->Find(step.type) : nullptr;
        // A name the API does not know would give a null type and pass for "no override", so the
        // test stops here instead.
        ASSERT_TRUE(!step.type || type) << step.type;
        object->mMeta->SetOverrideType(type);
        // Box, scale and orientation are untouched between steps: only the type differs, so a box
        // kept without regard to the type would be wrong at the next step.
        const Root::Box box = object->Get_BoundingBoxWorld();
        const float got[6] = { box.X, box.Y, box.Z, box.Width, box.Height, box.Depth };
        const Root::Box& want = step.expected;
        const float wanted[6] = { want.X, want.Y, want.Z, want.Width, want.Height, want.Depth };
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], wanted[i], 1e-4) << (step.type ? step.type : "no script class") << " component " << i;
    }
}

// The box and the cull answer are those of the inputs at every ask, whether the object moved since the last ask (it
// keeps no memo then), held still (it makes one) or moved again after that, back to an earlier place among others.
TEST_F(GameObject, TheWorldBoxAndCullAnswerFollowAnObjectThatMovesHoldsStillAndMovesAgain)
{
    ObjectPtr object = MakeObject("O");
    // A cube of side 0.5 around the object's origin, so at X = 0.9 it spans 0.65 to 1.15.
    object->Set_BoundingBox(Root::Box(-0.25f, -0.25f, -0.25f, 0.5f, 0.5f, 0.5f));
    // The six planes lie at distance 1 from the origin on each axis and enclose a cube. The object
    // is inside it at 0 and 0.5, across a face at 0.9 and beyond it at 2 and 3.
    Game::FrustumPlanes planes;
    const Vector3 normals[6] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
    for (size_t i = 0; i < 6; ++i)
        planes[i] = { normals[i], -1.0f };
    // Repeated entries are the object holding still: 2 three times, 0.9 twice, 0.5 three times.
    // The values 0, 0.5, 0.9 and 2 come back later with other places in between, so an answer
    // remembered from an earlier visit gets its chance to leak through.
    const float xs[] = { 0, 0.5f, 0.9f, 2, 2, 2, 0.9f, 0.9f, 0, 3, 0.5f, 0.5f, 0.5f, 2, 0 };
    for (size_t i = 0; i < std::size(xs); ++i) {
        SCOPED_TRACE(testing::Message() << "ask " << i << " at " << xs[i]);
        // The setter is called at every ask, even with the value the object already has; holding
        // still means an equal position, not the absence of a call.
        object->Set_Position(Vector3(xs[i], 0, 0));
        // A new object with the same inputs gives the reference box, untouched by what the tested
        // object has been asked before.
        ObjectPtr fresh = MakeObject("F");
        fresh->Set_Position(Vector3(xs[i], 0, 0));
        fresh->Set_BoundingBox(object->Get_BoundingBox());
        const Root::Box expected = fresh->Get_BoundingBoxWorld();
        // The cull comes before the box, so it has to work out its answer without a box just made
        // by the getter.
        const Game::CullResult answer = object->CullAgainst(planes);
        EXPECT_EQ(answer, Game::CullTest(planes, expected));
        const Root::Box box = object->Get_BoundingBoxWorld();
        EXPECT_EQ(std::memcmp(&box, &expected, sizeof(Root::Box)), 0);
        // Asked a second time after the box, at the same place, where a kept answer may now serve.
        // It must match the first.
        EXPECT_EQ(object->CullAgainst(planes), answer);
    }
}

// A member an object keeps apart, lent by reference (a script's borrowed field), stays the object's through a copy
// from an object that keeps none, and a hologram set's own material through a whole assignment of the set.
TEST_F(GameObject, AFieldLentFromTheMembersKeptApartStaysGoodThroughACopy)
{
    ObjectPtr object = MakeObject("O");
    ObjectPtr plain = MakeObject("P");
    // A writable reference into the object, held across the copy below. If the copy dropped or
    // replaced the storage behind it, the later write would miss the object.
    Vector3& lent = object->Get_MovePosition();
    lent.X = 5;
    // The copy must reset the value without moving it: X goes from 5 back to the default 0, and
    // the write of 7 through the old reference still reaches the object.
    object->Func__Copy(plain);
    EXPECT_EQ(object->Get_MovePosition().X, 0.0f);
    lent.X = 7;
    EXPECT_EQ(object->Get_MovePosition().X, 7.0f);
    // The source's own getter answers with the default too: the write through the lent reference
    // did not reach it.
    EXPECT_EQ(plain->Get_MoveTime(), 0.0f);

    // The same rule for the material of a hologram set, with a reference to one colour inside it.
    Game::HologramParameters set;
    Root::ColorHDR& diffuse = set.Get_Material().Diffuse;
    diffuse.Red = 0.5f;
    // Assigned from a temporary here and from a named const object below, so both forms of
    // assignment must keep the material where it is.
    set = Game::HologramParameters();
    EXPECT_EQ(set.MaterialOrDefault().Diffuse.Red, 1.0f);
    diffuse.Red = 0.25f;
    EXPECT_EQ(set.MaterialOrDefault().Diffuse.Red, 0.25f);
    const Game::HologramParameters defaults;
    set = defaults;
    // Compares addresses, not values: the colour lent before both assignments is still the set's
    // own.
    EXPECT_EQ(&set.Get_Material().Diffuse, &diffuse);
    // A set with a material of its own at default values equals one that was never given any, so
    // the way it is stored does not show in comparisons.
    EXPECT_TRUE(set == defaults);
}

TEST_F(GameObject, ReadBackDependsOnPhysicsTypeAndAxisMask)
{
    // The stored value is (1, 1, 1) and the body stands at (7, 8, 9); readsBack tells which of the
    // two the getters give.
    struct Case {
        Enum_PhysicsType type;
        Enum_PhysicsQueued queued;
        bool readsBack;
    };
    // The type decides alone while nothing is queued. In the last row a queued position change
    // means that the body's place is out of date, so the stored one wins even for Dynamic.
    const Case cases[] = {
        { Enum_PhysicsType::E_Disabled, Enum_PhysicsQueued(0), false },
        { Enum_PhysicsType::E_Static, Enum_PhysicsQueued(0), false },
        { Enum_PhysicsType::E_Controlled, Enum_PhysicsQueued(0), true },
        { Enum_PhysicsType::E_Dynamic, Enum_PhysicsQueued(0), true },
        // A change the back-end has not taken yet keeps the stored value.
        { Enum_PhysicsType::E_Dynamic, Enum_PhysicsQueued::E_Position, false },
    };
    for (const Case& entry : cases) {
        QEN::StrongPtr<RecordingPhysics> physics;
        QEN::StrongPtr<Game::Scene> scene = MakeScene("S", &physics);
        ObjectPtr object = MakeObject("A");
        // Position, type and queue are written as plain members before the object enters the
        // scene, so no setter reports them to the physics.
        object->Position = { 1, 1, 1 };
        object->PhysicsType = entry.type;
        object->PhysicsQueued = entry.queued;
        scene->Func__Add_Children(object);
        // The recording physics looks up the place by object, so this puts the body somewhere else
        // than the stored position.
        physics->bodyPosition[object.Ptr()] = { 7, 8, 9 };
        object->Velocity = { 2, 0, 0 };
        const Vector3 expected = entry.readsBack ? Vector3(7, 8, 9) : Vector3(1, 1, 1);
        EXPECT_EQ(object->Get_Position(), expected) << int(entry.type);
        EXPECT_EQ(object->Get_RawPosition(), expected) << int(entry.type);
    }

    // Z only: the stored X and Y angles stay, Z comes from the body.
    QEN::StrongPtr<RecordingPhysics> physics;
    QEN::StrongPtr<Game::Scene> scene = MakeScene("S", &physics);
    ObjectPtr object = MakeObject("A");
    scene->Func__Add_Children(object);
    // Bit 4 selects Z. The stored angles are (0.5, 0.25, 0) and the body's are (0, 0, 1), so the
    // mixed answer is (0.5, 0.25, 1).
    object->PhysicsOrientation = 4;
    object->Orientation = Vector4::CreateAnglesXYZ({ 0.5f, 0.25f, 0 });
    physics->bodyOrientation = Vector4::CreateAnglesXYZ({ 0, 0, 1.0f });
    const Vector3 angles = object->Get_Orientation().AnglesXYZ();
    EXPECT_NEAR(angles.X, 0.5f, 1e-4);
    EXPECT_NEAR(angles.Y, 0.25f, 1e-4);
    EXPECT_NEAR(angles.Z, 1.0f, 1e-4);
}

TEST_F(GameObject, WriteThroughTellsThePhysicsEvenForAnUnchangedValue)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    QEN::StrongPtr<Game::Scene> scene = MakeScene("S", &physics);
    ObjectPtr object = MakeObject("A");
    scene->Func__Add_Children(object);
    // Entering the scene has already recorded a Register call, which would otherwise head the list
    // compared below.
    physics->calls.clear();
    // Prepares the matrices, so that the next two checks can tell a change that drops them from
    // one that does not.
    object->Get_MatrixWorld();
    // Storing the same position keeps the matrices prepared, yet the call still reaches the
    // physics: SetPosition heads the list below.
    object->Set_Position(object->Position);
    EXPECT_TRUE(object->MatrixPrepared);
    // A scale change drops the matrices but is not among the calls to the physics, which is why
    // the list has no entry for it.
    object->Set_Scale({ 2, 2, 2 });
    EXPECT_FALSE(object->MatrixPrepared);
    object->Set_Velocity({ 1, 0, 0 });
    object->Set_AngularVelocity({ 0, 1, 0 });
    object->Set_Orientation(Vector4());
    EXPECT_EQ(Joined(physics->calls), "SetPosition A|SetVelocity A|SetAngularVelocity A|SetOrientation A|");
    // Disabled bodies are never told; the Raw pair never tells.
    physics->calls.clear();
    // Done while the object is still Dynamic, so the silence comes from the raw setter and not
    // from the type.
    object->Set_RawPosition({ 4, 4, 4 });
    // Written as a member, because the setter would itself record a SetPhysicsType call.
    object->PhysicsType = Enum_PhysicsType::E_Disabled;
    object->Set_Position({ 5, 5, 5 });
    EXPECT_EQ(Joined(physics->calls), "");
    EXPECT_EQ(object->Position, Vector3(5, 5, 5));
}

TEST_F(GameObject, PhysicsPropertySettersHandTheirBitOnEveryStore)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    QEN::StrongPtr<Game::Scene> scene = MakeScene("S", &physics);
    ObjectPtr object = MakeObject("A");
    scene->Func__Add_Children(object);
    physics->calls.clear();
    // Unlike positions and velocities, the property setters below do tell the physics about a
    // Disabled object, which this type shows.
    object->PhysicsType = Enum_PhysicsType::E_Disabled;
    // The density is stored back unchanged and still has to be handed on.
    object->Set_PhysicsDensity(object->PhysicsDensity);
    object->Set_PhysicsFriction(0.5f);
    object->Set_PhysicsSolid(false);
    object->Set_PhysicsRotate(4);
    object->Set_PhysicsGravityFactor(0);
    object->Set_PhysicsType(Enum_PhysicsType::E_Static);
    // Each property goes out as one bit: 128 is 2^7 for the density, 256 is 2^8 for the friction,
    // and 2097152 is 2^21 for the gravity factor. The type has a call of its own, which carries
    // the new value 1 instead of a bit.
    EXPECT_EQ(Joined(physics->calls),
        "SetPhysicsProperty 128 A|SetPhysicsProperty 256 A|SetPhysicsProperty 8192 A|"
        "SetPhysicsProperty 16384 A|SetPhysicsProperty 2097152 A|SetPhysicsType 1 A|");
    // Outside a scene only the value is stored.
    ObjectPtr loose = MakeObject("L");
    loose->Set_PhysicsFriction(0.25f);
    EXPECT_EQ(loose->PhysicsFriction, 0.25f);
}

TEST_F(GameObject, TreeOperationsRefuseWithTheirMessages)
{
    ObjectPtr parent = MakeObject("P");
    ObjectPtr child = MakeObject("C");
    ObjectPtr grandchild = MakeObject("G");
    parent->Func__Add_Children(child);
    child->Func__Add_Children(grandchild);
    // An operation that must be refused, and the error it has to log.
    struct Case {
        std::function<void()> run;
        const char* message;
    };
    // The tree is P > C > G. Adding P under G would close a loop, and adding C to itself is the
    // shortest such loop. Index 1 is refused for removal because the only valid index with one
    // child is 0.
    const Case cases[] = {
        { [&] { parent->Func__Add_Children(nullptr); }, "Cannot add a null object to a scene." },
        { [&] { parent->Func__Add_Children(child); }, "Object is already a child of this object." },
        { [&] { grandchild->Func__Add_Children(parent); }, "Cannot add an object to its own subtree." },
        { [&] { child->Func__Add_Children(child); }, "Cannot add an object to its own subtree." },
        { [&] { parent->Func__InsertAt_Children(3, MakeObject("X")); },
            "Invalid 'Game.Object' array insert index: 3, size: 1" },
        { [&] { parent->Func__RemoveAt_Children(1); }, "Invalid 'Game.Object' array remove index: 1, size: 1" },
    };
    for (const Case& entry : cases) {
        QEN::LogCapture log;
        entry.run();
        EXPECT_TRUE(log.Contains(Level::E_Error, entry.message)) << entry.message << "\n" << log.Text();
        // Exactly one entry: a refused call must not go on and log something further on its way
        // out.
        EXPECT_EQ(log.Count(), 1u) << log.Text();
        // Checked after each case, so a refusal that had already changed the list is caught where
        // it happened. Fatal, because the next line reads the first child.
        ASSERT_EQ(parent->Children.size(), 1u);
        EXPECT_EQ(parent->Children[0], child);
        EXPECT_EQ(child->Children.size(), 1u);
    }
    // Re-parenting moves the child out of its old parent.
    ObjectPtr other = MakeObject("O");
    // No explicit removal is needed: adding to the new parent takes the object out of the old
    // one's list.
    other->Func__Add_Children(grandchild);
    EXPECT_TRUE(child->Children.empty());
    EXPECT_EQ(grandchild->Parent.lock(), other);
    // Clear removes last to first; SetAt at the size logs its removal and appends.
    parent->Func__Add_Children(MakeObject("D"));
    {
        QEN::LogCapture log;
        // SetAt is a removal followed by an insertion at the same index. With two children,
        // removing at 2 is refused and logged, but inserting at 2 is the valid end position, so
        // the list grows to three.
        parent->Func__SetAt_Children(2, MakeObject("E"));
        EXPECT_TRUE(log.Contains(Level::E_Error, "Invalid 'Game.Object' array remove index: 2, size: 2")) << log.Text();
    }
    EXPECT_EQ(parent->Children.size(), 3u);
    EXPECT_EQ(parent->Children[2]->Name, "E");
    parent->Func__Clear_Children();
    EXPECT_TRUE(parent->Children.empty());
    // Clearing also resets the Parent of the removed children, not just the list.
    EXPECT_FALSE(child->Parent.lock());
}

// The cases reuse three objects, and each assignment replaces the list that the previous case
// left.
TEST_F(GameObject, RemoveTakesEveryCopyOfTheChildAndLeavesTheOthersInOrder)
{
    ObjectPtr parent = MakeObject("P");
    ObjectPtr a = MakeObject("A"), b = MakeObject("B"), c = MakeObject("C");
    struct Case {
        std::vector<ObjectPtr> children;
        ObjectPtr removed;
        std::vector<ObjectPtr> left;
    };
    // A whole assignment does not refuse copies; removal takes all of them.
    const Case cases[] = {
        { { a, b, c }, c, { a, b } },
        { { a, b, c }, a, { b, c } },
        { { a, b, a, c, a }, a, { b, c } },
        { { a, b }, c, { a, b } },
        { {}, a, {} },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.removed->Name);
        parent->Set_Children(QEN::Array<ObjectPtr>(entry.children.begin(), entry.children.end()));
        QEN::LogCapture log;
        parent->Func__Remove_Children(entry.removed);
        // Removing an object that is not in the list is no error: it changes nothing and logs
        // nothing.
        EXPECT_EQ(log.Count(), 0u) << log.Text();
        ASSERT_EQ(parent->Children.size(), entry.left.size());
        for (size_t i = 0; i < entry.left.size(); ++i)
            EXPECT_EQ(parent->Children[i], entry.left[i]);
    }
}

// However an object came into a list (a whole assignment, a Parent set alone, a copy of another object's list, a
// clone that shares an object between two lists, plain adds), adding it again is refused and removing it takes every
// copy, the others left in order.
TEST_F(GameObject, AnObjectListedInAnyWayIsFoundByAddAndRemove)
{
    // A way for x to come into a list. The cases differ in what x's Parent says about that list,
    // so finding x cannot rest on Parent alone.
    struct Case {
        const char* what;
        // Makes the parent's list, which holds the object given back, with the copies it holds.
        std::function<ObjectPtr(ObjectPtr& parent, std::vector<ObjectPtr>& others)> make;
        // How often the list holds x. The refused add must leave this number as it is.
        size_t copies;
    };
    const Case cases[] = {
        { "added",
            [](ObjectPtr& parent, std::vector<ObjectPtr>& others) {
                ObjectPtr x = MakeObject("X");
                parent->Func__Add_Children(others[0]);
                parent->Func__Add_Children(x);
                parent->Func__Add_Children(others[1]);
                return x;
            },
            1 },
        { "assigned twice",
            [](ObjectPtr& parent, std::vector<ObjectPtr>& others) {
                ObjectPtr x = MakeObject("X");
                // Gives {x, O1, x, O2}: two copies with others between and after them, so one
                // removal has to take both and keep the order of the rest.
                parent->Set_Children({ x, others[0], x, others[1] });
                return x;
            },
            2 },
        { "taken by another assignment",
            [](ObjectPtr& parent, std::vector<ObjectPtr>& others) {
                ObjectPtr x = MakeObject("X");
                parent->Set_Children({ others[0], x, others[1] });
                // A second list now claims x, while the first still holds its copy.
                MakeObject("Other")->Set_Children({ x });
                return x;
            },
            1 },
        { "its parent set alone",
            [](ObjectPtr& parent, std::vector<ObjectPtr>& others) {
                ObjectPtr x = MakeObject("X");
                parent->Func__Add_Children(others[0]);
                parent->Func__Add_Children(x);
                parent->Func__Add_Children(others[1]);
                // Static, so that the object outlives the lambda: x refers to its Parent weakly,
                // and the case needs a parent that is still alive when the checks run.
                static ObjectPtr other;
                other = MakeObject("Other");
                x->Set_Parent(other);
                return x;
            },
            1 },
        { "copied from another object",
            [](ObjectPtr& parent, std::vector<ObjectPtr>& others) {
                ObjectPtr x = MakeObject("X");
                static ObjectPtr source;
                source = MakeObject("Source");
                source->Func__Add_Children(others[0]);
                source->Func__Add_Children(x);
                source->Func__Add_Children(others[1]);
                // The copied list holds the same three objects and not clones of them: the checks
                // below look for O1 and O2 themselves.
                parent->Func__Copy(source);
                return x;
            },
            1 },
        { "shared by a clone's two lists",
            [](ObjectPtr& parent, std::vector<ObjectPtr>& others) {
                // A and B both list X, whose Parent is A; the clone's B' lists X' while X' names A'.
                ObjectPtr root = MakeObject("R"), a = MakeObject("A"), b = MakeObject("B"), x = MakeObject("X");
                root->Set_Children({ a, b });
                // B's list is set before A's, so that the later assignment makes A the parent of
                // X.
                b->Set_Children({ others[0], x, others[1] });
                a->Set_Children({ x });
                // Static for the same reason as above: X' names A' weakly, and the clone's tree is
                // what keeps A' alive.
                static ObjectPtr clone;
                clone = Game::CastTo<Game::Object>(root->AbstractClone());
                // Both outputs are replaced here, because the list under test is the one of B' and
                // holds the clones of O1 and O2. Children[1] is B', the second child of the cloned
                // root.
                parent = clone->Children[1];
                others = { parent->Children[0], parent->Children[2] };
                // Makes sure the case is what it claims to be: X' is listed by B' but names
                // another parent.
                EXPECT_NE(parent->Children[1]->Parent.lock(), parent);
                return parent->Children[1];
            },
            1 },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        ObjectPtr parent = MakeObject("P");
        std::vector<ObjectPtr> others = { MakeObject("O1"), MakeObject("O2") };
        const ObjectPtr x = entry.make(parent, others);
        // A copy taken before the refused add, to compare the list as a whole afterwards.
        const QEN::Array<ObjectPtr> before = parent->Children;
        {
            QEN::LogCapture log;
            parent->Func__Add_Children(x);
            EXPECT_TRUE(log.Contains(Level::E_Error, "Object is already a child of this object.")) << log.Text();
            EXPECT_TRUE(parent->Children == before);
        }
        // Counted after the refused add and before the removal: with two copies the list size
        // would be 4, with one copy 3.
        EXPECT_EQ(size_t(std::count(parent->Children.begin(), parent->Children.end(), x)), entry.copies);
        QEN::LogCapture log;
        parent->Func__Remove_Children(x);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
        ASSERT_EQ(parent->Children.size(), 2u);
        EXPECT_EQ(parent->Children[0], others[0]);
        EXPECT_EQ(parent->Children[1], others[1]);
        // Once out, it is added again like any object.
        parent->Func__Add_Children(x);
        // Two others and one x: even when x had been listed twice, it comes back once, and its
        // Parent now names this list's owner.
        EXPECT_EQ(parent->Children.size(), 3u);
        EXPECT_EQ(x->Parent.lock(), parent);
    }
}

TEST_F(GameObject, SubtreesMoveBetweenScenesThroughPhysicsOrQueues)
{
    // Run once with the physics free, where the calls go straight through, and once with it
    // locked, where the scenes have to queue them.
    for (const bool locked : { false, true }) {
        QEN::StrongPtr<RecordingPhysics> physicsA, physicsB;
        QEN::StrongPtr<Game::Scene> sceneA = MakeScene("A", &physicsA);
        QEN::StrongPtr<Game::Scene> sceneB = MakeScene("B", &physicsB);
        ObjectPtr holder = MakeObject("H");
        ObjectPtr kid = MakeObject("K");
        holder->Func__Add_Children(kid);
        sceneA->Func__Add_Children(holder);
        // The child is registered before the object that holds it. The unregister calls and both
        // queues below follow the same order.
        EXPECT_EQ(Joined(physicsA->calls), "Register K|Register H|");
        EXPECT_EQ(holder->OwnerInstance.lock(), sceneA);
        EXPECT_EQ(kid->OwnerInstance.lock(), sceneA);
        physicsA->calls.clear();
        physicsA->locked = locked;
        physicsB->locked = locked;
        // Saved before the move, since a queued unregister sets PhysicsBody to 0 while the queue
        // keeps the old number.
        const uint32_t holderBody = holder->PhysicsBody;
        const uint32_t kidBody = kid->PhysicsBody;
        // One call does both halves: the holder leaves the first scene's list and enters the
        // second.
        sceneB->Func__Add_Children(holder);
        EXPECT_TRUE(sceneA->Children.empty());
        EXPECT_EQ(holder->Get_Scene().lock(), sceneB);
        if (!locked) {
            EXPECT_EQ(Joined(physicsA->calls), "Unregister K|Unregister H|");
            EXPECT_EQ(Joined(physicsB->calls), "Register K|Register H|");
        } else {
            EXPECT_EQ(Joined(physicsA->calls), "");
            EXPECT_EQ(Joined(physicsB->calls), "");
            // The queue for leaving holds body numbers, the one for entering holds weak handles to
            // objects. A body that is to go is known by its number alone, as its object may
            // already be waiting for a new one.
            EXPECT_EQ(sceneA->PhysicsQueuedUnregisters, (QEN::Array<uint32_t> { kidBody, holderBody }));
            EXPECT_EQ(holder->PhysicsBody, 0u);
            EXPECT_EQ(kid->PhysicsBody, 0u);
            ASSERT_EQ(sceneB->PhysicsQueuedRegisters.size(), 2u);
            EXPECT_EQ(sceneB->PhysicsQueuedRegisters[0].lock(), kid);
            EXPECT_EQ(sceneB->PhysicsQueuedRegisters[1].lock(), holder);
        }
        // The owner scene of a subtree that already had one does not change.
        EXPECT_EQ(holder->OwnerInstance.lock(), sceneA);
    }
}

TEST_F(GameObject, MovesWithinOneSceneLeaveThePhysicsAlone)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    QEN::StrongPtr<Game::Scene> scene = MakeScene("S", &physics);
    ObjectPtr a = MakeObject("A");
    ObjectPtr b = MakeObject("B");
    ObjectPtr c = MakeObject("C");
    scene->Func__Add_Children(a);
    scene->Func__Add_Children(b);
    a->Func__Add_Children(c);
    physics->calls.clear();
    // Serves as a marker: leaving and entering a scene could drop running effects, and this entry
    // must survive a move that stays inside one scene.
    c->ParticleEntries().push_back(OpenGL::ParticleEntry { 7 });
    // Moved directly from A to B, without being removed first, so the scene can be seen to be the
    // same on both sides.
    b->Func__Add_Children(c);
    EXPECT_TRUE(a->Children.empty());
    EXPECT_EQ(c->Parent.lock(), b);
    EXPECT_EQ(Joined(physics->calls), "");
    EXPECT_EQ(c->EffectInstances().size(), 1u);
}

TEST_F(GameObject, RemovalCleansTheCollisionBookkeeping)
{
    for (const bool locked : { false, true }) {
        QEN::StrongPtr<RecordingPhysics> physics;
        QEN::StrongPtr<Game::Scene> scene = MakeScene("S", &physics);
        ObjectPtr a = MakeObject("A");
        ObjectPtr b = MakeObject("B");
        ObjectPtr c = MakeObject("C");
        for (const ObjectPtr& object : { a, b, c })
            scene->Func__Add_Children(object);
        // The lists name each other: A has B and C, B has C and A, C has A. Once A is gone B must
        // keep just C, and C must keep nothing.
        a->CollisionObjects = { b, c };
        b->CollisionObjects = { c, a };
        c->CollisionObjects = { a };
        physics->calls.clear();
        physics->locked = locked;
        // A was added first, so it is at index 0.
        scene->Func__RemoveAt_Children(0);
        EXPECT_TRUE(a->CollisionObjects.empty());
        ASSERT_EQ(b->CollisionObjects.size(), 1u);
        EXPECT_EQ(b->CollisionObjects[0].lock(), c);
        EXPECT_TRUE(c->CollisionObjects.empty());
        // The lists are cleaned at once in both runs; the lock postpones only the physics call,
        // which becomes one entry in the scene's queue.
        EXPECT_EQ(Joined(physics->calls), locked ? "" : "Unregister A|");
        EXPECT_EQ(scene->PhysicsQueuedUnregisters.size(), locked ? 1u : 0u);
        // The removed object loses its Parent but keeps its OwnerInstance.
        EXPECT_FALSE(a->Parent.lock());
        EXPECT_EQ(a->OwnerInstance.lock(), scene);
    }
}

// An internal handler is a plain function pointer and cannot capture anything, so the count is
// kept outside the test.
int g_created = 0;
void CountCreated(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>)
{
    ++g_created;
}

TEST_F(GameObject, CreatedRunsOnlyWhenEnteringARunningUnfrozenScene)
{
    // State, frozen flag and membership are varied one at a time from a row in which Created does
    // run.
    struct Case {
        Root::Enum_SystemState state;
        bool frozen, inScene;
        int expected;
    };
    const Case cases[] = {
        { Root::Enum_SystemState::E_Running, false, true, 1 },
        { Root::Enum_SystemState::E_Hybrid, false, true, 1 },
        { Root::Enum_SystemState::E_Editing, false, true, 0 },
        { Root::Enum_SystemState::E_Running, true, true, 0 },
        { Root::Enum_SystemState::E_Running, false, false, 0 },
    };
    for (const Case& entry : cases) {
        Root::SystemInfo::State = entry.state;
        QEN::StrongPtr<Game::Scene> scene = MakeScene("S", nullptr);
        scene->Frozen = entry.frozen;
        // A scene is itself an object, so the same add call serves both the scene and the loose
        // parent.
        ObjectPtr parent = entry.inScene ? ObjectPtr(scene) : MakeObject("Loose");
        ObjectPtr child = MakeObject("C");
        ObjectPtr grandchild = MakeObject("G");
        child->Func__Add_Children(grandchild);
        const auto function = reinterpret_cast<Root::Script::InternalFunction>(&CountCreated);
        // Wraps the C++ function as a script in the internal language, which lets an event run it
        // without any script source.
        child->WritableEventHolder(Game::Object::kEventCreated)
            = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), function, "");
        // The grandchild carries the same handler, so an expected count of 1 also says that adding
        // a subtree does not run it for both objects.
        grandchild->WritableEventHolder(Game::Object::kEventCreated) = child->EventHolder(Game::Object::kEventCreated);
        g_created = 0;
        parent->Func__Add_Children(child);
        EXPECT_EQ(g_created, entry.expected) << int(entry.state) << entry.frozen << entry.inScene;
    }
}

TEST_F(GameObject, GetAllChildrenWalksDepthFirstAndSkipsUnmatchedSubtrees)
{
    ObjectPtr root = MakeObject("R");
    ObjectPtr a = MakeObject("A");
    ObjectPtr b = MakeObject("B");
    QEN::StrongPtr<Game::Scene> inner = MakeScene("I", nullptr);
    QEN::StrongPtr<Game::Scene> deep = MakeScene("D", nullptr);
    root->Func__Add_Children(a);
    a->Func__Add_Children(b);
    root->Func__Add_Children(inner);
    a->Func__Add_Children(deep);
    QEN::Array<String> names;
    for (const ObjectPtr& object : root->Func_GetAllChildren())
        names.push_back(object->Name);
    EXPECT_EQ(Joined(names), "A|B|D|I|");
    names.clear();
    for (const ObjectPtr& object : root->Func_GetAllChildren(QEN::gAPI->Find("Game.Scene")))
        names.push_back(object->Name);
    EXPECT_EQ(Joined(names), "I|");
}

TEST_F(GameObject, PushSlideAndConstantForcesOverTicks)
{
    // One way to apply a force, and the velocity expected after each tick.
    struct Case {
        const char* name;
        Vector3 start;
        std::function<void(Game::Object&)> act;
        // Velocity X after each of the ticks, with a frame time of 0.25 s.
        std::vector<float> velocities;
    };
    // The push of 0.5 s lasts two ticks of 0.25: 2 after the first, taken back at the second.
    // Against the motion, -5 + 2 = -3 and the end of the push leaves it there. The slide covers 10
    // in 0.5 s, so it runs at 20. A constant push lifts 1 back to 2 but leaves a faster 3 alone,
    // and at its end 3 - 2 = 1 remains.
    const Case cases[] = {
        { "push", { 0, 0, 0 },
            [](Game::Object& o) {
                o.Func_Push({ 2, 0, 0 }, 0.5f, false);
            },
            { 2, 0, 0 } },
        { "against the motion", { -5, 0, 0 },
            [](Game::Object& o) {
                o.Func_Push({ 2, 0, 0 }, 0.25f, false);
            },
            { -3, -3 } },
        { "slide", { 0, 0, 0 },
            [](Game::Object& o) {
                o.Func_Slide({ 10, 0, 0 }, 0.5f, false);
            },
            { 20, 0 } },
        { "constant restores", { 0, 0, 0 },
            [](Game::Object& o) {
                o.Func_Push({ 2, 0, 0 }, 1.0f, true);
                // Set after the push, as if something else had slowed the object down; the next
                // tick has to bring the velocity back up.
                o.Velocity = { 1, 0, 0 };
            },
            { 2, 2, 2, 0 } },
        { "constant keeps a faster body", { 0, 0, 0 },
            [](Game::Object& o) {
                o.Func_Push({ 2, 0, 0 }, 1.0f, true);
                o.Velocity = { 3, 0, 0 };
            },
            { 3, 3, 3, 1 } },
    };
    Root::SystemInfo::TickInterval = 0.25;
    for (const Case& entry : cases) {
        ObjectPtr object = MakeObject("A");
        object->Velocity = entry.start;
        // The start velocity has to be in place before this call, because a push changes the
        // velocity at once and not at the next tick.
        entry.act(*object);
        for (size_t i = 0; i < entry.velocities.size(); ++i) {
            object->Func_Tick();
            EXPECT_FLOAT_EQ(object->Velocity.X, entry.velocities[i]) << entry.name << " tick " << i;
        }
    }
    // One object for both refusals: a duration of 0 and one of -1 must each leave it without a
    // force and without any velocity.
    ObjectPtr object = MakeObject("A");
    for (const auto& [run, message] :
        { std::pair<std::function<void()>, const char*> { [&] {
                                                             object->Func_Push({ 1, 0, 0 }, 0);
                                                         },
              "Invalid push duration." },
            { [&] {
                 object->Func_Slide({ 1, 0, 0 }, -1);
             },
                "Invalid slide duration." } }) {
        QEN::LogCapture log;
        run();
        EXPECT_TRUE(log.Contains(Level::E_Error, message)) << log.Text();
        EXPECT_TRUE(object->Forces().empty());
        EXPECT_EQ(object->Velocity, Vector3());
    }
}

TEST_F(GameObject, ObjectsWithoutPhysicsMoveByTheirVelocity)
{
    // Two ticks of 0.5 s make one second, so each object ends up exactly its velocity away from
    // the origin.
    Root::SystemInfo::TickInterval = 0.5;
    ObjectPtr parent = MakeObject("P");
    ObjectPtr child = MakeObject("C");
    parent->Func__Add_Children(child);
    parent->Velocity = { 2, 0, 0 };
    child->Velocity = { 0, 4, 0 };
    // Only the parent is ticked; the child's new position and its Time of 1 show that the tick
    // goes down the tree.
    parent->Func_Tick();
    parent->Func_Tick();
    EXPECT_EQ(parent->Position, Vector3(2, 0, 0));
    EXPECT_EQ(child->Position, Vector3(0, 4, 0));
    EXPECT_FLOAT_EQ(child->Time, 1.0f);
}

// Each tick moves an object by its velocity times the frame time, as Vector3's Scale then Add give it bit for bit:
// awkward values on every axis, tick after tick.
TEST_F(GameObject, AVelocityMoveIsTheScaledVelocityAdded)
{
    // The values mix large and tiny magnitudes on different axes, where another order of
    // multiplying and adding would show in the last bits.
    const struct {
        double interval;
        Vector3 start;
        Vector3 velocity;
    } cases[] = {
        { 1.0 / 60, Vector3(0.1f, -7.3f, 1e-3f), Vector3(300.7f, -0.013f, 12345.678f) },
        { 0.016667, Vector3(-392.25f, 280.5f, 0), Vector3(0, 300, -1e-7f) },
        { 1.0 / 3, Vector3(1e6f, -1e-6f, 3.3f), Vector3(-0.1f, 0.2f, -0.3f) },
    };
    for (const auto& entry : cases) {
        Root::SystemInfo::TickInterval = entry.interval;
        ObjectPtr object = MakeObject("M");
        object->Position = entry.start;
        object->Velocity = entry.velocity;
        Vector3 expected = entry.start;
        for (int tick = 0; tick < 5; ++tick) {
            object->Func_Tick();
            // The interval is a double and is narrowed to float before it is multiplied. The
            // expected position is carried along on its own, so a difference in one tick also
            // shows in the later ones.
            expected = Vector3::Add(expected, Vector3::Scale(entry.velocity, float(entry.interval)));
            EXPECT_EQ(std::memcmp(&object->Position, &expected, sizeof(Vector3)), 0)
                << entry.interval << " tick " << tick << ": " << object->Position.X << " " << object->Position.Y << " "
                << object->Position.Z;
        }
    }
}

TEST_F(GameObject, AnObjectMovedByItsVelocityHasItsMatricesMadeAgain)
{
    Root::SystemInfo::TickInterval = 0.5;
    ObjectPtr parent = MakeObject("P");
    ObjectPtr child = MakeObject("C");
    parent->Func__Add_Children(child);
    parent->PropagatePosition = true;
    parent->Velocity = { 2, 0, 0 };
    // Prepares the matrices of the child, and with them a place that becomes out of date once the
    // parent moves.
    EXPECT_FLOAT_EQ(child->Get_MatrixWorld().M41, 0.0f);
    // The parent moves by 2 * 0.5 = 1 without its position setter being called by the test, so the
    // tick itself has to drop the matrices of the parent and of the child below it.
    parent->Func_Tick();
    EXPECT_FLOAT_EQ(parent->Get_MatrixWorld().M41, 1.0f);
    EXPECT_FLOAT_EQ(child->Get_MatrixWorld().M41, 1.0f);

    // A still object keeps its prepared matrices.
    ObjectPtr still = MakeObject("S");
    // Prepared first and then ticked with no velocity: a tick that moves nothing must not cost a
    // new matrix.
    still->Get_MatrixWorld();
    still->Func_Tick();
    EXPECT_TRUE(still->MatrixPrepared);
}

int g_ticked = 0;
void CountTicked(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>)
{
    ++g_ticked;
}
// Counts like CountTicked and then sets the global cancel flag, through which a handler tells the
// tick to go no further.
void CancelTicked(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>)
{
    ++g_ticked;
    Root::SystemInfo::CancelEvent = true;
}

TEST_F(GameObject, TickedRunsAtItsIntervalAndCanStopTheTick)
{
    // Shorter than the default call interval of 0.015, so two frames are needed before Ticked is
    // due.
    Root::SystemInfo::TickInterval = 0.01;
    ObjectPtr object = MakeObject("A");
    ObjectPtr child = MakeObject("C");
    object->Func__Add_Children(child);
    const int32_t internal = int32_t(Root::Enum_ScriptLanguage::E_Internal);
    object->WritableEventHolder(Game::Object::kEventTicked)
        = Root::Script::Func__New(internal, reinterpret_cast<Root::Script::InternalFunction>(&CountTicked), "");
    g_ticked = 0;
    for (int frame = 0; frame < 6; ++frame)
        object->Func_Tick();
    // The clock reads 0.01, then 0.02, which reaches 0.015: the handler runs and the clock
    // restarts from 0. That makes every second frame, 3 in 6. Keeping the remaining 0.005 would
    // make the handler run sooner.
    EXPECT_EQ(g_ticked, 3);
    EXPECT_FLOAT_EQ(child->Time, 0.06f);
    // Without a handler the clock still restarts from 0.
    EXPECT_FLOAT_EQ(child->TickCallTime, 0.0f);

    object->WritableEventHolder(Game::Object::kEventTicked)
        = Root::Script::Func__New(internal, reinterpret_cast<Root::Script::InternalFunction>(&CancelTicked), "");
    object->Velocity = { 1, 0, 0 };
    // Puts the clock one frame short of being due, so the next tick reaches 0.02 and runs the
    // handler.
    object->TickCallTime = 0.01f;
    object->Func_Tick();
    EXPECT_EQ(object->Position, Vector3()) << "nothing after a cancelled Ticked";
    // Cancelling also skips the restart of the clock, which stays at 0.02, and the child is not
    // ticked: its Time remains 0.06.
    EXPECT_FLOAT_EQ(object->TickCallTime, 0.02f);
    EXPECT_FLOAT_EQ(child->Time, 0.06f);

    // In a frozen scene an object with a handler stops its tick; one without ticks normally.
    QEN::StrongPtr<Game::Scene> scene = MakeScene("S", nullptr);
    scene->Frozen = true;
    ObjectPtr frozen = MakeObject("F");
    ObjectPtr plain = MakeObject("P");
    scene->Func__Add_Children(frozen);
    scene->Func__Add_Children(plain);
    // Takes the cancelling handler over from the first object, so both objects would react alike
    // outside a frozen scene.
    frozen->WritableEventHolder(Game::Object::kEventTicked) = object->EventHolder(Game::Object::kEventTicked);
    frozen->Velocity = plain->Velocity = { 1, 0, 0 };
    // Both clocks are far past due, so a count of 0 comes from the frozen scene and not from the
    // interval.
    frozen->TickCallTime = plain->TickCallTime = 1;
    g_ticked = 0;
    frozen->Func_Tick();
    plain->Func_Tick();
    EXPECT_EQ(g_ticked, 0);
    EXPECT_EQ(frozen->Position, Vector3());
    // The object without a handler moves on by 1 * 0.01, even in the frozen scene.
    EXPECT_FLOAT_EQ(plain->Position.X, 0.01f);
}

TEST_F(GameObject, TheTickReplaysWhatThePhysicsPostponed)
{
    // The bits left waiting, and the calls that one tick must make of them.
    struct Case {
        uint32_t queued;
        const char* calls;
    };
    // A single property is sent alone, but two of them lead to one full Register instead of two
    // calls. A queued scale adds no call of its own. The type goes out before the move, and the
    // move carries the time of 0.5 set below.
    const Case cases[] = {
        { uint32_t(Enum_PhysicsQueued::E_PhysicsDensity), "SetPhysicsProperty 128 A|" },
        { uint32_t(Enum_PhysicsQueued::E_PhysicsDensity) | uint32_t(Enum_PhysicsQueued::E_PhysicsFriction),
            "Register A|" },
        { uint32_t(Enum_PhysicsQueued::E_Position) | uint32_t(Enum_PhysicsQueued::E_Scale)
                | uint32_t(Enum_PhysicsQueued::E_Velocity),
            "SetPosition A|SetVelocity A|" },
        { uint32_t(Enum_PhysicsQueued::E_PhysicsType) | uint32_t(Enum_PhysicsQueued::E_Move),
            "SetPhysicsType 3 A|Move 0.500000 A|" },
    };
    for (const Case& entry : cases) {
        QEN::StrongPtr<RecordingPhysics> physics;
        QEN::StrongPtr<Game::Scene> scene = MakeScene("S", &physics);
        ObjectPtr object = MakeObject("A");
        scene->Func__Add_Children(object);
        object->Set_MoveTime(0.5f);
        // Written over whatever the setters have queued so far, so that exactly the bits of the
        // case are waiting.
        object->PhysicsQueued = Enum_PhysicsQueued(entry.queued);
        physics->calls.clear();
        object->Func_Tick();
        EXPECT_EQ(Joined(physics->calls), entry.calls) << entry.queued;
        // The replay empties the queue; otherwise the next tick would send the same calls again.
        EXPECT_EQ(uint32_t(object->PhysicsQueued), 0u);
    }
}

// The tick moves an object by its velocity only where no physics moves it: a scene with physics leaves the place to
// the physics, and asks nothing of it for an object that has nothing queued; a still object stays where it is either
// way. Objects at the bottom of a tree, leaves or not, are ticked as those at the top.
TEST_F(GameObject, TheTickMovesByTheVelocityOnlyWithoutPhysics)
{
    // One tick of 0.5 s turns the velocity (2, -4, 6) into a step of (1, -2, 3), so (1, 1, 1)
    // becomes (2, -1, 4).
    Root::SystemInfo::TickInterval = 0.5;
    const struct {
        const char* what;
        bool physics;
        Vector3 velocity;
        Vector3 reached;
    } cases[] = {
        { "still, no physics", false, { 0, 0, 0 }, { 1, 1, 1 } },
        { "moving, no physics", false, { 2, -4, 6 }, { 2, -1, 4 } },
        { "still, physics", true, { 0, 0, 0 }, { 1, 1, 1 } },
        { "moving, physics", true, { 2, -4, 6 }, { 1, 1, 1 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        QEN::StrongPtr<RecordingPhysics> physics;
        // A null second argument makes a scene without physics, and the local handle then stays
        // null for the checks below.
        QEN::StrongPtr<Game::Scene> scene = MakeScene("S", test.physics ? &physics : nullptr);
        ObjectPtr top = MakeObject("T");
        ObjectPtr middle = MakeObject("M");
        ObjectPtr leaf = MakeObject("L");
        scene->Func__Add_Children(top);
        top->Func__Add_Children(middle);
        middle->Func__Add_Children(leaf);
        for (const ObjectPtr& object : { top, middle, leaf }) {
            // The raw setter stores the place without telling the physics.
            object->Set_RawPosition(Vector3(1, 1, 1));
            object->Velocity = test.velocity;
        }
        if (physics)
            physics->calls.clear();
        // A single call at the top; the Time of 0.5 checked on all three objects shows that the
        // middle one and the leaf were reached too.
        top->Func_Tick();
        for (const ObjectPtr& object : { top, middle, leaf }) {
            // Reads the stored member and not the getter, which would ask the body of a Dynamic
            // object for its place.
            EXPECT_EQ(object->Position, test.reached) << object->Name;
            EXPECT_FLOAT_EQ(object->Time, 0.5f) << object->Name;
        }
        if (physics)
            EXPECT_EQ(Joined(physics->calls), "");
    }
}

TEST_F(GameObject, ForcesAssignmentKeepsTheForcesInTheVelocity)
{
    ObjectPtr object = MakeObject("A");
    // The push is added to the velocity at once, which gives the 2 that must survive the
    // assignment.
    object->Func_Push({ 2, 0, 0 }, 1);
    EXPECT_EQ(object->Velocity, Vector3(2, 0, 0));
    Game::PhysicsForce other;
    other.Velocity = { 0, 3, 0 };
    other.Time = 1;
    // Swaps the list alone. The old force's 2 is not taken out of the velocity and the new force's
    // 3 is not put in.
    object->Set_Forces({ other });
    EXPECT_EQ(object->Forces().size(), 1u);
    EXPECT_EQ(object->Velocity, Vector3(2, 0, 0));
}

TEST_F(GameObject, CollisionEventsQueueWholePairs)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    QEN::StrongPtr<Game::Scene> scene = MakeScene("S", &physics);
    ObjectPtr a = MakeObject("A");
    ObjectPtr b = MakeObject("B");
    // Sent while the scene has no PhysicsLock; the next event comes after one is set. Both have to
    // end up in the scene's queues.
    physics->Func_CollisionEvent(a, b, true);
    scene->PhysicsLock = std::make_shared<std::mutex>();
    physics->Func_CollisionEvent(b, a, false);
    // A pair takes two neighbouring entries, in the order in which the event named them. A reader
    // of the queue therefore has to take entries two at a time.
    ASSERT_EQ(scene->PhysicsQueuedCollisionStarts.size(), 2u);
    EXPECT_EQ(scene->PhysicsQueuedCollisionStarts[0].lock(), a);
    EXPECT_EQ(scene->PhysicsQueuedCollisionStarts[1].lock(), b);
    ASSERT_EQ(scene->PhysicsQueuedCollisionEnds.size(), 2u);
    EXPECT_EQ(scene->PhysicsQueuedCollisionEnds[0].lock(), b);

    // A physics that belongs to no scene has no queue to write to, so the event is reported as an
    // error.
    QEN::StrongPtr<RecordingPhysics> orphan = RecordingPhysics::Make();
    QEN::LogCapture log;
    orphan->Func_CollisionEvent(a, b, true);
    EXPECT_TRUE(log.Contains(Level::E_Error, "Collision event of a physics object without a scene.")) << log.Text();
}

TEST_F(GameObject, HandleArraysCompareByObject)
{
    ObjectPtr a = MakeObject("A");
    ObjectPtr b = MakeObject("B");
    ObjectPtr c = MakeObject("C");
    using Strong = QEN::Array<ObjectPtr>;
    // The last argument is the number of leading elements to compare, and -1 means the whole
    // arrays, sizes included. Asking for 2 fails when one array has a single element.
    EXPECT_TRUE(Game::ArrayEquals(Strong { a, b }, Strong { a, c }, 1));
    EXPECT_FALSE(Game::ArrayEquals(Strong { a, b }, Strong { a, c }, -1));
    EXPECT_FALSE(Game::ArrayEquals(Strong { a }, Strong { a, b }, -1));
    EXPECT_TRUE(Game::ArrayEquals(Strong { a }, Strong { a, b }, 1));
    EXPECT_FALSE(Game::ArrayEquals(Strong { a }, Strong { a, b }, 2));
    QEN::Array<QEN::WeakPtr<Game::Object>> weak;
    {
        // Dies at the end of the block, which leaves an expired handle in the middle of the weak
        // array.
        ObjectPtr gone = MakeObject("X");
        weak = { a, gone, c };
    }
    // An expired handle counts as null, so looking for null finds it.
    EXPECT_TRUE(Game::ArrayContains(weak, ObjectPtr()));
    // The expired entry becomes a null element and is not dropped, so the indices of the weak and
    // the strong array still match.
    const Strong strong = Game::MakeStrongArray(weak);
    ASSERT_EQ(strong.size(), 3u);
    EXPECT_FALSE(strong[1]);
    Strong into { a, b };
    QEN::LogCapture log;
    // Refused with an error and without effect. The next copy shows that CopyFrom appends: {a, b}
    // and {c} give {a, b, c}, with nothing left over from this call.
    Strong::CopyFrom(into, into);
    EXPECT_TRUE(log.Contains(Level::E_Error, "Destination and source cannot be the same array.")) << log.Text();
    Strong::CopyFrom(into, Strong { c });
    EXPECT_TRUE(Game::ArrayEquals(into, Strong { a, b, c }, -1));
    struct Move {
        Strong start;
        int32_t movement;
        Strong expected;
    };
    // The moved element is a. A movement of 1 or 2 shifts it that far, and the ones it passes
    // close up. Moving past either end leaves the order as it is, as in {b, c, a} by 1. A movement
    // of 3 in an array of three is refused with an error.
    const Move moves[] = {
        { { a, b, c }, 1, { b, a, c } },
        { { b, c, a }, 1, { b, c, a } },
        { { a, b, c }, 2, { b, c, a } },
        { { b, a, c }, -1, { a, b, c } },
        { { a, b, c }, -1, { a, b, c } },
        { { b, c, a }, -2, { a, b, c } },
        { { b, a, c }, 3, { b, a, c } },
    };
    for (const Move& move : moves) {
        Strong array = move.start;
        // Cleared for each row, so that the error check sees only what this movement logged.
        log.Clear();
        Game::MoveArrayElement(array, a, move.movement);
        EXPECT_TRUE(Game::ArrayEquals(array, move.expected, -1)) << move.movement;
        EXPECT_EQ(log.Contains(Level::E_Error, "Invalid array movement."), move.movement == 3);
    }
    // An object the array does not hold moves nothing: the failed check is reported and the run goes on.
    Strong without { b, c };
    log.Clear();
    Game::MoveArrayElement(without, a, 1);
    EXPECT_TRUE(Game::ArrayEquals(without, Strong { b, c }, -1));
    EXPECT_TRUE(log.Contains(Level::E_Error, "Failed assertion: index != INVALID")) << log.Text();
}

// xmllint's verdict on the text.
bool WellFormed(const String& text)
{
    // A writable array and not a literal, because mkstemp puts the name it chose in place of the X
    // characters.
    char path[] = "/tmp/gameobject-xml-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0)
        return false;
    const bool written = write(descriptor, text.data(), text.size()) == ssize_t(text.size());
    close(descriptor);
    // Any status but 0 counts as a refusal. The evaluation stops at written, so a partly written
    // file is not handed to xmllint.
    const bool ok = written && std::system(("xmllint --noout " + String(path)).c_str()) == 0;
    // Reached on both verdicts, so the temporary file does not stay behind.
    std::remove(path);
    return ok;
}

TEST_F(GameObject, StoredFormRoundTripsThroughXMLAndBinary)
{
    ObjectPtr defaults = MakeObject("Plain");
    QEN::SerialXMLWrite plainWriter;
    defaults->Serialize(&plainWriter);
    String plain;
    plainWriter.Print(plain);
    // The printed text can end in zero bytes, which are not part of the XML and would spoil the
    // file written for xmllint.
    while (!plain.empty() && plain.back() == '\0')
        plain.pop_back();
    EXPECT_TRUE(WellFormed(plain)) << plain;
    // Members at their defaults are left out of the stored form. The search is for a piece of
    // text, so a longer name that contains one of these, such as RawPosition, would fail it as
    // well.
    for (const char* absent : { "Position", "Scale", "Orientation", "RawPosition", "Visible" })
        EXPECT_EQ(plain.find(absent), String::npos) << absent << "\n" << plain;

    ObjectPtr object = MakeObject("Player");
    object->Set_Position({ 1, 2, 3 });
    object->Set_Scale({ 2, 2, 2 });
    object->Visible = false;
    object->Set_RenderGroup("Front");
    // Stored by its name and not by its number: the text is searched for "Static" below.
    object->PhysicsType = Enum_PhysicsType::E_Static;
    object->PhysicsRotate = 5;
    object->TickCallInterval = 0.5f;
    // Leaves both a force and a changed velocity to be stored; reading must bring back the two
    // without adding the push a second time.
    object->Func_Push({ 1, 0, 0 }, 2);
    object->Func__Add_Children(MakeObject("Kid"));
    QEN::SerialXMLWrite writer;
    object->Serialize(&writer);
    String text;
    writer.Print(text);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    EXPECT_TRUE(WellFormed(text)) << text;
    // The position is there under its ordinary name; the raw twin would store the same thing
    // again.
    EXPECT_EQ(text.find("RawPosition"), String::npos) << text;
    EXPECT_NE(text.find("Static"), String::npos) << text;

    ObjectPtr read = MakeObject("");
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    // The same Serialize call writes or reads, depending on the serializer it is given. The text
    // has to be parsed before this.
    read->Serialize(&reader);
    EXPECT_EQ(read->Name, "Player");
    EXPECT_EQ(read->Position, Vector3(1, 2, 3));
    EXPECT_EQ(read->Scale, Vector3(2, 2, 2));
    EXPECT_FALSE(read->Visible);
    EXPECT_EQ(read->Get_RenderGroup(), "Front");
    EXPECT_EQ(read->PhysicsType, Enum_PhysicsType::E_Static);
    EXPECT_EQ(read->PhysicsRotate, 5);
    EXPECT_EQ(read->TickCallInterval, 0.5f);
    // Compared with the source object and not with literals, so whatever the push set up in the
    // force is covered.
    EXPECT_EQ(read->Forces(), object->Forces());
    EXPECT_EQ(read->Velocity, object->Velocity);
    ASSERT_EQ(read->Children.size(), 1u);
    EXPECT_EQ(read->Children[0]->Name, "Kid");

    String data;
    // The writer works on the string it is given a pointer to, so data has to outlive it; the
    // reader takes the same string.
    QEN::SerialBinaryWrite binaryWriter(&data);
    object->Serialize(&binaryWriter);
    ObjectPtr fromBinary = MakeObject("");
    QEN::SerialBinaryRead binaryReader(&data);
    fromBinary->Serialize(&binaryReader);
    // Taken from each kind of content: a vector, a number, the list of forces and the children.
    EXPECT_EQ(fromBinary->Position, Vector3(1, 2, 3));
    EXPECT_EQ(fromBinary->PhysicsRotate, 5);
    EXPECT_EQ(fromBinary->Forces(), object->Forces());
    ASSERT_EQ(fromBinary->Children.size(), 1u);
}

// A hologram's specular tint and layer colour go through its clone, its assignment and its stored forms, whether it
// keeps them apart or at their defaults.
TEST_F(GameObject, AHologramsSeldomMembersGoThroughClonesAssignmentsAndStoredForms)
{
    using Game::Hologram;
    const Root::ColorHDR specular(0.5f, 0.25f, 0, 1), layer(0, 1, 0, 0.5f), white(1, 1, 1, 1), black(0, 0, 0, 1);
    QEN::StrongPtr<Hologram> plain = Hologram::Func__New();
    plain->TintColor = Root::ColorHDR(0.1f, 0.2f, 0.3f, 1);
    // Sets the two colours to their default values explicitly, so this hologram is the one that
    // keeps nothing apart.
    plain->Set_TintSpecular(black);
    plain->Set_LayerColor(white);
    QEN::StrongPtr<Hologram> set = Hologram::Func__New();
    set->Set_TintSpecular(specular);
    set->Set_LayerColor(layer);
    // Made from the hologram that does keep both colours apart; it is used again at the end as the
    // target of the assignment.
    const QEN::StrongPtr<Hologram> clone = Game::CastTo<Hologram>(set->AbstractClone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->TintSpecularOrDefault(), specular);
    EXPECT_EQ(clone->LayerColorOrDefault(), layer);
    // Writes the source in one of the two forms and reads it into a new hologram. The new one
    // starts at the defaults, so a colour that was not stored cannot come back by chance.
    auto readBack = [](Hologram& source, bool binary) {
        QEN::StrongPtr<Hologram> read = Hologram::Func__New();
        if (binary) {
            String data;
            QEN::SerialBinaryWrite writer(&data);
            source.Serialize(&writer);
            QEN::SerialBinaryRead reader(&data);
            read->Serialize(&reader);
        } else {
            QEN::SerialXMLWrite writer;
            source.Serialize(&writer);
            String text;
            writer.Print(text);
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            QEN::SerialXMLRead reader;
            reader.Parse(text);
            read->Serialize(&reader);
        }
        return read;
    };
    for (const bool binary : { false, true }) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        const QEN::StrongPtr<Hologram> fromSet = readBack(*set, binary);
        EXPECT_EQ(fromSet->TintSpecularOrDefault(), specular);
        EXPECT_EQ(fromSet->LayerColorOrDefault(), layer);
        const QEN::StrongPtr<Hologram> fromPlain = readBack(*plain, binary);
        EXPECT_EQ(fromPlain->TintSpecularOrDefault(), black);
        EXPECT_EQ(fromPlain->LayerColorOrDefault(), white);
        // An ordinary member next to the two special ones, to show that reading stays in step
        // around them.
        EXPECT_EQ(fromPlain->TintColor, plain->TintColor);
    }
    // A lent colour stays the hologram's through an assignment from one that keeps none apart.
    Root::ColorHDR& lent = clone->Get_LayerColor();
    *clone = *plain;
    EXPECT_EQ(clone->LayerColorOrDefault(), white);
    EXPECT_EQ(clone->TintSpecularOrDefault(), black);
    lent.Red = 0.75f;
    EXPECT_EQ(clone->LayerColorOrDefault().Red, 0.75f);
    EXPECT_EQ(plain->LayerColorOrDefault(), white);
}

TEST_F(GameObject, ClonesCopyTheTreeAndKeepTheirHandlersApart)
{
    ObjectPtr object = MakeObject("A");
    object->Func__Add_Children(MakeObject("K"));
    // Stands for a registered body. A clone must start at 0, or two objects would claim the same
    // body.
    object->PhysicsBody = 9;
    object->WritableEventHolder(Game::Object::kEventTicked) = Root::Script::Func__New();
    ObjectPtr copy = Game::CastTo<Game::Object>(object->AbstractClone());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Children.size(), 1u);
    EXPECT_NE(copy->Children[0], object->Children[0]);
    // The copied child belongs to the copy: its Parent points into the new tree and not back to
    // the template.
    EXPECT_EQ(copy->Children[0]->Parent.lock(), copy);
    EXPECT_EQ(copy->PhysicsBody, 0u);
    // The clone holds its template's handler until one of them is to change it: then each takes a copy of its own.
    const QEN::StrongPtr<Root::Script> original = object->EventHolder(Game::Object::kEventTicked);
    EXPECT_EQ(copy->EventHolder(Game::Object::kEventTicked), original);
    // The holders too are shared until one is written: a handler given to the clone is the clone's alone.
    EXPECT_TRUE(copy->SharesEventHolders(*object));
    ObjectPtr sibling = Game::CastTo<Game::Object>(object->AbstractClone());
    // Writing one event makes the sibling take holders of its own, while the first copy and the
    // template go on sharing theirs.
    sibling->WritableEventHolder(Game::Object::kEventCreated) = Root::Script::Func__New();
    EXPECT_FALSE(sibling->SharesEventHolders(*object));
    EXPECT_TRUE(copy->SharesEventHolders(*object));
    EXPECT_FALSE(object->EventHolder(Game::Object::kEventCreated));
    EXPECT_FALSE(copy->EventHolder(Game::Object::kEventCreated));
    // Separate holders still point to the same Ticked script: taking holders apart does not copy
    // the scripts in them.
    EXPECT_EQ(sibling->EventHolder(Game::Object::kEventTicked), original);
    // Index 5 is the Ticked event, as the next check shows. Asking for an own holder replaces the
    // shared script with a copy, in the clone here and in the template below.
    EXPECT_NE(copy->OwnEventHolder(5), original);
    EXPECT_EQ(copy->OwnEventHolder(5), copy->EventHolder(Game::Object::kEventTicked));
    EXPECT_NE(object->OwnEventHolder(5), original);
    EXPECT_NE(object->EventHolder(Game::Object::kEventTicked), copy->EventHolder(Game::Object::kEventTicked));
    copy->CopyEvents();
    EXPECT_NE(copy->EventHolder(Game::Object::kEventTicked), object->EventHolder(Game::Object::kEventTicked));
    // Objects that differ only in a handler compare equal.
    ObjectPtr first = MakeObject("S");
    ObjectPtr second = MakeObject("S");
    second->WritableEventHolder(Game::Object::kEventCreated) = Root::Script::Func__New();
    EXPECT_TRUE(*first == *second);
    // An ordinary member does count, so the equality above is not simply true for any two objects.
    second->Visible = false;
    EXPECT_FALSE(*first == *second);
}

TEST_F(GameObject, AStoredChildOfAnUnknownClassIsDroppedSoTheTreeStillCopies)
{
    // Opened before the reading starts, because the error is logged while the children are read.
    QEN::LogCapture log;
    ObjectPtr read = MakeObject("");
    QEN::SerialXMLRead reader;
    // The unknown class stands between two known ones, so the test sees both that it is dropped
    // and that the order around it is kept.
    reader.Parse("<Game.Object Name=\"Group\"><Children><Game.Object Name=\"First\"/><Game.Unknown Name=\"Lost\"/>"
                 "<Game.Object Name=\"Last\"/></Children></Game.Object>");
    read->Serialize(&reader);
    ASSERT_EQ(read->Children.size(), 2u);
    EXPECT_EQ(read->Children[0]->Name, "First");
    EXPECT_EQ(read->Children[1]->Name, "Last");
    EXPECT_EQ(read->Children[1]->Parent.lock(), read);
    EXPECT_TRUE(log.Contains(Level::E_Error, "Null element skipped in the children of an object.")) << log.Text();
    // A null left among the children would be met here, when the copy walks the tree.
    ObjectPtr copy = Game::CastTo<Game::Object>(read->AbstractClone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Children.size(), 2u);
}

} // namespace

namespace {

// Looks a define up by the symbol number of its name, which is the key the renderer's table uses.
Root::Variant Define(const OpenGL::Renderer& renderer, const char* name)
{
    return renderer.GlobalShaderDefines.Get(OpenGL::ShaderSymbol(name));
}

// Adds the GUI and OpenGL types and an active renderer, whose tables the draw hooks write to and
// the tests read back.
class DrawHooks : public GameTest::GameObjectFixture {
protected:
    void SetUp() override
    {
        // The extra types go in through the callback, types first and their members after, before
        // the renderer is made.
        GameObjectFixture::SetUpWith("; GUI and OpenGL registered", [] {
            GUI::RegisterTypes();
            GUI::RegisterMembers();
            OpenGL::RegisterTypes();
            OpenGL::RegisterMembers();
        });
        renderer = OpenGL::Renderer::Func__New();
        GUI::ActiveRenderer = renderer;
    }
    void TearDown() override
    {
        // The active renderer is a global, so it is let go first, then the fixture's own handle,
        // and the base is torn down last. Otherwise the next test would find this test's renderer.
        GUI::ActiveRenderer = nullptr;
        renderer = nullptr;
        GameObjectFixture::TearDown();
    }
    QEN::StrongPtr<OpenGL::Renderer> renderer;
};

TEST_F(DrawHooks, AnUnlitHologramSavesTheLightingItFindsAndPutsBackWhatWasThere)
{
    // The lighting entries before an unlit set's DrawPre: none, other values, or the unlit values already. The set
    // keeps what it found, draws unlit, and DrawPost leaves the entries that were there as they were. The set casts
    // shadows and keeps depth, culling and blending as they are, so that it needs no GL here.
    using Parameters = Game::HologramParameters;
    const uint32_t noLight = OpenGL::ShaderSymbol(OpenGL::ShaderDefine::NoLight);
    const uint32_t ambient = OpenGL::ShaderSymbol("inAmbient");
    const Root::Variant white(QEN::Array<float> { 1, 1, 1, 1 });
    const Root::Variant dim(QEN::Array<float> { 0.25f, 0.25f, 0.25f, 1 });
    // What is in the two tables before the draw; an empty optional means that there is no entry at
    // all.
    struct Case {
        const char* what;
        std::optional<bool> noLight;
        std::optional<Root::Variant> ambient;
    };
    // The rows marked "again" matter because one parameter set runs through the whole table: what
    // it saved for one row must be replaced in the next and must not be put back later.
    const Case table[] = {
        { "missing", std::nullopt, std::nullopt },
        { "lit and dim", false, dim },
        { "unlit already", true, white },
        { "unlit already, again", true, white },
        { "lit and dim, again", false, dim },
    };
    Parameters parameters;
    parameters.Drawing = Parameters::Enum_DrawingFlags(25);
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // Each row starts without the two entries, whatever the row before has left.
        renderer->GlobalShaderDefines.mMap.erase(noLight);
        renderer->GlobalShaderUniforms.mMap.erase(ambient);
        if (c.noLight)
            renderer->GlobalShaderDefines.Set(noLight, Root::Variant(*c.noLight));
        if (c.ambient)
            renderer->GlobalShaderUniforms.Set(ambient, *c.ambient);
        // Filling the tables above may have raised the flags, so they are lowered here; from now
        // on a raised flag comes from DrawPre.
        renderer->GlobalShaderDefinesChanged = false;
        renderer->GlobalShaderUniformsChanged = false;
        parameters.Func_DrawPre(nullptr, Root::Vector3(), Root::Vector3(1, 1, 1), Root::Vector4(0, 0, 0, 1));
        EXPECT_TRUE(renderer->GlobalShaderDefines.Get(noLight) == Root::Variant(true));
        EXPECT_TRUE(renderer->GlobalShaderUniforms.Get(ambient) == white);
        // Flagged only when DrawPre changed the entry.
        EXPECT_EQ(renderer->GlobalShaderDefinesChanged, !c.noLight || !*c.noLight);
        // The ambient entry changes when it was missing or dim; when it was white already, the
        // flag has to stay down.
        EXPECT_EQ(renderer->GlobalShaderUniformsChanged, !c.ambient || c.ambient == dim);
        // An empty saved value stands for "there was no entry", which is different from a saved
        // false.
        EXPECT_EQ(parameters.Get_OldNoLight().IsEmpty(), !c.noLight);
        if (c.noLight)
            EXPECT_TRUE(parameters.Get_OldNoLight() == Root::Variant(*c.noLight));
        EXPECT_EQ(parameters.Get_OldInAmbient().IsEmpty(), !c.ambient);
        if (c.ambient)
            EXPECT_TRUE(parameters.Get_OldInAmbient() == *c.ambient);
        parameters.Func_DrawPost(nullptr);
        if (c.noLight)
            EXPECT_TRUE(renderer->GlobalShaderDefines.Get(noLight) == Root::Variant(*c.noLight));
        if (c.ambient)
            EXPECT_TRUE(renderer->GlobalShaderUniforms.Get(ambient) == *c.ambient);
    }
}

TEST_F(DrawHooks, DrawPrePublishesAtMostTwentyLightsOnce)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene("S", nullptr);
    ObjectPtr drawn = MakeObject("D");
    scene->Func__Add_Children(drawn);
    QEN::Array<ObjectPtr> lights;
    // Five more than the twenty slots. The X of each light is its number, so a slot shows which
    // light went into it.
    for (int i = 0; i < 25; ++i) {
        ObjectPtr light = MakeObject("L");
        light->Set_Position(Root::Vector3(float(i), 0, 0));
        scene->Func__Add_Children(light);
        lights.push_back(light);
        Game::SceneLight entry;
        // The entries are pushed into the render list by hand, so no culling or walk through the
        // scene is needed to fill it.
        entry.light = light;
        entry.style = 1;
        scene->RenderLights.push_back(entry);
    }
    QEN::LogCapture log;
    drawn->Func_DrawPre(nullptr);
    EXPECT_EQ(renderer->CurrentDrawObject, drawn.Ptr());
    // Twenty reach the light slots; a program's light arrays take sixteen, so the first sixteen light and the rest
    // of the scene's lights are named once.
    EXPECT_EQ(Define(*renderer, OpenGL::ShaderDefine::LightCount).Get_Int(), 16);
    EXPECT_TRUE(log.Contains(
        Root::Enum_LogLevel::E_Warning, "Only the first 16 lights light a drawing: 9 of 25 lights left out."))
        << log.Text();
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_FALSE(Define(*renderer, OpenGL::ShaderDefine::NoLight).Get_Bool());
    // Each array element is a uniform of its own, such as "lights_pos[19]", and is found by the
    // index of its interned name.
    const auto position = [&](int slot) {
        return renderer->GlobalShaderUniforms.Get(QEN::InternString("lights_pos[" + std::to_string(slot) + "]").index);
    };
    // Slot 19 holds the twentieth light, with X = 19, and slot 20 was not written. The 9 in the
    // warning counts from the sixteen that a program takes: 25 - 16.
    EXPECT_EQ(position(19).Get_ValueArrayFloat(), (QEN::Array<float> { 19, 0, 0 }));
    EXPECT_TRUE(position(20).Get_ValueArrayFloat().empty());
    // The same lights again: the defines are left alone.
    renderer->GlobalShaderDefinesChanged = false;
    drawn->Func_DrawPre(nullptr);
    EXPECT_FALSE(renderer->GlobalShaderDefinesChanged);
    // No lights: the light loop is switched off, the count stays as it was.
    scene->RenderLights.clear();
    drawn->Func_DrawPre(nullptr);
    EXPECT_TRUE(renderer->GlobalShaderDefinesChanged);
    EXPECT_TRUE(Define(*renderer, OpenGL::ShaderDefine::NoLight).Get_Bool());
    EXPECT_FALSE(Define(*renderer, OpenGL::ShaderDefine::ShadowMap).Get_Bool());
    EXPECT_EQ(Define(*renderer, OpenGL::ShaderDefine::LightCount).Get_Int(), 16);
    // Still the one warning from the first draw, after two more draws of the scene.
    EXPECT_EQ(log.Count(), 1u);
    // Outside the Draw phase nothing is published.
    renderer->GlobalShaderDefinesChanged = false;
    renderer->CurrentPhase = OpenGL::Renderer::Enum_RenderPhase::E_ShadowMap;
    Game::SceneLight first;
    first.light = lights[0];
    // A light is put back so that there would be something to publish: NoLight is still set from
    // the empty list, and a Draw phase would have to switch it.
    scene->RenderLights.push_back(first);
    drawn->Func_DrawPre(nullptr);
    EXPECT_FALSE(renderer->GlobalShaderDefinesChanged);
}

TEST_F(DrawHooks, DrawProcessSkipsInvisibleSubtreesOfRunningScenes)
{
    // A child class that counts the walk's visits.
    struct Counter {
        static int& Calls()
        {
            static int calls = 0;
            return calls;
        }
    };
    QEN::StrongPtr<Game::Scene> scene = MakeScene("S", nullptr);
    ObjectPtr hidden = MakeObject("H");
    // The hidden object is two levels above the probe, so a count of 0 means that the walk stopped
    // at it and did not merely skip drawing it.
    hidden->Visible = false;
    ObjectPtr below = MakeObject("B");
    scene->Func__Add_Children(hidden);
    hidden->Func__Add_Children(below);
    class Probe : public Game::Object {
    public:
        static QEN::StrongPtr<Probe> Make() { return QEN::NewPtr<Probe>(); }
        // Counts the visit and then goes on with the ordinary walk, so the probe does not change
        // what happens below it.
        void Func_DrawProcess(const QEN::StrongPtr<Game::Scene>& scene) override
        {
            ++Counter::Calls();
            Game::Object::Func_DrawProcess(scene);
        }
    };
    QEN::StrongPtr<Probe> probe = Probe::Make();
    below->Func__Add_Children(probe);
    Counter::Calls() = 0;
    scene->Func_DrawProcess(scene);
    EXPECT_EQ(Counter::Calls(), 0);
    // With the scene frozen the same invisible object no longer stops the walk, and the probe is
    // reached once.
    scene->Frozen = true;
    scene->Func_DrawProcess(scene);
    EXPECT_EQ(Counter::Calls(), 1);
}

} // namespace

namespace {

// Uses the same setup with the GUI types and the renderer, under a suite name of its own.
class ResourceFormats : public DrawHooks { };

TEST_F(ResourceFormats, PlaceholdersAreLookedUpAgainBeforeTheirFormat)
{
    QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    QEN::StrongPtr<Root::Image> placeholder = Root::Image::Func__New();
    placeholder->Name = "Logo";
    placeholder->FolderPath = "Pics";
    placeholder->UnresolvedDomain = project;
    const QEN::WeakPtr<Root::APINode> format = QEN::gAPI->Find("GUI.RFImage");
    ASSERT_TRUE(format.lock());

    // Still missing: nothing converted, the handle unchanged.
    QEN::StrongPtr<Root::Image> handle = placeholder;
    EXPECT_FALSE(Game::ResolveAndConvert(format, handle, false));
    EXPECT_EQ(handle, placeholder);

    QEN::StrongPtr<Root::Image> real = Root::Image::Func__New();
    real->Name = "Logo";
    real->FolderPath = "Pics";
    // Made in advance, so the calls below can be checked for returning this very format and not a
    // new one.
    const QEN::StrongPtr<Root::ResourceFormat> made = real->Func_CreateFormat(format.lock());
    ASSERT_TRUE(made);
    // From here on the look-up succeeds: the project now holds an image with the placeholder's
    // name and folder.
    project->Resources.push_back(real);
    QEN::StrongPtr<Root::Image> kept = placeholder;
    // Gives the real image's format but leaves the caller's handle on the placeholder, while
    // ResolveAndConvert below also moves the handle to the real image.
    EXPECT_EQ(Game::ConvertResolved(format, kept, false), made);
    EXPECT_EQ(kept, placeholder);
    EXPECT_EQ(Game::ResolveAndConvert(format, handle, false), made);
    EXPECT_EQ(handle, real);
    // The format belongs to the real image; the placeholder itself was not converted on the way.
    EXPECT_TRUE(placeholder->Formats.empty());
    // An ordinary resource converts itself without a look-up.
    EXPECT_EQ(Game::ResourceOf(format, handle, false), made);

    // The table of unresolved resources is global, so it is emptied, and the project lets go of
    // the image, before another test runs.
    project->Resources.clear();
    Root::SystemInfo::UnresolvedResources = Root::MapStringPointer();
}

} // namespace
