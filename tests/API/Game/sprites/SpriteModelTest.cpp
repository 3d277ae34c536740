// The sprite content model: defaults, tile counts with their messages, the sequence choice with its mirrors,
// durations, track sharing, key arrays and key editing, the primary pose, positions, clones, assets and the tile's
// bounding box.
#include "SpriteFixture.h"

#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RFImageList.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/sprites/SpriteModelTextures.h"
#include "API/Game/sprites/SpriteSupport.h"
#include "API/OpenGL/RFModel.h"
#include "Base/GuardFailure.h"
#include "Base/LogCapture.h"

#include <bit>
#include <cstring>
#include <functional>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;
using Shared = Game::Enum_SpriteSequenceShared;

constexpr float kPi = 3.14159265358979f;

class SpriteModel : public SpriteFixture { };

// Carries the guard's text out of the guarded call by unwinding, so a test goes on after a stop
// that would otherwise end the call for good.
struct GuardStop {
    String text;
};

// Installed as the guard failure handler. It must leave by throwing: the guarded call would
// otherwise continue with the null it was stopped for.
[[noreturn]] void ThrowGuardStop(const String& text)
{
    throw GuardStop { text };
}

// The text of the null guard that stops the call, as a running script would get it; empty when it returns.
String NullGuardText(const std::function<void()>& call)
{
    // The handler is shared state, so the earlier one is kept and put back after a normal return
    // as well as after a GuardStop. The call passed in should end in one of these two ways, since
    // the restore below is a plain statement and not a destructor.
    const QEN::GuardFailureHandler previous = QEN::SetGuardFailureHandler(&ThrowGuardStop);
    String text;
    try {
        call();
    } catch (const GuardStop& stop) {
        text = stop.text;
    }
    QEN::SetGuardFailureHandler(previous);
    return text;
}

TEST_F(SpriteModel, NewObjectsHaveTheirDefaults)
{
    QEN::StrongPtr<Game::SpriteData> data = Data();
    EXPECT_EQ(data->TileCountX, 8);
    EXPECT_EQ(data->TileCountY, 8);
    EXPECT_EQ(data->TileCountZ, 1);
    EXPECT_EQ(data->TileColumns, 4);
    EXPECT_EQ(data->TileAxisX, Root::Vector3(0, 0, 0));
    // Both default turns have equal Z and W of about 0.7071, a quarter turn about Z. The bits are
    // compared because 0x3F3504F4 is one step above the float nearest to the square root of one
    // half; a default recomputed in another way could differ in that last bit.
    for (const Root::Vector4& q : { data->DefaultSpriteOrientation, data->DefaultTrackOrientation }) {
        EXPECT_EQ(q.X, 0.0f);
        EXPECT_EQ(std::bit_cast<uint32_t>(q.Z), 0x3F3504F4u);
        EXPECT_EQ(std::bit_cast<uint32_t>(q.W), 0x3F3504F4u);
    }
    // This tile has no sprite data and no poses, so the getters below have to answer without
    // reaching for a parent.
    QEN::StrongPtr<Game::SpriteTile> tile = Game::SpriteTile::Func__New();
    EXPECT_EQ(tile->DirectionNotches, 8);
    EXPECT_EQ(tile->DirectionAxes, 4);
    EXPECT_EQ(tile->DirectionFlip, 1);
    EXPECT_EQ(tile->DirectionRotateGraphic, 0);
    EXPECT_FALSE(tile->DirectionCamera);
    EXPECT_EQ(tile->Get_BoundingBox(), Root::Box());
    EXPECT_TRUE(tile->Get_Empty());
    EXPECT_FALSE(tile->Get_PrimaryPose());
    QEN::StrongPtr<Game::SpriteSequenceTrack> track = Game::SpriteSequenceTrack::Func__New();
    EXPECT_EQ(track->ImageIndex, -1);
    EXPECT_EQ(track->PhysicsShapeIndex, -1);
    EXPECT_EQ(int32_t(track->Shared), 0);
    EXPECT_EQ(track->Hologram.Type, Game::HologramParameters::Enum_HologramType::E_PlaneFlat);
    QEN::StrongPtr<Game::SpriteAnimationFrame> frame = Game::SpriteAnimationFrame::Func__New();
    EXPECT_EQ(frame->ImageIndex, 0);
    EXPECT_FLOAT_EQ(frame->Time, 0.1f);
    QEN::StrongPtr<Game::SpriteAsset> asset = Game::SpriteAsset::Func__New();
    EXPECT_TRUE(asset->Visible);
    EXPECT_EQ(asset->ModelIndex, -1);
}

// A count out of range, or a grid past 4096 tiles, is refused and all three counts stay; a large grid is stored
// with a warning. The setter answers whether it stored.
TEST_F(SpriteModel, TileCountsAreCheckedByTheirSetters)
{
    // The axis is 0 for X, 1 for Y and 2 for Z. The stored flag is both the setter's expected
    // answer and whether the count changes; a null message means that nothing may be logged, and
    // the level is then ignored. The range is tested before the product: 65 on Z would give 8*8*65
    // = 4160 tiles, yet the range message is expected. The warning starts at exactly 1024: 31*33*1
    // = 1023 is silent, 1*32*32 warns. Storing an unchanged value still warns, as 64*64*1 shows.
    struct Case {
        int32_t start[3];
        int axis;
        int32_t value;
        bool stored;
        const char* message;
        Level level;
    } cases[] = {
        { { 8, 8, 1 }, 0, 0, false, "Tile counts must be between 1 and 64.", Level::E_Error },
        { { 8, 8, 1 }, 0, 65, false, "Tile counts must be between 1 and 64.", Level::E_Error },
        { { 8, 8, 1 }, 1, -7, false, "Tile counts must be between 1 and 64.", Level::E_Error },
        { { 8, 8, 1 }, 0, 16, true, nullptr, Level::E_Error },
        { { 8, 8, 1 }, 2, 16, true, "Large tile count X/Y/Z can cause performance issues: 1024 {8,8,16}",
            Level::E_Warning },
        { { 8, 8, 1 }, 2, 64, true, "Large tile count X/Y/Z can cause performance issues: 4096 {8,8,64}",
            Level::E_Warning },
        { { 8, 8, 1 }, 2, 65, false, "Tile counts must be between 1 and 64.", Level::E_Error },
        { { 64, 64, 1 }, 2, 1, true, "Large tile count X/Y/Z can cause performance issues: 4096 {64,64,1}",
            Level::E_Warning },
        { { 64, 64, 1 }, 2, 2, false, "Maximum tile count (X*Y*Z) can not exceed 4096: 8192 {64,64,2}",
            Level::E_Error },
        { { 1, 1, 1 }, 0, 1023, false, "Tile counts must be between 1 and 64.", Level::E_Error },
        { { 1, 1, 1 }, 0, 2147483647, false, "Tile counts must be between 1 and 64.", Level::E_Error },
        { { 1, 31, 33 }, 0, 1, true, nullptr, Level::E_Error },
        { { 1, 32, 32 }, 0, 1, true, "Large tile count X/Y/Z can cause performance issues: 1024 {1,32,32}",
            Level::E_Warning },
        { { 31, 33, 1 }, 1, 33, true, nullptr, Level::E_Error },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + " = " + std::to_string(c.value));
        QEN::StrongPtr<Game::SpriteData> data = Data();
        // The counts are written to the fields directly, which skips the setters' checks, so a
        // start grid such as 64*64*1 brings no message of its own.
        data->TileCountX = c.start[0];
        data->TileCountY = c.start[1];
        data->TileCountZ = c.start[2];
        // A new capture for each case, opened after the start values are in place, so the count
        // below covers the one setter call.
        QEN::LogCapture log;
        bool (Game::SpriteData::*setters[])(int32_t) = { &Game::SpriteData::Set_TileCountX,
            &Game::SpriteData::Set_TileCountY, &Game::SpriteData::Set_TileCountZ };
        EXPECT_EQ(((*data).*setters[c.axis])(c.value), c.stored);
        int32_t* counts[] = { &data->TileCountX, &data->TileCountY, &data->TileCountZ };
        // The two other axes are compared as well: a setter may touch its own count and no other,
        // and a refused value leaves its own count at the start value.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(*counts[axis], axis == c.axis && c.stored ? c.value : c.start[axis]) << axis;
        if (!c.message) {
            EXPECT_EQ(log.Count(), 0u) << log.Text();
            continue;
        }
        ASSERT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_EQ(log.Entries()[0].message, c.message);
        EXPECT_EQ(log.Entries()[0].level, c.level);
    }
    // Outside the player the same messages are notes.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    QEN::LogCapture log;
    // The refusal itself does not depend on the launch mode: zero is still turned down and
    // reported once, only at a lower level.
    EXPECT_FALSE(Data()->Set_TileCountX(0));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].level, Level::E_Verbose);
    // The launch mode is static state that outlives this test, so client mode is set again for
    // whatever runs next.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
}

TEST_F(SpriteModel, TheClosestSequenceWinsAndMirrorsAreTriedBeyondPiOver64)
{
    // The limits fit the measure pi*sin^2(half the angle), not the plain angle. Between 0.33 and
    // 0.3 it is pi*sin^2(0.015) = 0.0007, under the 0.001 tie limit, so the earlier sequence
    // stays. Between 0.2 and 0.4 it is pi*sin^2(0.1) = 0.031, under pi/64 = 0.049, so no mirror is
    // tried. The flip field is a bit set: 1 for X, 2 for Y, 4 for Z.
    struct Case {
        const char* name;
        int32_t flip;
        std::vector<float> angles; // one sequence per angle; NAN makes a sequence without tracks
        float wanted;
        int expected; // index of the sequence, -1 none
        bool fx, fy, fz;
    } cases[] = {
        { "exact match", 1, { 0, kPi / 2 }, kPi / 2, 1, false, false, false },
        // The earlier sequence is within 0.001 of the later exact one: the earlier wins.
        { "near tie keeps the earlier", 1, { 0.33f, 0.3f }, 0.3f, 0, false, false, false },
        { "clearly closer later one", 1, { 0.5f, 0.3f }, 0.3f, 1, false, false, false },
        { "mirrored on X", 1, { 0 }, kPi, 0, true, false, false },
        { "mirrored on Y", 2, { -kPi / 2 }, kPi / 2, 0, false, true, false },
        { "Z alone tries nothing", 4, { 0 }, kPi, 0, false, false, false },
        { "no flips", 0, { 0 }, kPi, 0, false, false, false },
        { "a plain sequence within pi/64 is not mirrored", 1, { 0.2f }, 0.2f + 0.2f, 0, false, false, false },
        { "sequences without tracks are skipped", 1, { NAN, kPi / 2 }, 0, 1, false, false, false },
        { "no usable sequence", 1, { NAN, NAN }, 0, -1, false, false, false },
        { "no sequence", 1, {}, 0, -1, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sprite data is a temporary and the tile refers to its parent weakly, so the data is
        // gone after this statement. The search has to manage with the pose and its tile.
        QEN::StrongPtr<Game::SpriteTile> tile = AddTile(Data());
        tile->DirectionFlip = c.flip;
        QEN::StrongPtr<Game::SpritePose> pose = AddPose(tile, "walk");
        // A NAN entry becomes a sequence facing 0 with no tracks. In the skipping case this is an
        // exact match for the wanted 0, yet the one at pi/2 must win. Mirroring 0 on X gives pi,
        // which is just as far from pi/2, so no flip is reported.
        for (float angle : c.angles)
            AddSequence(pose, std::isnan(angle) ? 0.0f : angle, std::isnan(angle) ? 0 : 1);
        const Game::SpriteSequenceResult result = pose->Func_FindClosestSequence(Facing(c.wanted));
        if (c.expected < 0) {
            // The result refers to the sequence weakly; it has to be locked to be compared, and
            // the pose must stay alive as long as the result is used.
            EXPECT_FALSE(result.Sequence.lock());
        } else {
            EXPECT_EQ(result.Sequence.lock().Ptr(), pose->Sequences[size_t(c.expected)].Ptr());
        }
        EXPECT_EQ(result.FlipX, c.fx);
        EXPECT_EQ(result.FlipY, c.fy);
        EXPECT_EQ(result.FlipZ, c.fz);
    }
    // Without usable sequences, or with one that fits, the tile is never needed; the mirrors need it, and a pose
    // without one stops at the null guard, as does a null sequence.
    QEN::StrongPtr<Game::SpritePose> orphan = Game::SpritePose::Func__New();
    EXPECT_FALSE(orphan->Func_FindClosestSequence(Facing(1)).Sequence.lock());
    AddSequence(orphan, 0);
    EXPECT_EQ(orphan->Func_FindClosestSequence(Facing(0)).Sequence.lock().Ptr(), orphan->Sequences[0].Ptr());
    // Facing pi lies far beyond pi/64 from the one sequence, so the search goes on to the mirrors
    // and asks the missing tile for its flips.
    EXPECT_EQ(NullGuardText([&] { (void)orphan->Func_FindClosestSequence(Facing(kPi)); }),
        "Unexpected null pointer of type: Game.SpriteTile");
    // The null entry comes after a sequence that matches exactly. The guard still stops the call,
    // so the search visits the rest of the list even after a perfect match.
    orphan->Sequences.push_back(nullptr);
    EXPECT_EQ(NullGuardText([&] { (void)orphan->Func_FindClosestSequence(Facing(0)); }),
        "Unexpected null pointer of type: Game.SpriteSequence");
}

TEST_F(SpriteModel, FlippingMirrorsTheFacing)
{
    Root::Vector4 facing = Facing(0.25f);
    // Mirroring on X negates the X part of the forward direction and keeps Y: (cos 0.25, sin 0.25)
    // becomes (-cos 0.25, sin 0.25), which is a facing of pi - 0.25. That is how a sequence drawn
    // for one side can serve the other.
    Game::FlipOrientation(facing, true, false, false);
    const Root::Vector3 forward = facing.TransformDirection(Root::Vector3(1, 0, 0));
    EXPECT_NEAR(forward.X, -std::cos(0.25f), 1e-5);
    EXPECT_NEAR(forward.Y, std::sin(0.25f), 1e-5);
    Root::Vector4 same = Facing(0.25f);
    // With no flip asked for, the orientation has to come back exactly equal, not merely close, so
    // the comparison has no tolerance.
    Game::FlipOrientation(same, false, false, false);
    EXPECT_EQ(same, Facing(0.25f));
}

TEST_F(SpriteModel, DurationsFollowTheKeysAndTheSetDuration)
{
    // A duration of zero or more counts as set; negative and NAN mean unset. The concrete duration
    // is the set one, else the largest key time. The displayed one is, when set, the larger of the
    // two: 5 with a key at 8 shows 8, with a key at 3 it shows 5. When unset it leaves room after
    // the last key, 18 for a key at 12, but is 15 for a key at 4 or for no keys. A set 0 without
    // keys stays 0.
    struct Case {
        float duration;
        float largestKey; // < 0: no keys
        float concrete;
        float display;
    } cases[] = {
        { -1, -1, 0, 15 },
        { -1, 12, 12, 18 },
        { 5, 8, 5, 8 },
        { 5, 3, 5, 5 },
        { NAN, 4, 4, 15 },
        { 0, -1, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        // Only the pose is held here; its tile and data are released at once, so both durations
        // must come from the pose and its sequences alone.
        QEN::StrongPtr<Game::SpritePose> pose = AddPose(AddTile(Data()), "p");
        pose->SequenceDuration = c.duration;
        QEN::StrongPtr<Game::SpriteSequence> sequence = AddSequence(pose, 0, 2);
        // The largest key sits on the second track and is of another kind than the half-time key
        // on the first. A duration that looked at one track or one kind of key would come out too
        // small.
        if (c.largestKey >= 0) {
            sequence->Tracks[0]->KeysScale.push_back({ c.largestKey / 2, Root::Vector3(2, 2, 2) });
            sequence->Tracks[1]->KeysColor.push_back({ c.largestKey, Root::ColorHDR(1, 0, 0, 1) });
        }
        EXPECT_FLOAT_EQ(pose->Get_SequenceDurationConcrete(), c.concrete);
        EXPECT_FLOAT_EQ(pose->Get_SequenceDurationDisplay(), c.display);
    }
}

TEST_F(SpriteModel, TracksAreSharedBetweenSequencesByTheirFlags)
{
    // Tile: pose A with sequences A0 (facing 0) and A1 (facing pi/2); pose B with B0 (facing 0) and B1 (facing
    // just under one degree from 0) and B2 (facing pi).
    QEN::StrongPtr<Game::SpriteTile> tile = AddTile(Data());
    QEN::StrongPtr<Game::SpritePose> a = AddPose(tile, "A");
    QEN::StrongPtr<Game::SpritePose> b = AddPose(tile, "B");
    auto a0 = AddSequence(a, 0, 1);
    auto a1 = AddSequence(a, kPi / 2, 1);
    auto b0 = AddSequence(b, 0, 1);
    auto b1 = AddSequence(b, 0.14f, 0);
    auto b2 = AddSequence(b, kPi, 0);
    // Adds a track with the given sharing bits and returns its bare address; the sequence's own
    // list keeps the track alive. Bit 2 lends a track to the other sequences of the same pose, bit
    // 1 to sequences of other poses with nearly the same facing, and both bits together to every
    // sequence of the tile.
    auto shared = [](const QEN::StrongPtr<Game::SpriteSequence>& s, int32_t flags) {
        QEN::StrongPtr<Game::SpriteSequenceTrack> track = AddTrack(s);
        track->Shared = Shared(flags);
        return track.Ptr();
    };
    Game::SpriteSequenceTrack* orientations = shared(a0, 2);
    Game::SpriteSequenceTrack* poses = shared(a0, 1);
    Game::SpriteSequenceTrack* both = shared(a0, 3);
    // Compares tracks by identity and in order. The order matters: borrowed tracks stand where
    // their sequence comes in the tile, so the tracks of a0 precede the own ones of a1 and b0.
    auto names = [&](const QEN::StrongPtr<Game::SpriteSequence>& s, bool exclude = false) {
        std::vector<const void*> list;
        for (const auto& t : s->Func_GetAllTracks(exclude))
            list.push_back(t.Ptr());
        return list;
    };
    using List = std::vector<const void*>;
    EXPECT_EQ(names(a0), (List { a0->Tracks[0].Ptr(), orientations, poses, both }));
    EXPECT_EQ(names(a1), (List { orientations, both, a1->Tracks[0].Ptr() }));
    EXPECT_EQ(names(b0), (List { poses, both, b0->Tracks[0].Ptr() }));
    // Facing 0.14 rad is a distance of pi*sin^2(0.07) = 0.0154 from 0: still under one degree's 0.01745.
    EXPECT_EQ(names(b1), (List { poses, both }));
    // B2 is in another pose and faces the other way, so neither single bit reaches it; only the
    // track with both bits does.
    EXPECT_EQ(names(b2), (List { both }));

    // Editor chains: only the heads of this sequence's own chains, until the head is gone.
    auto t2 = AddTrack(b2);
    {
        // This scope decides when the chain head dies. The later track points back to it weakly,
        // so once it is erased from the list and the local pointer ends at the brace, the later
        // track has no predecessor and counts as a head itself.
        auto t1 = QEN::StrongPtr<Game::SpriteSequenceTrack>(Game::SpriteSequenceTrack::Func__New());
        b2->Tracks.insert(b2->Tracks.begin(), t1);
        t2->EditorChainPrevious = t1;
        EXPECT_EQ(names(b2, true), (List { both, t1.Ptr() }));
        EXPECT_EQ(names(b2, false), (List { both, t1.Ptr(), t2.Ptr() }));
        b2->Tracks.erase(b2->Tracks.begin());
    }
    EXPECT_EQ(names(b2, true), (List { both, t2.Ptr() }));

    // A sequence its pose no longer lists gets only what others lend it; without a tile it gets nothing.
    a->Sequences.erase(a->Sequences.begin() + 1);
    EXPECT_EQ(names(a1), (List { orientations, both }));
    EXPECT_EQ(a1->Get_Index(), -1);
    QEN::StrongPtr<Game::SpritePose> loose = Game::SpritePose::Func__New();
    auto alone = AddSequence(loose, 0, 2);
    EXPECT_TRUE(alone->Func_GetAllTracks().empty());
    // Emptiness looks at the sequence's own tracks and needs no tile, unlike the gathering of
    // tracks above.
    EXPECT_FALSE(alone->Get_Empty());
}

TEST_F(SpriteModel, KeyArraysCompareByTheirMeaningfulKeys)
{
    using Key = Game::SpriteSequenceKeyPosition;
    const Key k1(1, Root::Vector3(1, 0, 0));
    const Key k2(2, Root::Vector3(0, 2, 0));
    const Key neutral;
    // Surplus neutral keys at the end do not count, so an empty array equals three neutral ones.
    // Neutral keys are not simply filtered out, though: one in front of k1 makes the arrays
    // differ. The order of real keys counts too.
    struct Case {
        QEN::Array<Key> a, b;
        bool equal;
    } cases[] = {
        { {}, { neutral, neutral, neutral }, true },
        { { neutral }, { neutral, neutral }, true },
        { { k1, k2 }, { k2, k1 }, false },
        { { neutral, k1 }, { k1 }, false },
        { { k1, k2 }, { k1, k2 }, true },
        { { k1 }, {}, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Game::KeyArraysEqual(c.a, c.b), c.equal);
        // The arrays are also compared the other way round, since the rule for surplus keys has to
        // hold whichever side is longer.
        EXPECT_EQ(Game::KeyArraysEqual(c.b, c.a), c.equal);
    }
    const Key nan(NAN, Root::Vector3());
    // A NAN time makes a key unequal even to itself, so arrays with such a key cannot be taken as
    // unchanged.
    EXPECT_NE(nan, nan);
}

TEST_F(SpriteModel, SetKeyframeKeepsKeysOrderedAndSkipsDefaults)
{
    QEN::StrongPtr<Game::SpriteData> data = Data();
    // A new sprite's default track orientation is a quarter turn, while a new key holds the
    // identity. Without this line the untouched key below would differ from the default and leave
    // an orientation key.
    data->DefaultTrackOrientation = Root::Vector4(0, 0, 0, 1);
    auto sequence = AddSequence(AddPose(AddTile(data), "p"), 0, 1);
    QEN::StrongPtr<Game::SpriteSequenceTrack> track = sequence->Tracks[0];
    QEN::StrongPtr<Game::SpriteSequenceKey> key = Game::SpriteSequenceKey::Func__New();
    track->Func_SetKeyframe(key, 1);
    EXPECT_TRUE(track->KeysPosition.empty() && track->KeysScale.empty() && track->KeysOrientation.empty()
        && track->KeysColor.empty());
    key->Scale = Root::Vector3(2, 2, 2);
    // The times are given out of order to show that a key is inserted at its sorted place and not
    // appended.
    for (float time : { 2.0f, 1.0f, 3.0f })
        track->Func_SetKeyframe(key, time);
    ASSERT_EQ(track->KeysScale.size(), 3u);
    EXPECT_EQ(track->KeysScale[0].Time, 1.0f);
    EXPECT_EQ(track->KeysScale[1].Time, 2.0f);
    EXPECT_EQ(track->KeysScale[2].Time, 3.0f);
    EXPECT_TRUE(track->KeysPosition.empty());
    // A key at the same time is overwritten, also with the default.
    key->Scale = Root::Vector3(1, 1, 1);
    // The rule that skips defaults applies to new keys only. If the default were skipped here too,
    // the old scale of 2 would remain at time 2 and the edit would be lost.
    track->Func_SetKeyframe(key, 2);
    ASSERT_EQ(track->KeysScale.size(), 3u);
    EXPECT_EQ(track->KeysScale[1].Value, Root::Vector3(1, 1, 1));
    // One member only, by its node.
    key->Position = Root::Vector3(5, 0, 0);
    key->Color = Root::ColorHDR(0, 0, 0, 1);
    // The node limits the call to Position. The changed Color would otherwise qualify for a key of
    // its own, which is why the color keys are checked to be still empty.
    track->Func_SetKeyframe(key, 4, QEN::gAPI->Find("Game.SpriteSequenceKey.Position"));
    EXPECT_EQ(track->KeysPosition.size(), 1u);
    EXPECT_TRUE(track->KeysColor.empty());
    {
        QEN::LogCapture log;
        // A node that is no member of the key type is reported and changes nothing; the position
        // keys therefore stay at one.
        track->Func_SetKeyframe(key, 5, QEN::gAPI->Find("Game.SpriteSequenceTrack.RenderLayer"));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].level, Level::E_Warning);
        EXPECT_EQ(log.Entries()[0].message,
            "Invalid property for setting sequence key frame: Game.SpriteSequenceTrack.RenderLayer");
        EXPECT_EQ(track->KeysPosition.size(), 1u);
    }
    {
        QEN::LogCapture log;
        track->Func_SetKeyframe(nullptr, 1);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "No key structure.");
        EXPECT_EQ(log.Entries()[0].level, Level::E_Error);
    }
    // With a turned default orientation, the identity is a change worth a key.
    data->DefaultTrackOrientation = Facing(1);
    // The untouched key now differs from the sprite's default in its orientation alone, so exactly
    // that member gets a key. The track finds the default through its chain of parents, which is
    // why the data is held for the whole test.
    track->Func_SetKeyframe(Game::SpriteSequenceKey::Func__New(), 7);
    EXPECT_EQ(track->KeysOrientation.size(), 1u);
    // Tracks differing only in their owner and editor data are equal.
    QEN::StrongPtr<Game::SpriteSequenceTrack> copy = QEN::StaticCast<Game::SpriteSequenceTrack>(track->AbstractClone());
    copy->Parent.reset();
    copy->EditorTimelineDuration = 3;
    EXPECT_TRUE(*copy == *track);
    // The last scale key is the one at time 3 with a scale of 2. It holds a real change, so losing
    // it must make the tracks differ.
    copy->KeysScale.pop_back();
    EXPECT_FALSE(*copy == *track);
}

TEST_F(SpriteModel, ThePrimaryPoseIsTheConfiguredNameOrTheFirst)
{
    // Names are matched with their case, so RUN finds nothing and the first pose is taken. The
    // order of the configured names decides, not that of the poses: with run before idle the third
    // pose wins, although idle stands first in the tile.
    struct Case {
        QEN::Array<String> configured;
        int expected;
    } cases[] = { { {}, 0 }, { { "run" }, 2 }, { { "RUN" }, 0 }, { { "run", "idle" }, 2 }, { { "none" }, 0 } };
    for (const Case& c : cases) {
        UseProject(c.configured);
        QEN::StrongPtr<Game::SpriteTile> tile = AddTile(Data());
        for (const char* name : { "idle", "walk", "run" })
            AddPose(tile, name);
        EXPECT_EQ(tile->Get_PrimaryPose().Ptr(), tile->Poses[size_t(c.expected)].Ptr());
    }
}

TEST_F(SpriteModel, PositionsAndEmptiness)
{
    QEN::StrongPtr<Game::SpriteData> data = Data();
    QEN::StrongPtr<Game::SpriteTile> tile = AddTile(data);
    QEN::StrongPtr<Game::SpriteTile> second = AddTile(data);
    auto pose = AddPose(second, "p");
    auto empty = AddSequence(pose, 0, 0);
    // Emptiness is judged through the levels: a pose whose only sequence has no tracks is empty,
    // and so is the tile that holds only this pose. One track further down turns both.
    EXPECT_TRUE(pose->Get_Empty());
    EXPECT_TRUE(second->Get_Empty());
    auto full = AddSequence(pose, 1, 1);
    EXPECT_FALSE(pose->Get_Empty());
    EXPECT_EQ(second->Get_Index(), 1);
    EXPECT_EQ(pose->Get_Index(), 0);
    EXPECT_EQ(full->Get_Index(), 1);
    EXPECT_EQ(full->Tracks[0]->Get_Index(), 0);
    second->Poses.clear();
    // The pose still has a living parent that merely no longer lists it, and this gives -1. A
    // parent that is gone is a different case and stops at the guard below.
    EXPECT_EQ(pose->Get_Index(), -1);
    // A child whose parent is gone has no place at all: the null guard names the missing parent's type.
    data = nullptr;
    EXPECT_EQ(NullGuardText([&] { (void)tile->Get_Index(); }), "Unexpected null pointer of type: Game.SpriteData");
    EXPECT_EQ(NullGuardText([] { (void)Game::SpriteSequenceTrack::Func__New()->Get_Index(); }),
        "Unexpected null pointer of type: Game.SpriteSequence");
    (void)empty;
}

TEST_F(SpriteModel, ClonesOwnTheirPartsAndShareShapes)
{
    QEN::StrongPtr<Game::SpriteData> data = Data();
    data->Images = Root::ImageList::Func__New();
    QEN::StrongPtr<Game::SpriteAnimation> animation = Game::SpriteAnimation::Func__New();
    // The link to the owner is set by hand here. The clone has to point its copy at the new data
    // and not carry this link over, as is checked below.
    animation->Parent = data;
    data->Animations.push_back(animation);
    QEN::StrongPtr<Game::ShapeBox> shape = Game::ShapeBox::Func__New();
    data->PhysicsShapes.push_back(shape);
    QEN::StrongPtr<Game::SpriteAsset> asset = Game::SpriteAsset::Func__New();
    asset->Name = "hat";
    data->Assets.push_back(asset);
    auto pose = AddPose(AddTile(data), "p");
    auto sequence = AddSequence(pose, 0.5f, 2);
    // The same shape is listed by the data and by the pose. Both lists of the clone must still
    // refer to this one object.
    pose->PhysicsShapes.push_back(shape);

    QEN::StrongPtr<Game::SpriteData> copy = QEN::StaticCast<Game::SpriteData>(data->AbstractClone());
    // Equality follows the parts by value: the copies are separate objects at other addresses, and
    // still the two sprites compare equal.
    EXPECT_TRUE(*copy == *data);
    EXPECT_NE(copy->Images.Ptr(), data->Images.Ptr());
    EXPECT_NE(copy->Animations[0].Ptr(), animation.Ptr());
    EXPECT_EQ(copy->Animations[0]->Parent.lock().Ptr(), copy.Ptr());
    EXPECT_NE(copy->Assets[0].Ptr(), asset.Ptr());
    EXPECT_EQ(copy->PhysicsShapes[0].Ptr(), shape.Ptr());
    QEN::StrongPtr<Game::SpriteTile> tile = copy->Tiles[0];
    EXPECT_NE(tile.Ptr(), data->Tiles[0].Ptr());
    EXPECT_EQ(tile->Parent.lock().Ptr(), copy.Ptr());
    EXPECT_EQ(tile->Poses[0]->Parent.lock().Ptr(), tile.Ptr());
    EXPECT_EQ(tile->Poses[0]->PhysicsShapes[0].Ptr(), shape.Ptr());
    QEN::StrongPtr<Game::SpriteSequence> copied = tile->Poses[0]->Sequences[0];
    EXPECT_NE(copied.Ptr(), sequence.Ptr());
    EXPECT_EQ(copied->Orientation, sequence->Orientation);
    // Each level must point to the copied parent. A link left on the source would make index and
    // default look-ups in the copy answer from the source sprite.
    EXPECT_EQ(copied->Parent.lock().Ptr(), tile->Poses[0].Ptr());
    EXPECT_EQ(copied->Tracks[1]->Parent.lock().Ptr(), copied.Ptr());
    // Changing the copy leaves the source alone.
    copied->Tracks.clear();
    EXPECT_EQ(sequence->Tracks.size(), 2u);
    EXPECT_FALSE(*copy == *data);
}

TEST_F(SpriteModel, FindOrCreateAssetFindsTheAssetShowingAnObject)
{
    QEN::StrongPtr<Game::SpriteData> data = Data();
    for (int i = 0; i < 2; ++i)
        data->Models.push_back(Root::Model::Func__New());
    data->Animations.push_back(Game::SpriteAnimation::Func__New());
    QEN::StrongPtr<Game::SpriteAsset> asset = Game::SpriteAsset::Func__New();
    asset->ModelIndex = 1;
    // The null entry stands before the matching asset, so the search has to get past it to find
    // the match.
    data->Assets.push_back(nullptr);
    data->Assets.push_back(asset);
    {
        QEN::LogCapture log;
        EXPECT_EQ(data->FindOrCreateAsset(data->Models[1].Ptr()).Ptr(), asset.Ptr());
        EXPECT_EQ(log.Count(), 1u) << "the null asset is reported once";
    }
    // No asset shows this model yet, so one is made with the model's position in the list, 0, and
    // the other kinds of index left at -1, meaning none.
    QEN::StrongPtr<Game::SpriteAsset> created = data->FindOrCreateAsset(data->Models[0].Ptr());
    EXPECT_NE(created.Ptr(), asset.Ptr());
    EXPECT_EQ(created->ModelIndex, 0);
    EXPECT_EQ(created->AnimationIndex, -1);
    EXPECT_EQ(created->ImageIndex, -1);
    // The list holds the given asset and the created one. With the null entry still in it there
    // would be three, so the look-up has also removed that entry.
    EXPECT_EQ(data->Assets.size(), 2u);
    EXPECT_EQ(data->FindOrCreateAsset(data->Animations[0].Ptr())->AnimationIndex, 0);
}

TEST_F(SpriteModel, TheTileBoxCoversItsTracksThroughTheHologramMesh)
{
    QEN::StrongPtr<Game::SpriteData> data = Data();
    QEN::StrongPtr<Game::SpriteTile> tile = AddTile(data);
    auto sequence = AddSequence(AddPose(tile, "p"), 0, 1);
    // The track now shows image 0, so its box depends on the image's size and cannot be worked out
    // until the sprite has an image list.
    sequence->Tracks[0]->ImageIndex = 0;
    // No image list: the invalid box, and the cache is computed again next time.
    const Root::Box invalid(0, 0, 0, -1, -1, -1);
    EXPECT_EQ(tile->Get_BoundingBox(), invalid);
    // A default box in the field marks it as not computed. The invalid result is returned but not
    // stored; if it were, the tile would keep it after the images arrive.
    EXPECT_EQ(tile->BoundingBox, Root::Box());

    data->Images = Root::ImageList::Func__New();
    QEN::StrongPtr<GUI::RFImageAtlas> atlas = GUI::RFImageAtlas::Func__New();
    GUI::ImageAtlasItem item;
    item.Size = Root::Vector2(32, 16);
    atlas->Items.push_back(item);
    data->Images->AddFormat(atlas);
    ASSERT_TRUE(data->ImageAtlas());
    const Root::Box box = tile->Get_BoundingBox();
    // The flat plane's model box (the mesh under its root turn), scaled to (16, 32, 16) and turned by the track's
    // default orientation and the drawing turn.
    QEN::StrongPtr<Root::Model> mesh = sequence->Tracks[0]->Hologram.Func_GetHologram();
    QEN::StrongPtr<OpenGL::RFModel> format = Game::ModelFormatOf(mesh);
    ASSERT_TRUE(format);
    const Root::Vector4 turn = Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, -1.5707964f, 0));
    // The item is 32 by 16; the 32 goes to Y and the 16 to X and Z. The drawing turn is a quarter
    // turn about Y, combined with the track's default orientation in this order; swapping the two
    // factors of a quaternion product generally gives another turn.
    const Root::Box expected = Game::TransformBox(Game::ModelFormatBox(*format), Root::Vector3(),
        Root::Vector3(16, 32, 16), Root::Vector4::MultiplyQuaternion(data->DefaultTrackOrientation, turn));
    EXPECT_EQ(box, expected);
    // Rules out that both sides agree on an empty or invalid box.
    EXPECT_GT(box.Get_Size().X + box.Get_Size().Y + box.Get_Size().Z, 0.0f);
    // Cached: later changes do not show until the box is set again.
    sequence->Tracks[0]->KeysPosition.push_back({ 0, Root::Vector3(100, 0, 0) });
    EXPECT_EQ(tile->Get_BoundingBox(), expected);
    // Setting the default box clears the cache, so the next read computes again and finds the
    // position key. The box moves by the full 100, so a key's position is not multiplied by the
    // image scale.
    tile->Set_BoundingBox(Root::Box());
    EXPECT_NEAR(tile->Get_BoundingBox().X, expected.X + 100, 1e-3);
    // Another box than the default is taken as the cached result and returned as it is, in place
    // of a computed one.
    tile->Set_BoundingBox(Root::Box(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(tile->Get_BoundingBox(), Root::Box(1, 2, 3, 4, 5, 6));
}

} // namespace

namespace {

// The model import asks the sprite that owns a model for its textures: the image list's image whose asset name the
// texture's path ends with (the longest such name), remembered per texture name in the model's asset.
TEST_F(SpriteModel, ModelsTakeTheirTexturesFromTheSpriteImageList)
{
    ASSERT_EQ(OpenGL::gSpriteTextureHook, &Game::SpriteModelTexture) << "the module installs the look-up";
    QEN::StrongPtr<Game::SpriteData> data = Data();
    data->Images = Root::ImageList::Func__New();
    QEN::StrongPtr<GUI::RFImageList> list = GUI::RFImageList::Func__New();
    for (int i = 0; i < 3; ++i)
        list->Images.push_back(Root::Image::Func__New());
    data->Images->AddFormat(list);
    QEN::StrongPtr<Root::Model> model = Root::Model::Func__New();
    // This link is how the look-up gets from a model to its sprite; the entry in the model list
    // then gives the index that leads to the model's own asset.
    model->ParentInstance = data;
    data->Models.push_back(model);
    auto asset = [&](const char* name, int32_t image, int32_t modelIndex) {
        QEN::StrongPtr<Game::SpriteAsset> made = Game::SpriteAsset::Func__New();
        made->Name = name;
        made->ImageIndex = image;
        made->ModelIndex = modelIndex;
        data->Assets.push_back(made);
        return made;
    };
    // This asset belongs to model 0 and is where the look-ups are remembered. The three after it
    // name the images and belong to no model.
    QEN::StrongPtr<Game::SpriteAsset> own = asset("hero.fbx", -1, 0);
    asset("wood.png", 0, -1);
    asset("tex/wood.png", 1, -1);
    asset("Stone.PNG", 2, -1);

    struct Case {
        const char* name;
        OpenGL::SpriteTextureResult result;
        int image;
    };
    // The first path ends with both wood.png and tex/wood.png; the longer name wins and gives
    // image 1. The bare wood.png fits only the short name and gives image 0. Stone.PNG is found
    // despite its case and the backslash in the path.
    const Case cases[] = {
        { "C:/x/tex/wood.png", OpenGL::SpriteTextureResult::Found, 1 },
        { "wood.png", OpenGL::SpriteTextureResult::Found, 0 },
        { "textures\\stone.png", OpenGL::SpriteTextureResult::Found, 2 },
        { "metal.png", OpenGL::SpriteTextureResult::NotFound, -1 },
        // Found again through the remembered index.
        { "C:/x/tex/wood.png", OpenGL::SpriteTextureResult::Found, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Root::Image> image;
        EXPECT_EQ(Game::SpriteModelTexture(*model, c.name, image), c.result);
        EXPECT_EQ(image.Ptr(), c.image < 0 ? nullptr : list->Images[size_t(c.image)].Ptr());
    }
    // Five look-ups leave four entries, in the order they were first asked for: the repeated path
    // adds none, and the failed one is remembered with -1. The two arrays run in parallel and must
    // be changed together.
    const QEN::Array<String> paths = { "C:/x/tex/wood.png", "wood.png", "textures\\stone.png", "metal.png" };
    EXPECT_EQ(own->ModelTexturePaths, paths);
    const QEN::Array<int32_t> indices = { 1, 0, 2, -1 };
    EXPECT_EQ(own->ModelTextureImageIndices, indices);

    // A stale index is dropped for the asset search.
    own->ModelTextureImageIndices[1] = 2;
    QEN::StrongPtr<Root::Image> image;
    EXPECT_EQ(Game::SpriteModelTexture(*model, "wood.png", image), OpenGL::SpriteTextureResult::Found);
    EXPECT_EQ(image.Ptr(), list->Images[0].Ptr());
    EXPECT_EQ(own->ModelTextureImageIndices[1], 0);

    // A model of no sprite takes nothing from here.
    QEN::StrongPtr<Root::Model> loose = Root::Model::Func__New();
    // The variable still holds the image found above; it is cleared so that the last check shows
    // that this call delivered none.
    image = nullptr;
    EXPECT_EQ(Game::SpriteModelTexture(*loose, "wood.png", image), OpenGL::SpriteTextureResult::NotFound);
    EXPECT_FALSE(image);
}

} // namespace
