// The PhysicsJolt description spawned as start-up spawns it and registered by the module's real registration: the
// look-ups, the nodes kept and marked registered, the callers of each kind, and the type bindings.
#include "JoltFixture.h"

#include "API/PhysicsJolt/BodyUserData.h"
#include "Base/LogCapture.h"

#include <cmath>
#include <set>

namespace {

using namespace JoltTest;
using Node = QEN::StrongPtr<Root::APINode>;

// Checks what registration leaves on the description's nodes, from counts and names down to the
// type callbacks. Each walks the module's tree and hands its nodes to a visitor, whose findings
// are compared with the name lists and with the totals the base fixture recorded. The type tests
// then call the callbacks found on the nodes directly, as raw functions on pointers.
class PhysicsJoltRegistration : public JoltFixture {
protected:
    // Visits the children depth first, a parent before its own children, and goes down only into
    // classes, so the parameters below a function are not visited. The starting node itself is
    // skipped. The visitor is passed on by reference, so its counters add up over the whole walk.
    template <class Visit> static void Each(const Node& node, Visit&& visit)
    {
        for (const Node& child : node->Children) {
            visit(*child);
            if (child->Is(Root::Enum_APINodeType::E_class))
                Each(child, visit);
        }
    }
};

// These 20 methods and the 7 names listed in the test below make up the 27 nodes expected to be
// kept.
const char* const kMethods[]
    = { "RegisterObject", "UnregisterObject", "Step", "IsLocked", "SetGravity", "GetGravity", "SetPosition",
          "GetPosition", "SetScale", "GetScale", "SetOrientation", "GetOrientation", "SetVelocity", "GetVelocity",
          "SetAngularVelocity", "GetAngularVelocity", "SetPhysicsType", "SetPhysicsProperty", "Move", "DrawDebug" };

TEST_F(PhysicsJoltRegistration, BindsTheWholeTable)
{
    ASSERT_TRUE(m_module);
    EXPECT_EQ(m_totals.records, 33);
    EXPECT_EQ(m_totals.declared, 27);
    EXPECT_EQ(m_totals.streamCallers, 6);
    EXPECT_EQ(m_totals.luaCallers, 31);
    EXPECT_EQ(m_totals.luaSetters, 2);

    // The flag as a plain integer, to be tested as a bit in GeneratedFlags.
    constexpr int32_t registered = int32_t(Root::Enum_APINodeGeneratedFlags::E_registered);
    std::set<String> bound, kept, streamed;
    int luaCallers = 0, luaSetters = 0, enums = 0;
    Each(m_module, [&](const Root::APINode& node) {
        // One caller of any kind makes a node bound. That is a wider set than the kept nodes,
        // which carry the registered flag.
        if (node.ScripterCaller || node.LuaCaller || node.LuaSetter)
            bound.insert(node.GetURI());
        if (node.GeneratedFlags & registered)
            kept.insert(node.GetURI());
        if (node.ScripterCaller)
            streamed.insert(node.GetURI());
        // Counted per node, while the sets hold names: 31 here and 31 names in bound mean that
        // each bound node has a Lua caller.
        luaCallers += node.LuaCaller ? 1 : 0;
        luaSetters += node.LuaSetter ? 1 : 0;
        enums += node.Is(Root::Enum_APINodeType::E_enum) || node.Is(Root::Enum_APINodeType::E_flags) ? 1 : 0;
    });
    std::set<String> keptNames = { "PhysicsJolt.PluginInit", "PhysicsJolt.PluginTerminate",
        "PhysicsJolt.BodyUserData.Object", "PhysicsJolt.BodyUserData._New", "PhysicsJolt.Physics.Time",
        "PhysicsJolt.Physics._New", "PhysicsJolt.Physics._Clone" };
    for (const char* method : kMethods)
        keptNames.insert(String("PhysicsJolt.Physics.") + method);
    // Copied before the accessors go in: the four _Get_ and _Set_ nodes are bound but not marked
    // registered, hence 27 kept and 31 bound.
    std::set<String> boundNames = keptNames;
    boundNames.insert({ "PhysicsJolt.BodyUserData._Get_Object", "PhysicsJolt.BodyUserData._Set_Object",
        "PhysicsJolt.Physics._Get_Time", "PhysicsJolt.Physics._Set_Time" });
    EXPECT_EQ(kept.size(), 27u);
    EXPECT_EQ(kept, keptNames);
    EXPECT_EQ(bound, boundNames);
    EXPECT_EQ(bound.size(), 31u);
    EXPECT_EQ(luaCallers, 31);
    EXPECT_EQ(luaSetters, 2);
    EXPECT_EQ(enums, 0);
    // Stream callers exist for the plug-in functions, the constructors and the setters. The
    // world's methods, its _Clone and the getters are reached from Lua alone.
    const std::set<String> streamedNames
        = { "PhysicsJolt.PluginInit", "PhysicsJolt.PluginTerminate", "PhysicsJolt.BodyUserData._New",
              "PhysicsJolt.Physics._New", "PhysicsJolt.BodyUserData._Set_Object", "PhysicsJolt.Physics._Set_Time" };
    EXPECT_EQ(streamed, streamedNames);
}

TEST_F(PhysicsJoltRegistration, BindsBothTypesWithTheirCallbacks)
{
    Node physics = QEN::gAPI->Find("PhysicsJolt.Physics");
    Node record = QEN::gAPI->Find("PhysicsJolt.BodyUserData");
    ASSERT_TRUE(physics && record);
    EXPECT_EQ(Root::NodeOf(PhysicsJolt::Physics::sType).Ptr(), physics.Ptr());
    EXPECT_EQ(PhysicsJolt::BodyUserData::GetType().lock().Ptr(), record.Ptr());
    EXPECT_TRUE(physics->Func_IsA(QEN::gAPI->Find("Game.Physics")));
    ASSERT_TRUE(physics->Get_NewFunction());
    // The record has no factory on its node, although scripts can construct one through _New.
    EXPECT_FALSE(record->Get_NewFunction());
    // The factory returns the abstract base, so the dynamic cast proves which class it really
    // made.
    QEN::StrongPtr<QEN::Abstract> made = physics->Get_NewFunction()();
    auto* world = dynamic_cast<PhysicsJolt::Physics*>(made.Ptr());
    ASSERT_TRUE(world);
    EXPECT_TRUE(world->Get_PhysicsSystem());
    EXPECT_EQ(Root::NodeOf(world->GetType()).Ptr(), physics.Ptr());

    // Records: a copy of nothing is empty; records of two objects that are both gone are equal.
    ASSERT_TRUE(record->Get_CopyFunction() && record->Get_EqualFunction() && record->Get_SerializeFunction());
    // Even a null source gives a newly allocated record. The caller owns it and hands it back to
    // the release function at the end.
    auto* empty = static_cast<PhysicsJolt::BodyUserData*>(record->Get_CopyFunction()(nullptr));
    EXPECT_FALSE(empty->Object.lock());
    PhysicsJolt::BodyUserData first, second;
    {
        // The records do not keep their objects alive: a and b die with this block, and both
        // Object handles expire.
        QEN::StrongPtr<Game::Object> a = Game::Object::Func__New();
        QEN::StrongPtr<Game::Object> b = Game::Object::Func__New();
        first.Object = a;
        second.Object = b;
        EXPECT_FALSE(record->Get_EqualFunction()(&first, &second));
        auto* copy = static_cast<PhysicsJolt::BodyUserData*>(record->Get_CopyFunction()(&first));
        EXPECT_TRUE(record->Get_EqualFunction()(copy, &first));
        record->Get_ReleaseFunction()(copy);
    }
    EXPECT_TRUE(record->Get_EqualFunction()(&first, &second));
    // An expired handle also equals one that was never set, since both lock to null.
    EXPECT_TRUE(record->Get_EqualFunction()(&first, empty));
    record->Get_ReleaseFunction()(empty);
}

TEST_F(PhysicsJoltRegistration, WorldEqualityNeedsTheSameSystemAndTime)
{
    Node physics = QEN::gAPI->Find("PhysicsJolt.Physics");
    QEN::StrongPtr<PhysicsJolt::Physics> world = PhysicsJolt::Physics::Func__New();
    EXPECT_TRUE(physics->Get_EqualFunction()(world.Ptr(), world.Ptr()));
    QEN::StrongPtr<PhysicsJolt::Physics> other = PhysicsJolt::Physics::Func__New();
    // Both worlds are new and have the same Time, so the difference lies in their physics systems.
    EXPECT_FALSE(physics->Get_EqualFunction()(world.Ptr(), other.Ptr()));
    // NaN is unequal to itself, so the world now differs even from itself: the comparison takes no
    // shortcut for identical pointers.
    world->Time = NAN;
    EXPECT_FALSE(physics->Get_EqualFunction()(world.Ptr(), world.Ptr()));
}

// A description without the world's type node: the type registration reports it and goes on; so does the member
// registration, naming what the description lacks.
TEST(PhysicsJoltTypes, AMissingTypeNodeIsReportedOncePerType)
{
    // This test has no fixture, so it builds a private tree and has to drop it itself at the end.
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
    QEN::gAPI->ResolveIntrinsics();
    // The module is described with a single function, so neither of its two types has a node to
    // bind to.
    QEN::gAPI->ReadPluginText("<namespace Name=\"PhysicsJolt\"><function Name=\"PluginInit\" Flags=\"static\"/>"
                              "</namespace>");
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    QEN::LogCapture log;
    PhysicsJolt::RegisterTypes();
    int reported = 0;
    // The comparison adds 1 for a matching error and 0 otherwise; two are expected, one for each
    // type.
    for (const QEN::LogRecord& entry : log.Entries())
        reported += entry.message == "Could not register type." && entry.level == Root::Enum_LogLevel::E_Error;
    EXPECT_EQ(reported, 2);
    EXPECT_FALSE(Root::NodeOf(PhysicsJolt::Physics::sType));
    // A second capture keeps the type errors out of the entries checked below.
    QEN::LogCapture members;
    PhysicsJolt::RegisterMembers();
    EXPECT_GT(members.Count(), 0u);
    for (const QEN::LogRecord& entry : members.Entries()) {
        EXPECT_EQ(entry.level, Root::Enum_LogLevel::E_Error);
        // rfind with position 0 can match only at the start of the text, which makes this a prefix
        // test.
        EXPECT_EQ(entry.message.rfind("API/PhysicsJolt.xml does not describe PhysicsJolt.", 0), 0u) << entry.message;
    }
    EXPECT_TRUE(members.Contains(Root::Enum_LogLevel::E_Error,
        "API/PhysicsJolt.xml does not describe PhysicsJolt.Physics that the player binds: left unbound."))
        << members.Text();
    QEN::gAPI.reset();
}

} // namespace
