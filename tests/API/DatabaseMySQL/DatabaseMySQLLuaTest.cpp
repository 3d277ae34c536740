// The DatabaseMySQL members reached from Lua through the generated glue: argument counts, integer results, the
// Unbuffered setter, a new map per fetched row, and a failed statement's empty handle.
#include "DatabaseMySQLFixture.h"

namespace MySQLTest {

namespace {

using Level = Root::Enum_LogLevel;

// Every script that needs a connection starts with this text. Connect returns an integer, so the
// check compares with 1; a failed connection raises a Lua error before the script can say
// anything.
const String kOpen = "local db = DatabaseMySQL.Database()\n"
                     "assert(db:Connect('localhost', 'qen', 'secret', 'qen_test') == 1)\n";

} // namespace

class MySQLLua : public MariaDBFixture { };

// The count is checked before the member runs, and the error ends the script.
TEST_F(MySQLLua, WrongArgumentCountsAreLuaErrors)
{
    // The object is not counted: a colon call passes db silently, and the setter, called with a
    // dot, gets db, 1 and 2 yet reports 2 provided.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        { "db:Connect('localhost', 'qen', 'secret')",
            "Function 'DatabaseMySQL::Database::Connect' expected 4 argument(s), but 3 was provided." },
        { "db:Query()", "Function 'DatabaseMySQL::Database::Query' expected 1 to 2 arguments, but 0 was provided." },
        { "db:Query('SELECT 1', '', 'x')",
            "Function 'DatabaseMySQL::Database::Query' expected 1 to 2 arguments, but 3 was provided." },
        { "db:EscapeString()",
            "Function 'DatabaseMySQL::Database::EscapeString' expected 1 argument(s), but 0 was provided." },
        { "DatabaseMySQL.Database._Set_Unbuffered(db, 1, 2)",
            "Setter function 'DatabaseMySQL::Database::Unbuffered' expected 1 argument, but 2 was provided." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        m_log.Clear();
        // The closing say runs only if the bad call returns, so an empty Said() shows that the
        // script stopped there.
        RunLua(kOpen + c.code + "\nsay('went on')");
        EXPECT_TRUE(LogHas(c.error)) << m_log.Text();
        EXPECT_TRUE(Said().empty()) << m_log.Text();
    }
}

TEST_F(MySQLLua, ConnectReturnsOneOrZero)
{
    // A boolean result would break the concatenation, and a float would print as 1.0, so the
    // expected text also pins the number type. The failed second Connect leaves Connected at 0
    // although the first one had succeeded.
    RunLua("local db = DatabaseMySQL.Database()\n"
           "local good = db:Connect('localhost', 'qen', 'secret', 'qen_test')\n"
           "say(math.type(good) .. ' ' .. good .. ' ' .. db.Connected)\n"
           "local bad = db:Connect('localhost', 'qen', 'wrong', 'qen_test')\n"
           "say(math.type(bad) .. ' ' .. bad .. ' ' .. db.Connected)\n");
    EXPECT_EQ(Said(), (std::vector<String> { "integer 1 1", "integer 0 0" })) << m_log.Text();
}

TEST_F(MySQLLua, UnbufferedTakesIntegersAndBooleans)
{
    // The value becomes an integer before it is tested for zero: 0.5 is stored as 0, while 2 is
    // stored as 1 and reads back as 1.
    const struct {
        const char* value;
        int stored;
    } cases[] = { { "2", 1 }, { "'1'", 1 }, { "0.5", 0 }, { "true", 1 }, { "false", 0 }, { "0", 0 } };
    // One object takes all six values in turn, and no connection is needed to set them.
    String code = "local db = DatabaseMySQL.Database()\n";
    for (const auto& c : cases)
        code += String("db.Unbuffered = ") + c.value + "\nsay(db.Unbuffered)\n";
    RunLua(code);
    std::vector<String> expected;
    for (const auto& c : cases)
        expected.push_back(std::to_string(c.stored));
    EXPECT_EQ(Said(), expected) << m_log.Text();
}

TEST_F(MySQLLua, RowsArriveAsNewMapsWithTypedValues)
{
    // The value passed to Query takes the place of the quoted asterisks; with no value they are
    // stored as written, as in row 2. Long brackets hand the quote and backslash to Query
    // unchanged, so row 1 shows that they survive escaping. Five fetches from three rows give two
    // empty maps at the end, and rawequal shows that even those are separate objects.
    RunLua(kOpen
        + "db:Query('CREATE OR REPLACE TABLE lua_rows (id INT AUTO_INCREMENT PRIMARY KEY, v TEXT)')\n"
          "db:Query([[INSERT INTO lua_rows (v) VALUES ('********')]], [[it's a \\ \"test\"]])\n"
          "db:Query([[INSERT INTO lua_rows (v) VALUES ('********')]])\n"
          "db:Query([[INSERT INTO lua_rows (v) VALUES ('********')]], '')\n"
          "say(db.AffectedRows)\n"
          "local r = db:Query('SELECT id, v FROM lua_rows ORDER BY id')\n"
          "say(r.NumRows)\n"
          "local rows = {}\n"
          "for i = 1, 5 do rows[i] = r:FetchRow() end\n"
          "for i = 1, 3 do say(rows[i]:Get('id').Long .. '=' .. rows[i]:Get('v').String) end\n"
          "say(rows[4].Size .. ' ' .. rows[5].Size)\n"
          "local distinct = true\n"
          "for i = 1, 5 do for j = i + 1, 5 do if rawequal(rows[i], rows[j]) then distinct = false end end end\n"
          "say(distinct)\n");
    EXPECT_EQ(
        Said(), (std::vector<String> { "1", "3", "1=it's a \\ \"test\"", "2=********", "3=********", "0 0", "true" }))
        << m_log.Text();
}

TEST_F(MySQLLua, AFailedStatementGivesAnEmptyHandleAndTheErrorText)
{
    // The handle is userdata even when it holds no result, so a script cannot detect the failure
    // by comparing with nil. EscapeString still works on the connection afterwards.
    RunLua(kOpen
        + "local r = db:Query('SELEC 1')\n"
          "say(type(r))\n"
          "say(db.Error)\n"
          "say(db:EscapeString([[a'b]]))\n");
    const std::vector<String> said = Said();
    // Fatal, because the checks below index the three texts.
    ASSERT_EQ(said.size(), 3u) << m_log.Text();
    EXPECT_EQ(said[0], "userdata");
    // Only the beginning is compared, as the server goes on to quote the faulty statement.
    EXPECT_EQ(said[1].rfind("You have an error in your SQL syntax", 0), 0u) << said[1];
    EXPECT_EQ(said[2], "a\\'b");
    EXPECT_TRUE(LoggedStart(Level::E_Warning, "Could not execute MySQL query: You have an error")) << m_log.Text();
}

} // namespace MySQLTest
