// The actor's sprite orders without a renderer: which pose and sequence each layer shows, attachments hung on their
// parent tracks, where each entry is drawn (checked against GLM), mirror windings, the axis mask, the camera turn
// and the attachment queries.
#include "ActorFixture.h"

#include "API/GUI/Renderer.h"
#include "API/Game/objects/ActorInternal.h"
#include "API/Game/objects/Camera.h"
#include "API/Game/sprites/SpriteSupport.h"
#include "API/OpenGL/Renderer.h"
#include "Base/LogCapture.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;
using HologramType = Game::HologramParameters::Enum_HologramType;

glm::quat ToGLM(const Root::Vector4& q)
{
    return glm::quat(q.W, q.X, q.Y, q.Z);
}
glm::vec3 ToGLM(const Root::Vector3& v)
{
    return glm::vec3(v.X, v.Y, v.Z);
}

void ExpectNear(const Root::Vector3& actual, const glm::vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.X, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.Y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.Z, expected.z, 1e-5f) << what;
}
// Rotations compared by what they do to the axes: q and -q are the same turn.
void ExpectSameTurn(const Root::Vector4& actual, const glm::quat& expected, const char* what)
{
    const glm::quat a = ToGLM(actual);
    for (const glm::vec3 axis : { glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1) }) {
        const glm::vec3 x = a * axis;
        const glm::vec3 y = expected * axis;
        EXPECT_NEAR(glm::length(x - y), 0.0f, 1e-5f) << what;
    }
}

class ActorOrders : public ActorFixture {
protected:
    // Tile 0, the body: pose "walk" with a track on render layer 0 carrying attachment 2 (keyed position and turn)
    // and one on render layer 1, facing +X; pose "idle" with one track on render layer 0. Tile 1, the hat: pose
    // "walk" with one track on render layer 2.
    void SetUp() override
    {
        ActorFixture::SetUp();
        UseProject({});
        data = Data();
        body = AddTile(data);
        QEN::StrongPtr<Game::SpritePose> walk = AddPose(body, "walk");
        walk->SequenceDuration = 0;
        bodyWalk = AddSequence(walk, 0, 2);
        neck = bodyWalk->Tracks[0];
        neck->AttachmentIndex = 2;
        neck->KeysPosition = { Game::SpriteSequenceKeyPosition(0, Root::Vector3(1, 0, 2)),
            Game::SpriteSequenceKeyPosition(1, Root::Vector3(3, 0, 2)) };
        neck->KeysScale = { Game::SpriteSequenceKeyScale(0, Root::Vector3(2, 2, 2)) };
        neck->KeysOrientation = { Game::SpriteSequenceKeyOrientation(0, Facing(0.5f)) };
        neck->KeysColor = { Game::SpriteSequenceKeyColor(0, Root::ColorHDR(0.5f, 1, 1, 1)) };
        bodyWalk->Tracks[1]->RenderLayer = 1;
        QEN::StrongPtr<Game::SpritePose> idle = AddPose(body, "idle");
        idle->SequenceDuration = 0;
        bodyIdle = AddSequence(idle, 0, 1);
        hat = AddTile(data);
        QEN::StrongPtr<Game::SpritePose> hatWalk = AddPose(hat, "walk");
        hatWalk->SequenceDuration = 0;
        hatSequence = AddSequence(hatWalk, 0, 1);
        hatSequence->Tracks[0]->RenderLayer = 2;
        sprite = MakeSprite(data);
    }
    void TearDown() override
    {
        sprite = nullptr;
        ActorFixture::TearDown();
    }

    // Each entry as "<tile><pose>@<time>/<render layer>", tile b or h.
    String Describe(const std::vector<Game::SpriteOrder>& orders) const
    {
        String text;
        char time[32];
        for (const Game::SpriteOrder& order : orders) {
            std::snprintf(time, sizeof time, "%g", double(order.mTime));
            text += String(order.mTile == body ? "b" : "h") + order.PoseName() + "@" + time + "/"
                + std::to_string(order.mRenderLayer) + (order.mAttachmentTrack ? "^" : "") + " ";
        }
        return text;
    }

    QEN::StrongPtr<Game::SpriteData> data;
    QEN::StrongPtr<Game::SpriteTile> body, hat;
    QEN::StrongPtr<Game::SpriteSequence> bodyWalk, bodyIdle, hatSequence;
    QEN::StrongPtr<Game::SpriteSequenceTrack> neck;
    QEN::StrongPtr<Game::Sprite> sprite;
};

} // namespace

TEST_F(ActorOrders, EachLayerShowsTheNewestMatchingPoseElseThePrimaryPose)
{
    struct Case {
        const char* name;
        std::vector<Game::ActorPose> poses;
        const char* orders;
    };
    const Case cases[] = {
        { "nothing playing: the primary pose at the actor's time", {}, "bwalk@7/0 bwalk@7/1 hwalk@7/2 " },
        { "a pose no sprite pose carries: the primary pose", { Game::ActorPose("fly", 1, 3) },
            "bwalk@7/0 bwalk@7/1 hwalk@7/2 " },
        { "one playing pose", { Game::ActorPose("idle", 1, 3) }, "bidle@3/0 hwalk@7/2 " },
        // The newest pose takes render layer 0; the older one keeps its track on render layer 1.
        { "two poses on one render layer", { Game::ActorPose("walk", 1, 1), Game::ActorPose("idle", 1, 2) },
            "bidle@2/0 bwalk@1/1 hwalk@1/2 " },
        { "the other order", { Game::ActorPose("idle", 1, 2), Game::ActorPose("walk", 1, 1) },
            "bwalk@1/0 bwalk@1/1 hwalk@1/2 " },
        // An empty name matches every sprite pose; the second pose is shadowed on render layer 0.
        { "an empty name", { Game::ActorPose("", 1, 4) }, "bwalk@4/0 bwalk@4/1 hwalk@4/2 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0), Layer(sprite, 1) });
        actor->Time = 7;
        actor->Poses.assign(c.poses.begin(), c.poses.end());
        EXPECT_EQ(Describe(actor->BuildSpriteOrders()), c.orders);
    }
    // Layers without a sprite, data, tile or poses give nothing.
    QEN::StrongPtr<Game::Actor> empty
        = MakeActor({ Layer(nullptr, 0), Layer(sprite, 2), Layer(MakeSprite(Data()), 0) });
    EXPECT_TRUE(empty->BuildSpriteOrders().empty());
}

// A draw builds its orders over the entries the actor drawn before left in the list: what it leaves is what a build
// into an empty list gives, whether the list held more entries (hung ones among them) or fewer.
TEST_F(ActorOrders, ABuildOverAnotherActorsEntriesGivesAFreshBuild)
{
    QEN::StrongPtr<Game::Actor> hung = MakeActor({ Layer(sprite, 0), Layer(sprite, 1, 2) });
    std::vector<Game::SpriteOrder> many = hung->BuildSpriteOrders();
    Game::ResolveAttachments(*hung, many);
    ASSERT_EQ(Describe(many), "bwalk@0/0 bwalk@0/1 hwalk@0/2^ ");
    QEN::StrongPtr<Game::Actor> one = MakeActor({ Layer(sprite, 1) });
    const std::vector<Game::SpriteOrder> few = one->BuildSpriteOrders();
    ASSERT_EQ(few.size(), 1u);
    const std::vector<Game::ActorPose> poseSets[]
        = { {}, { Game::ActorPose("idle", 1, 3) }, { Game::ActorPose("walk", 1, 1), Game::ActorPose("idle", 1, 2) } };
    for (const std::vector<Game::ActorPose>& poses : poseSets) {
        QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 1), Layer(sprite, 0) });
        actor->Poses.assign(poses.begin(), poses.end());
        const std::vector<Game::SpriteOrder> fresh = actor->BuildSpriteOrders();
        for (const std::vector<Game::SpriteOrder>* before : { &std::as_const(many), &few }) {
            SCOPED_TRACE(Describe(fresh) + "over " + Describe(*before));
            std::vector<Game::SpriteOrder> list = *before;
            actor->BuildSpriteOrdersInto(list);
            ASSERT_EQ(list.size(), fresh.size());
            for (size_t i = 0; i < list.size(); ++i) {
                const Game::SpriteOrder& a = list[i];
                const Game::SpriteOrder& b = fresh[i];
                EXPECT_EQ(a.mLayer, b.mLayer);
                EXPECT_EQ(a.mSpriteData, b.mSpriteData);
                EXPECT_EQ(a.mTile, b.mTile);
                EXPECT_EQ(a.PoseName(), b.PoseName());
                EXPECT_EQ(a.mPose, b.mPose);
                EXPECT_EQ(a.mSequence, b.mSequence);
                EXPECT_EQ(a.mTrack, b.mTrack);
                EXPECT_EQ(a.mAttachment, b.mAttachment);
                EXPECT_FALSE(a.mAttachmentTrack || a.mAttachmentSequence || a.mAttachmentPose || a.mAttachmentTile);
                EXPECT_EQ(std::memcmp(&a.mSequenceOrientation, &b.mSequenceOrientation, sizeof(Root::Vector4)), 0);
                EXPECT_EQ(a.mFlipX, b.mFlipX);
                EXPECT_EQ(a.mFlipY, b.mFlipY);
                EXPECT_EQ(a.mFlipZ, b.mFlipZ);
                EXPECT_EQ(a.mTime, b.mTime);
                EXPECT_EQ(a.mRenderLayer, b.mRenderLayer);
            }
        }
    }
}

TEST_F(ActorOrders, AttachedLayersHangOnEveryMatchingParentTrack)
{
    struct Case {
        const char* name;
        int32_t secondBodyTrackAttachment; // of a second body track on render layer 0; 0 for none
        int32_t hatAttachment;
        const char* orders;
    };
    const Case cases[] = {
        { "one matching track", 0, 2, "bwalk@0/0 bwalk@0/1 hwalk@0/2^ " },
        // Each of the two body entries on render layer 0 offers the matching track: the hat is drawn twice.
        { "two parent entries on the layer", 5, 2, "bwalk@0/0 bwalk@0/1 bwalk@0/0 hwalk@0/2^ hwalk@0/2^ " },
        { "an index nothing carries: drawn unattached", 0, 7, "bwalk@0/0 bwalk@0/1 hwalk@0/2 " },
        { "not attached", 0, -1, "bwalk@0/0 bwalk@0/1 hwalk@0/2 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.secondBodyTrackAttachment) {
            AddTrack(bodyWalk)->AttachmentIndex = c.secondBodyTrackAttachment;
        }
        QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0), Layer(sprite, 1, c.hatAttachment) });
        std::vector<Game::SpriteOrder> orders = actor->BuildSpriteOrders();
        Game::ResolveAttachments(*actor, orders);
        EXPECT_EQ(Describe(orders), c.orders);
        for (const Game::SpriteOrder& order : orders) {
            if (!order.mAttachmentTrack)
                continue;
            EXPECT_EQ(order.mAttachmentTrack, neck);
            EXPECT_EQ(order.mAttachmentSequence, bodyWalk);
            EXPECT_EQ(order.mAttachmentTile, body);
            EXPECT_EQ(order.mSequence, hatSequence);
        }
        Game::SortSpriteOrders(orders);
        std::vector<int32_t> layers;
        for (const Game::SpriteOrder& order : orders)
            layers.push_back(order.mRenderLayer);
        EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end()));
        if (c.secondBodyTrackAttachment)
            bodyWalk->Tracks.pop_back();
    }
}

// A layer hung on a track of its own tile's sequence is placed as any attachment; drawing finds it hung on itself,
// fails the check once for the actor and leaves the entry out, and the actor's other entries are drawn.
TEST_F(ActorOrders, AnAttachmentOntoItsOwnSequenceFailsItsCheckOnceAndIsNotDrawn)
{
    QEN::StrongPtr<OpenGL::Renderer> renderer = OpenGL::Renderer::Func__New();
    GUI::ActiveRenderer = renderer;
    // Two layers of the same tile, the second hung on attachment 2, which a track of that tile carries.
    QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0), Layer(sprite, 0, 2) });
    std::vector<Game::SpriteOrder> orders = actor->BuildSpriteOrders();
    Game::ResolveAttachments(*actor, orders);
    EXPECT_EQ(Describe(orders), "bwalk@0/0 bwalk@0/1 bwalk@0/0^ bwalk@0/1^ ");
    for (const Game::SpriteOrder& order : orders)
        if (order.mAttachmentTrack)
            EXPECT_EQ(order.mAttachmentSequence, order.mSequence);
    QEN::LogCapture log;
    for (int draw = 0; draw < 3; ++draw) {
        renderer->CurrentSpriteTrack = -1;
        actor->Func_Draw(nullptr);
        // Sorted by render layer: the two unattached entries at 0 and 2 are drawn, those hung on themselves not.
        EXPECT_EQ(renderer->CurrentSpriteTrack, 2) << draw;
    }
    // Without a GL context the renderer's own calls report that; of the check there is one line.
    size_t failed = 0;
    for (const auto& entry : log.Entries())
        failed += entry.message.rfind("Failed assertion: ", 0) == 0;
    EXPECT_EQ(failed, 1u) << log.Text();
    EXPECT_TRUE(log.Contains(Level::E_Error, "Failed assertion: order.mAttachmentSequence != order.mSequence"))
        << log.Text();
    GUI::ActiveRenderer = nullptr;
}

// The placement of an attached and an unattached entry, against the same rules written with GLM.
TEST_F(ActorOrders, PlacementFollowsTheParentTrackAndTheMirrors)
{
    struct Case {
        const char* name;
        bool flipX, flipY, flipZ;
        int32_t hatMask, bodyMask;
        float time;
    };
    const Case cases[] = {
        { "plain", false, false, false, 0, 0, 0.0f },
        { "half-way keys", false, false, false, 0, 0, 0.25f },
        { "turning hat on a still body", false, false, false, 7, 0, 0.5f },
        { "turning hat on a turning body", false, false, false, 7, 7, 0.5f },
        { "mirrored on X", true, false, false, 7, 7, 0.5f },
        { "mirrored on X and Z", true, false, true, 0, 0, 0.5f },
    };
    const Root::Vector3 actorPosition(10, 20, 30), actorScale(1, 2, 3);
    const Root::Vector4 actorTurn = Facing(1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hat->DirectionRotateGraphic = c.hatMask;
        body->DirectionRotateGraphic = c.bodyMask;
        QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0), Layer(sprite, 1, 2) });
        actor->Position = actorPosition;
        actor->Scale = actorScale;
        actor->Orientation = actorTurn;
        actor->Poses = { Game::ActorPose("walk", 1, c.time) };
        std::vector<Game::SpriteOrder> orders = actor->BuildSpriteOrders();
        Game::ResolveAttachments(*actor, orders);
        ASSERT_EQ(orders.size(), 3u);
        Game::SpriteOrder hung = orders[2];
        ASSERT_TRUE(hung.mAttachmentTrack);
        hung.mFlipX = c.flipX, hung.mFlipY = c.flipY, hung.mFlipZ = c.flipZ;
        QEN::StrongPtr<Game::SpriteSequenceKey> scratch = Game::SpriteSequenceKey::Func__New();
        Game::SpriteSequenceKey& key = *scratch;
        ASSERT_TRUE(Game::EvaluateOrderKey(neck, body, bodyWalk->Parent.lock(), c.time, key));
        // The neck's keys: position from (1, 0, 2) to (3, 0, 2) over one second, scale 2, a turn of 0.5 about Z.
        ExpectNear(key.Position, glm::vec3(1 + 2 * c.time, 0, 2), "key position");
        const Game::SpritePlacement at = Game::PlaceSpriteOrder(*actor, hung, &key);

        glm::vec3 offset(1 + 2 * c.time, 0, 2);
        if (c.flipX)
            offset.x = -offset.x;
        if (c.flipZ)
            offset.z = -offset.z;
        ExpectNear(at.position, ToGLM(actorPosition) + offset, "position");
        ExpectNear(at.scale, ToGLM(actorScale) * glm::vec3(2, 2, 2), "scale");
        EXPECT_FLOAT_EQ(at.layerTint.Red, 0.5f);
        glm::quat expected(1, 0, 0, 0);
        if (c.hatMask) {
            Root::Vector4 keyTurn = Facing(0.5f);
            Game::FlipOrientation(keyTurn, c.flipX, c.flipY, c.flipZ);
            glm::quat r = ToGLM(keyTurn);
            if (c.bodyMask)
                r = ToGLM(actorTurn) * r;
            expected = r * glm::inverse(ToGLM(hung.mSequenceOrientation));
        }
        ExpectSameTurn(at.orientation, expected, "orientation");
        // A plane flat track mirrors its winding for X xor Y.
        EXPECT_EQ(at.reverseWinding, c.flipX != c.flipY);

        // The unattached body entry: at the actor, its scale mirrored, turned only when its tile turns.
        Game::SpriteOrder plain = orders[0];
        plain.mFlipX = c.flipX, plain.mFlipY = c.flipY, plain.mFlipZ = c.flipZ;
        const Game::SpritePlacement still = Game::PlaceSpriteOrder(*actor, plain, nullptr);
        ExpectNear(still.position, ToGLM(actorPosition), "body position");
        ExpectNear(still.scale, ToGLM(actorScale) * glm::vec3(c.flipX ? -1 : 1, c.flipY ? -1 : 1, c.flipZ ? -1 : 1),
            "body scale");
        ExpectSameTurn(still.orientation,
            c.bodyMask ? ToGLM(actorTurn) * glm::inverse(ToGLM(plain.mSequenceOrientation)) : glm::quat(1, 0, 0, 0),
            "body orientation");
        EXPECT_FLOAT_EQ(still.layerTint.Red, 1.0f);
    }
}

TEST_F(ActorOrders, MirroredPlanesReverseTheirWinding)
{
    struct Case {
        HologramType type;
        bool x, y, z;
        bool reversed;
    };
    const Case cases[] = {
        { HologramType::E_PlaneFlat, true, true, false, false },
        { HologramType::E_PlaneFlat, true, false, false, true },
        { HologramType::E_PlaneFlat, false, false, true, false },
        { HologramType::E_PatchTiled, false, true, false, true },
        { HologramType::E_PatchStretched, true, true, true, false },
        { HologramType::E_PlaneTall, true, true, false, true },
        { HologramType::E_PlaneTall, true, false, true, false },
        { HologramType::E_Box, true, true, true, true },
        { HologramType::E_Sphere, true, true, false, false },
        { HologramType::E_Custom, false, false, false, false },
    };
    QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0) });
    Game::SpriteOrder order = actor->BuildSpriteOrders().at(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(int(c.type)) + " " + std::to_string(c.x) + std::to_string(c.y) + std::to_string(c.z));
        order.mTrack->Hologram.Type = c.type;
        order.mFlipX = c.x, order.mFlipY = c.y, order.mFlipZ = c.z;
        EXPECT_EQ(Game::PlaceSpriteOrder(*actor, order, nullptr).reverseWinding, c.reversed);
    }
}

TEST_F(ActorOrders, TheSequenceFacesTheActorAndMirrorsWhereTheTileAllows)
{
    // The body's walk gets a second sequence facing +Y; the tile mirrors on Y.
    QEN::StrongPtr<Game::SpriteSequence> side = AddSequence(bodyWalk->Parent.lock(), 1.5707964f, 1);
    body->DirectionFlip = 2;
    struct Case {
        float facing;
        bool side;
        bool flipY;
    };
    const Case cases[] = { { 0.0f, false, false }, { 1.5f, true, false }, { -1.5707964f, true, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0) });
        actor->Orientation = Facing(c.facing);
        const Game::SpriteOrder order = actor->BuildSpriteOrders().at(0);
        EXPECT_EQ(order.mSequence, c.side ? side : bodyWalk);
        EXPECT_EQ(order.mSequenceOrientation, order.mSequence->Orientation);
        EXPECT_EQ(order.mFlipY, c.flipY);
        EXPECT_FALSE(order.mFlipX);
    }
}

// One actor drawn again and again keeps the sequence it chose for a pose of one sequence: each change to what that
// choice reads (the facing, the tile's mirrors, the sequence's own facing and tracks, the sequence itself) gives the
// choice a new actor in the same state makes.
TEST_F(ActorOrders, AKeptSequenceChoiceFollowsEachChangeToWhatItRead)
{
    QEN::StrongPtr<Game::SpritePose> idle = bodyIdle->Parent.lock();
    QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0) });
    actor->Poses = { Game::ActorPose("idle") };
    QEN::StrongPtr<Game::SpriteSequence> other = Game::SpriteSequence::Func__New();
    other->Parent = idle;
    other->Tracks = bodyIdle->Tracks;
    other->Orientation = Facing(0.0f);
    struct Step {
        const char* change;
        std::function<void()> apply;
        bool drawn;
        bool flipX;
    };
    const Step steps[] = {
        { "facing the sequence", [] {}, true, false },
        { "turned around: mirrored", [&] { actor->Orientation = Facing(3.1415927f); }, true, true },
        { "the tile mirrors no more", [&] { body->DirectionFlip = 0; }, true, false },
        { "mirrors again", [&] { body->DirectionFlip = 1; }, true, true },
        { "the sequence turned to the facing", [&] { bodyIdle->Orientation = Facing(3.1415927f); }, true, false },
        { "the sequence without tracks", [&] { bodyIdle->Tracks.clear(); }, false, false },
        { "another sequence in its place", [&] { idle->Sequences = { other }; }, true, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        QEN::StrongPtr<Game::Actor> fresh = MakeActor({ Layer(sprite, 0) });
        fresh->Poses = actor->Poses;
        fresh->Orientation = actor->Orientation;
        const std::vector<Game::SpriteOrder> kept = actor->BuildSpriteOrders();
        const std::vector<Game::SpriteOrder> made = fresh->BuildSpriteOrders();
        ASSERT_EQ(kept.size(), made.size());
        ASSERT_EQ(!kept.empty(), step.drawn);
        if (kept.empty())
            continue;
        EXPECT_EQ(kept[0].mSequence, made[0].mSequence);
        EXPECT_EQ(kept[0].mSequence, step.change == steps[6].change ? other : bodyIdle);
        EXPECT_EQ(kept[0].mFlipX, made[0].mFlipX);
        EXPECT_EQ(kept[0].mFlipX, step.flipX);
        EXPECT_EQ(kept[0].mFlipY, made[0].mFlipY);
        EXPECT_EQ(kept[0].mSequenceOrientation, made[0].mSequenceOrientation);
    }
}

// A tile that faces the camera reads the renderer's current camera, which a view sets: once that camera is gone (its
// view dropped), the choice is made as without a camera, and nothing of the old one is read.
TEST_F(ActorOrders, ACameraFacingTileFollowsTheCurrentCameraOnlyWhileItLives)
{
    QEN::StrongPtr<Game::SpriteSequence> side = AddSequence(bodyWalk->Parent.lock(), 1.5707964f, 1);
    body->DirectionCamera = true;
    QEN::StrongPtr<OpenGL::Renderer> renderer = OpenGL::Renderer::Func__New();
    const QEN::StrongPtr<GUI::Renderer> previous = GUI::ActiveRenderer;
    GUI::ActiveRenderer = renderer;
    QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0) });
    actor->Orientation = Facing(0.0f);
    const QEN::StrongPtr<Game::SpriteSequence> alone = actor->BuildSpriteOrders().at(0).mSequence;
    EXPECT_EQ(alone, bodyWalk);

    QEN::StrongPtr<Game::Camera> camera = Game::Camera::Func__New();
    camera->Projection = Game::Enum_CameraProjection::E_Perspective;
    camera->VectorSource = Root::Vector3(10, 0, 0);
    renderer->CurrentViewObject = camera->GetThis();
    EXPECT_EQ(actor->BuildSpriteOrders().at(0).mSequence, side);
    camera = nullptr;
    EXPECT_EQ(actor->BuildSpriteOrders().at(0).mSequence, alone);
    GUI::ActiveRenderer = previous;
}

TEST(ActorDrawMath, MaskRotationAxesKeepsOnlyTheAllowedAngles)
{
    const Root::Vector3 angles(0.3f, -0.4f, 1.1f);
    const Root::Vector4 q = Root::Vector4::CreateAnglesXYZ(angles);
    struct Case {
        int32_t mask;
        Root::Vector3 kept;
    };
    const Case cases[] = {
        { 1, Root::Vector3(0.3f, 0, 0) },
        { 2, Root::Vector3(0, -0.4f, 0) },
        { 4, Root::Vector3(0, 0, 1.1f) },
        { 5, Root::Vector3(0.3f, 0, 1.1f) },
        { 0, Root::Vector3(0, 0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // R_z(Z) R_x(X) R_y(Y), written with GLM.
        const glm::quat expected = glm::angleAxis(c.kept.Z, glm::vec3(0, 0, 1))
            * glm::angleAxis(c.kept.X, glm::vec3(1, 0, 0)) * glm::angleAxis(c.kept.Y, glm::vec3(0, 1, 0));
        ExpectSameTurn(Game::MaskRotationAxes(q, c.mask), expected, "masked");
    }
    EXPECT_EQ(Game::MaskRotationAxes(q, 7), q);
}

TEST(ActorDrawMath, LookAlongPointsLocalMinusYAtTheTarget)
{
    for (const Root::Vector3 direction : { Root::Vector3(1, 0, 0), Root::Vector3(0, -3, 0), Root::Vector3(2, 5, -1),
             Root::Vector3(-4, 1, 6), Root::Vector3(0, 1, 0.2f) }) {
        SCOPED_TRACE(
            std::to_string(direction.X) + " " + std::to_string(direction.Y) + " " + std::to_string(direction.Z));
        const glm::quat q = ToGLM(Game::LookAlong(direction));
        const glm::vec3 target = glm::normalize(ToGLM(direction));
        const glm::vec3 forward = q * glm::vec3(0, -1, 0);
        const glm::vec3 up = q * glm::vec3(0, 0, 1);
        EXPECT_NEAR(glm::length(forward - target), 0.0f, 1e-5f);
        // Local up stays as near world up as it can: in the plane of the target and world up, on the upper side.
        EXPECT_NEAR(glm::dot(up, target), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(up, glm::cross(target, glm::vec3(0, 0, 1))), 0.0f, 1e-5f);
        EXPECT_GT(up.z, 0.0f);
    }
    // No direction, or straight up: no turn.
    EXPECT_EQ(Game::LookAlong(Root::Vector3(0, 0, 0)), Root::Vector4(0, 0, 0, 1));
    EXPECT_EQ(Game::LookAlong(Root::Vector3(0, 0, 2)), Root::Vector4(0, 0, 0, 1));
}

TEST_F(ActorOrders, AttachmentQueriesPairPositionsAndOrientationsWithoutDuplicates)
{
    // A second body track on render layer 1 carries attachment 2 at the same position; the hat's track carries 3.
    QEN::StrongPtr<Game::SpriteSequenceTrack> twin = bodyWalk->Tracks[1];
    twin->AttachmentIndex = 2;
    twin->KeysPosition = neck->KeysPosition;
    twin->KeysScale = neck->KeysScale;
    twin->KeysColor = neck->KeysColor;
    struct Case {
        Root::Vector4 twinTurn;
        size_t positions, orientations;
    };
    const Case cases[] = {
        { Facing(0.5f), 1, 1 },
        { Facing(0.9f), 2, 2 },
    };
    for (const Case& c : cases) {
        twin->KeysOrientation = { Game::SpriteSequenceKeyOrientation(0, c.twinTurn) };
        QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0), Layer(sprite, 1, 2) });
        actor->Poses = { Game::ActorPose("walk", 1, 0.5f) };
        const QEN::Array<Root::Vector3> positions = actor->Func_GetAttachmentPositions(2);
        const QEN::Array<Root::Vector4> orientations = actor->Func_GetAttachmentOrientations(2);
        ASSERT_EQ(positions.size(), c.positions);
        ASSERT_EQ(orientations.size(), c.orientations);
        // In the sprite's own space: the actor's transform is not applied.
        actor->Position = Root::Vector3(100, 0, 0);
        for (const Root::Vector3& position : actor->Func_GetAttachmentPositions(2))
            EXPECT_EQ(position, Root::Vector3(2, 0, 2));
        EXPECT_EQ(orientations[0], Facing(0.5f));
        if (c.orientations > 1)
            EXPECT_EQ(orientations[1], c.twinTurn);
        EXPECT_TRUE(actor->Func_GetAttachmentPositions(9).empty());
        hatSequence->Tracks[0]->AttachmentIndex = 3;
        EXPECT_EQ(actor->Func_GetAttachmentPositions(3).size(), 1u);
        hatSequence->Tracks[0]->AttachmentIndex = -1;
    }
}
