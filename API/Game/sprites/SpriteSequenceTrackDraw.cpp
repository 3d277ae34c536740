// Evaluation of sprite tracks at a moment of time and their drawing: the repeating methods, the keys by transition
// curve, the animation frame shown, and what a track shows through its hologram parameters.
#include "API/Game/sprites/SpriteSequenceTrack.h"

#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/Renderer.h"
#include "API/Game/objects/Object.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/sprites/SpritePose.h"
#include "API/Game/sprites/SpriteSequence.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/Renderer.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"

#include <cmath>

namespace Game {

namespace {

// Between a key of value 10 at time 0 and one of 20 at time 2, time 0.5 gives 12.5 for Linear, 20
// for StepStart and 10 for StepEnd.
enum Curve : int32_t { Linear = 0, StepStart = 1, StepEnd = 2 };

Root::Vector3 Step(const Root::Vector3& a, const Root::Vector3& b, float f)
{
    return Root::Vector3::Lerp(a, b, f);
}

// The overloads let KeyValueAt mix any value type with one call. Rotations use a spherical blend,
// since mixing quaternions component by component would not keep their length.
Root::Vector4 Step(const Root::Vector4& a, const Root::Vector4& b, float f)
{
    return Root::Vector4::Slerp(a, b, f);
}

Root::ColorHDR Step(const Root::ColorHDR& a, const Root::ColorHDR& b, float f)
{
    return Root::ColorHDR::Lerp(a, b, f);
}

// The value of time-ordered keys at t; unknown is what an unknown curve gives between two keys.
template <class K, class V>
const V& KeyValueAt(const QEN::Array<K>& keys, float t, int32_t curve, const V& empty, const V& unknown, V& mixed)
{
    // The result is a reference into the keys, to one of the passed defaults or to mixed, so all
    // of these must outlive its use.
    if (keys.empty())
        return empty;
    if (keys.size() == 1)
        return keys[0].Value;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Tested before the curve is looked at, so at a key's exact time its own value counts
        // whatever the curve.
        if (keys[i].Time == t)
            return keys[i].Value;
        if (keys[i].Time > t) {
            // Before the first key there is nothing to blend from, so the first value is held.
            if (i == 0)
                return keys[0].Value;
            const K& a = keys[i - 1];
            const K& b = keys[i];
            switch (curve) {
            case Linear:
                // Here a.Time is below t and b.Time above it, since an equal or later key would
                // have returned sooner. The divisor is therefore positive.
                mixed = Step(a.Value, b.Value, (t - a.Time) / (b.Time - a.Time));
                return mixed;
            case StepStart:
                return b.Value;
            case StepEnd:
                return a.Value;
            default:
                return unknown;
            }
        }
    }
    // Every key lies before t, so the last value is held.
    return keys.back().Value;
}

// Where a track's image comes from: the atlas item shown, or none.
const GUI::ImageAtlasItem* AtlasItem(
    const GUI::RFImageAtlas& atlas, const SpriteData& data, const SpriteSequenceTrack& track, float t)
{
    // A track's own image goes before its animation, which is consulted only when ImageIndex is
    // negative.
    int32_t item = track.ImageIndex;
    if (item < 0) {
        // The cast turns a negative index such as -1 into a huge number, so this one comparison
        // rejects both ends.
        if (size_t(track.AnimationIndex) >= data.Animations.size())
            return nullptr;
        // Null elements that scripts left in the arrays draw nothing.
        const QEN::StrongPtr<SpriteAnimation>& animation = data.Animations[size_t(track.AnimationIndex)];
        if (!animation || animation->Frames.empty())
            return nullptr;
        // The time already mapped by the track is mapped a second time here, over the animation's
        // own length and by the hologram's method, so a short animation can repeat within one
        // sequence.
        const QEN::StrongPtr<SpriteAnimationFrame>& frame
            = animation->Frames[SelectAnimationFrame(*animation, track.Hologram.AnimationRepeatingMethod, t)];
        if (!frame)
            return nullptr;
        item = frame->ImageIndex;
    }
    // Only the upper end is tested; a negative position can come only from a frame, as a negative
    // ImageIndex of the track went to the animation.
    if (item >= 0 && size_t(item) >= atlas.Items.size())
        return nullptr;
    // A negative position is reported by the checked access, whose fallback item has no sections.
    return &atlas.Items.at(item);
}

// A preview at the very end shows the moment just before it, not the loop's start; a long timeline whose float
// cannot hold that step takes the float just below the end.
float LastMoment(float duration)
{
    // For a duration of 1 this gives about 0.999999. At 100 neighbouring floats lie about
    // 0.0000076 apart, so the result rounds back to 100 and nextafter has to take the step.
    const float before = float(double(duration) - 0.000001);
    return before < duration ? before : std::nextafter(duration, -INFINITY);
}

// The one key every draw evaluates into.
SpriteSequenceKey& ScratchKey()
{
    // Created on first use and shared by all tracks, which saves an object per draw. Its values
    // hold only until the next track is evaluated into it.
    static const QEN::StrongPtr<SpriteSequenceKey> key = SpriteSequenceKey::Func__New();
    return *key;
}

} // namespace

float ApplyRepeatingMethod(int32_t method, float time, float duration)
{
    // For time 5 and duration 4, Loop gives 1, Once 4 and Oscillate 3.
    return float(OpenGL::ApplyRepeatingMethod(method, double(time), double(duration)));
}

void EvaluateTrackKeys(
    const SpriteData& data, const SpritePose&, const SpriteSequenceTrack& track, SpriteSequenceKey& out, float time)
{
    static const Root::Vector3 origin(0, 0, 0);
    static const Root::Vector3 unit(1, 1, 1);
    static const Root::Vector4 identity(0, 0, 0, 1);
    static const Root::ColorHDR white(1, 1, 1, 1);
    const int32_t curve = track.TransitionCurve;
    // Position and scale can share mixed3 because each assignment copies the value out before the
    // next call overwrites it.
    Root::Vector3 mixed3;
    Root::Vector4 mixed4;
    Root::ColorHDR mixedColor;
    out.Position = KeyValueAt(track.KeysPosition, time, curve, origin, origin, mixed3);
    // Empty and unknown differ here: without keys the scale is one, but an unknown curve between
    // two keys gives zero. Likewise the orientation falls to the identity there, not to the data's
    // default.
    out.Scale = KeyValueAt(track.KeysScale, time, curve, unit, origin, mixed3);
    out.Orientation = KeyValueAt(track.KeysOrientation, time, curve, data.DefaultTrackOrientation, identity, mixed4);
    out.Color = KeyValueAt(track.KeysColor, time, curve, white, white, mixedColor);
}

void EvaluateTrackRepeated(const SpriteData& data, const SpritePose& pose, const SpriteSequenceTrack& track,
    SpriteSequenceKey& out, float time)
{
    if (pose.SequenceDuration > 0)
        time = ApplyRepeatingMethod(track.RepeatingMethod, time, pose.SequenceDuration);
    EvaluateTrackKeys(data, pose, track, out, time);
}

size_t SelectAnimationFrame(const SpriteAnimation& animation, int32_t repeatingMethod, float time)
{
    // Null frames add no time but keep their place, so the resulting index still fits Frames.
    float total = 0;
    for (const QEN::StrongPtr<SpriteAnimationFrame>& frame : animation.Frames)
        if (frame)
            total += frame->Time;
    size_t index = 0;
    if (total > 0) {
        float rest = ApplyRepeatingMethod(repeatingMethod, time, total);
        for (const QEN::StrongPtr<SpriteAnimationFrame>& frame : animation.Frames) {
            // With frames of 0.5 and 0.25, time 0.6 leaves 0.1 after the first and falls below
            // zero in the second, giving index 1. At exactly 0.5 the rest is 0, which already
            // belongs to the second frame; frames without time are passed over.
            rest -= frame ? frame->Time : 0.0f;
            if (rest < 0)
                break;
            ++index;
        }
    }
    // A time stopped at the total runs through all frames and is brought back to the last one.
    // With no frames the subtraction would wrap around, which is why AtlasItem tests for that
    // first.
    return index >= animation.Frames.size() ? animation.Frames.size() - 1 : index;
}

void SpriteSequenceTrack::Func_GetKeyframe(const QEN::StrongPtr<SpriteSequenceKey>& key, float time, bool repeat)
{
    if (!key) {
        QEN::LogError("No key structure.");
        return;
    }
    // Unlike the drawing methods, which are handed the data and pose, this one takes them from the
    // owners, so the track has to be attached all the way up.
    SpriteSequence* sequence = QEN::CheckPointer(Parent);
    SpritePose* pose = QEN::CheckPointer(sequence->Parent);
    SpriteTile* tile = QEN::CheckPointer(pose->Parent);
    SpriteData* data = QEN::CheckPointer(tile->Parent);
    // Without repeating, a time past the last key holds that key's value instead of wrapping.
    if (repeat)
        EvaluateTrackRepeated(*data, *pose, *this, *key, time);
    else
        EvaluateTrackKeys(*data, *pose, *this, *key, time);
}

void SpriteSequenceTrack::Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context,
    const QEN::StrongPtr<SpriteData>& data, const QEN::StrongPtr<SpritePose>& pose, float time,
    const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer, bool preview)
{
    // The strong pointer keeps the renderer alive until the track is drawn.
    QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
    QEN::CheckPointer(renderer);
    DrawTrack(*renderer, context, data, pose, time, tint, specular, layer, preview, nullptr);
}

void SpriteSequenceTrack::DrawWithMemo(OpenGL::Renderer& renderer, const QEN::StrongPtr<GUI::RenderContext>& context,
    const QEN::StrongPtr<SpriteData>& data, const QEN::StrongPtr<SpritePose>& pose, float time,
    const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer,
    HologramParameters::DrawMemo* memo)
{
    // Preview is fixed to false, so this path draws no physics shapes and leaves the time at the
    // timeline's end unadjusted.
    DrawTrack(renderer, context, data, pose, time, tint, specular, layer, false, memo);
}

void SpriteSequenceTrack::DrawTrack(OpenGL::Renderer& renderer, const QEN::StrongPtr<GUI::RenderContext>& context,
    const QEN::StrongPtr<SpriteData>& data, const QEN::StrongPtr<SpritePose>& pose, float time,
    const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer, bool preview,
    HologramParameters::DrawMemo* memo)
{
    // A track that casts no shadow leaves the shadow map phase before any key is evaluated.
    const bool shadows = (enum_int(Hologram.Drawing) & enum_int(HologramParameters::Enum_DrawingFlags::E_Shadow)) != 0;
    if (renderer.CurrentPhase == OpenGL::Renderer::Enum_RenderPhase::E_ShadowMap && !shadows)
        return;
    SpriteData& sprite = *QEN::CheckPointer(data);
    const SpritePose& timeline = *QEN::CheckPointer(pose);
    const float duration = timeline.SequenceDuration;
    // Has to precede the mapping below, which would turn the exact end of a loop into its start.
    if (preview && time == duration)
        time = LastMoment(duration);
    // Mapped here instead of through EvaluateTrackRepeated because the mapped time is also needed
    // for the animation frame and the hologram draws.
    if (duration > 0)
        time = ApplyRepeatingMethod(RepeatingMethod, time, duration);
    SpriteSequenceKey& key = ScratchKey();
    EvaluateTrackKeys(sprite, timeline, *this, key, time);
    const Root::ColorHDR color = Root::ColorHDR::Modulate(key.Color, tint);
    // Key and tint are combined first, so either of them can hide the track and save the rest of
    // the work.
    if (color.Alpha == 0)
        return;
    // Drawing writes into the track's own Hologram, Scale here and Section below. The key's scale
    // travels as an argument instead.
    Hologram.Scale = Root::Vector3(1, 1, 1);
    // An image or animation index rules out the model, and a model index rules out the physics
    // shape, even when the chosen one turns out to be missing.
    if (ImageIndex < 0 && AnimationIndex < 0) {
        if (ModelIndex >= 0) {
            if (size_t(ModelIndex) >= sprite.Models.size())
                return;
            const QEN::StrongPtr<Root::Model>& model = sprite.Models[size_t(ModelIndex)];
            if (model)
                Hologram.Func_DrawModel(
                    context, model, key.Position, key.Scale, key.Orientation, time, color, specular, layer);
        } else if (PhysicsShapeIndex >= 0 && preview && size_t(PhysicsShapeIndex) < sprite.PhysicsShapes.size()) {
            const QEN::StrongPtr<Shape>& shape = sprite.PhysicsShapes[size_t(PhysicsShapeIndex)];
            // A shape whose type is exactly the base Shape is passed over; only derived types are
            // drawn.
            if (shape && Root::NodeOf(shape->GetType()).Ptr() != Root::NodeOf(Shape::sType).Ptr())
                shape->Func_Draw(context);
        }
        return;
    }
    // Mostly the list's converted atlas, read without a handle; one to convert or resolve first is held.
    const GUI::RFImageAtlas* atlas = sprite.ReadyImageAtlas();
    // Declared outside the branch so that the raw atlas pointer stays valid through the section
    // loop.
    QEN::StrongPtr<GUI::RFImageAtlas> made;
    if (!atlas) {
        made = sprite.ImageAtlas();
        atlas = made.Ptr();
    }
    if (!atlas)
        return;
    const GUI::ImageAtlasItem* item = AtlasItem(*atlas, sprite, *this, time);
    if (!item)
        return;
    // An image has no depth, so its height scales Z too: key scale (2, 2, 1) with a 32 by 48 item
    // gives (64, 96, 48). SpriteTile::Get_BoundingBox uses the same rule and must stay in step.
    const Root::Vector3 scale(key.Scale.X * item->Size.X, key.Scale.Y * item->Size.Y, key.Scale.Z * item->Size.Y);
    for (const GUI::ImageAtlasItemSection& section : item->Sections) {
        // DrawImage does not receive this rectangle as an argument, so it must be set before each
        // call. Sections may lie on different canvases, hence one draw for each.
        Hologram.Section = section.SourceTextureRect;
        const QEN::StrongPtr<Root::Image>& canvas = atlas->Canvases.at(section.CanvasIndex);
        Hologram.DrawImage(renderer, context, key.Position, scale, key.Orientation, time, color, specular, layer,
            canvas, section.TextureRect, memo);
    }
}

} // namespace Game
