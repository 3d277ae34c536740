// The API definition check: every message and grade on a broken definition.
#include "APINodeTestTree.h"

#include "API/Root/script/Script.h"

#include <functional>

using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;
using NodePtr = QEN::StrongPtr<Root::APINode>;

namespace {

constexpr int32_t User = int32_t(Enum_APINodeGeneratedFlags::E_user);

int32_t FlagBits(std::initializer_list<Enum_APINodeFlags> flags)
{
    int32_t bits = 0;
    for (Enum_APINodeFlags flag : flags)
        bits |= int32_t(flag);
    return bits;
}

} // namespace

TEST_F(APINode, CheckErrorsReportsEachBrokenRule)
{
    // Each case builds the node to check; it may hang it into the tree read from the description.
    auto property = [](const char* name, const char* type, int32_t flags, int32_t generated) {
        NodePtr node = NewNode(Enum_APINodeType::E_property, name);
        if (type)
            node->Set_Type(Root::APINode::Func_FindURI(type));
        node->Flags = flags;
        node->GeneratedFlags = generated;
        return node;
    };
    auto inShape = [](NodePtr node) {
        Find("Shapes.Shape")->AddChild(node);
        return node;
    };
    auto withScript = [](NodePtr node) {
        node->Set_GetterScript(Root::Script::Func__New());
        node->Get_GetterScript()->Code = "return 1";
        return node;
    };
    auto classNode = [](const char* name, const char* base) {
        NodePtr node = NewNode(Enum_APINodeType::E_class, name);
        if (base)
            node->Set_Type(Root::APINode::Func_FindURI(base));
        return node;
    };

    struct Case {
        const char* what;
        std::function<NodePtr()> build;
        std::vector<String> messages;
        int32_t grade;
    };
    const std::vector<Case> cases = {
        { "user name with a space", [&] { return property("bad name", "int", 0, User); },
            { "Name contains invalid characters to be used as an identifier." }, 1 },
        { "non-user name with a space", [&] { return property("bad name", "int", 0, 0); }, {}, 0 },
        { "getter script without the scripted flag", [&] { return withScript(property("Total", "int", 0, User)); },
            { "Property has getter/setter scripts without being flagged as scripted." }, 1 },
        { "getter script on a read-only property",
            [&] { return withScript(property("Total", "int", FlagBits({ Enum_APINodeFlags::E_readonly }), User)); }, {},
            0 },
        { "scripted flag without scripts",
            [&] { return property("Total", "int", FlagBits({ Enum_APINodeFlags::E_scripted }), User); },
            { "Property is flagged as scripted but doesn't have getter/setter scripts." }, 1 },
        { "class with an unknown base", [&] { return classNode("Lost", "Nowhere.Base"); },
            { "Specified type could not be resolved." }, 2 },
        { "property with an unknown type", [&] { return property("Lost", "Nowhere.Type", 0, User); },
            { "Specified type could not be resolved." }, 1 },
        { "cyclical bases",
            [&] {
                NodePtr a = classNode("A", nullptr);
                NodePtr b = classNode("B", nullptr);
                Find("Shapes")->AddChild(a);
                Find("Shapes")->AddChild(b);
                a->Set_Type(b);
                b->Set_Type(a);
                return a;
            },
            { "Cyclical type reference." }, 2 },
        { "class inside a class", [&] { return inShape(classNode("Inner", "Abstract")); },
            { "Nested classes are not supported." }, 1 },
        { "class under a namespace",
            [&] {
                NodePtr node = classNode("Square", "Shapes.Shape");
                Find("Shapes")->AddChild(node);
                return node;
            },
            {}, 0 },
        { "structure deriving from a class",
            [&] {
                NodePtr node = classNode("Point", "Shapes.Shape");
                node->Flags = FlagBits({ Enum_APINodeFlags::E_struct });
                return node;
            },
            { "Class must inherit from class with same struct flag." }, 1 },
        { "structure deriving from Abstract",
            [&] {
                NodePtr node = classNode("Point", "Abstract");
                node->Flags = FlagBits({ Enum_APINodeFlags::E_struct });
                return node;
            },
            {}, 0 },
        { "class deriving from a resource class",
            [&] {
                Find("Shapes.Circle")->GeneratedFlags = int32_t(Enum_APINodeGeneratedFlags::E_primary);
                return classNode("Disc", "Shapes.Circle");
            },
            { "Class cannot inherit from a resource class. Please use resource members to expand on a resource "
              "class." },
            2 },
        { "cpointer to a class",
            [&] { return property("Raw", "Shapes.Shape", FlagBits({ Enum_APINodeFlags::E_cpointer }), 0); },
            { "Invalid use of cpointer flag used when type is a standard class." }, 1 },
        { "cpointer on a secret function",
            [&] {
                NodePtr node = NewNode(Enum_APINodeType::E_function, "Raw");
                node->Set_Type(Find("Shapes.Shape"));
                node->Flags = FlagBits({ Enum_APINodeFlags::E_cpointer });
                node->Visibility = int32_t(Root::Enum_APINodeVisibility::E_secret);
                return node;
            },
            {}, 0 },
        { "pointer without a type",
            [&] { return property("P", nullptr, FlagBits({ Enum_APINodeFlags::E_pointer }), 0); },
            { "Pointer must have its type specified." }, 1 },
        { "pointer to an integer", [&] { return property("P", "int", FlagBits({ Enum_APINodeFlags::E_weak }), 0); },
            { "Invalid use of strong/weak pointer flags used when type is not a standard class." }, 1 },
        { "strong and weak pointer",
            [&] {
                return property(
                    "P", "Shapes.Shape", FlagBits({ Enum_APINodeFlags::E_pointer, Enum_APINodeFlags::E_weak }), 0);
            },
            { "Pointer cannot be both strong and weak." }, 1 },
        { "user property holding a class by value", [&] { return property("P", "Shapes.Shape", 0, User); },
            { "Must use strong/weak pointer when type is a class that is not a structure." }, 2 },
        { "user property of text", [&] { return property("P", "String", 0, User); }, {}, 0 },
        { "user property of an enum", [&] { return property("P", "Shapes.Fill", 0, User); }, {}, 0 },
        { "property without a type", [&] { return property("P", nullptr, 0, 0); },
            { "Property must have its type specified." }, 1 },
        { "argument without a type", [&] { return NewNode(Enum_APINodeType::E_arg, "A"); },
            { "Parameter must have its type specified." }, 1 },
        { "Abstract stored statically", [&] { return property("Any", "Abstract", 0, 0); },
            { "Cannot serialize an Abstract statically as it is abstract, use dynamic." }, 1 },
        { "non-static network function",
            [&] {
                NodePtr node = NewNode(Enum_APINodeType::E_function, "Sync");
                node->NetworkFlags = int32_t(Root::Enum_APINodeNetworkFlags::E_server);
                return inShape(node);
            },
            { "Cannot have non-static network functions." }, 1 },
        { "two properties of one name", [&] { return inShape(property("Width", "float", 0, 0)); },
            { "Nodes with the same name can cause serious issues: property Shapes.Shape.Width" }, 2 },
        { "two functions of one name", [&] { return inShape(NewNode(Enum_APINodeType::E_function, "Resize")); },
            { "Nodes with the same name can cause serious issues: function Shapes.Shape.Resize" }, 1 },
        { "virtual member of a taken name",
            [&] { return inShape(property("Width", "float", FlagBits({ Enum_APINodeFlags::E_virtual }), 0)); }, {}, 0 },
        { "copy member", [&] { return inShape(property("_Copy", "float", 0, 0)); }, {}, 0 },
        { "override of an inherited member",
            [&] {
                NodePtr node = property("Width", "float", FlagBits({ Enum_APINodeFlags::E_override }), 0);
                Find("Shapes.Circle")->AddChild(node);
                return node;
            },
            {}, 0 },
        { "override of a member of another type",
            [&] {
                NodePtr node = property("Width", "int", FlagBits({ Enum_APINodeFlags::E_override }), 0);
                Find("Shapes.Circle")->AddChild(node);
                return node;
            },
            { "Node is marked as an override but does not match an inherited node." }, 1 },
        { "override of nothing",
            [&] {
                NodePtr node = property("Depth", "float", FlagBits({ Enum_APINodeFlags::E_override }), 0);
                Find("Shapes.Circle")->AddChild(node);
                return node;
            },
            { "Node is marked as an override but does not match an inherited node." }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        NodePtr node = c.build();
        QEN::Array<String> messages = node->Func_CheckErrors();
        EXPECT_EQ(std::vector<String>(messages.begin(), messages.end()), c.messages);
        EXPECT_EQ(node->ErrorLevel, c.grade);
    }
}

TEST_F(APINode, CheckErrorsGradeStaysGraveOnceGrave)
{
    NodePtr node = NewNode(Enum_APINodeType::E_property, "bad name");
    node->GeneratedFlags = User;
    node->Set_Type(Find("Shapes.Shape"));
    Find("Shapes.Shape")->AddChild(node);
    QEN::Array<String> messages = node->Func_CheckErrors();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(node->ErrorLevel, 2);
    // A second check starts over.
    node->Name = "fine";
    node->Flags = int32_t(Enum_APINodeFlags::E_pointer);
    EXPECT_TRUE(node->Func_CheckErrors().empty());
    EXPECT_EQ(node->ErrorLevel, 0);
}
