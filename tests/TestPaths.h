// Where a test finds the source tree, the build tree and its own folder, at run time: no absolute path is compiled
// into a test, so a second clone of the same commit compiles to the same objects and reuses the compiler cache.
// The build folder is the nearest folder above the running program that holds CMakeCache.txt; the source folder is
// the one that cache names. QEN_SOURCE_DIR and QEN_BUILD_DIR in the environment override both (for a program copied
// out of its build folder).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace QENTest {

namespace detail {

inline std::string EnvironmentFolder(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

inline std::string FindBuildFolder(const std::filesystem::path& program)
{
    std::error_code error;
    std::filesystem::path folder = program.parent_path();
    // Bounded: a program sits a few folders below its build folder, and the walk stops at the root anyway.
    for (int depth = 0; depth < 64 && !folder.empty(); ++depth) {
        if (std::filesystem::is_regular_file(folder / "CMakeCache.txt", error))
            return folder.string();
        if (folder == folder.parent_path())
            break;
        folder = folder.parent_path();
    }
    return {};
}

inline std::string CachedSourceFolder(const std::string& build)
{
    std::ifstream cache(build + "/CMakeCache.txt");
    const std::string_view key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size());
    }
    return {};
}

inline std::string Reported(std::string folder, const char* what)
{
    if (folder.empty())
        std::fprintf(stderr, "test: cannot find the %s folder (set %s)\n", what,
            std::string_view(what) == "source" ? "QEN_SOURCE_DIR" : "QEN_BUILD_DIR");
    return folder;
}

} // namespace detail

// The folder of the running test program: its CMakeLists folder's build folder.
inline const std::string& ProgramFolder()
{
    static const std::string folder = [] {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
    }();
    return folder;
}

// The top build folder (CMAKE_BINARY_DIR).
inline const std::string& BuildFolder()
{
    static const std::string folder = [] {
        std::string found = detail::EnvironmentFolder("QEN_BUILD_DIR");
        if (found.empty()) {
            std::error_code error;
            found = detail::FindBuildFolder(std::filesystem::read_symlink("/proc/self/exe", error));
        }
        return detail::Reported(found, "build");
    }();
    return folder;
}

// The top source folder (CMAKE_SOURCE_DIR).
inline const std::string& SourceFolder()
{
    static const std::string folder = [] {
        std::string found = detail::EnvironmentFolder("QEN_SOURCE_DIR");
        if (found.empty() && !BuildFolder().empty())
            found = detail::CachedSourceFolder(BuildFolder());
        return detail::Reported(found, "source");
    }();
    return folder;
}

// A path given relative to the build folder.
inline std::string BuildPath(std::string_view relative)
{
    return BuildFolder() + "/" + std::string(relative);
}

} // namespace QENTest
