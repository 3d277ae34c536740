// Audio::RFAudio: the format that makes an audio resource playable, a decoded buffer or music streams, with the
// resource's playing objects and the fades that its own tick carries.
#pragma once

#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/values/Tween.h"
#include "Audio/AudioEnums.gen.h"

#include <memory>
#include <vector>

// The playing objects stay opaque here: only the module's sources see the audio library.
namespace sf {
class SoundBuffer;
class SoundSource;
} // namespace sf

namespace QEN {
class Engine;
} // namespace QEN

namespace Audio {

// One playing object of a format: a sound over the format's buffer or a music stream.
struct ResourceAudioSource {
    sf::SoundSource* Source = nullptr;
    Root::Tween VolumeTween;
    // Where the object is heading; the library's status is the fact.
    Enum_ResourceAudioSourceState State = Enum_ResourceAudioSourceState::E_Play;
    // Not owned: the engine that was current when the object last started playing.
    QEN::Engine* Engine = nullptr;

    bool operator==(const ResourceAudioSource& other) const
    {
        return Source == other.Source && VolumeTween == other.VolumeTween && State == other.State
            && Engine == other.Engine;
    }
};

class RFAudio : public Root::ResourceFormat {
    QEN_OBJECT(RFAudio)

public:
    // Owned: Func_Terminate deletes every Source, then lets go of the buffer.
    QEN::Array<ResourceAudioSource> Sources;
    // The decoded sound of a non-streaming resource; copies of the format share it.
    std::shared_ptr<sf::SoundBuffer> Buffer;

    // Every format that imported successfully and was not terminated since.
    static inline QEN::Array<QEN::WeakPtr<RFAudio>> Audios;

    static QEN::StrongPtr<RFAudio> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~RFAudio() override;

    void Constructor() { Root::ResourceFormat::Constructor(); }
    // Registers this format's tick, which carries the fades.
    void PostInit();
    QEN::WeakPtr<RFAudio> GetWeakThis() const { return GetThis(); }

    int32_t Func_GetPriority(const TypeHandle& otherType, bool otherSide) override;
    String Get_FileFilters() override;
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle&) override { return false; }
    // 1 when the file or memory file loaded, 0 otherwise.
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle&) override { return 0; }
    void Func_Initialize() override { }
    // Leaves the list, deletes the playing objects and then the buffer.
    void Func_Terminate() override;
    // Advances the running fades by the frame's time step.
    void Func_Tick();

    // Inserts value before the first entry that is the same object as before; nothing when none is.
    static void Func__Insert_Audios(const QEN::WeakPtr<RFAudio>& before, const QEN::WeakPtr<RFAudio>& value);
    static void Func__SetAt_Audios(int32_t index, const QEN::WeakPtr<RFAudio>& value);

    // The length of the decoded sound or of the first stream in microseconds; negative without one.
    int64_t DecodedMicroseconds() const;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFAudio& other) const;

    // What a stream reads while it plays, the bytes of a memory file or the open disk file; kept by the format until
    // its streams are gone.
    using StreamBytes = std::shared_ptr<const std::vector<char>>;
    void KeepStreamBytes(const StreamBytes& bytes) { m_streamBytes.push_back(bytes); }
    void KeepStreamInput(std::shared_ptr<const void> input) { m_streamBytes.push_back(std::move(input)); }

protected:
    RFAudio() = default;
    // A copy shares the decoded buffer and starts without playing objects, so each object is deleted once.
    RFAudio(const RFAudio& other);

private:
    std::vector<std::shared_ptr<const void>> m_streamBytes;
};

} // namespace Audio

QEN_READABLE_TYPE_NAME(Audio::RFAudio, "class Audio::RFAudio")
QEN_READABLE_TYPE_NAME(Audio::ResourceAudioSource, "struct Audio::ResourceAudioSource")
