// The connections' readiness wait: one set watches the quiet connections' own sockets as the frame tick's wait asks,
// and one report a frame names the sockets that are ready. A connection that its last poll left steady and that the
// report does not name skips its tick's poll; every other tick runs its passes as before, in the ticks' own order.
#include "API/Networking/ConnectionRaw.h"

#include "Engine/FrameTick.h"

#include <algorithm>

namespace Networking {

namespace {

// The connection watching each socket, by the socket's number. Never destroyed: a connection that a static holds
// closes after the other statics went.
std::vector<ConnectionRaw*>& WatchedBy()
{
    static auto* table = new std::vector<ConnectionRaw*>();
    return *table;
}

// Never destroyed, as WatchedBy.
std::vector<ConnectionRaw*>& WaitWalkList()
{
    static auto* list = new std::vector<ConnectionRaw*>();
    return *list;
}

} // namespace

Platform::SocketWait ConnectionRaw::WakeWait()
{
    Platform::SocketWait wait;
    wait.socket = WaitSocket();
    if (wait.socket == Platform::kNoSocket)
        return wait;
    // A relay client's datagrams are read by its host; a full buffer, or one held at a refused frame header, is not
    // read, so its socket would stay ready.
    wait.read = !IsRelayClient() && BufferReceive.Get_Size() - BufferReceiveOffset < kMaxBufferedBytes
        && !FrameRefusedAhead();
    // Queued bytes go out once the socket takes them. A stream socket not yet seen writable is still connecting; a
    // session's hand-shake is left to the paced tick, since its socket is writable throughout.
    const bool tls = Protocol == Enum_ConnectionProtocol::E_TLS;
    wait.write = StatusSend ? BufferSend.Get_Size() > BufferSendOffset : !tls;
    return wait;
}

int ConnectionRaw::ReadinessSet()
{
    return s_WatchedCount > 0 ? s_ReadinessSet : Platform::kNoSocket;
}

bool ConnectionRaw::Watch(const Platform::SocketWait& wait)
{
    if (wait.socket == Platform::kNoSocket || (!wait.read && !wait.write)) {
        Unwatch();
        return true;
    }
    // A relay client waits on its host's socket, which the host's own watch holds: the caller asks for it.
    if (wait.socket != m_Socket && wait.socket != TlsSocket()) {
        Unwatch();
        return false;
    }
    // Watched once quiet for a while, and left to poll itself once it talks every tick.
    if (m_WatchedSocket == Platform::kNoSocket ? m_QuietTicks < kQuietTicksToWatch
                                               : m_BusyTicks >= kBusyTicksToUnwatch) {
        Unwatch();
        return false;
    }
    if (m_WatchedSocket == wait.socket && m_WatchedRead == wait.read && m_WatchedWrite == wait.write)
        return true;
    if (s_ReadinessSet == Platform::kNoSocket) {
        if (s_ReadinessSetRefused)
            return false;
        s_ReadinessSet = Platform::OpenReadinessSet();
        s_ReadinessSetRefused = s_ReadinessSet == Platform::kNoSocket;
        if (s_ReadinessSetRefused)
            return false;
    }
    if (m_WatchedSocket != wait.socket)
        Unwatch();
    std::vector<ConnectionRaw*>& watchedBy = WatchedBy();
    const size_t slot = size_t(wait.socket);
    if (slot >= watchedBy.size())
        watchedBy.resize(slot + 1, nullptr);
    // A number still listed for a connection that no longer holds it: that connection forgets its watch.
    if (ConnectionRaw* other = watchedBy[slot]; other && other != this) {
        other->m_WatchedSocket = Platform::kNoSocket;
        other->m_Steady = false;
        other->NoteWaitChanged();
        watchedBy[slot] = nullptr;
        --s_WatchedCount;
    }
    ++s_WatchChanges;
    if (!Platform::WatchSocket(s_ReadinessSet, wait)) {
        Unwatch();
        return false;
    }
    if (!watchedBy[slot]) {
        watchedBy[slot] = this;
        ++s_WatchedCount;
    }
    m_WatchedSocket = wait.socket;
    m_WatchedRead = wait.read;
    m_WatchedWrite = wait.write;
    // Only a report taken from here on covers the new watch.
    m_LastRound = s_Round;
    return true;
}

void ConnectionRaw::Unwatch()
{
    if (m_WatchedSocket == Platform::kNoSocket)
        return;
    NoteWaitChanged();
    std::vector<ConnectionRaw*>& watchedBy = WatchedBy();
    const size_t slot = size_t(m_WatchedSocket);
    if (slot < watchedBy.size() && watchedBy[slot] == this) {
        Platform::UnwatchSocket(s_ReadinessSet, m_WatchedSocket);
        watchedBy[slot] = nullptr;
        --s_WatchedCount;
    }
    m_WatchedSocket = Platform::kNoSocket;
    m_WatchedRead = false;
    m_WatchedWrite = false;
}

bool ConnectionRaw::AcceptAskedLately() const
{
    const uint64_t frames = QEN::GetFrameTickState().Frames;
    return Listening && Protocol == Enum_ConnectionProtocol::E_TCP && m_Socket != Platform::kNoSocket
        && m_AcceptIdleFrame != 0 && m_AcceptIdleFrame >= frames;
}

void ConnectionRaw::NoteAcceptWait()
{
    m_AcceptWaitFrame = QEN::GetFrameTickState().Frames + 1;
    m_AcceptWaitCount = Platform::SocketWaitCount();
}

void ConnectionRaw::NoteWaitCollected()
{
    s_WatchChangesCollected = s_WatchChanges;
    s_FrameCollected = QEN::GetFrameTickState().Frames;
    s_WaitsCollected = Platform::SocketWaitCount();
}

bool ConnectionRaw::WaitFoundSetIdle()
{
    return s_ReadinessSet != Platform::kNoSocket && s_WatchChanges == s_WatchChangesCollected
        && s_FrameCollected == QEN::GetFrameTickState().Frames
        && Platform::LastWaitFoundIdle(s_ReadinessSet, s_WaitsCollected);
}

void ConnectionRaw::TakeReadiness(bool knownIdle)
{
    ++s_Round;
    s_RoundFailed = false;
    if (s_WatchedCount == 0 || knownIdle)
        return;
    // Room for every watched socket: one report names each ready socket once.
    static std::vector<Platform::SocketReady> ready;
    ready.resize(s_WatchedCount);
    const int count = Platform::TakeReadySockets(s_ReadinessSet, ready.data(), ready.size());
    if (count < 0) {
        s_RoundFailed = true;
        return;
    }
    std::vector<ConnectionRaw*>& watchedBy = WatchedBy();
    for (int i = 0; i < count; ++i) {
        const size_t slot = size_t(ready[size_t(i)].socket);
        if (slot < watchedBy.size() && watchedBy[slot])
            watchedBy[slot]->m_ReadyRound = s_Round;
    }
}

bool ConnectionRaw::TickEndsQuiet()
{
    m_Ticked = true;
    if (QuietSinceLastPoll())
        return true;
    m_QuietAnswered = true;
    return false;
}

bool ConnectionRaw::QuietSinceLastPoll()
{
    if (!m_Steady || !m_WatchedRead || m_WatchedSocket == Platform::kNoSocket || m_WatchedSocket != WaitSocket()
        || Protocol != m_SteadyProtocol || BufferSend.Get_Size() != 0)
        return false;
    // What the last poll left, unless a script changed it since.
    const bool left
        = m_Tls ? StatusReceive && StatusSend && m_TlsWantsSocket : StatusSend && !StatusReceive && !StatusError;
    if (!left)
        return false;
    // The first such tick of a frame takes the frame's report, so that what got ready before the frame is read in
    // it. A connection ticked again before the next frame (by hand, or by a script) takes a new one: its ticks each
    // see a report taken after its own last poll, and each report once.
    // The state lives as long as the process; asked of every connection each frame.
    static const QEN::FrameTickState& tick = QEN::GetFrameTickState();
    const int64_t frame = tick.LastTickTime;
    if (frame != s_ReportFrame || s_Round <= m_LastRound) {
        // The frame's first report may be what its wait found, just before the frame; a later one asks the set.
        const bool first = frame != s_ReportFrame;
        s_ReportFrame = frame;
        TakeReadiness(first && WaitFoundSetIdle());
    }
    m_LastRound = s_Round;
    if (s_RoundFailed || m_ReadyRound == s_Round)
        return false;
    m_BusyTicks = 0;
    return true;
}

void ConnectionRaw::SettleAfterTick(Progress last)
{
    m_LastRound = s_Round;
    const bool moved = m_SocketBytes != m_SocketBytesSettled;
    m_SocketBytesSettled = m_SocketBytes;
    m_QuietTicks = moved ? 0 : std::min(m_QuietTicks + 1, kQuietTicksToWatch);
    m_BusyTicks = moved ? std::min(m_BusyTicks + 1, kBusyTicksToUnwatch) : 0;
    m_SteadyProtocol = Protocol;
    if (Listening) {
        m_Steady = false;
        Unwatch();
        return;
    }
    const bool open = (m_Tls ? TlsSocket() : m_Socket) != Platform::kNoSocket;
    const bool left
        = m_Tls ? StatusReceive && StatusSend && m_TlsWantsSocket : StatusSend && !StatusReceive && !StatusError;
    m_Steady = last == Progress::None && open && left && !IsRelayClient() && BufferSend.Get_Size() == 0;
    Watch(WakeWait());
    NoteWaitChanged();
}

const std::vector<ConnectionRaw*>& ConnectionRaw::WaitWalk()
{
    return WaitWalkList();
}

void ConnectionRaw::NoteWaitChanged()
{
    if (m_WaitWalkSlot != kNotWalked)
        return;
    std::vector<ConnectionRaw*>& walk = WaitWalkList();
    m_WaitWalkSlot = walk.size();
    walk.push_back(this);
}

void ConnectionRaw::LeaveWaitWalk()
{
    if (m_WaitWalkSlot == kNotWalked)
        return;
    std::vector<ConnectionRaw*>& walk = WaitWalkList();
    ConnectionRaw* last = walk.back();
    walk[m_WaitWalkSlot] = last;
    last->m_WaitWalkSlot = m_WaitWalkSlot;
    walk.pop_back();
    m_WaitWalkSlot = kNotWalked;
}

} // namespace Networking
