// The settings-file reader and writer, with Python's configparser and iconv reading the bytes it writes.
#include "Platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

class ProfileFileOnDisk : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qen-profile-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        // Only the path is set; the file does not exist until a test writes it.
        m_file = m_folder + "/settings.ini";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void Put(const std::string& bytes)
    {
        // Binary mode keeps the line ends as given, and the stream closes on return, so the bytes
        // are on file before the next read.
        std::ofstream out(m_file, std::ios::binary);
        out << bytes;
    }
    std::string Bytes()
    {
        std::ifstream in(m_file, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    std::u16string Read(std::u16string_view section, std::u16string_view key, std::u16string fallback = u"<none>")
    {
        Platform::ReadProfileString(m_file, section, key, fallback);
        return fallback;
    }
    // The output of a shell command given the file's path as $1.
    std::string Run(const std::string& script)
    {
        // The script stands between single quotes and so must not contain any itself. The "sh"
        // after it becomes $0, which makes the file $1.
        std::string command = "sh -c '" + script + "' sh '" + m_file + "'";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 4096> buffer;
        size_t count;
        while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), count);
        EXPECT_EQ(pclose(pipe), 0) << script;
        return output;
    }
    // configparser's view of the file: "section.key=value" lines, read in the given encoding.
    std::string ConfigParser(const std::string& encoding)
    {
        // The quotes are escaped twice, for C++ and for the shell's double-quoted string. Without
        // interpolation a percent sign in a value stays plain text. configparser lowers the case
        // of keys but not of sections.
        return Run("python3 -c \"import configparser,sys\n"
                   "c = configparser.ConfigParser(interpolation=None)\n"
                   "c.read(sys.argv[1], encoding=sys.argv[2])\n"
                   "out = open(1, \\\"w\\\", encoding=\\\"utf-8\\\")\n"
                   "[out.write(s + \\\".\\\" + k + \\\"=\\\" + v + chr(10)) for s in c.sections() for k, v in "
                   "c[s].items()]\" \"$1\" "
            + encoding);
    }

    std::string m_folder;
    std::string m_file;
};

TEST_F(ProfileFileOnDisk, CreatesAnEightBitFileThatConfigParserReads)
{
    ASSERT_TRUE(Platform::WriteProfileString(m_file, u"Config", u"volume", u"-3"));
    ASSERT_TRUE(Platform::WriteProfileString(m_file, u"Config", u"name", u"caf\u00e9"));
    ASSERT_TRUE(Platform::WriteProfileString(m_file, u"Other", u"k", u"v w"));
    // In the eight-bit file U+00E9 is the single byte E9; configparser reads it as Latin-1 and
    // prints it as the UTF-8 pair C3 A9.
    EXPECT_EQ(Bytes(), "[Config]\r\nvolume=-3\r\nname=caf\xE9\r\n[Other]\r\nk=v w\r\n");
    EXPECT_EQ(ConfigParser("latin-1"), "Config.volume=-3\nConfig.name=caf\xC3\xA9\nOther.k=v w\n");
    EXPECT_FALSE(Platform::ProfileIsUnicode(m_file));
}

TEST_F(ProfileFileOnDisk, ReplacesAKeyInPlaceAndAddsNewKeysAtTheEndOfTheirSection)
{
    Put("; comment\n[config]\nVolume = 3\n\n[Other]\nk=v\n");
    ASSERT_TRUE(Platform::WriteProfileString(m_file, u"Config", u"volume", u"5"));
    ASSERT_TRUE(Platform::WriteProfileString(m_file, u"CONFIG", u"speed", u"2"));
    // Sections and keys match without regard to case. The section line keeps its spelling, but the
    // key's line is rewritten whole, so "Volume = 3" becomes "volume=5". The new key goes before
    // the blank line that closes the section, and every line end becomes CR LF.
    EXPECT_EQ(Bytes(), "; comment\r\n[config]\r\nvolume=5\r\nspeed=2\r\n\r\n[Other]\r\nk=v\r\n");
    EXPECT_EQ(ConfigParser("latin-1"), "config.volume=5\nconfig.speed=2\nOther.k=v\n");
}

TEST_F(ProfileFileOnDisk, KeepsAUnicodeFileInUtf16)
{
    // The UTF-16 little-endian byte order mark alone, with no text after it, is enough to make
    // later writes use UTF-16.
    Put("\xFF\xFE");
    ASSERT_TRUE(Platform::WriteProfileString(m_file, u"Config", u"title", u"\u65e5\u672c"));
    ASSERT_TRUE(Platform::WriteProfileString(m_file, u"Config", u"name", u"caf\u00e9"));
    EXPECT_TRUE(Platform::ProfileIsUnicode(m_file));
    // tail starts at the third byte to skip the two-byte mark, which iconv would otherwise carry
    // into its output.
    EXPECT_EQ(Run("tail -c +3 \"$1\" | iconv -f UTF-16LE -t UTF-8"),
        "[Config]\r\ntitle=\xE6\x97\xA5\xE6\x9C\xAC\r\nname=caf\xC3\xA9\r\n");
    EXPECT_EQ(ConfigParser("utf-16"), "Config.title=\xE6\x97\xA5\xE6\x9C\xAC\nConfig.name=caf\xC3\xA9\n");
    EXPECT_EQ(Read(u"config", u"TITLE"), u"\u65e5\u672c");
}

TEST_F(ProfileFileOnDisk, ReadsValuesLikeTheProfileFunctions)
{
    // The section A appears twice, the second time as [a]: only the first is searched, so "later"
    // is not found. Spaces around key and value are dropped, as is a matching pair of quotes,
    // while a lone opening quote stays.
    Put("top=1\r\n[A]\r\n  plain =  spaced out  \r\nquoted=\"in quotes\"\r\nsingle='x'\r\nhalf=\"open\r\n"
        "noequals\r\nempty=\r\n[B]\r\nonly=b\r\n[a]\r\nlater=2\r\n");
    struct Case {
        std::u16string section, key, expected;
    } cases[] = {
        { u"A", u"plain", u"spaced out" },
        { u"a", u"QUOTED", u"in quotes" },
        { u"A", u"single", u"x" },
        { u"A", u"half", u"\"open" },
        { u"A", u"empty", u"" },
        { u"A", u"only", u"<none>" },
        { u"A", u"top", u"<none>" },
        { u"A", u"noequals", u"<none>" },
        { u"B", u"only", u"b" },
        { u"C", u"only", u"<none>" },
        { u"A", u"later", u"<none>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.begin(), c.key.end()));
        EXPECT_EQ(Read(c.section, c.key), c.expected);
    }
}

TEST_F(ProfileFileOnDisk, MissingFileReadsNothingAndIsCreatedOnWrite)
{
    EXPECT_EQ(Read(u"Config", u"volume"), u"<none>");
    EXPECT_FALSE(std::filesystem::exists(m_file));
    // A missing folder is not created; the write reports failure.
    EXPECT_FALSE(Platform::WriteProfileString(m_folder + "/no/such/folder.ini", u"Config", u"k", u"v"));
}

TEST_F(ProfileFileOnDisk, ValueWithLineBreakIsStoredAsTwoLines)
{
    ASSERT_TRUE(Platform::WriteProfileString(m_file, u"Config", u"text", u"first\r\nsecond"));
    // The break is written as it is, so "second" becomes a line of its own without an equals sign,
    // and reading the key gives only "first".
    EXPECT_EQ(Bytes(), "[Config]\r\ntext=first\r\nsecond\r\n");
    EXPECT_EQ(Read(u"Config", u"text"), u"first");
    ASSERT_TRUE(Platform::WriteProfileString(m_file, u"Config", u"text", u"one"));
    // Replacing the value touches the key's own line only; the leftover "second" stays.
    EXPECT_EQ(Bytes(), "[Config]\r\ntext=one\r\nsecond\r\n");
}

// Reading skips leading spaces, takes one sign directly before the digits and stops at the first
// other character: "0x10" gives the 0 before the x, "3.9" gives 3, and "- 4" gives 0 because a
// space follows the sign.
TEST(ProfileFile, IntegerReadingTakesTheLeadingDecimalNumber)
{
    struct Case {
        std::u16string text;
        int expected;
    } cases[] = {
        { u"42", 42 },
        { u"-3", -3 },
        { u" 7 ", 7 },
        { u"12abc", 12 },
        { u"abc", 0 },
        { u"", 0 },
        { u"+5", 5 },
        { u"0x10", 0 },
        { u"2147483647", INT_MAX },
        { u"-2147483648", INT_MIN },
        { u"- 4", 0 },
        { u"3.9", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(Platform::ProfileInt(c.text), c.expected);
    }
}

} // namespace
