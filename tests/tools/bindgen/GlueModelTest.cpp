// The glue model read from spawned trees: members as records with their kinds, named flags, types, arguments and
// hidden nodes; the classes their types name; the nodes the tables ask about.
#include "tools/bindgen/GlueModel.h"

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"
#include "tools/bindgen/BindgenCommand.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Bindgen::GlueAccessor;
using Bindgen::GlueMember;
using Bindgen::GlueModule;
using Bindgen::GlueType;

const String kModelData = QENTest::SourceFolder() + "/tests/tools/data/";

// Read builds a tree from descriptions and turns it into plain records; Find and Accessors then
// pick out what a test compares. No glue text is produced here, so a failure points at the model
// and not at the emitter.
class GlueModel : public ::testing::Test {
protected:
    void TearDown() override { QEN::gAPI.reset(); }

    // The descriptions list the root description first and the module's own after it. The look-ups
    // are URIs whose answers come back in the model's named map; without them that map isn't asked
    // for anything.
    GlueModule Read(const std::vector<String>& descriptions, const String& module, const std::set<String>& lookUps = {})
    {
        QEN::StrongPtr<Root::APINode> node = Bindgen::BuildModuleTree(descriptions, module);
        EXPECT_TRUE(node);
        return Bindgen::ReadGlueModule(node, lookUps);
    }

    // The member of the URI, among the module's own and its classes'.
    static const GlueMember* Find(const GlueModule& model, const String& uri)
    {
        // The result points into the model passed in, so it is valid only while that model lives.
        // The module's own members come first, and an unknown URI gives null.
        for (const GlueMember& member : model.members)
            if (member.uri == uri)
                return &member;
        // The classes include those of other modules that a member's type names, so their members
        // are searched too.
        for (const Bindgen::GlueClass& owner : model.classes)
            for (const GlueMember& member : owner.members)
                if (member.uri == uri)
                    return &member;
        return nullptr;
    }

    // The accessors a property was spawned, as letters: G(etter), S(etter), then one per array operation.
    static String Accessors(const GlueMember& member)
    {
        // One letter per accessor, in the order of the hidden array: getter, setter, then the
        // eleven array operations, thirteen in all. The index isn't checked, so a new accessor
        // needs its letter here.
        static const char kLetters[] = "GSabcdefghijk";
        String letters;
        // Absent accessors leave no gap in the result. A read-only array has entries 0, 2, 3 and 4
        // present and reads "Gabc", the missing S being the setter.
        for (size_t i = 0; i < Bindgen::kGlueAccessorCount; ++i)
            if (member.hidden[i].present)
                letters += kLetters[i];
        return letters;
    }
};

// Checks the mixed order of members and classes first, then follows a property's type to its class
// and checks what the class record holds.
TEST_F(GlueModel, ChildrenKeepTheDescriptionsOrderAndClassesTheirFacts)
{
    const GlueModule model = Read({ kModelData + "BindgenRoot.xml", kModelData + "BindgenSample.xml" }, "Sample");
    EXPECT_EQ(model.name, "Sample");
    std::vector<String> names;
    // A child is only a flag and an index: into the classes when isClass is set, into the members
    // otherwise. Reading the index against the wrong list would give another node's name or run
    // out of range.
    for (const GlueModule::Child& child : model.children)
        names.push_back(child.isClass ? "class " + model.classes[child.index].name : model.members[child.index].name);
    // The enumerations, functions and properties come in one sequence with the classes, so a
    // reordering between the two lists is caught as well.
    EXPECT_EQ(names,
        (std::vector<String> {
            "Shape", "Level", "Options", "Reset", "Main", "class Widget", "class _Res_Image", "class Point" }));
    const GlueMember* main = Find(model, "Sample.Main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->owner.kind, Bindgen::GlueOwner::Kind::Namespace);
    EXPECT_EQ(main->owner.name, "Sample");
    // Asserted before classIndex is used, because the index is meant for a type of the class kind.
    ASSERT_EQ(main->type.kind, GlueType::Kind::Class);
    const Bindgen::GlueClass& widget = model.classes[main->type.classIndex];
    EXPECT_EQ(widget.uri, "Sample.Widget");
    EXPECT_EQ(widget.path, "Sample::Widget");
    EXPECT_EQ(widget.topURI, "Sample.Widget");
    EXPECT_EQ(widget.module, "Sample");
    EXPECT_FALSE(widget.record);
    // The enumerations are members without a type; their handles name their node kind.
    EXPECT_EQ(Find(model, "Sample.Options")->handle, "g_flags_Sample_Options");
    EXPECT_EQ(Find(model, "Sample.Shape")->kind, GlueMember::Kind::Enumeration);
    // The loop by itself would pass if there were no Point at all; the list of names above is what
    // pins its presence.
    for (const GlueModule::Child& child : model.children)
        if (child.isClass && model.classes[child.index].name == "Point")
            EXPECT_TRUE(model.classes[child.index].record);
}

// A table holds one row per member, and one loop compares every column. Cases that don't fit the
// columns, such as hidden names and weak references, follow after the loop.
TEST_F(GlueModel, MembersHoldTheirFlagsTypesArgumentsAndHiddenNodes)
{
    const GlueModule model = Read({ kModelData + "BindgenRoot.xml", kModelData + "BindgenSample.xml" }, "Sample");
    // The default text is empty for an argument without a default, so Width has "" and Height has
    // "0".
    struct Argument {
        const char* name;
        const char* type;
        const char* defaultText;
    };
    struct Case {
        const char* uri;
        GlueMember::Kind kind;
        // Named flags set, as letters: s(tatic) r(eadonly) i(ntrinsic) t(ick) c(allback) n(ew) k (cloner).
        const char* flags;
        GlueType::Kind type;
        // Filled for intrinsic types only. The rows of kind None, Enumeration and Class expect an
        // empty name; a class is reached through its index.
        const char* typeName;
        // Kept apart from the type, which is that of the element: Values is an intrinsic "int"
        // with this set.
        bool array;
        // The letters that Accessors returns, in its order. Functions and events expect none.
        const char* accessors;
        std::vector<Argument> arguments;
    };
    using Kind = GlueMember::Kind;
    using Type = GlueType::Kind;
    const Case cases[] = {
        { "Sample.Reset", Kind::Function, "s", Type::None, "", false, "", {} },
        { "Sample.Widget.Count", Kind::Property, "", Type::Intrinsic, "int", false, "GS", {} },
        { "Sample.Widget.Total", Kind::Property, "s", Type::Intrinsic, "int", false, "GS", {} },
        { "Sample.Widget.Area", Kind::Property, "r", Type::Intrinsic, "double", false, "G", {} },
        { "Sample.Widget.Shape", Kind::Property, "", Type::Enumeration, "", false, "GS", {} },
        { "Sample.Widget.Values", Kind::Property, "", Type::Intrinsic, "int", true, "GSabcdefghijk", {} },
        // A read-only array is spawned only its reading operations.
        { "Sample.Widget.Corners", Kind::Property, "r", Type::Intrinsic, "float", true, "Gabc", {} },
        { "Sample.Widget.Update", Kind::Function, "t", Type::None, "", false, "", {} },
        { "Sample.Widget.Notify", Kind::Function, "c", Type::None, "", false, "", { { "Message", "String", "" } } },
        // A function's type is its result; an argument's default text is kept as written.
        { "Sample.Widget.Resize", Kind::Function, "", Type::Intrinsic, "bool", false, "",
            { { "Width", "int", "" }, { "Height", "int", "0" } } },
        { "Sample.Widget.Hash", Kind::Function, "i", Type::Intrinsic, "int", false, "", {} },
        { "Sample.Widget.Changed", Kind::Event, "", Type::None, "", false, "", {} },
        // The unnamed function is the creator with arguments; the spawn adds the plain creator and the cloner.
        { "Sample.Widget._New2", Kind::Function, "sn", Type::Class, "", false, "",
            { { "Size", "int", "" }, { "Scale", "float", "1" } } },
        { "Sample.Widget._New", Kind::Function, "sn", Type::Class, "", false, "", {} },
        { "Sample.Widget._Clone", Kind::Function, "rk", Type::Class, "", false, "", {} },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.uri);
        const GlueMember* member = Find(model, test.uri);
        // A missing member ends the whole test here, since the checks below go through the
        // pointer.
        ASSERT_TRUE(member);
        EXPECT_EQ(member->kind, test.kind);
        EXPECT_TRUE(member->declared);
        const Bindgen::GlueMemberFlags& flags = member->flags;
        // The order of the pairs fixes the order of the letters. A creator has isStatic and
        // constructor set and gives "sn"; a row written "ns" would fail.
        const std::pair<char, bool> named[]
            = { { 's', flags.isStatic }, { 'r', flags.readonly }, { 'i', flags.intrinsic }, { 't', flags.tick },
                  { 'c', flags.callback }, { 'n', flags.constructor }, { 'k', flags.cloner } };
        String set;
        for (const auto& [letter, on] : named)
            if (on)
                set += letter;
        EXPECT_EQ(set, test.flags);
        // The flags without a letter have to be off in every row. A member that sets one of them
        // needs a check of its own, as the network functions have in the next test.
        EXPECT_FALSE(flags.secret || flags.network || flags.selfTest || flags.branchList || flags.inheritedCopy);
        EXPECT_EQ(member->type.kind, test.type);
        EXPECT_EQ(member->type.name, test.typeName);
        EXPECT_EQ(member->value.array, test.array);
        EXPECT_EQ(Accessors(*member), test.accessors);
        // Equal sizes are asserted so that the index below stays within both lists.
        ASSERT_EQ(member->arguments.size(), test.arguments.size());
        for (size_t i = 0; i < test.arguments.size(); ++i) {
            EXPECT_EQ(member->arguments[i].name, test.arguments[i].name);
            // Every argument in the table is intrinsic. A row with a class or enumeration argument
            // would need one more column.
            EXPECT_EQ(member->arguments[i].type.kind, GlueType::Kind::Intrinsic);
            EXPECT_EQ(member->arguments[i].type.name, test.arguments[i].type);
            EXPECT_EQ(member->arguments[i].defaultText, test.arguments[i].defaultText);
        }
    }
    // Hidden nodes keep the spawn's own URIs and names; a bool's getter is its branch node.
    const GlueMember& values = *Find(model, "Sample.Widget.Values");
    EXPECT_EQ(values.Hidden(GlueAccessor::RemoveAt).uri, "Sample.Widget._RemoveAt_Values");
    EXPECT_EQ(values.Hidden(GlueAccessor::Clear).name, "_Clear_Values");
    EXPECT_EQ(Find(model, "Sample.Widget.Visible")->Hidden(GlueAccessor::Getter).name, "_Branch_Visible");
    // The handle is the node kind followed by the URI with its dots turned into underscores:
    // Sample.Widget.Values under g_property_.
    EXPECT_EQ(values.handle, "g_property_Sample_Widget_Values");
    const GlueMember& parent = *Find(model, "Sample.Widget.Parent");
    // A weak reference sets weak and leaves pointer unset; Child, held strongly, sets pointer.
    // Code that asks only for pointer would miss the weak one.
    EXPECT_TRUE(parent.value.weak && !parent.value.pointer);
    EXPECT_TRUE(Find(model, "Sample.Widget.Child")->value.pointer);
}

// Three modules are read one after another. Each model lives in a block of its own and is gone
// before the tree is reset for the next.
TEST_F(GlueModel, ClassesOfOtherModulesNetworkFunctionsParentLinksAndRedeclaredMembers)
{
    {
        const GlueModule model = Read({ QENTest::SourceFolder() + "/API/Root/Root.xml",
                                          QENTest::SourceFolder() + "/tests/API/Game/glue/GlueGame.xml" },
            "GlueGame");
        // An owned array of elements that point back at their board; a class-level or weak array has no link.
        EXPECT_EQ(Find(model, "GlueGame.Board.Items")->parentLink, "Parent");
        EXPECT_EQ(Find(model, "GlueGame.Board.Shared")->parentLink, "");
        EXPECT_EQ(Find(model, "GlueGame.Board.Watched")->parentLink, "");
        const GlueMember* picture = Find(model, "GlueGame.Spot.Picture");
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->type.kind, GlueType::Kind::Class);
        // Image belongs to Root although GlueGame was read: a class that a member's type names
        // gets a record in this model too, with its own module and path.
        const Bindgen::GlueClass& image = model.classes[picture->type.classIndex];
        EXPECT_EQ(image.module, "Root");
        EXPECT_EQ(image.path, "Root::Image");
        EXPECT_TRUE(image.resource);
        // Counterpart to the image above: the class of Current is no resource, so the flag isn't
        // simply set for every class reached through a property.
        EXPECT_FALSE(model.classes[Find(model, "GlueGame.Board.Current")->type.classIndex].resource);
    }
    QEN::gAPI.reset();
    {
        const GlueModule model = Read({ kModelData + "BindgenRoot.xml", kModelData + "BindgenRelay.xml" }, "Relay");
        EXPECT_TRUE(Find(model, "Relay.Broadcast")->flags.network);
        EXPECT_TRUE(Find(model, "Relay.Peer.Drop")->flags.network);
        // A function of the same class as Drop without the flag, so the flag is the function's own
        // and not the class's.
        EXPECT_FALSE(Find(model, "Relay.Peer.Local")->flags.network);
    }
    QEN::gAPI.reset();
    {
        const GlueModule model = Read({ kModelData + "BindgenRoot.xml", kModelData + "BindgenDraw.xml" }, "Draw");
        // A member an interface's class redeclares is spawned no accessor nodes of its own.
        EXPECT_EQ(Accessors(*Find(model, "Draw.GLContext.Scale")), "");
        // The interface keeps the getter and setter. Together with the empty result above, that
        // shows the accessors exist once, on the declaring side.
        EXPECT_EQ(Accessors(*Find(model, "Draw.Context.Scale")), "GS");
    }
}

// The look-ups mix an array, a plain property, an unknown URI and a node of Root, which lies
// outside the module that is read.
TEST_F(GlueModel, NamedNodesAreLookedUpInTheWholeTree)
{
    const GlueModule model = Read({ kModelData + "BindgenRoot.xml", kModelData + "BindgenSample.xml" }, "Sample",
        { "Sample.Widget.Values", "Sample.Widget.Count", "Sample.Widget.Missing", "Root.Callback" });
    // Four URIs give four entries, the unknown one included. An unknown node is thus told by
    // resolved being false and not by a missing key.
    ASSERT_EQ(model.named.size(), 4u);
    EXPECT_TRUE(model.named.at("Sample.Widget.Values").resolved);
    EXPECT_TRUE(model.named.at("Sample.Widget.Values").arrayProperty);
    EXPECT_TRUE(model.named.at("Sample.Widget.Count").resolved);
    // Resolved but no array. The two flags answer different questions, and both are needed to tell
    // a wrong kind of node from a missing one.
    EXPECT_FALSE(model.named.at("Sample.Widget.Count").arrayProperty);
    EXPECT_FALSE(model.named.at("Sample.Widget.Missing").resolved);
    EXPECT_TRUE(model.named.at("Root.Callback").resolved);
}

} // namespace
