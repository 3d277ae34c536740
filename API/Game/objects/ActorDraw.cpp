// Game::Actor drawing: the sprite order list of the layers, attachments, the sorted draw with its depth bias steps and
// mirrored windings, and the attachment queries.
#include "API/Game/objects/ActorInternal.h"

#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/Renderer.h"
#include "API/Game/GameTypes.h"
#include "API/Game/objects/Camera.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteSupport.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/FailCheck.h"
#include "Base/Log.h"
#include "OpenGL/OpenGLEnums.gen.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace Game {

namespace {

using HologramType = HologramParameters::Enum_HologramType;

// One scratch key per operation, made on first use: drawing and the queries evaluate keys every frame.
SpriteSequenceKey& ScratchKey(int operation)
{
    static QEN::StrongPtr<SpriteSequenceKey> keys[3];
    QEN::StrongPtr<SpriteSequenceKey>& key = keys[operation];
    if (!key)
        key = SpriteSequenceKey::Func__New();
    return *key;
}
constexpr int kResolveKey = 0;
constexpr int kDrawKey = 1;
constexpr int kQueryKey = 2;

// Drops the entries that an earlier one of the same attachment group and render layer shows another pose for.
void DropShadowedOrders(std::vector<SpriteOrder>& orders)
{
    // The first entry has none before it: a list of one, as most actors build, keeps it.
    for (size_t i = 1; i < orders.size();) {
        const SpriteOrder& entry = orders[i];
        const bool shadowed
            = std::any_of(orders.begin(), orders.begin() + std::ptrdiff_t(i), [&](const SpriteOrder& earlier) {
                  // Entries of one pose took its one name in this build.
                  return earlier.mAttachment == entry.mAttachment && earlier.mRenderLayer == entry.mRenderLayer
                      && earlier.mPose.Ptr() != entry.mPose.Ptr() && earlier.PoseName() != entry.PoseName();
              });
        if (shadowed)
            orders.erase(orders.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

// The check an entry hung on a track of its own sequence or tile fails, or null. A sprite can be made so: the entry is
// not drawn, and the check fails once an actor, not once a frame.
const char* FailedSelfAttachment(const SpriteOrder& order)
{
    if (order.mAttachmentSequence == order.mSequence)
        return "order.mAttachmentSequence != order.mSequence";
    if (order.mAttachmentTile == order.mTile)
        return "order.mAttachmentTile != order.mTile";
    return nullptr;
}

// The parent track's owners for an attachment; false when one of them is gone.
bool TakeAttachmentOwners(SpriteOrder& order, const QEN::StrongPtr<SpriteSequenceTrack>& track)
{
    order.mAttachmentTrack = track;
    order.mAttachmentSequence = track->Parent.lock();
    order.mAttachmentPose = order.mAttachmentSequence ? order.mAttachmentSequence->Parent.lock() : nullptr;
    order.mAttachmentTile = order.mAttachmentPose ? order.mAttachmentPose->Parent.lock() : nullptr;
    return order.mAttachmentTile != nullptr;
}

Root::Vector3 Mirrored(Root::Vector3 v, const SpriteOrder& order)
{
    if (order.mFlipX)
        v.X = -v.X;
    if (order.mFlipY)
        v.Y = -v.Y;
    if (order.mFlipZ)
        v.Z = -v.Z;
    return v;
}

bool ReversesWinding(const SpriteOrder& order)
{
    if (!order.mFlipX && !order.mFlipY && !order.mFlipZ)
        return false;
    switch (order.mTrack->Hologram.Type) {
    case HologramType::E_PlaneFlat:
    case HologramType::E_PatchStretched:
    case HologramType::E_PatchTiled:
        return order.mFlipX != order.mFlipY;
    case HologramType::E_PlaneTall:
        return order.mFlipX != order.mFlipZ;
    default:
        return (order.mFlipX != order.mFlipY) != order.mFlipZ;
    }
}

// TintSpecular with the editor highlight added as 8-bit colours, saturating. The answer for the last colours asked is
// kept: the actors of a scene mostly share them.
Root::ColorHDR DrawnSpecular(const Actor& actor)
{
    struct Memo {
        Root::ColorHDR specular;
        Root::ColorHDR highlight;
        Root::ColorHDR sum;
        bool valid = false;
    };
    static Memo memo;
    const Root::ColorHDR highlight = actor.Get_EditorHighlight();
    if (memo.valid && std::memcmp(&memo.specular, &actor.TintSpecular, sizeof(Root::ColorHDR)) == 0
        && std::memcmp(&memo.highlight, &highlight, sizeof(Root::ColorHDR)) == 0)
        return memo.sum;
    const Root::Color sum = Root::Color::Add(Root::Color::_New4(actor.TintSpecular), Root::Color::_New4(highlight));
    memo = { actor.TintSpecular, highlight, Root::ColorHDR::_New4(sum), true };
    return memo.sum;
}

// Drawing runs on the user-interface thread alone: how many draw-list walks are under way (SpriteOrdersKeptScope).
int g_keptWalks = 0;

// Made before anything runs, so that every actor's draw reaches them without a first-use check.
constinit std::vector<SpriteOrder> g_keptOrders;
constinit bool g_keptFree = true;

std::vector<SpriteOrder>& KeptOrders()
{
    return g_keptOrders;
}

// Whether no draw has taken the kept list.
bool& KeptFree()
{
    return g_keptFree;
}

// What the last build into the kept list read of its actor, while the list holds that build as the draw left it: the
// actors of a draw list mostly show one sprite the same way, and nothing runs during the walk that could change a
// sprite's data. Another actor whose build would read the same gets those entries with its own layers and times.
struct KeptLayerKey {
    const Sprite* sprite = nullptr;
    const QEN::Abstract* object = nullptr;
    int32_t tile = 0;
    int32_t attachment = 0;
};
struct KeptBuild {
    std::vector<KeptLayerKey> layers;
    std::vector<String> poses;
    float facing[4] = {};
    bool faced = false;
    bool valid = false;
};
constinit KeptBuild g_keptBuild;

// Whether the orders of the actor drawing now are the kept build's: taken from it, or kept by this build.
bool g_ordersKept = false;

// What the draw of an image track reads that stays the same while the actors of a walk take one kept build: a track
// with at most one key in each array shows that key at any time, and its item stands in the sprite's converted atlas
// (nothing runs during the walk that could change either). The next actor's draw of the track takes it with its own
// time, tints and memo, and draws as the track's own draw would. A new kept build drops it.
struct KeptTrackDraw {
    const SpriteSequenceTrack* track = nullptr;
    const SpriteData* data = nullptr;
    const SpritePose* pose = nullptr;
    const GUI::RFImageAtlas* atlas = nullptr;
    const GUI::ImageAtlasItem* item = nullptr;
    Root::Vector3 position;
    Root::Vector3 scale;
    Root::Vector4 orientation;
    Root::ColorHDR color;
    // The model the track's hologram was found to match when kept, while the item has one section: each draw writes
    // the set as the kept one left it, so the set and that model stay as they were compared.
    const Root::Model* matched = nullptr;
    // Then the texture format of the section's image that the set's filtering answered: nothing changes the image.
    OpenGL::RFTexture* filtered = nullptr;
    // The snapshot of the matched model's mesh that the kept draw's memo was found holding after that draw: nothing
    // changes the mesh while the kept build lasts.
    OpenGL::HeldMesh held;
    bool valid = false;
};
KeptTrackDraw g_keptTrackDraw;

// The object the innermost draw-list walk draws, or null.
const Object* g_walkDrawn = nullptr;

void EmptyKeptOrders()
{
    KeptOrders().clear();
    g_keptBuild.valid = false;
    g_keptTrackDraw.valid = false;
}

// The order list of a draw: one list kept for every actor's draw, taken by a draw inside another (a track's drawing
// that draws an actor) only when free. It is emptied when the draw ends, so that it holds nothing alive between
// draws; while a draw list is walked, when the walk ends instead: the next actor's build then finds the handles it
// writes mostly in place already (the actors of a list mostly show the same sprite), and counts none of them.
class ScratchOrders {
public:
    ScratchOrders()
        : orders(KeptFree() ? KeptOrders() : m_own)
        , m_kept(&orders == &KeptOrders())
    {
        if (m_kept)
            KeptFree() = false;
    }
    ~ScratchOrders()
    {
        if (!m_kept)
            orders.clear();
        else if (g_keptWalks == 0)
            EmptyKeptOrders();
        if (m_kept)
            KeptFree() = true;
    }
    ScratchOrders(const ScratchOrders&) = delete;
    ScratchOrders& operator=(const ScratchOrders&) = delete;

    std::vector<SpriteOrder>& orders;

private:
    std::vector<SpriteOrder> m_own;
    bool m_kept;
};

// Writes a handle into a slot that may hold it already: the same handle costs no count up and down.
template <class T> void Keep(QEN::StrongPtr<T>& slot, const QEN::StrongPtr<T>& value)
{
    if (slot.Ptr() != value.Ptr() || slot.Block() != value.Block())
        slot = value;
}

template <class T> void Drop(QEN::StrongPtr<T>& slot)
{
    if (slot)
        slot.reset();
}

bool SameBits(const Root::Vector4& first, const Root::Vector4& second)
{
    static_assert(sizeof(Root::Vector4) == 4 * sizeof(float), "a rotation is its four parts");
    return std::memcmp(&first, &second, sizeof(Root::Vector4)) == 0;
}

template <class V> bool Holds(const QEN::Array<V>& values, const V& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The attachment points of an index, positions and orientations paired.
void GatherAttachments(
    Actor& actor, int32_t attachment, QEN::Array<Root::Vector3>* positions, QEN::Array<Root::Vector4>* orientations)
{
    QEN::Array<Root::Vector3> foundPositions;
    QEN::Array<Root::Vector4> foundOrientations;
    SpriteSequenceKey& key = ScratchKey(kQueryKey);
    for (const SpriteOrder& order : actor.BuildSpriteOrders()) {
        if (order.mTrack->AttachmentIndex != attachment)
            continue;
        if (!EvaluateOrderKey(order.mTrack, order.mTile, order.mPose, order.mTime, key))
            continue;
        if (Holds(foundPositions, key.Position) && Holds(foundOrientations, key.Orientation))
            continue;
        foundPositions.push_back(key.Position);
        foundOrientations.push_back(key.Orientation);
    }
    if (positions)
        *positions = std::move(foundPositions);
    if (orientations)
        *orientations = std::move(foundOrientations);
}

// Whether an actor's draw of the track can show anything: an image, an animation frame or a model (a physics shape
// shows only in a preview).
bool ShowsSomething(const SpriteSequenceTrack& track)
{
    return track.ImageIndex >= 0 || track.AnimationIndex >= 0 || track.ModelIndex >= 0;
}

// The entry's matrix under the nest, as CreateTransformation makes it. The turn's matrix of the last orientation is
// kept: most entries of a scene's actors stand in one orientation, one after the other.
Root::Matrix4x4 EntryPlacement(const SpritePlacement& placement, const Root::Matrix4x4& nest)
{
    static_assert(sizeof(Root::Vector4) == 4 * sizeof(float));
    static Root::Vector4 lastOrientation(0, 0, 0, 1);
    static Root::Matrix4x4 lastTurn = Root::Matrix4x4::CreateRotationQuaternion(lastOrientation);
    if (std::memcmp(&placement.orientation, &lastOrientation, sizeof(Root::Vector4)) != 0) {
        lastOrientation = placement.orientation;
        lastTurn = Root::Matrix4x4::CreateRotationQuaternion(placement.orientation);
    }
    return Root::Matrix4x4::CreateTransformationTurned(placement.position, placement.scale, lastTurn, nest);
}

// Marks the actor's entry memos as taken by the draw under way.
class MemosTaken {
public:
    MemosTaken(Actor::EntryMemos& memos, bool take)
        : m_memos(take ? &memos : nullptr)
    {
        if (m_memos)
            m_memos->drawing = true;
    }
    ~MemosTaken()
    {
        if (m_memos)
            m_memos->drawing = false;
    }
    MemosTaken(const MemosTaken&) = delete;
    MemosTaken& operator=(const MemosTaken&) = delete;

private:
    Actor::EntryMemos* m_memos;
};

} // namespace

Root::Vector4 MaskRotationAxes(const Root::Vector4& rotation, int32_t mask)
{
    if (mask == 7)
        return rotation;
    Root::Vector3 angles = rotation.AnglesXYZ();
    if ((mask & 1) == 0)
        angles.X = 0;
    if ((mask & 2) == 0)
        angles.Y = 0;
    if ((mask & 4) == 0)
        angles.Z = 0;
    return Root::Vector4::CreateAnglesXYZ(angles);
}

Root::Vector4 LookAlong(const Root::Vector3& direction)
{
    const glm::vec3 target(direction.X, direction.Y, direction.Z);
    const glm::vec3 worldUp(0, 0, 1);
    const glm::vec3 localForward(0, -1, 0);
    const glm::vec3 localUp(0, 0, 1);
    // Without a direction, or looking straight up or down, there is no turn to make.
    const glm::vec3 worldRight = glm::cross(worldUp, target);
    if (glm::length(target) == 0 || glm::length(worldRight) <= 1e-6f * glm::length(target))
        return Root::Vector4(0, 0, 0, 1);
    const glm::vec3 forward = glm::normalize(target);
    const glm::vec3 right = glm::normalize(worldRight);
    const glm::vec3 up = glm::normalize(glm::cross(forward, right));
    const glm::vec3 localRight = glm::normalize(glm::cross(localUp, localForward));
    // The turn maps the local basis onto the world one: (right, up, forward) times the inverse of the local
    // (right, up, forward), whose inverse is its transpose.
    const glm::mat3 world(right, up, forward);
    const glm::mat3 local(localRight, localUp, localForward);
    const glm::quat turn = glm::normalize(glm::quat_cast(world * glm::transpose(local)));
    return Root::Vector4(turn.x, turn.y, turn.z, turn.w);
}

QEN::StrongPtr<SpriteData> TileData(const QEN::StrongPtr<SpriteTile>& tile)
{
    return tile ? tile->Parent.lock() : nullptr;
}

bool EvaluateOrderKey(const QEN::StrongPtr<SpriteSequenceTrack>& track, const QEN::StrongPtr<SpriteTile>& tile,
    const QEN::StrongPtr<SpritePose>& pose, float time, SpriteSequenceKey& key)
{
    QEN::StrongPtr<SpriteData> data = TileData(tile);
    if (!track || !data || !pose)
        return false;
    EvaluateTrackRepeated(*data, *pose, *track, key, time);
    return true;
}

namespace {

// The sequence chosen for a pose and its mirror flags. A choice the actor's memo gives points at the pose's own handle
// to the sequence, without a copy of its own; found holds the handle of any other.
struct SequenceChoice {
    const QEN::StrongPtr<SpriteSequence>* sequence = nullptr;
    QEN::StrongPtr<SpriteSequence> found;
    bool flipX = false;
    bool flipY = false;
    bool flipZ = false;
};

// The sequence chosen last for a pose of one sequence, with all the choice read: that pose, its sequence's tracks and
// facing, the direction and the mirror flags of the pose's tile. The choice is made of these values alone, so any
// actor's draw may take it: it is chosen again only when one differs, and the actors of a scene mostly ask the same.
struct SequenceMemo {
    const SpritePose* pose = nullptr;
    const SpriteSequence* sequence = nullptr;
    const SpriteTile* tile = nullptr;
    Root::Vector4 facing;
    Root::Vector4 direction;
    int32_t flip = 0;
    bool tracks = false;
    bool chosen = false;
    bool flipX = false;
    bool flipY = false;
    bool flipZ = false;
    bool valid = false;
};
SequenceMemo g_sequenceMemo;

void ChooseSequence(
    SequenceChoice& choice, Actor& actor, const SpriteTile& tile, const SpritePose& pose, const Root::Vector4& facing)
{
    choice.sequence = nullptr;
    Root::Vector4 direction = facing;
    if (tile.DirectionCamera) {
        QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
        const QEN::StrongPtr<Camera> camera
            = renderer ? CastTo<Camera>(renderer->CurrentViewObject.lock()) : QEN::StrongPtr<Camera>();
        if (camera && camera->Projection == Enum_CameraProjection::E_Perspective) {
            const Root::Vector3 toActor = Root::Vector3::Subtract(actor.Position, camera->VectorSource);
            direction = Root::Vector4::MultiplyQuaternion(direction, LookAlong(toActor).Inverted());
        }
    }
    // A pose of one sequence: the choice reads only what the memo keeps beside it.
    SequenceMemo& memo = g_sequenceMemo;
    const QEN::StrongPtr<SpriteSequence>* only
        = pose.Sequences.size() == 1 && pose.Sequences.front() ? &pose.Sequences.front() : nullptr;
    const SpriteTile* owner = only ? pose.Parent.PtrIfAlive() : nullptr;
    if (owner) {
        const SpriteSequence& sequence = **only;
        if (memo.valid && memo.pose == &pose && memo.sequence == &sequence && memo.tile == owner
            && memo.flip == owner->DirectionFlip && memo.tracks == !sequence.Tracks.empty()
            && SameBits(memo.facing, sequence.Orientation) && SameBits(memo.direction, direction)) {
            if (!memo.chosen)
                return;
            choice.flipX = memo.flipX;
            choice.flipY = memo.flipY;
            choice.flipZ = memo.flipZ;
            choice.sequence = only;
            return;
        }
    }
    const SpriteSequenceResult result = pose.Func_FindClosestSequence(direction);
    choice.found = result.Sequence.lock();
    if (owner) {
        memo = { &pose, only->Ptr(), owner, (*only)->Orientation, direction, owner->DirectionFlip,
            !(*only)->Tracks.empty(), choice.found != nullptr, result.FlipX, result.FlipY, result.FlipZ, true };
    }
    if (!choice.found)
        return;
    choice.flipX = result.FlipX;
    choice.flipY = result.FlipY;
    choice.flipZ = result.FlipZ;
    choice.sequence = &choice.found;
}

} // namespace

void Actor::SelectOrderSequence(
    SpriteOrder& order, Actor& actor, const SpriteTile& tile, const SpritePose& pose, const Root::Vector4& facing)
{
    SequenceChoice choice;
    ChooseSequence(choice, actor, tile, pose, facing);
    if (!choice.sequence) {
        order.mSequence = nullptr;
        return;
    }
    order.mFlipX = choice.flipX;
    order.mFlipY = choice.flipY;
    order.mFlipZ = choice.flipZ;
    order.mSequence = *choice.sequence;
    order.mSequenceOrientation = order.mSequence->Orientation;
}

std::vector<SpriteOrder> Actor::BuildSpriteOrders()
{
    std::vector<SpriteOrder> orders;
    BuildSpriteOrdersInto(orders);
    return orders;
}

namespace {

// Whether priming the sprite's object would do nothing: it has its internal format and its object (the prime's first
// answer). The format's type is looked up by name once, again when it is gone.
bool PrimedAlready(Sprite& sprite)
{
    static QEN::WeakPtr<Root::APINode> internal;
    QEN::StrongPtr<Root::APINode> found;
    const Root::APINode* type = internal.PtrIfAlive();
    if (!type) {
        found = Root::APINode::FindExisting("Root.RFInternal");
        internal = found;
        type = found.Ptr();
    }
    if (!type || !sprite.Object)
        return false;
    // Func_FindFormat's answer without a handle to each format's type or to the format: the newest format of the
    // type, unless it expired.
    for (auto it = sprite.Formats.rbegin(); it != sprite.Formats.rend(); ++it) {
        const Root::ResourceFormat* format = it->Ptr();
        if (!format)
            return bool(sprite.Func_FindFormat(internal.lock()));
        if (Root::NodeOf(format->GetType().PtrIfAlive()) == type)
            return !format->Is(Root::Enum_ResourceFormatStatus::E_Expired);
    }
    return false;
}

// The object of a handle as a T, or null, mostly an object of exactly that class: the type's record compared by its
// address first (a class has one, made beside its virtual table), the full cast only when that differs. The handle
// keeps it.
template <class T> T* CastExact(const QEN::StrongPtr<QEN::Abstract>& handle)
{
    QEN::Abstract* object = handle.Ptr();
    if (object && &typeid(*object) == &typeid(T))
        return static_cast<T*>(object);
    return CastTo<T>(handle).Ptr();
}

// Keep for an object that a handle of another type holds: the slot shares that handle's block.
template <class T, class U> void KeepOf(QEN::StrongPtr<T>& slot, T* object, const QEN::StrongPtr<U>& owner)
{
    if (slot.Ptr() != object || slot.Block() != owner.Block())
        slot = QEN::StrongPtr<T>(owner.Block(), object, std::true_type {});
}

// SpriteTile::Get_PrimaryPose with the configuration found once for a whole draw list where there is one.
const QEN::StrongPtr<SpritePose>* PrimaryPose(const SpriteTile& tile)
{
    const QEN::StrongPtr<Config>* scoped = ScopedConfigForEntries();
    QEN::StrongPtr<Config> found;
    if (!scoped) {
        found = ProjectConfig();
        scoped = &found;
    }
    const QEN::StrongPtr<Config>& config = *scoped;
    if (config && !config->SpritePoses.empty()) {
        const String& wanted = config->SpritePoses.front();
        for (const QEN::StrongPtr<SpritePose>& pose : tile.Poses)
            if (pose && pose->Name == wanted)
                return &pose;
    }
    return tile.Poses.empty() ? nullptr : &tile.Poses.front();
}

// Each track of the sequence's GetAllTracks(false), without the list: a tile of one pose of one sequence lends no
// tracks, so the sequence's own are all of them.
template <class Visit>
void ForEachTrack(const SpriteTile& tile, const SpritePose& pose, const SpriteSequence& sequence, Visit visit)
{
    if (tile.Poses.size() == 1 && tile.Poses.front().Ptr() == &pose && pose.Sequences.size() == 1
        && pose.Sequences.front().Ptr() == &sequence) {
        for (const QEN::StrongPtr<SpriteSequenceTrack>& track : sequence.Tracks)
            visit(track);
        return;
    }
    for (const QEN::StrongPtr<SpriteSequenceTrack>& track : sequence.Func_GetAllTracks(false))
        visit(track);
}

} // namespace

namespace {

// The kept list's entries for the actor when its build would read what the last one read, with the actor's own
// layers and times written in; false when anything differs.
bool TakeKeptBuild(Actor& actor, std::vector<SpriteOrder>& orders)
{
    const KeptBuild& memo = g_keptBuild;
    if (!memo.valid || actor.Layers.size() != memo.layers.size() || actor.Poses.size() != memo.poses.size())
        return false;
    for (size_t i = 0; i < memo.layers.size(); ++i) {
        const ActorLayer& layer = actor.Layers[i];
        const KeptLayerKey& key = memo.layers[i];
        const Sprite* sprite = layer.Sprite.PtrIfAlive();
        if (sprite != key.sprite || layer.Tile != key.tile || layer.Attachment != key.attachment
            || sprite->Get_Object().Ptr() != key.object)
            return false;
    }
    for (size_t i = 0; i < memo.poses.size(); ++i)
        if (actor.Poses[i].Name != memo.poses[i])
            return false;
    if (memo.faced) {
        static_assert(sizeof(Root::Vector4) == sizeof(memo.facing));
        const Root::Vector4& facing = actor.Get_Orientation();
        if (std::memcmp(&facing, memo.facing, sizeof(memo.facing)) != 0)
            return false;
    }
    for (SpriteOrder& entry : orders) {
        entry.mLayer = &actor.Layers[entry.mLayerIndex];
        entry.mTime = entry.mPoseIndex < 0 ? actor.Time : actor.Poses[size_t(entry.mPoseIndex)].Time;
    }
    return true;
}

// Keeps what the build read for the next actor's, when the build read its sprites without resolving them and without
// the camera, and the draw neither hangs nor sorts its entries (the list stays as built).
void KeepBuild(
    const Actor& actor, const std::vector<SpriteOrder>& orders, bool plain, bool faced, const Root::Vector4& facing)
{
    KeptBuild& memo = g_keptBuild;
    if (!plain)
        return;
    for (const SpriteOrder& entry : orders)
        if (entry.mAttachment >= 0)
            return;
    if (!std::is_sorted(orders.begin(), orders.end(),
            [](const SpriteOrder& x, const SpriteOrder& y) { return x.mRenderLayer < y.mRenderLayer; }))
        return;
    memo.layers.resize(actor.Layers.size());
    for (size_t i = 0; i < memo.layers.size(); ++i) {
        const ActorLayer& layer = actor.Layers[i];
        const Sprite* sprite = layer.Sprite.PtrIfAlive();
        memo.layers[i] = { sprite, sprite->Get_Object().Ptr(), layer.Tile, layer.Attachment };
    }
    memo.poses.resize(actor.Poses.size());
    for (size_t i = 0; i < memo.poses.size(); ++i)
        memo.poses[i] = actor.Poses[i].Name;
    memo.faced = faced;
    std::memcpy(memo.facing, &facing, sizeof(memo.facing));
    memo.valid = true;
    g_keptTrackDraw.valid = false;
}

} // namespace

void Actor::BuildSpriteOrdersInto(std::vector<SpriteOrder>& orders)
{
    // Only the kept list holds an earlier build while a walk goes on, and only a draw the walk makes itself takes it:
    // any other build into the list ends it.
    const bool inKept = &orders == &KeptOrders() && g_keptWalks > 0;
    const bool kept = inKept && g_walkDrawn == this;
    g_ordersKept = false;
    if (inKept) {
        if (kept && TakeKeptBuild(*this, orders)) {
            g_ordersKept = true;
            return;
        }
        g_keptBuild.valid = false;
    }
    // Whether every layer's sprite was read as it stands and no tile chose by the camera.
    bool plain = true;
    // The entries the list holds are written over (Keep) and the rest dropped at the end.
    size_t built = 0;
    // The facing is read once, when the first pose is found (a read of a body refreshes the stored value).
    bool faced = false;
    Root::Vector4 facing;
    for (ActorLayer& layer : Layers) {
        // A sprite that stands for no other and is primed already is read without a handle, and its data through the
        // sprite's own: nothing the build runs drops either. Any other is resolved and primed through a handle.
        Sprite* sprite = layer.Sprite.PtrIfAlive();
        QEN::StrongPtr<Sprite> held;
        if (!sprite || sprite->Is_Placeholder() || !PrimedAlready(*sprite)) {
            plain = false;
            held = Sprite::Resolve(layer.Sprite);
            if (!held)
                continue;
            if (!PrimedAlready(*held))
                held->Func_PrimeObject(false);
            sprite = held.Ptr();
        }
        const QEN::StrongPtr<QEN::Abstract>& object = sprite->Get_Object();
        SpriteData* data = CastExact<SpriteData>(object);
        if (!data || layer.Tile < 0 || size_t(layer.Tile) >= data->Tiles.size())
            continue;
        const QEN::StrongPtr<SpriteTile>& tile = data->Tiles[size_t(layer.Tile)];
        if (!tile || tile->Poses.empty())
            continue;
        if (tile->DirectionCamera)
            plain = false;
        // The tile's primary pose is looked up once it is needed (no pose played or found). A tile whose first pose
        // is there has one in any case; one whose first is empty may have none, and then shows nothing.
        const QEN::StrongPtr<SpritePose>* primary = nullptr;
        if (!tile->Poses.front()) {
            primary = PrimaryPose(*tile);
            if (!*primary)
                continue;
        }
        // The sequence chosen for a pose, copied into each entry of its tracks: the entries are made in the list.
        SequenceChoice choice;
        // The poses played, newest first; without one the tile's primary pose at the actor's time.
        const size_t playing = Poses.size();
        const size_t candidates = playing != 0 ? playing : 1;
        bool found = false;
        for (int pass = 0; pass < 2 && !found; ++pass) {
            const bool fallback = pass == 1 || playing == 0;
            // The fallback alone is tried again in the second pass only after the played ones.
            if (pass == 1 && playing == 0)
                break;
            if (fallback && !primary)
                primary = PrimaryPose(*tile);
            for (size_t c = 0; c < (fallback ? 1 : candidates); ++c) {
                const String& name = fallback ? (*primary)->Name : Poses[playing - 1 - c].Name;
                const float time = fallback ? Time : Poses[playing - 1 - c].Time;
                for (const QEN::StrongPtr<SpritePose>& pose : tile->Poses) {
                    if (!pose || pose->Sequences.empty() || (pose->Name != name && !name.empty()))
                        continue;
                    found = true;
                    if (!faced) {
                        facing = Get_Orientation();
                        faced = true;
                    }
                    ChooseSequence(choice, *this, *tile, *pose, facing);
                    if (!choice.sequence)
                        continue;
                    const QEN::StrongPtr<SpriteSequence>& sequence = *choice.sequence;
                    ForEachTrack(*tile, *pose, *sequence, [&](const QEN::StrongPtr<SpriteSequenceTrack>& track) {
                        if (!track)
                            return;
                        SpriteOrder& entry = built < orders.size() ? orders[built] : orders.emplace_back();
                        ++built;
                        entry.mLayer = &layer;
                        KeepOf(entry.mSpriteData, data, object);
                        Keep(entry.mTile, tile);
                        Keep(entry.mPose, pose);
                        Keep(entry.mSequence, sequence);
                        entry.mSequenceOrientation = sequence->Orientation;
                        Keep(entry.mTrack, track);
                        entry.mAttachment = layer.Attachment;
                        Drop(entry.mAttachmentTrack);
                        Drop(entry.mAttachmentSequence);
                        Drop(entry.mAttachmentPose);
                        Drop(entry.mAttachmentTile);
                        entry.mFlipX = choice.flipX;
                        entry.mFlipY = choice.flipY;
                        entry.mFlipZ = choice.flipZ;
                        entry.mTime = time;
                        entry.mRenderLayer = track->RenderLayer;
                        entry.mLayerIndex = uint32_t(&layer - Layers.data());
                        entry.mPoseIndex = fallback ? -1 : int32_t(playing - 1 - c);
                    });
                }
            }
        }
    }
    if (built < orders.size())
        orders.erase(orders.begin() + std::ptrdiff_t(built), orders.end());
    DropShadowedOrders(orders);
    if (kept) {
        KeepBuild(*this, orders, plain, faced, facing);
        g_ordersKept = g_keptBuild.valid;
    }
}

void ResolveAttachments(Actor& actor, std::vector<SpriteOrder>& orders)
{
    if (std::none_of(orders.begin(), orders.end(), [](const SpriteOrder& order) { return order.mAttachment >= 0; }))
        return;
    SpriteSequenceKey& key = ScratchKey(kResolveKey);
    for (size_t a = 0; a < orders.size(); ++a) {
        if (orders[a].mAttachmentTrack || orders[a].mAttachment < 0)
            continue;
        const SpriteOrder attached = orders[a];
        bool placed = false;
        for (size_t b = 0; b < orders.size(); ++b) {
            if (b == a || orders[b].mAttachmentTrack || !orders[b].mSequence)
                continue;
            // The parent entry is copied: inserting below moves the list.
            const SpriteOrder parent = orders[b];
            for (const QEN::StrongPtr<SpriteSequenceTrack>& track : parent.mSequence->Func_GetAllTracks(false)) {
                if (!track || track->AttachmentIndex != attached.mAttachment
                    || track->RenderLayer != parent.mRenderLayer)
                    continue;
                SpriteOrder candidate = attached;
                if (!TakeAttachmentOwners(candidate, track)
                    || !EvaluateOrderKey(
                        track, candidate.mAttachmentTile, candidate.mAttachmentPose, parent.mTime, key))
                    continue;
                Actor::SelectOrderSequence(candidate, actor, *candidate.mTile, *candidate.mPose, key.Orientation);
                candidate.mFlipX ^= parent.mFlipX;
                candidate.mFlipY ^= parent.mFlipY;
                candidate.mFlipZ ^= parent.mFlipZ;
                if (!placed) {
                    orders[a] = std::move(candidate);
                    placed = true;
                    continue;
                }
                ++a;
                orders.insert(orders.begin() + std::ptrdiff_t(a), std::move(candidate));
                if (b >= a)
                    ++b;
            }
        }
    }
}

void SortSpriteOrders(std::vector<SpriteOrder>& orders)
{
    // Most actors' entries stand in their order already: the stable sort would take a buffer for nothing.
    if (std::is_sorted(orders.begin(), orders.end(),
            [](const SpriteOrder& x, const SpriteOrder& y) { return x.mRenderLayer < y.mRenderLayer; }))
        return;
    std::stable_sort(orders.begin(), orders.end(),
        [](const SpriteOrder& x, const SpriteOrder& y) { return x.mRenderLayer < y.mRenderLayer; });
}

SpritePlacement PlaceSpriteOrder(const Actor& actor, const SpriteOrder& order, const SpriteSequenceKey* attachmentKey)
{
    SpritePlacement placement;
    placement.layerTint = order.mLayer->TintColor;
    placement.orientation = Root::Vector4(0, 0, 0, 1);
    const int32_t mask = order.mTile->DirectionRotateGraphic;
    if (mask != 0) {
        Root::Vector4 rotation = actor.Orientation;
        if (attachmentKey) {
            Root::Vector4 hung = attachmentKey->Orientation;
            FlipOrientation(hung, order.mFlipX, order.mFlipY, order.mFlipZ);
            rotation = order.mAttachmentTile->DirectionRotateGraphic != 0
                ? Root::Vector4::MultiplyQuaternion(actor.Orientation, hung)
                : hung;
        }
        // The sequence's own facing is taken out again, on the allowed axes only.
        rotation = Root::Vector4::MultiplyQuaternion(
            rotation, MaskRotationAxes(order.mSequenceOrientation, mask).Inverted());
        placement.orientation = MaskRotationAxes(rotation, mask);
    }
    placement.reverseWinding = ReversesWinding(order);
    if (attachmentKey) {
        placement.position = Root::Vector3::Add(actor.Position, Mirrored(attachmentKey->Position, order));
        placement.scale = Root::Vector3::Multiply(actor.Scale, attachmentKey->Scale);
        placement.layerTint = Root::ColorHDR::Modulate(placement.layerTint, attachmentKey->Color);
    } else {
        placement.position = actor.Position;
        placement.scale = Mirrored(actor.Scale, order);
    }
    return placement;
}

namespace {

// The scene and renderer the innermost draw-list walk holds.
const Root::Instance* g_heldScene = nullptr;
const GUI::Renderer* g_heldRenderer = nullptr;

} // namespace

DrawListHoldScope::DrawListHoldScope(const Root::Instance* scene, const GUI::Renderer* renderer)
    : m_outerScene(std::exchange(g_heldScene, scene))
    , m_outerRenderer(std::exchange(g_heldRenderer, renderer))
{
}

DrawListHoldScope::~DrawListHoldScope()
{
    g_heldScene = m_outerScene;
    g_heldRenderer = m_outerRenderer;
}

bool DrawListHolds(const Root::Instance* scene, const GUI::Renderer* renderer)
{
    return scene && renderer && scene == g_heldScene && renderer == g_heldRenderer;
}

namespace {

// Keeps what the track's draw just read, when it reads the same at any time.
void KeepTrackDraw(SpriteSequenceTrack& track, const SpriteData& data, const SpritePose& pose,
    const HologramParameters::DrawMemo* memo)
{
    KeptTrackDraw& kept = g_keptTrackDraw;
    kept.valid = false;
    if (track.ImageIndex < 0 || track.KeysPosition.size() > 1 || track.KeysScale.size() > 1
        || track.KeysOrientation.size() > 1 || track.KeysColor.size() > 1)
        return;
    const GUI::RFImageAtlas* atlas = data.ReadyImageAtlas();
    if (!atlas || size_t(track.ImageIndex) >= atlas->Items.size())
        return;
    const GUI::ImageAtlasItem& item = atlas->Items[size_t(track.ImageIndex)];
    SpriteSequenceKey& key = ScratchKey(kDrawKey);
    EvaluateTrackKeys(data, pose, track, key, 0.0f);
    kept.track = &track;
    kept.data = &data;
    kept.pose = &pose;
    kept.atlas = atlas;
    kept.item = &item;
    kept.position = key.Position;
    kept.scale = Root::Vector3(key.Scale.X * item.Size.X, key.Scale.Y * item.Size.Y, key.Scale.Z * item.Size.Y);
    kept.orientation = key.Orientation;
    kept.color = key.Color;
    static_assert(sizeof(Root::Rect) == 4 * sizeof(float) && sizeof(Root::Vector3) == 3 * sizeof(float));
    const Root::Vector3 unscaled(1, 1, 1);
    const bool asKept = item.Sections.size() == 1
        && std::memcmp(&track.Hologram.Section, &item.Sections.front().SourceTextureRect, sizeof(Root::Rect)) == 0
        && std::memcmp(&track.Hologram.Scale, &unscaled, sizeof(Root::Vector3)) == 0;
    OpenGL::RFModel* format = asKept ? track.Hologram.LoadedCachedFormat() : nullptr;
    kept.matched = format ? track.Hologram.CachedHologram.PtrIfAlive() : nullptr;
    kept.filtered = nullptr;
    if (kept.matched) {
        const GUI::ImageAtlasItemSection& section = item.Sections.front();
        Root::Image* canvas = section.CanvasIndex >= 0 && size_t(section.CanvasIndex) < atlas->Canvases.size()
            ? atlas->Canvases[size_t(section.CanvasIndex)].Ptr()
            : nullptr;
        if (canvas && !canvas->UnresolvedDomain.PtrIfAlive())
            kept.filtered = track.Hologram.ApplyFilteringOf(*canvas);
    }
    kept.held = {};
    // The one mesh of the root node, which the draw of a memo's model takes.
    if (format && memo && format->RootNode.MeshIndices.size() == 1 && format->RootNode.Nodes.empty()) {
        const int32_t index = format->RootNode.MeshIndices.front();
        if (index >= 0 && size_t(index) < format->Meshes.size())
            kept.held = OpenGL::HeldSnapshotOf(memo->mesh, format->Meshes[size_t(index)]);
    }
    kept.valid = true;
}

// Vouches for a snapshot of a mesh while it lives, also when a draw under it fails.
class HeldMeshVouch {
public:
    explicit HeldMeshVouch(const OpenGL::HeldMesh& held)
        : m_vouches(held.snapshot != nullptr)
    {
        if (m_vouches)
            OpenGL::VouchHeldMesh(held);
    }
    ~HeldMeshVouch()
    {
        if (m_vouches)
            OpenGL::VouchHeldMesh({});
    }
    HeldMeshVouch(const HeldMeshVouch&) = delete;
    HeldMeshVouch& operator=(const HeldMeshVouch&) = delete;

private:
    bool m_vouches;
};

// The entry's track drawn with the actor's time and tints: from what the last actor's draw of it kept while the
// orders are the kept build's (as the build left them: a draw inside another builds its own), else by the track's
// own draw.
void DrawEntryTrack(OpenGL::Renderer& renderer, const QEN::StrongPtr<GUI::RenderContext>& context,
    const SpriteOrder& order, const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer,
    HologramParameters::DrawMemo* memo, bool ordersKept)
{
    SpriteSequenceTrack& track = *order.mTrack;
    const KeptTrackDraw& kept = g_keptTrackDraw;
    if (!ordersKept || !kept.valid || kept.track != &track || kept.data != order.mSpriteData.Ptr()
        || kept.pose != order.mPose.Ptr()) {
        track.DrawWithMemo(renderer, context, order.mSpriteData, order.mPose, order.mTime, tint, specular, layer, memo);
        if (ordersKept)
            KeepTrackDraw(track, *order.mSpriteData, *order.mPose, memo);
        return;
    }
    const bool shadows
        = (enum_int(track.Hologram.Drawing) & enum_int(HologramParameters::Enum_DrawingFlags::E_Shadow)) != 0;
    if (renderer.CurrentPhase == OpenGL::Renderer::Enum_RenderPhase::E_ShadowMap && !shadows)
        return;
    float time = order.mTime;
    const float duration = order.mPose->SequenceDuration;
    if (duration > 0)
        time = ApplyRepeatingMethod(track.RepeatingMethod, time, duration);
    const Root::ColorHDR color = Root::ColorHDR::Modulate(kept.color, tint);
    if (color.Alpha == 0)
        return;
    track.Hologram.Scale = Root::Vector3(1, 1, 1);
    for (const GUI::ImageAtlasItemSection& section : kept.item->Sections) {
        track.Hologram.Section = section.SourceTextureRect;
        const QEN::StrongPtr<Root::Image>& canvas = kept.atlas->Canvases.at(section.CanvasIndex);
        // Nothing ran since the kept draw: its mesh is as that draw found it.
        const HeldMeshVouch vouch(kept.held);
        track.Hologram.DrawImage(renderer, context, kept.position, kept.scale, kept.orientation, time, color, specular,
            layer, canvas, section.TextureRect, memo, kept.matched, kept.filtered);
    }
}

} // namespace

void Actor::Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context)
{
    // The scene stays while its objects draw, whatever a track's drawing does, and so does the renderer (held as the
    // active one, without a cast of the handle): held here unless the walk of the scene's draw list holds both.
    const bool walkHolds = DrawListHolds(OwnerInstance.PtrIfAlive(), GUI::ActiveRenderer.Ptr());
    const QEN::StrongPtr<Root::Instance> owner = walkHolds ? nullptr : OwnerInstance.lock();
    const QEN::StrongPtr<GUI::Renderer> held = walkHolds ? nullptr : GUI::ActiveRenderer;
    OpenGL::Renderer* renderer = OpenGL::ActiveGLRenderer();
    if (!renderer || Layers.empty() || Scale.X == 0 || Scale.Y == 0 || Scale.Z == 0
        || TintColor == Root::ColorHDR(0, 0, 0, 0))
        return;
    // Each entry draws under a matrix of its own, composed of the actor's stored place and its parent's nest: the
    // actor's world matrix is neither needed nor handed to the renderer.
    // On the renderer held, without a copy of the context's handle.
    DrawPreWith(*renderer);
    ScratchOrders scratch;
    std::vector<SpriteOrder>& orders = scratch.orders;
    BuildSpriteOrdersInto(orders);
    const bool ordersKept = g_ordersKept;
    // One entry has no other to hang on or to be sorted against; the kept build's entries hang on none and stand
    // sorted.
    if (orders.size() > 1 && !ordersKept) {
        ResolveAttachments(*this, orders);
        SortSpriteOrders(orders);
    }
    // A prepared nest is read without running anything: the parent needs no reference then.
    Root::Matrix4x4 nest;
    if (const Object* prepared = Parent.PtrIfAlive(); prepared && prepared->PreparedNest())
        nest = *prepared->PreparedNest();
    else if (QEN::StrongPtr<Object> parent = Parent.lock())
        nest = parent->Get_MatrixNest();
    const Root::ColorHDR specular = DrawnSpecular(*this);
    // A draw of this actor inside its own (through a track's drawing) leaves the memos to the outer one. Only the
    // entries that show something take one, in their order.
    std::vector<EntryMemo>& memos = m_entryMemos.list;
    const bool own = !m_entryMemos.drawing;
    const MemosTaken taken(m_entryMemos, own);
    int32_t lastRenderLayer = 0;
    int32_t biasStep = 0;
    size_t memoSlot = 0;
    for (size_t i = 0; i < orders.size(); ++i) {
        const SpriteOrder& order = orders[i];
        const SpriteSequenceKey* attachmentKey = nullptr;
        if (order.mAttachmentTrack) {
            if (const char* failed = FailedSelfAttachment(order)) {
                if (!m_selfAttachmentReported) {
                    m_selfAttachmentReported = true;
                    // A script that drew the actor gets the failed check as its error: the bias is back to 0 then.
                    renderer->Func_ChangeZBias(0);
                    QEN::FailCheck(failed);
                    renderer->Func_ChangeZBias(biasStep);
                }
                continue;
            }
            SpriteSequenceKey& key = ScratchKey(kDrawKey);
            if (!EvaluateOrderKey(
                    order.mAttachmentTrack, order.mAttachmentTile, order.mAttachmentPose, order.mTime, key))
                continue;
            attachmentKey = &key;
        }
        // An entry that shows nothing keeps its step of the depth bias, and is neither placed nor drawn.
        if (!ShowsSomething(*order.mTrack)) {
            if (order.mRenderLayer != lastRenderLayer) {
                ++biasStep;
                lastRenderLayer = order.mRenderLayer;
                renderer->Func_ChangeZBias(biasStep);
            }
            renderer->CurrentSpriteTrack = int32_t(i);
            continue;
        }
        const SpritePlacement placement = PlaceSpriteOrder(*this, order, attachmentKey);
        EntryMemo* memo = nullptr;
        if (own) {
            // Made when an entry finds none left, for it and every later one that shows something: an actor whose
            // memos are made counts nothing, also beside entries that show nothing (a shape's track).
            if (memoSlot == memos.size())
                memos.resize(memoSlot
                    + size_t(std::count_if(orders.begin() + std::ptrdiff_t(i), orders.end(),
                        [](const SpriteOrder& entry) { return ShowsSomething(*entry.mTrack); })));
            memo = &memos[memoSlot++];
        }
        renderer->Set_MatrixWorld(EntryPlacement(placement, nest));
        if (placement.reverseWinding)
            OpenGL::Func_FrontFace(int32_t(OpenGL::Enum_FrontFaceMode::E_CW));
        if (order.mRenderLayer != lastRenderLayer) {
            ++biasStep;
            lastRenderLayer = order.mRenderLayer;
            renderer->Func_ChangeZBias(biasStep);
        }
        renderer->CurrentSpriteTrack = int32_t(i);
        DrawEntryTrack(*renderer, context, order, TintColor, specular, placement.layerTint,
            memo ? &memo->image : nullptr, ordersKept);
        if (placement.reverseWinding)
            OpenGL::Func_FrontFace(int32_t(OpenGL::Enum_FrontFaceMode::E_CCW));
    }
    renderer->Func_ChangeZBias(0);
}

namespace {

// The named seam of the kept track draws' check: with QEN_DRAW_CHECK_KEPT=1 in its environment the player compares the
// model and mesh that the draws of a kept track take as unchanged with what they find, and logs an error after each
// walk where one differed.
bool ChecksKept()
{
    static const bool checks = [] {
        const char* value = std::getenv("QEN_DRAW_CHECK_KEPT");
        const bool on = value && std::string_view(value) == "1";
        if (on) {
            HologramParameters::s_compareMatched = true;
            OpenGL::CompareVouchedMeshes(true);
        }
        return on;
    }();
    return checks;
}

size_t g_keptDiffered = 0;

void ReportKeptDiffering()
{
    const size_t differed = HologramParameters::s_matchedDiffered + OpenGL::VouchedMeshesDiffered();
    if (differed == g_keptDiffered)
        return;
    g_keptDiffered = differed;
    QEN::LogError("A kept track draw took a changed model or mesh as unchanged.");
}

} // namespace

SpriteOrdersKeptScope::SpriteOrdersKeptScope()
{
    ++g_keptWalks;
    ChecksKept();
}

SpriteOrdersKeptScope::~SpriteOrdersKeptScope()
{
    // A walk inside an actor's draw (a track's drawing that draws a scene) leaves the list to that draw, which empties
    // it when it ends.
    if (--g_keptWalks == 0 && KeptFree())
        EmptyKeptOrders();
    if (g_keptWalks == 0 && ChecksKept())
        ReportKeptDiffering();
}

WalkDrawScope::WalkDrawScope(const Object& object, bool runsNothing)
    : m_outer(std::exchange(g_walkDrawn, &object))
    , m_keeps(runsNothing || &typeid(object) == &typeid(Actor))
{
}

WalkDrawScope::~WalkDrawScope()
{
    g_walkDrawn = m_outer;
    if (!m_keeps)
        g_keptBuild.valid = false;
}

void Actor::FetchDrawMemory() const
{
    if (!Layers.empty())
        __builtin_prefetch(Layers.data());
    if (!Poses.empty())
        __builtin_prefetch(Poses.data());
    const std::vector<EntryMemo>& memos = m_entryMemos.list;
    if (memos.empty())
        return;
    const auto first = reinterpret_cast<uintptr_t>(memos.data());
    for (uintptr_t line = first; line < first + sizeof(EntryMemo); line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

void Actor::FetchPackedMemory() const
{
    const std::vector<EntryMemo>& memos = m_entryMemos.list;
    if (memos.empty())
        return;
    const std::vector<float>& floats = memos.front().image.mesh.packed.floats;
    if (!floats.empty())
        __builtin_prefetch(floats.data());
}

QEN::Array<Root::Vector3> Actor::Func_GetAttachmentPositions(int32_t attachment)
{
    QEN::Array<Root::Vector3> positions;
    GatherAttachments(*this, attachment, &positions, nullptr);
    return positions;
}

QEN::Array<Root::Vector4> Actor::Func_GetAttachmentOrientations(int32_t attachment)
{
    QEN::Array<Root::Vector4> orientations;
    GatherAttachments(*this, attachment, nullptr, &orientations);
    return orientations;
}

} // namespace Game
