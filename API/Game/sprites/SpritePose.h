// Game::SpritePose: a named pose of a sprite tile with one sequence per drawn facing, the choice of the sequence for
// a wanted facing and the length of one play-through.
#pragma once

#include "API/Game/sprites/SpriteSequence.h"
#include "API/Game/sprites/SpriteSequenceKey.h"
#include "Base/Abstract.h"

namespace Game {

class Shape;
class SpriteTile;

class SpritePose : public QEN::Abstract {
    QEN_OBJECT(SpritePose)

public:
    static QEN::StrongPtr<SpritePose> Func__New();
    ~SpritePose() override = default;
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    // Own copies of the sequences (and tracks); the shapes are shared.
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // The closest sequence with tracks; beyond pi/64 also the sequences mirrored on the tile's DirectionFlip axes.
    // Earlier candidates win unless a later one is closer by more than 0.001.
    SpriteSequenceResult Func_FindClosestSequence(const Root::Vector4& orientation) const;
    // The largest key time of all tracks of all sequences, at least 0.
    float ComputedDuration() const;
    float Get_SequenceDurationConcrete() const;
    float Get_SequenceDurationDisplay() const;
    int32_t Get_Index() const;
    bool Get_Empty() const;

    bool operator==(const SpritePose& other) const;
    SpritePose& operator=(const SpritePose& other) = default;

    String Name;
    float SequenceDuration = 5.0f;
    QEN::Array<QEN::StrongPtr<SpriteSequence>> Sequences;
    // Shapes of older stored data; the sprite data moves them into its own shapes when it is read.
    QEN::Array<QEN::StrongPtr<Shape>> PhysicsShapes;
    QEN::WeakPtr<SpriteTile> Parent;

protected:
    SpritePose() = default;
    SpritePose(const SpritePose& other) = default;
};

} // namespace Game
