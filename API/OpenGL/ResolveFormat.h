// The format of a resource that may still be a placeholder: the text functions reach a font's glyph formats this way.
#pragma once

#include "API/Root/Resource.h"
#include "API/Root/ResourceFormat.h"
#include "Base/CheckPointer.h"

namespace OpenGL {

// Resolves a placeholder resource through its domain first (the caller's handle then names the resource found), and
// converts the resource to the format type. A placeholder that stays unresolved gives an empty handle; a null
// resource, or a URI its domain does not know, is the null-pointer stop.
template <class T>
QEN::StrongPtr<Root::ResourceFormat> ResolveFormat(
    const QEN::WeakPtr<Root::APINode>& formatType, QEN::StrongPtr<T>& resource, bool report)
{
    T* object = QEN::CheckPointer(resource);
    if (QEN::StrongPtr<QEN::Abstract> domain = object->UnresolvedDomain.lock()) {
        QEN::StrongPtr<Root::Resource> found = Root::Resource::Func_FindURI(object->GetURI(), domain, T::sType.lock());
        Root::Resource* resolved = QEN::CheckPointer(found);
        if (resolved->UnresolvedDomain.lock())
            return nullptr;
        resource = QEN::StaticCast<T>(found);
    }
    return QEN::CheckPointer(resource)->Func_ConvertFormat(formatType.lock(), report);
}

} // namespace OpenGL
