// The path sandbox and the file members of Root.Filesystem, in a scratch app root and data root.
#include "API/Root/project/Filesystem.h"

#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Root::Enum_LogLevel;
using Root::Filesystem;

// The app root is fixed at its first query, so the whole program runs in one scratch folder.
class ScratchRoots : public testing::Environment {
public:
    // Runs once before the first test. The working folder, data home and app name must all be in
    // place before anything asks for a root.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qen-fs-XXXXXX").string();
        // The canonical form matters because tests compare whole path strings, and a link in the
        // temporary path would make them differ.
        s_base = fs::canonical(mkdtemp(pattern.data())).string();
        fs::create_directories(s_base + "/Games/Demo");
        // A sibling whose name begins with the app folder's name; a plain prefix comparison would
        // wrongly count it as inside.
        fs::create_directories(s_base + "/Games/Demo2");
        fs::create_directories(s_base + "/share/Demo");
        fs::current_path(s_base + "/Games/Demo");
        setenv("XDG_DATA_HOME", (s_base + "/share").c_str(), 1);
        Root::SystemInfo::AppName = "Demo";
    }
    void TearDown() override { fs::remove_all(s_base); }
    static inline std::string s_base;
};
// Registered during static initialisation, before main runs the tests. GoogleTest takes ownership
// of the object, so nothing here deletes it.
testing::Environment* const g_roots = testing::AddGlobalTestEnvironment(new ScratchRoots);

// Put together from the scratch base and not asked from Filesystem, so the expected values stay
// independent of the code under test.
std::string AppRoot()
{
    return ScratchRoots::s_base + "/Games/Demo";
}
std::string DataRoot()
{
    return ScratchRoots::s_base + "/share/Demo";
}

// Marks the script engine as existing while it lives, which makes the sandbox strict.
class RunningScripts {
public:
    RunningScripts() { QEN::gEngine = &m_engine; }
    // The destructor body runs before the members are destroyed, so the global never points at a
    // dead engine.
    ~RunningScripts() { QEN::gEngine = nullptr; }

private:
    QEN::Engine m_engine;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces an existing file. The parent folder has to exist already, and a failure to open goes
// unreported.
void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

struct PathCase {
    std::string path; // "$A" stands for the app root, "$D" for the data root, "$B" for the scratch base
    std::string result; // empty: refused
};

// Replaces marks wherever they stand in the text, so $D2/x turns into share/Demo2/x, a sibling of
// the data root.
std::string Expand(std::string text)
{
    for (auto [mark, value] : { std::pair { "$A", AppRoot() }, { "$D", DataRoot() }, { "$B", ScratchRoots::s_base } }) {
        // Repeats until the mark is gone, so a replacement value must not contain the mark itself.
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, 2, value);
    }
    return text;
}

// Resolves each path in whatever state the caller has set up. A refusal must give /dev/null and
// log the path as it was passed in, while an accepted path must log nothing.
void CheckResolution(const std::vector<PathCase>& cases, const std::string& refusal)
{
    for (const PathCase& c : cases) {
        std::string path = Expand(c.path);
        SCOPED_TRACE(path);
        // A new capture for each case, so an error from one does not count against the next.
        QEN::LogCapture log;
        if (c.result.empty()) {
            EXPECT_EQ(Filesystem::Func_GetAbsolutePath(path), "/dev/null");
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, refusal + path)) << log.Text();
        } else {
            EXPECT_EQ(Filesystem::Func_GetAbsolutePath(path), Expand(c.result));
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        }
    }
}

TEST(Filesystem, RootsComeFromTheWorkingFolderAndTheUserDataFolder)
{
    EXPECT_EQ(Filesystem::Get_RootPath(), AppRoot());
    EXPECT_EQ(Filesystem::Get_DataPath(), DataRoot());
    EXPECT_TRUE(fs::is_directory(DataRoot()));
    // Unlike the two roots above, this path ends in a slash.
    EXPECT_EQ(Filesystem::Get_ExecutablePath(), fs::canonical("/proc/self/exe").parent_path().string() + "/");
}

TEST(Filesystem, StartUpAcceptsTheAppRootAndTheDataRoot)
{
    // Relative paths start at the app root and are judged after normalising: a/../../Demo/b leaves
    // the root and comes back to $A/b, so it is accepted. Demo2 lies beside either root and is
    // refused despite the shared prefix.
    CheckResolution(
        {
            { "", "$A" },
            { "sub/./x.txt", "$A/sub/x.txt" },
            { "sub\\y.txt", "$A/sub/y.txt" },
            { "a/../../Demo/b", "$A/b" },
            { "../x.txt", "" },
            { "$B/Games/Demo2/x.txt", "" },
            { "$D", "$D" },
            { "$D/", "$D" },
            { "$D/sub/../k.ini", "$D/k.ini" },
            { "$D/../Other/x", "" },
            { "$D2/x", "" },
            { "/etc/passwd", "" },
            { "/../../etc/passwd", "" },
        },
        "Unsafe file access outside of app root: ");
}

TEST(Filesystem, RunningScriptsReachOnlyTheDataRoot)
{
    RunningScripts scripts;
    // The empty path means the app root, which is now out of bounds. $D/../Demo/x returns into the
    // data root and passes, while Demo-x is only a sibling.
    CheckResolution(
        {
            { "", "" },
            { "my.ini", "" },
            { "$A/x.txt", "" },
            { "$D/settings.ini", "$D/settings.ini" },
            { "$D//a//b", "$D/a/b" },
            { "$D/../Demo/x", "$D/x" },
            { "$D/../Demo-x/y", "" },
        },
        "Unsafe file access outside of data root: ");
}

TEST(Filesystem, LinksCannotLeadOutOfTheSandbox)
{
    fs::create_directories(DataRoot() + "/inner");
    // This link leads to the folder above the app root, while the next one stays within the data
    // root.
    fs::create_directory_symlink(ScratchRoots::s_base + "/Games", DataRoot() + "/out");
    fs::create_directory_symlink(DataRoot() + "/inner", DataRoot() + "/in");
    RunningScripts scripts;
    // The accepted path comes back with the link still in it: links are resolved for the decision,
    // not in the result.
    CheckResolution(
        {
            { "$D/out/Demo/x.txt", "" },
            { "$D/out", "" },
            { "$D/in/new.txt", "$D/in/new.txt" },
        },
        "Unsafe file access outside of data root: ");
    EXPECT_FALSE(Filesystem::Func_FileWriteString(DataRoot() + "/out/Demo/planted.txt", "x"));
    // Looks at the link's target, where a write that slipped through would have landed.
    EXPECT_FALSE(fs::exists(AppRoot() + "/planted.txt"));
    // Removes the link and not the folder it points to. The later tests share this data root, so
    // the links must not stay behind.
    fs::remove(DataRoot() + "/out");
    fs::remove(DataRoot() + "/in");
}

TEST(Filesystem, ApprovedPathsAreAcceptedOnlyAsWritten)
{
    std::string outside = ScratchRoots::s_base + "/picked.txt";
    Root::gApprovedPaths.push_back(outside);
    RunningScripts scripts;
    // Approval is compared after normalising, so the form with /./ also matches. Both cases are
    // accepted, so the refusal text goes unused.
    CheckResolution({ { outside, outside }, { ScratchRoots::s_base + "/./picked.txt", outside } }, "");
    // The whole path has to match; an approved path that is merely a prefix is not enough.
    CheckResolution({ { ScratchRoots::s_base + "/picked.txt2", "" } }, "Unsafe file access outside of data root: ");
    // The list is global and would otherwise widen the sandbox for the tests that follow.
    Root::gApprovedPaths.clear();
}

TEST(Filesystem, OverlongPathIsInvalid)
{
    // The root, one slash and the padding add up to exactly 260 characters. The shorter path has
    // 259 and is the longest one accepted.
    std::string longPath = DataRoot() + "/" + std::string(260 - DataRoot().size() - 1, 'x');
    std::string shortPath = longPath.substr(0, longPath.size() - 1);
    EXPECT_EQ(Filesystem::Func_GetAbsolutePath(shortPath), shortPath);
    QEN::LogCapture log;
    EXPECT_EQ(Filesystem::Func_GetAbsolutePath(longPath), "/dev/null");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid path: " + longPath)) << log.Text();
}

TEST(Filesystem, AppNameCannotClimbOutOfTheDataFolder)
{
    for (std::string name : { "..", "../Games", "/etc", "." }) {
        SCOPED_TRACE(name);
        Root::SystemInfo::AppName = name;
        std::string data = Filesystem::Get_DataPath();
        EXPECT_TRUE(Filesystem::IsPathInside(data, ScratchRoots::s_base + "/share")) << data;
        // Needed beside the check above, because IsPathInside also holds for the folder itself,
        // which is where the name "." would lead.
        EXPECT_NE(data, ScratchRoots::s_base + "/share");
    }
    // Later tests expect the data root to be share/Demo again.
    Root::SystemInfo::AppName = "Demo";
}

TEST(Filesystem, RefusedWritesFailAndWriteNothing)
{
    RunningScripts scripts;
    QEN::LogCapture log;
    EXPECT_FALSE(Filesystem::Func_FileWriteString("refused.txt", "x"));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Unsafe file access outside of data root: refused.txt"));
    EXPECT_FALSE(fs::exists(AppRoot() + "/refused.txt"));
    EXPECT_FALSE(Filesystem::Func_FileExists("refused.txt"));
    EXPECT_FALSE(Filesystem::Func_FileCopy(DataRoot() + "/a", "/tmp/b"));
    // A refused read gives an empty string, the same result as an empty file.
    EXPECT_EQ(Filesystem::Func_FileReadString("/etc/hostname"), "");
    EXPECT_TRUE(Filesystem::Func_FileWriteString(DataRoot() + "/ok.txt", "fine"));
    EXPECT_EQ(ReadAll(DataRoot() + "/ok.txt"), "fine");
    EXPECT_TRUE(Filesystem::Func_FileExists(DataRoot() + "/ok.txt"));
    EXPECT_FALSE(Filesystem::Func_FileExists(DataRoot() + "/x/NUL"));
}

TEST(Filesystem, FileReadStringReadsAPortion)
{
    std::string path = DataRoot() + "/ten.bin";
    WriteAll(path, "0123456789");
    // A negative start counts from the end: -3 in ten bytes begins at 7 and gives 789. -30 lies
    // before the beginning and is moved to 0, so a size of 4 gives 0123. A start past the end
    // gives nothing, and a size of 10 from 8 is cut to the two bytes left.
    struct Case {
        int64_t start, size;
        std::string expected;
    } cases[] = {
        { 0, 2147483647, "0123456789" },
        { -3, 2147483647, "789" },
        { 20, 5, "" },
        { 2, 0, "" },
        { -30, 4, "0123" },
        { 4, 3, "456" },
        { 8, 10, "89" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.size));
        EXPECT_EQ(Filesystem::Func_FileReadString(path, c.start, c.size), c.expected);
    }
    QEN::LogCapture log;
    EXPECT_EQ(Filesystem::Func_FileReadString(DataRoot() + "/missing.bin"), "");
    // The path is within the data root, so the error concerns opening the file and not the
    // sandbox.
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Could not open file: " + DataRoot() + "/missing.bin"));
}

TEST(Filesystem, PathPartsAndListing)
{
    // The folder part keeps its closing slash, and a bare file name yields a single slash.
    EXPECT_EQ(Filesystem::Func_GetDirectory("c.txt"), "/");
    EXPECT_EQ(Filesystem::Func_GetDirectory("a/b/c.txt"), "a/b/");
    // Only the last dot separates the extension, so .tar stays with the name.
    EXPECT_EQ(Filesystem::Func_GetExtension("archive.tar.gz"), ".gz");
    EXPECT_EQ(Filesystem::Func_GetFilename("archive.tar.gz"), "archive.tar");
    EXPECT_EQ(Filesystem::Func_GetFilenameAndExtension("x/archive.tar.gz"), "archive.tar.gz");
    EXPECT_EQ(Filesystem::Func_GetExtension(".."), "");

    // Creates the missing parent list together with sub.
    Filesystem::Func_CreateDirectory(DataRoot() + "/list/sub");
    WriteAll(DataRoot() + "/list/sub/a.txt", "a");
    EXPECT_TRUE(Filesystem::Func_IsDirectory(DataRoot() + "/list/sub"));
    QEN::StringArray all = Filesystem::Func_GetDirectoryContents(DataRoot() + "/list");
    // The listing goes down into subfolders, with names relative to the listed folder and a folder
    // ahead of its contents.
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.end()), (std::vector<std::string> { "sub", "sub/a.txt" }));
    EXPECT_EQ(Filesystem::Func_FileSize(DataRoot() + "/list/sub/a.txt"), 1);
    EXPECT_TRUE(Filesystem::Func_FileRename(DataRoot() + "/list/sub/a.txt", DataRoot() + "/list/b.txt"));
    // The target is a folder, so the copy goes into it under its own name, as list/sub/b.txt.
    EXPECT_TRUE(Filesystem::Func_FileCopy(DataRoot() + "/list/b.txt", DataRoot() + "/list/sub"));
    EXPECT_EQ(ReadAll(DataRoot() + "/list/sub/b.txt"), "a");
    // The stored value counts nanoseconds, so dividing by 1000000000 gives seconds to set against
    // time().
    int64_t seconds = Filesystem::Func_FileDateModified(DataRoot() + "/list/b.txt").Value / 1000000000;
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(time(nullptr)), 60.0);
}

TEST(Filesystem, TemporaryFilenameIsFreshInTheEditorDataFolder)
{
    std::string name = Filesystem::Func_TemporaryFilename(".txt");
    // The name is relative to the app root and carries nine digits, the first of them not zero.
    EXPECT_TRUE(std::regex_match(name, std::regex("Editor/Temp/Data/tmp-App-[1-9][0-9]{8}\\.txt"))) << name;
    EXPECT_TRUE(fs::is_directory(AppRoot() + "/Editor/Temp/Data"));
    // The call creates the folder but only picks a name; making the file is left to the caller.
    EXPECT_FALSE(fs::exists(AppRoot() + "/" + name));
    EXPECT_NE(Filesystem::Func_TemporaryFilename(), Filesystem::Func_TemporaryFilename());
}

} // namespace
