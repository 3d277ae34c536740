// Game::SpriteSequenceTrack: one keyframed track of a sprite sequence: what it shows, how it is drawn and its
// position, scale, orientation and colour keys.
#pragma once

#include "API/Game/GameEnums.h"
#include "API/Game/HologramParameters.h"
#include "API/Game/SpriteSequenceKey.h"
#include "API/Root/Rect.h"
#include "Base/Abstract.h"

namespace Game {

class SpriteSequence;

class SpriteSequenceTrack : public QEN::Abstract {
    QEN_OBJECT(SpriteSequenceTrack)

public:
    static QEN::StrongPtr<SpriteSequenceTrack> Func__New();
    ~SpriteSequenceTrack() override = default;
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // Position in the parent sequence's tracks, or -1 (also without a parent).
    int32_t Get_Index() const;
    // Stores the key's values (all four members, or only the member node given) at that time; keys stay ordered by
    // time, a key at the same time is overwritten and a default value adds no key.
    void Func_SetKeyframe(
        const QEN::StrongPtr<SpriteSequenceKey>& key, float time, const QEN::StrongPtr<Root::APINode>& property = nullptr);
    // The four key arrays equal and the instance values matching.
    bool KeysEqual(const SpriteSequenceTrack& other) const;
    // The sprite data's track orientation when the owner chain reaches it, else the identity.
    Root::Vector4 DefaultOrientation() const;

    bool operator==(const SpriteSequenceTrack& other) const;
    bool operator!=(const SpriteSequenceTrack& other) const { return !(*this == other); }
    SpriteSequenceTrack& operator=(const SpriteSequenceTrack& other) = default;

    int32_t RenderLayer = 0;
    int32_t TransitionCurve = 0;
    int32_t RepeatingMethod = 0;
    HologramParameters Hologram;
    Enum_SpriteSequenceShared Shared = Enum_SpriteSequenceShared(0);
    int32_t ImageIndex = -1;
    int32_t AnimationIndex = -1;
    int32_t ModelIndex = -1;
    int32_t AttachmentIndex = -1;
    int32_t PhysicsShapeIndex = -1;
    QEN::WeakPtr<SpriteSequence> Parent;
    QEN::WeakPtr<SpriteSequenceTrack> EditorChainNext;
    QEN::WeakPtr<SpriteSequenceTrack> EditorChainPrevious;
    Root::Rect EditorTimelineArea;
    float EditorTimelineDuration = 0.0f;
    QEN::Array<SpriteSequenceKeyPosition> KeysPosition;
    QEN::Array<SpriteSequenceKeyScale> KeysScale;
    QEN::Array<SpriteSequenceKeyOrientation> KeysOrientation;
    QEN::Array<SpriteSequenceKeyColor> KeysColor;

protected:
    SpriteSequenceTrack() = default;
    SpriteSequenceTrack(const SpriteSequenceTrack& other) = default;
};

} // namespace Game
