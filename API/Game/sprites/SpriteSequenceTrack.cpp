/*
 * Holds a track's editing side: storing keyframes, comparing tracks, finding the track's place
 * among its owners, and serialization. Each kind of value has its own key array, and StoreKey
 * keeps every array in ascending time, an order that the evaluation of the track at a given moment
 * depends on. A value equal to the default gets no new key, so the defaults used here must agree
 * with those the evaluation gives for an empty array. Links to owners are weak and are followed
 * upward from the track.
 */
#include "API/Game/sprites/SpriteSequenceTrack.h"

#include "API/Game/GameTypes.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/sprites/SpriteSequence.h"
#include "Base/CheckPointer.h"
#include "Base/SerialTemplates.h"

namespace Game {

namespace {

// Writes the value at that time into the ordered keys: over a key of the same time, else as a new key where the
// order puts it unless the value is the default.
template <class K, class V> void StoreKey(QEN::Array<K>& keys, float time, const V& value, const V& fallback)
{
    size_t at = 0;
    for (; at < keys.size(); ++at) {
        if (keys[at].Time == time) {
            keys[at].Value = value;
            return;
        }
        // Stops at the first later key, so the index is where the new key belongs: with keys at 0
        // and 2, time 1 stops at index 1 and goes between them. If no key is later, the index
        // equals the size and the key is appended.
        if (keys[at].Time > time)
            break;
    }
    // The default is tested only for a new key; an existing key can be overwritten with the
    // default and stays in the array.
    if (value != fallback)
        keys.insert(keys.begin() + std::ptrdiff_t(at), K(time, value));
}

} // namespace

QEN::StrongPtr<SpriteSequenceTrack> SpriteSequenceTrack::Func__New()
{
    return NewObject<SpriteSequenceTrack>();
}

int32_t SpriteSequenceTrack::Get_Index() const
{
    // The index is searched for on each call instead of being stored, so it follows reordering of
    // Tracks.
    QEN::StrongPtr<SpriteSequence> sequence = Parent.lock();
    return FindHandle(QEN::CheckPointer(sequence)->Tracks, GetThis());
}

Root::Vector4 SpriteSequenceTrack::DefaultOrientation() const
{
    // Climbs from sequence to pose to tile to data; one expired link anywhere ends at the identity
    // below.
    if (QEN::StrongPtr<SpriteSequence> sequence = Parent.lock())
        if (QEN::StrongPtr<SpritePose> pose = sequence->Parent.lock())
            if (QEN::StrongPtr<SpriteTile> tile = pose->Parent.lock())
                if (QEN::StrongPtr<SpriteData> data = tile->Parent.lock())
                    return data->DefaultTrackOrientation;
    return Root::Vector4(0, 0, 0, 1);
}

void SpriteSequenceTrack::Func_SetKeyframe(
    const QEN::StrongPtr<SpriteSequenceKey>& key, float time, const QEN::StrongPtr<Root::APINode>& property)
{
    if (!key) {
        QEN::LogError("No key structure.");
        return;
    }
    bool ownerMatches = true;
    // The property must be a member node of the key type itself. Any other node leaves
    // ownerMatches false, so after the warning none of the four arrays changes.
    if (property && property->Parent.lock().Ptr() != Root::NodeOf(SpriteSequenceKey::sType).Ptr()) {
        QEN::LogWarning("Invalid property for setting sequence key frame: " + property->GetURI());
        ownerMatches = false;
    }
    // Without a property all four values are stored; with the "Scale" node only KeysScale is
    // touched.
    auto wanted = [&](const char* member) { return !property || (ownerMatches && property->Name == member); };
    if (wanted("Position"))
        StoreKey(KeysPosition, time, key->Position, PositionKeyTag::Default());
    if (wanted("Scale"))
        StoreKey(KeysScale, time, key->Scale, ScaleKeyTag::Default());
    // The orientation default comes from the sprite data, not from a constant, so an identity
    // orientation does get a key when the data's default differs.
    if (wanted("Orientation"))
        StoreKey(KeysOrientation, time, key->Orientation, DefaultOrientation());
    if (wanted("Color"))
        StoreKey(KeysColor, time, key->Color, ColorKeyTag::Default());
}

bool SpriteSequenceTrack::KeysEqual(const SpriteSequenceTrack& other) const
{
    return KeyArraysEqual(KeysPosition, other.KeysPosition) && KeyArraysEqual(KeysScale, other.KeysScale)
        && KeyArraysEqual(KeysOrientation, other.KeysOrientation) && KeyArraysEqual(KeysColor, other.KeysColor)
        && MatchEntries(other);
}

bool SpriteSequenceTrack::operator==(const SpriteSequenceTrack& other) const
{
    // Parent and the editor fields are not compared here, so equal tracks may belong to different
    // sequences.
    return RenderLayer == other.RenderLayer && TransitionCurve == other.TransitionCurve
        && RepeatingMethod == other.RepeatingMethod && Hologram == other.Hologram && Shared == other.Shared
        && ImageIndex == other.ImageIndex && AnimationIndex == other.AnimationIndex && ModelIndex == other.ModelIndex
        && AttachmentIndex == other.AttachmentIndex && PhysicsShapeIndex == other.PhysicsShapeIndex
        && KeysPosition == other.KeysPosition && KeysScale == other.KeysScale
        && KeysOrientation == other.KeysOrientation && KeysColor == other.KeysColor && MatchEntries(other);
}

void SpriteSequenceTrack::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("RenderLayer", &RenderLayer, 0);
    serial->Serialize("TransitionCurve", Root::EnumNames_StandardTransitionCurve, &TransitionCurve, 0);
    serial->Serialize("RepeatingMethod", Root::EnumNames_StandardRepeatingMethod, &RepeatingMethod, 0);
    const HologramParameters defaults;
    serial->SerializeMember("Hologram", &Hologram, &defaults);
    // SerializeFlags works on an int32_t, so the enum passes through a local; without the copy
    // back, a value read from storage would be lost.
    int32_t shared = int32_t(Shared);
    serial->SerializeFlags("Shared", EnumNames_SpriteSequenceShared, &shared, 0);
    Shared = Enum_SpriteSequenceShared(shared);
    serial->Serialize("ImageIndex", &ImageIndex, -1);
    serial->Serialize("AnimationIndex", &AnimationIndex, -1);
    serial->Serialize("ModelIndex", &ModelIndex, -1);
    serial->Serialize("AttachmentIndex", &AttachmentIndex, -1);
    serial->Serialize("PhysicsShapeIndex", &PhysicsShapeIndex, -1);
    // Parent is set only when the serializer is parenting; other passes leave the link alone.
    if (serial->IsParenting())
        Parent = serial->GetParent<SpriteSequence>();
    serial->SerializeConnection("KeysPosition", &KeysPosition);
    serial->SerializeConnection("KeysScale", &KeysScale);
    serial->SerializeConnection("KeysOrientation", &KeysOrientation);
    serial->SerializeConnection("KeysColor", &KeysColor);
    QEN::Abstract::Serialize(serial);
}

} // namespace Game
