// Audio resources over outside bytes, opened as the player opens them: the first byte chooses a memory file or a
// file on disk (bit 0), a stream or a decoded buffer (bit 1), and overlapping plays (bit 2); the rest is the sound
// file, and after a "--changed--" line what the file holds once it changed. The resource is converted (the first
// load), played, the file changed, then played again, which opens an overlapping stream again (the re-open), then
// seeked and stopped. The check every open goes through must answer the same for bytes in memory and for the same
// bytes in a file. Sound goes to the audio library's null output.
#include "ModuleFuzzTree.h"

#include "API/Audio/Audio.h"
#include "API/Audio/RFAudio.h"
#include "API/Audio/RFAudioInternal.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Audio.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"

#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Err.hpp>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view kChanged = "\n--changed--\n";

// Writes the file's bytes where the resource reads them, after checking that memory and file open alike.
std::string Place(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::string path = QENFuzz::WriteScratchFile(data, bytes.size());
    Audio::detail::FileSoundStream file(Platform::OpenFile(path, "rb"));
    if (Audio::detail::CanOpenSound(data, bytes.size()) != Audio::detail::CanOpenSound(file)) {
        std::fprintf(stderr, "the same bytes open in memory and not as a file, or the other way round\n");
        std::abort();
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Before the first sound object opens the device: no sound card, no files written.
    static const bool quiet = [] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_CONF", "/dev/null", 1);
        // The library reports a refused file on its error stream: quiet, or a long run prints little else.
        sf::err().rdbuf(nullptr);
        return true;
    }();
    (void)quiet;
    // The audio library opens its device when its first sound object is made and closes it with the last; held open
    // for the process, as the player's running project holds it, instead of opened again (a mixer thread and its
    // buffers) for every input.
    static const sf::SoundBuffer device;
    (void)device;
    QENFuzz::UseAllModulesTree();
    if (size == 0 || size > (1 << 20))
        return 0;
    const uint8_t mode = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t cut = input.find(kChanged);
    const std::string_view first = input.substr(0, cut);
    const std::string path = Place(first);
    // The scratch file lies outside the data folder: approved, as a file the user picked is.
    static const bool approved = (Root::gApprovedPaths.push_back(path), true);
    (void)approved;

    QEN::StrongPtr<Root::Audio> audio = Root::Audio::Func__New();
    audio->Name = "Packed";
    audio->Streaming = (mode & 2) != 0;
    audio->Overlapping = (mode & 4) != 0;
    QEN::StrongPtr<Root::RFMemoryFiles> memory;
    if (mode & 1) {
        QEN::StrongPtr<Root::RFFilenames> files = Root::RFFilenames::Func__New();
        files->Files.emplace_back().Path = path;
        audio->AddFormat(files);
    } else {
        memory = Root::RFMemoryFiles::Func__New();
        memory->Files.emplace_back().Stream.Set_Data(String(first));
        audio->AddFormat(memory);
    }
    if (audio->ConvertFormatAs<Audio::RFAudio>()) {
        Audio::Func_Play(audio, 0.5f, 1.0f, false);
        if (cut != std::string_view::npos) {
            const std::string_view changed = input.substr(cut + kChanged.size());
            Place(changed);
            if (memory)
                memory->Files[0].Stream.Set_Data(String(changed));
        }
        Audio::Func_Play(audio, 0.5f, 1.5f, true);
        Audio::Func_Seek(audio, Root::Time::CreateMilliseconds(5));
        Audio::Func_GetSeek(audio);
        Audio::Func_Stop(audio, 0.0f, true);
    }
    return 0;
}
