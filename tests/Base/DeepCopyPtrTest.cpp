// The holder of a value made on demand: copies are deep, a null one copies as null, a value once made stays where it
// is through every assignment.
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

    // Assignment into a holder that keeps a value assigns that value, so that a reference to it stays good; from a
    // null one it is left at its default.
    std::string* room = copy.Get();
    copy = source;
    EXPECT_EQ(copy.Get(), room);
    EXPECT_EQ(*copy, "value");
    copy = none;
    EXPECT_EQ(copy.Get(), room);
    EXPECT_EQ(*copy, "");
    copy = DeepCopyPtr<std::string>(source);
    EXPECT_EQ(copy.Get(), room);
    EXPECT_EQ(*copy, "value");
    copy = DeepCopyPtr<std::string>();
    EXPECT_EQ(copy.Get(), room);
    EXPECT_EQ(*copy, "");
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
    DeepCopyPtr<std::string> taker;
    taker = std::move(moved);
    EXPECT_EQ(taker.Get(), kept);
}
