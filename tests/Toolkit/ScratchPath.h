// Files the toolkit tests write, in a folder of the test process that goes when the process ends, so that runs leave
// nothing behind (ctest runs each test in its own process, some at the same time).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace ToolkitTest {

inline std::string ScratchPath(const std::string& name)
{
    static const struct Folder {
        std::filesystem::path path
            = std::filesystem::path(testing::TempDir()) / ("qen-toolkit-" + std::to_string(getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return (folder.path / name).string();
}

} // namespace ToolkitTest
