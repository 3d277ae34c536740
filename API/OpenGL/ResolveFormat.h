// The format of a resource that may still be a placeholder (the drawing code reaches image, texture and font formats
// this way), and the guarded look-up of a model's node by bone index.
#pragma once

#include "API/Root/resources/Resource.h"
#include "API/Root/resources/ResourceFormat.h"
#include "Base/Array.h"
#include "Base/CheckPointer.h"
#include "Base/TypeName.h"

namespace OpenGL {
class ModelNode;
} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ModelNode*, "class OpenGL::ModelNode *")

namespace OpenGL {

// Resolves a placeholder resource through its domain first (the caller's handle then names the resource found), and
// converts the resource to the format type. A placeholder that stays unresolved, or whose URI its domain does not
// know, gives an empty handle: a project that names a missing resource draws without it. A null resource is the
// null-pointer stop.
template <class T>
QEN::StrongPtr<Root::ResourceFormat> ResolveFormat(
    const QEN::WeakPtr<QEN::TypeNode>& formatType, QEN::StrongPtr<T>& resource, bool report)
{
    T* object = QEN::CheckPointer(resource);
    if (QEN::StrongPtr<QEN::Abstract> domain = object->UnresolvedDomain.lock()) {
        QEN::StrongPtr<Root::Resource> found
            = Root::Resource::Func_FindURI(object->GetURI(), domain, Root::NodeOf(T::sType));
        if (!found || found->UnresolvedDomain.lock() || !dynamic_cast<T*>(found.Ptr()))
            return nullptr;
        resource = QEN::StaticCast<T>(found);
    }
    return QEN::CheckPointer(resource)->Func_ConvertFormat(Root::NodeOf(formatType), report);
}

// The node of a bone index; past the table's end the bad index is logged and the node is null, which callers skip.
inline ModelNode* BoneNode(const QEN::Array<ModelNode*>& table, int32_t index)
{
    return table.at(index);
}

} // namespace OpenGL
