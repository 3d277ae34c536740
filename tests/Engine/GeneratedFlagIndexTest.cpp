// Bit numbers of single generated-member kinds.
#include "Engine/GeneratedFlagIndex.h"

#include <gtest/gtest.h>

TEST(GeneratedFlagIndex, BitNumberOfExactlyOneBit)
{
    struct Case {
        uint32_t flag;
        int expected;
    };
    // A mask with a single bit yields that bit's position, so 0x100, which is 1 << 8, gives 8.
    // Zero and masks with several bits, such as 3, give -1, even when bit 31 is set.
    const Case cases[] = {
        { 0x1, 0 },
        { 0x2, 1 },
        { 0x100, 8 },
        { 0x80000, 19 },
        { 0x100000, 20 },
        { 0x400000, 22 },
        { 0x80000000u, 31 },
        { 0, -1 },
        { 3, -1 },
        { 0x80000001u, -1 },
        { 0xFFFFFFFFu, -1 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.flag);
        EXPECT_EQ(QEN::GeneratedFlagIndex(item.flag), item.expected);
    }
}
