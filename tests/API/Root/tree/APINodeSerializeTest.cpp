// The stored forms of API nodes: the plug-in description form, the general XML and binary forms, the child array
// and the default-object walk.
#include "APINodeTestTree.h"

#include "API/Root/script/Script.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "TestPaths.h"

#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

using Root::Enum_APINodeType;
using NodePtr = QEN::StrongPtr<Root::APINode>;

namespace {

// The form is chosen by a static switch that Serialize reads, not by the writer. It has to go back
// to false straight after the call, or later reads and writes in the same process would use the
// description form as well.
String WriteXML(const NodePtr& node, bool descriptionForm)
{
    QEN::SerialXMLWrite writer;
    Root::APINode::sReadingDescription = descriptionForm;
    node->Serialize(&writer);
    Root::APINode::sReadingDescription = false;
    String text;
    writer.Print(text);
    return text;
}

// Reads the general form, as the static switch is false outside the description tests. The parent
// is handed to the reader before Serialize runs and becomes the Parent of the node read; a null
// parent is accepted for a tree that stands alone.
NodePtr ReadXML(const String& text, const NodePtr& parent)
{
    NodePtr node = Root::APINode::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    reader.SetParentObject(parent);
    node->Serialize(&reader);
    return node;
}

String WriteBinary(const NodePtr& node)
{
    String data;
    // The writer appends to the string it was given a pointer to, so the string is declared first
    // and returned once Serialize is done.
    QEN::SerialBinaryWrite writer(&data);
    node->Serialize(&writer);
    return data;
}

} // namespace

TEST_F(APINode, DescriptionFormWrittenBackReadsAsTheSameTree)
{
    String written = WriteXML(m_shapes, true);
    // In this form children stand directly inside their parent's element, which is named after the
    // node type, so there is no list element around them.
    EXPECT_EQ(written.find("<Children"), String::npos);
    EXPECT_NE(written.find("<flags"), String::npos);

    NodePtr again = QEN::gAPI->ReadPluginText(written);
    EXPECT_TRUE(Root::APINode::Equal(*m_shapes, *again));
    // Writing the tree that was read back must give the same text, which also catches a difference
    // that Equal does not look at.
    EXPECT_EQ(WriteXML(again, true), written);
}

TEST_F(APINode, DescriptionElementWithoutAttributesIsAFreshNodeOfItsTag)
{
    // The tag alone sets the node type here; everything else has to keep the value a new node has.
    // The argument is compared as a whole with such a node below.
    NodePtr module = QEN::gAPI->ReadPluginText("<namespace><event/><arg/><const/></namespace>");
    ASSERT_EQ(module->Children.size(), 3u);
    EXPECT_EQ(module->Children[0]->NodeType, int32_t(Enum_APINodeType::E_event));
    EXPECT_EQ(module->Children[2]->NodeType, int32_t(Enum_APINodeType::E_const));
    NodePtr fresh = NewNode(Enum_APINodeType::E_arg, "");
    EXPECT_TRUE(Root::APINode::Equal(*module->Children[1], *fresh));
    EXPECT_EQ(module->Children[1]->Parent.lock(), module);
    // A module read from text is hung under the root without a further call.
    EXPECT_EQ(module->Parent.lock(), QEN::gAPI->mRootNode);
}

TEST_F(APINode, XMLWriterWritesOnlyWhatDiffersFromTheDefaults)
{
    NodePtr node = Root::APINode::Func__New();
    // A new node's type is the root type, which is itself the default, so even NodeType is left
    // out.
    String fresh = WriteXML(node, false);
    EXPECT_EQ(fresh.find("TickCallInterval"), String::npos);
    EXPECT_EQ(fresh.find("Children"), String::npos);
    EXPECT_EQ(fresh.find("NodeType"), String::npos);
    node->TickCallInterval = 0.02f;
    // E_branches is the top bit, which makes the combined value negative as an int32_t. The writer
    // still has to give both flags by name.
    node->Flags = int32_t(Root::Enum_APINodeFlags::E_static) | int32_t(Root::Enum_APINodeFlags::E_branches);
    node->Visibility = int32_t(Root::Enum_APINodeVisibility::E_test_boot);
    String changed = WriteXML(node, false);
    // The search text stops before the closing quote, so further digits printed for the float 0.02
    // do not matter.
    EXPECT_NE(changed.find("TickCallInterval=\"0.02"), String::npos) << changed;
    EXPECT_NE(changed.find("Flags=\"static,branches\""), String::npos) << changed;
    EXPECT_NE(changed.find("Visibility=\"test_boot\""), String::npos) << changed;
}

TEST_F(APINode, GeneralXMLFormRoundTrips)
{
    NodePtr shape = Find("Shapes.Shape");
    // The script gives the node an owned object besides its children, so the round trip has to
    // carry both. Its code is set afterwards through the getter, which reaches the same script the
    // node holds.
    shape->Set_GetterScript(Root::Script::Func__New());
    shape->Get_GetterScript()->Code = "return 2";
    String text = WriteXML(shape, false);
    EXPECT_NE(text.find("<Children"), String::npos);
    // The copy gets Shapes as its parent but is compared with the original that still stands in
    // the tree, so nothing is replaced there.
    NodePtr copy = ReadXML(text, Find("Shapes"));
    EXPECT_TRUE(Root::APINode::Equal(*shape, *copy)) << text;
    ASSERT_TRUE(copy->Get_GetterScript());
    EXPECT_EQ(copy->Get_GetterScript()->Code, "return 2");
    EXPECT_EQ(copy->Parent.lock(), Find("Shapes"));
    // The child must point to the copy, not to the original it was written from.
    EXPECT_EQ(copy->Children[1]->Parent.lock(), copy);
    // A type is stored as a reference: the copy's property leads to the very node in the tree, not
    // to a duplicate of it.
    EXPECT_EQ(copy->Func_FindChild({ "Fill" })->Get_Type().lock(), Find("Shapes.Fill"));
}

TEST_F(APINode, DescriptionScriptsAreReadWhereTheyStandAndKeptOrEmptiedWhereAbsent)
{
    // The keys stand in the same order as the accessor pairs below. One index therefore picks both
    // the element name and the script it belongs to, and a new script has to be entered at the
    // same place in both lists.
    const char* const keys[] = { "BranchesScript", "GetterScript", "SetterScript", "EnumScript", "Script" };
    using Getter = const QEN::StrongPtr<Root::Script>& (Root::APINode::*)() const;
    using Setter = void (Root::APINode::*)(const QEN::StrongPtr<Root::Script>&);
    const std::pair<Getter, Setter> fields[] = {
        { &Root::APINode::Get_BranchesScript, &Root::APINode::Set_BranchesScript },
        { &Root::APINode::Get_GetterScript, &Root::APINode::Set_GetterScript },
        { &Root::APINode::Get_SetterScript, &Root::APINode::Set_SetterScript },
        { &Root::APINode::Get_EnumScript, &Root::APINode::Set_EnumScript },
        { &Root::APINode::Get_Script, &Root::APINode::Set_Script },
    };
    // Collects the five scripts in table order. The vector holds strong pointers of its own, so
    // the scripts stay alive while they are compared.
    auto scriptsOf = [&](const Root::APINode& node) {
        std::vector<QEN::StrongPtr<Root::Script>> scripts;
        for (const auto& [get, set] : fields)
            scripts.push_back((node.*get)());
        return scripts;
    };
    for (size_t present = 0; present < std::size(keys); ++present) {
        SCOPED_TRACE(keys[present]);
        // Function F gets one script element and G none. For present = 1 the first function reads
        // <function Name="F"><GetterScript Code="return 1"/></function>, so a reader that puts it
        // into a neighbouring field is caught by the index check.
        const String text = String("<namespace Name=\"Scripted\"><function Name=\"F\"><") + keys[present]
            + " Code=\"return 1\"/></function><function Name=\"G\"/></namespace>";
        NodePtr module = QEN::gAPI->ReadPluginText(text);
        ASSERT_EQ(module->Children.size(), 2u);
        const auto read = scriptsOf(*module->Children[0]);
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(bool(read[i]), i == present) << keys[i];
            if (i == present)
                EXPECT_EQ(read[i]->Code, "return 1");
        }
        for (const QEN::StrongPtr<Root::Script>& script : scriptsOf(*module->Children[1]))
            EXPECT_FALSE(script);

        // Read again into nodes that hold every script: an absent one is emptied, the present one read over.
        NodePtr node = module->Children[0];
        for (const auto& [get, set] : fields) {
            QEN::StrongPtr<Root::Script> script = Root::Script::Func__New();
            script->Code = "kept";
            ((*node).*set)(script);
        }
        // ReadPluginText would make new nodes, so the element is read with a reader directly into
        // the filled one. That leaves the description switch to be set and reset by hand here.
        QEN::SerialXMLRead reader;
        reader.Parse(String("<function Name=\"F\"><") + keys[present] + " Code=\"return 2\"/></function>");
        reader.SetParentObject(module);
        Root::APINode::sReadingDescription = true;
        node->Serialize(&reader);
        Root::APINode::sReadingDescription = false;
        const auto again = scriptsOf(*node);
        // The four scripts that held "kept" have to be null now, and the fifth has to carry the
        // new code in place of "kept".
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(bool(again[i]), i == present) << keys[i];
            if (i == present)
                EXPECT_EQ(again[i]->Code, "return 2");
        }
    }
}

TEST_F(APINode, ReadingFewerChildrenKeepsTheFirstObjects)
{
    // Three children are stored and then read into a node that has five.
    NodePtr small = NewNode(Enum_APINodeType::E_class, "Small");
    for (const char* name : { "A", "B", "C" })
        small->AddChild(NewNode(Enum_APINodeType::E_property, name));
    String text = WriteXML(small, false);

    NodePtr big = NewNode(Enum_APINodeType::E_class, "Big");
    for (const char* name : { "V", "W", "X", "Y", "Z" })
        big->AddChild(NewNode(Enum_APINodeType::E_property, name));
    // These two pointers are taken before the read, to tell afterwards whether an object was
    // reused or let go.
    NodePtr first = big->Children[0];
    NodePtr last = big->Children[4];
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    // Reading goes into a node that already exists: it writes over the first three children and
    // drops the remaining two.
    big->Serialize(&reader);
    ASSERT_EQ(big->Children.size(), 3u);
    // The same object is still in front, but it now carries the name "A" in place of "V". Pointers
    // held to such a child stay good across a read.
    EXPECT_EQ(big->Children[0], first);
    EXPECT_EQ(big->Children[0]->Name, "A");
    EXPECT_EQ(big->Children[2]->Name, "C");
    // The test's own pointer is the last one left, so the dropped child is held neither by the
    // list nor by the reader.
    EXPECT_EQ(last.UseCount(), 1);
}

TEST_F(APINode, BinaryFormRoundTrips)
{
    String data = WriteBinary(m_shapes);
    NodePtr copy = Root::APINode::Func__New();
    QEN::SerialBinaryRead reader(&data);
    // The original module hangs under the root, and the copy is given the same parent to read
    // under.
    reader.SetParentObject(QEN::gAPI->mRootNode);
    copy->Serialize(&reader);
    EXPECT_TRUE(Root::APINode::Equal(*m_shapes, *copy));
    // The reader keeps its errors to itself, so they have to be asked for even when the trees are
    // equal.
    EXPECT_FALSE(reader.HasError());
}

// The texts almost no node sets are stored apart from the node: each of them in turn, through every stored form, is
// kept where set, leaves no storage where never set, and is emptied when a re-read finds it absent.
TEST_F(APINode, RarelySetTextsRoundTripAndTakeStorageOnlyWhereSet)
{
    using Setter = void (Root::APINode::*)(const String&);
    using Getter = const String& (Root::APINode::*)() const;
    // Pointers to the accessors let one loop take each text through the same steps; the key labels
    // failures and makes the stored text differ from text to text.
    const std::tuple<const char*, Setter, Getter> texts[] = {
        { "SerialDefault", &Root::APINode::Set_SerialDefault, &Root::APINode::Get_SerialDefault },
        { "Alias", &Root::APINode::Set_Alias, &Root::APINode::Get_Alias },
        { "MAlias", &Root::APINode::Set_MAlias, &Root::APINode::Get_MAlias },
        { "Section", &Root::APINode::Set_Section, &Root::APINode::Get_Section },
        { "Category", &Root::APINode::Set_Category, &Root::APINode::Get_Category },
        { "Description", &Root::APINode::Set_Description, &Root::APINode::Get_Description },
        { "MDescription", &Root::APINode::Set_MDescription, &Root::APINode::Get_MDescription },
        { "Union", &Root::APINode::Set_Union, &Root::APINode::Get_Union },
    };
    for (const auto& [key, set, get] : texts) {
        SCOPED_TRACE(key);
        NodePtr node = NewNode(Enum_APINodeType::E_property, "Rare");
        (node.Ptr()->*set)(String());
        // Setting an empty text on a node without storage has to be a no-op, or nodes would grow
        // from setters called with default values.
        EXPECT_FALSE(node->HasRarities()) << "an empty text made storage";
        (node.Ptr()->*set)("a text of more than fifteen characters, " + String(key));
        // Taken by value although the getter returns a reference. Otherwise the comparison after
        // the clone is changed would hold the node's text against itself.
        const String expected = (node.Ptr()->*get)();

        // Both forms are read into new nodes, so a text found there can have come from nowhere but
        // the stored data.
        NodePtr fromXML = ReadXML(WriteXML(node, false), Find("Shapes"));
        EXPECT_EQ((fromXML.Ptr()->*get)(), expected);
        String data = WriteBinary(node);
        NodePtr fromBinary = Root::APINode::Func__New();
        QEN::SerialBinaryRead reader(&data);
        fromBinary->Serialize(&reader);
        EXPECT_EQ((fromBinary.Ptr()->*get)(), expected);
        // This node was read with Shapes as its parent and the original has none; Equal does not
        // count that as a difference.
        EXPECT_TRUE(Root::APINode::Equal(*node, *fromXML));
        EXPECT_TRUE(Root::APINode::Equal(*node, *fromBinary));

        // A clone holds its own copy; a node read from a form without the text holds none.
        NodePtr clone = node->CloneAlone();
        (clone.Ptr()->*set)("changed");
        // The clone was changed just before. Had it shared the storage, the original would show
        // "changed" too.
        EXPECT_EQ((node.Ptr()->*get)(), expected);
        EXPECT_FALSE(Root::APINode::Equal(*node, *clone));
        // The same path with nothing set: neither writing a plain node nor reading it back may
        // make storage.
        NodePtr plain = ReadXML(WriteXML(NewNode(Enum_APINodeType::E_property, "Plain"), false), Find("Shapes"));
        EXPECT_FALSE(plain->HasRarities());
        QEN::SerialXMLRead again;
        again.Parse(WriteXML(plain, false));
        // The node still holds its text, and the form it now reads from does not mention it.
        // Leaving a missing entry alone would keep the old text, so absence has to empty it.
        node->Serialize(&again);
        EXPECT_TRUE((node.Ptr()->*get)().empty());
    }
    // The description form: the test tree's texts are where they stand, and its other nodes store nothing.
    EXPECT_EQ(Find("Shapes")->Get_Description(), "Drawable shapes.");
    EXPECT_EQ(Find("Shapes.Shape.Label")->Get_Alias(), "Caption");
    // Resize comes from the description without such a text, so reading that form makes no storage
    // for it either.
    EXPECT_FALSE(Find("Shapes.Shape.Resize")->HasRarities());
}

// The scripts, objects and caches almost no node sets live with the rare texts: a node takes storage for them only
// when one is set, and the stored forms carry each one as before.
TEST_F(APINode, RarelySetObjectsTakeStorageOnlyWhereSetAndKeepTheirStoredForms)
{
    // Each setter is given the empty value of its kind: a null pointer, a variant without type or
    // value, or an empty text. None of them may make storage on a node that has none.
    NodePtr bare = NewNode(Enum_APINodeType::E_property, "Bare");
    bare->Set_Script({});
    bare->Set_GetterScript({});
    bare->Set_DefaultObject(Root::Variant());
    bare->Set_Icon({});
    bare->Set_SpawnFunction({});
    bare->Set_UnresolvedDomain({});
    bare->Set_CachedConcreteAlias(String());
    EXPECT_FALSE(bare->HasRarities()) << "an empty value made storage";
    // The writers have to look at the rare values to decide what to store, and looking must not
    // make them. The bytes are kept for the read below; the XML text is thrown away, since just
    // the side effect counts.
    String written = WriteBinary(bare);
    WriteXML(bare, false);
    EXPECT_FALSE(bare->HasRarities()) << "writing made storage";
    NodePtr fromBinary = Root::APINode::Func__New();
    QEN::SerialBinaryRead bareReader(&written);
    fromBinary->Serialize(&bareReader);
    // An absent script comes back as null, not as a script without code.
    EXPECT_FALSE(fromBinary->Get_Script());

    using Getter = const QEN::StrongPtr<Root::Script>& (Root::APINode::*)() const;
    using Setter = void (Root::APINode::*)(const QEN::StrongPtr<Root::Script>&);
    // One pass per script, as in the description test, but through the general form and through
    // cloning.
    const std::tuple<const char*, Getter, Setter> scripts[] = {
        { "BranchesScript", &Root::APINode::Get_BranchesScript, &Root::APINode::Set_BranchesScript },
        { "GetterScript", &Root::APINode::Get_GetterScript, &Root::APINode::Set_GetterScript },
        { "SetterScript", &Root::APINode::Get_SetterScript, &Root::APINode::Set_SetterScript },
        { "EnumScript", &Root::APINode::Get_EnumScript, &Root::APINode::Set_EnumScript },
        { "Script", &Root::APINode::Get_Script, &Root::APINode::Set_Script },
    };
    for (const auto& [key, get, set] : scripts) {
        SCOPED_TRACE(key);
        NodePtr node = NewNode(Enum_APINodeType::E_function, "Scripted");
        QEN::StrongPtr<Root::Script> script = Root::Script::Func__New();
        // The code carries the key, so a script that ends up in another field is told apart by its
        // text as well.
        script->Code = "return " + String(key);
        (node.Ptr()->*set)(script);
        EXPECT_TRUE(node->HasRarities());
        // A node read from XML and a clone have to pass the same checks: the one script in its
        // place and the other four absent.
        for (const NodePtr& read : { ReadXML(WriteXML(node, false), Find("Shapes")), node->CloneAlone() }) {
            for (const auto& [otherKey, otherGet, otherSet] : scripts) {
                const QEN::StrongPtr<Root::Script>& found = (read.Ptr()->*otherGet)();
                // Both keys are pointers out of the same table, so comparing the addresses is
                // enough to recognise the entry.
                ASSERT_EQ(bool(found), otherKey == key) << otherKey;
                if (found)
                    EXPECT_EQ(found->Code, "return " + String(key));
            }
            EXPECT_TRUE(Root::APINode::Equal(*node, *read));
        }
        // The clone's script is its own.
        NodePtr clone = node->CloneAlone();
        (clone.Ptr()->*set)({});
        // Emptying the clone's script must leave the original's standing.
        EXPECT_TRUE((node.Ptr()->*get)());
    }

    // A variant with a type but no value is a default object all the same.
    NodePtr typed = NewNode(Enum_APINodeType::E_property, "Typed");
    // The type is set and no value is given. Testing just for a value would take this variant for
    // an empty one and lose the type.
    Root::Variant empty;
    empty.Set_Type(Find("int"));
    typed->Set_DefaultObject(empty);
    ASSERT_TRUE(typed->HasRarities());
    EXPECT_EQ(typed->Get_DefaultObject().Get_Type(), Find("int"));
}

// An assignment writes over what its target made, so references into that stay valid; a copy makes its own.
TEST(APINodeCopiedPtr, AssignsInPlaceAndCopiesApart)
{
    Root::APINodeCopiedPtr<String> target;
    Root::APINodeCopiedPtr<String> empty;
    Root::APINodeCopiedPtr<String> full;
    full.Make() = "full";
    target = empty;
    // Assigning from an empty pointer to an empty one makes nothing.
    EXPECT_EQ(target.Get(), nullptr);
    target = full;
    // The address is kept, to check after later assignments that the object is still the same.
    String* made = target.Get();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, full.Get());
    EXPECT_EQ(*made, "full");
    target = empty;
    // An empty source does not free what the target has made: the object stays at its address and
    // its text is reset to "". A reference taken earlier therefore reads the new value instead of
    // freed memory.
    EXPECT_EQ(target.Get(), made);
    EXPECT_EQ(*made, "");
    full.Make() = "again";
    target = full;
    // The next assignment writes into that same object again.
    EXPECT_EQ(target.Get(), made);
    EXPECT_EQ(*made, "again");
    Root::APINodeCopiedPtr<String> copy = full;
    // Construction, unlike assignment, has no object to write into and makes one apart from the
    // source's.
    EXPECT_NE(copy.Get(), full.Get());
    EXPECT_EQ(*copy.Get(), "again");
}

TEST_F(APINode, DefaultObjectWalkStoresMutuallyDependentUserClasses)
{
    // Both classes carry the user flag, and each has a property of the other's type. Whichever
    // class the walk starts with, it needs the other one before it is done.
    constexpr int32_t user = int32_t(Root::Enum_APINodeGeneratedFlags::E_user);
    // Builds the same tree with or without values. The data is read into the bare one, where nodes
    // and types already stand, so a value found there afterwards must come from the stored data.
    auto build = [&](bool withValues) {
        NodePtr top = NewNode(Enum_APINodeType::E_node, "App");
        NodePtr a = NewNode(Enum_APINodeType::E_class, "A");
        NodePtr b = NewNode(Enum_APINodeType::E_class, "B");
        a->GeneratedFlags = user;
        b->GeneratedFlags = user;
        top->AddChild(a);
        top->AddChild(b);
        NodePtr toB = NewNode(Enum_APINodeType::E_property, "ToB");
        NodePtr toA = NewNode(Enum_APINodeType::E_property, "ToA");
        a->AddChild(toB);
        b->AddChild(toA);
        toB->Set_Type(b);
        toA->Set_Type(a);
        if (withValues) {
            // The values are an integer and a text, though the properties are typed as classes.
            // The two differ in kind, so a mix-up of the two properties would show.
            toB->Set_DefaultObject(Root::Variant::FromInt(11));
            toA->Set_DefaultObject(Root::Variant::FromString("twelve"));
        }
        return top;
    };
    NodePtr written = build(true);
    // Made before the write, so that a message from either writing or reading counts.
    QEN::LogCapture capture;
    String data = WriteBinary(written);
    NodePtr read = build(false);
    QEN::SerialBinaryRead reader(&data);
    read->Serialize(&reader);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    EXPECT_EQ(read->Func_FindChild({ "A", "ToB" })->Get_DefaultObject().ToInt(), 11);
    EXPECT_EQ(read->Func_FindChild({ "B", "ToA" })->Get_DefaultObject().ToString(), "twelve");
}

// Read back from the XML form, a property with a default object gets it and one without stays without storage.
TEST_F(APINode, DefaultObjectsReadFromXMLTakeStorageOnlyWhereTheyStand)
{
    // The same two-tree method with classes that lack the user flag. Valued and Plain share a type
    // and a parent and differ in the value alone, so a difference after reading comes from the
    // stored text.
    auto build = [&](bool withValue) {
        NodePtr top = NewNode(Enum_APINodeType::E_node, "App");
        NodePtr a = NewNode(Enum_APINodeType::E_class, "A");
        NodePtr b = NewNode(Enum_APINodeType::E_class, "B");
        top->AddChild(a);
        top->AddChild(b);
        NodePtr valued = NewNode(Enum_APINodeType::E_property, "Valued");
        NodePtr plain = NewNode(Enum_APINodeType::E_property, "Plain");
        a->AddChild(valued);
        a->AddChild(plain);
        valued->Set_Type(b);
        plain->Set_Type(b);
        if (withValue)
            valued->Set_DefaultObject(Root::Variant::FromInt(7));
        return top;
    };
    QEN::LogCapture capture;
    const String text = WriteXML(build(true), false);
    // The target has the nodes but no value, and Plain starts out without storage.
    NodePtr read = build(false);
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    read->Serialize(&reader);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    EXPECT_EQ(read->Func_FindChild({ "A", "Valued" })->Get_DefaultObject().ToInt(), 7) << text;
    // Reading must not make storage just to find out that a property has no stored value.
    EXPECT_FALSE(read->Func_FindChild({ "A", "Plain" })->HasRarities()) << text;
}

TEST_F(APINode, DefaultObjectOfAPropertyOfAnUnresolvedClassIsNeverStored)
{
    // The class is a user class, as in the mutual dependency test; what differs is that the type
    // of its property is not known.
    auto build = [&](bool withValue) {
        NodePtr top = NewNode(Enum_APINodeType::E_node, "App");
        NodePtr a = NewNode(Enum_APINodeType::E_class, "A");
        a->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_user);
        top->AddChild(a);
        NodePtr later = NewNode(Enum_APINodeType::E_property, "Later");
        a->AddChild(later);
        // The URI names no existing node, so the look-up returns an unresolved placeholder and the
        // property is typed with that.
        later->Set_Type(Root::APINode::Func_FindURI("Not.Yet"));
        if (withValue)
            later->Set_DefaultObject(Root::Variant::FromInt(5));
        return top;
    };
    QEN::LogCapture capture;
    // The value 5 is set on the written tree, yet it has to be skipped without a message.
    String data = WriteBinary(build(true));
    NodePtr read = build(false);
    QEN::SerialBinaryRead reader(&data);
    read->Serialize(&reader);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    EXPECT_TRUE(read->Func_FindChild({ "A", "Later" })->Get_DefaultObject().IsEmpty());
    // Writer and reader have to skip the property alike. If one of them counted it, the bytes
    // after it would be read at the wrong place.
    EXPECT_FALSE(reader.HasError());
}

TEST_F(APINode, RootDescriptionOfTheRepositoryReadsWithoutComplaint)
{
    std::ifstream file(QENTest::SourceFolder() + "/API/Root/Root.xml");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    // Replaces the builder the fixture filled, so that the repository's Root description does not
    // meet the test tree's own Root. Nodes of the old tree are not to be looked up after this.
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    // Set up before the read, as messages come while the text is being read.
    QEN::LogCapture capture;
    NodePtr root = QEN::gAPI->ReadPluginText(text.str());
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    EXPECT_EQ(root->Name, "Root");
    NodePtr node = QEN::gAPI->Find("Root.APINode");
    // Found by URI after the read, which shows that the classes and their members are registered
    // and not merely parsed.
    ASSERT_TRUE(node);
    EXPECT_EQ(node->NodeType, int32_t(Enum_APINodeType::E_class));
    EXPECT_TRUE(QEN::gAPI->Find("Root.APINode.FindChild"));
}

// A tree deeper than the writer's nesting limit: the writer logs the cut, stores the children below it as none and
// changes nothing in the tree it writes; the text reads back as deep as it was stored, in XML and in bytes.
TEST_F(APINode, ATreeDeeperThanTheWritersLimitIsStoredCutAndLeftAsItWas)
{
    NodePtr top = NewNode(Enum_APINodeType::E_class, "Top");
    NodePtr at = top;
    std::vector<NodePtr> chain;
    // Builds a single line of 300 nodes, each the one child of the node before. The chain keeps a
    // pointer to each of them, so their default objects can be checked later without walking the
    // tree.
    for (int i = 0; i < 300; ++i) {
        NodePtr child = NewNode(Enum_APINodeType::E_property, "p" + std::to_string(i));
        // A pointer default object on every node: the writer at the limit must not empty it.
        child->Set_DefaultObject(Root::Variant(QEN::StrongPtr<QEN::Abstract>(Root::APINode::Func__New())));
        at->AddChild(child);
        chain.push_back(child);
        at = child;
    }
    // Counts the steps down the first children until a node has none: 300 for the tree built
    // above. The node is taken by value because the loop moves it.
    const auto depth = [](NodePtr node) {
        int levels = 0;
        for (; node && !node->Children.empty(); node = node->Children[0])
            ++levels;
        return levels;
    };
    // Both forms write the same tree, so the second pass also starts from whatever the first one
    // left behind.
    for (const bool binary : { false, true }) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        QEN::LogCapture log;
        NodePtr read;
        if (binary) {
            String data = WriteBinary(top);
            QEN::SerialBinaryRead reader(&data);
            read = Root::APINode::Func__New();
            read->Serialize(&reader);
            // The cut must leave the bytes consistent: the reader arrives exactly at the end, with
            // nothing left over from the children that were not stored.
            EXPECT_EQ(reader.GetSeek(), int32_t(data.size()));
        } else {
            const String text = WriteXML(top, false);
            read = ReadXML(text, nullptr);
        }
        // The cut is reported as an error with both type names, so it can be noticed although
        // writing goes on.
        EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error,
            "Recursive pointer detected during serialization: 'Root.APINode' to 'Root.APINode'"))
            << log.Text();
        EXPECT_FALSE(log.Contains(QEN::LogLevel::E_Fatal, "")) << log.Text();
        const int levels = depth(read);
        // The bounds are wide on purpose: they show that the tree was cut somewhere without tying
        // the test to the exact limit.
        EXPECT_GT(levels, 5);
        EXPECT_LT(levels, 100);
        // The source still has its full depth, though the stored form ends far above that.
        EXPECT_EQ(depth(top), 300);
        // Gathered into one flag, so that a failure is reported once and not up to 300 times.
        bool kept = true;
        for (const NodePtr& node : chain)
            kept = kept && node->Get_DefaultObject().Get_Pointer();
        EXPECT_TRUE(kept);
    }
}
