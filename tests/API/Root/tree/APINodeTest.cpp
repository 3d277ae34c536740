// The API node's data model, look-up, paths and siblings on a tree read from a hand-written description.
#include "APINodeTestTree.h"

#include "API/Root/resources/Image.h"
#include "Base/InstanceMeta.h"
#include "TestPaths.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>
#include <unordered_set>
#include <vector>

using Root::Enum_APINodeType;

TEST_F(APINode, NewNodeHasTheDocumentedDefaults)
{
    QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
    EXPECT_EQ(node->NodeType, int32_t(Enum_APINodeType::E_root));
    EXPECT_TRUE(node->Name.empty());
    EXPECT_EQ(node->TickCallInterval, 0.015f);
    // Checks the float by its bits: 0.015 is 1.92 times 2 to the power of -7, which gives
    // 0x3C75C28F. memcpy reads them without breaking the aliasing rules.
    uint32_t bits;
    std::memcpy(&bits, &node->TickCallInterval, 4);
    EXPECT_EQ(bits, 0x3C75C28Fu);
    EXPECT_EQ(node->Visibility, 0);
    EXPECT_EQ(node->Expanded, -1);
    EXPECT_EQ(node->ScopeIndex, -1);
    EXPECT_EQ(node->ErrorLevel, 0);
    // The table has its full size from the start, and each slot gives null until it is written.
    ASSERT_EQ(node->GeneratedFunctions.size(), 20u);
    for (const auto& entry : node->GeneratedFunctions)
        EXPECT_FALSE(entry.lock());
    EXPECT_EQ(node->Get_NewFunction(), nullptr);
    EXPECT_EQ(node->ScripterCaller, nullptr);
    // The constant uses the top bit, so as an int32_t it is negative. A test for "greater than
    // zero" would miss it.
    EXPECT_EQ(int32_t(Root::Enum_APINodeFlags::E_branches), int32_t(0x80000000u));
}

TEST_F(APINode, GetTypeWithBaseTypeIgnoresTheInstanceOverride)
{
    QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
    // The override lives in the instance's meta object, which is made by hand here before a type
    // can be set on it.
    node->mMeta = std::make_unique<QEN::InstanceMeta>();
    node->mMeta->SetOverrideType(Find("Shapes.Shape"));
    // With false the override is returned; with true the node of the class itself, whatever the
    // override says.
    EXPECT_EQ(Root::NodeOf(node->GetType(false)), Find("Shapes.Shape"));
    EXPECT_EQ(Root::NodeOf(node->GetType(true)), Find("Root.APINode"));
}

TEST_F(APINode, DescriptionBuildsTheTreeInDocumentOrder)
{
    QEN::StrongPtr<Root::APINode> shape = Find("Shapes.Shape");
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->NodeType, int32_t(Enum_APINodeType::E_class));
    ASSERT_EQ(shape->Children.size(), 9u);
    // The first name is empty because the constructor comes first and has none. The positions
    // matter to other tests too: Label at 2 is the child removed by index further down.
    const char* names[] = { "", "Width", "Label", "Fill", "Edges", "Owner", "Count", "Resize", "Changed" };
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shape->Children[i]->Name, names[i]);
        EXPECT_EQ(shape->Children[i]->Parent.lock(), shape);
    }
    EXPECT_EQ(shape->Get_Description(), "A drawable shape.");
    QEN::StrongPtr<Root::APINode> count = Find("Shapes.Shape.Count");
    // Several flags named in the description end up combined in one integer.
    EXPECT_EQ(count->Flags, int32_t(Root::Enum_APINodeFlags::E_static) | int32_t(Root::Enum_APINodeFlags::E_readonly));
    EXPECT_EQ(count->Visibility, int32_t(Root::Enum_APINodeVisibility::E_runtime));
    EXPECT_EQ(Find("Shapes.Shape.Resize")->Difficulty, int32_t(Root::Enum_Difficulty::E_advanced));
    EXPECT_EQ(Find("Shapes.Circle.Radius")->TickCallInterval, 0.02f);
    QEN::StrongPtr<Root::APINode> ring = Find("Shapes.Ring");
    // Two bits are set here, 0x2 and 0x4, so the field holds 6.
    EXPECT_EQ(ring->NetworkFlags, 0x2 | 0x4);
    EXPECT_EQ(ring->EditorFlags, 0x2);
    EXPECT_EQ(Find("Shapes.Edges")->NodeType, int32_t(Enum_APINodeType::E_flags));
}

TEST_F(APINode, URIsFollowTheParentChain)
{
    struct Case {
        const char* find;
        const char* uri;
    } cases[] = { { "Shapes", "Shapes" }, { "Shapes.Shape", "Shapes.Shape" },
        { "Shapes.Shape.Resize.Height", "Shapes.Shape.Resize.Height" }, { "int", "int" },
        { "Root.APINode", "Root.APINode" } };
    // The root adds nothing to a URI: "Shapes" and "int" hang under it and are written bare. Each
    // case asks for a node by its URI and expects the same text back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        QEN::StrongPtr<Root::APINode> node = Find(c.find);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GetURI(), c.uri);
    }
    // A constructor has an empty name.
    EXPECT_EQ(Find("Shapes.Shape")->Children[0]->GetURI(), "Shapes.Shape.");
    // Held outside the block, so the node outlives the parent it is given inside.
    QEN::StrongPtr<Root::APINode> orphan = NewNode(Enum_APINodeType::E_property, "Lost");
    {
        QEN::StrongPtr<Root::APINode> parent = NewNode(Enum_APINodeType::E_class, "Gone");
        parent->AddChild(orphan);
        EXPECT_EQ(orphan->GetURI(), "Gone.Lost");
    }
    // Parent does not keep its node alive. Once the block ends the parent is gone and the URI
    // shrinks to the node's own name.
    EXPECT_EQ(orphan->GetURI(), "Lost");
}

// HasURI answers what comparing with GetURI answers, for every node of the test tree and of the repository's Root
// description (bare type names, constructors with empty names, orphans), and refuses every near miss.
TEST_F(APINode, HasURIAgreesWithTheBuiltURI)
{
    std::ifstream file(QENTest::SourceFolder() + "/API/Root/Root.xml");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    // Read in addition to the test tree, not in place of it, to give the walk a large and varied
    // set of nodes.
    QEN::gAPI->ReadPluginText(text.str());
    QEN::StrongPtr<Root::APINode> orphan = NewNode(Enum_APINodeType::E_property, "Lost");
    std::vector<QEN::StrongPtr<Root::APINode>> nodes { orphan };
    // Goes through the tree from the root on, with the root included. The orphan is put in by hand
    // because the walk cannot reach it.
    for (QEN::StrongPtr<Root::APINode> node = QEN::gAPI->GetRoot(); node; node = QEN::ApiBuilder::NextNode(node))
        nodes.push_back(node);
    // Without this a description that failed to load would leave a handful of nodes, and the test
    // would pass having checked little.
    ASSERT_GT(nodes.size(), 1000u);
    size_t checked = 0;
    for (const auto& node : nodes) {
        const String uri = node->GetURI();
        SCOPED_TRACE(uri);
        ASSERT_TRUE(node->HasURI(uri));
        // The misses add or cut one character at either end, or put another namespace in front. An
        // empty URI has nothing to cut, so "x" and "." take the place of the two shortened texts.
        const String misses[] = { uri + "x", "x" + uri, uri + ".", "." + uri, uri.empty() ? "x" : uri.substr(1),
            uri.empty() ? "." : uri.substr(0, uri.size() - 1), "Root." + uri, "App." + uri };
        for (const String& miss : misses)
            EXPECT_FALSE(node->HasURI(miss)) << miss;
        ++checked;
    }
    // Every node against the URI of the node after it in the walk.
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        EXPECT_EQ(nodes[i]->HasURI(nodes[i + 1]->GetURI()), nodes[i]->GetURI() == nodes[i + 1]->GetURI());
    EXPECT_EQ(checked, nodes.size());
}

// Names of every length around the word sizes, each beside its one-byte variants: a look-up finds the child of
// exactly the name asked, and a URI with any one byte changed, in a child's name or its parent's, is not the node's.
TEST_F(APINode, NamesDifferingInOneByteAreToldApart)
{
    QEN::StrongPtr<Root::APINode> top = NewNode(Enum_APINodeType::E_namespace, "Outer");
    std::vector<std::string> names;
    // Each length adds one name and as many variants as it has characters, which makes 350 names
    // in total.
    for (size_t length = 1; length <= 25; ++length) {
        std::string name;
        // Each letter is seven places after the one before, wrapping at 26, and the start depends
        // on the length. Length 2 gives "cj".
        for (size_t i = 0; i < length; ++i)
            name += char('a' + (i * 7 + length) % 26);
        names.push_back(name);
        for (size_t at = 0; at < length; ++at) {
            std::string variant = name;
            // Flipping the lowest bit is the smallest change a byte can have: 'c' becomes 'b'.
            variant[at] = char(variant[at] ^ 0x01);
            names.push_back(variant);
        }
    }
    for (const std::string& name : names)
        top->AddChild(NewNode(Enum_APINodeType::E_property, name));
    // The loop below uses one index for names and children, so the two lists have to be equally
    // long.
    ASSERT_EQ(top->Children.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // The first child of that name, by the names' own comparison.
        const size_t first = size_t(std::find(names.begin(), names.end(), names[i]) - names.begin());
        EXPECT_EQ(top->Func_FindChild({ names[i] }, false), top->Children[first]);
        const Root::APINode& child = *top->Children[i];
        const std::string uri = "Outer." + names[i];
        ASSERT_EQ(child.GetURI(), uri);
        EXPECT_TRUE(child.HasURI(uri));
        // The change also passes over the parent's name and the dot between the two, so a
        // comparison that looked at the child's name alone would be caught.
        for (size_t at = 0; at < uri.size(); ++at) {
            std::string changed = uri;
            changed[at] = char(changed[at] ^ 0x01);
            EXPECT_FALSE(child.HasURI(changed)) << at;
        }
    }
    // Longer than the longest name added, which has 25 characters.
    EXPECT_FALSE(top->Func_FindChild({ std::string(26, 'a') }, false));
}

// A node asked for hundreds of names keeps each answer: asked again, before and after the caches are flushed, and
// with a child renamed in between, every name still leads to the first child that bears it.
TEST_F(APINode, ManyNamesAskedAgainLeadToTheSameChildren)
{
    QEN::StrongPtr<Root::APINode> top = NewNode(Enum_APINodeType::E_namespace, "Many");
    std::vector<std::string> names;
    // Runs of one to 37 letters followed by a number give names of many lengths and beginnings:
    // "a0" for 0, "bb1" for 1, "nnnn49" for 299.
    for (size_t i = 0; i < 300; ++i)
        names.push_back(std::string(1 + i % 37, char('a' + i % 26)) + std::to_string(i % 250));
    for (const std::string& name : names)
        top->AddChild(NewNode(Enum_APINodeType::E_property, name));
    // The reference answer: a plain walk over the current list that uses no cache.
    const auto firstOf = [&](const std::string& name) {
        for (const QEN::StrongPtr<Root::APINode>& child : top->Children) {
            if (child->Name == name)
                return child;
        }
        return QEN::StrongPtr<Root::APINode>();
    };
    // The first pass asks for the names fresh, the second asks for what was just answered, and the
    // third starts from flushed caches.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // After the flush no remembered answer can hide the rename. The old name of child 7,
        // "hhhhhhhh7", stays in the list of names and has to lead nowhere, as the plain walk says
        // too.
        if (pass == 2) {
            QEN::gAPI->ClearCache();
            top->Children[7]->Name = "renamed";
            names.push_back("renamed");
        }
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(top->Func_FindChild({ name }, false), firstOf(name));
        }
        // The miss is repeated in each pass, so a remembered miss is asked for as well.
        EXPECT_FALSE(top->Func_FindChild({ "absent" }, false));
    }
}

// A node of many children answers a name it lacked (which indexes all of its children's names) and then has its list
// changed by each way a script or the player changes it: every name, old and new, leads to the first child that
// bears it, as a walk over the list finds it (children taken out are gone, so their kept entries lead nowhere).
TEST_F(APINode, ManyChildrenChangedAfterAMissAreFoundAsTheListHoldsThem)
{
    using NodePtr = QEN::StrongPtr<Root::APINode>;
    // "asked" is the name whose answer the change affects. It is looked up before and after, so a
    // remembered miss or an earlier child cannot slip through.
    struct Case {
        const char* name;
        std::function<void(Root::APINode& top)> change;
        const char* asked;
    };
    const auto child = [](const char* name) { return NewNode(Enum_APINodeType::E_property, name); };
    const Case cases[] = {
        { "added at the end", [&](Root::APINode& top) { top.AddChild(child("late")); }, "late" },
        { "added twice at the end",
            [&](Root::APINode& top) {
                // Two new children of one name: the first of them has to be found, not the one
                // added last.
                top.AddChild(child("late"));
                top.AddChild(child("late"));
            },
            "late" },
        { "a second child of a name at the end", [&](Root::APINode& top) { top.AddChild(child("c33")); }, "c33" },
        { "inserted first", [&](Root::APINode& top) { top.InsertChild(0, child("front")); }, "front" },
        { "inserted in the middle", [&](Root::APINode& top) { top.Func__InsertAt_Children(20, child("middle")); },
            "middle" },
        { "set in the middle", [&](Root::APINode& top) { top.Func__SetAt_Children(20, child("middle")); }, "middle" },
        { "set from the end", [&](Root::APINode& top) { top.Func__SetBackAt_Children(3, child("back")); }, "back" },
        { "the whole list set, one child other",
            [&](Root::APINode& top) {
                // Changes a copy and sets it back, so the list is replaced as a whole although 59
                // of its 60 children stay the same.
                QEN::Array<NodePtr> children = top.Children;
                children[20] = child("middle");
                top.Set_Children(children);
            },
            "middle" },
        { "removed from the middle and added at the end",
            [&](Root::APINode& top) {
                // One child out and one in leaves the count at 60, so comparing sizes would not
                // reveal the change.
                top.Children.RemoveAt(20);
                top.AddChild(child("late"));
            },
            "late" },
        { "emptied and filled again",
            [&](Root::APINode& top) {
                // The 60 old names have to lead nowhere afterwards. The new list is shorter and
                // repeats "other", with the wanted child at index 30.
                top.Children.clear();
                for (int i = 0; i < 40; ++i)
                    top.AddChild(child(i == 30 ? "again" : "other"));
            },
            "again" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodePtr top = NewNode(Enum_APINodeType::E_namespace, "Many");
        std::vector<std::string> names;
        // Child i is named "c" plus i, so before the change the position can be read from the
        // name.
        for (int i = 0; i < 60; ++i) {
            names.push_back("c" + std::to_string(i));
            top->AddChild(child(names.back().c_str()));
        }
        // Walks the list as it stands at the time of the call, so it can be used before and after
        // the change. Null entries are passed over.
        const auto firstOf = [&](const std::string& name) {
            for (const NodePtr& node : top->Children) {
                if (node && node->Name == name)
                    return node;
            }
            return NodePtr();
        };
        // This miss comes first on purpose: it has the node index its children before the list
        // changes.
        EXPECT_FALSE(top->Func_FindChild({ "absent" }, false));
        // Absent in most cases at this point; for "c33" the answer is the child that must still
        // win after its namesake is added.
        EXPECT_EQ(top->Func_FindChild({ c.asked }, false), firstOf(c.asked));
        EXPECT_EQ(top->Func_FindChild({ "c12" }, false), top->Children[12]);
        c.change(*top);
        names.push_back(c.asked);
        // Guards the test itself: if the change had not brought in the child, both sides below
        // would be null and agree.
        ASSERT_TRUE(firstOf(c.asked));
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            // For a child that was taken out, such as c20 when index 20 is replaced, both sides
            // have to be null. Nothing else holds that child, so it no longer exists.
            EXPECT_EQ(top->Func_FindChild({ name }, false), firstOf(name));
        }
        EXPECT_FALSE(top->Func_FindChild({ "absent" }, false));
    }
}

TEST_F(APINode, FindChildWalksSegmentsAndBaseClassesOnRequest)
{
    QEN::StrongPtr<Root::APINode> ring = Find("Shapes.Ring");
    // Width belongs to Shape, two bases up, and is found just when base classes are asked for.
    EXPECT_FALSE(ring->Func_FindChild({ "Width" }, false));
    EXPECT_EQ(ring->Func_FindChild({ "Width" }, true), Find("Shapes.Shape.Width"));
    EXPECT_EQ(ring->Func_FindChild({ "Radius" }, true), Find("Shapes.Circle.Radius"));
    // The first segment is found in a base class, and the second is then looked up inside the
    // function found.
    EXPECT_EQ(ring->Func_FindChild({ "Resize", "Height" }, true), Find("Shapes.Shape.Resize.Height"));
    // Names are compared with case.
    EXPECT_FALSE(ring->Func_FindChild({ "width" }, true));
    // An empty path has no step to take and gives the node itself.
    EXPECT_EQ(ring->Func_FindChild({}), ring);
}

TEST_F(APINode, FindChildKeepsFindingARemovedChildUntilTheCachesAreFlushed)
{
    QEN::StrongPtr<Root::APINode> shape = Find("Shapes.Shape");
    // The look-up leaves an answer in the cache, and the strong pointer keeps the node alive after
    // its removal. Without that pointer the kept answer would have nothing to lead to.
    QEN::StrongPtr<Root::APINode> label = shape->Func_FindChild({ "Label" });
    ASSERT_TRUE(label);
    // Label stands at index 2, after the constructor and Width. Removing it from the list directly
    // does not flush the caches.
    shape->Children.RemoveAt(2);
    EXPECT_EQ(shape->Func_FindChild({ "Label" }), label);
    // Code that takes a child out while it is still held elsewhere has to flush before a look-up
    // gives the new state.
    QEN::gAPI->ClearCache();
    EXPECT_FALSE(shape->Func_FindChild({ "Label" }));
}

TEST_F(APINode, FindURIHandsOutOnePlaceholderPerUnknownURI)
{
    // The empty URI and "void" mean no type, so they give null and make no placeholder.
    EXPECT_FALSE(Root::APINode::Func_FindURI(""));
    EXPECT_FALSE(Root::APINode::Func_FindURI("void"));
    EXPECT_EQ(Root::SystemInfo::UnresolvedNodes.Get_Size(), 1); // Shapes.Circle, named before it existed
    QEN::StrongPtr<Root::APINode> domain = Find("Shapes");
    // The placeholder is named with the full URI, not its last segment, and remembers the domain
    // of the first asker.
    QEN::StrongPtr<Root::APINode> first = Root::APINode::Func_FindURI("Shapes.Square", domain);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->NodeType, int32_t(Enum_APINodeType::E_unresolved));
    EXPECT_EQ(first->Name, "Shapes.Square");
    EXPECT_EQ(first->Get_UnresolvedDomain().lock(), domain);
    // Asking again with another domain gives the same placeholder and leaves its domain as it was.
    // Types that name the same unknown URI thus share one node.
    QEN::StrongPtr<Root::APINode> second = Root::APINode::Func_FindURI("Shapes.Square", Find("Root"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->Get_UnresolvedDomain().lock(), domain);
    // A URI that is known gives the real node.
    EXPECT_EQ(Root::APINode::Func_FindURI("Shapes.Shape.Width"), Find("Shapes.Shape.Width"));
}

TEST_F(APINode, IdentifierAndNamesPaths)
{
    QEN::StrongPtr<Root::APINode> edges = Find("Shapes.Edges");
    QEN::StrongPtr<Root::APINode> top = Find("Shapes.Edges.Top");
    // With true the path starts at the namespace, with false that part is left out. The
    // enumeration gets the prefix "Enum_" and its constants "E_".
    EXPECT_EQ(edges->Func_GetIdentifierPath(true), "Shapes::Enum_Edges");
    EXPECT_EQ(edges->Func_GetIdentifierPath(false), "Enum_Edges");
    EXPECT_EQ(top->Func_GetIdentifierPath(false), "Enum_Edges::E_Top");
    EXPECT_EQ(top->Func_GetIdentifierPath(true), "Shapes::Enum_Edges::E_Top");
    EXPECT_EQ(Find("Shapes.Shape.Resize")->Func_GetIdentifierPath(false), "Shape::Resize");
    // A basic type stands under no namespace, so asking for one adds nothing.
    EXPECT_EQ(Find("int")->Func_GetIdentifierPath(true), "int");
    EXPECT_EQ(edges->Func_GetNamesPath(), "Shapes::EnumNames_Edges");

    // A constant of a flag set inside a class.
    QEN::StrongPtr<Root::APINode> inner = NewNode(Enum_APINodeType::E_flags, "Fl");
    // Inside a class just the namespace can be left out: "Shape::" stays in the short path, as the
    // name would not be found without it.
    Find("Shapes.Shape")->AddChild(inner);
    QEN::StrongPtr<Root::APINode> x = NewNode(Enum_APINodeType::E_const, "x");
    inner->AddChild(x);
    EXPECT_EQ(x->Func_GetIdentifierPath(false), "Shape::Enum_Fl::E_x");
    EXPECT_EQ(x->Func_GetIdentifierPath(true), "Shapes::Shape::Enum_Fl::E_x");
    EXPECT_EQ(inner->Func_GetNamesPath(), "Shapes::Shape::EnumNames_Fl");

    // "$$" in a name stands for a scope, so "A$$B" comes out as "A::B" behind the class.
    QEN::StrongPtr<Root::APINode> dollars = NewNode(Enum_APINodeType::E_function, "A$$B");
    Find("Shapes.Shape")->AddChild(dollars);
    EXPECT_EQ(dollars->Func_GetIdentifierPath(false), "Shape::A::B");
}

TEST_F(APINode, PropertyPathsAndEnumAliases)
{
    // An event gets the prefix "Event_" in a property path, while the class at its start is
    // written bare.
    QEN::Array<QEN::StrongPtr<Root::APINode>> nodes { Find("Shapes.Shape"), Find("Shapes.Shape.Changed") };
    EXPECT_EQ(Root::APINode::Func_GetPropertyPath(nodes), (QEN::Array<String> { "Shape", "Event_Changed" }));
    // One null node empties the whole path; the part before it is not returned.
    nodes.push_back(nullptr);
    EXPECT_TRUE(Root::APINode::Func_GetPropertyPath(nodes).empty());

    EXPECT_EQ(Root::APINode::Func_GetEnumConstantsAliases(Find("Shapes.Fill")),
        (QEN::Array<String> { "None", "Solid", "Hatched" }));
    // Started after the successful call, so the single message counted belongs to the class that
    // is not an enumeration.
    QEN::LogCapture capture;
    EXPECT_TRUE(Root::APINode::Func_GetEnumConstantsAliases(Find("Shapes.Shape")).empty());
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Provided node is not an enumeration."));
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(APINode, PluginNamespaceAndIdentifier)
{
    // Climbs from the argument past its function and class to the namespace.
    EXPECT_EQ(Find("Shapes.Shape.Resize.Width")->Get_PluginNamespace(), Find("Shapes"));
    EXPECT_EQ(Find("Shapes.Shape.Resize.Width")->Get_PluginIdentifier(), "Shapes");
    QEN::StrongPtr<Root::APINode> loose = NewNode(Enum_APINodeType::E_property, "Free");
    // A property outside a plug-in counts as part of the application, unless it is a local or an
    // argument, which belong to none.
    EXPECT_EQ(loose->Get_PluginIdentifier(), "App");
    loose->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_local);
    EXPECT_EQ(loose->Get_PluginIdentifier(), "");
    // The assignment replaces the local flag, so the argument flag is tested alone.
    loose->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_argument);
    EXPECT_EQ(loose->Get_PluginIdentifier(), "");
}

TEST_F(APINode, NextAndPreviousSiblings)
{
    QEN::StrongPtr<Root::APINode> fill = Find("Shapes.Fill");
    EXPECT_EQ(Find("Shapes.Fill.Solid")->Get_Next(), Find("Shapes.Fill.Hatched"));
    EXPECT_EQ(Find("Shapes.Fill.Solid")->Get_Previous(), Find("Shapes.Fill.None"));
    // The ends of the list give null; there is no wrapping around.
    EXPECT_FALSE(Find("Shapes.Fill.None")->Get_Previous());
    EXPECT_FALSE(Find("Shapes.Fill.Hatched")->Get_Next());
}

TEST_F(APINode, MoveChildShiftsTheElementsBetween)
{
    // The second index is the place the element has after the move. Taking A out of ABCD leaves
    // BCD, and putting it back at 2 gives BCAD; D moved from 3 to 1 gives ADBC.
    struct Case {
        int32_t from;
        int32_t to;
        const char* order;
    } cases[] = { { 0, 2, "BCAD" }, { 3, 1, "ADBC" }, { 2, 2, "ABCD" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        QEN::Array<QEN::StrongPtr<Root::APINode>> children;
        for (const char* name : { "A", "B", "C", "D" })
            children.push_back(NewNode(Enum_APINodeType::E_property, name));
        // A move must neither lose nor add a reference. In the first case children[0] is B
        // afterwards, not A, but the children are held alike, so the counts can be compared.
        const int32_t uses = children[0].UseCount();
        Root::APINode::MoveChild(children, c.from, c.to);
        String order;
        for (const auto& child : children)
            order += child->Name;
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(children[0].UseCount(), uses);
    }
}

TEST_F(APINode, MoveChildOutsideTheArrayStopsTheProcess)
{
    // Runs the block in a process of its own, so that the exit does not end the test run. Four
    // elements have the indices 0 to 3, so 4 is the first one outside, and exit code 1 is
    // expected.
    EXPECT_EXIT(
        {
            QEN::Array<QEN::StrongPtr<Root::APINode>> children(4);
            Root::APINode::MoveChild(children, 4, 0);
        },
        testing::ExitedWithCode(1), "");
}

TEST_F(APINode, AddIfAbsentAppendsOnlyNewNodes)
{
    QEN::Array<QEN::StrongPtr<Root::APINode>> nodes;
    // The result tells whether the node was appended, so the second call gives false and leaves
    // the size at 1.
    EXPECT_TRUE(Root::APINode::AddIfAbsent(nodes, Find("int")));
    EXPECT_FALSE(Root::APINode::AddIfAbsent(nodes, Find("int")));
    EXPECT_EQ(nodes.size(), 1u);
}

// The generated-function slots read back as a plain list would hold them, whatever order they are written in, after
// a shrink and through a copy.
TEST_F(APINode, GeneratedFunctionSlotsReadBackAsAPlainListWouldHoldThem)
{
    // The slots do not keep their nodes alive, so this list has to hold them for as long as the
    // slots are read.
    std::vector<QEN::StrongPtr<Root::APINode>> targets;
    for (int i = 0; i < 20; ++i)
        targets.push_back(Root::APINode::Func__New());
    // Slots written in rising order, scattered with the highest one first, and with repeats, where
    // a later write has to replace the earlier one.
    const std::vector<std::vector<int>> orders = {
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
        { 19, 3, 11, 0, 7, 15, 2, 18, 5, 9, 1, 13 },
        { 4, 4, 2, 2, 17, 4, 0 },
    };
    for (const std::vector<int>& order : orders) {
        QEN::StrongPtr<Root::APINode> held = Root::APINode::Func__New();
        Root::APINode& node = *held;
        // A plain array of 20 pointers to compare with; unwritten slots are null in it as in the
        // table.
        std::vector<Root::APINode*> model(20, nullptr);
        const auto matches = [&](const Root::APINodeFunctionTable& table, size_t size) {
            if (table.size() != size)
                return false;
            for (size_t i = 0; i < size; ++i) {
                if (table.Get(int32_t(i)).lock().Ptr() != model[i])
                    return false;
            }
            return true;
        };
        for (size_t step = 0; step < order.size(); ++step) {
            const int slot = order[step];
            // The step is added so that a repeated slot gets another target: in the last order
            // slot 4 receives target 4, then 5, then 9.
            Root::APINode* target = targets[(slot + step) % targets.size()].Ptr();
            node.GeneratedFunctions[size_t(slot)] = targets[(slot + step) % targets.size()];
            model[size_t(slot)] = target;
            EXPECT_TRUE(matches(node.GeneratedFunctions, 20)) << "after step " << step;
        }
        // Copied at full size, before the shrink below drops the slots from 10 on.
        Root::APINodeFunctionTable copy = node.GeneratedFunctions;
        EXPECT_TRUE(matches(copy, 20));
        // In the second order this drops 19, 11, 15, 18 and 13, which were written in between
        // slots that stay. The kept ones must not move or change owner.
        node.GeneratedFunctions.resize(10);
        model.resize(10);
        EXPECT_TRUE(matches(node.GeneratedFunctions, 10));
        // A slot written after the shrink goes among those kept.
        node.GeneratedFunctions[6] = targets[0];
        model[6] = targets[0].Ptr();
        EXPECT_TRUE(matches(node.GeneratedFunctions, 10));
    }
}

// Room made ahead for the slots a spawn writes: a copy taken before each write (as each spawned member is) keeps the
// slots as they stood, and the table sees every slot it wrote, whether the room was too small, exact or larger.
TEST_F(APINode, GeneratedFunctionRoomMadeAheadKeepsEachCopyAsItWas)
{
    std::vector<QEN::StrongPtr<Root::APINode>> targets;
    for (int i = 0; i < 20; ++i)
        targets.push_back(Root::APINode::Func__New());
    // Thirteen slots, neither in order nor adjacent throughout, so new entries have to go between
    // existing ones as well.
    const int order[] = { 6, 7, 14, 15, 19, 9, 10, 11, 12, 16, 17, 18, 8 };
    // Room for 1 and 2 runs out on the way, 13 is exactly enough, and 40 is more than the 20 slots
    // there are.
    for (const uint32_t room : { 1u, 2u, 13u, 40u }) {
        SCOPED_TRACE(room);
        QEN::StrongPtr<Root::APINode> held = Root::APINode::Func__New();
        Root::APINodeFunctionTable& table = held->GeneratedFunctions;
        table.Reserve(room);
        std::vector<Root::APINodeFunctionTable> copies;
        std::vector<std::vector<Root::APINode*>> models;
        std::vector<Root::APINode*> model(20, nullptr);
        for (size_t step = 0; step < std::size(order); ++step) {
            // The copy and its model are taken before the write. If the write went into storage
            // still seen by a copy, that copy would show a target that was set after it was taken.
            copies.push_back(table);
            models.push_back(model);
            table[size_t(order[step])] = targets[step];
            model[size_t(order[step])] = targets[step].Ptr();
        }
        // The last copy has the full set of 13 writes, which makes 14 copies in total.
        copies.push_back(table);
        models.push_back(model);
        for (size_t copy = 0; copy < copies.size(); ++copy) {
            SCOPED_TRACE(copy);
            ASSERT_EQ(copies[copy].size(), 20u);
            for (int32_t slot = 0; slot < 20; ++slot)
                EXPECT_EQ(copies[copy].Get(slot).lock().Ptr(), models[copy][size_t(slot)]) << slot;
        }
    }
}

TEST(APINodeNameHash, DependsOnEveryByteAndTheLengthAlone)
{
    // Texts of every length around the eight-byte steps; each one-byte change anywhere, and each cut, is seen.
    std::string text;
    // The text grows by one letter at the end of each round, so at the start of a round its size
    // equals the length, beginning with the empty text.
    for (size_t length = 0; length <= 41; ++length) {
        SCOPED_TRACE(length);
        const size_t hash = Root::HashName(text);
        // The same bytes elsewhere hash the same: only the content counts.
        const std::string copy = text;
        ASSERT_EQ(Root::HashName(copy), hash);
        for (size_t at = 0; at < length; ++at) {
            std::string changed = text;
            // Flips a single bit, which turns a lower-case letter into its upper-case form.
            changed[at] = char(changed[at] ^ 0x20);
            EXPECT_NE(Root::HashName(changed), hash) << at;
        }
        if (length > 0)
            EXPECT_NE(Root::HashName(std::string_view(text).substr(0, length - 1)), hash);
        // Trailing zero bytes are part of the text, not padding.
        EXPECT_NE(Root::HashName(text + std::string(1, '\0')), hash);
        text += char('a' + length % 26);
    }
}

TEST(APINodeNameHash, TellsApartEveryTextOfSmallAlphabets)
{
    // Every text over a few letters, for lengths where the tail is one, two or three loads wide and where it
    // overlaps the bytes before it: no two share a hash (64 bits leave a chance collision out of reach).
    struct Case {
        // Views, not C strings, because one alphabet contains a zero byte.
        std::string_view letters;
        size_t shortest;
        size_t longest;
    };
    // The length 4 is given because a literal's zero byte would otherwise end the view after "ab".
    // 0xff and 0x80 bring in bytes with the high bit set.
    const Case cases[]
        = { { std::string_view("ab\0\xff", 4), 1, 5 }, { "xyz", 6, 7 }, { "a\x80", 8, 13 }, { "qr", 15, 16 } };
    std::unordered_set<size_t> hashes;
    size_t texts = 0;
    for (const Case& c : cases) {
        const std::string_view letters = c.letters;
        for (size_t length = c.shortest; length <= c.longest; ++length) {
            // The digits work like a counter whose lowest place is at index 0, one digit per
            // character.
            std::vector<size_t> digits(length, 0);
            while (true) {
                std::string text(length, ' ');
                for (size_t i = 0; i < length; ++i)
                    text[i] = letters[digits[i]];
                hashes.insert(Root::HashName(text));
                ++texts;
                size_t i = 0;
                // Adds one and carries: a digit that reaches the alphabet's size goes back to 0
                // and the next one is raised. With three letters, 2 0 becomes 0 1. When the carry
                // runs past the last digit, the texts of this length are through.
                while (i < length && ++digits[i] == letters.size())
                    digits[i++] = 0;
                if (i == length)
                    break;
            }
        }
    }
    // 4 + ... + 4^5, 3^6 + 3^7, 2^8 + ... + 2^13, 2^15 + 2^16.
    EXPECT_EQ(texts, 1364u + 2916 + 16128 + 98304);
    // The cases cover separate lengths, so no text occurs twice, and a smaller set could come from
    // equal hashes alone.
    EXPECT_EQ(hashes.size(), texts);
}

TEST(APINodeNameHash, SpreadsMemberPathsOverTheLowBits)
{
    // Paths as the registration asks for them, into a table of 4096 slots by the low twelve bits: a hash that
    // spreads them takes close to the slots a random choice would (about 2,390 of 4,096 for 3,600 paths).
    std::vector<bool> used(4096);
    size_t taken = 0;
    size_t paths = 0;
    for (const char* owner : { "Root.Vector2", "Root.SystemInfo", "Root.APINode", "Root.Project", "GUI.Button" }) {
        // Five owners with 720 members each give the 3,600 paths, which differ in little but their
        // last digits.
        for (int member = 0; member < 720; ++member, ++paths) {
            const std::string path = std::string(owner) + "._Get_Member" + std::to_string(member);
            // 4,096 is 2 to the power of 12, so the mask keeps the low twelve bits.
            const size_t slot = Root::HashName(path) & 4095;
            // Counts a slot the first time it is hit; a later path in the same slot adds nothing.
            taken += used[slot] ? 0 : 1;
            used[slot] = true;
        }
    }
    ASSERT_EQ(paths, 3600u);
    // The bound lies about 140 below what a random choice would take, so ordinary scatter passes
    // while clustering in the low bits fails.
    EXPECT_GT(taken, 2250u);
}
