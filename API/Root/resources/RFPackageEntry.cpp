// Root::RFPackageEntry: packing memory files into the package file and unpacking an entry into memory files.
#include "API/Root/resources/RFPackageEntry.h"

#include "API/Root/project/Package.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Resource.h"
#include "Base/Log.h"
#include "Base/Serial.h"

namespace Root {

namespace {

constexpr size_t kMaxFiles = 0x4000000;

constexpr int32_t kMaxHolderDepth = 64;

template <class T> QEN::StrongPtr<T> FormatOf(const Resource& resource)
{
    return resource.FindFormatAs<T>();
}

// The resource whose object holds this one: the owner of the holding instance, else the parent resource.
QEN::StrongPtr<Resource> HolderOf(const Resource& resource)
{
    if (QEN::StrongPtr<Instance> instance = resource.ParentInstance.lock())
        return instance->Get_OwnerResource();
    return resource.ParentResource.lock();
}

} // namespace

QEN::StrongPtr<RFPackageEntry> RFPackageEntry::Func__New()
{
    QEN::StrongPtr<RFPackageEntry> format = QEN::NewPtr<RFPackageEntry>();
    format->Constructor();
    format->PostInit();
    return format;
}

bool RFPackageEntry::Func_CanImport(const TypeHandle& sourceType)
{
    return TypeIsA<RFMemoryFiles>(sourceType);
}

bool RFPackageEntry::Func_CanExport(const TypeHandle& destinationType)
{
    return TypeIsA<RFMemoryFiles>(destinationType);
}

bool RFPackageEntry::FindPackage()
{
    if (Package.lock())
        return true;
    Root::Resource* resource = CheckResource();
    // A resource held by another resource's object (a sprite's model) reads the package of the nearest holder that
    // has one. A holder without a package entry of its own (an object kept in the project file) passes the search
    // on to its own holder; the climb is bounded, so a chain that loops ends.
    QEN::StrongPtr<Root::Resource> holder = HolderOf(*resource);
    for (int32_t depth = 0; holder && depth < kMaxHolderDepth; ++depth) {
        if (QEN::StrongPtr<RFPackageEntry> holderEntry = FormatOf<RFPackageEntry>(*holder)) {
            if (QEN::StrongPtr<Root::Package> package = holderEntry->Package.lock()) {
                Package = package;
                return true;
            }
        }
        holder = HolderOf(*holder);
    }
    QEN::LogError("No package holds the entry of resource: " + resource->GetURI());
    return false;
}

int32_t RFPackageEntry::Func_Import(const FormatHandle& source)
{
    QEN::StrongPtr<Root::Package> package = Package.lock();
    if (!package) {
        QEN::LogError("No package to pack the entry of resource: " + CheckResource()->GetURI());
        return FormatFailed;
    }
    QEN::StrongPtr<RFFilenames> files = FormatOf<RFFilenames>(*package);
    Stream& destination = QEN::CheckPointer(files)->Files.at(0).Stream;
    PackageEntry entry;
    entry.Path = CheckResource()->GetURI();
    if (!TypeIsA<RFMemoryFiles>(TypeOf(source)))
        return FormatFailed;
    RFMemoryFiles* memory = CheckedAs<RFMemoryFiles>(source);
    const size_t count = memory->Files.size();
    entry.Offsets.assign(count, -1);
    entry.Sizes.assign(count, 0);
    bool packed = true;
    for (size_t i = 0; i < count; ++i) {
        entry.Offsets[i] = destination.Get_Seek();
        StreamMemory& bytes = memory->Files[i].Stream;
        bytes.Set_Seek(0);
        // An empty file has nothing to compress: it is stored as a part of size 0.
        if (bytes.Get_Size() > 0 && !bytes.Func_Compress(destination, -1, -1))
            packed = false;
        entry.Sizes[i] = destination.Get_Seek() - entry.Offsets[i];
    }
    package->Entries.push_back(entry);
    // A file that could not be packed is lost: the entry stays, but the import failed.
    return packed ? FormatSuccess : FormatFailed;
}

int32_t RFPackageEntry::Func_Export(const FormatHandle& destination)
{
    if (!FindPackage())
        return FormatFailed;
    QEN::StrongPtr<Root::Package> package = Package.lock();
    QEN::StrongPtr<RFMemoryFiles> memoryFiles = FormatOf<RFMemoryFiles>(*package);
    QEN::StrongPtr<RFFilenames> fileList = FormatOf<RFFilenames>(*package);
    const String uri = CheckResource()->GetURI();
    PackageEntry entry;
    if (const PackageEntry* found = package->Func_FindEntry(uri))
        entry = *found;
    else
        QEN::LogError("Could not find package entry: " + uri);
    Stream& source = memoryFiles ? static_cast<Stream&>(memoryFiles->Files.at(0).Stream)
                                 : static_cast<Stream&>(QEN::CheckPointer(fileList)->Files.at(0).Stream);
    if (!TypeIsA<RFMemoryFiles>(TypeOf(destination)))
        return FormatFailed;
    RFMemoryFiles* target = CheckedAs<RFMemoryFiles>(destination);
    const size_t count = entry.Offsets.size();
    if (count > kMaxFiles) {
        QEN::LogError("Invalid count value for package.");
        return FormatFailed;
    }
    if (target->Files.empty()) {
        for (size_t i = 0; i < count; ++i)
            target->Files.emplace_back().ContentType = "binary";
    }
    if (target->Files.size() != count) {
        QEN::LogError("Invalid file list.");
        return FormatFailed;
    }
    bool unpacked = true;
    for (size_t i = 0; i < count; ++i) {
        StreamMemory& bytes = target->Files[i].Stream;
        bytes.Func_Clear();
        // A part of size 0 was an empty file: inflating there would take the next part's data.
        if (i < entry.Sizes.size() && entry.Sizes[i] == 0)
            continue;
        source.Set_Seek(entry.Offsets[i]);
        if (!source.Func_Decompress(bytes, -1))
            unpacked = false;
        bytes.Set_Seek(0);
    }
    return unpacked ? FormatSuccess : FormatFailed;
}

void RFPackageEntry::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    ResourceFormat::Serialize(serial);
}

void RFPackageEntry::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    ResourceFormat::Overwrite(other);
    if (const auto* source = dynamic_cast<const RFPackageEntry*>(other.Ptr()))
        Package = source->Package;
}

} // namespace Root
