// First projects as a new user writes them from the README, packed by the package tool and run by the real player:
// a hand-written flow graph with a branch and a loop, and a TOTP, QR code and MariaDB utility whose results outside
// tools (oathtool, zbarimg, the server's own client) read back.
#include "API/DatabaseMySQL/MariaDBServer.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The rest of the first App Info line that starts with the prefix.
std::string LoggedValue(const std::string& log, const std::string& prefix)
{
    const std::string marker = "App [Info] " + prefix;
    const size_t at = log.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t start = at + marker.size();
    return log.substr(start, log.find('\n', start) - start);
}

void ExpectCleanRun(const QenResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

std::string Output(const std::string& command)
{
    std::string output = RunCommand(command);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

std::string Plugins(const std::vector<std::string>& names)
{
    std::string text = "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
                       "</Plugins>";
    for (const std::string& name : names)
        text += "<Plugins Plugin=\"" + name + "\"/>";
    return text;
}

// --- A flow graph written by hand ---

std::string LogNode(const std::string& message, const std::string& connections = {})
{
    return "<Nodes><Entries Node=\"Root.Log.Add\" Arguments0=\"Root.LogEntry(Root.LogProcess.App, "
           "Root.LogLevel.Info, &quot;"
        + message + "&quot;)\"/>" + connections + "</Nodes>";
}

std::string Connect(int index)
{
    return "<Connections Node=\"" + std::to_string(index) + "\"/>";
}

// Counts from 1 to 5; below 3 the count is added to the total, from 3 on ten is. Each branch logs which way it went.
std::string FlowGraph()
{
    // The loop's body: the test, its two branches, each branch's sum.
    const std::string body
        = "<Nodes><Entries Node=\"Root.Structure.LessThan\" Arguments0=\"App.Count\" Arguments1=\"3\"/>" + Connect(1)
        + Connect(3) + "</Nodes>" + LogNode("Flow: small", Connect(2))
        + "<Nodes><Entries Node=\"Root.Identifier\" Arguments0=\"App.Total\"/>"
          "<Entries Node=\"Root.Value.Set\" Arguments0=\"App.Total + App.Count\"/></Nodes>"
        + LogNode("Flow: big", Connect(4))
        + "<Nodes><Entries Node=\"Root.Identifier\" Arguments0=\"App.Total\"/>"
          "<Entries Node=\"Root.Value.Set\" Arguments0=\"App.Total + 10\"/></Nodes>";
    return "<Script Language=\"Flow\"><RootNode>"
           "<Nodes><Entries Node=\"Root.Start\"/>"
        + Connect(1) + "</Nodes>" + LogNode("Flow: counting", Connect(2))
        + "<Nodes><Entries Node=\"Root.LoopNumeric\" Arguments0=\"App.Count\" Arguments1=\"1\" Arguments2=\"5\" "
          "Arguments3=\"1\"/>"
        + body + Connect(3) + "</Nodes>" + LogNode("Flow: counted") + "</RootNode></Script>";
}

} // namespace

TEST(FirstProjects2, AHandWrittenFlowGraphBranchesInsideItsLoop)
{
    const std::string start = "App.Tally()\n"
                              "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info,\n"
                              "  'total ' .. App.Total .. ' after ' .. App.Count))\n";
    QenRunOptions options;
    options.files["project.xml"] = "<Root Name=\"Tally\">" + Plugins({})
        + "<API NodeType=\"namespace\">"
          "<Children NodeType=\"property\" Name=\"Count\" Type=\"int\" Default=\"0\"/>"
          "<Children NodeType=\"property\" Name=\"Total\" Type=\"int\" Default=\"0\"/>"
          "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children><Children NodeType=\"function\" Name=\"Tally\">" + FlowGraph()
        + "</Children></API></Root>";
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectCleanRun(result);
    // 1 and 2 are small (total 3), 3, 4 and 5 big (three times ten); the loop leaves the count one past its end.
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] Flow: counting\n", "App [Info] Flow: small\n", "App [Info] Flow: small\n",
                      "App [Info] Flow: big\n", "App [Info] Flow: big\n", "App [Info] Flow: big\n",
                      "App [Info] Flow: counted\n", "App [Info] total 33 after 6\n" }),
        "")
        << result.log;
    EXPECT_EQ(Count(result.log, "Flow: small"), 2u) << result.log;
    EXPECT_EQ(Count(result.log, "Flow: big"), 3u) << result.log;
}

// --- A two-factor vault: TOTP key and code, its QR code, the account stored in MariaDB ---

namespace {

const char* const kVaultScript = R"lua(local function say(text)
  Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text))
end

-- A PNG of the image, in the project's data folder.
local function export(image, path)
  local files = Root.RFFilenames._New()
  local entry = Root.ResourceFilename()
  entry.Path = path
  files:_Add_Files(entry)
  return image:_GetAt_Formats(0):Export(files)
end

local account = "bob@example.org"
local key = TOTP.GenerateRandomKey()
local code = TOTP.GenerateTOTP(key)
say("key " .. key)
say("code " .. string.format("%06d", code))

local url = TOTP.GenerateURL("Vault", account, key)
local png = Root.Filesystem.DataPath .. "/vault-" .. key:sub(1, 12) .. ".png"
say("url " .. url)
say("exported " .. export(QRCode.GenerateQRCode(url, 330, 330), png))
say("png " .. png)

local db = DatabaseMySQL.Database()
if db:Connect("localhost", "qen", "secret", "qen_test") == 1 then
  db:Query("CREATE OR REPLACE TABLE vault (id INT AUTO_INCREMENT PRIMARY KEY, account TEXT, secret TEXT)")
  db:Query("INSERT INTO vault (account, secret) VALUES ('" .. db:EscapeString(account) .. "', '********')", key)
  local rows = db:Query("SELECT account, secret FROM vault ORDER BY id")
  local row = rows:FetchRow()
  while row.Size > 0 do
    local same = row:Get("secret").String == key and "the key" or "another key"
    say("stored " .. row:Get("account").String .. " with " .. same)
    row = rows:FetchRow()
  end
  db:Close()
else
  say("no database: " .. db.Error)
end

local typed = string.format("%06d", code)
say("first check " .. TOTP.ValidateTOTP(key, typed))
say("replayed " .. TOTP.ValidateTOTP(key, typed))
Root.Quit()
)lua";

long TotpStep()
{
    return long(std::time(nullptr) / 30);
}

} // namespace

TEST(FirstProjects2, AVaultMakesACodeOathtoolAgreesWithAQRCodeZbarReadsAndARowMariaDBKeeps)
{
    MySQLTest::MariaDBServer& server = MySQLTest::MariaDBServer::Get();
    ASSERT_TRUE(server.Running()) << server.Failure();
    QenRunOptions options;
    options.files["project.xml"] = "<Root Name=\"Vault\">" + Plugins({ "QRCode", "TOTP", "DatabaseMySQL" })
        + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kVaultScript) + "\"/></Children></API></Root>";
    // The run must fall into one 30-second step for oathtool's code to be the player's; a boundary is retried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const long step = TotpStep();
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        ExpectCleanRun(result);
        const std::string key = LoggedValue(result.log, "key ");
        ASSERT_EQ(key.size(), 64u) << result.log;
        const std::string code = LoggedValue(result.log, "code ");
        std::filesystem::path png = LoggedValue(result.log, "png ");
        if (png.is_relative())
            png = std::filesystem::path(result.folder) / png;
        const std::string read = Output("zbarimg --raw -q '" + png.string() + "'");
        std::filesystem::remove(png);
        EXPECT_EQ(LoggedValue(result.log, "exported "), "1") << result.log;
        EXPECT_EQ(read, "otpauth://totp/Vault:bob%40example.org?secret=" + key + "&issuer=Vault");
        EXPECT_EQ(LoggedValue(result.log, "url "), read);
        EXPECT_EQ(LoggedValue(result.log, "stored "), "bob@example.org with the key") << result.log;
        EXPECT_EQ(Count(result.log, "App [Info] stored "), 1u) << result.log;
        std::string stored;
        ASSERT_TRUE(server.Execute("SELECT account, secret FROM qen_test.vault", &stored));
        EXPECT_EQ(stored, "bob@example.org\t" + key + "\n");
        const std::string oathtool = Output("oathtool --totp -b " + key);
        if (TotpStep() != step)
            continue;
        EXPECT_EQ(code, oathtool) << result.log;
        EXPECT_EQ(LoggedValue(result.log, "first check "), "1") << result.log;
        EXPECT_EQ(LoggedValue(result.log, "replayed "), "0") << result.log;
        return;
    }
    FAIL() << "a 30-second boundary fell into every attempt";
}
