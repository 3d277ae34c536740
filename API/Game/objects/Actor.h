// Game::Actor: a scene object that shows sprite layers and plays named poses on them, with its attachment points.
#pragma once

#include "API/Game/objects/ActorLayer.h"
#include "API/Game/objects/ActorPose.h"
#include "API/Game/objects/Object.h"
#include "API/Game/sprites/HologramParameters.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Array.h"

#include <vector>

namespace Game {

class SpritePose;
class SpriteSequence;
class SpriteTile;
struct SpriteOrder;

class Actor : public Object {
    QEN_OBJECT(Actor)

public:
    static QEN::StrongPtr<Actor> Func__New();
    ~Actor() override = default;
    Actor& operator=(const Actor& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    // The box of the layers' tiles, computed while the stored box is empty.
    Root::Box& Get_BoundingBox() override;
    void Set_BoundingBox(const Root::Box& box) override { Object::Set_BoundingBox(box); }
    // One entry at the projected depth of the actor's position, then the children.
    void Func_DrawProcess(const QEN::StrongPtr<Scene>& scene) override;
    // Every layer's tracks, sorted by render layer, attached layers hung on their parent tracks.
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context) override;
    // The Object's tick, then the pose times (not while frozen).
    void Func_Tick() override;

    // Plays the pose from the given time, or restarts the newest entry of that name. A play time other than 0 gives
    // the length of one cycle (with speed 0 the speed follows from it). Stores nothing while the script pauses.
    void Func_PlayPose(const String& name, float speed = 1.0f, float playTime = 0.0f, int32_t limit = 0,
        float time = 0.0f, float endTime = 0.0f);
    void Func_StopPose(const String& name);
    // The playing entry's cycle length, else the longest sprite pose of that name; 0 and a script pause while a
    // layer's sprite still loads.
    float Func_GetPoseDuration(const String& name);
    // The attachment points of that index in the sprite's own space: positions and orientations pair up.
    QEN::Array<Root::Vector3> Func_GetAttachmentPositions(int32_t attachment);
    QEN::Array<Root::Vector4> Func_GetAttachmentOrientations(int32_t attachment);

    // One entry for every track of every layer's chosen sequence, in build order: not sorted, nothing attached.
    std::vector<SpriteOrder> BuildSpriteOrders();
    // The same into the list given, which is emptied first (its room is kept).
    void BuildSpriteOrdersInto(std::vector<SpriteOrder>& orders);
    // Picks the pose's sequence closest to the facing (made camera-relative when the tile asks for it).
    static void SelectOrderSequence(
        SpriteOrder& order, Actor& actor, const SpriteTile& tile, const SpritePose& pose, const Root::Vector4& facing);

    void Set_Layers(const QEN::Array<ActorLayer>& layers) { Layers = layers; }
    void Func__SetAt_Layers(int32_t index, const ActorLayer& layer) { Layers.at(index) = layer; }
    void Func__SetAt_Poses(int32_t index, const ActorPose& pose) { Poses.at(index) = pose; }

    bool operator==(const Actor& other) const;

    // Asks for the heap memory the next draw of this actor reads beside the actor itself (its layers, poses and entry
    // memos), for a caller that fetches it a few draws ahead.
    void FetchDrawMemory() const;
    // The same for the first entry's packed vertices, once the memos that FetchDrawMemory asked for have come: their
    // place is read out of the memo.
    void FetchPackedMemory() const;

    Root::ColorHDR TintColor { 1, 1, 1, 1 };
    Root::ColorHDR TintSpecular { 0, 0, 0, 1 };
    QEN::Array<ActorLayer> Layers;
    // The last entry is the newest.
    QEN::Array<ActorPose> Poses;
    // What the draw of each sorted entry worked out last: its image's draw, compared with the inputs it was made of.
    // The entry's matrix under the parent's nest is composed afresh: the image's memo compares it anyway, and a memo
    // of it would keep its inputs and the matrix a second time. A copy of the actor starts without them.
    struct EntryMemo {
        HologramParameters::DrawMemo image;
    };
    struct EntryMemos {
        std::vector<EntryMemo> list;
        bool drawing = false;
        EntryMemos() = default;
        EntryMemos(const EntryMemos&) { }
        EntryMemos& operator=(const EntryMemos&) { return *this; }
    };
    // The flag below takes the room the memos leave after their own.
    [[no_unique_address]] EntryMemos m_entryMemos;
    // An entry hung on its own tile or sequence failed its check; the check fails once per actor.
    bool m_selfAttachmentReported = false;

protected:
    Actor() = default;
    Actor(const Actor& other) = default;
};

} // namespace Game
