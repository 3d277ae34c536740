// DatabaseMySQL::DatabaseResult against the test program's MariaDB server: the API type of each column type, NULL,
// repeated column names and zero bytes, stored and unbuffered reading with their row counts, results that outlive
// their database or its connection, and copies that share one result set.
#include "DatabaseMySQLFixture.h"

namespace MySQLTest {

namespace {

using Level = Root::Enum_LogLevel;

// Lets the case table name a type without touching the API tree; TypeOf looks up the node when the
// check runs.
enum class Kind { Byte, Short, Int, Long, Float, Double, Text };

StrongPtr<Root::APINode> TypeOf(Kind kind)
{
    switch (kind) {
    case Kind::Byte:
        return QEN::gAPI->mByte;
    case Kind::Short:
        return QEN::gAPI->mShort;
    case Kind::Int:
        return QEN::gAPI->mInt;
    case Kind::Long:
        return QEN::gAPI->mLong;
    case Kind::Float:
        return QEN::gAPI->mFloat;
    case Kind::Double:
        return QEN::gAPI->mDouble;
    case Kind::Text:
        return QEN::gAPI->mString;
    }
    // Reached only by a value outside the enumeration, as every Kind returns above.
    return nullptr;
}

} // namespace

// Gives each test its own open connection, m_database, on top of the server check and API tree of
// the base fixtures.
class MySQLDatabaseResult : public MariaDBFixture {
protected:
    void SetUp() override
    {
        MariaDBFixture::SetUp();
        // Comes after the base SetUp, because creating a Database needs the registered types.
        m_database = Connected();
    }
    void TearDown() override
    {
        // Must come before the base TearDown, which releases the API tree; as a plain member the
        // database would otherwise live on until the fixture is destroyed.
        m_database = nullptr;
        MariaDBFixture::TearDown();
    }

    // A table of three numbered rows.
    void MakeThreeRows()
    {
        // Replacing the table lets every test start from the same rows, whatever an earlier one
        // left behind.
        Run(*m_database, "CREATE OR REPLACE TABLE three (id INT PRIMARY KEY, name TEXT)");
        Run(*m_database, "INSERT INTO three VALUES (1, 'one'), (2, 'two'), (3, 'three')");
    }

    // Counts as one connection of the test user in each ServerConnections check.
    DatabasePtr m_database;
};

TEST_F(MySQLDatabaseResult, ColumnTypesGiveTheirAPITypes)
{
    // Only the field that fits the kind is compared: integer for the whole-number kinds, number
    // for Float and Double, text for Text. The others are fillers.
    const struct {
        const char* column;
        const char* literal;
        Kind kind;
        int64_t integer;
        double number;
        String text;
    } cases[] = {
        { "TINYINT", "7", Kind::Byte, 7, 0, {} },
        { "SMALLINT", "-300", Kind::Short, -300, 0, {} },
        { "MEDIUMINT", "70000", Kind::Int, 70000, 0, {} },
        { "INT", "-2147483648", Kind::Int, -2147483648LL, 0, {} },
        { "YEAR", "2024", Kind::Int, 2024, 0, {} },
        // Beyond a double's exact integers: kept whole.
        { "BIGINT", "9007199254740993", Kind::Long, 9007199254740993LL, 0, {} },
        { "FLOAT", "1.5", Kind::Float, 0, 1.5, {} },
        { "DOUBLE", "2.25", Kind::Double, 0, 2.25, {} },
        { "DECIMAL(10,3)", "3.125", Kind::Double, 0, 3.125, {} },
        { "DATETIME", "'2024-02-29 13:14:15'", Kind::Text, 0, 0, "2024-02-29 13:14:15" },
        { "CHAR(5)", "'ab'", Kind::Text, 0, 0, "ab" },
        { "BLOB", "x'00FF41'", Kind::Text, 0, 0,
            String("\0\xff"
                   "A",
                3) },
        // BIT columns carry no numeric flag: their raw byte.
        { "BIT(8)", "b'101'", Kind::Text, 0, 0, String("\x05", 1) },
    };
    String columns;
    String values;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Builds one column per case, named by its index: "c0 TINYINT, c1 SMALLINT" and so on,
        // with "7, -300" as the matching start of the values. The index then finds the value in
        // the fetched row.
        columns += String(i ? ", " : "") + "c" + std::to_string(i) + " " + cases[i].column;
        values += String(i ? ", " : "") + cases[i].literal;
    }
    Run(*m_database, "CREATE OR REPLACE TABLE typed (" + columns + ")");
    Run(*m_database, "INSERT INTO typed VALUES (" + values + ")");
    ResultPtr result = m_database->Query("SELECT * FROM typed");
    ASSERT_TRUE(result);
    const Root::MapStringVariant row = result->FetchRow();
    EXPECT_EQ(row.Get_Size(), int32_t(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.column);
        const Root::Variant value = row.Get("c" + std::to_string(i));
        ASSERT_TRUE(value.Get_Type());
        EXPECT_EQ(value.Get_Type()->Name, TypeOf(c.kind)->Name);
        // Exact comparison works because 1.5, 2.25 and 3.125 have exact binary forms. Other
        // fractions, such as 0.1, would need a tolerance.
        if (c.kind == Kind::Float || c.kind == Kind::Double)
            EXPECT_EQ(value.Get_Double(), c.number);
        else if (c.kind == Kind::Text)
            EXPECT_EQ(Hex(value.Get_String()), Hex(c.text));
        else
            EXPECT_EQ(value.Get_Long(), c.integer);
    }
    // The table has a single row, so the second fetch is already past the end.
    EXPECT_EQ(result->FetchRow().Get_Size(), 0);
}

TEST_F(MySQLDatabaseResult, NullRepeatedNamesAndZeroBytes)
{
    Run(*m_database, "CREATE OR REPLACE TABLE nulls (t VARCHAR(10), n INT)");
    Run(*m_database, "INSERT INTO nulls VALUES (NULL, NULL)");
    ResultPtr nulls = m_database->Query("SELECT t, n FROM nulls");
    ASSERT_TRUE(nulls);
    const Root::MapStringVariant row = nulls->FetchRow();
    EXPECT_EQ(row.Get("t").Get_Type()->Name, "String");
    EXPECT_EQ(row.Get("t").Get_String(), "");
    // NULL keeps the type of its column and reads as 0 here, so a caller cannot tell it from a
    // stored 0.
    EXPECT_EQ(row.Get("n").Get_Type()->Name, "int");
    EXPECT_EQ(row.Get("n").Get_Long(), 0);

    // Of two columns with one name the later one remains.
    ResultPtr twice = m_database->Query("SELECT 1 AS a, 'x' AS a");
    ASSERT_TRUE(twice);
    const Root::MapStringVariant pair = twice->FetchRow();
    // The map is keyed by column name, so a row can have fewer entries than the query has columns.
    // The type changes along with the value, from the number's to String.
    EXPECT_EQ(pair.Get_Size(), 1);
    EXPECT_EQ(pair.Get("a").Get_Type()->Name, "String");
    EXPECT_EQ(pair.Get("a").Get_String(), "x");

    // The length is given because the constructor would otherwise stop at the first zero byte and
    // keep only "a". All four bytes, 61006200, must survive the way to the server and back.
    const String zero("a\0b\0", 4);
    ResultPtr bytes = m_database->Query("SELECT '********' AS v", zero);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Hex(bytes->FetchRow().Get("v").Get_String()), Hex(zero));
}

TEST_F(MySQLDatabaseResult, RowsComeInOrderAndTheEndIsSilent)
{
    MakeThreeRows();
    for (bool unbuffered : { false, true }) {
        SCOPED_TRACE(unbuffered ? "unbuffered" : "stored");
        // Set before Query, since the mode in force at that call decides how the result is read.
        m_database->Unbuffered = unbuffered;
        ResultPtr result = m_database->Query("SELECT id, name FROM three ORDER BY id");
        ASSERT_TRUE(result);
        // A stored set knows its count at once; an unbuffered one counts the rows fetched so far.
        EXPECT_EQ(result->Get_NumRows(), unbuffered ? 0 : 3);
        const char* names[] = { "one", "two", "three" };
        for (int i = 0; i < 3; ++i) {
            const Root::MapStringVariant row = result->FetchRow();
            EXPECT_EQ(row.Get("id").Get_Long(), i + 1);
            EXPECT_EQ(row.Get("name").Get_String(), names[i]);
            // After the second fetch, for example, the unbuffered count is 2 while the stored one
            // is still 3.
            EXPECT_EQ(result->Get_NumRows(), unbuffered ? i + 1 : 3);
        }
        // Empties the capture so that the count below covers only the two reads past the end.
        // Reaching the end is no error, and asking again stays silent too.
        m_log.Clear();
        EXPECT_EQ(result->FetchRow().Get_Size(), 0);
        EXPECT_EQ(result->FetchRow().Get_Size(), 0);
        EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    }
}

// A stored result holds all its rows: a later failing statement of the same connection is not its failure.
TEST_F(MySQLDatabaseResult, AStoredResultIgnoresLaterStatementsErrors)
{
    MakeThreeRows();
    ResultPtr result = m_database->Query("SELECT id FROM three ORDER BY id");
    ASSERT_TRUE(result);
    // The failure leaves its error on the shared connection. The fetch below must still return row
    // 1 and not mistake that error for its own.
    EXPECT_FALSE(m_database->Query("SELECT * FROM no_such_table"));
    EXPECT_NE(m_database->Get_Error(), "");
    EXPECT_EQ(result->FetchRow().Get("id").Get_Long(), 1);
}

TEST_F(MySQLDatabaseResult, ResultsOutlivingTheirDatabaseReportIt)
{
    MakeThreeRows();
    for (bool unbuffered : { false, true }) {
        SCOPED_TRACE(unbuffered ? "unbuffered" : "stored");
        // Uses a second connection, because this one is closed and dropped while m_database stays
        // open.
        DatabasePtr database = Connected();
        database->Unbuffered = unbuffered;
        ResultPtr result = database->Query("SELECT id FROM three ORDER BY id");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->FetchRow().Get("id").Get_Long(), 1);
        database->Close();
        // Drops the last strong pointer. The result refers to its database only weakly, so it does
        // not keep it alive, and the fetch fails even for a stored set that still has rows.
        database = nullptr;
        m_log.Clear();
        EXPECT_EQ(result->FetchRow().Get_Size(), 0);
        // -1 means that there is no database to ask, which keeps it apart from a real count of 0.
        EXPECT_EQ(result->Get_NumRows(), -1);
        EXPECT_TRUE(m_log.Contains(Level::E_Warning, "No database connection to fetch a row from.")) << m_log.Text();
        EXPECT_TRUE(m_log.Contains(Level::E_Warning, "No database connection to row count from.")) << m_log.Text();
        // Releasing the result frees its set, and an unbuffered one then lets its connection go.
        result = nullptr;
        // Only the connection of m_database may remain. The helper polls for up to two seconds, as
        // the server notices a closed connection late.
        EXPECT_EQ(ServerConnections(1), 1);
    }
}

// An unbuffered result reads from its connection until it is released, even after the database closed it.
TEST_F(MySQLDatabaseResult, AnUnbufferedResultKeepsItsConnectionUntilReleased)
{
    MakeThreeRows();
    DatabasePtr database = Connected();
    // One connection belongs to m_database and one to the local database.
    EXPECT_EQ(ServerConnections(2), 2);
    database->Unbuffered = true;
    ResultPtr result = database->Query("SELECT id FROM three ORDER BY id");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->FetchRow().Get("id").Get_Long(), 1);
    database->Close();
    // Close leaves the connection open on the server because the unbuffered result still holds it.
    EXPECT_EQ(ServerConnections(2), 2);
    // The database object still exists here, though closed, and that is enough for the fetch; once
    // the object itself is gone, a fetch only logs a warning.
    EXPECT_EQ(result->FetchRow().Get("id").Get_Long(), 2);
    // The database connects anew meanwhile; the old connection still serves the result.
    ASSERT_TRUE(database->Connect("localhost", kUser, kPassword, kDatabase));
    // Three now: m_database, the new connection and the old one held by the result.
    EXPECT_EQ(ServerConnections(3), 3);
    EXPECT_EQ(result->FetchRow().Get("id").Get_Long(), 3);
    // Releasing the result ends the old connection, which brings the count from 3 back to 2.
    result = nullptr;
    EXPECT_EQ(ServerConnections(2), 2);
}

TEST_F(MySQLDatabaseResult, CopiesShareOneResultSet)
{
    MakeThreeRows();
    for (bool unbuffered : { false, true }) {
        SCOPED_TRACE(unbuffered ? "unbuffered" : "stored");
        m_database->Unbuffered = unbuffered;
        ResultPtr result = m_database->Query("SELECT id FROM three ORDER BY id");
        ASSERT_TRUE(result);
        // AbstractClone returns a general pointer, so it is cast back to the result type.
        ResultPtr clone = QEN::StaticCast<Root::DatabaseResult>(result->AbstractClone());
        // Starts as an empty result, so everything it can read afterwards comes from Overwrite.
        ResultPtr overwritten = DatabaseMySQL::DatabaseResult::Func__New();
        overwritten->Overwrite(result);
        EXPECT_TRUE(*clone == *result);
        EXPECT_TRUE(*overwritten == *result);
        // The copy also takes over the link to the database, without which its fetches would fail.
        EXPECT_EQ(clone->Database.lock().Ptr(), m_database.Ptr());
        // One cursor: each copy moves it on.
        EXPECT_EQ(result->FetchRow().Get("id").Get_Long(), 1);
        EXPECT_EQ(clone->FetchRow().Get("id").Get_Long(), 2);
        // Dropping the original must not free the set: the remaining copies read on at row 3.
        result = nullptr;
        EXPECT_EQ(overwritten->FetchRow().Get("id").Get_Long(), 3);
        clone = nullptr;
        EXPECT_EQ(overwritten->FetchRow().Get_Size(), 0);
        // The last copy has to go before the query below, because the client library refuses a new
        // statement while an unbuffered set is still open on the connection.
        overwritten = nullptr;
        // The connection is free for the next statement once every copy let go.
        EXPECT_TRUE(m_database->Query("SELECT 1")) << m_log.Text();
    }
}

TEST_F(MySQLDatabaseResult, AResultMadeEmptyHasNeitherDatabaseNorRows)
{
    // Func__New gives a result with no database and no set. The missing database is reported
    // first, with a count of -1.
    StrongPtr<DatabaseMySQL::DatabaseResult> result = DatabaseMySQL::DatabaseResult::Func__New();
    EXPECT_EQ(result->FetchRow().Get_Size(), 0);
    EXPECT_EQ(result->Get_NumRows(), -1);
    EXPECT_TRUE(m_log.Contains(Level::E_Warning, "No database connection to fetch a row from.")) << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Level::E_Warning, "No database connection to row count from.")) << m_log.Text();
    // With a database but no rows, both report the missing set.
    m_log.Clear();
    // Sets only the database, so the calls get past the first check and meet the missing set; the
    // row count is now 0 instead of -1.
    result->Database = m_database->GetThis();
    EXPECT_EQ(result->FetchRow().Get_Size(), 0);
    EXPECT_EQ(result->Get_NumRows(), 0);
    EXPECT_TRUE(m_log.Contains(Level::E_Warning, "Could not fetch row from empty MySQL result: ")) << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Level::E_Warning, "Could not fetch row from empty MySQL result.")) << m_log.Text();
}

} // namespace MySQLTest
