// Not a test: the round trip of an RPC call (client SendRPC, server dispatch, the server's answering call, client
// dispatch) between two connections in this process with the ticks driven back to back, over TCP and over UDP,
// beside a raw TCP ping-pong of the same frame bytes over non-blocking sockets polled in one thread.
#include "API/Networking/ConnectionRPC.h"
#include "API/Root/tree/APINode.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using Networking::ConnectionRPC;

namespace {

using Node = QEN::StrongPtr<Root::APINode>;

int g_pongs = 0;
Node g_ping, g_pong, g_pingUdp, g_pongUdp;

void Answer(Root::Stream&, void*, void*)
{
    const Node function = ConnectionRPC::Get_ReceivedMessageFunction();
    Root::StreamMemory arguments;
    arguments.Func_WriteInt(1);
    ConnectionRPC::Get_ReceivedMessageConnection()->Func_SendRPC(
        function == g_ping ? g_pong : g_pongUdp, arguments, Root::StreamMemory());
}

void Count(Root::Stream&, void*, void*)
{
    ++g_pongs;
}

Node Function(const char* name, int32_t flags, Root::APINode::ScripterCallerType caller)
{
    Node node = Root::APINode::Func__New();
    node->Name = name;
    node->NetworkFlags = flags;
    node->ScripterCaller = caller;
    ConnectionRPC::Func_RegisterNetworkFunction(node);
    return node;
}

void TickAll()
{
    std::vector<QEN::StrongPtr<Networking::Connection>> all;
    for (const auto& entry : Networking::Connection::Connections)
        if (auto connection = entry.lock())
            all.push_back(connection);
    for (const auto& connection : all)
        connection->Func_Tick();
}

// Hosts the server on the port the system gives its stream (its datagram socket takes the same number, which another
// program may hold: then a new port is tried). The port, or 0.
int HostOnSystemPort(ConnectionRPC& server)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (server.Func_Host("127.0.0.1", 0) && server.ConnectionTCP)
            return server.ConnectionTCP->Port;
        server.Func_Close();
    }
    return 0;
}

void RpcRoundTrip(benchmark::State& state, bool udp)
{
    if (!g_ping) {
        const int32_t reliable
            = ConnectionRPC::kServer | ConnectionRPC::kClient | ConnectionRPC::kOrdered | ConnectionRPC::kGuaranteed;
        const int32_t plain = ConnectionRPC::kServer | ConnectionRPC::kClient;
        g_ping = Function("Ping", reliable, &Answer);
        g_pong = Function("Pong", reliable, &Count);
        g_pingUdp = Function("PingUdp", plain, &Answer);
        g_pongUdp = Function("PongUdp", plain, &Count);
    }
    auto server = ConnectionRPC::Func__New();
    auto client = ConnectionRPC::Func__New();
    const int port = HostOnSystemPort(*server);
    client->Func_Connect("127.0.0.1", port);
    for (int tick = 0; tick < 100000 && !(client->CanUDP && !server->Clients.empty() && server->Clients[0]->CanUDP);
         ++tick)
        TickAll();
    if (!client->CanUDP) {
        state.SkipWithError("no hand-shake");
        return;
    }
    for (auto _ : state) {
        const int before = g_pongs;
        Root::StreamMemory arguments;
        arguments.Func_WriteInt(1);
        client->Func_SendRPC(udp ? g_pingUdp : g_ping, arguments, Root::StreamMemory());
        while (g_pongs == before)
            TickAll();
    }
    client->Func_Close();
    server->Func_Close();
    Networking::Connection::Connections.clear();
}

void BM_RpcRoundTripTcp(benchmark::State& state)
{
    RpcRoundTrip(state, false);
}

void BM_RpcRoundTripUdp(benchmark::State& state)
{
    RpcRoundTrip(state, true);
}

// The same 19 bytes (frame header, function id, length and one integer) both ways over two non-blocking sockets.
void BM_RawTcpPingPong(benchmark::State& state)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, 1);
    const int a = socket(AF_INET, SOCK_STREAM, 0);
    connect(a, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int b = accept(listener, nullptr, nullptr);
    for (int s : { a, b }) {
        fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
        const int one = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    char message[19] = {};
    char received[64];
    auto hop = [&](int from, int to) {
        send(from, message, sizeof message, MSG_NOSIGNAL);
        size_t got = 0;
        while (got < sizeof message) {
            pollfd entry { to, POLLIN, 0 };
            poll(&entry, 1, 1000);
            const ssize_t count = recv(to, received, sizeof received, 0);
            if (count > 0)
                got += size_t(count);
        }
    };
    for (auto _ : state) {
        hop(a, b);
        hop(b, a);
    }
    close(a);
    close(b);
    close(listener);
}

} // namespace

BENCHMARK(BM_RawTcpPingPong)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RpcRoundTripTcp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RpcRoundTripUdp)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
