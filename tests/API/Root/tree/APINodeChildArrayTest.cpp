// The child array under the property changer: removal and move requests reach the node's children.
#include "APINodeTestTree.h"

#include "Base/PropertyChanger.h"
#include "Base/SerialPropertyPath.h"

using QEN::SerialPropertyPath;
using Root::Enum_APINodeType;

namespace {

class ChildArray : public APINodeTesting::Tree {
protected:
    void SetUp() override
    {
        Tree::SetUp();
        parent = NewNode(Enum_APINodeType::E_class, "Holder");
        for (const char* name : { "A", "B", "C", "D" })
            parent->AddChild(NewNode(Enum_APINodeType::E_property, name));
    }

    // Sends one request through the node's own serialisation and returns whether the array was
    // changed. The path names the array with index -1, and the indices travel in `value`. Its
    // exact type matters inside std::any: an int32_t for a removal, an array of source and
    // destination for a move.
    bool Change(const std::any& value, int32_t aspects)
    {
        QEN::PropertyChanger changer({ "Children" }, { -1 }, value);
        changer.mAspects = aspects;
        parent->Serialize(&changer);
        return changer.IsArrayChanged();
    }

    String Names() const
    {
        String names;
        // A null child is shown as a dash, so a hole left in the array would not go unnoticed.
        for (const QEN::StrongPtr<Root::APINode>& child : parent->Children)
            names += child ? child->Name : String("-");
        return names;
    }

    QEN::StrongPtr<Root::APINode> parent;
};

} // namespace

TEST_F(ChildArray, MoveRequestsMoveOneChildBySuccessiveSwaps)
{
    struct Case {
        int32_t source;
        int32_t destination;
        const char* order;
    };
    // Moving 0 to 2 goes ABCD, BACD, BCAD; exchanging the two ends directly would give CBAD. A
    // move onto its own place keeps the order but still reports a change.
    const Case cases[] = { { 0, 2, "BCAD" }, { 3, 1, "ADBC" }, { 2, 2, "ABCD" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " to " + std::to_string(c.destination));
        // Rebuilds the holder, so each case starts from ABCD and not from the previous case's
        // result.
        SetUp();
        const QEN::StrongPtr<Root::APINode> moved = parent->Children[static_cast<size_t>(c.source)];
        EXPECT_TRUE(Change(QEN::Array<int32_t> { c.source, c.destination }, SerialPropertyPath::Move));
        EXPECT_EQ(Names(), c.order);
        EXPECT_EQ(parent->Children[static_cast<size_t>(c.destination)], moved) << "the same node, not a copy";
    }
}

TEST_F(ChildArray, RemoveRequestsDropOneChild)
{
    EXPECT_TRUE(Change(int32_t(1), SerialPropertyPath::Remove));
    EXPECT_EQ(Names(), "ACD");
}

TEST_F(ChildArray, AMoveFromOutsideTheArrayIsRefusedAndChangesNothing)
{
    QEN::LogCapture log;
    // Four children end at index 3, so 4 is the first source outside.
    EXPECT_FALSE(Change(QEN::Array<int32_t> { 4, 0 }, SerialPropertyPath::Move));
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid move values for Children: 4, 0")) << log.Text();
    EXPECT_EQ(Names(), "ABCD");
}
