// Sprite tracks at a moment of time: the repeating methods, the keys by transition curve (before the first key, after
// the last, on a key, two keys at one time), the orientation by spherical interpolation against GLM, the defaults of
// empty arrays, the frame an animation shows, and GetKeyframe with its repetition, its errors and its Lua surface.
#include "SpriteFixture.h"

#include "API/Game/sprites/SpritePose.h"
#include "API/Game/sprites/SpriteSequence.h"
#include "API/Game/sprites/SpriteSequenceTrack.h"
#include "Base/LogCapture.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;
using KeyPtr = QEN::StrongPtr<Game::SpriteSequenceKey>;

TEST(TrackTime, RepeatingMethodsMapTheTimeIntoTheTimeline)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int32_t method;
        float time, duration, expected;
    } cases[] = {
        // Loop wraps and keeps the sign of the time.
        { 0, 2.5f, 1, 0.5f },
        { 0, -0.25f, 1, -0.25f },
        { 0, -1.25f, 1, -0.25f },
        { 0, 3, 1.5f, 0 },
        { 0, 0.75f, 1, 0.75f },
        // Once stops at the end.
        { 1, 3, 2, 2 },
        { 1, 1.5f, 2, 1.5f },
        { 1, -1, 2, -1 },
        // Oscillate runs back from the end.
        { 2, 1.5f, 1, 0.5f },
        { 2, 0.5f, 1, 0.5f },
        { 2, 1, 1, 1 },
        { 2, 2, 1, 0 },
        { 2, 3.25f, 1, 0.75f },
        { 2, -0.5f, 1, -0.5f },
        // No timeline, or a method without a rule: the time as it is.
        { 0, 2.5f, 0, 2.5f },
        { 1, 2.5f, 0, 2.5f },
        { 2, 2.5f, 0, 2.5f },
        { 0, 2.5f, -1, 2.5f },
        { 0, 2.5f, nan, 2.5f },
        { 5, 2.5f, 1, 2.5f },
        { -1, 2.5f, 1, 2.5f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.time << " " << c.duration);
        EXPECT_FLOAT_EQ(Game::ApplyRepeatingMethod(c.method, c.time, c.duration), c.expected);
        // The model drawing's double form agrees.
        EXPECT_DOUBLE_EQ(OpenGL::ApplyRepeatingMethod(c.method, c.time, c.duration), double(c.expected));
    }
}

class TrackEvaluation : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        data = Data();
        pose = AddPose(AddTile(data), "walk");
        track = AddSequence(pose, 0)->Tracks[0];
        key = Game::SpriteSequenceKey::Func__New();
    }
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }

    QEN::StrongPtr<Game::SpriteData> data;
    QEN::StrongPtr<Game::SpritePose> pose;
    QEN::StrongPtr<Game::SpriteSequenceTrack> track;
    KeyPtr key;
};

TEST_F(TrackEvaluation, KeysFollowTheTransitionCurve)
{
    track->KeysPosition = { { 0, Root::Vector3(0, 0, 0) }, { 1, Root::Vector3(10, 20, 30) } };
    track->KeysScale = { { 0, Root::Vector3(1, 1, 1) }, { 1, Root::Vector3(3, 5, 9) } };
    track->KeysColor = { { 0, Root::ColorHDR(0, 0, 0, 1) }, { 1, Root::ColorHDR(1, 0.5f, 0.25f, 0) } };
    const struct {
        int32_t curve;
        float time;
        float position; // X of the position; the other members follow the same fraction of their step
        float fraction;
    } cases[] = {
        { 0, 0.25f, 2.5f, 0.25f },
        { 1, 0.25f, 10, 1 },
        { 2, 0.25f, 0, 0 },
        // Before the first key, on the keys and after the last, every curve gives the key's value.
        { 0, -1, 0, 0 },
        { 1, -1, 0, 0 },
        { 2, -1, 0, 0 },
        { 0, 0, 0, 0 },
        { 1, 0, 0, 0 },
        { 2, 0, 0, 0 },
        { 0, 1, 10, 1 },
        { 1, 1, 10, 1 },
        { 2, 1, 10, 1 },
        { 0, 5, 10, 1 },
        { 1, 5, 10, 1 },
        { 2, 5, 10, 1 },
        { 0, 0.5f, 5, 0.5f },
        { 2, 0.999f, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " at " << c.time);
        track->TransitionCurve = c.curve;
        track->Func_GetKeyframe(key, c.time, false);
        const float f = c.fraction;
        EXPECT_FLOAT_EQ(key->Position.X, c.position);
        EXPECT_FLOAT_EQ(key->Position.Z, 30 * f);
        EXPECT_FLOAT_EQ(key->Scale.Y, 1 + 4 * f);
        EXPECT_FLOAT_EQ(key->Scale.Z, 1 + 8 * f);
        EXPECT_FLOAT_EQ(key->Color.Red, f);
        EXPECT_FLOAT_EQ(key->Color.Blue, 0.25f * f);
        EXPECT_FLOAT_EQ(key->Color.Alpha, 1 - f);
    }
}

TEST_F(TrackEvaluation, OrientationsTurnAlongTheShorterArc)
{
    const Root::Vector4 a = Facing(0.3f);
    const Root::Vector4 b = Facing(2.1f);
    track->KeysOrientation = { { 0, a }, { 2, b } };
    const glm::quat from(a.W, a.X, a.Y, a.Z);
    const glm::quat to(b.W, b.X, b.Y, b.Z);
    for (float t : { 0.0f, 0.3f, 1.0f, 1.7f, 2.0f }) {
        SCOPED_TRACE(t);
        track->Func_GetKeyframe(key, t, false);
        // The slerp takes the quaternion library's approximate weights, within 6e-3 of the exact ones.
        const glm::quat expected = glm::slerp(from, to, t / 2);
        EXPECT_NEAR(key->Orientation.X, expected.x, 6e-3);
        EXPECT_NEAR(key->Orientation.Y, expected.y, 6e-3);
        EXPECT_NEAR(key->Orientation.Z, expected.z, 6e-3);
        EXPECT_NEAR(key->Orientation.W, expected.w, 6e-3);
    }
    // Stepping curves jump to one of the two keys.
    track->TransitionCurve = 1;
    track->Func_GetKeyframe(key, 0.5f, false);
    EXPECT_EQ(key->Orientation, b);
    track->TransitionCurve = 2;
    track->Func_GetKeyframe(key, 0.5f, false);
    EXPECT_EQ(key->Orientation, a);
}

TEST_F(TrackEvaluation, DefaultsSingleKeysAndKeysSharingATime)
{
    data->DefaultTrackOrientation = Facing(1.0f);
    // A new track changes nothing, but faces the sprite data's track orientation.
    track->Func_GetKeyframe(key, 0.4f);
    EXPECT_EQ(key->Position, Root::Vector3(0, 0, 0));
    EXPECT_EQ(key->Scale, Root::Vector3(1, 1, 1));
    EXPECT_EQ(key->Orientation, Facing(1.0f));
    EXPECT_EQ(key->Color, Root::ColorHDR(1, 1, 1, 1));

    // One key holds at every time.
    track->KeysScale = { { 3, Root::Vector3(2, 2, 2) } };
    for (float t : { -5.0f, 3.0f, 100.0f }) {
        track->Func_GetKeyframe(key, t, false);
        EXPECT_EQ(key->Scale, Root::Vector3(2, 2, 2)) << t;
    }

    // Two keys at one time: that time takes the first, later times step from the second.
    track->KeysPosition = { { 0, Root::Vector3(0, 0, 0) }, { 1, Root::Vector3(5, 0, 0) }, { 1, Root::Vector3(7, 0, 0) },
        { 2, Root::Vector3(10, 0, 0) } };
    const struct {
        float time, x;
    } shared[] = { { 1, 5 }, { 0.5f, 2.5f }, { 1.5f, 8.5f }, { 2, 10 } };
    for (const auto& c : shared) {
        track->Func_GetKeyframe(key, c.time, false);
        EXPECT_FLOAT_EQ(key->Position.X, c.x) << c.time;
    }

    // A curve without a rule gives fixed values between two keys; a single key still holds.
    track->TransitionCurve = 9;
    track->KeysOrientation = { { 0, Facing(0.2f) }, { 1, Facing(0.4f) } };
    track->KeysColor = { { 0, Root::ColorHDR(0, 0, 0, 0) }, { 1, Root::ColorHDR(0, 0, 0, 0) } };
    track->Func_GetKeyframe(key, 0.5f, false);
    EXPECT_EQ(key->Position, Root::Vector3(0, 0, 0));
    EXPECT_EQ(key->Scale, Root::Vector3(2, 2, 2));
    EXPECT_EQ(key->Orientation, Root::Vector4(0, 0, 0, 1));
    EXPECT_EQ(key->Color, Root::ColorHDR(1, 1, 1, 1));
    track->KeysScale.push_back({ 4, Root::Vector3(3, 3, 3) });
    track->Func_GetKeyframe(key, 3.5f, false);
    EXPECT_EQ(key->Scale, Root::Vector3(0, 0, 0));
}

TEST_F(TrackEvaluation, RepetitionRunsOverThePoseDuration)
{
    track->KeysPosition = { { 0, Root::Vector3(0, 0, 0) }, { 2, Root::Vector3(20, 0, 0) } };
    pose->SequenceDuration = 2;
    const struct {
        int32_t method;
        float time;
        bool repeat;
        float x;
    } cases[] = {
        { 0, 2.5f, true, 5 },
        { 0, 2.5f, false, 20 },
        { 1, 2.5f, true, 20 },
        { 2, 2.5f, true, 15 },
        { 2, 0.5f, true, 5 },
        { 0, -0.5f, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.time << " " << c.repeat);
        track->RepeatingMethod = c.method;
        track->Func_GetKeyframe(key, c.time, c.repeat);
        EXPECT_FLOAT_EQ(key->Position.X, c.x);
        // Actors and tiles evaluate the same way.
        KeyPtr other = Game::SpriteSequenceKey::Func__New();
        if (c.repeat)
            Game::EvaluateTrackRepeated(*data, *pose, *track, *other, c.time);
        else
            Game::EvaluateTrackKeys(*data, *pose, *track, *other, c.time);
        EXPECT_EQ(other->Position, key->Position);
    }
    // A pose without a duration repeats nothing.
    pose->SequenceDuration = 0;
    track->RepeatingMethod = 0;
    track->Func_GetKeyframe(key, 2.5f);
    EXPECT_FLOAT_EQ(key->Position.X, 20);
}

TEST_F(TrackEvaluation, AnimationsShowTheFrameOfTheirTime)
{
    QEN::StrongPtr<Game::SpriteAnimation> animation = Game::SpriteAnimation::Func__New();
    for (float time : { 0.1f, 0.1f, 0.1f }) {
        QEN::StrongPtr<Game::SpriteAnimationFrame> frame = Game::SpriteAnimationFrame::Func__New();
        frame->Time = time;
        animation->Frames.push_back(frame);
    }
    const struct {
        int32_t method;
        float time;
        size_t frame;
    } cases[] = {
        // A remainder of exactly 0 moves on to the next frame.
        { 0, 0, 0 },
        { 0, 0.05f, 0 },
        { 0, 0.1f, 1 },
        { 0, 0.15f, 1 },
        { 0, 0.25f, 2 },
        { 0, 0.35f, 0 },
        // Once stays on the last frame, Oscillate walks back.
        { 1, 5, 2 },
        { 2, 0.45f, 1 },
        { 2, 0.55f, 0 },
        // A time before the start shows the first frame.
        { 1, -1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.time);
        EXPECT_EQ(Game::SelectAnimationFrame(*animation, c.method, c.time), c.frame);
    }
    // Frame times that sum to 0 always show the first frame.
    for (const auto& frame : animation->Frames)
        frame->Time = 0;
    EXPECT_EQ(Game::SelectAnimationFrame(*animation, 0, 0.5f), 0u);
    // A null frame counts no time and is never past.
    animation->Frames[0]->Time = 0.2f;
    animation->Frames.insert(animation->Frames.begin(), nullptr);
    EXPECT_EQ(Game::SelectAnimationFrame(*animation, 1, 0.1f), 1u);
}

TEST_F(TrackEvaluation, GetKeyframeRefusesAMissingKeyAndAMissingOwner)
{
    track->KeysPosition = { { 0, Root::Vector3(1, 2, 3) } };
    {
        QEN::LogCapture log;
        track->Func_GetKeyframe(nullptr, 1);
        EXPECT_TRUE(log.Contains(Level::E_Error, "No key structure.")) << log.Text();
    }
    const struct {
        String chunk;
        const char* result;
    } cases[] = {
        { "local d = Game.SpriteData() local t = Game.SpriteTile() d:_Add_Tiles(t) local p = Game.SpritePose() "
          "t:_Add_Poses(p) local s = Game.SpriteSequence() p:_Add_Sequences(s) local k = Game.SpriteSequenceTrack() "
          "s:_Add_Tracks(k) p.SequenceDuration = 1 "
          "k:_Add_KeysPosition(Game.SpriteSequenceKeyPosition()) k:_Add_KeysPosition(Game.SpriteSequenceKeyPosition()) "
          "k:_GetAt_KeysPosition(1).Time = 1 k:_GetAt_KeysPosition(1).Value = Root.Vector3(4, 0, 0) "
          "local key = Game.SpriteSequenceKey() k:GetKeyframe(key, 1.25) local a = key.Position.X "
          "k:GetKeyframe(key, 1.25, false) return a .. ' ' .. key.Position.X",
            "1.0 4.0" },
        { "local ok, e = pcall(function() Game.SpriteSequenceTrack():GetKeyframe(Game.SpriteSequenceKey()) end) "
          "return e",
            "test:1: Function 'Game::SpriteSequenceTrack::GetKeyframe' expected 2 to 3 arguments, but 1 was "
            "provided." },
        // A track outside a sprite is the script's error, not a stop.
        { "local ok, e = pcall(function() Game.SpriteSequenceTrack():GetKeyframe(Game.SpriteSequenceKey(), 1) end) "
          "return tostring(ok) .. ' ' .. e",
            "false test:1: Unexpected null pointer of type: " },
    };
    for (const auto& c : cases) {
        const String result = QENTest::EvalChunk(State(), c.chunk);
        EXPECT_EQ(result.substr(0, std::strlen(c.result)), c.result) << c.chunk << "\n" << result;
    }
}

} // namespace
