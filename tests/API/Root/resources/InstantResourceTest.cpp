// Resources made from file paths: names, the shared cache, package entries taken over, and whole-resource file I/O.
#include "API/Root/resources/InstantResource.h"
#include "API/Root/project/Package.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "Base/LogCapture.h"
#include "Engine/PackageReader.h"
#include "ResourceFilesFixture.h"

using namespace QENTest;
using Root::Enum_LogLevel;
using Root::Resource;

namespace {

// A resource class of its own type node, as the typed resources are.
template <int N> class TypedResource : public Resource {
    QEN_OBJECT(TypedResource)
public:
    static StrongPtr<QEN::Abstract> NewAbstract()
    {
        StrongPtr<TypedResource> resource = QEN::NewPtr<TypedResource>();
        resource->Constructor();
        resource->PostInit();
        return resource;
    }

protected:
    TypedResource() = default;
    TypedResource(const TypedResource&) = default;
};

class InstantResources : public ResourceFilesFixture {
protected:
    void SetUp() override
    {
        ResourceFilesFixture::SetUp();
        audio = ResourceClass<0>("Audio");
        image = ResourceClass<1>("Image");
        Root::ResourceFormat::ResourceFormats = { Prototype(Node("Root.RFFilenames")),
            Prototype(Node("Root.RFMemoryFiles")), Prototype(Node("Root.RFNull")) };
    }
    void TearDown() override
    {
        QEN::gPackage.reset();
        ResourceFilesFixture::TearDown();
    }

    template <int N> StrongPtr<APINode> ResourceClass(const String& name)
    {
        StrongPtr<APINode> node = Add(rootSpace, name, Enum_APINodeType::E_class, 0, resourceClass);
        node->Set_NewFunction(&TypedResource<N>::NewAbstract);
        TypedResource<N>::sType = node;
        return node;
    }

    static void PackageWith(const String& path, const String& bytes)
    {
        QEN::gPackage = QEN::NewPtr<Root::Package>();
        Root::PackageEntry& entry = QEN::gPackage->Entries.emplace_back();
        entry.Path = path;
        entry.Data = bytes;
    }

    static StrongPtr<Resource> Make(const QEN::Array<String>& paths, bool requireExisting, bool shared,
        const StrongPtr<APINode>& type, const QEN::Array<String>& contentTypes = {})
    {
        return Root::CreateInstantResource<Resource>(paths, contentTypes, requireExisting, shared, type);
    }

    StrongPtr<APINode> audio;
    StrongPtr<APINode> image;
};

} // namespace

TEST_F(InstantResources, NamedByPrefixTypeAndPaths)
{
    struct Case {
        QEN::Array<String> paths;
        bool image;
        const char* name;
    };
    const Case cases[] = {
        { { "Sounds/Hit.ogg" }, false, "_InstantRes_Root.Audio__Sounds_Hit.ogg" },
        { { "a/b.png", "c.png" }, true, "_InstantRes_Root.Image__a_b.png__c.png" },
        { { "x.png" }, true, "_InstantRes_Root.Image__x.png" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        StrongPtr<Resource> resource = Make(entry.paths, false, false, entry.image ? image : audio);
        ASSERT_TRUE(resource);
        EXPECT_EQ(resource->Name, entry.name);
        ASSERT_EQ(resource->Formats.size(), 1u);
        auto* files = dynamic_cast<Root::RFFilenames*>(resource->Formats[0].Ptr());
        ASSERT_NE(files, nullptr);
        ASSERT_EQ(files->Files.size(), entry.paths.size());
        EXPECT_EQ(files->Files[0].Path, entry.paths[0]);
    }
}

TEST_F(InstantResources, SharedRequestsForTheSamePathsGiveTheSameResource)
{
    StrongPtr<Resource> first = Make({ "shared/one.ogg" }, false, true, audio, { "audio/ogg" });
    StrongPtr<Resource> second = Make({ "shared/one.ogg" }, false, true, audio);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->Formats.size(), 1u);
    EXPECT_EQ(dynamic_cast<Root::RFFilenames*>(first->Formats[0].Ptr())->Files[0].ContentType, "audio/ogg");
    EXPECT_NE(Make({ "shared/one.ogg" }, false, false, audio), first);
}

TEST_F(InstantResources, SharedSinglePathTakesThePackageEntryOver)
{
    PackageWith("packed/logo.png", "PNG bytes");
    StrongPtr<Resource> resource = Make({ "packed/logo.png" }, true, true, image, { "image/png" });
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->Name, "_PackageRes_Root.Image__packed_logo.png");
    auto memory = resource->FindFormatAs<Root::RFMemoryFiles>();
    ASSERT_TRUE(memory);
    ASSERT_EQ(memory->Files.size(), 1u);
    EXPECT_EQ(memory->Files[0].Stream.Get_Data(), "PNG bytes");
    EXPECT_EQ(memory->Files[0].Path, "packed/logo.png");
    EXPECT_EQ(memory->Files[0].ContentType, "image/png");
    EXPECT_TRUE(QEN::gPackage->Entries[0].Data.empty());
    EXPECT_EQ(QEN::gPackage->Entries[0].Path, "packed/logo.png");
    EXPECT_EQ(Make({ "packed/logo.png" }, true, true, image), resource);
}

TEST_F(InstantResources, PackageIsOnlyUsedForOneSharedPath)
{
    PackageWith("pk/a.png", "A");
    QEN::gPackage->Entries.push_back({ "pk/b.png", {}, {}, "B" });
    StrongPtr<Resource> unshared = Make({ "pk/a.png" }, false, false, image);
    EXPECT_EQ(unshared->Name, "_InstantRes_Root.Image__pk_a.png");
    StrongPtr<Resource> pair = Make({ "pk/a.png", "pk/b.png" }, false, true, image);
    EXPECT_EQ(pair->Name, "_InstantRes_Root.Image__pk_a.png__pk_b.png");
    EXPECT_EQ(QEN::gPackage->Entries[0].Data, "A");
    EXPECT_EQ(QEN::gPackage->Entries[1].Data, "B");
}

TEST_F(InstantResources, MissingFilesGiveNullAndAreNotCached)
{
    Write("req/1.wav", "1");
    Write("req/2.wav", "2");
    const QEN::Array<String> paths { "req/1.wav", "req/2.wav", "req/3.wav" };
    EXPECT_FALSE(Make(paths, true, true, audio));
    Write("req/3.wav", "3");
    StrongPtr<Resource> resource = Make(paths, true, true, audio);
    ASSERT_TRUE(resource);
    EXPECT_EQ(Make(paths, true, true, audio), resource);
    // Without requireExisting a resource is made over files that are not there.
    EXPECT_TRUE(Make({ "req/none.wav" }, false, false, audio));
}

TEST_F(InstantResources, ContentTypesMustMatchThePaths)
{
    EXPECT_TRUE(Make({ "ct/a", "ct/b", "ct/c" }, false, false, audio, {}));
    EXPECT_EXIT(Make({ "ct/a" }, false, false, audio, { "x", "y" }), ::testing::ExitedWithCode(1),
        "\\[Fatal\\] Failed assertion: paths.size\\(\\) == contentTypes.size\\(\\) \\|\\| contentTypes.empty\\(\\)");
}

TEST_F(InstantResources, UnresolvedReferenceIsNotConverted)
{
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    StrongPtr<Resource> placeholder = Resource::Func_FindURI("Nowhere/Thing", project, resourceClass);
    ASSERT_TRUE(placeholder->Is_Placeholder());
    QEN::LogCapture log;
    EXPECT_FALSE(Root::ConvertFormat<Resource>(Root::RFMemoryFiles::sType, placeholder, true));
    // Once the project has it, the reference converts the real resource.
    Write("resolved/data.bin", "data");
    StrongPtr<Resource> real = Make({ "resolved/data.bin" }, true, false, audio);
    real->FolderPath = "Nowhere";
    real->Name = "Thing";
    project->Resources.push_back(real);
    auto format = Root::ConvertFormat<Resource>(Root::RFMemoryFiles::sType, placeholder, true);
    ASSERT_TRUE(format) << log.Text();
    EXPECT_EQ(format->Resource.lock(), real);
}

TEST_F(InstantResources, FileReadResourceWantsADerivedResourceClass)
{
    Write("read/a.txt", "a");
    for (const StrongPtr<APINode>& type : { resourceClass, formatClass, StrongPtr<APINode>() }) {
        QEN::LogCapture log;
        EXPECT_FALSE(Root::Filesystem::Func_FileReadResource({ "read/a.txt" }, type));
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid requested resource type to read.")) << log.Text();
    }
    StrongPtr<Resource> resource = Root::Filesystem::Func_FileReadResource({ "read/a.txt" }, audio);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->Name, "_InstantRes_Root.Audio__read_a.txt");
    EXPECT_FALSE(Root::Filesystem::Func_FileReadResource({ "read/missing.txt" }, audio));
}

TEST_F(InstantResources, FileWriteResourceWritesEveryMemoryFile)
{
    Write("copyin/a.txt", "alpha");
    Write("copyin/b.txt", "beta");
    StrongPtr<Resource> resource = Root::Filesystem::Func_FileReadResource({ "copyin/a.txt", "copyin/b.txt" }, audio);
    ASSERT_TRUE(resource);
    std::filesystem::create_directories(ScratchRoot() / "copyout");
    QEN::LogCapture log;
    EXPECT_TRUE(Root::Filesystem::Func_FileWriteResource({ "copyout/a.txt", "copyout/b.txt" }, resource));
    EXPECT_EQ(Read("copyout/a.txt"), "alpha");
    EXPECT_EQ(Read("copyout/b.txt"), "beta");
    // With one path the second file goes to the app root itself, which is no file.
    EXPECT_FALSE(Root::Filesystem::Func_FileWriteResource({ "copyout/c.txt" }, resource));
    EXPECT_EQ(Read("copyout/c.txt"), "alpha");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Could not save file: " + Root::Filesystem::Get_RootPath()))
        << log.Text();
}

TEST_F(InstantResources, FileWriteResourceRefusals)
{
    struct Case {
        StrongPtr<Resource> resource;
        const char* message;
    };
    StrongPtr<Resource> plain = Resource::Func__New();
    StrongPtr<Resource> empty = Make({ "refuse/none.bin" }, false, false, audio);
    const Case cases[] = {
        { nullptr, "No resource provided." },
        { plain, "Invalid resource type to write." },
        { empty, "Resource does not have file representation yet." },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.message);
        QEN::LogCapture log;
        EXPECT_FALSE(Root::Filesystem::Func_FileWriteResource({ "refuse/out.bin" }, entry.resource));
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, entry.message)) << log.Text();
    }
}
