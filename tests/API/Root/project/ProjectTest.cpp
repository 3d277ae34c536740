// The project: its stored form, resource IDs, the application node, plug-in configurations and resource operations.
#include "API/Root/project/Config.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/system/Timer.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "ProjectFixture.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace QENTest;
using Root::Enum_APINodeType;
using Root::Project;

namespace {

// Each kind of stored member appears at least once. The first plug-in entry has a configuration
// and the second has none, and the counter 12 lies above the highest resource ID, 7. Several tests
// check these exact values, so a change here has to be carried over to them.
const char* const kProjectXML = R"(<?xml version="1.0" encoding="UTF-8"?>
<Root ResourceIDCounter="12" TemplateResourceDataType="Root.Resource">
    <Resources>
        <Root.Resource Name="Greeting" FolderPath="Texts" ID="3"/>
        <Root.Resource Name="Menu" FolderPath="UI/Menus" ID="7"/>
    </Resources>
    <Plugins Plugin="Root">
        <Config>
            <Root.RootConfig BrandingType="NoBranding" BrandingLabel="PoweredBy" AllowLogging="false" InternalVersion="5"/>
        </Config>
    </Plugins>
    <Plugins Plugin="GUI"/>
    <API NodeType="namespace">
        <Children NodeType="function" Name="Start"/>
    </API>
    <ResourceURIHistory URIOld="Texts/Old" URINew="Texts/Greeting" Used="true"/>
    <ResourceFolders Path="Texts" Expanded="true"/>
    <ResourceFolders Path="UI"/>
</Root>
)";

// Adds nothing to the fixture, so these tests run on the tree without the script members of Root
// registered.
class ProjectRuntime : public ProjectFixture { };

// Appends to the list directly. Unlike Func_CreateResource, this sets no owning project and adds
// nothing to the live list in SystemInfo. An ID of 0 means not numbered yet.
StrongPtr<Root::Resource> AddResource(Project& project, const String& name, const String& folder, int32_t id = 0)
{
    StrongPtr<Root::Resource> resource = Root::Resource::Func__New();
    resource->Name = name;
    resource->FolderPath = folder;
    resource->ID = id;
    project.Resources.push_back(resource);
    return resource;
}

// Checked by the XML parser of the system, independent of ours.
bool WellFormed(const String& xml)
{
    // mkstemp writes the final name into this buffer, so it has to be a writable array. It also
    // creates and opens the file.
    char path[] = "/tmp/qen-project-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return false;
    FILE* file = fdopen(fd, "w");
    std::fwrite(xml.data(), 1, xml.size(), file);
    // Flushes the text before the parser reads the file, and closes the descriptor along with the
    // stream.
    std::fclose(file);
    // The status is 0 when xmllint ran and accepted the file. Where the tool is not installed the
    // status is not 0, and the text counts as not well formed.
    const int status = std::system(("xmllint --noout " + String(path) + " 2>/dev/null").c_str());
    std::remove(path);
    return status == 0;
}

} // namespace

TEST_F(ProjectRuntime, ReadsEveryMemberOfTheStoredProject)
{
    StrongPtr<Project> project = Read(kProjectXML);
    ASSERT_EQ(project->Resources.size(), 2u);
    EXPECT_EQ(project->Resources[1]->Name, "Menu");
    EXPECT_EQ(project->Resources[1]->ID, 7);
    ASSERT_EQ(project->Plugins.size(), 2u);
    // Entries refer to plug-ins by weak handles, which are locked for the comparison; the global
    // list keeps the records alive. The names in the XML were resolved to the fixture's two
    // records.
    EXPECT_EQ(project->Plugins[0].Plugin.lock(), Root::Plugins[0]);
    EXPECT_EQ(project->Plugins[1].Plugin.lock(), Root::Plugins[1]);
    EXPECT_FALSE(project->Plugins[1].Config);
    // The element's name inside Config selects the class of the object, so the cast is a checked
    // one: null would mean that another class was made.
    const auto* config = dynamic_cast<const Root::RootConfig*>(project->Plugins[0].Config.Ptr());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->BrandingType, Root::Enum_BrandingType::E_NoBranding);
    EXPECT_EQ(config->BrandingLabel, Root::Enum_BrandingLabel::E_PoweredBy);
    EXPECT_FALSE(config->AllowLogging);
    EXPECT_EQ(config->InternalVersion, 5);
    ASSERT_TRUE(project->API);
    ASSERT_EQ(project->API->Children.size(), 1u);
    EXPECT_EQ(project->API->Children[0]->Name, "Start");
    ASSERT_EQ(project->ResourceURIHistory.size(), 1u);
    EXPECT_TRUE(project->ResourceURIHistory[0].Used);
    ASSERT_EQ(project->ResourceFolders.size(), 2u);
    EXPECT_TRUE(project->ResourceFolders[0].Expanded);
    EXPECT_EQ(project->ResourceFolders[1].Path, "UI");
    EXPECT_EQ(project->TemplateResourceDataType.lock(), Find("Root.Resource"));
    // The type's URI is kept beside the handle, so that the handle can be found again from it.
    EXPECT_EQ(project->m__TypeName_TemplateResourceDataType, "Root.Resource");
    EXPECT_EQ(project->ResourceIDCounter, 12);
    // A name that could not be resolved without a message would show here.
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(ProjectRuntime, WrittenProjectReadsBackEqual)
{
    StrongPtr<Project> project = Read(kProjectXML);
    const String written = Write(*project);
    EXPECT_TRUE(WellFormed(written)) << written;
    StrongPtr<Project> again = Read(written);
    // The records compare their configuration objects by value, not by identity.
    EXPECT_TRUE(*project == *again) << written;
    // Writing the project that was read back gives the same text to the byte, so repeated saving
    // does not change a stored project.
    EXPECT_EQ(Write(*again), written);
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(ProjectRuntime, EmptyProjectIsAnElementWithoutAttributesOrChildren)
{
    StrongPtr<Project> project = Project::Func__New();
    const String written = Write(*project);
    // The XML declaration holds equal signs of its own, so the search starts behind it; 2 is the
    // length of "?>". No equal sign in the rest means no attribute was written.
    const String element = written.substr(written.find("?>") + 2);
    EXPECT_EQ(element.find('='), String::npos) << written;
    EXPECT_EQ(written.find("<Resources"), String::npos) << written;
    StrongPtr<Project> again = Read(written);
    EXPECT_EQ(again->ResourceIDCounter, 0);
    EXPECT_TRUE(*project == *again);
}

TEST_F(ProjectRuntime, CheckedMarkOfTheURIHistoryStaysInMemory)
{
    StrongPtr<Project> project = Project::Func__New();
    // The last two values are Used and Checked. Checked is true here, so its absence from the text
    // comes from not being stored, not from having its default value.
    project->ResourceURIHistory.push_back({ "a", "b", false, true });
    const String written = Write(*project);
    EXPECT_EQ(written.find("Checked"), String::npos) << written;
    StrongPtr<Project> again = Read(written);
    ASSERT_EQ(again->ResourceURIHistory.size(), 1u);
    EXPECT_FALSE(again->ResourceURIHistory[0].Checked);
    // Checked takes part in the comparison, so a round trip that loses it leaves the projects
    // unequal.
    EXPECT_FALSE(*project == *again);
}

TEST_F(ProjectRuntime, TemplateTypeComparesByURIWhenHandlesDiffer)
{
    StrongPtr<Project> a = Project::Func__New();
    StrongPtr<Project> b = Project::Func__New();
    // One project gets the node handle, the other just the URI text. They are equal while the URI
    // matches and differ once the text names another type.
    a->Set_TemplateResourceDataType(Find("Root.Resource"));
    b->m__TypeName_TemplateResourceDataType = "Root.Resource";
    EXPECT_TRUE(*a == *b);
    b->m__TypeName_TemplateResourceDataType = "Root.Module";
    EXPECT_FALSE(*a == *b);
}

TEST_F(ProjectRuntime, PluginEntriesWithoutPluginsShareTheirConfiguration)
{
    StrongPtr<Root::Config> config = Root::Config::Func__New();
    // Both entries have an empty plug-in handle, so the comparison is decided by the
    // configuration: the same object first, then one of another class.
    Root::ProjectPlugin a { {}, config };
    Root::ProjectPlugin b { {}, config };
    EXPECT_TRUE(a == b);
    b.Config = Root::RootConfig::Func__New();
    EXPECT_FALSE(a == b);
}

TEST_F(ProjectRuntime, NewResourceIDContinuesAfterTheHighestOrTheCounter)
{
    struct Case {
        int32_t counter;
        std::vector<int32_t> ids;
        int32_t expected;
    };
    // With counter 0 the highest ID counts: 3 and 7 give 8. A counter that is set is continued
    // without a look at the IDs, so 5 gives 6 although 70 is in use. An ID of -4 does not pull the
    // start below 1.
    const Case cases[] = { { 0, { 3, 7 }, 8 }, { 0, {}, 1 }, { 5, { 3, 70 }, 6 }, { 0, { -4 }, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        StrongPtr<Project> project = Project::Func__New();
        project->ResourceIDCounter = c.counter;
        for (int32_t id : c.ids)
            AddResource(*project, "R" + std::to_string(id), "", id);
        EXPECT_EQ(project->Func_NewResourceID(), c.expected);
        EXPECT_EQ(project->ResourceIDCounter, c.expected);
        // The first call stored its result in the counter, so the second goes on from there: 8 is
        // followed by 9.
        EXPECT_EQ(project->Func_NewResourceID(), c.expected + 1);
    }
}

// A project keeps a timer with its handlers as an object resource: reading it makes the stored timer through its class
// node, with its members, its handler and the resource as its parent, and registers its tick entry; the class node
// makes a new timer at each call.
TEST_F(ProjectRuntime, AStoredTimerResourceIsReadWithItsHandler)
{
    // The tick list is global. It starts empty so that the counts below, first 1 and then 3, come
    // from this test alone.
    Root::SystemInfo::GetTicks().clear();
    StrongPtr<Project> project = Read(R"(<Root><Resources>
        <Root.ObjectResource Name="Clock" Type="Root.Timer"><Formats><Root.RFInternal/></Formats><Object>
        <Root.Timer Started="true" Limit="3"><Interval Value="20000000"/><Event_Ticked Code="x = 1"/></Root.Timer>
        </Object></Root.ObjectResource></Resources></Root>)");
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    ASSERT_EQ(project->Resources.size(), 1u);
    auto* resource = dynamic_cast<Root::ObjectResource*>(project->Resources[0].Ptr());
    ASSERT_TRUE(resource);
    auto* timer = dynamic_cast<Root::Timer*>(resource->Object.Ptr());
    ASSERT_TRUE(timer) << "no stored timer";
    // The object has to report the class node of the timer, not that of a base class.
    EXPECT_EQ(Root::NodeOf(timer->GetType()), Find("Root.Timer"));
    EXPECT_TRUE(timer->Started);
    EXPECT_EQ(timer->Limit, 3);
    EXPECT_EQ(timer->Interval.Value, 20000000);
    ASSERT_TRUE(timer->Event_Ticked);
    EXPECT_EQ(timer->Event_Ticked->Code, "x = 1");
    EXPECT_EQ(timer->Parent.lock().Ptr(), resource);
    ASSERT_EQ(Root::SystemInfo::GetTicks().size(), 1u);
    // The tick entry refers to its timer by a weak handle, so the list alone does not keep a timer
    // alive.
    EXPECT_EQ(Root::SystemInfo::GetTicks()[0].This.lock().Ptr(), timer);

    const StrongPtr<QEN::Abstract> first = Find("Root.Timer")->Func_New();
    const StrongPtr<QEN::Abstract> second = Find("Root.Timer")->Func_New();
    ASSERT_TRUE(dynamic_cast<Root::Timer*>(first.Ptr()));
    EXPECT_NE(first, second);
    // The two timers are different objects with the same contents, which is what the structural
    // comparison looks at.
    EXPECT_TRUE(Find("Root.Timer")->CompareStructure(first.Ptr(), second.Ptr()));
    // One entry from the stored timer and one from each of the two new ones: a timer is registered
    // when it is made, without being started.
    EXPECT_EQ(Root::SystemInfo::GetTicks().size(), 3u);
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    // The project owns the stored timer, so it is let go first. Clearing the list then removes the
    // leftover entries, which later tests would otherwise see.
    project.reset();
    Root::SystemInfo::GetTicks().clear();
}

TEST_F(ProjectRuntime, LoadNamesTheAPINodeAndNumbersOnlyResourcesWithoutID)
{
    StrongPtr<Project> project = Project::Func__New();
    // A keeps its ID 4. B comes without one and gets 5, the highest ID plus one, because the
    // counter is still 0.
    AddResource(*project, "A", "", 4);
    AddResource(*project, "B", "Texts");
    EXPECT_TRUE(project->Func_Load());
    ASSERT_TRUE(project->API);
    EXPECT_EQ(project->API->Name, "App");
    EXPECT_EQ(project->Resources[0]->ID, 4);
    EXPECT_EQ(project->Resources[1]->ID, 5);
    // Loading also fills the cached URI, which has to agree with the one computed from folder and
    // name.
    EXPECT_EQ(project->Resources[1]->CachedURI, project->Resources[1]->GetURI());

    // The null entry sits at index 2, between the numbered resources and the new C at index 3.
    // Loading then reports failure, and C is left at ID 0.
    project->Resources.push_back(nullptr);
    AddResource(*project, "C", "");
    EXPECT_FALSE(project->Func_Load());
    EXPECT_EQ(project->Resources[3]->ID, 0);
}

TEST_F(ProjectRuntime, CreateAppNodeLeavesOneApplicationNodeFirst)
{
    StrongPtr<Project> project = Project::Func__New();
    project->Func_CreateAppNode("App", true);
    // Holding the first node keeps it alive, so the second cannot be made at the same address and
    // the inequality below is meaningful.
    Node first = project->AppNode;
    project->Func_CreateAppNode("App", true);
    const auto& children = QEN::gAPI->GetRoot()->Children;
    // The application node is put at the front of the root's children, and a second creation
    // replaces the node of that name instead of adding one.
    EXPECT_EQ(children[0], project->AppNode);
    EXPECT_NE(first, project->AppNode);
    EXPECT_EQ(std::count_if(children.begin(), children.end(), [](const Node& n) { return n->Name == "App"; }), 1);
    EXPECT_TRUE(project->AppNode->Is(Enum_APINodeType::E_namespace));
    EXPECT_EQ(project->AppNode->Parent.lock(), QEN::gAPI->GetRoot());
}

TEST_F(ProjectRuntime, UpdateAppNodeHoldsProjectAndResourceMembersByFolder)
{
    StrongPtr<Project> project = Read(kProjectXML);
    // Options lies in "UI" and Menu in "UI/Menus", so both paths have to share one "UI" namespace.
    AddResource(*project, "Options", "UI");
    project->Func_Load();
    project->Func_CreateAppNode("App", true);
    project->Func_UpdateAppNode();
    project->Func_UpdateAppNode();
    Node app = project->AppNode;
    // The application node is a copy of the project's API node. Its link, like those of the copied
    // children, leads back to the node it was made from.
    EXPECT_EQ(app->CloneSource.lock(), project->API);
    Node start = Find("App.Start");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->Parent.lock(), app);
    EXPECT_EQ(start->CloneSource.lock(), project->API->Children[0]);
    // One "Start", one "Texts" and one "UI" namespace holding "Menus": the second update did not double them.
    int starts = 0, uis = 0;
    for (const Node& child : app->Children) {
        // A comparison adds 1 when it is true and 0 otherwise, so these are counts of children by
        // name.
        starts += child->Name == "Start";
        uis += child->Name == "UI";
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(uis, 1);
    Node ui = Find("App.UI");
    ASSERT_TRUE(ui);
    EXPECT_TRUE(ui->Is(Enum_APINodeType::E_namespace));
    Node menus = Find("App.UI.Menus");
    ASSERT_TRUE(menus);
    EXPECT_TRUE(menus->Is(Enum_APINodeType::E_namespace));
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Debug, "Updated App node.")) << m_log.Text();
}

TEST_F(ProjectRuntime, UpdateAppNodeAddsThisOwnerAndArgumentsAsTheCallAsks)
{
    StrongPtr<Project> project = Project::Func__New();
    project->Func_Load();
    project->Func_CreateAppNode("App", true);
    // Picks out the nodes that depend on the arguments of the update and leaves out other
    // children. The order is kept, so it is checked too.
    auto names = [&] {
        std::vector<String> result;
        for (const Node& child : project->AppNode->Children) {
            if (child->Name == "this" || child->Name == "owner" || child->Name == "A" || child->Name == "B")
                result.push_back(child->Name);
        }
        return result;
    };
    Node staticFunction = Find("Root.Math.Add");
    ASSERT_TRUE(staticFunction);
    // The function is static, so its arguments A and B are added, but no "this".
    project->Func_UpdateAppNode(nullptr, staticFunction);
    EXPECT_EQ(names(), (std::vector<String> { "A", "B" }));
    Node argument = Find("App.B");
    ASSERT_TRUE(argument);
    EXPECT_TRUE(argument->Is(Enum_APINodeType::E_property));
    EXPECT_TRUE(argument->Has(Root::Enum_APINodeGeneratedFlags::E_argument));

    Node owner = Find("Root.Resource");
    // The arguments of the previous update are gone: the node is built anew from what the call
    // asks. With an owner but no object, "this" has the owner's type.
    project->Func_UpdateAppNode(nullptr, nullptr, owner);
    EXPECT_EQ(names(), (std::vector<String> { "this" }));
    EXPECT_EQ(Find("App.this")->Type.lock(), owner);
    EXPECT_EQ(Find("App.this")->Flags, int32_t(Root::Enum_APINodeFlags::E_pointer));

    StrongPtr<Root::Resource> self = Root::Resource::Func__New();
    // With an object given, "this" takes the class of that object, here Resource, and the owner
    // passed in appears as a separate "owner".
    project->Func_UpdateAppNode(nullptr, nullptr, Find("Root.Project"), self);
    EXPECT_EQ(names(), (std::vector<String> { "this", "owner" }));
    EXPECT_EQ(Find("App.this")->Type.lock(), Find("Root.Resource"));
    EXPECT_EQ(Find("App.owner")->Type.lock(), Find("Root.Project"));
}

TEST_F(ProjectRuntime, PluginConfigIsFoundMadeForTheModuleOrLeftUnstored)
{
    // No plug-in is called "Gone", yet its entry is kept, so the list has two entries, one of them
    // without a plug-in.
    StrongPtr<Project> project = Read(R"(<Root><Plugins Plugin="Root"/><Plugins Plugin="Gone"/></Root>)");
    ASSERT_EQ(project->Plugins.size(), 2u);
    Node rootConfigType = Find("Root.RootConfig");
    // The entry is found from the module of the requested type. It has no configuration so far, so
    // one is made and stored in that entry.
    StrongPtr<Root::Config> config = project->Func_GetPluginConfig(rootConfigType, true);
    ASSERT_TRUE(config);
    EXPECT_EQ(project->Plugins[0].Config, config);
    // This is the value a new RootConfig starts with, as the XML above gives no configuration.
    EXPECT_EQ(static_cast<Root::RootConfig*>(config.Ptr())->InternalVersion, 1001001);
    // The second request gives the same object, so changes made to the configuration through one
    // handle are seen through the other.
    EXPECT_EQ(project->Func_GetPluginConfig(rootConfigType, false), config);

    // A configuration of another class in the module's entry is replaced.
    project->Plugins[0].Config = Root::Config::Func__New();
    // The flag is false, yet a new configuration is made, because the module does have an entry
    // here. Without an entry the flag decides, as the end of the test shows.
    StrongPtr<Root::Config> replaced = project->Func_GetPluginConfig(rootConfigType, false);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(project->Plugins[0].Config, replaced);

    // No entry for the module: a fresh object each time, stored nowhere.
    StrongPtr<Project> bare = Project::Func__New();
    StrongPtr<Root::Config> a = bare->Func_GetPluginConfig(rootConfigType, true);
    StrongPtr<Root::Config> b = bare->Func_GetPluginConfig(rootConfigType, true);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Without an entry and without the wish for a new object the result is null, so callers that
    // pass false have to check it.
    EXPECT_FALSE(bare->Func_GetPluginConfig(rootConfigType, false));
}

TEST_F(ProjectRuntime, HasPluginComparesNamesExactlyAndSkipsMissingPlugins)
{
    // The entry without a plug-in comes first, so the search for "Root" has to pass it. "Missing"
    // is not found although the XML names it, because the names of resolved plug-ins are compared.
    StrongPtr<Project> project = Read(R"(<Root><Plugins Plugin="Missing"/><Plugins Plugin="Root"/></Root>)");
    EXPECT_TRUE(project->Func_HasPlugin("Root"));
    EXPECT_FALSE(project->Func_HasPlugin("root"));
    EXPECT_FALSE(project->Func_HasPlugin("GUI"));
    EXPECT_FALSE(project->Func_HasPlugin("Missing"));
}

TEST_F(ProjectRuntime, ResourceNamesAreUniqueWithinOneFolder)
{
    StrongPtr<Project> project = Project::Func__New();
    // Null is accepted for a resource that does not exist yet; in an empty project the name is
    // free.
    EXPECT_TRUE(project->Func_IsUniqueResourceName(nullptr, "A"));
    StrongPtr<Root::Resource> a = AddResource(*project, "A", "Texts");
    StrongPtr<Root::Resource> b = AddResource(*project, "A", "UI");
    // The resource asked about does not collide with itself, and the same name in another folder
    // does not count.
    EXPECT_TRUE(project->Func_IsUniqueResourceName(a, "A"));
    EXPECT_TRUE(project->Func_IsUniqueResourceName(b, "A"));
    // Now both lie in "Texts" under the name "A", so the answer is no for either of them, while
    // the unused name "B" is still free.
    b->FolderPath = "Texts";
    EXPECT_FALSE(project->Func_IsUniqueResourceName(a, "A"));
    EXPECT_FALSE(project->Func_IsUniqueResourceName(b, "A"));
    EXPECT_TRUE(project->Func_IsUniqueResourceName(b, "B"));
}

TEST_F(ProjectRuntime, CreateResourceAppendsOneEntryOwnedByTheProject)
{
    StrongPtr<Project> project = Project::Func__New();
    StrongPtr<Root::Resource> resource = project->Func_CreateResource(Find("Root.Resource"));
    ASSERT_TRUE(resource);
    ASSERT_EQ(project->Resources.size(), 1u);
    EXPECT_EQ(project->Resources[0], resource);
    EXPECT_EQ(resource->Project.lock(), project);
    // Creating gives no number: the ID stays 0 until the project is loaded or a number is asked
    // for.
    EXPECT_EQ(resource->ID, 0);
}

TEST_F(ProjectRuntime, UnloadWithdrawsOnlyThisProjectsResourcesFromTheLiveList)
{
    StrongPtr<Project> project = Project::Func__New();
    StrongPtr<Project> other = Project::Func__New();
    // The live list is global, so it is emptied to make the counts below exact.
    Root::SystemInfo::Resources.clear();
    // The resources of the two projects alternate, so the removal has to pick from the middle of
    // the list and leave the others in their order.
    StrongPtr<Root::Resource> own1 = project->Func_CreateResource(Find("Root.Resource"));
    StrongPtr<Root::Resource> foreign = other->Func_CreateResource(Find("Root.Resource"));
    StrongPtr<Root::Resource> own2 = project->Func_CreateResource(Find("Root.Resource"));
    StrongPtr<Root::Resource> foreign2 = other->Func_CreateResource(Find("Root.Resource"));
    ASSERT_EQ(Root::SystemInfo::Resources.size(), 4u);
    project->Func_Unload();
    ASSERT_EQ(Root::SystemInfo::Resources.size(), 2u);
    EXPECT_EQ(Root::SystemInfo::Resources[0].lock(), foreign);
    EXPECT_EQ(Root::SystemInfo::Resources[1].lock(), foreign2);
    // Unloading takes the resources off the live list but leaves them in the project itself. A
    // second unload finds nothing more to remove.
    EXPECT_EQ(project->Resources.size(), 2u);
    project->Func_Unload();
    EXPECT_EQ(Root::SystemInfo::Resources.size(), 2u);
}

TEST_F(ProjectRuntime, FinishedWithoutResources)
{
    // With no resource to wait for, the project counts as finished at once.
    EXPECT_TRUE(Project::Func__New()->Get_Finished());
}

TEST_F(ProjectRuntime, TemplateTypeIsFoundAgainByItsURI)
{
    StrongPtr<Project> project = Project::Func__New();
    project->m__TypeName_TemplateResourceDataType = "Root.Resource";
    // The handle is empty and just the URI is set, so the getter has to look the node up. It also
    // stores what it found, which the next check reads from the field.
    EXPECT_EQ(project->Get_TemplateResourceDataType().lock(), Find("Root.Resource"));
    EXPECT_EQ(project->TemplateResourceDataType.lock(), Find("Root.Resource"));
}

TEST_F(ProjectRuntime, CloneIsAnEqualProjectSharingResources)
{
    StrongPtr<Project> project = Read(kProjectXML);
    StrongPtr<Project> copy = QEN::StaticCast<Project>(project->AbstractClone());
    EXPECT_NE(copy, project);
    EXPECT_TRUE(*copy == *project);
    // The copy has a resource list of its own, but the entries are the same objects, so a change
    // to a resource shows in both projects. The counter is separate.
    EXPECT_EQ(copy->Resources[0], project->Resources[0]);
    copy->ResourceIDCounter = 99;
    EXPECT_FALSE(*copy == *project);
    // Overwrite copies from its argument into the object it is called on: the original takes the
    // 99.
    project->Overwrite(copy);
    EXPECT_EQ(project->ResourceIDCounter, 99);
}

TEST_F(ProjectRuntime, TemporaryEngineSeesTheResourcesAsVariables)
{
    StrongPtr<Project> project = Read(kProjectXML);
    project->Func_Load();
    project->Func_CreateAppNode("App", true);
    project->Func_UpdateAppNode();
    Root::SystemInfo::Set_AppProject(project);
    ASSERT_EQ(QEN::gEngine, nullptr);
    // Without an engine passed in, the context makes a temporary one and sets the global engine
    // pointer to it until ReleaseEngine.
    QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr);
    ASSERT_NE(QEN::gEngine, nullptr);
    // The reference leads into the temporary engine, so it must not be used once that is released.
    QEN::InstanceMeta& scope = QEN::gEngine->GetScope("App");
    for (const StrongPtr<Root::Resource>& resource : project->Resources) {
        const Root::Variant* value = Root::FindInstanceValue(scope, resource->Get_AppNodeIdentifier());
        ASSERT_NE(value, nullptr) << resource->Get_AppNodeIdentifier();
        // The variable holds the project's own resource object, not a copy of it.
        EXPECT_EQ(value->Get_Pointer().Ptr(), resource.Ptr());
    }
    context.ReleaseEngine();
    EXPECT_EQ(QEN::gEngine, nullptr);
}

TEST_F(ProjectRuntime, EnumerationScriptsGiveTheirConstantsToTheCopyAndItsSource)
{
    StrongPtr<Project> project = Read(R"(<Root><API NodeType="namespace">
        <Children NodeType="enum" Name="Colors"><EnumScript Code="return {'Red', 'dark blue', '3d', 'Deep Sea'}"/></Children>
    </API></Root>)");
    project->Func_Load();
    project->Func_CreateAppNode("App", true);
    // Set before the update, because the update is what runs the enumeration's script.
    Root::SystemInfo::Set_AppProject(project);
    project->Func_UpdateAppNode();
    // The engine that ran the script was temporary and is gone when the update returns.
    EXPECT_EQ(QEN::gEngine, nullptr);
    Node copy = Find("App.Colors");
    ASSERT_TRUE(copy);
    // Names are made into identifiers: a blank before a small letter becomes an underscore, a
    // blank before a capital is dropped, and a leading digit becomes an underscore. So "dark blue"
    // gives "dark_blue", "Deep Sea" gives "DeepSea" and "3d" gives "_d".
    const std::vector<String> expected { "Red", "dark_blue", "_d", "DeepSea" };
    // The constants are added to the source in the project's API as well as to the copy under App,
    // so both have to list the same names in the same order.
    for (const Node& node : { copy, project->API->Children[0] }) {
        std::vector<String> names;
        for (const Node& constant : node->Children) {
            EXPECT_TRUE(constant->Is(Enum_APINodeType::E_const));
            names.push_back(constant->Name);
        }
        EXPECT_EQ(names, expected) << m_log.Text();
    }
    // A later update copies the constants the script made.
    project->Func_UpdateAppNode();
    // Still four constants, not eight: the second update does not add to those already there.
    EXPECT_EQ(Find("App.Colors")->Children.size(), expected.size());
}

// The classes a stored object may name have a creator; value types, streams and abstract classes have none.
TEST_F(ProjectRuntime, TheCreatableClassesAndOnlyThoseHaveACreator)
{
    // Names are given without the "Root." prefix. A set drops duplicates, so a name entered twice
    // would show in the count below.
    const std::set<std::string> creatable = { "APINode", "Instance", "ScriptNodeProxy", "ScriptNode", "Script",
        "CCallback", "ArrayValue", "Timer", "ScriptEvaluation", "Resource", "ThemeInfo", "SystemThemeSet", "Stylesheet",
        "UnloadedResource", "ObjectResource", "Module", "Image", "ImageList", "Font", "Model", "Audio",
        "RFPackageEntry", "Raw", "RFCacheFiles", "RFNull", "RFInternal", "RFFilenames", "RFTemporaryFiles",
        "RFMemoryFiles", "RFStylesheet", "Plugin", "Config", "RootConfig", "Project", "TestClassesParent",
        "TestClassesChild", "TestSerialObject" };
    const char* const others[] = { "Vector2", "Vector3", "Vector4", "Matrix4x4", "Rect", "RectInt",
        "MatrixProjectionInfo", "Box", "Color", "ColorHDR", "Time", "MapStringVariant", "MapStringBool", "MapStringInt",
        "MapStringFloat", "MapStringString", "MapStringPointer", "MapStringWeak", "MapSymbolVariant", "MapSymbolInt",
        "Variant", "DatabaseResult", "Database", "Stream", "StreamMemory", "StreamFile", "StreamVariants",
        "ScriptConnection", "ScriptNodeEntry", "Callback", "Tween", "LogEntry", "Log", "Value", "Array", "Filesystem",
        "Text", "Math", "Cursor", "Structure", "ResourceFormat", "ResourceFilename", "ResourceMemoryFile",
        "ResourceStylesheetRuleSelector", "ResourceStylesheetRuleSelectorSet", "ResourceStylesheetRuleDeclaration",
        "ResourceStylesheetRule", "EditorToolbarTool", "ProjectPlugin", "ProjectResourceFolder",
        "ProjectResourceURIHistory", "WaitCallback", "SystemLogOptions", "SystemInfo", "ImageParameters",
        "FontParameters" };
    // A class added to or removed from one of the two lists needs its count changed here as well.
    EXPECT_EQ(creatable.size(), 37u);
    EXPECT_EQ(std::size(others), 56u);
    std::vector<std::string> missing, unexpected;
    for (const std::string& name : creatable) {
        const StrongPtr<Root::APINode> node = Find("Root." + name);
        ASSERT_TRUE(node) << name;
        // A class without a creator gives an empty function. The name is collected instead of
        // ending the test, so the final comparison lists all classes concerned at once.
        if (!node->Get_NewFunction()) {
            missing.push_back(name);
            continue;
        }
        // The first pair of parentheses gets the creator, the second calls it.
        const StrongPtr<QEN::Abstract> made = node->Get_NewFunction()();
        ASSERT_TRUE(made) << name;
        // Catches a creator attached to the wrong class node, which would still make an object,
        // but of another class.
        EXPECT_EQ(Root::NodeOf(made->GetType()), node) << name;
    }
    for (const char* name : others) {
        const StrongPtr<Root::APINode> node = Find(std::string("Root.") + name);
        ASSERT_TRUE(node) << name;
        if (node->Get_NewFunction())
            unexpected.push_back(name);
    }
    EXPECT_EQ(missing, std::vector<std::string>());
    EXPECT_EQ(unexpected, std::vector<std::string>());
    // A Timer is among the objects made above, and making one adds an entry to the global tick
    // list.
    Root::SystemInfo::GetTicks().clear();
}
