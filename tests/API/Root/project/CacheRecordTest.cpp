// Editor cache records: bytes checked with Python's zlib and struct, keys with md5sum.
#include "API/Root/project/CacheRecord.h"

#include "API/Root/project/Filesystem.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Root::Enum_LogLevel;

// All tests share one scratch folder as the current folder, and each starts without an "Editor"
// folder in it. The helpers run external tools on the files, so the format is judged independently
// of the code that wrote it.
class CacheRecord : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "qen-cache-XXXXXX").string();
        // mkdtemp fills in the X characters of the pattern in place. The temporary folder may be
        // reached through a symbolic link, so the path is resolved before it is used as the base.
        s_base = fs::canonical(mkdtemp(pattern.data())).string();
        // The cache paths are relative, so the current folder decides where the records land.
        fs::current_path(s_base);
        setenv("XDG_DATA_HOME", (s_base + "/share").c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(s_base); }
    void SetUp() override { fs::remove_all(s_base + "/Editor"); }

    // The script stands in single quotes and the argument arrives as $1, since the extra "sh"
    // takes the place of $0. Neither text may therefore contain a single quote.
    static std::string Shell(const std::string& script, const std::string& argument)
    {
        std::string command = "sh -c '" + script + "' sh '" + argument + "'";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 4096> buffer;
        // The output is read to its end before pclose, so the command is not cut off while it
        // still writes.
        for (size_t count; (count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            output.append(buffer.data(), count);
        EXPECT_EQ(pclose(pipe), 0) << script;
        return output;
    }
    // Python's view of a cache file: per record "high low length|inflated content" with 78 01 put back.
    static std::string Records(const std::string& relative)
    {
        // A record is a header of 24 bytes followed by its data. The header holds two unsigned
        // 64-bit halves of the key and a signed 64-bit length, all little-endian. The data is a
        // zlib stream without its first two bytes, which are put back for inflating. A negative
        // length marks an unfinished record: it prints "?" and only its header is skipped.
        return Shell("python3 -c \"import struct,sys,zlib\n"
                     "d = open(sys.argv[1], \\\"rb\\\").read(); p = 0\n"
                     "while p + 24 <= len(d):\n"
                     "  h, l, n = struct.unpack_from(\\\"<QQq\\\", d, p)\n"
                     "  body = zlib.decompress(bytes([0x78, 1]) + d[p + 24:p + 24 + n]) if n >= 0 else b\\\"?\\\"\n"
                     "  sys.stdout.write(\\\"%x %x %d|%s;\\\" % (h, l, n, body.decode()))\n"
                     "  p += 24 + max(n, 0)\" \"$1\"",
            s_base + "/" + relative);
    }
    static std::string Md5Sum(const std::string& content)
    {
        // The stream is a temporary object and closes at the end of this statement, so md5sum
        // finds the complete file.
        std::ofstream(s_base + "/md5-input", std::ios::binary) << content;
        return Shell("md5sum \"$1\" | cut -c1-32 | tr -d \"\\n\"", s_base + "/md5-input");
    }

    static inline std::string s_base;
};

TEST_F(CacheRecord, CacheFilePathFoldsTheKeyInGroupsOfThree)
{
    struct Case {
        const char* key;
        const char* path;
    } cases[] = {
        { "000000000000000000000000000000ab", "Editor/Temp/Cache/ab.dat" },
        { "00000000000000000000000000000000", "Editor/Temp/Cache/0.dat" },
        { "fff000000000000000000000000000000", "Editor/Temp/Cache/fff.dat" },
        { "123123000000000000000000000000ff", "Editor/Temp/Cache/ff.dat" },
        { "d41d8cd98f00b204e9800998ecf8427e", "Editor/Temp/Cache/af7.dat" },
    };
    // The 32 digits form ten groups of three and a last one of two, which are combined with
    // exclusive or. For "123123...ff" the two groups 123 cancel out and ff remains. Leading zeros
    // are dropped from the name, so different keys can share one file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Root::CacheFilePath(c.key), c.path);
    }
}

TEST_F(CacheRecord, WritesARecordThatZlibInflates)
{
    std::string content = "cached content, cached content, cached content";
    Root::StreamMemory data(content);
    // An empty key asks the function to compute it from the content; md5sum must arrive at the
    // same value.
    std::string key = Root::WriteCacheRecord(data, "");
    EXPECT_EQ(key, Md5Sum(content));
    std::string relative = Root::CacheFilePath(key);
    // The script prints each half of the key as a hexadecimal number, so leading zeros are removed
    // from the expected text too. With a single record in the file, its length is the file size
    // less the 24 bytes of the header.
    EXPECT_EQ(Records(relative),
        key.substr(0, 16).erase(0, key.substr(0, 16).find_first_not_of('0')) + " "
            + key.substr(16).erase(0, key.substr(16).find_first_not_of('0')) + " "
            + std::to_string(fs::file_size(s_base + "/" + relative) - 24) + "|" + content + ";");
    Root::StreamMemory back;
    EXPECT_TRUE(Root::ReadCached(back, key));
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(back.GetRawData(0, back.Get_Size())), back.Get_Size()), content);
    EXPECT_TRUE(Root::IsCached(key));
}

TEST_F(CacheRecord, SameFileTakesSeveralRecordsAndTheFirstCounts)
{
    // Both keys fold to the same cache file.
    Root::StreamMemory first("one");
    Root::StreamMemory second("two");
    std::string keyOne = Root::WriteCacheRecord(first, "");
    ASSERT_FALSE(keyOne.empty());
    std::string keyTwo = Root::WriteCacheRecord(second, "");
    Root::StreamMemory again("one");
    QEN::LogCapture log;
    // Storing the same content again adds another record to the existing file, as the log message
    // shows; reading finds the first one.
    EXPECT_EQ(Root::WriteCacheRecord(again, keyOne), keyOne);
    EXPECT_TRUE(log.Contains(
        Enum_LogLevel::E_Debug, "Continuing cache file '" + Root::CacheFilePath(keyOne) + "' for: " + keyOne))
        << log.Text();
    std::string records = Records(Root::CacheFilePath(keyOne));
    // Each record ends with one ';' in the listing and the contents contain none, so counting them
    // counts the records. The file holds two for "one", and a third if the key of "two" folds to
    // the same path.
    EXPECT_EQ(std::count(records.begin(), records.end(), ';'),
        Root::CacheFilePath(keyTwo) == Root::CacheFilePath(keyOne) ? 3 : 2);
    EXPECT_TRUE(Root::IsCached(keyTwo));
}

TEST_F(CacheRecord, SuppliedKeyMustBeTheContentsHash)
{
    Root::StreamMemory data("genuine");
    // A well-formed key that belongs to other content. The write must refuse it and leave no file
    // behind; the same data is accepted afterwards under its own hash.
    std::string poisoned = Md5Sum("something else");
    QEN::LogCapture log;
    EXPECT_EQ(Root::WriteCacheRecord(data, poisoned), "");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Could not establish cache for: " + poisoned)) << log.Text();
    EXPECT_FALSE(fs::exists(s_base + "/" + Root::CacheFilePath(poisoned)));
    EXPECT_EQ(Root::WriteCacheRecord(data, Md5Sum("genuine")), Md5Sum("genuine"));
}

TEST_F(CacheRecord, UnfinishedRecordIsOverwrittenAndNotFound)
{
    std::string key = Md5Sum("payload");
    std::string relative = Root::CacheFilePath(key);
    fs::create_directories(s_base + "/Editor/Temp/Cache");
    // A header whose length field is eight FF bytes, which is -1 as a signed number, followed by
    // data that belongs to no record.
    std::string broken(16, '\0');
    broken += std::string(8, '\xFF') + "junkjunk";
    std::ofstream(s_base + "/" + relative, std::ios::binary) << broken;
    {
        QEN::LogCapture log;
        EXPECT_FALSE(Root::IsCached(key));
        EXPECT_TRUE(
            log.Contains(Enum_LogLevel::E_Warning, "Corrupt cache table in file '" + relative + "' for: " + key))
            << log.Text();
    }
    Root::StreamMemory data("payload");
    QEN::LogCapture log;
    EXPECT_EQ(Root::WriteCacheRecord(data, ""), key);
    // The message says "Creating" and not "Continuing": the unfinished record is written over, not
    // kept in front of the new one.
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Debug, "Creating cache file '" + relative + "' for: " + key));
    EXPECT_TRUE(Root::IsCached(key));
}

TEST_F(CacheRecord, LookUpFailures)
{
    QEN::LogCapture log;
    Root::StreamMemory output;
    // Text that is not a hash is refused with an error, unlike a valid key without a file, which
    // only gives a debug message.
    EXPECT_FALSE(Root::ReadCached(output, "../../etc/passwd"));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Could not search cache for: ../../etc/passwd"));
    std::string key = Md5Sum("absent");
    EXPECT_FALSE(Root::IsCached(key));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Debug, "No cache file '" + Root::CacheFilePath(key) + "' for: " + key));
    Root::StreamMemory data("present");
    std::string stored = Root::WriteCacheRecord(data, "");
    // In server mode the lookup reports nothing even for a stored record. The mode is static, so
    // it is set to client again, and the same key is then found.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    EXPECT_FALSE(Root::IsCached(stored));
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    EXPECT_TRUE(Root::IsCached(stored));
}

TEST_F(CacheRecord, StreamAtItsEndStoresNoBytesUnderTheWholeHash)
{
    Root::StreamMemory data("whole");
    // Position 5 is the end of "whole". The key still covers the entire content, but only the
    // bytes after the position are stored, and there are none.
    data.Set_Seek(5);
    std::string key = Root::WriteCacheRecord(data, "");
    EXPECT_EQ(key, Md5Sum("whole"));
    Root::StreamMemory back;
    EXPECT_TRUE(Root::ReadCached(back, key));
    EXPECT_EQ(back.Get_Size(), 0);
    // An empty zlib stream has 8 bytes, and without the first two 6 remain: 2 for an empty block
    // and 4 for the checksum. The second half of the key shows 15 digits because its leading zero
    // is not printed.
    EXPECT_EQ(Records(Root::CacheFilePath(key)), "356c9ee60e9da053 1adc3bd96f6b383 6|;");
}

} // namespace
