// The slot of a generated-member kind: its bit number in the generated flags.
#pragma once

#include <cstdint>

namespace QEN {

// The bit number 0 to 31 when exactly one bit is set, else -1.
constexpr int GeneratedFlagIndex(uint32_t flag)
{
    if (flag == 0 || (flag & (flag - 1)) != 0)
        return -1;
    int index = 0;
    while ((flag >>= 1) != 0)
        ++index;
    return index;
}

} // namespace QEN
