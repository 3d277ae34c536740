// The object resource's lifecycle: priming, muting, refreshing, starting into the script variable,
// resetting, and binding live objects.
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/UnloadedResource.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "Base/InstanceMeta.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "ObjectResourceFixture.h"

using namespace QENTest;
using Root::Enum_LogLevel;
using Root::ObjectResource;
using Root::Variant;

namespace {

using Strings = std::vector<String>;

class Lifecycle : public ObjectResourceFixture {
protected:
    void SetUp() override
    {
        ObjectResourceFixture::SetUp();
        QEN::gEngine = &m_engine;
        Root::MakeFormatPrototypes();
        resource = TreeResource::Make("Main", "Forms");
        resource->Set_Type(nodeClass);
        template_ = MakeTree();
        resource->Object = template_;
        internal = Root::RFInternal::Func__New();
        resource->AddFormat(internal);
        auto& services = ObjectResource::GetServices();
        services.ApplyStylesheet
            = [this](const StrongPtr<Root::Resource>& stylesheet, const StrongPtr<QEN::Abstract>& x) {
                  calls.push_back(stylesheet->Name + " " + static_cast<Root::Instance*>(x.Ptr())->Name);
              };
        services.DefaultStylesheet = [this](bool editor) {
            calls.push_back(editor ? "editor default" : "project default");
            return defaultStylesheet;
        };
        services.EvaluateMetaEntries = [this](const StrongPtr<QEN::Abstract>& x) {
            calls.push_back("evaluate " + static_cast<Root::Instance*>(x.Ptr())->Name);
        };
        services.AddWaitCallback = [this](const char* file, int32_t line, std::function<bool()> condition,
                                       std::function<void()> action) {
            waits.push_back({ String(file) + ":" + std::to_string(line), std::move(condition), std::move(action) });
        };
    }

    void TearDown() override
    {
        Root::SystemInfo::Set_AppProject(nullptr);
        QEN::gEngine = nullptr;
        ObjectResourceFixture::TearDown();
    }

    Variant& Variable(const String& name = "Forms.Main") { return Root::InstanceValue(m_engine.GetScope("App"), name); }

    StrongPtr<QEN::Abstract> Live() { return Variable().Get_Pointer(); }

    struct Wait {
        String where;
        std::function<bool()> condition;
        std::function<void()> action;
    };

    QEN::Engine m_engine;
    StrongPtr<TreeResource> resource;
    StrongPtr<TreeNode> template_;
    StrongPtr<Root::RFInternal> internal;
    StrongPtr<Root::Resource> defaultStylesheet;
    Strings calls;
    std::vector<Wait> waits;
};

} // namespace

TEST_F(Lifecycle, PrimingALoadedResourceRefreshesOnlyWhenAsked)
{
    resource->Func_PrimeObject();
    EXPECT_TRUE(calls.empty());
    resource->Func_PrimeObject(true);
    EXPECT_EQ(calls.size(), 1u); // the default stylesheet is asked for; there is none
    resource->Object.reset();
    QEN::LogCapture capture;
    resource->Func_PrimeObject();
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Error, "Missing object resource's object."));
}

TEST_F(Lifecycle, TheFirstPrimeAlwaysRefreshes)
{
    StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
    resource->Func_RemoveFormat(Node("Root.RFInternal"));
    ASSERT_EQ(internal->Func_Export(files), Root::FormatSuccess);
    StrongPtr<TreeResource> loaded = TreeResource::Make("Loaded");
    loaded->AddFormat(files);
    defaultStylesheet = Root::Resource::Func__New();
    defaultStylesheet->Name = "Default";
    loaded->Func_PrimeObject();
    ASSERT_TRUE(loaded->Object);
    EXPECT_EQ(calls,
        (Strings {
            "editor default", "Default Label", "Default Panel", "Default Label2", "Default OK", "Default Edit" }));
}

TEST_F(Lifecycle, RefreshAppliesTheResourcesOwnStylesheetLast)
{
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    Root::SystemInfo::Set_AppProject(project);
    defaultStylesheet = Root::Resource::Func__New();
    defaultStylesheet->Name = "Default";
    StrongPtr<Root::Stylesheet> own = Root::Stylesheet::Func__New();
    own->Name = "Own";
    resource->Stylesheet = own;
    QENTest::TreeNode& label = *template_->Children.at(0);
    label.mMeta = std::make_unique<QEN::InstanceMeta>();
    resource->Func_RefreshProperties(template_, true);
    const Strings expected { "project default", "Default Label", "Own Label", "evaluate Label", "Default Panel",
        "Own Panel", "Default Label2", "Own Label2", "Default OK", "Own OK", "Default Edit", "Own Edit" };
    EXPECT_EQ(calls, expected);
    calls.clear();
    resource->Func_RefreshProperties(template_, false);
    EXPECT_EQ(calls, (Strings { "project default", "evaluate Label" }));
    calls.clear();
    resource->Func_RefreshProperties(nullptr, true);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Lifecycle, MutingMovesTheSameObjectBackAndForth)
{
    resource->Func_MuteObject(true);
    EXPECT_FALSE(resource->Object);
    EXPECT_EQ(resource->MutedObject, StrongPtr<QEN::Abstract>(template_));
    resource->Func_MuteObject(false);
    EXPECT_EQ(resource->Object, StrongPtr<QEN::Abstract>(template_));
    EXPECT_FALSE(resource->MutedObject);
    EXPECT_EQ(template_.UseCount(), 2);
}

using LifecycleDeathTest = Lifecycle;

TEST_F(LifecycleDeathTest, MutingTwiceOrUnmutingOverAnObjectStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(resource->Func_MuteObject(false), ::testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Failed assertion: !m_Object\n");
    resource->Func_MuteObject(true);
    EXPECT_EXIT(resource->Func_MuteObject(true), ::testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Failed assertion: !m_MutedObject\n");
}

TEST_F(Lifecycle, ResetThenStartPutsABoundCloneIntoTheVariable)
{
    resource->Func_ResetObject();
    ASSERT_TRUE(waits.empty());
    StrongPtr<QEN::Abstract> live = Live();
    ASSERT_TRUE(live);
    EXPECT_NE(live, StrongPtr<QEN::Abstract>(template_));
    EXPECT_EQ(Root::NodeOf(live->GetType()), resource->Get_ClassNode());
    EXPECT_EQ(live->mMeta->mObjectResource, StrongPtr<ObjectResource>(resource));
    EXPECT_EQ(resource->finished, (Strings { "Form" }));
    // Every named instance is a member of the live object, and every instance knows the live root.
    Strings members;
    for (auto x = resource->Func_GetNextInstance(live, nullptr); x; x = resource->Func_GetNextInstance(live, x)) {
        EXPECT_EQ(x->OwnerInstance.lock().Ptr(), static_cast<Root::Instance*>(live.Ptr()));
        const Variant* entry = Root::FindInstanceValue(*live->mMeta, x->Name);
        ASSERT_NE(entry, nullptr) << x->Name;
        EXPECT_EQ(entry->Get_Weak().lock().Ptr(), static_cast<QEN::Abstract*>(x.Ptr()));
    }
    for (auto x = resource->Func_GetNextInstance(template_, nullptr); x;
         x = resource->Func_GetNextInstance(template_, x))
        EXPECT_FALSE(x->OwnerInstance.lock());
    EXPECT_FALSE(template_->mMeta && template_->mMeta->mObjectResource);

    // A second start finds the object already started.
    resource->Func_Start();
    EXPECT_EQ(Live(), live);
    EXPECT_EQ(resource->finished.size(), 1u);

    // A reset puts the placeholder back and starts a new clone.
    resource->Func_ResetObject();
    EXPECT_NE(Live(), live);
    EXPECT_EQ(resource->finished.size(), 2u);
}

TEST_F(Lifecycle, AVariableHoldingSomethingElseIsLeftAlone)
{
    Variable() = Variant(int32_t(5));
    QEN::LogCapture capture;
    resource->Func_Start();
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning, "Object resource variable name conflict: Forms/Main"))
        << capture.Text();
    EXPECT_EQ(Variable().Get_Int(), 5);
    EXPECT_TRUE(resource->finished.empty());
}

TEST_F(Lifecycle, StartWaitsForFormatsStillLoading)
{
    StrongPtr<Root::RFMemoryFiles> loading = Root::RFMemoryFiles::Func__New();
    resource->AddFormat(loading);
    loading->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    resource->Func_ResetObject();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].where, "api/root/root/objectresource/method_start:6");
    EXPECT_TRUE(Variable().Get_Pointer());
    EXPECT_TRUE(resource->finished.empty());
    EXPECT_FALSE(waits[0].condition());
    loading->Status = Root::Enum_ResourceFormatStatus::E_Success;
    ASSERT_TRUE(waits[0].condition());
    waits[0].action();
    EXPECT_EQ(resource->finished, (Strings { "Form" }));

    // A resource gone before its formats finished ends the wait without doing anything.
    StrongPtr<TreeResource> other = TreeResource::Make("Other");
    other->Object = MakeTree();
    other->AddFormat(Root::RFInternal::Func__New());
    StrongPtr<Root::RFMemoryFiles> pending = Root::RFMemoryFiles::Func__New();
    other->AddFormat(pending);
    pending->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    other->Func_Start();
    ASSERT_EQ(waits.size(), 2u);
    other.reset();
    EXPECT_TRUE(waits[1].condition());
    waits[1].action();
}

TEST_F(Lifecycle, StartWaitsForTheStylesheetsToo)
{
    StrongPtr<Root::Stylesheet> own = Root::Stylesheet::Func__New();
    StrongPtr<Root::RFMemoryFiles> loading = Root::RFMemoryFiles::Func__New();
    own->AddFormat(loading);
    loading->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    resource->Stylesheet = own;
    EXPECT_FALSE(resource->Get_Finished());
    loading->Status = Root::Enum_ResourceFormatStatus::E_Success;
    EXPECT_TRUE(resource->Get_Finished());
    defaultStylesheet = Root::Resource::Func__New();
    StrongPtr<Root::RFMemoryFiles> other = Root::RFMemoryFiles::Func__New();
    defaultStylesheet->AddFormat(other);
    other->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    EXPECT_FALSE(resource->Get_Finished());
    EXPECT_EQ(calls.back(), "editor default");
}

TEST_F(Lifecycle, StartWaitsForTheStylesheetAPlaceholderStandsFor)
{
    // A project file names its stylesheet before the project holds it: the reference is a placeholder.
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    StrongPtr<Root::Stylesheet> placeholder = Root::Stylesheet::Func__New();
    placeholder->Name = "Theme";
    placeholder->UnresolvedDomain = project;
    Root::SystemInfo::UnresolvedResources.Set("Theme", placeholder);
    resource->Stylesheet = placeholder;
    EXPECT_TRUE(resource->Get_Finished()) << "nothing stands behind it yet";
    StrongPtr<Root::Stylesheet> real = Root::Stylesheet::Func__New();
    real->Name = "Theme";
    StrongPtr<Root::RFMemoryFiles> loading = Root::RFMemoryFiles::Func__New();
    real->AddFormat(loading);
    loading->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    project->Resources.push_back(real);
    EXPECT_FALSE(resource->Get_Finished());
    EXPECT_EQ(resource->Stylesheet.lock(), real) << "the look-up takes the placeholder's place";
    loading->Status = Root::Enum_ResourceFormatStatus::E_Success;
    EXPECT_TRUE(resource->Get_Finished());
    Root::SystemInfo::UnresolvedResources.Clear();
}

TEST_F(Lifecycle, MutingTheDataObjectOfAResourceMutesTheObject)
{
    Root::Resource& base = *resource;
    base.Func_MuteDataObject(true);
    EXPECT_EQ(resource->MutedObject, StrongPtr<QEN::Abstract>(template_));
    base.Func_MuteDataObject(false);
    EXPECT_EQ(resource->Object, StrongPtr<QEN::Abstract>(template_));
}

TEST_F(Lifecycle, BindingTwiceToTheSameResourceIsQuiet)
{
    StrongPtr<QEN::Abstract> object = MakeTree();
    resource->BindObject(object);
    QEN::LogCapture capture;
    resource->BindObject(object);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    EXPECT_EQ(Root::NodeOf(object->GetType()), resource->Get_ClassNode());
}

TEST_F(LifecycleDeathTest, BindingToASecondResourceStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StrongPtr<QEN::Abstract> object = MakeTree();
    resource->BindObject(object);
    StrongPtr<TreeResource> second = TreeResource::Make("Second");
    EXPECT_EXIT(second->BindObject(object), ::testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Failed assertion: Object->mMeta->GetOverrideType\\(\\) == classNode\n");
    // Sharing the class node, the resource itself is checked.
    second->API = resource->API;
    EXPECT_EXIT(second->BindObject(object), ::testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Failed assertion: Object->mMeta->mObjectResource == GetThis\\(\\)\n");
}

TEST_F(Lifecycle, TheVariableLivesInTheScopeOfTheProjectsApplication)
{
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    project->AppNode = APINode::Func__New();
    project->AppNode->Name = "Demo";
    resource->Project = project;
    resource->Func_ResetObject();
    const Variant* live = Root::FindInstanceValue(m_engine.GetScope("Demo"), "Forms.Main");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->Get_Type(), resource->Get_ClassNode());
    EXPECT_EQ(Root::FindInstanceValue(m_engine.GetScope("App"), "Forms.Main"), nullptr);
}
