// The raw connection's message frames and send queue: framing, queueing with one record per send, the range a
// send step may cover, superseded sends, taking frames from the receive buffer, and keeping both buffers bounded.
#include "API/Networking/ConnectionRaw.h"

#include "API/Networking/ConnectionRawInternal.h"
#include "API/Networking/NetworkLimits.h"
#include "Base/FailCheck.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Networking {

namespace {

using detail::Verbose;
using Root::Enum_LogLevel;

int32_t ReadInt32(const uint8_t* bytes)
{
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

void WriteInt32(uint8_t* bytes, int32_t value)
{
    const uint32_t bits = uint32_t(value);
    for (int index = 0; index < 4; ++index)
        bytes[index] = uint8_t(bits >> (8 * index));
}

// Whether a frame header is one a well-formed sender writes; its total length in total.
bool FrameHeaderValid(const uint8_t* header, int32_t& total)
{
    total = ReadInt32(header);
    const int32_t payload = ReadInt32(header + 5);
    return payload >= 0 && payload <= ConnectionRaw::kMaxPayloadSize
        && total == payload + ConnectionRaw::kFrameHeaderSize;
}

// Gives a buffer new bytes, in a block of their own size: the block it grew to goes back. Its position is at their
// end.
void ReplaceData(Root::StreamMemory& buffer, String&& bytes)
{
    Root::StreamMemory replaced(std::move(bytes));
    replaced.Set_Flags(buffer.Get_Flags());
    replaced.Set_Error(buffer.Get_Error());
    replaced.StrongPointers = std::move(buffer.StrongPointers);
    // Released first: a short text moved into a string is copied into the block that string has.
    buffer.ReleaseData();
    buffer = std::move(replaced);
    buffer.Set_Seek(buffer.Get_Size());
}

// Drops the first count bytes of a buffer, leaving its position at the end.
void DropFront(Root::StreamMemory& buffer, int64_t count)
{
    ReplaceData(buffer, String(buffer.Get_Data(), size_t(count)));
}

} // namespace

// ---- Sending -----------------------------------------------------------------------------------

void ConnectionRaw::Func_SendMessage(int32_t id, Root::Stream& payload, const Root::StreamMemory& metadata)
{
    SendMessageQueued(id, payload, metadata);
}

bool ConnectionRaw::SendMessageQueued(int32_t id, Root::Stream& payload, const Root::StreamMemory& metadata)
{
    return SendFrameQueued(id, nullptr, 0, payload, metadata);
}

bool ConnectionRaw::SendFrameQueued(
    int32_t id, const uint8_t* lead, int32_t leadSize, Root::Stream& body, const Root::StreamMemory& metadata)
{
    const int64_t bodySize = body.Get_Size();
    const int64_t size = leadSize + bodySize;
    // Refused before the frame is built: no receiver takes a payload past the limit.
    if (size > kMaxPayloadSize) {
        RefuseSend();
        return false;
    }
    uint8_t header[kFrameHeaderSize];
    WriteInt32(header, int32_t(size + kFrameHeaderSize));
    header[4] = uint8_t(id);
    WriteInt32(header + 5, int32_t(size));
    // The body may be this send buffer, which queueing grows: its bytes are taken first.
    String own;
    const void* bodyData = nullptr;
    if (&body == &BufferSend) {
        own = BufferSend.Get_Data().substr(0, size_t(bodySize));
        bodyData = own.data();
    } else if (bodySize > 0) {
        bodyData = body.GetRawData(0, bodySize);
    }
    const QueuedPart parts[] = { { header, kFrameHeaderSize }, { lead, leadSize }, { bodyData, bodySize } };
    return QueueParts(parts, std::size(parts), metadata, true);
}

void ConnectionRaw::Func_SendStream(Root::Stream& stream, const Root::StreamMemory& metadata)
{
    const int64_t size = stream.Get_Size();
    if (&stream == &BufferSend) {
        const String bytes = BufferSend.Get_Data();
        Queue(bytes.data(), size, metadata, true);
        return;
    }
    Queue(size > 0 ? stream.GetRawData(0, size) : nullptr, size, metadata, true);
}

void ConnectionRaw::Func_SendString(const String& text, const Root::StreamMemory& metadata)
{
    Queue(text.data(), int64_t(text.size()), metadata, false);
}

bool ConnectionRaw::Queue(const void* data, int64_t size, const Root::StreamMemory& metadata, bool announce)
{
    const QueuedPart part { data, size };
    return QueueParts(&part, 1, metadata, announce);
}

bool ConnectionRaw::QueueParts(const QueuedPart* parts, size_t count, const Root::StreamMemory& metadata, bool announce)
{
    int64_t size = 0;
    for (size_t index = 0; index < count; ++index)
        size += parts[index].size;
    if (!SendFits(size)) {
        RefuseSend();
        return false;
    }
    m_SendRefusedLogged = false;
    SendingChunk chunk;
    chunk.Offset = int32_t(BufferSend.Get_Seek());
    chunk.Size = int32_t(size);
    chunk.Metadata = metadata;
    BufferSendChunks.push_back(chunk);
    const bool appending = BufferSend.Get_Size() > 0;
    for (size_t index = 0; index < count; ++index) {
        if (parts[index].size > 0)
            BufferSend.WriteRawData(parts[index].data, parts[index].size);
    }
    if (announce && appending && Verbose())
        QEN::LogDebug("Appending to send buffer: " + std::to_string(BufferSend.Get_Size()));
    TotalBytesSent += size;
    RecountSendHeld();
    NoteWaitChanged();
    // A received call is running: what it sends goes out when it returns.
    if (s_FlushScopes > 0 && (s_FlushPending.empty() || s_FlushPending.back().PtrIfAlive() != this))
        s_FlushPending.push_back(GetThis());
    return true;
}

bool ConnectionRaw::SendFits(int64_t size)
{
    const int64_t waiting = BufferSend.Get_Size() - BufferSendOffset;
    if (waiting + size > kMaxBufferedBytes)
        return false;
    // The block the bytes land in, as it will be once they are written: a block that must grow doubles.
    RecountSendHeld();
    const String& data = BufferSend.Get_Data();
    const int64_t end = BufferSend.Get_Seek() + size;
    int64_t after = m_SendHeld;
    if (end > int64_t(data.capacity())) {
        const int64_t grown = std::max<int64_t>(end, 2 * int64_t(data.capacity()));
        after = grown > kCompactThreshold ? grown : end;
    } else if (end > int64_t(data.size()) && data.capacity() <= size_t(kCompactThreshold)) {
        after = end;
    }
    return s_SendHeld - m_SendHeld + after <= BufferLimit();
}

void ConnectionRaw::RefuseSend()
{
    // A peer that stopped reading refuses every send until it reads again: one line says so.
    if (std::exchange(m_SendRefusedLogged, true))
        return;
    QEN::LogError("Send buffer limit reached on " + Endpoint() + ".");
}

void ConnectionRaw::RecountSendHeld()
{
    const int64_t held = HeldBytes(BufferSend.Get_Data());
    s_SendHeld += held - m_SendHeld;
    m_SendHeld = held;
}

int64_t ConnectionRaw::SendRangeEnd()
{
    int64_t end = BufferSend.Get_Size();
    while (
        !BufferSendChunks.empty() && BufferSendChunks[0].Suppress && BufferSendChunks[0].Offset == BufferSendOffset) {
        BufferSendOffset += BufferSendChunks[0].Size;
        BufferSendChunks.RemoveAt(0);
    }
    if (BufferSendChunks.size() >= 2 && BufferSendChunks[1].Suppress && BufferSendOffset < BufferSendChunks[1].Offset)
        end = BufferSendChunks[1].Offset;
    if (Protocol == Enum_ConnectionProtocol::E_UDP)
        end = DatagramEnd(end);
    return end;
}

int64_t ConnectionRaw::DatagramEnd(int64_t end)
{
    // A datagram carries whole sends; one that no datagram can hold is dropped.
    int64_t datagramEnd = BufferSendOffset;
    for (size_t index = 0; index < BufferSendChunks.size(); ++index) {
        const SendingChunk& chunk = BufferSendChunks[index];
        const int64_t chunkEnd = std::min(int64_t(chunk.Offset) + chunk.Size, end);
        if (chunkEnd <= BufferSendOffset)
            continue;
        if (chunk.Offset >= end)
            break;
        if (chunkEnd - BufferSendOffset <= kMaxDatagramSize) {
            datagramEnd = chunkEnd;
            continue;
        }
        if (datagramEnd > BufferSendOffset)
            break;
        QEN::LogWarning("Message too large for UDP: " + std::to_string(chunk.Size));
        BufferSendOffset = chunk.Offset + chunk.Size;
        BufferSendChunks.RemoveAt(int32_t(index));
        return SendRangeEnd();
    }
    // Bytes that no record describes go out in datagrams of the largest size.
    if (datagramEnd == BufferSendOffset)
        datagramEnd = std::min(end, BufferSendOffset + kMaxDatagramSize);
    return datagramEnd;
}

ConnectionRaw::Progress ConnectionRaw::SendStep()
{
    // The step is the one place that gives send bytes back: a script's own change of the buffer is counted here too.
    const struct Recount {
        ConnectionRaw& connection;
        ~Recount() { connection.RecountSendHeld(); }
    } recount { *this };
    if (!StatusSend || BufferSend.Get_Size() == 0)
        return Progress::None;
    Progress progress = Progress::None;
    int64_t end = 0;
    if (m_Tls && BufferSendLastSize != 0) {
        // The session holds an unfinished record of exactly this range: the write is repeated unchanged. A script
        // can set the size beyond the buffer: reported, and the range check below then sends nothing.
        if (BufferSendLastSize > BufferSend.Get_Size())
            QEN::FailCheck("m_BufferSendLastSize <= (int)m_BufferSend.Get_Size()");
        end = BufferSendLastSize;
        BufferSendLastSize = 0;
    } else {
        end = SendRangeEnd();
    }
    const int64_t length = end - BufferSendOffset;
    // Offsets a script set outside the buffer send nothing.
    if (length > 0 && BufferSendOffset >= 0 && end <= BufferSend.Get_Size()) {
        const uint8_t* data = BufferSend.GetRawData(BufferSendOffset, length);
        int error = 0;
        int64_t count = -1;
        if (m_Tls) {
            count = TlsWrite(data, length);
            if (count < 0)
                return Progress::None;
        } else if (RelaySend && m_Address)
            count = Platform::SendBytesTo(RelaySend->m_Socket, data, length, *m_Address, error);
        else if (!RelaySend) {
            m_SocketAddressed = true;
            count = Platform::SendBytes(m_Socket, data, length, error);
        }
        if (count < 0) {
            CloseAfter(Enum_LogLevel::E_Warning, "Socket send error: " + std::to_string(error));
            return Progress::None;
        }
        if (count > 0) {
            s_SentSinceWait = true;
            m_SocketBytes += count;
            // The socket may have stopped taking bytes: the next tick polls it.
            m_Steady = false;
        }
        if (count == length)
            progress = Progress::Some;
        else
            BufferSendLastSize = int32_t(end);
        BufferSendOffset += int32_t(count);
    }
    while (
        !BufferSendChunks.empty() && BufferSendOffset >= int64_t(BufferSendChunks[0].Offset) + BufferSendChunks[0].Size)
        BufferSendChunks.RemoveAt(0);
    const int64_t size = BufferSend.Get_Size();
    if (BufferSendOffset == size) {
        BufferSendOffset = 0;
        EmptyBuffer(BufferSend);
        BufferSendChunks.clear();
    } else if (BufferSendOffset > size) {
        QEN::LogError("Offloaded too much send buffer.");
    } else {
        if (Verbose())
            QEN::LogDebug("Failed to offload send buffer: " + std::to_string(size - BufferSendOffset));
        CompactSend();
    }
    return progress;
}

void ConnectionRaw::CompactSend()
{
    const int64_t sent = BufferSendOffset;
    if (sent < kCompactThreshold || sent * 2 < BufferSend.Get_Size())
        return;
    DropFront(BufferSend, sent);
    for (SendingChunk& chunk : BufferSendChunks)
        chunk.Offset -= int32_t(sent);
    if (BufferSendLastSize != 0)
        BufferSendLastSize -= int32_t(sent);
    BufferSendOffset = 0;
}

// ---- Receiving -----------------------------------------------------------------------------------

bool ConnectionRaw::Func_ReceiveMessage()
{
    // A connection whose frames are taken is checked as they arrive from now on, and so are the next clients of the
    // server that accepted it.
    if (!m_Framed) {
        m_Framed = true;
        NoteWaitChanged();
        const QEN::StrongPtr<QEN::Abstract> listener = m_AcceptedBy.lock();
        if (auto* raw = dynamic_cast<ConnectionRaw*>(listener.Ptr())) {
            raw->m_Framed = true;
            raw->NoteWaitChanged();
        }
    }
    bool taken = false;
    const int64_t size = BufferReceive.Get_Size();
    const int64_t offset = BufferReceiveOffset;
    const int64_t available = size - offset;
    if (offset >= 0 && available >= kFrameHeaderSize) {
        const uint8_t* header = BufferReceive.GetRawData(offset, kFrameHeaderSize);
        int32_t total = 0;
        const bool valid = FrameHeaderValid(header, total);
        const int32_t payload = valid ? total - kFrameHeaderSize : 0;
        if (!valid) {
            RejectFrame();
        } else if (total > available) {
            if (Verbose())
                QEN::LogDebug(
                    "Received partial message: " + std::to_string(available) + " of " + std::to_string(total));
        } else {
            ReceivedMessageID = header[4];
            // The last message's bytes go before the next ones are copied: two large ones are never held at once.
            ReceivedMessageData.ReleaseData();
            BufferReceiveOffset += total;
            if (BufferReceiveOffset == size && payload > kCompactThreshold
                && offset + kFrameHeaderSize <= kCompactThreshold) {
                // The frame ends the buffer, with little before it: its payload is handed over in place instead of
                // copied.
                String bytes = BufferReceive.TakeData();
                bytes.erase(0, size_t(offset + kFrameHeaderSize));
                ReceivedMessageData = Root::StreamMemory(std::move(bytes));
            } else {
                const uint8_t* bytes = BufferReceive.GetRawData(offset + kFrameHeaderSize, payload);
                ReceivedMessageData = Root::StreamMemory(String(reinterpret_cast<const char*>(bytes), size_t(payload)));
            }
            ReceivedMessageData.Set_Seek(0);
            EndRefusedFlood();
            NoteWaitChanged();
            if (BufferReceiveOffset == size) {
                EmptyReceiveBuffer();
            } else {
                if (Verbose())
                    QEN::LogDebug("Failed to offload receive buffer: " + std::to_string(size - BufferReceiveOffset));
                CompactReceive();
            }
            taken = true;
        }
    }
    BufferReceive.Set_Seek(BufferReceive.Get_Size());
    if (taken)
        return true;
    ReceivedMessageID = -1;
    // The frame taken before was read: a large one's memory goes back.
    EmptyBuffer(ReceivedMessageData);
    return false;
}

void ConnectionRaw::ReleaseTakenFrame()
{
    EmptyBuffer(ReceivedMessageData);
}

int64_t ConnectionRaw::KeptReceivedBytes() const
{
    return HeldBytes(ReceivedMessageData.Get_Data()) + m_KeptBeside;
}

void ConnectionRaw::EmptyBuffer(Root::StreamMemory& buffer)
{
    // Every connection would otherwise keep the block its largest message took.
    if (buffer.Get_Data().capacity() > size_t(kCompactThreshold))
        buffer.ReleaseData();
    else
        buffer.Func_Clear();
}

int64_t ConnectionRaw::HeldBytes(const String& bytes)
{
    // A small block's spare room is left out: it is the same few bytes for every connection.
    return bytes.capacity() > size_t(kCompactThreshold) ? int64_t(bytes.capacity()) : int64_t(bytes.size());
}

void ConnectionRaw::OffloadReceive()
{
    NoteWaitChanged();
    if (BufferReceiveOffset == BufferReceive.Get_Size()) {
        EmptyReceiveBuffer();
    } else {
        CompactReceive();
    }
    BufferReceive.Set_Seek(BufferReceive.Get_Size());
}

void ConnectionRaw::CompactReceive()
{
    const int64_t consumed = BufferReceiveOffset;
    if (consumed < kCompactThreshold || consumed * 2 < BufferReceive.Get_Size())
        return;
    DropFront(BufferReceive, consumed);
    BufferReceiveOffset = 0;
    m_FrameCheckAt = std::max<int64_t>(0, m_FrameCheckAt - consumed);
    m_FrameAdmittedAt = m_FrameAdmittedAt >= consumed ? m_FrameAdmittedAt - consumed : -1;
}

void ConnectionRaw::EmptyReceiveBuffer()
{
    EmptyBuffer(BufferReceive);
    BufferReceiveOffset = 0;
    RestartFrameCheck();
}

void ConnectionRaw::RestartFrameCheck()
{
    m_FrameCheckAt = 0;
    m_FrameAdmittedAt = -1;
}

void ConnectionRaw::RejectFrame()
{
    // Nothing after a broken length can be trusted to start a frame: a stream is given up, a datagram dropped.
    ReportRefusedFrame();
    NoteWaitChanged();
    EmptyBuffer(BufferReceive);
    BufferReceiveOffset = 0;
    RestartFrameCheck();
    if (Protocol != Enum_ConnectionProtocol::E_UDP)
        Func_Close();
}

void ConnectionRaw::ReportRefusedFrame()
{
    const QEN::StrongPtr<QEN::Abstract> accepted = m_AcceptedBy.lock();
    auto* listener = dynamic_cast<ConnectionRaw*>(accepted.Ptr());
    // A server's clients that each send one broken frame would each log a line: the first of such a flood is said.
    if (listener && listener->m_RefusedClients++ > 0)
        return;
    QEN::LogWarning("Invalid message frame from " + Endpoint() + ".");
}

void ConnectionRaw::EndRefusedFlood()
{
    const QEN::StrongPtr<QEN::Abstract> accepted = m_AcceptedBy.lock();
    auto* listener = dynamic_cast<ConnectionRaw*>(accepted.Ptr());
    if (!listener || listener->m_RefusedClients == 0)
        return;
    const int64_t more = std::exchange(listener->m_RefusedClients, 0) - 1;
    if (more > 0)
        QEN::LogWarning("Invalid message frames from " + std::to_string(more) + " more clients of port "
            + std::to_string(listener->Port) + ".");
}

void ConnectionRaw::NoteReceiveStall()
{
    if (std::exchange(m_ReceiveStallLogged, true))
        return;
    QEN::LogWarning(
        "Receive buffer limit reached on " + Endpoint() + ": it is read again once the script takes bytes.");
}

// ---- Frames as they arrive ---------------------------------------------------------------------

// A stream whose peer declares a frame no sender makes (a length past the limit, say) is refused when the header
// arrives, not after the bytes behind it were read. Datagrams need no such check: each is read whole, and a bad
// frame in one is dropped with it.
void ConnectionRaw::CheckArrivedFrames()
{
    if (!m_Framed || Protocol == Enum_ConnectionProtocol::E_UDP || BufferReceiveOffset < 0)
        return;
    const int64_t size = BufferReceive.Get_Size();
    // A reader that moved the offset itself restarts the check at the first frame not yet taken.
    if (m_FrameCheckAt < BufferReceiveOffset || m_FrameCheckAt > size) {
        m_FrameCheckAt = BufferReceiveOffset;
        m_FrameAdmittedAt = -1;
    }
    while (m_FrameCheckAt + kFrameHeaderSize <= size) {
        int32_t total = 0;
        if (!FrameHeaderValid(BufferReceive.GetRawData(m_FrameCheckAt, kFrameHeaderSize), total)) {
            // The whole frames before it are still taken; nothing behind it is read.
            if (m_FrameCheckAt == BufferReceiveOffset)
                RejectFrame();
            return;
        }
        if (m_FrameCheckAt + total > size) {
            // A frame waited for is weighed once, when its header arrives: one the buffers cannot hold would never
            // arrive, and would keep what it sent until its peer went.
            if (m_FrameAdmittedAt != m_FrameCheckAt) {
                if (!FrameFitsSharedLimit(total)) {
                    RefuseFrameBeyondLimit(total);
                    return;
                }
                m_FrameAdmittedAt = m_FrameCheckAt;
                // The buffer takes the frame without moving on the way: a move of a large one holds it twice.
                if (total > kCompactThreshold)
                    BufferReceive.ReserveData(m_FrameCheckAt + total);
            }
            return;
        }
        m_FrameCheckAt += total;
    }
}

// The header bound leaves no frame longer than a connection may buffer (kMaxBufferedBytes holds the longest): what
// is left to weigh is the limit all connections share, less what the others' admitted frames still need.
bool ConnectionRaw::FrameFitsSharedLimit(int32_t total)
{
    const int64_t coming = m_FrameCheckAt + total - BufferReceive.Get_Size();
    return coming <= SharedRoomLeft(*this);
}

void ConnectionRaw::RefuseFrameBeyondLimit(int32_t total)
{
    QEN::LogWarning("Message frame of " + std::to_string(total) + " bytes from " + Endpoint()
        + " passes the receive buffers limit.");
    // Its bytes go now, not when the connection object goes; the whole frames before it can still be taken.
    if (m_FrameCheckAt <= BufferReceiveOffset) {
        BufferReceive.ReleaseData();
        BufferReceiveOffset = 0;
    } else {
        ReplaceData(BufferReceive, BufferReceive.Get_Data().substr(0, size_t(m_FrameCheckAt)));
    }
    m_FrameAdmittedAt = -1;
    Func_Close();
}

int64_t ConnectionRaw::AwaitedFrameBytes()
{
    const int64_t size = BufferReceive.Get_Size();
    if (m_FrameAdmittedAt < 0 || m_FrameAdmittedAt != m_FrameCheckAt || m_FrameCheckAt + kFrameHeaderSize > size)
        return 0;
    int32_t total = 0;
    if (!FrameHeaderValid(BufferReceive.GetRawData(m_FrameCheckAt, kFrameHeaderSize), total))
        return 0;
    return std::max<int64_t>(0, m_FrameCheckAt + total - size);
}

bool ConnectionRaw::FrameRefusedAhead()
{
    if (!m_Framed || Protocol == Enum_ConnectionProtocol::E_UDP || BufferReceiveOffset < 0
        || m_FrameCheckAt < BufferReceiveOffset || m_FrameCheckAt + kFrameHeaderSize > BufferReceive.Get_Size())
        return false;
    int32_t total = 0;
    return !FrameHeaderValid(BufferReceive.GetRawData(m_FrameCheckAt, kFrameHeaderSize), total);
}

} // namespace Networking
