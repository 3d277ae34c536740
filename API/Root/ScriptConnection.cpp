// Root::ScriptConnection: construction, equality and the stored form by sibling index.
#include "API/Root/ScriptConnection.h"

#include "API/Root/ScriptNode.h"
#include "Base/Serial.h"

#include <type_traits>

namespace Root {

namespace {

QEN::StrongPtr<QEN::Abstract> ResolveTarget(
    const QEN::StrongPtr<QEN::Abstract>& reference, const QEN::StrongPtr<QEN::Abstract>&, int32_t id)
{
    return ScriptNode::Func_FindID(QEN::StaticCast<ScriptNode>(reference), id);
}

} // namespace

ScriptConnection::ScriptConnection(const QEN::StrongPtr<ScriptNode>& parent, const QEN::StrongPtr<ScriptNode>& node)
    : Parent(parent)
    , Node(node)
{
}

void ScriptConnection::Serialize(QEN::Serial* serial)
{
    if (!serial->IsWriting())
        Parent = serial->GetParent<ScriptNode>();
    QEN::StrongPtr<ScriptNode> target = Node.lock();
    if (serial->IsWriting()) {
        if (serial->IsSkippingDefaults() && !target)
            return;
        int32_t id = target ? ScriptNode::Func_GetID(target, Parent.lock()) : -1;
        serial->Serialize("Node", &id, -1);
        return;
    }
    int32_t id = -1;
    serial->Serialize("Node", &id, -1);
    if (id == -1)
        return;
    // The siblings may come later in the same array: resolve once all of them exist. The queue writes the
    // handle as a WeakPtr<Abstract>; ScriptNode's only base is Abstract, so both handles share one layout.
    static_assert(sizeof(QEN::WeakPtr<ScriptNode>) == sizeof(QEN::WeakPtr<QEN::Abstract>));
    auto* field = reinterpret_cast<QEN::WeakPtr<QEN::Abstract>*>(&Node);
    serial->Defer(field, &ResolveTarget, Parent.lock(), serial->GetParentObject(), id);
}

bool ScriptConnection::operator==(const ScriptConnection& other) const
{
    return Node.lock() == other.Node.lock() && Stem == other.Stem && PlugArea == other.PlugArea
        && InsertArea == other.InsertArea && InsertGlow == other.InsertGlow && InsertSelected == other.InsertSelected;
}

} // namespace Root
