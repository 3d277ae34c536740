// Game::SameBytes: whether two memos' inputs are the same bit for bit, for a size known when compiling.
#pragma once

#include <cstddef>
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

} // namespace Game
