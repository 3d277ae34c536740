// The raw connection's sockets: creating, resolving, connecting, hosting, accepting, closing and the tick that
// polls the socket and moves bytes between it and the two buffers.
#include "API/Networking/ConnectionRaw.h"

#include "API/Networking/ConnectionRawInternal.h"
#include "API/Networking/NetworkLimits.h"
#include "API/Root/system/SystemInfo.h"
#include "Engine/FrameTick.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace Networking {

namespace {

using detail::Verbose;
using Root::Enum_LogLevel;
// Reads up to this size go through the stack.
constexpr size_t kSmallReceiveBytes = 2048;
// Reads that need no count asked first land here: room for the longest datagram. Only the interface thread reads.
alignas(64) char g_scratch[65536];
bool g_scratchBusy = false;

struct ScratchHeld {
    ScratchHeld() { g_scratchBusy = true; }
    ~ScratchHeld() { g_scratchBusy = false; }
    ScratchHeld(const ScratchHeld&) = delete;
    ScratchHeld& operator=(const ScratchHeld&) = delete;
};

String Code(int error)
{
    return std::to_string(error);
}

String BufferLimitReached(const String& endpoint)
{
    return "Receive buffers limit reached on " + endpoint + ".";
}

} // namespace

// ---- Life cycle ----------------------------------------------------------------------------------

ConnectionRaw::ConnectionRaw()
{
    s_Live.push_back(this);
    NoteWaitChanged();
}

ConnectionRaw::ConnectionRaw(const ConnectionRaw& other)
    : Connection(other)
{
    s_Live.push_back(this);
    NoteWaitChanged();
    *this = other;
}

ConnectionRaw& ConnectionRaw::operator=(const ConnectionRaw& other)
{
    if (this == &other)
        return *this;
    NoteWaitChanged();
    Connection::operator=(other);
    Hosting = other.Hosting;
    AddressName = other.AddressName;
    AddressIP = other.AddressIP;
    Port = other.Port;
    Protocol = other.Protocol;
    Listening = other.Listening;
    BufferSend = other.BufferSend;
    BufferReceive = other.BufferReceive;
    BufferSendOffset = other.BufferSendOffset;
    BufferSendLastSize = other.BufferSendLastSize;
    BufferReceiveOffset = other.BufferReceiveOffset;
    BufferSendChunks = other.BufferSendChunks;
    RelaySend = other.RelaySend;
    RelayReceive = other.RelayReceive;
    StatusReceive = other.StatusReceive;
    StatusSend = other.StatusSend;
    StatusError = other.StatusError;
    ReceivedMessageID = other.ReceivedMessageID;
    ReceivedMessageData = other.ReceivedMessageData;
    TotalBytesSent = other.TotalBytesSent;
    TotalBytesReceived = other.TotalBytesReceived;
    m_Address = other.m_Address;
    m_Framed = other.m_Framed;
    m_FrameCheckAt = other.m_FrameCheckAt;
    m_FrameAdmittedAt = other.m_FrameAdmittedAt;
    m_AcceptedBy = other.m_AcceptedBy;
    RecountSendHeld();
    // The socket belongs to exactly one connection: the target keeps its own, and polls it afresh.
    m_Steady = false;
    m_AcceptWaitFrame = 0;
    return *this;
}

ConnectionRaw::~ConnectionRaw()
{
    Func_Close();
    s_SendHeld -= m_SendHeld;
    m_SendHeld = 0;
    auto listed = std::find(s_Live.begin(), s_Live.end(), this);
    if (listed != s_Live.end()) {
        *listed = s_Live.back();
        s_Live.pop_back();
    }
    LeaveWaitWalk();
}

QEN::StrongPtr<ConnectionRaw> ConnectionRaw::Func__New()
{
    QEN::StrongPtr<ConnectionRaw> connection = QEN::NewPtr<ConnectionRaw>();
    connection->Constructor();
    connection->PostInit();
    return connection;
}

QEN::StrongPtr<QEN::Abstract> ConnectionRaw::AbstractClone() const
{
    return CloneAs<ConnectionRaw>(*this);
}

void ConnectionRaw::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs<ConnectionRaw>(*this, other);
}

void ConnectionRaw::Serialize(QEN::Serial* serial)
{
    Connection::Serialize(serial);
}

bool ConnectionRaw::operator==(const ConnectionRaw& other) const
{
    return EqualsConnection(other) && Hosting == other.Hosting && AddressName == other.AddressName
        && AddressIP == other.AddressIP && Port == other.Port && Protocol == other.Protocol
        && Listening == other.Listening && BufferSend == other.BufferSend && BufferReceive == other.BufferReceive
        && BufferSendOffset == other.BufferSendOffset && BufferSendLastSize == other.BufferSendLastSize
        && BufferReceiveOffset == other.BufferReceiveOffset && BufferSendChunks == other.BufferSendChunks
        && m_Socket == other.m_Socket && m_Tls == other.m_Tls && m_Address == other.m_Address
        && RelaySend == other.RelaySend && RelayReceive == other.RelayReceive && StatusReceive == other.StatusReceive
        && StatusSend == other.StatusSend && StatusError == other.StatusError
        && ReceivedMessageID == other.ReceivedMessageID && ReceivedMessageData == other.ReceivedMessageData
        && TotalBytesSent == other.TotalBytesSent && TotalBytesReceived == other.TotalBytesReceived;
}

String ConnectionRaw::Endpoint() const
{
    return AddressIP + ":" + std::to_string(Port);
}

// ---- Addresses and sockets -------------------------------------------------------------------------

bool ConnectionRaw::Func_Create(Enum_ConnectionProtocol protocol)
{
    Func_Close();
    EmptyBuffer(BufferReceive);
    BufferReceiveOffset = 0;
    RestartFrameCheck();
    Protocol = protocol;
    // A connection that listened once must tick again once it is made anew.
    Listening = false;
    if (protocol == Enum_ConnectionProtocol::E_TCP || protocol == Enum_ConnectionProtocol::E_UDP) {
        const auto kind = protocol == Enum_ConnectionProtocol::E_TCP ? Platform::SocketKind::Stream
                                                                     : Platform::SocketKind::Datagram;
        m_Socket = Platform::OpenSocket(kind);
        m_SocketAddressed = false;
        if (m_Socket != Platform::kNoSocket)
            return true;
    } else if (protocol == Enum_ConnectionProtocol::E_TLS) {
        return TlsCreate();
    }
    QEN::LogError("Could not create socket.");
    return false;
}

void ConnectionRaw::Func_ImportAddress(const String& name, int32_t port)
{
    uint32_t address = 0;
    if (!Platform::ResolveIPv4(name, address)) {
        QEN::LogVerbose("DNS could not resolve hostname.");
        return;
    }
    AddressName = name;
    SetAddress({ address, uint16_t(port) });
}

void ConnectionRaw::SetAddress(const Platform::SocketAddress& address)
{
    AddressIP = Platform::AddressText(address.address);
    Port = address.port;
    m_Address = address;
}

void ConnectionRaw::AdoptBoundPort(int socket)
{
    Platform::SocketAddress local {};
    if (Port != 0 || !Platform::LocalAddress(socket, local) || !m_Address)
        return;
    m_Address->port = local.port;
    Port = local.port;
}

bool ConnectionRaw::ConnectAddress(const Platform::SocketAddress& address)
{
    SetAddress(address);
    m_SocketAddressed = true;
    const int error = Platform::ConnectSocket(m_Socket, address);
    if (error == 0)
        return true;
    QEN::LogWarning("Socket TCP connect error: " + Code(error));
    return false;
}

bool ConnectionRaw::Func_Connect(const String& address, int32_t port, Enum_ConnectionProtocol protocol,
    const String& certificate, const String& hostName)
{
    Func_Create(protocol);
    Hosting = false;
    m_Address.reset();
    Func_ImportAddress(address, port);
    // A name that does not resolve connects nowhere, also on an object that was connected before.
    if (AddressIP.empty() || !m_Address)
        return false;
    if (Verbose())
        QEN::LogDebug("Attempting to connect: " + Endpoint());
    if (protocol == Enum_ConnectionProtocol::E_TLS)
        return TlsConnect(certificate, hostName);
    return ConnectAddress(*m_Address);
}

bool ConnectionRaw::Func_Host(
    const String& address, int32_t port, Enum_ConnectionProtocol protocol, const String& certificate, const String& key)
{
    Func_Create(protocol);
    Hosting = true;
    m_Address.reset();
    Func_ImportAddress(address, port);
    if (!m_Address)
        return false;
    if (protocol == Enum_ConnectionProtocol::E_TLS)
        return TlsHost(certificate, key);
    return BindListen(*m_Address);
}

bool ConnectionRaw::BindListen(const Platform::SocketAddress& address)
{
    SetAddress(address);
    // A server started again on its port binds at once, while the connections of the one before wait out their close.
    if (Protocol == Enum_ConnectionProtocol::E_TCP)
        Platform::AllowAddressReuse(m_Socket);
    m_SocketAddressed = true;
    int error = Platform::BindSocket(m_Socket, address);
    if (error != 0) {
        QEN::LogWarning("Socket bind on port " + std::to_string(Port) + " error: " + Code(error));
        return false;
    }
    AdoptBoundPort(m_Socket);
    // A bound datagram socket is a working server: it receives without listening.
    if (Protocol != Enum_ConnectionProtocol::E_TCP)
        return true;
    error = Platform::ListenSocket(m_Socket);
    if (error != 0) {
        QEN::LogWarning("Socket listen on port " + std::to_string(Port) + " error: " + Code(error));
        return false;
    }
    Listening = true;
    return true;
}

QEN::StrongPtr<ConnectionRaw> ConnectionRaw::Func_Accept()
{
    if (Protocol == Enum_ConnectionProtocol::E_TLS)
        return TlsAccept();
    // Only a listening stream socket has clients to accept: one whose bind or listen failed said so once then, and
    // asking it every frame would only repeat the failure.
    if (Protocol == Enum_ConnectionProtocol::E_TCP && !Listening)
        return nullptr;
    Platform::SocketAddress peer;
    int error = 0;
    // A listening socket is asked first: a poll costs a fraction of a refused accept, and the listening RPC
    // connection asks in every frame. The frame's wait may have asked it just before: its answer stands for the
    // frame's first Accept.
    if (Listening) {
        const uint64_t frame = QEN::GetFrameTickState().Frames + 1;
        const bool waitAsked = std::exchange(m_AcceptWaitFrame, 0) == frame;
        Platform::SocketStatus status;
        if ((waitAsked && Platform::LastWaitFoundIdle(m_Socket, m_AcceptWaitCount))
            || (Platform::PollSocket(m_Socket, 0, status, error) && !status.readable && !status.error && !status.hangUp
                && !status.invalid)) {
            m_AcceptIdleFrame = frame;
            return nullptr;
        }
    }
    error = 0;
    const int accepted = Platform::AcceptSocket(m_Socket, peer, error);
    if (accepted == Platform::kNoSocket) {
        if (error != 0)
            QEN::LogWarning("Socket accept on port " + std::to_string(Port) + " error: " + Code(error));
        return nullptr;
    }
    QEN::StrongPtr<ConnectionRaw> connection = Func__New();
    connection->Protocol = Protocol;
    connection->SetAddress(peer);
    connection->m_Socket = accepted;
    connection->m_SocketAddressed = true;
    connection->m_Framed = m_Framed;
    connection->m_AcceptedBy = GetThis();
    return connection;
}

bool ConnectionRaw::AttachRelay(const QEN::StrongPtr<ConnectionRaw>& host, const Platform::SocketAddress& peer)
{
    SetAddress(peer);
    RelaySend = host;
    if (host)
        host->RelayReceive.push_back(QEN::StrongPtr<ConnectionRaw>(GetThis().lock()));
    return true;
}

void ConnectionRaw::Func__InsertAt_RelayReceive(int32_t index, const QEN::StrongPtr<ConnectionRaw>& connection)
{
    RelayReceive.InsertAt(index, connection);
}

void ConnectionRaw::Func__SetAt_RelayReceive(int32_t index, const QEN::StrongPtr<ConnectionRaw>& connection)
{
    RelayReceive.at(index) = connection;
}

void ConnectionRaw::Func_Close()
{
    // Leaving the host's routing may drop the last other handle of this connection.
    QEN::StrongPtr<QEN::Abstract> self = GetThis().lock();
    // The set lets go of the socket before its number can be handed out again.
    Unwatch();
    m_Steady = false;
    m_AcceptIdleFrame = 0;
    m_AcceptWaitFrame = 0;
    if (m_Socket != Platform::kNoSocket) {
        if (Verbose())
            QEN::LogDebug("Closing connection: " + Endpoint());
        Platform::CloseSocket(m_Socket);
        m_Socket = Platform::kNoSocket;
    }
    TlsClose();
    // A closed relay client leaves its host's routing: a later client at the same address and port gets its own.
    if (RelaySend) {
        QEN::Array<QEN::StrongPtr<ConnectionRaw>>& routes = RelaySend->RelayReceive;
        for (size_t index = 0; index < routes.size(); ++index) {
            if (routes[index].Ptr() == this) {
                routes.RemoveAt(int32_t(index));
                break;
            }
        }
    }
    RelaySend = nullptr;
    // Released outside the member: a relay client that goes with it leaves this list on its way.
    QEN::Array<QEN::StrongPtr<ConnectionRaw>> released = std::move(RelayReceive);
    RelayReceive.clear();
    released.clear();
    StatusReceive = false;
    StatusSend = false;
}

void ConnectionRaw::CloseAfter(Enum_LogLevel level, const String& text)
{
    QEN::LogAt(level, text);
    Func_Close();
}

// ---- Tick ------------------------------------------------------------------------------------------

void ConnectionRaw::Func_Tick()
{
    m_Ticked = true;
    // A poll would see what the last one saw: the frame's readiness report does not name the socket.
    if (!std::exchange(m_QuietAnswered, false) && QuietSinceLastPoll())
        return;
    // A relay client that is closed on the way may hold the last handle to this connection.
    QEN::StrongPtr<ConnectionRaw> self = GetThis().lock();
    Progress last = TickPass();
    while (last == Progress::Some && Root::SystemInfo::LaunchMode == Root::Enum_SystemLaunchMode::E_Client)
        last = TickPass();
    SettleAfterTick(last);
}

ConnectionRaw::Progress ConnectionRaw::TickPass()
{
    if (Listening)
        return Progress::None;
    if (Protocol == Enum_ConnectionProtocol::E_TLS)
        return TlsTickPass();
    // Its host reads for a relay client, and its own socket, if any, has no port to receive on: once a poll has seen
    // it writable, it polls only with bytes to send instead of once a frame for nothing.
    if (IsRelayClient() && StatusSend && BufferSend.Get_Size() <= BufferSendOffset)
        return Progress::None;
    // A relay client without a socket of its own writes through its host's.
    int socket = m_Socket;
    if (socket == Platform::kNoSocket && RelaySend)
        socket = RelaySend->m_Socket;
    if (socket == Platform::kNoSocket)
        return Progress::None;
    Platform::SocketStatus status;
    int error = 0;
    if (!Platform::PollSocket(socket, 0, status, error)) {
        StatusReceive = false;
        StatusSend = false;
        StatusError = true;
        CloseAfter(Enum_LogLevel::E_Warning, "Socket poll error: " + Code(error));
        return Progress::None;
    }
    StatusReceive = status.readable && socket == m_Socket;
    StatusSend = status.writable;
    // A peer's orderly close is a hang-up, as on the platform where a poll reports it so.
    const bool hangUp = status.hangUp || status.peerEnded;
    StatusError = status.error || hangUp || status.invalid;
    if (StatusError) {
        if (hangUp) {
            if (Verbose())
                QEN::LogVerbose("Remote socket disconnected.");
        } else {
            QEN::LogWarning("Socket status error on port " + std::to_string(Port) + ".");
        }
        Func_Close();
        return Progress::None;
    }
    Progress progress = SendStep();
    if (m_Socket == Platform::kNoSocket && !RelaySend)
        return Progress::None;
    if (ReceiveStep() == Progress::Some)
        progress = Progress::Some;
    return progress;
}

ConnectionRaw::Progress ConnectionRaw::ReceiveStep()
{
    if (!StatusReceive || m_Socket == Platform::kNoSocket)
        return Progress::None;
    // Most reads need no count asked first: a datagram is taken whole with its sender, a stream's bytes up to the
    // room its buffers leave. Where the answer could differ (a full or held buffer, a shared limit that would refuse
    // a connection) the count is asked as before. A read made from within another (a log line's script) asks too.
    if (!g_scratchBusy) {
        const ScratchHeld held;
        if (Protocol == Enum_ConnectionProtocol::E_UDP) {
            if (DatagramTargetsHaveRoom())
                return ReceiveWholeDatagram();
        } else if (RelayReceive.empty()) {
            if (const std::optional<Progress> read = ReceiveStreamDirect())
                return *read;
        }
    }
    return ReceiveCounted(false);
}

bool ConnectionRaw::DatagramTargetsHaveRoom()
{
    // Every buffer the datagram's sender may choose: each must take it whole, unread, as the counted read would.
    const auto takes = [](ConnectionRaw& connection) {
        return connection.Protocol == Enum_ConnectionProtocol::E_UDP
            && connection.BufferReceive.Get_Size() - connection.BufferReceiveOffset < kMaxBufferedBytes;
    };
    if (!takes(*this))
        return false;
    for (const QEN::StrongPtr<ConnectionRaw>& client : RelayReceive) {
        if (client && client->m_Address && !takes(*client))
            return false;
    }
    return true;
}

ConnectionRaw::Progress ConnectionRaw::ReceiveWholeDatagram()
{
    Platform::SocketAddress sender;
    int error = 0;
    const int64_t received = Platform::ReceiveDatagram(m_Socket, g_scratch, int64_t(sizeof g_scratch), sender, error);
    if (received < 0) {
        if (!Platform::IsWouldBlock(error))
            CloseAfter(Enum_LogLevel::E_Warning, "Socket receive error: " + Code(error));
        return Progress::None;
    }
    // An empty datagram carries nothing; taking it lets the next one be read.
    if (received == 0)
        return Progress::None;
    ConnectionRaw* target = RelayTarget(sender);
    // A relay client may go while the shared limit refuses buffers.
    const QEN::StrongPtr<QEN::Abstract> heldTarget = target->GetThis().lock();
    const int64_t shared = SharedReceiveRoom(*target, received);
    if (m_Socket == Platform::kNoSocket)
        return Progress::None;
    // Past the limit, or longer than any datagram: dropped.
    if (shared <= 0 || received > shared || received > int64_t(sizeof g_scratch)) {
        QEN::LogError(BufferLimitReached(target->Endpoint()));
        return Progress::None;
    }
    TakeReceived(*target, g_scratch, received);
    return Progress::Some;
}

std::optional<ConnectionRaw::Progress> ConnectionRaw::ReceiveStreamDirect()
{
    CheckArrivedFrames();
    if (m_Socket == Platform::kNoSocket || FrameRefusedAhead())
        return Progress::None;
    const int64_t room = kMaxBufferedBytes - (BufferReceive.Get_Size() - BufferReceiveOffset);
    const int64_t shared = SharedRoomLeft(*this);
    if (room <= 0 || shared <= 0)
        return std::nullopt;
    const int64_t wanted = std::min({ room, shared, int64_t(sizeof g_scratch) });
    int error = 0;
    const int64_t received = Platform::ReceiveBytes(m_Socket, g_scratch, wanted, error);
    // Nothing to read, or a failed read: the counted read tells which and says so.
    if (received < 0)
        return std::nullopt;
    // Readable without a byte: the peer's end of the stream.
    if (received == 0) {
        CloseAfter(Enum_LogLevel::E_Warning, "Socket ioctl error: " + Code(Platform::LastSocketError()));
        return Progress::None;
    }
    TakeReceived(*this, g_scratch, received);
    // Only the scratch's size held the read back: the rest that is there comes in this pass too.
    if (received == int64_t(sizeof g_scratch) && received < std::min(room, shared) && m_Socket != Platform::kNoSocket)
        ReceiveCounted(true);
    return Progress::Some;
}

ConnectionRaw::Progress ConnectionRaw::ReceiveCounted(bool afterRead)
{
    ConnectionRaw* target = this;
    Platform::SocketAddress sender;
    if (!RelayReceive.empty() && Platform::PeekSender(m_Socket, sender))
        target = RelayTarget(sender);
    // A relay client may go while this step refuses buffers.
    const QEN::StrongPtr<QEN::Abstract> heldTarget = target->GetThis().lock();
    // A refused frame header ahead stops the reading: the peer's bytes behind it are never taken in.
    target->CheckArrivedFrames();
    if (m_Socket == Platform::kNoSocket || target->FrameRefusedAhead())
        return Progress::None;
    const int64_t readable = Platform::ReadableBytes(m_Socket);
    // After a read of this pass, nothing more is simply nothing more.
    if (readable == 0 && afterRead)
        return Progress::None;
    if (readable == 0 && Protocol == Enum_ConnectionProtocol::E_UDP) {
        // An empty datagram carries nothing; it is taken off the socket so that the next one can be read.
        int error = 0;
        Platform::ReceiveBytes(m_Socket, nullptr, 0, error);
        return Progress::None;
    }
    if (readable <= 0) {
        CloseAfter(Enum_LogLevel::E_Warning, "Socket ioctl error: " + Code(Platform::LastSocketError()));
        return Progress::None;
    }
    const int64_t unconsumed = target->BufferReceive.Get_Size() - target->BufferReceiveOffset;
    const int64_t room = kMaxBufferedBytes - unconsumed;
    // A full buffer stops reading: TCP then holds the peer back. A datagram is read whole.
    if (room <= 0) {
        target->NoteReceiveStall();
        return Progress::None;
    }
    // All buffers together stay within their limit: a stream whose bytes would pass it is closed, since a frame it
    // waits for may never fit; a datagram beyond it is dropped.
    const bool datagram = Protocol == Enum_ConnectionProtocol::E_UDP;
    const int64_t shared = SharedReceiveRoom(*target, datagram ? readable : 1);
    if (m_Socket == Platform::kNoSocket)
        return Progress::None;
    if (shared <= 0 || (datagram && readable > shared)) {
        if (!datagram) {
            target->RefuseForBufferLimit();
            return Progress::None;
        }
        QEN::LogError(BufferLimitReached(target->Endpoint()));
        int error = 0;
        String dropped(size_t(readable), '\0');
        Platform::ReceiveBytes(m_Socket, dropped.data(), readable, error);
        return Progress::None;
    }
    const int64_t count = datagram ? readable : std::min({ readable, room, shared });
    // A call's frame is a few bytes: it lands on the stack, not in a string made and freed for each read.
    char small[kSmallReceiveBytes];
    String large;
    char* into = small;
    if (count > int64_t(sizeof small)) {
        large.resize(size_t(count));
        into = large.data();
    }
    int error = 0;
    const int64_t received = Platform::ReceiveBytes(m_Socket, into, count, error);
    if (received < 0) {
        CloseAfter(Enum_LogLevel::E_Warning, "Socket receive error: " + Code(error));
        return Progress::None;
    }
    TakeReceived(*target, into, received);
    return received > 0 ? Progress::Some : Progress::None;
}

int64_t ConnectionRaw::SharedReceiveRoom(ConnectionRaw& target, int64_t wanted)
{
    int64_t room = SharedRoomLeft(target);
    if (room >= wanted)
        return room;
    // Whichever connection reads next meets the full buffers; the one that filled them is the one to close.
    ConnectionRaw* largest = LargestReceiveBuffer();
    if (largest && largest != &target && UnreadReceiveBytes(*largest) > UnreadReceiveBytes(target)) {
        const QEN::StrongPtr<QEN::Abstract> held = largest->GetThis().lock();
        largest->RefuseForBufferLimit();
        room = SharedRoomLeft(target);
    }
    return room;
}

int64_t ConnectionRaw::SharedRoomLeft(ConnectionRaw& target)
{
    // The frames other connections were admitted for arrive whole: their bytes still to come are kept free.
    return BufferLimit() - BufferedReceiveBytes() - AwaitedReceiveBytes(&target);
}

ConnectionRaw* ConnectionRaw::RelayTarget(const Platform::SocketAddress& sender)
{
    // Clients on one host differ by port: both are compared.
    for (const QEN::StrongPtr<ConnectionRaw>& client : RelayReceive) {
        if (client && client->m_Address && *client->m_Address == sender)
            return client.Ptr();
    }
    return this;
}

void ConnectionRaw::TakeReceived(ConnectionRaw& target, const char* data, int64_t count)
{
    Root::StreamMemory& buffer = target.BufferReceive;
    // Reading goes on: a stall that comes later is a new one.
    target.m_ReceiveStallLogged = false;
    buffer.WriteRawData(data, count);
    buffer.Set_Size(buffer.Get_Seek());
    // The hosting connection counts the bytes it routes to its relay clients.
    TotalBytesReceived += count;
    m_SocketBytes += count;
    target.CheckArrivedFrames();
}

void ConnectionRaw::RefuseForBufferLimit()
{
    QEN::LogError(BufferLimitReached(Endpoint()));
    // Its bytes are never read: the memory goes back now, not when the connection object goes, or the buffers of
    // connections closed one after another would together pass the limit.
    BufferReceive.ReleaseData();
    BufferReceiveOffset = 0;
    RestartFrameCheck();
    Func_Close();
}

} // namespace Networking
