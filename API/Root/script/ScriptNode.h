// Root::ScriptNode: one node of a flow script's graph: its member chain, its body and its connections.
#pragma once

#include "API/Root/script/ScriptConnection.h"
#include "API/Root/script/ScriptNodeEntry.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector2.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/TypeName.h"

namespace Root {

class APINode;
class Script;

class ScriptNode : public QEN::Abstract {
    QEN_OBJECT(ScriptNode)

public:
    // Overwrite assigns through the base.
    ScriptNode& operator=(const ScriptNode& other) = default;

    static QEN::StrongPtr<ScriptNode> Func__New();

    // Nodes nested deeper than this are refused where a script places them; stored graphs nest far less, within
    // the serializers' own depth bound.
    static constexpr int32_t MaxNesting = 1000;

    // Every node of the subtree before the node that holds it; without all, condensed nodes and plain
    // nodes are not descended into.
    QEN::Array<QEN::StrongPtr<ScriptNode>> Func_GetAllNodes(bool all);
    // Makes the graph hold exactly a start node.
    void Func_InitializeStart();
    // Index of target among the reference node's siblings; -1 when it is none of them.
    static int32_t SiblingIndex(const QEN::StrongPtr<ScriptNode>& target, const QEN::StrongPtr<ScriptNode>& reference);
    // The reference node's sibling at the index; null when there is none.
    static QEN::StrongPtr<ScriptNode> SiblingAt(const QEN::StrongPtr<ScriptNode>& reference, int32_t id);
    // The script forms: the reference comes second and the first object is not used. A reference that is
    // not a script node counts as none.
    int32_t Func_GetID(const QEN::StrongPtr<QEN::Abstract>& first, const QEN::StrongPtr<QEN::Abstract>& second);
    static QEN::StrongPtr<QEN::Abstract> Func_FindID(
        const QEN::StrongPtr<QEN::Abstract>& first, const QEN::StrongPtr<QEN::Abstract>& second, int32_t index);

    // Every change of a node's parent goes through here, so that the remembered nesting depths stay true.
    void Set_Parent(const QEN::WeakPtr<ScriptNode>& parent);
    void Set_Script(const QEN::WeakPtr<Root::Script>& script);
    QEN::WeakPtr<Root::Script> Get_Script() const { return Script; }
    bool Get_Expanded();
    QEN::StrongPtr<APINode> Get_ObjectVariantType();
    int32_t Get_ObjectVariantFlags();
    void AddNode(const QEN::StrongPtr<ScriptNode>& node);

    // Assigned lists: every element's parent becomes this node (an empty child handle is refused first).
    void Set_Nodes(const QEN::Array<QEN::StrongPtr<ScriptNode>>& nodes);
    void Set_Entries(const QEN::Array<ScriptNodeEntry>& entries);
    void Set_Connections(const QEN::Array<ScriptConnection>& connections);

    // The array operations that put an element into Nodes, Entries or Connections make this node its parent.
    void Func__Add_Nodes(const QEN::StrongPtr<ScriptNode>& node);
    void Func__InsertAt_Nodes(int32_t index, const QEN::StrongPtr<ScriptNode>& node);
    void Func__Insert_Nodes(const QEN::StrongPtr<ScriptNode>& existing, const QEN::StrongPtr<ScriptNode>& node);
    void Func__SetAt_Nodes(int32_t index, const QEN::StrongPtr<ScriptNode>& node);
    void Func__SetBackAt_Nodes(int32_t index, const QEN::StrongPtr<ScriptNode>& node);
    void Func__Add_Entries(const ScriptNodeEntry& entry);
    void Func__InsertAt_Entries(int32_t index, const ScriptNodeEntry& entry);
    void Func__Insert_Entries(const ScriptNodeEntry& existing, const ScriptNodeEntry& entry);
    void Func__SetAt_Entries(int32_t index, const ScriptNodeEntry& entry);
    void Func__SetBackAt_Entries(int32_t index, const ScriptNodeEntry& entry);
    void Func__Add_Connections(const ScriptConnection& connection);
    void Func__InsertAt_Connections(int32_t index, const ScriptConnection& connection);
    void Func__Insert_Connections(const ScriptConnection& existing, const ScriptConnection& connection);
    void Func__SetAt_Connections(int32_t index, const ScriptConnection& connection);
    void Func__SetBackAt_Connections(int32_t index, const ScriptConnection& connection);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const ScriptNode& other) const;

    QEN::WeakPtr<ScriptNode> Parent;
    QEN::Array<QEN::StrongPtr<ScriptNode>> Nodes;
    QEN::WeakPtr<Root::Script> Script;
    Vector2 Position;
    QEN::Array<ScriptNodeEntry> Entries;
    QEN::Array<ScriptConnection> Connections;
    bool Condensed = false;
    bool Wait = false;
    String Comment;
    QEN::WeakPtr<ScriptNode> CloneDestination;
    Rect Area;
    Rect ContentArea;
    Rect PlugInArea;
    Vector2 StemIn;
    float Glow = 0.0f;
    bool Selected = false;
    bool Marked = false;
    int32_t Visits = 0;
    int32_t Goto = 0;

protected:
    ScriptNode() = default;
    ScriptNode(const ScriptNode& other) = default;

private:
    friend struct ScriptNodeDepth;
    // The levels above this node, remembered for the nesting check while no parent link that could change them was
    // made since; a copy remembers nothing, and a node overwritten forgets what it remembered.
    struct DepthMemo {
        DepthMemo() = default;
        DepthMemo(const DepthMemo&) { }
        DepthMemo& operator=(const DepthMemo&);
        ~DepthMemo();
        uint64_t stamp = 0;
        int32_t levels = 0;
        // Some node was given this one as its parent: this node's links change other nodes' depths.
        bool linkedBelow = false;
    };
    DepthMemo m_depth;

    bool HoldsContainer();
    void ResolvePendingConnections();
    void ClearCloneDestinations();
    void RetargetConnections();
    // The member-wise copy of this node alone, cloned by the object model, without held nodes or links.
    QEN::StrongPtr<ScriptNode> CopyAlone() const;
};

// The flow nodes of the graph walk, looked up by their dotted names in the built tree.
QEN::StrongPtr<APINode> FindFlowNode(const char* uri);

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ScriptNode, "class Root::ScriptNode")
