// The raw connection against python3 peers on 127.0.0.1: TCP and UDP echo, peers that close, frames that arrive a
// byte at a time or two in one write, queued bytes after a reconnect, hosting, accepting and UDP relay routing.
#include "API/Networking/ConnectionRaw.h"
#include "API/Networking/NetworkLimits.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "NetworkingTestSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>

using Networking::ConnectionRaw;
using Protocol = Networking::ConnectionRaw::Enum_ConnectionProtocol;
using Root::Enum_LogLevel;
using namespace NetTest;

namespace {

Root::StreamMemory Payload(const std::string& bytes)
{
    return Root::StreamMemory(bytes);
}

// How many of the kernel's TCP sockets on the local port are in TIME-WAIT (state 06 of /proc/net/tcp).
int TimeWaitSockets(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const size_t colon = local.find(':');
        if (colon != std::string::npos && std::stoi(local.substr(colon + 1), nullptr, 16) == port && state == "06")
            ++count;
    }
    return count;
}

bool HasPrefix(const QEN::LogCapture& log, Enum_LogLevel level, const std::string& prefix)
{
    for (const QEN::LogRecord& entry : log.Entries()) {
        if (entry.level == level && entry.message.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

} // namespace

TEST(ConnectionRaw, ExchangesFramesWithATcpEchoPeer)
{
    PythonPeer peer({ "tcp-echo" });
    ASSERT_GT(peer.Port(), 0);
    auto connection = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    ASSERT_TRUE(connection->Func_Connect("127.0.0.1", peer.Port(), Protocol::E_TCP));
    EXPECT_EQ(connection->AddressIP, "127.0.0.1");
    EXPECT_EQ(connection->Port, peer.Port());
    EXPECT_FALSE(connection->Hosting);
    Root::StreamMemory payload = Payload("abc");
    connection->Func_SendMessage(5, payload, {});
    connection->Func_SendMessage(6, payload, {});
    EXPECT_EQ(connection->TotalBytesSent, 24);
    ASSERT_TRUE(TickUntil([&] { return connection->BufferReceive.Get_Size() == 24; }, { connection.Ptr() }));
    EXPECT_TRUE(connection->StatusSend);
    EXPECT_EQ(connection->TotalBytesReceived, 24);
    ASSERT_TRUE(connection->Func_ReceiveMessage());
    EXPECT_EQ(connection->ReceivedMessageID, 5);
    EXPECT_EQ(connection->ReceivedMessageData.Get_Data(), "abc");
    ASSERT_TRUE(connection->Func_ReceiveMessage());
    EXPECT_EQ(connection->ReceivedMessageID, 6);
    EXPECT_EQ(connection->BufferSend.Get_Size(), 0);
    EXPECT_EQ(connection->BufferSendOffset, 0);
    EXPECT_TRUE(connection->BufferSendChunks.empty());
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST(ConnectionRaw, ExchangesFramesWithAUdpEchoPeerAndDropsOversizedOnes)
{
    PythonPeer peer({ "udp-echo" });
    ASSERT_GT(peer.Port(), 0);
    auto connection = ConnectionRaw::Func__New();
    ASSERT_TRUE(connection->Func_Connect("127.0.0.1", peer.Port(), Protocol::E_UDP));
    QEN::LogCapture log;
    // Two frames fit one datagram, the third needs its own; the oversized one is dropped with a warning.
    Root::StreamMemory big = Payload(std::string(30000, 'b'));
    Root::StreamMemory tooBig = Payload(std::string(70000, 'x'));
    Root::StreamMemory small = Payload("tail");
    connection->Func_SendMessage(1, big, {});
    connection->Func_SendMessage(2, big, {});
    connection->Func_SendMessage(3, big, {});
    connection->Func_SendMessage(4, tooBig, {});
    connection->Func_SendMessage(5, small, {});
    std::vector<int> ids;
    ASSERT_TRUE(TickUntil(
        [&] {
            while (connection->Func_ReceiveMessage())
                ids.push_back(connection->ReceivedMessageID);
            return ids.size() >= 4;
        },
        { connection.Ptr() }));
    EXPECT_EQ(ids, (std::vector<int> { 1, 2, 3, 5 }));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Message too large for UDP: 70009")) << log.Text();
    EXPECT_NE(connection->GetSocket(), Platform::kNoSocket);
}

TEST(ConnectionRaw, APeerThatClosesClosesTheConnection)
{
    struct Case {
        const char* mode;
        bool statusError; // an orderly close and a reset are both hang-ups, closed quietly
        const char* message;
    } cases[] = { { "tcp-close", true, nullptr }, { "tcp-reset", true, nullptr } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PythonPeer peer({ c.mode });
        auto connection = ConnectionRaw::Func__New();
        QEN::LogCapture log;
        ASSERT_TRUE(connection->Func_Connect("127.0.0.1", peer.Port(), Protocol::E_TCP));
        ASSERT_TRUE(peer.Wait());
        ASSERT_TRUE(TickUntil([&] { return connection->GetSocket() == Platform::kNoSocket; }, { connection.Ptr() }));
        EXPECT_FALSE(connection->StatusReceive);
        EXPECT_FALSE(connection->StatusSend);
        EXPECT_EQ(connection->StatusError, c.statusError);
        if (c.message)
            EXPECT_TRUE(HasPrefix(log, Enum_LogLevel::E_Warning, c.message)) << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
}

// One pass takes everything the socket holds, however its reads are cut; one whose reads took exactly what was there
// must not take the emptied socket for a closed one.
TEST(ConnectionRaw, OnePassTakesEverythingReadable)
{
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    for (const int64_t size : { int64_t(100), int64_t(65536), int64_t(65536 + 17), int64_t(120000) }) {
        SCOPED_TRACE(size);
        PythonPeer peer({ "tcp-stream", "", std::to_string(size) });
        auto connection = ConnectionRaw::Func__New();
        QEN::LogCapture log;
        ASSERT_TRUE(connection->Func_Connect("127.0.0.1", peer.Port(), Protocol::E_TCP));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Platform::ReadableBytes(connection->GetSocket()) < size && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(Platform::ReadableBytes(connection->GetSocket()), size);
        connection->Func_Tick();
        EXPECT_EQ(connection->BufferReceive.Get_Size(), size);
        EXPECT_EQ(connection->TotalBytesReceived, size);
        EXPECT_NE(connection->GetSocket(), Platform::kNoSocket);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
}

TEST(ConnectionRaw, TakesAFrameThatArrivesAByteAtATime)
{
    const std::string frame = Frame(9, "hello");
    PythonPeer peer({ "tcp-send", Hex(frame), "0.01" });
    auto connection = ConnectionRaw::Func__New();
    ASSERT_TRUE(connection->Func_Connect("127.0.0.1", peer.Port(), Protocol::E_TCP));
    int partial = 0;
    bool taken = false;
    ASSERT_TRUE(TickUntil(
        [&] {
            taken = connection->Func_ReceiveMessage();
            if (!taken && connection->BufferReceive.Get_Size() > 0) {
                ++partial;
                EXPECT_EQ(connection->ReceivedMessageID, -1);
            }
            return taken;
        },
        { connection.Ptr() }));
    EXPECT_GT(partial, 1);
    EXPECT_EQ(connection->ReceivedMessageID, 9);
    EXPECT_EQ(connection->ReceivedMessageData.Get_Data(), "hello");
    EXPECT_EQ(connection->BufferReceive.Get_Size(), 0);
}

TEST(ConnectionRaw, TakesTwoFramesOfOneWriteInOrder)
{
    const std::string frames = Frame(1, "first") + Frame(2, "");
    PythonPeer peer({ "tcp-send", Hex(frames), "0" });
    auto connection = ConnectionRaw::Func__New();
    ASSERT_TRUE(connection->Func_Connect("127.0.0.1", peer.Port(), Protocol::E_TCP));
    ASSERT_TRUE(TickUntil(
        [&] { return connection->BufferReceive.Get_Size() == int64_t(frames.size()); }, { connection.Ptr() }));
    ASSERT_TRUE(connection->Func_ReceiveMessage());
    EXPECT_EQ(connection->ReceivedMessageID, 1);
    EXPECT_EQ(connection->ReceivedMessageData.Get_Data(), "first");
    EXPECT_EQ(connection->BufferReceiveOffset, int32_t(Frame(1, "first").size()));
    ASSERT_TRUE(connection->Func_ReceiveMessage());
    EXPECT_EQ(connection->ReceivedMessageID, 2);
    EXPECT_EQ(connection->ReceivedMessageData.Get_Size(), 0);
    EXPECT_EQ(connection->BufferReceive.Get_Size(), 0);
    EXPECT_EQ(connection->BufferReceiveOffset, 0);
    EXPECT_FALSE(connection->Func_ReceiveMessage());
    EXPECT_EQ(connection->ReceivedMessageID, -1);
}

TEST(ConnectionRaw, QueuedBytesGoOutAfterAReconnect)
{
    auto connection = ConnectionRaw::Func__New();
    Root::StreamMemory payload = Payload("kept");
    connection->Func_SendMessage(3, payload, {});
    {
        // Nothing listens here: the connect is refused and the connection closes with its queue intact.
        QEN::LogCapture log;
        const RefusingPort refusing;
        ASSERT_TRUE(connection->Func_Connect("127.0.0.1", refusing.Port(), Protocol::E_TCP));
        ASSERT_TRUE(TickUntil([&] { return connection->GetSocket() == Platform::kNoSocket; }, { connection.Ptr() }));
    }
    EXPECT_EQ(connection->BufferSend.Get_Size(), 13);
    PythonPeer peer({ "tcp-echo" });
    ASSERT_TRUE(connection->Func_Connect("127.0.0.1", peer.Port(), Protocol::E_TCP));
    ASSERT_TRUE(TickUntil([&] { return connection->Func_ReceiveMessage(); }, { connection.Ptr() }));
    EXPECT_EQ(connection->ReceivedMessageID, 3);
    EXPECT_EQ(connection->ReceivedMessageData.Get_Data(), "kept");
}

TEST(ConnectionRaw, HostsAcceptsAndTalksToItsOwnClient)
{
    auto host = ConnectionRaw::Func__New();
    auto client = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    ASSERT_TRUE(host->Func_Host("127.0.0.1", 0, Protocol::E_TCP));
    const int port = host->Port;
    EXPECT_TRUE(host->Hosting);
    EXPECT_TRUE(host->Listening);
    EXPECT_FALSE(host->Func_Accept());
    ASSERT_TRUE(client->Func_Connect("127.0.0.1", port, Protocol::E_TCP));
    QEN::StrongPtr<ConnectionRaw> accepted;
    ASSERT_TRUE(TickUntil(
        [&] {
            accepted = host->Func_Accept();
            return bool(accepted);
        },
        { host.Ptr(), client.Ptr() }));
    EXPECT_EQ(accepted->AddressIP, "127.0.0.1");
    EXPECT_NE(accepted->Port, port);
    EXPECT_FALSE(accepted->Hosting);
    EXPECT_EQ(Networking::Connection::Connections.back().lock(), accepted);
    Root::StreamMemory payload = Payload("ping");
    client->Func_SendMessage(7, payload, {});
    ASSERT_TRUE(TickUntil([&] { return accepted->Func_ReceiveMessage(); }, { client.Ptr(), accepted.Ptr() }));
    EXPECT_EQ(accepted->ReceivedMessageData.Get_Data(), "ping");
    // A listening connection's tick leaves its buffers alone.
    host->BufferSend.Func_WriteInt(1);
    host->Func_Tick();
    EXPECT_EQ(host->BufferSend.Get_Size(), 4);
    // Made anew, it ticks again.
    ASSERT_TRUE(host->Func_Create(Protocol::E_TCP));
    EXPECT_FALSE(host->Listening);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST(ConnectionRaw, ReportsNamesThatDoNotResolveAndPortsInUse)
{
    auto connection = ConnectionRaw::Func__New();
    {
        QEN::LogCapture log;
        EXPECT_FALSE(connection->Func_Connect("no-such-host.invalid", 80, Protocol::E_TCP));
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Verbose, "DNS could not resolve hostname.")) << log.Text();
        EXPECT_TRUE(connection->AddressIP.empty());
    }
    auto first = ConnectionRaw::Func__New();
    ASSERT_TRUE(first->Func_Host("127.0.0.1", 0, Protocol::E_TCP));
    const int port = first->Port;
    QEN::LogCapture log;
    EXPECT_FALSE(connection->Func_Host("127.0.0.1", port, Protocol::E_TCP));
    EXPECT_TRUE(HasPrefix(log, Enum_LogLevel::E_Warning, "Socket bind on port " + std::to_string(port) + " error: "))
        << log.Text();
    // The empty name is this machine's own name.
    connection->Func_ImportAddress("", 1234);
    EXPECT_FALSE(connection->AddressIP.empty());
    EXPECT_EQ(connection->Port, 1234);
    // The failed bind was said once; the connection does not listen, and asking it for clients says nothing more.
    EXPECT_FALSE(connection->Listening);
    log.Clear();
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(connection->Func_Accept());
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// The server closes its side first, so its old connection waits out the close on the port (TIME-WAIT); a new server
// binds the port at once all the same, while a second listener on a port in use is still refused.
TEST(ConnectionRaw, AServerStartsAgainOnItsPortAtOnce)
{
    auto host = ConnectionRaw::Func__New();
    auto client = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    ASSERT_TRUE(host->Func_Host("127.0.0.1", 0, Protocol::E_TCP));
    const int port = host->Port;
    ASSERT_TRUE(client->Func_Connect("127.0.0.1", port, Protocol::E_TCP));
    QEN::StrongPtr<ConnectionRaw> accepted;
    ASSERT_TRUE(TickUntil(
        [&] {
            accepted = accepted ? accepted : host->Func_Accept();
            return accepted && client->StatusSend;
        },
        { host.Ptr(), client.Ptr() }));
    accepted->Func_Close();
    host->Func_Close();
    // The client sees the close and closes too, which leaves the server's side waiting.
    ASSERT_TRUE(TickUntil([&] { return client->GetSocket() == Platform::kNoSocket; }, { client.Ptr() }));
    EXPECT_TRUE(TickUntil([&] { return TimeWaitSockets(port) == 1; }, {})) << "the old connection waits on the port";

    auto again = ConnectionRaw::Func__New();
    ASSERT_TRUE(again->Func_Host("127.0.0.1", port, Protocol::E_TCP)) << log.Text();
    EXPECT_TRUE(again->Listening);
    auto second = ConnectionRaw::Func__New();
    EXPECT_FALSE(second->Func_Host("127.0.0.1", port, Protocol::E_TCP));
    EXPECT_TRUE(HasPrefix(log, Enum_LogLevel::E_Warning, "Socket bind on port " + std::to_string(port) + " error: "))
        << log.Text();
    // The new server takes clients.
    auto next = ConnectionRaw::Func__New();
    ASSERT_TRUE(next->Func_Connect("127.0.0.1", port, Protocol::E_TCP));
    ASSERT_TRUE(TickUntil([&] { return bool(again->Func_Accept()); }, { next.Ptr() }));
}

// One connection fills the buffers all connections share with the start of a frame it never finishes; the next read
// of another connection closes the one that filled them, and the other goes on.
TEST(ConnectionRaw, TheSharedLimitClosesTheConnectionThatFilledTheBuffers)
{
    constexpr int kLimit = 16384;
    setenv("QEN_NETWORK_BUFFER_LIMIT", std::to_string(kLimit).c_str(), 1);
    const std::string header = Frame(3, std::string(100000, 'x')).substr(0, 9);
    PythonPeer flood({ "tcp-stream", Hex(header), std::to_string(kLimit - 9) });
    auto filling = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    ASSERT_TRUE(filling->Func_Connect("127.0.0.1", flood.Port(), Protocol::E_TCP));
    ASSERT_TRUE(TickUntil([&] { return filling->BufferReceive.Get_Size() == kLimit; }, { filling.Ptr() }))
        << filling->BufferReceive.Get_Size();
    EXPECT_EQ(log.Count(), 0u) << log.Text();

    PythonPeer quiet({ "tcp-send", Hex(Frame(4, "still here")), "0.01" });
    auto other = ConnectionRaw::Func__New();
    ASSERT_TRUE(other->Func_Connect("127.0.0.1", quiet.Port(), Protocol::E_TCP));
    const bool received = TickUntil([&] { return other->Func_ReceiveMessage(); }, { other.Ptr(), filling.Ptr() }, 10);
    unsetenv("QEN_NETWORK_BUFFER_LIMIT");
    ASSERT_TRUE(received) << log.Text();
    EXPECT_EQ(other->ReceivedMessageData.Get_Data(), "still here");
    EXPECT_NE(other->GetSocket(), Platform::kNoSocket);
    EXPECT_EQ(filling->GetSocket(), Platform::kNoSocket);
    EXPECT_EQ(filling->BufferReceive.Get_Size(), 0) << "what it held is given back";
    const std::vector<QEN::LogRecord> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u) << log.Text();
    EXPECT_EQ(entries[0].level, Enum_LogLevel::E_Error);
    EXPECT_EQ(entries[0].message, "Receive buffers limit reached on 127.0.0.1:" + std::to_string(flood.Port()) + ".");
}

// A stream that carries frames is refused as soon as a header arrives that no sender makes (here a length of 2 GiB),
// whole frames before it still being taken; the bytes the peer streams behind it are never read in. A connection
// whose frames nobody asked for reads what comes.
TEST(ConnectionRaw, AFrameHeaderPastTheLimitIsRefusedWhenItArrives)
{
    const std::string huge = Int32(0x7FFFFFFF) + std::string("\x05", 1) + Int32(0x7FFFFFF6);
    constexpr int64_t kStreamed = 64 << 20;
    const struct {
        const char* name;
        std::string head;
        int64_t streamed;
        bool marked; // frames expected, as the RPC connection marks its channels
        bool takes; // the test takes frames, as a script that reads messages
        int frames; // taken before the refusal; -1: no refusal, everything is read
    } cases[] = {
        { "2 GiB prefix on an RPC channel", huge, kStreamed, true, false, 0 },
        { "2 GiB prefix where frames are taken", huge, kStreamed, false, true, 0 },
        { "2 GiB prefix behind two frames", Frame(1, "one") + Frame(2, "two") + huge, kStreamed, false, true, 2 },
        { "bytes nobody reads as frames", "HTTP/1.1 200 OK\r\n", 1 << 20, false, false, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PythonPeer peer({ "tcp-stream", Hex(c.head), std::to_string(c.streamed) });
        auto connection = ConnectionRaw::Func__New();
        if (c.marked)
            connection->ExpectFrames();
        // A script asks for messages in every frame, from before the first bytes come.
        if (c.takes)
            EXPECT_FALSE(connection->Func_ReceiveMessage());
        QEN::LogCapture log;
        ASSERT_TRUE(connection->Func_Connect("127.0.0.1", peer.Port(), Protocol::E_TCP));
        const int64_t whole = int64_t(c.head.size()) + c.streamed;
        int taken = 0;
        ASSERT_TRUE(TickUntil(
            [&] {
                while (c.takes && connection->Func_ReceiveMessage())
                    ++taken;
                return connection->GetSocket() == Platform::kNoSocket || connection->TotalBytesReceived == whole;
            },
            { connection.Ptr() }, 30));
        const std::string refusal = "Invalid message frame from 127.0.0.1:" + std::to_string(peer.Port()) + ".";
        if (c.frames < 0) {
            EXPECT_EQ(connection->TotalBytesReceived, whole);
            EXPECT_EQ(log.Count(), 0u) << log.Text();
            continue;
        }
        EXPECT_EQ(taken, c.frames);
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, refusal)) << log.Text();
        EXPECT_EQ(connection->GetSocket(), Platform::kNoSocket);
        EXPECT_EQ(connection->BufferReceive.Get_Size(), 0);
        // What one read takes from the socket at most: far below what the peer streamed.
        EXPECT_LT(connection->TotalBytesReceived, 16 << 20);
    }
}

// Frames are weighed against the limit all connections share when their headers arrive: four peers each send a
// frame of 20000 bytes with room for three, and the one whose header finds no room left is refused at once, while
// the three admitted arrive whole; a frame that the limit can never hold is refused behind a whole frame, which is
// still taken.
TEST(ConnectionRaw, FramesAreWeighedAgainstTheSharedLimitWhenTheirHeadersArrive)
{
    constexpr int kLimit = 65536;
    setenv("QEN_NETWORK_BUFFER_LIMIT", std::to_string(kLimit).c_str(), 1);
    const std::string header = Frame(3, std::string(20000, 'x')).substr(0, 9);
    std::vector<std::unique_ptr<PythonPeer>> peers;
    std::vector<QEN::StrongPtr<ConnectionRaw>> connections;
    QEN::LogCapture log;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(std::make_unique<PythonPeer>(std::vector<std::string> { "tcp-stream", Hex(header), "20000" }));
        connections.push_back(ConnectionRaw::Func__New());
        connections.back()->ExpectFrames();
        ASSERT_TRUE(connections.back()->Func_Connect("127.0.0.1", peers.back()->Port(), Protocol::E_TCP));
    }
    auto settled = [&] {
        for (const auto& connection : connections)
            if (connection->GetSocket() != Platform::kNoSocket && connection->BufferReceive.Get_Size() < 20009)
                return false;
        return true;
    };
    const bool done = TickUntil(
        settled, { connections[0].Ptr(), connections[1].Ptr(), connections[2].Ptr(), connections[3].Ptr() }, 20);
    ASSERT_TRUE(done) << log.Text();
    int whole = 0;
    std::vector<int> refused;
    for (size_t i = 0; i < connections.size(); ++i) {
        if (connections[i]->Func_ReceiveMessage()) {
            ++whole;
            EXPECT_EQ(connections[i]->ReceivedMessageData.Get_Size(), 20000);
        } else {
            refused.push_back(peers[i]->Port());
            EXPECT_EQ(connections[i]->GetSocket(), Platform::kNoSocket);
            EXPECT_EQ(connections[i]->BufferReceive.Get_Size(), 0) << "what it held is given back";
            EXPECT_LT(connections[i]->TotalBytesReceived, 20009) << "refused before its bytes were all read";
        }
    }
    EXPECT_EQ(whole, 3);
    ASSERT_EQ(refused.size(), 1u) << log.Text();
    const std::vector<QEN::LogRecord> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u) << log.Text();
    EXPECT_EQ(entries[0].level, Enum_LogLevel::E_Warning);
    EXPECT_EQ(entries[0].message,
        "Message frame of 20009 bytes from 127.0.0.1:" + std::to_string(refused[0])
            + " passes the receive buffers limit.");

    // Alone, behind a whole frame, a frame past the limit: the whole one is taken, the rest never read in.
    const std::string behind = Frame(1, "one") + Frame(2, std::string(kLimit, 'x')).substr(0, 9);
    PythonPeer peer({ "tcp-stream", Hex(behind), std::to_string(kLimit) });
    auto connection = ConnectionRaw::Func__New();
    connection->ExpectFrames();
    QEN::LogCapture later;
    ASSERT_TRUE(connection->Func_Connect("127.0.0.1", peer.Port(), Protocol::E_TCP));
    ASSERT_TRUE(TickUntil([&] { return connection->GetSocket() == Platform::kNoSocket; }, { connection.Ptr() }));
    unsetenv("QEN_NETWORK_BUFFER_LIMIT");
    ASSERT_TRUE(connection->Func_ReceiveMessage());
    EXPECT_EQ(connection->ReceivedMessageData.Get_Data(), "one");
    EXPECT_FALSE(connection->Func_ReceiveMessage());
    EXPECT_EQ(connection->BufferReceive.Get_Size(), 0);
    EXPECT_TRUE(later.Contains(Enum_LogLevel::E_Warning,
        "Message frame of " + std::to_string(kLimit + 9) + " bytes from 127.0.0.1:" + std::to_string(peer.Port())
            + " passes the receive buffers limit."))
        << later.Text();
    EXPECT_EQ(later.Count(), 1u) << later.Text();
}

TEST(ConnectionRaw, HostedUdpReceivesAndDropsEmptyDatagrams)
{
    auto host = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    ASSERT_TRUE(host->Func_Host("127.0.0.1", 0, Protocol::E_UDP));
    const int port = host->Port;
    EXPECT_FALSE(host->Listening);
    PythonPeer sender({ "udp-send", std::to_string(port), "", Hex(Frame(4, "after")) });
    ASSERT_TRUE(TickUntil([&] { return host->Func_ReceiveMessage(); }, { host.Ptr() }));
    EXPECT_EQ(host->ReceivedMessageID, 4);
    EXPECT_EQ(host->ReceivedMessageData.Get_Data(), "after");
    EXPECT_NE(host->GetSocket(), Platform::kNoSocket);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// All receive buffers together stay within the limit of the setting: a datagram that would pass it is dropped with an
// Error, the next one that fits is read, and the socket stays open.
TEST(ConnectionRaw, ADatagramBeyondTheBuffersLimitIsDropped)
{
    auto host = ConnectionRaw::Func__New();
    setenv("QEN_NETWORK_BUFFER_LIMIT", "64", 1);
    QEN::LogCapture log;
    ASSERT_TRUE(host->Func_Host("127.0.0.1", 0, Protocol::E_UDP));
    const int port = host->Port;
    PythonPeer sender({ "udp-send", std::to_string(port), Hex(Frame(4, String(100, 'x'))), Hex(Frame(5, "fits")) });
    ASSERT_TRUE(TickUntil([&] { return host->Func_ReceiveMessage(); }, { host.Ptr() }));
    unsetenv("QEN_NETWORK_BUFFER_LIMIT");
    EXPECT_EQ(host->ReceivedMessageID, 5);
    EXPECT_EQ(host->ReceivedMessageData.Get_Data(), "fits");
    EXPECT_NE(host->GetSocket(), Platform::kNoSocket);
    EXPECT_TRUE(log.Contains(
        Enum_LogLevel::E_Error, "Receive buffers limit reached on 127.0.0.1:" + std::to_string(port) + "."))
        << log.Text();
}

// The shared limit holds what is in memory: a clone (never listed) and a connection a script took off the list still
// count, and the one holding the most unread bytes is found among them.
TEST(ConnectionRaw, EveryLiveReceiveBufferCountsTowardsTheSharedLimit)
{
    const int64_t before = Networking::BufferedReceiveBytes();
    auto listed = ConnectionRaw::Func__New();
    auto unlisted = ConnectionRaw::Func__New();
    listed->BufferReceive.WriteRawData("0123456789", 10);
    unlisted->BufferReceive.WriteRawData(String(300, 'u').data(), 300);
    unlisted->BufferReceiveOffset = 100;
    auto clone = QEN::StaticCast<ConnectionRaw>(listed->AbstractClone());
    clone->BufferReceive.Func_Clear();
    clone->BufferReceive.WriteRawData(String(1000, 'c').data(), 1000);
    for (int32_t index = 0; index < int32_t(Networking::Connection::Connections.size()); ++index) {
        if (Networking::Connection::Connections[size_t(index)].lock().Ptr() == unlisted.Ptr()) {
            Networking::Connection::Connections.RemoveAt(index);
            break;
        }
    }
    // Unread bytes: 10 of the listed one, 200 of the unlisted one, 1000 of the clone.
    EXPECT_EQ(Networking::BufferedReceiveBytes() - before, 10 + 200 + 1000);
    EXPECT_EQ(Networking::LargestReceiveBuffer(), clone.Ptr());
    clone = nullptr;
    EXPECT_EQ(Networking::BufferedReceiveBytes() - before, 10 + 200);
    EXPECT_EQ(Networking::LargestReceiveBuffer(), unlisted.Ptr());
}

TEST(ConnectionRaw, RelayClientsOnOneAddressGetTheirOwnDatagrams)
{
    auto host = ConnectionRaw::Func__New();
    ASSERT_TRUE(host->Func_Host("127.0.0.1", 0, Protocol::E_UDP));
    const int port = host->Port;
    PythonPeer echo({ "udp-echo" });
    auto a = ConnectionRaw::Func__New();
    auto b = ConnectionRaw::Func__New();
    auto c = ConnectionRaw::Func__New();
    a->Protocol = b->Protocol = c->Protocol = Protocol::E_UDP;
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    PythonPeer senderB({ "udp-send", std::to_string(port), Hex(Frame(2, "to b")) });
    PythonPeer senderC({ "udp-send", std::to_string(port), Hex(Frame(3, "to c")) });
    a->AttachRelay(host, { loopback, uint16_t(echo.Port()) });
    b->AttachRelay(host, { loopback, uint16_t(senderB.Port()) });
    c->AttachRelay(host, { loopback, uint16_t(senderC.Port()) });
    ASSERT_EQ(host->RelayReceive.size(), 3u);
    // a sends through the host's socket; the echo comes back to the host and is routed to a.
    Root::StreamMemory payload = Payload("to a");
    a->Func_SendMessage(1, payload, {});
    std::map<ConnectionRaw*, std::string> got;
    ASSERT_TRUE(TickUntil(
        [&] {
            for (ConnectionRaw* client : { a.Ptr(), b.Ptr(), c.Ptr() }) {
                if (client->Func_ReceiveMessage())
                    got[client] = client->ReceivedMessageData.Get_Data();
            }
            return got.size() == 3;
        },
        { a.Ptr(), host.Ptr() }));
    EXPECT_EQ(got[a.Ptr()], "to a");
    EXPECT_EQ(got[b.Ptr()], "to b");
    EXPECT_EQ(got[c.Ptr()], "to c");
    EXPECT_EQ(host->BufferReceive.Get_Size(), 0);
    EXPECT_GT(host->TotalBytesReceived, 0);
    host->Func_Close();
    EXPECT_TRUE(host->RelayReceive.empty());
}

TEST(ConnectionRaw, AnIdleRelayClientStillSendsWhatItQueuesLater)
{
    // Larger than a small read and not one repeated byte, so that a cut or shifted datagram shows.
    std::string large(5000, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + i / 251);
    // A relay client as the server makes them (a socket of its own, never used), and one with no socket at all.
    for (const bool ownSocket : { true, false }) {
        SCOPED_TRACE(ownSocket ? "own socket" : "no socket");
        auto host = ConnectionRaw::Func__New();
        ASSERT_TRUE(host->Func_Host("127.0.0.1", 0, Protocol::E_UDP));
        PythonPeer echo({ "udp-echo" });
        auto client = ConnectionRaw::Func__New();
        if (ownSocket)
            ASSERT_TRUE(client->Func_Create(Protocol::E_UDP));
        client->Protocol = Protocol::E_UDP;
        client->AttachRelay(host, { htonl(INADDR_LOOPBACK), uint16_t(echo.Port()) });
        for (const std::string& text : { std::string("first"), large, std::string("after idle ticks") }) {
            Root::StreamMemory payload = Payload(text);
            client->Func_SendMessage(1, payload, {});
            std::string got;
            ASSERT_TRUE(TickUntil(
                [&] {
                    if (client->Func_ReceiveMessage())
                        got = client->ReceivedMessageData.Get_Data();
                    return !got.empty();
                },
                { client.Ptr(), host.Ptr() }));
            EXPECT_EQ(got, text);
            EXPECT_EQ(client->BufferSend.Get_Size(), client->BufferSendOffset);
            // Ticks with nothing to send in between.
            for (int i = 0; i < 5; ++i) {
                client->Func_Tick();
                host->Func_Tick();
            }
        }
        EXPECT_EQ(host->BufferReceive.Get_Size(), 0);
        host->Func_Close();
    }
}

TEST(ConnectionRaw, VerboseLoggingTellsEachStep)
{
    PythonPeer peer({ "tcp-reset" });
    Root::gSystemLogOptions.LogNetworkingVerbose = true;
    auto connection = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    ASSERT_TRUE(connection->Func_Connect("127.0.0.1", peer.Port(), Protocol::E_TCP));
    const std::string endpoint = "127.0.0.1:" + std::to_string(peer.Port());
    const std::string frame = Frame(5, "abc");
    connection->BufferReceive.WriteRawData(frame.data(), 10);
    EXPECT_FALSE(connection->Func_ReceiveMessage());
    ASSERT_TRUE(peer.Wait());
    ASSERT_TRUE(TickUntil([&] { return connection->GetSocket() == Platform::kNoSocket; }, { connection.Ptr() }));
    Root::gSystemLogOptions.LogNetworkingVerbose = false;
    for (const auto& [level, text] : std::vector<std::pair<Enum_LogLevel, std::string>> {
             { Enum_LogLevel::E_Debug, "Attempting to connect: " + endpoint },
             { Enum_LogLevel::E_Debug, "Received partial message: 10 of 12" },
             { Enum_LogLevel::E_Verbose, "Remote socket disconnected." },
             { Enum_LogLevel::E_Debug, "Closing connection: " + endpoint } })
        EXPECT_TRUE(log.Contains(level, text)) << text << "\n" << log.Text();
}

// Once a client of a server has had its frames taken, the clients the server accepts later are checked from their
// first byte, before a script has asked them for anything.
TEST(ConnectionRaw, AServerWhoseClientTakesFramesChecksTheNextClientsFromTheStart)
{
    auto host = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    ASSERT_TRUE(host->Func_Host("127.0.0.1", 0, Protocol::E_TCP));
    const int port = host->Port;
    auto first = ConnectionRaw::Func__New();
    ASSERT_TRUE(first->Func_Connect("127.0.0.1", port, Protocol::E_TCP));
    QEN::StrongPtr<ConnectionRaw> accepted;
    ASSERT_TRUE(TickUntil(
        [&] {
            accepted = host->Func_Accept();
            return bool(accepted);
        },
        { first.Ptr() }));
    EXPECT_FALSE(accepted->Func_ReceiveMessage());

    auto second = ConnectionRaw::Func__New();
    ASSERT_TRUE(second->Func_Connect("127.0.0.1", port, Protocol::E_TCP));
    const std::string huge = Int32(0x7FFFFFFF) + std::string("\x05", 1) + Int32(0x7FFFFFF6);
    second->Func_SendString(huge + std::string(32 << 20, '\0'), {});
    QEN::StrongPtr<ConnectionRaw> later;
    ASSERT_TRUE(TickUntil(
        [&] {
            second->Func_Tick();
            if (!later)
                later = host->Func_Accept();
            if (later)
                later->Func_Tick();
            return later && later->GetSocket() == Platform::kNoSocket;
        },
        {}, 20));
    EXPECT_TRUE(log.Contains(
        Enum_LogLevel::E_Warning, "Invalid message frame from 127.0.0.1:" + std::to_string(later->Port) + "."))
        << log.Text();
    EXPECT_LT(later->TotalBytesReceived, 16 << 20);
}
