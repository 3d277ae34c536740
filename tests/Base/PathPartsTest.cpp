// Path decomposition: folder, stem and extension of path texts.
#include "Base/PathParts.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct PathCase {
    std::string path;
    std::string folder;
    std::string stem;
    std::string extension;
};

const PathCase g_cases[] = {
    { "a/b/c.txt", "a/b/", "c", ".txt" },
    { "a\\b\\c.tar.gz", "a/b/", "c.tar", ".gz" },
    { "c.txt", "/", "c", ".txt" },
    { "a/b/", "a/b/", ".", "" },
    { "a//b", "a/", "b", "" },
    { "a/.profile", "a/", "", ".profile" },
    { "a/..", "a/", "..", "" },
    { "a/b.", "a/", "b", "." },
    { "a/.", "a/", ".", "" },
    { "C:/x.txt", "C://", "x", ".txt" },
    { "C:x.txt", "C:/", "x", ".txt" },
    { "C:", "/", "C:", "" },
    { "/x.txt", "//", "x", ".txt" },
    { "/", "/", "/", "" },
    { "//server/share/x.txt", "//server/share/", "x", ".txt" },
    { "\\\\server\\share\\x.txt", "//server/share/", "x", ".txt" },
    { "", "/", "", "" },
    { "/usr/lib/libz.so.1", "/usr/lib/", "libz.so", ".1" },
    { "dir\\a:b", "dir/a:/", "b", "" },
    { "a/b.c/d", "a/b.c/", "d", "" },
    { "a\\/b", "a/", "b", "" },
    { "\xf0\x9f\x98\x80/x\xf0\x9f\x98\x80.t", "\xf0\x9f\x98\x80/", "x\xf0\x9f\x98\x80", ".t" },
    { "a/\xff.t\xc3", "a/", "\xef\xbf\xbd", ".t\xef\xbf\xbd" },
};

} // namespace

TEST(PathParts, SplitsPathsIntoFolderStemAndExtension)
{
    for (const PathCase& item : g_cases) {
        SCOPED_TRACE(item.path);
        EXPECT_EQ(QEN::GetParentFolder(item.path), item.folder);
        EXPECT_EQ(QEN::GetPathStem(item.path), item.stem);
        EXPECT_EQ(QEN::GetPathExtension(item.path), item.extension);
    }
}

TEST(PathParts, WorkingFolderIsTheProcessFolderWithoutTrailingSeparator)
{
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(QEN::GetWorkingFolder(), buffer);
    std::string previous = buffer;
    // The root is the one folder whose only separator must stay. The working folder belongs to the
    // whole process, so it is set back before the result is checked.
    ASSERT_EQ(chdir("/"), 0);
    std::string root = QEN::GetWorkingFolder();
    ASSERT_EQ(chdir(previous.c_str()), 0);
    EXPECT_EQ(root, "/");
}
