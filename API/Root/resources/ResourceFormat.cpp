// Root::ResourceFormat: the base behaviour every format shares, Finish, and the file filters of the prototypes.
#include "API/Root/resources/ResourceFormat.h"

#include "API/Root/resources/Resource.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace Root {

int32_t ResourceFormat::Func_GetPriority(const TypeHandle&, bool)
{
    return 1;
}

String ResourceFormat::Get_FileFilters()
{
    return String();
}

void ResourceFormat::Constructor()
{
    QEN::Abstract::Constructor();
    Status = Enum_ResourceFormatStatus::E_Success;
}

void ResourceFormat::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    if (serial->IsParenting()) {
        Resource = serial->GetParent<Root::Resource>();
        if (!serial->IsWriting())
            Func_Initialize();
    }
    QEN::Abstract::Serialize(serial);
}

void ResourceFormat::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const ResourceFormat*>(QEN::CheckPointer(other));
    if (!source || source == this)
        return;
    QEN::Abstract::operator=(*source);
    Resource = source->Resource;
    Status = source->Status;
    SubResources = source->SubResources;
}

void ResourceFormat::Func_Finish()
{
    Status = Enum_ResourceFormatStatus::E_Success;
    Func_Initialize();
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    if (!resource)
        return;
    for (const FormatHandle& format : resource->Formats) {
        if (!QEN::CheckPointer(format)->Is(Enum_ResourceFormatStatus::E_Pending))
            continue;
        format->Status = Enum_ResourceFormatStatus::E_Failed;
        resource->Func_ConvertFormat(TypeOf(format), true);
        break;
    }
}

String ResourceFormat::Func_FindFileFilters(const TypeHandle& resourceType)
{
    QEN::StrongPtr<QEN::Abstract> made = QEN::CheckPointer(resourceType)->Func_New();
    QEN::StrongPtr<Root::Resource> resource;
    if (dynamic_cast<Root::Resource*>(made.Ptr()))
        resource = QEN::StaticCast<Root::Resource>(made);
    TypeHandle filenames = APINode::FindExisting("Root.RFFilenames");
    String filters;
    for (const FormatHandle& prototype : ResourceFormats) {
        QEN::CheckPointer(prototype)->Resource = resource;
        if (prototype->Func_CanImport(filenames))
            filters += prototype->Get_FileFilters();
    }
    return filters;
}

Root::Resource* ResourceFormat::CheckResource() const
{
    return QEN::CheckPointer(Resource);
}

bool ResourceFormat::operator==(const ResourceFormat& other) const
{
    if (Status != other.Status || SubResources.size() != other.SubResources.size())
        return false;
    for (size_t i = 0; i < SubResources.size(); ++i) {
        const Root::Resource* a = SubResources[i].Ptr();
        const Root::Resource* b = other.SubResources[i].Ptr();
        if (a != b && (!a || !b || !Root::Resource::Equal(*a, *b)))
            return false;
    }
    return MatchEntries(other);
}

ResourceFormat::TypeHandle ResourceFormat::TypeOf(const FormatHandle& format)
{
    return Root::NodeOf(QEN::CheckPointer(format)->GetType());
}

bool ResourceFormat::IsTypeA(const TypeHandle& type, const TypeHandle& base)
{
    return type && base && type->Func_IsA(base);
}

} // namespace Root
