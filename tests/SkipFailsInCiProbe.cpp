// Not a test of its own: the program test_skip_fails_in_ci.py runs with and without CI=true, one case that skips
// beside one that passes.
#include <gtest/gtest.h>

TEST(SkipFailsInCiProbe, Passes)
{
    EXPECT_EQ(1 + 1, 2);
}

TEST(SkipFailsInCiProbe, SkipsForAMissingTool)
{
    GTEST_SKIP() << "probe-tool missing";
}
