// The object resource's instance tree: walking it, unique names, the ID table, look-ups, validation, the
// object and type members, the stored form, cloning and equality.
#include "API/Root/resources/ObjectResource.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Base/StreamHooks.h"
#include "ObjectResourceFixture.h"

using namespace QENTest;
using Root::Enum_LogLevel;
using Root::ObjectResource;

namespace {

using Strings = std::vector<String>;

class ObjectResourceTree : public ObjectResourceFixture {
protected:
    void SetUp() override
    {
        ObjectResourceFixture::SetUp();
        resource = TreeResource::Make("Main", "Forms");
        root = MakeTree();
        resource->Object = root;
    }

    StrongPtr<TreeNode> Child(const String& name) const
    {
        StrongPtr<Root::Instance> found = resource->Func_FindInstance(root, root, nullptr, name);
        return QEN::StaticCast<TreeNode>(found);
    }

    StrongPtr<TreeResource> resource;
    StrongPtr<TreeNode> root;
};

} // namespace

TEST_F(ObjectResourceFixture, PlainResourceHasAnEmptyTree)
{
    StrongPtr<ObjectResource> resource = ObjectResource::Func__New();
    StrongPtr<TreeNode> root = MakeTree();
    StrongPtr<Root::Instance> label = root->Children.front();
    resource->Object = root;
    EXPECT_FALSE(resource->Func_GetNextInstance(root, nullptr));
    EXPECT_FALSE(resource->Func_GetInstanceParent(root, label));
    EXPECT_TRUE(resource->Func_GetInstanceChildren(root, root).empty());
    EXPECT_TRUE(resource->Func_GetInstanceAllChildren(root, root).empty());
    for (const char* name : { "Label", "Form", "" })
        EXPECT_TRUE(resource->Func_IsUniqueInstanceName(nullptr, name)) << name;
}

TEST_F(ObjectResourceTree, ChildrenKeepWalkOrderAndSubtreesFollowTheDirectChildren)
{
    EXPECT_EQ(Walk(*resource, root), (Strings { "Label", "Panel", "Label2", "OK", "Edit" }));
    EXPECT_EQ(Names(resource->Func_GetInstanceChildren(root, root)), (Strings { "Label", "Panel", "Edit" }));
    EXPECT_EQ(Names(resource->Func_GetInstanceAllChildren(root, root)),
        (Strings { "Label", "Panel", "Edit", "Label2", "OK" }));
    EXPECT_EQ(Names(resource->Func_GetInstanceChildren(root, Child("Panel"))), (Strings { "Label2", "OK" }));
}

TEST_F(ObjectResourceTree, NamesAreUniqueExceptForTheInstanceItselfAndEmptyNames)
{
    EXPECT_FALSE(resource->Func_IsUniqueInstanceName(nullptr, "Label"));
    EXPECT_TRUE(resource->Func_IsUniqueInstanceName(Child("Label"), "Label"));
    EXPECT_TRUE(resource->Func_IsUniqueInstanceName(nullptr, "label"));
    Child("Edit")->Name = "";
    Child("Label")->Name = "";
    EXPECT_TRUE(resource->Func_IsUniqueInstanceName(nullptr, ""));
}

TEST_F(ObjectResourceTree, AddedInstancesGetUniqueNamesAndTheirIDs)
{
    struct Case {
        const char* existing;
        const char* added;
        bool rename;
        bool button;
        const char* expected;
    };
    const Case cases[] = {
        { "Label", "Label", false, false, "Label2" },
        { "Label9", "Label9", false, false, "Label10" },
        { "12", "12", false, false, "_13" },
        { "Label99", "Label99", false, false, "Label100" },
        { "Label99999999999999999999", "Label99999999999999999999", false, false, "Label100000000000000000000" },
        { "Unused", "Fresh", false, false, "Fresh" },
        { "Unused", "Anything", true, true, "Button1" },
        { "Button1", "Anything", true, true, "Button2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.existing) + " + " + c.added);
        StrongPtr<TreeResource> form = TreeResource::Make("Main");
        StrongPtr<TreeNode> top = TreeNode::Make<TreeNode>("Form");
        top->Add<TreeNode>(c.existing);
        StrongPtr<TreeNode> added
            = c.button ? StrongPtr<TreeNode>(top->Add<Button>(c.added)) : top->Add<TreeNode>(c.added);
        form->Object = top;
        ASSERT_TRUE(form->AddInstance(top, added, c.rename));
        EXPECT_EQ(added->Name, c.expected);
        EXPECT_EQ(added->ID, 0);
        ASSERT_EQ(form->IDTable.size(), 1u);
        EXPECT_EQ(form->IDTable.at(0).lock(), added);
    }
}

TEST_F(ObjectResourceTree, AddingASubtreeNamesEveryElementApartFromTheOthers)
{
    // Two new buttons added together with renaming: Button1 and Button2.
    StrongPtr<Button> first = root->Add<Button>("x");
    StrongPtr<Button> second = first->Add<Button>("y");
    ASSERT_TRUE(resource->AddInstance(root, first, true));
    EXPECT_EQ(first->Name, "Button1");
    EXPECT_EQ(second->Name, "Button2");
    // Every renamed element of one call ends apart from the others.
    StrongPtr<TreeNode> box = root->Add<TreeNode>("Box");
    StrongPtr<TreeNode> a = box->Add<TreeNode>("Item");
    StrongPtr<TreeNode> b = box->Add<TreeNode>("Item");
    ASSERT_TRUE(resource->AddInstance(root, box, true));
    EXPECT_EQ(box->Name, "Node1");
    EXPECT_EQ(a->Name, "Node2");
    EXPECT_EQ(b->Name, "Node3");
    const std::vector<StrongPtr<TreeNode>> order { first, second, box, a, b };
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->ID, int32_t(i));
        EXPECT_EQ(resource->IDTable.at(int32_t(i)).lock(), order[i]);
    }
    // Without renaming, a clash in the tree is resolved on the first of the two.
    StrongPtr<TreeNode> pair = root->Add<TreeNode>("Pair");
    StrongPtr<TreeNode> c = pair->Add<TreeNode>("Twin");
    StrongPtr<TreeNode> d = pair->Add<TreeNode>("Twin");
    ASSERT_TRUE(resource->AddInstance(root, pair, false));
    EXPECT_EQ(pair->Name, "Pair");
    EXPECT_EQ(c->Name, "Twin2");
    EXPECT_EQ(d->Name, "Twin");
}

TEST_F(ObjectResourceTree, AddingWithoutParentIsRefused)
{
    QEN::LogCapture capture;
    StrongPtr<TreeNode> extra = root->Add<TreeNode>("Label");
    EXPECT_FALSE(resource->AddInstance(nullptr, extra, false));
    EXPECT_TRUE(
        capture.Contains(Enum_LogLevel::E_Error, "Object resource could not add instance without parent specified."));
    EXPECT_EQ(extra->Name, "Label");
    EXPECT_TRUE(resource->IDTable.empty());
}

TEST_F(ObjectResourceTree, FindInstanceMatchesTypeNameAndIdentifier)
{
    EXPECT_EQ(resource->Func_FindInstance(root, root, nullptr, "")->Name, "Label");
    EXPECT_EQ(resource->Func_FindInstance(root, root, buttonClass, "")->Name, "OK");
    EXPECT_EQ(resource->Func_FindInstance(root, root, nodeClass, "Label2")->Name, "Label2");
    EXPECT_FALSE(resource->Func_FindInstance(root, root, buttonClass, "Label2"));
    // Not below the parent, but found by the walk of the whole object.
    EXPECT_EQ(resource->Func_FindInstance(root, Child("Panel"), nullptr, "Edit")->Name, "Edit");
    // Registered instances are found by their ID.
    ASSERT_TRUE(resource->AddInstance(root, Child("Panel"), false));
    EXPECT_EQ(resource->Func_FindInstance(root, root, nullptr, "", 2)->Name, "OK");
    EXPECT_EQ(resource->Func_FindInstance(root, root, nullptr, "Label2", 1)->Name, "Label2");
    EXPECT_FALSE(resource->Func_FindInstance(root, root, nullptr, "Label2", 2));
    EXPECT_FALSE(resource->Func_FindInstance(root, root, nullptr, "", 7));
}

TEST_F(ObjectResourceFixture, FindInstanceReachesInstancesOutsideTheTree)
{
    // The plain resource has no tree: only the walk of the object's members finds the instances.
    StrongPtr<ObjectResource> resource = ObjectResource::Func__New();
    StrongPtr<TreeNode> root = MakeTree();
    EXPECT_EQ(resource->Func_FindInstance(root, root, nullptr, "Label2")->Name, "Label2");
    EXPECT_EQ(resource->Func_FindInstance(root, root, buttonClass, "")->Name, "OK");
    root->Children.at(0)->ID = 4;
    EXPECT_EQ(resource->Func_FindInstance(root, root, nullptr, "", 4)->Name, "Label");
    EXPECT_FALSE(resource->Func_FindInstance(root, root, nullptr, "Nothing"));
}

TEST_F(ObjectResourceTree, ValidationNamesInstancesOfOtherTypesAndMissingObjects)
{
    EXPECT_TRUE(resource->Func_ValidateInstances().empty());
    Child("Label2")->mMeta = std::make_unique<QEN::InstanceMeta>();
    Child("Label2")->mMeta->SetOverrideType(resourceClass);
    EXPECT_EQ(resource->Func_ValidateInstances(), (QEN::Array<String> { "Label2" }));
    resource->Object.reset();
    EXPECT_EQ(resource->Func_ValidateInstances(), (QEN::Array<String> { "root" }));
}

TEST_F(ObjectResourceTree, ANewObjectEmptiesTheIDTableButAResourceIsNotAnObject)
{
    ASSERT_TRUE(resource->AddInstance(root, Child("Panel"), false));
    ASSERT_EQ(resource->IDTable.size(), 3u);
    QEN::LogCapture capture;
    StrongPtr<Root::Resource> other = Root::Resource::Func__New();
    resource->Set_Object(other);
    EXPECT_TRUE(capture.Contains(
        Enum_LogLevel::E_Error, "Attempting to apply a resource directly to an object resource's object."));
    EXPECT_EQ(resource->Object, StrongPtr<QEN::Abstract>(other));
    EXPECT_EQ(resource->IDTable.size(), 3u);
    resource->Set_Object(MakeTree());
    EXPECT_TRUE(resource->IDTable.empty());
    EXPECT_EQ(capture.Count(), 1u) << capture.Text();
}

TEST_F(ObjectResourceFixture, TypeIsFoundAgainByItsURIAfterItsNodeWentAway)
{
    StrongPtr<TreeResource> resource = TreeResource::Make("Main");
    StrongPtr<APINode> panelClass = Add(testSpace, "Panel", Enum_APINodeType::E_class, 0, nodeClass);
    resource->Set_Type(panelClass);
    EXPECT_EQ(resource->TypeURI, "Test.Panel");
    testSpace->Children.pop_back();
    panelClass.reset();
    EXPECT_FALSE(resource->Type.lock());
    StrongPtr<APINode> again = Add(testSpace, "Panel", Enum_APINodeType::E_class, 0, nodeClass);
    EXPECT_EQ(resource->Get_Type().lock(), again);
    resource->Set_Type(StrongPtr<APINode>());
    EXPECT_EQ(resource->TypeURI, "");
}

TEST_F(ObjectResourceTree, SelectionHelpers)
{
    EXPECT_FALSE(resource->GetFirstSelected());
    ObjectResource::WeakInstanceArray list { Child("Edit"), Child("Label") };
    resource->CopyWeakList(list);
    EXPECT_EQ(resource->GetFirstSelected(), StrongPtr<Root::Instance>(Child("Edit")));
    EXPECT_EQ(resource->Selected.size(), 2u);
}

TEST_F(ObjectResourceTree, StartInstanceClearsOnlyHoldersOfThatResource)
{
    StrongPtr<Root::Resource> image = Root::Resource::Func__New();
    StrongPtr<Root::Resource> other = Root::Resource::Func__New();
    Child("Label")->Picture = image;
    Child("OK")->Picture = image;
    Child("Edit")->Picture = other;
    resource->StartInstance(image, false);
    EXPECT_EQ(Child("Label")->Picture, image);
    resource->StartInstance(image, true);
    EXPECT_FALSE(Child("Label")->Picture);
    EXPECT_FALSE(Child("OK")->Picture);
    EXPECT_EQ(Child("Edit")->Picture, other);
}

TEST_F(ObjectResourceTree, StoredFormKeepsObjectTypeAndResourceMembers)
{
    resource->Set_Type(nodeClass);
    resource->AutoLoad = true;
    QEN::SerialXMLWrite writer;
    resource->Serialize(&writer);
    String text;
    writer.Print(text);
    EXPECT_NE(text.find("Test.Node"), String::npos) << text;
    EXPECT_EQ(text.find("IDTable"), String::npos) << text;

    StrongPtr<TreeResource> copy = TreeResource::Make("");
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    copy->Serialize(&reader);
    ASSERT_FALSE(reader.HasError()) << reader.GetError();
    EXPECT_EQ(copy->Name, "Main");
    EXPECT_EQ(copy->FolderPath, "Forms");
    EXPECT_TRUE(copy->AutoLoad);
    EXPECT_EQ(copy->Type.lock(), nodeClass);
    EXPECT_EQ(copy->TypeURI, "Test.Node");
    ASSERT_TRUE(copy->Object);
    EXPECT_EQ(Walk(*copy, copy->Object), (Strings { "Label", "Panel", "Label2", "OK", "Edit" }));
    EXPECT_EQ(Root::NodeOf(copy->Object->GetType()), nodeClass);
}

TEST_F(ObjectResourceFixture, AbsentObjectStaysNull)
{
    StrongPtr<TreeResource> resource = TreeResource::Make("Empty");
    QEN::SerialXMLWrite writer;
    resource->Serialize(&writer);
    String text;
    writer.Print(text);
    StrongPtr<TreeResource> copy = TreeResource::Make("");
    copy->Object = MakeTree();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    copy->Serialize(&reader);
    EXPECT_FALSE(copy->Object);
    EXPECT_EQ(copy->Name, "Empty");
}

TEST_F(ObjectResourceTree, CloneCopiesTheObjectAndDropsTheMutedOne)
{
    resource->MutedObject = MakeTree();
    resource->Set_Type(nodeClass);
    StrongPtr<QEN::Abstract> made = resource->AbstractClone();
    auto* clone = dynamic_cast<ObjectResource*>(made.Ptr());
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->MutedObject);
    ASSERT_TRUE(clone->Object);
    EXPECT_NE(clone->Object, StrongPtr<QEN::Abstract>(root));
    EXPECT_EQ(Walk(*resource, clone->Object), Walk(*resource, root));
    EXPECT_EQ(clone->Type.lock(), nodeClass);
    EXPECT_EQ(clone->Name, "Main");
}

TEST_F(ObjectResourceTree, OverwriteSharesObjectsAndEqualityComparesThem)
{
    StrongPtr<TreeResource> other = TreeResource::Make("Other");
    other->Overwrite(resource);
    EXPECT_EQ(other->Object, resource->Object);
    EXPECT_TRUE(*other == *resource);
    other->LastSelectManual = true;
    EXPECT_TRUE(*other != *resource);
    other->LastSelectManual = false;
    other->TypeURI = "Test.Other";
    EXPECT_FALSE(*other == *resource);
    other->TypeURI.clear();
    other->Object = MakeTree();
    // Objects of a type without an equality are not equal unless they are the same object.
    QEN::LogCapture capture;
    EXPECT_FALSE(*other == *resource);
}

TEST_F(ObjectResourceTree, StreamsFindInstancesByTheirIDs)
{
    const QEN::StreamHooks previous = QEN::GetStreamHooks();
    Root::InstallObjectResourceStreamHooks();
    const QEN::StreamHooks& hooks = QEN::GetStreamHooks();
    resource->AddFormat(Root::RFInternal::Func__New());
    ASSERT_TRUE(resource->AddInstance(root, Child("Panel"), false));
    Child("Edit")->RemoteID = 40;
    EXPECT_TRUE(hooks.IsObjectResource(resource));
    EXPECT_FALSE(hooks.IsObjectResource(root));
    int32_t id = -5;
    EXPECT_TRUE(hooks.InstanceID(Child("OK"), id));
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(hooks.InstanceID(resource, id));
    EXPECT_EQ(hooks.FindInstance(resource, 2), StrongPtr<QEN::Abstract>(Child("OK")));
    EXPECT_EQ(hooks.FindInstance(resource, 40), StrongPtr<QEN::Abstract>(Child("Edit")));
    EXPECT_FALSE(hooks.FindInstance(resource, 7));
    EXPECT_FALSE(hooks.FindInstance(resource, -1));
    QEN::SetStreamHooks(previous);
}
