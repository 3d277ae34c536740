// The instant resource builder with its cache, and the conversion of plain resources that resolves references.
#include "API/Root/resources/InstantResource.h"

#include "API/Root/project/Filesystem.h"
#include "API/Root/project/Package.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/tree/APINode.h"
#include "Base/Assert.h"
#include "Base/Files.h"
#include "Base/StringUtil.h"
#include "Engine/PackageReader.h"

#include <map>
#include <new>
#include <optional>

namespace Root {

namespace {

using Cache = std::map<QEN::Array<String>, QEN::StrongPtr<Resource>>;

// Resources in the cache live until the process ends: it is built in place and never destroyed, so that no
// resource is destroyed after the lists it leaves in its destructor.
Cache& InstantCache()
{
    alignas(Cache) static unsigned char storage[sizeof(Cache)];
    static Cache* cache = ::new (storage) Cache();
    return *cache;
}

String ResourceName(const char* prefix, const QEN::StrongPtr<APINode>& type, const QEN::Array<String>& paths)
{
    String joined;
    for (size_t i = 0; i < paths.size(); ++i)
        joined += (i ? "__" : "") + paths[i];
    return prefix + QEN::ReplaceAll(type->GetURI(), ":", "_") + "__" + QEN::ReplaceAll(joined, "/", "_");
}

QEN::StrongPtr<Resource> NewResource(const QEN::StrongPtr<APINode>& type)
{
    QEN::StrongPtr<QEN::Abstract> made = QEN::CheckPointer(type)->Func_New();
    if (!dynamic_cast<Resource*>(made.Ptr()))
        QEN::ReportNullPointer(&Resource::sType);
    return QEN::StaticCast<Resource>(made);
}

// The package resource of one path: the entry's bytes move into a memory file. Null when no entry has the path.
QEN::StrongPtr<Resource> FromPackage(
    const String& path, const QEN::Array<String>& contentTypes, const QEN::StrongPtr<APINode>& type)
{
    if (!QEN::gPackage)
        return {};
    PackageEntry* entry = nullptr;
    for (PackageEntry& candidate : QEN::gPackage->Entries) {
        if (candidate.Path == path) {
            entry = &candidate;
            break;
        }
    }
    if (!entry)
        return {};
    QEN::StrongPtr<RFMemoryFiles> memory = RFMemoryFiles::Func__New();
    ResourceMemoryFile& file = memory->Files.emplace_back();
    file.Path = path;
    if (!contentTypes.empty())
        file.ContentType = contentTypes[0];
    file.Stream.Set_Data(std::move(entry->Data));
    entry->Data.clear();
    QEN::StrongPtr<Resource> resource = NewResource(type);
    resource->Name = ResourceName("_PackageRes_", type, { path });
    resource->AddFormat(memory);
    return resource;
}

// Whether every listed file is there. A path the sandbox refuses is a file that is not there: the caller asked only
// whether it can be loaded, so the refusal is not reported.
bool FilesExist(const RFFilenames& files)
{
    for (const ResourceFilename& file : files.Files) {
        const std::optional<String> resolved = Filesystem::ResolvePathQuietly(file.Path);
        if (!resolved || !QEN::PathExists(*resolved) || QEN::IsFolder(*resolved))
            return false;
    }
    return true;
}

} // namespace

namespace detail {

QEN::StrongPtr<Resource> MakeInstantResource(const QEN::Array<String>& paths, const QEN::Array<String>& contentTypes,
    bool requireExisting, bool shared, const QEN::StrongPtr<APINode>& type)
{
    if (!(paths.size() == contentTypes.size() || contentTypes.empty()))
        QEN::FailAssertion("paths.size() == contentTypes.size() || contentTypes.empty()");
    if (shared) {
        QEN::StrongPtr<Resource>& cached = InstantCache()[paths];
        if (cached)
            return cached;
        if (paths.size() == 1) {
            if (QEN::StrongPtr<Resource> resource = FromPackage(paths[0], contentTypes, type)) {
                cached = resource;
                return resource;
            }
        }
    }
    QEN::StrongPtr<RFFilenames> files = RFFilenames::Func__New();
    for (size_t i = 0; i < paths.size(); ++i) {
        ResourceFilename& file = files->Files.emplace_back();
        file.Path = paths[i];
        if (!contentTypes.empty())
            file.ContentType = contentTypes[i];
    }
    if (requireExisting && !FilesExist(*files))
        return {};
    QEN::StrongPtr<Resource> resource = NewResource(type);
    resource->Name = ResourceName("_InstantRes_", type, paths);
    resource->AddFormat(files);
    if (shared)
        InstantCache()[paths] = resource;
    return resource;
}

} // namespace detail

template <>
QEN::StrongPtr<ResourceFormat> ConvertFormat<Resource>(
    const QEN::WeakPtr<QEN::TypeNode>& formatType, const QEN::StrongPtr<Resource>& resource, bool report)
{
    QEN::StrongPtr<Resource> target = resource;
    if (QEN::StrongPtr<QEN::Abstract> domain = QEN::CheckPointer(target)->UnresolvedDomain.lock()) {
        target = Resource::Func_FindURI(target->GetURI(), domain, Root::NodeOf(Resource::sType));
        if (QEN::CheckPointer(target)->Is_Placeholder())
            return {};
    }
    return target->Func_ConvertFormat(NodeOf(formatType), report);
}

} // namespace Root
