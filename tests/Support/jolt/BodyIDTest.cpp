#include "Support/jolt/BodyID.h"

#include <gtest/gtest.h>

namespace {

using namespace Support::Jolt;

TEST(BodyID, PacksIndexAndSequenceNumber)
{
    EXPECT_TRUE(BodyID().IsInvalid());
    BodyID id(0x12345, 0x7f);
    EXPECT_EQ(id.GetIndex(), 0x12345u);
    EXPECT_EQ(id.GetSequenceNumber(), 0x7f);
    EXPECT_EQ(BodyID(id.GetIndexAndSequenceNumber()), id);
    EXPECT_FALSE(BodyID(BodyID::cMaxBodyIndex - 1, BodyID::cMaxSequenceNumber).IsInvalid());
    EXPECT_TRUE(SubShapeID().IsEmpty());
}

} // namespace
