// The settings-file members of Root.Filesystem: bytes checked with iconv and Python's configparser.
#include "API/Root/project/Filesystem.h"

#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"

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
using Root::Filesystem;

// Writes and reads settings through the Filesystem config functions and checks the resulting file
// byte by byte. The suite shares one scratch folder, which also serves as working folder and data
// home, while SetUp gives each test a fresh start by deleting settings.ini. Put and Bytes reach
// the file without the code under test, and Run and ParsedValue hand it to outside programs for a
// second opinion on its encoding. The file is either eight-bit text or UTF-16 with a leading mark,
// and several tests cover when it is one or the other.
class FilesystemConfig : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "qen-config-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs the string's writable buffer.
        // The canonical form removes links in the temporary path, so later comparisons of path
        // text hold.
        s_base = fs::canonical(mkdtemp(pattern.data())).string();
        fs::create_directories(s_base + "/app");
        fs::current_path(s_base + "/app");
        // The data path is built from this folder and AppName, here share/Demo, so the user's real
        // settings are not touched.
        setenv("XDG_DATA_HOME", (s_base + "/share").c_str(), 1);
        Root::SystemInfo::AppName = "Demo";
    }
    static void TearDownTestSuite() { fs::remove_all(s_base); }
    void SetUp() override
    {
        m_file = Filesystem::Get_DataPath() + "/settings.ini";
        // Does nothing if the file is missing, and also removes an empty folder left at that path.
        fs::remove(m_file);
    }

    // Returns the raw bytes, with the mark and line ends intact; a missing file reads as an empty
    // string.
    std::string Bytes() const
    {
        std::ifstream in(m_file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Put(const std::string& bytes) const
    {
        std::ofstream out(m_file, std::ios::binary);
        out << bytes;
    }
    std::string Run(const std::string& script) const
    {
        // The script sits inside single quotes and so must not contain any itself. The second sh
        // becomes $0 and the settings file $1.
        std::string command = "sh -c '" + script + "' sh '" + m_file + "'";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 4096> buffer;
        for (size_t count; (count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            output.append(buffer.data(), count);
        // pclose returns the exit status of the shell; for a pipeline that is the status of its
        // last command.
        EXPECT_EQ(pclose(pipe), 0) << script;
        return output;
    }
    // The value configparser reads for Config/key, decoding the file as UTF-16 (mark) or Latin-1.
    std::string ParsedValue(const std::string& key) const
    {
        // The script uses escaped double quotes because Run wraps it in single ones. Turning
        // interpolation off keeps percent signs literal, and writing to descriptor 1 as UTF-8
        // makes the output independent of the locale and free of an added newline. The key is
        // appended without quotes, so it must be a plain word.
        return Run("python3 -c \"import configparser,sys\n"
                   "raw = open(sys.argv[1], \\\"rb\\\").read()\n"
                   "c = configparser.ConfigParser(interpolation=None)\n"
                   "c.read_string(raw.decode(\\\"utf-16\\\" if raw[:2] == bytes([255, 254]) else \\\"latin-1\\\"))\n"
                   "open(1, \\\"w\\\", encoding=\\\"utf-8\\\").write(c[\\\"Config\\\"][sys.argv[2]])\" \"$1\" "
            + key);
    }

    static inline std::string s_base;
    std::string m_file;
};

TEST_F(FilesystemConfig, FirstWideValueCreatesAUtf16File)
{
    // These three bytes are one character, U+65E5, which no eight-bit Latin-1 file can hold.
    Filesystem::Func_ConfigWriteString("title", "\xE6\x97\xA5");
    std::string bytes = Bytes();
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // tail starts at the third byte to skip the mark, which iconv would otherwise keep as a
    // character when told UTF-16LE.
    EXPECT_EQ(Run("tail -c +3 \"$1\" | iconv -f UTF-16LE -t UTF-8"), "[Config]\r\ntitle=\xE6\x97\xA5\r\n");
    EXPECT_EQ(ParsedValue("title"), "\xE6\x97\xA5");
    EXPECT_EQ(Filesystem::Func_ConfigReadString("title"), "\xE6\x97\xA5");
}

TEST_F(FilesystemConfig, EightBitValuesKeepTheFileAsItIs)
{
    Filesystem::Func_ConfigWriteString("name", "caf\xC3\xA9");
    // The two UTF-8 bytes C3 A9 become the single byte E9, and no mark is written.
    EXPECT_EQ(Bytes(), "[Config]\r\nname=caf\xE9\r\n");
    EXPECT_EQ(ParsedValue("name"), "caf\xC3\xA9");
    EXPECT_EQ(Filesystem::Func_ConfigReadString("name"), "caf\xC3\xA9");

    // A file holding nothing but the mark already counts as UTF-16, so even an eight-bit value is
    // written wide.
    Put("\xFF\xFE");
    Filesystem::Func_ConfigWriteString("name", "caf\xC3\xA9");
    EXPECT_EQ(Run("iconv -f UTF-16 -t UTF-8 \"$1\""), "[Config]\r\nname=caf\xC3\xA9\r\n");
}

TEST_F(FilesystemConfig, EightBitFileIsConvertedBeforeAWideValue)
{
    // Starts with bare line feeds and the byte E9; the conversion must decode E9 as Latin-1 and
    // turn the line ends into CR LF.
    Put("[Config]\nvolume=3\nname=caf\xE9\n");
    Filesystem::Func_ConfigWriteString("title", "\xE6\x97\xA5");
    EXPECT_EQ(
        Run("iconv -f UTF-16 -t UTF-8 \"$1\""), "[Config]\r\nvolume=3\r\nname=caf\xC3\xA9\r\ntitle=\xE6\x97\xA5\r\n");
    EXPECT_EQ(Filesystem::Func_ConfigReadInt("volume"), 3);
}

TEST_F(FilesystemConfig, IntegersAndDefaults)
{
    Filesystem::Func_ConfigWriteInt("volume", -3);
    EXPECT_EQ(Bytes(), "[Config]\r\nvolume=-3\r\n");
    EXPECT_EQ(ParsedValue("volume"), "-3");
    EXPECT_EQ(Filesystem::Func_ConfigReadInt("volume", 7), -3);
    EXPECT_EQ(Filesystem::Func_ConfigReadInt("missing", 7), 7);
    // The key exists in Config but not in Other, so the default comes back.
    EXPECT_EQ(Filesystem::Func_ConfigReadInt("volume", 7, "Other"), 7);
    EXPECT_EQ(Filesystem::Func_ConfigReadString("missing", "fallback"), "fallback");
    EXPECT_EQ(Filesystem::Func_ConfigReadString("missing"), "");
    EXPECT_EQ(Filesystem::Func_ConfigReadString("volume"), "-3");
}

TEST_F(FilesystemConfig, LineBreakSplitsTheValue)
{
    Filesystem::Func_ConfigWriteString("text", "first\nsecond");
    // The value is written unescaped, so its second half becomes a line of its own, and reading
    // stops at the break.
    EXPECT_EQ(Bytes(), "[Config]\r\ntext=first\r\nsecond\r\n");
    EXPECT_EQ(Filesystem::Func_ConfigReadString("text"), "first");
}

TEST_F(FilesystemConfig, LongValuesComeBackCut)
{
    std::string value(70000, 'v');
    Filesystem::Func_ConfigWriteString("long", value);
    // Reading returns at most 65534 characters, so the last 4466 of the 70000 are dropped.
    EXPECT_EQ(Filesystem::Func_ConfigReadString("long"), std::string(65534, 'v'));
}

TEST_F(FilesystemConfig, FileOutsideTheDataRootIsRefusedWhileScriptsRun)
{
    QEN::Engine engine;
    // A set engine pointer puts the sandbox into its strict state, where the app folder is
    // refused.
    QEN::gEngine = &engine;
    QEN::LogCapture log;
    Filesystem::Func_ConfigWriteInt("volume", 1, "Config", "my.ini");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Unsafe file access outside of data root: my.ini")) << log.Text();
    EXPECT_FALSE(fs::exists(s_base + "/app/my.ini"));
    // The refused read falls back to the default, 5.
    EXPECT_EQ(Filesystem::Func_ConfigReadInt("volume", 5, "Config", "my.ini"), 5);
    std::string inside = Filesystem::Get_DataPath() + "/my.ini";
    Filesystem::Func_ConfigWriteInt("volume", 1, "Config", inside);
    EXPECT_EQ(Filesystem::Func_ConfigReadInt("volume", 5, "Config", inside), 1);
    // The engine is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    QEN::gEngine = nullptr;
}

TEST_F(FilesystemConfig, FailedWriteIsAWarning)
{
    // A folder at the file's own path makes the write fail without depending on permissions.
    fs::create_directories(m_file);
    QEN::LogCapture log;
    Filesystem::Func_ConfigWriteString("k", "v");
    Filesystem::Func_ConfigWriteInt("n", 1);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not write config string: k")) << log.Text();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not write config int: n")) << log.Text();
    fs::remove(m_file);
}

} // namespace
