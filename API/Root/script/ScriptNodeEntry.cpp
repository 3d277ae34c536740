// Root::ScriptNodeEntry: node resolution, the override type and the stored form.
#include "API/Root/script/ScriptNodeEntry.h"

#include "API/Root/script/Script.h"
#include "API/Root/script/ScriptNode.h"
#include "API/Root/tree/APINode.h"
#include "Base/Assert.h"
#include "Base/Serial.h"
#include "Root/RootEnums.gen.h"

namespace Root {

ScriptNodeEntry::ScriptNodeEntry(const ScriptNodeEntry& other)
    : Node(other.Node)
    , NodeObject(other.NodeObject)
    , OverrideType(other.OverrideType)
    , OverrideFlags(other.OverrideFlags)
    , Arguments(other.Arguments)
    , Parent(other.Parent)
{
}

ScriptNodeEntry& ScriptNodeEntry::operator=(const ScriptNodeEntry& other)
{
    Node = other.Node;
    NodeObject = other.NodeObject;
    OverrideType = other.OverrideType;
    OverrideFlags = other.OverrideFlags;
    Arguments = other.Arguments;
    Parent = other.Parent;
    return *this;
}

QEN::StrongPtr<APINode> ScriptNodeEntry::Get_NodeObject()
{
    QEN::StrongPtr<APINode> resolved = NodeObject.lock();
    if (resolved && !resolved->Is(Enum_APINodeType::E_unresolved))
        return resolved;
    resolved = APINode::Func_FindURI(Node);
    NodeObject = resolved;
    if (resolved && resolved->Is(Enum_APINodeType::E_unresolved)) {
        // Not an API member: maybe one of the script's variables.
        QEN::StrongPtr<ScriptNode> parent = Parent.lock();
        if (!parent)
            QEN::FailAssertion("m_Parent");
        QEN::StrongPtr<Script> script = parent->Script.lock();
        if (script && script->API) {
            for (const QEN::StrongPtr<APINode>& variable : script->API->Children) {
                if (variable && variable->Name == Node) {
                    NodeObject = variable;
                    break;
                }
            }
        }
    }
    return NodeObject.lock();
}

void ScriptNodeEntry::Set_NodeObject(const QEN::WeakPtr<APINode>& node)
{
    Set_NodeObject(node.lock());
}

void ScriptNodeEntry::Set_NodeObject(const QEN::StrongPtr<APINode>& node)
{
    NodeObject = node;
    Node = node ? node->GetURI() : String();
}

QEN::WeakPtr<APINode> ScriptNodeEntry::Get_OverrideType()
{
    if (!OverrideType.lock() && !OverrideTypeName.empty())
        OverrideType = APINode::Func_FindURI(OverrideTypeName);
    return OverrideType;
}

void ScriptNodeEntry::Set_OverrideType(const QEN::WeakPtr<APINode>& type)
{
    OverrideType = type;
    QEN::StrongPtr<APINode> node = type.lock();
    OverrideTypeName = node ? node->GetURI() : String();
}

void ScriptNodeEntry::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Node", &Node, String());
    QEN::WeakPtr<APINode> type = OverrideType;
    serial->SerializeAPINode("OverrideType", &type, String(), false);
    if (!serial->IsWriting() && type.lock() != OverrideType.lock())
        Set_OverrideType(type);
    serial->SerializeFlags("OverrideFlags", EnumNames_APINodeFlags, &OverrideFlags, 0);
    serial->Serialize("Arguments", &Arguments);
    if (!serial->IsWriting())
        Parent = serial->GetParent<ScriptNode>();
}

bool ScriptNodeEntry::operator==(const ScriptNodeEntry& other) const
{
    const bool sameType
        = OverrideType.lock() == other.OverrideType.lock() || OverrideTypeName == other.OverrideTypeName;
    return Node == other.Node && sameType && OverrideFlags == other.OverrideFlags && Arguments == other.Arguments;
}

} // namespace Root
