// What the frame tick waits on for the connections: the pacing sleep ends when one of their sockets is ready.
#pragma once

#include <vector>

namespace Platform {
struct SocketWait;
} // namespace Platform

namespace Networking {

// The frame tick's hook: fills the connections' sockets to wake on; true when a whole message waits already.
bool CollectWakeSockets(std::vector<Platform::SocketWait>& sockets);
// The frame tick's hook: whether a connection sent bytes since the last wait (its peer's answer may be close).
bool TakeAnswerAwaited();

} // namespace Networking
