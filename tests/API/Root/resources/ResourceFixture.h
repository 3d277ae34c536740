// A small API tree with the resource and format classes bound to it, and fake formats whose steps a test scripts.
#pragma once

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/ObjectModelHooks.h"
#include "Base/SerialHooks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace QENTest {

using QEN::StrongPtr;
using Root::APINode;
using Root::Enum_APINodeType;

// What the fake formats do, keyed by their type nodes.
struct FakeRules {
    // The format being asked stands first in both pairs, so a route from A to B is {B, A} in
    // imports and {A, B} in exports. A pair that is absent answers no.
    std::set<std::pair<const APINode*, const APINode*>> imports; // (to, from): to imports from from
    std::set<std::pair<const APINode*, const APINode*>> exports; // (from, to): from exports to to
    std::map<const APINode*, int32_t> priority; // a format's share of every step, 1 when absent
    // The key is the type that receives the data, whichever side performs the step: a status set
    // for B applies when A exports to B and when B imports from A.
    std::map<const APINode*, int32_t> result; // the status a step into this type gives, Success when absent
    std::vector<String> steps; // "A>B" for every step performed
    std::vector<String> calls; // "Initialize A", "Terminate A"
};

inline FakeRules& Rules()
{
    // A static local of an inline function is one object for the whole program, so the fixture and
    // the fakes share it. The node keys are plain addresses that own nothing, so rules are good
    // only for the tree of the test that wrote them; SetUp swaps in empty ones.
    static FakeRules rules;
    return rules;
}

// N only makes separate classes. The scripted methods learn which format they play from sType, so
// FakeType must bind a node before they are called.
template <int N> class Fake : public Root::ResourceFormat {
    QEN_OBJECT(Fake)
public:
    static StrongPtr<QEN::Abstract> NewAbstract()
    {
        // The handle goes out only after Constructor and PostInit have run, in that order.
        StrongPtr<Fake> format = QEN::NewPtr<Fake>();
        format->Constructor();
        format->PostInit();
        return format;
    }
    int32_t Func_GetPriority(const TypeHandle&, bool) override
    {
        // Uses find because indexing the map would insert 0 for a type without a rule, where the
        // default is 1. Both arguments are ignored, so a format has one priority for all its
        // steps.
        auto found = Rules().priority.find(Root::NodeOf(sType).Ptr());
        return found == Rules().priority.end() ? 1 : found->second;
    }
    bool Func_CanImport(const TypeHandle& source) override
    {
        return Rules().imports.count({ Root::NodeOf(sType).Ptr(), source.Ptr() }) > 0;
    }
    bool Func_CanExport(const TypeHandle& destination) override
    {
        return Rules().exports.count({ Root::NodeOf(sType).Ptr(), destination.Ptr() }) > 0;
    }
    int32_t Func_Import(const FormatHandle& source) override { return Step(TypeOf(source), Root::NodeOf(sType)); }
    int32_t Func_Export(const FormatHandle& destination) override
    {
        // The fake is the source here and the destination in Func_Import, so the log follows the
        // data: A exporting to B and B importing from A both leave "A>B".
        return Step(Root::NodeOf(sType), TypeOf(destination));
    }
    String Get_FileFilters() override
    {
        // A type node named "A" gives "A files|*.A|", closing bar included.
        return Root::NodeOf(sType)->Name + " files|*." + Root::NodeOf(sType)->Name + "|";
    }
    void Func_Initialize() override { Rules().calls.push_back("Initialize " + Root::NodeOf(sType)->Name); }
    void Func_Terminate() override { Rules().calls.push_back("Terminate " + Root::NodeOf(sType)->Name); }
    StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }

protected:
    Fake() = default;
    Fake(const Fake&) = default;

private:
    static int32_t Step(const TypeHandle& from, const TypeHandle& to)
    {
        // Recorded before the status is looked up, so a step scripted to fail still shows in the
        // list.
        Rules().steps.push_back(from->Name + ">" + to->Name);
        auto found = Rules().result.find(to.Ptr());
        return found == Rules().result.end() ? Root::FormatSuccess : found->second;
    }
};

// An instance that belongs to a resource, as the instances of live trees in other modules do.
class OwnedInstance : public Root::Instance {
    QEN_OBJECT(OwnedInstance)
public:
    // Weak, so an instance does not keep its resource alive; once the resource is gone,
    // Get_OwnerResource gives an empty handle.
    QEN::WeakPtr<Root::Resource> Owner;
    StrongPtr<Root::Resource> Get_OwnerResource() const override { return Owner.lock(); }

protected:
    OwnedInstance() = default;
    OwnedInstance(const OwnedInstance&) = default;
};

class ResourceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rules() = FakeRules();
        // Both sets of hooks are saved before InstallObjectModel runs, so that TearDown can put
        // back what was there before the test.
        m_previousHooks = QEN::GetObjectModelHooks();
        m_previousSerialHooks = QEN::GetSerialHooks();
        Root::InstallObjectModel();
        root = QEN::NewPtr<APINode>();
        root->NodeType = int32_t(Enum_APINodeType::E_root);
        APINode::SetTreeRoot(root);
        abstractClass = Add(root, "Abstract", Enum_APINodeType::E_class);
        QEN::Abstract::sType = abstractClass;
        rootSpace = Add(root, "Root", Enum_APINodeType::E_namespace);
        resourceClass = Add(rootSpace, "Resource", Enum_APINodeType::E_class);
        formatClass = Add(rootSpace, "ResourceFormat", Enum_APINodeType::E_class);
        for (const char* name : { "RFNull", "RFFilenames", "RFMemoryFiles", "RFTemporaryFiles", "RFPackageEntry" })
            Add(rootSpace, name, Enum_APINodeType::E_class, 0, formatClass);
        // The order in which the format classes are added matters: the prototype test in
        // ResourceTest.cpp expects RFNull first and RFInternal last.
        Add(rootSpace, "RFInternal", Enum_APINodeType::E_class, 0, formatClass);
        for (const char* name : { "ResourceFilename", "ResourceMemoryFile", "MatrixProjectionInfo" })
            Add(rootSpace, name, Enum_APINodeType::E_class, uint32_t(Root::Enum_APINodeFlags::E_struct));
        for (const char* name : { "Instance", "Project", "UnloadedResource", "ObjectResource", "APINode" })
            Add(rootSpace, name, Enum_APINodeType::E_class);
        Root::RegisterResourceTypes();
        // These lists are static and outlive a test. Starting them empty lets a test count entries
        // from zero.
        Root::ResourceFormat::ResourceFormats.clear();
        Root::SystemInfo::Resources.clear();
        Root::SystemInfo::UnresolvedResources = Root::MapStringPointer();
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        testSpace = Add(root, "Test", Enum_APINodeType::E_namespace);
    }

    void TearDown() override
    {
        // The static holders let go of formats, project and tree before the earlier hooks come
        // back, so this clean-up still runs under the hooks the test used. The member handles,
        // such as root, last until the fixture object is destroyed.
        Root::ResourceFormat::ResourceFormats.clear();
        Root::SystemInfo::UnresolvedResources = Root::MapStringPointer();
        Root::SystemInfo::Set_AppProject(nullptr);
        Root::gSystemLogOptions.LogResourceConversions = false;
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        QEN::Abstract::sType.reset();
        APINode::SetTreeRoot(nullptr);
        QEN::SetObjectModelHooks(m_previousHooks);
        QEN::SetSerialHooks(m_previousSerialHooks);
    }

    static StrongPtr<APINode> Add(const StrongPtr<APINode>& owner, const String& name, Enum_APINodeType type,
        uint32_t flags = 0, const StrongPtr<APINode>& base = nullptr)
    {
        StrongPtr<APINode> node = QEN::NewPtr<APINode>();
        node->Name = name;
        node->NodeType = int32_t(type);
        node->Flags = int32_t(flags);
        node->Set_Type(base);
        owner->AddChild(node);
        return node;
    }

    // A fake format class "Test.<name>" bound to Fake<N>.
    template <int N> StrongPtr<APINode> FakeType(const String& name)
    {
        StrongPtr<APINode> node = Add(testSpace, name, Enum_APINodeType::E_class, 0, formatClass);
        // Use a different N for each fake type within a test: a second call with the same N would
        // rebind the objects of the first to the new node.
        Fake<N>::sType = node;
        node->Set_NewFunction(&Fake<N>::NewAbstract);
        return node;
    }

    static StrongPtr<Root::ResourceFormat> Prototype(const StrongPtr<APINode>& type)
    {
        return QEN::StaticCast<Root::ResourceFormat>(type->Func_New());
    }

    StrongPtr<APINode> Node(const String& uri) const { return APINode::FindExisting(uri); }

    StrongPtr<APINode> root;
    StrongPtr<APINode> abstractClass;
    StrongPtr<APINode> rootSpace;
    StrongPtr<APINode> resourceClass;
    StrongPtr<APINode> formatClass;
    StrongPtr<APINode> testSpace;

private:
    QEN::ObjectModelHooks m_previousHooks;
    QEN::SerialHooks m_previousSerialHooks;
};

} // namespace QENTest
