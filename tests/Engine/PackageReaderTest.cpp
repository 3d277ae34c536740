// Plain-entry look-up: from the package, and from files when there is none.
#include "Engine/PackageReader.h"

#include "API/Root/project/Package.h"
#include "Base/LogCapture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Builds a package entry. Without offsets it is a plain entry; with them it counts as split. Sizes
// reuses the offsets just to give both lists the same length.
Root::PackageEntry Entry(const String& path, const String& data, QEN::Array<int64_t> offsets = {})
{
    Root::PackageEntry entry;
    entry.Path = path;
    entry.Data = data;
    entry.Offsets = offsets;
    entry.Sizes = offsets;
    return entry;
}

class PackageReader : public testing::Test {
protected:
    void SetUp() override
    {
        QEN::gPackage = QEN::NewPtr<Root::Package>();
        // The name project.xml occurs twice with different data, so a look-up that took the last
        // match would return "second".
        QEN::gPackage->Entries
            = { Entry("project.xml", "<Root/>"), Entry("split.bin", "", { 4 }), Entry("project.xml", "second") };
    }
    // The package is a global, so it is cleared to keep it from reaching later tests.
    void TearDown() override { QEN::gPackage = nullptr; }
};

} // namespace

TEST_F(PackageReader, ReturnsTheDataOfTheFirstPlainEntry)
{
    EXPECT_EQ(QEN::FindPlainPackageEntry("project.xml"), "<Root/>");
    // The entry itself is handed out, not a copy.
    EXPECT_EQ(&QEN::FindPlainPackageEntry("project.xml"), &QEN::gPackage->Entries[0].Data);
}

TEST_F(PackageReader, MissingEntryIsAFatalStop)
{
    // The capital P makes this a different path, as names are matched by case. EXPECT_EXIT runs
    // the call in a child process, so the exit doesn't end the test run.
    EXPECT_EXIT(QEN::FindPlainPackageEntry("Project.xml"), testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Could not find plain package entry: Project.xml");
}

TEST_F(PackageReader, SplitEntryIsAFatalStop)
{
    // The single offset makes the entry split, which trips the assertion.
    EXPECT_EXIT(QEN::FindPlainPackageEntry("split.bin"), testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Failed assertion: !entry.Func__Size_Offsets\\(\\)");
}

TEST(PackageReaderWithoutPackage, ReadsFilesFromTheWorkingFolder)
{
    // A null package selects reading from files.
    QEN::gPackage = nullptr;
    const QENTest::TempFolder folder;
    const fs::path file = folder.File("qen-plain-entry.xml");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the look-up.
    std::ofstream(file, std::ios::binary) << "<Plugins/>";
    EXPECT_EQ(QEN::FindPlainPackageEntry(file.string()), "<Plugins/>");
    fs::remove(file);
    QEN::LogCapture log;
    // Without a package, a missing file gives empty text and a logged error instead of a fatal
    // stop.
    EXPECT_EQ(QEN::FindPlainPackageEntry(file.string()), "");
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Could not open file: " + file.string())) << log.Text();
}

TEST(PackageReaderWithoutPackage, MissingPackageFileIsAFatalStop)
{
    // The message names the file without its folder.
    EXPECT_EXIT(QEN::ReadPackage("/nonexistent/app.qen"), testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Could not read app.qen package file. Please make sure to extract all files if this was "
        "downloaded.");
}
