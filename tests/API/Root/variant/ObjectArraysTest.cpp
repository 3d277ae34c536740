// Moving array elements and comparing object handles and arrays of them.
#include "API/Root/variant/ObjectArrays.h"
#include "API/Root/project/Config.h"
#include "API/Root/project/RootConfig.h"
#include "tests/API/Root/project/ProjectFixture.h"

using namespace QENTest;

namespace {

// Checks the free functions that move an array element and that compare arrays and object handles.
// The moving and array comparison tests use plain char and int arrays, while the object tests
// create RootConfig and Config instances and change one member to make them differ. The class adds
// nothing to ProjectFixture and serves to name the suite.
class ObjectArrays : public ProjectFixture { };

} // namespace

TEST_F(ObjectArrays, MoveArrayElementShiftsTheElementsBetween)
{
    struct Case {
        uint32_t from, to;
        const char* expected;
    };
    // The destination is the index the element has after the move: 0 to 2 takes a out, shifts b
    // and c down and puts a last, giving bca.
    const Case cases[] = { { 0, 2, "bca" }, { 2, 0, "cab" }, { 1, 1, "abc" }, { 0, 1, "bac" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ">" + std::to_string(c.to));
        QEN::Array<char> elements { 'a', 'b', 'c' };
        Root::MoveArrayElement(elements, c.from, c.to);
        EXPECT_EQ(String(elements.begin(), elements.end()), c.expected);
    }
}

TEST_F(ObjectArrays, MoveArrayElementOutsideTheArrayStops)
{
    QEN::Array<char> elements { 'a', 'b', 'c' };
    // The failed assertion ends the process with code 1, so the call runs in a child process.
    // Index 3 is the first one outside three elements.
    EXPECT_EXIT(Root::MoveArrayElement(elements, 3, 0), ::testing::ExitedWithCode(1),
        "Failed assertion: indexSource < children.size\\(\\)");
    EXPECT_EXIT(Root::MoveArrayElement(elements, 0, 3), ::testing::ExitedWithCode(1),
        "Failed assertion: indexDestination < children.size\\(\\)");
}

TEST_F(ObjectArrays, ArraysCompareWholeOrTheirFirstElements)
{
    QEN::Array<int> shorter { 1, 2 };
    QEN::Array<int> longer { 1, 2, 3 };
    // The third argument is the number of leading elements to compare, and -1 compares the whole
    // arrays, sizes included.
    EXPECT_TRUE(Root::ArrayEquals(shorter, longer, 2));
    EXPECT_FALSE(Root::ArrayEquals(shorter, longer, -1));
    // Three elements are asked for but the shorter array has two, which counts as unequal.
    EXPECT_FALSE(Root::ArrayEquals(shorter, longer, 3));
    EXPECT_TRUE(Root::ArrayEquals(longer, longer, -1));
}

TEST_F(ObjectArrays, ObjectsCompareByRunTimeTypeAndValue)
{
    StrongPtr<Root::RootConfig> a = Root::RootConfig::Func__New();
    StrongPtr<Root::RootConfig> b = Root::RootConfig::Func__New();
    StrongPtr<Root::Config> base = Root::Config::Func__New();
    EXPECT_TRUE(Root::ObjectEquals(a, b));
    // Two null handles are equal; a null and an object are not.
    EXPECT_TRUE(Root::ObjectEquals(StrongPtr<Root::Config>(), StrongPtr<Root::Config>()));
    EXPECT_FALSE(Root::ObjectEquals(a, StrongPtr<Root::Config>()));
    // Equal members, different classes.
    EXPECT_FALSE(Root::ObjectEquals(base, a));
    b->InternalVersion = 1;
    EXPECT_FALSE(Root::ObjectEquals(a, b));

    QEN::Array<StrongPtr<Root::RootConfig>> x { a, Root::RootConfig::Func__New() };
    QEN::Array<StrongPtr<Root::RootConfig>> y { Root::RootConfig::Func__New(), Root::RootConfig::Func__New() };
    EXPECT_TRUE(Root::ArrayObjectEquals(x, y, -1));
    // Now y has three elements against two in x, so the whole arrays differ while their first two
    // elements still match.
    y.push_back(b);
    EXPECT_FALSE(Root::ArrayObjectEquals(x, y, -1));
    EXPECT_TRUE(Root::ArrayObjectEquals(x, y, 2));
}
