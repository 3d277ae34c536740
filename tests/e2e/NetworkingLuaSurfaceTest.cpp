// The Networking module through the Lua surface of the real player: one project sends an HTTP request to a python3
// server, calls NetNoOp from an RPC client on its own RPC server, passes a framed message between two raw
// connections on loopback and catches a wrong argument count with pcall. A package whose Networking description
// lacks a node the registration holds stops at start-up.
#include "API/Networking/ChildProcess.h"
#include "TestPaths.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace QENTest;

namespace {

// A loopback port free for TCP and for UDP.
// Start defines say(text), which logs the text.
const char* const kSay = "rawset(_G, 'say', function(text) "
                         "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end) ";

std::string Project(const std::string& start, const std::string& done)
{
    return "<Root>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Networking\"/><Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
           "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start)
        + "\"/></Children>"
          "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute(done) + "\"/></Children></API></Root>";
}

// Start opens everything; the done question, asked every frame while the frame tick ticks the connections, moves
// each of the three exchanges on and ends the run once all three are through (or gives up after 20000 frames).
// Both servers take the port the system gives them, and their clients connect to what they got.
std::string SurfaceProject(int httpPort)
{
    const std::string start = std::string(kSay)
        + "local h = Networking.ConnectionHTTP() rawset(_G, 'H', h) "
          "h:Connect('127.0.0.1', "
        + std::to_string(httpPort)
        + ", 0) "
          "local none = Root.MapStringVariant() "
          "rawset(_G, 'Get', h:SendRequest('GET', '/length/5', none, none, Root.StreamMemory._New())) "
          "local ok, message = pcall(function() return h:SendRequest('GET', '/') end) "
          "say('Caught: ' .. tostring(ok) .. ' ' .. (message:gsub('^.-:%d+: ', ''))) "
          "local s = Networking.ConnectionRPC() local c = Networking.ConnectionRPC() "
          "rawset(_G, 'S', s) rawset(_G, 'C', c) "
          "say('Hosting RPC: ' .. s:Host('127.0.0.1', 0)) "
          "c:Connect('127.0.0.1', s.ConnectionTCP.Port) "
          "local rs = Networking.ConnectionRaw() local rc = Networking.ConnectionRaw() "
          "rawset(_G, 'RS', rs) rawset(_G, 'RC', rc) "
          "say('Hosting raw: ' .. rs:Host('127.0.0.1', 0, 0)) "
          "rc:Connect('127.0.0.1', rs.Port, 0) "
          "rawset(_G, 'Frames', 0) rawset(_G, 'HttpDone', false) rawset(_G, 'RpcPhase', 0) rawset(_G, 'RawPhase', 0)";
    const std::string done
        = "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
          "if not rawget(_G, 'HttpDone') and rawget(_G, 'Get').Received == 1 then "
          "  rawset(_G, 'HttpDone', true) say('HTTP answered: ' .. rawget(_G, 'Get').ResponseText) "
          "end "
          "local s, c = rawget(_G, 'S'), rawget(_G, 'C') "
          "local rpc = rawget(_G, 'RpcPhase') "
          "if rpc == 0 and c.Connected == 1 and #s.Clients == 1 and s.Clients[1].Connected == 1 then "
          "  rawset(_G, 'Base', s.Clients[1].ConnectionTCP.TotalBytesReceived + s.ConnectionUDP.TotalBytesReceived) "
          "  say('Sent NetNoOp: ' .. c:NetNoOp()) rawset(_G, 'RpcPhase', 1) "
          "elseif rpc == 1 then "
          "  local got = s.Clients[1].ConnectionTCP.TotalBytesReceived + s.ConnectionUDP.TotalBytesReceived "
          "  if got > rawget(_G, 'Base') then say('NetNoOp arrived') rawset(_G, 'RpcPhase', 2) end "
          "end "
          "local rs, rc = rawget(_G, 'RS'), rawget(_G, 'RC') "
          "local raw = rawget(_G, 'RawPhase') "
          "if raw == 0 then "
          "  local a = rs:Accept() "
          "  if a.Port ~= 0 then "
          "    rawset(_G, 'RA', a) rawset(_G, 'RawPhase', 1) "
          "    rc:SendMessage(42, Root.StreamMemory('over raw'), Root.StreamMemory._New()) "
          "  end "
          "elseif raw == 1 then "
          "  local a = rawget(_G, 'RA') "
          "  if a:ReceiveMessage() == 1 then "
          "    say('Raw message ' .. a.ReceivedMessageID .. ': ' .. a.ReceivedMessageData.Data) "
          "    rawset(_G, 'RawPhase', 2) "
          "  end "
          "end "
          "local all = rawget(_G, 'HttpDone') and rawget(_G, 'RpcPhase') == 2 and rawget(_G, 'RawPhase') == 2 "
          "if all then c:Close() s:Close() rc:Close() rs:Close() say('All through') return true end "
          "if frames > 20000 then say('Gave up: rpc ' .. rawget(_G, 'RpcPhase') .. ', raw ' .. "
          "rawget(_G, 'RawPhase')) return true end "
          "return false";
    return Project(start, done);
}

QenRunOptions Options(const std::string& project)
{
    QenRunOptions options;
    options.files["project.xml"] = project;
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Networking\"/>"
                                       "<Plugin Name=\"App\" ProjectName=\"Surface\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return options;
}

} // namespace

TEST(NetworkingLuaSurface, HttpRpcAndRawThroughScriptsAloneWithACaughtCountError)
{
    NetTest::ChildProcess server({ "python3", QENTest::SourceFolder() + "/tests/API/Networking/http_peer.py" });
    server.WaitFor("\n");
    const int httpPort = std::atoi(server.Output().c_str());
    ASSERT_GT(httpPort, 0);
    QenResult result = RunQen(Options(SurfaceProject(httpPort)));
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err << result.log;
    for (const char* line :
        {
            "App [Info] Caught: false Function 'Networking::ConnectionHTTP::SendRequest' expected 5 argument(s), but 2 "
            "was provided. (Networking.ConnectionHTTP.SendRequest(",
            "App [Info] Hosting RPC: 1",
            "App [Info] Hosting raw: 1",
            "App [Info] HTTP answered: ABCDE",
            "App [Info] Sent NetNoOp: 1",
            "App [Info] NetNoOp arrived",
            "App [Info] Raw message 42: over raw",
            "App [Info] All through",
        })
        EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// A packaged description is input: one without nodes the registration binds is reported with the description and the
// first such node, those nodes stay unbound, and the start goes on to run the project.
TEST(NetworkingLuaSurface, ADescriptionWithoutANodeTheRegistrationHoldsIsAnErrorAndTheStartGoesOn)
{
    std::string description = ReadFileBytes(SourcePath("API/Networking/Networking.xml"));
    // Without its array flag the client list has no array nodes: "_Clear_Clients" and its kin are missing.
    const std::string clients
        = "<property Name=\"Clients\" Flags=\"pointer,array\" Type=\"Networking.ConnectionRPC\"/>";
    const size_t at = description.find(clients);
    ASSERT_NE(at, std::string::npos);
    description.replace(
        at, clients.size(), "<property Name=\"Clients\" Flags=\"pointer\" Type=\"Networking.ConnectionRPC\"/>");
    QenRunOptions options = Options(Project(std::string(kSay) + "say('Started')", "return true"));
    options.files["API/Networking.xml"] = description;
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.log;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "Engine [Error] API/Networking.xml does not describe Networking.ConnectionRPC._GetAt_Clients and "
                    "10 more nodes that the player binds: left unbound.\n",
                      "App [Info] Started\n", "Engine [Info] Finishing application with exit code: 0x1\n" }),
        "")
        << result.log;
    EXPECT_EQ(Count(result.log, "[Error]"), 1u) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
