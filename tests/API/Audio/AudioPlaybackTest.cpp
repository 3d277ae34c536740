// Playback without listening: the placement handed to the library, the records, fades and states each operation
// leaves, seeking and its warning, and the plug-in hooks.
#include "AudioTestSupport.h"

#include "API/Root/project/Config.h"
#include "API/Root/project/Project.h"
#include "API/Root/script/CCallback.h"
#include "API/Root/script/WaitCallback.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "WaitFrame.h"

#include <SFML/Audio/Listener.hpp>
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace AudioTest;
using Root::Enum_LogLevel;
using State = Audio::Enum_ResourceAudioSourceState;

namespace {

void PlayDefault(const QEN::StrongPtr<Root::Audio>& audio)
{
    Audio::Func_Play(audio, 1.0f, 1.0f, true, 0.0f, {}, false, 0.0f, 0.0f);
}

} // namespace

using AudioPlayback = AudioApi;

TEST(AudioPlacement, KeepsTheFormulasAndHandsOnNothingNegativeOrInfinite)
{
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float range;
        float falloff;
        float minimum;
        float attenuation;
    } cases[] = {
        { 10.0f, 0.0f, 2.475f, 495.0f * 2.475f / 7.525f },
        { 10.0f, 1.0f, 9.975f, 491.0f * 9.975f / 0.025f },
        { 4.0f, 0.5f, 2.49f, 493.0f * 2.49f / 1.51f },
        { 0.0f, 0.0f, 0.0f, 0.0f },
        { 0.0f, 1.0f, 0.0f, 0.0f },
        // A negative range counts as none.
        { -10.0f, 0.0f, 0.0f, 0.0f },
        // From a falloff of 4/3 the minimum distance reaches the range: no attenuation.
        { 10.0f, 4.0f / 3.0f, 12.475f, 0.0f },
        { 10.0f, 3.0f, 24.975f, 0.0f },
        // A falloff that makes the minimum distance negative gives no placement.
        { 10.0f, -1.0f, 0.0f, 0.0f },
        { infinity, 0.0f, 0.0f, 0.0f },
        { 10.0f, std::nanf(""), 0.0f, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " falloff " << c.falloff);
        const Audio::Placement placement = Audio::ComputePlacement(c.range, c.falloff);
        EXPECT_NEAR(placement.minimumDistance, c.minimum, 1e-4);
        EXPECT_NEAR(placement.attenuation, c.attenuation, c.attenuation * 1e-4);
    }
}

TEST_F(AudioPlayback, PlaysWithTheRequestedSettingsOnARecordOverTheBuffer)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("tone.wav", "sine 440"));
    Audio::Func_Play(nullptr, 1, 1, true, 0, {}, false, 0, 0);
    PlayDefault(audio);
    QEN::StrongPtr<Audio::RFAudio> format = audio->FindFormatAs<Audio::RFAudio>();
    ASSERT_TRUE(format);
    ASSERT_EQ(format->Sources.size(), 1u);
    auto* sound = dynamic_cast<sf::Sound*>(format->Sources[0].Source);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->getBuffer(), format->Buffer.get());
    EXPECT_EQ(sound->getVolume(), 100.0f);
    EXPECT_EQ(sound->getPitch(), 1.0f);
    EXPECT_TRUE(sound->getLoop());
    EXPECT_EQ(sound->getMinDistance(), 0.0f);
    EXPECT_EQ(sound->getAttenuation(), 0.0f);
    EXPECT_FALSE(sound->isRelativeToListener());
    EXPECT_EQ(sound->getPosition(), sf::Vector3f(0, 0, 0));
    EXPECT_EQ(sound->getStatus(), sf::SoundSource::Playing);
    EXPECT_EQ(format->Sources[0].VolumeTween, Root::Tween(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(format->Sources[0].State, State::E_Play);

    // Everything the request names reaches the same record.
    Audio::Func_Play(audio, 0.5f, 2.0f, false, 2.0f, { 1, 2, 3 }, true, 10.0f, 0.0f);
    ASSERT_EQ(format->Sources.size(), 1u);
    EXPECT_EQ(sound->getVolume(), 0.0f) << "a fade-in starts silent";
    EXPECT_EQ(sound->getPitch(), 2.0f);
    EXPECT_FALSE(sound->getLoop());
    EXPECT_NEAR(sound->getMinDistance(), 2.475f, 1e-5);
    EXPECT_NEAR(sound->getAttenuation(), 495.0f * 2.475f / 7.525f, 1e-3);
    EXPECT_TRUE(sound->isRelativeToListener());
    EXPECT_EQ(sound->getPosition(), sf::Vector3f(1, 2, 3));
    EXPECT_EQ(format->Sources[0].VolumeTween, Root::Tween(0.0f, 0.5f, 2.0f));

    // The fade-in rises with each tick until it stands at the requested volume.
    Root::ValueSettings::SetTickInterval(0.5);
    const float volumes[] = { 12.5f, 25.0f, 37.5f, 50.0f, 50.0f };
    for (float volume : volumes) {
        format->Func_Tick();
        EXPECT_NEAR(sound->getVolume(), volume, 1e-3);
    }
}

TEST_F(AudioPlayback, ReusesRecordsUnlessOverlappingNeedsAnother)
{
    QEN::StrongPtr<Root::Audio> single = MakeAudio(MakeClip("tone.wav", "sine 440"));
    QEN::StrongPtr<Root::Audio> overlapping = MakeAudio(MakeClip("tone.wav", "sine 440"), false, true);
    for (int i = 0; i < 3; ++i) {
        PlayDefault(single);
        PlayDefault(overlapping);
    }
    QEN::StrongPtr<Audio::RFAudio> one = single->FindFormatAs<Audio::RFAudio>();
    QEN::StrongPtr<Audio::RFAudio> many = overlapping->FindFormatAs<Audio::RFAudio>();
    EXPECT_EQ(one->Sources.size(), 1u);
    ASSERT_EQ(many->Sources.size(), 3u);
    // A stopped or paused record is taken again before a new one is made.
    Audio::Func_Stop(overlapping, 0, false);
    many->Sources[2].Source->pause();
    PlayDefault(overlapping);
    PlayDefault(overlapping);
    ASSERT_EQ(many->Sources.size(), 3u);
    for (const Audio::ResourceAudioSource& record : many->Sources)
        EXPECT_EQ(record.Source->getStatus(), sf::SoundSource::Playing);
    PlayDefault(overlapping);
    EXPECT_EQ(many->Sources.size(), 4u);

    // A format without a decoded buffer plays nothing and says nothing.
    QEN::LogCapture log;
    one->Func_Terminate();
    PlayDefault(single);
    EXPECT_TRUE(one->Sources.empty());
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(AudioPlayback, StreamsThroughTheImportedStreamAndOpensMoreWhenOverlapping)
{
    const std::string clip = MakeClip("tone.ogg", "sine 440");
    QEN::StrongPtr<Root::Audio> stream = MakeAudio(clip, true);
    QEN::StrongPtr<Root::Audio> overlapping = MakeAudio(clip, true, true);
    QEN::StrongPtr<Root::Audio> memory = MakeMemoryAudio(ReadText(clip), true);
    memory->Overlapping = true;
    QEN::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        PlayDefault(stream);
        PlayDefault(overlapping);
        PlayDefault(memory);
    }
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    EXPECT_EQ(stream->FindFormatAs<Audio::RFAudio>()->Sources.size(), 1u);
    EXPECT_EQ(overlapping->FindFormatAs<Audio::RFAudio>()->Sources.size(), 2u);
    QEN::StrongPtr<Audio::RFAudio> format = memory->FindFormatAs<Audio::RFAudio>();
    ASSERT_EQ(format->Sources.size(), 2u);
    EXPECT_TRUE(dynamic_cast<sf::Music*>(format->Sources[1].Source));

    // A playing stream keeps its fade; a stream that cannot be opened again is reported and still recorded.
    format->Sources[0].VolumeTween = Root::Tween(0.2f, 0.4f, 3.0f);
    format->Sources[1].Source->stop();
    Audio::Func_Play(memory, 0.5f, 1, true, 0, {}, false, 0, 0);
    EXPECT_EQ(format->Sources[0].VolumeTween, Root::Tween(0.2f, 0.4f, 3.0f));
    EXPECT_EQ(format->Sources[1].VolumeTween, Root::Tween(0.0f, 0.5f, 0.0f));
    memory->FindFormatAs<Root::RFMemoryFiles>()->Files[0].Stream.Set_Data("12345");
    PlayDefault(memory);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Could not repeatedly load audio from memory of size: 5"))
        << log.Text();
    EXPECT_EQ(format->Sources.size(), 3u);
    overlapping->FindFormatAs<Root::RFFilenames>()->Files[0].Path = "gone.ogg";
    PlayDefault(overlapping);
    EXPECT_TRUE(log.Contains(
        Enum_LogLevel::E_Error, "Could not repeatedly load audio file: " + (Scratch() / "gone.ogg").string()))
        << log.Text();
}

namespace {

// A WAV file whose "data" chunk comes before its "fmt " chunk: the audio library's reader divides by the sample size of
// a format it has not read yet.
std::string DataBeforeFmt()
{
    auto le32 = [](uint32_t value) {
        return std::string { char(value), char(value >> 8), char(value >> 16), char(value >> 24) };
    };
    auto le16 = [](uint16_t value) { return std::string { char(value), char(value >> 8) }; };
    const std::string data = "data" + le32(4) + std::string(4, '\0');
    const std::string format = "fmt " + le32(16) + le16(1) + le16(1) + le32(44100) + le32(88200) + le16(2) + le16(16);
    return "RIFF" + le32(uint32_t(4 + data.size() + format.size())) + "WAVE" + data + format;
}

} // namespace

// The first load refuses such a file; a stream opened again for an overlapping play, after its file or its memory
// bytes became one, is refused the same way: reported, recorded, and the process goes on.
TEST_F(AudioPlayback, AStreamOpenedAgainIsCheckedAsTheFirstLoadIs)
{
    QEN::LogCapture log;
    const std::string name = "changing.wav";
    std::filesystem::copy_file(Scratch() / MakeClip("tone.wav", "sine 440"), Scratch() / name,
        std::filesystem::copy_options::overwrite_existing);
    QEN::StrongPtr<Root::Audio> file = MakeAudio(name, true, true);
    QEN::StrongPtr<Root::Audio> memory = MakeMemoryAudio(ReadText(MakeClip("tone.wav", "sine 440")), true);
    memory->Overlapping = true;
    PlayDefault(file);
    PlayDefault(memory);
    EXPECT_EQ(log.Count(), 0u) << log.Text();

    std::ofstream(Scratch() / name, std::ios::binary | std::ios::trunc) << DataBeforeFmt();
    memory->FindFormatAs<Root::RFMemoryFiles>()->Files[0].Stream.Set_Data(DataBeforeFmt());
    PlayDefault(file);
    PlayDefault(memory);
    EXPECT_TRUE(
        log.Contains(Enum_LogLevel::E_Error, "Could not repeatedly load audio file: " + (Scratch() / name).string()))
        << log.Text();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error,
        "Could not repeatedly load audio from memory of size: " + std::to_string(DataBeforeFmt().size())))
        << log.Text();
    EXPECT_EQ(FormatOf(file)->Sources.size(), 2u);
    EXPECT_EQ(FormatOf(memory)->Sources.size(), 2u);
    // The first load of such a file is refused as well.
    QEN::StrongPtr<Root::Audio> fresh = MakeAudio(name, true);
    log.Clear();
    EXPECT_FALSE(FormatOf(fresh));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Could not load audio file: " + (Scratch() / name).string()))
        << log.Text();
}

TEST_F(AudioPlayback, PausesResumesAndStopsWithAndWithoutFades)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("tone.wav", "sine 440"), false, true);
    QEN::StrongPtr<Audio::RFAudio> format;
    auto start = [&](int count) {
        for (int i = 0; i < count; ++i)
            Audio::Func_Play(audio, 0.8f, 1, true, 0, {}, false, 0, 0);
        format = audio->FindFormatAs<Audio::RFAudio>();
    };
    start(2);
    auto status = [&](size_t i) { return format->Sources[i].Source->getStatus(); };
    auto volume = [&](size_t i) { return format->Sources[i].Source->getVolume(); };

    // Pause at once hits the first playing record only.
    Audio::Func_Pause(audio, 0, false);
    EXPECT_EQ(status(0), sf::SoundSource::Paused);
    EXPECT_EQ(status(1), sf::SoundSource::Playing);
    EXPECT_EQ(format->Sources[0].VolumeTween, Root::Tween(0.8f, 0.0f, 0.0f));
    EXPECT_EQ(format->Sources[0].State, State::E_Pause);
    // Resume fades back up to the volume the record had when it was paused.
    Audio::Func_Resume(audio, 1.0f, false);
    EXPECT_EQ(status(0), sf::SoundSource::Playing);
    EXPECT_EQ(format->Sources[0].VolumeTween, Root::Tween(0.0f, 0.8f, 1.0f));
    EXPECT_EQ(format->Sources[0].State, State::E_Play);
    EXPECT_EQ(volume(0), 0.0f);
    Root::ValueSettings::SetTickInterval(0.5);
    format->Func_Tick();
    EXPECT_NEAR(volume(0), 40.0f, 1e-3);

    // A fading pause of every record leaves them playing until the fade ends; a second pause restarts the fade.
    Audio::Func_Pause(audio, 1.0f, true);
    EXPECT_EQ(format->Sources[0].VolumeTween, Root::Tween(0.4f, 0.0f, 1.0f));
    EXPECT_EQ(format->Sources[1].VolumeTween, Root::Tween(0.8f, 0.0f, 1.0f));
    format->Func_Tick();
    EXPECT_EQ(status(0), sf::SoundSource::Playing);
    EXPECT_NEAR(volume(1), 40.0f, 1e-3);
    Audio::Func_Pause(audio, 1.0f, false);
    EXPECT_EQ(format->Sources[0].VolumeTween, Root::Tween(0.2f, 0.0f, 1.0f));
    format->Func_Tick();
    format->Func_Tick();
    EXPECT_EQ(status(0), sf::SoundSource::Paused);
    EXPECT_EQ(status(1), sf::SoundSource::Paused);

    // Resume without fade restores at once the volume each record had when its last pause began; Stop takes paused
    // and playing records.
    Audio::Func_Resume(audio, 0, true);
    EXPECT_NEAR(volume(0), 20.0f, 1e-3);
    EXPECT_NEAR(volume(1), 80.0f, 1e-3);
    Audio::Func_Stop(audio, 0, false);
    EXPECT_EQ(status(0), sf::SoundSource::Stopped);
    EXPECT_EQ(format->Sources[0].State, State::E_Stop);
    format->Sources[1].Source->pause();
    Audio::Func_Stop(audio, 0.5f, true);
    EXPECT_EQ(status(1), sf::SoundSource::Paused) << "a fading stop leaves the record until the fade ends";
    EXPECT_EQ(format->Sources[0].State, State::E_Stop);
    format->Func_Tick();
    EXPECT_EQ(status(1), sf::SoundSource::Stopped);
    // A later play takes the stopped record again.
    PlayDefault(audio);
    EXPECT_EQ(format->Sources.size(), 2u);
    EXPECT_EQ(format->Sources[0].State, State::E_Play);

    // Without a resource or a format nothing happens.
    Audio::Func_Pause(nullptr, 0, true);
    Audio::Func_Stop(MakeAudio("missing.wav"), 0, true);
}

TEST_F(AudioPlayback, SeeksEveryRecordAndReadsTheFirst)
{
    QEN::StrongPtr<Root::Audio> audio = MakeAudio(MakeClip("long.wav", "sine 440", 3.0), false, true);
    QEN::StrongPtr<Root::Audio> stream = MakeAudio(MakeClip("long.ogg", "sine 440", 3.0), true);
    QEN::LogCapture log;
    EXPECT_EQ(Audio::Func_GetSeek(nullptr), Root::Time());
    EXPECT_EQ(Audio::Func_GetSeek(audio), Root::Time()) << "no format yet, and GetSeek converts nothing";
    EXPECT_FALSE(audio->FindFormatAs<Audio::RFAudio>());
    Audio::Func_Seek(nullptr, Root::Time::_New3(1.0));
    for (int i = 0; i < 2; ++i)
        Audio::Func_Play(audio, 1, 1, false, 0, {}, false, 0, 0);
    PlayDefault(stream);
    Audio::Func_Pause(audio, 0, true);
    Audio::Func_Pause(stream, 0, true);
    EXPECT_EQ(log.Count(), 0u) << log.Text();

    Audio::Func_Seek(audio, Root::Time::_New3(1.25));
    Audio::Func_Seek(stream, Root::Time::_New3(2.5));
    QEN::StrongPtr<Audio::RFAudio> format = audio->FindFormatAs<Audio::RFAudio>();
    for (const Audio::ResourceAudioSource& record : format->Sources)
        EXPECT_EQ(dynamic_cast<sf::Sound*>(record.Source)->getPlayingOffset(), sf::milliseconds(1250));
    EXPECT_NEAR(Audio::Func_GetSeek(stream).Get_TotalSeconds(), 2.5, 0.01);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    EXPECT_NEAR(Audio::Func_GetSeek(audio).Get_TotalSeconds(), 1.25, 1e-6);
    EXPECT_NEAR(Audio::Func_GetSeek(audio).Get_TotalSeconds(), 1.25, 1e-6);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u) << "one warning per call";
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Multiple sources for retrieving seek."));
}

TEST_F(AudioPlayback, PluginHooksStopWhatTheirEngineStartedOrEverything)
{
    QEN::StrongPtr<Root::Audio> first = MakeAudio(MakeClip("tone.wav", "sine 440"), false, true);
    QEN::StrongPtr<Root::Audio> second = MakeAudio(MakeClip("tone.ogg", "sine 440"), true);
    for (int i = 0; i < 2; ++i)
        PlayDefault(first);
    PlayDefault(second);
    QEN::StrongPtr<Audio::RFAudio> a = first->FindFormatAs<Audio::RFAudio>();
    QEN::StrongPtr<Audio::RFAudio> b = second->FindFormatAs<Audio::RFAudio>();
    EXPECT_EQ(a->Sources[0].Engine, QEN::gEngine);
    // Another engine's record: only compared, never used.
    int otherEngine = 0;
    a->Sources[1].Engine = reinterpret_cast<QEN::Engine*>(&otherEngine);
    const Root::Tween tween = a->Sources[0].VolumeTween;
    Audio::Func_PluginStop();
    EXPECT_EQ(a->Sources[0].Source->getStatus(), sf::SoundSource::Stopped);
    EXPECT_EQ(a->Sources[1].Source->getStatus(), sf::SoundSource::Playing);
    EXPECT_EQ(b->Sources[0].Source->getStatus(), sf::SoundSource::Stopped);
    EXPECT_EQ(a->Sources[0].State, State::E_Play) << "the hooks leave state and fade alone";
    EXPECT_EQ(a->Sources[0].VolumeTween, tween);
    PlayDefault(second);
    Audio::Func_PluginEnd();
    EXPECT_EQ(a->Sources[1].Source->getStatus(), sf::SoundSource::Stopped);
    EXPECT_EQ(b->Sources[0].Source->getStatus(), sf::SoundSource::Stopped);
    // Expired entries are skipped.
    Audio::RFAudio::Audios.push_back(Audio::RFAudio::Func__New()->GetWeakThis());
    Audio::Func_PluginEnd();
    Audio::Func_PluginStart(nullptr);

    // The start's callback carries its configuration in its parameters; calling it starts nothing.
    QEN::StrongPtr<Root::Config> config = Root::Config::Func__New();
    QEN::LogCapture log;
    Root::Callback start = Audio::Func__Callback_PluginStart(config);
    EXPECT_EQ(start.FunctionURI, "Audio.PluginStart");
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    Root::StreamMemory parameters = start.Parameters;
    parameters.Set_Seek(0);
    EXPECT_EQ(parameters.Func_ReadPointer(), config);
    EXPECT_EQ(parameters.Get_Seek(), parameters.Get_Size());
    start.Func_CallVoid();
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// A resource still loading: play and seek wait for it, and a placeholder is looked up again so that the resource
// found is the one that plays.
class AudioPlaybackWaits : public AudioApi {
protected:
    void SetUp() override
    {
        AudioApi::SetUp();
        Root::SystemInfo::WaitCallbacks.clear();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
    }
    void TearDown() override
    {
        Root::SystemInfo::WaitCallbacks.clear();
        QEN::gEngine = nullptr;
        m_engine.reset();
        AudioApi::TearDown();
    }

    static void Frame() { QENTest::RunWaitFrame(); }

    std::unique_ptr<QEN::Engine> m_engine;
};

// While a script engine runs, files are reached only inside the data folder: these resources are packed ones, held in
// memory.
TEST_F(AudioPlaybackWaits, PlaysAndSeeksOnceTheResourceHasLoaded)
{
    QEN::StrongPtr<Root::Audio> audio = MakeMemoryAudio(ReadText(MakeClip("long.wav", "sine 440", 3.0)));
    audio->Formats[0]->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    QEN::LogCapture log;
    Audio::Func_Play(audio, 1, 1, true, 0, {}, false, 0, 0);
    Audio::Func_Seek(audio, Root::Time::_New3(2.0));
    ASSERT_EQ(Root::SystemInfo::WaitCallbacks.size(), 2u);
    EXPECT_EQ(Root::SystemInfo::WaitCallbacks[0].ResetFile, "code/api/audio/audio/method_play");
    EXPECT_EQ(Root::SystemInfo::WaitCallbacks[1].ResetFile, "code/api/audio/audio/method_seek");
    Frame();
    EXPECT_EQ(Root::SystemInfo::WaitCallbacks.size(), 2u) << "still loading";
    // Each look at the loading resource asks for the conversion, which reports that it cannot go on yet.
    for (const QEN::LogRecord& entry : log.Entries()) {
        EXPECT_EQ(entry.level, Enum_LogLevel::E_Warning);
        EXPECT_EQ(entry.message.rfind("Could not indirectly convert resource", 0), 0u) << entry.message;
    }
    audio->Formats[0]->Status = Root::Enum_ResourceFormatStatus::E_Success;
    log.Clear();
    Frame();
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
    QEN::StrongPtr<Audio::RFAudio> format = audio->FindFormatAs<Audio::RFAudio>();
    ASSERT_TRUE(format);
    ASSERT_EQ(format->Sources.size(), 1u);
    EXPECT_EQ(format->Sources[0].Engine, m_engine.get());
    Audio::Func_Pause(audio, 0, false);
    EXPECT_NEAR(Audio::Func_GetSeek(audio).Get_TotalSeconds(), 2.0, 0.05);
}

TEST_F(AudioPlaybackWaits, PlaysTheResourceAPlaceholderResolvesTo)
{
    QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    QEN::StrongPtr<Root::Audio> placeholder = Root::Audio::Func__New();
    placeholder->Name = "Hit";
    placeholder->FolderPath = "Sounds";
    placeholder->UnresolvedDomain = project;
    // Nothing to play yet: the URI names no resource of the domain.
    QEN::LogCapture log;
    Audio::Func_Play(placeholder, 1, 1, true, 0, {}, false, 0, 0);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty()) << "nothing waits for a resource that does not exist";

    QEN::StrongPtr<Root::Audio> real = MakeMemoryAudio(ReadText(MakeClip("tone.wav", "sine 440")));
    real->Name = "Hit";
    real->FolderPath = "Sounds";
    project->Resources.push_back(real);
    Audio::Func_Play(placeholder, 1, 1, true, 0, {}, false, 0, 0);
    QEN::StrongPtr<Audio::RFAudio> format = real->FindFormatAs<Audio::RFAudio>();
    ASSERT_TRUE(format);
    ASSERT_EQ(format->Sources.size(), 1u);
    EXPECT_EQ(format->Sources[0].Source->getStatus(), sf::SoundSource::Playing);
    EXPECT_TRUE(placeholder->Formats.empty());

    // While the resource found still loads, the wait plays it once it has.
    Audio::Func_Stop(real, 0, true);
    real->Formats[0]->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    Audio::Func_Play(placeholder, 1, 1, true, 0, {}, false, 0, 0);
    ASSERT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u);
    real->Formats[0]->Status = Root::Enum_ResourceFormatStatus::E_Success;
    Frame();
    EXPECT_EQ(format->Sources[0].Source->getStatus(), sf::SoundSource::Playing);
    EXPECT_EQ(format->Sources.size(), 1u);
    project->Resources.clear();
    Root::SystemInfo::UnresolvedResources = Root::MapStringPointer();
}
