// The holder of a value made on demand: copies are deep, a null one copies as null, assignment reuses the room.
#include "Base/DeepCopyPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using QEN::DeepCopyPtr;

TEST(DeepCopyPtr, StartsNullAndMakesItsValueOnceOnDemand)
{
    DeepCopyPtr<std::string> held;
    EXPECT_FALSE(held);
    EXPECT_EQ(held.Get(), nullptr);
    std::string& made = held.Make("first");
    EXPECT_EQ(made, "first");
    // Made already: the arguments are not used, the value is the same one.
    EXPECT_EQ(&held.Make("second"), &made);
    EXPECT_EQ(*held, "first");
    held.Set("third");
    EXPECT_EQ(held.Get(), &made);
    EXPECT_EQ(*held, "third");
    held.Reset();
    EXPECT_FALSE(held);
}

TEST(DeepCopyPtr, CopiesAreDeepAndNullCopiesAsNull)
{
    DeepCopyPtr<std::string> none;
    const DeepCopyPtr<std::string> noneCopy(none);
    EXPECT_FALSE(noneCopy);

    DeepCopyPtr<std::string> source;
    source.Make("value");
    DeepCopyPtr<std::string> copy(source);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), source.Get());
    copy->append(" changed");
    EXPECT_EQ(*source, "value");

    // Assignment into a holder that keeps a value reuses it; from a null one empties the target.
    std::string* room = copy.Get();
    copy = source;
    EXPECT_EQ(copy.Get(), room);
    EXPECT_EQ(*copy, "value");
    copy = none;
    EXPECT_FALSE(copy);
    DeepCopyPtr<std::string> empty;
    empty = source;
    ASSERT_TRUE(empty);
    EXPECT_NE(empty.Get(), source.Get());
    EXPECT_EQ(*empty, "value");

    DeepCopyPtr<std::string>& self = source;
    source = self;
    EXPECT_EQ(*source, "value");

    std::string* kept = source.Get();
    DeepCopyPtr<std::string> moved(std::move(source));
    EXPECT_EQ(moved.Get(), kept);
}
