// Peers that declare more than the player may hold: a host announcing huge sizes for a resource the player waits for,
// clients that each fill a receive buffer with the start of a frame too large to finish, and idle clients that each
// sent one large frame. The player refuses beyond the limits of its settings, its peak memory (read from /proc while
// it runs) stays far below what was declared or sent, and its run goes on to the end.
#include "TestPaths.h"
#include "e2e/PeakMemory.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace QENTest;
namespace fs = std::filesystem;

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

bool Has(const QenResult& result, const std::string& line)
{
    return result.log.find(line) != std::string::npos;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

std::string Int32(int32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char((uint32_t(value) >> (8 * i)) & 0xFF);
    return bytes;
}

std::string Int64(int64_t value)
{
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[size_t(i)] = char((uint64_t(value) >> (8 * i)) & 0xFF);
    return bytes;
}

constexpr int64_t kLimit = 64 << 20;

// What a run keeps back of freed memory (a sanitizer's quarantine) is no buffer of the player's: kept small.
void SmallQuarantine(QenRunOptions& options)
{
    const char* own = std::getenv("ASAN_OPTIONS");
    options.environment["ASAN_OPTIONS"]
        = (own && *own ? std::string(own) + ":" : std::string()) + "quarantine_size_mb=8";
}

// The peak resident KiB of a player that hosts and runs a few hundred frames with no peer: what the limits add to.
int64_t BaselinePeak()
{
    static int64_t peak = -1;
    if (peak >= 0)
        return peak;
    const std::string start = "local s = Networking.ConnectionRPC() rawset(_G, 'S', s) rawset(_G, 'Frames', 0) "
                              "s:Host('127.0.0.1', 0)";
    const std::string done = "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
                             "if frames > 300 then rawget(_G, 'S'):Close() return true end return false";
    QenRunOptions options = Options(Project(start, done), "LimitsBaseline");
    SmallQuarantine(options);
    PeakMemory memory;
    options.started = [&](const std::string& runFolder) { memory.Watch(runFolder); };
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    peak = memory.Wait();
    return peak;
}

// The limits' 64 MiB and room for the copies of a read on its way; far below the hundreds of MB declared.
constexpr int64_t kAllowedKiB = 200 * 1024;

// What one read of a socket takes at most and the run's own copies of it: the player's size stays near its size
// without a peer.
constexpr int64_t kNearKiB = 48 * 1024;

struct HostRun {
    QenResult result;
    int64_t peak = 0; // resident KiB at most
    std::string peerOutput;
};

// Runs the host project, which logs "Hosting on <port>", and, once it listens, the Python peer the function writes
// for that port; the peer's standard output is kept.
HostRun RunHostWithPeer(QenRunOptions options, const std::function<std::string(int port)>& peer)
{
    HostRun run;
    PeakMemory memory;
    std::promise<std::string> folderPromise;
    options.started = [&](const std::string& runFolder) {
        memory.Watch(runFolder);
        folderPromise.set_value(runFolder);
    };
    auto host = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string runFolder = folderPromise.get_future().get();
    int port = 0;
    for (int wait = 0; wait < 600 && port == 0; ++wait) {
        std::error_code error;
        if (fs::is_directory(runFolder + "/Logs", error))
            for (const auto& item : fs::directory_iterator(runFolder + "/Logs", error)) {
                const std::string text = ReadFileBytes(item.path());
                const size_t at = text.find("App [Info] Hosting on ");
                if (at != std::string::npos)
                    port = std::atoi(text.c_str() + at + 22);
            }
        if (port == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (port > 0) {
        // Beside the run's folder, inside the folder the run's helper removes.
        const std::string script = runFolder + "/../peer.py";
        // What goes wrong in the peer shows in its output.
        std::ofstream(script) << "import sys\nsys.stderr = sys.stdout\n" << peer(port);
        run.peerOutput = RunCommand("python3 " + script);
    }
    run.result = host.get();
    run.peak = memory.Wait();
    EXPECT_GT(port, 0) << run.result.log;
    return run;
}

} // namespace

// The player waits for a resource of four files of unknown size; the host then declares 250 MB for each.
TEST(NetworkingLimits, DeclaredSizesBeyondTheLimitAreRefused)
{
    char folder[] = "/tmp/qen-limits-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string report = std::string(folder) + "/report.txt";
    // NetResourceSize (the module's third network function): managed id 0, then the four sizes.
    std::string arguments = Int32(0) + Int32(4);
    for (int i = 0; i < 4; ++i)
        arguments += Int64(250000000);
    const std::string command = "python3 " + QENTest::SourceFolder() + "/tests/API/Networking/rpc_peer.py server "
        + report + " sleep:1.5 tcp-call:3:" + Hex(arguments) + " sleep:1.5 close";
    FILE* peer = popen(command.c_str(), "r");
    ASSERT_NE(peer, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, peer), nullptr);
    const int port = std::atoi(line);
    ASSERT_GT(port, 0);

    const std::string start = "local c = Networking.ConnectionRPC() rawset(_G, 'C', c) rawset(_G, 'Phase', 0) "
                              "rawset(_G, 'Frames', 0) c:Connect('127.0.0.1', "
        + std::to_string(port) + ")";
    const std::string done = "local c = rawget(_G, 'C') local phase = rawget(_G, 'Phase') "
                             "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
                             "if frames > 40000 then "
        + kLog
        + "'Gave up in phase ' .. phase)) return true end "
          "if phase == 0 and c.CanUDP == 1 then "
          "  local r = Root.Resource() r.Name = 'Huge' "
          "  local m = r:CreateFormat(Root.RFMemoryFiles, 1) "
          "  local n = r:CreateFormat(Networking.RFNetworkFiles, 1) "
          "  for i = 1, 4 do local f = Networking.ResourceNetworkFile() f.Path = 'f' .. i f.Size = -1 "
          "n:_Add_Files(f) end "
          "  n.ManagedID = 0 n.Managed = 1 "
          "  Networking.ConnectionRPC.ReceivedMessageConnection = c n:Initialize() "
          "  Networking.ConnectionRPC.ReceivedMessageConnection = null "
          "  m.Status = 2 "
        + kLog
        + "'Waiting, status ' .. n:Export(m))) "
          "  rawset(_G, 'R', r) rawset(_G, 'M', m) rawset(_G, 'Phase', 1) "
          "elseif phase == 1 and c.Connected == 0 then "
          "  local m = rawget(_G, 'M') local total = 0 "
          "  for i = 1, #m.Files do total = total + m.Files[i].Stream.Size end "
        + kLog
        + "'Peer gone, sized ' .. total .. ' bytes, receiving ' .. #c.PendingResourcesReceive)) return true "
          "end "
          "return false";
    QenRunOptions options = Options(Project(start, done), "LimitsClient");
    options.environment["QEN_NETWORK_TRANSFER_LIMIT"] = std::to_string(kLimit);
    SmallQuarantine(options);
    const int64_t baseline = BaselinePeak();
    PeakMemory memory;
    options.started = [&](const std::string& runFolder) { memory.Watch(runFolder); };
    const QenResult result = RunQen(options);
    const int64_t peak = memory.Wait();
    pclose(peer);
    fs::remove_all(folder);
    EXPECT_TRUE(Has(result, "App [Info] Waiting, status 2")) << result.log;
    EXPECT_TRUE(Has(result, "Engine [Error] Received sizes would pass the memory limit (1 GB): Huge")) << result.log;
    EXPECT_TRUE(Has(result, "App [Info] Peer gone, sized 0 bytes, receiving 0")) << result.log;
    EXPECT_EQ(result.exitCode, 1) << result.log;
    // A gigabyte was declared; the player holds what it holds without it.
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, baseline + kAllowedKiB) << "peak resident KiB, " << baseline << " without a peer";
}

// Eight clients each send the header of a 200 MB frame and then 60 MB of it: a frame the shared limit cannot hold is
// refused at its header, each connection is closed with a Warning, and the host runs on until they are all gone.
TEST(NetworkingLimits, ReceiveBuffersTogetherStayWithinTheLimit)
{
    const std::string start = "local s = Networking.ConnectionRPC() rawset(_G, 'S', s) rawset(_G, 'Frames', 0) "
                              "rawset(_G, 'Seen', 0) s:Host('127.0.0.1', 0) "
        + kLog + "'Hosting on ' .. s.ConnectionTCP.Port))";
    const std::string done = "local s = rawget(_G, 'S') local frames = rawget(_G, 'Frames') + 1 "
                             "rawset(_G, 'Frames', frames) "
                             "if frames > 400000 then "
        + kLog
        + "'Gave up')) return true end "
          "local accepted = s.AcceptedConnection "
          "if accepted ~= Root.null and accepted.Hosting == 1 then "
          "rawset(_G, 'Seen', rawget(_G, 'Seen') + 1) end "
          "if rawget(_G, 'Seen') >= 8 and #s.Clients == 0 then "
        + kLog
        + "'All gone after ' .. rawget(_G, 'Seen') .. ' clients')) s:Close() return true end "
          "return false";
    QenRunOptions options = Options(Project(start, done), "LimitsHost");
    options.environment["QEN_NETWORK_BUFFER_LIMIT"] = std::to_string(kLimit);
    SmallQuarantine(options);
    const int64_t baseline = BaselinePeak();
    PeakMemory memory;
    std::promise<std::string> folderPromise;
    options.started = [&](const std::string& runFolder) {
        memory.Watch(runFolder);
        folderPromise.set_value(runFolder);
    };
    auto host = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string runFolder = folderPromise.get_future().get();
    // The port the host got, from its log.
    int port = 0;
    for (int wait = 0; wait < 600 && port == 0; ++wait) {
        std::error_code error;
        if (fs::is_directory(runFolder + "/Logs", error))
            for (const auto& item : fs::directory_iterator(runFolder + "/Logs", error)) {
                const std::string text = ReadFileBytes(item.path());
                const size_t at = text.find("App [Info] Hosting on ");
                if (at != std::string::npos)
                    port = std::atoi(text.c_str() + at + 22);
            }
        if (port == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_GT(port, 0);
    const std::string flood = "import socket, struct, time\n"
                              "conns = []\n"
                              "for i in range(8):\n"
                              "    c = socket.create_connection(('127.0.0.1', "
        + std::to_string(port)
        + "))\n"
          "    c.sendall(struct.pack('<iBi', 200000009, 5, 200000000))\n"
          "    conns.append(c)\n"
          "piece = bytes(1 << 20)\n"
          "for c in conns:\n"
          "    try:\n"
          "        c.settimeout(10)\n"
          "        for j in range(60):\n"
          "            c.sendall(piece)\n"
          "    except OSError:\n"
          "        pass\n"
          "time.sleep(1)\n"
          "for c in conns:\n"
          "    c.close()\n";
    const std::string script = runFolder + "/../flood.py";
    std::ofstream(script) << flood;
    EXPECT_EQ(std::system(("python3 " + script).c_str()), 0);
    const QenResult result = host.get();
    const int64_t peak = memory.Wait();
    EXPECT_TRUE(Has(result, "App [Info] All gone after 8 clients")) << result.log;
    EXPECT_EQ(Count(result.log, "Engine [Warning] Message frame of 200000009 bytes from 127.0.0.1:"), 8u) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    // 480 MB were sent; the buffers hold at most the limit.
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, baseline + kAllowedKiB) << "peak resident KiB, " << baseline << " without a peer";
}

// An unauthenticated peer declares a frame of 2 GiB and streams data behind it, to the RPC server and to a script's
// server that reads its clients' messages once a second (the peer is its second client, after one whose messages it
// has read): the frame is refused as its header arrives, the peer hands over no more than the sockets hold, and the
// host's size stays near its size without a peer.
TEST(NetworkingLimits, ADeclaredLengthPastTheLimitIsRefusedWhenItsHeaderArrives)
{
    const std::string attack = "a = socket.create_connection(('127.0.0.1', PORT))\n"
                               "a.sendall(struct.pack('<iBi', 0x7FFFFFFF, 5, 0x7FFFFFF6))\n"
                               "piece = bytes(1 << 20)\n"
                               "sent = 0\n"
                               "try:\n"
                               "    a.settimeout(10)\n"
                               "    for j in range(300):\n"
                               "        a.sendall(piece)\n"
                               "        sent += 1\n"
                               "except OSError:\n"
                               "    pass\n"
                               "print(sent)\n";
    const std::string rpcStart = "local s = Networking.ConnectionRPC() rawset(_G, 'S', s) rawset(_G, 'Frames', 0) "
                                 "rawset(_G, 'Seen', 0) s:Host('127.0.0.1', 0) "
        + kLog + "'Hosting on ' .. s.ConnectionTCP.Port))";
    const std::string rpcDone = "local s = rawget(_G, 'S') local frames = rawget(_G, 'Frames') + 1 "
                                "rawset(_G, 'Frames', frames) "
                                "if frames > 400000 then "
        + kLog
        + "'Gave up')) return true end "
          "local accepted = s.AcceptedConnection "
          "if accepted ~= Root.null and accepted.Hosting == 1 then "
          "rawset(_G, 'Seen', rawget(_G, 'Seen') + 1) end "
          "if rawget(_G, 'Seen') >= 1 and #s.Clients == 0 then "
        + kLog
        + "'All gone after ' .. rawget(_G, 'Seen') .. ' clients')) s:Close() return true end "
          "return false";
    const std::string rawStart = "local s = Networking.ConnectionRaw() rawset(_G, 'S', s) rawset(_G, 'Clients', {}) "
                                 "rawset(_G, 'T', 0) rawset(_G, 'Next', 1) s:Host('127.0.0.1', 0, 0) "
        + kLog + "'Hosting on ' .. s.Port))";
    const std::string rawDone = "local s = rawget(_G, 'S') local clients = rawget(_G, 'Clients') "
                                "local t = rawget(_G, 'T') + Root.SystemInfo.TickInterval rawset(_G, 'T', t) "
                                "if t > 60 then "
        + kLog
        + "'Gave up')) return true end "
          "local c = s:Accept() "
          "if c ~= Root.null then clients[#clients + 1] = c end "
          "if t < rawget(_G, 'Next') then return false end "
          "rawset(_G, 'Next', t + 1) "
          "for _, c in ipairs(clients) do "
          "  while c:ReceiveMessage() == 1 do "
          "    local text = c.ReceivedMessageData.Data "
        + kLog
        + "'Read: ' .. text)) "
          "    if text == 'bye' then return true end "
          "  end "
          "end "
          "return false";
    // The script's first client sends a message, which the script reads within a second; then the peer comes.
    const std::string first = "def frame(text):\n"
                              "    data = text.encode()\n"
                              "    return struct.pack('<iBi', len(data) + 9, 4, len(data)) + data\n"
                              "f = socket.create_connection(('127.0.0.1', PORT))\n"
                              "f.sendall(frame('hello'))\n"
                              "time.sleep(1.5)\n";
    const std::string last = "f.sendall(frame('bye'))\n"
                             "time.sleep(1.5)\n"
                             "f.close()\n";
    const struct {
        const char* name;
        std::string start;
        std::string done;
        std::string peer;
        std::vector<std::string> lines;
    } cases[] = {
        { "RPC server", rpcStart, rpcDone, attack + "time.sleep(0.5)\n", { "App [Info] All gone after 1 clients\n" } },
        { "script server", rawStart, rawDone, first + attack + last,
            { "App [Info] Read: hello\n", "App [Info] Read: bye\n" } },
    };
    const int64_t baseline = BaselinePeak();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QenRunOptions options = Options(Project(c.start, c.done), "LimitsPrefix");
        SmallQuarantine(options);
        const HostRun run = RunHostWithPeer(options, [&](int port) {
            std::string script = "import socket, struct, time\n" + c.peer;
            for (size_t at = script.find("PORT"); at != std::string::npos; at = script.find("PORT", at))
                script.replace(at, 4, std::to_string(port));
            return script;
        });
        EXPECT_TRUE(Has(run.result, "Engine [Warning] Invalid message frame from 127.0.0.1:")) << run.result.log;
        EXPECT_EQ(MissingInOrder(run.result.log, c.lines), "") << run.result.log;
        EXPECT_EQ(run.result.log.find("[Fatal]"), std::string::npos) << run.result.log;
        // The peer's socket took what the kernel buffers hold, not the 300 MB it tried to send.
        EXPECT_LT(std::atoi(run.peerOutput.c_str()), 64) << run.peerOutput;
        EXPECT_GT(run.peak, 0);
        EXPECT_LT(run.peak, baseline + kNearKiB) << "peak resident KiB, " << baseline << " without a peer";
    }
}

// Two clients of a script's server: one fills the buffers all connections share with all but the last bytes of a
// frame the limit admitted, and then waits; the other keeps sending small messages, which the script takes. The limit
// closes the one that filled the buffers, and every message of the other arrives on its open connection.
TEST(NetworkingLimits, TheSharedLimitClosesTheFloodingConnectionNotTheOther)
{
    constexpr int kBufferLimit = 1 << 20;
    const std::string start = "local s = Networking.ConnectionRaw() rawset(_G, 'S', s) rawset(_G, 'Clients', {}) "
                              "rawset(_G, 'Frames', 0) s:Host('127.0.0.1', 0, 0) "
        + kLog + "'Hosting on ' .. s.Port))";
    const std::string done = "local s = rawget(_G, 'S') local clients = rawget(_G, 'Clients') "
                             "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
                             "if frames > 400000 then "
        + kLog
        + "'Gave up')) return true end "
          "local c = s:Accept() "
          "if c ~= Root.null then clients[#clients + 1] = c end "
          "for _, c in ipairs(clients) do "
          "  while c:ReceiveMessage() == 1 do "
          "    local text = c.ReceivedMessageData.Data "
        + kLog
        + "'From ' .. c.Port .. ': ' .. text)) "
          "    if text == 'bye' then "
        + kLog
        + "'Open at the end: ' .. c.StatusSend)) return true end "
          "  end "
          "end "
          "return false";
    QenRunOptions options = Options(Project(start, done), "LimitsFlood");
    options.environment["QEN_NETWORK_BUFFER_LIMIT"] = std::to_string(kBufferLimit);
    const HostRun run = RunHostWithPeer(options, [&](int port) {
        return "import socket, struct, time\n"
               "def frame(text):\n"
               "    data = text.encode()\n"
               "    return struct.pack('<iBi', len(data) + 9, 4, len(data)) + data\n"
               "flood = socket.create_connection(('127.0.0.1', "
            + std::to_string(port)
            + "))\n"
              "flood.sendall(struct.pack('<iBi', "
            + std::to_string(kBufferLimit) + ", 5, " + std::to_string(kBufferLimit - 9) + ") + bytes("
            + std::to_string(kBufferLimit - 9 - 1000)
            + "))\n"
              "time.sleep(0.5)\n"
              "quiet = socket.create_connection(('127.0.0.1', "
            + std::to_string(port)
            + "))\n"
              "print(flood.getsockname()[1], quiet.getsockname()[1])\n"
              "for i in range(10):\n"
              "    quiet.sendall(frame('hello %d' % i))\n"
              "    time.sleep(0.05)\n"
              "quiet.sendall(frame('bye'))\n"
              "time.sleep(0.5)\n"
              "quiet.close()\n"
              "flood.close()\n";
    });
    int floodPort = 0;
    int quietPort = 0;
    ASSERT_EQ(std::sscanf(run.peerOutput.c_str(), "%d %d", &floodPort, &quietPort), 2) << run.peerOutput;
    const std::string quiet = "App [Info] From " + std::to_string(quietPort) + ": ";
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(quiet + "hello " + std::to_string(i) + "\n");
    lines.push_back(quiet + "bye\n");
    lines.push_back("App [Info] Open at the end: 1\n");
    EXPECT_EQ(MissingInOrder(run.result.log, lines), "") << run.result.log;
    EXPECT_TRUE(
        Has(run.result, "Engine [Error] Receive buffers limit reached on 127.0.0.1:" + std::to_string(floodPort) + "."))
        << run.result.log;
    EXPECT_FALSE(
        Has(run.result, "Engine [Error] Receive buffers limit reached on 127.0.0.1:" + std::to_string(quietPort) + "."))
        << run.result.log;
    EXPECT_EQ(run.result.log.find("[Fatal]"), std::string::npos) << run.result.log;
}

namespace {

// A script's server that takes its clients' messages every frame and logs each one's size and sender's port; it
// ends once it has read the count given and every client it accepted is closed.
std::string MessageSizesProject(int expected)
{
    const std::string start = "local s = Networking.ConnectionRaw() rawset(_G, 'S', s) rawset(_G, 'Clients', {}) "
                              "rawset(_G, 'Read', 0) rawset(_G, 'T', 0) s:Host('127.0.0.1', 0, 0) "
        + kLog + "'Hosting on ' .. s.Port))";
    const std::string done = "local s = rawget(_G, 'S') local clients = rawget(_G, 'Clients') "
                             "local t = rawget(_G, 'T') + Root.SystemInfo.TickInterval rawset(_G, 'T', t) "
                             "if t > 90 then "
        + kLog
        + "'Gave up')) return true end "
          "local c = s:Accept() "
          "if c ~= Root.null then clients[#clients + 1] = c end "
          "local open = 0 "
          "for _, c in ipairs(clients) do "
          "  while c:ReceiveMessage() == 1 do "
          "    rawset(_G, 'Read', rawget(_G, 'Read') + 1) "
        + kLog
        + "'Read ' .. c.ReceivedMessageData.Size .. ' bytes from ' .. c.Port)) "
          "  end "
          "  if c.StatusSend == 1 then open = open + 1 end "
          "end "
          "if rawget(_G, 'Read') >= "
        + std::to_string(expected) + " and open == 0 then " + kLog
        + "'Done after ' .. #clients .. ' clients')) s:Close() return true end "
          "return false";
    return Project(start, done);
}

} // namespace

// A peer sends one frame whose payload is at the limit a frame may carry: the connection's buffer holds it whole, the
// script takes it, and the player's size grows by about the frame, not by buffers that never drain.
TEST(NetworkingLimits, AFrameAtThePayloadLimitArrivesWhole)
{
    constexpr int64_t kPayload = 268435456;
    QenRunOptions options = Options(MessageSizesProject(1), "LimitsWhole");
    SmallQuarantine(options);
    const int64_t baseline = BaselinePeak();
    const HostRun run = RunHostWithPeer(options, [&](int port) {
        return "import socket, struct, time\n"
               "c = socket.create_connection(('127.0.0.1', "
            + std::to_string(port) + "))\nc.sendall(struct.pack('<iBi', " + std::to_string(kPayload + 9) + ", 5, "
            + std::to_string(kPayload)
            + "))\n"
              "piece = bytes(1 << 20)\n"
              "for j in range(256):\n"
              "    c.sendall(piece)\n"
              "time.sleep(2)\n"
              "print(c.getsockname()[1])\n"
              "c.close()\n";
    });
    const int peerPort = std::atoi(run.peerOutput.c_str());
    ASSERT_GT(peerPort, 0) << run.peerOutput;
    EXPECT_EQ(MissingInOrder(run.result.log,
                  { "App [Info] Read " + std::to_string(kPayload) + " bytes from " + std::to_string(peerPort) + "\n",
                      "App [Info] Done after 1 clients\n" }),
        "")
        << run.result.log;
    EXPECT_EQ(run.result.log.find("[Warning]"), std::string::npos) << run.result.log;
    EXPECT_EQ(run.result.log.find("[Error]"), std::string::npos) << run.result.log;
    // The frame in the buffer, its payload handed over in place; its bytes are never held twice.
    EXPECT_GT(run.peak, 0);
    EXPECT_LT(run.peak, baseline + kPayload / 1024 + kAllowedKiB)
        << "peak resident KiB, " << baseline << " without a peer";
}

// Four peers each announce a frame of 20 MiB, the shared limit holding three: the frame whose header finds too little
// of the limit left is refused as its header arrives and its connection closed with a Warning, before its peer sends
// the rest; the other three arrive whole and are read.
TEST(NetworkingLimits, AFrameTheSharedLimitCannotHoldIsRefusedAtItsHeader)
{
    constexpr int64_t kPayload = 20 << 20;
    QenRunOptions options = Options(MessageSizesProject(3), "LimitsShared");
    options.environment["QEN_NETWORK_BUFFER_LIMIT"] = std::to_string(kLimit);
    SmallQuarantine(options);
    const int64_t baseline = BaselinePeak();
    const HostRun run = RunHostWithPeer(options, [&](int port) {
        return "import socket, struct, time\n"
               "conns = []\n"
               "for i in range(4):\n"
               "    c = socket.create_connection(('127.0.0.1', "
            + std::to_string(port) + "))\n    c.sendall(struct.pack('<iBi', " + std::to_string(kPayload + 9) + ", 5, "
            + std::to_string(kPayload)
            + "))\n"
              "    conns.append(c)\n"
              "time.sleep(1)\n"
              "piece = bytes(1 << 20)\n"
              "for c in conns:\n"
              "    try:\n"
              "        c.settimeout(10)\n"
              "        for j in range(20):\n"
              "            c.sendall(piece)\n"
              "    except OSError:\n"
              "        pass\n"
              "time.sleep(1)\n"
              "print(' '.join(str(c.getsockname()[1]) for c in conns))\n"
              "for c in conns:\n"
              "    c.close()\n";
    });
    std::vector<int> ports(4);
    ASSERT_EQ(std::sscanf(run.peerOutput.c_str(), "%d %d %d %d", &ports[0], &ports[1], &ports[2], &ports[3]), 4)
        << run.peerOutput;
    int read = 0;
    int refused = 0;
    for (int port : ports) {
        const bool whole
            = Has(run.result, "App [Info] Read " + std::to_string(kPayload) + " bytes from " + std::to_string(port));
        const bool refusal = Has(run.result,
            "Engine [Warning] Message frame of " + std::to_string(kPayload + 9)
                + " bytes from 127.0.0.1:" + std::to_string(port) + " passes the receive buffers limit.");
        EXPECT_NE(whole, refusal) << port << "\n" << run.result.log;
        read += whole;
        refused += refusal;
    }
    EXPECT_EQ(read, 3) << run.result.log;
    EXPECT_EQ(refused, 1) << run.result.log;
    EXPECT_TRUE(Has(run.result, "App [Info] Done after 4 clients")) << run.result.log;
    EXPECT_EQ(run.result.log.find("[Error]"), std::string::npos) << run.result.log;
    EXPECT_EQ(run.result.log.find("[Fatal]"), std::string::npos) << run.result.log;
    // The three frames within the limit and the copies of a read on its way.
    EXPECT_GT(run.peak, 0);
    EXPECT_LT(run.peak, baseline + kAllowedKiB) << "peak resident KiB, " << baseline << " without a peer";
}

namespace {

// The frames of the idle-peer cases: what the shared limit is set to (0: its default) and the payload of each frame.
struct IdleFrames {
    const char* name;
    int64_t limit;
    int64_t payload;
};

// A limit of 64 MiB holds three frames of 20 MiB, as the default limit holds three at the payload limit.
constexpr IdleFrames kLoweredLimit { "lowered limit", 64 << 20, 20 << 20 };
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEN_LIMITS_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QEN_LIMITS_TEST_SANITIZED 1
#endif
// The default limit and frames at the payload limit: 1.5 GB sent, a few seconds for an optimised player.
#ifndef QEN_LIMITS_TEST_SANITIZED
constexpr IdleFrames kDefaultLimit { "default limit", 0, 268435456 };
#endif

// Room over the shared limit for what the run holds beside the buffers (a few reads on their way, the log).
constexpr int64_t kOverLimitKiB = 32 * 1024;

// Python helpers of the idle-peer scripts: frames, whole replies, and the check that the host closed a socket.
const std::string kIdlePeerHelpers = "import socket, struct, sys, time\n"
                                     "def frame(data, mid):\n"
                                     "    return struct.pack('<iBi', len(data) + 9, mid, len(data)) + data\n"
                                     "def connect():\n"
                                     "    c = socket.create_connection(('127.0.0.1', PORT))\n"
                                     "    c.settimeout(60)\n"
                                     "    return c\n"
                                     "def exact(c, n):\n"
                                     "    data = b''\n"
                                     "    while len(data) < n:\n"
                                     "        part = c.recv(n - len(data))\n"
                                     "        if not part:\n"
                                     "            raise SystemExit('closed while reading')\n"
                                     "        data += part\n"
                                     "    return data\n"
                                     "def reply(c):\n"
                                     "    total, mid, length = struct.unpack('<iBi', exact(c, 9))\n"
                                     "    return exact(c, length).decode()\n"
                                     "def send_ignoring_close(c, data):\n"
                                     "    try:\n"
                                     "        c.sendall(data)\n"
                                     "    except OSError:\n"
                                     "        pass\n"
                                     "def closed_by_host(c):\n"
                                     "    c.settimeout(0.5)\n"
                                     "    try:\n"
                                     "        return c.recv(1) == b''\n"
                                     "    except socket.timeout:\n"
                                     "        return False\n"
                                     "    except OSError:\n"
                                     "        return True\n";

std::string WithPort(std::string script, int port)
{
    for (size_t at = script.find("PORT"); at != std::string::npos; at = script.find("PORT", at))
        script.replace(at, 4, std::to_string(port));
    return script;
}

std::string RefusalLine(int64_t payload, int port)
{
    return "Engine [Warning] Message frame of " + std::to_string(payload + 9)
        + " bytes from 127.0.0.1:" + std::to_string(port) + " passes the receive buffers limit.";
}

QenRunOptions IdleOptions(const std::string& project, const std::string& name, const IdleFrames& frames)
{
    QenRunOptions options = Options(project, name);
    if (frames.limit > 0)
        options.environment["QEN_NETWORK_BUFFER_LIMIT"] = std::to_string(frames.limit);
    else
        options.environment["QEN_NETWORK_BUFFER_LIMIT"] = "";
    SmallQuarantine(options);
    return options;
}

int64_t LimitOf(const IdleFrames& frames)
{
    return frames.limit > 0 ? frames.limit : int64_t(1) << 30;
}

// An RPC server's peers that each send one call at the payload size and then stay connected, idle: four send their
// frames' headers at once, of which the limit admits three; then three more send whole frames one after another. The
// frames the server took are done with once dispatched, so the later ones fit, and the server never holds more than
// the limit allows.
void RunIdleRpcPeers(const IdleFrames& frames, uint16_t function, const std::string& name)
{
    const std::string start = "local s = Networking.ConnectionRPC() rawset(_G, 'S', s) rawset(_G, 'Frames', 0) "
                              "rawset(_G, 'Seen', 0) s:Host('127.0.0.1', 0) "
        + kLog + "'Hosting on ' .. s.ConnectionTCP.Port))";
    const std::string done = "local s = rawget(_G, 'S') local frames = rawget(_G, 'Frames') + 1 "
                             "rawset(_G, 'Frames', frames) "
                             "if frames > 400000 then "
        + kLog
        + "'Gave up')) return true end "
          "local accepted = s.AcceptedConnection "
          "if accepted ~= Root.null and accepted.Hosting == 1 then "
          "rawset(_G, 'Seen', rawget(_G, 'Seen') + 1) end "
          "if rawget(_G, 'Seen') >= 7 and #s.Clients == 0 then "
        + kLog
        + "'All gone after ' .. rawget(_G, 'Seen') .. ' clients')) s:Close() return true end "
          "return false";
    QenRunOptions options = IdleOptions(Project(start, done), name, frames);
    const int64_t baseline = BaselinePeak();
    // RPC_Plain: the function id, the argument length and the arguments, filling the payload.
    const std::string peer = kIdlePeerHelpers + "payload = " + std::to_string(frames.payload)
        + "\n"
          "lead = struct.pack('<Hi', "
        + std::to_string(function)
        + ", payload - 6)\n"
          "body = memoryview(bytes(payload - 6))\n"
          "header = struct.pack('<iBi', payload + 9, 5, payload)\n"
          "first = [connect() for i in range(4)]\n"
          "for c in first:\n"
          "    c.sendall(header)\n"
          "time.sleep(1)\n"
          "for c in first:\n"
          "    send_ignoring_close(c, lead)\n"
          "    send_ignoring_close(c, body)\n"
          "time.sleep(1)\n"
          "later = []\n"
          "for i in range(3):\n"
          "    c = connect()\n"
          "    c.sendall(header + lead)\n"
          "    c.sendall(body)\n"
          "    later.append(c)\n"
          "    time.sleep(0.5)\n"
          "time.sleep(1)\n"
          "print(' '.join(str(c.getsockname()[1]) for c in first + later))\n"
          "print(' '.join('closed' if closed_by_host(c) else 'open' for c in first))\n"
          "for c in first + later:\n"
          "    c.close()\n";
    const HostRun run = RunHostWithPeer(options, [&](int port) { return WithPort(peer, port); });
    std::vector<int> ports(7);
    ASSERT_EQ(std::sscanf(run.peerOutput.c_str(), "%d %d %d %d %d %d %d", &ports[0], &ports[1], &ports[2], &ports[3],
                  &ports[4], &ports[5], &ports[6]),
        7)
        << run.peerOutput;
    EXPECT_TRUE(Has(run.result, "App [Info] All gone after 7 clients")) << run.result.log;
    // One of the four frames announced at once was refused at its header, and its connection closed; no later one.
    int refused = 0;
    for (size_t i = 0; i < ports.size(); ++i) {
        const bool refusal = Has(run.result, RefusalLine(frames.payload, ports[i]));
        EXPECT_TRUE(i < 4 || !refusal) << "peer " << i << "\n" << run.result.log;
        refused += refusal;
    }
    EXPECT_EQ(refused, 1) << run.result.log;
    EXPECT_EQ(Count(run.peerOutput, "closed"), 1u) << run.peerOutput;
    EXPECT_EQ(run.result.log.find("[Fatal]"), std::string::npos) << run.result.log;
    EXPECT_GT(run.peak, 0);
    EXPECT_LT(run.peak, baseline + LimitOf(frames) / 1024 + kOverLimitKiB)
        << "peak resident KiB, " << baseline << " without a peer";
    // The six frames admitted were taken and dispatched: an unknown function is refused with an Error each, the
    // keep-alive runs without one.
    const size_t invalid = Count(run.result.log, "Engine [Error] Received invalid network function.");
    EXPECT_EQ(invalid, function == 1 ? 0u : 6u) << run.result.log;
}

} // namespace

// An unknown function id, whose frame is dropped as soon as it is read, and the keep-alive, which runs with the
// arguments it ignores: the frames are done with at once and their memory goes back while their peers stay connected.
TEST(NetworkingLimits, IdleRpcPeersLeaveNoFramesWithTheHost)
{
    const struct {
        const char* name;
        uint16_t function;
    } calls[] = { { "unknown function", 0x7FF0 }, { "keep-alive", 1 } };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        RunIdleRpcPeers(kLoweredLimit, call.function, "LimitsIdleRpc");
    }
}

#ifndef QEN_LIMITS_TEST_SANITIZED
TEST(NetworkingLimits, IdleRpcPeersAtTheDefaultLimitLeaveNoFramesWithTheHost)
{
    RunIdleRpcPeers(kDefaultLimit, 0x7FF0, "LimitsIdleRpcDefault");
}
#endif

// A script's server takes one frame from each of its peers and keeps it: three frames fill the limit, so a fourth
// peer's frame is refused at its header; once the script reads one of the kept ones (asks its connection for the next
// message), the room comes back and a later peer's frame is taken.
TEST(NetworkingLimits, FramesAScriptKeepsCountAgainstTheLimitUntilItReadsThem)
{
    const IdleFrames& frames = kLoweredLimit;
    const std::string reply = "ctl:SendMessage(1, Root.StreamMemory(";
    const std::string start = "local s = Networking.ConnectionRaw() rawset(_G, 'S', s) rawset(_G, 'Clients', {}) "
                              "rawset(_G, 'Kept', {}) rawset(_G, 'T', 0) s:Host('127.0.0.1', 0, 0) "
        + kLog + "'Hosting on ' .. s.Port))";
    // The first client is the peer's control link: it names the port whose frame the script is to read, and the
    // script tells it what it took and read.
    const std::string done = "local s = rawget(_G, 'S') local clients = rawget(_G, 'Clients') "
                             "local kept = rawget(_G, 'Kept') "
                             "local t = rawget(_G, 'T') + Root.SystemInfo.TickInterval rawset(_G, 'T', t) "
                             "if t > 90 then "
        + kLog
        + "'Gave up')) return true end "
          "local c = s:Accept() "
          "if c ~= Root.null then clients[#clients + 1] = c end "
          "local ctl = clients[1] "
          "if ctl == nil then return false end "
          "for i = 2, #clients do "
          "  local c = clients[i] "
          "  if not kept[i] and c:ReceiveMessage() == 1 then "
          "    kept[i] = true "
        + kLog + "'Took ' .. c.ReceivedMessageData.Size .. ' bytes from ' .. c.Port)) " + reply
        + "'took ' .. c.Port), Root.StreamMemory._New()) "
          "  end "
          "end "
          "while ctl:ReceiveMessage() == 1 do "
          "  local text = ctl.ReceivedMessageData.Data "
          "  if text == 'bye' then "
        + kLog
        + "'Done')) return true end "
          "  for i = 2, #clients do "
          "    local c = clients[i] "
          "    if c.Port == tonumber(text) then "
          "      c:ReceiveMessage() "
        + kLog + "'Read the frame from ' .. c.Port)) " + reply
        + "'read ' .. c.Port), Root.StreamMemory._New()) "
          "    end "
          "  end "
          "end "
          "return false";
    QenRunOptions options = IdleOptions(Project(start, done), "LimitsKept", frames);
    const int64_t baseline = BaselinePeak();
    const std::string peer = kIdlePeerHelpers + "body = bytes(" + std::to_string(frames.payload)
        + ")\n"
          "ctl = connect()\n"
          "ctl.sendall(frame(b'hello', 4))\n"
          "time.sleep(0.5)\n"
          "kept = []\n"
          "for i in range(3):\n"
          "    c = connect()\n"
          "    c.sendall(frame(body, 4))\n"
          "    kept.append(c)\n"
          "    print(reply(ctl))\n"
          "refused = connect()\n"
          "refused.sendall(frame(body, 4)[:9])\n"
          "time.sleep(0.5)\n"
          "send_ignoring_close(refused, body)\n"
          "print('refused closed' if closed_by_host(refused) else 'refused open')\n"
          "ctl.sendall(frame(str(kept[0].getsockname()[1]).encode(), 4))\n"
          "print(reply(ctl))\n"
          "later = connect()\n"
          "later.sendall(frame(body, 4))\n"
          "print(reply(ctl))\n"
          "print('ports', ' '.join(str(c.getsockname()[1]) for c in kept + [refused, later]))\n"
          "ctl.sendall(frame(b'bye', 4))\n"
          "time.sleep(0.5)\n"
          "for c in kept + [refused, later, ctl]:\n"
          "    c.close()\n";
    const HostRun run = RunHostWithPeer(options, [&](int port) { return WithPort(peer, port); });
    std::vector<int> ports(5);
    const size_t at = run.peerOutput.find("ports ");
    ASSERT_NE(at, std::string::npos) << run.peerOutput << run.result.log;
    ASSERT_EQ(std::sscanf(run.peerOutput.c_str() + at, "ports %d %d %d %d %d", &ports[0], &ports[1], &ports[2],
                  &ports[3], &ports[4]),
        5)
        << run.peerOutput;
    const auto took = [&](int port) {
        return "App [Info] Took " + std::to_string(frames.payload) + " bytes from " + std::to_string(port) + "\n";
    };
    EXPECT_EQ(MissingInOrder(run.result.log,
                  { took(ports[0]), took(ports[1]), took(ports[2]), RefusalLine(frames.payload, ports[3]) + "\n",
                      "App [Info] Read the frame from " + std::to_string(ports[0]) + "\n", took(ports[4]),
                      "App [Info] Done\n" }),
        "")
        << run.result.log;
    EXPECT_EQ(MissingInOrder(run.peerOutput,
                  { "took " + std::to_string(ports[0]), "took " + std::to_string(ports[1]),
                      "took " + std::to_string(ports[2]), "refused closed", "read " + std::to_string(ports[0]),
                      "took " + std::to_string(ports[4]) }),
        "")
        << run.peerOutput;
    EXPECT_EQ(Count(run.result.log, "passes the receive buffers limit."), 1u) << run.result.log;
    EXPECT_EQ(run.result.log.find("[Error]"), std::string::npos) << run.result.log;
    EXPECT_EQ(run.result.log.find("[Fatal]"), std::string::npos) << run.result.log;
    EXPECT_GT(run.peak, 0);
    EXPECT_LT(run.peak, baseline + LimitOf(frames) / 1024 + kOverLimitKiB)
        << "peak resident KiB, " << baseline << " without a peer";
}

namespace {

// A raw host that takes every client that comes and, at each frame for eight seconds, sends each of them a message of
// 1 MiB; the clients never read.
const std::string kSendingHostStart
    = "local s = Networking.ConnectionRaw() rawset(_G, 'S', s) rawset(_G, 'Clients', {}) rawset(_G, 'T', 0) "
      "rawset(_G, 'Payload', string.rep('x', 1 << 20)) s:Host('127.0.0.1', 0, 0) "
    + kLog + "'Hosting on ' .. s.Port))";
const std::string kSendingHostDone = "local s = rawget(_G, 'S') local clients = rawget(_G, 'Clients') "
                                     "local t = rawget(_G, 'T') + Root.SystemInfo.TickInterval rawset(_G, 'T', t) "
                                     "local c = s:Accept() "
                                     "while c ~= Root.null do clients[#clients + 1] = c c = s:Accept() end "
                                     "for _, client in ipairs(clients) do "
                                     "  client:SendString(rawget(_G, 'Payload'), Root.StreamMemory._New()) "
                                     "end "
                                     "if t > 8 then "
    + kLog
    + "'Sent to ' .. #clients .. ' clients')) s:Close() return true end "
      "return false";

} // namespace

// Six clients that never read, and a host that sends each of them 1 MiB a frame: the send buffers of all of them
// together stay within the limit they share, the host's memory with them, and each link's refusal is one Error for
// the whole stall, not one a send.
TEST(NetworkingLimits, SendBuffersTogetherStayWithinTheLimitAndEachStalledLinkIsReportedOnce)
{
    QenRunOptions options = Options(Project(kSendingHostStart, kSendingHostDone), "LimitsSender");
    options.environment["QEN_NETWORK_BUFFER_LIMIT"] = std::to_string(kLimit);
    SmallQuarantine(options);
    const int64_t baseline = BaselinePeak();
    const HostRun run = RunHostWithPeer(options, [](int port) {
        return "import socket, time\n"
               "peers = [socket.create_connection(('127.0.0.1', "
            + std::to_string(port)
            + ")) for _ in range(6)]\n"
              "print(' '.join(str(p.getsockname()[1]) for p in peers))\n"
              "time.sleep(12)\n"
              "for p in peers:\n"
              "    p.close()\n";
    });
    const std::string& log = run.result.log;
    EXPECT_TRUE(Has(run.result, "App [Info] Sent to 6 clients")) << log;
    std::istringstream ports(run.peerOutput);
    int peers = 0;
    for (int port = 0; ports >> port; ++peers) {
        SCOPED_TRACE("client port " + std::to_string(port));
        EXPECT_EQ(Count(log, "Engine [Error] Send buffer limit reached on 127.0.0.1:" + std::to_string(port) + "."), 1u)
            << log;
    }
    EXPECT_EQ(peers, 6) << run.peerOutput;
    EXPECT_EQ(Count(log, "Send buffer limit reached"), 6u) << log;
    EXPECT_GT(run.peak, 0);
    EXPECT_LT(run.peak, baseline + kAllowedKiB) << "peak resident KiB, " << baseline << " without a peer";
}

// A link whose peer sends more than its receive buffer holds while the script takes nothing: the reading stops at the
// buffer's bound, which one Warning says; then the script takes its messages, and the rest arrives.
TEST(NetworkingLimits, ALinkThatStopsReadingAtItsBoundSaysSoOnce)
{
    const std::string start = "local s = Networking.ConnectionRaw() rawset(_G, 'S', s) rawset(_G, 'T', 0) "
                              "rawset(_G, 'Total', 0) s:Host('127.0.0.1', 0, 0) "
        + kLog + "'Hosting on ' .. s.Port))";
    // The script leaves the bytes for 5 s, then takes the messages as they come.
    const std::string done = "local s = rawget(_G, 'S') local t = rawget(_G, 'T') + Root.SystemInfo.TickInterval "
                             "rawset(_G, 'T', t) if t > 60 then "
        + kLog
        + "'Gave up')) return true end "
          "local c = rawget(_G, 'C') "
          "if c == nil then local a = s:Accept() if a ~= Root.null then rawset(_G, 'C', a) end return false end "
          "if t < 5 then return false end "
          "while c:ReceiveMessage() == 1 do rawset(_G, 'Total', rawget(_G, 'Total') + 1) end "
          "if rawget(_G, 'Total') == 300 then "
        + kLog + "'Read ' .. rawget(_G, 'Total') .. ' messages')) s:Close() return true end return false";
    QenRunOptions options = Options(Project(start, done), "LimitsStall");
    SmallQuarantine(options);
    const HostRun run = RunHostWithPeer(options, [](int port) {
        return "import socket, struct\n"
               "p = socket.create_connection(('127.0.0.1', "
            + std::to_string(port)
            + "))\n"
              "message = struct.pack('<iBi', 9 + (1 << 20), 1, 1 << 20) + bytes(1 << 20)\n"
              "for _ in range(300):\n"
              "    p.sendall(message)\n"
              "p.close()\n";
    });
    const std::string& log = run.result.log;
    EXPECT_EQ(Count(log, "Engine [Warning] Receive buffer limit reached on 127.0.0.1:"), 1u) << log;
    EXPECT_NE(log.find(": it is read again once the script takes bytes."), std::string::npos) << log;
    EXPECT_TRUE(Has(run.result, "App [Info] Read 300 messages")) << log;
}

// A hundred clients that each send one frame header no sender writes, then one that sends a good frame: the first
// broken one is a Warning, the others are counted into one line when the good frame arrives.
TEST(NetworkingLimits, AFloodOfClientsSendingBrokenFramesIsOneWarningAndOneCount)
{
    const std::string start = "local s = Networking.ConnectionRaw() rawset(_G, 'S', s) rawset(_G, 'Clients', {}) "
                              "rawset(_G, 'T', 0) s:Host('127.0.0.1', 0, 0) "
        + kLog + "'Hosting on ' .. s.Port))";
    const std::string done = "local s = rawget(_G, 'S') local clients = rawget(_G, 'Clients') "
                             "local t = rawget(_G, 'T') + Root.SystemInfo.TickInterval rawset(_G, 'T', t) "
                             "if t > 60 then "
        + kLog
        + "'Gave up')) return true end "
          "local c = s:Accept() "
          "while c ~= Root.null do clients[#clients + 1] = c c = s:Accept() end "
          "for _, client in ipairs(clients) do "
          "  while client:ReceiveMessage() == 1 do "
          "    if client.ReceivedMessageData.Data == 'bye' then "
        + kLog
        + "'Bye after ' .. #clients .. ' clients')) s:Close() return true end "
          "  end "
          "end "
          "return false";
    QenRunOptions options = Options(Project(start, done), "LimitsBroken");
    SmallQuarantine(options);
    const HostRun run = RunHostWithPeer(options, [](int port) {
        const std::string address = "('127.0.0.1', " + std::to_string(port) + ")";
        return "import socket, struct, time\n"
               "first = socket.create_connection("
            + address
            + ")\n"
              "first.sendall(struct.pack('<iBi', 14, 1, 5) + b'hello')\n"
              "time.sleep(1)\n"
              "broken = []\n"
              "for _ in range(100):\n"
              "    b = socket.create_connection("
            + address
            + ")\n"
              "    b.sendall(struct.pack('<iBi', 5, 1, 99))\n"
              "    broken.append(b)\n"
              "time.sleep(2)\n"
              "first.sendall(struct.pack('<iBi', 12, 1, 3) + b'bye')\n"
              "time.sleep(2)\n";
    });
    const std::string& log = run.result.log;
    EXPECT_TRUE(Has(run.result, "App [Info] Bye after 101 clients")) << log;
    EXPECT_EQ(Count(log, "Engine [Warning] Invalid message frame from 127.0.0.1:"), 1u) << log;
    EXPECT_EQ(Count(log, "Engine [Warning] Invalid message frames from 99 more clients of port "), 1u) << log;
}
