// The element operations of a node's children: each stores and links only its own child, refuses a node at or above
// the holder at any depth, and reports a bad index as the checked array does; climbs and URIs end on a parent loop.
#include "APINodeTestTree.h"

#include <functional>
#include <vector>

using NodePtr = QEN::StrongPtr<Root::APINode>;
using Root::Enum_APINodeType;

namespace {

const String kOwnAncestor = "An API node cannot hold itself or a node above it: ";

String Names(const Root::APINode& node)
{
    String names;
    for (const NodePtr& child : node.Children)
        names += child ? child->Name : String("-");
    return names;
}

} // namespace

TEST_F(APINode, ElementOperationsStoreAndLinkOnlyTheirChild)
{
    struct Case {
        const char* name;
        std::function<void(Root::APINode& holder, const NodePtr& x)> operation;
        const char* names;
        bool linked;
    };
    const Case cases[] = {
        { "add", [](Root::APINode& h, const NodePtr& x) { h.Func__Add_Children(x); }, "ABCX", true },
        { "insert at 1", [](Root::APINode& h, const NodePtr& x) { h.Func__InsertAt_Children(1, x); }, "AXBC", true },
        { "insert at the end", [](Root::APINode& h, const NodePtr& x) { h.Func__InsertAt_Children(3, x); }, "ABCX",
            true },
        { "insert before C", [](Root::APINode& h, const NodePtr& x) { h.Func__Insert_Children(h.Children[2], x); },
            "ABXC", true },
        { "insert before a stranger",
            [](Root::APINode& h, const NodePtr& x) { h.Func__Insert_Children(Root::APINode::Func__New(), x); }, "ABC",
            false },
        { "set at 0", [](Root::APINode& h, const NodePtr& x) { h.Func__SetAt_Children(0, x); }, "XBC", true },
        { "set back at 0", [](Root::APINode& h, const NodePtr& x) { h.Func__SetBackAt_Children(0, x); }, "ABX", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodePtr holder = NewNode(Enum_APINodeType::E_class, "H");
        std::vector<NodePtr> kept;
        for (const char* name : { "A", "B", "C" }) {
            kept.push_back(NewNode(Enum_APINodeType::E_property, name));
            holder->Func__Add_Children(kept.back());
        }
        NodePtr x = NewNode(Enum_APINodeType::E_property, "X");
        QEN::LogCapture log;
        c.operation(*holder, x);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
        EXPECT_EQ(Names(*holder), c.names);
        EXPECT_EQ(x->Parent.lock() == holder, c.linked);
        for (const NodePtr& child : kept)
            EXPECT_EQ(child->Parent.lock(), holder) << "a replaced child keeps its parent";
    }
}

// A bad index: an insert is reported and appends (the linked child is the one appended), a store is reported and
// changes nothing.
TEST_F(APINode, AnIndexOutsideTheChildrenIsReportedByTheArray)
{
    struct Case {
        const char* name;
        std::function<void(Root::APINode& holder, const NodePtr& x)> operation;
        const char* names;
        bool linked;
    };
    const Case cases[] = {
        { "insert at 5", [](Root::APINode& h, const NodePtr& x) { h.Func__InsertAt_Children(5, x); }, "ABX", true },
        { "insert at -1", [](Root::APINode& h, const NodePtr& x) { h.Func__InsertAt_Children(-1, x); }, "ABX", true },
        { "set at 2", [](Root::APINode& h, const NodePtr& x) { h.Func__SetAt_Children(2, x); }, "AB", false },
        { "set at -1", [](Root::APINode& h, const NodePtr& x) { h.Func__SetAt_Children(-1, x); }, "AB", false },
        { "set back at 2", [](Root::APINode& h, const NodePtr& x) { h.Func__SetBackAt_Children(2, x); }, "AB", false },
        { "set back at the lowest index",
            [](Root::APINode& h, const NodePtr& x) { h.Func__SetBackAt_Children(INT32_MIN, x); }, "AB", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodePtr holder = NewNode(Enum_APINodeType::E_class, "H");
        holder->Func__Add_Children(NewNode(Enum_APINodeType::E_property, "A"));
        holder->Func__Add_Children(NewNode(Enum_APINodeType::E_property, "B"));
        NodePtr x = NewNode(Enum_APINodeType::E_property, "X");
        QEN::LogCapture log;
        c.operation(*holder, x);
        EXPECT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_EQ(Names(*holder), c.names);
        EXPECT_EQ(x->Parent.lock() == holder, c.linked);
    }
}

// Every way a child is stored refuses the holder itself and every node above it, however far up, with one Error and
// nothing changed; a node that only something else observes is still taken.
TEST_F(APINode, EveryStoreRefusesTheHolderAndTheNodesAboveItAtAnyDepth)
{
    NodePtr top = NewNode(Enum_APINodeType::E_namespace, "Top");
    NodePtr bottom = top;
    std::vector<NodePtr> chain { top };
    for (int i = 0; i < 150000; ++i) {
        NodePtr next = NewNode(Enum_APINodeType::E_class, "n");
        bottom->Func__Add_Children(next);
        bottom = next;
        chain.push_back(next);
    }
    NodePtr kid = NewNode(Enum_APINodeType::E_property, "Kid");
    bottom->Func__Add_Children(kid);
    struct Case {
        const char* name;
        std::function<void(const NodePtr& above)> store;
    };
    const Case cases[] = {
        { "add", [&](const NodePtr& a) { bottom->Func__Add_Children(a); } },
        { "insert at", [&](const NodePtr& a) { bottom->Func__InsertAt_Children(0, a); } },
        { "insert before", [&](const NodePtr& a) { bottom->Func__Insert_Children(kid, a); } },
        { "set at", [&](const NodePtr& a) { bottom->Func__SetAt_Children(0, a); } },
        { "set back at", [&](const NodePtr& a) { bottom->Func__SetBackAt_Children(0, a); } },
        { "the whole array",
            [&](const NodePtr& a) {
                bottom->Set_Children({ NewNode(Enum_APINodeType::E_property, "Other"), a });
            } },
    };
    for (const Case& c : cases) {
        for (const NodePtr& above : { top, chain[75000], chain[chain.size() - 2], bottom }) {
            SCOPED_TRACE(String(c.name) + " " + above->Name);
            QEN::LogCapture log;
            c.store(above);
            EXPECT_EQ(log.Count(), 1u) << log.Text();
            EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, kOwnAncestor + above->Name)) << log.Text();
            EXPECT_EQ(Names(*bottom), "Kid");
        }
    }
    QEN::LogCapture log;
    top->Set_Parent(bottom);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, kOwnAncestor + "Top")) << log.Text();
    EXPECT_FALSE(top->Parent.lock());
    // Observed by a weak handle that is no parent link: nothing is above the holder through it.
    NodePtr watched = NewNode(Enum_APINodeType::E_property, "Watched");
    QEN::WeakPtr<Root::APINode> watcher = watched;
    bottom->Func__Add_Children(watched);
    EXPECT_EQ(Names(*bottom), "KidWatched");
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    const String uri = watched->GetURI();
    EXPECT_EQ(uri.size(), 3 + 2 * 150000 + 8u);
    EXPECT_EQ(uri.substr(uri.size() - 12), ".n.n.Watched");
    // Released from the bottom up, so the test does not time the chain's own release.
    chain.clear();
}

// Parent links that loop can only be written past the checks; climbs and URIs still end, and the checks still answer.
TEST_F(APINode, ALoopOfParentLinksEndsEveryClimb)
{
    for (size_t length : { 1u, 2u, 3u, 7u, 64u, 1000u }) {
        SCOPED_TRACE(length);
        std::vector<NodePtr> loop;
        for (size_t i = 0; i < length; ++i)
            loop.push_back(NewNode(Enum_APINodeType::E_class, "L" + std::to_string(i)));
        for (size_t i = 0; i < length; ++i)
            loop[i]->Parent = loop[(i + 1) % length];
        NodePtr below = NewNode(Enum_APINodeType::E_property, "Below");
        below->Parent = loop[0];
        const String uri = below->GetURI();
        EXPECT_EQ(uri.substr(uri.size() - 8), "L0.Below") << uri.substr(0, 200);
        // Each node of the loop at most three times: the climb ends soon after it comes round.
        EXPECT_LE(uri.size(), 3 * (length * (2 + std::to_string(length).size())) + 8) << uri.substr(0, 200);
        QEN::LogCapture log;
        NodePtr stranger = NewNode(Enum_APINodeType::E_property, "Stranger");
        QEN::WeakPtr<Root::APINode> watcher = stranger;
        below->Func__Add_Children(stranger);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
        below->Func__Add_Children(loop[length - 1]);
        EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, kOwnAncestor + loop[length - 1]->Name)) << log.Text();
        for (const NodePtr& node : loop)
            node->Parent.reset();
    }
}
