// The resource record: URIs, application nodes, placeholders, the resource list, cloning and the stored layout.
#include "API/Root/resources/Resource.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "ResourceFixture.h"

using namespace QENTest;
using Root::Enum_LogLevel;
using Root::Resource;

namespace {

class ResourceModel : public ResourceFixture {
protected:
    // Goes through Func__New, which also enters the resource in SystemInfo::Resources; the list
    // tests depend on that.
    StrongPtr<Resource> Make(const String& folder, const String& name)
    {
        StrongPtr<Resource> resource = Resource::Func__New();
        resource->FolderPath = folder;
        resource->Name = name;
        return resource;
    }

    bool Listed(const StrongPtr<Resource>& resource) const
    {
        // The list holds weak entries, so each is locked and compared by identity. Pass a live
        // resource: an expired entry locks to an empty handle and would equal an empty argument.
        for (const auto& entry : Root::SystemInfo::Resources) {
            if (entry.lock() == resource)
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(ResourceModel, URIsIdentifiersAndApplicationNodeNames)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* uri;
        const char* identifier;
        const char* nodeName;
    };
    const Case cases[] = {
        { "", "Logo", "Logo", "Logo", "App" },
        { "", "My Logo", "My Logo", "My_Logo", "App" },
        { "Images/UI", "Logo", "Images/UI/Logo", "Images.UI.Logo", "App.Images.UI" },
        { "Images/UI", "My Logo", "Images/UI/My Logo", "Images.UI.My_Logo", "App.Images.UI" },
        { "Big Folder", "a b c", "Big Folder/a b c", "Big_Folder.a_b_c", "App.Big Folder" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.uri);
        StrongPtr<Resource> resource = Make(entry.folder, entry.name);
        EXPECT_EQ(resource->GetURI(), entry.uri);
        EXPECT_EQ(resource->Get_AppNodeIdentifier(), entry.identifier);
        resource->Func_UpdateAPI("App", "");
        ASSERT_TRUE(resource->API);
        // The node stands for the folder, so the resource's own name is not part of it, and an
        // empty folder leaves just "App".
        EXPECT_EQ(resource->API->Name, entry.nodeName);
    }
}

// A URI is built outwards from the resource: each holder puts its own part in front, joined by a
// colon. Here the form holds the button and the button holds the logo, which gives three parts.
TEST_F(ResourceModel, URIChainsTheOwnersOfHeldResources)
{
    StrongPtr<Resource> form = Make("Forms", "Main");
    StrongPtr<OwnedInstance> button = QEN::NewPtr<OwnedInstance>();
    button->Name = "Button1";
    button->Owner = form;
    StrongPtr<Resource> logo = Make("Images/UI", "Logo");
    logo->ParentInstance = button;
    EXPECT_EQ(logo->GetURI(), "Forms/Main:Button1:Images/UI/Logo");
    // Without its owner the button still counts as a holder, so only the "Forms/Main" part goes.
    button->Owner.reset();
    EXPECT_EQ(logo->GetURI(), "Button1:Images/UI/Logo");
    // Cleared before the next step, or the URI of the frame would begin with "Button1:" as well.
    logo->ParentInstance.reset();
    StrongPtr<Resource> inner = Make("", "Frame");
    inner->ParentResource = logo;
    EXPECT_EQ(inner->GetURI(), "Images/UI/Logo:Frame");
    // Holders that a script makes hold each other give a long URI, not a stack overflow.
    logo->ParentResource = inner;
    // The number of rounds is left open. One round adds the 21 characters of the tail, so the
    // bound of 2000 leaves room for about 95 rounds.
    const String looped = inner->GetURI();
    const String tail = ":Images/UI/Logo:Frame";
    // Must stop the test on failure: with a shorter URI the unsigned subtraction below would wrap
    // and substr would throw.
    ASSERT_GT(looped.size(), tail.size());
    EXPECT_EQ(looped.substr(looped.size() - tail.size()), tail);
    EXPECT_LT(looped.size(), 2000u);
}

TEST_F(ResourceModel, ApplicationMemberNodeNamesTheResourceAndItsType)
{
    StrongPtr<Resource> resource = Make("Images/UI", "My Logo");
    resource->Func_UpdateAPI("App", "");
    // The count is asserted before the first child is taken, since an empty list has no element 0.
    ASSERT_EQ(resource->API->Children.size(), 1u);
    StrongPtr<APINode> member = resource->API->Children[0];
    EXPECT_EQ(member->Name, "My Logo");
    EXPECT_EQ(member->NodeType, int32_t(Enum_APINodeType::E_property));
    EXPECT_EQ(member->GeneratedFlags, int32_t(Root::Enum_APINodeGeneratedFlags::E_resource));
    // Compared as a whole, so a further flag on the member fails the test as surely as a missing
    // one.
    EXPECT_EQ(
        member->Flags, int32_t(Root::Enum_APINodeFlags::E_pointer) | int32_t(Root::Enum_APINodeFlags::E_transient));
    EXPECT_EQ(member->Type.lock(), resourceClass);
    EXPECT_EQ(member->Parent.lock(), resource->API);
    EXPECT_TRUE(member->Get_Description().empty());
    // The second update must reuse the member: there is still one child, and the handle taken
    // earlier sees the new text. The description is the quoted URI, a comma and the given text.
    resource->Func_UpdateAPI("App", "the logo");
    ASSERT_EQ(resource->API->Children.size(), 1u);
    EXPECT_EQ(member->Get_Description(), "\"Images/UI/My Logo\", the logo");
    // An empty text leaves the earlier description alone instead of clearing it.
    resource->Func_UpdateAPI("App", "");
    EXPECT_EQ(member->Get_Description(), "\"Images/UI/My Logo\", the logo");
    // A static switch, so it is turned off straight after the one call that needs it. While it is
    // on, the member gets a flat name in which a slash becomes two underscores and a space one:
    // "Images/UI/My Logo" ends as "Res__Images__UI__My_Logo".
    APINode::sReadingDescription = true;
    resource->Func_UpdateAPI("App", "");
    APINode::sReadingDescription = false;
    EXPECT_EQ(member->Name, "Res__Images__UI__My_Logo");
}

TEST_F(ResourceModel, ResourceListHoldsLiveResourcesOnly)
{
    StrongPtr<Resource> first = Make("", "One");
    StrongPtr<Resource> second = Make("", "Two");
    EXPECT_TRUE(Listed(first));
    EXPECT_TRUE(Listed(second));
    EXPECT_EQ(Root::SystemInfo::Resources.size(), 2u);
    // This was the only strong handle, so the resource dies here. The list must shrink to one
    // entry, not keep an expired one.
    first.reset();
    ASSERT_EQ(Root::SystemInfo::Resources.size(), 1u);
    EXPECT_EQ(Root::SystemInfo::Resources[0].lock(), second);
}

// All three resources are named "Logo" and differ only in folder, so a look-up that compared names
// alone would return the first for every case. "Logo" must reach index 2, the one without a
// folder.
TEST_F(ResourceModel, FindURISearchesTheProjectExactly)
{
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    for (auto [folder, name] : { std::pair { "Images/UI", "Logo" }, { "Images", "Logo" }, { "", "Logo" } })
        project->Resources.push_back(Make(folder, name));
    const std::pair<const char*, int> cases[] = {
        { "Images/UI/Logo", 0 },
        { "Images/Logo", 1 },
        { "Logo", 2 },
    };
    QEN::LogCapture log;
    for (const auto& [uri, index] : cases) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(Resource::Func_FindURI(uri, project, resourceClass), project->Resources[index]);
        // The type is optional when the resource exists; both forms must give the same object and
        // log nothing.
        EXPECT_EQ(Resource::Func_FindURI(uri, project), project->Resources[index]);
    }
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    // An empty URI gives an empty handle even with a type, where another unmatched URI would get a
    // placeholder.
    EXPECT_FALSE(Resource::Func_FindURI("", project, resourceClass));
    EXPECT_EQ(log.Count(), 0u);
}

// The first look-up makes the placeholder and the second must return the same object, so that
// references to one missing URI share a target. The URI is split at its last slash: "A/B/C"
// becomes folder "A/B" and name "C".
TEST_F(ResourceModel, UnknownURIGivesOnePlaceholderThatIsNotListed)
{
    const size_t listed = Root::SystemInfo::Resources.size();
    StrongPtr<Resource> first = Resource::Func_FindURI("A/B/C", nullptr, resourceClass);
    StrongPtr<Resource> second = Resource::Func_FindURI("A/B/C", nullptr, resourceClass);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->Name, "C");
    EXPECT_EQ(first->FolderPath, "A/B");
    // Unlike a resource from Make, a placeholder must not add to the list of resources.
    EXPECT_EQ(Root::SystemInfo::Resources.size(), listed);
    EXPECT_FALSE(Root::SystemInfo::UnresolvedResource);
}

TEST_F(ResourceModel, PlaceholderCarriesItsDomainAndWarnsWhileAProjectRuns)
{
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    // Setting the application project is what counts as running. The log is captured only
    // afterwards, so it holds the messages of the look-up alone.
    Root::SystemInfo::Set_AppProject(project);
    QEN::LogCapture log;
    StrongPtr<Resource> placeholder = Resource::Func_FindURI("Sounds/Hit", project, resourceClass);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Missing domain for unresolved resource: Sounds/Hit"));
    // The project passed to the look-up is kept on the placeholder as its domain, although the
    // warning is given too.
    EXPECT_EQ(placeholder->UnresolvedDomain.lock(), project);
    EXPECT_TRUE(placeholder->Is_Placeholder());
}

// A URI that matches nothing and comes without a type has nothing to stand in for it: no handle, the look-up's own
// warning while a project runs, and no placeholder left behind for a later typed look-up to trip over.
TEST_F(ResourceModel, UnknownURIWithoutATypeGivesNoHandle)
{
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    project->Resources.push_back(Make("Sounds", "Hit"));
    struct Case {
        const char* uri;
        bool running;
        bool withDomain;
    };
    // The last two cases differ only in the domain passed, and both must give the same single
    // warning. The first has no running project and must stay silent.
    const Case cases[] = {
        { "Nowhere", false, false },
        { "Sounds/Miss", true, true },
        { "Sounds/Miss", true, false },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.uri) + (entry.running ? " running" : "") + (entry.withDomain ? " domain" : ""));
        Root::SystemInfo::Set_AppProject(entry.running ? project : nullptr);
        QEN::LogCapture log;
        EXPECT_FALSE(Resource::Func_FindURI(entry.uri, entry.withDomain ? project : nullptr, nullptr));
        EXPECT_FALSE(Root::SystemInfo::UnresolvedResource);
        // The table of placeholders is checked by URI as well, since an empty return value alone
        // would not show an entry left in it.
        EXPECT_FALSE(Root::SystemInfo::UnresolvedResources.Get(entry.uri));
        if (entry.running) {
            EXPECT_EQ(log.Count(), 1u) << log.Text();
            EXPECT_TRUE(
                log.Contains(Enum_LogLevel::E_Warning, String("Missing domain for unresolved resource: ") + entry.uri));
        } else {
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        }
    }
    Root::SystemInfo::Set_AppProject(nullptr);
    // The resource that is there is still found without a type, and a typed look-up of the missing one still
    // gets its placeholder.
    EXPECT_EQ(Resource::Func_FindURI("Sounds/Hit", project, nullptr), project->Resources[0]);
    StrongPtr<Resource> placeholder = Resource::Func_FindURI("Sounds/Miss", project, resourceClass);
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->Is_Placeholder());
}

TEST_F(ResourceModel, StoredReferencesResolveThroughTheTypeNode)
{
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    project->Resources.push_back(Make("Texts", "Greeting"));
    // The look-up is reached through the class node instead of by a direct call to Resource, and
    // must find the same object.
    EXPECT_EQ(resourceClass->Func_CallFindURI("Texts/Greeting", project, resourceClass), project->Resources[0]);
}

TEST_F(ResourceModel, CloneCopiesFormatsPointingBackAndIsNotListed)
{
    StrongPtr<Resource> source = Make("Images", "Logo");
    StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    memory->Files.emplace_back().Stream.Set_Data("bytes");
    source->AddFormat(memory);
    source->MutedFormats.push_back(Root::RFMemoryFiles::Func__New());
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    source->Project = project;
    // Counted after the source is complete, so that only the clone could change the number.
    const size_t listed = Root::SystemInfo::Resources.size();
    StrongPtr<Resource> clone = QEN::StaticCast<Resource>(source->AbstractClone());
    EXPECT_EQ(Root::SystemInfo::Resources.size(), listed);
    ASSERT_EQ(clone->Formats.size(), 1u);
    // The format is copied, not shared, and the copy's link leads to the clone. A link still
    // leading to the source would tie the clone's data to the wrong resource.
    EXPECT_NE(clone->Formats[0], source->Formats[0]);
    EXPECT_EQ(clone->Formats[0]->Resource.lock(), clone);
    // Muted formats and the project link stay behind; the folder and the name come along, as the
    // URI below shows.
    EXPECT_TRUE(clone->MutedFormats.empty());
    EXPECT_FALSE(clone->Project.lock());
    EXPECT_EQ(clone->GetURI(), "Images/Logo");
    // The cast shows that cloning kept the concrete class of the format, not just its base part.
    auto* copied = dynamic_cast<Root::RFMemoryFiles*>(clone->Formats[0].Ptr());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Files.at(0).Stream.Get_Data(), "bytes");
}

// The two resources start out equal and are changed one side at a time, so each expectation turns
// on a single difference. Two separately made empty formats must count as equal.
TEST_F(ResourceModel, EqualityComparesFormatsByValue)
{
    StrongPtr<Resource> a = Make("Images", "Logo");
    StrongPtr<Resource> b = Make("Images", "Logo");
    EXPECT_TRUE(Resource::Equal(*a, *b));
    a->AddFormat(Root::RFMemoryFiles::Func__New());
    EXPECT_FALSE(Resource::Equal(*a, *b));
    b->AddFormat(Root::RFMemoryFiles::Func__New());
    EXPECT_TRUE(Resource::Equal(*a, *b));
    QEN::StaticCast<Root::RFMemoryFiles>(b->Formats[0])->Files.emplace_back().Path = "x";
    EXPECT_FALSE(Resource::Equal(*a, *b));
    // Sharing one format object removes the difference in Path, which leaves the tag as the only
    // reason for the last inequality.
    b->Formats[0] = a->Formats[0];
    b->Tags.push_back("tag");
    EXPECT_FALSE(Resource::Equal(*a, *b));
}

// Finished follows the state of the formats: one pending format is enough to make it false, and
// Func_Finish on that format makes it true again with no call on the resource.
TEST_F(ResourceModel, FinishedWhileNoFormatIsPending)
{
    StrongPtr<Resource> resource = Make("", "Data");
    StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    resource->AddFormat(memory);
    EXPECT_TRUE(resource->Get_Finished());
    memory->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    EXPECT_FALSE(resource->Get_Finished());
    memory->Func_Finish();
    EXPECT_TRUE(resource->Get_Finished());
}

TEST_F(ResourceModel, WrittenAndReadBackAsAProjectMember)
{
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    StrongPtr<Resource> resource = Make("Texts", "Greeting");
    // The fields get values that a fresh resource is unlikely to have, so one lost in the file
    // shows up after reading.
    resource->Description = "hello";
    resource->AutoLoad = true;
    resource->ID = 7;
    resource->Tags = { "a", "b" };
    StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    memory->Files.emplace_back().Stream.Set_Data("Hello, world");
    resource->AddFormat(memory);
    project->Resources.push_back(resource);

    QEN::SerialXMLWrite writer;
    project->Serialize(&writer);
    String xml;
    writer.Print(xml);
    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    // Checked before anything is read, so that a malformed text is reported as such and not as
    // missing fields.
    ASSERT_FALSE(reader.HasError()) << reader.GetError();
    StrongPtr<Root::Project> read = Root::Project::Func__New();
    QEN::LogCapture log;
    read->Serialize(&reader);
    ASSERT_EQ(read->Resources.size(), 1u) << xml;
    StrongPtr<Resource> copy = read->Resources[0];
    EXPECT_EQ(copy->GetURI(), "Texts/Greeting");
    EXPECT_EQ(copy->Description, "hello");
    EXPECT_TRUE(copy->AutoLoad);
    EXPECT_EQ(copy->ID, 7);
    EXPECT_EQ(copy->Tags, (QEN::Array<String> { "a", "b" }));
    // The links are made while reading: the copy belongs to the project it was read into, and its
    // format belongs to the copy.
    EXPECT_EQ(copy->Project.lock(), read);
    ASSERT_EQ(copy->Formats.size(), 1u);
    EXPECT_EQ(copy->Formats[0]->Resource.lock(), copy);
    auto* files = dynamic_cast<Root::RFMemoryFiles*>(copy->Formats[0].Ptr());
    ASSERT_NE(files, nullptr) << xml;
    EXPECT_EQ(files->Files.at(0).Stream.Get_Data(), "Hello, world");
    EXPECT_EQ(Resource::Func_FindURI("Texts/Greeting", read, resourceClass), copy);
}

// Two classes derive from the format class but can give no prototype: one has no creator, and the
// creator of the other makes a Resource. Neither may appear among the names, and the two together
// may log only one message.
TEST_F(ResourceModel, PrototypesFollowTheTreeAndSkipClassesWithoutACreator)
{
    StrongPtr<APINode> pending = Add(testSpace, "NoCreator", Enum_APINodeType::E_class, 0, formatClass);
    StrongPtr<APINode> wrong = Add(testSpace, "Wrong", Enum_APINodeType::E_class, 0, formatClass);
    wrong->Set_NewFunction(&Resource::NewAbstract);
    QEN::LogCapture log;
    Root::MakeFormatPrototypes();
    std::vector<String> names;
    for (const auto& prototype : Root::ResourceFormat::ResourceFormats)
        names.push_back(Root::NodeOf(prototype->GetType())->GetURI());
    // Compared as an ordered list, so this also holds the prototypes to the order in which SetUp
    // added the classes.
    EXPECT_EQ(names,
        (std::vector<String> { "Root.RFNull", "Root.RFFilenames", "Root.RFMemoryFiles", "Root.RFTemporaryFiles",
            "Root.RFPackageEntry", "Root.RFInternal" }));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Resource format not registered.")) << log.Text();
    EXPECT_EQ(log.Count(), 1u) << log.Text();
}

// The stored data is built by hand: three empty strings, each a four-byte length of 0, then the
// count. That makes 12 zero bytes and 4 more, which for 1677722 are 9A 99 19 00.
TEST_F(ResourceModel, StoredFormatCountsAreBounded)
{
    struct Case {
        int32_t count;
        bool refused;
    };
    for (const Case& entry : { Case { 1677722, true }, Case { 0, false } }) {
        SCOPED_TRACE(entry.count);
        String data;
        for (const char* text : { "", "", "" })
            data += String(4, '\0') + text;
        // Written lowest byte first. The value is made unsigned before the shift, so no sign bits
        // come into it.
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>((static_cast<uint32_t>(entry.count) >> (8 * i)) & 0xFF));
        StrongPtr<Resource> resource = Make("", "Kept");
        resource->AddFormat(Root::RFMemoryFiles::Func__New());
        QEN::SerialBinaryRead reader(&data);
        QEN::LogCapture log;
        resource->Serialize(&reader);
        EXPECT_EQ(log.Contains(Enum_LogLevel::E_Error, "Invalid count value for Formats: 1677722"), entry.refused)
            << log.Text();
        // A refused count leaves the format that was there, while a valid count of 0 replaces the
        // list with an empty one.
        EXPECT_EQ(resource->Formats.size(), entry.refused ? 1u : 0u);
    }
}

// The same empty resource is written twice, and only the parent differs. Under another resource
// the missing data is an error; under a project it passes without a message.
TEST_F(ResourceModel, SubResourceWithoutDataIsReportedWhenWritten)
{
    StrongPtr<Resource> owner = Make("", "Owner");
    StrongPtr<Resource> inner = Make("", "Inner");
    QEN::SerialXMLWrite writer;
    writer.SetParentObject(owner);
    QEN::LogCapture log;
    inner->Serialize(&writer);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Writing out sub-resource without any data.")) << log.Text();
    // Cleared so that the count at the end covers the second writing only.
    log.Clear();
    QEN::SerialXMLWrite projectWriter;
    projectWriter.SetParentObject(Root::Project::Func__New());
    inner->Serialize(&projectWriter);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(ResourceModel, ReadUnderAnotherResourceTakesTheParentAndKeepsItsURI)
{
    StrongPtr<Resource> owner = Make("Sheets", "Main");
    StrongPtr<Resource> inner = Make("", "Frame");
    inner->AddFormat(Root::RFMemoryFiles::Func__New());
    QEN::SerialXMLWrite writer;
    // Written with no parent set, so the parent seen after reading can come only from the reader.
    inner->Serialize(&writer);
    String xml;
    writer.Print(xml);
    StrongPtr<Resource> read = Make("", "");
    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    // The parent must be known before Serialize runs. The stored resource is just "Frame"; the
    // part in front of the colon comes from the live owner.
    reader.SetParentObject(owner);
    read->Serialize(&reader);
    EXPECT_EQ(read->ParentResource.lock(), owner);
    EXPECT_FALSE(read->Project.lock());
    EXPECT_EQ(read->GetURI(), "Sheets/Main:Frame");
}

TEST_F(ResourceModel, IntentsAreStoredByURIAndFoundAgain)
{
    StrongPtr<APINode> image = Add(rootSpace, "Image", Enum_APINodeType::E_class, 0, resourceClass);
    StrongPtr<Resource> resource = Make("", "Icon");
    resource->AddFormat(Root::RFMemoryFiles::Func__New());
    resource->Set_Intents({ image });
    QEN::SerialXMLWrite writer;
    resource->Serialize(&writer);
    String xml;
    writer.Print(xml);
    // The text must hold the URI of the type node, because the link itself means nothing outside
    // this run.
    EXPECT_NE(xml.find("Root.Image"), String::npos) << xml;
    StrongPtr<Resource> read = Make("", "");
    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    read->Serialize(&reader);
    ASSERT_EQ(read->Get_Intents().size(), 1u) << xml;
    // Reads the stored link directly; Get_Intents, used above, may look a lost node up again.
    EXPECT_EQ(read->Intents[0].lock(), image);

    // A node that went away is looked up again by the URI kept beside it.
    resource->Intents[0].reset();
    // The node is still in the tree under Root, so the look-up by "Root.Image" has something to
    // find.
    EXPECT_EQ(resource->Get_Intents()[0].lock(), image);
}

TEST_F(ResourceModel, ADamagedIntentsCountKeepsTheLinksThatAreThere)
{
    StrongPtr<APINode> image = Add(rootSpace, "Image", Enum_APINodeType::E_class, 0, resourceClass);
    StrongPtr<APINode> sound = Add(rootSpace, "Sound", Enum_APINodeType::E_class, 0, resourceClass);
    StrongPtr<Resource> resource = Make("", "Icon");
    resource->Set_Intents({ image, sound });
    String data;
    QEN::SerialBinaryWrite writer(&data);
    resource->Serialize(&writer);
    {
        // The undamaged data is read first, to show that both links survive and that a failure
        // further down comes from the damage.
        StrongPtr<Resource> read = Make("", "");
        QEN::SerialBinaryRead reader(&data);
        read->Serialize(&reader);
        ASSERT_EQ(read->Get_Intents().size(), 2u);
        EXPECT_EQ(read->Intents[1].lock(), sound);
    }

    // The count claims millions of links, and the bytes end after the two stored ones.
    auto bytesOf = [](int32_t value) { return String(reinterpret_cast<const char*>(&value), sizeof value); };
    // A count of 2, then each URI behind its length; both URIs are 10 characters long, which makes
    // 32 bytes in all.
    const String links = bytesOf(2) + bytesOf(10) + "Root.Image" + bytesOf(10) + "Root.Sound";
    const size_t at = data.find(links);
    ASSERT_NE(at, String::npos);
    // Cutting 4 bytes off the links removes the true count, and the false one takes its place.
    // Whatever followed the links is dropped too, so the third link already runs past the end.
    String damaged = data.substr(0, at) + bytesOf(5000000) + links.substr(4);
    StrongPtr<Resource> read = Make("", "");
    QEN::LogCapture log;
    QEN::SerialBinaryRead reader(&damaged);
    read->Serialize(&reader);
    // Reading must stop at the first link that is not there, keeping the two before it and not
    // growing the list to the claimed size.
    ASSERT_EQ(read->Intents.size(), 2u);
    EXPECT_EQ(read->Intents[0].lock(), image);
    EXPECT_EQ(read->Intents[1].lock(), sound);
    // One message for the whole overrun, not one for each link that is missing.
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_NE(log.Text().find("read overrun"), String::npos) << log.Text();
}
