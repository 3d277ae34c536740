// The DatabaseMySQL description spawned as start-up spawns it and registered by the generated glue: the whole node
// table with its kept nodes, callers and setter, and the type nodes bound to the classes.
#include "DatabaseMySQLFixture.h"

#include "API/Root/variant/StreamMemory.h"
#include "Engine/GeneratedFlagIndex.h"
#include "Engine/Lua/GlueStream.h"

#include <set>

namespace MySQLTest {

namespace {

using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;

// Every node below the module in tree order, classes included.
void CollectMembers(const StrongPtr<Root::APINode>& node, std::vector<StrongPtr<Root::APINode>>& out)
{
    // Walks depth first, so members of a class come out at the place where the class stands among
    // its siblings.
    for (const StrongPtr<Root::APINode>& child : node->Children) {
        if (!child)
            continue;
        // A class is only descended into and is not added itself; out receives functions and
        // properties, the same kinds of node that kNodeTable lists.
        if (child->Is(Enum_APINodeType::E_class))
            CollectMembers(child, out);
        else if (child->Is(Enum_APINodeType::E_function) || child->Is(Enum_APINodeType::E_property))
            out.push_back(child);
    }
}

// What registration must leave on one node: kept is the E_registered flag, streamCaller a
// ScripterCaller and setter a LuaSetter. A LuaCaller has no column because every row must have
// one. Unbuffered, for example, is kept and has a LuaSetter but no ScripterCaller.
struct NodeRow {
    const char* uri;
    bool kept;
    bool streamCaller;
    bool setter;
};

// The registration's node table, in its order.
const NodeRow kNodeTable[] = {
    { "DatabaseMySQL.PluginInit", true, true, false },
    { "DatabaseMySQL.DatabaseResult._New", true, true, false },
    { "DatabaseMySQL.DatabaseResult._Clone", true, false, false },
    { "DatabaseMySQL.DatabaseResult.FetchRow", true, false, false },
    { "DatabaseMySQL.DatabaseResult.NumRows", true, false, false },
    { "DatabaseMySQL.Database.Unbuffered", true, false, true },
    { "DatabaseMySQL.Database._New", true, true, false },
    { "DatabaseMySQL.Database._Clone", true, false, false },
    { "DatabaseMySQL.Database.Connect", true, false, false },
    { "DatabaseMySQL.Database.Error", true, false, false },
    { "DatabaseMySQL.Database.EscapeString", true, false, false },
    { "DatabaseMySQL.Database.Query", true, false, false },
    { "DatabaseMySQL.Database.Close", true, false, false },
    { "DatabaseMySQL.Database.AffectedRows", true, false, false },
    { "DatabaseMySQL.Database._Branch_Unbuffered", false, false, false },
    { "DatabaseMySQL.Database._Set_Unbuffered", false, true, false },
};

} // namespace

// Built on the plain fixture, so these tests run without the MariaDB server.
class DatabaseMySQLRegistration : public DatabaseMySQLFixture { };

TEST_F(DatabaseMySQLRegistration, RegistrationBindsTheWholeNodeTable)
{
    constexpr int32_t registered = int32_t(Enum_APINodeGeneratedFlags::E_registered);
    // Holds distinct function addresses, so two nodes bound to the same caller by mistake would
    // lower the final count.
    std::set<Root::APINode::LuaCallerType> functions;
    for (const NodeRow& row : kNodeTable) {
        SCOPED_TRACE(row.uri);
        StrongPtr<Root::APINode> node = QEN::gAPI->Find(row.uri);
        // Fatal, because the node is dereferenced right below.
        ASSERT_TRUE(node);
        EXPECT_EQ((node->GeneratedFlags & registered) != 0, row.kept);
        EXPECT_EQ(node->ScripterCaller != nullptr, row.streamCaller);
        EXPECT_TRUE(node->LuaCaller);
        EXPECT_EQ(node->LuaSetter != nullptr, row.setter);
        // Leaves out two of the sixteen rows: Unbuffered itself, the one row with a setter, and
        // _Set_Unbuffered, whose caller is that setter. The property's getter still enters the set
        // through _Branch_Unbuffered, which gives 14.
        if (!row.setter && node->LuaCaller != QEN::gAPI->Find("DatabaseMySQL.Database.Unbuffered")->LuaSetter)
            functions.insert(node->LuaCaller);
    }
    // Fourteen Lua functions besides the setter: the hidden getter and setter nodes share the property's.
    EXPECT_EQ(functions.size(), 14u);
    EXPECT_EQ(QEN::gAPI->Find("DatabaseMySQL.Database._Branch_Unbuffered")->LuaCaller,
        QEN::gAPI->Find("DatabaseMySQL.Database.Unbuffered")->LuaCaller);
    EXPECT_EQ(QEN::gAPI->Find("DatabaseMySQL.Database._Set_Unbuffered")->LuaCaller,
        QEN::gAPI->Find("DatabaseMySQL.Database.Unbuffered")->LuaSetter);

    // Sixteen names; the setter node is listed once per caller it receives.
    EXPECT_EQ(m_totals.records, 17);
    // The fixture resets the totals after registering Root, so these numbers cover DatabaseMySQL
    // alone. They follow from kNodeTable: 14 rows are kept, 4 have a stream caller (PluginInit,
    // both _New and _Set_Unbuffered), all 16 have a Lua caller and one has a setter. A member
    // added to the table changes them too.
    EXPECT_EQ(m_totals.declared, 14);
    EXPECT_EQ(m_totals.streamCallers, 4);
    EXPECT_EQ(m_totals.luaCallers, 16);
    EXPECT_EQ(m_totals.luaSetters, 1);
}

// Nodes the spawner adds beyond the table, such as the hidden nodes of the inherited members, stay unbound.
TEST_F(DatabaseMySQLRegistration, NodesOutsideTheTableGetNothing)
{
    // Nodes are matched by full URI, since names such as _New occur in both classes.
    std::set<String> table;
    for (const NodeRow& row : kNodeTable)
        table.insert(row.uri);
    std::vector<StrongPtr<Root::APINode>> members;
    CollectMembers(m_module, members);
    for (const StrongPtr<Root::APINode>& node : members) {
        if (table.count(node->GetURI()))
            continue;
        SCOPED_TRACE(node->GetURI());
        EXPECT_EQ(node->GeneratedFlags & int32_t(Enum_APINodeGeneratedFlags::E_registered), 0);
        EXPECT_FALSE(node->ScripterCaller);
        EXPECT_FALSE(node->LuaCaller);
        EXPECT_FALSE(node->LuaSetter);
    }
    // Guards the loop above: a walk that found too few nodes would otherwise pass without checking
    // anything. More nodes than rows are expected.
    EXPECT_GE(members.size(), std::size(kNodeTable));
}

TEST_F(DatabaseMySQLRegistration, TypeNodesAreBoundWithTheirCreators)
{
    // Pairs the path of each class with the node reached from its C++ type, so both ways of
    // finding it can be compared.
    struct {
        const char* uri;
        StrongPtr<Root::APINode> type;
    } classes[] = {
        { "DatabaseMySQL.Database", Root::NodeOf(DatabaseMySQL::Database::sType) },
        { "DatabaseMySQL.DatabaseResult", Root::NodeOf(DatabaseMySQL::DatabaseResult::sType) },
    };
    for (const auto& entry : classes) {
        SCOPED_TRACE(entry.uri);
        StrongPtr<Root::APINode> node = QEN::gAPI->Find(entry.uri);
        ASSERT_TRUE(node);
        // Compares addresses: the type must point at the very node in the tree, not at an equal
        // one.
        EXPECT_EQ(entry.type.Ptr(), node.Ptr());
        ASSERT_TRUE(node->Get_NewFunction());
        // The first call fetches the creator and the second runs it. The type of the new object
        // must lead back to the same node, which would fail if the creators of the two classes
        // were swapped.
        StrongPtr<QEN::Abstract> made = node->Get_NewFunction()();
        ASSERT_TRUE(made);
        EXPECT_EQ(Root::NodeOf(made->GetType()).Ptr(), node.Ptr());
        EXPECT_TRUE(node->Get_EqualFunction());
        EXPECT_TRUE(node->Get_SerializeFunction());
    }
    EXPECT_FALSE(Logged(Root::Enum_LogLevel::E_Error, "Could not register type.")) << m_log.Text();
}

// The native setter reads its value from the call's parameter stream.
TEST_F(DatabaseMySQLRegistration, TheStreamSetterStoresUnbuffered)
{
    // The stream caller sits on the hidden _Set_Unbuffered node; the property node has only Lua
    // functions.
    StrongPtr<Root::APINode> setter = QEN::gAPI->Find("DatabaseMySQL.Database._Set_Unbuffered");
    ASSERT_TRUE(setter && setter->ScripterCaller);
    DatabasePtr database = DatabaseMySQL::Database::Func__New();
    // Setting true and then false makes the second pass overwrite a stored true, so a setter that
    // does nothing cannot pass both.
    for (bool value : { true, false }) {
        Root::StreamMemory parameters;
        QEN::Glue::WriteStreamArgument(parameters, value);
        // Writing leaves the position behind the value; without the rewind the setter would start
        // reading past it.
        parameters.Set_Seek(0);
        setter->ScripterCaller(parameters, static_cast<QEN::Abstract*>(database.Ptr()), nullptr);
        EXPECT_EQ(database->Unbuffered, value);
    }
}

} // namespace MySQLTest
