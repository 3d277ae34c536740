// The PhysicsBox2D description registered as start-up registers it: the counts of its table, the nodes kept and the
// callers stored, the bound types, and the stop when a member node is missing. The configuration's and the world's
// stored forms are read back with xmllint.
#include "Box2DFixture.h"

#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <set>

using Box2DTest::Box2DFixture;
using Node = QEN::StrongPtr<Root::APINode>;

namespace {

// The flag as a plain integer, ready to be masked against a node's GeneratedFlags.
constexpr uint32_t kRegistered = uint32_t(Root::Enum_APINodeGeneratedFlags::E_registered);

// Gives null when no node has this path, which the tests use to check for absence. Lookups are
// cached, so after a change to the tree the cache has to be cleared first.
Node Find(const String& uri)
{
    return QEN::gAPI->Find(uri);
}

// Serialize serves both directions: a writer passed to it collects the values, and a reader fills
// the object from them.
template <class T> String WriteXML(T& object)
{
    QEN::SerialXMLWrite writer;
    object.Serialize(&writer);
    String text;
    writer.Print(text);
    return text;
}

// xmllint reads the written document on its own.
String XPath(const String& xml, const String& expression)
{
    const QENTest::TempFolder folder;
    const std::filesystem::path file = folder.File("qen-box2d-stored.xml");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before xmllint opens the file.
    std::ofstream(file) << xml;
    // The expression stands in single quotes for the shell and therefore must not contain any.
    // Error output is dropped, so a failed query shows up as an empty string.
    const String command = "xmllint --xpath '" + expression + "' '" + file.string() + "' 2>/dev/null";
    String output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        // Reads until nothing more comes. The buffer has no terminating zero, so the number of
        // bytes is passed along.
        while (size_t got = fread(buffer, 1, sizeof(buffer), pipe))
            output.append(buffer, got);
        pclose(pipe);
    }
    std::filesystem::remove(file);
    // xmllint ends its answer with a newline, which would spoil the exact comparisons.
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

} // namespace

// Compares the totals kept by the registration with an independent count over the node tree.
TEST_F(Box2DFixture, RegistrationReachesTheCountsOfTheTable)
{
    const QEN::GlueTotals& totals = QEN::GlueRegistrationTotals();
    EXPECT_EQ(totals.records, 89);
    EXPECT_EQ(totals.declared, 37);
    EXPECT_EQ(totals.streamCallers, 14);
    EXPECT_EQ(totals.luaCallers, 78);
    EXPECT_EQ(totals.luaSetters, 10);
    std::set<String> names;
    int marked = 0;
    // Walks the nodes below the module until NextNode returns null; the module itself is left out
    // of both counts.
    for (Node node = m_module; node; node = QEN::ApiBuilder::NextNode(node, m_module)) {
        if (node == m_module)
            continue;
        const bool held = (uint32_t(node->GeneratedFlags) & kRegistered) != 0;
        marked += held ? 1 : 0;
        // A node is counted if it has the flag or any of the three function pointers. The set
        // therefore takes in the flagged nodes too, and reaches 79 where 37 are marked.
        if (held || node->LuaCaller || node->ScripterCaller || node->LuaSetter)
            names.insert(node->GetURI());
        // Names with a leading underscore, apart from _New and _Clone, may have callers but must
        // not carry the flag.
        if (node->Name.rfind("_", 0) == 0 && node->Name != "_New" && node->Name != "_Clone")
            EXPECT_FALSE(held) << node->GetURI();
    }
    EXPECT_EQ(names.size(), 79u);
    EXPECT_EQ(marked, 37);
    EXPECT_TRUE(uint32_t(Find("PhysicsBox2D.Axis")->GeneratedFlags) & kRegistered);
}

TEST_F(Box2DFixture, NodesGetTheCallersOfTheirKind)
{
    // Step and _Set_Time are opposites: the method has the flag and a Lua caller but no scripter
    // caller, the setter has both callers and no flag.
    const Node step = Find("PhysicsBox2D.Physics.Step");
    EXPECT_TRUE(uint32_t(step->GeneratedFlags) & kRegistered);
    EXPECT_TRUE(step->LuaCaller);
    EXPECT_FALSE(step->ScripterCaller);
    const Node setTime = Find("PhysicsBox2D.Physics._Set_Time");
    EXPECT_FALSE(uint32_t(setTime->GeneratedFlags) & kRegistered);
    EXPECT_TRUE(setTime->LuaCaller);
    EXPECT_TRUE(setTime->ScripterCaller);
    const Node axis = Find("PhysicsBox2D.Config.DefaultAxis");
    // A property's node holds the getter as LuaCaller and the setter as LuaSetter, and the
    // accessor nodes must point to these same functions.
    EXPECT_EQ(Find("PhysicsBox2D.Config._Get_DefaultAxis")->LuaCaller, axis->LuaCaller);
    EXPECT_EQ(Find("PhysicsBox2D.Config._Set_DefaultAxis")->LuaCaller, axis->LuaSetter);
    for (const char* uri : { "PhysicsBox2D.Config._New", "PhysicsBox2D.BodyUserData._New",
             "PhysicsBox2D.BodyUserDataPositionLimit._New", "PhysicsBox2D.Physics._New" })
        EXPECT_TRUE(Find(uri)->ScripterCaller) << uri;
    // The records have no clone; the twenty methods are the world's own copies of the Game interface.
    EXPECT_FALSE(Find("PhysicsBox2D.BodyUserData._Clone"));
    int methods = 0;
    // The leading underscore sorts out _New, _Clone and the accessors, so that the methods proper
    // remain.
    for (const Node& child : Find("PhysicsBox2D.Physics")->Children)
        methods += child->Is(Root::Enum_APINodeType::E_function) && child->Name.rfind("_", 0) != 0 ? 1 : 0;
    EXPECT_EQ(methods, 20);
}

TEST_F(Box2DFixture, TypesAreBoundWithCreatorsForTheObjectTypesOnly)
{
    EXPECT_EQ(Root::NodeOf(PhysicsBox2D::Config::sType), Find("PhysicsBox2D.Config"));
    EXPECT_EQ(
        Root::NodeOf(PhysicsBox2D::BodyUserDataPositionLimit::sType), Find("PhysicsBox2D.BodyUserDataPositionLimit"));
    EXPECT_EQ(Root::NodeOf(PhysicsBox2D::BodyUserData::sType), Find("PhysicsBox2D.BodyUserData"));
    EXPECT_EQ(Root::NodeOf(PhysicsBox2D::Physics::sType), Find("PhysicsBox2D.Physics"));
    // The two record types are bound to their nodes but have no creator; the configuration and the
    // world have one.
    EXPECT_FALSE(Find("PhysicsBox2D.BodyUserData")->Get_NewFunction());
    EXPECT_FALSE(Find("PhysicsBox2D.BodyUserDataPositionLimit")->Get_NewFunction());
    // The first call fetches the creator and the second runs it. The result is typed as the common
    // base, so the cast proves which class was made.
    QEN::StrongPtr<QEN::Abstract> config = Find("PhysicsBox2D.Config")->Get_NewFunction()();
    ASSERT_TRUE(dynamic_cast<PhysicsBox2D::Config*>(config.Ptr()));
    // A new world takes its axis from the project's configuration when it is created, so the
    // change has to come before the creator runs.
    m_config->DefaultAxis = PhysicsBox2D::Enum_Axis::E_XZ;
    QEN::StrongPtr<QEN::Abstract> world = Find("PhysicsBox2D.Physics")->Get_NewFunction()();
    auto* physics = dynamic_cast<PhysicsBox2D::Physics*>(world.Ptr());
    ASSERT_TRUE(physics);
    EXPECT_EQ(physics->Axis, PhysicsBox2D::Enum_Axis::E_XZ);
    // The b2World exists from creation, before any scene is set.
    EXPECT_TRUE(physics->World());
}

// A member node the description lacks is reported with its description and left unbound; the others are bound.
TEST_F(Box2DFixture, AMissingMemberNodeIsReportedAndTheRestIsBound)
{
    const Node move = Find("PhysicsBox2D.Physics.Move");
    ASSERT_TRUE(move);
    auto& siblings = Find("PhysicsBox2D.Physics")->Children;
    // Takes Move out of the tree; the local reference keeps the node itself alive.
    siblings.erase(std::find(siblings.begin(), siblings.end(), move));
    // Without this, the lookup could still answer from its cache and find the removed node.
    QEN::gAPI->ClearCache();
    ASSERT_FALSE(Find("PhysicsBox2D.Physics.Move"));
    const Node axis = Find("PhysicsBox2D.Physics.Axis");
    ASSERT_TRUE(axis);
    // Start-up has already bound this caller. Clearing it means that the check at the end can
    // succeed only if RegisterMembers binds it again.
    axis->LuaCaller = nullptr;
    QEN::LogCapture log;
    PhysicsBox2D::RegisterMembers();
    // One line in all: the members that are still described raise no message when they are bound a
    // second time.
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error,
        "API/PhysicsBox2D.xml does not describe PhysicsBox2D.Physics.Move that the player binds: left unbound."))
        << log.Text();
    EXPECT_TRUE(axis->LuaCaller);
}

TEST_F(Box2DFixture, ProjectWithoutConfigurationStartsWorldsInXY)
{
    // With no plugin entry there is no configuration to take the axis from, so the world falls
    // back to XY.
    m_project->Plugins.clear();
    QEN::StrongPtr<PhysicsBox2D::Physics> world = PhysicsBox2D::Physics::Func__New();
    EXPECT_EQ(world->Axis, PhysicsBox2D::Enum_Axis::E_XY);
}

TEST_F(Box2DFixture, StoredFormsOmitDefaultsAndNameTheAxis)
{
    QEN::StrongPtr<PhysicsBox2D::Config> config = PhysicsBox2D::Config::Func__New();
    String xml = WriteXML(*config);
    // XY is the default, so the attribute must be absent, not empty. The query accepts any root
    // element name.
    EXPECT_EQ(XPath(xml, "count(/*/@DefaultAxis)"), "0") << xml;
    config->DefaultAxis = PhysicsBox2D::Enum_Axis::E_XZ;
    xml = WriteXML(*config);
    EXPECT_EQ(XPath(xml, "string(/*/@DefaultAxis)"), "XZ") << xml;
    // Read back, it starts worlds in XZ.
    QEN::StrongPtr<PhysicsBox2D::Config> read = PhysicsBox2D::Config::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    read->Serialize(&reader);
    EXPECT_EQ(read->DefaultAxis, PhysicsBox2D::Enum_Axis::E_XZ);
    // Puts the configuration that was read back into the project, so the next world shows that the
    // stored axis takes effect.
    m_project->Plugins[0].Config = read;
    EXPECT_EQ(PhysicsBox2D::Physics::Func__New()->Axis, PhysicsBox2D::Enum_Axis::E_XZ);

    // Back to XY, so that the next world starts with default values and its form has neither Axis
    // nor Time.
    m_config->DefaultAxis = PhysicsBox2D::Enum_Axis::E_XY;
    m_project->Plugins[0].Config = m_config;
    QEN::StrongPtr<PhysicsBox2D::Physics> world = PhysicsBox2D::Physics::Func__New();
    xml = WriteXML(*world);
    EXPECT_EQ(XPath(xml, "count(/*/@Axis)"), "0") << xml;
    EXPECT_EQ(XPath(xml, "count(/*/@Time)"), "0") << xml;
    world->Axis = PhysicsBox2D::Enum_Axis::E_XZ;
    world->Time = 0.5f;
    xml = WriteXML(*world);
    EXPECT_EQ(XPath(xml, "string(/*/@Axis)"), "XZ") << xml;
    EXPECT_EQ(XPath(xml, "string(/*/@Time)"), "0.5") << xml;
    // A raw value outside the enum is written as its number, never read from past the name table.
    world->Axis = PhysicsBox2D::Enum_Axis(7);
    xml = WriteXML(*world);
    EXPECT_EQ(XPath(xml, "string(/*/@Axis)"), "7") << xml;
}

TEST_F(Box2DFixture, CopiesHaveTheirOwnEmptyWorld)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(PhysicsBox2D::Enum_Axis::E_XZ, { 0, -980, 0 });
    m_world->Time = 0.01f;
    // Cloned through the base class, so the copy arrives as Abstract and is cast back below.
    QEN::StrongPtr<QEN::Abstract> copy = m_world->AbstractClone();
    auto* clone = dynamic_cast<PhysicsBox2D::Physics*>(copy.Ptr());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->Axis, PhysicsBox2D::Enum_Axis::E_XZ);
    EXPECT_FLOAT_EQ(clone->Time, 0.01f);
    EXPECT_EQ(clone->Scene.lock(), scene);
    EXPECT_TRUE(clone->World());
    // Axis, Time and scene are carried over, but the b2World and the listener must be separate
    // objects.
    EXPECT_NE(clone->World(), m_world->World());
    EXPECT_NE(clone->Listener(), m_world->Listener());
    // The same settings do not make two worlds equal, while a world does equal itself.
    EXPECT_FALSE(*clone == *m_world);
    EXPECT_TRUE(*m_world == *m_world);
    // Overwrite takes the values and keeps the target's own world.
    b2World* own = clone->World();
    m_world->Time = 0.25f;
    clone->Overwrite(m_world);
    EXPECT_FLOAT_EQ(clone->Time, 0.25f);
    EXPECT_EQ(clone->World(), own);
    // Releases the copy; the source's b2World and listener must not go with it.
    copy = nullptr;
    // The source still steps after its copy went.
    StepFrame(0.02);
    // Time carries over what does not fill a step of 1/60: 0.25 + 0.02 = 0.27 holds 16 whole
    // steps, about 0.2667, and leaves about 0.0033.
    EXPECT_NEAR(m_world->Time, 0.25f + 0.02f - 1.0f / 60.0f * 16, 1e-5);
}
