/*
 * Picks the sequence of a pose that best fits a wanted facing, works out how long the pose plays,
 * and copies, compares and stores poses. The choice first weighs the sequences as drawn and turns
 * to mirrored ones only if none is close enough and the parent tile allows flips. Durations come
 * either from the stored SequenceDuration or, when that is negative, from the key times of the
 * tracks. The weak Parent handle leads to the tile, so the index and the mirrored search need a
 * pose that sits in a tile.
 */
#include "API/Game/sprites/SpritePose.h"

#include "API/Game/GameTypes.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/sprites/SpriteSupport.h"
#include "API/Game/sprites/SpriteTile.h"
#include "Base/CheckPointer.h"
#include "Base/SerialTemplates.h"

#include <cfloat>
#include <cmath>

namespace Game {

namespace {

// A sequence facing within pi/64 of the wanted facing is taken without trying mirrors.
constexpr float kCloseEnough = 0.049087387f;
// A later candidate must be closer by more than this to replace an earlier one.
constexpr float kTieMargin = 0.001f;

// The result only ever rises from the value passed in, so calls can be chained over several key
// arrays, and the keys need not be sorted by time.
template <class K> void LargestTime(const QEN::Array<K>& keys, float& largest)
{
    for (const K& key : keys)
        if (key.Time > largest)
            largest = key.Time;
}

} // namespace

QEN::StrongPtr<SpritePose> SpritePose::Func__New()
{
    return NewObject<SpritePose>();
}

QEN::StrongPtr<QEN::Abstract> SpritePose::AbstractClone() const
{
    QEN::StrongPtr<SpritePose> copy = QEN::NewPtr<SpritePose>(*this);
    CloneObject(copy.Ptr(), *this);
    copy->Sequences = CloneElements(Sequences);
    // The copy constructor of a sequence takes over its Parent handle, so each cloned sequence has
    // to be pointed at the new pose. Otherwise a look-up through Parent could still reach the pose
    // it was cloned from.
    for (const QEN::StrongPtr<SpriteSequence>& sequence : copy->Sequences)
        if (sequence)
            sequence->Parent = copy;
    copy->PostInit();
    return copy;
}

SpriteSequenceResult SpritePose::Func_FindClosestSequence(const Root::Vector4& orientation) const
{
    SpriteSequenceResult result;
    // Subtracting the margin from FLT_MAX leaves it unchanged in float, so the first usable
    // sequence is accepted at any ordinary distance.
    float best = FLT_MAX;
    int32_t usable = 0;
    for (const QEN::StrongPtr<SpriteSequence>& sequence : Sequences) {
        if (QEN::CheckPointer(sequence)->Tracks.empty())
            continue;
        ++usable;
        const float distance = OrientationDistance(sequence->Orientation, orientation);
        // With a best of 0.5, a later distance of 0.4995 changes nothing, while 0.498 takes over.
        // This keeps the choice steady between nearly equal facings.
        if (distance < best - kTieMargin) {
            best = distance;
            result.Sequence = sequence;
        }
    }
    // Without a usable sequence the result stays empty. The tile is looked up only after this
    // return, so a close match is answered without one.
    if (usable == 0 || best <= kCloseEnough)
        return result;
    QEN::StrongPtr<SpriteTile> tile = Parent.lock();
    const int32_t flip = QEN::CheckPointer(tile)->DirectionFlip;
    if (flip == 0)
        return result;
    // Bit 1 of DirectionFlip allows the X mirror, bit 2 the Y mirror and bit 4 the Z mirror. A
    // value of 5 tries X alone and X with Z; a value of 4 tries nothing, because Z is skipped
    // without X or Y.
    const int32_t maxX = flip & 1;
    const int32_t maxY = (flip >> 1) & 1;
    const int32_t maxZ = (flip >> 2) & 1;
    for (int32_t x = 0; x <= maxX; ++x) {
        for (int32_t y = 0; y <= maxY; ++y) {
            for (int32_t z = 0; z <= maxZ; ++z) {
                // A Z mirror alone would turn the sprite upside down.
                if (x == 0 && y == 0)
                    continue;
                for (const QEN::StrongPtr<SpriteSequence>& sequence : Sequences) {
                    if (QEN::CheckPointer(sequence)->Tracks.empty())
                        continue;
                    // The mirror is applied to a local copy, so the stored orientation of the
                    // sequence is not changed by a search.
                    Root::Vector4 mirrored = sequence->Orientation;
                    FlipOrientation(mirrored, x != 0, y != 0, z != 0);
                    const float distance = OrientationDistance(mirrored, orientation);
                    // The best distance carries over from the unmirrored pass, so a mirrored
                    // sequence must beat the plain one by more than the margin too.
                    if (distance < best - kTieMargin) {
                        best = distance;
                        result.Sequence = sequence;
                        result.FlipX = x != 0;
                        result.FlipY = y != 0;
                        result.FlipZ = z != 0;
                    }
                }
            }
        }
    }
    return result;
}

float SpritePose::ComputedDuration() const
{
    // Starting at zero makes a pose without keys last 0 and keeps negative key times from
    // counting.
    float largest = 0.0f;
    bool reported = false;
    for (const QEN::StrongPtr<SpriteSequence>& sequence : Sequences) {
        if (!sequence)
            continue;
        for (const QEN::StrongPtr<SpriteSequenceTrack>& track : sequence->Tracks) {
            if (!track) {
                // Null tracks are reported once per call, however many there are; null sequences
                // are passed over without a report.
                if (!reported)
                    ReportNullElement("the tracks of a sprite pose");
                reported = true;
                continue;
            }
            LargestTime(track->KeysPosition, largest);
            LargestTime(track->KeysScale, largest);
            LargestTime(track->KeysOrientation, largest);
            LargestTime(track->KeysColor, largest);
        }
    }
    return largest;
}

float SpritePose::Get_SequenceDurationConcrete() const
{
    // A negative SequenceDuration means that the length follows the keys. Zero counts as a set
    // length.
    return SequenceDuration >= 0 ? SequenceDuration : ComputedDuration();
}

float SpritePose::Get_SequenceDurationDisplay() const
{
    const float computed = ComputedDuration();
    if (SequenceDuration >= 0)
        return computed > SequenceDuration ? computed : SequenceDuration;
    // Without a set length the display range has room beyond the last key: keys ending at 4 give
    // 15, and keys ending at 20 give 30. The range is therefore never below 15.
    return std::fmax(computed, 10.0f) * 1.5f;
}

int32_t SpritePose::Get_Index() const
{
    QEN::StrongPtr<SpriteTile> tile = Parent.lock();
    return FindHandle(QEN::CheckPointer(tile)->Poses, GetThis());
}

bool SpritePose::Get_Empty() const
{
    // A pose can hold sequences and still be empty, as long as none of them has a track.
    for (const QEN::StrongPtr<SpriteSequence>& sequence : Sequences)
        if (sequence && !sequence->Get_Empty())
            return false;
    return true;
}

bool SpritePose::operator==(const SpritePose& other) const
{
    // Parent takes no part, so equal poses in different tiles compare equal.
    return Name == other.Name && SequenceDuration == other.SequenceDuration
        && ObjectArraysEqual(Sequences, other.Sequences) && ObjectArraysEqual(PhysicsShapes, other.PhysicsShapes)
        && MatchEntries(other);
}

void SpritePose::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Name", &Name, String());
    // The fallback repeats the field's initial value in the class; the two must change together.
    serial->Serialize("SequenceDuration", &SequenceDuration, 5.0f);
    serial->SerializeChildren(
        "Sequences", &Sequences, Root::NodeOf(SpriteSequence::sType), &Game::NewAbstract<SpriteSequence>);
    serial->SerializeDynamicChildren("PhysicsShapes", &PhysicsShapes);
    // Null shapes are removed only after reading, so writing leaves the array as it is.
    if (!serial->IsWriting())
        DropNullElements(PhysicsShapes, "the physics shapes of a sprite pose");
    if (serial->IsParenting())
        Parent = serial->GetParent<SpriteTile>();
    QEN::Abstract::Serialize(serial);
}

} // namespace Game
