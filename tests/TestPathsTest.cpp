// Test programs find the source and build folders from their own path, whatever folder they start in, and a copy
// outside the build folder takes them from the environment.
#include "TestPaths.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Started with QEN_TEST_PATHS_REPORT set, the program prints what it found and stops before any case runs.
const bool g_reported = [] {
    if (!std::getenv("QEN_TEST_PATHS_REPORT"))
        return false;
    std::printf("source=%s\nbuild=%s\n", QENTest::SourceFolder().c_str(), QENTest::BuildFolder().c_str());
    std::fflush(stdout);
    _exit(0);
}();

std::string Output(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    pclose(pipe);
    return output;
}

TEST(TestPaths, TheFoldersComeFromTheProgramsOwnPath)
{
    // CTest starts this program in the root folder: nothing relative to the working folder can help it.
    namespace fs = std::filesystem;
    EXPECT_TRUE(fs::is_regular_file(QENTest::SourceFolder() + "/tests/TestPathsTest.cpp")) << QENTest::SourceFolder();
    EXPECT_TRUE(fs::is_regular_file(QENTest::BuildFolder() + "/CMakeCache.txt")) << QENTest::BuildFolder();
    EXPECT_TRUE(fs::is_regular_file(QENTest::ProgramFolder() + "/test_paths")) << QENTest::ProgramFolder();
    EXPECT_EQ(fs::path(QENTest::ProgramFolder()).parent_path(), fs::path(QENTest::BuildFolder()));
    EXPECT_EQ(QENTest::BuildPath("tests"), QENTest::BuildFolder() + "/tests");
}

TEST(TestPaths, ACopyOutsideTheBuildFolderTakesTheFoldersFromTheEnvironment)
{
    QENTest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string copy = folder.File("test_paths");
    std::filesystem::copy_file("/proc/self/exe", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    const std::string start = "cd / && env -u QEN_SOURCE_DIR -u QEN_BUILD_DIR QEN_TEST_PATHS_REPORT=1 ";

    EXPECT_EQ(Output(start + "QEN_SOURCE_DIR=/some/source QEN_BUILD_DIR=/some/build '" + copy + "' 2>&1"),
        "source=/some/source\nbuild=/some/build\n");
    // A build folder named alone still gives the source folder its cache names.
    EXPECT_EQ(Output(start + "QEN_BUILD_DIR='" + QENTest::BuildFolder() + "' '" + copy + "' 2>&1"),
        "source=" + QENTest::SourceFolder() + "\nbuild=" + QENTest::BuildFolder() + "\n");
    // Nothing to go by: both are empty, each said once, and the program goes on.
    EXPECT_EQ(Output(start + "'" + copy + "' 2>&1"),
        "test: cannot find the build folder (set QEN_BUILD_DIR)\n"
        "test: cannot find the source folder (set QEN_SOURCE_DIR)\nsource=\nbuild=\n");
}

} // namespace
