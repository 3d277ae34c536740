// The script graph model: validity, the start node, node IDs, walks, cloning with re-targeted connections,
// equality and the stored form with connections resolved once their siblings exist.
#include "API/Root/script/ScriptNode.h"

#include "API/Root/script/Script.h"
#include "API/Root/script/ScriptEvaluation.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/Lua/ScriptContext.h"
#include "TranscriberFixture.h"

using QEN::StrongPtr;
using Root::ScriptNode;

namespace {

// The entry record goes straight into the array, so its Parent is set by hand here;
// Func__Add_Entries sets it by itself. Without an entry name the node stays without entries.
// AddNode links the new node to its owner, which the tests rely on when they read Parent.
StrongPtr<ScriptNode> Child(const StrongPtr<ScriptNode>& owner, const String& entry = String())
{
    StrongPtr<ScriptNode> node = ScriptNode::Func__New();
    if (!entry.empty()) {
        Root::ScriptNodeEntry record;
        record.Parent = node;
        record.Node = entry;
        record.Arguments = { "1", "a + b" };
        node->Entries.push_back(record);
    }
    owner->AddNode(node);
    return node;
}

// No check is made that the two nodes are siblings, so a test can also connect nodes on different
// levels, as the fixture does from m_inner to m_a.
void Connect(const StrongPtr<ScriptNode>& from, const StrongPtr<ScriptNode>& to)
{
    from->Connections.push_back(Root::ScriptConnection(from, to));
}

// Serialize works in both directions, and the archive it is given decides which: here a writer
// collects the object and then prints it as text.
template <class T> String WriteXML(const StrongPtr<T>& object)
{
    QEN::SerialXMLWrite writer;
    object->Serialize(&writer);
    String text;
    writer.Print(text);
    return text;
}

// Reading fills a newly made object, so T needs Func__New. The text must be parsed before
// Serialize, which takes its values from the parsed document.
template <class T> StrongPtr<T> ReadXML(const String& text)
{
    StrongPtr<T> object = T::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    object->Serialize(&reader);
    return object;
}

} // namespace

class ScriptGraph : public TranscriberFixture {
protected:
    // The root holds m_a, m_b and m_c at places 0, 1 and 2, and m_b holds m_inner. The connections
    // cover three cases: m_a to a later sibling, m_c to an earlier one, and m_inner to a node that
    // is not its sibling. m_c and the root have no entries.
    void SetUp() override
    {
        TranscriberFixture::SetUp();
        m_root = ScriptNode::Func__New();
        m_a = Child(m_root, "Root.Quit");
        m_b = Child(m_root, "Root.Comment");
        m_c = Child(m_root);
        m_inner = Child(m_b, "Root.Delay");
        Connect(m_a, m_c);
        Connect(m_c, m_b);
        Connect(m_inner, m_a);
    }

    StrongPtr<ScriptNode> m_root, m_a, m_b, m_c, m_inner;
};

// Func_Clear switches the language to flow and builds a root node with a single start node in it,
// but leaves the code text as it was. A flow script with nothing besides its start node does not
// count as valid yet.
TEST_F(ScriptGraph, ClearMakesAFlowShellThatIsValidOnceASecondNodeExists)
{
    m_script->Language = int32_t(Root::Enum_ScriptLanguage::E_Expression);
    m_script->Code = "1 + 2";
    EXPECT_TRUE(m_script->Get_Valid());
    m_script->Func_Clear();
    EXPECT_EQ(m_script->Language, int32_t(Root::Enum_ScriptLanguage::E_Flow));
    EXPECT_EQ(m_script->Code, "1 + 2");
    ASSERT_EQ(m_script->RootNode->Nodes.size(), 1u);
    StrongPtr<ScriptNode> start = m_script->RootNode->Nodes[0];
    ASSERT_EQ(start->Entries.size(), 1u);
    EXPECT_EQ(start->Entries[0].Node, "Root.Start");
    EXPECT_EQ(start->Entries[0].Get_NodeObject(), Find("Root.Start"));
    ASSERT_EQ(start->Connections.size(), 1u);
    // The start node already has its connection, only without a target. Connections refer to nodes
    // weakly, so the target is read with lock().
    EXPECT_FALSE(start->Connections[0].Node.lock());
    EXPECT_EQ(start->Parent.lock(), m_script->RootNode);
    EXPECT_FALSE(m_script->Get_Valid());
    m_script->RootNode->AddNode(ScriptNode::Func__New());
    EXPECT_TRUE(m_script->Get_Valid());

    m_script->Language = int32_t(Root::Enum_ScriptLanguage::E_None);
    EXPECT_FALSE(m_script->Get_Valid());
    // An internal script is valid through its function alone: the graph built above does not help
    // it, and setting m_InternalFunction is enough to change the answer.
    m_script->Language = int32_t(Root::Enum_ScriptLanguage::E_Internal);
    EXPECT_FALSE(m_script->Get_Valid());
    m_script->m_InternalFunction = [] {};
    EXPECT_TRUE(m_script->Get_Valid());
}

// SiblingIndex looks for its first argument among the nodes of the second one's parent, and
// SiblingAt goes the other way, from a place to the node. An unknown node gives -1, and a place
// out of range gives null.
TEST_F(ScriptGraph, IDsAreSiblingIndices)
{
    EXPECT_EQ(ScriptNode::SiblingIndex(m_c, m_a), 2);
    EXPECT_EQ(ScriptNode::SiblingIndex(m_inner, m_a), -1);
    EXPECT_EQ(ScriptNode::SiblingAt(m_a, 1), m_b);
    EXPECT_FALSE(ScriptNode::SiblingAt(m_a, 3));
    EXPECT_FALSE(ScriptNode::SiblingAt(m_a, -1));
    EXPECT_FALSE(ScriptNode::SiblingAt(m_root, 0));
    // The lookups so far fail silently, even SiblingAt on the parentless root. Only SiblingIndex
    // against a node without a parent logs, so the count has to be checked before that call.
    EXPECT_EQ(m_log.Count(), 0u);
    EXPECT_EQ(ScriptNode::SiblingIndex(m_a, m_root), -1);
    EXPECT_EQ(OnlyLogEntry(), "4|Script connection outside of node.");
}

// The argument tells whether the walk goes into condensed nodes. With true, m_inner is listed just
// before its holder m_b; with false, m_b itself is still listed but what it holds is left out.
TEST_F(ScriptGraph, WalksListEveryNodeAfterItsBody)
{
    m_b->Condensed = true;
    const auto all = m_root->Func_GetAllNodes(true);
    EXPECT_EQ(all, (QEN::Array<StrongPtr<ScriptNode>> { m_a, m_inner, m_b, m_c }));
    const auto shown = m_root->Func_GetAllNodes(false);
    EXPECT_EQ(shown, (QEN::Array<StrongPtr<ScriptNode>> { m_a, m_b, m_c }));
    EXPECT_FALSE(m_b->Get_Expanded());
    m_b->Condensed = false;
    EXPECT_TRUE(m_b->Get_Expanded());
    // m_a is not condensed either, but it holds no nodes, and so it does not count as expanded.
    EXPECT_FALSE(m_a->Get_Expanded());
}

// The walk's order against a recursive listing: every child after its own descendants, in child order.
TEST_F(ScriptGraph, WalksOfDeepAndWideGraphsListNodesInOrder)
{
    // The lambda calls itself through the std::function it is stored in, which is why it captures
    // by reference and needs a declared type instead of auto.
    const std::function<void(const StrongPtr<ScriptNode>&, QEN::Array<StrongPtr<ScriptNode>>&)> listing
        = [&](const StrongPtr<ScriptNode>& node, QEN::Array<StrongPtr<ScriptNode>>& out) {
              for (const StrongPtr<ScriptNode>& child : node->Nodes) {
                  listing(child, out);
                  out.push_back(child);
              }
          };
    StrongPtr<ScriptNode> root = ScriptNode::Func__New();
    // Three children each, five levels deep, and one chain of 500 below the first.
    std::vector<StrongPtr<ScriptNode>> level { root };
    for (int depth = 0; depth < 5; ++depth) {
        std::vector<StrongPtr<ScriptNode>> next;
        for (const StrongPtr<ScriptNode>& owner : level)
            for (int i = 0; i < 3; ++i)
                next.push_back(Child(owner));
        level = next;
    }
    // The chain becomes a fourth child of the root's first node and goes 500 levels further down,
    // which stays below the nesting limit.
    StrongPtr<ScriptNode> at = root->Nodes[0];
    for (int i = 0; i < 500; ++i)
        at = Child(at);
    QEN::Array<StrongPtr<ScriptNode>> expected;
    listing(root, expected);
    const auto all = root->Func_GetAllNodes(true);
    // The five levels give 3 + 9 + 27 + 81 + 243 = 363 nodes, and the chain brings the total to
    // 863. The root is not part of its own listing.
    EXPECT_EQ(all.size(), 3u + 9 + 27 + 81 + 243 + 500);
    EXPECT_TRUE(all == expected);
}

// A script cannot make a graph hold itself, nor nest nodes deeper than the walks of a graph take.
TEST_F(ScriptGraph, PlacingALoopOrNodesNestedTooDeeplyIsRefused)
{
    // The root does not count as a level. Starting at 1, the loop leaves the last node MaxNesting
    // - 1 levels below it, so with the limit of 1000 it lies at level 999: one more node reaches
    // 1000 and fits, while a pair would reach 1001.
    StrongPtr<ScriptNode> root = ScriptNode::Func__New();
    StrongPtr<ScriptNode> at = root;
    for (int i = 1; i < ScriptNode::MaxNesting; ++i)
        at = Child(at);
    // A chain of two nodes, to be placed somewhere.
    const auto pair = [] {
        StrongPtr<ScriptNode> top = ScriptNode::Func__New();
        Child(top);
        return top;
    };
    const String tooDeep = "5|A script node cannot hold nodes nested more than 1000 levels deep.";
    const String loop = "5|A script node cannot hold itself or a node that holds it.";
    // The rows share one graph and run in order. The first leaves one node in the deepest holder,
    // so the refusals after it must still find exactly one there, and the row that sets place 0
    // has something to replace. One level up, a pair ends at 998 + 2 = 1000 and fits.
    const struct Case {
        const char* name;
        std::function<void()> place;
        StrongPtr<ScriptNode> holder;
        size_t sizeAfter;
        String logged;
    } cases[] = {
        { "add at the deepest level", [&] { at->Func__Add_Nodes(ScriptNode::Func__New()); }, at, 1, "" },
        { "add a pair at the deepest level", [&] { at->Func__Add_Nodes(pair()); }, at, 1, tooDeep },
        { "insert a pair", [&] { at->Func__InsertAt_Nodes(0, pair()); }, at, 1, tooDeep },
        { "set a pair", [&] { at->Func__SetAt_Nodes(0, pair()); }, at, 1, tooDeep },
        { "assign a list holding a pair",
            [&] {
                // The first node of this list would fit by itself, but the list is refused as a
                // whole: the holder keeps its old single node instead of taking part of the new
                // ones.
                at->Set_Nodes({ ScriptNode::Func__New(), pair() });
            },
            at, 1, tooDeep },
        { "a pair one level up", [&] { at->Parent.lock()->Func__Add_Nodes(pair()); }, at->Parent.lock(), 2, "" },
        { "the root under the deepest", [&] { at->Func__Add_Nodes(root); }, at, 1, loop },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        c.place();
        // The size shows that a refused call left the holder unchanged, and the log shows which of
        // the two reasons was given. For the root under its own descendant it is the loop,
        // although that would be too deep as well.
        EXPECT_EQ(c.holder->Nodes.size(), c.sizeAfter);
        if (c.logged.empty())
            EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
        else
            EXPECT_EQ(OnlyLogEntry(), c.logged);
    }
}

// The check remembers a holder's depth between adds; a parent link changed above the holder, or a node above it
// that goes, is seen by the next add. Each row changes the chain, then places one node or a pair at its bottom.
TEST_F(ScriptGraph, TheNestingCheckSeesChangesAboveTheHolder)
{
    // The vector holds a strong pointer to each node of the chain. Parent links are weak, so the
    // first node lives only through this vector, and the last row can make it go away by erasing
    // it.
    std::vector<StrongPtr<ScriptNode>> chain { ScriptNode::Func__New() };
    for (int i = 1; i < ScriptNode::MaxNesting; ++i)
        chain.push_back(Child(chain.back()));
    const StrongPtr<ScriptNode> at = chain.back();
    const StrongPtr<ScriptNode> top = ScriptNode::Func__New();
    // Rows build on the chain as the row before left it. The holder starts 999 levels down.
    // Cutting at 500 puts it at 499, and joining puts it back at 999. A node above the top makes
    // it 1000, where not even one node fits. Once the top is released it is at 998, and a pair
    // just reaches 1000.
    const struct Row {
        const char* name;
        std::function<void()> change;
        // Number of levels the placed nodes take up: 1 for a single node, 2 for a node that holds
        // another.
        int height;
        bool fits;
    } rows[] = {
        { "as built", [] {}, 1, true },
        { "as built, a pair", [] {}, 2, false },
        { "cut halfway", [&] { chain[500]->Set_Parent(nullptr); }, 2, true },
        { "joined again", [&] { chain[500]->Set_Parent(chain[499]); }, 2, false },
        { "a node above the top", [&] { chain[0]->Set_Parent(top); }, 1, false },
        { "that node taken away", [&] { chain[0]->Set_Parent(nullptr); }, 1, true },
        { "the top released", [&] { chain.erase(chain.begin()); }, 2, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        StrongPtr<ScriptNode> placed = ScriptNode::Func__New();
        if (row.height == 2)
            Child(placed);
        m_log.Clear();
        at->Func__Add_Nodes(placed);
        EXPECT_EQ(at->Nodes.size() == 1, row.fits) << m_log.Text();
        // Emptying the holder lets each row start from zero nodes, so that a size of 1 means this
        // row's placement was accepted.
        at->Nodes.clear();
    }
}

TEST_F(ScriptGraph, ClonesRetargetConnectionsInsideTheSubtree)
{
    // The strong pointer keeps this node alive for the whole test, because the connection to it is
    // weak and it belongs to no graph.
    StrongPtr<ScriptNode> outside = ScriptNode::Func__New();
    Connect(m_c, outside);
    StrongPtr<ScriptNode> copy = QEN::StaticCast<ScriptNode>(m_root->AbstractClone());
    ASSERT_EQ(copy->Nodes.size(), 3u);
    // Each original remembers its copy in CloneDestination. That is how a connection can be led to
    // the copy of its target, also across levels, as from the copied m_inner to the copied m_a. A
    // target outside the cloned subtree stays the same node.
    EXPECT_EQ(m_root->CloneDestination.lock(), copy);
    EXPECT_EQ(m_a->CloneDestination.lock(), copy->Nodes[0]);
    EXPECT_EQ(copy->Nodes[0]->Connections[0].Node.lock(), copy->Nodes[2]);
    EXPECT_EQ(copy->Nodes[0]->Connections[0].Parent.lock(), copy->Nodes[0]);
    EXPECT_EQ(copy->Nodes[2]->Connections[1].Node.lock(), outside);
    EXPECT_EQ(copy->Nodes[1]->Nodes[0]->Connections[0].Node.lock(), copy->Nodes[0]);
    EXPECT_EQ(copy->Nodes[1]->Parent.lock(), copy);
    EXPECT_EQ(copy->Nodes[0]->Entries[0].Parent.lock(), copy->Nodes[0]);
    // The two graphs are equal although their connections point to different node objects. The
    // change to the copied m_inner then shows that the comparison goes down through all levels.
    EXPECT_TRUE(*copy == *m_root);
    copy->Nodes[1]->Nodes[0]->Wait = true;
    EXPECT_FALSE(*copy == *m_root);

    // The first copy is still alive here, so the changed CloneDestination comes from the second
    // clone replacing it, not from an expired pointer.
    StrongPtr<ScriptNode> again = QEN::StaticCast<ScriptNode>(m_root->AbstractClone());
    EXPECT_EQ(m_root->CloneDestination.lock(), again);
}

TEST_F(ScriptGraph, StoredFormResolvesConnectionsToLaterSiblings)
{
    // The same expectations hold for the binary and the XML form, since both go through the one
    // Serialize.
    for (const bool binary : { false, true }) {
        SCOPED_TRACE(binary);
        StrongPtr<ScriptNode> copy;
        if (binary) {
            String data;
            QEN::SerialBinaryWrite writer(&data);
            m_root->Serialize(&writer);
            copy = ScriptNode::Func__New();
            QEN::SerialBinaryRead reader(&data);
            copy->Serialize(&reader);
        } else {
            copy = ReadXML<ScriptNode>(WriteXML(m_root));
        }
        ASSERT_EQ(copy->Nodes.size(), 3u);
        // When m_a is read, the node at place 2 does not exist yet, so the target can be filled in
        // only after the siblings are there.
        EXPECT_EQ(copy->Nodes[0]->Connections[0].Node.lock(), copy->Nodes[2]);
        EXPECT_EQ(copy->Nodes[2]->Connections[0].Node.lock(), copy->Nodes[1]);
        // A connection is stored as a place among siblings. m_inner points to m_a, which is not
        // among its siblings, so that target does not survive storing and comes back null.
        EXPECT_EQ(copy->Nodes[1]->Nodes[0]->Connections[0].Node.lock(), nullptr);
        EXPECT_EQ(copy->Nodes[1]->Parent.lock(), copy);
        EXPECT_EQ(copy->Nodes[0]->Entries[0].Parent.lock(), copy->Nodes[0]);
        EXPECT_EQ(copy->Nodes[0]->Entries[0].Arguments, (QEN::Array<String> { "1", "a + b" }));
        EXPECT_EQ(copy->Nodes[0]->Connections[0].Parent.lock(), copy->Nodes[0]);
    }
}

// A holder of many nodes, one of them held twice: each connection is stored as its target's first place among the
// holder's nodes, and the getter of a node's place agrees while nothing is being stored.
TEST_F(ScriptGraph, ConnectionsAmongManySiblingsStoreTheirTargetsFirstPlaces)
{
    constexpr int kNodes = 40;
    StrongPtr<ScriptNode> root = ScriptNode::Func__New();
    std::vector<StrongPtr<ScriptNode>> nodes;
    for (int i = 0; i < kNodes; ++i)
        nodes.push_back(Child(root, "Root.Comment"));
    // Node 5 now stands at places 5 and 40, and a lookup has to give the first of them.
    root->AddNode(nodes[5]);
    // Multiplying by 7, which shares no factor with 40, gives each node a different target, some
    // before and some after it. Node 0 goes to 3 and node 1 to 10; node 6 goes to (42 + 3) % 40 =
    // 5, the node held twice.
    const auto targetOf = [](int i) { return (i * 7 + 3) % kNodes; };
    for (int i = 0; i < kNodes; ++i)
        Connect(nodes[i], nodes[targetOf(i)]);
    EXPECT_EQ(ScriptNode::SiblingIndex(nodes[5], nodes[0]), 5);
    StrongPtr<ScriptNode> copy = ReadXML<ScriptNode>(WriteXML(root));
    ASSERT_EQ(copy->Nodes.size(), size_t(kNodes + 1));
    for (int i = 0; i < kNodes; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(copy->Nodes[i]->Connections.empty());
        EXPECT_EQ(copy->Nodes[i]->Connections[0].Node.lock(), copy->Nodes[targetOf(i)]);
    }
}

TEST_F(ScriptGraph, ScriptsRoundTripWithTheirGraph)
{
    m_script->Func_Clear();
    m_script->RootNode->AddNode(ScriptNode::Func__New());
    // Func_Clear left the start node's connection open; here it gets the second node as its
    // target, so that the round trip has something to resolve.
    m_script->RootNode->Nodes[0]->Connections[0].Node = m_script->RootNode->Nodes[1];
    m_script->RootNode->Nodes[0]->Comment = "begins";
    StrongPtr<Root::Script> copy = ReadXML<Root::Script>(WriteXML(m_script));
    EXPECT_EQ(copy->Language, int32_t(Root::Enum_ScriptLanguage::E_Flow));
    ASSERT_TRUE(copy->RootNode);
    ASSERT_EQ(copy->RootNode->Nodes.size(), 2u);
    EXPECT_EQ(copy->RootNode->Nodes[0]->Connections[0].Node.lock(), copy->RootNode->Nodes[1]);
    EXPECT_EQ(copy->RootNode->Nodes[0]->Comment, "begins");
    EXPECT_TRUE(*copy == *m_script);

    StrongPtr<Root::Script> clone = QEN::StaticCast<Root::Script>(m_script->AbstractClone());
    // Cloning a script copies its graph too. The clone has a root node of its own and still
    // compares equal, until its code is changed.
    EXPECT_NE(clone->RootNode, m_script->RootNode);
    EXPECT_TRUE(*clone == *m_script);
    clone->Code = "changed";
    EXPECT_FALSE(*clone == *m_script);
}

TEST_F(ScriptGraph, EntriesFindTheScriptsVariablesAndCopiesLoseTheTypeName)
{
    AddVariable("score", "int");
    // An entry reaches the script through its parent node, so the node must know the script before
    // a variable's name can be found.
    m_a->Set_Script(m_script);
    Root::ScriptNodeEntry& entry = m_a->Entries[0];
    entry.Node = "score";
    // Emptying the stored node makes the getter look up the new name; the result must be the very
    // node that the script's own API holds for the variable.
    entry.NodeObject = nullptr;
    EXPECT_EQ(entry.Get_NodeObject()->Name, "score");
    EXPECT_EQ(entry.Get_NodeObject(), m_script->API->Children[0]);

    // Setting the override type also fills in its name. Copy construction leaves that name empty,
    // and assignment keeps whatever name the target had before.
    entry.Set_OverrideType(Find("Root.Vector2"));
    Root::ScriptNodeEntry copy(entry);
    EXPECT_EQ(copy.OverrideTypeName, "");
    EXPECT_EQ(entry.OverrideTypeName, "Root.Vector2");
    Root::ScriptNodeEntry assigned;
    assigned.OverrideTypeName = "kept";
    assigned = entry;
    EXPECT_EQ(assigned.OverrideTypeName, "kept");
    // The names differ here, empty against Root.Vector2, so equality of entries does not take the
    // type name into account.
    EXPECT_TRUE(copy == entry);
}

// Copying an entry drops its type name, so an array that grew by plain copies would lose it.
// Growth has to carry the name over.
TEST_F(ScriptGraph, EntriesKeepTheTypeNameWhenTheirArrayGrows)
{
    Root::ScriptNodeEntry typed;
    typed.Node = "Root.Quit";
    typed.Set_OverrideType(Find("Root.Vector2"));
    StrongPtr<ScriptNode> node = ScriptNode::Func__New();
    node->Func__Add_Entries(typed);
    // The copy the array holds starts without the name; the name put on that entry must stay through every growth.
    node->Entries[0].OverrideTypeName = "Root.Vector2";
    for (int i = 0; i < 40; ++i)
        node->Func__Add_Entries(Root::ScriptNodeEntry());
    // There are 41 entries by now, and place 40 is the last one, so this insertion also shifts an
    // existing entry and makes 42.
    node->Func__InsertAt_Entries(40, Root::ScriptNodeEntry());
    ASSERT_EQ(node->Entries.size(), 42u);
    EXPECT_EQ(node->Entries[0].OverrideTypeName, "Root.Vector2");
    EXPECT_EQ(node->Entries[0].Node, "Root.Quit");
    EXPECT_EQ(node->Entries[0].Parent.lock(), node);
}

// The last entry acts on the object that the entries before it lead to. With one entry there is
// nothing before it, and the answer is the general Root.Variant with no flags.
TEST_F(ScriptGraph, ObjectTypeComesFromTheEntryBeforeTheLast)
{
    StrongPtr<ScriptNode> node = Child(m_root, "Root.Script.Code");
    EXPECT_EQ(node->Get_ObjectVariantType(), Find("Root.Variant"));
    EXPECT_EQ(node->Get_ObjectVariantFlags(), 0);
    Root::ScriptNodeEntry last;
    last.Parent = node;
    last.Node = "Root.Quit";
    node->Entries.push_back(last);
    EXPECT_EQ(node->Get_ObjectVariantType(), Find("String"));
    // The entry before the last now carries an override, which goes before the type of the node it
    // names: Root.Vector2 instead of the String of Root.Script.Code. The flags come from the same
    // entry.
    node->Entries[0].Set_OverrideType(Find("Root.Vector2"));
    node->Entries[0].OverrideFlags = 0x100;
    EXPECT_EQ(node->Get_ObjectVariantType(), Find("Root.Vector2"));
    EXPECT_EQ(node->Get_ObjectVariantFlags(), 0x100);
}

TEST(ScriptEvaluation, TerminatesItsRunAndTheRunsItCalled)
{
    // Without a context, terminating does nothing and the return value is empty; neither call
    // needs a run behind it.
    StrongPtr<Root::ScriptEvaluation> empty = Root::ScriptEvaluation::Func__New();
    empty->Func_Terminate();
    EXPECT_TRUE(empty->Get_Return().IsEmpty());

    auto context = std::make_shared<QEN::ScriptContext>();
    QEN::ScriptContext child;
    // The link stands for a run called by this one. Terminating the evaluation must mark both
    // contexts, or the called run would go on.
    context->mChildContext = &child;
    context->SetReturn(Root::Variant(int32_t(7)));
    StrongPtr<Root::ScriptEvaluation> evaluation = Root::ScriptEvaluation::Func__New();
    evaluation->SetContext(context);
    EXPECT_EQ(evaluation->Get_Return().Get_Long(), 7);
    evaluation->Func_Terminate();
    EXPECT_TRUE(context->mTerminated);
    EXPECT_TRUE(child.mTerminated);
    StrongPtr<Root::ScriptEvaluation> clone = QEN::StaticCast<Root::ScriptEvaluation>(evaluation->AbstractClone());
    EXPECT_TRUE(*clone == *evaluation);
    EXPECT_FALSE(*empty == *evaluation);
}
