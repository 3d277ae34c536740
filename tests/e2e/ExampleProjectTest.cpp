// The bundled example project run by the real player: its resources are read from the package without a complaint.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace QENTest;

TEST(ExampleProject, HelloRunsWithItsPackedResource)
{
    std::ifstream in(QEN_EXAMPLE_PACKAGE, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty()) << QEN_EXAMPLE_PACKAGE;
    QenRunOptions options;
    options.files["project.xml"] = "<Root/>";
    options.editPackage = [&](std::string& package) { package = bytes.str(); };
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.log.find("Serializing project info and resources."), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
