// TLS on raw connections: certificates and keys, the client's own non-blocking connect, the listener and its
// accepted connections, the handshake stepped from the tick, and encrypted writes and reads of the two buffers.
#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/ConnectionRaw.h"

#include "API/Networking/ConnectionRawInternal.h"
#include "API/Networking/NetworkLimits.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Assert.h"
#include "Base/HexText.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>

namespace Networking::detail {

struct TlsCertificate {
    mbedtls_x509_crt chain;
    TlsCertificate() { mbedtls_x509_crt_init(&chain); }
    ~TlsCertificate() { mbedtls_x509_crt_free(&chain); }
    TlsCertificate(const TlsCertificate&) = delete;
    TlsCertificate& operator=(const TlsCertificate&) = delete;
};

struct TlsKey {
    mbedtls_pk_context key;
    TlsKey() { mbedtls_pk_init(&key); }
    ~TlsKey() { mbedtls_pk_free(&key); }
    TlsKey(const TlsKey&) = delete;
    TlsKey& operator=(const TlsKey&) = delete;
};

// The generator and the configuration. A listener shares them with every connection it accepted, so they live
// until the last of those is gone; so do the certificates and key the configuration points at.
struct TlsShared {
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;
    mbedtls_ssl_config config;
    std::shared_ptr<TlsCertificate> certificate;
    std::shared_ptr<TlsKey> key;

    TlsShared()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&random);
        mbedtls_ssl_config_init(&config);
    }
    ~TlsShared()
    {
        mbedtls_ssl_config_free(&config);
        mbedtls_ctr_drbg_free(&random);
        mbedtls_entropy_free(&entropy);
    }
    TlsShared(const TlsShared&) = delete;
    TlsShared& operator=(const TlsShared&) = delete;
};

// One connection's socket and session.
struct TlsState {
    std::shared_ptr<TlsShared> shared;
    int socket = Platform::kNoSocket;
    mbedtls_ssl_context session;

    TlsState() { mbedtls_ssl_init(&session); }
    ~TlsState()
    {
        mbedtls_ssl_free(&session);
        Platform::CloseSocket(socket);
    }
    TlsState(const TlsState&) = delete;
    TlsState& operator=(const TlsState&) = delete;
};

} // namespace Networking::detail

namespace Networking {

namespace {

using detail::TlsCertificate;
using detail::TlsKey;
using detail::TlsShared;
using detail::TlsState;
using detail::Verbose;
using Root::Enum_LogLevel;

constexpr const char* kDefaultRoots = "/etc/ssl/certs/ca-certificates.crt";

String Code(int result)
{
    return QEN::ToHexString(uint64_t(-int64_t(result)), 0);
}

// The library's own socket calls write with write(), which raises SIGPIPE on a closed peer: these go through the
// platform's calls instead, and would-block becomes want-write or want-read.
int SendCallback(void* context, const unsigned char* data, size_t length)
{
    const TlsState* state = static_cast<const TlsState*>(context);
    int error = 0;
    const int64_t sent = Platform::SendBytes(state->socket, data, int64_t(length), error);
    if (sent > 0)
        return int(sent);
    if (sent == 0)
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    return error == EPIPE || error == ECONNRESET ? MBEDTLS_ERR_NET_CONN_RESET : MBEDTLS_ERR_NET_SEND_FAILED;
}

int ReceiveCallback(void* context, unsigned char* data, size_t length)
{
    const TlsState* state = static_cast<const TlsState*>(context);
    int error = 0;
    const int64_t received = Platform::ReceiveBytes(state->socket, data, int64_t(length), error);
    if (received >= 0)
        return int(received);
    if (Platform::IsWouldBlock(error))
        return MBEDTLS_ERR_SSL_WANT_READ;
    return error == ECONNRESET ? MBEDTLS_ERR_NET_CONN_RESET : MBEDTLS_ERR_NET_RECV_FAILED;
}

// PEM needs its terminating zero inside the length; DER is given as it is.
size_t ParseLength(const String& text)
{
    return text.find("-----BEGIN") != String::npos ? text.size() + 1 : text.size();
}

// The trusted roots of clients given no certificate: the file named by SSL_CERT_FILE, else the system bundle.
// Each file is parsed once and shared by every connection that uses it.
std::shared_ptr<TlsCertificate> TrustedRoots()
{
    static std::map<String, std::shared_ptr<TlsCertificate>> s_roots;
    const char* variable = std::getenv("SSL_CERT_FILE");
    const String path = variable && *variable ? String(variable) : String(kDefaultRoots);
    std::shared_ptr<TlsCertificate>& roots = s_roots[path];
    if (!roots) {
        roots = std::make_shared<TlsCertificate>();
        // Unreadable entries are skipped; with none at all every server fails verification.
        mbedtls_x509_crt_parse_file(&roots->chain, path.c_str());
    }
    return roots;
}

// The connect of TLS clients: a non-blocking TCP connect to a numeric address that completes in later ticks.
int NetConnect(int& socket, const String& host, int32_t port)
{
    uint32_t address = 0;
    if (!Platform::ResolveIPv4(host, address))
        return MBEDTLS_ERR_NET_UNKNOWN_HOST;
    socket = Platform::OpenSocket(Platform::SocketKind::Stream);
    if (socket == Platform::kNoSocket)
        return MBEDTLS_ERR_NET_SOCKET_FAILED;
    // A peer that stops acknowledging drops the connection after 5 s instead of the system's many minutes.
    Platform::SetUnacknowledgedTimeout(socket, 5000);
    if (Platform::ConnectSocket(socket, { address, uint16_t(port) }) != 0) {
        Platform::CloseSocket(socket);
        socket = Platform::kNoSocket;
        return MBEDTLS_ERR_NET_CONNECT_FAILED;
    }
    return 0;
}

bool QuietLaunchMode()
{
    using Root::Enum_SystemLaunchMode;
    const Enum_SystemLaunchMode mode = Root::SystemInfo::LaunchMode;
    return mode == Enum_SystemLaunchMode::E_Server || mode == Enum_SystemLaunchMode::E_Master
        || mode == Enum_SystemLaunchMode::E_Slave;
}

Enum_LogLevel PeerFailureLevel(Enum_LogLevel loud)
{
    return QuietLaunchMode() ? Enum_LogLevel::E_Verbose : loud;
}

} // namespace

// ---- Certificates and keys ---------------------------------------------------------------------------

bool ConnectionRaw::Func_ImportCertificate(const String& certificate)
{
    // A configuration made earlier may still point at the old chain: the import makes a new one.
    m_TlsCertificate = std::make_shared<TlsCertificate>();
    const auto* bytes = reinterpret_cast<const unsigned char*>(certificate.c_str());
    if (certificate.empty() || mbedtls_x509_crt_parse(&m_TlsCertificate->chain, bytes, ParseLength(certificate)) != 0) {
        QEN::LogWarning("Could not parse certificate.");
        return false;
    }
    return true;
}

bool ConnectionRaw::Func_ImportKey(const String& key)
{
    m_TlsKey = std::make_shared<TlsKey>();
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.c_str());
    if (key.empty() || mbedtls_pk_parse_key(&m_TlsKey->key, bytes, ParseLength(key), nullptr, 0) != 0) {
        QEN::LogWarning("Could not parse key.");
        return false;
    }
    return true;
}

// ---- Creating, connecting, hosting, accepting, closing -------------------------------------------------

bool ConnectionRaw::TlsCreate()
{
    auto shared = std::make_shared<TlsShared>();
    m_Tls = std::make_shared<TlsState>();
    m_Tls->shared = shared;
    if (mbedtls_ctr_drbg_seed(&shared->random, mbedtls_entropy_func, &shared->entropy, nullptr, 0) != 0) {
        QEN::LogError("Could not generate TLS seed.");
        return false;
    }
    mbedtls_ssl_set_bio(&m_Tls->session, m_Tls.get(), SendCallback, ReceiveCallback, nullptr);
    return true;
}

bool ConnectionRaw::TlsConnect(const String& certificate, const String& hostName)
{
    if (!m_Tls)
        return false;
    if (!certificate.empty() && !Func_ImportCertificate(certificate)) {
        QEN::LogError("Invalid client certificate.");
        return false;
    }
    TlsShared& shared = *m_Tls->shared;
    Platform::CloseSocket(m_Tls->socket);
    m_Tls->socket = Platform::kNoSocket;
    int result = NetConnect(m_Tls->socket, AddressIP, Port);
    if (result != 0) {
        QEN::LogWarning("TLS connect error: -0x" + Code(result));
        return false;
    }
    result = mbedtls_ssl_config_defaults(
        &shared.config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
    if (result != 0) {
        QEN::LogWarning("TLS secure config error: -0x" + Code(result));
        return false;
    }
    mbedtls_ssl_conf_rng(&shared.config, mbedtls_ctr_drbg_random, &shared.random);
    // The server is always verified; there is no way to turn it off.
    mbedtls_ssl_conf_authmode(&shared.config, MBEDTLS_SSL_VERIFY_REQUIRED);
    shared.certificate = certificate.empty() ? TrustedRoots() : m_TlsCertificate;
    mbedtls_ssl_conf_ca_chain(&shared.config, &shared.certificate->chain, nullptr);
    result = mbedtls_ssl_setup(&m_Tls->session, &shared.config);
    if (result != 0) {
        QEN::LogWarning("TLS secure setup error: -0x" + Code(result));
        return false;
    }
    const String& name = hostName.empty() ? AddressName : hostName;
    result = mbedtls_ssl_set_hostname(&m_Tls->session, name.c_str());
    if (result != 0) {
        QEN::LogWarning("TLS secure set hostname error: -0x" + Code(result));
        return false;
    }
    return true;
}

bool ConnectionRaw::TlsHost(const String& certificate, const String& key)
{
    if (!m_Tls)
        return false;
    if (!Func_ImportCertificate(certificate)) {
        QEN::LogError("Invalid host certificate.");
        return false;
    }
    if (!Func_ImportKey(key)) {
        QEN::LogError("Invalid host certificate key.");
        return false;
    }
    TlsShared& shared = *m_Tls->shared;
    Platform::CloseSocket(m_Tls->socket);
    m_Tls->socket = Platform::OpenSocket(Platform::SocketKind::Stream);
    int result = 0;
    if (m_Tls->socket == Platform::kNoSocket) {
        result = MBEDTLS_ERR_NET_SOCKET_FAILED;
    } else {
        // As the library's own bind does: a server started again binds while the old connections wait out their
        // close.
        Platform::AllowAddressReuse(m_Tls->socket);
        if (Platform::BindSocket(m_Tls->socket, *m_Address) != 0)
            result = MBEDTLS_ERR_NET_BIND_FAILED;
        else if (Platform::ListenSocket(m_Tls->socket) != 0)
            result = MBEDTLS_ERR_NET_LISTEN_FAILED;
    }
    if (result != 0) {
        QEN::LogWarning("TLS bind error: -0x" + Code(result));
        return false;
    }
    AdoptBoundPort(m_Tls->socket);
    result = mbedtls_ssl_config_defaults(
        &shared.config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
    if (result != 0) {
        QEN::LogWarning("TLS secure config error: -0x" + Code(result));
        return false;
    }
    mbedtls_ssl_conf_rng(&shared.config, mbedtls_ctr_drbg_random, &shared.random);
    shared.certificate = m_TlsCertificate;
    shared.key = m_TlsKey;
    // The certificates behind the first are its chain; the first one is the listener's own.
    mbedtls_x509_crt* own = &shared.certificate->chain;
    if (own->next)
        mbedtls_ssl_conf_ca_chain(&shared.config, own->next, nullptr);
    result = mbedtls_ssl_conf_own_cert(&shared.config, own, &shared.key->key);
    if (result != 0) {
        QEN::LogWarning("TLS own cert error: -0x" + Code(result));
        return false;
    }
    result = mbedtls_ssl_setup(&m_Tls->session, &shared.config);
    if (result != 0) {
        QEN::LogWarning("TLS secure setup error: -0x" + Code(result));
        return false;
    }
    Listening = true;
    return true;
}

QEN::StrongPtr<ConnectionRaw> ConnectionRaw::TlsAccept()
{
    if (!m_Tls || !Listening)
        return nullptr;
    Platform::SocketAddress peer;
    int error = 0;
    const int accepted = Platform::AcceptSocket(m_Tls->socket, peer, error);
    if (accepted == Platform::kNoSocket) {
        if (error != 0)
            QEN::LogWarning("TLS accept error: -0x" + Code(MBEDTLS_ERR_NET_ACCEPT_FAILED));
        return nullptr;
    }
    auto state = std::make_shared<TlsState>();
    state->shared = m_Tls->shared;
    state->socket = accepted;
    const int result = mbedtls_ssl_setup(&state->session, &state->shared->config);
    if (result != 0) {
        QEN::LogWarning("TLS accept error: -0x" + Code(result));
        return nullptr;
    }
    mbedtls_ssl_set_bio(&state->session, state.get(), SendCallback, ReceiveCallback, nullptr);
    QEN::StrongPtr<ConnectionRaw> connection = Func__New();
    connection->Protocol = Enum_ConnectionProtocol::E_TLS;
    connection->AddressIP = Platform::AddressText(peer.address);
    connection->AddressName = connection->AddressIP;
    connection->Port = Port;
    connection->m_Tls = std::move(state);
    connection->m_Framed = m_Framed;
    connection->m_AcceptedBy = GetThis();
    return connection;
}

void ConnectionRaw::TlsClose()
{
    if (!m_Tls)
        return;
    if (Verbose())
        QEN::LogDebug("Closing connection: " + Endpoint());
    // A peer told of the end can tell it from a cut connection; the notice is best effort.
    if (StatusSend)
        mbedtls_ssl_close_notify(&m_Tls->session);
    m_Tls.reset();
    m_TlsWantsSocket = false;
}

// ---- Tick ------------------------------------------------------------------------------------------

int ConnectionRaw::TlsSocket() const
{
    return m_Tls ? m_Tls->socket : Platform::kNoSocket;
}

ConnectionRaw::Progress ConnectionRaw::TlsTickPass()
{
    if (!m_Tls)
        return Progress::None;
    if (!StatusReceive && TlsHandshake() == Progress::None)
        return Progress::None;
    Progress progress = SendStep();
    if (!m_Tls)
        return Progress::None;
    if (TlsReceiveStep() == Progress::Some)
        progress = Progress::Some;
    return progress;
}

ConnectionRaw::Progress ConnectionRaw::TlsHandshake()
{
    Platform::SocketStatus status;
    int error = 0;
    if (m_Tls->socket == Platform::kNoSocket)
        return Progress::None;
    if (!Platform::PollSocket(m_Tls->socket, 0, status, error) || status.error || status.hangUp || status.invalid) {
        CloseAfter(Enum_LogLevel::E_Warning, "Socket status error on port " + std::to_string(Port) + ".");
        return Progress::None;
    }
    // Not writable yet: the TCP connection is still being made.
    if (!status.writable)
        return Progress::None;
    const int result = mbedtls_ssl_handshake(&m_Tls->session);
    if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
        return Progress::None;
    if (result != 0) {
        TlsHandshakeFailed(result);
        return Progress::None;
    }
    StatusReceive = true;
    StatusSend = true;
    return Progress::Some;
}

void ConnectionRaw::TlsHandshakeFailed(int result)
{
    // The texts are told with the RPC connection that owns this channel, for whoever reads the log.
    QEN::StrongPtr<Connection> owner = Owner.lock();
    ConnectionRPC::Set_ReceivedMessageConnection(
        dynamic_cast<ConnectionRPC*>(owner.Ptr()) ? QEN::StaticCast<ConnectionRPC>(owner) : nullptr);
    const uint32_t flags = mbedtls_ssl_get_verify_result(&m_Tls->session);
    String text;
    if (flags != uint32_t(-1)) {
        if (flags & MBEDTLS_X509_BADCERT_EXPIRED)
            text = "Certificate expired.";
        else if (flags & MBEDTLS_X509_BADCERT_REVOKED)
            text = "Certificate revoked.";
        else if (flags & MBEDTLS_X509_BADCERT_CN_MISMATCH)
            text = "Certificate does not match host name.";
        else if (flags & MBEDTLS_X509_BADCERT_FUTURE)
            text = "Certificate has future start date.";
    }
    if (!text.empty()) {
        QEN::LogError(text);
    } else {
        if (result == MBEDTLS_ERR_SSL_CONN_EOF)
            text = "Connection abruptly blocked during TLS handshake.";
        else if (result == MBEDTLS_ERR_SSL_FATAL_ALERT_MESSAGE)
            text = "Connection announced failure during TLS handshake.";
        else if (result == MBEDTLS_ERR_SSL_UNEXPECTED_MESSAGE)
            text = "Connection sent unexpected message during TLS handshake.";
        else
            text = "TLS handshake error: -0x" + Code(result);
        QEN::LogAt(PeerFailureLevel(Enum_LogLevel::E_Error), text);
    }
    ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
    Func_Close();
}

int64_t ConnectionRaw::TlsWrite(const uint8_t* data, int64_t length)
{
    const int result = mbedtls_ssl_write(&m_Tls->session, data, size_t(length));
    if (result >= 0)
        return result;
    if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
        return 0;
    CloseAfter(Enum_LogLevel::E_Warning, "TLS write error: -0x" + Code(result));
    return -1;
}

ConnectionRaw::Progress ConnectionRaw::TlsReceiveStep()
{
    Root::StreamMemory& buffer = BufferReceive;
    m_TlsWantsSocket = false;
    // A refused frame header ahead stops the reading: the peer's bytes behind it are never taken in.
    CheckArrivedFrames();
    if (!m_Tls || FrameRefusedAhead())
        return Progress::None;
    // A full buffer stops reading: TCP then holds the peer back.
    if (buffer.Get_Size() - BufferReceiveOffset >= kMaxBufferedBytes) {
        NoteReceiveStall();
        return Progress::None;
    }
    // All buffers together stay within their limit; a frame this one waits for may never fit.
    if (SharedReceiveRoom(*this, 1) <= 0) {
        RefuseForBufferLimit();
        return Progress::None;
    }
    unsigned char first = 0;
    int result = mbedtls_ssl_read(&m_Tls->session, &first, 1);
    // Only a read that wants bytes from the socket leaves nothing unread in the session.
    m_TlsWantsSocket = result == MBEDTLS_ERR_SSL_WANT_READ;
    if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
        return Progress::None;
    if (result == 0 || result == MBEDTLS_ERR_NET_CONN_RESET || result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY) {
        if (Verbose())
            QEN::LogVerbose("Remote TLS connection disconnected.");
        Func_Close();
        return Progress::None;
    }
    if (result < 0) {
        CloseAfter(PeerFailureLevel(Enum_LogLevel::E_Warning),
            "Remote TLS connection disconnected with code: -0x" + Code(result));
        return Progress::None;
    }
    const size_t available = mbedtls_ssl_get_bytes_avail(&m_Tls->session);
    String bytes(available + 1, '\0');
    bytes[0] = char(first);
    if (available > 0) {
        result = mbedtls_ssl_read(&m_Tls->session, reinterpret_cast<unsigned char*>(bytes.data() + 1), available);
        if (result < 0) {
            CloseAfter(Enum_LogLevel::E_Warning, "TLS read error: -0x" + Code(result));
            return Progress::None;
        }
        if (size_t(result) != available) {
            CloseAfter(Enum_LogLevel::E_Warning, "TLS failed to read expected data.");
            return Progress::None;
        }
    }
    m_ReceiveStallLogged = false;
    buffer.WriteRawData(bytes.data(), int64_t(bytes.size()));
    buffer.Set_Size(buffer.Get_Seek());
    TotalBytesReceived += int64_t(bytes.size());
    m_SocketBytes += int64_t(bytes.size());
    CheckArrivedFrames();
    return Progress::Some;
}

} // namespace Networking
