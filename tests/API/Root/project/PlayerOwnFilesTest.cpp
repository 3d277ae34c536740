// The player's own files beside its package while the script engine runs: the editor cache and the temporary files
// that resource conversions go through stay reachable, while the rest of the app root stays closed to scripts.
#include "API/Root/project/CacheRecord.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/ResourceFilename.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Digest.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Root::Enum_LogLevel;
using Root::Filesystem;

// The app root is fixed at its first query, so the whole program runs in one scratch folder.
class ScratchRoots : public testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qen-own-XXXXXX").string();
        s_base = fs::canonical(mkdtemp(pattern.data())).string();
        fs::create_directories(s_base + "/App");
        fs::create_directories(s_base + "/Outside");
        fs::current_path(s_base + "/App");
        setenv("XDG_DATA_HOME", (s_base + "/share").c_str(), 1);
        Root::SystemInfo::AppName = "Own";
    }
    void TearDown() override { fs::remove_all(s_base); }
    static inline std::string s_base;
};
testing::Environment* const g_roots = testing::AddGlobalTestEnvironment(new ScratchRoots);

class RunningEngine : public testing::Test {
protected:
    void SetUp() override { QEN::gEngine = &m_engine; }
    void TearDown() override { QEN::gEngine = nullptr; }

private:
    QEN::Engine m_engine;
};

TEST_F(RunningEngine, CacheRecordsAreWrittenAndReadBack)
{
    const std::string content = "cached while the scripts run";
    Root::StreamMemory data;
    data.Set_Data(content);
    const std::string key = QEN::Md5Hex(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    QEN::LogCapture log;
    EXPECT_EQ(Root::WriteCacheRecord(data, key), key);
    EXPECT_FALSE(log.Contains(Enum_LogLevel::E_Error, "")) << log.Text();
    EXPECT_TRUE(fs::exists(ScratchRoots::s_base + "/App/" + Root::CacheFilePath(key)));
    Root::StreamMemory read;
    ASSERT_TRUE(Root::ReadCached(read, key));
    EXPECT_EQ(read.Get_Data(), content);
}

TEST_F(RunningEngine, TemporaryFilesResolveUnderTheAppRoot)
{
    const std::string name = Filesystem::Func_TemporaryFilename(".dat");
    Root::ResourceFilename record;
    record.Path = name;
    QEN::LogCapture log;
    EXPECT_EQ(record.Get_AbsolutePath(), ScratchRoots::s_base + "/App/" + name);
    EXPECT_TRUE(Filesystem::Func_FileWriteString(name, "converted"));
    EXPECT_EQ(Filesystem::Func_FileReadString(name), "converted");
    EXPECT_EQ(Filesystem::Func_FileSize(name), 9);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// Only the temporary folder opens: its neighbours, a way out of it and a link inside it to elsewhere stay refused.
TEST_F(RunningEngine, TheRestOfTheAppRootStaysClosed)
{
    fs::create_directories(ScratchRoots::s_base + "/App/Editor/Temp/Data");
    fs::create_symlink(ScratchRoots::s_base + "/Outside", ScratchRoots::s_base + "/App/Editor/Temp/Data/away");
    for (const std::string path : { "project.xml", "Editor/Temp/Other.dat", "Editor/Temp/Data/../Other.dat",
             "Editor/Temp/DataMore/x.dat", "Editor/Temp/Data/away/x.dat" }) {
        SCOPED_TRACE(path);
        QEN::LogCapture log;
        EXPECT_EQ(Filesystem::Func_GetAbsolutePath(path), "/dev/null");
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Unsafe file access outside of data root: " + path))
            << log.Text();
    }
}

} // namespace
