// A small API tree for the object-model tests: intrinsic types, the Abstract class and a
// script-defined game module, with the object model's services installed.
#pragma once

#include "API/Root/script/InstanceModel.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/InstanceMeta.h"
#include "Base/ObjectModelHooks.h"

#include <gtest/gtest.h>

namespace QENTest {

using QEN::StrongPtr;
using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;
using Root::Variant;

// Marks a node as declared by a script. The member initializer leaves members without it
// untouched.
constexpr uint32_t kUser = static_cast<uint32_t>(Enum_APINodeGeneratedFlags::E_user);

// Combines flags by bitwise OR. An empty list gives 0, the same as the no-flags default of Add.
inline uint32_t Bits(std::initializer_list<Enum_APINodeFlags> flags)
{
    uint32_t bits = 0;
    for (Enum_APINodeFlags flag : flags)
        bits |= static_cast<uint32_t>(flag);
    return bits;
}

// Builds a fresh tree for each test and publishes it through process-wide statics, which TearDown
// puts back. A derived fixture calls this SetUp before its own work and this TearDown after it,
// since its nodes hang off the tree made here.
class ObjectModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the install, so that TearDown can restore whatever hooks were in force.
        m_previousHooks = QEN::GetObjectModelHooks();
        Root::InstallObjectModel();
        root = QEN::NewPtr<APINode>();
        root->NodeType = int32_t(Enum_APINodeType::E_root);
        APINode::SetTreeRoot(root);
        intType = Add(root, "int", Enum_APINodeType::E_type, Bits({ Enum_APINodeFlags::E_intrinsic }));
        longType = Add(root, "Long", Enum_APINodeType::E_type, Bits({ Enum_APINodeFlags::E_intrinsic }));
        stringType = Add(root, "String", Enum_APINodeType::E_type, Bits({ Enum_APINodeFlags::E_intrinsic }));
        abstractClass = Add(root, "Abstract", Enum_APINodeType::E_class);
        QEN::Abstract::sType = abstractClass;
        game = Add(root, "Game", Enum_APINodeType::E_namespace);
        // Set here and again in TearDown, so a test may change state or launch mode freely without
        // affecting the next one.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    }

    void TearDown() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        Root::SystemInfo::Set_AppProject(nullptr);
        QEN::Abstract::sType.reset();
        APINode::SetTreeRoot(nullptr);
        // Last, so the releases above still run with the installed hooks.
        QEN::SetObjectModelHooks(m_previousHooks);
    }

    // Creates a node and hands it to owner, which must not be null. typeRef is the value type for
    // a property and the base class for a class. The returned handle refers to the node in the
    // tree, so later changes through it are seen there.
    static StrongPtr<APINode> Add(const StrongPtr<APINode>& owner, const String& name, Enum_APINodeType type,
        uint32_t flags = 0, uint32_t generated = 0, const StrongPtr<APINode>& typeRef = nullptr)
    {
        StrongPtr<APINode> node = QEN::NewPtr<APINode>();
        node->Name = name;
        node->NodeType = int32_t(type);
        node->Flags = flags;
        node->GeneratedFlags = generated;
        node->Set_Type(typeRef);
        owner->AddChild(node);
        return node;
    }

    // A script-defined class of the game module, derived from the given base.
    StrongPtr<APINode> UserClass(const String& name, const StrongPtr<APINode>& base)
    {
        return Add(game, name, Enum_APINodeType::E_class, 0, kUser, base);
    }

    // An instance of a script-defined class: a native object whose metadata names the class.
    static StrongPtr<QEN::Abstract> Instance(const StrongPtr<APINode>& userClass)
    {
        StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
        // Must precede SetOverrideType, which is called on this metadata.
        object->mMeta = std::make_unique<QEN::InstanceMeta>();
        object->mMeta->SetOverrideType(userClass);
        return object;
    }

    // Returns a reference, so the same call seeds an entry and reads it back. The object must have
    // metadata.
    static Variant& Value(const StrongPtr<QEN::Abstract>& object, const String& name)
    {
        return Root::InstanceValue(*object->mMeta, name);
    }

    StrongPtr<APINode> root, intType, longType, stringType, abstractClass, game;

private:
    QEN::ObjectModelHooks m_previousHooks;
};

} // namespace QENTest
