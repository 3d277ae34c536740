// The player binary as a user starts it.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

TEST(Player, PrintsItsVersion)
{
    QenRunOptions options;
    options.makePackage = false;
    options.qenArguments = { "--version" };
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("QEN Player "), std::string::npos) << result.out;
}
