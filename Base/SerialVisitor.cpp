// The visitor: reports matching objects and references, then walks on into owned and embedded objects.
#include "Base/SerialVisitor.h"

#include "Base/SerialInternal.h"

namespace QEN {

using namespace detail;

SerialVisitor::SerialVisitor()
{
    m_reading = true;
    m_processor = true;
    m_derivedMembers = true;
}

SerialVisitor::SerialVisitor(StrongPtr<TypeNode> filter, PointerCallback callback)
    : SerialVisitor()
{
    m_filter = std::move(filter);
    m_pointerCallback = std::move(callback);
}

SerialVisitor::SerialVisitor(StrongPtr<TypeNode> filter, ObjectCallback callback)
    : SerialVisitor()
{
    m_filter = std::move(filter);
    m_objectCallback = std::move(callback);
}

bool SerialVisitor::Matches(const Abstract* object) const
{
    return IsA(TypeOf(object), m_filter);
}

void SerialVisitor::SerializeAPINode(const char* name, WeakPtr<TypeNode>* node, const String&, bool)
{
    const WeakPtr<TypeNode>* apiNodeType = GetObjectModelHooks().APINodeType;
    const SerialHooks& hooks = GetSerialHooks();
    if (!*node || !m_filter || !apiNodeType || m_filter != apiNodeType->lock() || !hooks.ObjectAsNode)
        return;
    StrongPtr<Abstract> target = node->lock();
    if (m_pointerCallback) {
        bool flag = false;
        m_pointerCallback(this, m_this, name, m_currentIndex, target, flag, true);
    }
    *node = hooks.ObjectAsNode(target);
}

void SerialVisitor::SerializeResource(
    const char* name, WeakPtr<Abstract>* resource, StrongPtr<TypeNode>, const String&, bool* visitorFlag, bool)
{
    StrongPtr<Abstract> target = resource->lock();
    if (!target || !Matches(target.Ptr()) || !m_pointerCallback)
        return;
    bool unused = false;
    m_pointerCallback(this, m_this, name, m_currentIndex, target, visitorFlag ? *visitorFlag : unused, true);
    *resource = target;
}

void SerialVisitor::SerializeObject(const char* name, Abstract* object)
{
    if (m_objectCallback && Matches(object))
        m_objectCallback(this, m_this, name, m_currentIndex, object);
    Serial::SerializeObject(name, object);
}

void SerialVisitor::SerializePointer(const char* name, StrongPtr<Abstract>* handle, bool element)
{
    if (*handle && m_pointerCallback && Matches(handle->Ptr())) {
        bool flag = false;
        m_pointerCallback(this, m_this, name, m_currentIndex, *handle, flag, false);
    }
    Serial::SerializePointer(name, handle, element);
}

} // namespace QEN
