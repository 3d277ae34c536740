// The HTTP client's reading of its responses out of the raw connection's receive buffer, as its tick does it: the
// first byte gives the number of queued requests (1 to 4) and which of them are HEAD requests, the second how many
// bytes arrive per tick (1 to 256, more where that would take over a thousand ticks), the rest is what the server
// sends. Once all of it arrived the transport ends. A malformed response fails its request with its cause, and the
// bytes after it arrive on the connection made again. Checked after every tick: a request that left the queue was
// either received or failed with a cause, a received body is no longer than what arrived, and the buffer's read
// position stays within the buffer.
#include "ModuleFuzzTree.h"

#include "API/Networking/ConnectionHTTP.h"
#include "API/Networking/ConnectionRaw.h"
#include "API/Networking/RequestResult.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseAllModulesTree();
    if (size < 2 || size > (1 << 20))
        return 0;
    const size_t count = 1 + data[0] % 4;
    const char* bytes = reinterpret_cast<const char*>(data) + 2;
    const size_t total = size - 2;
    // At most about a thousand ticks, so that a long input still runs fast.
    const size_t step = std::max<size_t>(1 + size_t(data[1]), total / 1024 + 1);

    QEN::StrongPtr<Networking::ConnectionHTTP> http = Networking::ConnectionHTTP::Func__New();
    QEN::StrongPtr<Networking::ConnectionRaw> raw = Networking::ConnectionRaw::Func__New();
    http->ConnectionTCP = raw;
    http->Hostname = "fuzz.test";
    std::vector<QEN::StrongPtr<Networking::RequestResult>> requests;
    for (size_t i = 0; i < count; ++i) {
        QEN::StrongPtr<Networking::RequestResult> request = Networking::RequestResult::Func__New();
        request->RequestText
            = String((data[0] >> (4 + i)) & 1 ? "HEAD" : "GET") + " / HTTP/1.1\r\nHost: fuzz.test\r\n\r\n";
        request->Connection = http;
        http->Requests.push_back(request);
        requests.push_back(request);
    }

    size_t arrived = 0;
    for (size_t tick = 0; tick <= total / step + 2 && !http->Requests.empty(); ++tick) {
        const size_t piece = std::min(step, total - arrived);
        const bool ended = arrived == total;
        if (!ended) {
            // The bytes the raw connection's own tick would have appended.
            raw->BufferReceive.Set_Seek(raw->BufferReceive.Get_Size());
            raw->BufferReceive.WriteRawData(bytes + arrived, piece);
            arrived += piece;
            // An open transport that just finished connecting: the tick writes the requests, then reads.
            raw->StatusSend = true;
            http->Connected = false;
        } else {
            // Without a socket the transport reads as ended: what the buffer holds is read with the end known.
            http->Connected = true;
        }
        const size_t queued = http->Requests.size();
        http->Func_Tick();
        const int64_t offset = raw->BufferReceiveOffset;
        if (offset < 0 || offset > raw->BufferReceive.Get_Size())
            Fail("the receive buffer's read position left the buffer");
        if (http->Requests.size() > queued)
            Fail("the queue grew while responses were read");
        for (const QEN::StrongPtr<Networking::RequestResult>& request : requests) {
            const bool queuedStill
                = std::find(http->Requests.begin(), http->Requests.end(), request) != http->Requests.end();
            if (request->Received && !request->Failure.empty())
                Fail("a request was both received and failed");
            if (!queuedStill && !request->Received && request->Failure.empty())
                Fail("a request left the queue without its response or a cause");
            if (!request->Failure.empty() && request->Failure.find(": .") != String::npos)
                Fail("a request failed without its cause");
            if (request->ResponseText.size() > arrived)
                Fail("a body is longer than the bytes that arrived");
        }
        if (ended)
            break;
    }
    // The requests point back at the connection; the queue lets go of them first.
    http->Requests.clear();
    return 0;
}
