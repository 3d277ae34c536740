// Game::SameBytes: whether two memos' inputs are the same bit for bit, for a size known when compiling; and a short
// signature of such inputs, for a memo made only once they were the same twice running.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Game {

// In pieces of at most 32 bytes: the compiler compares a piece of a known size that short with a few loads in place,
// where a longer one is a call into the C library (the memos ask on every frame, for every object).
template <size_t Size> bool SameBytes(const void* a, const void* b)
{
    constexpr size_t kPiece = 32;
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    if constexpr (Size > kPiece)
        return std::memcmp(x, y, kPiece) == 0 && SameBytes<Size - kPiece>(x + kPiece, y + kPiece);
    else
        return std::memcmp(x, y, Size) == 0;
}

// Equal inputs give equal signatures, and inputs that differ in one word never do; others rarely do, which only makes
// or skips a memo that compares its inputs bit for bit anyway. Turns and exclusive ors alone: it runs for every object
// on every frame.
template <size_t Size> uint32_t BytesSignature(const void* data)
{
    static_assert(Size % 8 == 0);
    uint32_t words[Size / 4];
    std::memcpy(words, data, Size);
    // Two lanes, so that each step waits on half the words.
    uint32_t a = 0, b = 0;
    for (size_t i = 0; i < Size / 4; i += 2) {
        a = ((a << 5) | (a >> 27)) ^ words[i];
        b = ((b << 5) | (b >> 27)) ^ words[i + 1];
    }
    return a ^ ((b << 16) | (b >> 16));
}

} // namespace Game
