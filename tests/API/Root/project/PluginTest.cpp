// Plug-in records found by their URI, which is their name.
#include "API/Root/project/ProjectTypes.h"
#include "ProjectFixture.h"

using namespace QENTest;

namespace {

class Plugin : public ProjectFixture { };

} // namespace

TEST_F(Plugin, URIIsTheNameComparedExactlyAndTheFirstOfTwoWins)
{
    // The fixture has already put "Root" at index 0 and "GUI" at index 1. Another record named
    // "Root" now follows at index 2 and a nameless one at index 3, so a look-up of "Root" has two
    // candidates.
    StrongPtr<Root::Plugin> second = Root::Plugin::Func__New();
    second->Name = "Root";
    Root::Plugins.push_back(second);
    StrongPtr<Root::Plugin> unnamed = Root::Plugin::Func__New();
    Root::Plugins.push_back(unnamed);
    EXPECT_EQ(Root::Plugins[0]->GetURI(), "Root");
    // "root" and "GUI " with a trailing blank expect null, so the look-up neither folds case nor
    // trims. The empty text is no special case: it finds the record whose name is empty.
    const struct {
        const char* uri;
        StrongPtr<Root::Plugin> expected;
    } cases[] = { { "Root", Root::Plugins[0] }, { "GUI", Root::Plugins[1] }, { "root", nullptr }, { "GUI ", nullptr },
        { "", unnamed } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(Root::Plugin::Func_FindURI(c.uri), StrongPtr<QEN::Abstract>(c.expected));
    }
    // The type node's look-up is the one stored references resolve through.
    EXPECT_EQ(
        Find("Root.Plugin")->Func_CallFindURI("GUI", nullptr, nullptr), StrongPtr<QEN::Abstract>(Root::Plugins[1]));
}

TEST_F(Plugin, UnstoredMembersStayAtTheirInitialValues)
{
    QEN::SerialXMLRead reader;
    // Elements of the keyword list are stored as attributes numbered from 0. Hash and Manual are
    // given here on purpose, to show that reading passes over them.
    reader.Parse(R"(<Plugin Name="Audio" Hash="abc" Manual="true" Keywords0="b" Keywords1="a"/>)");
    StrongPtr<Root::Plugin> plugin = Root::Plugin::Func__New();
    plugin->Serialize(&reader);
    EXPECT_EQ(plugin->Name, "Audio");
    EXPECT_TRUE(plugin->Hash.empty());
    EXPECT_FALSE(plugin->Manual);
    StrongPtr<Root::Plugin> swapped = QEN::StaticCast<Root::Plugin>(plugin->AbstractClone());
    EXPECT_TRUE(*swapped == *plugin);
    // Both lists still hold "a" and "b", so the inequality that follows shows that the order of
    // keywords counts.
    std::swap(swapped->Keywords[0], swapped->Keywords[1]);
    EXPECT_FALSE(*swapped == *plugin);
}

TEST_F(Plugin, CopySharesTheProjectAndEqualityComparesIt)
{
    StrongPtr<Root::Plugin> plugin = Root::Plugin::Func__New();
    plugin->Project = Root::Project::Func__New();
    StrongPtr<Root::Plugin> copy = QEN::StaticCast<Root::Plugin>(plugin->AbstractClone());
    EXPECT_EQ(copy->Project, plugin->Project);
    EXPECT_TRUE(*copy == *plugin);
    // A different project object with equal contents keeps the plug-ins equal. A changed counter,
    // or a project on one side alone, does not.
    copy->Project = Root::Project::Func__New();
    EXPECT_TRUE(*copy == *plugin);
    copy->Project->ResourceIDCounter = 4;
    EXPECT_FALSE(*copy == *plugin);
    copy->Project.reset();
    EXPECT_FALSE(*copy == *plugin);
}

TEST_F(Plugin, StoredFormOmitsEmptyTextsAndUnstoredMembers)
{
    StrongPtr<Root::Plugin> plugin = Root::Plugin::Func__New();
    plugin->Name = "Audio";
    plugin->Author = "QEN";
    plugin->Keywords = { "sound", "music" };
    plugin->Hash = "abc";
    plugin->Manual = true;
    plugin->ProjectRequested = true;
    QEN::SerialXMLWrite writer;
    plugin->Serialize(&writer);
    String text;
    writer.Print(text);
    for (const char* present : { "Name=\"Audio\"", "Author=\"QEN\"", "Keywords0=\"sound\"", "Keywords1=\"music\"" })
        EXPECT_NE(text.find(present), String::npos) << present << "\n" << text;
    // These are substring searches over the whole text, so none of the values set above may
    // contain one of these words. "Requested" stands for ProjectRequested.
    for (const char* absent : { "Alias", "Description", "References", "ProjectName", "Hash", "Manual", "Requested" })
        EXPECT_EQ(text.find(absent), String::npos) << absent << "\n" << text;
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    StrongPtr<Root::Plugin> again = Root::Plugin::Func__New();
    again->Serialize(&reader);
    EXPECT_EQ(again->Keywords, plugin->Keywords);
    EXPECT_EQ(again->Author, "QEN");
    // Equality also covers the members that are not stored. Setting the three by hand below makes
    // the records equal again, which shows that nothing else was lost on the way.
    EXPECT_FALSE(*again == *plugin);
    again->Hash = "abc";
    again->Manual = true;
    again->ProjectRequested = true;
    EXPECT_TRUE(*again == *plugin);
}

TEST_F(Plugin, LookUpMeetingAnEmptyEntryIsAFatalStop)
{
    // The null entry takes index 1 and moves "GUI" to index 2, so a search for "GUI" meets the
    // null first.
    Root::Plugins.insert(Root::Plugins.begin() + 1, nullptr);
    // The first entry matches before the empty one is reached.
    EXPECT_EQ(Root::Plugin::Func_FindURI("Root"), StrongPtr<QEN::Abstract>(Root::Plugins[0]));
    // The look-up runs in a child process, so its exit with code 1 does not end the test run. The
    // text is a regular expression matched against the child's stderr, hence the escaped brackets
    // and dots.
    EXPECT_EXIT(Root::Plugin::Func_FindURI("GUI"), testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Unexpected null pointer of type: Root\\.Plugin");
}
