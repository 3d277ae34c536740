// The real Root and DatabaseMySQL descriptions spawned and registered as start-up does, the log captured, and the
// test program's MariaDB server with helpers to connect to it and to run Lua scripts through the generated glue.
#pragma once

#include "API/DatabaseMySQL/Database.h"
#include "API/DatabaseMySQL/DatabaseMySQLModule.h"
#include "API/DatabaseMySQL/DatabaseResult.h"
#include "API/Root/RootModule.h"
#include "API/Root/log/Log.h"
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "ApiTreeFixture.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/ScriptContext.h"
#include "MariaDBServer.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace MySQLTest {

using QEN::StrongPtr;
using DatabasePtr = StrongPtr<DatabaseMySQL::Database>;
using ResultPtr = StrongPtr<Root::DatabaseResult>;

inline String ReadSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

class DatabaseMySQLFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override
    {
        QENTest::UseSharedApiTree("Root DatabaseMySQL; both registered", [] {
            QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
            QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
            QEN::gAPI->ReadPluginText(ReadSource("API/DatabaseMySQL/DatabaseMySQL.xml"));
            QEN::gAPI->ResolveIntrinsics();
            QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
            Root::RegisterTypes();
            Root::RegisterMembers();
            QEN::ResetGlueRegistrationTotals();
            DatabaseMySQL::RegisterTypes();
            DatabaseMySQL::RegisterMembers();
        });
        m_module = QEN::gAPI->Find("DatabaseMySQL");
        m_totals = QEN::GlueRegistrationTotals();
        m_entriesBefore = Root::Log::Entries.size();
    }
    void TearDown() override
    {
        m_module = nullptr;
        QENTest::ReleaseSharedApiTree();
    }

    static MariaDBServer& Server() { return MariaDBServer::Get(); }

    // A database connected to the test server as the test user, over its socket unless a host is given.
    DatabasePtr Connected(const String& host = "localhost")
    {
        DatabasePtr database = DatabaseMySQL::Database::Func__New();
        EXPECT_TRUE(database->Connect(host, kUser, kPassword, kDatabase)) << m_log.Text();
        return database;
    }

    // Runs statements whose success the test takes for granted.
    static void Run(DatabaseMySQL::Database& database, const String& statement, const String& value = String())
    {
        EXPECT_TRUE(database.Query(statement, value)) << statement;
    }

    // Runs Lua code in a context of a temporary engine; say(x) logs tostring(x) at Info for the test to read.
    void RunLua(const String& code)
    {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = "rawset(_G, 'say', function(x) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, "
                       "Root.LogLevel.Info, tostring(x))) end)\n"
            + code;
        QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr);
        context.mEngine->RunScript(script, context);
        context.ReleaseEngine();
    }

    // The texts the scripts said since the test began, in order.
    std::vector<String> Said() const
    {
        std::vector<String> texts;
        for (size_t i = m_entriesBefore; i < Root::Log::Entries.size(); ++i) {
            const Root::LogEntry& entry = Root::Log::Entries[i];
            if (entry.Level == Root::Enum_LogLevel::E_Info && entry.Process == Root::Enum_LogProcess::E_App)
                texts.push_back(entry.Message);
        }
        return texts;
    }

    bool Logged(Root::Enum_LogLevel level, const String& text) const { return m_log.Contains(level, text); }

    // True when an entry of the level begins with the text.
    bool LoggedStart(Root::Enum_LogLevel level, const String& start) const
    {
        for (const QEN::LogRecord& record : m_log.Entries())
            if (record.level == level && record.message.rfind(start, 0) == 0)
                return true;
        return false;
    }

    // True when any entry holds the text.
    bool LogHas(const String& text) const { return m_log.Text().find(text) != String::npos; }

    // Entries of one level, for checks that a message did not appear or appeared once.
    size_t CountOf(Root::Enum_LogLevel level, const String& text) const
    {
        size_t count = 0;
        for (const QEN::LogRecord& record : m_log.Entries())
            count += record.level == level && record.message == text ? 1 : 0;
        return count;
    }

    StrongPtr<Root::APINode> m_module;
    QEN::GlueTotals m_totals;
    size_t m_entriesBefore = 0;
    QEN::LogCapture m_log;
};

// Tests that need the server: a clear failure when it could not be started.
class MariaDBFixture : public DatabaseMySQLFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().Running()) << Server().Failure();
        DatabaseMySQLFixture::SetUp();
    }

    // The connections the server counts for the test user, read by the server's own client; waits up to two
    // seconds for the count to reach the expected one, since the server notices a closed connection a bit later.
    static int ServerConnections(int expected)
    {
        int count = -1;
        for (int attempt = 0; attempt < 40; ++attempt) {
            std::string output;
            Server().Execute(
                std::string("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER='") + kUser + "'", &output);
            count = std::atoi(output.c_str());
            if (count == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return count;
    }

    // The hexadecimal bytes of one column of a table's rows in id order, read by the server's own client.
    static std::vector<std::string> ServerHex(const std::string& table, const std::string& column)
    {
        std::string output;
        Server().Execute(
            std::string("SELECT HEX(") + column + ") FROM " + kDatabase + "." + table + " ORDER BY id", &output);
        std::vector<std::string> rows;
        std::stringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            rows.push_back(line);
        return rows;
    }
};

// The bytes of a text as the server's HEX() spells them.
inline std::string Hex(const String& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

} // namespace MySQLTest
