// The sound-file decoders behind audio resources (WAV, Ogg Vorbis, FLAC from memory, as the resource format hands
// them its bytes): the header, every sample as the format decodes a resource into its buffer, then the blocks a
// stream reads after a seek.
#include "FuzzSupport.h"

#include "API/Audio/RFAudioInternal.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/System/Err.hpp>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    // The library reports a refused file on its error stream: quiet, or a long run prints little else.
    static const bool quiet = (sf::err().rdbuf(nullptr), true);
    (void)quiet;
    sf::InputSoundFile file;
    if (!Audio::detail::WavChunksInOrder(data, size) || !file.openFromMemory(data, size)
        || !Audio::detail::HasSoundFormat(file))
        return 0;
    file.getChannelCount();
    file.getSampleRate();
    file.getDuration();
    std::vector<sf::Int16> samples;
    Audio::detail::DecodeAll(file, samples);
    std::vector<sf::Int16> block(4096);
    file.seek(file.getSampleCount() / 2);
    file.read(block.data(), block.size());
    return 0;
}
