// Instances of script-defined classes stored and restored through the serializers by their type nodes.
#include "API/Root/script/InstanceSerialize.h"

#include "API/Root/script/MemberState.h"
#include "API/Root/script/Script.h"
#include "API/Root/variant/VariantPropertyAccess.h"
#include "Base/LogCapture.h"
#include "Base/PropertyChanger.h"
#include "Base/PropertyGetter.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "ObjectModelFixture.h"

#include <functional>

using namespace QENTest;

namespace {

constexpr uint32_t kPointer = static_cast<uint32_t>(Enum_APINodeFlags::E_pointer);
constexpr uint32_t kArray = static_cast<uint32_t>(Enum_APINodeFlags::E_array);
constexpr uint32_t kStyle = static_cast<uint32_t>(Enum_APINodeFlags::E_style);
constexpr uint32_t kTransient = static_cast<uint32_t>(Enum_APINodeFlags::E_transient);
constexpr uint32_t kReadonly = static_cast<uint32_t>(Enum_APINodeFlags::E_readonly);
constexpr uint32_t kOverride = static_cast<uint32_t>(Enum_APINodeFlags::E_override);

// A native class whose generated Serialize stores one script-defined instance it owns.
class Keeper : public QEN::Abstract {
    QEN_OBJECT(Keeper)

public:
    void Serialize(QEN::Serial* serial) override
    {
        // Names this object as the one that encloses what follows. While the pet is read, its
        // parent members take their target from here.
        serial->SetThis(QEN::Abstract::GetThis().lock());
        serial->SerializePointer("Pet", &pet, petType, nullptr, false);
    }

    StrongPtr<QEN::Abstract> pet;
    // Static, because Serialize has no parameter through which the test could pass the node it
    // made. The fixture's TearDown clears it.
    static inline StrongPtr<APINode> petType;

protected:
    Keeper() = default;
};

// Declares a script class Hero with one member for each way of storing: plain values, an array, an
// owned pointer, a style, a transient, a read-only and a native member, and an event. The helpers
// make instances with initial or with filled values, which the tests write, read back and compare.
class InstanceSerialize : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        // The base set-up supplies the nodes used below, such as root, intType and stringType.
        ObjectModelFixture::SetUp();
        // Property paths hold their values as variants, as the Root registration arranges.
        Root::VariantPropertyAccess::Install();
        const uint32_t intrinsic = Bits({ Enum_APINodeFlags::E_intrinsic });
        boolType = Add(root, "bool", Enum_APINodeType::E_type, intrinsic);
        doubleType = Add(root, "double", Enum_APINodeType::E_type, intrinsic);
        scriptClass = Add(root, "Script", Enum_APINodeType::E_class, 0, 0, abstractClass);
        // A static handle, set so that handler scripts can be typed by this node; TearDown has to
        // clear it.
        Root::Script::sType = scriptClass;
        // No native base: instances are bare objects typed by their metadata.
        hero = UserClass("Hero", nullptr);
        Member("Health", intType);
        Member("Name", stringType);
        Member("Speed", doubleType);
        Member("Alive", boolType);
        Member("Scores", intType, kArray);
        Member("Ally", hero, kPointer);
        Member("Colour", stringType, kStyle);
        Member("Cache", intType, kTransient);
        Member("Level", intType, kReadonly);
        Add(hero, "Hit", Enum_APINodeType::E_event, 0, kUser);
        // Declared natively: the walk leaves it alone.
        Add(hero, "Native", Enum_APINodeType::E_property, 0, 0, intType);
    }
    void TearDown() override
    {
        // The statics hold strong references to nodes of this test's tree, so they are dropped
        // before the base fixture is torn down.
        Root::Script::sType.reset();
        Keeper::sType.reset();
        Keeper::petType.reset();
        ObjectModelFixture::TearDown();
    }

    // Adds a member the way a script would declare it. The kUser mark matters: without it the
    // member counts as native and is not stored.
    StrongPtr<APINode> Member(const String& name, const StrongPtr<APINode>& type, uint32_t flags = 0)
    {
        return Add(hero, name, Enum_APINodeType::E_property, flags, kUser, type);
    }

    // A hero with every member given its initial value, then the values of the test.
    StrongPtr<QEN::Abstract> Hero()
    {
        StrongPtr<QEN::Abstract> object = Instance(hero);
        // Instance gives the object its type but no values; this call fills in the initial ones.
        // Tests that check what reading supplies use Instance alone.
        Root::InitMemberStates(object, *object->mMeta, hero, false, nullptr);
        return object;
    }

    // Every declared member gets a value other than its initial one, so a member lost on the way
    // shows up as a difference.
    StrongPtr<QEN::Abstract> FilledHero()
    {
        StrongPtr<QEN::Abstract> object = Hero();
        Value(object, "Health").Set_ValueInt(42);
        Value(object, "Name").Set_ValueString("Zed");
        Value(object, "Speed").Set_ValueDouble(2.5);
        Value(object, "Alive").Set_ValueBool(true);
        Value(object, "Scores").ValueArray<int32_t>() = { 3, 1, 4 };
        Value(object, "Colour").Set_ValueString("red");
        // A style member is stored only with this mark set; without it the "red" above would be
        // left out.
        Value(object, "_Override_Colour").Set_Bool(true);
        // Cache and Level are not stored. Their values are not zero, so reading 0 later proves
        // that they were left out.
        Value(object, "Cache").Set_ValueInt(99);
        Value(object, "Level").Set_ValueInt(12);
        // The ally is a second instance of the same class with a null Ally of its own, so the
        // chain of owned objects ends there.
        StrongPtr<QEN::Abstract> ally = Hero();
        Value(ally, "Health").Set_ValueInt(7);
        Value(object, "Ally").Set_ValuePointer(ally);
        StrongPtr<Root::Script> onHit = Root::Script::Func__New();
        onHit->Code = "print('hit')";
        // An event's handler is kept among the values under the event's name with "__Event_" in
        // front.
        Value(object, "__Event_Hit") = Variant::VariantFromPointer(onHit, scriptClass);
        return object;
    }

    StrongPtr<APINode> boolType, doubleType, scriptClass, hero;
};

// One way of storing, so that a test can run the same checks over XML and binary. The function
// writes its first object and reads the result into its second; the name labels failures.
struct Medium {
    const char* name;
    std::function<void(QEN::Abstract&, QEN::Abstract&)> roundTrip;
};

// Passes the text on as Print gives it. Values are found by name here, so a mismatch shows in the
// values and not in a position.
void ThroughXML(QEN::Abstract& from, QEN::Abstract& into)
{
    QEN::SerialXMLWrite writer;
    from.Serialize(&writer);
    String text;
    writer.Print(text);
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    into.Serialize(&reader);
}

void ThroughBinary(QEN::Abstract& from, QEN::Abstract& into)
{
    String data;
    // The serializer works on this string through its address, so the string has to outlive it.
    QEN::SerialBinaryWrite writer(&data);
    from.Serialize(&writer);
    QEN::SerialBinaryRead reader(&data);
    into.Serialize(&reader);
    // Binary data has no names to search for, so both sides must visit the same members in the
    // same order. Bytes left over would mean that one side skipped a member the other did not.
    EXPECT_EQ(reader.GetSeek(), static_cast<int32_t>(data.size())) << "reader and writer walk alike";
}

// Gives the text for comparison. Print leaves one more character after the last line break, which
// is dropped here, so an expected text ends with its line break.
String XMLText(QEN::Abstract& object)
{
    QEN::SerialXMLWrite writer;
    object.Serialize(&writer);
    String text;
    writer.Print(text);
    text.pop_back();
    return text;
}

} // namespace

TEST_F(InstanceSerialize, RoundTripsEveryStoredMemberKindThroughXMLAndBinary)
{
    const Medium media[] = { { "xml", &ThroughXML }, { "binary", &ThroughBinary } };
    for (const Medium& medium : media) {
        SCOPED_TRACE(medium.name);
        // A new capture for each medium, so a message logged for one does not count for the other.
        QEN::LogCapture log;
        StrongPtr<QEN::Abstract> stored = FilledHero();
        // A fresh instance: reading gives every member its initial value before the stored ones.
        StrongPtr<QEN::Abstract> read = Instance(hero);
        medium.roundTrip(*stored, *read);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
        EXPECT_EQ(Value(read, "Health").Get_Int(), 42);
        EXPECT_EQ(Value(read, "Name").Get_String(), "Zed");
        EXPECT_DOUBLE_EQ(Value(read, "Speed").Get_Double(), 2.5);
        EXPECT_TRUE(Value(read, "Alive").Get_Bool());
        EXPECT_EQ(Value(read, "Scores").Get_ValueArrayInt(), (QEN::Array<int32_t> { 3, 1, 4 }));
        EXPECT_EQ(Value(read, "Colour").Get_String(), "red");
        EXPECT_TRUE(Value(read, "_Override_Colour").Get_Bool());
        // Transient and read-only members are not stored: they keep their initial value.
        EXPECT_EQ(Value(read, "Cache").Get_Int(), 0);
        EXPECT_EQ(Value(read, "Level").Get_Int(), 0);
        StrongPtr<QEN::Abstract> ally = Value(read, "Ally").Get_ValuePointer();
        ASSERT_TRUE(ally);
        // The ally is a bare object too; without metadata it would have no script type and Value
        // could not be asked.
        ASSERT_TRUE(ally->mMeta);
        EXPECT_EQ(Root::NodeOf(ally->GetType(false)), hero);
        EXPECT_EQ(Value(ally, "Health").Get_Int(), 7);
        StrongPtr<QEN::Abstract> handler = Value(read, "__Event_Hit").Get_ValuePointer();
        ASSERT_TRUE(handler);
        EXPECT_EQ(QEN::StaticCast<Root::Script>(handler)->Code, "print('hit')");
        // Asked of the map directly, because Value hands back a reference and so needs an entry to
        // refer to.
        EXPECT_FALSE(read->mMeta->mValues.contains("Native"));
    }
}

// Name and Speed still have their initial values and are left out as defaults. Cache and Level are
// not, but their flags keep them out.
TEST_F(InstanceSerialize, XMLLeavesOutDefaultsAndWhatIsNotStored)
{
    StrongPtr<QEN::Abstract> object = Hero();
    Value(object, "Health").Set_ValueInt(5);
    Value(object, "Cache").Set_ValueInt(99);
    Value(object, "Level").Set_ValueInt(12);
    const String text = XMLText(*object);
    EXPECT_NE(text.find("Health=\"5\""), String::npos) << text;
    // The names with an equals sign are matched as attributes, so the same letters elsewhere in
    // the text do not count.
    for (const char* absent : { "Cache", "Level", "Name=", "Speed=", "Native" })
        EXPECT_EQ(text.find(absent), String::npos) << absent << " in " << text;
}

// With no script class there are no members to walk, and the result is an empty root element.
TEST_F(InstanceSerialize, AnObjectOfANativeClassWritesNothingOfItsOwn)
{
    StrongPtr<QEN::Abstract> plain = QEN::NewPtr<QEN::Abstract>();
    EXPECT_EQ(XMLText(*plain), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n");
    // Serializing must not give metadata to an object that had none.
    EXPECT_FALSE(plain->mMeta);
}

TEST_F(InstanceSerialize, ReadingAnInstanceWithoutMetadataGivesItMetadataAndInitialValues)
{
    StrongPtr<QEN::Abstract> stored = FilledHero();
    String data;
    QEN::SerialBinaryWrite writer(&data);
    stored->Serialize(&writer);

    StrongPtr<QEN::Abstract> read = Instance(hero);
    // The metadata names the class but holds no values yet.
    ASSERT_TRUE(read->mMeta->mValues.empty());
    QEN::SerialBinaryRead reader(&data);
    read->Serialize(&reader);
    EXPECT_EQ(Value(read, "Health").Get_Int(), 42);
    // Cache is transient and so not in the data; its entry can only come from the initial values
    // that reading sets up first.
    EXPECT_TRUE(read->mMeta->mValues.contains("Cache")) << "initialized though not stored";
}

// A property path runs through the same Serialize as reading and writing: the getter picks up the
// value at its path, the changer replaces it. The index -1 stands for the member as a whole.
TEST_F(InstanceSerialize, PropertyPathsReadAndChangeScriptDeclaredMembers)
{
    StrongPtr<QEN::Abstract> object = FilledHero();
    QEN::PropertyGetter getter({ "Health" }, { -1 });
    // The result is held in a std::any. It starts as a Variant and is taken out again as one; the
    // cast gives null for another type, hence the assertion.
    getter.mVariant = Variant();
    object->Serialize(&getter);
    const auto* found = std::any_cast<Variant>(&getter.mVariant);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Get_Int(), 42);

    QEN::PropertyChanger changer({ "Name" }, { -1 }, Variant(String("Kay")));
    object->Serialize(&changer);
    EXPECT_EQ(Value(object, "Name").Get_String(), "Kay");
    EXPECT_EQ(Value(object, "Health").Get_Int(), 42) << "other members are left alone";
}

// With no setter script the value is simply stored. With one, the guard mark decides whether the
// script may be entered.
TEST_F(InstanceSerialize, SetMemberValueWithoutSetterScriptStoresTheValue)
{
    StrongPtr<QEN::Abstract> object = Hero();
    StrongPtr<APINode> health = hero->Func_FindChild({ "Health" });
    Root::SetMemberValue(*object->mMeta, object.Ptr(), health, Variant(int32_t(8)));
    EXPECT_EQ(Value(object, "Health").Get_Int(), 8);

    // While the member's own setter runs, a write stores the value instead of calling it again.
    health->Set_SetterScript(Root::Script::Func__New());
    health->Get_SetterScript()->Code = "Health = Value";
    // Set by hand to stand for a setter in progress; an assignment inside the script would
    // otherwise call the script again without end.
    object->mMeta->mScriptGuard[health] = true;
    Root::SetMemberValue(*object->mMeta, object.Ptr(), health, Variant(int32_t(9)));
    EXPECT_EQ(Value(object, "Health").Get_Int(), 9);
    // No real run owns this mark, so nothing else would remove it.
    object->mMeta->mScriptGuard.clear();
}

// Colour is "red" in both passes and only the mark changes. Unmarked, it is missing from the text
// and reads back as the initial empty string; marked, both the value and the mark come back.
TEST_F(InstanceSerialize, AStyleMemberIsStoredOnlyWhileItsOverrideMarkIsSet)
{
    for (bool mark : { false, true }) {
        SCOPED_TRACE(mark);
        StrongPtr<QEN::Abstract> object = Hero();
        Value(object, "Colour").Set_ValueString("red");
        Value(object, "_Override_Colour").Set_Bool(mark);
        const String text = XMLText(*object);
        // Compares being found with the mark itself, so the one line covers both passes.
        EXPECT_EQ(text.find("Colour=\"red\"") != String::npos, mark) << text;

        StrongPtr<QEN::Abstract> read = Instance(hero);
        ThroughXML(*object, *read);
        EXPECT_EQ(Value(read, "_Override_Colour").Get_Bool(), mark);
        EXPECT_EQ(Value(read, "Colour").Get_String(), mark ? "red" : "");
    }
}

// Villain declares Health again as an override of Hero's. The value belongs to the base's
// declaration and is written there once, so the override adds a mark and no second value.
TEST_F(InstanceSerialize, AnOverrideMemberIsNotStoredAsAValue)
{
    StrongPtr<APINode> villain = UserClass("Villain", hero);
    Add(villain, "Health", Enum_APINodeType::E_property, kOverride, kUser, intType);
    StrongPtr<QEN::Abstract> object = Instance(villain);
    // Initialized for hero and not for villain, so the object holds the same base values as the
    // plain hero it is compared with.
    Root::InitMemberStates(object, *object->mMeta, hero, false, nullptr);
    Value(object, "Health").Set_ValueInt(3);
    String data;
    QEN::SerialBinaryWrite withOverride(&data);
    object->Serialize(&withOverride);
    String plainData;
    StrongPtr<QEN::Abstract> plain = Hero();
    // Both objects have the same Health, so any difference in size comes from the override member
    // alone.
    Value(plain, "Health").Set_ValueInt(3);
    QEN::SerialBinaryWrite withoutOverride(&plainData);
    plain->Serialize(&withoutOverride);
    // Only the one-byte mark of the override member comes before the base's members.
    EXPECT_EQ(data.size(), plainData.size() + 1);
}

// Asking for a handler without create gives null and changes nothing. With create, a missing
// script is made and stored as the event's handler; a script that exists is returned as it is.
TEST_F(InstanceSerialize, ObjectEventScriptsAreFoundAndMadeOnRequest)
{
    StrongPtr<QEN::Abstract> object = Hero();
    // The path is given as nodes, not names, with the index -1 for no element.
    const QEN::Array<StrongPtr<APINode>> hit { hero->Func_FindChild({ "Hit" }) };
    EXPECT_FALSE(Root::SystemInfo::Func_GetObjectEventScript(object, hit, { -1 }, false));
    EXPECT_FALSE(Value(object, "__Event_Hit").Get_ValuePointer()) << "nothing is made without create";

    StrongPtr<Root::Script> made = Root::SystemInfo::Func_GetObjectEventScript(object, hit, { -1 }, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(Value(object, "__Event_Hit").Get_ValuePointer().Ptr(), made.Ptr()) << "stored as the handler";
    // Asking with create a second time must not replace the handler, or code already written into
    // it would be lost.
    EXPECT_EQ(Root::SystemInfo::Func_GetObjectEventScript(object, hit, { -1 }, true), made);
    EXPECT_EQ(Root::SystemInfo::Func_GetObjectEventScript(object, hit, { -1 }, false), made);
}

// Name is declared as a string but holds the number 5. Writing first resets it to an empty string,
// which is a default and so left out of the XML.
TEST_F(InstanceSerialize, AValueOfTheWrongShapeIsResetBeforeItIsWritten)
{
    StrongPtr<QEN::Abstract> object = Hero();
    // Left over from a time when the member was a number.
    Value(object, "Name") = Variant(int32_t(5));
    QEN::LogCapture log;
    const String text = XMLText(*object);
    EXPECT_EQ(text.find("Name="), String::npos) << text;
    // The reset acts on the object itself, so even a write can change an instance whose value no
    // longer fits its declaration.
    EXPECT_TRUE(Value(object, "Name").Get_IsString());
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// Reading sets a parent member from the object being read around it, not from the data. So the
// ally's Owner is the new hero in all four runs, whether or not the stored ally had a link.
TEST_F(InstanceSerialize, AParentMemberTakesTheEnclosingInstanceWhetherOrNotTheStoredLinkWasSet)
{
    // Weak, because the hero already owns its ally through a strong pointer.
    Member("Owner", hero, Bits({ Enum_APINodeFlags::E_parent, Enum_APINodeFlags::E_weak }));
    const Medium media[] = { { "xml", &ThroughXML }, { "binary", &ThroughBinary } };
    for (const Medium& medium : media) {
        for (bool linked : { false, true }) {
            SCOPED_TRACE(std::string(medium.name) + (linked ? " linked" : " unlinked"));
            QEN::LogCapture log;
            StrongPtr<QEN::Abstract> stored = FilledHero();
            // Made by a script, the ally may or may not have learnt its owner before it was stored.
            if (linked)
                Value(Value(stored, "Ally").Get_ValuePointer(), "Owner").Set_Weak(stored);
            StrongPtr<QEN::Abstract> read = Instance(hero);
            medium.roundTrip(*stored, *read);
            EXPECT_EQ(log.Count(), 0u) << log.Text();
            StrongPtr<QEN::Abstract> ally = Value(read, "Ally").Get_ValuePointer();
            ASSERT_TRUE(ally);
            // The link names read; naming stored would mean that the old object had been taken
            // over.
            EXPECT_EQ(Value(ally, "Owner").Get_ValueWeak().lock(), read);
            EXPECT_EQ(Value(ally, "Health").Get_Int(), 7) << "the members after the link are read as well";
            // The outermost object is read with nothing around it.
            EXPECT_FALSE(Value(read, "Owner").Get_ValueWeak().lock());
        }
    }
}

// The enclosing object may also be native. Here a Keeper reads its pet: the pet's Keeper member
// has the matching type and takes it, while Rider wants a Hero and stays empty.
TEST_F(InstanceSerialize, AParentMemberTakesAnEnclosingNativeObjectOfItsTypeOnly)
{
    StrongPtr<APINode> keeperClass = Add(game, "Keeper", Enum_APINodeType::E_class, 0, 0, abstractClass);
    // The native class is tied to its node here, which is what lets its objects be matched with
    // the type of a parent member.
    Keeper::sType = keeperClass;
    StrongPtr<APINode> pet = UserClass("Pet", nullptr);
    Keeper::petType = pet;
    const uint32_t parentWeak = Bits({ Enum_APINodeFlags::E_parent, Enum_APINodeFlags::E_weak });
    Add(pet, "Keeper", Enum_APINodeType::E_property, parentWeak, kUser, keeperClass);
    // A link to a script-defined owner is left alone by a native one.
    Add(pet, "Rider", Enum_APINodeType::E_property, parentWeak, kUser, hero);
    // Declared after both links, so its value reads back correctly only if the links were passed
    // in step.
    Add(pet, "Age", Enum_APINodeType::E_property, 0, kUser, intType);

    const Medium media[] = { { "xml", &ThroughXML }, { "binary", &ThroughBinary } };
    for (const Medium& medium : media) {
        SCOPED_TRACE(medium.name);
        QEN::LogCapture log;
        StrongPtr<Keeper> stored = QEN::NewPtr<Keeper>();
        stored->pet = Instance(pet);
        // Gives the pet its initial values but no keeper, so the link found after reading cannot
        // come from the stored pet.
        Root::InitMemberStates(stored->pet, *stored->pet->mMeta, pet, false, nullptr);
        Value(stored->pet, "Age").Set_ValueInt(3);
        StrongPtr<Keeper> read = QEN::NewPtr<Keeper>();
        // Starts at the native Serialize, which announces the Keeper and then hands over to its
        // pet.
        medium.roundTrip(*stored, *read);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
        ASSERT_TRUE(read->pet);
        EXPECT_EQ(Root::NodeOf(read->pet->GetType(false)), pet);
        EXPECT_EQ(Value(read->pet, "Keeper").Get_ValueWeak().lock(), read);
        EXPECT_FALSE(Value(read->pet, "Rider").Get_ValueWeak().lock());
        EXPECT_EQ(Value(read->pet, "Age").Get_Int(), 3);
    }
}

// Each case starts from { 3, 1, 4 }. An index picks one element, while -1 addresses the array
// itself, where the value means a count, a position to remove or a pair of positions to move
// between.
TEST_F(InstanceSerialize, PropertyPathsChangeTheElementsOfAScriptDeclaredArray)
{
    struct Case {
        const char* name;
        int32_t index;
        Variant value;
        int32_t aspects;
        QEN::Array<int32_t> expected;
    };
    // Setting the count to 5 appends two zeros. Removing position 0 leaves { 1, 4 }. Moving 0 to 2
    // takes out the 3 and puts it back at position 2 of what is left, giving { 1, 4, 3 }.
    const Case cases[] = {
        { "element", 1, Variant(int32_t(8)), 0, { 3, 8, 4 } },
        { "count", -1, Variant(int32_t(5)), 0, { 3, 1, 4, 0, 0 } },
        { "remove", -1, Variant(int32_t(0)), QEN::SerialPropertyPath::Remove, { 1, 4 } },
        { "move", -1, Variant(QEN::Array<int32_t> { 0, 2 }), QEN::SerialPropertyPath::Move, { 1, 4, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::LogCapture log;
        StrongPtr<QEN::Abstract> object = FilledHero();
        QEN::PropertyChanger changer({ "Scores" }, { c.index }, c.value);
        // Left at 0 the changer assigns; Remove or Move gives the same path and value another
        // meaning, so it is set before the walk starts.
        changer.mAspects = c.aspects;
        object->Serialize(&changer);
        EXPECT_EQ(Value(object, "Scores").Get_ValueArrayInt(), c.expected);
        EXPECT_EQ(Value(object, "Health").Get_Int(), 42);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    StrongPtr<QEN::Abstract> object = FilledHero();
    QEN::PropertyGetter getter({ "Scores" }, { 2 });
    getter.mVariant = Variant();
    object->Serialize(&getter);
    const auto* element = std::any_cast<Variant>(&getter.mVariant);
    ASSERT_TRUE(element);
    // Position 2 of { 3, 1, 4 }, counted from zero.
    EXPECT_EQ(element->Get_Int(), 4);
}

// A class held by value cannot be stored, alone or in an array. The member is skipped with a
// warning that names its type; if the type is unresolved, the warning comes only when the member
// carries a further flag, here E_nonequal.
TEST_F(InstanceSerialize, MembersOfClassValuesItCannotStoreAreSkippedWithAWarning)
{
    struct Case {
        const char* name;
        StrongPtr<APINode> type;
        uint32_t flags;
        const char* warning; // null: skipped without a word
    };
    // A type the tree does not define: the unresolved node named by its URI.
    const StrongPtr<APINode> ghost = APINode::Func_FindURI("Ghost", nullptr, nullptr);
    // Looking up an unknown URI gives a placeholder node rather than null; the cases below depend
    // on that.
    ASSERT_TRUE(ghost && ghost->Is(Enum_APINodeType::E_unresolved));
    constexpr uint32_t kNonequal = static_cast<uint32_t>(Enum_APINodeFlags::E_nonequal);
    const Case cases[] = {
        { "class value", abstractClass, 0, "Could not serialize member of type: Abstract" },
        { "class value array", abstractClass, kArray, "Could not serialize array member of type: Abstract" },
        { "unresolved value", ghost, 0, nullptr },
        { "unresolved array", ghost, kArray, nullptr },
        { "flagged unresolved value", ghost, kNonequal, "Could not serialize member of type: Ghost" },
        { "flagged unresolved array", ghost, kArray | kNonequal, "Could not serialize array member of type: Ghost" },
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbered names, Holder1 to Holder6, keep the classes of the cases apart in the tree.
        StrongPtr<APINode> holder = UserClass("Holder" + std::to_string(++count), nullptr);
        Add(holder, "Before", Enum_APINodeType::E_property, 0, kUser, intType);
        // Placed between two integers, so that a byte too many or too few for it would spoil
        // After.
        Add(holder, "Odd", Enum_APINodeType::E_property, c.flags, kUser, c.type);
        Add(holder, "After", Enum_APINodeType::E_property, 0, kUser, intType);
        StrongPtr<QEN::Abstract> object = Instance(holder);
        Root::InitMemberStates(object, *object->mMeta, holder, false, nullptr);
        Value(object, "Before").Set_ValueInt(1);
        Value(object, "After").Set_ValueInt(2);
        // Started after the initial values are set, and counted before the reading begins, so the
        // number covers the write alone.
        QEN::LogCapture log;
        String data;
        QEN::SerialBinaryWrite writer(&data);
        object->Serialize(&writer);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Warning, c.warning)) << log.Text();
        }
        EXPECT_EQ(log.Count(), c.warning ? 1u : 0u) << log.Text();
        // Skipped on both sides: the members around it read back in step.
        StrongPtr<QEN::Abstract> read = Instance(holder);
        QEN::SerialBinaryRead reader(&data);
        read->Serialize(&reader);
        EXPECT_EQ(reader.GetSeek(), static_cast<int32_t>(data.size()));
        EXPECT_EQ(Value(read, "Before").Get_Int(), 1);
        EXPECT_EQ(Value(read, "After").Get_Int(), 2);
    }
}

// Measures events by the size of the binary data. An event without a handler takes a count of four
// zero bytes, while one that overrides a base event takes nothing, as the base's event is written
// anyway.
TEST_F(InstanceSerialize, EventsWithoutHandlerWriteAnEmptyMemberAndOverridingEventsNothing)
{
    // A hero without handler: the event is an absent owned member, a zero count in binary.
    StrongPtr<QEN::Abstract> plain = Hero();
    String plainData;
    QEN::SerialBinaryWrite plainWriter(&plainData);
    plain->Serialize(&plainWriter);
    EXPECT_EQ(XMLText(*plain).find("Event_Hit"), String::npos);

    StrongPtr<APINode> villain = UserClass("Villain", hero);
    Add(villain, "Hit", Enum_APINodeType::E_event, kOverride, kUser);
    Add(villain, "Taunt", Enum_APINodeType::E_event, 0, kUser);
    StrongPtr<QEN::Abstract> object = Instance(villain);
    // Only the base's members are initialized, so Taunt has no entry among the values and still
    // has to be written as absent.
    Root::InitMemberStates(object, *object->mMeta, hero, false, nullptr);
    String data;
    QEN::SerialBinaryWrite writer(&data);
    object->Serialize(&writer);
    // Only Taunt's zero count comes on top of the base's members.
    EXPECT_EQ(data.size(), plainData.size() + 4);
    // The count stands at the very start, as the members of the derived class are written before
    // those of its base. The string is built with a length because a literal would end at its
    // first zero byte.
    EXPECT_EQ(data.substr(0, 4), String(4, '\0'));
}
