// The sprite order list an actor draws from, and the steps of its drawing that need no renderer: attachments, the
// order of drawing and where each entry is drawn.
#pragma once

#include "API/Game/objects/Actor.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/sprites/SpritePose.h"
#include "API/Game/sprites/SpriteSequence.h"
#include "API/Game/sprites/SpriteSequenceTrack.h"
#include "API/Game/sprites/SpriteTile.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"

#include <vector>

namespace GUI {
class Renderer;
} // namespace GUI

namespace Game {

// One track to draw; built afresh at every call and never kept.
struct SpriteOrder {
    // Valid only during the call that built the list.
    const ActorLayer* mLayer = nullptr;
    QEN::StrongPtr<SpriteData> mSpriteData;
    QEN::StrongPtr<SpriteTile> mTile;
    QEN::StrongPtr<SpritePose> mPose;
    QEN::StrongPtr<SpriteSequence> mSequence;
    Root::Vector4 mSequenceOrientation { 0, 0, 0, 1 };
    QEN::StrongPtr<SpriteSequenceTrack> mTrack;
    int32_t mAttachment = -1;
    // The parent track this entry hangs on and its owners; empty when not attached.
    QEN::StrongPtr<SpriteSequenceTrack> mAttachmentTrack;
    QEN::StrongPtr<SpriteSequence> mAttachmentSequence;
    QEN::StrongPtr<SpritePose> mAttachmentPose;
    QEN::StrongPtr<SpriteTile> mAttachmentTile;
    bool mFlipX = false;
    bool mFlipY = false;
    bool mFlipZ = false;
    float mTime = 0.0f;
    int32_t mRenderLayer = 0;
    // Where the build took the entry's layer and time from: the layer's index, and the played pose's (-1 for the
    // actor's own time), so that another actor whose build reads the same gets its own.
    uint32_t mLayerIndex = 0;
    int32_t mPoseIndex = -1;

    // The name the entry's pose had when the list was built: the pose's own, as nothing runs during a build.
    const String& PoseName() const { return mPose->Name; }
};

// Where and how one entry is drawn.
struct SpritePlacement {
    Root::Vector3 position;
    Root::Vector3 scale;
    Root::Vector4 orientation;
    Root::ColorHDR layerTint;
    bool reverseWinding = false;
};

// The rotation with the Euler angles outside the mask (bit 0 X, bit 1 Y, bit 2 Z) set to 0; mask 7 keeps it whole.
Root::Vector4 MaskRotationAxes(const Root::Vector4& rotation, int32_t mask);

// The turn that points local -Y along the direction with local +Z kept as near world +Z as it can be.
Root::Vector4 LookAlong(const Root::Vector3& direction);

// While one lives, the order list every actor's draw takes is emptied when the last of these ends instead of when
// the draw ends: a scene holds one while it walks its draw list.
class SpriteOrdersKeptScope {
public:
    SpriteOrdersKeptScope();
    ~SpriteOrdersKeptScope();
    SpriteOrdersKeptScope(const SpriteOrdersKeptScope&) = delete;
    SpriteOrdersKeptScope& operator=(const SpriteOrdersKeptScope&) = delete;
};

// Put by a draw-list walk around each object's draw. Only an actor the walk draws itself takes the entries the last
// actor's build left; the draw of anything but an actor or a plain hologram (a view runs its draw events, whose
// scripts may change a sprite or draw actors of their own) ends them.
class WalkDrawScope {
public:
    WalkDrawScope(const Object& object, bool runsNothing);
    ~WalkDrawScope();
    WalkDrawScope(const WalkDrawScope&) = delete;
    WalkDrawScope& operator=(const WalkDrawScope&) = delete;

private:
    const Object* m_outer;
    bool m_keeps;
};

// While a scene walks its draw list it holds itself and the renderer it draws with: an actor of that scene drawn on
// that renderer needs no handles of its own to them. The innermost walk counts.
class DrawListHoldScope {
public:
    DrawListHoldScope(const Root::Instance* scene, const GUI::Renderer* renderer);
    ~DrawListHoldScope();
    DrawListHoldScope(const DrawListHoldScope&) = delete;
    DrawListHoldScope& operator=(const DrawListHoldScope&) = delete;

private:
    const Root::Instance* m_outerScene;
    const GUI::Renderer* m_outerRenderer;
};
// Whether the innermost walk holds both.
bool DrawListHolds(const Root::Instance* scene, const GUI::Renderer* renderer);

// Hangs every entry with an attachment index on each matching track of the other entries' sequences (one copy per
// match, right behind each other); attachments are one level deep. A match onto the entry's own tile or sequence is
// skipped, reported at most once per actor.
void ResolveAttachments(Actor& actor, std::vector<SpriteOrder>& orders);

// Stable, by render layer.
void SortSpriteOrders(std::vector<SpriteOrder>& orders);

// The entry's place in the actor's parent space, its layer tint and its winding; attachmentKey is the parent
// track's key at the entry's time (attached entries only).
SpritePlacement PlaceSpriteOrder(const Actor& actor, const SpriteOrder& order, const SpriteSequenceKey* attachmentKey);

// The sprite data that owns the tile, through the null guard's skip rule: empty when it is gone.
QEN::StrongPtr<SpriteData> TileData(const QEN::StrongPtr<SpriteTile>& tile);

// The track's key at the time, the pose's repeating rule applied; false when the owners needed are gone.
bool EvaluateOrderKey(const QEN::StrongPtr<SpriteSequenceTrack>& track, const QEN::StrongPtr<SpriteTile>& tile,
    const QEN::StrongPtr<SpritePose>& pose, float time, SpriteSequenceKey& key);

} // namespace Game
