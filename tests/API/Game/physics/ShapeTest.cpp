// The collision shapes: state rules of boxes and capsules, drawing into a recording render context, the stored form,
// and Intersect against Bullet's collision test on random cases away from the touching band.
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/GUI/RenderContext.h"
#include "API/Game/physics/Physics.h"
#include "API/Game/physics/PhysicsShape.h"
#include "API/Game/physics/Shape.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <random>
#include <utility>

namespace {

using namespace GameTest;
using Game::ShapeBox;
using Game::ShapeCapsule;
using Root::Vector3;
using Root::Vector4;

// Judges intersection in two ways: fixed boxes whose answer follows from their sizes, and random
// volumes compared with a second collision library. For the random pairs ToBullet turns a
// ShapeGeometry into a Bullet shape and transform, BulletIntersects puts two of them to a
// collision world shared by all calls, and Scaled makes the grown and shrunk copies that show
// whether a pair lies too near touching to be judged. RecordingContext takes the place of a
// renderer and keeps arguments of the draw calls for comparison. The remaining tests follow one
// shape through a sequence of setters, through storage and cloning, and through the functions of
// its type node.
class Shapes : public GameObjectFixture { };

TEST_F(Shapes, NewShapesAndTheirStateRules)
{
    // The checks on this box build on each other: it goes from axis-aligned to turned and back to
    // the default orientation, so the order of the setter calls matters.
    QEN::StrongPtr<ShapeBox> box = ShapeBox::Func__New();
    EXPECT_TRUE(box->AxisAligned);
    EXPECT_EQ(box->Size, Vector3(100, 100, 100));
    EXPECT_EQ(box->CornerRadius, 0.1f);
    box->Set_AxisOrientation(Vector4());
    EXPECT_TRUE(box->AxisAligned);
    box->Set_AxisOrientation(Vector4::CreateAnglesXYZ({ 0, 0, 0.5f }));
    EXPECT_FALSE(box->AxisAligned);
    EXPECT_EQ(box->Geometry().kind, Game::ShapeGeometry::Kind::OBB);
    // The flag goes one way here: the default orientation keeps an untouched box axis-aligned, but
    // does not make a turned box axis-aligned again.
    box->Set_AxisOrientation(Vector4());
    EXPECT_FALSE(box->AxisAligned);

    QEN::StrongPtr<ShapeCapsule> capsule = ShapeCapsule::Func__New();
    EXPECT_TRUE(capsule->Sphere);
    EXPECT_EQ(capsule->Diameter, 100.0f);
    // As long as the capsule is a sphere, moving PointA takes PointB along, so both ends stay
    // together.
    capsule->Set_PointA({ 1, 2, 3 });
    EXPECT_EQ(capsule->PointB, Vector3(1, 2, 3));
    capsule->Set_PointB({ 1, 2, 3 });
    EXPECT_TRUE(capsule->Sphere);
    // A PointB that differs from PointA ends the sphere state. From then on PointA moves alone,
    // which is why PointB is still (5, 2, 3) after PointA goes to the origin.
    capsule->Set_PointB({ 5, 2, 3 });
    EXPECT_FALSE(capsule->Sphere);
    capsule->Set_PointA({ 0, 0, 0 });
    EXPECT_EQ(capsule->PointB, Vector3(5, 2, 3));

    // The capture has to exist before the call, because the logged error is what the test looks
    // for.
    QEN::LogCapture log;
    box->Func_ExpandVector({ 1, 1, 1 });
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Not implemented yet!")) << log.Text();
}

TEST_F(Shapes, BoxesApartByTheirSize)
{
    struct Case {
        float distance;
        bool oriented;
        bool meet;
    };
    // An oriented box reaches as far as an axis-aligned one of the same size.
    const Case cases[] = { { 99, false, true }, { 101, false, false }, { 99, true, true }, { 101, true, false } };
    // New boxes measure 100, so each reaches 50 from its centre. At distance 99 they overlap by 1,
    // at 101 a gap of 1 is left.
    for (const Case& entry : cases) {
        QEN::StrongPtr<ShapeBox> a = ShapeBox::Func__New();
        QEN::StrongPtr<ShapeBox> b = ShapeBox::Func__New();
        b->Set_Center({ entry.distance, 0, 0 });
        if (entry.oriented) {
            // A full turn about X leaves the box where it was, oriented.
            a->Set_AxisOrientation(Vector4::CreateAnglesXYZ({ float(M_PI), 0, 0 }));
            // Without this check the oriented cases could silently repeat the axis-aligned ones.
            ASSERT_FALSE(a->AxisAligned);
        }
        // Both directions are asked, since the box that may be oriented is the caller in one call
        // and the argument in the other.
        EXPECT_EQ(a->Func_Intersect(b), entry.meet) << entry.distance << entry.oriented;
        EXPECT_EQ(b->Func_Intersect(a), entry.meet) << entry.distance << entry.oriented;
    }
}

// Records what the shapes draw.
class RecordingContext : public GUI::RenderContext {
public:
    static QEN::StrongPtr<RecordingContext> Make() { return QEN::NewPtr<RecordingContext>(); }
    void Func_Draw3DPath(const QEN::Array<Vector3>& points, const Root::Color& color, bool pairs) override
    {
        // Paths pile up over several calls, while the pair flag and the colour keep the values of
        // the latest call.
        paths.push_back(points);
        pathPairs = pairs;
        lineColor = color;
    }
    void Func_Draw3DEllipse(const Vector3& position, const Root::Vector2&, const Vector4&, int32_t pointCount,
        const Root::Color&, const Root::Color&) override
    {
        // Of an ellipse just the position and the point count are kept; size, orientation and
        // colours are not recorded.
        ellipses.push_back(position);
        points = pointCount;
    }
    void Func_Draw3DBox(const Vector3& position, const Vector3& size, const Vector4&, const Root::Color& line,
        const Root::Color& fill) override
    {
        // A box takes two neighbouring entries, position first and size second, so one drawn box
        // gives a list of two vectors.
        boxes.push_back(position);
        boxes.push_back(size);
        lineColor = line;
        fillColor = fill;
    }
    QEN::Array<QEN::Array<Vector3>> paths;
    QEN::Array<Vector3> ellipses;
    QEN::Array<Vector3> boxes;
    bool pathPairs = false;
    int32_t points = 0;
    Root::Color lineColor;
    // Starts away from the transparent black that the box test expects, so that the expected value
    // has to come from a draw call.
    Root::Color fillColor { 1, 1, 1, 1 };
};

TEST_F(Shapes, DrawingGoesThroughTheRenderContext)
{
    QEN::StrongPtr<RecordingContext> context = RecordingContext::Make();
    QEN::StrongPtr<ShapeBox> box = ShapeBox::Func__New();
    box->Set_Center({ 1, 2, 3 });
    box->Func_Draw(context);
    EXPECT_EQ(context->boxes, (QEN::Array<Vector3> { { 1, 2, 3 }, { 100, 100, 100 } }));
    EXPECT_EQ(context->lineColor, Root::Color(255, 255, 0, 255));
    EXPECT_EQ(context->fillColor, Root::Color(0, 0, 0, 0));

    QEN::StrongPtr<ShapeCapsule> capsule = ShapeCapsule::Func__New();
    // Moving PointB away from PointA makes this a real capsule, 10 long between its end points,
    // and the diameter of 4 gives it a radius of 2.
    capsule->Set_PointB({ 10, 0, 0 });
    capsule->Set_Diameter(4);
    capsule->Func_Draw(context);
    // Two ellipsoids of three ellipses each, 180 points per ellipse.
    EXPECT_EQ(context->ellipses.size(), 6u);
    EXPECT_EQ(context->points, 180);
    // The box is drawn through Func_Draw3DBox, so the single path recorded in this context belongs
    // to the capsule.
    ASSERT_EQ(context->paths.size(), 1u);
    EXPECT_TRUE(context->pathPairs);
    // Fourteen points taken in pairs are seven lines from one end of the capsule to the other: the
    // axis itself and six copies of it shifted by the radius along plus and minus X, Y and Z. The
    // shift (-2, 0, 0), for example, turns the axis from (0, 0, 0) to (10, 0, 0) into the line
    // from (-2, 0, 0) to (8, 0, 0). The order of the lines is part of the expectation.
    const QEN::Array<Vector3> expected
        = { { -2, 0, 0 }, { 8, 0, 0 }, { 0, -2, 0 }, { 10, -2, 0 }, { 0, 0, -2 }, { 10, 0, -2 }, { 0, 0, 0 },
              { 10, 0, 0 }, { 0, 0, 2 }, { 10, 0, 2 }, { 0, 2, 0 }, { 10, 2, 0 }, { 2, 0, 0 }, { 12, 0, 0 } };
    EXPECT_EQ(context->paths[0], expected);
}

TEST_F(Shapes, StoredShapesComeBackWithTheirVolumes)
{
    QEN::StrongPtr<ShapeBox> box = ShapeBox::Func__New();
    box->Set_Size({ 10, 20, 30 });
    // The turn matters for the check after reading: a new box is axis-aligned, so an oriented
    // volume there shows that reading updated the volume too.
    box->Set_AxisOrientation(Vector4::CreateAnglesXYZ({ 0, 0.5f, 0 }));
    QEN::SerialXMLWrite writer;
    box->Serialize(&writer);
    String text;
    writer.Print(text);
    // The printed text may end in null characters, which are removed so that the parser gets the
    // markup alone.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    QEN::StrongPtr<ShapeBox> read = ShapeBox::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    read->Serialize(&reader);
    EXPECT_TRUE(*read == *box) << text;
    EXPECT_EQ(read->Geometry().kind, Game::ShapeGeometry::Kind::OBB);

    QEN::StrongPtr<ShapeBox> plain = ShapeBox::Func__New();
    QEN::SerialXMLRead plainReader;
    // One attribute is given and no orientation, so reading must leave the box axis-aligned rather
    // than treat the absent value as a turn.
    plainReader.Parse("<Root Center.X=\"5\"/>");
    plain->Serialize(&plainReader);
    EXPECT_TRUE(plain->AxisAligned);

    // A clone keeps a volume of its own.
    QEN::StrongPtr<ShapeBox> clone = Game::CastTo<ShapeBox>(box->AbstractClone());
    ASSERT_TRUE(clone);
    // The clone goes 500 away while the original stays within reach of the default box at the
    // origin. A volume shared by the two would give both the same answer.
    clone->Set_Center({ 500, 0, 0 });
    QEN::StrongPtr<ShapeBox> probe = ShapeBox::Func__New();
    EXPECT_TRUE(box->Func_Intersect(probe));
    EXPECT_FALSE(clone->Func_Intersect(probe));

    Game::PhysicsShape placed;
    placed.Shape = box;
    Game::PhysicsShape copy = placed;
    EXPECT_EQ(copy.Shape, box);
    EXPECT_TRUE(copy == placed);
}

// Bullet's verdict for two shapes given as volumes.
struct BulletShape {
    // The shape is owned here, since a Bullet collision object keeps a plain pointer to it. The
    // BulletShape must therefore outlive the object that uses it.
    std::unique_ptr<btCollisionShape> shape;
    btTransform transform;
};

// Boxes keep their half extents and axes, and a capsule whose ends coincide becomes a sphere.
// Other capsules are built along X and then turned and moved into place.
BulletShape ToBullet(const Game::ShapeGeometry& geometry)
{
    BulletShape result;
    result.transform.setIdentity();
    const auto vec = [](const Vector3& v) { return btVector3(v.X, v.Y, v.Z); };
    if (geometry.IsBox()) {
        result.shape = std::make_unique<btBoxShape>(vec(geometry.half));
        const Vector3* axes = geometry.axes;
        // Bullet takes the matrix row by row, while the box axes have to be its columns. That is
        // why the X parts of the three axes come first, then the Y parts, then the Z parts.
        result.transform.setBasis(btMatrix3x3(
            axes[0].X, axes[1].X, axes[2].X, axes[0].Y, axes[1].Y, axes[2].Y, axes[0].Z, axes[1].Z, axes[2].Z));
        result.transform.setOrigin(vec(geometry.center));
        return result;
    }
    const btVector3 a = vec(geometry.pointA);
    const btVector3 b = vec(geometry.pointB);
    const btVector3 axis = b - a;
    // An axis of almost no length has no direction to normalize, so this case must be settled
    // before the rotation is computed.
    if (axis.length() < 1e-4f) {
        result.shape = std::make_unique<btSphereShape>(geometry.radius);
        result.transform.setOrigin(a);
        return result;
    }
    // Bullet's capsule height is the distance between the centres of its round ends, without the
    // caps. End points 10 apart with radius 2 give height 10 and a total length of 14.
    result.shape = std::make_unique<btCapsuleShapeX>(geometry.radius, axis.length());
    // Bullet's capsule is centred on its own origin, so it is placed at the midpoint of the two
    // end points.
    result.transform.setOrigin((a + b) * 0.5f);
    // The rotation function takes both vectors by non-const reference and normalizes them in
    // place, so they have to be named variables.
    btVector3 from(1, 0, 0);
    btVector3 to = axis.normalized();
    result.transform.setRotation(shortestArcQuatNormalize2(from, to));
    return result;
}

bool BulletIntersects(const Game::ShapeGeometry& first, const Game::ShapeGeometry& second)
{
    // These statics are built once, on the first call, and in this order, because the world refers
    // to the other three. Being destroyed in reverse order, they outlast the world.
    static btDefaultCollisionConfiguration configuration;
    static btCollisionDispatcher dispatcher(&configuration);
    static btDbvtBroadphase broadphase;
    static btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    BulletShape a = ToBullet(first);
    BulletShape b = ToBullet(second);
    btCollisionObject objectA;
    btCollisionObject objectB;
    // The objects are never added to the world; contactPairTest works on the pair it is given, so
    // nothing stays behind for the next call.
    objectA.setCollisionShape(a.shape.get());
    objectA.setWorldTransform(a.transform);
    objectB.setCollisionShape(b.shape.get());
    objectB.setWorldTransform(b.transform);
    struct Result : btCollisionWorld::ContactResultCallback {
        bool hit = false;
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
            const btCollisionObjectWrapper*, int, int) override
        {
            // Bullet can report several points, some with a gap still between the surfaces. A
            // point at distance zero or below counts as a hit, and later points cannot take it
            // back.
            hit = hit || point.getDistance() <= 0;
            return 0;
        }
    } result;
    world.contactPairTest(&objectA, &objectB, result);
    return result.hit;
}

// The same volume grown or shrunk by a factor about its own centre.
Game::ShapeGeometry Scaled(Game::ShapeGeometry geometry, float factor)
{
    // The parameter is a copy, so the caller's volume keeps its size. A half extent of 50 becomes
    // 51.5 at factor 1.03. A capsule's end points are left alone, so it changes in thickness.
    geometry.half = Root::Vector3::Scale(geometry.half, factor);
    geometry.radius *= factor;
    return geometry;
}

TEST_F(Shapes, IntersectAgreesWithBullet)
{
    // A fixed seed repeats the same cases from run to run, so a failure can be reproduced.
    std::mt19937 random(20261218);
    std::uniform_real_distribution<float> place(-120, 120);
    std::uniform_real_distribution<float> extent(10, 120);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
    const auto point = [&] { return Vector3(place(random), place(random), place(random)); };
    const auto size = [&] { return Vector3(extent(random), extent(random), extent(random)); };
    const auto turn = [&] { return Vector4::CreateAnglesXYZ({ angle(random), angle(random), angle(random) }); };
    // The kind numbers are also the indexes into names and the values in pairs, so the three must
    // be changed together. Radii are half an extent and lie between 5 and 60.
    const auto shape = [&](int kind) {
        switch (kind) {
        case 0:
            return Game::ShapeGeometry::Box(point(), size());
        case 1:
            return Game::ShapeGeometry::OrientedBox(point(), size(), turn());
        case 2:
            return Game::ShapeGeometry::Sphere(point(), extent(random) * 0.5f);
        default:
            return Game::ShapeGeometry::Capsule(point(), point(), extent(random) * 0.5f);
        }
    };
    const char* names[] = { "box", "rotated box", "sphere", "capsule" };
    const std::pair<int, int> pairs[]
        = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 3, 0 }, { 3, 1 }, { 2, 3 }, { 3, 3 }, { 2, 1 } };
    for (const auto& [first, second] : pairs) {
        int compared = 0;
        int meeting = 0;
        // Up to 400 pairs are drawn to find 150 that can be judged, so the loop ends even if many
        // are skipped.
        for (int round = 0; round < 400 && compared < 150; ++round) {
            const Game::ShapeGeometry a = shape(first);
            const Game::ShapeGeometry b = shape(second);
            // If growing and shrinking both volumes by 3 percent changes the answer, the pair is
            // close to touching, where rounding and collision margins may decide. Such pairs are
            // skipped.
            const bool grown = Scaled(a, 1.03f).Intersects(Scaled(b, 1.03f));
            const bool shrunk = Scaled(a, 0.97f).Intersects(Scaled(b, 0.97f));
            if (grown != shrunk)
                continue;
            ++compared;
            meeting += grown;
            // The first check compares with Bullet; the second swaps the operands and compares
            // with the answer of the scaled copies, which also covers symmetry.
            EXPECT_EQ(a.Intersects(b), BulletIntersects(a, b)) << names[first] << " and " << names[second];
            EXPECT_EQ(b.Intersects(a), grown) << names[first] << " and " << names[second];
        }
        // These bounds keep the comparison from passing on too few or one-sided cases. With 150
        // pairs compared, between 6 and 144 of them must meet.
        EXPECT_GT(compared, 50) << names[first] << " and " << names[second];
        EXPECT_GT(meeting, 5) << names[first] << " and " << names[second];
        EXPECT_LT(meeting, compared - 5) << names[first] << " and " << names[second];
    }
}

// Objects without sprite shapes are the box of their bounds, made for the call: a kept result keeps its own values.
TEST_F(Shapes, GatheredShapesOfPlainObjects)
{
    QEN::StrongPtr<Game::Physics> physics = RecordingPhysics::Make();
    struct Case {
        Root::Box bounds;
        bool ball;
        Vector3 center;
        Vector3 size;
    };
    // Bounds are a corner followed by a size, and the centre is the corner plus half the size: -4
    // + 8 / 2 = 0 in the second case. A flat side is widened to 0.0001, which moves the centre by
    // 0.00005. With no size at all the result is a ball of diameter 1 at the origin, not at the
    // corner (7, 8, 9).
    const Case cases[] = {
        { { 0, 0, 0, 10, 0, 5 }, false, { 5, 0.00005f, 2.5f }, { 10, 0.0001f, 5 } },
        { { -4, 2, 1, 8, 6, 2 }, false, { 0, 5, 2 }, { 8, 6, 2 } },
        { { 7, 8, 9, 0, 0, 0 }, true, {}, {} },
    };
    for (const Case& entry : cases) {
        QEN::StrongPtr<Game::Object> object = MakeObject("Crate");
        object->Set_BoundingBox(entry.bounds);
        QEN::Array<Game::PhysicsShape> shapes = physics->Func_GetShapes(object);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].Offset, Vector3());
        EXPECT_EQ(shapes[0].Orientation, Vector4(0, 0, 0, 1));
        if (entry.ball) {
            // The array holds the base type, so the cast checks which concrete shape was made
            // before its fields are read.
            auto* ball = dynamic_cast<ShapeCapsule*>(shapes[0].Shape.Ptr());
            ASSERT_NE(ball, nullptr);
            EXPECT_EQ(ball->Diameter, 1.0f);
            EXPECT_EQ(ball->PointA, Vector3());
            EXPECT_EQ(ball->PointB, Vector3());
            continue;
        }
        auto* box = dynamic_cast<ShapeBox*>(shapes[0].Shape.Ptr());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Center, entry.center);
        EXPECT_EQ(box->Size, entry.size);
    }

    QEN::StrongPtr<Game::Object> first = MakeObject("First");
    first->Set_BoundingBox({ 0, 0, 0, 1, 1, 1 });
    QEN::StrongPtr<Game::Object> second = MakeObject("Second");
    second->Set_BoundingBox({ 0, 0, 0, 3, 3, 3 });
    // Both results are held at once. A shape reused between calls would make the first result show
    // the size 3 of the second object.
    QEN::Array<Game::PhysicsShape> before = physics->Func_GetShapes(first);
    QEN::Array<Game::PhysicsShape> after = physics->Func_GetShapes(second);
    EXPECT_NE(before[0].Shape, after[0].Shape);
    EXPECT_EQ(static_cast<ShapeBox&>(*before[0].Shape).Size, Vector3(1, 1, 1));
    EXPECT_EQ(static_cast<ShapeBox&>(*before[0].Shape).Center, Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(static_cast<ShapeBox&>(*after[0].Shape).Size, Vector3(3, 3, 3));

    // A null object is refused with an exception instead of giving an empty list.
    EXPECT_THROW(physics->Func_GetShapes(nullptr), std::invalid_argument);
}

// Through their type nodes the two abstract classes are never copied and never compare equal, not even one object
// with itself; the box and the capsule copy and compare their values.
TEST_F(Shapes, TheAbstractNodesCopyAndCompareNothingAndTheShapesTheirValues)
{
    QEN::StrongPtr<ShapeBox> box = ShapeBox::Func__New();
    QEN::StrongPtr<ShapeBox> same = ShapeBox::Func__New();
    QEN::StrongPtr<ShapeBox> other = ShapeBox::Func__New();
    other->Set_Size(Vector3(1, 2, 3));
    QEN::StrongPtr<ShapeCapsule> capsule = ShapeCapsule::Func__New();
    QEN::StrongPtr<Game::Physics> physics = RecordingPhysics::Make();
    struct Case {
        const char* type;
        const void* a;
        const void* b;
        bool equal;
    };
    const Case cases[] = {
        { "Game.Shape", box.Ptr(), box.Ptr(), false },
        { "Game.Shape", box.Ptr(), same.Ptr(), false },
        { "Game.Physics", physics.Ptr(), physics.Ptr(), false },
        { "Game.ShapeBox", box.Ptr(), same.Ptr(), true },
        { "Game.ShapeBox", box.Ptr(), other.Ptr(), false },
        { "Game.ShapeCapsule", capsule.Ptr(), capsule.Ptr(), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find(c.type);
        ASSERT_TRUE(node);
        // The function must be present even where its answer is always false, so a missing
        // function is told apart from unequal values.
        ASSERT_TRUE(node->Get_EqualFunction());
        EXPECT_EQ(node->Get_EqualFunction()(c.a, c.b), c.equal);
    }
    // Neither from nothing nor from an object of theirs do the abstract nodes make a copy.
    for (const auto& [type, source] :
        { std::pair<const char*, const void*> { "Game.Shape", box.Ptr() }, { "Game.Physics", physics.Ptr() } }) {
        SCOPED_TRACE(type);
        QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find(type);
        ASSERT_TRUE(node && node->Get_CopyFunction());
        EXPECT_EQ(node->Get_CopyFunction()(nullptr), nullptr);
        EXPECT_EQ(node->Get_CopyFunction()(source), nullptr);
    }
    QEN::StrongPtr<Root::APINode> boxNode = QEN::gAPI->Find("Game.ShapeBox");
    ASSERT_TRUE(boxNode->Get_CopyFunction() && boxNode->Get_ReleaseFunction());
    // The copy comes back as an untyped pointer that the caller owns. It has to be given back
    // through the release function of the same node, which knows the type.
    void* copy = boxNode->Get_CopyFunction()(other.Ptr());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(boxNode->Get_EqualFunction()(copy, other.Ptr()));
    boxNode->Get_ReleaseFunction()(copy);
}

} // namespace
