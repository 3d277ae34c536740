// The bundled example project run by the real player: its resources are read from the package without a complaint.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>


using namespace QENTest;

TEST(ExampleProject, HelloRunsWithItsPackedResource)
{
    QenResult result = RunExample();
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.log.find("Serializing project info and resources."), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
