// Waking the frame tick for the connections: the sockets whose readiness ends the pacing sleep, the whole messages
// that make it skip the sleep, and the sends a received call makes, pushed out before its frame ends.
#include "API/Networking/ConnectionWake.h"
#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/ConnectionRaw.h"
#include "API/Root/system/SystemInfo.h"

#include <cstring>
#include <utility>

namespace Networking {

namespace {

bool HasUnsentBytes(ConnectionRaw& raw)
{
    return raw.BufferSend.Get_Size() > raw.BufferSendOffset;
}

// A whole frame (or one too short to be one, which taking it drops) waits in the receive buffer.
bool HasWholeFrame(ConnectionRaw* raw)
{
    if (!raw)
        return false;
    const int64_t available = raw->BufferReceive.Get_Size() - raw->BufferReceiveOffset;
    if (available < ConnectionRaw::kFrameHeaderSize || raw->BufferReceiveOffset < 0)
        return false;
    int32_t total = 0;
    std::memcpy(&total, raw->BufferReceive.GetRawData(raw->BufferReceiveOffset, sizeof total), sizeof total);
    return total <= available;
}

} // namespace

void ConnectionRaw::FlushSend()
{
    // A listening connection sends nothing; one that never polled writable (still connecting) waits for its tick.
    if (Listening || !StatusSend || WaitSocket() == Platform::kNoSocket)
        return;
    NoteWaitChanged();
    // As the tick's passes: go on while the socket takes whole ranges (a datagram per range over UDP).
    while (HasUnsentBytes(*this) && SendStep() == Progress::Some) {
        if (WaitSocket() == Platform::kNoSocket)
            return;
    }
}

void ConnectionRaw::SendFlushScope::Flush()
{
    if (s_FlushScopes != 1)
        return;
    std::vector<QEN::WeakPtr<QEN::Abstract>> pending = std::move(s_FlushPending);
    s_FlushPending.clear();
    for (const QEN::WeakPtr<QEN::Abstract>& entry : pending) {
        QEN::StrongPtr<QEN::Abstract> held = entry.lock();
        if (auto* raw = dynamic_cast<ConnectionRaw*>(held.Ptr()))
            raw->FlushSend();
    }
}

bool ConnectionRaw::TakeSentSinceWait()
{
    return std::exchange(s_SentSinceWait, false);
}

bool TakeAnswerAwaited()
{
    return ConnectionRaw::TakeSentSinceWait();
}

bool CollectWakeSockets(std::vector<Platform::SocketWait>& sockets)
{
    for (ConnectionRPC* rpc : ConnectionRPC::Live()) {
        if (rpc->HasTicked() && rpc->Connected
            && (HasWholeFrame(rpc->ConnectionTCP.Ptr()) || HasWholeFrame(rpc->ConnectionUDP.Ptr())))
            return true;
    }
    // The connections the set watches as they ask are not looked at: a server's idle links cost nothing here.
    const std::vector<ConnectionRaw*>& walk = ConnectionRaw::WaitWalk();
    for (size_t index = 0; index < walk.size();) {
        ConnectionRaw* raw = walk[index];
        // A listening socket is not watched by the set: a client nobody takes would keep it ready for good.
        if (raw->Listening || !raw->HasTicked()) {
            raw->Unwatch();
            if (raw->AcceptAskedLately()) {
                sockets.push_back(Platform::SocketWait { raw->GetSocket(), true, false });
                raw->NoteAcceptWait();
            }
            ++index;
            continue;
        }
        const Platform::SocketWait wait = raw->WakeWait();
        // The readiness set watches a quiet connection's own socket; a busy one's, and a relay client's wait on its
        // host's, are asked apart.
        const bool inSet = raw->Watch(wait);
        if (inSet && (wait.read || wait.write)) {
            raw->LeaveWaitWalk();
            continue;
        }
        if (!inSet)
            sockets.push_back(wait);
        ++index;
    }
    // One handle for every socket the set watches: it reads as ready once one of them is ready as asked.
    if (ConnectionRaw::ReadinessSet() != Platform::kNoSocket) {
        sockets.push_back(Platform::SocketWait { ConnectionRaw::ReadinessSet(), true, false });
        ConnectionRaw::NoteWaitCollected();
    }
    return false;
}

} // namespace Networking
