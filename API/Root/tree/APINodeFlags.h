// Flag helpers over the API node enumerations (generated with the Root tables); a variant's Flags use the same bits.
#pragma once

#include "Root/RootEnums.gen.h"

#include <cstdint>

namespace Root {

constexpr uint32_t operator|(Enum_APINodeFlags a, Enum_APINodeFlags b)
{
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b);
}
constexpr uint32_t operator|(uint32_t a, Enum_APINodeFlags b)
{
    return a | static_cast<uint32_t>(b);
}
constexpr bool HasFlag(uint32_t flags, Enum_APINodeFlags flag)
{
    return (flags & static_cast<uint32_t>(flag)) != 0;
}
constexpr bool HasFlag(uint32_t flags, Enum_APINodeGeneratedFlags flag)
{
    return (flags & static_cast<uint32_t>(flag)) != 0;
}

// The bit number of a single-bit value, -1 for any other value.
int32_t GetBitIndex(uint32_t value);

} // namespace Root
