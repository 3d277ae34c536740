// The resource fixture in a scratch app root: the process works in a fresh folder for the whole run.
#pragma once

#include "API/Root/project/Filesystem.h"
#include "ResourceFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace QENTest {

// A folder of the test program's own, removed with everything in it when the program ends.
struct ScratchFolder {
    explicit ScratchFolder(std::filesystem::path where)
        : path(std::move(where))
    {
    }
    std::filesystem::path path;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The app root is fixed at its first use, so every test of the program shares one scratch folder.
inline const std::filesystem::path& ScratchRoot()
{
    static const ScratchFolder root([] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qen-resources-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::filesystem::current_path(pattern);
        setenv("XDG_DATA_HOME", (pattern + "/share").c_str(), 1);
        return std::filesystem::path(pattern);
    }());
    return root.path;
}

class ResourceFilesFixture : public ResourceFixture {
protected:
    void SetUp() override
    {
        ResourceFixture::SetUp();
        ScratchRoot();
    }

    static std::filesystem::path Write(const std::string& relative, const std::string& bytes)
    {
        std::filesystem::path path = ScratchRoot() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A path relative to the scratch root.
    static std::string Read(const std::string& relative)
    {
        std::ifstream in(ScratchRoot() / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

} // namespace QENTest
