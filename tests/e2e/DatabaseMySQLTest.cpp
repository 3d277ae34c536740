// A project script of the real player talks to a MariaDB server that this program starts: it connects to "localhost"
// (the server's socket, through MYSQL_UNIX_PORT), creates a table, stores values holding quotes and backslashes
// through placeholders, reads the rows back and logs them; with a wrong password it logs the server's refusal and
// goes on; values the server refuses never reach the log.
#include "API/DatabaseMySQL/MariaDBServer.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

std::string DatabaseProject(const std::string& password)
{
    // The player runs scripts line by line: a line holds whole statements, or opens or closes an if or a while.
    const std::string script = "rawset(_G, 'say', function(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, "
                               "Root.LogLevel.Info, text)) end)\n"
                               "local db = DatabaseMySQL.Database()\n"
                               "if db:Connect('localhost', 'qen', '"
        + password
        + "', 'qen_test') == 0 then\n"
          "say('not connected: ' .. db.Connected)\n"
          "else\n"
          "db:Query('CREATE OR REPLACE TABLE people (id INT AUTO_INCREMENT PRIMARY KEY, name TEXT, age INT)')\n"
          "local names = { [[O'Brien]], [[back\\slash]], [[say \"hi\"]], [[x'); DROP TABLE people; --]] }\n"
          "local insert = [[INSERT INTO people (name, age) VALUES ('********', 40 + LENGTH('********'))]]\n"
          "for _, name in ipairs(names) do db:Query(insert, name) end\n"
          "local rows = db:Query('SELECT id, name, age FROM people ORDER BY id')\n"
          "local row = rows:FetchRow()\n"
          "while row.Size > 0 do\n"
          "say('row ' .. row:Get('id').Long .. ' [' .. row:Get('name').String .. '] ' .. row:Get('age').Long)\n"
          "row = rows:FetchRow()\n"
          "end\n"
          "say('rows: ' .. rows.NumRows)\n"
          "end\n"
          "say('done')\n"
          "Root.Quit()\n";
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"DatabaseMySQL\"/><Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
}

void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t previous = 0;
    for (const std::string& line : lines) {
        const size_t at = text.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        previous = at + line.size();
    }
}

} // namespace

// Both runs share the program's one server.
TEST(DatabaseMySQL, AScriptStoresAndReadsRowsAndAWrongPasswordIsReported)
{
    MySQLTest::MariaDBServer& server = MySQLTest::MariaDBServer::Get();
    ASSERT_TRUE(server.Running()) << server.Failure();

    QenRunOptions options;
    options.files["project.xml"] = DatabaseProject(MySQLTest::kPassword);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err << result.log;
    ExpectLinesInOrder(result.log,
        { "App [Info] row 1 [O'Brien] 47", "App [Info] row 2 [back\\slash] 50", "App [Info] row 3 [say \"hi\"] 48",
            "App [Info] row 4 [x'); DROP TABLE people; --] 66", "App [Info] rows: 4", "App [Info] done" });
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    // The server's own client sees the same bytes.
    std::string stored;
    ASSERT_TRUE(server.Execute("SELECT name FROM qen_test.people ORDER BY id", &stored));
    EXPECT_EQ(stored, "O'Brien\nback\\\\slash\nsay \"hi\"\nx'); DROP TABLE people; --\n");

    options.files["project.xml"] = DatabaseProject("wrong");
    result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    // The run goes on to its end; the logged warning makes its exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.err << result.log;
    ExpectLinesInOrder(result.log,
        { "Engine [Warning] Could not connect to MySQL database: Access denied for user 'qen'@'localhost' (using "
          "password: YES)",
            "App [Info] not connected: 0", "App [Info] done", "Engine [Info] Quitting application." });
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// The server quotes a refused value in its error, cut short after some characters; the log shows the mask in its
// place, also for a value that is only part of a key, while the script still reads the server's whole text.
TEST(DatabaseMySQL, RefusedValuesNeverReachTheLog)
{
    MySQLTest::MariaDBServer& server = MySQLTest::MariaDBServer::Get();
    ASSERT_TRUE(server.Running()) << server.Failure();
    const std::string script
        = "rawset(_G, 'say', function(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
          "text)) end)\n"
          "local db = DatabaseMySQL.Database()\n"
          "db:Connect('localhost', 'qen', '"
        + std::string(MySQLTest::kPassword)
        + "', 'qen_test')\n"
          "db:Query('CREATE OR REPLACE TABLE tokens (t VARCHAR(400) PRIMARY KEY, n INT)')\n"
          "local token = 'tok-' .. string.rep('9f3a', 40)\n"
          "db:Query([[INSERT INTO tokens (t) VALUES ('********'), ('********')]], token)\n"
          "say('named: ' .. tostring(string.find(db.Error, token:sub(1, 40), 1, true) ~= nil))\n"
          "db:Query([[INSERT INTO tokens (t, n) VALUES ('a', '********')]], token)\n"
          "say('named: ' .. tostring(string.find(db.Error, token:sub(1, 40), 1, true) ~= nil))\n"
          "db:Query([[INSERT INTO tokens (t) VALUES (CONCAT('k-', '********')), (CONCAT('k-', '********'))]], token)\n"
          "say('named: ' .. tostring(string.find(db.Error, token:sub(1, 40), 1, true) ~= nil))\n"
          "for _, value in ipairs({ 'caf\\233-pass', 'e', 'value' }) do "
          "db:Query([[INSERT INTO tokens (t, n) VALUES ('b', '********')]], value) end\n"
          "say('done')\n"
          "Root.Quit()\n";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"DatabaseMySQL\"/><Plugins Plugin=\"App\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectLinesInOrder(result.log,
        { "Engine [Warning] Could not execute MySQL query: Duplicate entry '****...' for key 'PRIMARY'",
            "App [Info] named: true",
            "Engine [Warning] Could not execute MySQL query: Incorrect integer value: '****...' for column "
            "`qen_test`.`tokens`.`n` at row 1",
            "App [Info] named: true",
            "Engine [Warning] Could not execute MySQL query: Duplicate entry 'k-****...' for key 'PRIMARY'",
            "App [Info] named: true",
            // A byte the server shows as "?", a one-letter value and a value that is a word of the text: the server's
            // words stay whole.
            "Engine [Warning] Could not execute MySQL query: Incorrect integer value: **** for column "
            "`qen_test`.`tokens`.`n` at row 1\n",
            "Engine [Warning] Could not execute MySQL query: Incorrect integer value: **** for column "
            "`qen_test`.`tokens`.`n` at row 1\n",
            "Engine [Warning] Could not execute MySQL query: Incorrect integer value: **** for column "
            "`qen_test`.`tokens`.`n` at row 1\n",
            "App [Info] done" });
    for (const std::string& name : result.logFiles) {
        const std::string text = ReadFileBytes(std::filesystem::path(result.folder) / "Logs" / name);
        EXPECT_EQ(text.find("tok-"), std::string::npos) << name << "\n" << text;
        EXPECT_EQ(text.find("9f3a"), std::string::npos) << name << "\n" << text;
        for (const char* part : { "caf", "pass", "'e'", "'value'" })
            EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
    }
}

// A row's fields are Root.Variant values, not Lua strings or numbers: a script reads one through tostring or its
// String and Long members, and joining one to a string as it is fails with a message that names the API's type.
TEST(DatabaseMySQL, ARowsFieldsAreVariantsReadThroughTostringOrTheirMembers)
{
    MySQLTest::MariaDBServer& server = MySQLTest::MariaDBServer::Get();
    ASSERT_TRUE(server.Running()) << server.Failure();
    const std::string script = "local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, "
                               "Root.LogLevel.Info, text)) end\n"
                               "local db = DatabaseMySQL.Database()\n"
                               "db:Connect('localhost', 'qen', '"
        + std::string(MySQLTest::kPassword)
        + "', 'qen_test')\n"
          "db:Query('CREATE OR REPLACE TABLE notes (title TEXT, pages INT)')\n"
          "db:Query([[INSERT INTO notes VALUES ('Shopping', 12)]])\n"
          "local row = db:Query('SELECT title, pages FROM notes'):FetchRow()\n"
          "local title = row:Get('title')\n"
          "local pages = row:Get('pages')\n"
          "say('kinds ' .. type(title) .. ' ' .. type(pages) .. ' ' .. tostring(title == 'Shopping'))\n"
          "say('read ' .. tostring(title) .. ' ' .. title.String .. ' ' .. tostring(pages) .. ' ' .. pages.Long .. "
          "' ' .. math.type(pages.Long))\n"
          "local ok, message = pcall(function() return 'title: ' .. title end)\n"
          "say('joined ' .. tostring(ok) .. ' ' .. message)\n"
          "Root.Quit()\n";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"DatabaseMySQL\"/><Plugins Plugin=\"App\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    ExpectLinesInOrder(result.log,
        { "App [Info] kinds userdata userdata false", "App [Info] read Shopping Shopping 12 12 integer",
            "App [Info] joined false App.Start:", "attempt to concatenate a Root.Variant value (upvalue 'title')" });
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
