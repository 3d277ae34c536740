// The sandbox's answers in a project entered through a folder link, with links of every kind below the app root and
// a data folder reached through a link: each answer against the roots and the path with their links resolved.
#include "API/Root/project/Filesystem.h"

#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Root::Filesystem;

// The app root is fixed at its first query, so the whole program runs in one scratch folder. The player starts
// in the project through a link and a relative path; the data home is a link too.
class LinkedRoots : public testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qen-fs-links-XXXXXX").string();
        s_base = fs::canonical(mkdtemp(pattern.data())).string();
        const std::string app = s_base + "/real/Games/Demo";
        fs::create_directories(app + "/sub");
        fs::create_directories(s_base + "/outside/Editor/Temp/Data");
        fs::create_directories(s_base + "/realshare/Demo/inner");
        std::ofstream(app + "/file.txt") << "x";
        std::ofstream(app + "/sub/file.txt") << "x";
        fs::create_directory_symlink(s_base + "/real/Games", s_base + "/projects");
        fs::create_directory_symlink(s_base + "/realshare", s_base + "/share");
        fs::create_directory_symlink(app + "/sub", app + "/inlink");
        fs::create_directory_symlink("sub", app + "/rel_in");
        fs::create_directory_symlink(s_base + "/outside", app + "/outlink");
        fs::create_directory_symlink("../../../outside", app + "/rel_out");
        fs::create_directory_symlink(s_base + "/missing", app + "/dangle");
        fs::create_directory_symlink(app + "/loop", app + "/loop");
        fs::create_directory_symlink(s_base + "/outside/Editor", app + "/Editor");
        fs::create_symlink(s_base + "/outside/secret.txt", app + "/filelink");
        std::ofstream(s_base + "/outside/secret.txt") << "x";
        fs::create_directory_symlink(s_base + "/realshare/Demo/inner", s_base + "/realshare/Demo/in");
        fs::create_directory_symlink(s_base + "/real/Games", s_base + "/realshare/Demo/out");
        fs::current_path(s_base);
        fs::current_path("projects/Demo");
        setenv("XDG_DATA_HOME", (s_base + "/share").c_str(), 1);
        Root::SystemInfo::AppName = "Demo";
    }
    void TearDown() override { fs::remove_all(s_base); }
    static inline std::string s_base;
};
testing::Environment* const g_roots = testing::AddGlobalTestEnvironment(new LinkedRoots);

std::string AppRoot()
{
    return LinkedRoots::s_base + "/real/Games/Demo";
}
std::string DataRoot()
{
    return LinkedRoots::s_base + "/share/Demo";
}

std::string Expand(std::string text)
{
    for (auto [mark, value] : { std::pair { "$A", AppRoot() }, { "$D", DataRoot() }, { "$B", LinkedRoots::s_base } }) {
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, 2, value);
    }
    return text;
}

// Inside the root as written and with every existing link of both resolved.
bool InsideFollowingLinks(const std::string& path, const std::string& root)
{
    if (!Filesystem::IsPathInside(path, root))
        return false;
    std::error_code error;
    const fs::path realPath = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const fs::path realRoot = fs::weakly_canonical(root, error);
    return !error && Filesystem::IsPathInside(realPath.string(), realRoot.string());
}

bool Accepted(const std::string& path)
{
    QEN::LogCapture log;
    return Filesystem::Func_GetAbsolutePath(path) == path;
}

struct LinkCase {
    const char* path; // "$A" the app root, "$D" the data root, "$B" the scratch base; normalised already
    bool atStartUp; // accepted before the script engine exists
    bool whileRunning; // accepted while it exists
};

// The player's own temporary files stay reachable in both states, through whatever link the folder is reached by.
constexpr LinkCase kCases[] = {
    { "$A", true, false },
    { "$A/new.txt", true, false },
    { "$A/sub/file.txt", true, false },
    { "$A/sub/new/deeper.txt", true, false },
    { "$A/file.txt/below", true, false },
    { "$A/inlink", true, false },
    { "$A/inlink/file.txt", true, false },
    { "$A/inlink/new.txt", true, false },
    { "$A/rel_in/file.txt", true, false },
    { "$A/outlink", false, false },
    { "$A/outlink/x", false, false },
    { "$A/rel_out/x", false, false },
    { "$A/filelink", false, false },
    { "$A/dangle", true, false },
    { "$A/dangle/x", true, false },
    { "$A/loop", false, false },
    { "$A/loop/x", false, false },
    { "$A/Editor/Temp/Data/tmp.dat", true, true },
    { "$A/Editor/other.txt", false, false },
    { "$B/projects/Demo/x", false, false },
    { "$D", true, true },
    { "$D/settings.ini", true, true },
    { "$D/in/new.txt", true, true },
    { "$D/inner/a/b", true, true },
    { "$D/out/Demo/x", false, false },
    { "$D/out", false, false },
    { "$B/realshare/Demo/x", false, false },
};

TEST(FilesystemLinks, TheRootsAreTheWorkingFolderAsTheSystemNamesItAndTheDataFolderAsWritten)
{
    EXPECT_EQ(Filesystem::Get_RootPath(), AppRoot());
    EXPECT_EQ(Filesystem::Get_DataPath(), DataRoot());
}

TEST(FilesystemLinks, AnswersAtStartUpFollowTheLinks)
{
    const std::string temporary = AppRoot() + "/Editor/Temp/Data";
    for (const LinkCase& c : kCases) {
        const std::string path = Expand(c.path);
        SCOPED_TRACE(path);
        const bool resolvedInside = InsideFollowingLinks(path, temporary) || InsideFollowingLinks(path, AppRoot())
            || InsideFollowingLinks(path, DataRoot());
        EXPECT_EQ(resolvedInside, c.atStartUp) << "the table disagrees with the resolved paths";
        EXPECT_EQ(Accepted(path), c.atStartUp);
    }
}

TEST(FilesystemLinks, AnswersWhileScriptsRunFollowTheLinks)
{
    QEN::Engine engine;
    QEN::gEngine = &engine;
    const std::string temporary = AppRoot() + "/Editor/Temp/Data";
    for (const LinkCase& c : kCases) {
        const std::string path = Expand(c.path);
        SCOPED_TRACE(path);
        const bool resolvedInside = InsideFollowingLinks(path, temporary) || InsideFollowingLinks(path, DataRoot());
        EXPECT_EQ(resolvedInside, c.whileRunning) << "the table disagrees with the resolved paths";
        EXPECT_EQ(Accepted(path), c.whileRunning);
    }
    QEN::gEngine = nullptr;
}

// A link made or replaced while the player runs counts from then on.
TEST(FilesystemLinks, ALinkChangedDuringTheRunCountsAtOnce)
{
    const std::string path = AppRoot() + "/swap/x.txt";
    fs::create_directories(AppRoot() + "/swap");
    EXPECT_TRUE(Accepted(path));
    fs::remove(AppRoot() + "/swap");
    fs::create_directory_symlink(LinkedRoots::s_base + "/outside", AppRoot() + "/swap");
    EXPECT_FALSE(Accepted(path));
    fs::remove(AppRoot() + "/swap");
    fs::create_directory_symlink(AppRoot() + "/sub", AppRoot() + "/swap");
    EXPECT_TRUE(Accepted(path));
    fs::remove(AppRoot() + "/swap");
}

} // namespace
