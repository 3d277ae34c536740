// Game::SpriteTile: one drawable thing of a sprite: its poses, the direction rules of their sequence choice, a render
// group and the bounding box of all its tracks.
#pragma once

#include "API/Game/sprites/SpritePose.h"
#include "API/Root/values/Box.h"
#include "Base/Abstract.h"

namespace Game {

class SpriteData;

class SpriteTile : public QEN::Abstract {
    QEN_OBJECT(SpriteTile)

public:
    static QEN::StrongPtr<SpriteTile> Func__New();
    ~SpriteTile() override = default;
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    // Own copies of the poses, pointing at the copy.
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // The pose named by the configuration's first SpritePoses entry (exact bytes), else the first pose.
    QEN::StrongPtr<SpritePose> Get_PrimaryPose() const;
    bool Get_Empty() const;
    int32_t Get_Index() const;
    // The cache, computed from the tracks at time 0 while its size is zero. A missing model or atlas gives the box
    // of size -1 and leaves the cache to be computed again.
    Root::Box Get_BoundingBox();
    void Set_BoundingBox(const Root::Box& box) { BoundingBox = box; }

    bool operator==(const SpriteTile& other) const;
    SpriteTile& operator=(const SpriteTile& other) = default;

    String Name;
    QEN::Array<QEN::StrongPtr<SpritePose>> Poses;
    QEN::WeakPtr<SpriteData> Parent;
    bool DirectionCamera = false;
    int32_t DirectionNotches = 8;
    int32_t DirectionAxes = 4;
    int32_t DirectionFlip = 1;
    int32_t DirectionRotateGraphic = 0;
    String RenderGroup;
    QEN::WeakPtr<SpritePose> CachedPrimaryPose;
    Root::Box BoundingBox;

protected:
    SpriteTile() = default;
    SpriteTile(const SpriteTile& other) = default;
};

} // namespace Game
