// The API nodes of an object resource: its class node, its instance node and the members of its instances.
#include "API/Root/resources/ObjectResource.h"
#include "ObjectResourceFixture.h"

using namespace QENTest;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::ObjectResource;

namespace {

using Strings = std::vector<String>;

class ResourceAPI : public ObjectResourceFixture {
protected:
    void SetUp() override
    {
        ObjectResourceFixture::SetUp();
        // Buttons raise Click with the position of the mouse.
        StrongPtr<APINode> click = Add(buttonClass, "Click", Enum_APINodeType::E_event);
        Add(click, "Position", Enum_APINodeType::E_arg, 0, nodeClass);
        resource = TreeResource::Make("Main", "Forms");
        resource->Set_Type(nodeClass);
        root = TreeNode::Make<TreeNode>("Form");
        root->Add<TreeNode>("A");
        StrongPtr<Button> b = root->Add<Button>("B");
        b->Event_Click = Root::Script::Func__New();
        b->Event_Click->Language = int32_t(Root::Enum_ScriptLanguage::E_Internal);
        root->Add<TreeNode>("");
        resource->Object = root;
    }

    static Strings ChildNames(const APINode& node)
    {
        Strings names;
        for (const StrongPtr<APINode>& child : node.Children)
            names.push_back(child->Name);
        return names;
    }

    static StrongPtr<APINode> Child(const APINode& node, const String& name)
    {
        for (const StrongPtr<APINode>& child : node.Children) {
            if (child->Name == name)
                return child;
        }
        return {};
    }

    StrongPtr<TreeResource> resource;
    StrongPtr<TreeNode> root;
};

} // namespace

TEST_F(ResourceAPI, ClassNodeIsMadeOnceAndFollowsTheResourcesName)
{
    StrongPtr<APINode> classNode = resource->Get_ClassNode();
    EXPECT_EQ(resource->Get_ClassNode(), classNode);
    EXPECT_EQ(classNode->Name, "_Res_Main");
    EXPECT_EQ(classNode->NodeType, int32_t(Enum_APINodeType::E_class));
    EXPECT_EQ(classNode->GeneratedFlags, int32_t(Enum_APINodeGeneratedFlags::E_primary));
    EXPECT_EQ(classNode->Type.lock(), nodeClass);
    EXPECT_EQ(classNode->Difficulty, int32_t(Root::Enum_Difficulty::E_intermediate));
    EXPECT_EQ(classNode->Parent.lock(), resource->API);
    resource->Name = "Renamed";
    EXPECT_EQ(resource->Get_ClassNode(), classNode);
    EXPECT_EQ(classNode->Name, "_Res_Renamed");
    for (const auto& [folder, expected] :
        { std::pair { "", "App" }, std::pair { "UI/Menus/", "App.UI.Menus" }, std::pair { "Forms", "App.Forms" } }) {
        resource->FolderPath = folder;
        resource->Get_ClassNode();
        EXPECT_EQ(resource->API->Name, expected);
    }
}

TEST_F(ResourceAPI, InstancesBecomePropertiesAndInternalHandlersHiddenFunctions)
{
    resource->Func_UpdateAPI("App", "");
    StrongPtr<APINode> classNode = resource->Get_ClassNode();
    EXPECT_EQ(ChildNames(*classNode), (Strings { "B_Click", "B_Click_Static", "A", "B" }));
    for (const char* name : { "A", "B" }) {
        StrongPtr<APINode> property = Child(*classNode, name);
        EXPECT_EQ(property->NodeType, int32_t(Enum_APINodeType::E_property));
        EXPECT_EQ(property->Flags, int32_t(Enum_APINodeFlags::E_pointer) | int32_t(Enum_APINodeFlags::E_transient));
        EXPECT_EQ(property->GeneratedFlags, int32_t(Enum_APINodeGeneratedFlags::E_instance));
    }
    EXPECT_EQ(Child(*classNode, "B")->Type.lock(), buttonClass);

    StrongPtr<APINode> handler = Child(*classNode, "B_Click");
    StrongPtr<APINode> twin = Child(*classNode, "B_Click_Static");
    EXPECT_EQ(handler->NodeType, int32_t(Enum_APINodeType::E_function));
    EXPECT_EQ(handler->Visibility, int32_t(Root::Enum_APINodeVisibility::E_hidden));
    EXPECT_EQ(twin->Visibility, int32_t(Root::Enum_APINodeVisibility::E_hidden));
    EXPECT_EQ(twin->Flags, int32_t(Enum_APINodeFlags::E_static));
    EXPECT_EQ(twin->GeneratedFlags, int32_t(Enum_APINodeGeneratedFlags::E_scripted));
    EXPECT_EQ(ChildNames(*handler), (Strings { "Sender", "Position" }));
    EXPECT_EQ(ChildNames(*twin), (Strings { "This", "Sender", "Position" }));
    EXPECT_EQ(twin->Children.at(1), handler->Children.at(0));
    EXPECT_EQ(twin->Children.at(2), handler->Children.at(1));
    EXPECT_EQ(handler->Children.at(0)->Flags, int32_t(Enum_APINodeFlags::E_pointer));
    EXPECT_EQ(handler->Children.at(0)->Type.lock(), abstractClass);
    EXPECT_EQ(handler->Children.at(1)->Type.lock(), nodeClass);

    // The instance node: a property named like the resource, typed by the class.
    StrongPtr<APINode> instanceNode = resource->Get_InstanceNode();
    ASSERT_TRUE(instanceNode);
    EXPECT_EQ(instanceNode->Name, "Main");
    EXPECT_EQ(instanceNode->Type.lock(), classNode);
    EXPECT_EQ(instanceNode->Parent.lock(), resource->API);
}

TEST_F(ResourceAPI, RebuildingKeepsHandMadeMembersUnlessTheEditorAsks)
{
    resource->Func_UpdateAPI("App", "");
    StrongPtr<APINode> classNode = resource->Get_ClassNode();
    StrongPtr<APINode> own = Add(classNode, "Score", Enum_APINodeType::E_property);
    own->GeneratedFlags = int32_t(Enum_APINodeGeneratedFlags::E_user);
    resource->Func_UpdateAPI("App", "");
    EXPECT_EQ(ChildNames(*classNode), (Strings { "Score", "B_Click", "B_Click_Static", "A", "B" }));
    resource->Func_UpdateAPI("Editor", "");
    EXPECT_EQ(classNode->Children.size(), 9u);
}

TEST_F(ResourceAPI, DescriptionNamesTheResource)
{
    StrongPtr<APINode> classNode = resource->Get_ClassNode();
    classNode->Set_Description("kept");
    resource->Func_UpdateAPI("App", "");
    EXPECT_EQ(classNode->Get_Description(), "kept");
    resource->Func_UpdateAPI("App", "The main form");
    EXPECT_EQ(classNode->Get_Description(), "\"Forms/Main\", The main form");
}

TEST_F(ResourceAPI, ResourceTypesHaveNoInstanceNode)
{
    ASSERT_TRUE(resource->Get_InstanceNode());
    treeResourceClass->Flags = int32_t(Enum_APINodeFlags::E_resource);
    StrongPtr<APINode> removed = resource->Get_InstanceNode();
    EXPECT_TRUE(removed);
    EXPECT_EQ(ChildNames(*resource->API), (Strings { "_Res_Main" }));
    EXPECT_FALSE(resource->Get_InstanceNode());
}

TEST_F(ResourceAPI, WithoutObjectOnlyTheNodesAreMade)
{
    resource->Object.reset();
    resource->Func_UpdateAPI("App", "");
    EXPECT_TRUE(resource->Get_ClassNode()->Children.empty());
    EXPECT_TRUE(resource->Get_InstanceNode());
}
