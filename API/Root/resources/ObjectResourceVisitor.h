// The visit of an object resource's object graph through the objects' own Serialize bodies, entering each object once.
#pragma once

#include "Base/SerialVisitor.h"

#include <unordered_set>

namespace Root {

class APINode;

// Scripts shape the graph: an object that two members hold, or one array lists twice, is reported at each place and
// walked into from its first place only, and a ring back to an object already entered ends there, so that a visit
// ends and takes time in step with the members. A nesting deeper than the serializer follows is reported once.
class ObjectResourceVisitor final : public QEN::SerialVisitor {
public:
    ObjectResourceVisitor(const QEN::StrongPtr<APINode>& filter, PointerCallback callback);

    // Visits the members of the root and of everything it holds.
    void Visit(QEN::Abstract& root);

    void Begin(const char* name, int32_t* count, bool array, bool dynamic) override;
    using QEN::SerialVisitor::SerializePointer;
    void SerializePointer(const char* name, QEN::StrongPtr<QEN::Abstract>* handle, bool element) override;

private:
    QEN::StrongPtr<APINode> m_filter;
    PointerCallback m_callback;
    std::unordered_set<const QEN::Abstract*> m_entered;
    bool m_reported = false;
};

} // namespace Root
