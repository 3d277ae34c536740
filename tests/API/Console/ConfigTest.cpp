// The Console plug-in's configuration: stored form (checked with xmllint), equality and clone.
#include "API/Console/Config.h"

#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using Console::Config;
using QEN::StrongPtr;

namespace {

String WriteConsoleConfig(Config& config)
{
    QEN::SerialXMLWrite writer;
    config.Serialize(&writer);
    String text;
    writer.Print(text);
    return text;
}

StrongPtr<Config> ReadConsoleConfig(const String& xml)
{
    StrongPtr<Config> config = Config::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    EXPECT_FALSE(reader.HasError()) << reader.GetError();
    config->Serialize(&reader);
    return config;
}

// xmllint reads the written document on its own: the attributes as an independent reader sees them.
String ConsoleXPath(const String& xml, const String& expression)
{
    const QENTest::TempFolder folder;
    const std::filesystem::path file = folder.File("qen-console-config.xml");
    std::ofstream(file) << xml;
    const String command = "xmllint --xpath '" + expression + "' '" + file.string() + "' 2>/dev/null";
    String output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t got = fread(buffer, 1, sizeof(buffer), pipe))
            output.append(buffer, got);
        pclose(pipe);
    }
    std::filesystem::remove(file);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

StrongPtr<Config> ConsoleConfigOf(bool testEmulator, bool buildConsole)
{
    StrongPtr<Config> config = Config::Func__New();
    config->TestEmulator = testEmulator;
    config->BuildConsole = buildConsole;
    return config;
}

} // namespace

TEST(ConsoleConfig, FlagsAreStoredOnlyWhenSetAndReadBack)
{
    struct Case {
        bool testEmulator;
        bool buildConsole;
    };
    const Case cases[] = { { false, false }, { true, false }, { false, true }, { true, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.testEmulator) + std::to_string(c.buildConsole));
        const String xml = WriteConsoleConfig(*ConsoleConfigOf(c.testEmulator, c.buildConsole));
        EXPECT_EQ(ConsoleXPath(xml, "count(/*/@TestEmulator)"), c.testEmulator ? "1" : "0") << xml;
        EXPECT_EQ(ConsoleXPath(xml, "count(/*/@BuildConsole)"), c.buildConsole ? "1" : "0") << xml;
        if (c.testEmulator) {
            EXPECT_EQ(ConsoleXPath(xml, "string(/*/@TestEmulator)"), "true") << xml;
        }
        StrongPtr<Config> read = ReadConsoleConfig(xml);
        EXPECT_EQ(read->TestEmulator, c.testEmulator);
        EXPECT_EQ(read->BuildConsole, c.buildConsole);
    }
    // An omitted flag reads as false over a set one.
    StrongPtr<Config> config = ConsoleConfigOf(true, true);
    QEN::SerialXMLRead reader;
    reader.Parse("<Root BuildConsole=\"true\"/>");
    config->Serialize(&reader);
    EXPECT_FALSE(config->TestEmulator);
    EXPECT_TRUE(config->BuildConsole);
}

TEST(ConsoleConfig, EqualExactlyWhenBothFlagsAreEqualAndACloneIsEqual)
{
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            StrongPtr<Config> left = ConsoleConfigOf(a & 1, a & 2);
            StrongPtr<Config> right = ConsoleConfigOf(b & 1, b & 2);
            EXPECT_EQ(*left == *right, a == b) << a << " " << b;
            EXPECT_EQ(*left != *right, a != b) << a << " " << b;
        }
        StrongPtr<Config> config = ConsoleConfigOf(a & 1, a & 2);
        StrongPtr<QEN::Abstract> copy = config->AbstractClone();
        auto* clone = dynamic_cast<Config*>(copy.Ptr());
        ASSERT_TRUE(clone);
        EXPECT_NE(clone, config.Ptr());
        EXPECT_TRUE(*clone == *config);
        clone->TestEmulator = !clone->TestEmulator;
        EXPECT_EQ(config->TestEmulator, bool(a & 1));
    }
    StrongPtr<Config> target = Config::Func__New();
    target->Overwrite(ConsoleConfigOf(true, false));
    EXPECT_TRUE(target->TestEmulator);
    EXPECT_FALSE(target->BuildConsole);
}
