#include "Engine/NodeScan.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using QEN::ApiBuilder;
using Node = QEN::StrongPtr<Root::APINode>;

Node NewNode(const std::string& name, Root::Enum_APINodeType type = Root::Enum_APINodeType::E_namespace)
{
    Node node = Root::APINode::Func__New();
    node->NodeType = int32_t(type);
    node->Name = name;
    return node;
}

Node Add(const Node& parent, const std::string& name)
{
    Node child = NewNode(name);
    parent->AddChild(child);
    return child;
}

// Accepted nodes spread over the levels, a chain deeper than the places a walk keeps with siblings after each
// link, and wide lists around them.
Node Tree()
{
    Node root = NewNode("Root", Root::Enum_APINodeType::E_root);
    Node a = Add(root, "A");
    Add(a, "T1");
    Node b = Add(a, "B");
    Add(b, "x");
    Add(Add(b, "T2"), "under");
    Add(b, "y");
    for (int i = 0; i < 30; ++i)
        Add(a, "w" + std::to_string(i));
    Add(root, "T3");
    Node deep = Add(root, "Deep");
    for (int depth = 0; depth < 80; ++depth) {
        deep = Add(deep, "D" + std::to_string(depth));
        Add(deep->Parent.lock(), "After" + std::to_string(depth));
    }
    Add(deep, "T4");
    Add(deep, "last");
    Add(root, "T5");
    Add(root, "tail");
    return root;
}

Node Child(const Node& parent, const std::string& name)
{
    for (const Node& child : parent->Children) {
        if (child && child->Name == name)
            return child;
    }
    return nullptr;
}

struct Case {
    const char* name;
    // Makes the tree's odd shape, if any.
    void (*shape)(const Node& root);
    // What the visit of an accepted node does to the tree.
    void (*change)(const Node& visited);
};

// The scan for a few nodes visits what ApiBuilder::VisitNodes visits, in its order, on trees of odd shapes and with
// visits that change the tree; each visited node is held while its visit runs.
TEST(NodeScan, VisitsWhatTheTreeWalkVisitsInItsOrder)
{
    const Case cases[] = {
        { "a plain tree", [](const Node&) {}, [](const Node&) {} },
        { "an empty handle in a list ends the walk",
            [](const Node& root) {
                Node b = Child(Child(root, "A"), "B");
                b->Children.insert(b->Children.begin() + 1, Node());
            },
            [](const Node&) {} },
        { "a leaf of the root's kind ends the walk",
            [](const Node& root) {
                Child(Child(root, "A"), "B")->InsertChild(1, NewNode("r", Root::Enum_APINodeType::E_root));
            },
            [](const Node&) {} },
        { "a child whose parent link names another node",
            [](const Node& root) {
                Node b = Child(Child(root, "A"), "B");
                Child(b, "x")->Parent = root;
                Child(b, "y")->Parent = Node();
            },
            [](const Node&) {} },
        { "a visit that puts a sibling in before the node", [](const Node&) {},
            [](const Node& node) { node->Parent.lock()->InsertChild(0, NewNode("T0")); } },
        { "a visit that drops the node's siblings", [](const Node&) {},
            [](const Node& node) { node->Parent.lock()->Children.clear(); } },
        { "a visit that gives the node accepted children", [](const Node&) {},
            [](const Node& node) {
                if (node->Name != "Tn")
                    node->AddChild(NewNode("Tn"));
            } },
    };
    const auto accepts = [](const Root::APINode& node) { return node.Name[0] == 'T'; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected;
        std::vector<std::string> visited;
        for (int round = 0; round < 2; ++round) {
            Node tree = Tree();
            c.shape(tree);
            std::vector<std::string>& names = round == 0 ? expected : visited;
            const auto visit = [&](const Node& node) {
                EXPECT_GE(node.UseCount(), 2);
                names.push_back(node->Name);
                c.change(node);
            };
            if (round == 0)
                ApiBuilder::VisitNodes(tree, accepts, visit);
            else
                QEN::VisitFewNodes(tree, accepts, visit);
        }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(visited, expected);
    }
}

// Every accepted node of a plain tree is found, once each, in pre-order: the oracle is a recursive collection.
TEST(NodeScan, FindsEachAcceptedNodeOnceInPreOrder)
{
    Node tree = Tree();
    std::vector<std::string> expected;
    std::vector<Node> pending { tree };
    while (!pending.empty()) {
        Node at = pending.back();
        pending.pop_back();
        if (at->Name[0] == 'T')
            expected.push_back(at->Name);
        for (auto child = at->Children.rbegin(); child != at->Children.rend(); ++child)
            pending.push_back(*child);
    }
    std::vector<std::string> visited;
    QEN::VisitFewNodes(
        tree, [](const Root::APINode& node) { return node.Name[0] == 'T'; },
        [&](const Node& node) { visited.push_back(node->Name); });
    EXPECT_EQ(visited, (std::vector<std::string> { "T1", "T2", "T3", "T4", "T5" }));
    EXPECT_EQ(visited, expected);
}

} // namespace
