// Type references that resolve again from their text, and the type tests of API nodes.
#include "API/Root/script/Script.h"
#include "API/Root/script/ScriptNode.h"
#include "API/Root/script/WaitCallback.h"
#include "APINodeTestTree.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;

// Shapes.Shape.Owner names Shapes.Circle, which the description declares further down, so reading
// leaves an unresolved placeholder in the Type field. The getter looks the text up again and
// stores the real class back into that field. The raw field therefore has to be checked before the
// first Get_Type call, because afterwards the placeholder is gone.
TEST_F(APINode, TypeNamedBeforeItExistedResolvesOnRead)
{
    QEN::StrongPtr<Root::APINode> owner = Find("Shapes.Shape.Owner");
    ASSERT_TRUE(owner->Type.lock());
    EXPECT_EQ(owner->Type.lock()->NodeType, int32_t(Enum_APINodeType::E_unresolved));
    EXPECT_EQ(owner->Get_Type().lock(), Find("Shapes.Circle"));
    EXPECT_EQ(owner->Type.lock(), Find("Shapes.Circle"));
    EXPECT_EQ(owner->TypeURI, "Shapes.Circle");
}

// Type, ReturnType and BaseType are three names for one stored reference, so a write through one
// replaces what the others return. Here the node ends as a function whose return type is
// Shapes.Shape, set through Set_BaseType. TypeURI follows the last write, and a null type empties
// it as well.
TEST_F(APINode, ReturnTypeAndBaseTypeAreTheOneTypeField)
{
    QEN::StrongPtr<Root::APINode> node = NewNode(Enum_APINodeType::E_function, "F");
    node->Set_ReturnType(Find("int"));
    EXPECT_EQ(node->Get_Type().lock(), Find("int"));
    EXPECT_EQ(node->TypeURI, "int");
    node->Set_BaseType(Find("Shapes.Shape"));
    EXPECT_EQ(node->Get_ReturnType().lock(), Find("Shapes.Shape"));
    node->Set_Type(nullptr);
    EXPECT_TRUE(node->TypeURI.empty());
    EXPECT_FALSE(node->Get_BaseType().lock());
}

// Shapes.Shape would normally be written as "Shapes.Shape". When the node already holds the "App."
// form of the same class, both the setter and the getter must leave that text alone, or the
// reference would lose its application-relative spelling as soon as it was resolved.
TEST_F(APINode, ApplicationRelativeTypeTextSurvivesResolution)
{
    QEN::StrongPtr<Root::APINode> node = NewNode(Enum_APINodeType::E_property, "P");
    node->TypeURI = "App.Shapes.Shape";
    node->Set_Type(Find("Shapes.Shape"));
    EXPECT_EQ(node->TypeURI, "App.Shapes.Shape");
    EXPECT_EQ(node->Get_Type().lock(), Find("Shapes.Shape"));
    EXPECT_EQ(node->TypeURI, "App.Shapes.Shape");
}

// This tree is built by hand and never added to gAPI, so a search there cannot find Player. The
// "App" part stands for the topmost parent, whatever its name (here "Application"), and the rest
// is walked down from it: Game, then Player.
TEST_F(APINode, UnresolvedApplicationTypeIsLookedUpFromTheTopOfItsOwnTree)
{
    QEN::StrongPtr<Root::APINode> top = NewNode(Enum_APINodeType::E_root, "Application");
    QEN::StrongPtr<Root::APINode> game = NewNode(Enum_APINodeType::E_class, "Game");
    QEN::StrongPtr<Root::APINode> player = NewNode(Enum_APINodeType::E_class, "Player");
    QEN::StrongPtr<Root::APINode> argument = NewNode(Enum_APINodeType::E_arg, "Target");
    QEN::StrongPtr<Root::APINode> property = NewNode(Enum_APINodeType::E_property, "P");
    top->AddChild(game);
    game->AddChild(player);
    game->AddChild(argument);
    player->AddChild(property);

    property->TypeURI = "App.Game.Player";
    EXPECT_EQ(property->Get_Type().lock(), player);
    EXPECT_EQ(property->TypeURI, "App.Game.Player");

    // An argument found there is not taken.
    QEN::StrongPtr<Root::APINode> other = NewNode(Enum_APINodeType::E_property, "Q");
    // Target is a direct child of Game, so the path itself leads to a node. Its kind is what rules
    // it out: an argument cannot serve as a type, and the reference stays an unresolved
    // placeholder instead of becoming null.
    player->AddChild(other);
    other->TypeURI = "App.Game.Target";
    ASSERT_TRUE(other->Get_Type().lock());
    EXPECT_EQ(other->Get_Type().lock()->NodeType, int32_t(Enum_APINodeType::E_unresolved));
}

// The table checks both directions and the ends of the chain. Ring leads to Circle, Shape and then
// Abstract, so the first three of those are found from Ring, while Shape does not lead back down
// to Ring. A null target answers false and must not be dereferenced. The enum has no class base,
// so Abstract is not found from it.
TEST_F(APINode, IsAFollowsTheBaseChain)
{
    QEN::StrongPtr<Root::APINode> shape = Find("Shapes.Shape");
    QEN::StrongPtr<Root::APINode> circle = Find("Shapes.Circle");
    QEN::StrongPtr<Root::APINode> ring = Find("Shapes.Ring");
    struct Case {
        const char* what;
        QEN::StrongPtr<Root::APINode> a;
        QEN::StrongPtr<Root::APINode> b;
        bool expected;
    } cases[] = {
        { "itself", ring, ring, true },
        { "base", ring, circle, true },
        { "base of base", ring, shape, true },
        { "derived", shape, ring, false },
        { "unrelated", ring, Find("Root.APINode"), false },
        { "null", ring, nullptr, false },
        { "Abstract for a class", ring, Find("Abstract"), true },
        { "Abstract for an enum", Find("Shapes.Fill"), Find("Abstract"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a->Func_IsA(c.b), c.expected);
    }
    // One match in the list is enough: int fails and Shape succeeds. An empty list has nothing to
    // match and gives false.
    EXPECT_TRUE(ring->Func_IsEither({ Find("int"), shape }));
    EXPECT_FALSE(ring->Func_IsEither({}));
}

// The node kind is still E_class, and the E_struct flag alone makes it a structure. Such a node
// must not count as an Abstract, although Abstract itself answers as a class.
TEST_F(APINode, IsAOfAStructureOnAbstractIsFalse)
{
    QEN::StrongPtr<Root::APINode> structure = NewNode(Enum_APINodeType::E_class, "S");
    structure->Flags = int32_t(Enum_APINodeFlags::E_struct);
    EXPECT_FALSE(structure->Func_IsA(Find("Abstract")));
    EXPECT_TRUE(Find("Abstract")->Get_IsClass());
}

// Base types are plain settable references, so nothing stops them from forming a circle. With A
// based on B and B on A, a walk that waits for a null base would never return. The expected answer
// is false, given after the walk has noticed the loop.
TEST_F(APINode, IsAEndsOnALoopingChain)
{
    QEN::StrongPtr<Root::APINode> a = NewNode(Enum_APINodeType::E_class, "A");
    QEN::StrongPtr<Root::APINode> b = NewNode(Enum_APINodeType::E_class, "B");
    QEN::StrongPtr<Root::APINode> c = NewNode(Enum_APINodeType::E_class, "C");
    a->Set_Type(b);
    b->Set_Type(a);
    EXPECT_FALSE(a->Func_IsA(c));
    // A loop that does not pass the node asked.
    c->Set_Type(a);
    // The chain is now C, A, B, A, B and so on. C never comes up again, so comparing each step
    // with the starting node would not detect this loop; the walk has to notice a repeat among the
    // later nodes.
    EXPECT_FALSE(c->Func_IsA(Find("Shapes.Shape")));
}

TEST_F(APINode, IsAWalksChainsLongerThanItsFewSteps)
{
    // Forty links: the target at the far end is found, and a loop closed behind them ends the walk.
    std::vector<QEN::StrongPtr<Root::APINode>> chain;
    for (int i = 0; i < 40; ++i)
        chain.push_back(NewNode(Enum_APINodeType::E_class, "L" + std::to_string(i)));
    // Stops one short of the end: L0 is based on L1 and so on up to L39, which has no base yet.
    // The walk from L0 to L39 thus takes 39 steps.
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i]->Set_Type(chain[i + 1]);
    EXPECT_TRUE(chain.front()->Func_IsA(chain.back()));
    EXPECT_FALSE(chain.back()->Func_IsA(chain.front()));
    QEN::StrongPtr<Root::APINode> outside = NewNode(Enum_APINodeType::E_class, "Outside");
    // Closes a loop of 35 nodes, L5 to L39, entered after five steps from L0. A search for Outside
    // has to end with false, and L39 must still be found, so the loop check may not give up before
    // the whole loop has been seen once.
    chain.back()->Set_Type(chain[5]);
    EXPECT_FALSE(chain.front()->Func_IsA(outside));
    EXPECT_TRUE(chain.front()->Func_IsA(chain[39]));
}

// The two sides of the question are treated differently. Asking an unresolved placeholder what it
// is logs an error and gives false, while passing a placeholder as the target gives false
// silently.
TEST_F(APINode, IsAOnAnUnresolvedNodeLogsAndAnswersFalse)
{
    QEN::StrongPtr<Root::APINode> placeholder = Root::APINode::Func_FindURI("Nowhere.Thing");
    QEN::LogCapture capture;
    EXPECT_FALSE(placeholder->Func_IsA(Find("Shapes.Shape")));
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Checked type of an unresolved type."));
    // Without this the error from the first question would still be counted in the zero check
    // below.
    capture.Clear();
    EXPECT_FALSE(Find("Shapes.Shape")->Func_IsA(placeholder));
    EXPECT_EQ(capture.Count(), 0u);
}

// Enums and flag sets count as intrinsic integers as well as enum integers, and bool counts as an
// integer too. Abstract is declared with a type element, not a class element, yet it has to answer
// as a class because the classes derive from it.
TEST_F(APINode, KindTests)
{
    struct Case {
        const char* uri;
        bool isClass, structure, intrinsic, enumInt, integer, isFloat, string;
    } cases[] = {
        { "bool", false, false, true, false, true, false, false },
        { "int", false, false, true, false, true, false, false },
        { "float", false, false, true, false, false, true, false },
        { "double", false, false, true, false, false, true, false },
        { "LocalizedString", false, false, true, false, false, false, true },
        { "Shapes.Fill", false, false, true, true, true, false, false },
        { "Shapes.Edges", false, false, true, true, true, false, false },
        { "Shapes.Shape", true, false, false, false, false, false, false },
        { "Abstract", true, false, false, false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        QEN::StrongPtr<Root::APINode> node = Find(c.uri);
        // Fatal on purpose: the lines below dereference the node, so a failed lookup has to end
        // the test here.
        ASSERT_TRUE(node);
        EXPECT_EQ(node->Get_IsClass(), c.isClass);
        EXPECT_EQ(node->Get_IsStructure(), c.structure);
        EXPECT_EQ(node->Get_IsIntrinsic(), c.intrinsic);
        EXPECT_EQ(node->Get_IsEnumInt(), c.enumInt);
        EXPECT_EQ(node->Get_IsInteger(), c.integer);
        EXPECT_EQ(node->Get_IsFloat(), c.isFloat);
        EXPECT_EQ(node->Get_IsString(), c.string);
    }
}

// Count is static and readonly, so it is neither stored in an instance nor called on one. Resize
// is a plain member function and needs an instance, but its argument Width does not. Ring declares
// no properties itself and still has data members, through Circle and Shape.
TEST_F(APINode, DataMembersAndInstanceParameters)
{
    EXPECT_TRUE(Find("Shapes.Shape.Width")->Get_IsDataMember());
    EXPECT_FALSE(Find("Shapes.Shape.Count")->Get_IsDataMember());
    EXPECT_TRUE(Find("Shapes.Shape.Resize")->Get_HasInstanceParameter());
    EXPECT_FALSE(Find("Shapes.Shape.Count")->Get_HasInstanceParameter());
    EXPECT_FALSE(Find("Shapes.Shape.Resize.Width")->Get_HasInstanceParameter());
    EXPECT_TRUE(Find("Shapes.Ring")->Get_HasDataMember());

    QEN::StrongPtr<Root::APINode> base = NewNode(Enum_APINodeType::E_class, "Base");
    QEN::StrongPtr<Root::APINode> derived = NewNode(Enum_APINodeType::E_class, "Derived");
    QEN::StrongPtr<Root::APINode> fixed = NewNode(Enum_APINodeType::E_property, "Fixed");
    // A readonly property does not count as a data member, so Derived has none although it has a
    // property child, and its base is still empty at that point.
    fixed->Flags = int32_t(Enum_APINodeFlags::E_readonly);
    derived->AddChild(fixed);
    derived->Set_Type(base);
    EXPECT_FALSE(derived->Get_HasDataMember());
    // Added after Derived has already answered false once. The next answer must be true, so a
    // result kept from the first call without regard to changes in the base class would fail here.
    base->AddChild(NewNode(Enum_APINodeType::E_property, "Plain"));
    EXPECT_TRUE(derived->Get_HasDataMember());
}

// Secrecy passes down through parents, not through base types. The argument Width sits in Resize,
// which sits in Shape, so it becomes secret. Circle derives from Shape but is not contained in it,
// so Radius stays visible. The change to the shared tree does not reach other tests, since SetUp
// reads it anew.
TEST_F(APINode, SecretVisibilityIsInherited)
{
    Find("Shapes.Shape")->Visibility = int32_t(Root::Enum_APINodeVisibility::E_secret);
    EXPECT_TRUE(Find("Shapes.Shape.Resize.Width")->IsSecret());
    EXPECT_FALSE(Find("Shapes.Circle.Radius")->IsSecret());
}

// Center is marked override, but Shape has no Center at first, so there is nothing to point to.
// The lookup searches the base class by name and then requires the same type, and it must see
// members added or retyped after an earlier call.
TEST_F(APINode, OverrideDestinationFindsTheInheritedMemberOfTheSameType)
{
    QEN::StrongPtr<Root::APINode> center = Find("Shapes.Circle.Center");
    EXPECT_FALSE(center->Get_OverrideDestination());

    QEN::StrongPtr<Root::APINode> inherited = NewNode(Enum_APINodeType::E_property, "Center");
    inherited->Set_Type(Find("Shapes.Shape"));
    Find("Shapes.Shape")->AddChild(inherited);
    EXPECT_EQ(center->Get_OverrideDestination(), inherited);

    // The name still matches but the types are now int and Shapes.Shape. The member is rejected
    // with a single warning. The capture starts after the retyping, so the count covers the lookup
    // alone.
    inherited->Set_Type(Find("int"));
    QEN::LogCapture capture;
    EXPECT_FALSE(center->Get_OverrideDestination());
    EXPECT_TRUE(capture.Contains(
        Root::Enum_LogLevel::E_Warning, "Override property doesn't match type of property it is replacing."));
    EXPECT_EQ(capture.Count(), 1u);
    // Radius has no override flag, so it has no destination.
    EXPECT_FALSE(Find("Shapes.Circle.Radius")->Get_OverrideDestination());
}

// The comparison covers the default value as well as its type. Two nodes without defaults match, a
// default on one side alone does not, and 3 against 4 fails even though both are int.
TEST_F(APINode, VariantTypeMatchesComparesDefaultValues)
{
    QEN::StrongPtr<Root::APINode> a = NewNode(Enum_APINodeType::E_property, "A");
    QEN::StrongPtr<Root::APINode> b = NewNode(Enum_APINodeType::E_property, "B");
    EXPECT_TRUE(a->VariantTypeMatches(*b));
    Root::Variant three = Root::Variant::FromInt(3);
    three.Set_Type(Find("int"));
    a->Set_DefaultObject(three);
    EXPECT_FALSE(a->VariantTypeMatches(*b));
    b->Set_DefaultObject(a->Get_DefaultObject());
    EXPECT_TRUE(a->VariantTypeMatches(*b));
    Root::Variant four = Root::Variant::FromInt(4);
    four.Set_Type(Find("int"));
    b->Set_DefaultObject(four);
    EXPECT_FALSE(a->VariantTypeMatches(*b));
}

// The generated-function slots read as GeneratedKinds empty handles; their storage waits for the first write.
TEST_F(APINode, GeneratedFunctionsReadAsEmptySlotsWithoutStorage)
{
    QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
    // The const reference matters: it picks the reading overloads of at and operator[]. On a
    // non-const table those hand out a writable slot, which would create the storage this test
    // expects to be absent.
    const Root::APINodeFunctionTable& slots = node->GeneratedFunctions;
    ASSERT_EQ(slots.size(), 20u);
    EXPECT_EQ(slots.Size(), 20u);
    EXPECT_FALSE(slots.empty());
    EXPECT_FALSE(slots.at(0).lock());
    EXPECT_FALSE(slots[19].lock());
    EXPECT_FALSE(node->GeneratedFunctions.Get(7).lock());
    const QEN::Array<QEN::WeakPtr<Root::APINode>>& answered = node->Get_GeneratedFunctions();
    ASSERT_EQ(answered.size(), 20u);
    for (const auto& entry : answered)
        EXPECT_FALSE(entry.lock());
    {
        QEN::LogCapture capture;
        // 20 is one past the last slot and -1 lies before the first. Both reads give an empty
        // handle and log one message each, hence the count of two.
        for (int32_t bad : { 20, -1 }) {
            SCOPED_TRACE(bad);
            EXPECT_FALSE(slots.at(bad).lock());
        }
        EXPECT_EQ(capture.Count(), 2u);
        EXPECT_NE(capture.Text().find("index: 20, size: 20"), String::npos) << capture.Text();
    }
    // Checked after all the reads above, including the two out of range and the full array from
    // Get_GeneratedFunctions, so none of them may allocate storage for the node.
    EXPECT_FALSE(node->GeneratedFunctions.HasStorage());
    // The described tree's constants and enumerations never get a generated function.
    for (const char* uri : { "Shapes.Fill", "Shapes.Fill.Solid", "Shapes.Edges.Top" }) {
        SCOPED_TRACE(uri);
        EXPECT_FALSE(Find(uri)->GeneratedFunctions.HasStorage());
        EXPECT_EQ(Find(uri)->Get_GeneratedFunctions().size(), 20u);
    }
}

TEST_F(APINode, GeneratedFunctionWritesShowInTheirSlotOnly)
{
    QEN::StrongPtr<Root::APINode> target = Find("Shapes.Shape.Resize");
    // The first slot, one in the middle and the last one. A fresh node is used for each, so a
    // value showing up in a wrong slot cannot be left over from an earlier index.
    for (int32_t index : { 0, 7, 19 }) {
        SCOPED_TRACE(index);
        QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
        node->GeneratedFunctions.at(index) = target;
        EXPECT_TRUE(node->GeneratedFunctions.HasStorage());
        const Root::APINodeFunctionTable& slots = node->GeneratedFunctions;
        ASSERT_EQ(slots.size(), 20u);
        const QEN::Array<QEN::WeakPtr<Root::APINode>>& answered = node->Get_GeneratedFunctions();
        ASSERT_EQ(answered.size(), 20u);
        for (int32_t i = 0; i < 20; ++i) {
            EXPECT_EQ(slots.Get(i).lock(), i == index ? target : nullptr) << i;
            EXPECT_EQ(answered[size_t(i)].lock(), i == index ? target : nullptr) << i;
        }
    }
}

// Slots written in any order, over and over, cut off by a resize and grown again read as a plain list would: the
// list beside them is the oracle.
TEST_F(APINode, GeneratedFunctionSlotsReadAsAPlainListWhateverTheOrderOfWrites)
{
    const QEN::StrongPtr<Root::APINode> targets[]
        = { Find("Shapes.Shape.Resize"), Find("Shapes.Shape"), Find("Shapes.Fill"), Find("Shapes.Fill.Solid") };
    struct Step {
        int32_t index;
        int target; // -1 empties the slot
    };
    // The orders insert in front of, behind and between slots already written. The second empties
    // slot 8 and fills it again, and the third overwrites slot 3 before emptying it, so an emptied
    // slot must read as null and remain writable.
    const std::vector<std::vector<Step>> orders = {
        { { 7, 0 }, { 0, 1 }, { 19, 2 }, { 8, 3 } },
        { { 19, 0 }, { 8, 1 }, { 7, 2 }, { 0, 3 }, { 8, -1 }, { 8, 2 } },
        { { 3, 0 }, { 3, 1 }, { 2, 2 }, { 4, 3 }, { 3, -1 } },
    };
    for (size_t o = 0; o < orders.size(); ++o) {
        SCOPED_TRACE(o);
        QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
        std::vector<QEN::StrongPtr<Root::APINode>> oracle(20);
        // A failed size check returns from this lambda alone, not from the test, so the calling
        // loop goes on with the next step.
        auto agree = [&](const Root::APINodeFunctionTable& slots, const char* what) {
            ASSERT_EQ(slots.size(), oracle.size()) << what;
            for (size_t i = 0; i < oracle.size(); ++i)
                EXPECT_EQ(slots.Get(int32_t(i)).lock(), oracle[i]) << what << " slot " << i;
        };
        for (const Step& step : orders[o]) {
            node->GeneratedFunctions.at(step.index) = step.target < 0 ? nullptr : targets[step.target];
            oracle[size_t(step.index)] = step.target < 0 ? nullptr : targets[step.target];
            agree(node->GeneratedFunctions, "written");
            // Copied after every write, so copying is tried at each fill level and not just with
            // the final set of slots.
            const Root::APINodeFunctionTable copy = node->GeneratedFunctions;
            agree(copy, "copy");
        }
        // A cut drops the slots beyond it; growing again brings none of them back.
        Root::APINodeFunctionTable cut = node->GeneratedFunctions;
        // Keeps slots 0 to 7. In the first order slots 7 and 0 survive while 8 and 19 are dropped,
        // and after growing back to 20 those two must read as empty. The oracle is resized the
        // same way, which fills its new places with null.
        cut.resize(8);
        oracle.resize(8);
        agree(cut, "cut");
        cut.resize(20);
        oracle.resize(20);
        agree(cut, "grown");
        // The whole list, laid out, holds the same.
        const QEN::Array<QEN::WeakPtr<Root::APINode>>& whole = cut.View();
        ASSERT_EQ(whole.size(), 20u);
        for (size_t i = 0; i < 20; ++i)
            EXPECT_EQ(whole[i].lock(), oracle[i]) << i;
        // View has laid the table out as a full list by now, so this write goes through a
        // different form of storage than the earlier ones and must still show up in later reads.
        cut[5] = targets[0];
        oracle[5] = targets[0];
        agree(cut, "written after the layout");
    }
    // A list longer than the packed slots can tell is laid out from the start.
    Root::APINodeFunctionTable longer;
    longer.resize(40);
    longer[35] = targets[1];
    longer[2] = targets[2];
    ASSERT_EQ(longer.size(), 40u);
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(longer.Get(i).lock(), i == 35 ? targets[1] : i == 2 ? targets[2] : nullptr) << i;
}

// Copies kept beside the table they came from hold the slots as they were copied, whichever of them writes after:
// new slots and rewritten ones, in the table or in a copy, a copy of a copy, a copy outliving its source. Each table
// has a plain list beside it as the oracle.
TEST_F(APINode, GeneratedFunctionCopiesKeepTheirSlotsWhicheverTableWritesAfter)
{
    const QEN::StrongPtr<Root::APINode> targets[]
        = { Find("Shapes.Shape.Resize"), Find("Shapes.Shape"), Find("Shapes.Fill"), Find("Shapes.Fill.Solid") };
    enum Act { Write, Copy, Drop, Cut };
    struct Step {
        Act act;
        // Tables are numbered in the order they are made: 0 is the first, and each Copy appends
        // the next number. A dropped table keeps its number, so later steps still refer to the
        // right one.
        int table; // the table the step acts on (a copy is made of it)
        int32_t index = 0; // the slot written, or the size a cut leaves
        int target = -1; // -1 empties the slot
    };
    // Traced for the second run: the source holds 3=Resize and 5=Shape when table 1 is copied from
    // it. The source then sets 3 to Fill, the copy sets 6 to Solid and empties 5, and the source
    // sets 6 to Resize. At the end table 0 holds 3=Fill, 5=Shape, 6=Resize and table 1 holds
    // 3=Resize, 6=Solid.
    const std::vector<std::vector<Step>> runs = {
        // The spawn's order: copy, then the source adds a slot, again and again past the first room.
        { { Write, 0, 8, 0 }, { Copy, 0 }, { Write, 0, 7, 1 }, { Copy, 0 }, { Write, 0, 14, 2 }, { Copy, 0 },
            { Write, 0, 15, 3 }, { Write, 0, 19, 0 }, { Write, 0, 9, 1 }, { Copy, 0 }, { Write, 0, 10, 2 } },
        // The source rewrites a slot its copy shares; the copy adds one of its own, then rewrites a shared one.
        { { Write, 0, 3, 0 }, { Write, 0, 5, 1 }, { Copy, 0 }, { Write, 0, 3, 2 }, { Write, 1, 6, 3 },
            { Write, 1, 5, -1 }, { Write, 0, 6, 0 } },
        // A copy adds the same new slot as its source, each its own value; a copy of the copy.
        { { Write, 0, 1, 0 }, { Copy, 0 }, { Write, 0, 2, 1 }, { Write, 1, 2, 2 }, { Copy, 1 }, { Write, 2, 4, 3 },
            { Write, 1, 4, 0 } },
        // The source goes; the copy left alone adds slots where the source's later ones were.
        { { Write, 0, 1, 0 }, { Copy, 0 }, { Write, 0, 2, 1 }, { Write, 0, 3, 2 }, { Drop, 0 }, { Write, 1, 9, 3 },
            { Write, 1, 2, 0 }, { Write, 1, 1, 1 } },
        // A cut copy and its source.
        { { Write, 0, 2, 0 }, { Write, 0, 12, 1 }, { Copy, 0 }, { Cut, 1, 12 }, { Write, 0, 13, 2 },
            { Write, 1, 1, 3 } },
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(r);
        // Held by pointer so that Drop can destroy one table while the numbers of the others stay
        // valid. It also keeps the tables in place when the vector grows; otherwise growth could
        // make extra copies or moves that the run does not list.
        std::vector<std::unique_ptr<Root::APINodeFunctionTable>> tables;
        std::vector<std::vector<QEN::StrongPtr<Root::APINode>>> oracles;
        tables.push_back(std::make_unique<Root::APINodeFunctionTable>());
        tables[0]->resize(20);
        oracles.emplace_back(20);
        for (size_t s = 0; s < runs[r].size(); ++s) {
            const Step& step = runs[r][s];
            const auto t = size_t(step.table);
            switch (step.act) {
            case Write:
                (*tables[t])[size_t(step.index)] = step.target < 0 ? nullptr : targets[step.target];
                oracles[t][size_t(step.index)] = step.target < 0 ? nullptr : targets[step.target];
                break;
            case Copy:
                tables.push_back(std::make_unique<Root::APINodeFunctionTable>(*tables[t]));
                oracles.push_back(oracles[t]);
                break;
            case Drop:
                // The oracle stays behind to keep the two lists in step. The checks skip tables
                // that are null.
                tables[t].reset();
                break;
            case Cut:
                tables[t]->resize(size_t(step.index));
                oracles[t].resize(size_t(step.index));
                break;
            }
            // Checks all live tables after each step, not just the one written. A write that leaks
            // into a sharing table is then reported at the step that caused it, before a later
            // write can cover it up.
            for (size_t k = 0; k < tables.size(); ++k) {
                if (!tables[k])
                    continue;
                const Root::APINodeFunctionTable& slots = *tables[k];
                ASSERT_EQ(slots.size(), oracles[k].size()) << "step " << s << " table " << k;
                for (size_t i = 0; i < oracles[k].size(); ++i)
                    EXPECT_EQ(slots.Get(int32_t(i)).lock(), oracles[k][i])
                        << "step " << s << " table " << k << " slot " << i;
            }
        }
        // Laid out in full, each still holds its own.
        for (size_t t = 0; t < tables.size(); ++t) {
            if (!tables[t])
                continue;
            // The tables are laid out one after another, so a layout that disturbed slots still
            // shared with the next table would show up when that one is compared.
            const QEN::Array<QEN::WeakPtr<Root::APINode>>& whole = tables[t]->View();
            ASSERT_EQ(whole.size(), oracles[t].size());
            for (size_t i = 0; i < whole.size(); ++i)
                EXPECT_EQ(whole[i].lock(), oracles[t][i]) << "table " << t << " slot " << i;
        }
    }
}

TEST_F(APINode, GeneratedFunctionsResizeWithOrWithoutStorage)
{
    QEN::StrongPtr<Root::APINode> target = Find("Shapes.Shape.Resize");
    // A node made without its constructor has no slots until they are sized.
    QEN::StrongPtr<Root::APINode> bare = QEN::NewPtr<Root::APINode>();
    EXPECT_TRUE(bare->GeneratedFunctions.empty());
    EXPECT_TRUE(bare->Get_GeneratedFunctions().empty());
    bare->GeneratedFunctions.resize(20);
    EXPECT_EQ(bare->GeneratedFunctions.size(), 20u);
    // Setting a size is not a write to a slot, so it must not create storage.
    EXPECT_FALSE(bare->GeneratedFunctions.HasStorage());

    struct Case {
        bool writeFirst;
        size_t size;
    };
    // Covers growing without and with a written slot, keeping the same size, and shrinking an
    // unwritten table. Slot 2 lies inside the sizes used with a write, so it has to survive there.
    for (const Case& c : { Case { false, 23 }, Case { true, 23 }, Case { true, 20 }, Case { false, 4 } }) {
        SCOPED_TRACE(c.size);
        QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
        if (c.writeFirst)
            node->GeneratedFunctions[2] = target;
        node->GeneratedFunctions.resize(c.size);
        ASSERT_EQ(node->GeneratedFunctions.size(), c.size);
        ASSERT_EQ(node->Get_GeneratedFunctions().size(), c.size);
        for (size_t i = 0; i < c.size; ++i)
            EXPECT_EQ(node->GeneratedFunctions.Get(int32_t(i)).lock(), c.writeFirst && i == 2 ? target : nullptr);
    }
}

TEST_F(APINode, GeneratedFunctionsAreCopiedByValue)
{
    QEN::StrongPtr<Root::APINode> target = Find("Shapes.Shape.Resize");
    QEN::StrongPtr<Root::APINode> source = NewNode(Enum_APINodeType::E_property, "Slotted");
    source->GeneratedFunctions[3] = target;
    QEN::StrongPtr<Root::APINode> copy = source->CloneAlone();
    ASSERT_EQ(copy->GeneratedFunctions.size(), 20u);
    EXPECT_EQ(copy->GeneratedFunctions.Get(3).lock(), target);
    copy->GeneratedFunctions[5] = target;
    EXPECT_FALSE(source->GeneratedFunctions.Get(5).lock());
    // Empties the slot in the copy. The source must keep its own handle, so clearing counts as a
    // write just as assigning does.
    copy->GeneratedFunctions[3].reset();
    EXPECT_EQ(source->GeneratedFunctions.Get(3).lock(), target);

    // A clone of a node without storage has none either; an overwrite takes the other's slots whole.
    QEN::StrongPtr<Root::APINode> plain = NewNode(Enum_APINodeType::E_property, "Plain");
    QEN::StrongPtr<Root::APINode> plainCopy = plain->CloneAlone();
    EXPECT_FALSE(plainCopy->GeneratedFunctions.HasStorage());
    EXPECT_EQ(plainCopy->GeneratedFunctions.size(), 20u);
    plainCopy->Overwrite(source);
    EXPECT_EQ(plainCopy->GeneratedFunctions.Get(3).lock(), target);
    // Overwriting with a node that has no storage has to empty the slots already written, not
    // merge with them, and the size stays at 20.
    source->Overwrite(plain);
    EXPECT_FALSE(source->GeneratedFunctions.Get(3).lock());
    EXPECT_EQ(source->GeneratedFunctions.size(), 20u);
}

TEST_F(APINode, GeneratedFunctionCopiesShareNothingAWriteCanReach)
{
    using Table = Root::APINodeFunctionTable;
    QEN::StrongPtr<Root::APINode> target = Find("Shapes.Shape.Resize");
    QEN::StrongPtr<Root::APINode> other = Find("Shapes.Shape");
    // Each entry changes a table in one way. The ones that name slot 3 hit a slot that both fills
    // have written, so they change data the copies have in common. Others shift slots or alter the
    // size, which must not show on the other sides either.
    const std::pair<const char*, std::function<void(Table&)>> writers[] = {
        { "operator[]", [&](Table& t) { t[3] = other; } },
        { "at", [&](Table& t) { t.at(3).reset(); } },
        { "push_back", [&](Table& t) { t.push_back(other); } },
        { "InsertAt", [&](Table& t) { t.InsertAt(0, other); } },
        { "RemoveAt", [&](Table& t) { t.RemoveAt(3); } },
        { "resize", [&](Table& t) { t.resize(4); } },
        { "clear", [&](Table& t) { t.clear(); } },
        { "assign", [&](Table& t) { t = Table::Table(2); } },
        // A slot not yet written, between written ones: with three written it fits the room they have.
        { "new slot", [&](Table& t) { t[2] = other; } },
    };
    // One written slot leaves no room for another; three leave room for a fourth.
    const std::vector<int32_t> fills[] = { { 3 }, { 1, 3, 6 } };
    // Each side of a copy in turn is written: the source, a clone's table, a copy of that copy.
    for (const std::vector<int32_t>& filled : fills) {
        auto holds = [&](int32_t i) { return std::find(filled.begin(), filled.end(), i) != filled.end(); };
        for (const auto& [name, write] : writers) {
            for (int written = 0; written < 3; ++written) {
                SCOPED_TRACE(std::string(name) + " on side " + std::to_string(written) + " of "
                    + std::to_string(filled.size()) + " slots");
                QEN::StrongPtr<Root::APINode> source = NewNode(Enum_APINodeType::E_property, "Shared");
                for (int32_t slot : filled)
                    source->GeneratedFunctions[size_t(slot)] = target;
                QEN::StrongPtr<Root::APINode> clone = source->CloneAlone();
                // Made before the write, so all three tables start with equal contents whichever
                // of them is changed.
                Table copyOfCopy = clone->GeneratedFunctions;
                // Nine writers, two fills and three sides give 54 rounds, each with freshly made
                // tables, so no round sees the effect of another.
                Table* sides[] = { &source->GeneratedFunctions, &clone->GeneratedFunctions, &copyOfCopy };
                write(*sides[written]);
                for (int side = 0; side < 3; ++side) {
                    if (side == written)
                        continue;
                    // push_back, RemoveAt, resize and clear change the length of the table they
                    // act on; the untouched sides must still have 20 slots. Being fatal, a wrong
                    // length also ends the test before the slots are read.
                    ASSERT_EQ(sides[side]->size(), 20u);
                    for (int32_t i = 0; i < 20; ++i)
                        EXPECT_EQ(sides[side]->Get(i).lock(), holds(i) ? target : nullptr)
                            << "side " << side << " slot " << i;
                }
            }
        }
    }
}

// The core's classes name themselves in messages as the API writes them.
TEST(APINodeTypeNames, CoreClassesAreNamedAsTheApiWritesThem)
{
    using QEN::GetTypeName;
    // The pointer wrappers do not appear in the name: a strong and a weak handle both give the
    // name of the class they point to. A class that is not wrapped gives its own name.
    const std::pair<String, String> cases[] = {
        { GetTypeName<QEN::StrongPtr<Root::APINode>>(), "Root::APINode" },
        { GetTypeName<QEN::WeakPtr<Root::APINode>>(), "Root::APINode" },
        { GetTypeName<QEN::StrongPtr<Root::ScriptNode>>(), "Root::ScriptNode" },
        { GetTypeName<Root::WaitCallback>(), "Root::WaitCallback" },
        { GetTypeName<QEN::StrongPtr<Root::Script>>(), "Root::Script" },
    };
    for (const auto& [actual, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(actual, expected);
    }
}

TEST_F(APINode, TypeTextFollowsItsTypeAcrossRenamesMovesAndManyTypes)
{
    // More classes than the texts kept for them, so that some share a place; each step changes names or parents
    // and then types a property with every class, whose text must be the class's dotted path as set here.
    constexpr int kClasses = 1500;
    // The root has an empty name and adds nothing to the path, so the first class reads "Left.C0"
    // with no leading dot.
    QEN::StrongPtr<Root::APINode> top = NewNode(Enum_APINodeType::E_root, "");
    QEN::StrongPtr<Root::APINode> left = NewNode(Enum_APINodeType::E_namespace, "Left");
    QEN::StrongPtr<Root::APINode> right = NewNode(Enum_APINodeType::E_namespace, "Right");
    top->AddChild(left);
    top->AddChild(right);
    std::vector<QEN::StrongPtr<Root::APINode>> classes;
    std::vector<std::string> names;
    for (int i = 0; i < kClasses; ++i) {
        names.push_back("C" + std::to_string(i));
        classes.push_back(NewNode(Enum_APINodeType::E_class, names.back()));
        left->AddChild(classes.back());
    }
    // Built from the parent's current name and the list kept beside the classes, so it does not
    // depend on the path code under test. The list must therefore be updated together with every
    // rename.
    const auto expected = [&](int i) { return classes[size_t(i)]->Parent.lock()->Name + "." + names[size_t(i)]; };
    // Takes the child out of its parent's list and returns the parent as a strong handle, so the
    // caller can add a replacement there. The result of the search is used unchecked, so the child
    // must be in the list. Its Parent field is left as it was until AddChild is called.
    const auto detach = [](const QEN::StrongPtr<Root::APINode>& child) {
        QEN::StrongPtr<Root::APINode> parent = child->Parent.lock();
        auto& siblings = parent->Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), child));
        return parent;
    };
    QEN::StrongPtr<Root::APINode> property = NewNode(Enum_APINodeType::E_property, "P");
    const auto checkAll = [&](const char* step) {
        SCOPED_TRACE(step);
        // The second round asks for the same classes after all the others have passed through,
        // when a class may find its place taken by another one's text. The text is compared before
        // and after Get_Type because the getter can store the type again.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < kClasses; ++i) {
                property->Set_Type(classes[size_t(i)]);
                ASSERT_EQ(property->TypeURI, expected(i)) << i;
                ASSERT_EQ(property->Get_Type().lock(), classes[size_t(i)]);
                ASSERT_EQ(property->TypeURI, expected(i)) << i;
            }
        }
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on one another and have to run in this order. Class 0 goes from "Left.C0" to
    // "Left.Renamed0", "Lefter.Renamed0", "Right.Renamed0" and finally "Right.Anew0". Class 1
    // changes just once, to "Lefter.C1", when its namespace is renamed, so a kept text must also
    // notice changes in a parent.
    const Step steps[] = {
        { "as made", [] {} },
        { "every third class renamed",
            [&] {
                for (int i = 0; i < kClasses; i += 3) {
                    names[size_t(i)] = "Renamed" + std::to_string(i);
                    classes[size_t(i)]->Name = names[size_t(i)];
                }
            } },
        { "the namespace renamed", [&] { left->Name = "Lefter"; } },
        { "every other class moved",
            [&] {
                for (int i = 0; i < kClasses; i += 2) {
                    detach(classes[size_t(i)]);
                    right->AddChild(classes[size_t(i)]);
                }
            } },
        { "classes freed and made anew",
            [&] {
                for (int i = 0; i < kClasses; i += 5) {
                    QEN::StrongPtr<Root::APINode> parent = detach(classes[size_t(i)]);
                    // Lets go of the old class before the new one is made, so the new node may get
                    // the same memory. A text remembered by address alone would then give the old
                    // name for the new class.
                    classes[size_t(i)] = nullptr;
                    names[size_t(i)] = "Anew" + std::to_string(i);
                    classes[size_t(i)] = NewNode(Enum_APINodeType::E_class, names[size_t(i)]);
                    parent->AddChild(classes[size_t(i)]);
                }
            } },
    };
    for (const Step& step : steps) {
        step.change();
        checkAll(step.name);
    }
}
