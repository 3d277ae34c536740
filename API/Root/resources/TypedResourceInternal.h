// The typed format getters shared by the font and the typed resources: a remembered format is handed out while it
// is Success, else the resource (looked up again when it is an unresolved reference) is converted once more.
#pragma once

#include "API/Root/resources/Resource.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"

namespace Root::detail {

// The format of the type for the resource of class T; empty while the resource stays an unresolved reference.
template <class T>
QEN::StrongPtr<ResourceFormat> ConvertTypedFormat(
    const QEN::StrongPtr<APINode>& formatType, QEN::StrongPtr<Resource> resource, bool report)
{
    if (QEN::StrongPtr<QEN::Abstract> domain = QEN::CheckPointer(resource)->UnresolvedDomain.lock()) {
        resource = Resource::Func_FindURI(resource->GetURI(), domain, Root::NodeOf(T::sType));
        if (QEN::CheckPointer(resource)->Is_Placeholder())
            return {};
    }
    // A format class of a module that is not loaded has no type node: there is nothing to convert to.
    if (!formatType)
        return {};
    return resource->Func_ConvertFormat(formatType, report);
}

template <class T>
QEN::WeakPtr<ResourceFormat> RefreshTypedFormat(
    T& self, QEN::WeakPtr<ResourceFormat>& remembered, const char* formatTypeURI)
{
    // A status read runs nothing: the remembered format needs no reference for it.
    const ResourceFormat* format = remembered.PtrIfAlive();
    if (format && format->Is(Enum_ResourceFormatStatus::E_Success))
        return remembered;
    QEN::StrongPtr<Resource> handle = QEN::StaticCast<Resource>(self.QEN::Abstract::GetThis().lock());
    remembered = ConvertTypedFormat<T>(APINode::FindExisting(formatTypeURI), handle, true);
    return remembered;
}

// RefreshTypedFormat for a reader that needs no copy of the reference: the draws read one for every object.
template <class T>
const QEN::WeakPtr<ResourceFormat>& RefreshedTypedFormat(
    T& self, QEN::WeakPtr<ResourceFormat>& remembered, const char* formatTypeURI)
{
    const ResourceFormat* format = remembered.PtrIfAlive();
    if (!format || !format->Is(Enum_ResourceFormatStatus::E_Success))
        RefreshTypedFormat(self, remembered, formatTypeURI);
    return remembered;
}

} // namespace Root::detail
