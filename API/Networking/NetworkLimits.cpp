// The process-wide limits on what peers declare and send, and the totals they are held against.
#include "API/Networking/NetworkLimits.h"

#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/ConnectionRaw.h"
#include "API/Root/resources/RFMemoryFiles.h"

#include <cstdlib>

namespace Networking {

namespace {

constexpr int64_t kDefaultLimit = int64_t(1) << 30;

int64_t Setting(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return kDefaultLimit;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end && *end == '\0' && value > 0 ? int64_t(value) : kDefaultLimit;
}

} // namespace

int64_t TransferLimit()
{
    return Setting("QEN_NETWORK_TRANSFER_LIMIT");
}

int64_t BufferLimit()
{
    return Setting("QEN_NETWORK_BUFFER_LIMIT");
}

int64_t PendingMemoryBytes(const PendingResource* except)
{
    int64_t total = 0;
    for (const QEN::WeakPtr<Connection>& entry : Connection::Connections) {
        const QEN::StrongPtr<Connection> connection = entry.lock();
        const auto* rpc = dynamic_cast<const ConnectionRPC*>(connection.Ptr());
        if (!rpc)
            continue;
        for (const PendingResource& record : rpc->PendingResourcesReceive) {
            if (&record == except)
                continue;
            if (const QEN::StrongPtr<Root::RFMemoryFiles> memory = record.RFMemoryFiles.lock())
                for (Root::ResourceMemoryFile& file : memory->Files)
                    total += file.Stream.Get_Size();
        }
    }
    return total;
}

int64_t UnreadReceiveBytes(ConnectionRaw& connection)
{
    return connection.BufferReceive.Get_Size() - connection.BufferReceiveOffset;
}

// Both walks take the live raw connections, not the script-visible list: a script may drop an entry from that list
// while its buffer stays in memory, and each read asks for the total, so it costs no lock or cast per connection.
int64_t BufferedReceiveBytes()
{
    int64_t total = 0;
    for (ConnectionRaw* raw : ConnectionRaw::Live())
        total += UnreadReceiveBytes(*raw) + raw->KeptReceivedBytes();
    return total;
}

int64_t AwaitedReceiveBytes(ConnectionRaw* except)
{
    int64_t total = 0;
    for (ConnectionRaw* raw : ConnectionRaw::Live())
        if (raw != except)
            total += raw->AwaitedFrameBytes();
    return total;
}

ConnectionRaw* LargestReceiveBuffer()
{
    ConnectionRaw* largest = nullptr;
    int64_t most = 0;
    for (ConnectionRaw* raw : ConnectionRaw::Live()) {
        if (UnreadReceiveBytes(*raw) > most) {
            largest = raw;
            most = UnreadReceiveBytes(*raw);
        }
    }
    return largest;
}

} // namespace Networking
