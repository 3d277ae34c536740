// The audio format: imports from files and memory, the class-wide list, copies, termination, the fade tick and the
// length it answers for its resource.
#include "AudioTestSupport.h"

#include "API/Audio/RFAudioInternal.h"

#include "Base/LogCapture.h"
#include "TestPaths.h"

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include <sys/resource.h>

using namespace AudioTest;
using Root::Enum_LogLevel;

// Gives tests a direct call to Func_Import on a format they attach themselves, so they see its raw
// 0 or 1. FormatOf, in contrast, goes through the resource's conversion and gives back only the
// format.
class RFAudioFixture : public AudioApi {
protected:
    // A format of the resource that imports from the resource's first format.
    QEN::StrongPtr<Audio::RFAudio> Imported(const QEN::StrongPtr<Root::Audio>& audio, int32_t& result)
    {
        QEN::StrongPtr<Audio::RFAudio> format = Audio::RFAudio::Func__New();
        // Taken before the new format is appended, so entry 0 is the filenames or memory format
        // that MakeAudio or MakeMemoryAudio put there. The new format must join the resource
        // before it imports: one without a resource imports nothing, and the choice between buffer
        // and stream is set on the resource.
        QEN::StrongPtr<Root::ResourceFormat> source = audio->Formats[0];
        audio->AddFormat(format);
        result = format->Func_Import(source);
        return format;
    }
};

TEST_F(RFAudioFixture, ImportsFilesAndMemoryIntoABufferOrAStream)
{
    const std::string wav = MakeClip("import.wav", "sine 440");
    const std::string ogg = MakeClip("import.ogg", "sine 440");
    const std::string junk = "junk.wav";
    // The temporary stream closes at the end of this statement, so the text is on disk before an
    // import opens it.
    std::ofstream(Scratch() / junk) << "not a sound";
    // The resource holds the relative name, which resolves from the working folder that Scratch
    // set, but the error names the absolute path.
    const std::string absoluteJunk = (Scratch() / junk).string();
    struct Case {
        const char* name;
        std::string path; // empty: memory of bytes
        std::string bytes;
        bool streaming;
        int32_t result;
        std::string message;
        // A streamed sound gets its one music object at import, even when opening fails; a decoded
        // one gets only a buffer, also on failure. So neither member tells success from failure:
        // only the result and the class-wide list do.
        size_t sources;
        bool buffer;
    } cases[] = {
        { "wav", wav, "", false, 1, "", 0, true },
        { "ogg decoded", ogg, "", false, 1, "", 0, true },
        { "ogg streamed", ogg, "", true, 1, "", 1, false },
        { "unreadable file", junk, "", false, 0, "Could not load audio file: " + absoluteJunk, 0, true },
        { "unreadable stream", junk, "", true, 0, "Could not load audio file: " + absoluteJunk, 1, false },
        { "wav in memory", "", ReadText(wav), false, 1, "", 0, true },
        { "ogg streamed from memory", "", ReadText(ogg), true, 1, "", 1, false },
        { "junk in memory", "", "12345", false, 0, "Could not load audio from memory of size: 5", 0, true },
        { "junk streamed from memory", "", "12345", true, 0, "Could not load audio from memory of size: 5", 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Root::Audio> audio
            = c.path.empty() ? MakeMemoryAudio(c.bytes, c.streaming) : MakeAudio(c.path, c.streaming);
        QEN::LogCapture log;
        // Neither 0 nor 1, so a result that was never written fails the check.
        int32_t result = -1;
        QEN::StrongPtr<Audio::RFAudio> format = Imported(audio, result);
        EXPECT_EQ(result, c.result);
        if (c.message.empty())
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        else
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, c.message)) << log.Text();
        EXPECT_EQ(format->Sources.size(), c.sources);
        EXPECT_EQ(bool(format->Buffer), c.buffer);
        // Only a successful import enters the class-wide list. The count of 1 also relies on the
        // case before having left the list empty, which its Func_Terminate sees to.
        EXPECT_EQ(Audio::RFAudio::Audios.size(), c.result == 1 ? 1u : 0u);
        if (c.sources == 1) {
            const Audio::ResourceAudioSource& record = format->Sources[0];
            ASSERT_TRUE(dynamic_cast<sf::Music*>(record.Source));
            // State is not the playback status: a fresh record already says E_Play while its music
            // object is still stopped.
            EXPECT_EQ(record.State, Audio::Enum_ResourceAudioSourceState::E_Play);
            EXPECT_EQ(record.Engine, nullptr);
            EXPECT_EQ(record.VolumeTween, Root::Tween());
            EXPECT_EQ(record.Source->getStatus(), sf::SoundSource::Stopped);
        }
        // Runs after refused imports too, so it has to cope with a format that holds a buffer or a
        // stream but has no entry in the list.
        format->Func_Terminate();
        EXPECT_TRUE(Audio::RFAudio::Audios.empty());
        EXPECT_TRUE(format->Sources.empty());
        EXPECT_FALSE(format->Buffer);
    }
}

TEST_F(RFAudioFixture, AHeaderClaimingTheMostSamplesCostsOnlyTheSamplesThere)
{
    // A clip whose data chunk claims 256 MiB, the most a loaded sound holds: the import is refused, as for any file
    // shorter than its header says, without a buffer of the claimed size first.
    std::string bytes = ReadText(MakeClip("claims.wav", "sine 440"));
    const size_t data = bytes.find("data");
    // Without this stop, npos + 4 would wrap to 3 and the replacement would damage the start of
    // the file instead of the chunk size.
    ASSERT_NE(data, std::string::npos);
    // Two bytes for each 16-bit sample put the claim exactly at the limit and not past it, so the
    // refusal has to come from the missing samples and not from the length check.
    const uint32_t claimed = uint32_t(Audio::detail::kMaxBufferedSamples * 2);
    // The chunk size is the four bytes right after the "data" tag. It is copied in the machine's
    // own byte order, which matches the WAV order on a little-endian machine.
    bytes.replace(data + 4, 4, reinterpret_cast<const char*>(&claimed), 4);
    QEN::StrongPtr<Root::Audio> audio = MakeMemoryAudio(bytes, false);
    rusage before {};
    // ru_maxrss is the highest memory use of the process so far, in kilobytes on Linux, so the
    // difference between the two readings shows only growth beyond the earlier peak.
    getrusage(RUSAGE_SELF, &before);
    QEN::LogCapture log;
    int32_t result = -1;
    QEN::StrongPtr<Audio::RFAudio> format = Imported(audio, result);
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(result, 0);
    // The message gives the real number of bytes handed over, not the size the header claims.
    EXPECT_TRUE(log.Contains(
        Enum_LogLevel::E_Error, "Could not load audio from memory of size: " + std::to_string(bytes.size())))
        << log.Text();
    // 256 * 1024 kilobytes is 256 MiB, the size the header claims.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "peak kilobytes grew by this much";
}

TEST_F(RFAudioFixture, RefusesAWavWhoseDataComesBeforeItsFormat)
{
    // The decoder would divide by a sample size it never read: refused before it sees the bytes, as a file and
    // from memory, decoded and streamed.
    const std::string format
        = std::string("fmt ") + std::string("\x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 20);
    // The explicit lengths are needed because the literals contain zero bytes; without them each
    // string would end at its first zero. Another chunk stands before the data, so the wrong order
    // only shows when the chunks are walked one by one.
    const std::string bytes = std::string("RIFF\x30\0\0\0WAVE", 12) + std::string("LIST\x02\0\0\0ab", 10)
        + std::string("data\x04\0\0\0\x01\0\x02\0", 12) + format;
    const std::string path = (Scratch() / "data-first.wav").string();
    std::ofstream(path, std::ios::binary) << bytes;
    for (bool streaming : { false, true }) {
        for (bool memory : { false, true }) {
            SCOPED_TRACE(std::string(memory ? "memory" : "file") + (streaming ? ", streamed" : ", decoded"));
            QEN::StrongPtr<Root::Audio> audio
                = memory ? MakeMemoryAudio(bytes, streaming) : MakeAudio("data-first.wav", streaming);
            QEN::LogCapture log;
            int32_t result = -1;
            Imported(audio, result);
            EXPECT_EQ(result, 0);
            const std::string message = memory
                ? "Could not load audio from memory of size: " + std::to_string(bytes.size())
                : "Could not load audio file: " + path;
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, message)) << log.Text();
        }
    }
}

TEST_F(RFAudioFixture, RefusesAFlacThatOpensWithoutChannels)
{
    // A damaged stream header leaves the channel count 0, and the library's seek, which starts every stream,
    // divides by it.
    const std::string bytes
        = ReadText(std::string(QENTest::SourceFolder()) + "/tests/fuzz/corpus/audio/flac-without-channels");
    // ReadText gives an empty string for a file it cannot open. Empty bytes would be refused as
    // well, and the test would pass without having met the damaged header.
    ASSERT_FALSE(bytes.empty());
    const std::string path = (Scratch() / "no-channels.flac").string();
    std::ofstream(path, std::ios::binary) << bytes;
    for (bool streaming : { false, true }) {
        for (bool memory : { false, true }) {
            SCOPED_TRACE(std::string(memory ? "memory" : "file") + (streaming ? ", streamed" : ", decoded"));
            QEN::StrongPtr<Root::Audio> audio
                = memory ? MakeMemoryAudio(bytes, streaming) : MakeAudio("no-channels.flac", streaming);
            QEN::LogCapture log;
            int32_t result = -1;
            Imported(audio, result);
            EXPECT_EQ(result, 0);
            const std::string message = memory
                ? "Could not load audio from memory of size: " + std::to_string(bytes.size())
                : "Could not load audio file: " + path;
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, message)) << log.Text();
        }
    }
}

TEST_F(RFAudioFixture, RefusesHeadersThatClaimMoreChannelsOrAHigherRateThanTheLibraryPlays)
{
    // A stream buffers one second of samples as the header counts them: a damaged rate would make it gigabytes.
    auto wav = [](uint16_t channels, uint32_t rate) {
        // Writes the low byte first and drops what does not fit: le(8000, 4) gives 40 1F 00 00 in
        // hexadecimal.
        auto le = [](uint32_t value, int bytes) {
            std::string out;
            for (int i = 0; i < bytes; ++i)
                out += char(value >> (8 * i));
            return out;
        };
        // Four frames of 16-bit samples, so nine channels make 9 * 2 * 4 = 72 bytes. The data is
        // as long as the header says, which leaves the channel count or the rate as the only
        // reason to refuse.
        const std::string samples(size_t(channels) * 2 * 4, '\x10');
        // 36 counts the header bytes after the RIFF size: 4 for "WAVE", 8 + 16 for the format
        // chunk and 8 for the head of the data chunk. The derived fields wrap for the extreme
        // cases: 65535 channels give a frame size of 131070, of which two bytes keep 65534.
        return "RIFF" + le(uint32_t(36 + samples.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(channels, 2)
            + le(rate, 4) + le(rate * channels * 2, 4) + le(channels * 2u, 2) + le(16, 2) + "data"
            + le(uint32_t(samples.size()), 4) + samples;
    };
    // The cases stand on both sides of each limit and fix both as inclusive: 768000 loads and
    // 768001 does not, eight channels load and nine do not.
    const struct {
        const char* what;
        std::string bytes;
        bool loads;
    } cases[] = {
        { "a rate of four gigahertz", wav(1, 0xF9001F40u), false },
        { "a rate just past 768 kHz", wav(2, 768001), false },
        { "nine channels", wav(9, 8000), false },
        { "65535 channels", wav(65535, 8000), false },
        { "768 kHz", wav(1, 768000), true },
        { "eight channels", wav(8, 48000), true },
    };
    for (const auto& c : cases) {
        const std::string path = (Scratch() / "claims.wav").string();
        // Each case replaces the file of the one before, and the temporary stream is closed before
        // the imports below read it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        for (bool streaming : { false, true }) {
            for (bool memory : { false, true }) {
                SCOPED_TRACE(
                    std::string(c.what) + (memory ? ", memory" : ", file") + (streaming ? ", streamed" : ", decoded"));
                QEN::StrongPtr<Root::Audio> audio
                    = memory ? MakeMemoryAudio(c.bytes, streaming) : MakeAudio("claims.wav", streaming);
                QEN::LogCapture log;
                int32_t result = -1;
                Imported(audio, result);
                EXPECT_EQ(result, c.loads ? 1 : 0) << log.Text();
                const std::string message = memory
                    ? "Could not load audio from memory of size: " + std::to_string(c.bytes.size())
                    : "Could not load audio file: " + path;
                // Checks both directions: the error must be there when the header is refused and
                // absent when the sound loads.
                EXPECT_EQ(log.Contains(Enum_LogLevel::E_Error, message), !c.loads) << log.Text();
            }
        }
    }
}

TEST_F(RFAudioFixture, ImportsNothingFromListsOfTwoOrNoneOrOtherFormats)
{
    const std::string wav = MakeClip("import.wav", "sine 440");
    QEN::StrongPtr<Root::Audio> two = MakeAudio(wav);
    // A second entry in the same list: an import takes a list of exactly one file, even when both
    // entries name the same good clip.
    two->FindFormatAs<Root::RFFilenames>()->Files.emplace_back().Path = wav;
    // Empty bytes still make one memory file, so the list has to be cleared to hold none.
    QEN::StrongPtr<Root::Audio> none = MakeMemoryAudio("");
    none->FindFormatAs<Root::RFMemoryFiles>()->Files.clear();
    QEN::LogCapture log;
    int32_t result = -1;
    // The comma runs the import first and then reads the result it wrote; the returned format is
    // not needed.
    EXPECT_EQ((Imported(two, result), result), 0);
    EXPECT_EQ((Imported(none, result), result), 0);
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(wav);
    // This import succeeds and lists the format. The empty list at the end therefore also shows
    // that a later import answering 0 takes an existing entry out again.
    QEN::StrongPtr<Audio::RFAudio> format = Imported(audio, result);
    EXPECT_EQ(format->Func_Import(Audio::RFAudio::Func__New()), 0);
    EXPECT_EQ(format->Func_Import(nullptr), 0);
    // A source that does not fit is turned down quietly with 0; an error is logged only when a
    // single file or memory block fails to load.
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    EXPECT_TRUE(Audio::RFAudio::Audios.empty());
}

TEST_F(RFAudioFixture, ImportingTwiceKeepsOneListEntry)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("import.wav", "sine 440"));
    int32_t result = -1;
    QEN::StrongPtr<Audio::RFAudio> format = Imported(audio, result);
    ASSERT_EQ(result, 1);
    // The same format imports again from the same source: the sound is loaded anew, but the format
    // must not be listed a second time.
    EXPECT_EQ(format->Func_Import(audio->Formats[0]), 1);
    ASSERT_EQ(Audio::RFAudio::Audios.size(), 1u);
    EXPECT_EQ(Audio::RFAudio::Audios[0].lock(), format);
    // A destroyed format leaves the list on its way out.
    format = nullptr;
    // The list holds weak pointers, so with the local pointer gone the resource owns the format
    // alone. It was appended last, and popping it destroys it. The list must then be empty, not
    // just hold an expired entry.
    audio->Formats.pop_back();
    EXPECT_TRUE(Audio::RFAudio::Audios.empty());
}

TEST_F(RFAudioFixture, ConvertsAnAudioResourceThroughTheFormatPrototypes)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("length.wav", "sine 440", 1.5));
    QEN::StrongPtr<Root::Audio> stream = MakeAudio(MakeClip("length.ogg", "sine 440", 0.5), true);
    // Asking for the length does not convert the resource; it stays 0 until an audio format
    // exists.
    EXPECT_EQ(audio->Get_Length().Get_TotalMicroseconds(), 0.0) << "no format yet";
    ASSERT_TRUE(FormatOf(audio));
    ASSERT_TRUE(FormatOf(stream));
    // 1.5 s at 44100 Hz is 66150 samples, which divides back to exactly 1500000 microseconds, so
    // the decoded clip can be compared without a tolerance.
    EXPECT_EQ(audio->Get_Length().Get_TotalMicroseconds(), 1.5e6);
    EXPECT_NEAR(stream->Get_Length().Get_TotalSeconds(), 0.5, 1e-3);
    // One entry for each converted resource; the prototypes that SetUp makes are not in the list.
    EXPECT_EQ(Audio::RFAudio::Audios.size(), 2u);
}

TEST_F(RFAudioFixture, AnswersCanImportOnlyForAudioResourcesFromFilesOrMemory)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("import.wav", "sine 440"));
    // Three formats differ only in their owner: this one joins an audio resource, "alone" has none
    // and "foreign" joins a plain resource. The answer depends on both the owner and the source
    // type, so only the first may say yes.
    QEN::StrongPtr<Audio::RFAudio> format = Audio::RFAudio::Func__New();
    QEN::StrongPtr<Audio::RFAudio> alone = Audio::RFAudio::Func__New();
    audio->AddFormat(format);
    QEN::StrongPtr<Root::Resource> other = Root::Resource::Func__New();
    QEN::StrongPtr<Audio::RFAudio> foreign = Audio::RFAudio::Func__New();
    other->AddFormat(foreign);
    struct Case {
        const char* type;
        bool audio;
    } cases[] = { { "Root.RFFilenames", true }, { "Root.RFMemoryFiles", true }, { "Root.RFCacheFiles", false },
        { "Root.RFNull", false }, { "Audio.RFAudio", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QEN::StrongPtr<Root::APINode> type = QEN::gAPI->Find(c.type);
        ASSERT_TRUE(type);
        EXPECT_EQ(format->Func_CanImport(type), c.audio);
        EXPECT_FALSE(foreign->Func_CanImport(type));
        // A format made on its own has no resource: it imports nothing instead of stopping.
        EXPECT_FALSE(alone->Func_CanImport(type));
        EXPECT_FALSE(format->Func_CanExport(type));
    }
    // The source is a good file, so the 0 comes only from the missing resource.
    EXPECT_EQ(alone->Func_Import(audio->Formats[0]), 0);
    EXPECT_EQ(format->Get_FileFilters(), "Audio Files (*.ogg;*.wav)|*.ogg;*.wav|");
    EXPECT_EQ(format->Func_Export(audio->Formats[0]), 0);
}

TEST_F(RFAudioFixture, CopiesShareTheBufferAndStartWithoutPlayingObjects)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("import.wav", "sine 440"));
    QEN::StrongPtr<Audio::RFAudio> format = FormatOf(audio);
    ASSERT_TRUE(format);
    // A decoded sound has no source records until it is played; this call adds the first.
    Audio::Func_Play(audio, 1, 1, true, 0, {}, false, 0, 0);
    ASSERT_EQ(format->Sources.size(), 1u);

    QEN::StrongPtr<Audio::RFAudio> clone = QEN::StaticCast<Audio::RFAudio>(format->AbstractClone());
    EXPECT_EQ(clone->Buffer, format->Buffer);
    EXPECT_TRUE(clone->Sources.empty());
    // Equality takes the source records into account as well as the buffer, so a copy differs from
    // an original that is playing.
    EXPECT_FALSE(*clone == *format) << "the original holds a playing object";
    QEN::StrongPtr<Audio::RFAudio> target = FormatOf(MakeAudio(MakeClip("other.wav", "sine 880")));
    // MakeAudio put its resource last in m_resources, so back() is the target's. Playing it gives
    // the target a sound over its old buffer, which Overwrite has to drop together with that
    // buffer.
    Audio::Func_Play(m_resources.back(), 1, 1, true, 0, {}, false, 0, 0);
    target->Overwrite(format);
    EXPECT_EQ(target->Buffer, format->Buffer);
    EXPECT_TRUE(target->Sources.empty());
    // The two entries are the original and the target, both listed by their own import; neither
    // cloning nor overwriting adds one.
    EXPECT_EQ(Audio::RFAudio::Audios.size(), 2u) << "copies are not listed";

    // Each object goes exactly once, and the buffer outlives the sounds over it.
    format->Func_Terminate();
    // Terminating the original gives up only its own share of the buffer.
    EXPECT_TRUE(clone->Buffer);
    EXPECT_TRUE(*clone == *target);
    const sf::SoundBuffer* shared = clone->Buffer.get();
    // SFML detaches the sounds of a buffer that is destroyed, so this probe would lose its buffer
    // pointer if the buffer went away.
    sf::Sound probe(*shared);
    clone = nullptr;
    // Only the local pointer goes: the target stays alive in its resource and keeps the shared
    // buffer, while the clone has no other owner.
    target = nullptr;
    EXPECT_EQ(probe.getBuffer(), shared);
}

TEST_F(RFAudioFixture, TickCarriesRunningFadesAndActsWhenTheyEnd)
{
    // Overlapping lets each play add a record; the three plays below then give three records to
    // compare.
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("import.wav", "sine 440"), false, true);
    QEN::StrongPtr<Audio::RFAudio> format = FormatOf(audio);
    ASSERT_TRUE(format);
    for (int i = 0; i < 3; ++i)
        Audio::Func_Play(audio, 0.8f, 1, true, 0, {}, false, 0, 0);
    ASSERT_EQ(format->Sources.size(), 3u);
    Audio::Func_Stop(audio, 2.0f, false); // first record fades out over 2 s
    // The second record paused at once, as a pause without fade leaves it.
    format->Sources[1].VolumeTween = Root::Tween(0.8f, 0.0f, 0.0f);
    format->Sources[1].State = Audio::Enum_ResourceAudioSourceState::E_Pause;
    format->Sources[1].Source->pause();
    // The tick reads its time step from this setting, so the fade advances by half a second for
    // each call however little real time passes.
    Root::ValueSettings::SetTickInterval(0.5);
    // The fade goes from 0.8 to 0 over 2 s, so each tick of 0.5 s takes off 0.2. On SFML's scale
    // of 0 to 100 that is 80 down to 60, 40, 20 and 0.
    const float expected[] = { 60.0f, 40.0f, 20.0f, 0.0f };
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        format->Func_Tick();
        EXPECT_NEAR(format->Sources[0].Source->getVolume(), expected[step], 1e-3);
        // The sound plays on through the fade and stops only in the fourth tick, when the fade
        // reaches its end and the record's E_Stop is carried out.
        EXPECT_EQ(
            format->Sources[0].Source->getStatus(), step < 3 ? sf::SoundSource::Playing : sf::SoundSource::Stopped);
        // A fade of time 0 does not run: the tick leaves the paused record and the untouched one alone.
        EXPECT_EQ(format->Sources[1].Source->getStatus(), sf::SoundSource::Paused);
        EXPECT_NEAR(format->Sources[2].Source->getVolume(), 80.0f, 1e-3);
    }
    // A sound that has faded out stays in the list as a stopped record; the tick does not remove
    // it.
    EXPECT_EQ(format->Sources.size(), 3u);
    EXPECT_EQ(format->Sources[0].State, Audio::Enum_ResourceAudioSourceState::E_Stop);
}

TEST_F(RFAudioFixture, KeepsTheListInOrderThroughItsNativeOperations)
{
    QEN::StrongPtr<Audio::RFAudio> a = Audio::RFAudio::Func__New();
    QEN::StrongPtr<Audio::RFAudio> b = Audio::RFAudio::Func__New();
    QEN::StrongPtr<Audio::RFAudio> c = Audio::RFAudio::Func__New();
    auto& list = Audio::RFAudio::Audios;
    list = { a->GetWeakThis(), b->GetWeakThis() };
    // The first argument is the entry to insert before: a, b becomes a, c, b.
    Audio::RFAudio::Func__Insert_Audios(b->GetWeakThis(), c->GetWeakThis());
    // No entry matches this "before", so nothing is inserted; the value is not appended instead.
    Audio::RFAudio::Func__Insert_Audios(Audio::RFAudio::Func__New()->GetWeakThis(), a->GetWeakThis());
    ASSERT_EQ(list.size(), 3u) << "an expired 'before' matches no live entry";
    EXPECT_EQ(list[1].lock(), c);
    QEN::LogCapture log;
    // With three entries the valid indices are 0 to 2. Index 5 is logged and leaves the list as it
    // was.
    Audio::RFAudio::Func__SetAt_Audios(5, a->GetWeakThis());
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid 'Audio.RFAudio' array index: 5, size: 3")) << log.Text();
    // Replaces b at the last valid index, so c now stands in the list twice: setting an entry does
    // not look for duplicates.
    Audio::RFAudio::Func__SetAt_Audios(2, c->GetWeakThis());
    EXPECT_EQ(list[0].lock(), a);
    EXPECT_EQ(list[2].lock(), c);
    list.clear();
}

TEST_F(RFAudioFixture, MemoryStreamsReadBytesTheFormatKeeps)
{
    const std::string bytes = ReadText(MakeClip("memory.ogg", "sine 440"));
    QEN::StrongPtr<Root::Audio> audio = MakeMemoryAudio(bytes, true);
    QEN::StrongPtr<Audio::RFAudio> format = FormatOf(audio);
    ASSERT_TRUE(format);
    ASSERT_EQ(format->Sources.size(), 1u);
    // The memory file changes under the playing stream: the stream must not notice.
    Root::StreamMemory& stream = audio->FindFormatAs<Root::RFMemoryFiles>()->Files[0].Stream;
    // First other bytes of the same length, then none at all: a stream that still read the
    // resource's memory would meet junk or lose its data.
    stream.Set_Data(std::string(bytes.size(), '\xAA'));
    stream.Set_Data("");
    Audio::Func_Play(audio, 1, 1, false, 0, {}, false, 0, 0);
    // Playback follows the real clock, so the test has to wait. 0.3 s lies well inside the
    // one-second clip and leaves room for a late start before the 0.1 s checked below.
    Wait(0.3);
    EXPECT_EQ(format->Sources[0].Source->getStatus(), sf::SoundSource::Playing);
    EXPECT_GT(Audio::Func_GetSeek(audio).Get_TotalSeconds(), 0.1);
}

TEST_F(RFAudioFixture, EachFormatTicksThroughItsOwnTickEntryUntilItIsDestroyed)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("import.wav", "sine 440"));
    QEN::StrongPtr<Audio::RFAudio> format = FormatOf(audio);
    ASSERT_TRUE(format);
    auto entryOf = [](const Audio::RFAudio* object) -> Root::Callback* {
        for (Root::Callback& callback : Root::SystemInfo::GetTicks()) {
            // Compares addresses only and never follows the pointer, so the search also works for
            // an object that has been destroyed, as at the end of this test.
            if (callback.ThisPointer == object && callback.DebugFunctionPath == "Audio.RFAudio.Tick")
                return &callback;
        }
        return nullptr;
    };
    Root::Callback* entry = entryOf(format.Ptr());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->TickCallInterval, 0.0f);
    Audio::Func_Play(audio, 1, 1, true, 0, {}, false, 0, 0);
    Audio::Func_Stop(audio, 1.0f, false);
    // A quarter of the one-second fade from full volume: 100 goes down to 75 with one call of the
    // entry.
    Root::ValueSettings::SetTickInterval(0.25);
    entry->Func_CallVoid();
    EXPECT_NEAR(format->Sources[0].Source->getVolume(), 75.0f, 1e-3);

    // The plug-in hooks reach the module through their nodes as the plug-in lifecycle calls them.
    Root::StreamMemory none;
    // The end hook takes no arguments, hence the empty stream, and it stops the sound at once
    // although its fade is still running.
    QEN::gAPI->Find("Audio.PluginEnd")->Func_Call(none, nullptr);
    EXPECT_EQ(format->Sources[0].Source->getStatus(), sf::SoundSource::Stopped);
    Root::StreamMemory config;
    config.Func_WritePointer(nullptr);
    QEN::gAPI->Find("Audio.PluginStart")->Func_Call(config, nullptr);
    EXPECT_EQ(config.Get_Seek(), config.Get_Size()) << "the start reads its one pointer";

    // The address is kept as a plain pointer, because a strong one would keep the format alive.
    // Both owners, the local pointer and the resource, have to let go before the tick entry
    // disappears.
    const Audio::RFAudio* gone = format.Ptr();
    format = nullptr;
    audio->Formats.pop_back();
    EXPECT_FALSE(entryOf(gone));
}

// A sound longer than a loaded sound holds (2 GiB of samples, here a sparse file) is refused before its decode would
// hold the user-interface thread for seconds, with the reason after the usual line; streamed, it opens.
TEST_F(RFAudioFixture, ASoundLongerThanALoadedSoundHoldsIsRefusedUnlessStreamed)
{
    const std::filesystem::path path = Scratch() / "long.wav";
    // 2147483600 bytes are 1073741800 samples of 16 bits, eight times what a loaded sound holds.
    // Adding 36 for the RIFF size still stays below 2 GiB.
    const uint32_t dataBytes = 0x7FFFFFD0;
    std::string header = "RIFF";
    // Both helpers append to the header, so the order of the calls below is the order of the
    // fields in the file.
    auto le32 = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header.push_back(char((value >> (8 * i)) & 0xFF));
    };
    auto le16 = [&](uint16_t value) {
        header.push_back(char(value & 0xFF));
        header.push_back(char(value >> 8));
    };
    le32(36 + dataBytes);
    header += "WAVEfmt ";
    le32(16);
    le16(1);
    le16(1);
    le32(44100);
    // Bytes per second: 44100 frames of one 16-bit channel, 44100 * 2.
    le32(88200);
    le16(2);
    le16(16);
    header += "data";
    le32(dataBytes);
    {
        // The block closes the file, so the header is written out before the file is resized.
        std::ofstream file(path, std::ios::binary);
        file << header;
    }
    // Extends the file with zeros to the length its header claims. The data is then complete, and
    // the sound is refused for its length and not for missing samples.
    std::filesystem::resize_file(path, header.size() + dataBytes);
    const std::string refusal = "Could not load audio file: " + path.string() + " (" + std::to_string(dataBytes / 2)
        + " samples: a sound that is not streamed holds at most " + std::to_string(Audio::detail::kMaxBufferedSamples)
        + ")";
    for (bool streaming : { false, true }) {
        SCOPED_TRACE(streaming ? "streamed" : "loaded");
        QEN::LogCapture log;
        int32_t result = -1;
        QEN::StrongPtr<Audio::RFAudio> format = Imported(MakeAudio(path.string(), streaming), result);
        EXPECT_EQ(result, streaming ? 1 : 0);
        if (streaming)
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        else
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, refusal)) << log.Text();
        // Lets go of the sound before the next pass opens the same file and before the file is
        // removed.
        format->Func_Terminate();
    }
    std::filesystem::remove(path);
}
