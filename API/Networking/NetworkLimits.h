// Networking::NetworkLimits: what peers together may make this process hold, beyond the limits of a single file or
// frame. Both limits are environment settings in bytes, read at each check.
#pragma once

#include <cstdint>

namespace Networking {

class ConnectionRaw;
class PendingResource;

// QEN_NETWORK_TRANSFER_LIMIT, 1 GiB unless set: the memory files of one transfer being received, and of all of them
// together, are sized from what the peer declared before a byte of them arrives.
int64_t TransferLimit();
// QEN_NETWORK_BUFFER_LIMIT, 1 GiB unless set: what all connections together hold of what peers sent them (the unread
// bytes of their receive buffers, and what they keep of the frames they took until those are read), and, apart from
// that, what all their send buffers together hold of what scripts queued for peers that have not taken it yet.
int64_t BufferLimit();

// The bytes the memory files of every transfer being received are sized to, but those of the record left out.
int64_t PendingMemoryBytes(const PendingResource* except = nullptr);
// The unread bytes in the receive buffers of every raw connection, and what each keeps of what it took from them.
int64_t BufferedReceiveBytes();
// The bytes still to come of the frames the connections but the one left out were admitted for.
int64_t AwaitedReceiveBytes(ConnectionRaw* except);
// The unread bytes of one connection's receive buffer.
int64_t UnreadReceiveBytes(ConnectionRaw& connection);
// The listed raw connection with the most unread bytes, or null when none holds any.
ConnectionRaw* LargestReceiveBuffer();

} // namespace Networking
