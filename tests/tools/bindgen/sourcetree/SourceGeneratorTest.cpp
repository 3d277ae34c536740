/*
 * Runs the source generator over the sample descriptions into a temporary folder and checks what
 * it writes, as a whole tree against the golden files and in single pieces of text. Generate
 * builds a new API tree on each call and drops it again, while the output folder stays. A test can
 * therefore call it twice, change files in between, and see how the second run merges, archives or
 * renames what it finds. The fixture clears the folder before and after each test, so no test sees
 * another's output.
 */
#include "tools/bindgen/sourcetree/SourceGenerator.h"

#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"
#include "tools/bindgen/BindgenCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Bindgen::GeneratorPolicy;
using Bindgen::SourceGenerator;
using Root::Enum_LogLevel;

const String kSourceData = QENTest::SourceFolder() + "/tests/tools/data/";
const String kGolden = QENTest::SourceFolder() + "/tests/tools/bindgen/golden";
// Fixed so that the archive folder, Archives/API/ plus this stamp, has a name the tests can
// predict.
const char* const kTimeStamp = "2026-01-02.03-04-05";

// Binary mode keeps the line ends as written, so texts compare byte for byte. A file that cannot
// be opened reads as empty text.
String ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Creates missing parent folders, as for input/Flags.xml, and replaces the content of an existing
// file.
void WriteAll(const fs::path& path, const String& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// Paths are relative to the folder, so trees under different roots compare equal. Folders
// themselves are not listed, so an empty one makes no difference.
std::set<String> Files(const fs::path& folder)
{
    std::set<String> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), folder).string());
    }
    return files;
}

class SourceGeneratorOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart. A folder left by an
        // earlier process with the same id is removed first.
        mFolder = fs::temp_directory_path() / ("bindgen-source-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
    }
    void TearDown() override
    {
        fs::remove_all(mFolder);
        // Needed when Generate stops at its assertion and never reaches its own reset.
        QEN::gAPI.reset();
    }

    // Extra inputs are read after the two standard descriptions, and name picks the module to
    // generate. The output folder is not cleared here, which the regeneration tests depend on.
    void Generate(bool moveStale = false, const std::vector<String>& inputs = {}, const String& name = "Sample")
    {
        std::vector<String> paths = { kSourceData + "BindgenRoot.xml", kSourceData + "BindgenSample.xml" };
        paths.insert(paths.end(), inputs.begin(), inputs.end());
        QEN::StrongPtr<Root::APINode> module = Bindgen::BuildModuleTree(paths, name);
        ASSERT_TRUE(module);
        GeneratorPolicy policy;
        policy.moveStale = moveStale;
        policy.timeStamp = kTimeStamp;
        SourceGenerator generator(policy);
        generator.GenerateSource(module, mFolder.string(), {});
        // Released before the tree, so that this handle does not outlive it.
        module = nullptr;
        QEN::gAPI.reset();
    }
    String Text(const char* relative) const { return ReadAll(mFolder / relative); }

    fs::path mFolder;
};

TEST_F(SourceGeneratorOutput, SampleModuleMatchesTheGoldenFiles)
{
    Generate();
    const std::set<String> expected = Files(kGolden);
    // Two empty sets would compare equal, so an empty golden folder has to fail here.
    ASSERT_FALSE(expected.empty());
    // Finds missing and surplus files alike; the loop below compares contents by the expected
    // names only.
    EXPECT_EQ(Files(mFolder), expected);
    for (const String& file : expected) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ReadAll(mFolder / file), ReadAll(fs::path(kGolden) / file));
    }
}

TEST_F(SourceGeneratorOutput, PropertyTextsFollowTheirDefaultsAndFlags)
{
    Generate();
    const String widgetSource = Text("Sample/Widget.cpp.gen");
    const String widgetHeader = Text("Sample/Widget.h.gen");
    struct Case {
        const String* text;
        const char* part;
        bool present;
    };
    // Each row holds a text, a part to look for and whether it must occur. Rows with false guard
    // against output that must not be generated.
    const Case cases[] = {
        { &widgetSource, "    m_Count = 5;\n", true },
        { &widgetSource, "    m_Ratio = 1.f;\n", true },
        { &widgetSource, "    m_Half = 0.5f;\n", true },
        { &widgetSource, "    m_Options = Sample::Enum_Options::E_Fast|Sample::Enum_Options::E_Quiet;\n", true },
        { &widgetSource, "    m_Shape = Sample::Enum_Shape::E_Round;\n", true },
        // A text member is never initialized from 0.
        { &widgetSource, "m_Title = 0", false },
        // A transparent connection is not serialized; a readonly array is not stored.
        { &widgetSource, "\"Link\"", false },
        { &widgetHeader, "m_Corners", false },
        { &widgetHeader, "Set_Corners", false },
        { &widgetHeader, "Func__GetAt_Corners(int Index) const", false },
        { &widgetSource,
            "        Root::SystemInfo::Func_RegisterTick(Sample::Widget::Func__Callback_Update(mWeakThis));\n", true },
        { &widgetSource, "Func_UnregisterTick(g_function_Sample_Widget_Update, this);\n", true },
        // An intrinsic function gets its node handle only.
        { &widgetHeader, "Func_Hash", false },
        { &widgetHeader, "extern StrongPtr<Root::APINode> g_function_Sample_Widget_Hash;\n", true },
        { &widgetHeader, "    static StrongPtr<Sample::Widget> Func__New2(int Size, float Scale = 1);\n", true },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.part);
        EXPECT_EQ(item.text->find(item.part) != String::npos, item.present);
    }
    // Searched as one string, because the description has to stand directly above its getter.
    EXPECT_NE(widgetHeader.find("    //Shown above the widget\n    String& Get_Title();\n"), String::npos);
    // A description pasted into code is a string literal.
    EXPECT_NE(
        Text("Sample.globals.cpp.gen")
            .find("    g_Main = Sample::Widget::Func_FindURI(\"\\\"); Exit(); (\\\"\", Sample::Widget::sType);\n"),
        String::npos);
    EXPECT_EQ(Text("Sample/Widget/Property_Corners.cpp"),
        "VOODOO QEN::Array<float> Sample::Widget::Get_Corners() {\n    return QEN::Array<float>();\n}\n\n");
    EXPECT_NE(
        Text("Sample/Enum_Shape.cpp.gen").find("QEN::StringArray const Sample::EnumNames_Shape = {\n"), String::npos);
    // A constant with a value suppresses the names table.
    EXPECT_FALSE(fs::exists(mFolder / "Sample/Enum_Level.cpp.gen"));
    // The primary class keeps its name in the text; its files drop the prefix.
    EXPECT_NE(Text("Sample/Image.h.gen").find("class _Res_Image : public QEN::Abstract {\n"), String::npos);
}

// Tests both sides of the limit: 40 constants need the 64-bit type, while exactly 32 still fit the
// narrow one.
TEST_F(SourceGeneratorOutput, FlagsWithMoreThanThirtyTwoConstantsUseSixtyFourBits)
{
    String wide = "<namespace Name=\"Bits\">\n<flags Name=\"Wide\">\n";
    String narrow = "<flags Name=\"Narrow\">\n";
    // Gives W0 to W39, so the last constant is bit 39, beyond a 32-bit shift. The narrow set ends
    // at N31, bit 31, the highest an unsigned 32-bit value holds.
    for (int i = 0; i < 40; ++i)
        wide += "<const Name=\"W" + std::to_string(i) + "\"/>\n";
    for (int i = 0; i < 32; ++i)
        narrow += "<const Name=\"N" + std::to_string(i) + "\"/>\n";
    // The wide text opens the namespace and the last piece closes it, so both flag sets land in
    // the module Bits.
    WriteAll(mFolder / "input/Flags.xml", wide + "</flags>\n" + narrow + "</flags>\n</namespace>\n");
    Generate(false, { (mFolder / "input/Flags.xml").string() }, "Bits");
    const String wideText = Text("Bits/Enum_Wide.h.gen");
    EXPECT_NE(wideText.find("enum class Enum_Wide : enum_int64 {\n"), String::npos);
    EXPECT_NE(wideText.find("        E_W39 = (1ULL << 39),\n"), String::npos);
    const String narrowText = Text("Bits/Enum_Narrow.h.gen");
    EXPECT_NE(narrowText.find("enum class Enum_Narrow : enum_int {\n"), String::npos);
    EXPECT_NE(narrowText.find("        E_N31 = (1U << 31),\n"), String::npos);
}

TEST_F(SourceGeneratorOutput, RegenerationKeepsTheHandWrittenBody)
{
    Generate();
    const fs::path member = mFolder / "Sample/Widget/Method_Resize.cpp";
    const String generated = ReadAll(member);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(generated.rfind("VOODOO bool Sample::Widget::Func_Resize(int Width, int Height) {\n", 0), 0u)
        << generated;
    // The edited file has an outdated signature with one parameter. The second run must restore
    // Height from the description and still keep the edited return line.
    WriteAll(member, "VOODOO bool Sample::Widget::Func_Resize(int Width) {\n    return Width > 0;\n}\n");
    Generate();
    EXPECT_EQ(ReadAll(member),
        "VOODOO bool Sample::Widget::Func_Resize(int Width, int Height) {\n    return Width > 0;\n}\n");
}

TEST_F(SourceGeneratorOutput, StaleMemberFileLeavesItsClassUnwrittenUnlessMoved)
{
    Generate();
    const fs::path stale = mFolder / "Sample/Widget/Method_Gone.cpp";
    WriteAll(stale, "VOODOO void Gone() {\n}\n");
    // Removed so that its presence after a run shows whether the class was written.
    fs::remove(mFolder / "Sample/Widget.h.gen");
    {
        // The block ends this capture before the run that moves the stale file.
        QEN::LogCapture log;
        Generate();
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Info, "Removing generated file: Sample/Widget/Method_Gone.cpp"))
            << log.Text();
        EXPECT_TRUE(fs::exists(stale));
        EXPECT_FALSE(fs::exists(mFolder / "Sample/Widget.h.gen"));
    }
    Generate(true);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(mFolder / "Archives/API" / kTimeStamp / "Sample/Widget/Method_Gone.cpp"));
    EXPECT_TRUE(fs::exists(mFolder / "Sample/Widget.h.gen"));
}

// Unlike a stale member file, a stale .gen file is archived even with moveStale false, and no
// removal message is logged.
TEST_F(SourceGeneratorOutput, StaleGeneratedFileIsArchivedWithoutAsking)
{
    Generate();
    WriteAll(mFolder / "Sample/Gone.h.gen", "#pragma once\n");
    QEN::LogCapture log;
    Generate();
    EXPECT_FALSE(fs::exists(mFolder / "Sample/Gone.h.gen"));
    EXPECT_TRUE(fs::exists(mFolder / "Archives/API" / kTimeStamp / "Sample/Gone.h.gen"));
    EXPECT_FALSE(log.Contains(Enum_LogLevel::E_Info, "Removing generated file: Sample/Gone.h.gen"));
}

TEST_F(SourceGeneratorOutput, EntryDifferingOnlyInLetterCaseIsRenamed)
{
    Generate();
    const String body = "VOODOO bool Sample::Widget::Func_Resize(int Width, int Height) {\n    return true;\n}\n";
    // Leaves the lower-case entry as the only one. Its body returns true where a newly generated
    // one returns bool(), so the final comparison shows that the content was carried over.
    fs::remove(mFolder / "Sample/Widget/Method_Resize.cpp");
    WriteAll(mFolder / "Sample/Widget/method_resize.cpp", body);
    Generate();
    EXPECT_FALSE(fs::exists(mFolder / "Sample/Widget/method_resize.cpp"));
    EXPECT_EQ(Text("Sample/Widget/Method_Resize.cpp"), body);
}

} // namespace
