// Resources made on the fly from file paths, shared through a process-wide cache or taken over from package entries.
#pragma once

#include "API/Root/resources/Resource.h"

namespace Root {

namespace detail {

QEN::StrongPtr<Resource> MakeInstantResource(const QEN::Array<String>& paths, const QEN::Array<String>& contentTypes,
    bool requireExisting, bool shared, const QEN::StrongPtr<APINode>& type);

} // namespace detail

// A resource of the type node's class over the files (contentTypes empty or one per path). With requireExisting,
// null unless every file exists. With shared, the same paths give the same resource for the rest of the run, and
// a single path that names a package entry takes that entry's bytes into memory.
template <class T>
QEN::StrongPtr<T> CreateInstantResource(const QEN::Array<String>& paths, const QEN::Array<String>& contentTypes,
    bool requireExisting, bool shared, const QEN::StrongPtr<APINode>& type)
{
    QEN::StrongPtr<Resource> resource = detail::MakeInstantResource(paths, contentTypes, requireExisting, shared, type);
    // Callers pass a type node of class T (or derived) and always the same class for the same paths.
    return QEN::StaticCast<T>(resource);
}

// The typed conversion: a resource that is still an unresolved reference is looked up again first; null when it
// stays unresolved or cannot be converted. Resource classes provide their own instances.
template <class T>
QEN::StrongPtr<ResourceFormat> ConvertFormat(
    const QEN::WeakPtr<QEN::TypeNode>& formatType, const QEN::StrongPtr<T>& resource, bool report);

template <>
QEN::StrongPtr<ResourceFormat> ConvertFormat<Resource>(
    const QEN::WeakPtr<QEN::TypeNode>& formatType, const QEN::StrongPtr<Resource>& resource, bool report);

} // namespace Root
