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
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* at = text.data();
    size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        uint64_t chunk;
        std::memcpy(&chunk, at, 8);
        hash = (hash ^ chunk) * kMix;
        hash ^= hash >> 29;
    }
    if (left != 0) {
        uint64_t chunk = 0;
        std::memcpy(&chunk, at, left);
        hash = (hash ^ chunk) * kMix;
        hash ^= hash >> 29;
    }
    hash *= 0x94D049BB133111EBull;
    hash ^= hash >> 31;
    return static_cast<size_t>(hash);
}

} // namespace Root
