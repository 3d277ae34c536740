// Not a test: a 64 MiB memory-file resource transferred between two RPC connections in this process with the ticks
// driven back to back, beside 64 MiB written through a loopback TCP pair in 128 KiB writes, polled in one thread.
#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/NetworkingModule.h"
#include "API/Networking/RFNetworkFiles.h"
#include "API/Root/RootModule.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/SystemInfo.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using Networking::ConnectionRPC;
using Networking::RFNetworkFiles;

namespace {

// Two benchmarks move the same number of bytes in each iteration, so their reported rates can be
// set side by side. ResourceTransfer builds the API tree once, joins a server and a client by
// ticking them, then in each iteration makes a fresh receiving resource and ticks until the
// client's pending list is empty. RawLoopback pushes the bytes through plain send and recv calls.
// Neither starts a thread: the waiting loops themselves drive the work.
constexpr size_t kBytes = size_t(64) << 20;
constexpr size_t kWrite = size_t(128) << 10;

String ReadText(const char* path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void UseTree()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, so the tree and the registrations are made on the first call only.
    if (QEN::gAPI)
        return;
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadText((QENTest::SourceFolder() + "/API/Root/Root.xml").c_str()));
    QEN::gAPI->ReadPluginText(ReadText((QENTest::SourceFolder() + "/API/Networking/Networking.xml").c_str()));
    QEN::gAPI->ResolveIntrinsics();
    QEN::gAPI->SpawnNode(QEN::gAPI->mRootNode);
    Root::RegisterTypes();
    Networking::RegisterTypes();
    Networking::RegisterMembers();
    Root::MakeFormatPrototypes();
    // No editor cache: the transfer alone is measured.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    Root::SystemInfo::TickInterval = 0.0;
}

// Hosts the server on the port the system gives its stream (its datagram socket takes the same number, which another
// program may hold: then a new port is tried). The port, or 0.
int HostOnSystemPort(ConnectionRPC& server)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (server.Func_Host("127.0.0.1", 0) && server.ConnectionTCP)
            return server.ConnectionTCP->Port;
        // Closed even when hosting succeeded without a stream, so the next attempt starts after a
        // close.
        server.Func_Close();
    }
    return 0;
}

// The list holds weak entries. Those still alive are locked into a local vector first, so a tick
// that changes the list can't upset the loop, and each connection lives until the round ends. One
// added during a round waits for the next.
void TickAll()
{
    std::vector<QEN::StrongPtr<Networking::Connection>> all;
    for (const auto& entry : Networking::Connection::Connections)
        if (auto connection = entry.lock())
            all.push_back(connection);
    for (const auto& connection : all)
        connection->Func_Tick();
}

void ResourceTransfer(benchmark::State& state)
{
    UseTree();
    QEN::StrongPtr<ConnectionRPC> server = ConnectionRPC::Func__New();
    QEN::StrongPtr<ConnectionRPC> client = ConnectionRPC::Func__New();
    const int port = HostOnSystemPort(*server);
    client->Func_Connect("127.0.0.1", port);
    // Both ends must be ready, because Clients[0] is read straight after the loop.
    while (!client->Connected || server->Clients.empty())
        TickAll();
    QEN::StrongPtr<ConnectionRPC> creator = server->Clients[0];
    QEN::StrongPtr<Root::Resource> created = Root::Resource::Func__New();
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    memory->Files.resize(1);
    memory->Files[0].Stream.Set_Data(String(kBytes, 'x'));
    created->AddFormat(memory);
    creator->Func_PrepareResource(created, true);
    creator->Func_PrepareResource(created, false);
    // Only the memory format was added by hand; the network format that every receiver copies from
    // is looked up after the two prepare calls.
    QEN::StrongPtr<RFNetworkFiles> served = created->FindFormatAs<RFNetworkFiles>();
    for (auto _ : state) {
        state.PauseTiming();
        QEN::StrongPtr<Root::Resource> received = Root::Resource::Func__New();
        QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
        // The file list and ManagedID are copied directly from the served format, so the timed
        // part doesn't include sending a description of the resource.
        format->Files = served->Files;
        format->ManagedID = served->ManagedID;
        format->Managed = true;
        received->AddFormat(format);
        // Func_Initialize runs with the client as the current message connection, which is cleared
        // straight after so that it doesn't stay set during the ticks.
        ConnectionRPC::Set_ReceivedMessageConnection(client);
        format->Func_Initialize();
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
        received->AddFormat(target);
        state.ResumeTiming();
        format->Func_Export(target);
        while (!client->PendingResourcesReceive.empty())
            TickAll();
        benchmark::DoNotOptimize(target->Files[0].Stream.Get_Data().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void RawLoopback(benchmark::State& state)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the system choose, so the chosen port is read back for connect.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, 1);
    const int writer = socket(AF_INET, SOCK_STREAM, 0);
    connect(writer, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int reader = accept(listener, nullptr, nullptr);
    // Made non-blocking only now, so connect and accept could wait. A blocking send on a full
    // buffer would stall for good, since this same thread does the reading.
    fcntl(writer, F_SETFL, O_NONBLOCK);
    fcntl(reader, F_SETFL, O_NONBLOCK);
    const String data(kWrite, 'x');
    String received(kWrite, '\0');
    for (auto _ : state) {
        size_t sent = 0;
        size_t got = 0;
        size_t offset = 0;
        while (got < kBytes) {
            if (sent < kBytes) {
                // A short write resumes inside the block: after 100,000 of 131,072 bytes the next
                // send offers 31,072. kBytes is a whole number of blocks (512), so the total sent
                // can't pass it.
                const ssize_t count = send(writer, data.data() + offset, kWrite - offset, MSG_NOSIGNAL);
                if (count > 0) {
                    offset += size_t(count);
                    sent += size_t(count);
                    if (offset == kWrite)
                        offset = 0;
                }
            }
            const ssize_t count = recv(reader, received.data(), received.size(), 0);
            if (count > 0)
                got += size_t(count);
            else
                poll(nullptr, 0, 0);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    close(writer);
    close(reader);
    close(listener);
}

} // namespace

// Rates use wall-clock time rather than this thread's CPU time, so time spent waiting counts too.
BENCHMARK(ResourceTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
