// Overwriting, subtree cloning with redirected type references, and equality of API nodes.
#include "APINodeTestTree.h"

#include <cmath>
#include <vector>

using Root::Enum_APINodeType;
using NodePtr = QEN::StrongPtr<Root::APINode>;

namespace {

NodePtr CloneOf(const NodePtr& node)
{
    return QEN::StaticCast<Root::APINode>(node->AbstractClone());
}

} // namespace

TEST_F(APINode, CloneRedirectsReferencesIntoTheCopiedSubtree)
{
    NodePtr shapes = Find("Shapes");
    // Circle.Center names Shape: inside the subtree. Shape.Width names float: outside it.
    NodePtr copy = CloneOf(shapes);
    NodePtr copiedShape = copy->Func_FindChild({ "Shape" });
    NodePtr copiedCenter = copy->Func_FindChild({ "Circle", "Center" });
    ASSERT_TRUE(copiedShape && copiedCenter);
    EXPECT_NE(copiedShape, Find("Shapes.Shape"));
    EXPECT_EQ(copiedCenter->Get_Type().lock(), copiedShape);
    EXPECT_EQ(copy->Func_FindChild({ "Circle" })->Get_Type().lock(), copiedShape);
    EXPECT_EQ(copy->Func_FindChild({ "Shape", "Width" })->Get_Type().lock(), Find("float"));
    // A reference to a class declared later in the walk is redirected by the enclosing clone.
    EXPECT_EQ(copy->Func_FindChild({ "Shape", "Owner" })->Get_Type().lock(), copy->Func_FindChild({ "Circle" }));
}

TEST_F(APINode, CloneLinksCopiesToSourcesAndHasNoParent)
{
    NodePtr shape = Find("Shapes.Shape");
    NodePtr copy = CloneOf(shape);
    EXPECT_FALSE(copy->Parent.lock());
    EXPECT_EQ(copy->CloneSource.lock(), shape);
    EXPECT_EQ(shape->CloneDestination.lock(), copy);
    ASSERT_EQ(copy->Children.size(), shape->Children.size());
    for (size_t i = 0; i < copy->Children.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy->Children[i]->Parent.lock(), copy);
        EXPECT_EQ(copy->Children[i]->CloneSource.lock(), shape->Children[i]);
        EXPECT_NE(copy->Children[i], shape->Children[i]);
    }
    // Named by its clone while the link stands.
    EXPECT_EQ(shape->Func_GetIdentifierPath(true), "Shape");
    EXPECT_TRUE(copy->Func_IsA(shape));
}

TEST_F(APINode, CloningTwiceLeadsIntoTheSecondCopy)
{
    NodePtr shapes = Find("Shapes");
    NodePtr first = CloneOf(shapes);
    NodePtr second = CloneOf(shapes);
    NodePtr center = second->Func_FindChild({ "Circle", "Center" });
    EXPECT_EQ(center->Get_Type().lock(), second->Func_FindChild({ "Shape" }));
    EXPECT_NE(center->Get_Type().lock(), first->Func_FindChild({ "Shape" }));
}

TEST_F(APINode, CloneIsEqualToItsSource)
{
    NodePtr shape = Find("Shapes.Shape");
    NodePtr copy = CloneOf(shape);
    EXPECT_TRUE(Root::APINode::Equal(*shape, *copy));
    copy->Children[1]->Default = "2.0";
    EXPECT_FALSE(Root::APINode::Equal(*shape, *copy));
}

TEST_F(APINode, EqualityIgnoresParentsAndSlotsButNotScopeIndex)
{
    NodePtr a = NewNode(Enum_APINodeType::E_property, "P");
    NodePtr b = NewNode(Enum_APINodeType::E_property, "P");
    Find("Shapes.Shape")->AddChild(a);
    b->Set_NewFunction([] { return QEN::StrongPtr<QEN::Abstract>(); });
    EXPECT_TRUE(Root::APINode::Equal(*a, *b));
    b->ScopeIndex = 3;
    EXPECT_FALSE(Root::APINode::Equal(*a, *b));
}

TEST_F(APINode, EqualityOfTypesFallsBackToTheURIText)
{
    NodePtr a = NewNode(Enum_APINodeType::E_property, "P");
    NodePtr b = NewNode(Enum_APINodeType::E_property, "P");
    a->Type = Root::APINode::Func_FindURI("Later.Type");
    a->TypeURI = "Later.Type";
    NodePtr real = NewNode(Enum_APINodeType::E_class, "Type");
    b->Type = real;
    b->TypeURI = "Later.Type";
    EXPECT_TRUE(Root::APINode::Equal(*a, *b));
    b->TypeURI = "Other.Type";
    EXPECT_FALSE(Root::APINode::Equal(*a, *b));
    EXPECT_FALSE(std::isnan(a->TickCallInterval));
    a->TickCallInterval = NAN;
    b->TypeURI = "Later.Type";
    b->TickCallInterval = NAN;
    EXPECT_FALSE(Root::APINode::Equal(*a, *b));
}

TEST_F(APINode, OverwriteCopiesEveryFieldAndSharesChildren)
{
    NodePtr shape = Find("Shapes.Shape");
    NodePtr target = NewNode(Enum_APINodeType::E_root, "");
    target->Overwrite(shape);
    EXPECT_TRUE(Root::APINode::Equal(*target, *shape));
    EXPECT_EQ(target->Children[1], shape->Children[1]);
    EXPECT_EQ(target->Parent.lock(), shape->Parent.lock());
    target->Overwrite(target);
    EXPECT_TRUE(Root::APINode::Equal(*target, *shape));
}

namespace {

// A chain of `length` property nodes under a class, each the only child of the one before; the last is returned.
NodePtr DeepChain(const NodePtr& top, int length)
{
    NodePtr at = top;
    for (int i = 0; i < length; ++i) {
        NodePtr child = Root::APINode::Func__New();
        child->NodeType = int32_t(Enum_APINodeType::E_property);
        child->Name = "p" + std::to_string(i);
        at->AddChild(child);
        at = child;
    }
    return at;
}

} // namespace

// A tree as deep as a description or a script can make it is copied and compared without recursion: the copy keeps
// its links, a type reference from the bottom to the top leads to the top's copy, and one change deep down makes
// the trees unequal.
TEST_F(APINode, ATreeOfAnyDepthIsClonedAndComparedWhole)
{
    for (const int length : { 10, 100000 }) {
        SCOPED_TRACE(length);
        NodePtr top = NewNode(Enum_APINodeType::E_class, "Top");
        NodePtr bottom = DeepChain(top, length);
        bottom->Set_Type(top);
        NodePtr copy = CloneOf(top);
        NodePtr copiedBottom = copy;
        int levels = 0;
        bool linked = true;
        for (NodePtr source = top; !source->Children.empty(); source = source->Children[0]) {
            ASSERT_EQ(copiedBottom->Children.size(), 1u);
            NodePtr next = copiedBottom->Children[0];
            linked = linked && next->Parent.lock() == copiedBottom && next->CloneSource.lock() == source->Children[0]
                && source->Children[0]->CloneDestination.lock() == next;
            copiedBottom = next;
            ++levels;
        }
        EXPECT_TRUE(linked);
        EXPECT_EQ(levels, length);
        EXPECT_EQ(copiedBottom->Get_Type().lock(), copy);
        EXPECT_TRUE(Root::APINode::Equal(*top, *copy));
        copiedBottom->Name = "changed";
        EXPECT_FALSE(Root::APINode::Equal(*top, *copy));
    }
}

// A node listed under two parents is copied once and held by both copied parents; one listed under its own
// descendant is left out of the copy with an Error; each pair of nodes is compared once.
TEST_F(APINode, SharedAndLoopedChildrenAreCopiedOnceAndComparedOnce)
{
    NodePtr top = NewNode(Enum_APINodeType::E_class, "Top");
    NodePtr left = NewNode(Enum_APINodeType::E_property, "Left");
    NodePtr right = NewNode(Enum_APINodeType::E_property, "Right");
    NodePtr shared = NewNode(Enum_APINodeType::E_property, "Shared");
    top->AddChild(left);
    top->AddChild(right);
    left->AddChild(shared);
    right->AddChild(shared);
    NodePtr copy = CloneOf(top);
    NodePtr copiedShared = copy->Children[0]->Children[0];
    EXPECT_EQ(copy->Children[1]->Children[0], copiedShared);
    EXPECT_NE(copiedShared, shared);
    EXPECT_EQ(copiedShared->Parent.lock(), copy->Children[0]);
    EXPECT_TRUE(Root::APINode::Equal(*top, *copy));

    // Each level holds the next twice: 2^200 paths, 200 nodes.
    NodePtr diamonds = NewNode(Enum_APINodeType::E_class, "Diamonds");
    NodePtr at = diamonds;
    for (int i = 0; i < 200; ++i) {
        NodePtr next = NewNode(Enum_APINodeType::E_property, "d");
        at->Children = { next, next };
        next->Parent = at;
        at = next;
    }
    NodePtr diamondsCopy = CloneOf(diamonds);
    EXPECT_TRUE(Root::APINode::Equal(*diamonds, *diamondsCopy));
    at->Name = "changed";
    EXPECT_FALSE(Root::APINode::Equal(*diamonds, *diamondsCopy));

    // Pushed past the checks that refuse it: the child leads back to the top.
    shared->Children.push_back(top);
    QEN::LogCapture log;
    NodePtr looped = CloneOf(top);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "An API node cannot hold itself or a node above it: Top"))
        << log.Text();
    EXPECT_TRUE(looped->Children[0]->Children[0]->Children.empty());
    shared->Children.clear();
}

// Parent links never close a loop, so every climb up ends; the climbs run without recursion.
TEST_F(APINode, AParentLinkThatWouldLoopIsRefusedAndDeepClimbsEnd)
{
    NodePtr a = NewNode(Enum_APINodeType::E_class, "A");
    NodePtr b = NewNode(Enum_APINodeType::E_class, "B");
    a->Set_Parent(b);
    QEN::LogCapture log;
    b->Set_Parent(a);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "An API node cannot hold itself or a node above it: B"))
        << log.Text();
    EXPECT_FALSE(b->Parent.lock());
    a->Set_Parent(a);
    EXPECT_EQ(a->Parent.lock(), b);

    NodePtr top = NewNode(Enum_APINodeType::E_namespace, "Top");
    top->Set_Category("Deep");
    top->Difficulty = int32_t(Root::Enum_Difficulty::E_advanced);
    NodePtr bottom = DeepChain(top, 100000);
    EXPECT_EQ(bottom->Get_ConcreteCategory(), "Deep");
    EXPECT_EQ(bottom->Get_ConcreteDifficulty(), int32_t(Root::Enum_Difficulty::E_advanced));
    const String path = bottom->Func_GetIdentifierPath(true);
    EXPECT_EQ(path.substr(0, 13), "Top::p0::p1::");
    EXPECT_EQ(path.substr(path.size() - 8), "::p99999");
}

// Cloning a node alone still clears the clone destinations of its whole subtree, whatever its shape: small, wide,
// deep, listing one node on many paths, or leading back to its top. Only the top then names the copy, and a type
// reference into the subtree stays with the source.
TEST_F(APINode, CloningANodeAloneClearsTheDestinationsOfItsWholeSubtree)
{
    enum Shape { Small, Wide, Deep, Diamonds, Looped };
    for (const Shape shape : { Small, Wide, Deep, Diamonds, Looped }) {
        SCOPED_TRACE(static_cast<int>(shape));
        NodePtr top = NewNode(Enum_APINodeType::E_function, "Top");
        std::vector<NodePtr> nodes;
        const auto add = [&](const NodePtr& parent, const char* name) {
            NodePtr child = NewNode(Enum_APINodeType::E_arg, name);
            parent->Children.push_back(child);
            child->Parent = parent;
            nodes.push_back(child);
            return child;
        };
        if (shape == Small) {
            add(top, "a");
            add(add(top, "b"), "c");
        } else if (shape == Wide) {
            for (int i = 0; i < 100; ++i)
                add(top, "w");
        } else if (shape == Deep) {
            NodePtr at = top;
            for (int i = 0; i < 50; ++i)
                at = add(at, "d");
        } else {
            NodePtr at = top;
            for (int i = 0; i < 40; ++i) {
                at = add(at, "d");
                at->Parent.lock()->Children.push_back(at);
            }
        }
        top->Set_Type(nodes.back());
        NodePtr first = CloneOf(top);
        for (const NodePtr& node : nodes)
            ASSERT_TRUE(node->CloneDestination.lock());
        if (shape == Looped)
            nodes.back()->Children.push_back(top);
        NodePtr alone = top->CloneAlone();
        EXPECT_EQ(top->CloneDestination.lock(), alone);
        EXPECT_TRUE(alone->Children.empty());
        int named = 0;
        for (const NodePtr& node : nodes)
            named += node->CloneDestination.lock() ? 1 : 0;
        EXPECT_EQ(named, 0);
        EXPECT_EQ(alone->Get_Type().lock(), nodes.back());
        nodes.back()->Children.clear();
    }
}
