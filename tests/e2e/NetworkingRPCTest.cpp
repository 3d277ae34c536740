// Two real players call each other through RPC connections: one hosts on loopback, the other connects, waits for
// the UDP hand-shake (or, over TLS with a test CA, for the connection), sends NetNoOp through the connection and
// closes; the host logs the call's bytes arriving on the client's channel and its client list emptying.
#include "TestPaths.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace QENTest;

namespace {

const std::string kLog = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, ";

std::string Project(const std::string& start, const std::string& done)
{
    return "<Root>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Networking\"/>"
           "<Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
           "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start)
        + "\"/></Children>"
          "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute(done) + "\"/></Children></API></Root>";
}

// The host waits for a client that can use UDP (TLS: that is connected), then for bytes on the channel the call
// takes beyond what the hand-shake left there, then for its client list to empty.
// It hosts on the port the system gives it, which it names.
std::string HostProject(bool tls, const std::string& certificate, const std::string& key)
{
    const std::string start = "local s = Networking.ConnectionRPC() rawset(_G, 'S', s) rawset(_G, 'Phase', 0) "
                              "rawset(_G, 'Frames', 0) "
                              "local hosted = s:Host('127.0.0.1', 0"
        + (tls ? ", " + LuaQuoted(certificate) + ", " + LuaQuoted(key) : std::string()) + ") " + kLog
        + "'Hosting: ' .. hosted)) " + kLog + "'Hosting on ' .. s.ConnectionTCP.Port))";
    const std::string ready = tls ? "o.Connected == 1" : "o.CanUDP == 1";
    // Datagrams are counted by the listening connection's UDP socket, which routes them to the relays.
    const std::string channel = tls ? "o.ConnectionTCP" : "s.ConnectionUDP";
    const std::string done = "local s = rawget(_G, 'S') local phase = rawget(_G, 'Phase') "
                             "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
                             "if frames > 40000 then "
        + kLog
        + "'Gave up in phase ' .. phase)) return true end "
          "if phase == 0 then "
          "  local clients = s.Clients "
          "  if #clients == 1 then "
          "    local o = clients[1] "
          "    if "
        + ready
        + " then "
          "      rawset(_G, 'O', o) rawset(_G, 'Base', "
        + channel + ".TotalBytesReceived) rawset(_G, 'Phase', 1) " + kLog
        + "'Client ready, CanUDP ' .. o.CanUDP)) "
          "    end "
          "  end "
          "elseif phase == 1 then "
          "  local o = rawget(_G, 'O') "
          "  local got = "
        + channel
        + ".TotalBytesReceived - rawget(_G, 'Base') "
          "  if got > 0 then rawset(_G, 'Phase', 2) "
        + kLog + "'Call arrived over " + (tls ? "TLS" : "UDP")
        + ": ' .. got .. ' bytes, CanUDP ' .. o.CanUDP)) end "
          "elseif phase == 2 then "
          "  if #s.Clients == 0 then "
        + kLog
        + "'Clients empty')) s:Close() return true end "
          "end "
          "return false";
    return Project(start, done);
}

// The client connects (again every 3 seconds until it is connected: the host may start later, and a loaded
// machine may take a while over the TLS hand-shake, which connecting again would cut off), waits for UDP (TLS:
// for the connection), sends NetNoOp through the connection, lets the datagram go out and closes.
std::string ClientProject(int port, bool tls, const std::string& authority)
{
    const std::string connect = "c:Connect('127.0.0.1', " + std::to_string(port)
        + (tls ? ", " + LuaQuoted(authority) + ", 'localhost'" : std::string()) + ")";
    const std::string start = "local c = Networking.ConnectionRPC() rawset(_G, 'C', c) rawset(_G, 'Phase', 0) "
                              "rawset(_G, 'Frames', 0) rawset(_G, 'Since', 0) rawset(_G, 'Tried', os.time()) "
        + connect;
    const std::string ready = tls ? "c.Connected == 1" : "c.CanUDP == 1";
    const std::string done = "local c = rawget(_G, 'C') local phase = rawget(_G, 'Phase') "
                             "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
                             "local since = rawget(_G, 'Since') + 1 rawset(_G, 'Since', since) "
                             "if frames > 40000 then "
        + kLog
        + "'Gave up in phase ' .. phase)) return true end "
          "if phase == 0 then "
          "  if "
        + ready
        + " then "
          "    local sent = c:NetNoOp() "
        + kLog
        + "'Sent NetNoOp: ' .. sent .. ', CanUDP ' .. c.CanUDP)) "
          "    rawset(_G, 'Phase', 1) rawset(_G, 'Since', 0) "
          "  elseif c.Connected == 0 and os.time() - rawget(_G, 'Tried') >= 3 then rawset(_G, 'Tried', os.time()) "
        + connect
        + " end "
          "elseif phase == 1 and since > 100 then "
          "  c:Close() "
        + kLog
        + "'Closed, connected ' .. c.Connected)) return true "
          "end "
          "return false";
    return Project(start, done);
}

// Each player its own project name: the name chooses the folder of its log files.
QenRunOptions Options(const std::string& project, const std::string& name)
{
    QenRunOptions options;
    options.files["project.xml"] = project;
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Networking\"/>"
                                       "<Plugin Name=\"App\" ProjectName=\""
        + name + "\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    options.timeoutSeconds = 120;
    return options;
}

void ExpectClean(const QenResult& result)
{
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// Text as one argument of a shell command.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool Has(const QenResult& result, const std::string& line)
{
    return result.log.find("App [Info] " + line) != std::string::npos;
}

// The client player starts once the host listens, so that its first connect is not refused.
// Runs the host; once its log names the port it got, runs the client the function makes for that port.
std::pair<QenResult, QenResult> RunHostThenClient(
    QenRunOptions hostOptions, const std::function<QenRunOptions(int port)>& clientOptions)
{
    auto folder = std::make_shared<std::promise<std::string>>();
    hostOptions.started = [folder](const std::string& path) { folder->set_value(path); };
    auto host = std::async(std::launch::async, [hostOptions] { return RunQen(hostOptions); });
    const int port = PortNamedInLog(folder->get_future().get(), "App [Info] Hosting on ");
    EXPECT_GT(port, 0);
    QenResult client = RunQen(clientOptions(port));
    return { host.get(), client };
}

// Made once for the program, removed when it ends.
std::string CertificateFolder()
{
    struct Folder {
        std::string path;
        Folder()
        {
            char pattern[] = "/tmp/qen-rpc-e2e-XXXXXX";
            if (mkdtemp(pattern))
                path = pattern;
        }
        ~Folder()
        {
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    static const bool made = [] {
        const std::string command
            = "python3 " + QENTest::SourceFolder() + "/tests/API/Networking/certs.py " + folder.path;
        return std::system(command.c_str()) == 0;
    }();
    EXPECT_TRUE(made);
    return folder.path;
}

} // namespace

TEST(NetworkingRPC, TwoPlayersCallOverUDPAfterTheHandshake)
{
    const auto [hostResult, clientResult] = RunHostThenClient(Options(HostProject(false, "", ""), "RpcHost"),
        [](int port) { return Options(ClientProject(port, false, ""), "RpcClient"); });
    EXPECT_EQ(clientResult.exitCode, 0) << clientResult.err;
    EXPECT_TRUE(Has(clientResult, "Sent NetNoOp: 1, CanUDP 1")) << clientResult.log;
    EXPECT_TRUE(Has(clientResult, "Closed, connected 0")) << clientResult.log;
    ExpectClean(clientResult);
    EXPECT_EQ(hostResult.exitCode, 0) << hostResult.err;
    EXPECT_TRUE(Has(hostResult, "Hosting: 1")) << hostResult.log;
    EXPECT_TRUE(Has(hostResult, "Client ready, CanUDP 1")) << hostResult.log;
    // NetNoOp's frame: 9 header bytes, the 2-byte id and the 4-byte length of no arguments.
    EXPECT_TRUE(Has(hostResult, "Call arrived over UDP: 15 bytes, CanUDP 1")) << hostResult.log;
    EXPECT_TRUE(Has(hostResult, "Clients empty")) << hostResult.log;
    ExpectClean(hostResult);
}

TEST(NetworkingRPC, TwoPlayersCallOverTlsAndUDPStaysUnused)
{
    const std::string folder = CertificateFolder();
    const std::string certificate = ReadFileBytes(folder + "/localhost.pem");
    const std::string key = ReadFileBytes(folder + "/localhost.key");
    const std::string authority = ReadFileBytes(folder + "/ca.pem");
    const auto [hostResult, clientResult]
        = RunHostThenClient(Options(HostProject(true, certificate, key), "RpcTlsHost"),
            [&](int port) { return Options(ClientProject(port, true, authority), "RpcTlsClient"); });
    EXPECT_EQ(clientResult.exitCode, 0) << clientResult.err;
    EXPECT_TRUE(Has(clientResult, "Sent NetNoOp: 1, CanUDP 0")) << clientResult.log;
    ExpectClean(clientResult);
    EXPECT_EQ(hostResult.exitCode, 0) << hostResult.err;
    EXPECT_TRUE(Has(hostResult, "Client ready, CanUDP 0")) << hostResult.log;
    EXPECT_TRUE(Has(hostResult, "Call arrived over TLS: ")) << hostResult.log;
    EXPECT_TRUE(Has(hostResult, "Clients empty")) << hostResult.log;
    ExpectClean(hostResult);
}

// Misuse of the RPC connection in a script: wrong counts and a missing function raise Lua errors with their texts, a
// call that cannot be sent answers 0 after its log line, and roles a script forces on an object without channels
// tick harmlessly.
TEST(NetworkingRPC, ScriptMisuseIsAnErrorNotAStop)
{
    const std::string start = "local c = Networking.ConnectionRPC() rawset(_G, 'Frames', 0) "
                              "local cases = { "
                              "  { 'send form none', function() return Networking.ConnectionRPC.NetNoOp() end }, "
                              "  { 'connect one', function() return c:Connect('127.0.0.1') end }, "
                              "  { 'send three', function() return c:SendRPC(nil, Root.StreamMemory._New()) end }, "
                              "  { 'unconnected', function() return c:NetNoOp() end }, "
                              "  { 'no function', function() return c:SendRPC(nil, Root.StreamMemory._New(), "
                              "Root.StreamMemory._New()) end }, "
                              "  { 'record', function() local r = Networking.PendingResource() r.CurrentFile = 7 "
                              "return r.CurrentFile end }, "
                              "} "
                              "for _, case in ipairs(cases) do "
                              "  local ok, result = pcall(case[2]) "
        + kLog
        + "'Case ' .. case[1] .. ': ' .. tostring(ok) .. ' ' .. tostring(result))) "
          "end "
          "local hosting = Networking.ConnectionRPC() hosting.Hosting = 1 rawset(_G, 'H', hosting) "
          "local connected = Networking.ConnectionRPC() connected.Connected = 1 rawset(_G, 'K', connected)";
    const std::string done = "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
                             "if frames < 20 then return false end "
        + kLog
        + "'After ticks: hosting ' .. rawget(_G, 'H').Hosting .. ', connected ' .. rawget(_G, 'K').Connected)) "
          "return true";
    const QenResult result = RunQen(Options(Project(start, done), "RpcMisuse"));
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        { "send form none",
            "false Function 'Networking::ConnectionRPC::_Send_NetNoOp' expected 1 argument(s), but 0 was provided." },
        { "connect one",
            "false Function 'Networking::ConnectionRPC::Connect' expected 2 to 4 arguments, but 1 was provided." },
        { "send three",
            "false Function 'Networking::ConnectionRPC::SendRPC' expected 3 argument(s), but 2 was provided." },
        { "unconnected", "true 0" },
        { "no function", "false " },
        { "record", "true 7" },
    };
    for (const auto& c : cases) {
        const std::string prefix = std::string("App [Info] Case ") + c.name + ": ";
        const size_t at = result.log.find(prefix);
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << result.log;
        const std::string line = result.log.substr(at + prefix.size(), result.log.find('\n', at) - at - prefix.size());
        const std::string text = c.text;
        // A raised error's text follows its script position.
        const std::string outcome = text.substr(0, text.find(' '));
        EXPECT_EQ(line.rfind(outcome, 0), 0u) << line;
        EXPECT_NE(line.find(text.substr(outcome.size() + 1)), std::string::npos) << line;
    }
    EXPECT_NE(result.log.find("Engine [Error] Network function requiring connection could not be sent: "
                              "Networking.ConnectionRPC.NetNoOp"),
        std::string::npos)
        << result.log;
    // The forced listener has nothing to listen on; the forced connection without a channel closes.
    EXPECT_TRUE(Has(result, "After ticks: hosting 1, connected 0")) << result.log;
}

// A server stopped and started again on its port within the same frame while 30 clients keep connecting: the new
// server listens at once (the old one's connections still closing on the port), takes all the clients back, and
// says nothing about binding or accepting meanwhile.
TEST(NetworkingRPC, AServerStartsAgainOnItsPortWhileClientsReconnect)
{
    // The first server takes the port the system gives it; the second takes the same one again.
    const std::string start = "local s = Networking.ConnectionRPC() rawset(_G, 'S', s) rawset(_G, 'Phase', 0) "
                              "rawset(_G, 'T', 0) rawset(_G, 'Most', 0) "
        + kLog + "'Hosting: ' .. s:Host('127.0.0.1', 0))) rawset(_G, 'Port', s.ConnectionTCP.Port) " + kLog
        + "'Hosting on ' .. s.ConnectionTCP.Port))";
    const std::string host = "'127.0.0.1', rawget(_G, 'Port')";
    const std::string done = "local s = rawget(_G, 'S') local phase = rawget(_G, 'Phase') "
                             "local t = rawget(_G, 'T') + Root.SystemInfo.TickInterval rawset(_G, 'T', t) "
                             "if #s.Clients > rawget(_G, 'Most') then rawset(_G, 'Most', #s.Clients) end "
                             "if phase == 0 and rawget(_G, 'Most') == 30 then "
                             "  local clients = s.Clients "
                             "  for i = 1, #clients do clients[i]:Close() end "
                             "  s:Close() "
                             "  local again = Networking.ConnectionRPC() rawset(_G, 'S', again) "
                             "  local hosted = again:Host("
        + host + ") " + kLog
        + "'Hosting again: ' .. hosted .. ', listening ' .. again.ConnectionTCP.Listening)) "
          "  rawset(_G, 'Most', 0) rawset(_G, 'Phase', 1) "
          "elseif phase == 1 and rawget(_G, 'Most') == 30 then "
        + kLog
        + "'All 30 back')) return true "
          "elseif t > 20 then "
        + kLog
        + "'Gave up in phase ' .. phase .. ' with ' .. rawget(_G, 'Most') .. ' clients')) return true "
          "end "
          "return false";
    QenRunOptions options = Options(Project(start, done), "RpcRestart");
    auto folder = std::make_shared<std::promise<std::string>>();
    options.started = [folder](const std::string& path) { folder->set_value(path); };
    auto clients = std::async(std::launch::async, [folder] {
        const int port = PortNamedInLog(folder->get_future().get(), "App [Info] Hosting on ");
        if (port == 0)
            return -1;
        // Each client holds its connection until the server closes it, then connects again; a second of refusals
        // in a row means the run is over. A client that comes in while the listening socket closes may be left
        // connected to no socket at all (the system resets only what it had queued): it sends nothing, so only
        // its keep-alive probe, answered by a reset, tells it to connect again.
        const std::string script = "import socket, threading, time\n"
                                   "end = time.monotonic() + 25\n"
                                   "def client():\n"
                                   "    refused = 0\n"
                                   "    while time.monotonic() < end and refused < 50:\n"
                                   "        try:\n"
                                   "            c = socket.create_connection(('127.0.0.1', "
            + std::to_string(port)
            + "), timeout=1)\n"
              "        except OSError:\n"
              "            refused += 1\n"
              "            time.sleep(0.02)\n"
              "            continue\n"
              "        refused = 0\n"
              "        c.setsockopt(socket.SOL_SOCKET, socket.SO_KEEPALIVE, 1)\n"
              "        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_KEEPIDLE, 1)\n"
              "        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_KEEPINTVL, 1)\n"
              "        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_KEEPCNT, 3)\n"
              "        c.settimeout(0.1)\n"
              "        while time.monotonic() < end:\n"
              "            try:\n"
              "                if not c.recv(4096):\n"
              "                    break\n"
              "            except socket.timeout:\n"
              "                continue\n"
              "            except OSError:\n"
              "                break\n"
              "        c.close()\n"
              "threads = [threading.Thread(target=client) for _ in range(30)]\n"
              "for t in threads:\n"
              "    t.start()\n"
              "for t in threads:\n"
              "    t.join()\n";
        return std::system(("python3 -c " + ShellQuoted(script)).c_str());
    });
    const QenResult result = RunQen(options);
    EXPECT_EQ(clients.get(), 0);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_TRUE(Has(result, "Hosting: 1")) << result.log;
    EXPECT_TRUE(Has(result, "Hosting again: 1, listening 1")) << result.log;
    EXPECT_TRUE(Has(result, "All 30 back")) << result.log;
    ExpectClean(result);
    EXPECT_EQ(result.log.find("Socket bind"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Socket accept"), std::string::npos) << result.log;
    EXPECT_LT(std::count(result.log.begin(), result.log.end(), '\n'), 100) << result.log;
}
