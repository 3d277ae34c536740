// Script-defined classes on native Root classes: the object model sets a native member through the setter the
// registration bound to it, as the player binds it; no test puts a caller of its own in place.
#include "API/Root/resources/Instance.h"
#include "API/Root/script/InstanceModel.h"
#include "Base/InstanceMeta.h"
#include "tests/API/Root/project/ProjectFixture.h"

using namespace QENTest;
using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;
using Root::Variant;

namespace {

// Builds script-defined classes on the native Root.Instance and checks that native members receive
// their values through the setters that registration bound. SetUp registers the Root members and
// adds a "Game" namespace; UserClass adds classes to it, and Make ties a new native object to such
// a class through its metadata. The tests then let PostInit or AbstractClone do the setting and
// compare the native fields, with an empty log as a further condition.
class NativeSetter : public ProjectFixture {
protected:
    void SetUp() override
    {
        SetUpWith("; Root members", &Root::RegisterMembers);
        instanceClass = Find("Root.Instance");
        ASSERT_TRUE(instanceClass);
        game = Add(QEN::gAPI->GetRoot(), "Game", Enum_APINodeType::E_namespace, 0, 0, nullptr);
    }

    void TearDown() override
    {
        // The system state is static and outlives the fixture, and a test here leaves it on
        // Running, so it is put back for whatever test runs next.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        ProjectFixture::TearDown();
    }

    static Node Add(const Node& owner, const String& name, Enum_APINodeType type, uint32_t flags, uint32_t generated,
        const Node& typeRef)
    {
        Node node = QEN::NewPtr<APINode>();
        node->Name = name;
        node->NodeType = int32_t(type);
        node->Flags = flags;
        node->GeneratedFlags = generated;
        node->Set_Type(typeRef);
        owner->AddChild(node);
        return node;
    }

    // A script-defined class of the game namespace on Root.Instance.
    Node UserClass(const String& name) { return Add(game, name, Enum_APINodeType::E_class, 0, kUser, instanceClass); }

    // A native instance whose metadata names the script-defined class.
    static StrongPtr<Root::Instance> Make(const Node& userClass)
    {
        StrongPtr<Root::Instance> object = Root::Instance::Func__New();
        // Metadata that the new object already has is kept; only its override type changes.
        if (!object->mMeta)
            object->mMeta = std::make_unique<QEN::InstanceMeta>();
        object->mMeta->SetOverrideType(userClass);
        return object;
    }

    static constexpr uint32_t kUser = uint32_t(Root::Enum_APINodeGeneratedFlags::E_user);
    Node instanceClass, game;
};

} // namespace

TEST_F(NativeSetter, AReadOnlyOverrideOfANativeMemberIsSetThroughItsBoundSetter)
{
    ASSERT_TRUE(Find("Root.Instance._Set_ID")->Caller) << "the registration binds the setter's variant caller";
    Node enemy = UserClass("Enemy");
    Node fast = Add(enemy, "ID", Enum_APINodeType::E_property,
        uint32_t(Enum_APINodeFlags::E_override) | uint32_t(Enum_APINodeFlags::E_readonly), kUser, Find("int"));
    fast->Default = "7";
    // Each pass makes its own object, so the 7 set while Editing cannot satisfy the Running pass.
    for (Root::Enum_SystemState state : { Root::Enum_SystemState::E_Editing, Root::Enum_SystemState::E_Running }) {
        SCOPED_TRACE(int(state));
        Root::SystemInfo::State = state;
        StrongPtr<Root::Instance> object = Make(enemy);
        // Naming the class in the metadata sets nothing yet: ID is still -1 here, so the 7 below
        // can only come from PostInit.
        EXPECT_EQ(object->ID, -1);
        object->PostInit();
        EXPECT_EQ(object->ID, 7) << "the override's Default, converted to the member's type";
    }
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(NativeSetter, ACloneGivesItsChildsNativeParentLinkTheCloneThroughTheSetter)
{
    Node owner = Find("Root.Instance.OwnerInstance");
    // Or-ing the flag in keeps the node's other flags.
    owner->Flags |= uint32_t(Enum_APINodeFlags::E_parent);
    Node box = UserClass("Box");
    Add(box, "Item", Enum_APINodeType::E_property, uint32_t(Enum_APINodeFlags::E_pointer), kUser, instanceClass);
    StrongPtr<Root::Instance> source = Make(box);
    StrongPtr<Root::Instance> item = Root::Instance::Func__New();
    item->Name = "Item";
    // The value goes straight into the metadata, so the item's own OwnerInstance stays empty; the
    // last link check below relies on that.
    Root::InstanceValue(*source->mMeta, "Item") = Variant::VariantFromStrongPtr(item);

    StrongPtr<QEN::Abstract> clone = source->AbstractClone();
    StrongPtr<QEN::Abstract> copied = Root::InstanceValue(*clone->mMeta, "Item").Get_Pointer();
    auto* copiedItem = dynamic_cast<Root::Instance*>(copied.Ptr());
    // The cast gives null for an empty pointer as well as for an object of another type, so this
    // one check covers both.
    ASSERT_TRUE(copiedItem);
    EXPECT_NE(copied, item);
    EXPECT_EQ(copiedItem->Name, "Item");
    EXPECT_EQ(copiedItem->OwnerInstance.lock(), clone);
    EXPECT_EQ(item->OwnerInstance.lock(), nullptr) << "the source's child keeps its own link";
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}
