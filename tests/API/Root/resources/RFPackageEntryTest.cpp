// Package entries as a resource format: split entries written by the package tool read here, and packages
// packed here read by the package tool.
#include "API/Root/resources/RFPackageEntry.h"
#include "API/Root/project/Package.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Resource.h"
#include "Base/LogCapture.h"
#include "ResourceFilesFixture.h"
#include "TestPaths.h"

#include <functional>
#include <vector>

using namespace QENTest;
using Root::Enum_LogLevel;
using Root::RFMemoryFiles;
using Root::RFPackageEntry;

namespace {

// Each test ties a resource to a package in the scratch folder, because the path of an entry is
// built from the resource and not given to the format. The package tool's Python code is the
// second opinion on the file layout.
class RFPackageEntries : public ResourceFilesFixture {
protected:
    void SetUp() override
    {
        ResourceFilesFixture::SetUp();
        // The list is static and shared by every resource, so it is replaced as a whole here and
        // not appended to. Conversions in these tests can only use these four types.
        Root::ResourceFormat::ResourceFormats
            = { Prototype(Node("Root.RFFilenames")), Prototype(Node("Root.RFMemoryFiles")),
                  Prototype(Node("Root.RFPackageEntry")), Prototype(Node("Root.RFNull")) };
    }

    // Runs a script with the package tool already imported and returns what std::system gives. A
    // failed Python assert ends the interpreter with a non-zero status, so 0 means that every
    // assert in the script held.
    static int Python(const std::string& script)
    {
        // The tools folder goes to the front of sys.path, so the import takes qenpack from the
        // source tree before any other module of that name. zlib is imported for scripts that work
        // out compressed sizes themselves.
        const std::filesystem::path file = Write("script.py",
            "import sys, zlib\nsys.path.insert(0, '" + QENTest::SourceFolder() + "/tools')\nimport qenpack\n" + script);
        return std::system((std::string(PYTHON_EXECUTABLE) + " " + file.string()).c_str());
    }

    // The folder and name decide the entry path: "Images" and "Pair" give Images/Pair, while an
    // empty folder gives the bare name. The format refers to the package weakly, so the caller has
    // to keep the package alive. An empty package pointer is allowed and gives a format tied to
    // nothing.
    StrongPtr<Root::Resource> PackedResource(
        const StrongPtr<Root::Package>& package, const String& folder, const String& name)
    {
        StrongPtr<Root::Resource> resource = Root::Resource::Func__New();
        resource->FolderPath = folder;
        resource->Name = name;
        StrongPtr<RFPackageEntry> entry = RFPackageEntry::Func__New();
        entry->Package = package;
        // Adding the format also sets its link back to the resource, which it needs to work out
        // its path.
        resource->AddFormat(entry);
        return resource;
    }

    // Makes one memory file per string, in the order given, with content type, name and path left
    // as they are. A literal ends at its first zero byte, so binary content has to come as a
    // std::string with a length.
    static StrongPtr<RFMemoryFiles> Memory(std::initializer_list<std::string> files)
    {
        StrongPtr<RFMemoryFiles> memory = RFMemoryFiles::Func__New();
        for (const std::string& bytes : files)
            memory->Files.emplace_back().Stream.Set_Data(bytes);
        return memory;
    }
};

} // namespace

TEST_F(RFPackageEntries, SplitEntriesOfThePackageToolConvertToMemoryFiles)
{
    Write("tool/project.xml", "<Root/>");
    // A long run of one letter makes the stored size far smaller than the unpacked one, so mixing
    // up the two sizes would show.
    Write("tool/Images/a.bin", std::string(70000, 'a'));
    // The length is needed because the data starts with a zero byte: 1 + 6 letters + 1 = 8.
    // Without it the string would end at once and be empty.
    Write("tool/Images/b.bin", std::string("\0second\xFF", 8));
    Write("tool/empty.bin", "");
    // Each --split names one entry and lists the files that become its parts, in order.
    // Images/b.bin is a part of both entries.
    const std::string command = std::string(PYTHON_EXECUTABLE) + " " + QENTest::SourceFolder() + "/tools/qenpack.py "
        + (ScratchRoot() / "tool").string() + " -o " + (ScratchRoot() / "tool.qen").string()
        + " --split Images/Pair=Images/a.bin,Images/b.bin --split Empty=empty.bin,Images/b.bin";
    // An assertion and not an expectation, since everything below reads the file this command
    // writes.
    ASSERT_EQ(std::system(command.c_str()), 0);
    StrongPtr<Root::Package> package = QEN::NewPtr<Root::Package>();
    ASSERT_TRUE(package->Func_Open((ScratchRoot() / "tool.qen").string()));

    StrongPtr<Root::Resource> pair = PackedResource(package, "Images", "Pair");
    QEN::LogCapture log;
    // The resource holds only the package entry, so the memory files have to come from a
    // conversion that unpacks it.
    StrongPtr<RFMemoryFiles> memory = pair->ConvertFormatAs<RFMemoryFiles>();
    ASSERT_TRUE(memory) << log.Text();
    ASSERT_EQ(memory->Files.size(), 2u);
    EXPECT_EQ(memory->Files[0].Stream.Get_Data(), std::string(70000, 'a'));
    EXPECT_EQ(memory->Files[1].Stream.Get_Data(), std::string("\0second\xFF", 8));
    // The parts come back as bytes alone, so each file gets the general type "binary" and neither
    // a name nor a path.
    for (const Root::ResourceMemoryFile& file : memory->Files) {
        EXPECT_EQ(file.ContentType, "binary");
        EXPECT_TRUE(file.Name.empty());
        EXPECT_TRUE(file.Path.empty());
    }
    EXPECT_EQ(log.Count(), 0u) << log.Text();

    // An empty file packed by the tool does not take the next part's bytes.
    StrongPtr<Root::Resource> empty = PackedResource(package, "", "Empty");
    memory = empty->ConvertFormatAs<RFMemoryFiles>();
    ASSERT_TRUE(memory) << log.Text();
    ASSERT_EQ(memory->Files.size(), 2u);
    EXPECT_EQ(memory->Files[1].Stream.Get_Data(), std::string("\0second\xFF", 8));
    // Only the difference between the parts is checked here. That an empty part unpacks to an
    // empty string is pinned below, for a package written by this code.
    EXPECT_NE(memory->Files[0].Stream.Get_Data(), memory->Files[1].Stream.Get_Data());
}

TEST_F(RFPackageEntries, PackedHereIsReadByThePackageTool)
{
    StrongPtr<Root::Package> package = QEN::NewPtr<Root::Package>();
    // The second argument opens the package for writing, so the file need not exist yet.
    ASSERT_TRUE(package->Func_Open((ScratchRoot() / "packed.qen").string(), true));
    StrongPtr<Root::Resource> resource = PackedResource(package, "Sounds", "Hit");
    StrongPtr<RFPackageEntry> entry = resource->FindFormatAs<RFPackageEntry>();
    // Taken before packing, because the first part is written at the current position, which need
    // not be zero.
    const int64_t start = package->Get_File().Get_Seek();
    QEN::LogCapture log;
    EXPECT_EQ(entry->Func_Import(Memory({ std::string(10, 'x'), std::string(20, 'y') })), Root::FormatSuccess);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    ASSERT_EQ(package->Entries.size(), 1u);
    const Root::PackageEntry& packed = package->Entries[0];
    EXPECT_EQ(packed.Path, "Sounds/Hit");
    ASSERT_EQ(packed.Offsets.size(), 2u);
    // Parts lie back to back with no padding. With stored sizes s0 and s1 they start at start and
    // start + s0, and the file position ends at start + s0 + s1.
    EXPECT_EQ(packed.Offsets[0], start);
    EXPECT_EQ(packed.Offsets[1], start + packed.Sizes[0]);
    EXPECT_EQ(package->Get_File().Get_Seek(), start + packed.Sizes[0] + packed.Sizes[1]);
    // After packing, the bytes are in the file only; the entry in memory keeps just the path,
    // offsets and sizes.
    EXPECT_TRUE(packed.Data.empty());
    // Packing writes the parts but not the table that lists them. The table has to be written, and
    // the file closed, before another program reads the package.
    ASSERT_TRUE(package->Func_WriteEntries());
    package->Get_File().Close();

    // The tool has to find the same path and the same unpacked parts. The last assert shows that
    // each part is compressed on its own and that Sizes holds the compressed length, not the 10
    // and 20 bytes that went in.
    EXPECT_EQ(Python("e = qenpack.read_package(open('" + (ScratchRoot() / "packed.qen").string()
                  + "', 'rb').read())\n"
                    "assert [x['path'] for x in e] == ['Sounds/Hit'], e\n"
                    "assert e[0]['parts'] == [b'x' * 10, b'y' * 20], e[0]['parts']\n"
                    "assert e[0]['sizes'] == [len(zlib.compress(b'x' * 10)), len(zlib.compress(b'y' * 20))]\n"),
        0);
}

TEST_F(RFPackageEntries, PackingTwiceAddsTwoEntriesAndTheFirstIsUnpacked)
{
    StrongPtr<Root::Package> package = QEN::NewPtr<Root::Package>();
    ASSERT_TRUE(package->Func_Open((ScratchRoot() / "twice.qen").string(), true));
    StrongPtr<Root::Resource> resource = PackedResource(package, "", "Twice");
    StrongPtr<RFPackageEntry> entry = resource->FindFormatAs<RFPackageEntry>();
    EXPECT_EQ(entry->Func_Import(Memory({ "first" })), Root::FormatSuccess);
    // Packing again does not replace the earlier entry: a second one with the same path is
    // appended.
    EXPECT_EQ(entry->Func_Import(Memory({ "second" })), Root::FormatSuccess);
    ASSERT_EQ(package->Entries.size(), 2u);
    EXPECT_EQ(package->Entries[1].Path, "Twice");
    StrongPtr<RFMemoryFiles> target = RFMemoryFiles::Func__New();
    // Unpacking looks the entry up by path and takes the first match, so the older bytes win even
    // though the same format object packed the newer ones.
    EXPECT_EQ(entry->Func_Export(target), Root::FormatSuccess);
    ASSERT_EQ(target->Files.size(), 1u);
    EXPECT_EQ(target->Files[0].Stream.Get_Data(), "first");
}

TEST_F(RFPackageEntries, EmptyFileIsPackedAsAPartOfSizeZero)
{
    StrongPtr<Root::Package> package = QEN::NewPtr<Root::Package>();
    ASSERT_TRUE(package->Func_Open((ScratchRoot() / "empty.qen").string(), true));
    StrongPtr<Root::Resource> resource = PackedResource(package, "", "Gap");
    StrongPtr<RFPackageEntry> entry = resource->FindFormatAs<RFPackageEntry>();
    QEN::LogCapture log;
    EXPECT_EQ(entry->Func_Import(Memory({ "", "after" })), Root::FormatSuccess);
    const Root::PackageEntry& packed = package->Entries.at(0);
    // An empty file is stored as no bytes at all. Compressing it would still give a few, since a
    // zlib stream has a header and a checksum.
    EXPECT_EQ(packed.Sizes[0], 0);
    // A part of size zero does not move the position, so both parts share one offset and only the
    // size tells them apart.
    EXPECT_EQ(packed.Offsets[0], packed.Offsets[1]);
    StrongPtr<RFMemoryFiles> target = RFMemoryFiles::Func__New();
    EXPECT_EQ(entry->Func_Export(target), Root::FormatSuccess);
    ASSERT_EQ(target->Files.size(), 2u);
    EXPECT_EQ(target->Files[0].Stream.Get_Data(), "");
    EXPECT_EQ(target->Files[1].Stream.Get_Data(), "after");
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(RFPackageEntries, UnpackingChecksTheEntryAndTheTarget)
{
    StrongPtr<Root::Package> package = QEN::NewPtr<Root::Package>();
    ASSERT_TRUE(package->Func_Open((ScratchRoot() / "checks.qen").string(), true));
    StrongPtr<Root::Resource> resource = PackedResource(package, "A", "B");
    StrongPtr<RFPackageEntry> entry = resource->FindFormatAs<RFPackageEntry>();
    ASSERT_EQ(entry->Func_Import(Memory({ "1", "2" })), Root::FormatSuccess);

    QEN::LogCapture log;
    // The entry has two parts and the target three files. A target that already holds files is not
    // resized to fit, whereas an empty one is filled.
    StrongPtr<RFMemoryFiles> three = Memory({ "", "", "" });
    EXPECT_EQ(entry->Func_Export(three), Root::FormatFailed);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid file list.")) << log.Text();

    // Cleared so that the next check cannot be met by a message from the step before.
    log.Clear();
    // The path is worked out at the time of unpacking, so renaming the resource makes it look for
    // A/Missing although A/B was packed.
    resource->Name = "Missing";
    StrongPtr<RFMemoryFiles> empty = RFMemoryFiles::Func__New();
    // A missing entry still gives FormatSuccess. A caller learns of it from the empty file list
    // and the Error, not from the status.
    EXPECT_EQ(entry->Func_Export(empty), Root::FormatSuccess);
    EXPECT_TRUE(empty->Files.empty());
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Could not find package entry: A/Missing")) << log.Text();

    // A file list is refused in both directions, and the refused import adds nothing: the one
    // entry left is the one packed at the start.
    EXPECT_EQ(entry->Func_Export(Prototype(Node("Root.RFFilenames"))), Root::FormatFailed);
    EXPECT_EQ(entry->Func_Import(Prototype(Node("Root.RFFilenames"))), Root::FormatFailed);
    EXPECT_EQ(package->Entries.size(), 1u);
}

TEST_F(RFPackageEntries, HeldResourcesBorrowTheOwnersPackage)
{
    StrongPtr<Root::Package> package = QEN::NewPtr<Root::Package>();
    ASSERT_TRUE(package->Func_Open((ScratchRoot() / "borrow.qen").string(), true));
    StrongPtr<Root::Resource> form = PackedResource(package, "Forms", "Main");
    // The chain of holders is icon, then button through ParentInstance, then form through Owner.
    // Only the form's format knows the package at the end of it.
    StrongPtr<OwnedInstance> button = QEN::NewPtr<OwnedInstance>();
    button->Name = "Button1";
    button->Owner = form;
    StrongPtr<Root::Resource> icon = Root::Resource::Func__New();
    icon->Name = "Icon";
    icon->ParentInstance = button;
    StrongPtr<RFPackageEntry> entry = RFPackageEntry::Func__New();
    icon->AddFormat(entry);
    // Packed under the held resource's full URI, then found through the owner's package.
    entry->Package = package;
    ASSERT_EQ(entry->Func_Import(Memory({ "icon bytes" })), Root::FormatSuccess);
    // The path joins the holders with colons: Forms/Main, then Button1, then Icon.
    EXPECT_EQ(package->Entries.at(0).Path, "Forms/Main:Button1:Icon");
    // Without its own package the format has to search up the holders when it unpacks.
    entry->Package.reset();
    StrongPtr<RFMemoryFiles> target = RFMemoryFiles::Func__New();
    EXPECT_EQ(entry->Func_Export(target), Root::FormatSuccess);
    // The package found is stored in the format itself, so it has to be reset again before the
    // next search can be tested.
    EXPECT_EQ(entry->Package.lock(), package);
    EXPECT_EQ(target->Files.at(0).Stream.Get_Data(), "icon bytes");

    // A holder without a package of its own (an object kept in the project file) passes the search on to its holder.
    entry->Package.reset();
    StrongPtr<Root::Resource> inlineForm = Root::Resource::Func__New();
    inlineForm->Name = "Inline";
    // This step up goes through ParentResource, so the search has to follow that link as well as
    // ParentInstance and Owner.
    inlineForm->ParentResource = form;
    button->Owner = inlineForm;
    target = RFMemoryFiles::Func__New();
    // Only the status and the package found are checked, not the bytes. As the test before this
    // one shows, FormatSuccess does not prove that an entry of that path exists.
    EXPECT_EQ(entry->Func_Export(target), Root::FormatSuccess);
    EXPECT_EQ(entry->Package.lock(), package);
    button->Owner = form;
}

TEST_F(RFPackageEntries, WithoutAPackageAnywhereUpTheHoldersItIsAnErrorNamingTheResource)
{
    // One way to break the chain of holders. arrange runs on a complete chain, and uri is the name
    // expected in the messages.
    struct Row {
        const char* name;
        std::function<void(Root::Resource& icon, const StrongPtr<OwnedInstance>& button, Root::Resource& form)> arrange;
        // Null where the holders form a loop; the test then asks the resource for its URI.
        const char* uri;
    };
    const std::vector<Row> rows = {
        { "no holder",
            [](Root::Resource& icon, const StrongPtr<OwnedInstance>&, Root::Resource&) { icon.ParentInstance.reset(); },
            "Icon" },
        { "instance without owner",
            [](Root::Resource&, const StrongPtr<OwnedInstance>& button, Root::Resource&) { button->Owner.reset(); },
            "Button1:Icon" },
        { "owner without package entry",
            [](Root::Resource&, const StrongPtr<OwnedInstance>&, Root::Resource& form) { form.Formats.clear(); },
            "Forms/Main:Button1:Icon" },
        { "holders that hold each other",
            [](Root::Resource&, const StrongPtr<OwnedInstance>& button, Root::Resource& form) {
                form.Formats.clear();
                // The button's owner is the form and the form's holder is now the button, so both
                // the search and GetURI have to stop although the chain has no end.
                form.ParentInstance = button;
            },
            nullptr },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The form has a package entry here but with no package in it, so even the untouched part
        // of the chain offers nothing to borrow.
        StrongPtr<Root::Resource> form = PackedResource({}, "Forms", "Main");
        StrongPtr<OwnedInstance> button = QEN::NewPtr<OwnedInstance>();
        button->Name = "Button1";
        button->Owner = form;
        StrongPtr<Root::Resource> icon = Root::Resource::Func__New();
        icon->Name = "Icon";
        icon->ParentInstance = button;
        StrongPtr<RFPackageEntry> entry = RFPackageEntry::Func__New();
        icon->AddFormat(entry);
        row.arrange(*icon, button, *form);
        QEN::LogCapture log;
        StrongPtr<RFMemoryFiles> target = RFMemoryFiles::Func__New();
        // Unlike an entry missing from a package, having no package at all is a failure, and the
        // target stays empty.
        EXPECT_EQ(entry->Func_Export(target), Root::FormatFailed);
        EXPECT_TRUE(target->Files.empty());
        const String uri = row.uri ? String(row.uri) : icon->GetURI();
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "No package holds the entry of resource: " + uri))
            << log.Text();
        // Packing needs a package just as unpacking does but words its message differently, so
        // both can be checked in one log without clearing it.
        EXPECT_EQ(entry->Func_Import(Memory({ "bytes" })), Root::FormatFailed);
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "No package to pack the entry of resource: " + uri))
            << log.Text();
    }
}
