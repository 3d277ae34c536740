/*
 * Checks which members the API builder spawns from a namespace description: constructors, cloners,
 * property accessors, array operations and senders. The fixtures share one global builder: SetUp
 * reads a description into it and resolves the intrinsics, and TearDown drops it. One test spawns
 * the real Root description and compares totals, counted the way registration binds members; the
 * others look up nodes of small inline descriptions that their SetUp has already spawned. Spawning
 * has to come before any count or lookup of generated members, since it fills the slots and child
 * lists they read.
 */
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/GeneratedFlagIndex.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using QEN::ApiBuilder;
using QEN::StrongPtr;
using Node = StrongPtr<Root::APINode>;

// Accessors, senders, callbacks, branch lists and array operations are not declared members.
constexpr uint32_t kUndeclaredKinds = 0x100 | 0x80 | 0x8 | 0x10 | 0x40 | 0xFFE00;

// A node passes when it has a member type, a name and none of the masked bits; 0xFFE00 covers the
// eleven array bits from 0x200 to 0x80000. Bits 0x1 and 0x2, the kinds used below for _New and
// _Clone, are outside the mask and do not exclude a node.
bool Declared(const Root::APINode& node)
{
    const int32_t kind = node.NodeType;
    const bool memberKind = kind == 5 || kind == 6 || kind == 7 || kind == 9 || kind == 10;
    return memberKind && !node.Name.empty() && (static_cast<uint32_t>(node.GeneratedFlags) & kUndeclaredKinds) == 0;
}

struct Records {
    std::vector<Node> declared;
    std::vector<Node> generated;
};

// The hidden members that the member registration binds for one property, in its order.
void AddGenerated(const Root::APINode& property, std::vector<Node>& records)
{
    // GeneratedFunctions is indexed by what GeneratedFlagIndex gives for a single kind bit, not by
    // the bit itself. It holds weak handles, so an unfilled or expired slot yields null, which the
    // test asserts against.
    auto slot = [&](uint32_t kind) { return property.GeneratedFunctions[QEN::GeneratedFlagIndex(kind)].lock(); };
    const uint32_t flags = static_cast<uint32_t>(property.Flags);
    const bool readonly = (flags & 0x2000) != 0;
    if ((static_cast<uint32_t>(property.GeneratedFlags) & (0x4 | 0x20)) == 0) {
        records.push_back(slot(0x100));
        if (!readonly) {
            // The setter goes in twice, so a writable property gives three accessor records but
            // two distinct names.
            records.push_back(slot(0x80));
            records.push_back(slot(0x80));
        }
    }
    if ((flags & 0x800) == 0)
        return;
    for (uint32_t kind : { 0x4000u, 0x8000u, 0x80000u })
        records.push_back(slot(kind));
    if (readonly)
        return;
    // A writable array with accessors gives 3 + 3 + 8 = 14 records; a read-only one has no setter
    // and no changing operations, so 1 + 3 = 4.
    for (uint32_t kind : { 0x200u, 0x400u, 0x800u, 0x1000u, 0x2000u, 0x10000u, 0x20000u, 0x40000u })
        records.push_back(slot(kind));
}

class ApiSpawner : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN::gAPI = std::make_unique<ApiBuilder>();
        std::ifstream file(QENTest::SourceFolder() + "/API/Root/Root.xml");
        std::stringstream text;
        text << file.rdbuf();
        mModule = QEN::gAPI->ReadPluginText(text.str());
        QEN::gAPI->ResolveIntrinsics();
    }
    void TearDown() override { QEN::gAPI.reset(); }

    // Walks the module's direct children and the members of its classes (node type 4); nested
    // namespaces are not entered. Must run after SpawnNode, because it reads the slots that
    // spawning fills.
    Records Registration() const
    {
        Records records;
        for (const Node& child : mModule->Children) {
            if (child->NodeType == 4) {
                for (const Node& member : child->Children) {
                    if (Declared(*member))
                        records.declared.push_back(member);
                }
                for (const Node& member : child->Children) {
                    if (member->NodeType == 5 && Declared(*member))
                        AddGenerated(*member, records.generated);
                }
            } else if (Declared(*child)) {
                records.declared.push_back(child);
            }
        }
        // Module-level members come after those of the classes. A function with the top flag bit
        // puts the node of its 0x40 slot into the declared list directly, as a node marked 0x40
        // would not pass Declared.
        for (const Node& child : mModule->Children) {
            if (child->NodeType == 5 && Declared(*child))
                AddGenerated(*child, records.generated);
            else if (child->NodeType == 6 && (static_cast<uint32_t>(child->Flags) & 0x80000000u) != 0)
                records.declared.push_back(child->GeneratedFunctions[QEN::GeneratedFlagIndex(0x40)].lock());
        }
        return records;
    }

    Node mModule;
};

TEST_F(ApiSpawner, RootDescriptionGivesTheRegisteredTotals)
{
    // Registration dereferences mModule without a check, so a failed read must stop the test here.
    ASSERT_TRUE(mModule);
    QEN::gAPI->SpawnNode(QEN::gAPI->mRootNode);
    const Records records = Registration();

    std::set<std::string> names;
    std::map<std::string, int> kinds;
    for (const Node& node : records.declared) {
        ASSERT_TRUE(node);
        names.insert(node->GetURI());
    }
    for (const Node& node : records.generated) {
        ASSERT_TRUE(node);
        names.insert(node->GetURI());
        // The search starts at 1 to pass the leading underscore: in _GetAt_Items the next one is
        // at 6, so the key is the first 7 characters, _GetAt_. With no second underscore, npos + 1
        // wraps to 0 and the key is empty, which the expected map lacks.
        const size_t end = node->Name.find('_', 1);
        ++kinds[node->Name.substr(0, end + 1)];
    }
    EXPECT_EQ(records.declared.size(), 1504u);
    EXPECT_EQ(records.generated.size(), 2129u);
    // The 906 setter records are 453 setters entered twice, so the 2129 generated records hold
    // 2129 - 453 = 1676 names. With 1504 declared ones that makes 3180, which leaves no room for
    // two different nodes sharing a URI.
    EXPECT_EQ(names.size(), 3180u);
    const std::map<std::string, int> expected
        = { { "_Get_", 494 }, { "_Branch_", 76 }, { "_Set_", 906 }, { "_GetAt_", 63 }, { "_GetBackAt_", 63 },
              { "_Size_", 63 }, { "_Add_", 58 }, { "_InsertAt_", 58 }, { "_Insert_", 58 }, { "_RemoveAt_", 58 },
              { "_Remove_", 58 }, { "_SetAt_", 58 }, { "_SetBackAt_", 58 }, { "_Clear_", 58 } };
    EXPECT_EQ(kinds, expected);
}

} // namespace

namespace {

// The classes cover a pure virtual function, a subclass of its class, a struct with just a static
// property, a plain struct, and a mix of unnamed functions, a bool, a read-only array and a client
// function.
const char* const kSmallDescription = R"(<namespace Name="Root">
    <type Name="bool" Flags="intrinsic"/>
    <type Name="int" Flags="intrinsic"/>
    <type Name="String" Flags="intrinsic"/>
    <class Name="Shape"><function Name="Area" Flags="virtual,pure"/></class>
    <class Name="Circle" Type="Root.Shape"/>
    <class Name="Consts" Flags="struct"><property Name="Max" Flags="static" Type="int"/></class>
    <class Name="Point" Flags="struct"><property Name="X" Type="int"/></class>
    <class Name="Widget">
        <function Name=""/>
        <function Name="Move"><arg Name="By" Type="int"/></function>
        <function Name=""><arg Name="A" Type="int"/><arg Name="B" Type="int"/></function>
        <property Name="Visible" Type="bool"/>
        <property Name="Items" Flags="readonly,array" Type="String"/>
        <function Name="Ping" NetworkFlags="client"/>
    </class>
</namespace>)";

// Keeps order, duplicates and empty names, so a comparison checks the sequence of children as well
// as their presence. The node must not be null.
std::vector<std::string> ChildNames(const Node& node)
{
    std::vector<std::string> names;
    for (const Node& child : node->Children)
        names.push_back(child->Name);
    return names;
}

class ApiSpawnerSmall : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN::gAPI = std::make_unique<ApiBuilder>();
        QEN::gAPI->ReadPluginText(kSmallDescription);
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->mRootNode);
    }
    void TearDown() override { QEN::gAPI.reset(); }
};

// Shape, with its pure function, gets neither _New nor _Clone, while Circle gets both and an Area
// of its own. The structs get no _Clone, and Consts no _New either. Items is read-only, so it has
// no setter, and the bool Visible has _Branch_ in place of _Get_.
TEST_F(ApiSpawnerSmall, GeneratesTheMembersOfEachClass)
{
    using Names = std::vector<std::string>;
    const struct {
        const char* path;
        Names names;
    } cases[] = {
        { "Root.Shape", { "Area" } },
        { "Root.Circle", { "_New", "_Clone", "Area" } },
        { "Root.Consts", { "Max", "_Get_Max", "_Set_Max" } },
        { "Root.Point", { "X", "_New", "_Get_X", "_Set_X" } },
        { "Root.Widget",
            { "", "Move", "", "Visible", "Items", "Ping", "_New", "_Clone", "_New3", "_Branch_Visible", "_Set_Visible",
                "_Get_Items", "_GetAt_Items", "_GetBackAt_Items", "_Size_Items", "_Send_Ping" } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.path);
        Node node = QEN::gAPI->Find(entry.path);
        ASSERT_TRUE(node);
        EXPECT_EQ(ChildNames(node), entry.names);
    }
}

TEST_F(ApiSpawnerSmall, GeneratedMembersCarryTheirFlagsTypesAndArguments)
{
    EXPECT_EQ(QEN::gAPI->Find("Root.Point._New")->Flags, 0x1400);
    EXPECT_EQ(QEN::gAPI->Find("Root.Circle._New")->Flags, 0x1100);
    Node clone = QEN::gAPI->Find("Root.Circle._Clone");
    EXPECT_EQ(clone->Flags, 0x2100);
    EXPECT_EQ(clone->Visibility, 3);
    // Circle declares no Area, so this node is a spawned one; it must come without bit 0x8000.
    EXPECT_EQ(QEN::gAPI->Find("Root.Circle.Area")->Flags & 0x8000, 0);

    Node send = QEN::gAPI->Find("Root.Widget._Send_Ping");
    EXPECT_EQ(send->Flags, 0x1000);
    EXPECT_EQ(send->Get_Type().lock(), QEN::gAPI->mBool);
    ASSERT_EQ(send->Children.size(), 1u);
    EXPECT_EQ(send->Children[0]->Name, "Connection");
    EXPECT_EQ(send->Children[0]->Flags, 0x100);

    Node getAt = QEN::gAPI->Find("Root.Widget._GetAt_Items");
    EXPECT_EQ(getAt->Visibility, 5);
    ASSERT_EQ(getAt->Children.size(), 1u);
    EXPECT_EQ(getAt->Children[0]->Name, "Index");
    EXPECT_EQ(getAt->Children[0]->Get_Type().lock(), QEN::gAPI->mInt);

    Node setter = QEN::gAPI->Find("Root.Widget._Set_Visible");
    ASSERT_EQ(setter->Children.size(), 1u);
    EXPECT_EQ(setter->Children[0]->Name, "Value");
    EXPECT_EQ(setter->Children[0]->Get_Type().lock(), QEN::gAPI->mBool);
    EXPECT_EQ(QEN::gAPI->Find("Root.Widget._New3")->Children.size(), 2u);
}

// The type text of every spawned member and argument names its type node as that node's own URI, whichever member
// of the same type was spawned before it.
TEST_F(ApiSpawnerSmall, SpawnedMembersAndArgumentsNameTheirTypes)
{
    // Counts the nodes that have a type. Without the lower bound below, the loop would pass even
    // if no type were set, since an empty TypeURI matches a null type.
    size_t typed = 0;
    for (const char* path : { "Root.Circle", "Root.Consts", "Root.Point", "Root.Widget" }) {
        for (const Node& member : QEN::gAPI->Find(path)->Children) {
            std::vector<Node> nodes { member };
            nodes.insert(nodes.end(), member->Children.begin(), member->Children.end());
            for (const Node& node : nodes) {
                SCOPED_TRACE(std::string(path) + " " + member->Name + " " + node->Name);
                const Node type = node->Get_Type().lock();
                EXPECT_EQ(node->TypeURI, type ? type->GetURI() : "");
                typed += type ? 1 : 0;
            }
        }
    }
    EXPECT_GE(typed, 12u);
    // An intrinsic type is named bare, as int, and a class by its full path. A setter has no type,
    // so its text is empty.
    EXPECT_EQ(QEN::gAPI->Find("Root.Point._New")->TypeURI, "Root.Point");
    EXPECT_EQ(QEN::gAPI->Find("Root.Widget._Size_Items")->TypeURI, "int");
    EXPECT_EQ(QEN::gAPI->Find("Root.Widget._GetAt_Items")->TypeURI, "String");
    EXPECT_EQ(QEN::gAPI->Find("Root.Widget._Set_Visible")->TypeURI, "");
}

TEST_F(ApiSpawnerSmall, SpawningAgainAddsNothing)
{
    const size_t before = QEN::gAPI->Find("Root.Widget")->Children.size();
    QEN::gAPI->SpawnNode(QEN::gAPI->mRootNode);
    EXPECT_EQ(QEN::gAPI->Find("Root.Widget")->Children.size(), before);
}

} // namespace

namespace {

TEST_F(ApiSpawnerSmall, SpawningFromAnAlreadySpawnedMemberIsReported)
{
    // Visible is a declared property, so spawning Set from it must not raise the message, although
    // it has a setter already; the other three sources were themselves spawned.
    const struct {
        const char* source;
        uint32_t kind;
        const char* text;
        bool reported;
    } cases[] = {
        { "Root.Widget._Set_Visible", 0x80, "Set", true },
        { "Root.Widget.Visible", 0x80, "Set", false },
        { "Root.Circle._New", 0x1, "_New", true },
        { "Root.Circle._Clone", 0x2, "_Clone", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        Node owner = QEN::gAPI->Find("Root.Widget");
        Node source = QEN::gAPI->Find(c.source);
        ASSERT_TRUE(source);
        QEN::LogCapture log;
        QEN::gAPI->SpawnMember(owner, source, c.kind, c.text);
        EXPECT_EQ(log.Contains(Root::Enum_LogLevel::E_Error, "Node already spawned."), c.reported) << log.Text();
    }
}

} // namespace

namespace {

// A tree a script shaped far deeper than any description: the builder's walks keep their own stacks. Each of the
// deep namespaces holds a class whose property gets its accessors.
TEST_F(ApiSpawnerSmall, WalksOfAVeryDeepTreeNeedNoNativeStack)
{
    constexpr int kDepth = 100000;
    Node top = Root::APINode::Func__New();
    top->NodeType = 2;
    top->Name = "Deep";
    QEN::gAPI->mRootNode->AddChild(top);
    Node at = top;
    std::vector<Node> classes;
    for (int i = 0; i < kDepth; ++i) {
        Node inner = Root::APINode::Func__New();
        inner->NodeType = 2;
        inner->Name = "N";
        // True for i = 0, 10000 and so on to 90000, which spreads ten classes over the depth. Each
        // is added before the inner namespace, the reverse of the sorted order checked below.
        if (i % 10000 == 0) {
            Node type = Root::APINode::Func__New();
            type->NodeType = 4;
            type->Name = "C" + std::to_string(i);
            Node property = Root::APINode::Func__New();
            property->NodeType = 5;
            property->Name = "Size";
            property->Set_Type(QEN::gAPI->mInt);
            type->AddChild(property);
            at->AddChild(type);
            classes.push_back(type);
        }
        at->AddChild(inner);
        at = inner;
    }
    QEN::gAPI->SpawnNode(QEN::gAPI->mRootNode);
    for (const Node& type : classes) {
        SCOPED_TRACE(type->Name);
        // The class comes after the namespace the sort puts first, and has its accessors.
        EXPECT_EQ(ChildNames(type), (std::vector<std::string> { "Size", "_New", "_Clone", "_Get_Size", "_Set_Size" }));
    }
    QEN::gAPI->ClearCache();
    ApiBuilder::SortChildren(QEN::gAPI->mRootNode);
    // Namespaces sort before classes at every level.
    EXPECT_EQ(top->Children[0]->NodeType, 2);
    EXPECT_EQ(top->Children[1]->NodeType, 4);
    // Handles are freed node by node below: a chain this long would otherwise be freed by recursion.
    std::vector<Node> chain;
    for (Node node = top; node; node = node->Children.empty() ? nullptr : node->Children[0])
        chain.push_back(node);
    // Goes from the deepest node up, so the children a node lets go have none of their own left;
    // the chain's handles then free them one at a time. The checks above are EXPECT, which go on
    // after a failure, so this is still reached.
    for (auto node = chain.rbegin(); node != chain.rend(); ++node)
        (*node)->Children.clear();
}

} // namespace

namespace {

// Points is typed by a struct and has editor flags, so values copied from it can be told from
// defaults. Marks, typed by int, shows that the type names follow the element type.
const char* const kArrayDescription = R"(<namespace Name="Root">
    <type Name="bool" Flags="intrinsic"/>
    <type Name="int" Flags="intrinsic"/>
    <type Name="String" Flags="intrinsic"/>
    <class Name="Point" Flags="struct"><property Name="X" Type="int"/></class>
    <class Name="Path">
        <property Name="Points" Flags="pointer,array,simplearray" EditorFlags="Property_AutoSelect" Type="Root.Point"/>
        <property Name="Marks" Flags="array" Type="int"/>
    </class>
</namespace>)";

class ApiSpawnerArrays : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN::gAPI = std::make_unique<ApiBuilder>();
        QEN::gAPI->ReadPluginText(kArrayDescription);
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->mRootNode);
    }
    void TearDown() override { QEN::gAPI.reset(); }
};

// Every member a writable array property spawns, with its flags, type and arguments as the table of generated members
// gives them for a property of flags pointer, array and simplearray (0x400900) typed by a class T.
TEST_F(ApiSpawnerArrays, WritableArrayPropertyGetsEveryMemberWithItsArguments)
{
    const Node path = QEN::gAPI->Find("Root.Path");
    const Node property = QEN::gAPI->Find("Root.Path.Points");
    const Node point = QEN::gAPI->Find("Root.Point");
    const Node integer = QEN::gAPI->mInt;
    ASSERT_TRUE(path && property && point && integer);
    // The flags expected below derive from this value: without the array bit 0x800 it is 0x400100,
    // for one element by position, and without 0x400000 it is 0x900, for the whole array in getter
    // and setter.
    ASSERT_EQ(property->Flags, 0x400900);
    // With zero editor flags, an argument that copied them would look the same as one that did
    // not.
    ASSERT_NE(property->EditorFlags, 0);
    enum Type { None, T, Int };
    struct Argument {
        const char* name;
        Type type;
        int32_t flags;
        bool editorFlags;
    };
    // The index is a position typed int, except in _Insert_, where it is typed T like the value
    // and carries 0x100.
    const Argument index { "Index", Int, 0, false };
    const Argument value { "Value", T, 0x100, true };
    const struct {
        const char* name;
        uint32_t kind;
        int32_t flags;
        Type type;
        int32_t visibility;
        std::vector<Argument> arguments;
    } members[] = {
        { "_Get_Points", 0x100, 0x900, T, 0, {} },
        { "_Set_Points", 0x80, 0, None, 0, { { "Value", T, 0x900, true } } },
        { "_GetAt_Points", 0x4000, 0x400100, T, 5, { index } },
        { "_GetBackAt_Points", 0x8000, 0x400100, T, 5, { index } },
        { "_Size_Points", 0x80000, 0x400000, Int, 5, {} },
        { "_Add_Points", 0x200, 0x400000, None, 5, { value } },
        { "_InsertAt_Points", 0x400, 0x400000, None, 5, { index, value } },
        { "_Insert_Points", 0x800, 0x400000, None, 5, { { "Index", T, 0x100, false }, value } },
        { "_RemoveAt_Points", 0x1000, 0x400000, None, 5, { index } },
        { "_Remove_Points", 0x2000, 0x400000, None, 5, { value } },
        { "_SetAt_Points", 0x10000, 0x400000, None, 5, { index, value } },
        { "_SetBackAt_Points", 0x20000, 0x400000, None, 5, { index, value } },
        { "_Clear_Points", 0x40000, 0x400000, None, 5, {} },
    };
    auto typeOf = [&](Type type) { return type == T ? point : type == Int ? integer : Node(); };
    // The explicit std::string sets the lambda's return type, so the other branches are converted
    // to strings rather than compared as pointers.
    auto uriOf = [&](Type type) { return type == T ? std::string("Root.Point") : type == Int ? "int" : ""; };

    // The members follow the declared ones, the constructor and the cloner in the table's order; the other
    // property's come after.
    const std::vector<std::string> names = ChildNames(path);
    // Points, Marks, _New and _Clone take the first four places, so the 13 members generated for
    // Points need at least 17 names before they may be indexed.
    ASSERT_GE(names.size(), 4 + std::size(members));
    EXPECT_EQ(names[2], "_New");
    EXPECT_EQ(names[3], "_Clone");
    for (size_t i = 0; i < std::size(members); ++i)
        EXPECT_EQ(names[4 + i], members[i].name) << i;
    for (const auto& expected : members) {
        SCOPED_TRACE(expected.name);
        const Node member = QEN::gAPI->Find(std::string("Root.Path.") + expected.name);
        ASSERT_TRUE(member);
        EXPECT_EQ(member->NodeType, 6);
        EXPECT_EQ(member->Flags, expected.flags);
        EXPECT_EQ(static_cast<uint32_t>(member->GeneratedFlags), expected.kind);
        EXPECT_EQ(member->Visibility, expected.visibility);
        EXPECT_EQ(member->Type.lock(), typeOf(expected.type));
        EXPECT_EQ(member->TypeURI, uriOf(expected.type));
        EXPECT_EQ(member->Parent.lock(), path);
        // The member leads back to its property through CloneSource, and the property to the
        // member through its slot; AddGenerated relies on the second link.
        EXPECT_EQ(member->CloneSource.lock(), property);
        EXPECT_EQ(property->GeneratedFunctions.Get(QEN::GeneratedFlagIndex(expected.kind)).lock(), member);
        ASSERT_EQ(member->Children.size(), expected.arguments.size());
        for (size_t a = 0; a < expected.arguments.size(); ++a) {
            const Argument& want = expected.arguments[a];
            const Root::APINode& argument = *member->Children[a];
            SCOPED_TRACE(a);
            EXPECT_EQ(argument.Name, want.name);
            EXPECT_EQ(argument.NodeType, 8);
            EXPECT_EQ(argument.Flags, want.flags);
            EXPECT_EQ(argument.Type.lock(), typeOf(want.type));
            EXPECT_EQ(argument.TypeURI, uriOf(want.type));
            EXPECT_EQ(argument.EditorFlags, want.editorFlags ? property->EditorFlags : 0);
            EXPECT_EQ(argument.Parent.lock(), member);
        }
    }
    // An int array's members and arguments name int, the element type, where the other names Root.Point.
    EXPECT_EQ(QEN::gAPI->Find("Root.Path._GetAt_Marks")->TypeURI, "int");
    EXPECT_EQ(QEN::gAPI->Find("Root.Path._Insert_Marks")->Children[0]->TypeURI, "int");
    EXPECT_EQ(QEN::gAPI->Find("Root.Path._Add_Marks")->Children[0]->TypeURI, "int");
    // The whole-array getter names the element type as well; that it gives an array is told by its
    // flags, not by its type.
    EXPECT_EQ(QEN::gAPI->Find("Root.Path._Get_Marks")->TypeURI, "int");
}

} // namespace
