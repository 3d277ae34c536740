// Playback of audio resources: reaching the format, the play action with its fade and placement, seeking, pausing,
// resuming and stopping with fades, and the plug-in hooks that silence what plays.
#include "API/Audio/Audio.h"

#include "API/Audio/RFAudio.h"
#include "API/Audio/RFAudioInternal.h"
#include "API/Root/project/Config.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Audio.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/tree/APINode.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"

#include <cmath>
#include <memory>
#include <optional>

namespace Audio {

namespace {

using AudioHandle = QEN::StrongPtr<Root::Audio>;

// A placeholder whose resource now exists is replaced by it; one still missing stays.
void ResolveResource(AudioHandle& audio)
{
    QEN::StrongPtr<QEN::Abstract> domain = audio->UnresolvedDomain.lock();
    // Without a live domain there is nowhere to search, so the handle stays as it is.
    if (!domain)
        return;
    QEN::StrongPtr<Root::Resource> found
        = Root::Resource::Func_FindURI(audio->GetURI(), domain, Root::NodeOf(Root::Audio::sType));
    // The cast gives null for a missing result as well as for another resource type, so the test
    // below touches found only when it holds an audio resource.
    auto* typed = dynamic_cast<Root::Audio*>(found.Ptr());
    if (typed && !found->Is_Placeholder())
        audio = QEN::StaticCast<Root::Audio>(found);
}

void ResolveAndConvert(AudioHandle& audio)
{
    ResolveResource(audio);
    // While the resource is still a placeholder no conversion is requested; RunWhenFormatReady
    // calls this again each time its wait condition is evaluated.
    if (audio->Is_Placeholder())
        return;
    audio->Func_ConvertFormat(Root::NodeOf(RFAudio::sType), true);
}

// The arguments of one Func_Play call, held by value because the play may run after the call has
// returned and its position reference is gone. Func_Play fills the fields by position, so their
// order must match its initializer list.
struct PlayRequest {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = true;
    float fadeIn = 0.0f;
    Root::Vector3 position;
    bool relative = false;
    float range = 0.0f;
    float falloff = 0.0f;
};

// The record the play action uses; null when a new one is to be made.
ResourceAudioSource* ChooseRecord(RFAudio& format, bool overlapping)
{
    // Without overlapping, the first record is reused even while it plays, so a second play acts
    // on the same object instead of adding one.
    if (!overlapping)
        return format.Sources.empty() || !format.Sources[0].Source ? nullptr : &format.Sources[0];
    // With overlapping, a paused or stopped object is taken before a new one is made; the list
    // grows only when each existing object is playing.
    for (ResourceAudioSource& record : format.Sources) {
        if (record.Source && record.Source->getStatus() != sf::SoundSource::Playing)
            return &record;
    }
    return nullptr;
}

// The fade runs in volume units of 0 to 1, the library in 0 to 100. With volume 0.5 and a fadeIn
// of 2 the object starts silent and RFAudio::Func_Tick raises it to 50; with a fadeIn of 0 it is
// set to 50 here. E_Play keeps the tick from pausing or stopping the object when the fade ends.
void StartFade(ResourceAudioSource& record, const PlayRequest& request)
{
    record.VolumeTween = Root::Tween::_New2(0.0f, request.volume, request.fadeIn);
    record.State = Enum_ResourceAudioSourceState::E_Play;
    record.Source->setVolume(request.fadeIn > 0.0f ? 0.0f : request.volume * 100.0f);
}

// A new stream of the resource's data, opened again for one more playing object.
std::unique_ptr<sf::Music> OpenStream(RFAudio& format, const Root::Audio& audio)
{
    // Every path returns this object, opened or not, so the record built from it has a Source; a
    // failed opening is only logged.
    auto music = std::make_unique<sf::Music>();
    if (QEN::StrongPtr<Root::RFMemoryFiles> memory = audio.FindFormatAs<Root::RFMemoryFiles>()) {
        if (memory->Files.empty())
            return music;
        Root::StreamMemory& stream = memory->Files[0].Stream;
        const int64_t size = stream.Get_Size();
        const uint8_t* data = size > 0 ? stream.GetRawData(0, size) : nullptr;
        auto bytes = std::make_shared<const std::vector<char>>(
            reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + (data ? size : 0));
        if (bytes->empty() || !detail::CanOpenSound(bytes->data(), bytes->size())
            || !music->openFromMemory(bytes->data(), bytes->size()))
            QEN::LogError("Could not repeatedly load audio from memory of size: " + std::to_string(size));
        // The music reads from these bytes without owning them. The shared pointer keeps their
        // address fixed while the format's list grows, and Func_Terminate releases them only after
        // the streams are deleted.
        format.KeepStreamBytes(bytes);
    } else if (QEN::StrongPtr<Root::RFFilenames> files = audio.FindFormatAs<Root::RFFilenames>()) {
        if (files->Files.empty())
            return music;
        const std::optional<String> resolved = Root::Filesystem::ResolvePath(files->Files[0].Path);
        const String path = resolved.value_or(files->Files[0].Path);
        auto input
            = std::make_shared<detail::FileSoundStream>(resolved ? QEN::OpenFileStream(*resolved, "rb") : nullptr);
        if (!detail::CanOpenSound(*input) || !music->openFromStream(*input))
            QEN::LogError("Could not repeatedly load audio file: " + path);
        // The music refers to this input for as long as it plays, so the format must hold it
        // beyond this function.
        format.KeepStreamInput(input);
    }
    return music;
}

void PlayOn(RFAudio& format, const Root::Audio& audio, const PlayRequest& request)
{
    // The pointer leads into format.Sources and may dangle once the array grows, which is why both
    // branches below take it again from back() after a push_back.
    ResourceAudioSource* record = ChooseRecord(format, audio.Overlapping);
    if (!audio.Streaming) {
        if (!format.Buffer)
            return;
        if (!record) {
            auto sound = std::make_unique<sf::Sound>();
            sound->setBuffer(*format.Buffer);
            // Ownership passes from the unique pointer to the record; RFAudio::Func_Terminate
            // deletes the object before it drops the buffer.
            format.Sources.push_back(detail::NewRecord(sound.release()));
            record = &format.Sources.back();
        }
        StartFade(*record, request);
        detail::SetLoop(*record->Source, request.loop);
    } else {
        if (!record) {
            format.Sources.push_back(detail::NewRecord(OpenStream(format, audio).release()));
            record = &format.Sources.back();
        }
        // A stream that is already playing keeps its fade.
        if (record->Source->getStatus() != sf::SoundSource::Playing)
            StartFade(*record, request);
        detail::SetLoop(*record->Source, request.loop);
    }
    const Placement placement = ComputePlacement(request.range, request.falloff);
    sf::SoundSource& source = *record->Source;
    // Pitch, distances and position are set before play(), so the first samples heard already have
    // them.
    source.setPitch(request.pitch);
    source.setMinDistance(placement.minimumDistance);
    source.setAttenuation(placement.attenuation);
    source.setRelativeToListener(request.relative);
    source.setPosition(request.position.X, request.position.Y, request.position.Z);
    if (!detail::NoOutputDevice())
        source.play();
    // Func_PluginStop compares this value, so a reused record belongs to the engine that played it
    // last.
    record->Engine = QEN::gEngine;
}

enum class Operation { Pause, Resume, Stop };

// The choice rests on the library's status, not on the record's State. An object fading towards a
// pause still counts as Playing, so a Stop can take over its fade.
bool Matches(Operation operation, sf::SoundSource::Status status)
{
    switch (operation) {
    case Operation::Pause:
        return status == sf::SoundSource::Playing;
    case Operation::Resume:
        return status == sf::SoundSource::Paused;
    case Operation::Stop:
        return status == sf::SoundSource::Paused || status == sf::SoundSource::Playing;
    }
    return false;
}

// Acts on the first object whose status fits, or on each one that fits when all is set. Unlike
// Func_Play it queues nothing: a resource that has no RFAudio format yet is left alone.
void Apply(Operation operation, const AudioHandle& audio, float fade, bool all)
{
    if (!audio)
        return;
    QEN::StrongPtr<RFAudio> format = audio->FindFormatAs<RFAudio>();
    if (!format)
        return;
    for (ResourceAudioSource& record : format->Sources) {
        if (!record.Source || !Matches(operation, record.Source->getStatus()))
            continue;
        // The new fade begins at the old one's current value, so reversing a running fade causes
        // no jump: a fade-in that has reached 0.4 is paused from 0.4 down to 0.
        const Root::Tween old = record.VolumeTween;
        // A fade that does not run (zero or negative) is never finished by the tick: it acts now.
        const bool now = !(fade > 0.0f);
        switch (operation) {
        case Operation::Pause:
            // With a running fade the object keeps playing, and RFAudio::Func_Tick pauses it when
            // the tween ends, guided by the State set here.
            record.VolumeTween = Root::Tween::_New2(old.Value(), 0.0f, fade);
            record.State = Enum_ResourceAudioSourceState::E_Pause;
            if (now)
                record.Source->pause();
            break;
        case Operation::Resume:
            // Start of the old tween is the volume at which the pause began. A pause that faded
            // from 0.8 to 0 is therefore resumed from 0 back to 0.8.
            record.VolumeTween = Root::Tween::_New2(old.Value(), old.Start, fade);
            record.State = Enum_ResourceAudioSourceState::E_Play;
            // The level is set before play(), so the object does not sound at its former volume
            // until the next tick.
            record.Source->setVolume(record.VolumeTween.Value() * 100.0f);
            if (!detail::NoOutputDevice())
                record.Source->play();
            break;
        case Operation::Stop:
            record.VolumeTween = Root::Tween::_New2(old.Value(), 0.0f, fade);
            record.State = Enum_ResourceAudioSourceState::E_Stop;
            if (now)
                record.Source->stop();
            break;
        }
        // Records skipped above do not count: without all, the loop ends after the first record
        // that was acted on.
        if (!all)
            break;
    }
}

// Stops the playing objects of every listed format that the filter accepts.
template <class Filter> void StopListed(Filter accepts)
{
    // The list holds weak entries, so a format that can no longer be locked is passed over.
    for (const QEN::WeakPtr<RFAudio>& entry : RFAudio::Audios) {
        QEN::StrongPtr<RFAudio> format = entry.lock();
        if (!format)
            continue;
        for (ResourceAudioSource& record : format->Sources) {
            // Stops at once, without a fade, and includes paused objects. The records stay in
            // Sources, where ChooseRecord can pick them up again.
            if (record.Source && accepts(record) && record.Source->getStatus() != sf::SoundSource::Stopped)
                record.Source->stop();
        }
    }
}

QEN::StrongPtr<Root::APINode> FindNode(const char* uri)
{
    return QEN::gAPI ? QEN::gAPI->Find(uri) : nullptr;
}

} // namespace

// Turns range and falloff into the library's inverse distance model, min / (min + attenuation *
// (distance - min)). For range 10 and falloff 0, the minimum is 2.475, the rest 7.525 and the
// attenuation 495 * 2.475 / 7.525, about 162.8; at distance 10 the gain is then 1/496, practically
// silent.
Placement ComputePlacement(float range, float falloff)
{
    Placement placement;
    // The negated comparison also catches NaN. The default range of 0 ends here with attenuation
    // 0, so distance does not lower the volume.
    if (!(range > 0.0f) || !std::isfinite(range) || !std::isfinite(falloff))
        return placement;
    const float minimum = range * (0.2475f + 0.75f * falloff);
    // A falloff of about -0.33 or less leaves no positive minimum distance.
    if (!(minimum > 0.0f))
        return placement;
    placement.minimumDistance = minimum;
    // At a falloff of 4/3 and above the minimum distance reaches the range: no attenuation is left to give.
    const float rest = range - minimum;
    if (!(rest > 0.0f))
        return placement;
    const float attenuation = (495.0f - 4.0f * falloff) * minimum / rest;
    // For a huge range the product above can overflow to infinity; the attenuation then stays 0.
    if (attenuation > 0.0f && std::isfinite(attenuation))
        placement.attenuation = attenuation;
    return placement;
}

// The handle is taken by reference, so the caller's own handle changes when a placeholder is
// resolved. True means that the action ran or was queued, not that it has already run.
bool RunWhenFormatReady(const String& file, int32_t line, AudioHandle& audio, FormatAction action)
{
    if (!audio)
        return false;
    ResolveAndConvert(audio);
    if (audio->Formats.empty())
        return false;
    if (!audio->Get_Finished()) {
        if (!QEN::gEngine)
            return false;
        // Condition and action share one handle, so the action plays what a later look-up resolved.
        auto shared = std::make_shared<AudioHandle>(audio);
        QEN::gEngine->AddWaitCallback(
            file, line,
            [shared] {
                ResolveResource(*shared);
                ResolveAndConvert(*shared);
                return (*shared)->Get_Finished();
            },
            [shared, action] {
                // Loading can finish without yielding this format; the queued action is then
                // dropped silently.
                if (QEN::StrongPtr<RFAudio> format = (*shared)->FindFormatAs<RFAudio>())
                    action(*format, *shared);
            });
        return true;
    }
    QEN::StrongPtr<RFAudio> format = audio->FindFormatAs<RFAudio>();
    if (!format)
        return false;
    action(*format, audio);
    return true;
}

void Func_Play(AudioHandle audio, float volume, float pitch, bool loop, float fadeIn, const Root::Vector3& position,
    bool relative, float range, float falloff)
{
    // Copies the position, which the caller only lends.
    const PlayRequest request { volume, pitch, loop, fadeIn, position, relative, range, falloff };
    RunWhenFormatReady("code/api/audio/audio/method_play", 2, audio,
        [request](RFAudio& format, const AudioHandle& resolved) { PlayOn(format, *resolved, request); });
}

void Func_Pause(const AudioHandle& audio, float fade, bool all)
{
    Apply(Operation::Pause, audio, fade, all);
}

void Func_Resume(const AudioHandle& audio, float fade, bool all)
{
    Apply(Operation::Resume, audio, fade, all);
}

void Func_Stop(const AudioHandle& audio, float fade, bool all)
{
    Apply(Operation::Stop, audio, fade, all);
}

void Func_Seek(AudioHandle audio, const Root::Time& time)
{
    // Converted up front because the action may run after the time reference has expired; values
    // beyond the 64-bit range are clamped.
    const int64_t microseconds = QEN::SaturatingCast<int64_t>(time.Get_TotalMicroseconds());
    RunWhenFormatReady(
        "code/api/audio/audio/method_seek", 2, audio, [microseconds](RFAudio& format, const AudioHandle&) {
            for (ResourceAudioSource& record : format.Sources) {
                if (record.Source)
                    detail::SetPlayingOffset(*record.Source, microseconds);
            }
        });
}

// Reports the first object that has a Source and never waits for loading; a null resource, a
// missing format or an empty list gives a default time.
Root::Time Func_GetSeek(const AudioHandle& audio)
{
    if (!audio)
        return Root::Time();
    QEN::StrongPtr<RFAudio> format = audio->FindFormatAs<RFAudio>();
    if (!format)
        return Root::Time();
    if (format->Sources.size() > 1)
        QEN::LogWarning("Multiple sources for retrieving seek.");
    for (const ResourceAudioSource& record : format->Sources) {
        if (record.Source)
            return Root::Time::_New3(double(detail::GetPlayingOffset(*record.Source).asSeconds()));
    }
    return Root::Time();
}

void Func_PluginStart(const QEN::StrongPtr<Root::Config>&) { }

void Func_PluginStop()
{
    // Objects started under another engine keep playing.
    QEN::Engine* current = QEN::gEngine;
    StopListed([current](const ResourceAudioSource& record) { return record.Engine == current; });
}

void Func_PluginEnd()
{
    StopListed([](const ResourceAudioSource&) { return true; });
}

Root::Callback Func__Callback_PluginStart(const QEN::StrongPtr<Root::Config>& config)
{
    QEN::StrongPtr<Root::APINode> function = FindNode("Audio.PluginStart");
    if (!function)
        return Root::Callback();
    Root::StreamMemory parameters;
    // The config travels in the parameter stream as the function's single argument.
    parameters.Func_WritePointer(config);
    return Root::Callback(function, parameters, nullptr);
}

} // namespace Audio
