// The member-state initializer, the suitability test, default objects and instance set-up.
#include "API/Root/script/MemberState.h"

#include "API/Root/project/Project.h"
#include "API/Root/script/Script.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "ObjectModelFixture.h"

using namespace QENTest;
using QEN::LogCapture;
using Root::Enum_LogLevel;

namespace {

// Puts a script-defined class, Enemy, and one instance of it on top of the base tree. A test adds
// a member node to Enemy, optionally seeds a value, calls Init, then checks the instance's value
// map through Has and Value. The map is keyed by strings whose form depends on the member: a bare
// name, a dotted path, or a name prefixed with "__Event_".
class MemberStateFixture : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        // Has to come first: root, abstractClass and game, used below, are created by the base
        // set-up.
        ObjectModelFixture::SetUp();
        scriptClass = Add(root, "Script", Enum_APINodeType::E_class, 0, 0, abstractClass);
        // A static that outlives the test object, so TearDown resets it.
        Root::Script::sType = scriptClass;
        colour = Add(game, "Colour", Enum_APINodeType::E_enum);
        enemy = UserClass("Enemy", abstractClass);
        object = Instance(enemy);
    }
    void TearDown() override
    {
        // Undone in reverse order of SetUp, with this fixture's own static released before the
        // base drops the tree.
        Root::Script::sType.reset();
        ObjectModelFixture::TearDown();
    }

    // Attaches the node to Enemy, so its full path starts with Game.Enemy. Pass 0 for generated to
    // get a member that does not count as declared by a script.
    StrongPtr<APINode> Member(const String& name, Enum_APINodeType type, uint32_t flags,
        const StrongPtr<APINode>& typeRef, uint32_t generated = kUser)
    {
        return Add(enemy, name, type, flags, generated, typeRef);
    }

    // Dereferences the object's metadata unchecked, so object must come from Instance, which
    // creates it. The default null context means that no script can be run for the member.
    void Init(const StrongPtr<APINode>& member, bool apply, QEN::ScriptContext* context = nullptr)
    {
        Root::InitMemberState(object, *object->mMeta, member, apply, context);
    }

    // Asks the map directly instead of going through Value, which tests also use to write entries
    // that are not there yet.
    bool Has(const String& name) { return object->mMeta->mValues.contains(name); }

    StrongPtr<APINode> scriptClass, colour, enemy;
    StrongPtr<QEN::Abstract> object;
};

} // namespace

// Both members carry generated flags of 0. The number 3 would be emptied from a script's event
// entry, yet here it survives, and Health gets no entry even though apply is true.
TEST_F(MemberStateFixture, MembersNotDeclaredByScriptsAreLeftAlone)
{
    StrongPtr<APINode> hit = Member("Hit", Enum_APINodeType::E_event, 0, nullptr, 0);
    StrongPtr<APINode> health = Member("Health", Enum_APINodeType::E_property, 0, intType, 0);
    Value(object, "__Event_Hit") = Variant(int32_t(3));
    Init(hit, true);
    Init(health, true);
    EXPECT_EQ(Value(object, "__Event_Hit").Get_Int(), 3);
    EXPECT_FALSE(Has("Health"));
}

// For event Hit the key is "__Event_Hit". Init ensures that the entry exists, keeps a strong
// handle to a script and empties anything else tried here.
TEST_F(MemberStateFixture, EventEntriesKeepOnlyStrongHandlesToScripts)
{
    StrongPtr<APINode> hit = Member("Hit", Enum_APINodeType::E_event, 0, nullptr);
    StrongPtr<Root::Script> script = QEN::NewPtr<Root::Script>();
    struct Case {
        const char* name;
        Variant entry;
        bool kept;
    };
    const Case cases[] = {
        { "absent", Variant(), false },
        { "strong script", Variant::VariantFromStrongPtr(script), true },
        { "number", Variant(int32_t(5)), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object->mMeta->mValues.clear();
        // The absent case leaves the map without the key, so the check after Init shows that Init
        // itself adds the entry.
        if (!c.entry.IsEmpty())
            Value(object, "__Event_Hit") = c.entry;
        Init(hit, true);
        ASSERT_TRUE(Has("__Event_Hit"));
        EXPECT_EQ(Value(object, "__Event_Hit").IsEmpty(), !c.kept);
    }
    // The local script pointer still owns the object, so the weak handle is live and is emptied
    // for being weak, not for having expired. This happens with apply false too.
    Value(object, "__Event_Hit").Set_Weak(script);
    Init(hit, false);
    EXPECT_TRUE(Value(object, "__Event_Hit").IsEmpty());
}

// With apply false the plain int 5 suits the enum member and stays. With apply true the default
// object "2" replaces it, giving the integer 2 typed as Colour instead of int.
TEST_F(MemberStateFixture, ApplyFalseKeepsAnIntForAnEnumMemberAndApplyTrueResets)
{
    StrongPtr<APINode> tint = Member("Tint", Enum_APINodeType::E_property, 0, colour);
    tint->Set_DefaultObject(Variant::VariantOfType("2", colour, 0));
    Value(object, "Tint") = Variant(int32_t(5));
    Init(tint, false);
    EXPECT_EQ(Value(object, "Tint").Get_Int(), 5);
    Init(tint, true);
    EXPECT_EQ(Value(object, "Tint").Get_Int(), 2);
    EXPECT_EQ(Value(object, "Tint").Get_Type(), colour);
}

// Sword derives from Weapon, so a Sword fits a Weapon member but a Weapon does not fit a Sword
// member. Handle strength must match as well: the same blade is refused by the weak member when
// held strongly. Enum members take int and Long but neither text nor an empty value.
TEST_F(MemberStateFixture, SuitabilityFollowsTypeAndShape)
{
    StrongPtr<APINode> weapon = UserClass("Weapon", abstractClass);
    StrongPtr<APINode> sword = UserClass("Sword", weapon);
    StrongPtr<APINode> strongMember
        = Member("Held", Enum_APINodeType::E_property, Bits({ Enum_APINodeFlags::E_pointer }), weapon);
    StrongPtr<APINode> weakMember
        = Member("Seen", Enum_APINodeType::E_property, Bits({ Enum_APINodeFlags::E_weak }), weapon);
    StrongPtr<APINode> tint = Member("Tint", Enum_APINodeType::E_property, 0, colour);
    StrongPtr<QEN::Abstract> blade = Instance(sword);
    Variant weakBlade;
    // blade stays in scope for the whole loop, which keeps this weak handle live.
    weakBlade.Set_Weak(blade);
    struct Case {
        const char* name;
        Variant value;
        StrongPtr<APINode> member;
        bool suits;
    };
    const Case cases[] = {
        { "derived strong for strong", Variant::VariantFromStrongPtr(blade), strongMember, true },
        { "strong for weak", Variant::VariantFromStrongPtr(blade), weakMember, false },
        { "weak for weak", weakBlade, weakMember, true },
        { "int for enum", Variant(int32_t(1)), tint, true },
        { "Long for enum", Variant(int64_t(1)), tint, true },
        { "text for enum", Variant("1"), tint, false },
        { "empty", Variant(), tint, false },
        { "base object for derived member", Variant::VariantFromStrongPtr(Instance(weapon)),
            Member("Blade", Enum_APINodeType::E_property, Bits({ Enum_APINodeFlags::E_pointer }), sword), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Root::ValueSuitsMember(c.value, c.member), c.suits);
    }
}

TEST_F(MemberStateFixture, ReadOnlyAndTransparentPropertiesGetNoEntry)
{
    Init(Member("Fixed", Enum_APINodeType::E_property, Bits({ Enum_APINodeFlags::E_readonly }), intType), true);
    Init(Member("Through", Enum_APINodeType::E_property, Bits({ Enum_APINodeFlags::E_transparent }), intType), true);
    // The control case: same type and same call without the flags, so the two missing entries are
    // due to the flags alone. With no default set, the entry still gets the member's type.
    Init(Member("Health", Enum_APINodeType::E_property, 0, intType), true);
    EXPECT_FALSE(Has("Fixed"));
    EXPECT_FALSE(Has("Through"));
    EXPECT_TRUE(Has("Health"));
    EXPECT_EQ(Value(object, "Health").Get_Type(), intType);
}

// The module names the scope such values live in, so it is not part of the key.
TEST_F(MemberStateFixture, StaticMembersAreKeyedByTheirDottedPath)
{
    // The entry lands in the metadata handed to Init, here the instance's own, under the dotted
    // key instead of the bare name Count.
    Init(Member("Count", Enum_APINodeType::E_property, Bits({ Enum_APINodeFlags::E_static }), intType), true);
    EXPECT_TRUE(Has("Enemy.Count"));
    EXPECT_FALSE(Has("Game.Enemy.Count"));
}

TEST_F(MemberStateFixture, NamespacesPassTheirChildrenOn)
{
    // Only the namespace node is passed to Init, so Armor can get its entry only by Init
    // descending into the children. Armor has no static flag, yet its key is the dotted path
    // including the namespace.
    StrongPtr<APINode> group = Member("Stats", Enum_APINodeType::E_namespace, 0, nullptr);
    Add(group, "Armor", Enum_APINodeType::E_property, 0, kUser, intType);
    Init(group, true);
    EXPECT_TRUE(Has("Enemy.Stats.Armor"));
}

TEST_F(MemberStateFixture, OverrideOfAScriptMemberGoesIntoTheInstanceValues)
{
    StrongPtr<APINode> base = UserClass("Creature", abstractClass);
    Add(base, "Speed", Enum_APINodeType::E_property, 0, kUser, intType);
    // Rebases Enemy from Abstract onto Creature, so the Speed added below overrides a member that
    // a script declared.
    enemy->Set_Type(base);
    StrongPtr<APINode> fast
        = Member("Speed", Enum_APINodeType::E_property, Bits({ Enum_APINodeFlags::E_override }), intType);
    // The default is given as text here, and the int type of the member turns "9" into the number
    // 9. Only the pass with apply true writes it.
    fast->Default = "9";
    Init(fast, false);
    EXPECT_FALSE(Has("Speed"));
    Init(fast, true);
    EXPECT_EQ(Value(object, "Speed").Get_Int(), 9);
}

TEST_F(MemberStateFixture, MalformedDefaultObjectIsReportedByLaunchMode)
{
    StrongPtr<APINode> health = Member("Health", Enum_APINodeType::E_property, 0, intType);
    // Text that cannot be read as an int, which makes the default object malformed for this
    // member.
    health->Set_DefaultObject(Variant("not a number"));
    struct Case {
        Root::Enum_SystemLaunchMode mode;
        Enum_LogLevel level;
    };
    const Case cases[] = {
        { Root::Enum_SystemLaunchMode::E_Client, Enum_LogLevel::E_Warning },
        { Root::Enum_SystemLaunchMode::E_Process, Enum_LogLevel::E_Warning },
        { Root::Enum_SystemLaunchMode::E_Server, Enum_LogLevel::E_Verbose },
        { Root::Enum_SystemLaunchMode::E_Master, Enum_LogLevel::E_Verbose },
        { Root::Enum_SystemLaunchMode::E_Slave, Enum_LogLevel::E_Verbose },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Root::SystemInfo::LaunchMode = c.mode;
        // Created anew for each mode, so the count of 1 covers this case's call alone.
        LogCapture capture;
        // Starts as a string so that a replacement shows in both type and value: it ends as the
        // int 0.
        Variant value("kept");
        Root::ApplyDefaultObject(value, health, true, nullptr);
        EXPECT_EQ(capture.Count(), 1u);
        EXPECT_TRUE(capture.Contains(c.level, "Malformed default object for: Game.Enemy.Health")) << capture.Text();
        EXPECT_EQ(value.Get_Type(), intType); // without a context the type's default replaces the value
        EXPECT_EQ(value.Get_Int(), 0);
    }
    QEN::ScriptContext context;
    Variant value("kept");
    // Differs from the loop in two ways, apply false and a context present, and the old value is
    // left as it was.
    Root::ApplyDefaultObject(value, health, false, &context);
    EXPECT_EQ(value.Get_String(), "kept");
}

TEST_F(MemberStateFixture, DefaultObjectsAreDeepClonesWithTheirMembersSetUp)
{
    StrongPtr<APINode> weapon = UserClass("Weapon", abstractClass);
    Add(weapon, "Damage", Enum_APINodeType::E_property, 0, kUser, intType);
    StrongPtr<APINode> held
        = Member("Held", Enum_APINodeType::E_property, Bits({ Enum_APINodeFlags::E_pointer }), weapon);
    StrongPtr<QEN::Abstract> prototype = Instance(weapon);
    held->Set_DefaultObject(Variant::VariantFromStrongPtr(prototype));
    // The instance must get a copy, not the prototype itself: Damage is set up on the copy, and
    // the prototype's own map stays without it.
    Init(held, true);
    StrongPtr<QEN::Abstract> made = Value(object, "Held").Get_Pointer();
    // Fatal on failure, because made is dereferenced below.
    ASSERT_TRUE(made);
    EXPECT_NE(made, prototype);
    EXPECT_TRUE(made->mMeta->mValues.contains("Damage"));
    EXPECT_FALSE(prototype->mMeta->mValues.contains("Damage"));
}

TEST_F(MemberStateFixture, InitializeMembersWithoutARunningProjectMakesNoScriptContext)
{
    Member("Health", Enum_APINodeType::E_property, 0, intType);
    // Running in both passes, so the project is the only condition that changes between them.
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    object->mMeta->InitializeMembers(object, enemy);
    EXPECT_TRUE(Has("Health"));
    EXPECT_EQ(QEN::gEngine, nullptr);

    StrongPtr<Root::Project> project = QEN::NewPtr<Root::Project>();
    Root::SystemInfo::Set_AppProject(project);
    // Emptied so that the second check proves the second pass wrote Health again.
    object->mMeta->mValues.clear();
    object->mMeta->InitializeMembers(object, enemy);
    EXPECT_TRUE(Has("Health"));
    EXPECT_EQ(QEN::gEngine, nullptr); // the engine made for the second pass is released again
}

// Given a context, the member node's own property scripts run in it first, on the member node.
TEST_F(MemberStateFixture, AMembersOwnPropertyScriptsRunInTheGivenContextFirst)
{
    // Describes the node class itself in the tree, with a Default property for the script path
    // below to name.
    StrongPtr<APINode> nodeClass = Add(root, "APINode", Enum_APINodeType::E_class, 0, 0, abstractClass);
    Add(nodeClass, "Default", Enum_APINodeType::E_property, 0, 0, stringType);
    APINode::sType = nodeClass;
    StrongPtr<APINode> health = Member("Health", Enum_APINodeType::E_property, 0, intType);
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "return 'ran'";
    script->Language = int32_t(Root::Enum_ScriptLanguage::E_Lua);
    // The metadata must exist before a property script can be stored in it.
    health->mMeta = std::make_unique<QEN::InstanceMeta>();
    health->mMeta->mPropertyScripts[QEN::PropertyPath { { "Default" }, { -1 } }] = script;

    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    // Declared before the context, which holds a pointer to it, so the context is destroyed first.
    QEN::Engine engine;
    engine.RegisterType(root);
    QEN::ScriptContext context(&engine, nullptr, nullptr, nullptr, nullptr);
    LogCapture log;
    Init(health, true, &context);
    // The run left its value in the context, and the member node as its object.
    EXPECT_EQ(context.Returned().ToString(), "ran") << log.Text();
    const Variant* self = context.FindLocal("this");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->Get_Pointer().Ptr(), health.Ptr());
    // Running the script does not replace the normal set-up: the instance still gets its entry.
    EXPECT_TRUE(Has("Health"));
    APINode::sType.reset();
}
