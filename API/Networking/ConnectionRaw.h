// Networking::ConnectionRaw: one non-blocking IPv4 TCP, UDP or TLS endpoint, client or server, with a send queue of
// framed or raw sends and a receive buffer from which framed messages are taken.
#pragma once

#include "API/Networking/Connection.h"
#include "API/Networking/SendingChunk.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Log.h"
#include "Networking/NetworkingEnums.gen.h"
#include "Platform/Socket.h"
#include "Root/RootEnums.gen.h"

#include <memory>
#include <optional>
#include <vector>

namespace Networking {

namespace detail {
struct TlsState;
struct TlsCertificate;
struct TlsKey;
} // namespace detail

class ConnectionRaw : public Connection, public ConnectionRawEnums {
    QEN_OBJECT(ConnectionRaw)

public:
    using Enum_ConnectionProtocol = ConnectionRawEnums::Enum_ConnectionProtocol;
    // A connection's block starts on a cache line: its counts and the engine object's fields fill the first line, and
    // the fields the quiet check reads (the first ones below) the second.
    static constexpr size_t kBlockAlignment = 64;

    // Frames and buffers are bounded so that a peer cannot make a connection grow without limit. A connection holds
    // a whole frame at the payload limit: a frame whose header it accepts can always arrive.
    static constexpr int32_t kFrameHeaderSize = 9;
    static constexpr int32_t kMaxPayloadSize = 268435456;
    static constexpr int64_t kMaxBufferedBytes = int64_t(kMaxPayloadSize) + kFrameHeaderSize;
    static constexpr int64_t kCompactThreshold = 1048576;
    static constexpr int64_t kMaxDatagramSize = 65507;

    ~ConnectionRaw() override;

    static QEN::StrongPtr<ConnectionRaw> Func__New();
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void Serialize(QEN::Serial* serial) override;

    void Func_Tick() override;
    // Does nothing.
    void Func_Reset() override { }

    // ---- Sockets (ConnectionRaw.cpp) ----
    bool Func_Create(Enum_ConnectionProtocol protocol);
    void Func_ImportAddress(const String& name, int32_t port);
    bool Func_Connect(const String& address, int32_t port, Enum_ConnectionProtocol protocol,
        const String& certificate = {}, const String& hostName = {});
    bool Func_Host(const String& address, int32_t port, Enum_ConnectionProtocol protocol,
        const String& certificate = {}, const String& key = {});
    QEN::StrongPtr<ConnectionRaw> Func_Accept();
    void Func_Close();

    // ---- TLS (ConnectionRawTls.cpp) ----
    bool Func_ImportCertificate(const String& certificate);
    bool Func_ImportKey(const String& key);
    // For TLS, being open means having a session.
    bool HasTlsSession() const { return m_Tls != nullptr; }

    // Keeps the address (TCP and UDP) and shows it in AddressIP and Port.
    void SetAddress(const Platform::SocketAddress& address);
    // After a bind to port 0: Port and the address take the port the system chose for the socket.
    void AdoptBoundPort(int socket);
    bool ConnectAddress(const Platform::SocketAddress& address);
    bool BindListen(const Platform::SocketAddress& address);
    // Makes this connection a relay client of a hosting UDP connection that talks to the peer.
    bool AttachRelay(const QEN::StrongPtr<ConnectionRaw>& host, const Platform::SocketAddress& peer);
    const std::optional<Platform::SocketAddress>& GetAddress() const { return m_Address; }
    int GetSocket() const { return m_Socket; }

    void Func__InsertAt_RelayReceive(int32_t index, const QEN::StrongPtr<ConnectionRaw>& connection);
    void Func__SetAt_RelayReceive(int32_t index, const QEN::StrongPtr<ConnectionRaw>& connection);

    // ---- Frames and the send queue (ConnectionRawFrames.cpp) ----
    void Func_SendMessage(int32_t id, Root::Stream& payload, const Root::StreamMemory& metadata);
    // The same, answering whether the frame was queued (false after the limit's log line).
    bool SendMessageQueued(int32_t id, Root::Stream& payload, const Root::StreamMemory& metadata);
    // The same frame with a payload of lead's bytes and then body's, never built apart from the queue.
    bool SendFrameQueued(
        int32_t id, const uint8_t* lead, int32_t leadSize, Root::Stream& body, const Root::StreamMemory& metadata);
    void Func_SendStream(Root::Stream& stream, const Root::StreamMemory& metadata);
    void Func_SendString(const String& text, const Root::StreamMemory& metadata);
    // Takes at most one whole frame from BufferReceive into ReceivedMessageID and ReceivedMessageData.
    bool Func_ReceiveMessage();
    // After a reader of BufferReceive moved BufferReceiveOffset: empties the buffer when everything was consumed,
    // else drops a large consumed front.
    void OffloadReceive();
    // The frame last taken is done with (its call was dispatched): its bytes go back now, not at the next take.
    void ReleaseTakenFrame();
    // What this connection keeps of what it received beside its unread bytes: the frame it took last, until the next
    // take or its release, and what its owner keeps of a reply it is still reading (SetKeptBeside). The shared
    // receive limit counts it with the unread bytes.
    int64_t KeptReceivedBytes() const;
    void SetKeptBeside(int64_t bytes) { m_KeptBeside = bytes; }
    // Empties a buffer of received or queued bytes: the block of a large one goes back, a small one's is kept for the
    // bytes that come next.
    static void EmptyBuffer(Root::StreamMemory& buffer);
    // The bytes a buffer's text holds in memory: its block once that is large, else its bytes.
    static int64_t HeldBytes(const String& bytes);
    // The connection carries framed messages (it is an RPC channel, or its frames were asked for): a stream's frame
    // headers are checked as they arrive, and one that no well-formed sender makes stops the reading there.
    void ExpectFrames() { m_Framed = true; }
    // A stream's frame header behind whole frames was refused: nothing more is read until those are taken.
    bool FrameRefusedAhead();
    // The bytes still to come of the frame whose header the shared limit admitted, which the other connections'
    // reads leave room for; 0 when no frame is under way.
    int64_t AwaitedFrameBytes();

    // ---- Waking the frame tick (ConnectionWake.cpp) ----
    // Every raw connection that exists, in no particular order.
    static const std::vector<ConnectionRaw*>& Live() { return s_Live; }
    // The socket whose readiness this connection's tick acts on: its own, its session's, or its relay host's.
    int WaitSocket() const
    {
        if (m_Tls)
            return TlsSocket();
        if (m_Socket != Platform::kNoSocket)
            return m_Socket;
        return RelaySend ? RelaySend->m_Socket : Platform::kNoSocket;
    }
    // Sends through its host, which reads for it: its own socket, if any, was never bound, connected or sent on.
    bool IsRelayClient() const { return RelaySend && !m_SocketAddressed; }
    // Whether this connection's tick has run: one whose tick never runs (its engine not started yet) would keep a
    // ready socket ready, so the wait leaves it out.
    bool HasTicked() const { return m_Ticked; }
    // Asked in place of the call by the tick entry the connection made (Root::Callback::Quiet): what the tick does
    // first, and whether it ends there. When it does not, the tick that follows starts after it.
    bool TickEndsQuiet();
    // The send step on its own, as far as the socket takes bytes now: what a received call queued goes out in the
    // frame it arrived in.
    void FlushSend();
    // Whether any connection handed bytes to its socket since the last time this was asked.
    static bool TakeSentSinceWait();

    // ---- The readiness wait (ConnectionReadiness.cpp) ----
    // One readiness set watches the quiet connections' own sockets for what the frame tick's wait asks of them, so
    // that one report a frame tells which sockets changed: a connection whose last poll left it steady (writable,
    // nothing to read, nothing queued) and whose socket the report does not name has nothing to do in its tick.
    // A connection joins the set after this many ticks in a row that moved no bytes, and leaves it after as many
    // that each moved some: a watched socket costs a little more on every packet, which a connection that talks every
    // frame would pay for nothing.
    static constexpr int32_t kQuietTicksToWatch = 8;
    static constexpr int32_t kBusyTicksToUnwatch = 8;
    // What this connection's tick waits for on which socket.
    Platform::SocketWait WakeWait();
    // Keeps the set's watch of this connection's socket as wait asks: true when the set watches it so, or nothing
    // is to be watched; false when the wait is left to the caller (the socket is not this connection's own, the
    // connection is busy or not yet quiet long enough, or the set refused it).
    bool Watch(const Platform::SocketWait& wait);
    void Unwatch();
    // The socket the set watches for this connection, and what for.
    Platform::SocketWait Watched() const { return { m_WatchedSocket, m_WatchedRead, m_WatchedWrite }; }
    // The readiness set while it watches a socket, else kNoSocket.
    static int ReadinessSet();
    // A listening socket whose clients were asked for and found not pending in this frame or the last one: the
    // pacing wait asks it too, so that a client arriving ends the sleep. It is left out once the asking stops (or
    // fails), so that a client nobody takes never keeps the wait from sleeping.
    bool AcceptAskedLately() const;
    // The wait asks the listening socket: what its last poll finds of it answers this frame's first Accept.
    void NoteAcceptWait();
    // The pacing wait has its sockets, the set among them: unless a watch changes first, what its last poll finds of
    // the set is this frame's first readiness report.
    static void NoteWaitCollected();
    // The connections the pacing wait looks at: every one but those it found watched by the set as they ask, which
    // stay so until something changes what they wait for. A connection the set does not watch is never quiet, so its
    // next tick lists it again whatever changed it.
    static const std::vector<ConnectionRaw*>& WaitWalk();
    // What this connection waits for changed, or may have: the next wait looks at it again.
    void NoteWaitChanged();
    // The wait found it watched as it asks: it leaves the walk, whose last entry takes its place.
    void LeaveWaitWalk();
    // While one lives, the connections that queue sends are noted; Flush sends what they queued.
    class SendFlushScope {
    public:
        SendFlushScope() { ++s_FlushScopes; }
        ~SendFlushScope() { --s_FlushScopes; }
        SendFlushScope(const SendFlushScope&) = delete;
        SendFlushScope& operator=(const SendFlushScope&) = delete;
        // Only the outermost scope sends.
        void Flush();
    };

    // Overwrites every property but the socket, which stays the target's own.
    ConnectionRaw& operator=(const ConnectionRaw& other);
    bool operator==(const ConnectionRaw& other) const;

    // Laid out first, the public fields among the private ones: the quiet check reads every connection each frame,
    // and what it reads fills the first 64 bytes here (a server holding many idle connections reads them all a
    // thousand times a second); what the pacing wait reads follows.
    Enum_ConnectionProtocol Protocol = Enum_ConnectionProtocol::E_TCP;

private:
    Enum_ConnectionProtocol m_SteadyProtocol = Enum_ConnectionProtocol::E_TCP;

public:
    bool StatusReceive = false;
    bool StatusSend = false;
    bool StatusError = false;

private:
    bool m_Ticked = false;
    // TickEndsQuiet found the connection not quiet: the tick that follows polls without asking again.
    bool m_QuietAnswered = false;
    // The last tick's last pass left the connection steady: its poll saw it writable with nothing to read (for TLS:
    // the session wanted bytes from the socket), nothing was queued or sent after it.
    bool m_Steady = false;
    // The socket the readiness set watches for this connection and what for.
    bool m_WatchedRead = false;
    // The last TLS read wanted bytes from the socket: the session holds nothing unread.
    bool m_TlsWantsSocket = false;
    int m_WatchedSocket = Platform::kNoSocket;
    int m_Socket = Platform::kNoSocket;
    // The ticks in a row that moved no bytes, or that each moved some.
    int32_t m_QuietTicks = 0;
    int32_t m_BusyTicks = 0;
    // The round of this connection's last poll, watch change or quiet check: only a later report tells what
    // changed since. The round whose report named its socket.
    uint64_t m_LastRound = 0;
    uint64_t m_ReadyRound = 0;
    // The TLS objects of an open TLS connection; the configuration inside is shared with accepted connections.
    std::shared_ptr<detail::TlsState> m_Tls;

public:
    bool Listening = false;

private:
    bool m_WatchedWrite = false;
    bool m_Framed = false;
    // The socket was bound, connected, accepted or sent on, so it has a port that peers can send to.
    bool m_SocketAddressed = false;

public:
    int32_t BufferSendOffset = 0;
    int32_t BufferReceiveOffset = 0;
    QEN::StrongPtr<ConnectionRaw> RelaySend;

private:
    // Where the next frame header not yet checked begins in BufferReceive.
    int64_t m_FrameCheckAt = 0;

public:
    bool Hosting = false;
    String AddressName;
    String AddressIP;
    int32_t Port = 0;
    Root::StreamMemory BufferSend;
    Root::StreamMemory BufferReceive;
    int32_t BufferSendLastSize = 0;
    QEN::Array<SendingChunk> BufferSendChunks;
    QEN::Array<QEN::StrongPtr<ConnectionRaw>> RelayReceive;
    int32_t ReceivedMessageID = 0;
    Root::StreamMemory ReceivedMessageData;
    int64_t TotalBytesSent = 0;
    int64_t TotalBytesReceived = 0;

protected:
    ConnectionRaw();
    // A copy takes every property, the queued sends and the address, but never the socket.
    ConnectionRaw(const ConnectionRaw& other);

private:
    enum class Progress { None, Some };

    // One pass of the tick: poll, send, receive. Some when it moved bytes.
    Progress TickPass();
    void CloseAfter(Root::Enum_LogLevel level, const String& text);
    // The send step: the range the queue allows, handed to the socket.
    Progress SendStep();
    Progress ReceiveStep();
    // Whether a datagram read before its sender is known lands whole in whichever buffer the sender chooses.
    bool DatagramTargetsHaveRoom();
    Progress ReceiveWholeDatagram();
    // A stream's read without its count asked first; none when the counted read must decide.
    std::optional<Progress> ReceiveStreamDirect();
    // The read that asks the sender and the count first; afterRead: this pass already read, so none left is no error.
    Progress ReceiveCounted(bool afterRead);
    // The end of the range the next send may cover; drops superseded and oversized sends on the way.
    int64_t SendRangeEnd();
    int64_t DatagramEnd(int64_t end);
    // Appends one send and its record, unless the queue would pass its limit.
    // False, after the limit's log line, when the bytes would pass the send buffer's limit.
    bool Queue(const void* data, int64_t size, const Root::StreamMemory& metadata, bool announce);
    struct QueuedPart {
        const void* data = nullptr;
        int64_t size = 0;
    };
    // One send made of parts laid end to end.
    bool QueueParts(const QueuedPart* parts, size_t count, const Root::StreamMemory& metadata, bool announce);
    // Drops what was consumed from the front of a buffer once it is large.
    void CompactSend();
    // Counts this connection's send buffer again in the total all of them hold.
    void RecountSendHeld();
    // Whether parts of size bytes more fit this connection's bound and the one all send buffers share.
    bool SendFits(int64_t size);
    // The refusal of a send, logged once per stall.
    void RefuseSend();
    // The receive buffer is full: reading stops until the script takes bytes, said once per stall.
    void NoteReceiveStall();
    // A frame from this accepted client was refused: its listener reports the first of a flood and counts the rest.
    void ReportRefusedFrame();
    // A good frame from this accepted client ends a flood of refused ones at its listener, which says how many more
    // there were.
    void EndRefusedFlood();
    void CompactReceive();
    // A frame that no well-formed sender makes: reported, and what was buffered is dropped.
    void RejectFrame();
    // Checks the frame headers that arrived since the last check; one refused at the front of the buffer is rejected
    // at once, and one whose frame the shared limit cannot hold is refused before its bytes are read.
    void CheckArrivedFrames();
    // Whether the rest of the frame whose header stands at the check position fits what the shared limit has left.
    bool FrameFitsSharedLimit(int32_t total);
    // Closed at a header announcing a frame the buffers cannot hold: the whole frames before it stay to be taken.
    void RefuseFrameBeyondLimit(int32_t total);
    // Everything buffered was taken: the buffer is emptied, the frame check starts again.
    void EmptyReceiveBuffer();
    // The buffer was emptied or replaced: the next frame header is checked from its start.
    void RestartFrameCheck();
    // What the receive buffers' shared limit leaves for a read of wanted bytes into the target. When it leaves too
    // little, the connection that holds the most unread bytes (the one that filled the buffers) is refused first,
    // unless that is the target itself.
    int64_t SharedReceiveRoom(ConnectionRaw& target, int64_t wanted);
    // What the shared limit leaves for a read into the target, refusing no connection.
    static int64_t SharedRoomLeft(ConnectionRaw& target);
    // The relay client whose address is the datagram's sender, else this connection.
    ConnectionRaw* RelayTarget(const Platform::SocketAddress& sender);
    // Received bytes land at the end of the target's buffer; this connection counts them and the target checks its
    // frames.
    void TakeReceived(ConnectionRaw& target, const char* data, int64_t count);
    // Closed by the shared limit: reported with its endpoint, and what it held is dropped.
    void RefuseForBufferLimit();
    String Endpoint() const;

    bool TlsCreate();
    bool TlsConnect(const String& certificate, const String& hostName);
    bool TlsHost(const String& certificate, const String& key);
    QEN::StrongPtr<ConnectionRaw> TlsAccept();
    void TlsClose();
    Progress TlsTickPass();
    Progress TlsHandshake();
    void TlsHandshakeFailed(int result);
    // Bytes the session took, 0 when it wants the same write again, -1 after an error closed the connection.
    int64_t TlsWrite(const uint8_t* data, int64_t length);
    Progress TlsReceiveStep();
    int TlsSocket() const;

    // The tick's check: the connection is steady since its last poll and the readiness report taken after that poll
    // does not name its socket. Takes the next report when this connection has seen the last one.
    bool QuietSinceLastPoll();
    // After a tick's passes: whether the last one left the connection steady; the socket's watch follows its wait.
    void SettleAfterTick(Progress last);
    // A new readiness report: the round advances and the sockets it names are marked. knownIdle: this frame's wait
    // found the set with nothing to report, so the report names nothing without asking.
    static void TakeReadiness(bool knownIdle);
    // Whether this frame's pacing wait, made after every watch that stands, found the set with nothing to report.
    static bool WaitFoundSetIdle();

    static inline std::vector<ConnectionRaw*> s_Live;
    static constexpr size_t kNotWalked = size_t(-1);
    static inline int s_FlushScopes = 0;
    static inline std::vector<QEN::WeakPtr<QEN::Abstract>> s_FlushPending;
    // Set when a send step hands bytes to a socket; the frame tick's wait takes it.
    static inline bool s_SentSinceWait = false;
    // The readiness set (opened when first needed) and how many sockets it watches.
    static inline int s_ReadinessSet = Platform::kNoSocket;
    static inline bool s_ReadinessSetRefused = false;
    static inline size_t s_WatchedCount = 0;
    // Advances with each readiness report; a report that failed marks nothing, and no tick of its round is quiet.
    static inline uint64_t s_Round = 1;
    static inline bool s_RoundFailed = false;
    // The frame (the frame tick's moment) whose report is the last one taken.
    static inline int64_t s_ReportFrame = -1;
    // Advances with every watch the set is given; what the wait's collection saw of it, of the frames and of the
    // socket waits.
    static inline uint64_t s_WatchChanges = 0;
    static inline uint64_t s_WatchChangesCollected = 0;
    static inline uint64_t s_FrameCollected = 0;
    static inline uint64_t s_WaitsCollected = 0;

    // What all send buffers hold together (each connection's block as last counted), against the shared limit.
    static inline int64_t s_SendHeld = 0;
    // This connection's share of it.
    int64_t m_SendHeld = 0;
    // A send was refused for a limit and the refusal logged: the next refusals of the same stall log nothing, until
    // a send is queued again.
    bool m_SendRefusedLogged = false;
    // The receive buffer reached its limit and stopped the reading, which was logged once for this stall.
    bool m_ReceiveStallLogged = false;
    // For a listening connection: clients it accepted whose frames were refused since the last good frame of one of
    // its clients. The first is reported as it comes, the others together when the flood ends.
    int64_t m_RefusedClients = 0;
    // This connection's place in WaitWalk().
    size_t m_WaitWalkSlot = kNotWalked;
    // Frames, counted from 1 (0: none), in which Accept found no client pending, and in which the pacing wait asked
    // this listening socket too (after the socket waits counted then).
    uint64_t m_AcceptIdleFrame = 0;
    uint64_t m_AcceptWaitFrame = 0;
    uint64_t m_AcceptWaitCount = 0;
    // Bytes handed to or taken from the socket, and their count at the last tick's end.
    int64_t m_SocketBytes = 0;
    int64_t m_SocketBytesSettled = 0;
    // Where the header stands whose frame the shared limit admitted (-1: none): it is not weighed again.
    int64_t m_FrameAdmittedAt = -1;
    // What the owner keeps beside this connection of what it received.
    int64_t m_KeptBeside = 0;
    // The listening connection that accepted this one: once this one's frames are taken, the clients it accepts
    // later are checked from their first byte.
    QEN::WeakPtr<QEN::Abstract> m_AcceptedBy;
    // Survive closing: the next import replaces them.
    std::shared_ptr<detail::TlsCertificate> m_TlsCertificate;
    std::shared_ptr<detail::TlsKey> m_TlsKey;
    std::optional<Platform::SocketAddress> m_Address;
};

} // namespace Networking

QEN_READABLE_TYPE_NAME(Networking::ConnectionRaw, "class Networking::ConnectionRaw")
