// What the module's sources share about the playing objects: they are sounds or music streams, and the two kinds
// loop and seek through different classes of the audio library.
#pragma once

#include "API/Audio/RFAudio.h"

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include <cstdint>
#include <memory>

namespace Audio::detail {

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

} // namespace Audio::detail
