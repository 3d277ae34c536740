// The example project as start-up reads it: its resources come from project.xml and are found by URI, and their
// data comes out of the package.
#include "API/Root/project/Package.h"
#include "API/Root/project/Plugin.h"
#include "API/Root/project/ProjectTypes.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFPackageEntry.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/script/ScriptTypes.h"
#include "Base/LogCapture.h"
#include "Engine/PackageReader.h"
#include "Engine/ProjectLoader.h"
#include "TestPaths.h"
#include "tests/API/Root/resources/ResourceFixture.h"

#include <fstream>
#include <sstream>

using namespace QENTest;

namespace {

std::string ReadSource(const std::string& relative)
{
    std::ifstream in(std::string(QENTest::SourceFolder()) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(ResourceFixture, ExampleResourcesAreFoundByURIAndReadFromThePackage)
{
    QEN::LogCapture log;
    // The project's plug-in entry names the Root plug-in and holds its configuration.
    StrongPtr<APINode> configClass = Add(rootSpace, "Config", Enum_APINodeType::E_class);
    Add(rootSpace, "RootConfig", Enum_APINodeType::E_class, 0, configClass);
    Add(rootSpace, "Plugin", Enum_APINodeType::E_class);
    // The other classes the project binder binds; a tree without one is reported.
    for (const char* name : { "Project", "ProjectPlugin", "ProjectResourceFolder", "ProjectResourceURIHistory",
             "ThemeInfo", "SystemThemeSet", "Timer", "Module", "APINode" }) {
        if (!Root::APINode::FindExisting(String("Root.") + name))
            Add(rootSpace, name, Enum_APINodeType::E_class);
    }
    Root::RegisterProjectTypes();
    // The start calls a function stored as a flow graph.
    for (const char* name :
        { "Script", "ScriptNode", "ScriptNodeProxy", "ScriptEvaluation", "ScriptNodeEntry", "ScriptConnection" })
        Add(rootSpace, name, Enum_APINodeType::E_class);
    Root::RegisterScriptTypes();
    StrongPtr<Root::Plugin> rootPlugin = Root::Plugin::Func__New();
    rootPlugin->Name = "Root";
    Root::Plugins.push_back(rootPlugin);
    QEN::ReadPackage(QENTest::BuildPath("examples/hello/app.qen"));
    Root::MakeFormatPrototypes();
    StrongPtr<Root::Project> project = QEN::LoadProject(QEN::FindPlainPackageEntry("project.xml"));
    EXPECT_EQ(Root::SystemInfo::Get_AppProject().lock(), project);
    StrongPtr<Root::Resource> greeting = Root::Resource::Func_FindURI("Texts/Greeting", project, resourceClass);
    ASSERT_TRUE(greeting);
    EXPECT_FALSE(greeting->Is_Placeholder());
    EXPECT_EQ(greeting->Project.lock(), project);
    StrongPtr<Root::RFPackageEntry> entry = greeting->FindFormatAs<Root::RFPackageEntry>();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Package.lock(), QEN::gPackage);
    StrongPtr<Root::RFMemoryFiles> memory = greeting->ConvertFormatAs<Root::RFMemoryFiles>();
    ASSERT_TRUE(memory) << log.Text();
    ASSERT_EQ(memory->Files.size(), 1u);
    EXPECT_EQ(memory->Files[0].Stream.Get_Data(), ReadSource("examples/hello/Texts/greeting.txt"));
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    EXPECT_TRUE(project->Func_HasPlugin("Root"));
    QEN::gProject.reset();
    QEN::gPackage.reset();
    Root::Plugins.clear();
}
