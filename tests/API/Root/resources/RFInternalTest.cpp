// The internal XML form of object resources: import and export through memory files and file lists, the type
// checks, validation, the ID table, the priming slot and the upgrade of stored scene data.
#include "API/Root/resources/RFInternal.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/resources/SceneDataUpgrade.h"
#include "API/Root/values/ColorHDR.h"
#include "Base/LogCapture.h"
#include "ObjectResourceFixture.h"
#include "ResourceFilesFixture.h"

using namespace QENTest;
using Root::Enum_LogLevel;
using Root::FormatFailed;
using Root::FormatSuccess;
using Root::RFFilenames;
using Root::RFInternal;
using Root::RFMemoryFiles;

namespace {

using Strings = std::vector<String>;

// Checks the XML form in which an object resource keeps its object tree. In most tests a resource
// gets a tree, Export turns it into a document, and a second resource with a format of its own
// imports that document through Memory. Other tests cover which files and types are refused, what
// is logged then, how the ID table is built, and which resource PrimingResource names during a
// read. The format prototypes, the upgrade hook, the launch mode and the read callback of TreeNode
// are static and outlive a test. The last part runs UpgradeSceneData on plain structs that offer
// the members it uses.
class InternalFormat : public ObjectResourceFixture {
protected:
    void SetUp() override
    {
        ObjectResourceFixture::SetUp();
        ScratchRoot();
        // Emptied first, so MakeFormatPrototypes does not add to prototypes that an earlier test
        // left behind.
        Root::ResourceFormat::ResourceFormats.clear();
        Root::MakeFormatPrototypes();
        // The hook is static. Null here and again in TearDown means that no test depends on a hook
        // set by another.
        Root::RFInternal::sUpgradeSceneData = nullptr;
        resource = TreeResource::Make("Main", "Forms");
        // This is the type an import expects of the object it reads.
        resource->Set_Type(nodeClass);
        internal = Attach(resource);
    }

    void TearDown() override
    {
        Root::RFInternal::sUpgradeSceneData = nullptr;
        ObjectResourceFixture::TearDown();
    }

    // Only points the format at its resource and does not go through AddFormat. A test that needs
    // the format in the resource's own list has to add it itself.
    static StrongPtr<RFInternal> Attach(const StrongPtr<TreeResource>& target)
    {
        StrongPtr<RFInternal> format = RFInternal::Func__New();
        format->Resource = target;
        return format;
    }

    // Makes one memory file for each document, so passing two gives a list that the import has to
    // refuse.
    static StrongPtr<RFMemoryFiles> Memory(const std::vector<String>& documents)
    {
        StrongPtr<RFMemoryFiles> files = RFMemoryFiles::Func__New();
        for (const String& document : documents) {
            files->Files.emplace_back();
            files->Files.back().Stream.Set_Data(document);
        }
        return files;
    }

    // The document of the resource's object, exported into memory.
    String Export(const StrongPtr<RFInternal>& format)
    {
        // Begins with no files and counts on the export to add one. If it does not, the helper
        // returns an empty string instead of reading the front of an empty list.
        StrongPtr<RFMemoryFiles> files = RFMemoryFiles::Func__New();
        EXPECT_EQ(format->Func_Export(files), FormatSuccess);
        return files->Files.empty() ? String() : files->Files.front().Stream.Get_Data();
    }

    StrongPtr<TreeResource> resource;
    StrongPtr<RFInternal> internal;
};

} // namespace

TEST_F(InternalFormat, ObjectTreeSurvivesARoundTripThroughMemory)
{
    resource->Object = MakeTree();
    const String document = Export(internal);
    EXPECT_NE(document.find("\n<Root>"), String::npos) << document;
    EXPECT_NE(document.find("<Object>"), String::npos) << document;

    // Name and folder differ from those of the first resource, so the equal documents at the end
    // also show that neither is written into the document.
    StrongPtr<TreeResource> copy = TreeResource::Make("Copy");
    copy->Set_Type(nodeClass);
    // Created after the export, so the zero count covers the import alone.
    QEN::LogCapture capture;
    ASSERT_EQ(Attach(copy)->Func_Import(Memory({ document })), FormatSuccess) << capture.Text();
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    ASSERT_TRUE(copy->Object);
    EXPECT_EQ(Root::NodeOf(copy->Object->GetType()), nodeClass);
    EXPECT_EQ(Walk(*copy, copy->Object), (Strings { "Label", "Panel", "Label2", "OK", "Edit" }));
    EXPECT_EQ(copy->Func_FindInstance(copy->Object, nullptr, buttonClass, "")->Name, "OK");
    EXPECT_EQ(copy->Type.lock(), nodeClass);
    // Written again, the document is the same.
    EXPECT_EQ(Export(Attach(copy)), document);
}

TEST_F(InternalFormat, ConversionFromMemoryFilesPrimesTheResource)
{
    resource->Object = MakeTree();
    const String document = Export(internal);
    StrongPtr<TreeResource> loaded = TreeResource::Make("Loaded");
    loaded->Set_Type(nodeClass);
    // The resource gets memory files only; the RFInternal found further down is made by the
    // conversion during priming.
    loaded->AddFormat(Memory({ document }));
    EXPECT_FALSE(Root::ObjectResource::PrimingResource.lock());
    loaded->Func_PrimeObject();
    EXPECT_FALSE(Root::ObjectResource::PrimingResource.lock());
    ASSERT_TRUE(loaded->Object);
    ASSERT_TRUE(loaded->FindFormatAs<RFInternal>());
    // Every instance has its ID, its index in the table.
    ASSERT_EQ(loaded->IDTable.size(), 5u);
    // The IDs run from 0 to 4 without gaps, and the weak handles in the table all still lead to a
    // living instance.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(loaded->IDTable.at(i).lock()->ID, i);
}

TEST_F(InternalFormat, PrimingSlotNamesTheResourceOnlyWhileItsDataIsRead)
{
    resource->Object = MakeTree();
    const String document = Export(internal);
    StrongPtr<TreeResource> inner = TreeResource::Make("Inner");
    inner->Set_Type(nodeClass);
    inner->AddFormat(Memory({ document }));
    StrongPtr<TreeResource> outer = TreeResource::Make("Outer");
    outer->Set_Type(nodeClass);
    outer->AddFormat(Memory({ document }));
    std::vector<String> seen;
    // Called for the nodes of both resources, since the callback is shared. Asking for outer as
    // well as for the name keeps the inner resource's own Panel from starting another priming.
    TreeNode::sOnRead = [&](TreeNode& node) {
        StrongPtr<Root::ObjectResource> priming = Root::ObjectResource::PrimingResource.lock();
        seen.push_back(priming ? priming->Name : String("none"));
        // Reading the outer resource's panel primes the inner resource in between.
        if (node.Name == "Panel" && priming == outer) {
            inner->Func_PrimeObject();
            StrongPtr<Root::ObjectResource> after = Root::ObjectResource::PrimingResource.lock();
            seen.push_back("after " + (after ? after->Name : String("none")));
        }
    };
    outer->Func_PrimeObject();
    // The lambda refers to local variables, so it must be gone before they are.
    TreeNode::sOnRead = nullptr;
    EXPECT_FALSE(Root::ObjectResource::PrimingResource.lock());
    ASSERT_TRUE(inner->Object);
    ASSERT_TRUE(outer->Object);
    // The outer resource is named again once the inner one is loaded.
    const Strings expected { "Outer", "Outer", "Outer", "Outer", "Inner", "Inner", "Inner", "Inner", "Inner", "Inner",
        "after Outer", "Outer", "Outer" };
    // Each tree reports six nodes, and Panel is the fourth. That gives four times "Outer", six
    // times "Inner" for the nested load, "after Outer" once the slot is restored, and two more
    // "Outer": 13 entries in all. A slot that was merely cleared after the inner load would give
    // "after none".
    EXPECT_EQ(seen, expected);
}

TEST_F(InternalFormat, FileListsWithoutExactlyOneFileAreRefusedSilently)
{
    // The two counts next to the only valid one, on either side of it.
    for (size_t count : { 0u, 2u }) {
        SCOPED_TRACE(count);
        StrongPtr<RFFilenames> files = RFFilenames::Func__New();
        // The new records have empty paths. As nothing is logged, the number of files must be
        // rejected before any of them is opened.
        files->Files.resize(count);
        QEN::LogCapture capture;
        EXPECT_EQ(internal->Func_Import(files), FormatFailed);
        // Parentheses make count copies of the text; with 0 the memory list is empty as well.
        EXPECT_EQ(Attach(resource)->Func_Import(Memory(Strings(count, "<Root/>"))), FormatFailed);
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
}

TEST_F(InternalFormat, OnlyObjectResourcesUseTheFormat)
{
    // A plain resource has no object that could be read or written.
    StrongPtr<Root::Resource> image = Root::Resource::Func__New();
    image->Name = "Logo";
    StrongPtr<RFInternal> format = RFInternal::Func__New();
    format->Resource = image;
    QEN::LogCapture capture;
    // The two directions differ: an import for the wrong kind of resource fails silently, while
    // the export below logs an error.
    EXPECT_EQ(format->Func_Import(Memory({ "<Root/>" })), FormatFailed);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(format->Get_FileFilters(), "");
    EXPECT_FALSE(format->Func_CanImport(Node("Root.RFMemoryFiles")));
    EXPECT_EQ(format->Func_Export(RFMemoryFiles::Func__New()), FormatFailed);
    EXPECT_TRUE(capture.Contains(
        Enum_LogLevel::E_Error, "Invalid resource to have its internal format saved to a file: Root.Resource"));
    // For an object resource the same format offers a filter and accepts its partners, so the
    // answers depend on the attached resource and not on the format alone.
    EXPECT_EQ(internal->Get_FileFilters(), "Data (*.xml)|*.xml|");
    for (const char* type : { "Root.RFMemoryFiles", "Root.RFFilenames", "Root.RFTemporaryFiles" }) {
        EXPECT_TRUE(internal->Func_CanImport(Node(type))) << type;
        EXPECT_TRUE(internal->Func_CanExport(Node(type))) << type;
    }
    EXPECT_FALSE(internal->Func_CanImport(Node("Root.RFNull")));
    EXPECT_EQ(internal->Func_GetPriority(Node("Root.RFMemoryFiles"), true), 1001);
}

TEST_F(InternalFormat, ExportIntoAnEmptyFileListMakesOneTemporaryRecord)
{
    resource->Object = MakeTree();
    StrongPtr<RFFilenames> files = RFFilenames::Func__New();
    QEN::LogCapture capture;
    ASSERT_EQ(internal->Func_Export(files), FormatSuccess) << capture.Text();
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning, "Writing to a temporary XML file."));
    ASSERT_EQ(files->Files.size(), 1u);
    // Built from the resource's folder and name, Forms and Main, as the list had no path of its
    // own.
    EXPECT_EQ(files->Files.front().Path, "Temp/Forms/Main.xml");
    EXPECT_EQ(files->Files.front().ContentType, "text/xml");
    std::ifstream written(ScratchRoot() / "Temp/Forms/Main.xml");
    std::stringstream text;
    // Copies the whole file into the string stream. A missing or empty file leaves the text empty,
    // and the search below then fails.
    text << written.rdbuf();
    EXPECT_NE(text.str().find("<Test.Button"), std::string::npos) << text.str();
    capture.Clear();
    // The list now has its one record, so it is used as it is: no second record and no warning
    // about a temporary file.
    ASSERT_EQ(internal->Func_Export(files), FormatSuccess);
    EXPECT_EQ(files->Files.size(), 1u);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    // And it reads back through the file list.
    StrongPtr<TreeResource> copy = TreeResource::Make("Copy");
    ASSERT_EQ(Attach(copy)->Func_Import(files), FormatSuccess);
    EXPECT_EQ(Walk(*copy, copy->Object).size(), 5u);
}

TEST_F(InternalFormat, ExportIntoTwoMemoryFilesWritesNothing)
{
    resource->Object = MakeTree();
    StrongPtr<RFMemoryFiles> files = Memory({ "a", "b" });
    QEN::LogCapture capture;
    EXPECT_EQ(internal->Func_Export(files), FormatFailed);
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Error, "Attempting to write XML to multiple memory files."));
    // The number of files is rejected before anything is written, so the old text is still there.
    EXPECT_EQ(files->Files.front().Stream.Get_Data(), "a");
}

TEST_F(InternalFormat, ANullObjectExportsAnEmptyRootThatDoesNotImport)
{
    // The resource has no object here, yet the export into memory succeeds; the helper checks
    // that.
    const String document = Export(internal);
    // The folder is set so that the error has to name the resource by its full path, 'Forms/Copy'.
    StrongPtr<TreeResource> copy = TreeResource::Make("Copy", "Forms");
    QEN::LogCapture capture;
    EXPECT_EQ(Attach(copy)->Func_Import(Memory({ document })), FormatFailed);
    EXPECT_TRUE(
        capture.Contains(Enum_LogLevel::E_Error, "Could not serialize object resource: 'Forms/Copy' from 'memory'."))
        << capture.Text();
    // Into a file list the null object is an error already on export, unlike into memory above.
    EXPECT_EQ(internal->Func_Export(RFFilenames::Func__New()), FormatFailed);
}

TEST_F(InternalFormat, ADerivedClassIsReadButRefusedAsTheWrongType)
{
    resource->Object = TreeNode::Make<Button>("Solo");
    const String document = Export(internal);
    StrongPtr<TreeResource> copy = TreeResource::Make("Copy");
    copy->Set_Type(nodeClass);
    // An object from before the import shows whether a refused one takes its place.
    StrongPtr<TreeNode> kept = MakeTree();
    copy->Object = kept;
    QEN::LogCapture capture;
    // The type has to match exactly. Button is read without complaint and turned down only when
    // the finished object is compared with the expected Test.Node.
    EXPECT_EQ(Attach(copy)->Func_Import(Memory({ document })), FormatFailed);
    EXPECT_TRUE(capture.Contains(
        Enum_LogLevel::E_Error, "Serialized data object as a 'Test.Button' instead of as an expected 'Test.Node'."))
        << capture.Text();
    // The very same object is still set, not merely an equal one.
    EXPECT_EQ(copy->Object, StrongPtr<QEN::Abstract>(kept));
}

TEST_F(InternalFormat, ClassesOutsideTheResourceTypeAreNeverCreated)
{
    resource->Object = MakeTree();
    const String document = Export(internal);
    struct Case {
        const char* what;
        StrongPtr<APINode> type;
        String document;
        const char* warning;
    };
    const String record = "<Root><Object><Root.ResourceFilename/></Object></Root>";
    const String plain = "<Root><Object><Root.Project/></Object></Root>";
    // In the first case the document holds a Node but the resource wants a Button. The other two
    // have no expected type, so there the class itself is the reason for the refusal.
    const Case cases[] = {
        { "base of the resource type", buttonClass, document, "Dynamic type 'Test.Node' is not a 'Test.Button'." },
        { "a record", nullptr, record, "Refused to create data object of type 'Root.ResourceFilename'." },
        { "a class without creator", nullptr, plain, "Refused to create data object of type 'Root.Project'." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrongPtr<TreeResource> copy = TreeResource::Make("Copy");
        copy->Set_Type(c.type);
        // Counts the nodes created so far. The same count after the import shows that the class
        // was turned down before an object was made, not made and then dropped.
        const int32_t made = TreeNode::sMade;
        QEN::LogCapture capture;
        EXPECT_EQ(Attach(copy)->Func_Import(Memory({ c.document })), FormatFailed);
        EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning, c.warning)) << capture.Text();
        EXPECT_TRUE(
            capture.Contains(Enum_LogLevel::E_Error, "Could not serialize object resource: 'Copy' from 'memory'."))
            << capture.Text();
        EXPECT_EQ(TreeNode::sMade, made);
        EXPECT_FALSE(copy->Object);
    }
    // Without a type, an engine class the API creates is read.
    StrongPtr<TreeResource> open = TreeResource::Make("Open");
    ASSERT_EQ(Attach(open)->Func_Import(Memory({ document })), FormatSuccess);
    // The resource had no type, so the import gave it the type of the object it read.
    EXPECT_EQ(open->Type.lock(), nodeClass);
}

TEST_F(InternalFormat, InvalidInstancesDropTheObjectAtTheLaunchModesLevel)
{
    resource->Object = MakeTree();
    const String document = Export(internal);
    // Nodes of a type that is no instance: the Panel and its OK button.
    TreeNode::sOnRead = [&](TreeNode& node) {
        if (node.Name == "Panel" || node.Name == "OK") {
            node.mMeta = std::make_unique<QEN::InstanceMeta>();
            node.mMeta->SetOverrideType(resourceClass);
        }
    };
    // Both nodes are named although OK lies below Panel: the search does not stop at the first
    // invalid node.
    const String message = "Could not load resource due to an invalid base type with the following instances (or "
                           "their children) in Copy:\nPanel\nOK";
    struct Case {
        Root::Enum_SystemLaunchMode mode;
        Enum_LogLevel level;
    };
    // The message is the same in both modes; only its level changes, from a warning in the client
    // to a verbose entry on the server.
    for (const Case c : { Case { Root::Enum_SystemLaunchMode::E_Client, Enum_LogLevel::E_Warning },
             Case { Root::Enum_SystemLaunchMode::E_Server, Enum_LogLevel::E_Verbose } }) {
        Root::SystemInfo::LaunchMode = c.mode;
        StrongPtr<TreeResource> copy = TreeResource::Make("Copy");
        QEN::LogCapture capture;
        EXPECT_EQ(Attach(copy)->Func_Import(Memory({ document })), FormatFailed);
        EXPECT_TRUE(capture.Contains(c.level, message)) << capture.Text();
        // Unlike an object of the wrong type, which never replaces the old one, invalid instances
        // leave the resource with no object at all.
        EXPECT_FALSE(copy->Object);
    }
}

TEST_F(InternalFormat, InitializingTwiceRebuildsTheSameTable)
{
    resource->Object = MakeTree();
    internal->Func_Initialize();
    ASSERT_EQ(resource->IDTable.size(), 5u);
    // Plain pointers are enough here: the table holds weak handles, and the object tree keeps the
    // instances alive.
    std::vector<Root::Instance*> first;
    for (auto& entry : resource->IDTable)
        first.push_back(entry.lock().Ptr());
    QEN::LogCapture capture;
    internal->Func_Initialize();
    // Only the warning is logged: the second call still does its work and rebuilds the table.
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning, "Data ID table already initialized."));
    ASSERT_EQ(resource->IDTable.size(), 5u);
    for (int32_t i = 0; i < 5; ++i) {
        // Same instance at the same index with the same ID. Numbering that went on from the first
        // call would start at 5.
        EXPECT_EQ(resource->IDTable.at(i).lock().Ptr(), first[size_t(i)]);
        EXPECT_EQ(first[size_t(i)]->ID, i);
    }
}

TEST_F(InternalFormat, SettingAnObjectRebuildsTheTableOfTheLoadedForm)
{
    // Until now the format only pointed at the resource. It has to be in the resource's list for
    // Set_Object to find it and rebuild the table, as nothing here calls Func_Initialize.
    resource->AddFormat(internal);
    resource->Set_Object(MakeTree());
    EXPECT_EQ(resource->IDTable.size(), 5u);
}

// ---- stored scene data ---------------------------------------------------------

namespace {

// Clearing 3 and PhysicsType 2 are the values of an untouched camera; the upgrade sets either of
// them to 0.
struct FakeCamera {
    Root::ColorHDR BackgroundColor { 0.0f, 0.0f, 0.0f, 0.0f };
    int32_t Clearing = 3;
    int32_t PhysicsType = 2;
};

// UpgradeSceneData takes its scene as a template would, by the members it uses, so no engine
// object is needed. The value 3 in physics means that the upgrade has not changed this object.
struct FakeObject {
    StrongPtr<APINode> type;
    int32_t physics = 3;
    int32_t setterCalls = 0;
    std::vector<std::shared_ptr<FakeObject>> children;

    QEN::WeakPtr<APINode> GetType(bool) const { return type; }
    void Set_PhysicsType(int32_t value)
    {
        physics = value;
        ++setterCalls;
    }
    const std::vector<std::shared_ptr<FakeObject>>& Get_Children() const { return children; }
};

std::shared_ptr<FakeObject> MakeObject(const StrongPtr<APINode>& type)
{
    auto object = std::make_shared<FakeObject>();
    object->type = type;
    return object;
}

// The scene is an object itself, so the physics step applies to it as well as to its children.
// Version 0 is older than all the steps tested.
struct FakeScene : FakeObject {
    int32_t InternalVersion = 0;
    std::shared_ptr<FakeCamera> DefaultCamera = std::make_shared<FakeCamera>();
};

} // namespace

TEST_F(ObjectResourceFixture, StoredScenesAreBroughtUpToDateByTheirVersion)
{
    StrongPtr<APINode> sceneClass = Add(testSpace, "Scene", Enum_APINodeType::E_class);
    StrongPtr<APINode> objectClass = Add(testSpace, "Object", Enum_APINodeType::E_class);
    StrongPtr<APINode> actorClass = Add(testSpace, "Actor", Enum_APINodeType::E_class, 0, objectClass);
    StrongPtr<APINode> lost = Add(testSpace, "Lost", Enum_APINodeType::E_unresolved);
    struct Case {
        int32_t version;
        float alpha;
        int32_t clearing;
        bool physicsWalk;
        int32_t cameraPhysics;
    };
    // Each step has its own limit. Below 100000 a background with an alpha other than 0 sets
    // Clearing to 0; below 100001 the physics values of the tree are reset; below 1001003 the
    // camera's PhysicsType is reset. So 99999 with alpha 0.5 gets all three, 100000 the last two,
    // 1001002 only the camera's, and 1001003 none.
    const Case cases[] = {
        { 99999, 0.5f, 0, true, 0 },
        { 99999, 0.0f, 3, true, 0 },
        { 100000, 0.5f, 3, true, 0 },
        { 100001, 0.5f, 3, false, 0 },
        { 1001002, 0.5f, 3, false, 0 },
        { 1001003, 0.5f, 3, false, 2 },
        { 2000000, 0.5f, 3, false, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        FakeScene scene;
        scene.type = sceneClass;
        scene.InternalVersion = c.version;
        scene.DefaultCamera->BackgroundColor.Alpha = c.alpha;
        auto object = MakeObject(objectClass);
        auto actor = MakeObject(actorClass);
        auto hidden = MakeObject(lost);
        auto belowActor = MakeObject(objectClass);
        auto belowLost = MakeObject(objectClass);
        // The object below the actor shows whether the walk goes on past an exempt object.
        actor->children.push_back(belowActor);
        hidden->children.push_back(belowLost);
        scene.children = { object, actor, hidden };
        // The list names the classes whose own physics value is to be kept.
        Root::UpgradeSceneData(scene, { actorClass });
        // The version is set and not just raised: even 2000000 becomes 1001003.
        EXPECT_EQ(scene.InternalVersion, 1001003);
        EXPECT_EQ(scene.DefaultCamera->Clearing, c.clearing);
        EXPECT_EQ(scene.DefaultCamera->PhysicsType, c.cameraPhysics);
        const int32_t walked = c.physicsWalk ? 0 : 3;
        EXPECT_EQ(scene.physics, walked);
        EXPECT_EQ(object->physics, walked);
        EXPECT_EQ(belowActor->physics, walked);
        // The actor keeps its value while its child is changed, so an exempt class is skipped but
        // its children are still walked.
        EXPECT_EQ(actor->physics, 3);
        EXPECT_EQ(hidden->physics, 3);
        // An object of an unresolved type ends the walk: neither it nor anything below it is
        // changed.
        EXPECT_EQ(belowLost->physics, 3);
    }
    FakeScene withoutCamera;
    withoutCamera.type = sceneClass;
    // At version 0 the camera steps are due, so a missing camera has to be skipped, and the
    // version must be stored all the same.
    withoutCamera.DefaultCamera.reset();
    Root::UpgradeSceneData(withoutCamera, {});
    EXPECT_EQ(withoutCamera.InternalVersion, 1001003);
}
