// Reading package files written by the package tool: plain and split entries, limits and damage.
#include "API/Root/project/Package.h"

#include "API/Root/variant/StreamFile.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Builds package files in a temporary folder, opens them with Root::Package and checks the
// entries, the split parts and the log messages. Well-formed packages come from running the
// package tool on a project folder, unusual tables from small Python scripts, and damaged files
// from raw bytes. As the scripts show, a package starts with a little-endian 32-bit position of a
// zlib-compressed table, which holds an entry count and then the entries. Tests write their inputs
// first, build the package next and open it last, all below m_folder, which TearDown removes.
class PackageFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs this writable string, which
        // afterwards holds the name of the created folder.
        std::string pattern = (fs::temp_directory_path() / "qen-package-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path Write(const std::string& relative, const std::string& bytes)
    {
        fs::path path = m_folder / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Runs Python with the package tool importable; the script writes the package to `out`.
    fs::path PythonPackage(const std::string& body)
    {
        const fs::path out = m_folder / "app.qen";
        // The script's preamble puts the tools folder first on the import path and defines out, so
        // a body can use qenpack, struct, zlib and out directly.
        const fs::path script = Write("make.py",
            "import sys, struct, zlib\nsys.path.insert(0, '" + QENTest::SourceFolder()
                + "/tools')\nimport qenpack\nout = '" + out.string() + "'\n" + body);
        const std::string command = std::string(PYTHON_EXECUTABLE) + " " + script.string();
        EXPECT_EQ(std::system(command.c_str()), 0) << body;
        return out;
    }

    // The package tool itself, on a project folder.
    fs::path ToolPackage(const std::string& arguments)
    {
        // The project folder must already have been filled through Write with paths starting
        // "project/"; the arguments are appended to the command line as they are.
        const fs::path out = m_folder / "tool.qen";
        const std::string command = std::string(PYTHON_EXECUTABLE) + " " + QENTest::SourceFolder()
            + "/tools/qenpack.py " + (m_folder / "project").string() + " -o " + out.string() + " " + arguments;
        EXPECT_EQ(std::system(command.c_str()), 0);
        return out;
    }

    // Opening is expected to succeed even for a damaged package: damage shows in the entries and
    // the log, and Func_Open returns false in the test where the file does not exist.
    QEN::StrongPtr<Root::Package> Open(const fs::path& path)
    {
        QEN::StrongPtr<Root::Package> package = QEN::NewPtr<Root::Package>();
        EXPECT_TRUE(package->Func_Open(path.string()));
        return package;
    }

    fs::path m_folder;
};

} // namespace

TEST_F(PackageFiles, ReadsPlainEntriesInFileOrder)
{
    // The explicit length of 8 keeps the zero bytes; without it the string would end at the
    // leading one and be empty.
    const std::string binary("\0\x01\xFFzlib\0", 8);
    // The project names the data file in a file list, so that the tool packs it.
    Write("project/project.xml",
        "<Root><Resources><Root.Raw Name=\"Blob\"><Formats><Root.RFFilenames><Files Path=\"data/blob.bin\"/>"
        "</Root.RFFilenames></Formats></Root.Raw></Resources></Root>");
    Write("project/data/blob.bin", binary);
    Write("project/API/plugins.xml", "<Root><Plugin Name=\"Root\"/></Root>");
    Write("project/API/Root.xml", "<Root NodeType=\"namespace\"/>");
    QEN::LogCapture log;
    auto package = Open(ToolPackage(""));
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    ASSERT_EQ(package->Entries.size(), 4u);
    // The expected order is by byte value, not alphabetical without case: 'R' (82) sorts before
    // 'p' (112), so Root.xml precedes plugins.xml although it was written after it.
    EXPECT_EQ(package->Entries[0].Path, "API/Root.xml");
    EXPECT_EQ(package->Entries[1].Path, "API/plugins.xml");
    EXPECT_EQ(package->Entries[2].Path, "data/blob.bin");
    EXPECT_EQ(package->Entries[3].Path, "project.xml");
    const Root::PackageEntry* blob = package->Func_FindEntry("data/blob.bin");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->Data, binary);
    EXPECT_TRUE(blob->Func__IsPlain());
    // Lookup compares paths exactly: neither a different case nor a leading "./" matches the
    // stored "project.xml".
    EXPECT_EQ(package->Func_FindEntry("Project.xml"), nullptr);
    EXPECT_EQ(package->Func_FindEntry("./project.xml"), nullptr);
}

TEST_F(PackageFiles, SplitEntryPartsInflateAtTheirOffsets)
{
    Write("project/project.xml", "<Root/>");
    // 70000 equal bytes shrink greatly when compressed, so packed and unpacked sizes differ
    // widely, and the result is longer than 65536 bytes.
    Write("project/a.bin", std::string(70000, 'a'));
    Write("project/b.bin", "second part");
    auto package = Open(ToolPackage("--split music=a.bin,b.bin"));
    const Root::PackageEntry* entry = package->Func_FindEntry("music");
    ASSERT_NE(entry, nullptr);
    // A split entry has no data of its own; its two lists say where in the package file the parts
    // lie, in the order given to --split.
    EXPECT_TRUE(entry->Data.empty());
    ASSERT_EQ(entry->Offsets.size(), 2u);
    ASSERT_EQ(entry->Sizes.size(), 2u);
    const std::string expected[] = { std::string(70000, 'a'), "second part" };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // A new stream for every part keeps the first part's bytes out of the second comparison.
        // The file is positioned before decompressing, and the size passed is that of the packed
        // bytes.
        Root::StreamMemory part;
        package->Get_File().Set_Seek(entry->Offsets[i]);
        EXPECT_TRUE(package->Get_File().Func_Decompress(part, entry->Sizes[i]));
        EXPECT_EQ(part.Get_Data(), expected[i]);
    }
}

TEST_F(PackageFiles, FirstOfTwoEqualPathsIsFound)
{
    auto package = Open(
        PythonPackage("open(out, 'wb').write(qenpack.build_package([('x', b'first'), ('x', b'second')], []))\n"));
    // Both duplicates stay in the list; the lookup returns the earlier one.
    ASSERT_EQ(package->Entries.size(), 2u);
    EXPECT_EQ(package->Func_FindEntry("x")->Data, "first");
}

// The part starts at 4 plus the table's compressed length, but that offset is itself stored in the
// table and can change its length. The script therefore rebuilds the table until the stored offset
// agrees with the size it produces.
TEST_F(PackageFiles, TableMayLieBeforeTheSplitParts)
{
    // Table first at offset 4, then a part; bytes after the table's zlib stream are never read as table.
    auto package = Open(PythonPackage("part = zlib.compress(b'payload')\n"
                                      "entry = {'path': 's', 'offsets': [0], 'sizes': [len(part)], 'data': b''}\n"
                                      "while True:\n"
                                      "    table = zlib.compress(qenpack.encode_table([entry]))\n"
                                      "    if entry['offsets'] == [4 + len(table)]: break\n"
                                      "    entry['offsets'] = [4 + len(table)]\n"
                                      "open(out, 'wb').write(struct.pack('<i', 4) + table + part)\n"));
    ASSERT_EQ(package->Entries.size(), 1u);
    Root::StreamMemory part;
    package->Get_File().Set_Seek(package->Entries[0].Offsets[0]);
    package->Get_File().Func_Decompress(part, package->Entries[0].Sizes[0]);
    EXPECT_EQ(part.Get_Data(), "payload");
}

TEST_F(PackageFiles, CountOverTheMemoryLimitLeavesNoEntries)
{
    // This is the smallest count whose entries would take more than 0x4000000 (67108864) bytes in
    // memory. If an entry took 128 bytes, it would be 524288 + 1 = 524289. The table holds just
    // this count and no entries, so the file itself stays tiny.
    const int32_t count = static_cast<int32_t>(0x4000000 / sizeof(Root::PackageEntry) + 1);
    auto package = Open(PythonPackage("open(out, 'wb').write(struct.pack('<i', 4) + zlib.compress(struct.pack('<i', "
        + std::to_string(count) + ")))\n"));
    EXPECT_TRUE(package->Entries.empty());
    // The package is opened a second time because the first opening ran before any capture
    // existed.
    QEN::LogCapture log;
    Open(m_folder / "app.qen");
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid count value for Entries: " + std::to_string(count)))
        << log.Text();
}

TEST_F(PackageFiles, DamagedFilesLeaveNoEntries)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Lengths are given because the bytes contain zeros. The first file is shorter than the 4-byte
    // position, the second gives position 0x1000 (4096) in a file of 4 bytes, and the third points
    // correctly at offset 4, where no zlib data stands.
    const Case cases[] = {
        { "too short", std::string("\x04\x00", 2) },
        { "table position beyond the end", std::string("\x00\x10\x00\x00", 4) },
        { "no zlib stream", std::string("\x04\x00\x00\x00garbage", 11) },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QEN::LogCapture log;
        auto package = Open(Write("damaged.qen", item.bytes));
        EXPECT_TRUE(package->Entries.empty());
        // Some message is required, but its wording is not fixed here.
        EXPECT_GT(log.Count(), 0u);
    }
}

TEST_F(PackageFiles, NegativeCountLeavesNoEntries)
{
    // The table is a valid zlib stream with a well-placed start, so the negative count is the one
    // thing wrong with it.
    const fs::path path
        = PythonPackage("open(out, 'wb').write(struct.pack('<i', 4) + zlib.compress(struct.pack('<i', -1)))\n");
    QEN::LogCapture log;
    auto package = Open(path);
    EXPECT_TRUE(package->Entries.empty());
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid count value for Entries: -1")) << log.Text();
}

// The table's entries carry no framing: after a length or count the reader refuses, or one that runs past the end, the
// bytes cannot be told apart. The entries before stand, the one it stopped in is named and dropped, and none after is
// read (they would be read as garbage).
TEST_F(PackageFiles, AnEntryTheReaderRefusesIsNamedAndEndsTheTable)
{
    // The refusal is the reader's own message about the bad value. The name is the path of the
    // entry it stopped in, or its number counted from one when the path itself could not be read.
    struct Case {
        const char* name;
        std::string third; // Python bytes: what stands where the third entry's fields belong
        std::string refusal;
        std::string named;
    };
    // An entry's fields come in the order path, offsets, sizes, data. With the path "c" already
    // read, a bad later field is reported under "c"; a bad path length leaves "number 3". The
    // hexadecimal values reappear in decimal in the messages: 0x4000001 is 67108865 and 0x800001
    // is 8388609.
    const Case cases[] = {
        { "data over the bound", "text(b'c') + none + none + struct.pack('<i', 0x4000001) + b'x' * 64",
            "Invalid count value for Data: 67108865", "c" },
        { "negative data length", "text(b'c') + none + none + struct.pack('<i', -5) + b'x' * 64",
            "Invalid count value for Data: -5", "c" },
        { "path over the bound", "struct.pack('<i', 0x7FFFFFFF) + b'c' + none + none + text(b'z')",
            "Invalid count value for Path: 2147483647", "number 3" },
        { "offsets over the bound", "text(b'c') + struct.pack('<i', 0x800001) + none + text(b'z')",
            "Invalid number of elements for Offsets: 8388609", "c" },
        { "data past the table's end", "text(b'c') + none + none + struct.pack('<i', 1000) + b'x' * 10",
            "Stream buffer read overrun", "c" },
        { "the table ends before it", "", "Stream buffer read overrun", "number 3" },
    };
    for (const Case& c : cases) {
        // An empty third field also drops the fourth entry, so the table promises four entries but
        // ends after two, and the reader runs out at the third's path.
        SCOPED_TRACE(c.name);
        // A table of four entries; the last follows the third's fields, when there are any.
        const std::string rest = c.third.empty() ? "b''" : c.third + " + entry(b'd', b'fourth')";
        // In the script, text writes a length followed by its bytes, and none is a zero count that
        // stands for an empty offsets or sizes list.
        const fs::path path
            = PythonPackage("text = lambda b: struct.pack('<i', len(b)) + b\n"
                            "none = struct.pack('<i', 0)\n"
                            "entry = lambda p, d: text(p) + none + none + text(d)\n"
                            "table = struct.pack('<i', 4) + entry(b'a', b'first') + entry(b'b', b'second') + "
                + rest + "\nopen(out, 'wb').write(struct.pack('<i', 4) + zlib.compress(table))\n");
        QEN::LogCapture log;
        auto package = Open(path);
        ASSERT_EQ(package->Entries.size(), 2u) << log.Text();
        EXPECT_EQ(package->Entries[0].Data, "first");
        EXPECT_EQ(package->Entries[1].Data, "second");
        // Where the fourth entry was written, its bytes are intact, yet it must not turn up, since
        // reading stopped at the third.
        EXPECT_EQ(package->Func_FindEntry("d"), nullptr);
        EXPECT_EQ(package->Get_UnreadFrom(), c.named);
        EXPECT_NE(log.Text().find(c.refusal), std::string::npos) << log.Text();
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error,
            "Invalid package entry: " + c.named + "; the entry table is not read from there on."))
            << log.Text();
    }
}

TEST_F(PackageFiles, MissingFileIsNotOpened)
{
    QEN::StrongPtr<Root::Package> package = QEN::NewPtr<Root::Package>();
    EXPECT_FALSE(package->Func_Open((m_folder / "absent.qen").string()));
    EXPECT_TRUE(package->Entries.empty());
}

TEST(PackageEntry, EqualWhenAllFourFieldsAre)
{
    Root::PackageEntry a { "p", { 1, 2 }, { 3 }, "d" };
    Root::PackageEntry b = a;
    EXPECT_EQ(a, b);
    // The copy is equal until one list grows, so a difference in Sizes alone is enough to make
    // entries unequal.
    b.Sizes.push_back(4);
    EXPECT_NE(a, b);
}
