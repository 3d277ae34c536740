// A variant of an object class written as text: without a look-up of the class, the dotted text names an object
// resource of the running project, which the variant holds as its placeholder.
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/UnloadedResource.h"
#include "API/Root/variant/Variant.h"
#include "tests/API/Root/project/ProjectFixture.h"

using namespace QENTest;
using Root::Enum_LogLevel;
using Root::Variant;

namespace {

// The flags are enum values, while the Variant constructor and the case table below work with a
// plain int32_t, hence the casts.
constexpr int32_t kPointer = int32_t(Root::Enum_APINodeFlags::E_pointer);
constexpr int32_t kWeak = int32_t(Root::Enum_APINodeFlags::E_weak);

// Loads a project with one object resource, Forms/Panel, whose Type is Root.Instance, and one
// plain resource, Art/Logo. The pair lets the tests tell a text that names an object resource from
// one that names a resource of another class.
class VariantResourceText : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        project = Read("<Root><Resources><Root.ObjectResource Name=\"Panel\" FolderPath=\"Forms\" "
                       "Type=\"Root.Instance\"/><Root.Resource Name=\"Logo\" FolderPath=\"Art\"/></Resources></Root>");
        // Dotted texts are looked up in the running project, so the project must be set here
        // before a test builds a variant from text.
        Root::SystemInfo::Set_AppProject(project);
        // Index 0 is Panel because it comes first in the XML above; changing the order there
        // changes what the tests compare against.
        panel = project->Resources.at(0);
    }

    StrongPtr<Root::Project> project;
    StrongPtr<Root::Resource> panel;
};

} // namespace

TEST_F(VariantResourceText, ADottedTextNamingAnObjectResourceGivesItsPlaceholder)
{
    // With a look-up of its own, the class could resolve the text itself and the placeholder path
    // would not be reached, so the test stops here in that case.
    ASSERT_FALSE(Find("Root.Instance")->Get_FindURI()) << "the case needs a class without a look-up of its own";
    // The flag is static and outlives a single construction. Setting it to true first proves that
    // a successful construction clears it, rather than finding it already false.
    Root::Variant::ConstructionError = true;
    Variant value("Forms.Panel", Find("Root.Instance"), kPointer);
    EXPECT_FALSE(Variant::ConstructionError);
    EXPECT_EQ(value.Get_Type(), Root::NodeOf(Root::UnloadedResource::sType));
    EXPECT_TRUE(value.IsPointer());
    // The strong pointer keeps the placeholder alive while the raw pointer taken from it below is
    // in use.
    StrongPtr<QEN::Abstract> held = value.Get_Pointer();
    auto* placeholder = dynamic_cast<Root::UnloadedResource*>(held.Ptr());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->Resource.lock().Ptr(), panel.Ptr());
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(VariantResourceText, TextsThatNameNoObjectResourceFail)
{
    struct Case {
        const char* text;
        int32_t flags;
        const char* message;
    };
    // The last row uses the same text that succeeds as a strong pointer, so the weak flag alone
    // makes it fail.
    const Case cases[] = {
        { "Forms.Missing", kPointer, "Could not construct variant strong pointer from: Forms.Missing" },
        // A plain resource is no object resource.
        { "Art.Logo", kPointer, "Could not construct variant strong pointer from: Art.Logo" },
        { "Forms.Panel", kWeak, "Could not construct variant weak pointer from: Forms.Panel" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Drops the messages of the previous row, so that the check below cannot be met by an
        // older warning.
        m_log.Clear();
        Variant value(c.text, Find("Root.Instance"), c.flags);
        EXPECT_TRUE(Variant::ConstructionError);
        EXPECT_TRUE(value.IsEmpty());
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Warning, c.message)) << m_log.Text();
    }
}

TEST_F(VariantResourceText, AClassWithItsOwnLookUpFindsTheObjectItself)
{
    // Resource classes look their objects up by URI: the resource itself, no placeholder.
    Variant value("Forms/Panel", Find("Root.ObjectResource"), kPointer);
    EXPECT_FALSE(Variant::ConstructionError);
    EXPECT_EQ(value.Get_Pointer().Ptr(), static_cast<QEN::Abstract*>(panel.Ptr()));
}

TEST_F(VariantResourceText, ADefaultNamingAnObjectResourceGivesItsPlaceholderAndNullGivesNone)
{
    // A default text takes the same route as the constructor: the type becomes that of the
    // placeholder. The text "null" is a valid default instead, which keeps the declared type,
    // holds no object and logs nothing.
    Variant named = Variant::VariantOfType("Forms.Panel", Find("Root.Instance"), kPointer);
    EXPECT_EQ(named.Get_Type(), Root::NodeOf(Root::UnloadedResource::sType));
    Variant none = Variant::VariantOfType("null", Find("Root.Instance"), kPointer);
    EXPECT_EQ(none.Get_Type(), Find("Root.Instance"));
    EXPECT_FALSE(none.Get_Pointer());
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}
