// What the module's sources share about the playing objects: they are sounds or music streams, and the two kinds
// loop and seek through different classes of the audio library.
#pragma once

#include "API/Audio/RFAudio.h"
#include "Platform/FileHandle.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/InputStream.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Audio::detail {

// The library found no output device when the first sound was loaded: nothing is started then, since nothing can be
// heard and a stream's thread would only report the missing device, over and over.
bool NoOutputDevice();

inline void SetLoop(sf::SoundSource& source, bool loop)
{
    if (auto* sound = dynamic_cast<sf::Sound*>(&source))
        sound->setLoop(loop);
    else if (auto* stream = dynamic_cast<sf::SoundStream*>(&source))
        stream->setLoop(loop);
}

inline void SetPlayingOffset(sf::SoundSource& source, int64_t microseconds)
{
    if (auto* sound = dynamic_cast<sf::Sound*>(&source))
        sound->setPlayingOffset(sf::microseconds(microseconds));
    else if (auto* stream = dynamic_cast<sf::SoundStream*>(&source))
        stream->setPlayingOffset(sf::microseconds(microseconds));
}

inline sf::Time GetPlayingOffset(const sf::SoundSource& source)
{
    if (auto* sound = dynamic_cast<const sf::Sound*>(&source))
        return sound->getPlayingOffset();
    if (auto* stream = dynamic_cast<const sf::SoundStream*>(&source))
        return stream->getPlayingOffset();
    return sf::Time::Zero;
}

// A new record of a playing object: a zero fade, heading for Play, started by no engine yet.
inline ResourceAudioSource NewRecord(sf::SoundSource* source)
{
    ResourceAudioSource record;
    record.Source = source;
    return record;
}

// Takes back ownership of a record's object, so that it is deleted exactly once.
inline std::unique_ptr<sf::SoundSource> TakeSource(sf::SoundSource*& source)
{
    std::unique_ptr<sf::SoundSource> owned(source);
    source = nullptr;
    return owned;
}

// The library's WAV reader divides by the sample size it takes from the "fmt " chunk when it meets the "data" chunk:
// a "data" chunk before any "fmt " chunk stops the process. False only for such a file; readAt(offset, bytes, count)
// answers whether count bytes were there. Chunks are walked as that reader walks them, each skipped by its stored
// size with no padding byte.
template <class ReadAt> bool WavChunksInOrder(ReadAt readAt)
{
    char chunk[12];
    if (!readAt(0, chunk, 12) || std::memcmp(chunk, "RIFF", 4) != 0 || std::memcmp(chunk + 8, "WAVE", 4) != 0)
        return true;
    for (uint64_t offset = 12; readAt(offset, chunk, 8);) {
        if (std::memcmp(chunk, "fmt ", 4) == 0)
            return true;
        if (std::memcmp(chunk, "data", 4) == 0)
            return false;
        uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | uint8_t(chunk[4 + i]);
        offset += 8 + uint64_t(size);
    }
    return true;
}

inline bool WavChunksInOrder(const uint8_t* data, size_t size)
{
    return WavChunksInOrder([&](uint64_t offset, char* bytes, size_t count) {
        if (offset > size || size - offset < count)
            return false;
        std::memcpy(bytes, data + offset, count);
        return true;
    });
}

// A disk file as the library reads it, through the stream of the open that refuses what is not a regular file: the
// library never opens the path itself. Reads are buffered as the library's own file stream buffers them, so a file
// changed while a music stream plays it reads as it did. A music stream reads it while it plays, so the format keeps
// it as long.
class FileSoundStream final : public sf::InputStream {
public:
    explicit FileSoundStream(std::FILE* file)
        : m_file(file)
    {
    }
    FileSoundStream(const FileSoundStream&) = delete;
    FileSoundStream& operator=(const FileSoundStream&) = delete;
    ~FileSoundStream() override
    {
        if (m_file)
            std::fclose(m_file);
    }
    bool IsOpen() const { return m_file != nullptr; }

    sf::Int64 read(void* data, sf::Int64 size) override
    {
        if (!m_file || size < 0)
            return -1;
        return sf::Int64(std::fread(data, 1, size_t(size), m_file));
    }
    sf::Int64 seek(sf::Int64 position) override
    {
        if (!m_file || !Platform::SeekFile(m_file, position))
            return -1;
        return tell();
    }
    sf::Int64 tell() override { return m_file ? Platform::TellFile(m_file) : -1; }
    sf::Int64 getSize() override { return m_file ? Platform::FileLength(m_file) : -1; }

    // The chunk check's reads, from where they are asked; the position is left at the start.
    bool ReadAt(uint64_t offset, char* bytes, size_t count)
    {
        const bool read
            = m_file && offset <= uint64_t(INT64_MAX) && Platform::ReadFileAt(m_file, int64_t(offset), bytes, count);
        if (m_file)
            Platform::SeekFile(m_file, 0);
        return read;
    }

private:
    std::FILE* m_file = nullptr;
};

// The most the library plays: it has no output for more channels, and its stream sizes a buffer of one second of
// samples from the header at the open, so a damaged rate or count would make that buffer gigabytes.
constexpr unsigned kMaxChannelCount = 8;
constexpr unsigned kMaxSampleRate = 768000;

// An opened file that names its channels and rate within what the library plays: a damaged header can open with
// none, and the library's seek divides by the channel count.
template <class File> bool HasSoundFormat(const File& file)
{
    return file.getChannelCount() > 0 && file.getChannelCount() <= kMaxChannelCount && file.getSampleRate() > 0
        && file.getSampleRate() <= kMaxSampleRate;
}

// Whether the library may open the bytes or the file: the chunk order its WAV reader needs, then a trial open as a
// plain file that finds channels and a rate (a stream that opened without channels seeks even when it is destroyed).
// Every open goes through it first, the first load and each re-open alike: the file may have changed in between.
inline bool CanOpenSound(const void* data, size_t size)
{
    if (!WavChunksInOrder(static_cast<const uint8_t*>(data), size))
        return false;
    sf::InputSoundFile probe;
    return probe.openFromMemory(data, size) && HasSoundFormat(probe);
}

inline bool CanOpenSound(FileSoundStream& stream)
{
    if (!stream.IsOpen() || !WavChunksInOrder([&](uint64_t offset, char* bytes, size_t count) {
            return stream.ReadAt(offset, bytes, count);
        }))
        return false;
    sf::InputSoundFile probe;
    return probe.openFromStream(stream) && HasSoundFormat(probe);
}

// Every sample the file's header claims, the buffer growing only as samples come out: a damaged header's count
// costs nothing (the library's own loader sizes its buffer to the claim first). False when fewer samples come out
// than claimed, as that loader answers.
inline bool DecodeAll(sf::InputSoundFile& file, std::vector<sf::Int16>& samples)
{
    const sf::Uint64 claimed = file.getSampleCount();
    samples.clear();
    std::vector<sf::Int16> block(1 << 16);
    while (samples.size() < claimed) {
        const sf::Uint64 read = file.read(block.data(), std::min<sf::Uint64>(block.size(), claimed - samples.size()));
        if (read == 0)
            break;
        samples.insert(samples.end(), block.begin(), block.begin() + std::ptrdiff_t(read));
    }
    return samples.size() == claimed;
}

// The most samples a sound that is not streamed holds (256 MiB of them; about 25 minutes of stereo at 44.1 kHz): its
// whole decode runs on the user-interface thread, which a longer one would hold for many seconds. A longer sound plays
// streamed.
constexpr uint64_t kMaxBufferedSamples = uint64_t(1) << 27;

// Why a file is not loaded whole, appended to the failure's line; empty when it may be.
template <class File> std::string TooLongToLoad(const File& file)
{
    if (file.getSampleCount() <= kMaxBufferedSamples)
        return {};
    return " (" + std::to_string(file.getSampleCount()) + " samples: a sound that is not streamed holds at most "
        + std::to_string(kMaxBufferedSamples) + ")";
}

// Loads an opened file into the buffer through DecodeAll; a file of no samples loads as the library loads it, one of
// more samples than a loaded sound holds not at all.
template <class LoadWhole> bool LoadDecoded(sf::SoundBuffer& buffer, sf::InputSoundFile& file, LoadWhole loadWhole)
{
    if (file.getSampleCount() == 0)
        return loadWhole();
    if (file.getSampleCount() > kMaxBufferedSamples)
        return false;
    std::vector<sf::Int16> samples;
    return DecodeAll(file, samples)
        && buffer.loadFromSamples(samples.data(), samples.size(), file.getChannelCount(), file.getSampleRate());
}

} // namespace Audio::detail
