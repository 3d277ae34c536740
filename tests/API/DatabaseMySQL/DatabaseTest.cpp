// DatabaseMySQL::Database against the test program's MariaDB server: connecting over the socket and TCP with and
// without TLS, escaping and placeholders checked byte for byte by the server's own client, affected rows, the
// failure texts, closing, copies, and a client library that cannot be loaded.
#include "API/DatabaseMySQL/ClientLibrary.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "DatabaseMySQLFixture.h"

namespace MySQLTest {

namespace {

using Level = Root::Enum_LogLevel;

// Values that must reach a row exactly as given, whatever quoting they hold.
const String kTrickyValues[] = {
    "O'Reilly",
    "back\\slash",
    "double \"quoted\"",
    String("zero\0byte", 9),
    "' OR 1=1 -- ",
    "x'); DROP TABLE t; --",
    "\\'; \\\\\"",
    "line\nbreak\r\x1a",
    "caf\xc3\xa9",
};

} // namespace

class MySQLDatabase : public MariaDBFixture {
protected:
    // Stores every tricky value through a placeholder, then compares the bytes the server holds.
    void ExpectValuesRoundTrip(DatabaseMySQL::Database& database, const std::string& table)
    {
        Run(database, "CREATE OR REPLACE TABLE " + table + " (id INT AUTO_INCREMENT PRIMARY KEY, v BLOB)");
        for (const String& value : kTrickyValues)
            EXPECT_TRUE(database.Query("INSERT INTO " + table + " (v) VALUES ('********')", value)) << m_log.Text();
        const std::vector<std::string> stored = ServerHex(table, "v");
        ASSERT_EQ(stored.size(), std::size(kTrickyValues)) << "the table lost or gained rows";
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_EQ(stored[i], Hex(kTrickyValues[i])) << "value " << i;
        // The same values read back through the module.
        ResultPtr result = database.Query("SELECT v FROM " + table + " ORDER BY id");
        ASSERT_TRUE(result);
        for (const String& value : kTrickyValues)
            EXPECT_EQ(result->FetchRow().Get("v").Get_String(), value);
    }
};

TEST_F(MySQLDatabase, ConnectsOverTheSocketAndOverTCP)
{
    for (const char* host : { "localhost", "", "127.0.0.1" }) {
        SCOPED_TRACE(host);
        DatabasePtr database = DatabaseMySQL::Database::Func__New();
        EXPECT_FALSE(database->Connected);
        EXPECT_TRUE(database->Connect(host, kUser, kPassword, kDatabase)) << m_log.Text();
        EXPECT_TRUE(database->Connected);
        EXPECT_EQ(database->Get_Error(), "");
        ResultPtr result = database->Query("SELECT DATABASE() AS name, CURRENT_USER() AS user");
        ASSERT_TRUE(result);
        Root::MapStringVariant row = result->FetchRow();
        EXPECT_EQ(row.Get("name").Get_String(), kDatabase);
        EXPECT_EQ(row.Get("user").Get_String().rfind(String(kUser) + "@", 0), 0u) << row.Get("user").Get_String();
    }
    EXPECT_FALSE(LogHas("Could not connect")) << m_log.Text();
}

TEST_F(MySQLDatabase, FailedConnectionsReportTheServersTextAndLeaveItDisconnected)
{
    const struct {
        const char* host;
        const char* password;
        const char* database;
        const char* message;
    } cases[] = {
        { "localhost", "wrong", kDatabase,
            "Could not connect to MySQL database: Access denied for user 'qen'@'localhost' (using password: YES)" },
        { "127.0.0.1", "wrong", kDatabase,
            "Could not connect to MySQL database: Access denied for user 'qen'@'127.0.0.1' (using password: YES)" },
        { "localhost", kPassword, "no_such_database",
            "Could not connect to MySQL database: Access denied for user 'qen'@'localhost' to database "
            "'no_such_database'" },
        // The server listens on 127.0.0.1 only: the same port on another loopback address refuses.
        { "127.0.0.2", kPassword, kDatabase,
            "Could not connect to MySQL database: Can't connect to server on '127.0.0.2'" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        m_log.Clear();
        // Connected first, so that the failure has something to undo.
        DatabasePtr database = Connected();
        EXPECT_FALSE(database->Connect(c.host, kUser, c.password, c.database));
        EXPECT_FALSE(database->Connected);
        EXPECT_TRUE(LoggedStart(Level::E_Warning, c.message)) << m_log.Text();
        // The failed handle keeps its error text until the next Connect or Close.
        EXPECT_EQ(("Could not connect to MySQL database: " + database->Get_Error()).rfind(c.message, 0), 0u);
        database->Close();
        EXPECT_EQ(database->Get_Error(), "");
    }
    EXPECT_EQ(ServerConnections(0), 0);
}

// Over the network the password and the data travel inside verified TLS; on this machine they stay as they are
// unless a CA file asks for verified loopback connections too.
TEST_F(MySQLDatabase, TLSProtectsEveryConnectionThatLeavesTheLocalSocketOrLoopback)
{
    const std::string goodCA = Server().CAFile();
    const std::string otherCA = Server().OtherCAFile();
    const char* const kWrongCA
        = "Could not connect to MySQL database: TLS/SSL error: self-signed certificate in certificate chain";
    const struct {
        const char* host;
        std::string authority; // the setting QEN_MYSQL_CA_FILE; empty: not set
        bool connects;
        bool encrypted;
        const char* failure;
    } cases[] = {
        { "localhost", "", true, false, nullptr },
        { "127.0.0.1", "", true, false, nullptr },
        { "127.0.0.1", goodCA, true, true, nullptr },
        { "127.0.0.1", otherCA, false, false, kWrongCA },
        // The socket never carries TLS, whatever the setting.
        { "localhost", otherCA, true, false, nullptr },
        // A name other than "localhost" counts as the network: verified against the system's roots, which do not
        // know the test CA, or against the setting's file.
        { "LOCALHOST", "", false, false, "Could not connect to MySQL database: TLS/SSL error: " },
        { "LOCALHOST", goodCA, true, true, nullptr },
        { "LOCALHOST", otherCA, false, false, kWrongCA },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " with CA file '" + c.authority + "'");
        std::unique_ptr<ScopedEnvironment> setting;
        if (!c.authority.empty())
            setting = std::make_unique<ScopedEnvironment>("QEN_MYSQL_CA_FILE", c.authority);
        m_log.Clear();
        DatabasePtr database = DatabaseMySQL::Database::Func__New();
        EXPECT_EQ(database->Connect(c.host, kUser, kPassword, kDatabase), c.connects) << m_log.Text();
        EXPECT_EQ(database->Connected, c.connects);
        if (c.failure) {
            EXPECT_TRUE(LoggedStart(Level::E_Warning, c.failure)) << m_log.Text();
            continue;
        }
        ResultPtr result = database->Query("SHOW SESSION STATUS LIKE 'Ssl_cipher'");
        ASSERT_TRUE(result);
        const String cipher = result->FetchRow().Get("Value").Get_String();
        EXPECT_EQ(!cipher.empty(), c.encrypted) << cipher;
    }
}

TEST_F(MySQLDatabase, EscapesForSingleQuotesInBothQuotingModes)
{
    DatabasePtr database = Connected();
    const struct {
        String text;
        String backslashes;
        String doubled; // NO_BACKSLASH_ESCAPES: only the single quote needs care
    } cases[] = {
        { "A'\"B", "A\\'\\\"B", "A''\"B" },
        { "back\\slash", "back\\\\slash", "back\\slash" },
        { String("a\0b", 3), "a\\0b", String("a\0b", 3) },
        { "new\nline", "new\\nline", "new\nline" },
        { "", "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(database->EscapeString(c.text), c.backslashes) << Hex(c.text);
    Run(*database, "SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'");
    for (const auto& c : cases)
        EXPECT_EQ(database->EscapeString(c.text), c.doubled) << Hex(c.text);
    EXPECT_FALSE(LogHas("self-check")) << m_log.Text();
}

TEST_F(MySQLDatabase, PlaceholderValuesLandVerbatimAndTheTableSurvives)
{
    DatabasePtr database = Connected();
    ExpectValuesRoundTrip(*database, "verbatim");
    std::string tables;
    Server().Execute(std::string("SHOW TABLES FROM ") + kDatabase + " LIKE 'verbatim'", &tables);
    EXPECT_EQ(tables, "verbatim\n");
}

TEST_F(MySQLDatabase, PlaceholderValuesLandVerbatimWithoutBackslashEscapes)
{
    DatabasePtr database = Connected();
    Run(*database, "SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'");
    ExpectValuesRoundTrip(*database, "verbatim_doubled");
}

TEST_F(MySQLDatabase, OneValueFillsEveryPlaceholderOnce)
{
    DatabasePtr database = Connected();
    Run(*database, "CREATE OR REPLACE TABLE pairs (id INT AUTO_INCREMENT PRIMARY KEY, a TEXT, b TEXT)");
    const struct {
        const char* statement;
        String value;
        const char* a;
        const char* b;
    } cases[] = {
        { "INSERT INTO pairs (a, b) VALUES ('********', '********')", "it's", "it's", "it's" },
        // The inserted text is never scanned again, even when it spells the placeholder.
        { "INSERT INTO pairs (a, b) VALUES ('********', '********')", "'********'", "'********'", "'********'" },
        { "INSERT INTO pairs (a, b) VALUES ('********', '********')", "********", "********", "********" },
        // Without a value the placeholder is the string literal of eight asterisks.
        { "INSERT INTO pairs (a, b) VALUES ('********', 'x')", "", "********", "x" },
        // A statement without placeholders runs unchanged.
        { "INSERT INTO pairs (a, b) VALUES ('plain', 'text')", "ignored", "plain", "text" },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(database->Query(c.statement, c.value)) << c.statement << m_log.Text();
    ResultPtr result = database->Query("SELECT a, b FROM pairs ORDER BY id");
    ASSERT_TRUE(result);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        Root::MapStringVariant row = result->FetchRow();
        EXPECT_EQ(row.Get("a").Get_String(), c.a);
        EXPECT_EQ(row.Get("b").Get_String(), c.b);
    }
}

// A statement that holds a placeholder, run with an empty value, keeps its placeholder and runs so; the one
// Warning says so, once for each such statement however often it runs. A value, or no placeholder, says nothing.
TEST_F(MySQLDatabase, AnEmptyValueLeavesThePlaceholderWithOneWarningAStatement)
{
    DatabasePtr database = Connected();
    Run(*database, "CREATE OR REPLACE TABLE kept (id INT AUTO_INCREMENT PRIMARY KEY, v TEXT)");
    m_log.Clear();
    const String statement = "INSERT INTO kept (v) VALUES ('********')";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(database->Query(statement, "")) << m_log.Text();
    EXPECT_TRUE(database->Query(statement, "a value")) << m_log.Text();
    EXPECT_TRUE(database->Query("INSERT INTO kept (v) VALUES ('')", "")) << m_log.Text();
    const std::vector<QEN::LogRecord> entries = m_log.Entries();
    ASSERT_EQ(entries.size(), 1u) << m_log.Text();
    EXPECT_EQ(entries[0].level, Level::E_Warning);
    EXPECT_EQ(entries[0].message,
        "Query value is empty: the placeholder '********' stays in the statement and reaches the server as the text "
        "******** (an empty value puts nothing in; write '' in the statement for an empty text).");
    ResultPtr result = database->Query("SELECT v FROM kept ORDER BY id");
    ASSERT_TRUE(result);
    for (const char* expected : { "********", "********", "********", "a value", "" })
        EXPECT_EQ(result->FetchRow().Get("v").Get_String(), expected);
}

TEST_F(MySQLDatabase, AffectedRowsCountsWhatAStatementChanged)
{
    DatabasePtr database = Connected();
    Run(*database, "CREATE OR REPLACE TABLE counted (id INT AUTO_INCREMENT PRIMARY KEY, n INT)");
    ResultPtr inserted = database->Query("INSERT INTO counted (n) VALUES (1), (2), (3)");
    ASSERT_TRUE(inserted);
    EXPECT_EQ(database->Get_AffectedRows(), 3);
    Run(*database, "UPDATE counted SET n = n + 10 WHERE n >= 2");
    EXPECT_EQ(database->Get_AffectedRows(), 2);
    Run(*database, "UPDATE counted SET n = 0 WHERE n > 100");
    EXPECT_EQ(database->Get_AffectedRows(), 0);
    Run(*database, "DELETE FROM counted");
    EXPECT_EQ(database->Get_AffectedRows(), 3);

    // A statement without a result set still gives a result object, which has no rows to give.
    m_log.Clear();
    EXPECT_EQ(inserted->FetchRow().Get_Size(), 0);
    EXPECT_TRUE(m_log.Contains(Level::E_Warning, "Could not fetch row from empty MySQL result: ")) << m_log.Text();
    EXPECT_EQ(inserted->Get_NumRows(), 0);
    EXPECT_TRUE(m_log.Contains(Level::E_Warning, "Could not fetch row from empty MySQL result.")) << m_log.Text();
}

TEST_F(MySQLDatabase, AFailingStatementLogsItWithItsPlaceholdersButNeverTheValue)
{
    DatabasePtr database = Connected();
    m_log.Clear();
    // The syntax error lies after the value, so the server's text, which quotes the statement from the error on,
    // does not show it either.
    EXPECT_FALSE(database->Query("SELECT '********' FRM nowhere", "the-secret-value"));
    const std::vector<QEN::LogRecord> entries = m_log.Entries();
    ASSERT_EQ(entries.size(), 2u) << m_log.Text();
    EXPECT_EQ(entries[0].level, Level::E_Verbose);
    EXPECT_EQ(entries[0].message, "SQL: SELECT '********' FRM nowhere");
    EXPECT_EQ(entries[1].level, Level::E_Warning);
    EXPECT_EQ(entries[1].message.rfind(
                  "Could not execute MySQL query: You have an error in your SQL syntax; check the manual", 0),
        0u)
        << entries[1].message;
    EXPECT_FALSE(LogHas("the-secret-value"));
    EXPECT_TRUE(database->Connected);
    // The connection goes on serving statements; a succeeding one logs nothing.
    m_log.Clear();
    EXPECT_TRUE(database->Query("SELECT 1"));
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// Where the server's text quotes the value (the statement after the error point, a refused value, a quote cut short),
// the logged text has the mask in its place; the server's own text still names the value.
TEST_F(MySQLDatabase, TheServersErrorTextIsLoggedWithEveryValueMasked)
{
    DatabasePtr database = Connected();
    Run(*database, "CREATE OR REPLACE TABLE unique_values (v VARCHAR(64) PRIMARY KEY)");
    Run(*database, "CREATE OR REPLACE TABLE long_keys (v VARCHAR(400) PRIMARY KEY)");
    Run(*database, "CREATE OR REPLACE TABLE pair_keys (a VARCHAR(10), b VARCHAR(400), PRIMARY KEY (a, b))");
    Run(*database, "CREATE OR REPLACE TABLE prefix_keys (id INT PRIMARY KEY, k VARCHAR(300), UNIQUE KEY (k(10)))");
    Run(*database, "CREATE OR REPLACE TABLE typed (n INT, d DATE, f DECIMAL(5, 2))");
    const String longValue = "secret-" + String(150, 'x');
    const struct {
        const char* statement;
        String value;
        const char* logged; // a part of the logged text
    } cases[] = {
        { "SELECT * FROM WHERE a = '********'", "the-secret-value", "near 'WHERE a = ****' at line 1" },
        { "SELECT * FROM WHERE a IN ('********', '********')", "it's-secret",
            "near 'WHERE a IN (****, ****)' at line 1" },
        { "SELECT * FROM WHERE a = '********'", longValue, "near 'WHERE a = ****...' at line 1" },
        { "INSERT INTO unique_values (v) VALUES ('********'), ('********')", "the-secret-value",
            "Duplicate entry **** for key" },
        // Values the server quotes cut short, with "..." or, for a key on the first characters, without.
        { "INSERT INTO long_keys (v) VALUES ('********'), ('********')", longValue,
            "Duplicate entry '****...' for key 'PRIMARY'" },
        { "INSERT INTO pair_keys (a, b) VALUES ('x', '********'), ('x', '********')", longValue,
            "Duplicate entry 'x-****...' for key 'PRIMARY'" },
        { "INSERT INTO prefix_keys (id, k) VALUES (1, '********'), (2, '********')", longValue,
            "Duplicate entry '****' for key 'k'" },
        { "INSERT INTO typed (n) VALUES ('********')", longValue, "Incorrect integer value: '****...' for column" },
        { "INSERT INTO typed (n) VALUES ('********')", "secret", "Incorrect integer value: **** for column" },
        { "INSERT INTO typed (d) VALUES ('********')", longValue, "Incorrect date value: '****...' for column" },
        { "INSERT INTO typed (f) VALUES ('********')", "it's secret", "Incorrect decimal value: '****' for column" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        m_log.Clear();
        EXPECT_FALSE(database->Query(c.statement, c.value));
        const std::vector<QEN::LogRecord> entries = m_log.Entries();
        ASSERT_EQ(entries.size(), 2u) << m_log.Text();
        EXPECT_EQ(entries[0].message, String("SQL: ") + c.statement);
        EXPECT_EQ(entries[1].level, Level::E_Warning);
        EXPECT_NE(entries[1].message.find(c.logged), String::npos) << entries[1].message;
        EXPECT_FALSE(LogHas("secret")) << m_log.Text();
        EXPECT_NE(database->Get_Error().find("secret"), String::npos) << database->Get_Error();
    }
}

// The server's texts about values that hold a byte it cannot show, that are one letter long, or that are a word of the
// text itself: the log has the server's words whole and none of the value.
TEST_F(MySQLDatabase, TheMaskTakesOnlyTheValueWhateverItsBytesOrLength)
{
    DatabasePtr database = Connected();
    Run(*database, "CREATE OR REPLACE TABLE typed (n INT)");
    const String column = " for column `qen_test`.`typed`.`n` at row 1";
    const String refused = "Could not execute MySQL query: Incorrect integer value: ****" + column;
    const struct {
        String value;
        String shown; // how the server's own text shows the value
        std::vector<String> absent; // parts of the value that must not reach the log
    } cases[] = {
        { "caf\xe9-pass", "'caf?-pass'", { "caf", "pass" } },
        { "\xe9t\xe9-secret", "'?t?-secret'", { "secret", "t?" } },
        { "e", "'e'", { "'e'" } },
        { "value", "'value'", { "'value'" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        m_log.Clear();
        EXPECT_FALSE(database->Query("INSERT INTO typed (n) VALUES ('********')", c.value));
        const std::vector<QEN::LogRecord> entries = m_log.Entries();
        ASSERT_EQ(entries.size(), 2u) << m_log.Text();
        EXPECT_EQ(entries[0].message, "SQL: INSERT INTO typed (n) VALUES ('********')");
        EXPECT_EQ(entries[1].level, Level::E_Warning);
        EXPECT_EQ(entries[1].message, refused);
        EXPECT_NE(database->Get_Error().find("value: " + c.shown + " for"), String::npos) << database->Get_Error();
        for (const String& part : c.absent)
            EXPECT_FALSE(LogHas(part)) << m_log.Text();
    }
}

// A result without rows, asked for one after a later statement failed, logs that statement's error: masked too.
TEST_F(MySQLDatabase, AResultLogsALaterErrorOfItsDatabaseMasked)
{
    DatabasePtr database = Connected();
    Run(*database, "CREATE OR REPLACE TABLE typed (n INT)");
    ResultPtr empty = database->Query("INSERT INTO typed (n) VALUES (1)");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(database->Query("INSERT INTO typed (n) VALUES ('********')", "secret-" + String(150, 'y')));
    m_log.Clear();
    EXPECT_EQ(empty->FetchRow().Get_Size(), 0);
    const std::vector<QEN::LogRecord> entries = m_log.Entries();
    ASSERT_EQ(entries.size(), 1u) << m_log.Text();
    EXPECT_EQ(entries[0].level, Level::E_Warning);
    EXPECT_NE(
        entries[0].message.find("Could not fetch row from empty MySQL result: Incorrect integer value: '****...'"),
        String::npos)
        << entries[0].message;
    EXPECT_FALSE(LogHas("secret")) << m_log.Text();
}

TEST_F(MySQLDatabase, WithoutAConnectionNothingReachesTheLibrary)
{
    DatabasePtr database = DatabaseMySQL::Database::Func__New();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "never connected" : "closed");
        m_log.Clear();
        EXPECT_EQ(database->Get_Error(), "");
        EXPECT_EQ(database->EscapeString("x"), "");
        EXPECT_FALSE(database->Query("SELECT 1"));
        EXPECT_EQ(database->Get_AffectedRows(), -1);
        EXPECT_TRUE(m_log.Contains(Level::E_Warning, "No database connection to escape a string with."));
        EXPECT_TRUE(m_log.Contains(Level::E_Warning, "No database connection to run a query on."));
        EXPECT_TRUE(m_log.Contains(Level::E_Warning, "No database connection to count affected rows on."));
        EXPECT_FALSE(database->Connected);
        ASSERT_TRUE(database->Connect("localhost", kUser, kPassword, kDatabase)) << m_log.Text();
        database->Close();
        database->Close();
    }
}

TEST_F(MySQLDatabase, ConnectAndCloseReleaseTheServerConnection)
{
    ASSERT_EQ(ServerConnections(0), 0);
    DatabasePtr database = Connected();
    EXPECT_EQ(ServerConnections(1), 1);
    // A second Connect closes the first connection before it opens its own.
    EXPECT_TRUE(database->Connect("127.0.0.1", kUser, kPassword, kDatabase));
    EXPECT_EQ(ServerConnections(1), 1);
    database->Close();
    EXPECT_FALSE(database->Connected);
    EXPECT_EQ(ServerConnections(0), 0);
    database->Close();
    EXPECT_TRUE(database->Connect("localhost", kUser, kPassword, kDatabase));
    database = nullptr;
    EXPECT_EQ(ServerConnections(0), 0);
}

// Each connection has one owner: a copy starts without one, and overwriting an object drops its own.
TEST_F(MySQLDatabase, CopiesTakeNoConnection)
{
    DatabasePtr database = Connected();
    database->Unbuffered = true;
    DatabasePtr clone = QEN::StaticCast<DatabaseMySQL::Database>(database->AbstractClone());
    EXPECT_FALSE(clone->Connected);
    EXPECT_TRUE(clone->Unbuffered);
    EXPECT_FALSE(clone->Query("SELECT 1"));
    EXPECT_FALSE(*clone == *database);
    DatabasePtr fresh = DatabaseMySQL::Database::Func__New();
    fresh->Unbuffered = true;
    EXPECT_TRUE(*clone == *fresh);

    DatabasePtr target = Connected();
    EXPECT_EQ(ServerConnections(2), 2);
    target->Overwrite(database);
    EXPECT_FALSE(target->Connected);
    EXPECT_TRUE(target->Unbuffered);
    EXPECT_EQ(ServerConnections(1), 1);
    // The source keeps its connection through all of it.
    EXPECT_TRUE(database->Connected);
    EXPECT_TRUE(database->Query("SELECT 1"));
    database->Overwrite(database);
    EXPECT_TRUE(database->Query("SELECT 1"));
}

TEST_F(MySQLDatabase, UnbufferedIsStoredAndRead)
{
    DatabasePtr database = DatabaseMySQL::Database::Func__New();
    database->Unbuffered = true;
    QEN::SerialXMLWrite writer;
    database->Serialize(&writer);
    String text;
    writer.Print(text);
    EXPECT_NE(text.find("Unbuffered=\"true\""), String::npos) << text;
    DatabasePtr read = DatabaseMySQL::Database::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    read->Serialize(&reader);
    EXPECT_TRUE(read->Unbuffered) << text;
}

class MySQLClientLibrary : public DatabaseMySQLFixture { };

TEST_F(MySQLClientLibrary, AMissingLibraryFailsTheConnectWithAWarning)
{
    const String installed = DatabaseMySQL::detail::ClientLibraryName();
    DatabaseMySQL::detail::SetClientLibraryName("libqen-no-such-mysql-client.so.3");
    DatabasePtr database = DatabaseMySQL::Database::Func__New();
    EXPECT_FALSE(database->Connect("localhost", kUser, kPassword, kDatabase));
    DatabaseMySQL::detail::SetClientLibraryName(installed);
    EXPECT_FALSE(database->Connected);
    EXPECT_TRUE(m_log.Contains(Level::E_Warning, "Could not load the MySQL client library.")) << m_log.Text();
    // Nothing was made that a later call could trip over.
    EXPECT_FALSE(database->Query("SELECT 1"));
    EXPECT_TRUE(m_log.Contains(Level::E_Warning, "No database connection to run a query on."));
    EXPECT_TRUE(DatabaseMySQL::detail::Client());
}

} // namespace MySQLTest
