// Overwriting, subtree cloning with redirected type references, and equality of API nodes.
#include "APINodeTestTree.h"

#include <cmath>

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
