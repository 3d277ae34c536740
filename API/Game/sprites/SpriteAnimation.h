// Game::SpriteAnimation and Game::SpriteAnimationFrame: an image animation of a sprite, frame by frame.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "Base/Abstract.h"
#include "Base/Array.h"

#include <cstdint>

namespace Game {

// Named below only through a weak pointer, so a declaration is enough here.
class SpriteData;
class SpriteAnimation;

// A frame is a small value, an image number with a time, plus a link to the animation that lists
// it.
class SpriteAnimationFrame : public QEN::Abstract {
    QEN_OBJECT(SpriteAnimationFrame)

public:
    static QEN::StrongPtr<SpriteAnimationFrame> Func__New();
    ~SpriteAnimationFrame() override = default;
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }
    // Searched anew on each call, so the answer follows any reordering of Frames. Parent must be
    // alive.
    int32_t Get_Index() const;

    // Parent is not compared. Times are compared exactly, without a tolerance.
    bool operator==(const SpriteAnimationFrame& other) const
    {
        return ImageIndex == other.ImageIndex && Time == other.Time && MatchEntries(other);
    }
    SpriteAnimationFrame& operator=(const SpriteAnimationFrame& other) = default;

    int32_t ImageIndex = 0;
    // Serialize uses the same 0.1f as its fallback; change both together.
    float Time = 0.1f;
    // Weak because Frames owns the frame: a strong link back would form a cycle that keeps both
    // alive.
    QEN::WeakPtr<SpriteAnimation> Parent;

protected:
    SpriteAnimationFrame() = default;
    SpriteAnimationFrame(const SpriteAnimationFrame& other) = default;
};

class SpriteAnimation : public QEN::Abstract {
    QEN_OBJECT(SpriteAnimation)

public:
    static QEN::StrongPtr<SpriteAnimation> Func__New();
    ~SpriteAnimation() override = default;
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    // Own copies of the frames, pointing at the copy.
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }
    int32_t Get_Index() const;

    bool operator==(const SpriteAnimation& other) const;
    // Copies the frame pointers and not the frames, and leaves each frame's Parent as it was;
    // AbstractClone is the way to get separate frames.
    SpriteAnimation& operator=(const SpriteAnimation& other) = default;

    // A frame's index is its position here, so the order is part of the value. Elements may be
    // null.
    QEN::Array<QEN::StrongPtr<SpriteAnimationFrame>> Frames;
    QEN::WeakPtr<SpriteData> Parent;

protected:
    SpriteAnimation() = default;
    SpriteAnimation(const SpriteAnimation& other) = default;
};

} // namespace Game
