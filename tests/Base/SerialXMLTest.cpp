// The XML serializers: document layout, defaults, names of enums and flags, counts, dynamic members, depth.
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

#include "Base/LogCapture.h"
#include "SerialTestObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace QENTest;
using QEN::LogLevel;

namespace {

// Returns exactly what the writer prints, including the NUL at its end. Use Written where text is
// compared with a literal.
String Print(QEN::SerialXMLWrite& writer)
{
    String text;
    writer.Print(text);
    return text;
}

// The document text without the printer's closing NUL.
String Written(Abstract& object)
{
    QEN::SerialXMLWrite writer;
    object.Serialize(&writer);
    String text = Print(writer);
    text.pop_back();
    return text;
}

// Parses the text and reads it into a new Sample. A caller that passes its own reader can still
// examine that reader afterwards; otherwise a local one lasts just for the call.
StrongPtr<Sample> ReadSample(const String& text, QEN::SerialXMLRead* reader = nullptr)
{
    QEN::SerialXMLRead local;
    QEN::SerialXMLRead& used = reader ? *reader : local;
    used.Parse(text);
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    sample->Serialize(&used);
    return sample;
}

// Owns a uniquely named file on disk for the length of a test. Only the path is kept, because the
// writer, the reader and outside tools each open the file by name.
class TempFile {
public:
    TempFile()
    {
        // mkstemp replaces the six X characters in place, so the name has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/serialxmlXXXXXX";
        int descriptor = mkstemp(name);
        // mkstemp also creates and opens the file. The descriptor is not needed, and closing it
        // keeps it from leaking.
        close(descriptor);
        path = name;
    }
    ~TempFile() { std::remove(path.c_str()); }
    String path;
};

} // namespace

TEST(SerialXMLWrite, PrintsTheDeclarationAndAnEmptyRoot)
{
    QEN::SerialXMLWrite writer;
    String text = Print(writer);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\0');
    // The NUL is appended as a character because a String built from a literal ends at the first
    // NUL and would lose it.
    EXPECT_EQ(text, String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n") + '\0');
    EXPECT_FALSE(writer.HasError());
}

TEST(SerialXMLWrite, LeavesOutMembersThatHoldTheirDefaults)
{
    TestTree tree;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    EXPECT_EQ(Written(*sample), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n");

    // Each value set here differs from its default and so must show up in the text. Point.y stays
    // 0 and is missing from the Point element.
    sample->number = 5;
    // Number is written only when this mark is set as well as the value.
    sample->numberOverride = true;
    sample->ints = { 1, 2 };
    sample->bytes = { 'a', 'b', 'c' };
    sample->kind = 1;
    // Flags are written by name, one per set bit: 5 is 1 + 4, which gives "A,C" and skips B.
    sample->options = 5;
    sample->real = 0.1;
    sample->single = 0.1f;
    sample->point.x = 3;
    // Scalars and array elements become attributes of the root, while a structure becomes a child
    // element. The float prints as 0.1, but the double takes 17 significant digits so that it
    // reads back exactly. Ints has one numbered attribute per element, whereas Bytes is a single
    // Base64 attribute.
    EXPECT_EQ(Written(*sample),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Root Number=\"5\" Single=\"0.1\" Real=\"0.10000000000000001\" Kind=\"First\" "
        "Options=\"A,C\" Bytes=\"YWJj\" Ints0=\"1\" Ints1=\"2\">\n    <Point X=\"3\"/>\n</Root>\n");
}

TEST(SerialXMLWrite, DropsAMemberWhoseOverrideMarkIsClear)
{
    TestTree tree;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    // The value differs from its default, but numberOverride is still false, and the mark decides.
    // Reading the text back therefore leaves the mark false too.
    sample->number = 5;
    EXPECT_EQ(Written(*sample).find("Number"), String::npos);
    EXPECT_FALSE(ReadSample(Written(*sample))->numberOverride);
}

TEST(SerialXML, RoundTripsEveryMemberKind)
{
    TestTree tree;
    // Opened before anything is written, so the zero count at the end covers both the writing and
    // the reading.
    QEN::LogCapture log;
    StrongPtr<Sample> sample = MakeFullSample(tree);
    QEN::SerialXMLWrite writer;
    sample->Serialize(&writer);
    TempFile file;
    writer.SaveFile(file.path);
    EXPECT_FALSE(writer.HasError());

    // This constructor loads and parses the file at once. The error is checked before Serialize,
    // since a failed load would otherwise show up only as members left at their defaults.
    QEN::SerialXMLRead reader(file.path);
    ASSERT_FALSE(reader.HasError()) << reader.GetError();
    StrongPtr<Sample> read = QEN::NewPtr<Sample>();
    read->Serialize(&reader);
    ExpectSameSample(*sample, *read);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST(SerialXMLWrite, WritesADocumentThatXmllintReadsTheSame)
{
    TestTree tree;
    StrongPtr<Sample> sample = MakeFullSample(tree);
    QEN::SerialXMLWrite writer;
    sample->Serialize(&writer);
    TempFile file;
    writer.SaveFile(file.path);

    String errors;
    // A non-zero exit status means that xmllint could not parse the file. The redirection brings
    // its error text into the failure message.
    ASSERT_EQ(RunCommand("xmllint --noout " + file.path + " 2>&1", &errors), 0) << errors;
    struct Case {
        const char* path;
        const char* value;
    };
    // Array attributes count from zero but XPath positions count from one: Texts2 is the third
    // text, and Children[2] is the second child. Arrays of structures and objects are repeated
    // elements with the member's name. A member of dynamic type has one more element inside it,
    // named after the stored type.
    const Case cases[] = {
        { "string(/Root/@Number)", "123456" },
        { "string(/Root/@Text)", "h\xc3\xa9llo <&> \"quoted\"" },
        { "string(/Root/@Big)", "-1099511627776" },
        { "string(/Root/@Flag)", "true" },
        { "string(/Root/@Kind)", "Second" },
        { "string(/Root/@WideOptions)", "B,C" },
        { "string(/Root/@Bytes)", "AAH+/w==" },
        { "string(/Root/@Texts2)", "third" },
        { "string(/Root/Point/@Y)", "-4" },
        { "count(/Root/Points)", "3" },
        { "string(/Root/Child/@Text)", "child" },
        { "count(/Root/Children)", "2" },
        { "string(/Root/Children[2]/@Number)", "101" },
        { "string(/Root/Shape/Test.Circle/@Radius)", "2.5" },
        { "string(/Root/Shapes/Test.Square/@Side)", "7" },
        { "count(/Root/Shapes/*)", "2" },
        { "string(/Root/@TypeRef)", "Test.Square" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        String value;
        // The single quotes keep the shell from interpreting the brackets, parentheses and stars
        // in the XPath expression.
        RunCommand(String("xmllint --xpath '") + c.path + "' " + file.path, &value);
        // xmllint can end its result with a line break that is not part of the value. Only one is
        // removed, so any other difference still shows.
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        EXPECT_EQ(value, c.value);
    }
}

TEST(SerialXMLRead, ReadsBoolsAsNumbersOrWords)
{
    struct Case {
        const char* text;
        bool expected;
    };
    // The default passed below is true, so the "0" and "false" rows show that the stored text wins
    // over it. The "yes" row reads as true although it is neither a number nor the word true.
    const Case cases[] = { { "1", true }, { "true", true }, { "0", false }, { "false", false }, { "yes", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QEN::SerialXMLRead reader;
        reader.Parse(String("<Root Flag=\"") + c.text + "\"/>");
        bool value = false;
        reader.Serialize("Flag", &value, true);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(SerialXMLRead, ReadsFlagNamesAndLogsUnknownPieces)
{
    struct Case {
        const char* text;
        int32_t expected;
        const char* unknown;
    };
    // A contributes 1 and C contributes 4, so "A,C" is 5. An empty piece between commas is skipped
    // silently. Pieces are not trimmed, so " C" with its space is unknown and only A counts. An
    // attribute that is present but empty, or holds only unknown names, gives 0 and not the
    // default of 2.
    const Case cases[] = {
        { "A,C", 5, nullptr },
        { "A,,C", 5, nullptr },
        { "A, C", 1, " C" },
        { "", 0, nullptr },
        { "D", 0, "D" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QEN::LogCapture log;
        QEN::SerialXMLRead reader;
        reader.Parse(String("<Root Options=\"") + c.text + "\"/>");
        // Starts at a value that no row expects, so a read that leaves it untouched fails.
        int32_t value = 7;
        reader.SerializeFlags("Options", g_optionNames, &value, 2);
        EXPECT_EQ(value, c.expected);
        if (c.unknown)
            EXPECT_TRUE(log.Contains(
                QEN::LogLevel::E_Verbose, String("Unknown XML flag constant for 'Options': ") + c.unknown + "."))
                << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    // Only a missing attribute brings in the default, here 2.
    QEN::SerialXMLRead reader;
    reader.Parse("<Root/>");
    int32_t value = 0;
    reader.SerializeFlags("Options", g_optionNames, &value, 2);
    EXPECT_EQ(value, 2);
}

TEST(SerialXMLRead, LogsAnUnknownEnumNameByLaunchModeAndKeepsTheDefault)
{
    TestTree tree;
    struct Case {
        int32_t launchMode;
        QEN::LogLevel level;
    };
    // Modes 0 and 4 log a warning, while 1 and 3 log the same message as verbose. The value read
    // does not depend on the mode.
    const Case cases[] = { { 0, QEN::LogLevel::E_Warning }, { 1, QEN::LogLevel::E_Verbose },
        { 3, QEN::LogLevel::E_Verbose }, { 4, QEN::LogLevel::E_Warning } };
    // The hook's lambda captures nothing, so it needs a variable with static storage. The loop can
    // then change the mode without installing the hooks again.
    static int32_t s_launchMode = 0;
    // Starts from the hooks that TestTree installed, so that only LaunchMode is replaced.
    QEN::SerialHooks hooks = QEN::GetSerialHooks();
    hooks.LaunchMode = [] { return s_launchMode; };
    QEN::SerialHooks previous = QEN::SetSerialHooks(hooks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launchMode);
        s_launchMode = c.launchMode;
        QEN::LogCapture log;
        QEN::SerialXMLRead reader;
        reader.Parse("<Root Kind=\"Third\"/>");
        // Starts at 2 so that the expected 1 can only be the default passed to Serialize and not a
        // value left alone.
        int32_t kind = 2;
        reader.Serialize("Kind", g_kindNames, &kind, 1);
        EXPECT_EQ(kind, 1);
        EXPECT_TRUE(log.Contains(c.level, "Unknown XML enum constant for 'Kind': Third.")) << log.Text();
    }
    // Puts back the tree's hooks before the tree itself is destroyed and ends its own
    // installation.
    QEN::SetSerialHooks(previous);
}

TEST(SerialXMLRead, ReadsArraysUpToTheFirstMissingElement)
{
    struct Case {
        const char* document;
        size_t expected;
    };
    // Elements are looked up as Values0, Values1 and so on until one fails. In the second row
    // Values1 is missing, so Values2 is never reached. In the third, "x" is not a number and ends
    // the array just as a missing attribute does.
    const Case cases[] = {
        { "<Root Values0=\"4\" Values1=\"5\" Values2=\"6\"/>", 3 },
        { "<Root Values0=\"4\" Values2=\"6\"/>", 1 },
        { "<Root Values0=\"4\" Values1=\"x\"/>", 1 },
        { "<Root/>", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        QEN::SerialXMLRead reader;
        reader.Parse(c.document);
        // Begins with more elements than any row expects, so leftovers from before the read would
        // show in the size.
        Array<int32_t> values = { 9, 9, 9, 9 };
        reader.Serialize("Values", &values);
        EXPECT_EQ(values.size(), c.expected);
        if (c.expected > 0)
            EXPECT_EQ(values[0], 4);
    }
}

TEST(SerialXMLRead, RefusesTwoElementsForOneMember)
{
    TestTree tree;
    QEN::LogCapture log;
    // A single member accepts at most one element. With two, neither is taken and the member stays
    // empty, instead of the first one winning.
    StrongPtr<Sample> sample = ReadSample("<Root><Child Number=\"1\"/><Child Number=\"2\"/></Root>");
    EXPECT_FALSE(sample->child);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "Invalid count value for Child: 2")) << log.Text();
}

TEST(SerialXMLRead, ReadsAnEmptyOrInvalidByteArrayAsEmpty)
{
    const char* documents[] = { "<Root/>", "<Root Bytes=\"\"/>", "<Root Bytes=\"!!!\"/>" };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        QEN::SerialXMLRead reader;
        reader.Parse(document);
        // The byte already present must go in all three cases: attribute missing, attribute empty,
        // and text that is not valid Base64.
        Array<uint8_t> bytes = { 1 };
        reader.Serialize("Bytes", &bytes);
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(SerialXMLRead, ReportsTheDocumentsError)
{
    QEN::SerialXMLRead reader;
    reader.Parse("<Root><Open></Root>");
    EXPECT_TRUE(reader.HasError());
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the parser's message open.
    EXPECT_EQ(reader.GetError().rfind("XML_ERROR_MISMATCHED_ELEMENT: ", 0), 0u) << reader.GetError();

    // The constructor does not throw for a file it cannot load. It reports the failure through
    // HasError.
    QEN::SerialXMLRead missing("/nonexistent/serial.xml");
    EXPECT_TRUE(missing.HasError());
    // Reading from a document that failed to load yields the defaults, not a crash.
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    sample->Serialize(&missing);
    EXPECT_EQ(sample->number, 0);
}

TEST(SerialXMLRead, CreatesDynamicMembersOfTheStoredType)
{
    TestTree tree;
    struct Case {
        const char* document;
        StrongPtr<QENTest::TestNode> type; // of the shape read, empty for none
        const char* warning;
    };
    // The element inside Shape names the type to create. An empty Shape and a void element both
    // mean no object and log nothing. Test.Other exists in the tree but does not derive from
    // Test.Shape, and Test.Nope does not exist at all; both of these warn and leave the member
    // empty.
    const Case cases[] = {
        { "<Root><Shape><Test.Circle Radius=\"3\"/></Shape></Root>", tree.circleType, nullptr },
        { "<Root><Shape/></Root>", {}, nullptr },
        { "<Root><Shape><void/></Shape></Root>", {}, nullptr },
        { "<Root><Shape><Test.Other/></Shape></Root>", {}, "Dynamic type 'Test.Other' is not a 'Test.Shape'." },
        { "<Root><Shape><Test.Nope/></Shape></Root>", {}, "Type does not exist: 'Test.Nope'." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        QEN::LogCapture log;
        StrongPtr<Sample> sample = ReadSample(c.document);
        // The shape is empty in four of the five rows, so its type is asked for only when there is
        // one.
        EXPECT_EQ(sample->shape ? sample->shape->GetType().lock() : StrongPtr<QENTest::TestNode>(), c.type);
        if (c.warning)
            EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Warning, c.warning)) << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    StrongPtr<Sample> sample = ReadSample("<Root><Shape><Test.Circle Radius=\"3\"/></Shape></Root>");
    // The cast relies on this document having produced a Circle, which the first row of the loop
    // checks.
    EXPECT_EQ(static_cast<Circle*>(sample->shape.Ptr())->radius, 3.0f);
}

TEST(SerialXMLWrite, StopsAPointerCycleAtTheParsersDepth)
{
    TestTree tree;
    QEN::LogCapture log;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    sample->child = sample;
    QEN::SerialXMLWrite writer;
    sample->Serialize(&writer);
    // The cycle must be opened again or the sample would never be freed. The writer already holds
    // its document, so printing it later is unaffected.
    sample->child.reset();
    EXPECT_TRUE(writer.HasError());
    EXPECT_TRUE(log.Contains(
        QEN::LogLevel::E_Error, "Recursive pointer detected during serialization: 'Test.Sample' to 'Test.Sample'"));

    // What the writer stopped at, the reader reads back without refusing anything.
    String text;
    writer.Print(text);
    QEN::LogCapture readLog;
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    EXPECT_FALSE(reader.HasError()) << reader.GetError();
}

// Children nested past the writer's bound (an array of objects each holding the next): the writer logs the cut and
// stores the deepest array as empty, in XML and in bytes, and each reads back as deep as it was stored.
TEST(SerialXMLWrite, StopsNestedChildArraysAtTheBound)
{
    TestTree tree;
    StrongPtr<Sample> top = QEN::NewPtr<Sample>();
    StrongPtr<Sample> at = top;
    for (int i = 0; i < 400; ++i) {
        // Two children a level: the walk goes on with the second after the first's subtree was cut.
        at->children = { QEN::NewPtr<Sample>(), QEN::NewPtr<Sample>() };
        at->children[1]->number = i;
        at = at->children[0];
    }
    // Follows only the first child of each level and counts the levels whose array is not empty.
    // The pointer is taken by value, so the loop moves a copy and leaves the caller's in place.
    const auto depth = [](StrongPtr<Sample> sample) {
        int levels = 0;
        for (; sample && !sample->children.empty(); sample = sample->children[0])
            ++levels;
        return levels;
    };
    {
        QEN::LogCapture log;
        QEN::SerialXMLWrite writer;
        top->Serialize(&writer);
        EXPECT_TRUE(log.Contains(
            QEN::LogLevel::E_Error, "Recursive pointer detected during serialization: 'Test.Sample' to 'Test.Sample'"))
            << log.Text();
        // Zero shows that each level entered was left again, including the one where the walk was
        // cut.
        EXPECT_EQ(writer.GetNestingDepth(), 0);
        String text;
        writer.Print(text);
        QEN::SerialXMLRead reader;
        reader.Parse(text);
        EXPECT_FALSE(reader.HasError()) << reader.GetError();
        StrongPtr<Sample> read = QEN::NewPtr<Sample>();
        read->Serialize(&reader);
        // The source is 400 levels deep. A result between 10 and 100 shows that the cut happened
        // and still left a usable tree, without tying the test to the exact XML depth.
        const int levels = depth(read);
        EXPECT_GT(levels, 10);
        EXPECT_LT(levels, 100);
        EXPECT_EQ(read->children.size(), 2u);
        EXPECT_EQ(read->children[1]->number, 0);
    }
    {
        QEN::LogCapture log;
        String data;
        QEN::SerialBinaryWrite writer(&data);
        top->Serialize(&writer);
        EXPECT_TRUE(writer.HasError());
        QEN::SerialBinaryRead reader(&data);
        StrongPtr<Sample> read = QEN::NewPtr<Sample>();
        read->Serialize(&reader);
        // The reader ends where the writer ended: nothing was written after a cut count.
        EXPECT_EQ(reader.GetSeek(), int32_t(data.size()));
        // In the binary format the stored depth equals the shared limit exactly, unlike the loose
        // range used for XML.
        EXPECT_EQ(depth(read), QEN::MaxSerialDepth);
    }
    for (at = top; !at->children.empty(); at = at->children[0])
        at->children.resize(1);
}

TEST(SerialXMLRead, RefusesADocumentNestedTooDeeply)
{
    String text;
    // Openings and closings match, so depth is the only ground for refusing this document.
    for (int i = 0; i < 5000; ++i)
        text += "<Child>";
    for (int i = 0; i < 5000; ++i)
        text += "</Child>";
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(reader.GetError().rfind("XML_ELEMENT_DEPTH_EXCEEDED", 0), 0u) << reader.GetError();
}

using SerialXMLDeathTest = ::testing::Test;

TEST_F(SerialXMLDeathTest, ReadingADynamicMemberIntoAnObjectOfTheSameTypeStops)
{
    // The threadsafe style runs the test binary again for the child process, so the statement does
    // not start from a fork of a process with running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The member already holds a Circle, the same type that the document names. The reader does
    // not reuse or replace it but ends the process with status 1, and the pattern is matched
    // against what it printed to standard error. The pipes are escaped because they mean
    // alternation in a regular expression.
    EXPECT_EXIT(
        {
            TestTree tree;
            QEN::SerialXMLRead reader;
            reader.Parse("<Root><Shape><Test.Circle/></Shape></Root>");
            StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
            sample->shape = QEN::NewPtr<Circle>();
            sample->Serialize(&reader);
        },
        ::testing::ExitedWithCode(1), "Engine \\[Fatal\\] Failed assertion: !mParenting \\|\\| !pointer");
}

TEST_F(SerialXMLDeathTest, WritingAnEmptyElementNameStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // There is no member name to write under, and the text is empty. This is fatal even though the
    // text equals the default, so the usual omission of defaults does not apply.
    EXPECT_EXIT(
        {
            QEN::SerialXMLWrite writer;
            String empty;
            writer.Serialize(nullptr, &empty, String());
        },
        ::testing::ExitedWithCode(1), "Engine \\[Fatal\\] Cannot write empty value\\.");
}

// Arrays are one attribute per element: two of 100,000 elements each write and read back whole (this was
// quadratic), and Python's own XML reader finds the same values in the file.
TEST(SerialXML, RoundTripsLargeArrays)
{
    TestTree tree;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    for (int i = 0; i < 100000; ++i) {
        // Multiples of a quarter are exact in binary, so the values can be compared with plain
        // equality after the trip through text.
        sample->doubles.push_back(i * 0.25);
        sample->ints.push_back(i * 7 - 3);
    }
    QEN::SerialXMLWrite writer;
    sample->Serialize(&writer);
    TempFile file;
    writer.SaveFile(file.path);
    ASSERT_FALSE(writer.HasError()) << writer.GetError();

    QEN::SerialXMLRead reader(file.path);
    ASSERT_FALSE(reader.HasError()) << reader.GetError();
    StrongPtr<Sample> read = QEN::NewPtr<Sample>();
    read->Serialize(&reader);
    EXPECT_EQ(read->doubles, sample->doubles);
    EXPECT_EQ(read->ints, sample->ints);

    // The script contains only single quotes because the shell command wraps it in double quotes.
    // It receives the file's path as its first argument.
    const String script = "import sys, xml.etree.ElementTree as E\n"
                          "r = E.parse(sys.argv[1]).getroot()\n"
                          "d = [a for a in r.attrib if a.startswith('Doubles')]\n"
                          "print(len(d), r.attrib['Doubles99999'], r.attrib['Ints12345'])\n";
    FILE* pipe = popen(("python3 -c \"" + script + "\" " + file.path).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    // A null result means that python3 printed nothing to the pipe, for instance because it failed
    // before its print.
    ASSERT_NE(fgets(line, sizeof(line), pipe), nullptr);
    pclose(pipe);
    // The last double is 99999 * 0.25 = 24999.75, and Ints12345 is 12345 * 7 - 3 = 86412. The full
    // count of 100000 shows that the first element is stored although it is 0; a gap there would
    // end the array on reading.
    EXPECT_STREQ(line, "100000 24999.75 86412\n");
}

// A member LacksElement calls absent must read as nothing at all: opening and closing it would neither find an
// element nor log. The reader's own Begin is the oracle, level by level, past the depth limit.
TEST(SerialXMLRead, LacksElementOnlyWhereOpeningTheMemberWouldFindAndLogNothing)
{
    QEN::SerialXMLRead reader;
    reader.Parse(R"(<Sample><Script/><Other Code="x"/></Sample>)");
    EXPECT_FALSE(reader.LacksElement("Script"));
    EXPECT_FALSE(reader.LacksElement("Other"));
    // Code is an attribute, and of a nested element at that, so there is no child element of this
    // name to open.
    EXPECT_TRUE(reader.LacksElement("Code"));
    EXPECT_TRUE(reader.LacksElement("Missing"));
    // A null name is not reported as lacking.
    EXPECT_FALSE(reader.LacksElement(nullptr));

    // Down to a few levels past the first that logs.
    int logged = 0;
    // Each pass compares the answer with what really happens at this level and then goes one level
    // down. Three levels that log are enough to end the loop.
    for (int level = 0; level < 5000 && logged < 3; ++level) {
        SCOPED_TRACE(level);
        // Asked before Begin, because opening a member changes the reader's position and the
        // answer belongs to the level as it is now.
        const bool lacks = reader.LacksElement("Missing");
        {
            QEN::LogCapture log;
            int32_t count = 1;
            reader.Begin("Missing", &count, false, false);
            EXPECT_EQ(count, 0);
            reader.End("Missing", false);
            // The element is missing at each level, so up to the limit both sides are true. Past
            // it Begin logs, and LacksElement must then answer false even though there is still no
            // such element.
            ASSERT_EQ(lacks, log.Count() == 0) << log.Text();
        }
        logged += lacks ? 0 : 1;
        // Opening the next level may log as well. A separate capture takes those messages, so they
        // do not count towards the comparison above.
        QEN::LogCapture ignored;
        int32_t count = 1;
        // Has no matching End on purpose: leaving it open is what makes the next pass one level
        // deeper.
        reader.Begin("Deeper", &count, false, false);
    }
    // Guards against a loop that ran out of levels without ever meeting the limit.
    EXPECT_EQ(logged, 3);
}
