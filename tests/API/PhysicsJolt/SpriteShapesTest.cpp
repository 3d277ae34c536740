// Bodies built from the collision shapes of sprite data: a tile patch whose tile names a standing capsule and an
// actor whose layer's tile names a ball; the ball comes to rest on the capsule's upper cap.
#include "JoltFixture.h"

#include "API/Game/Actor.h"
#include "API/Game/Sprite.h"
#include "API/Game/SpriteData.h"
#include "API/Game/Tilepatch.h"
#include "API/Root/RFInternal.h"

namespace {

using namespace JoltTest;
using Type = Game::Enum_PhysicsType;

class JoltSpriteBodies : public JoltFixture {
protected:
    void SetUp() override
    {
        JoltFixture::SetUp();
        scene = MakeScene(&world);
    }
    void TearDown() override
    {
        world = nullptr;
        scene = nullptr;
        JoltFixture::TearDown();
    }
    void Steps(int count)
    {
        Root::SystemInfo::TickInterval = 1.0 / 60.0;
        for (int i = 0; i < count; ++i) {
            world->Time = 0.0001f;
            world->Func_Step();
        }
    }
    // Sprite data with these shapes and one tile per shape whose primary pose has one track naming it.
    static QEN::StrongPtr<Game::Sprite> MakeSprite(const QEN::Array<QEN::StrongPtr<Game::Shape>>& shapes)
    {
        QEN::StrongPtr<Game::SpriteData> data = Game::SpriteData::Func__New();
        data->TileAxisX = Root::Vector3(2, 0, 0);
        data->TileAxisY = Root::Vector3(0, 0, 2);
        data->TileAxisZ = Root::Vector3(0, 2, 0);
        for (size_t i = 0; i < shapes.size(); ++i) {
            shapes[i]->Parent = data;
            data->PhysicsShapes.push_back(shapes[i]);
            QEN::StrongPtr<Game::SpriteTile> tile = Game::SpriteTile::Func__New();
            tile->Parent = data;
            data->Tiles.push_back(tile);
            QEN::StrongPtr<Game::SpritePose> pose = Game::SpritePose::Func__New();
            pose->Parent = tile;
            tile->Poses.push_back(pose);
            tile->CachedPrimaryPose = pose;
            QEN::StrongPtr<Game::SpriteSequence> sequence = Game::SpriteSequence::Func__New();
            sequence->Parent = pose;
            pose->Sequences.push_back(sequence);
            QEN::StrongPtr<Game::SpriteSequenceTrack> track = Game::SpriteSequenceTrack::Func__New();
            track->PhysicsShapeIndex = int32_t(i);
            track->Parent = sequence;
            sequence->Tracks.push_back(track);
        }
        QEN::StrongPtr<Game::Sprite> sprite = Game::Sprite::Func__New();
        sprite->AddFormat(Root::RFInternal::Func__New());
        sprite->Set_Type(Game::SpriteData::sType.lock());
        sprite->Set_Object(data);
        return sprite;
    }

    QEN::StrongPtr<PhysicsJolt::Physics> world;
    QEN::StrongPtr<Game::Scene> scene;
};

TEST_F(JoltSpriteBodies, ABallRestsOnTheCapOfAStandingCapsule)
{
    // A capsule from the ground up to 2, half a unit thick, and a ball of diameter 1.
    QEN::StrongPtr<Game::ShapeCapsule> capsule = Game::ShapeCapsule::Func__New();
    capsule->Set_PointA(Root::Vector3(0, 0, 0));
    capsule->Set_PointB(Root::Vector3(0, 2, 0));
    capsule->Set_Diameter(1);
    QEN::StrongPtr<Game::ShapeCapsule> ball = Game::ShapeCapsule::Func__New();
    ball->Set_Sphere(true);
    ball->Set_Diameter(1);
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite({ capsule, ball });

    // One slot holding tile 0: the capsule stands at the slot's centre, (1, 0, 1) on these axes.
    QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
    patch->Parent = scene;
    patch->PhysicsType = Type::E_Static;
    patch->TileCountX = patch->TileCountY = patch->TileCountZ = 1;
    patch->Tiles = { 1 };
    patch->Set_Sprite(sprite);
    ASSERT_EQ(patch->Func_GetTilePosition(0), Root::Vector3(1, 0, 1));
    world->Func_RegisterObject(patch);

    // The ball above it, free to move up and down only.
    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    actor->Parent = scene;
    actor->Layers = { Game::ActorLayer(sprite, 1) };
    actor->Position = Root::Vector3(1, 8, 1);
    actor->PhysicsTranslate = 2;
    actor->PhysicsRotate = 0;
    actor->PhysicsSleep = false;
    world->Func_RegisterObject(actor);

    Steps(240);
    // The capsule's top is its upper point plus its radius, 2.5; the ball's centre lies a radius above that.
    const Root::Vector3 rest = world->Func_GetPosition(actor);
    EXPECT_NEAR(rest.Y, 3.0, 0.02);
    EXPECT_NEAR(world->Func_GetVelocity(actor).Y, 0.0, 0.05);

    // With the slot emptied and the patch registered again, nothing holds the ball up.
    patch->Func_SetTileSpriteTile(0, -1);
    world->Func_RegisterObject(patch);
    Steps(30);
    EXPECT_LT(world->Func_GetPosition(actor).Y, 2.0);
}

} // namespace
