// The editor tools' configuration through the real XML writer and reader and the property changer: omitted empty
// lists, resizing, refused counts that leave the rest of the document readable, moves, removals, equality, overwrite
// and clone.
#include "API/EditorTools/Config.h"

#include "Base/LogCapture.h"
#include "Base/PropertyChanger.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using EditorTools::Config;
using QEN::StrongPtr;
using Root::EditorToolbarTool;
using Root::Enum_LogLevel;
using Tools = QEN::Array<EditorToolbarTool>;

namespace {

// The reference folder is derived from the tip, so Tool("A") holds "Folder/A". Two tools made with
// the same tip therefore differ only in the icon or flag passed beside it.
EditorToolbarTool Tool(const String& tip, const String& icon = {}, bool specific = false)
{
    EditorToolbarTool tool;
    tool.TooltipText = tip;
    tool.Icon = icon;
    tool.SpecificObjects = specific;
    tool.ReferenceFolders = { "Folder/" + tip };
    return tool;
}

// The three shared records differ in tip, folder and icon, and B also in its flag, so a swapped,
// lost or half-read record shows up when lists are compared.
const EditorToolbarTool A = Tool("A", "a.png");
const EditorToolbarTool B = Tool("B", "b.png", true);
const EditorToolbarTool C = Tool("C");

String WriteXML(Config& config)
{
    QEN::SerialXMLWrite writer;
    config.Serialize(&writer);
    String text;
    writer.Print(text);
    return text;
}

// The caller owns the reader so that it can still ask for its parent, depth and error afterwards.
// The ASSERT leaves only this helper: after a parse error the configuration is not serialized, but
// the calling test goes on.
void ReadXML(Config& config, const String& xml, QEN::SerialXMLRead& reader)
{
    reader.Parse(xml);
    ASSERT_FALSE(reader.HasError()) << reader.GetError();
    config.Serialize(&reader);
}

StrongPtr<Config> WithTools(const Tools& toolbar, const Tools& navigation = {})
{
    StrongPtr<Config> config = Config::Func__New();
    config->ToolbarTools = toolbar;
    config->NavigationTools = navigation;
    return config;
}

// xmllint as an independent reader of what the writer produced.
String XPath(const String& xml, const String& expression)
{
    const QENTest::TempFolder folder;
    const std::filesystem::path file = folder.File("qen-editortools-config.xml");
    // The stream is a temporary that is closed at the end of this statement, so the whole text is
    // on disk before xmllint opens the file.
    std::ofstream(file) << xml;
    // The expression stands between single quotes in the shell command and so must not hold one
    // itself. Error output is dropped: a failed command gives an empty string, which matches none
    // of the expected answers.
    const String command = "xmllint --xpath '" + expression + "' '" + file.string() + "' 2>/dev/null";
    String output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t got = fread(buffer, 1, sizeof(buffer), pipe))
            output.append(buffer, got);
        pclose(pipe);
    }
    std::filesystem::remove(file);
    // xmllint may end its answer with a newline; without this trim "1\n" would not compare equal
    // to "1".
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

// A reader whose Begin hands the record-array form a chosen count for one member, as a damaged or hostile store
// would; the other members read normally.
class ForcedCountReader : public QEN::SerialXMLRead {
public:
    ForcedCountReader(String member, int32_t count)
        : m_member(std::move(member))
        , m_count(count)
    {
    }
    // The base call comes first, because it moves the reader to the member and sets the count from
    // the document; the forced count then replaces that one. In the other order the base would
    // overwrite it.
    void Begin(const char* name, int32_t* count, bool array, bool dynamic) override
    {
        QEN::SerialXMLRead::Begin(name, count, array, dynamic);
        // The name is tested for null before the comparison, since comparing a String with a null
        // pointer is undefined.
        if (name && m_member == name)
            *count = m_count;
    }

private:
    String m_member;
    int32_t m_count;
};

// The value must hold exactly the type the request calls for: the tests pass an int32_t index to
// remove and an array of source and destination to move. A depth of zero afterwards shows that
// each level the changer entered was left again. The result is the changer's own report and can be
// true although the list kept its contents.
bool ChangeTools(Config& config, const std::any& value, int32_t aspect)
{
    QEN::PropertyChanger changer({ "ToolbarTools" }, { -1 }, value);
    changer.mAspects = aspect;
    config.Serialize(&changer);
    EXPECT_EQ(changer.mDepth, 0);
    return changer.IsArrayChanged();
}

} // namespace

TEST(EditorToolsConfig, NewInstanceHasNoTypeAndEmptyLists)
{
    StrongPtr<Config> config = Config::Func__New();
    EXPECT_FALSE(Root::NodeOf(config->GetType()));
    EXPECT_FALSE(Root::NodeOf(Config::sType));
    EXPECT_TRUE(config->ToolbarTools.empty());
    EXPECT_TRUE(config->NavigationTools.empty());
    EXPECT_TRUE(*config == *Config::Func__New());
}

TEST(EditorToolsConfig, WriterOmitsEmptyListsAndWritesEachRecord)
{
    StrongPtr<Config> config = Config::Func__New();
    const String empty = WriteXML(*config);
    // XPath count() prints "0" when nothing matches, so an omitted list can be told from an
    // xmllint run that failed and printed nothing.
    EXPECT_EQ(XPath(empty, "count(//ToolbarTools)"), "0") << empty;
    EXPECT_EQ(XPath(empty, "count(//NavigationTools)"), "0") << empty;

    config->ToolbarTools.push_back(A);
    const String one = WriteXML(*config);
    EXPECT_EQ(XPath(one, "count(//ToolbarTools)"), "1") << one;
    EXPECT_EQ(XPath(one, "string(//ToolbarTools/@TooltipText)"), "A") << one;
    EXPECT_EQ(XPath(one, "count(//NavigationTools)"), "0") << one;
}

TEST(EditorToolsConfig, ReadingResizesToTheStoredCountAndReadsEveryRecord)
{
    const String stored = WriteXML(*WithTools({ A, B, C }, { B }));
    struct Case {
        Tools before;
    };
    // Three records are stored, so the lists of none, one and five cover growing from empty,
    // growing with a record in place, and shrinking. The navigation list meanwhile shrinks from
    // two records to one.
    const Case cases[] = { { {} }, { { C } }, { { C, C, C, C, C } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.size());
        StrongPtr<Config> config = WithTools(c.before, { A, A });
        QEN::SerialXMLRead reader;
        ReadXML(*config, stored, reader);
        EXPECT_EQ(config->ToolbarTools, (Tools { A, B, C }));
        EXPECT_EQ(config->NavigationTools, Tools { B });
    }
}

TEST(EditorToolsConfig, RefusedCountLeavesTheListAndTheRestOfTheDocumentIntact)
{
    // The stored document has no toolbar tools, so the reader's own position stays on the configuration.
    const String stored = WriteXML(*WithTools({}, { B, C }));
    // A record takes more than one byte, so 0x4000000 records are far beyond the limit; -1 reads as unsigned.
    const int32_t counts[] = { -1, 0x4000000, int32_t(0x4000000 / sizeof(EditorToolbarTool)) + 1 };
    // The third count is the smallest whose records together take more than 0x4000000 bytes. If a
    // record took 64 bytes, it would be 1048576 + 1 = 1048577, one record over the limit.
    for (int32_t count : counts) {
        SCOPED_TRACE(count);
        // A new capture for each count lets the check below demand exactly one message for this
        // case alone.
        QEN::LogCapture log;
        StrongPtr<Config> config = WithTools({ C, C }, {});
        ForcedCountReader reader("ToolbarTools", count);
        // The reader gets a parent that is not the configuration, so the check after reading can
        // tell a restored parent from one left behind by the refused member.
        const StrongPtr<QEN::Abstract> outer = Config::Func__New();
        reader.SetParentObject(outer);
        ReadXML(*config, stored, reader);
        EXPECT_TRUE(
            log.Contains(Enum_LogLevel::E_Error, "Invalid count value for ToolbarTools: " + std::to_string(count)))
            << log.Text();
        EXPECT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_EQ(config->ToolbarTools, (Tools { C, C }));
        // The member was closed and the serializer's owners restored: the next member is read where it is stored.
        EXPECT_EQ(config->NavigationTools, (Tools { B, C }));
        EXPECT_EQ(reader.GetParentObject().Ptr(), outer.Ptr());
        EXPECT_EQ(reader.GetNestingDepth(), 0);
        EXPECT_FALSE(reader.HasError()) << reader.GetError();
    }
}

TEST(EditorToolsConfig, MoveRequestsMoveOneRecordAndShiftTheOthers)
{
    struct Case {
        int32_t source;
        int32_t destination;
        Tools expected;
    };
    // The destination is the index in the finished list. For 0 to 2, A is taken out, which leaves
    // B, C, and is put back at index 2, giving B, C, A. The pair 1 and 1 leaves the order alone
    // but still has to be reported as a change.
    const Case cases[] = { { 0, 2, { B, C, A } }, { 2, 0, { C, A, B } }, { 1, 1, { A, B, C } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " to " + std::to_string(c.destination));
        StrongPtr<Config> config = WithTools({ A, B, C }, { C });
        EXPECT_TRUE(
            ChangeTools(*config, QEN::Array<int32_t> { c.source, c.destination }, QEN::SerialPropertyPath::Move));
        EXPECT_EQ(config->ToolbarTools, c.expected);
        EXPECT_EQ(config->NavigationTools, Tools { C });
    }
}

TEST(EditorToolsConfig, RemoveRequestsRemoveAValidIndexAndReportABadOne)
{
    QEN::LogCapture log;
    StrongPtr<Config> config = WithTools({ A, B, C });
    // Index 3 equals the size and is the first invalid one. The request still counts as handled,
    // so the result is true, while the list stays whole and the error is logged.
    EXPECT_TRUE(ChangeTools(*config, int32_t(3), QEN::SerialPropertyPath::Remove));
    EXPECT_EQ(config->ToolbarTools, (Tools { A, B, C }));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid 'Root.EditorToolbarTool' array remove index: 3, size: 3"))
        << log.Text();

    EXPECT_TRUE(ChangeTools(*config, int32_t(0), QEN::SerialPropertyPath::Remove));
    EXPECT_EQ(config->ToolbarTools, (Tools { B, C }));
}

TEST(EditorToolsConfig, EqualityComparesBothListsInOrder)
{
    EXPECT_TRUE(*WithTools({ A, B }, { C }) == *WithTools({ A, B }, { C }));
    EXPECT_TRUE(*WithTools({ A, B }) != *WithTools({ B, A }));
    EXPECT_TRUE(*WithTools({ A }, { B }) != *WithTools({ A }, { C }));
    EXPECT_TRUE(*WithTools({ A }) != *WithTools({ A, A }));
    EXPECT_TRUE(EditorTools::ArrayEquals({}, {}));
    // Both tools have the tip "A" and hence the same folder, so only the icon can make the lists
    // unequal.
    EXPECT_FALSE(EditorTools::ArrayEquals({ A }, { Tool("A", "other.png") }));
}

TEST(EditorToolsConfig, OverwriteCopiesIndependentListsAndKeepsThemOnItself)
{
    StrongPtr<Config> config = WithTools({ A, B }, { C });
    // Source and target are the same object here. A copy that emptied the target's lists before
    // reading the source would lose both of them.
    config->Overwrite(config);
    EXPECT_EQ(config->ToolbarTools, (Tools { A, B }));
    EXPECT_EQ(config->NavigationTools, Tools { C });

    StrongPtr<Config> other = WithTools({ C, C, C }, {});
    config->Overwrite(other);
    EXPECT_TRUE(*config == *other);
    // One edit changes an existing record and the next changes the length, so sharing of either
    // the records or the whole list would show in config.
    other->ToolbarTools[0].TooltipText = "changed";
    other->ToolbarTools.push_back(A);
    EXPECT_EQ(config->ToolbarTools, (Tools { C, C, C }));
}

TEST(EditorToolsConfig, CloneIsEqualWithListsOfItsOwn)
{
    StrongPtr<Config> config = WithTools({ A, B }, { C });
    StrongPtr<QEN::Abstract> copy = config->AbstractClone();
    // The clone comes back as a handle to the base type. The cast confirms that its real class is
    // Config, and the ASSERT after it stops the test before a null pointer is used.
    auto* clone = dynamic_cast<Config*>(copy.Ptr());
    ASSERT_TRUE(clone);
    EXPECT_NE(clone, config.Ptr());
    EXPECT_TRUE(*clone == *config);
    // The clone's weak pointer to itself must lead to the clone; one copied along with the other
    // members would lead to the original.
    EXPECT_EQ(clone->GetThis().lock().Ptr(), clone);
    clone->ToolbarTools[1].Icon = "changed.png";
    clone->NavigationTools.clear();
    EXPECT_EQ(config->ToolbarTools, (Tools { A, B }));
    EXPECT_EQ(config->NavigationTools, Tools { C });
}
