/*
 * Gathers the tracks that play for one facing of a pose, and copies, compares and stores the
 * sequence that holds them. The gathering climbs from the sequence through its pose to the tile
 * and then walks down over every pose, sequence and track, so the weak Parent handles must be set
 * for it to find anything. Other sequences lend a track according to its Shared flags, while the
 * sequence's own tracks need no flag. Cloning and reading both renew the Parent links this depends
 * on.
 */
#include "API/Game/sprites/SpriteSequence.h"

#include "API/Game/GameTypes.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/sprites/SpriteSupport.h"
#include "API/Game/sprites/SpriteTile.h"
#include "Base/CheckPointer.h"
#include "Base/SerialTemplates.h"

namespace Game {

namespace {

// Distance below which a track shared with all poses plays in a sequence of another pose: one degree.
constexpr float kSharedFacingTolerance = 0.017453292f;

bool Has(Enum_SpriteSequenceShared flags, Enum_SpriteSequenceShared flag)
{
    // Converting to integers allows the bit test on the enum; it passes as soon as one bit is
    // common to both.
    return (int32_t(flags) & int32_t(flag)) != 0;
}

} // namespace

QEN::StrongPtr<SpriteSequence> SpriteSequence::Func__New()
{
    return NewObject<SpriteSequence>();
}

QEN::StrongPtr<QEN::Abstract> SpriteSequence::AbstractClone() const
{
    QEN::StrongPtr<SpriteSequence> copy = QEN::NewPtr<SpriteSequence>(*this);
    CloneObject(copy.Ptr(), *this);
    copy->Tracks = CloneElements(Tracks);
    // A cloned track must name the new sequence as its parent, not the one it was cloned from.
    for (const QEN::StrongPtr<SpriteSequenceTrack>& track : copy->Tracks)
        if (track)
            track->Parent = copy;
    copy->PostInit();
    return copy;
}

QEN::Array<QEN::StrongPtr<SpriteSequenceTrack>> SpriteSequence::Func_GetAllTracks(bool excludeChained) const
{
    QEN::Array<QEN::StrongPtr<SpriteSequenceTrack>> result;
    QEN::StrongPtr<SpritePose> own = Parent.lock();
    QEN::StrongPtr<SpriteTile> tile = own ? own->Parent.lock() : nullptr;
    if (!tile)
        return result;
    bool reported = false;
    // One reporter serves poses, sequences and tracks, so a call reports at most one null element
    // for the whole tile while still skipping the others it tests.
    auto skipNull = [&reported](const void* element) {
        if (element)
            return false;
        if (!reported)
            ReportNullElement("the tracks of a sprite tile");
        reported = true;
        return true;
    };
    for (const QEN::StrongPtr<SpritePose>& pose : tile->Poses) {
        if (skipNull(pose.Ptr()))
            continue;
        for (const QEN::StrongPtr<SpriteSequence>& sequence : pose->Sequences) {
            if (skipNull(sequence.Ptr()))
                continue;
            // The pose is compared as well as the sequence, so the sequence counts as its own only
            // while the walk is inside its own pose.
            const bool ownSequence = pose.Ptr() == own.Ptr() && sequence.Ptr() == this;
            for (const QEN::StrongPtr<SpriteSequenceTrack>& track : sequence->Tracks) {
                if (ownSequence) {
                    // The chain filter applies to own tracks only. A track lent by another
                    // sequence is added even if it has a predecessor in an editor chain.
                    if (excludeChained && (skipNull(track.Ptr()) || track->EditorChainPrevious.lock()))
                        continue;
                    result.push_back(track);
                    continue;
                }
                if (skipNull(track.Ptr()))
                    continue;
                const bool allOrientations = Has(track->Shared, Enum_SpriteSequenceShared::E_AllOrientations);
                const bool allPoses = Has(track->Shared, Enum_SpriteSequenceShared::E_AllPoses);
                // Both flags lend the track to every sequence of the tile. AllOrientations alone
                // lends it to all facings of the same pose. AllPoses alone lends it to sequences
                // of any pose that face within one degree: a sequence half a degree away gets the
                // track, one two degrees away does not. Without either flag it stays with its
                // owner.
                bool lent = false;
                if (allOrientations)
                    lent = allPoses || pose.Ptr() == own.Ptr();
                else if (allPoses)
                    lent = OrientationDistance(Orientation, sequence->Orientation) < kSharedFacingTolerance;
                if (lent)
                    result.push_back(track);
            }
        }
    }
    return result;
}

int32_t SpriteSequence::Get_Index() const
{
    QEN::StrongPtr<SpritePose> pose = Parent.lock();
    return FindHandle(QEN::CheckPointer(pose)->Sequences, GetThis());
}

bool SpriteSequence::operator==(const SpriteSequence& other) const
{
    if (!(Orientation == other.Orientation) || Tracks.size() != other.Tracks.size() || !MatchEntries(other))
        return false;
    for (size_t i = 0; i < Tracks.size(); ++i) {
        const QEN::StrongPtr<SpriteSequenceTrack>& a = Tracks[i];
        const QEN::StrongPtr<SpriteSequenceTrack>& b = other.Tracks[i];
        // The same track on both sides is equal without looking inside, which also settles the
        // case of two null handles. After this, a single null means a difference.
        if (a.Ptr() == b.Ptr())
            continue;
        if (!a || !b || Root::NodeOf(a->GetType()).Ptr() != Root::NodeOf(b->GetType()).Ptr())
            return false;
        QEN::StrongPtr<Root::APINode> type = Root::NodeOf(a->GetType());
        // The equality function registered for the track's type takes precedence; the key
        // comparison is used only for types that have none. The type test above ensures that both
        // objects suit that function.
        const bool equal
            = type && type->Get_EqualFunction() ? type->Get_EqualFunction()(a.Ptr(), b.Ptr()) : a->KeysEqual(*b);
        if (!equal)
            return false;
    }
    return true;
}

void SpriteSequence::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const Root::Vector4 identity(0, 0, 0, 1);
    // The fallback is the same no-rotation value the field starts with.
    serial->SerializeMember("Orientation", &Orientation, &identity);
    serial->SerializeChildren(
        "Tracks", &Tracks, Root::NodeOf(SpriteSequenceTrack::sType), &Game::NewAbstract<SpriteSequenceTrack>);
    // Parent is not stored itself; it is restored from the enclosing pose while the serializer is
    // linking parents.
    if (serial->IsParenting())
        Parent = serial->GetParent<SpritePose>();
    QEN::Abstract::Serialize(serial);
}

} // namespace Game
