// The resource fixture in a scratch app root: the process works in a fresh folder for the whole run.
#pragma once

#include "API/Root/project/Filesystem.h"
#include "ResourceFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace QENTest {

// The app root is fixed at its first use, so every test of the program shares one scratch folder.
inline const std::filesystem::path& ScratchRoot()
{
    static const std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qen-resources-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::filesystem::current_path(pattern);
        setenv("XDG_DATA_HOME", (pattern + "/share").c_str(), 1);
        return std::filesystem::path(pattern);
    }();
    return root;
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
