// DatabaseMySQL::Database on a fake client library loaded through the module's real loader: the options and
// arguments each host gets (TLS where traffic leaves the machine), an escaping that fails its self-check, and the
// narrowing of the affected-row count.
#include "API/DatabaseMySQL/ClientLibrary.h"
#include "DatabaseMySQLFixture.h"
#include "FakeClientLibrary.h"
#include "Platform/DynamicLibrary.h"
#include "TestPaths.h"

#include <map>

namespace MySQLTest {

class MySQLFakeClient : public DatabaseMySQLFixture {
protected:
    void SetUp() override
    {
        DatabaseMySQLFixture::SetUp();
        m_installed = DatabaseMySQL::detail::ClientLibraryName();
        DatabaseMySQL::detail::SetClientLibraryName(QENTest::BuildPath(QEN_FAKE_MYSQL_CLIENT_IN_BUILD));
        auto state = reinterpret_cast<FakeStateFunction>(Platform::LibrarySymbol(
            Platform::OpenLibrary(QENTest::BuildPath(QEN_FAKE_MYSQL_CLIENT_IN_BUILD)), "qen_fake_mysql_state"));
        ASSERT_TRUE(state);
        m_fake = state();
        m_fake->Reset();
    }
    void TearDown() override
    {
        DatabaseMySQL::detail::SetClientLibraryName(m_installed);
        DatabaseMySQLFixture::TearDown();
    }

    // The options the last connections set, option number to value.
    std::map<int, std::string> Options() const
    {
        std::map<int, std::string> options;
        for (const auto& [option, value] : m_fake->options)
            options[option] = value;
        return options;
    }

    String m_installed;
    FakeClientState* m_fake = nullptr;
};

TEST_F(MySQLFakeClient, EachHostGetsItsTransport)
{
    const std::string ca = "/etc/qen-test/ca.pem";
    const struct {
        const char* host;
        bool caSetting;
        bool tls;
    } cases[] = {
        { "localhost", false, false },
        { "localhost", true, false },
        { "", true, false },
        { "127.0.0.1", false, false },
        { "127.255.0.9", false, false },
        { "::1", false, false },
        { "127.0.0.1", true, true },
        { "::1", true, true },
        { "db.example.com", false, true },
        { "db.example.com", true, true },
        { "LOCALHOST", false, true },
        { "10.0.0.5", false, true },
        { "128.0.0.1", false, true },
        { "127.0.0.1.example.com", false, true },
        { "127.0.0", false, true },
        { "127.0.0.256", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.caSetting ? " with a CA file" : ""));
        std::unique_ptr<ScopedEnvironment> setting;
        if (c.caSetting)
            setting = std::make_unique<ScopedEnvironment>("QEN_MYSQL_CA_FILE", ca);
        m_fake->Reset();
        DatabasePtr database = DatabaseMySQL::Database::Func__New();
        EXPECT_TRUE(database->Connect(c.host, "user", "pass word", "shop"));
        std::map<int, std::string> expected
            = { { MYSQL_OPT_READ_TIMEOUT, "3" }, { MYSQL_OPT_WRITE_TIMEOUT, "3" }, { MYSQL_OPT_RECONNECT, "1" } };
        if (c.tls) {
            expected[MYSQL_OPT_SSL_ENFORCE] = "1";
            expected[MYSQL_OPT_SSL_VERIFY_SERVER_CERT] = "1";
            if (c.caSetting)
                expected[MYSQL_OPT_SSL_CA] = ca;
        }
        EXPECT_EQ(Options(), expected);
        EXPECT_EQ(m_fake->host, c.host);
        EXPECT_EQ(m_fake->user, "user");
        EXPECT_EQ(m_fake->password, "pass word");
        EXPECT_EQ(m_fake->database, "shop");
        EXPECT_EQ(m_fake->port, 0u);
        EXPECT_FALSE(m_fake->socketGiven);
        EXPECT_EQ(m_fake->flags, 0u);
        database = nullptr;
        EXPECT_EQ(m_fake->openHandles, 0);
    }
}

// The check makes one extra escaping call on each new connection, before the first value is escaped.
TEST_F(MySQLFakeClient, EscapingIsCheckedOncePerConnection)
{
    DatabasePtr database = DatabaseMySQL::Database::Func__New();
    ASSERT_TRUE(database->Connect("localhost", "u", "p", "d"));
    EXPECT_EQ(database->EscapeString("it's"), "it\\'s");
    EXPECT_EQ(m_fake->escapeCalls, 2);
    EXPECT_EQ(database->EscapeString("x"), "x");
    EXPECT_TRUE(database->Query("SELECT '********'", "y"));
    EXPECT_EQ(m_fake->escapeCalls, 4);
    ASSERT_TRUE(database->Connect("localhost", "u", "p", "d"));
    EXPECT_TRUE(database->Query("SELECT '********'", "z"));
    EXPECT_EQ(m_fake->escapeCalls, 6);
    EXPECT_EQ(m_fake->queries.back(), "SELECT 'z'");
}

// An escaping that gives neither correct form never lets a value into a statement, and never stops the process.
TEST_F(MySQLFakeClient, AFailedEscapingCheckKeepsValuesOutOfStatements)
{
    m_fake->brokenEscaping = true;
    DatabasePtr database = DatabaseMySQL::Database::Func__New();
    ASSERT_TRUE(database->Connect("localhost", "u", "p", "d"));
    EXPECT_EQ(database->EscapeString("it's"), "");
    EXPECT_EQ(database->EscapeString("plain"), "");
    EXPECT_FALSE(database->Query("SELECT '********'", "x' OR '1'='1"));
    EXPECT_EQ(CountOf(Root::Enum_LogLevel::E_Error, "MySQL string escaping failed its self-check."), 1u)
        << m_log.Text();
    EXPECT_TRUE(m_fake->queries.empty());
    // Statements without a value still run.
    EXPECT_TRUE(database->Query("SELECT 1"));
    EXPECT_EQ(m_fake->queries, std::vector<std::string> { "SELECT 1" });
    // A new connection is checked anew.
    m_fake->brokenEscaping = false;
    ASSERT_TRUE(database->Connect("localhost", "u", "p", "d"));
    EXPECT_EQ(database->EscapeString("it's"), "it\\'s");
    EXPECT_EQ(CountOf(Root::Enum_LogLevel::E_Error, "MySQL string escaping failed its self-check."), 1u);
}

TEST_F(MySQLFakeClient, AffectedRowsKeepsTheLow32BitsSigned)
{
    DatabasePtr database = DatabaseMySQL::Database::Func__New();
    ASSERT_TRUE(database->Connect("localhost", "u", "p", "d"));
    const struct {
        unsigned long long count;
        int32_t narrowed;
    } cases[] = {
        { 0, 0 },
        { 7, 7 },
        { ~0ULL, -1 },
        { 0x100000005ULL, 5 },
        { 0x80000000ULL, INT32_MIN },
    };
    for (const auto& c : cases) {
        m_fake->affectedRows = c.count;
        EXPECT_EQ(database->Get_AffectedRows(), c.narrowed) << c.count;
    }
}

TEST_F(MySQLFakeClient, ARefusedConnectKeepsItsHandleUntilClosed)
{
    m_fake->refuseConnect = true;
    DatabasePtr database = DatabaseMySQL::Database::Func__New();
    EXPECT_FALSE(database->Connect("localhost", "u", "p", "d"));
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Warning, "Could not connect to MySQL database: Fake refusal"))
        << m_log.Text();
    EXPECT_EQ(database->Get_Error(), "Fake refusal");
    EXPECT_EQ(m_fake->openHandles, 1);
    database->Close();
    EXPECT_EQ(m_fake->openHandles, 0);
    EXPECT_EQ(database->Get_Error(), "");
}

// "Failed to execute" marks a statement that ran but whose rows could not be retrieved.
TEST_F(MySQLFakeClient, ARetrievalFailureLogsTheStatementAndGivesNoResult)
{
    m_fake->failRetrieval = true;
    DatabasePtr database = DatabaseMySQL::Database::Func__New();
    ASSERT_TRUE(database->Connect("localhost", "u", "p", "d"));
    for (bool unbuffered : { false, true }) {
        database->Unbuffered = unbuffered;
        m_log.Clear();
        EXPECT_FALSE(database->Query("SELECT '********'", "hidden"));
        const std::vector<QEN::LogRecord> entries = m_log.Entries();
        ASSERT_EQ(entries.size(), 2u) << m_log.Text();
        EXPECT_EQ(entries[0].level, Root::Enum_LogLevel::E_Verbose);
        EXPECT_EQ(entries[0].message, "SQL: SELECT '********'");
        EXPECT_EQ(entries[1].level, Root::Enum_LogLevel::E_Warning);
        EXPECT_EQ(entries[1].message, "Failed to execute MySQL query: Fake lost rows");
        EXPECT_EQ(m_fake->queries.back(), "SELECT 'hidden'");
    }
}

} // namespace MySQLTest
