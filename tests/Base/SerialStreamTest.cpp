// The stream serializers: round trips over memory and file streams, the layout shared with the
// binary serializer, counts, the nesting limit and the package's entry table.
#include "Base/SerialStreamRead.h"
#include "Base/SerialStreamWrite.h"

#include "Base/SerialBinaryWrite.h"
#include "Base/StreamFile.h"
#include "Base/StreamMemory.h"
#include "SerialTestObjects.h"
#include "StreamTestSupport.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

using QEN::LogCapture;
using QEN::LogLevel;
using QEN::NewPtr;
using QEN::SerialStreamRead;
using QEN::SerialStreamWrite;
using QEN::StreamFile;
using QEN::StreamMemory;
using QEN::StrongPtr;
using QENTest::Sample;
using QENTest::TestTree;
using StreamTest::Logged;
using StreamTest::TempFolder;

namespace {

class Chain : public QEN::Abstract {
    QEN_OBJECT(Chain)

public:
    static StrongPtr<QEN::Abstract> Create() { return NewPtr<Chain>(); }
    void Serialize(QEN::Serial* serial) override
    {
        serial->SetThis(this);
        serial->SerializePointer("Next", &next, StrongPtr<QENTest::TestNode>(), &Create, false);
    }
    int Length() const { return next ? 1 + next->Length() : 1; }
    StrongPtr<Chain> next;

protected:
    Chain() = default;
};

// One record of the package's entry table.
struct PackageEntryRecord {
    String Path;
    QEN::Array<int64_t> Offsets;
    QEN::Array<int64_t> Sizes;
    String Data;

    void Serialize(QEN::Serial* serial)
    {
        serial->Serialize("Path", &Path, String());
        serial->Serialize("Offsets", &Offsets);
        serial->Serialize("Sizes", &Sizes);
        serial->Serialize("Data", &Data, String());
    }
};

} // namespace

QEN_READABLE_TYPE_NAME(PackageEntryRecord, "struct PackageEntryRecord")

TEST(SerialStream, RoundTripsEveryMemberKindThroughAMemoryStream)
{
    TestTree tree;
    StrongPtr<Sample> sample = QENTest::MakeFullSample(tree);
    StreamMemory stream;
    SerialStreamWrite writer(&stream);
    sample->Serialize(&writer);

    stream.Set_Seek(0);
    StrongPtr<Sample> read = NewPtr<Sample>();
    LogCapture capture;
    SerialStreamRead reader(&stream);
    reader.SetDomain(tree.root);
    read->Serialize(&reader);
    QENTest::ExpectSameSample(*sample, *read);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    EXPECT_EQ(stream.Get_Seek(), stream.Get_Size());
}

TEST(SerialStream, RoundTripsMembersAtTheirDefaultsThroughAFileStream)
{
    TestTree tree;
    TempFolder folder;
    StrongPtr<Sample> sample = NewPtr<Sample>();
    {
        StreamFile file(folder / "sample", true);
        SerialStreamWrite writer(&file);
        sample->Serialize(&writer);
        EXPECT_GT(file.Get_Size(), 0);
    }
    StreamFile file(folder / "sample", false);
    StrongPtr<Sample> read = NewPtr<Sample>();
    read->number = 99;
    read->text = "stale";
    read->ints = { 1, 2 };
    SerialStreamRead reader(&file);
    read->Serialize(&reader);
    QENTest::ExpectSameSample(*sample, *read);
    EXPECT_EQ(file.Get_Seek(), file.Get_Size());
}

// The binary serializer writes the same nameless layout into a byte string.
TEST(SerialStream, WritesTheBinarySerializersBytes)
{
    TestTree tree;
    StrongPtr<Sample> sample = QENTest::MakeFullSample(tree);
    StreamMemory stream;
    SerialStreamWrite writer(&stream);
    sample->Serialize(&writer);
    String binary;
    QEN::SerialBinaryWrite binaryWriter(&binary);
    sample->Serialize(&binaryWriter);
    EXPECT_TRUE(stream.Get_Data() == binary);
}

TEST(SerialStream, RefusesInvalidCountsAndGoesOn)
{
    struct Case {
        int32_t stored;
        bool array;
    };
    const Case cases[] = { { -1, true }, { 0x4000001, true }, { 2, false }, { -1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StreamMemory stream;
        stream.Func_WriteInt(c.stored);
        stream.Func_WriteInt(31);
        stream.Set_Seek(0);
        LogCapture capture;
        SerialStreamRead reader(&stream);
        int32_t count = 5;
        reader.Begin("Items", &count, c.array, false);
        reader.End("Items", false);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(
            Logged(capture, QEN::LogLevel::E_Error, "Invalid count value for Items: " + std::to_string(c.stored)));
        EXPECT_FALSE(reader.HasError());
        int32_t next = 0;
        reader.Serialize("Next", &next, 0);
        EXPECT_EQ(next, 31);
    }
}

TEST(SerialStream, AfterAnOverrunTheRestOfTheRecordReadsAsNothing)
{
    StreamMemory stream;
    stream.Func_WriteInt(7);
    stream.Func_WriteShort(1);
    stream.Set_Seek(0);
    LogCapture capture;
    SerialStreamRead reader(&stream);
    int32_t first = 0;
    int32_t second = 5;
    String text = "stale";
    int32_t count = 9;
    reader.Serialize("First", &first, 0);
    reader.Serialize("Second", &second, 0);
    reader.Serialize("Text", &text, String());
    reader.Begin("Items", &count, true, false);
    reader.End("Items", false);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(capture.Count(), 1u) << capture.Text();
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Stream buffer read overrun 6 of 8"));

    // Moving the position reads afresh.
    reader.SetSeek(0);
    reader.Serialize("First", &first, 0);
    EXPECT_EQ(first, 7);
    reader.Serialize("Second", &second, 0);
    EXPECT_EQ(capture.Count(), 2u) << capture.Text();
}

TEST(SerialStream, StoresEnumsAndFlagsByValue)
{
    const QEN::StringArray names { "Zero", "One" };
    int32_t unnamed = 7;
    int32_t flags = 0x80000001;
    int64_t wideFlags = int64_t(1) << 40;
    StreamMemory stream;
    SerialStreamWrite writer(&stream);
    writer.Serialize("Kind", names, &unnamed, 0);
    writer.SerializeFlags("Flags", names, &flags, 0);
    writer.SerializeFlags("Wide", names, &wideFlags, 0);
    EXPECT_EQ(stream.Get_Size(), 16);

    stream.Set_Seek(0);
    SerialStreamRead reader(&stream);
    int32_t kind = 0, readFlags = 0;
    int64_t readWide = 0;
    reader.Serialize("Kind", names, &kind, 0);
    reader.SerializeFlags("Flags", names, &readFlags, 0);
    reader.SerializeFlags("Wide", names, &readWide, 0);
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(readFlags, flags);
    EXPECT_EQ(readWide, wideFlags);
}

TEST(SerialStream, WeakHandlesAndEmptyOwnedHandlesAddNoBytes)
{
    StrongPtr<QEN::Abstract> target = Chain::Create();
    QEN::WeakPtr<QEN::Abstract> weak = target;
    StrongPtr<QEN::Abstract> empty;
    StreamMemory stream;
    SerialStreamWrite writer(&stream);
    writer.SerializeWeak("Peer", &weak, false);
    writer.SerializePointer("Owned", &empty, false);
    EXPECT_EQ(stream.Get_Size(), 0);
}

TEST(SerialStream, SharesThePositionWithItsStream)
{
    StreamMemory stream(String(10, 'x'));
    SerialStreamWrite writer(&stream);
    writer.SetSeek(5);
    EXPECT_EQ(stream.Get_Seek(), 5);
    EXPECT_EQ(writer.GetSeek(), 5);
    int32_t value = 1;
    writer.Serialize("Value", &value, 0);
    SerialStreamRead reader(&stream);
    EXPECT_EQ(reader.GetSeek(), 9);
}

TEST(SerialStream, FollowsNoDeeperThanTheNestingLimit)
{
    const int32_t one = 1;
    StreamMemory stream;
    for (int i = 0; i < 200000; ++i)
        stream.Func_WriteInt(one);
    stream.Set_Seek(0);
    LogCapture capture;
    StrongPtr<Chain> chain = NewPtr<Chain>();
    SerialStreamRead reader(&stream);
    chain->Serialize(&reader);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(chain->Length(), 26);
    EXPECT_EQ(reader.GetNestingDepth(), 0);

    // A writer at the limit stores the count 0, so what it wrote reads back in step.
    StreamMemory written;
    SerialStreamWrite writer(&written);
    chain->Serialize(&writer);
    EXPECT_TRUE(writer.HasError());
    chain->next.reset();
}

TEST(SerialStream, ReadsThePackageToolsEntriesFromTheInflatedTable)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "project");
    std::filesystem::create_directories(folder / "api");
    StreamTest::WriteFile(folder / "project/project.xml", "<Project/>");
    StreamTest::WriteFile(folder / "project/data.bin", StreamTest::SampleBytes(70000));
    StreamTest::WriteFile(folder / "api/plugins.xml", "<Plugins/>");
    const std::string command = "python3 " + std::string(QENTest::SourceFolder()) + "/tools/qenpack.py "
        + (folder / "project") + " -o " + (folder / "app.qen") + " --api " + (folder / "api") + " --split data.bin";
    ASSERT_EQ(std::system(command.c_str()), 0);

    // The start-up's road: the table offset, the inflated table, the "Entries" array.
    StreamFile package;
    ASSERT_TRUE(package.Open(folder / "app.qen", false));
    package.Set_Seek(package.Func_ReadInt());
    StreamMemory table;
    ASSERT_TRUE(package.Func_Decompress(table));
    table.Set_Seek(0);
    LogCapture capture;
    QEN::Array<PackageEntryRecord> entries;
    SerialStreamRead reader(&table);
    reader.SerializeConnection("Entries", &entries);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    EXPECT_EQ(table.Get_Seek(), table.Get_Size());

    ASSERT_EQ(entries.size(), 3u);
    std::map<String, PackageEntryRecord> byPath;
    for (const PackageEntryRecord& entry : entries)
        byPath[entry.Path] = entry;
    EXPECT_EQ(byPath["project.xml"].Data, "<Project/>");
    EXPECT_EQ(byPath["API/plugins.xml"].Data, "<Plugins/>");
    const PackageEntryRecord& split = byPath["data.bin"];
    ASSERT_EQ(split.Offsets.size(), 1u);
    package.Set_Seek(split.Offsets[0]);
    StreamMemory part;
    ASSERT_TRUE(package.Func_Decompress(part, split.Sizes[0]));
    EXPECT_TRUE(part.Get_Data() == StreamTest::SampleBytes(70000));
}
