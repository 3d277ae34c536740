// Refreshing an object resource's instances evaluates their scripted values through the service the script engine
// puts in place: no test installs it.
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Script.h"
#include "Base/InstanceMeta.h"
#include "Engine/Engine.h"
#include "tests/API/Root/project/ProjectFixture.h"

using namespace QENTest;

namespace {

// An object resource whose one instance is its root object.
class SingleInstanceResource : public Root::ObjectResource {
    QEN_OBJECT(SingleInstanceResource)
public:
    static StrongPtr<SingleInstanceResource> Make()
    {
        StrongPtr<SingleInstanceResource> resource = QEN::NewPtr<SingleInstanceResource>();
        resource->PostInit();
        return resource;
    }

    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current) override
    {
        if (current || !dynamic_cast<Root::Instance*>(root.Ptr()))
            return {};
        return QEN::StaticCast<Root::Instance>(root);
    }

protected:
    SingleInstanceResource() = default;
};

class MetadataRefresh : public ProjectFixture {
protected:
    void SetUp() override
    {
        SetUpWith("; Root members", &Root::RegisterMembers);
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        project = Root::Project::Func__New();
        engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = engine.get();
        engine->RegisterType(QEN::gAPI->GetRoot());
        instance = Root::Instance::Func__New();
        instance->Name = "Stored";
        instance->mMeta = std::make_unique<QEN::InstanceMeta>();
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = "return 'Sc' .. 'ripted'";
        instance->mMeta->mPropertyScripts[QEN::PropertyPath { { "Name" }, { -1 } }] = script;
        resource = SingleInstanceResource::Make();
    }

    void TearDown() override
    {
        QEN::gEngine = nullptr;
        engine.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        ProjectFixture::TearDown();
    }

    StrongPtr<Root::Project> project;
    std::unique_ptr<QEN::Engine> engine;
    StrongPtr<Root::Instance> instance;
    StrongPtr<SingleInstanceResource> resource;
};

} // namespace

TEST_F(MetadataRefresh, ARefreshOfTheRunningProjectsResourceRunsThePropertyScripts)
{
    Root::SystemInfo::Set_AppProject(project);
    for (bool applyStylesheets : { true, false }) {
        SCOPED_TRACE(applyStylesheets);
        instance->Name = "Stored";
        resource->Func_RefreshProperties(instance, applyStylesheets);
        EXPECT_EQ(instance->Name, "Scripted") << m_log.Text();
    }
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(MetadataRefresh, WithoutARunningProjectNothingIsEvaluated)
{
    resource->Func_RefreshProperties(instance, true);
    EXPECT_EQ(instance->Name, "Stored") << m_log.Text();
}
