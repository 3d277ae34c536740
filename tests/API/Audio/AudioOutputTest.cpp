// What the listener hears: each test plays into OpenAL Soft's wave-file output, lets the device close and measures
// the file window by window with wavstats.py (50 ms windows: start, peak of each channel, frequency).
#include "AudioTestSupport.h"

#include <algorithm>

using namespace AudioTest;

namespace {

// A window peaking below this counts as silence. The fade tests also pass it to LoudRuns as the
// level, so the quiet ends of a fade still belong to the sound. Tests without fades use the
// coarser 1e-3.
constexpr double kSilent = 1e-4;

// The runs of consecutive windows louder than the level, as [first, last] window indices.
std::vector<std::pair<int, int>> LoudRuns(const std::vector<Window>& windows, double level)
{
    // A window exactly at the level counts as loud. With the level at 0.1, peaks of 0, 0.5, 0.5,
    // 0, 0.5 give the runs [1, 2] and [4, 4]: one quiet window is enough to split a sound in two.
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < int(windows.size()); ++i) {
        if (windows[size_t(i)].Peak() < level)
            continue;
        if (!runs.empty() && runs.back().second == i - 1)
            runs.back().second = i;
        else
            runs.emplace_back(i, i);
    }
    return runs;
}

// The median peak of the windows first..last.
double Level(const std::vector<Window>& windows, int first, int last)
{
    // The range is clipped to the windows that exist, and an empty range gives 0. Asking for
    // 0..-1, as happens when a sound starts in the very first window, therefore reads as silence.
    std::vector<double> peaks;
    for (int i = std::max(first, 0); i <= last && i < int(windows.size()); ++i)
        peaks.push_back(windows[size_t(i)].Peak());
    if (peaks.empty())
        return 0;
    // Only the middle element has to be in place, so a full sort is not needed. For an even count
    // this is the upper of the two middle values: eight peaks give the fifth smallest. A median
    // keeps one odd window from shifting the level.
    std::nth_element(peaks.begin(), peaks.begin() + long(peaks.size() / 2), peaks.end());
    return peaks[peaks.size() / 2];
}

std::string Describe(const std::vector<Window>& windows)
{
    // Streamed into assertions, where it is built only when the assertion fails.
    std::ostringstream text;
    for (const Window& window : windows)
        text << window.start << " " << window.left << " " << window.right << " " << window.frequency << "\n";
    return text.str();
}

} // namespace

// Each test loads its sounds first, then plays them at known times, and calls Rendered last, since
// that drops the sounds and closes the device.
class AudioOutput : public AudioApi {
protected:
    // Drops every sound, waits for the device to close and reads what it wrote.
    std::vector<Window> Rendered()
    {
        ReleaseAll();
        Wait(0.1);
        std::vector<Window> windows = Measure(OutputPath());
        // A fatal assertion cannot be used in a function that returns a value, so an empty
        // measurement is recorded as a failure and still returned.
        EXPECT_FALSE(windows.empty());
        return windows;
    }
    // Ticks the audio's format every 20 ms for the given time, as the frame tick does.
    static void TickFor(const QEN::StrongPtr<Root::Audio>& audio, double seconds)
    {
        // The format is used without a check, so the audio must already be loaded. A fade moves
        // only with these ticks: without them a fade-in would stay at volume zero.
        QEN::StrongPtr<Audio::RFAudio> format = audio->FindFormatAs<Audio::RFAudio>();
        RunFrames(seconds, [&] { format->Func_Tick(); });
    }
};

TEST_F(AudioOutput, IsSilentBeforePlayAndFollowsTheVolume)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("tone.wav", "sine 440"));
    // Asking for the format loads the clip here, which keeps decoding time out of the timed
    // stretches below.
    ASSERT_TRUE(FormatOf(audio));
    Wait(0.4);
    Audio::Func_Play(audio, 0.5f, 1, true, 0, {}, false, 0, 0);
    Wait(0.6);
    // The audio does not overlap, so this play takes the same record again and changes its volume.
    // A second sound on top would give 1.5 times full volume instead of twice the half level.
    Audio::Func_Play(audio, 1.0f, 1, true, 0, {}, false, 0, 0);
    Wait(0.6);
    const std::vector<Window> windows = Rendered();
    const int onset = FirstLoud(windows, 1e-3);
    ASSERT_GE(onset, 0) << Describe(windows);
    EXPECT_GE(windows[size_t(onset)].start, 0.3);
    EXPECT_LT(Level(windows, 0, onset - 1), kSilent);
    // Each 0.6 s stretch is 12 windows. Windows 2 to 9 after the onset lie inside the first
    // stretch and 15 to 22 inside the second, both clear of the change at window 12.
    const double half = Level(windows, onset + 2, onset + 9);
    const double full = Level(windows, onset + 15, onset + 22);
    EXPECT_GT(half, 0.05);
    EXPECT_NEAR(full / half, 2.0, 0.1) << Describe(windows);
    EXPECT_NEAR(windows[size_t(onset + 4)].frequency, 440, 40);
}

TEST_F(AudioOutput, FadesInFromSilenceOverTheFadeTime)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("tone.wav", "sine 440"));
    ASSERT_TRUE(FormatOf(audio));
    Wait(0.3);
    Audio::Func_Play(audio, 1.0f, 1, true, 1.0f, {}, false, 0, 0);
    TickFor(audio, 1.5);
    const std::vector<Window> windows = Rendered();
    const int start = FirstLoud(windows, kSilent);
    ASSERT_GE(start, 0) << Describe(windows);
    // The 1 s fade takes 20 windows, so windows 23 to 28 lie after its end and before the 1.5 s of
    // ticking runs out.
    const double full = Level(windows, start + 23, start + 28);
    ASSERT_GT(full, 0.1) << Describe(windows);
    EXPECT_LT(windows[size_t(start)].Peak(), 0.15 * full);
    // The fade is linear: window 5 begins 0.25 s in, at a quarter of full volume, and window 10
    // begins at half.
    EXPECT_NEAR(windows[size_t(start + 5)].Peak() / full, 0.25, 0.1) << Describe(windows);
    EXPECT_NEAR(windows[size_t(start + 10)].Peak() / full, 0.5, 0.1) << Describe(windows);
    // The volume may never drop during the fade, with 3% of full volume allowed for measuring
    // noise.
    for (int i = start + 1; i < start + 20; ++i)
        EXPECT_GE(windows[size_t(i)].Peak(), windows[size_t(i - 1)].Peak() - 0.03 * full) << "at window " << i;
}

TEST_F(AudioOutput, PausesAndStopsAlongAFadeAndThenFallsSilent)
{
    struct Case {
        const char* name;
        void (*operation)(const QEN::StrongPtr<Root::Audio>&, float, bool);
        float fade;
    } cases[] = {
        { "pause with fade", &Audio::Func_Pause, 0.5f },
        { "stop with fade", &Audio::Func_Stop, 0.5f },
        { "stop at once", &Audio::Func_Stop, 0.0f },
        { "pause at once", &Audio::Func_Pause, 0.0f },
    };
    std::vector<QEN::StrongPtr<Root::Audio>> audios;
    for (size_t i = 0; i < std::size(cases); ++i) {
        audios.push_back(MakeAudio(MakeClip("tone.wav", "sine 440")));
        ASSERT_TRUE(FormatOf(audios.back()));
    }
    Wait(0.2);
    std::vector<double> played;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Stopwatch clock;
        Audio::Func_Play(audios[i], 1.0f, 1, true, 0, {}, false, 0, 0);
        Wait(0.4);
        // A wait can overrun, so the time really played is taken just before the operation and
        // used for the expected length.
        played.push_back(clock.Seconds());
        cases[i].operation(audios[i], cases[i].fade, false);
        // After the longest fade of 0.5 s this leaves about 0.4 s of silence, enough to separate
        // this case's run from the next.
        TickFor(audios[i], 0.9);
    }
    const std::vector<Window> windows = Rendered();
    const auto runs = LoudRuns(windows, kSilent);
    // With exactly one run per case, run i belongs to case i.
    ASSERT_EQ(runs.size(), std::size(cases)) << Describe(windows);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto [first, last] = runs[i];
        const double full = Level(windows, first + 1, first + 6);
        ASSERT_GT(full, 0.1);
        // Full until the operation, then the fade down to silence.
        const double sounding = windows[size_t(last)].start + 0.05 - windows[size_t(first)].start;
        EXPECT_NEAR(sounding, played[i] + cases[i].fade, 0.1) << Describe(windows);
        // Window 6 ends 0.35 s after the start, before the operation at 0.4 s, so the fade must
        // not have begun.
        EXPECT_GT(windows[size_t(first + 6)].Peak(), 0.9 * full);
        if (cases[i].fade > 0) {
            // The operation comes 8 windows in, and half the fade is fade / 2 / 0.05 windows,
            // which is fade / 0.1. A 0.5 s fade gives first + 13, where about half the volume is
            // left.
            const int middle = first + 8 + int(cases[i].fade / 0.1);
            EXPECT_GT(windows[size_t(middle)].Peak(), 0.2 * full) << Describe(windows);
            EXPECT_LT(windows[size_t(middle)].Peak(), 0.8 * full) << Describe(windows);
        }
        // Silent until the next case starts.
        EXPECT_GE(i + 1 < std::size(cases) ? runs[i + 1].first - last : 5, 5);
    }
}

TEST_F(AudioOutput, ResumeFadesBackToThePausedVolume)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("tone.wav", "sine 440"));
    ASSERT_TRUE(FormatOf(audio));
    Wait(0.2);
    Audio::Func_Play(audio, 0.6f, 1, true, 0, {}, false, 0, 0);
    Wait(0.4);
    Audio::Func_Pause(audio, 0, false);
    const Stopwatch clock;
    Wait(0.4);
    const double pausedFor = clock.Seconds();
    Audio::Func_Resume(audio, 0.5f, false);
    TickFor(audio, 1.0);
    const std::vector<Window> windows = Rendered();
    const auto runs = LoudRuns(windows, kSilent);
    ASSERT_EQ(runs.size(), 2u) << Describe(windows);
    // The first and last windows of the run may be only partly filled, so they are left out.
    const double paused = Level(windows, runs[0].first + 1, runs[0].second - 1);
    const int resumed = runs[1].first;
    EXPECT_NEAR((runs[1].first - runs[0].second) * 0.05, pausedFor, 0.1);
    // The library mixes its first block after a resume from the gain the pause left, then follows the volume set.
    EXPECT_LT(windows[size_t(resumed + 2)].Peak(), 0.5 * paused) << Describe(windows);
    for (int i = resumed + 3; i < resumed + 10; ++i)
        EXPECT_GE(windows[size_t(i)].Peak(), windows[size_t(i - 1)].Peak() - 0.03 * paused) << "at window " << i;
    // Window 6 begins 0.3 s into the 0.5 s fade, at 0.6 of the paused volume. From window 11 the
    // fade is over and the volume must be back in full.
    EXPECT_NEAR(windows[size_t(resumed + 6)].Peak() / paused, 0.6, 0.15) << Describe(windows);
    EXPECT_NEAR(Level(windows, resumed + 11, resumed + 16) / paused, 1.0, 0.05) << Describe(windows);
}

TEST_F(AudioOutput, SeekStartsWhereTheTimeSaysInBuffersAndStreams)
{
    // One second of 440 Hz, then one of 880 Hz.
    const std::string wav = MakeClip("steps.wav", "sine 440 : synth 1 sine 880");
    const std::string ogg = MakeClip("steps.ogg", "sine 440 : synth 1 sine 880");
    QEN::StrongPtr<Root::Audio> buffer = MakeAudio(wav);
    QEN::StrongPtr<Root::Audio> stream = MakeAudio(ogg, true);
    ASSERT_TRUE(FormatOf(buffer));
    ASSERT_TRUE(FormatOf(stream));
    Wait(0.2);
    for (const auto& audio : { buffer, stream }) {
        Audio::Func_Play(audio, 1.0f, 1, false, 0, {}, false, 0, 0);
        // Play comes first because a seek moves existing records. Pausing holds the sound while
        // the position changes, and the resume then continues from the new one.
        Audio::Func_Pause(audio, 0, false);
        Audio::Func_Seek(audio, Root::Time::_New3(1.0));
        Audio::Func_Resume(audio, 0, false);
        // The second left after the seek ends by itself, and the remaining 0.4 s of silence
        // separates the two runs.
        Wait(1.4);
    }
    const std::vector<Window> windows = Rendered();
    const auto runs = LoudRuns(windows, 1e-3);
    ASSERT_EQ(runs.size(), 2u) << Describe(windows);
    for (const auto& [first, last] : runs) {
        // Only the second half plays: 880 Hz for about one second. The sound plays from its start between Play and
        // Pause; on a busy machine that stretch can reach into the run's second window, so the frequency is judged
        // from the third.
        EXPECT_NEAR(last - first + 1, 20, 2) << Describe(windows);
        for (int i = first + 2; i < last; ++i)
            EXPECT_NEAR(windows[size_t(i)].frequency, 880, 60) << "at window " << i;
    }
}

TEST_F(AudioOutput, PitchScalesTheFrequencyAndLoopRepeats)
{
    struct Case {
        const char* name;
        float pitch;
        bool loop;
        double frequency;
        int windows; // about how long it sounds; 0: as long as it was left playing
    } cases[] = {
        { "pitch 1", 1.0f, false, 440, 6 },
        { "pitch 2", 2.0f, false, 880, 3 },
        { "loop", 1.0f, true, 440, 0 },
    };
    std::vector<QEN::StrongPtr<Root::Audio>> audios;
    for (size_t i = 0; i < std::size(cases); ++i) {
        audios.push_back(MakeAudio(MakeClip("short.wav", "sine 440", 0.3)));
        ASSERT_TRUE(FormatOf(audios.back()));
    }
    Wait(0.2);
    std::vector<double> played;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Stopwatch clock;
        Audio::Func_Play(audios[i], 1.0f, cases[i].pitch, cases[i].loop, 0, {}, false, 0, 0);
        Wait(0.8);
        played.push_back(clock.Seconds());
        Audio::Func_Stop(audios[i], 0, false);
        Wait(0.3);
    }
    const std::vector<Window> windows = Rendered();
    const auto runs = LoudRuns(windows, 1e-3);
    // This also checks the loop: a silent window between two repeats would split its run and raise
    // the count.
    ASSERT_EQ(runs.size(), std::size(cases)) << Describe(windows);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto [first, last] = runs[i];
        // A 0.3 s clip fills 6 windows, or 3 at double pitch. The loop lasts until the stop: 0.8 s
        // is 16 windows, plus one because its ends rarely fall on window borders.
        const double expected = cases[i].windows ? cases[i].windows : played[i] / 0.05 + 1;
        EXPECT_NEAR(last - first + 1, expected, 2) << Describe(windows);
        EXPECT_NEAR(windows[size_t(first + 1)].frequency, cases[i].frequency, 50);
    }
}

TEST_F(AudioOutput, PlacesMonoSoundsAroundTheListener)
{
    struct Case {
        const char* name;
        Root::Vector3 position;
        bool relative;
        Root::Vector3 listener;
        bool left;
        bool right;
    } cases[] = {
        { "to the right", { 0, 5, 0 }, false, {}, false, true },
        { "to the left", { 0, -5, 0 }, false, {}, true, false },
        { "ahead", { 5, 0, 0 }, false, {}, true, true },
        { "beyond a moved listener", { 0, 5, 0 }, false, { 0, 10, 0 }, true, false },
        // A relative position is in the library's listener frame, which the listener values do not move or turn.
        { "relative to a moved listener", { 5, 0, 0 }, true, { 0, 10, 0 }, false, true },
    };
    std::vector<QEN::StrongPtr<Root::Audio>> audios;
    for (size_t i = 0; i < std::size(cases); ++i) {
        audios.push_back(MakeAudio(MakeClip("tone.wav", "sine 440")));
        ASSERT_TRUE(FormatOf(audios.back()));
    }
    Wait(0.2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Every case sets the listener, even to the origin, so that a moved one does not carry
        // over. The tick comes before the play so that the sound starts with the listener in
        // place.
        Audio::ListenerPosition = cases[i].listener;
        Audio::Func_Tick();
        // Range and falloff of 0 give no attenuation, so distance does not change the loudness and
        // only the direction matters.
        Audio::Func_Play(audios[i], 1.0f, 1, true, 0, cases[i].position, cases[i].relative, 0, 0);
        Wait(0.4);
        Audio::Func_Stop(audios[i], 0, false);
        Wait(0.3);
    }
    const std::vector<Window> windows = Rendered();
    const auto runs = LoudRuns(windows, 1e-3);
    ASSERT_EQ(runs.size(), std::size(cases)) << Describe(windows);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        double left = 0;
        double right = 0;
        for (int w = runs[i].first + 1; w < runs[i].second; ++w) {
            left = std::max(left, windows[size_t(w)].left);
            right = std::max(right, windows[size_t(w)].right);
        }
        const double louder = std::max(left, right);
        ASSERT_GT(louder, 0.05);
        // A channel counts as heard above a fifth of the louder one. With 0.3 on the left, 0.02 on
        // the right is below 0.06 and counts as silent.
        EXPECT_EQ(left > 0.2 * louder, cases[i].left) << left << " " << right;
        EXPECT_EQ(right > 0.2 * louder, cases[i].right) << left << " " << right;
    }
}
