// Modules: project resources whose object is an API node, found like plain resources and published as their API.
#include "API/Root/project/Module.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Serial.h"
#include "ProjectFixture.h"

using namespace QENTest;
using Root::Enum_APINodeType;
using Root::Module;

namespace {

// The Root classes bound by their generated glue, as the player binds them.
class ModuleLoading : public ProjectFixture {
protected:
    void SetUp() override { SetUpWith("; Root members", &Root::RegisterMembers); }

    void TearDown() override
    {
        Root::SystemInfo::UnresolvedResources.Clear();
        ProjectFixture::TearDown();
    }

    static Node NewNode(Enum_APINodeType type, const String& name)
    {
        Node node = Root::APINode::Func__New();
        node->NodeType = int32_t(type);
        node->Name = name;
        return node;
    }

    // A module "Lib/Tools" whose object is a namespace holding the function Hello.
    static StrongPtr<Module> ToolsModule()
    {
        StrongPtr<Module> module = Module::Func__New();
        module->Name = "Tools";
        module->FolderPath = "Lib";
        Node space = NewNode(Enum_APINodeType::E_namespace, "Tools");
        space->AddChild(NewNode(Enum_APINodeType::E_function, "Hello"));
        module->Object = space;
        return module;
    }
};

// An object that holds a resource in a stored member, as objects of object resources hold their images.
class Holder : public QEN::Abstract {
    QEN_OBJECT(Holder)
public:
    StrongPtr<Root::Resource> Picture;
    void Serialize(QEN::Serial* serial) override
    {
        serial->SetThis(this);
        serial->SerializePointer(
            "Picture", &Picture, Root::NodeOf(Root::Resource::sType),
            []() -> StrongPtr<QEN::Abstract> { return Root::Resource::Func__New(); }, false);
        QEN::Abstract::Serialize(serial);
    }

protected:
    Holder() = default;
    Holder(const Holder&) = default;
};

} // namespace

TEST_F(ModuleLoading, TypeNodeCreatesModulesAndFindsThemLikeProjectResources)
{
    Node type = Find("Root.Module");
    ASSERT_TRUE(type);
    EXPECT_EQ(Root::NodeOf(Module::sType), type);
    StrongPtr<QEN::Abstract> made = type->Func_New();
    ASSERT_TRUE(dynamic_cast<Module*>(made.Ptr()));
    EXPECT_EQ(Root::NodeOf(made->GetType()), type);

    StrongPtr<Root::Project> project = Root::Project::Func__New();
    StrongPtr<Root::Resource> plain = Root::Resource::Func__New();
    plain->Name = "Tools";
    project->Resources.push_back(plain);
    StrongPtr<Module> module = ToolsModule();
    project->Resources.push_back(module);
    // Domain and path, as for any resource: the plain resource of the same name is first but not a module.
    EXPECT_EQ(type->Func_CallFindURI("Lib/Tools", project, type), StrongPtr<QEN::Abstract>(module));
    EXPECT_EQ(Module::Func_FindURI("Tools", project, nullptr), StrongPtr<QEN::Abstract>(plain));
    // A path that differs in case names another resource: a placeholder module kept for that path.
    StrongPtr<QEN::Abstract> other = Module::Func_FindURI("lib/Tools", project, type);
    ASSERT_TRUE(dynamic_cast<Module*>(other.Ptr()));
    EXPECT_NE(other, StrongPtr<QEN::Abstract>(module));
    EXPECT_TRUE(static_cast<Module*>(other.Ptr())->Is_Placeholder());
    EXPECT_FALSE(Module::Func_FindURI("", project, type));
    EXPECT_EQ(module->Func_GetURI(), "Lib/Tools");
}

TEST_F(ModuleLoading, UpdateAPIPublishesTheObjectAndKeepsTheNodeWithoutOne)
{
    StrongPtr<Module> module = ToolsModule();
    Node space = QEN::StaticCast<Root::APINode>(module->Object);
    module->Func_UpdateAPI("App", "ignored");
    EXPECT_EQ(module->API, space);
    // Nothing of the plain resource's node building: the object is published as it is.
    EXPECT_EQ(space->Name, "Tools");
    EXPECT_TRUE(space->Get_Description().empty());
    ASSERT_EQ(space->Children.size(), 1u);

    module->Object.reset();
    module->Func_UpdateAPI("App", String());
    EXPECT_EQ(module->API, space);
    // Reached through the resource's virtual operation as well.
    Node other = NewNode(Enum_APINodeType::E_namespace, "Other");
    module->Object = other;
    static_cast<Root::Resource&>(*module).Func_UpdateAPI(String(), String());
    EXPECT_EQ(module->API, other);
}

TEST_F(ModuleLoading, ObjectThatIsNoNodeIsNotPublished)
{
    StrongPtr<Module> module = ToolsModule();
    module->Func_UpdateAPI(String(), String());
    Node space = module->API;
    module->Object = Root::Resource::Func__New();
    module->Func_UpdateAPI(String(), String());
    EXPECT_EQ(module->API, space);
}

TEST_F(ModuleLoading, HasNoInstancesAndStartingNeverClearsItsObject)
{
    StrongPtr<Module> module = Module::Func__New();
    StrongPtr<Holder> holder = QEN::NewPtr<Holder>();
    StrongPtr<Root::Resource> image = Root::Resource::Func__New();
    holder->Picture = image;
    module->Object = holder;
    EXPECT_FALSE(module->Func_GetNextInstance(holder, nullptr));
    EXPECT_FALSE(module->Func_GetInstanceParent(holder, nullptr));
    EXPECT_TRUE(module->Func_GetInstanceChildren(holder, nullptr).empty());
    // The plain object resource takes the resource out of its object when asked to; a module never does.
    StrongPtr<Root::ObjectResource> plain = Root::ObjectResource::Func__New();
    StrongPtr<Holder> plainHolder = QEN::NewPtr<Holder>();
    plainHolder->Picture = image;
    plain->Object = plainHolder;
    plain->StartInstance(image, true);
    EXPECT_FALSE(plainHolder->Picture);
    static_cast<Root::ObjectResource&>(*module).StartInstance(image, true);
    EXPECT_EQ(holder->Picture, image);
}

TEST_F(ModuleLoading, CloneOwnsACopyOfTheObjectAndComparesEqual)
{
    StrongPtr<Module> module = ToolsModule();
    module->Set_Type(Find("Root.APINode"));
    StrongPtr<QEN::Abstract> copy = module->AbstractClone();
    auto* clone = dynamic_cast<Module*>(copy.Ptr());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetThis().lock().Ptr(), clone);
    EXPECT_EQ(clone->Name, "Tools");
    ASSERT_TRUE(clone->Object);
    EXPECT_NE(clone->Object, module->Object);
    EXPECT_EQ(static_cast<Root::APINode&>(*clone->Object).Children.size(), 1u);
    EXPECT_TRUE(*clone == *module);
    EXPECT_FALSE(*clone != *module);
    EXPECT_TRUE(Find("Root.Module")->Get_EqualFunction()(clone, module.Ptr()));
    static_cast<Root::APINode&>(*clone->Object).Children.clear();
    EXPECT_FALSE(*clone == *module);
    EXPECT_TRUE(*clone != *module);
}

TEST_F(ModuleLoading, OverwriteTakesTheOtherModulesResourceState)
{
    StrongPtr<Module> module = Module::Func__New();
    StrongPtr<Module> source = ToolsModule();
    module->Overwrite(source);
    EXPECT_EQ(module->Name, "Tools");
    EXPECT_EQ(module->FolderPath, "Lib");
    EXPECT_EQ(module->Object, source->Object);
    EXPECT_EQ(module->GetThis().lock().Ptr(), module.Ptr());
}

TEST_F(ModuleLoading, StoredInProjectXMLReadsBackEqualAndFillsTheApplicationNode)
{
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    project->Resources.push_back(ToolsModule());
    const String written = Write(*project);
    EXPECT_NE(written.find("<Root.Module"), String::npos) << written;
    StrongPtr<Root::Project> again = Read(written);
    ASSERT_EQ(again->Resources.size(), 1u);
    auto* module = dynamic_cast<Module*>(again->Resources[0].Ptr());
    ASSERT_TRUE(module) << written;
    EXPECT_TRUE(*module == static_cast<Module&>(*project->Resources[0])) << written;
    EXPECT_EQ(Write(*again), written);
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();

    // The module's members join the application node under its folder.
    ASSERT_TRUE(again->Func_Load());
    again->Func_CreateAppNode("App", true);
    again->Func_UpdateAppNode();
    EXPECT_EQ(module->API.Ptr(), module->Object.Ptr());
    Node hello = Find("App.Lib.Hello");
    ASSERT_TRUE(hello);
    EXPECT_TRUE(hello->Is(Enum_APINodeType::E_function));
}
