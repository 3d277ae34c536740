// Root::Filesystem members that move whole resources between the project and plain files.
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/InstantResource.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/tree/APINode.h"
#include "Base/Files.h"
#include "Base/Log.h"

namespace Root {

namespace {

// A class derived from Root::Resource, not the base class itself.
bool IsResourceClass(const QEN::StrongPtr<APINode>& type)
{
    const QEN::StrongPtr<APINode> base = Root::NodeOf(Resource::sType);
    // A null type, or a base whose node is not found, gives false before Func_IsA is called
    // through type. The inequality rules out the base class whatever Func_IsA answers for two
    // equal nodes.
    return type && base && type != base && type->Func_IsA(base);
}

} // namespace

QEN::StrongPtr<Resource> Filesystem::Func_FileReadResource(
    const QEN::Array<String>& paths, const QEN::StrongPtr<APINode>& type)
{
    if (!IsResourceClass(type)) {
        QEN::LogError("Invalid requested resource type to read.");
        return {};
    }
    return CreateInstantResource<Resource>(paths, {}, true, false, type);
}

bool Filesystem::Func_FileWriteResource(const QEN::Array<String>& paths, const QEN::StrongPtr<Resource>& resource)
{
    if (!resource) {
        QEN::LogError("No resource provided.");
        return false;
    }
    if (!IsResourceClass(Root::NodeOf(resource->GetType()))) {
        QEN::LogError("Invalid resource type to write.");
        return false;
    }
    // format owns the object that memory points into, so it has to live until the loop below is
    // done. A null format also casts to null, so the one test on memory covers both a failed
    // conversion and another format class.
    QEN::StrongPtr<ResourceFormat> format = ConvertFormat<Resource>(RFMemoryFiles::sType, resource, true);
    auto* memory = dynamic_cast<RFMemoryFiles*>(format.Ptr());
    if (!memory) {
        QEN::LogError("Resource does not have file representation yet.");
        return false;
    }
    int32_t written = 0;
    int32_t failed = 0;
    for (size_t i = 0; i < memory->Files.size(); ++i) {
        // Files and paths are paired by index. With three files and two paths, the third file gets
        // the path resolved from an empty string; surplus paths are ignored.
        const String path = Func_GetAbsolutePath(i < paths.size() ? paths[i] : String());
        if (QEN::SaveFileBytes(path, memory->Files[i].Stream.Get_Data()))
            ++written;
        else
            ++failed;
    }
    // A failure does not stop the loop: with two files saved and one failed the result is false,
    // yet the two stay written. A resource without files also gives false, since written is still
    // 0.
    return written > 0 && failed == 0;
}

} // namespace Root
