// Root::HashName: the hash of the API tree's name look-ups (dotted paths, member names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Root {

// Eight bytes at a time, each mixed in by a multiplication, and the sum mixed once more so that the low bits (the
// ones a table of a power of two takes) depend on every byte. Start-up hashes thousands of names: the library's
// byte-wise hash took about three times as long for names of twenty to forty characters.
inline size_t HashName(std::string_view text)
{
    constexpr uint64_t kMix = 0xBF58476D1CE4E5B9ull;
    // The length spread over the whole word: kept in the low bits alone it would meet the tail's bytes there, and
    // "a" would hash as "ba".
    uint64_t hash = (text.size() + 1) * 0x9E3779B97F4A7C15ull;
    const char* at = text.data();
    size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        uint64_t chunk;
        std::memcpy(&chunk, at, 8);
        hash = (hash ^ chunk) * kMix;
        hash ^= hash >> 29;
    }
    // The tail by fixed-size loads, which the compiler turns into plain moves (a copy of a variable length is a call
    // into the library): the last eight bytes when the text has that many, overlapping the ones already mixed in,
    // else two overlapping halves, else three single bytes. Each way keeps every byte.
    if (left != 0) {
        uint64_t chunk;
        if (text.size() >= 8) {
            std::memcpy(&chunk, at + left - 8, 8);
        } else if (left >= 4) {
            uint32_t low;
            uint32_t high;
            std::memcpy(&low, at, 4);
            std::memcpy(&high, at + left - 4, 4);
            chunk = uint64_t(low) | uint64_t(high) << 32;
        } else {
            chunk = uint64_t(uint8_t(at[0])) | uint64_t(uint8_t(at[left >> 1])) << 8
                | uint64_t(uint8_t(at[left - 1])) << 16;
        }
        hash = (hash ^ chunk) * kMix;
        hash ^= hash >> 29;
    }
    hash *= 0x94D049BB133111EBull;
    hash ^= hash >> 31;
    return static_cast<size_t>(hash);
}

} // namespace Root
