// Root::ScriptNode: graph walks, node IDs, the start node, cloning with re-targeted connections, equality
// and the stored form.
#include "API/Root/script/ScriptNode.h"

#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/LinkedArrays.h"
#include "API/Root/variant/Variant.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Root {

namespace {

QEN::StrongPtr<QEN::Abstract> NewScriptNode()
{
    return ScriptNode::Func__New();
}

bool HasContainerFlag(const QEN::StrongPtr<APINode>& node)
{
    return node && node->Has(Enum_APINodeFlags::E_container);
}

QEN::StrongPtr<APINode> VariantType()
{
    QEN::StrongPtr<APINode> type = Variant::sType.lock();
    return type ? type : APINode::FindExisting("Root.Variant");
}

} // namespace

QEN::StrongPtr<APINode> FindFlowNode(const char* uri)
{
    return APINode::FindExisting(uri);
}

QEN::StrongPtr<ScriptNode> ScriptNode::Func__New()
{
    QEN::StrongPtr<ScriptNode> node = QEN::NewPtr<ScriptNode>();
    node->Constructor();
    node->PostInit();
    return node;
}

bool ScriptNode::HoldsContainer()
{
    return !Entries.empty() && HasContainerFlag(Entries.back().Get_NodeObject());
}

QEN::Array<QEN::StrongPtr<ScriptNode>> ScriptNode::Func_GetAllNodes(bool all)
{
    // Without recursion: each level is a holder and the index of its next child; a child that is descended into is
    // listed when its own level is done. A node held by two holders is listed once, where it is first reached.
    struct Level {
        ScriptNode* holder;
        size_t next;
    };
    QEN::Array<QEN::StrongPtr<ScriptNode>> result;
    std::vector<Level> levels { { this, 0 } };
    std::unordered_set<const ScriptNode*> reached;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.holder->Nodes.size()) {
            levels.pop_back();
            if (!levels.empty())
                result.push_back(levels.back().holder->Nodes[levels.back().next - 1]);
            continue;
        }
        const QEN::StrongPtr<ScriptNode>& child = level.holder->Nodes[level.next++];
        if (child && !reached.insert(child.Ptr()).second)
            continue;
        const bool descend
            = child && (all || (!child->Condensed && (!child->Nodes.empty() || child->HoldsContainer())));
        if (descend)
            levels.push_back({ child.Ptr(), 0 });
        else
            result.push_back(child);
    }
    return result;
}

void ScriptNode::Func_InitializeStart()
{
    Nodes.clear();
    QEN::StrongPtr<ScriptNode> start = ScriptNode::Func__New();
    ScriptNodeEntry entry;
    entry.Parent = start;
    entry.Set_NodeObject(FindFlowNode("Root.Start"));
    start->Entries.push_back(entry);
    start->Connections.push_back(ScriptConnection(start, nullptr));
    AddNode(start);
}

namespace {

// While a node's nodes are written, each one's first place among them: every connection written names its target by
// that place, and a search per connection made storing a graph of many siblings quadratic.
struct SiblingPlaces {
    const ScriptNode* parent = nullptr;
    std::unordered_map<const ScriptNode*, int32_t> places;
};
thread_local const SiblingPlaces* t_siblingPlaces = nullptr;

// Few siblings are searched faster than a table is built.
constexpr size_t kPlacesFrom = 16;

class SiblingPlacesScope {
public:
    explicit SiblingPlacesScope(const ScriptNode& parent)
        : m_outer(t_siblingPlaces)
    {
        if (parent.Nodes.size() < kPlacesFrom)
            return;
        m_places.parent = &parent;
        m_places.places.reserve(parent.Nodes.size());
        for (size_t i = 0; i < parent.Nodes.size(); ++i)
            if (parent.Nodes[i])
                m_places.places.try_emplace(parent.Nodes[i].Ptr(), int32_t(i));
        t_siblingPlaces = &m_places;
    }
    ~SiblingPlacesScope() { t_siblingPlaces = m_outer; }
    SiblingPlacesScope(const SiblingPlacesScope&) = delete;
    SiblingPlacesScope& operator=(const SiblingPlacesScope&) = delete;

private:
    const SiblingPlaces* m_outer;
    SiblingPlaces m_places;
};

} // namespace

int32_t ScriptNode::SiblingIndex(const QEN::StrongPtr<ScriptNode>& target, const QEN::StrongPtr<ScriptNode>& reference)
{
    QEN::StrongPtr<ScriptNode> parent = reference ? reference->Parent.lock() : nullptr;
    if (!parent) {
        QEN::LogWarning("Script connection outside of node.");
        return -1;
    }
    if (t_siblingPlaces && t_siblingPlaces->parent == parent.Ptr()) {
        const auto found = target ? t_siblingPlaces->places.find(target.Ptr()) : t_siblingPlaces->places.end();
        return found == t_siblingPlaces->places.end() ? -1 : found->second;
    }
    for (size_t i = 0; i < parent->Nodes.size(); ++i) {
        if (parent->Nodes[i] && parent->Nodes[i] == target)
            return int32_t(i);
    }
    return -1;
}

QEN::StrongPtr<ScriptNode> ScriptNode::SiblingAt(const QEN::StrongPtr<ScriptNode>& reference, int32_t id)
{
    if (id < 0 || !reference)
        return nullptr;
    QEN::StrongPtr<ScriptNode> parent = reference->Parent.lock();
    if (!parent || size_t(id) >= parent->Nodes.size())
        return nullptr;
    return parent->Nodes[size_t(id)];
}

namespace {

QEN::StrongPtr<ScriptNode> AsScriptNode(const QEN::StrongPtr<QEN::Abstract>& object)
{
    return object && dynamic_cast<ScriptNode*>(object.Ptr()) ? QEN::StaticCast<ScriptNode>(object)
                                                             : QEN::StrongPtr<ScriptNode>();
}

} // namespace

int32_t ScriptNode::Func_GetID(const QEN::StrongPtr<QEN::Abstract>&, const QEN::StrongPtr<QEN::Abstract>& second)
{
    return SiblingIndex(GetThis().lock(), AsScriptNode(second));
}

QEN::StrongPtr<QEN::Abstract> ScriptNode::Func_FindID(
    const QEN::StrongPtr<QEN::Abstract>&, const QEN::StrongPtr<QEN::Abstract>& second, int32_t index)
{
    return SiblingAt(AsScriptNode(second), index);
}

// The nesting check climbs from a holder to the top of its graph; a script adding many nodes to a deep holder would
// climb the same levels each time. Each node remembers its levels with the stamp they were counted at; a parent link
// that can change the depth of nodes already counted (a node some other node names as its parent takes a new parent,
// or such a node goes) starts a new stamp, so what was remembered before it is counted again.
struct ScriptNodeDepth {
    static std::atomic<uint64_t> stamp;

    static void Renew() { stamp.fetch_add(1, std::memory_order_relaxed); }

    static void Link(ScriptNode& child, const QEN::WeakPtr<ScriptNode>& parent)
    {
        if (child.m_depth.linkedBelow)
            Renew();
        child.m_depth.stamp = 0;
        child.Parent = parent;
        if (ScriptNode* above = parent.PtrIfAlive())
            above->m_depth.linkedBelow = true;
    }

    // The levels above the holder, exact up to the bound; past it, some count beyond the bound.
    static int32_t LevelsAbove(const ScriptNode* holder, int32_t bound)
    {
        const uint64_t now = stamp.load(std::memory_order_relaxed);
        int32_t climbed = 0;
        int32_t levels = 0;
        for (const ScriptNode* at = holder;;) {
            if (at->m_depth.stamp == now) {
                levels = climbed + at->m_depth.levels;
                break;
            }
            const ScriptNode* above = at->Parent.PtrIfAlive();
            if (!above) {
                levels = climbed;
                break;
            }
            // A parent ring, or a chain deeper than the bound: nothing to remember.
            if (++climbed > bound)
                return climbed;
            at = above;
        }
        auto& memo = const_cast<ScriptNode*>(holder)->m_depth;
        memo.stamp = now;
        memo.levels = levels;
        return levels;
    }
};

std::atomic<uint64_t> ScriptNodeDepth::stamp { 1 };

ScriptNode::DepthMemo& ScriptNode::DepthMemo::operator=(const DepthMemo&)
{
    // An overwritten node takes the other's parent and nodes.
    stamp = 0;
    ScriptNodeDepth::Renew();
    return *this;
}

ScriptNode::DepthMemo::~DepthMemo()
{
    if (linkedBelow)
        ScriptNodeDepth::Renew();
}

void ScriptNode::Set_Parent(const QEN::WeakPtr<ScriptNode>& parent)
{
    ScriptNodeDepth::Link(*this, parent);
}

void ScriptNode::Set_Script(const QEN::WeakPtr<Root::Script>& script)
{
    std::vector<ScriptNode*> pending { this };
    std::unordered_set<const ScriptNode*> seen;
    while (!pending.empty()) {
        ScriptNode* node = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second)
            continue;
        node->Script = script;
        for (const QEN::StrongPtr<ScriptNode>& child : node->Nodes)
            pending.push_back(QEN::CheckPointer(child));
    }
}

bool ScriptNode::Get_Expanded()
{
    if (Condensed)
        return false;
    return !Nodes.empty() || HoldsContainer();
}

QEN::StrongPtr<APINode> ScriptNode::Get_ObjectVariantType()
{
    if (Entries.size() >= 2) {
        ScriptNodeEntry& entry = Entries[Entries.size() - 2];
        if (QEN::StrongPtr<APINode> type = entry.Get_OverrideType().lock())
            return type;
        if (QEN::StrongPtr<APINode> node = entry.Get_NodeObject()) {
            if (QEN::StrongPtr<APINode> type = node->Get_Type().lock())
                return type;
        }
    }
    return VariantType();
}

int32_t ScriptNode::Get_ObjectVariantFlags()
{
    if (Entries.size() < 2)
        return 0;
    ScriptNodeEntry& entry = Entries[Entries.size() - 2];
    if (entry.Get_OverrideType().lock())
        return entry.OverrideFlags;
    QEN::StrongPtr<APINode> node = entry.Get_NodeObject();
    if (node && node->Get_Type().lock())
        return node->Flags;
    return 0;
}

void ScriptNode::AddNode(const QEN::StrongPtr<ScriptNode>& node)
{
    Nodes.push_back(node);
    if (node)
        ScriptNodeDepth::Link(*node, GetThis());
}

namespace {

void LinkToNode(QEN::StrongPtr<ScriptNode>& element, const QEN::WeakPtr<ScriptNode>& node)
{
    if (element)
        ScriptNodeDepth::Link(*element, node);
}

template <class E> void LinkToNode(E& element, const QEN::WeakPtr<ScriptNode>& node)
{
    element.Parent = node;
}

bool SameElement(const QEN::StrongPtr<ScriptNode>& a, const QEN::StrongPtr<ScriptNode>& b)
{
    return a.Ptr() == b.Ptr();
}

template <class E> bool SameElement(const E& a, const E& b)
{
    return a == b;
}

// The three ways a script node puts an element into one of its arrays, each linking the element to the node.
template <class E>
void InsertLinked(QEN::Array<E>& array, int32_t index, const E& value, const QEN::WeakPtr<ScriptNode>& node)
{
    LinkedArrays::InsertAt(array, index, value, [&](E& element) { LinkToNode(element, node); });
}

template <class E>
void InsertBeforeLinked(QEN::Array<E>& array, const E& existing, const E& value, const QEN::WeakPtr<ScriptNode>& node)
{
    LinkedArrays::InsertBefore(
        array, existing, value, [](const E& a, const E& b) { return SameElement(a, b); },
        [&](E& element) { LinkToNode(element, node); });
}

template <class E>
void SetLinked(QEN::Array<E>& array, int32_t index, const E& value, const QEN::WeakPtr<ScriptNode>& node)
{
    LinkedArrays::SetAt(array, index, value, [&](E& element) { LinkToNode(element, node); });
}

// True when `node` is `holder` or has it somewhere below: holding it would close a loop that every walk of the
// graph (script, clone, store, transcription) would follow forever. Also gives the levels of node's subtree.
bool ReachesNode(const QEN::StrongPtr<ScriptNode>& node, const ScriptNode* holder, int32_t& height)
{
    // A node that holds nothing, as most nodes a graph is built from, is its whole subtree: no walk is needed.
    if (node && node->Nodes.empty()) {
        height = node.Ptr() == holder ? 0 : 1;
        return node.Ptr() == holder;
    }
    std::vector<std::pair<const ScriptNode*, int32_t>> pending { { node.Ptr(), 1 } };
    std::unordered_set<const ScriptNode*> seen;
    height = 0;
    while (!pending.empty()) {
        const auto [at, level] = pending.back();
        pending.pop_back();
        if (!at || !seen.insert(at).second)
            continue;
        if (at == holder)
            return true;
        height = std::max(height, level);
        for (const QEN::StrongPtr<ScriptNode>& child : at->Nodes)
            pending.push_back({ child.Ptr(), level + 1 });
    }
    return false;
}

// A loop, or nesting deeper than the walks of a graph take: the node is refused with an Error.
bool RefusesLoop(const QEN::StrongPtr<ScriptNode>& node, const ScriptNode* holder)
{
    int32_t height = 0;
    if (ReachesNode(node, holder, height)) {
        QEN::LogError("A script node cannot hold itself or a node that holds it.");
        return true;
    }
    // The levels above the holder, counted only as far as the bound needs; the climb takes no handles, as nothing
    // can release the nodes while it runs.
    const int32_t room = ScriptNode::MaxNesting - height;
    if (ScriptNodeDepth::LevelsAbove(holder, room) > room) {
        QEN::LogError("A script node cannot hold nodes nested more than " + std::to_string(ScriptNode::MaxNesting)
            + " levels deep.");
        return true;
    }
    return false;
}

} // namespace

void ScriptNode::Set_Nodes(const QEN::Array<QEN::StrongPtr<ScriptNode>>& nodes)
{
    for (const QEN::StrongPtr<ScriptNode>& node : nodes) {
        QEN::CheckPointer(node);
        if (RefusesLoop(node, this))
            return;
    }
    Nodes = nodes;
    for (const QEN::StrongPtr<ScriptNode>& node : Nodes)
        ScriptNodeDepth::Link(*node, GetThis());
}

void ScriptNode::Set_Entries(const QEN::Array<ScriptNodeEntry>& entries)
{
    Entries = entries;
    for (ScriptNodeEntry& entry : Entries)
        entry.Parent = GetThis();
}

void ScriptNode::Set_Connections(const QEN::Array<ScriptConnection>& connections)
{
    Connections = connections;
    for (ScriptConnection& connection : Connections)
        connection.Parent = GetThis();
}

void ScriptNode::Func__Add_Nodes(const QEN::StrongPtr<ScriptNode>& node)
{
    if (RefusesLoop(node, this))
        return;
    AddNode(node);
}

void ScriptNode::Func__InsertAt_Nodes(int32_t index, const QEN::StrongPtr<ScriptNode>& node)
{
    if (RefusesLoop(node, this))
        return;
    InsertLinked(Nodes, index, node, GetThis());
}

void ScriptNode::Func__Insert_Nodes(const QEN::StrongPtr<ScriptNode>& existing, const QEN::StrongPtr<ScriptNode>& node)
{
    if (RefusesLoop(node, this))
        return;
    InsertBeforeLinked(Nodes, existing, node, GetThis());
}

void ScriptNode::Func__SetAt_Nodes(int32_t index, const QEN::StrongPtr<ScriptNode>& node)
{
    if (RefusesLoop(node, this))
        return;
    SetLinked(Nodes, index, node, GetThis());
}

void ScriptNode::Func__SetBackAt_Nodes(int32_t index, const QEN::StrongPtr<ScriptNode>& node)
{
    if (RefusesLoop(node, this))
        return;
    SetLinked(Nodes, LinkedArrays::BackIndex(Nodes, index), node, GetThis());
}

void ScriptNode::Func__Add_Entries(const ScriptNodeEntry& entry)
{
    Entries.push_back(entry);
    Entries.back().Parent = GetThis();
}

void ScriptNode::Func__InsertAt_Entries(int32_t index, const ScriptNodeEntry& entry)
{
    InsertLinked(Entries, index, entry, GetThis());
}

void ScriptNode::Func__Insert_Entries(const ScriptNodeEntry& existing, const ScriptNodeEntry& entry)
{
    InsertBeforeLinked(Entries, existing, entry, GetThis());
}

void ScriptNode::Func__SetAt_Entries(int32_t index, const ScriptNodeEntry& entry)
{
    SetLinked(Entries, index, entry, GetThis());
}

void ScriptNode::Func__SetBackAt_Entries(int32_t index, const ScriptNodeEntry& entry)
{
    SetLinked(Entries, LinkedArrays::BackIndex(Entries, index), entry, GetThis());
}

void ScriptNode::Func__Add_Connections(const ScriptConnection& connection)
{
    Connections.push_back(connection);
    Connections.back().Parent = GetThis();
}

void ScriptNode::Func__InsertAt_Connections(int32_t index, const ScriptConnection& connection)
{
    InsertLinked(Connections, index, connection, GetThis());
}

void ScriptNode::Func__Insert_Connections(const ScriptConnection& existing, const ScriptConnection& connection)
{
    InsertBeforeLinked(Connections, existing, connection, GetThis());
}

void ScriptNode::Func__SetAt_Connections(int32_t index, const ScriptConnection& connection)
{
    SetLinked(Connections, index, connection, GetThis());
}

void ScriptNode::Func__SetBackAt_Connections(int32_t index, const ScriptConnection& connection)
{
    SetLinked(Connections, LinkedArrays::BackIndex(Connections, index), connection, GetThis());
}

void ScriptNode::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    if (!serial->IsWriting()) {
        QEN::StrongPtr<ScriptNode> parent = serial->GetParent<ScriptNode>();
        ScriptNodeDepth::Link(*this, parent);
    }
    if (serial->IsWriting()) {
        // The nodes cannot change while they are written.
        SiblingPlacesScope places(*this);
        serial->SerializeChildren("Nodes", &Nodes, Root::NodeOf(ScriptNode::sType), &NewScriptNode);
    } else {
        serial->SerializeChildren("Nodes", &Nodes, Root::NodeOf(ScriptNode::sType), &NewScriptNode);
        ResolvePendingConnections();
    }
    static const Vector2 origin;
    serial->SerializeMember("Position", &Position, &origin);
    serial->SerializeConnection("Entries", &Entries);
    serial->SerializeConnection("Connections", &Connections);
    serial->Serialize("Condensed", &Condensed, false);
    serial->Serialize("Wait", &Wait, false);
    serial->Serialize("Comment", &Comment, String());
    QEN::Abstract::Serialize(serial);
}

// Connections read by ID find their targets once every sibling has been read.
void ScriptNode::ResolvePendingConnections()
{
    for (const QEN::StrongPtr<ScriptNode>& child : Nodes) {
        if (!child)
            continue;
        for (ScriptConnection& connection : child->Connections) {
            if (connection.m_PendingID == -1)
                continue;
            connection.Node = SiblingAt(child, connection.m_PendingID);
            connection.m_PendingID = -1;
        }
    }
}

// ---- Cloning ----

namespace {

// Every node of the subtree once, each before the nodes it holds, without recursion: a node held by two holders is
// walked once. A null child stops the process, as it does wherever a graph is walked whole.
template <class Visit> void WalkGraph(ScriptNode& top, Visit&& visit)
{
    std::vector<ScriptNode*> pending { &top };
    std::unordered_set<const ScriptNode*> seen;
    while (!pending.empty()) {
        ScriptNode* node = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second)
            continue;
        visit(*node);
        for (size_t i = node->Nodes.size(); i-- > 0;)
            pending.push_back(QEN::CheckPointer(node->Nodes[i]));
    }
}

} // namespace

void ScriptNode::ClearCloneDestinations()
{
    WalkGraph(*this, [](ScriptNode& node) { node.CloneDestination = nullptr; });
}

void ScriptNode::RetargetConnections()
{
    WalkGraph(*this, [](ScriptNode& node) {
        for (ScriptConnection& connection : node.Connections) {
            QEN::StrongPtr<ScriptNode> target = connection.Node.lock();
            if (!target)
                continue;
            if (QEN::StrongPtr<ScriptNode> clone = target->CloneDestination.lock())
                connection.Node = clone;
        }
    });
}

QEN::StrongPtr<ScriptNode> ScriptNode::CopyAlone() const
{
    QEN::StrongPtr<ScriptNode> copy = QEN::NewPtr<ScriptNode>(*this);
    CloneObject(copy.Ptr(), *this);
    copy->Nodes.clear();
    ScriptNodeDepth::Link(*copy, nullptr);
    copy->CloneDestination = nullptr;
    return copy;
}

// The graph is copied without recursion, each node before the nodes it holds and set up after them. A node held by
// two holders is copied once and held by both copies, so that a graph of shared nodes is not copied once per path.
QEN::StrongPtr<QEN::Abstract> ScriptNode::AbstractClone() const
{
    auto* source = const_cast<ScriptNode*>(this);
    QEN::StrongPtr<ScriptNode> copy = CopyAlone();
    source->ClearCloneDestinations();
    source->CloneDestination = copy;
    struct Level {
        const ScriptNode* source;
        QEN::StrongPtr<ScriptNode> copy;
        size_t next;
    };
    std::vector<Level> levels { { this, copy, 0 } };
    std::unordered_map<const ScriptNode*, QEN::StrongPtr<ScriptNode>> copies { { this, copy } };
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.source->Nodes.size()) {
            ScriptNode& done = *level.copy;
            for (ScriptNodeEntry& entry : done.Entries)
                entry.Parent = level.copy;
            for (ScriptConnection& connection : done.Connections)
                connection.Parent = level.copy;
            levels.pop_back();
            // The set-up of the top waits for the connections to be re-targeted.
            if (!levels.empty())
                done.PostInit();
            continue;
        }
        const QEN::StrongPtr<ScriptNode> child = level.source->Nodes[level.next++];
        const ScriptNode& childSource = *QEN::CheckPointer(child);
        auto [found, added] = copies.try_emplace(&childSource);
        if (added) {
            found->second = childSource.CopyAlone();
            const_cast<ScriptNode&>(childSource).CloneDestination = found->second;
            ScriptNodeDepth::Link(*found->second, level.copy);
        }
        level.copy->Nodes.push_back(found->second);
        if (added) {
            QEN::StrongPtr<ScriptNode> childCopy = found->second;
            levels.push_back({ &childSource, std::move(childCopy), 0 });
        }
    }
    // Targets inside the cloned subtree now have clones; targets outside keep pointing where they did.
    copy->RetargetConnections();
    copy->PostInit();
    return copy;
}

void ScriptNode::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

namespace {

struct ScriptNodePairHash {
    size_t operator()(const std::pair<const ScriptNode*, const ScriptNode*>& pair) const
    {
        return std::hash<const void*>()(pair.first) * 31 + std::hash<const void*>()(pair.second);
    }
};

// The members of the node equality but the nodes it holds.
bool OwnMembersEqual(const ScriptNode& a, const ScriptNode& b)
{
    if (a.Nodes.size() != b.Nodes.size() || a.Entries.size() != b.Entries.size()
        || a.Connections.size() != b.Connections.size())
        return false;
    for (size_t i = 0; i < a.Entries.size(); ++i) {
        if (!(a.Entries[i] == b.Entries[i]))
            return false;
    }
    if (a.Condensed != b.Condensed || a.Wait != b.Wait || a.Comment != b.Comment)
        return false;
    // Connections compare by their targets' places among the siblings.
    auto id = [](const ScriptConnection& connection, const QEN::StrongPtr<ScriptNode>& self) {
        QEN::StrongPtr<ScriptNode> target = connection.Node.lock();
        if (!target || !self || !self->Parent.lock())
            return -1;
        return ScriptNode::SiblingIndex(target, self);
    };
    QEN::StrongPtr<ScriptNode> self = a.GetThis().lock();
    QEN::StrongPtr<ScriptNode> otherSelf = b.GetThis().lock();
    for (size_t i = 0; i < a.Connections.size(); ++i) {
        if (id(a.Connections[i], self) != id(b.Connections[i], otherSelf))
            return false;
    }
    return true;
}

} // namespace

// The held nodes are compared without recursion, pair by pair; a pair met again (shared nodes) is not compared
// again: it is equal unless it already proved unequal, which ended the walk.
bool ScriptNode::operator==(const ScriptNode& other) const
{
    std::vector<std::pair<const ScriptNode*, const ScriptNode*>> pending { { this, &other } };
    std::unordered_set<std::pair<const ScriptNode*, const ScriptNode*>, ScriptNodePairHash> seen;
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a == b || !seen.insert({ a, b }).second)
            continue;
        if (!OwnMembersEqual(*a, *b))
            return false;
        for (size_t i = a->Nodes.size(); i-- > 0;) {
            const ScriptNode* x = a->Nodes[i].Ptr();
            const ScriptNode* y = b->Nodes[i].Ptr();
            if (!x || !y) {
                if (x || y)
                    return false;
                continue;
            }
            pending.push_back({ x, y });
        }
    }
    return true;
}

} // namespace Root
