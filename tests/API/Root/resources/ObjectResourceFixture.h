// Object resources over a small instance tree: nodes with children, buttons, and a resource that walks them.
#pragma once

#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/script/Script.h"
#include "Base/InstanceMeta.h"
#include "Base/Serial.h"
#include "ResourceFixture.h"

#include <functional>

namespace QENTest {

// A named instance holding child instances; the children are its tree below it.
class TreeNode : public Root::Instance {
    QEN_OBJECT(TreeNode)
public:
    QEN::Array<StrongPtr<TreeNode>> Children;
    QEN::WeakPtr<TreeNode> Parent;
    // An event handler member, as controls hold them.
    StrongPtr<Root::Script> Event_Click;
    // An owned resource, as controls hold their images.
    StrongPtr<Root::Resource> Picture;

    static StrongPtr<QEN::Abstract> NewAbstract() { return Make<TreeNode>(""); }
    // Called whenever a node is read; tests look at the state of loading from here.
    static inline std::function<void(TreeNode&)> sOnRead;
    static inline int32_t sMade = 0;

    template <class T> static StrongPtr<T> Make(const String& name)
    {
        StrongPtr<T> node = QEN::NewPtr<T>();
        ++sMade;
        node->Name = name;
        node->PostInit();
        return node;
    }

    template <class T> StrongPtr<T> Add(const String& name)
    {
        StrongPtr<T> child = Make<T>(name);
        child->Parent = QEN::StaticCast<TreeNode>(GetThis().lock());
        Children.push_back(child);
        return child;
    }

    void Serialize(QEN::Serial* serial) override
    {
        serial->SetThis(this);
        serial->SerializeDynamicChildren("Children", &Children);
        for (const StrongPtr<TreeNode>& child : Children) {
            if (child)
                child->Parent = QEN::StaticCast<TreeNode>(GetThis().lock());
        }
        serial->SerializePointer(
            "Event_Click", &Event_Click, Root::NodeOf(Root::Script::sType),
            []() -> StrongPtr<QEN::Abstract> { return Root::Script::Func__New(); }, false);
        serial->SerializePointer(
            "Picture", &Picture, Root::NodeOf(Root::Resource::sType),
            []() -> StrongPtr<QEN::Abstract> { return Root::Resource::Func__New(); }, false);
        Root::Instance::Serialize(serial);
        if (!serial->IsWriting() && !serial->IsProcessor() && sOnRead)
            sOnRead(*this);
    }

    // A deep copy: children are cloned and re-parented.
    StrongPtr<QEN::Abstract> AbstractClone() const override
    {
        StrongPtr<QEN::Abstract> copy = CloneAs(*this);
        auto* node = static_cast<TreeNode*>(copy.Ptr());
        node->Children.clear();
        for (const StrongPtr<TreeNode>& child : Children) {
            StrongPtr<TreeNode> childCopy = QEN::StaticCast<TreeNode>(child->AbstractClone());
            childCopy->Parent = QEN::StaticCast<TreeNode>(copy);
            node->Children.push_back(childCopy);
        }
        return copy;
    }

protected:
    TreeNode() = default;
    TreeNode(const TreeNode&) = default;
};

class Button : public TreeNode {
    QEN_OBJECT(Button)
public:
    static StrongPtr<QEN::Abstract> NewAbstract() { return Make<Button>(""); }
    StrongPtr<QEN::Abstract> AbstractClone() const override { return TreeNode::AbstractClone(); }

protected:
    Button() = default;
    Button(const Button&) = default;
};

// An object resource whose tree is every node below the root object, in pre-order.
class TreeResource : public Root::ObjectResource {
    QEN_OBJECT(TreeResource)
public:
    static StrongPtr<TreeResource> Make(const String& name, const String& folder = String())
    {
        StrongPtr<TreeResource> resource = QEN::NewPtr<TreeResource>();
        resource->Constructor();
        resource->PostInit();
        resource->Name = name;
        resource->FolderPath = folder;
        return resource;
    }

    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current) override
    {
        auto* top = dynamic_cast<TreeNode*>(root.Ptr());
        if (!top)
            return {};
        if (!current)
            return top->Children.empty() ? nullptr : top->Children.front();
        auto* node = static_cast<TreeNode*>(current.Ptr());
        if (!node->Children.empty())
            return node->Children.front();
        // Next sibling of the node or of its nearest ancestor below the root.
        for (TreeNode* step = node; step && step != top;) {
            StrongPtr<TreeNode> parent = step->Parent.lock();
            if (!parent)
                return {};
            auto& siblings = parent->Children;
            for (size_t i = 0; i + 1 < siblings.size(); ++i) {
                if (siblings[i].Ptr() == step)
                    return siblings[i + 1];
            }
            step = parent.Ptr();
        }
        return {};
    }

    InstanceHandle Func_GetInstanceParent(const ObjectHandle&, const InstanceHandle& instance) override
    {
        auto* node = dynamic_cast<TreeNode*>(instance.Ptr());
        return node ? StrongPtr<Root::Instance>(node->Parent.lock()) : nullptr;
    }

    std::vector<String> finished;
    void Func_Finish(const ObjectHandle& object) override
    {
        auto* node = dynamic_cast<Root::Instance*>(object.Ptr());
        finished.push_back(node ? node->Name : String("null"));
    }

    StrongPtr<QEN::Abstract> AbstractClone() const override { return ObjectResource::AbstractClone(); }

protected:
    TreeResource() = default;
    TreeResource(const TreeResource&) = default;
};

class ObjectResourceFixture : public ResourceFixture {
protected:
    void SetUp() override
    {
        ResourceFixture::SetUp();
        Node("Root.ObjectResource")->Set_Type(resourceClass);
        instanceClass = Node("Root.Instance");
        instanceClass->Set_Type(abstractClass);
        Add(rootSpace, "Module", Enum_APINodeType::E_class, 0, Node("Root.ObjectResource"));
        scriptClass = Add(rootSpace, "Script", Enum_APINodeType::E_class);
        Root::Script::sType = scriptClass;
        scriptClass->Set_NewFunction([]() -> StrongPtr<QEN::Abstract> { return Root::Script::Func__New(); });
        Root::RegisterResourceTypes();
        nodeClass = Add(testSpace, "Node", Enum_APINodeType::E_class, 0, instanceClass);
        nodeClass->Set_NewFunction(&TreeNode::NewAbstract);
        TreeNode::sType = nodeClass;
        buttonClass = Add(testSpace, "Button", Enum_APINodeType::E_class, 0, nodeClass);
        buttonClass->Set_NewFunction(&Button::NewAbstract);
        Button::sType = buttonClass;
        treeResourceClass = Add(testSpace, "Form", Enum_APINodeType::E_class, 0, Node("Root.ObjectResource"));
        treeResourceClass->Set_NewFunction([]() -> StrongPtr<QEN::Abstract> { return TreeResource::Make(""); });
        TreeResource::sType = treeResourceClass;
        Root::ObjectResource::PrimingResource.reset();
        Root::ObjectResource::GetServices() = Root::ObjectResource::Services();
        TreeNode::sOnRead = nullptr;
    }

    void TearDown() override
    {
        Root::ObjectResource::GetServices() = Root::ObjectResource::Services();
        Root::ObjectResource::PrimingResource.reset();
        TreeNode::sOnRead = nullptr;
        TreeNode::sType.reset();
        Button::sType.reset();
        TreeResource::sType.reset();
        Root::Script::sType.reset();
        ResourceFixture::TearDown();
    }

    // Form with a root node holding Label, Panel (holding Label2 and a Button named OK) and Edit.
    StrongPtr<TreeNode> MakeTree()
    {
        StrongPtr<TreeNode> root = TreeNode::Make<TreeNode>("Form");
        root->Add<TreeNode>("Label");
        StrongPtr<TreeNode> panel = root->Add<TreeNode>("Panel");
        panel->Add<TreeNode>("Label2");
        panel->Add<Button>("OK");
        root->Add<TreeNode>("Edit");
        return root;
    }

    static std::vector<String> Names(const QEN::Array<StrongPtr<Root::Instance>>& instances)
    {
        std::vector<String> names;
        for (const StrongPtr<Root::Instance>& instance : instances)
            names.push_back(instance ? instance->Name : String("null"));
        return names;
    }

    static std::vector<String> Walk(Root::ObjectResource& resource, const StrongPtr<QEN::Abstract>& root)
    {
        std::vector<String> names;
        for (auto x = resource.Func_GetNextInstance(root, nullptr); x; x = resource.Func_GetNextInstance(root, x))
            names.push_back(x->Name);
        return names;
    }

    StrongPtr<APINode> instanceClass;
    StrongPtr<APINode> scriptClass;
    StrongPtr<APINode> nodeClass;
    StrongPtr<APINode> buttonClass;
    StrongPtr<APINode> treeResourceClass;
};

} // namespace QENTest

QEN_READABLE_TYPE_NAME(QENTest::TreeNode, "class QENTest::TreeNode")
QEN_READABLE_TYPE_NAME(QENTest::Button, "class QENTest::Button")
