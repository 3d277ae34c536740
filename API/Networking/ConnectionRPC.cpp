// The RPC connection: hosting and connecting, the tick by state, sending calls, and taking received messages apart
// (hand-shake, permission, ordering, dispatch). Received bytes are read with explicit bounds: a peer's message that
// is shorter than its fields is dropped, never read past.
#include "API/Networking/ConnectionRPC.h"

#include "API/Networking/ConnectionRawInternal.h"
#include "API/Networking/ProjectNetworkFunctions.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamVariants.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Networking {

namespace {

using detail::Verbose;
using Root::Enum_LogLevel;
using Protocol = ConnectionRaw::Enum_ConnectionProtocol;

constexpr const char* kMalformed = "Received malformed RPC message.";

// A little-endian reader over a payload that refuses to pass its end.
class PayloadReader {
public:
    explicit PayloadReader(const String& bytes)
        : m_bytes(bytes)
    {
    }
    bool ReadU16(uint16_t& value)
    {
        uint8_t raw[2];
        if (!Take(raw, 2))
            return false;
        value = uint16_t(raw[0] | (raw[1] << 8));
        return true;
    }
    bool ReadI32(int32_t& value)
    {
        uint8_t raw[4];
        if (!Take(raw, 4))
            return false;
        value
            = int32_t(uint32_t(raw[0]) | (uint32_t(raw[1]) << 8) | (uint32_t(raw[2]) << 16) | (uint32_t(raw[3]) << 24));
        return true;
    }
    // Passes count bytes, which must be there.
    bool Skip(int32_t count)
    {
        if (count < 0 || size_t(count) > m_bytes.size() - m_position)
            return false;
        m_position += size_t(count);
        return true;
    }
    size_t Position() const { return m_position; }

private:
    bool Take(uint8_t* target, size_t count)
    {
        if (count > m_bytes.size() - m_position)
            return false;
        std::memcpy(target, m_bytes.data() + m_position, count);
        m_position += count;
        return true;
    }
    const String& m_bytes;
    size_t m_position = 0;
};

bool HasFlags(int32_t flags, int32_t wanted)
{
    return (flags & wanted) == wanted;
}

void SendEmpty(ConnectionRaw& raw, ConnectionRPC::Enum_Message id)
{
    Root::StreamMemory empty;
    raw.Func_SendMessage(int32_t(id), empty, Root::StreamMemory());
}

bool SameHandle(const QEN::StrongPtr<ConnectionRaw>& a, const QEN::StrongPtr<ConnectionRaw>& b)
{
    return a == b || (a && b && *a == *b);
}

bool SocketOpen(const ConnectionRaw& raw)
{
    return raw.GetSocket() != Platform::kNoSocket || raw.HasTlsSession();
}

} // namespace

// ---- Life cycle ----------------------------------------------------------------------------------

ConnectionRPC::ConnectionRPC()
{
    s_Live.push_back(this);
}

ConnectionRPC::ConnectionRPC(const ConnectionRPC& other)
    : Connection(other)
{
    s_Live.push_back(this);
    *this = other;
}

ConnectionRPC::~ConnectionRPC()
{
    auto listed = std::find(s_Live.begin(), s_Live.end(), this);
    if (listed != s_Live.end()) {
        *listed = s_Live.back();
        s_Live.pop_back();
    }
    // A relay and the listening UDP connection hold each other: the last holder of the relay lets it go, so that
    // neither outlives the objects that made them.
    if (ConnectionUDP && ConnectionUDP->RelaySend) {
        const QEN::StrongPtr<ConnectionRaw> host = ConnectionUDP->RelaySend;
        const bool routed = std::find(host->RelayReceive.begin(), host->RelayReceive.end(), ConnectionUDP)
            != host->RelayReceive.end();
        if (ConnectionUDP.UseCount() == (routed ? 2 : 1))
            ConnectionUDP->Func_Close();
    }
}

ConnectionRPC& ConnectionRPC::operator=(const ConnectionRPC& other)
{
    if (this == &other)
        return *this;
    Connection::operator=(other);
    Clients = other.Clients;
    Hosting = other.Hosting;
    Connected = other.Connected;
    ConnectionTCP = other.ConnectionTCP;
    ConnectionUDP = other.ConnectionUDP;
    SentSequences = other.SentSequences;
    ReceivedSequences = other.ReceivedSequences;
    CanUDP = other.CanUDP;
    AcceptedConnection = other.AcceptedConnection;
    TimeLastSent = other.TimeLastSent;
    PendingResourcesSend = other.PendingResourcesSend;
    PendingResourcesReceive = other.PendingResourcesReceive;
    ManagedResources = other.ManagedResources;
    Domain = other.Domain;
    return *this;
}

bool ConnectionRPC::operator==(const ConnectionRPC& other) const
{
    if (!EqualsConnection(other) || Clients != other.Clients || Hosting != other.Hosting || Connected != other.Connected
        || !SameHandle(ConnectionTCP, other.ConnectionTCP) || !SameHandle(ConnectionUDP, other.ConnectionUDP)
        || SentSequences != other.SentSequences || ReceivedSequences != other.ReceivedSequences
        || CanUDP != other.CanUDP || AcceptedConnection != other.AcceptedConnection
        || TimeLastSent != other.TimeLastSent || PendingResourcesSend != other.PendingResourcesSend
        || PendingResourcesReceive != other.PendingResourcesReceive || Domain != other.Domain
        || ManagedResources.size() != other.ManagedResources.size())
        return false;
    for (size_t index = 0; index < ManagedResources.size(); ++index) {
        if (ManagedResources[index].lock().Ptr() != other.ManagedResources[index].lock().Ptr())
            return false;
    }
    return true;
}

QEN::StrongPtr<ConnectionRPC> ConnectionRPC::Func__New()
{
    QEN::StrongPtr<ConnectionRPC> connection = QEN::NewPtr<ConnectionRPC>();
    connection->Constructor();
    connection->PostInit();
    return connection;
}

QEN::StrongPtr<QEN::Abstract> ConnectionRPC::AbstractClone() const
{
    return CloneAs<ConnectionRPC>(*this);
}

void ConnectionRPC::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs<ConnectionRPC>(*this, other);
}

void ConnectionRPC::Serialize(QEN::Serial* serial)
{
    serial->Serialize("TimeLastSent", &TimeLastSent, 0.0f);
    Connection::Serialize(serial);
}

void ConnectionRPC::Func__InsertAt_Clients(int32_t index, const QEN::StrongPtr<ConnectionRPC>& client)
{
    Clients.InsertAt(index, client);
}

void ConnectionRPC::Func__SetAt_Clients(int32_t index, const QEN::StrongPtr<ConnectionRPC>& client)
{
    Clients.at(index) = client;
}

void ConnectionRPC::Func__SetAt_ManagedResources(int32_t index, const QEN::WeakPtr<Root::Resource>& resource)
{
    ManagedResources.at(index) = QEN::WeakPtr<Root::Resource>(resource.lock());
}

void ConnectionRPC::Func__Insert_ManagedResources(
    const QEN::WeakPtr<Root::Resource>& before, const QEN::WeakPtr<Root::Resource>& item)
{
    for (int32_t index = 0; index < int32_t(ManagedResources.size()); ++index) {
        if (ManagedResources[size_t(index)].lock().Ptr() == before.lock().Ptr()) {
            ManagedResources.InsertAt(index, QEN::WeakPtr<Root::Resource>(item.lock()));
            return;
        }
    }
}

// ---- Derived properties --------------------------------------------------------------------------

String ConnectionRPC::Get_AddressIP() const
{
    return ConnectionTCP ? ConnectionTCP->AddressIP : String();
}

int64_t ConnectionRPC::Get_TotalBytesSent() const
{
    return (ConnectionTCP ? ConnectionTCP->TotalBytesSent : 0) + (ConnectionUDP ? ConnectionUDP->TotalBytesSent : 0);
}

int64_t ConnectionRPC::Get_TotalBytesReceived() const
{
    return (ConnectionTCP ? ConnectionTCP->TotalBytesReceived : 0)
        + (ConnectionUDP ? ConnectionUDP->TotalBytesReceived : 0);
}

// ---- Roles ---------------------------------------------------------------------------------------

bool ConnectionRPC::Func_Host(const String& address, int32_t port, const String& certificate, const String& key)
{
    Hosting = true;
    ConnectionTCP = ConnectionRaw::Func__New();
    // The stream carries frames: the clients it accepts take the mark from it.
    ConnectionTCP->ExpectFrames();
    if (!certificate.empty()) {
        ConnectionUDP = nullptr;
        return ConnectionTCP->Func_Host(address, port, Protocol::E_TLS, certificate, key);
    }
    const bool tcp = ConnectionTCP->Func_Host(address, port, Protocol::E_TCP);
    ConnectionUDP = ConnectionRaw::Func__New();
    const bool udp = ConnectionUDP->Func_Host(address, ConnectionTCP->Port, Protocol::E_UDP);
    return tcp && udp;
}

bool ConnectionRPC::Func_Connect(const String& address, int32_t port, const String& certificate, const String& hostname)
{
    Hosting = false;
    ConnectionTCP = ConnectionRaw::Func__New();
    ConnectionTCP->ExpectFrames();
    if (!certificate.empty())
        return ConnectionTCP->Func_Connect(address, port, Protocol::E_TLS, certificate, hostname);
    return ConnectionTCP->Func_Connect(address, port, Protocol::E_TCP);
}

void ConnectionRPC::Func_Close()
{
    // The listening connection may hold the last handle to this client object.
    QEN::StrongPtr<QEN::Abstract> self = GetThis().lock();
    Func_Reset();
    if (ConnectionTCP) {
        ConnectionTCP->Func_Close();
        ConnectionTCP = nullptr;
    }
    if (ConnectionUDP)
        ConnectionUDP->Func_Close();
    Hosting = false;
    Connected = false;
    if (QEN::StrongPtr<Connection> owner = Owner.lock()) {
        if (auto* listening = dynamic_cast<ConnectionRPC*>(owner.Ptr())) {
            for (int32_t index = 0; index < int32_t(listening->Clients.size()); ++index) {
                if (listening->Clients[size_t(index)].Ptr() == this) {
                    listening->Clients.RemoveAt(index);
                    break;
                }
            }
        }
    }
    Owner = QEN::WeakPtr<Connection>();
}

void ConnectionRPC::Func_Reset()
{
    if (ConnectionTCP)
        ConnectionTCP->Func_Reset();
    if (ConnectionUDP)
        ConnectionUDP->Func_Reset();
    ManagedResources.clear();
    // A transfer cut off here is never finished: the memory its files were sized to for it goes back.
    for (const PendingResource& record : PendingResourcesReceive)
        if (const QEN::StrongPtr<Root::RFMemoryFiles> memory = record.RFMemoryFiles.lock())
            for (Root::ResourceMemoryFile& file : memory->Files)
                file.Stream.ReleaseData();
    PendingResourcesReceive.clear();
    PendingResourcesSend.clear();
    Domain = nullptr;
}

// ---- Network functions ---------------------------------------------------------------------------

void ConnectionRPC::Func_RegisterNetworkFunction(const QEN::StrongPtr<Root::APINode>& function)
{
    Root::APINode* node = QEN::CheckPointer(function);
    uint16_t id = uint16_t(node->NetworkFunctionID);
    if (id == 0) {
        ++LastNetworkFunctionID;
        id = uint16_t(LastNetworkFunctionID & 0xFFFF);
        node->NetworkFunctionID = int16_t(id);
    }
    if (size_t(id) >= NetworkFunctions.size())
        NetworkFunctions.resize(size_t(id) + 1);
    if (QEN::StrongPtr<Root::APINode> existing = NetworkFunctions[id].lock()) {
        QEN::FatalStop("Network function ID conflict: " + std::to_string(id) + " with: '" + node->GetURI() + "' and '"
            + existing->GetURI() + "'");
    }
    NetworkFunctions[id] = function;
}

bool ConnectionRPC::Func_SendRPC(
    const QEN::StrongPtr<Root::APINode>& function, Root::Stream& arguments, const Root::StreamMemory& metadata)
{
    // A script can name any node, or none: only a registered network function is sent.
    if (!function) {
        QEN::LogError("Function is not a network function: null");
        return false;
    }
    // Only the messages name the function: the URI is not built for a call that goes out.
    const auto uri = [&function] { return function->GetURI(); };
    if (!arguments.Get_Error().empty()) {
        QEN::LogError("Could not send '" + uri() + "' due to stream error: " + arguments.Get_Error());
        return false;
    }
    // Any node a script names that was never registered: refused before its flags are read.
    const uint16_t id = uint16_t(function->NetworkFunctionID);
    if (id == 0) {
        QEN::LogError("Function is not a network function: " + uri());
        return false;
    }
    int32_t flags = function->NetworkFlags;
    if (Verbose())
        QEN::LogDebug("Sending: " + uri() + "[" + std::to_string(arguments.Get_Size()) + "]");
    if (!Connected) {
        QEN::LogError("Network function requiring connection could not be sent: " + uri());
        return false;
    }
    if (Hosting && !(flags & kServer)) {
        QEN::LogError("Network function is not intended to be sent by the server: " + uri());
        return false;
    }
    if (!Hosting && !(flags & kClient)) {
        QEN::LogError("Network function is not intended to be sent by a client: " + uri());
        return false;
    }
    // Until UDP is proved usable (and always over TLS) every call takes the guaranteed channel, in order.
    if (!CanUDP && !HasFlags(flags, kOrdered | kGuaranteed))
        flags = kOrdered | kGuaranteed;
    // A guaranteed call goes over TCP without a sequence number, whether or not it is also ordered.
    const bool guaranteed = (flags & kGuaranteed) != 0;
    const bool counted = !guaranteed && (flags & kOrdered);
    // The message ahead of the argument bytes: the function's ID, the sequence number when counted, the arguments'
    // length; the arguments follow it into the frame straight from their stream.
    uint8_t lead[10];
    int32_t leadSize = 0;
    const auto put = [&lead, &leadSize](uint32_t value, int bytes) {
        for (int index = 0; index < bytes; ++index)
            lead[leadSize++] = uint8_t(value >> (8 * index));
    };
    put(id, 2);
    if (counted)
        put(uint32_t(++SentSequences[function.Ptr()]), 4);
    put(uint32_t(int32_t(arguments.Get_Size())), 4);
    ConnectionRaw* channel = nullptr;
    if (guaranteed) {
        channel = ConnectionTCP.Ptr();
        if (!channel) {
            QEN::LogError("Guaranteed network function requiring TCP could not be sent: " + uri());
            return false;
        }
    } else {
        channel = ConnectionUDP.Ptr();
        if (!channel) {
            QEN::LogError("Non-guaranteed network function requiring UDP could not be sent: " + uri());
            return false;
        }
    }
    if ((flags & kRedundant) && !channel->BufferSendChunks.empty()) {
        Root::StreamMemory tag = metadata;
        if (tag.Get_Size() == 0) {
            QEN::LogError("Redundant network function sent without metadata: " + uri());
            return false;
        }
        SendingChunk& last = channel->BufferSendChunks.back();
        if (last.Metadata == metadata)
            last.Suppress = true;
    }
    const Enum_Message kind = counted ? Enum_Message::E_RPC_Counter : Enum_Message::E_RPC_Plain;
    // A frame the channel refused at its limit is no sent call.
    if (!channel->SendFrameQueued(int32_t(kind), lead, leadSize, arguments, metadata))
        return false;
    TimeLastSent = 0.0f;
    return true;
}

// ---- Receiving -----------------------------------------------------------------------------------

void ConnectionRPC::Func_ProcessConnection(
    const QEN::StrongPtr<ConnectionRPC>& connection, const QEN::StrongPtr<ConnectionRaw>& raw)
{
    if (!raw || !connection || !connection->Connected)
        return;
    // What the dispatched function does may drop the last other handles of these objects.
    QEN::StrongPtr<QEN::Abstract> self = GetThis().lock();
    QEN::StrongPtr<ConnectionRPC> heldConnection = connection;
    QEN::StrongPtr<ConnectionRaw> heldRaw = raw;
    ReceivedMessageConnection = connection;
    // What the message makes this side send (a call's reply, a hand-shake answer) goes out now, not a frame later.
    ConnectionRaw::SendFlushScope flush;
    if (raw->Func_ReceiveMessage()) {
        ProcessMessage(*connection, *raw);
        // The message is done with: its bytes go back now, not when the next one comes.
        raw->ReleaseTakenFrame();
    }
    if (raw == ConnectionTCP && !PendingResourcesSend.empty())
        SendResourceChunk();
    ReceivedMessageConnection = nullptr;
    flush.Flush();
}

void ConnectionRPC::ProcessMessage(ConnectionRPC& connection, ConnectionRaw& raw)
{
    const int32_t id = raw.ReceivedMessageID;
    switch (static_cast<Enum_Message>(id)) {
    case Enum_Message::E_Client_UDP:
        ReceiveClientUDP(connection, raw.ReceivedMessageData.Get_Data());
        return;
    case Enum_Message::E_Server_UDP:
        if (connection.Hosting)
            QEN::LogError("Received server UDP message as a server.");
        else if (raw.Protocol != Protocol::E_UDP)
            QEN::LogError("Expected to receive server UDP message via UDP.");
        else
            SendEmpty(raw, Enum_Message::E_Server_UDP_Received);
        return;
    case Enum_Message::E_Client_UDP_Received:
        connection.CanUDP = true;
        return;
    case Enum_Message::E_Server_UDP_Received:
        connection.CanUDP = true;
        SendEmpty(raw, Enum_Message::E_Client_UDP_Received);
        return;
    case Enum_Message::E_RPC_Plain:
    case Enum_Message::E_RPC_Counter:
        ReceiveCall(connection, raw, id == int32_t(Enum_Message::E_RPC_Counter));
        return;
    default:
        QEN::LogError("Unknown RPC message received: " + std::to_string(id) + ".");
        return;
    }
}

void ConnectionRPC::ReceiveClientUDP(ConnectionRPC& connection, const String& payload)
{
    if (!connection.Hosting) {
        QEN::LogError("Received client UDP message as a client.");
        return;
    }
    if (connection.ConnectionUDP) {
        QEN::LogWarning("Received client UDP message multiple times.");
        return;
    }
    PayloadReader reader(payload);
    int32_t port = 0;
    if (!reader.ReadI32(port) || port < 1 || port > 65535) {
        QEN::LogError(kMalformed);
        return;
    }
    // The relay needs the listening connection's UDP socket: gone, or never made when hosting with TLS.
    QEN::StrongPtr<Connection> owner = connection.Owner.lock();
    auto* listening = dynamic_cast<ConnectionRPC*>(owner.Ptr());
    if (!listening || !listening->ConnectionUDP || !connection.ConnectionTCP
        || !connection.ConnectionTCP->GetAddress()) {
        QEN::LogWarning("Received client UDP message without a hosting UDP connection.");
        return;
    }
    Platform::SocketAddress peer = *connection.ConnectionTCP->GetAddress();
    peer.port = uint16_t(port);
    QEN::StrongPtr<ConnectionRaw> udp = ConnectionRaw::Func__New();
    connection.ConnectionUDP = udp;
    udp->Func_Create(Protocol::E_UDP);
    udp->AttachRelay(listening->ConnectionUDP, peer);
    SendEmpty(*udp, Enum_Message::E_Server_UDP);
}

void ConnectionRPC::ReceiveCall(ConnectionRPC& connection, ConnectionRaw& raw, bool counted)
{
    PayloadReader reader(raw.ReceivedMessageData.Get_Data());
    uint16_t id = 0;
    int32_t sequence = 0;
    int32_t length = 0;
    if (!reader.ReadU16(id) || (counted && !reader.ReadI32(sequence)) || !reader.ReadI32(length)
        || !reader.Skip(length)) {
        QEN::LogError(kMalformed);
        return;
    }
    const size_t argumentsAt = reader.Position() - size_t(length);
    QEN::StrongPtr<Root::APINode> function;
    if (id <= kMaxNetworkFunctionID && size_t(id) < NetworkFunctions.size())
        function = NetworkFunctions[id].lock();
    if (id == 0 || !function || function->Is(Root::Enum_APINodeType::E_unresolved)) {
        QEN::LogError("Received invalid network function.");
        return;
    }
    if (connection.Hosting && !(function->NetworkFlags & kClient)) {
        QEN::LogError("Network function is not intended to be received by a client.");
        return;
    }
    if (!connection.Hosting && !(function->NetworkFlags & kServer)) {
        QEN::LogError("Network function is not intended to be received by the server.");
        return;
    }
    if (counted) {
        int32_t& highest = connection.ReceivedSequences[function.Ptr()];
        if (sequence <= highest) {
            if (Verbose())
                QEN::LogDebug("Scrapped unordered message.");
            return;
        }
        highest = sequence;
    }
    if (!function->ScripterCaller && !(function->Get_Script() && function->Get_Script()->Get_Valid())) {
        QEN::LogError("Received network function that has no script.");
        return;
    }
    ReceivedMessageFunction = function;
    // The arguments take the message's bytes over: a large call is never held twice, and a refused one never copied.
    String argumentBytes = raw.ReceivedMessageData.TakeData();
    argumentBytes.resize(argumentsAt + size_t(length));
    argumentBytes.erase(0, argumentsAt);
    Root::StreamMemory arguments(std::move(argumentBytes));
    arguments.Set_Flags(int32_t(Root::Enum_StreamMemoryFlags::E_PointerSwizzle));
    arguments.Set_Domain(connection.Domain);
    if (Verbose())
        QEN::LogDebug("Received: " + function->GetURI() + "[" + std::to_string(arguments.Get_Size()) + "]");
    if (function->ScripterCaller) {
        function->Func_Call(arguments, nullptr);
    } else {
        // A script function reads values, not the typed bytes its sender wrote.
        Root::StreamVariants values;
        if (ReadCallArguments(*function, arguments, values))
            function->Func_Call(values, nullptr);
    }
    ReceivedMessageFunction = nullptr;
}

// ---- Tick ----------------------------------------------------------------------------------------

void ConnectionRPC::Func_Tick()
{
    m_Ticked = true;
    // Closing on the way (here or in a dispatched function) may drop the last other handle of this object.
    QEN::StrongPtr<QEN::Abstract> self = GetThis().lock();
    if (Connected)
        TickConnected();
    else if (Hosting)
        TickListening();
    else
        TickConnecting();
}

void ConnectionRPC::TickConnected()
{
    // A peer that went away leaves the raw connection without socket and session; a script that cleared the
    // channel leaves nothing to talk over either.
    if (!ConnectionTCP || !SocketOpen(*ConnectionTCP)) {
        Func_Close();
        return;
    }
    QEN::StrongPtr<ConnectionRPC> self = QEN::StaticCast<ConnectionRPC>(GetThis().lock());
    Func_ProcessConnection(self, ConnectionTCP);
    Func_ProcessConnection(self, ConnectionUDP);
    if (!Connected)
        return;
    TimeLastSent += float(Root::SystemInfo::TickInterval);
    if (TimeLastSent > kKeepAliveSeconds)
        Func__Send_NetNoOp(self);
}

void ConnectionRPC::TickListening()
{
    // Hosting set by a script on an object that never hosted: nothing to listen on.
    if (!ConnectionTCP)
        return;
    if (QEN::StrongPtr<ConnectionRaw> accepted = ConnectionTCP->Func_Accept()) {
        QEN::StrongPtr<ConnectionRPC> client = Func__New();
        AcceptedConnection = client;
        accepted->Owner = QEN::WeakPtr<Connection>(client);
        client->Hosting = true;
        client->Owner = GetThis();
        client->Connected = true;
        client->ConnectionTCP = accepted;
        Clients.push_back(client);
    } else {
        AcceptedConnection = nullptr;
    }
    // Only the relay clients' buffers are read: datagrams from unknown senders would pile up here.
    if (ConnectionUDP) {
        const bool held = ConnectionUDP->BufferReceive.Get_Size() != 0 || ConnectionUDP->BufferReceiveOffset != 0;
        ConnectionRaw::EmptyBuffer(ConnectionUDP->BufferReceive);
        ConnectionUDP->BufferReceiveOffset = 0;
        if (held)
            ConnectionUDP->NoteWaitChanged();
    }
    size_t index = 0;
    while (index < Clients.size()) {
        const size_t count = Clients.size();
        QEN::StrongPtr<ConnectionRPC> client = Clients[index];
        if (!client) {
            // A script put an empty entry here: it has nothing to process.
            Clients.RemoveAt(int32_t(index));
            continue;
        }
        Func_ProcessConnection(client, client->ConnectionTCP);
        Func_ProcessConnection(client, client->ConnectionUDP);
        if (Clients.size() == count)
            ++index;
    }
}

void ConnectionRPC::TickConnecting()
{
    if (!ConnectionTCP || !ConnectionTCP->StatusSend)
        return;
    Connected = true;
    if (ConnectionTCP->Protocol == Protocol::E_TLS || !ConnectionTCP->GetAddress())
        return;
    ConnectionUDP = ConnectionRaw::Func__New();
    ConnectionUDP->Func_Create(Protocol::E_UDP);
    ConnectionUDP->ConnectAddress(*ConnectionTCP->GetAddress());
    Platform::SocketAddress local;
    if (!Platform::LocalAddress(ConnectionUDP->GetSocket(), local))
        return;
    Root::StreamMemory port;
    port.Func_WriteInt(int32_t(local.port));
    ConnectionTCP->Func_SendMessage(int32_t(Enum_Message::E_Client_UDP), port, Root::StreamMemory());
}

} // namespace Networking
