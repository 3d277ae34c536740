// Download rate of the HTTP client from the local python3 server, 64 MiB by length and in chunks, with the tick
// running as the frame tick runs it; curl's rate for the same URL in the same run is given beside it.
// Not a test: run it by hand from a release build.
#include "API/Networking/ConnectionHTTP.h"

#include "ChildProcess.h"
#include "TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int64_t kBodyBytes = 64 << 20;

NetTest::ChildProcess& Server()
{
    static std::unique_ptr<NetTest::ChildProcess> server;
    if (!server) {
        server = std::make_unique<NetTest::ChildProcess>(
            std::vector<std::string> { "python3", QENTest::SourceFolder() + "/tests/API/Networking/http_peer.py" });
        server->WaitFor("\n");
    }
    return *server;
}

std::string Url(const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(std::atoi(Server().Output().c_str())) + path;
}

double CurlRate(const std::string& url)
{
    const std::string command = "curl -s -o /dev/null -w '%{speed_download}' '" + url + "'";
    FILE* pipe = popen(command.c_str(), "r");
    double rate = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &rate) != 1)
            rate = 0;
        pclose(pipe);
    }
    return rate;
}

void Download(benchmark::State& state, const std::string& path)
{
    const int port = std::atoi(Server().Output().c_str());
    for (auto _ : state) {
        auto http = Networking::ConnectionHTTP::Func__New();
        http->Func_Connect("127.0.0.1", port, false);
        Root::StreamMemory empty;
        auto request = http->Func_SendRequest("GET", path, {}, {}, empty);
        while (!request->Received) {
            http->ConnectionTCP->Func_Tick();
            http->Func_Tick();
        }
        if (int64_t(request->ResponseText.size()) != kBodyBytes)
            state.SkipWithError("short body");
    }
    state.SetBytesProcessed(state.iterations() * kBodyBytes);
    state.counters["curl_bytes_per_second"] = CurlRate(Url(path));
}

void ByLength(benchmark::State& state)
{
    Download(state, "/big/" + std::to_string(kBodyBytes));
}

void Chunked(benchmark::State& state)
{
    Download(state, "/bigchunked/" + std::to_string(kBodyBytes));
}

BENCHMARK(ByLength)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Chunked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
