// Theme sets: stored form, equality by the themes' values in order, and shared records after an overwrite.
#include "API/Root/system/SystemThemeSet.h"
#include "tests/API/Root/project/ProjectFixture.h"

using namespace QENTest;
using Root::SystemThemeSet;
using Root::ThemeInfo;

namespace {

// Builds theme sets from lists of names and checks how they compare, how they are stored as XML
// and what a copy shares with its source. Set makes the records, and WriteSet and ReadSet carry
// them through the XML writer and reader, so a test can compare a set with its own round trip.
class SystemThemeSetRecords : public ProjectFixture {
protected:
    // Each name gets a new ThemeInfo, so two sets made from the same names share no records and
    // can be equal by value alone.
    static StrongPtr<SystemThemeSet> Set(std::initializer_list<const char*> names)
    {
        StrongPtr<SystemThemeSet> set = SystemThemeSet::Func__New();
        for (const char* name : names) {
            StrongPtr<ThemeInfo> theme = ThemeInfo::Func__New();
            theme->Name = name;
            set->Themes.push_back(theme);
        }
        return set;
    }
    static String WriteSet(SystemThemeSet& set)
    {
        QEN::SerialXMLWrite writer;
        set.Serialize(&writer);
        String text;
        writer.Print(text);
        return text;
    }
    static StrongPtr<SystemThemeSet> ReadSet(const String& xml)
    {
        StrongPtr<SystemThemeSet> set = SystemThemeSet::Func__New();
        QEN::SerialXMLRead reader;
        reader.Parse(xml);
        set->Serialize(&reader);
        return set;
    }
};

} // namespace

TEST_F(SystemThemeSetRecords, EqualByNamesInOrder)
{
    // The same names in another order, or a set that is just the beginning of the other, are not
    // equal.
    EXPECT_TRUE(*Set({ "Dark", "Light" }) == *Set({ "Dark", "Light" }));
    EXPECT_FALSE(*Set({ "Dark", "Light" }) == *Set({ "Light", "Dark" }));
    EXPECT_FALSE(*Set({ "Dark" }) == *Set({ "Dark", "Light" }));
}

TEST_F(SystemThemeSetRecords, StoredThemesReadBackInOrder)
{
    // The nameless theme in the middle shows that an entry without a stored name still holds its
    // place: Light must come back at index 2, not 1.
    StrongPtr<SystemThemeSet> set = Set({ "Dark", "", "Light" });
    const String written = WriteSet(*set);
    StrongPtr<SystemThemeSet> again = ReadSet(written);
    ASSERT_EQ(again->Themes.size(), 3u) << written;
    EXPECT_EQ(again->Themes[2]->Name, "Light");
    EXPECT_TRUE(again->Themes[1]->Name.empty());
    EXPECT_TRUE(*again == *set) << written;
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(SystemThemeSetRecords, EmptySetWritesNoThemesAndReadsEmpty)
{
    StrongPtr<SystemThemeSet> set = SystemThemeSet::Func__New();
    const String written = WriteSet(*set);
    // An empty list leaves no element behind, and a theme's empty name is left out in the same
    // way.
    EXPECT_EQ(written.find("Themes"), String::npos) << written;
    EXPECT_TRUE(ReadSet(written)->Themes.empty());
    StrongPtr<ThemeInfo> unnamed = ThemeInfo::Func__New();
    QEN::SerialXMLWrite writer;
    unnamed->Serialize(&writer);
    String text;
    writer.Print(text);
    EXPECT_EQ(text.find("Name"), String::npos) << text;
}

TEST_F(SystemThemeSetRecords, OverwriteSharesTheThemeRecords)
{
    StrongPtr<SystemThemeSet> source = Set({ "Dark" });
    StrongPtr<SystemThemeSet> target = Set({ "Old", "Older" });
    // The two old entries are replaced, not added to. The list is copied but its records are not,
    // so renaming the source's theme shows in the target.
    target->Overwrite(source);
    ASSERT_EQ(target->Themes.size(), 1u);
    source->Themes[0]->Name = "Renamed";
    EXPECT_EQ(target->Themes[0]->Name, "Renamed");
    // A clone shares the records as well: the pointers are compared, not the names.
    StrongPtr<SystemThemeSet> clone = QEN::StaticCast<SystemThemeSet>(source->AbstractClone());
    EXPECT_EQ(clone->Themes[0], source->Themes[0]);
    EXPECT_EQ(Root::NodeOf(clone->GetType()), Find("Root.SystemThemeSet"));
}
