// The collision shapes gathered for the physics back-ends: holograms by their type and scale, tile patches slot by
// slot, actors layer by layer with the tile's graphic rotation, the bounding-box fallback, and results that stay
// what they were when the next call runs.
#include "tests/API/Game/sprites/SpriteFixture.h"

#include "API/Game/objects/Actor.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/objects/Tilepatch.h"
#include "API/Game/physics/Physics.h"
#include "API/Game/physics/PhysicsShape.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/sprites/Sprite.h"
#include "Base/LogCapture.h"
#include "tests/API/Game/sprites/SpriteBuilders.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <set>
#include <vector>

namespace {

using namespace GameTest;
using Game::PhysicsShape;
using Game::ShapeBox;
using Game::ShapeCapsule;
using Root::Vector3;
using Root::Vector4;
using Type = Game::HologramParameters::Enum_HologramType;

void ExpectNear(const Vector4& actual, const glm::dquat& expected)
{
    // A quaternion and its negation are the same turn.
    const double sign
        = actual.W * expected.w + actual.X * expected.x + actual.Y * expected.y + actual.Z * expected.z < 0 ? -1.0
                                                                                                            : 1.0;
    EXPECT_NEAR(actual.X, sign * expected.x, 1e-5);
    EXPECT_NEAR(actual.Y, sign * expected.y, 1e-5);
    EXPECT_NEAR(actual.Z, sign * expected.z, 1e-5);
    EXPECT_NEAR(actual.W, sign * expected.w, 1e-5);
}

// The one entry of a list is a box of that centre and size, not turned.
void ExpectOneBox(const QEN::Array<PhysicsShape>& shapes, const Vector3& center, const Vector3& size)
{
    ASSERT_EQ(shapes.size(), 1u);
    auto* box = dynamic_cast<ShapeBox*>(shapes[0].Shape.Ptr());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Center, center);
    EXPECT_EQ(box->Size, size);
    EXPECT_EQ(shapes[0].Offset, Vector3());
    EXPECT_EQ(shapes[0].Orientation, Vector4());
}

class PhysicsShapes : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        m_physics = RecordingPhysics::Make();
    }
    void TearDown() override
    {
        m_physics = nullptr;
        SpriteFixture::TearDown();
    }

    QEN::Array<PhysicsShape> Shapes(const QEN::StrongPtr<Game::Object>& object)
    {
        return m_physics->Func_GetShapes(object);
    }

    // A ready sprite whose data holds these shapes and one tile per entry of tracks: each tile's primary pose has
    // one sequence whose tracks name the given shape positions.
    QEN::StrongPtr<Game::Sprite> MakeSprite(
        const QEN::Array<QEN::StrongPtr<Game::Shape>>& shapes, const std::vector<std::vector<int>>& tracks)
    {
        QEN::StrongPtr<Game::SpriteData> data = Data();
        data->TileAxisX = Vector3(16, 4, 0);
        data->TileAxisY = Vector3(-2, 12, 0);
        data->TileAxisZ = Vector3(0, 0, 8);
        for (const QEN::StrongPtr<Game::Shape>& shape : shapes) {
            shape->Parent = data;
            data->PhysicsShapes.push_back(shape);
        }
        for (const std::vector<int>& indices : tracks) {
            QEN::StrongPtr<Game::SpriteSequence> sequence = AddTileSequence(data, 0);
            for (int index : indices)
                AddTrack(sequence)->PhysicsShapeIndex = index;
        }
        return GameTest::MakeSprite(data);
    }

    static QEN::StrongPtr<ShapeBox> Box(const Vector3& center, const Vector3& size)
    {
        QEN::StrongPtr<ShapeBox> box = ShapeBox::Func__New();
        box->Set_Center(center);
        box->Set_Size(size);
        return box;
    }
    static QEN::StrongPtr<ShapeCapsule> Capsule(const Vector3& a, const Vector3& b, float diameter)
    {
        QEN::StrongPtr<ShapeCapsule> capsule = ShapeCapsule::Func__New();
        capsule->Set_PointA(a);
        capsule->Set_PointB(b);
        capsule->Set_Diameter(diameter);
        return capsule;
    }

    QEN::StrongPtr<Game::Physics> m_physics;
};

TEST_F(PhysicsShapes, HologramsHaveOneShapeOfTheirType)
{
    const Vector4 turn = Vector4::CreateStandardOrientation(Root::Enum_StandardOrientation::E_YN);
    struct Case {
        Type type;
        Vector3 scale;
        bool ball;
        Vector3 size;
        Vector3 center;
        float diameter;
    };
    const Case cases[] = {
        { Type::E_PlaneFlat, { 2, 3, 4 }, false, { 2, 3, 0.0004f }, {}, 0 },
        { Type::E_PatchStretched, { 2, 3, 4 }, false, { 2, 3, 0.0004f }, {}, 0 },
        { Type::E_PatchTiled, { 1, 1, 1 }, false, { 1, 1, 0.0001f }, {}, 0 },
        { Type::E_PlaneTall, { 2, 3, 4 }, false, { 2, 0.0003f, 4 }, { 0, 0, 2 }, 0 },
        { Type::E_PlaneBent, { 2, 3, 4 }, false, { 2, 3, 2 }, {}, 0 },
        { Type::E_Box, { 2, 3, 4 }, false, { 2, 3, 4 }, {}, 0 },
        { Type::E_Sphere, { 3, 1, 1 }, true, {}, {}, 3 },
        { Type::E_Cone, { 5, 2, 2 }, true, {}, {}, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
        hologram->Parameters.Type = c.type;
        hologram->Set_RawScale(c.scale);
        const QEN::Array<PhysicsShape> shapes = Shapes(hologram);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].Offset, Vector3());
        EXPECT_EQ(shapes[0].Orientation, turn);
        if (c.ball) {
            auto* ball = dynamic_cast<ShapeCapsule*>(shapes[0].Shape.Ptr());
            ASSERT_NE(ball, nullptr);
            EXPECT_EQ(ball->Diameter, c.diameter);
            EXPECT_EQ(ball->PointA, Vector3());
            EXPECT_EQ(ball->PointB, Vector3());
            continue;
        }
        auto* box = dynamic_cast<ShapeBox*>(shapes[0].Shape.Ptr());
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(box->Size.X, c.size.X);
        EXPECT_FLOAT_EQ(box->Size.Y, c.size.Y);
        EXPECT_FLOAT_EQ(box->Size.Z, c.size.Z);
        EXPECT_EQ(box->Center, c.center);
    }

    // A ball without diameter is dropped, without falling back to the box.
    QEN::StrongPtr<Game::Hologram> flat = Game::Hologram::Func__New();
    flat->Parameters.Type = Type::E_Sphere;
    flat->Set_RawScale({ 0, 1, 1 });
    flat->Set_BoundingBox({ 0, 0, 0, 4, 4, 4 });
    EXPECT_TRUE(Shapes(flat).empty());
    // A custom hologram is the box of its bounds.
    QEN::StrongPtr<Game::Hologram> custom = Game::Hologram::Func__New();
    custom->Parameters.Type = Type::E_Custom;
    custom->Set_BoundingBox({ -1, -2, 0, 2, 4, 6 });
    ExpectOneBox(Shapes(custom), Vector3(0, 0, 3), Vector3(2, 4, 6));
}

// The hologram and default cases make their shape anew on every call: a kept result keeps the values of its own
// object, whatever later calls gather, and a change made to one result's shape shows in no other.
TEST_F(PhysicsShapes, EachCallMakesItsOwnShapesAndKeptResultsKeepTheirValues)
{
    QEN::StrongPtr<Game::Hologram> small = Game::Hologram::Func__New();
    small->Parameters.Type = Type::E_Box;
    QEN::StrongPtr<Game::Hologram> large = Game::Hologram::Func__New();
    large->Parameters.Type = Type::E_Box;
    large->Set_RawScale({ 7, 7, 7 });
    const QEN::Array<PhysicsShape> first = Shapes(small);
    const QEN::Array<PhysicsShape> second = Shapes(large);
    const QEN::Array<PhysicsShape> again = Shapes(small);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(first[0].Shape, second[0].Shape);
    EXPECT_NE(first[0].Shape, again[0].Shape);
    EXPECT_EQ(static_cast<ShapeBox&>(*first[0].Shape).Size, Vector3(1, 1, 1));
    EXPECT_EQ(static_cast<ShapeBox&>(*second[0].Shape).Size, Vector3(7, 7, 7));
    EXPECT_EQ(static_cast<ShapeBox&>(*again[0].Shape).Size, Vector3(1, 1, 1));

    // Every kind, held side by side: the flat, tall and bent boxes, the cube, the ball of spheres and cones, the
    // default ball and the default box, and the same kinds again.
    std::vector<QEN::Array<PhysicsShape>> kept;
    auto hologramShapes = [&](Type type) {
        QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
        hologram->Parameters.Type = type;
        kept.push_back(Shapes(hologram));
    };
    auto boundsShapes = [&](const Root::Box& bounds) {
        QEN::StrongPtr<Game::Object> object = MakeObject("Crate");
        object->Set_BoundingBox(bounds);
        kept.push_back(Shapes(object));
    };
    for (int round = 0; round < 2; ++round) {
        for (Type type : { Type::E_PlaneFlat, Type::E_PatchStretched, Type::E_PatchTiled, Type::E_PlaneTall,
                 Type::E_PlaneBent, Type::E_Box, Type::E_Sphere, Type::E_Cone })
            hologramShapes(type);
        boundsShapes({});
        boundsShapes({ 0, 0, 0, 1, 2, 3 });
    }
    std::set<const Game::Shape*> distinct;
    for (const QEN::Array<PhysicsShape>& shapes : kept) {
        ASSERT_EQ(shapes.size(), 1u);
        distinct.insert(shapes[0].Shape.Ptr());
    }
    EXPECT_EQ(distinct.size(), kept.size());

    // A script that changes the default ball it was given changes no later one.
    QEN::StrongPtr<Game::Object> point = MakeObject("Point");
    const QEN::Array<PhysicsShape> ball = Shapes(point);
    auto* capsule = dynamic_cast<ShapeCapsule*>(ball[0].Shape.Ptr());
    ASSERT_NE(capsule, nullptr);
    capsule->Set_Diameter(9);
    const QEN::Array<PhysicsShape> next = Shapes(point);
    auto* fresh = dynamic_cast<ShapeCapsule*>(next[0].Shape.Ptr());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(capsule->Diameter, 9.0f);
    EXPECT_EQ(fresh->Diameter, 1.0f);
    EXPECT_EQ(fresh->PointA, Vector3());
    EXPECT_EQ(fresh->PointB, Vector3());
}

TEST_F(PhysicsShapes, TilePatchesGiveEachFilledSlotItsTileShapes)
{
    // Tile 0 names a box, a capsule, nothing and a box without size; tile 1 names only the capsule.
    QEN::StrongPtr<ShapeBox> box = Box({ 1, 2, 3 }, { 4, 5, 6 });
    QEN::StrongPtr<ShapeCapsule> capsule = Capsule({ 0, 0, 0 }, { 0, 0, 10 }, 3);
    QEN::StrongPtr<ShapeBox> flat = Box({}, { 0, 0, 0 });
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite({ box, capsule, flat }, { { 0, 1, -1, 2, 7 }, { 1 } });

    QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
    EXPECT_TRUE(Shapes(patch).empty());
    patch->TileCountX = 3;
    patch->TileCountY = 2;
    patch->TileCountZ = 1;
    patch->Tiles.resize(6, 0);
    patch->Set_Sprite(sprite);
    ASSERT_EQ(patch->TileAxisX, Vector3(16, 4, 0));
    // Slots 1 and 4 hold tile 0, slot 2 tile 1, slot 5 a tile the data does not have.
    patch->Func_SetTileSpriteTile(1, 0);
    patch->Func_SetTileSpriteTile(2, 1);
    patch->Func_SetTileSpriteTile(4, 0);
    patch->Func_SetTileSpriteTile(5, 9);
    patch->Set_RawOrientation(Facing(1.0f));

    const QEN::Array<PhysicsShape> shapes = Shapes(patch);
    struct Expected {
        Game::Shape* shape;
        int slot;
    };
    const Expected expected[]
        = { { box.Ptr(), 1 }, { capsule.Ptr(), 1 }, { capsule.Ptr(), 2 }, { box.Ptr(), 4 }, { capsule.Ptr(), 4 } };
    ASSERT_EQ(shapes.size(), std::size(expected));
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i].Shape.Ptr(), expected[i].shape);
        // The cell centre of the slot in a 3x2 grid of the data's axes, less the midpoint (one cell along each).
        const int x = expected[i].slot % 3, y = expected[i].slot / 3;
        const Root::Vector3 axisX = patch->TileAxisX, axisY = patch->TileAxisY;
        const Vector3 offset((x + 0.5f - 1) * axisX.X + (y + 0.5f - 1) * axisY.X,
            (x + 0.5f - 1) * axisX.Y + (y + 0.5f - 1) * axisY.Y, 0);
        EXPECT_NEAR(shapes[i].Offset.X, offset.X, 1e-4);
        EXPECT_NEAR(shapes[i].Offset.Y, offset.Y, 1e-4);
        EXPECT_EQ(shapes[i].Offset.Z, 0.0f);
        EXPECT_EQ(shapes[i].Orientation, Vector4());
    }

    // A sprite gone takes the shapes with it; the patch never falls back to its box.
    patch->Set_BoundingBox({ 0, 0, 0, 5, 5, 5 });
    sprite = nullptr;
    EXPECT_TRUE(Shapes(patch).empty());
}

TEST_F(PhysicsShapes, ActorsTakeTheirLayersTileShapesTurnedBackFromTheSequence)
{
    QEN::StrongPtr<ShapeBox> box = Box({ 0, 0, 5 }, { 2, 2, 10 });
    QEN::StrongPtr<ShapeCapsule> capsule = Capsule({ 0, 0, 1 }, { 0, 0, 9 }, 2);
    QEN::StrongPtr<Game::Sprite> body = MakeSprite({ box, capsule }, { { 0 }, { 1, 0 }, { -1 } });
    QEN::StrongPtr<Game::Sprite> unloaded = Game::Sprite::Func__New();
    // The sequence of tile 1 faces 0.8 rad about Z after a tilt of 0.3 rad about X: its Euler angles are (0.3, 0,
    // 0.8) in the Z, X, Y composition the orientation angles use.
    QEN::StrongPtr<Game::SpriteSequence> sequence = body->Data()->Tiles[1]->Poses[0]->Sequences[0];
    const glm::dquat tilt = glm::angleAxis(0.3, glm::dvec3(1, 0, 0));
    const glm::dquat turn = glm::angleAxis(0.8, glm::dvec3(0, 0, 1));
    const glm::dquat facing = turn * tilt;
    sequence->Orientation = Vector4(float(facing.x), float(facing.y), float(facing.z), float(facing.w));

    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    actor->Layers.push_back(Game::ActorLayer(unloaded, 0));
    actor->Layers.push_back(Game::ActorLayer(body, 5));
    actor->Layers.push_back(Game::ActorLayer(body, 1));
    actor->Layers.push_back(Game::ActorLayer(body, 0));

    // By the tile's graphic rotation: none, all axes, and the angles kept only about Z (bit 4) or X (bit 1).
    struct Case {
        int32_t rotate;
        glm::dquat orientation;
    };
    const Case cases[] = {
        { 0, glm::dquat(1, 0, 0, 0) },
        { 7, glm::inverse(facing) },
        { 4, glm::inverse(turn) },
        { 1, glm::inverse(tilt) },
        { 5, glm::inverse(facing) },
        { 2, glm::dquat(1, 0, 0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        body->Data()->Tiles[1]->DirectionRotateGraphic = c.rotate;
        QEN::LogCapture log;
        const QEN::Array<PhysicsShape> shapes = Shapes(actor);
        // Priming the sprite that has nothing to load is reported by the resource.
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Warning, "Could not convert resource '' to Root.RFInternal."))
            << log.Text();
        // Layer by layer: the unloaded sprite and the missing tile 5 add nothing; tile 1's capsule and box, then
        // tile 0's box, which turns with nothing.
        ASSERT_EQ(shapes.size(), 3u);
        EXPECT_EQ(shapes[0].Shape.Ptr(), capsule.Ptr());
        EXPECT_EQ(shapes[1].Shape.Ptr(), box.Ptr());
        EXPECT_EQ(shapes[2].Shape.Ptr(), box.Ptr());
        for (const PhysicsShape& shape : shapes)
            EXPECT_EQ(shape.Offset, Vector3());
        ExpectNear(shapes[0].Orientation, c.orientation);
        ExpectNear(shapes[1].Orientation, c.orientation);
        EXPECT_EQ(shapes[2].Orientation, Vector4());
    }

    // A layer that resolves to a tile without shapes gives none, without the box fallback.
    QEN::StrongPtr<Game::Actor> bare = Game::Actor::Func__New();
    bare->Set_BoundingBox({ 0, 0, 0, 3, 3, 3 });
    bare->Layers.push_back(Game::ActorLayer(body, 2));
    EXPECT_TRUE(Shapes(bare).empty());
    // No layer resolves: the box of the actor's bounds.
    bare->Layers = { Game::ActorLayer(unloaded, 0), Game::ActorLayer(QEN::WeakPtr<Game::Sprite>(), 0) };
    QEN::LogCapture log;
    ExpectOneBox(Shapes(bare), Vector3(1.5f, 1.5f, 1.5f), Vector3(3, 3, 3));
}

} // namespace
