// Game::SpriteSequenceTrack: one keyframed track of a sprite sequence: what it shows, how it is drawn and its
// position, scale, orientation and colour keys.
#pragma once

#include "API/Game/sprites/HologramParameters.h"
#include "API/Game/sprites/SpriteSequenceKey.h"
#include "API/Root/values/Rect.h"
#include "Base/Abstract.h"
#include "Game/GameEnums.gen.h"

namespace GUI {
class RenderContext;
} // namespace GUI

namespace Game {

class SpriteAnimation;
class SpriteData;
class SpritePose;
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
    void Func_SetKeyframe(const QEN::StrongPtr<SpriteSequenceKey>& key, float time,
        const QEN::StrongPtr<Root::APINode>& property = nullptr);
    // Fills the key with the values at that time, mapped by the repeating method over the pose's sequence duration
    // unless repeat is false. No key: "No key structure." at Error.
    void Func_GetKeyframe(const QEN::StrongPtr<SpriteSequenceKey>& key, float time, bool repeat = true);
    // Draws what the track shows at that time (an atlas image or animation frame, a model, or in preview its physics
    // shape) through its hologram parameters, tinted by the key colour times tint.
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context, const QEN::StrongPtr<SpriteData>& data,
        const QEN::StrongPtr<SpritePose>& pose, float time, const Root::ColorHDR& tint, const Root::ColorHDR& specular,
        const Root::ColorHDR& layer, bool preview = false);
    // Func_Draw on the active renderer the caller holds, with the memos of the one drawer (an actor's entry) that the
    // image's draw keeps instead of the set's own.
    void DrawWithMemo(OpenGL::Renderer& renderer, const QEN::StrongPtr<GUI::RenderContext>& context,
        const QEN::StrongPtr<SpriteData>& data, const QEN::StrongPtr<SpritePose>& pose, float time,
        const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer,
        HologramParameters::DrawMemo* memo);
    // The four key arrays equal and the instance values matching.
    bool KeysEqual(const SpriteSequenceTrack& other) const;
    // The sprite data's track orientation when the owner chain reaches it, else the identity.
    Root::Vector4 DefaultOrientation() const;

    bool operator==(const SpriteSequenceTrack& other) const;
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

private:
    void DrawTrack(OpenGL::Renderer& renderer, const QEN::StrongPtr<GUI::RenderContext>& context,
        const QEN::StrongPtr<SpriteData>& data, const QEN::StrongPtr<SpritePose>& pose, float time,
        const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer, bool preview,
        HologramParameters::DrawMemo* memo);
};

// The time mapped into a timeline of that duration: Loop (0) wraps, Once (1) stops at the end, Oscillate (2) runs
// back and forth; a duration not above 0 or another method keeps the time. The double form is the model drawing's.
float ApplyRepeatingMethod(int32_t method, float time, float duration);
// The track's four key arrays at time t by its transition curve; an empty array gives its default, the orientation
// default being the data's DefaultTrackOrientation. The pose is not read.
void EvaluateTrackKeys(const SpriteData& data, const SpritePose& pose, const SpriteSequenceTrack& track,
    SpriteSequenceKey& out, float time);
// The same after mapping the time by the track's repeating method over the pose's SequenceDuration (when above 0).
void EvaluateTrackRepeated(const SpriteData& data, const SpritePose& pose, const SpriteSequenceTrack& track,
    SpriteSequenceKey& out, float time);
// The position of the frame shown at that time, the time mapped over the frames' total by the repeating method;
// the first frame for a total not above 0. The animation has at least one frame.
size_t SelectAnimationFrame(const SpriteAnimation& animation, int32_t repeatingMethod, float time);

} // namespace Game
