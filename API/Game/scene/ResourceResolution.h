// Formats of resources that may be placeholders: a placeholder (a resource with a live UnresolvedDomain) is looked up
// again in its domain before its format is asked for.
#pragma once

#include "API/Root/resources/Resource.h"
#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"

namespace Game {

// The resource of T that the placeholder now stands for, or empty while it is still missing.
template <class T> QEN::StrongPtr<T> FindResolved(const QEN::StrongPtr<T>& resource)
{
    QEN::StrongPtr<Root::Resource> found
        = Root::Resource::Func_FindURI(resource->GetURI(), resource->UnresolvedDomain.lock(), Root::NodeOf(T::sType));
    if (!found || found->Is_Placeholder() || !dynamic_cast<T*>(found.Ptr()))
        return nullptr;
    return QEN::StaticCast<T>(found);
}

// The format of the resource; a placeholder is looked up again each time and the caller's handle is left alone.
template <class T>
QEN::StrongPtr<Root::ResourceFormat> ConvertResolved(
    const QEN::WeakPtr<QEN::TypeNode>& format, const QEN::StrongPtr<T>& resource, bool report)
{
    QEN::CheckPointer(resource);
    if (!resource->Is_Placeholder())
        return resource->Func_ConvertFormat(Root::NodeOf(format), report);
    QEN::StrongPtr<T> found = FindResolved(resource);
    return found ? found->Func_ConvertFormat(Root::NodeOf(format), report) : nullptr;
}

// The same, and the resource found replaces the caller's handle.
template <class T>
QEN::StrongPtr<Root::ResourceFormat> ResolveAndConvert(
    const QEN::WeakPtr<QEN::TypeNode>& format, QEN::StrongPtr<T>& resource, bool report)
{
    QEN::CheckPointer(resource);
    if (resource->Is_Placeholder()) {
        QEN::StrongPtr<T> found = FindResolved(resource);
        if (!found)
            return nullptr;
        resource = found;
    }
    return resource->Func_ConvertFormat(Root::NodeOf(format), report);
}

// The asset in the format of that type node; the asset's handle is replaced when a placeholder resolves.
template <class T>
QEN::StrongPtr<Root::ResourceFormat> ResourceOf(
    const QEN::WeakPtr<QEN::TypeNode>& format, QEN::StrongPtr<T>& asset, bool report)
{
    return ResolveAndConvert(format, asset, report);
}

} // namespace Game
