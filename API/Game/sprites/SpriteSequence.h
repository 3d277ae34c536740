// Game::SpriteSequence: the tracks a pose plays for one facing, and the gathering of the tracks other sequences of
// the tile share with it.
#pragma once

#include "API/Game/sprites/SpriteSequenceTrack.h"
#include "API/Root/values/Vector4.h"
#include "Base/Abstract.h"

namespace Game {

class SpritePose;

class SpriteSequence : public QEN::Abstract {
    QEN_OBJECT(SpriteSequence)

public:
    static QEN::StrongPtr<SpriteSequence> Func__New();
    ~SpriteSequence() override = default;
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    // Own copies of the tracks, pointing at the copy.
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // Every track to play for this sequence in the walk order of the tile: the tracks other sequences share with it
    // and its own (with excludeChained only the heads of their editor chains). Empty without a pose or a tile.
    QEN::Array<QEN::StrongPtr<SpriteSequenceTrack>> Func_GetAllTracks(bool excludeChained = false) const;
    int32_t Get_Index() const;
    bool Get_Empty() const { return Tracks.empty(); }

    bool operator==(const SpriteSequence& other) const;
    SpriteSequence& operator=(const SpriteSequence& other) = default;

    Root::Vector4 Orientation { 0, 0, 0, 1 };
    QEN::Array<QEN::StrongPtr<SpriteSequenceTrack>> Tracks;
    QEN::WeakPtr<SpritePose> Parent;

protected:
    SpriteSequence() = default;
    SpriteSequence(const SpriteSequence& other) = default;
};

} // namespace Game
