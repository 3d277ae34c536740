// The visit of an object graph that enters each object once and reports a nesting too deep once.
#include "API/Root/resources/ObjectResourceVisitor.h"

#include "API/Root/tree/APINode.h"

#include <utility>

namespace Root {

ObjectResourceVisitor::ObjectResourceVisitor(const QEN::StrongPtr<APINode>& filter, PointerCallback callback)
    : QEN::SerialVisitor(filter, callback)
    , m_filter(filter)
    , m_callback(std::move(callback))
{
}

void ObjectResourceVisitor::Visit(QEN::Abstract& root)
{
    m_entered.insert(&root);
    root.Serialize(this);
}

void ObjectResourceVisitor::Begin(const char* name, int32_t* count, bool array, bool dynamic)
{
    if (m_depth < m_depthLimit || !m_reported) {
        m_reported = m_reported || m_depth >= m_depthLimit;
        QEN::SerialVisitor::Begin(name, count, array, dynamic);
        return;
    }
    // Past the limit again: the member is cut as the first time, without another message.
    ++m_depth;
    *count = 0;
    m_pendingRemoval = false;
    m_pendingMoveSource = -1;
    m_pendingMoveDestination = -1;
}

void ObjectResourceVisitor::SerializePointer(const char* name, QEN::StrongPtr<QEN::Abstract>* handle, bool element)
{
    if (!*handle || m_entered.insert(handle->Ptr()).second) {
        QEN::SerialVisitor::SerializePointer(name, handle, element);
        return;
    }
    // Met before: reported at this place as well, and not walked into again.
    QEN::StrongPtr<APINode> type = NodeOf((*handle)->GetType(false));
    if (m_callback && type && m_filter && (type == m_filter || type->Func_IsA(m_filter))) {
        bool flag = false;
        m_callback(this, m_this, name, m_currentIndex, *handle, flag, false);
    }
}

} // namespace Root
