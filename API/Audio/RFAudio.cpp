// The audio format: import from a file or memory, the class-wide list, termination, copies and the fade tick.
#include "API/Audio/RFAudio.h"

#include "API/Audio/RFAudioInternal.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Audio.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/script/Callback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/WeakArray.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/RunStep.h"
#include "Platform/DynamicLibrary.h"

#include <optional>
#include <utility>

namespace Audio {

namespace {

constexpr const char* kTickFunction = "Audio.RFAudio.Tick";

QEN::StrongPtr<Root::APINode> TickFunctionNode()
{
    return QEN::gAPI ? QEN::gAPI->Find(kTickFunction) : nullptr;
}

// Formats still held when the process exits (the format prototypes) end after the class-wide list is destroyed.
// The watch is made with the first format, after the list, so it ends before the list and marks it gone.
bool gAudiosGone = false;

struct AudiosWatch {
    ~AudiosWatch() { gAudiosGone = true; }
};

void WatchAudios()
{
    static AudiosWatch watch;
}

bool g_noOutputDevice = false;

// The library opens its device with the first object it plays or buffers, and reports a failure on its own error
// stream only: a project that plays nothing audible learns why from the log. Asked while an imported object lives,
// so the device the library made (or could not make) is the one of that moment; warned once per run.
void NoteOutputDevice()
{
    static bool s_asked = false;
    if (std::exchange(s_asked, true))
        return;
    // The audio library plays through this one, so opening it again finds the library already loaded.
    void* library = Platform::OpenLibrary(QEN::kOpenALLibrary);
    using CurrentContext = void* (*)();
    const auto current = reinterpret_cast<CurrentContext>(
        library ? Platform::LibrarySymbol(library, "alcGetCurrentContext") : nullptr);
    if (current && !current()) {
        g_noOutputDevice = true;
        QEN::LogWarning("No audio output device could be opened: no sound is played.");
    }
}

} // namespace

bool detail::NoOutputDevice()
{
    return g_noOutputDevice;
}

QEN::StrongPtr<RFAudio> RFAudio::Func__New()
{
    QEN::StrongPtr<RFAudio> format = QEN::NewPtr<RFAudio>();
    format->Constructor();
    format->PostInit();
    return format;
}

RFAudio::RFAudio(const RFAudio& other)
    : Root::ResourceFormat(other)
    , Buffer(other.Buffer)
{
}

RFAudio::~RFAudio()
{
    Func_Terminate();
    if (QEN::gAPI)
        Root::SystemInfo::Func_UnregisterTick(TickFunctionNode(), this);
}

void RFAudio::PostInit()
{
    WatchAudios();
    Root::ResourceFormat::PostInit();
    // Without an API tree there is no function to bind: nothing ticks the format then.
    QEN::StrongPtr<Root::APINode> function = TickFunctionNode();
    if (!function)
        return;
    Root::Callback tick(function, nullptr, GetThis().lock());
    tick.BoundEngine = QEN::gEngine;
    tick.TickCallInterval = function->TickCallInterval;
    Root::SystemInfo::Func_RegisterTick(tick);
}

int32_t RFAudio::Func_GetPriority(const TypeHandle& otherType, bool otherSide)
{
    return Root::ResourceFormat::Func_GetPriority(otherType, otherSide);
}

String RFAudio::Get_FileFilters()
{
    return "Audio Files (*.ogg;*.wav)|*.ogg;*.wav|";
}

bool RFAudio::Func_CanImport(const TypeHandle& sourceType)
{
    // A format made on its own has no resource to play for.
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    if (!resource)
        return false;
    if (!IsTypeA(Root::NodeOf(resource->GetType(false)), Root::NodeOf(Root::Audio::sType)))
        return false;
    return TypeIsA<Root::RFMemoryFiles>(sourceType) || TypeIsA<Root::RFFilenames>(sourceType);
}

int32_t RFAudio::Func_Import(const FormatHandle& source)
{
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    if (!resource)
        return 0;
    const auto* audio = dynamic_cast<const Root::Audio*>(resource.Ptr());
    const bool streaming = audio && audio->Streaming;
    Func_Terminate();
    if (!source)
        return 0;
    const TypeHandle type = TypeOf(source);
    bool loaded = false;
    if (TypeIsA<Root::RFFilenames>(type)) {
        const auto* files = dynamic_cast<const Root::RFFilenames*>(source.Ptr());
        if (!files || files->Files.size() != 1)
            return 0;
        // A path the sandbox refuses (it logged why) is not opened; the failure names the path as given.
        const std::optional<String> resolved = Root::Filesystem::ResolvePath(files->Files[0].Path);
        const String path = resolved.value_or(files->Files[0].Path);
        auto input
            = std::make_shared<detail::FileSoundStream>(resolved ? QEN::OpenFileStream(*resolved, "rb") : nullptr);
        String tooLong;
        if (!streaming) {
            Buffer = std::make_shared<sf::SoundBuffer>();
            sf::InputSoundFile file;
            const bool opened
                = detail::CanOpenSound(*input) && file.openFromStream(*input) && detail::HasSoundFormat(file);
            tooLong = opened ? detail::TooLongToLoad(file) : String();
            loaded = opened && detail::LoadDecoded(*Buffer, file, [&] { return Buffer->loadFromStream(*input); });
        } else {
            auto music = std::make_unique<sf::Music>();
            loaded = detail::CanOpenSound(*input) && music->openFromStream(*input);
            KeepStreamInput(input);
            Sources.push_back(detail::NewRecord(music.release()));
        }
        if (!loaded) {
            QEN::LogError("Could not load audio file: " + path + tooLong);
            return 0;
        }
    } else if (TypeIsA<Root::RFMemoryFiles>(type)) {
        auto* files = dynamic_cast<Root::RFMemoryFiles*>(source.Ptr());
        if (!files || files->Files.size() != 1)
            return 0;
        Root::StreamMemory& stream = files->Files[0].Stream;
        const int64_t size = stream.Get_Size();
        const uint8_t* data = size > 0 ? stream.GetRawData(0, size) : nullptr;
        String tooLong;
        if (!streaming) {
            Buffer = std::make_shared<sf::SoundBuffer>();
            sf::InputSoundFile file;
            const bool opened = data && detail::CanOpenSound(data, size_t(size))
                && file.openFromMemory(data, size_t(size)) && detail::HasSoundFormat(file);
            tooLong = opened ? detail::TooLongToLoad(file) : String();
            loaded = opened
                && detail::LoadDecoded(*Buffer, file, [&] { return Buffer->loadFromMemory(data, size_t(size)); });
        } else {
            // The stream reads its bytes while it plays: it gets a copy the memory file cannot change or free.
            StreamBytes bytes
                = std::make_shared<const std::vector<char>>(data ? reinterpret_cast<const char*>(data) : nullptr,
                    data ? reinterpret_cast<const char*>(data) + size : nullptr);
            auto music = std::make_unique<sf::Music>();
            loaded = !bytes->empty() && detail::CanOpenSound(bytes->data(), bytes->size())
                && music->openFromMemory(bytes->data(), bytes->size());
            KeepStreamBytes(bytes);
            Sources.push_back(detail::NewRecord(music.release()));
        }
        if (!loaded) {
            QEN::LogError("Could not load audio from memory of size: " + std::to_string(size) + tooLong);
            return 0;
        }
    } else {
        return 0;
    }
    NoteOutputDevice();
    WatchAudios();
    Audios.push_back(GetWeakThis());
    return 1;
}

void RFAudio::Func_Terminate()
{
    // Entries are matched by the control block they share with the object's weak self, which also holds while the
    // object is being destroyed and can no longer be locked.
    const QEN::PtrBlock* self = gAudiosGone ? nullptr : QEN::Abstract::GetThis().Block();
    for (int32_t index = 0; self && index < int32_t(Audios.size()); ++index) {
        if (Audios[size_t(index)].Block() == self) {
            Audios.RemoveAt(index);
            break;
        }
    }
    // Playing objects first: a sound must not outlive the buffer it plays.
    for (ResourceAudioSource& record : Sources)
        detail::TakeSource(record.Source).reset();
    Sources.clear();
    m_streamBytes.clear();
    Buffer.reset();
}

void RFAudio::Func_Tick()
{
    for (ResourceAudioSource& record : Sources) {
        if (!record.Source || !record.VolumeTween.Valid())
            continue;
        record.Source->setVolume(record.VolumeTween.Step() * 100.0f);
        if (record.VolumeTween.Valid())
            continue;
        if (record.State == Enum_ResourceAudioSourceState::E_Pause)
            record.Source->pause();
        else if (record.State == Enum_ResourceAudioSourceState::E_Stop)
            record.Source->stop();
    }
}

void RFAudio::Func__Insert_Audios(const QEN::WeakPtr<RFAudio>& before, const QEN::WeakPtr<RFAudio>& value)
{
    QEN::InsertBeforeEntry(Audios, before, value);
}

void RFAudio::Func__SetAt_Audios(int32_t index, const QEN::WeakPtr<RFAudio>& value)
{
    Audios.at(index) = value;
}

int64_t RFAudio::DecodedMicroseconds() const
{
    if (Buffer)
        return Buffer->getDuration().asMicroseconds();
    for (const ResourceAudioSource& record : Sources) {
        if (const auto* music = dynamic_cast<const sf::Music*>(record.Source))
            return music->getDuration().asMicroseconds();
    }
    return -1;
}

void RFAudio::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Root::ResourceFormat::Serialize(serial);
}

void RFAudio::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Root::ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFAudio*>(other.Ptr());
    if (!source || source == this)
        return;
    // This format's own playing objects go before the buffer it gives up; the other's stay the other's.
    for (ResourceAudioSource& record : Sources)
        detail::TakeSource(record.Source).reset();
    Sources.clear();
    m_streamBytes.clear();
    Buffer = source->Buffer;
}

bool RFAudio::operator==(const RFAudio& other) const
{
    return Root::ResourceFormat::operator==(other) && Sources == other.Sources && Buffer == other.Buffer;
}

} // namespace Audio
