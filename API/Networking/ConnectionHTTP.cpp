// The HTTP client's connection and tick: connecting and reconnecting, writing queued requests, reading responses
// in queue order out of the raw connection's receive buffer.
#include "API/Networking/ConnectionHTTP.h"

#include "API/Networking/ConnectionRawInternal.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Engine/FrameTick.h"

namespace Networking {

namespace {

using Root::Enum_LogLevel;

int64_t Now()
{
    return QEN::GetTickClock().Now();
}

bool SameHandle(const QEN::StrongPtr<ConnectionRaw>& a, const QEN::StrongPtr<ConnectionRaw>& b)
{
    return a == b || (a && b && *a == *b);
}

} // namespace

// ---- Life cycle ----------------------------------------------------------------------------------

ConnectionHTTP::ConnectionHTTP(const ConnectionHTTP& other)
    : Connection(other)
{
    *this = other;
}

ConnectionHTTP& ConnectionHTTP::operator=(const ConnectionHTTP& other)
{
    if (this == &other)
        return *this;
    Connection::operator=(other);
    ConnectionTCP = other.ConnectionTCP;
    Connected = other.Connected;
    Connecting = other.Connecting;
    Secure = other.Secure;
    Certificate = other.Certificate;
    Hostname = other.Hostname;
    Requests = other.Requests;
    KeepAlive = other.KeepAlive;
    m_Address = other.m_Address;
    m_Port = other.m_Port;
    m_NextAttempt = other.m_NextAttempt;
    m_Response = other.m_Response;
    m_ResponseStarted = other.m_ResponseStarted;
    return *this;
}

QEN::StrongPtr<ConnectionHTTP> ConnectionHTTP::Func__New()
{
    QEN::StrongPtr<ConnectionHTTP> connection = QEN::NewPtr<ConnectionHTTP>();
    connection->Constructor();
    connection->PostInit();
    return connection;
}

QEN::StrongPtr<QEN::Abstract> ConnectionHTTP::AbstractClone() const
{
    return CloneAs<ConnectionHTTP>(*this);
}

void ConnectionHTTP::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs<ConnectionHTTP>(*this, other);
}

void ConnectionHTTP::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Secure", &Secure, false);
    serial->Serialize("Certificate", &Certificate, String());
    serial->Serialize("Hostname", &Hostname, String());
    Connection::Serialize(serial);
}

bool ConnectionHTTP::operator==(const ConnectionHTTP& other) const
{
    if (!EqualsConnection(other) || !SameHandle(ConnectionTCP, other.ConnectionTCP) || Connected != other.Connected
        || Connecting != other.Connecting || Secure != other.Secure || Certificate != other.Certificate
        || Hostname != other.Hostname || KeepAlive != other.KeepAlive || Requests.size() != other.Requests.size())
        return false;
    for (size_t index = 0; index < Requests.size(); ++index) {
        const QEN::StrongPtr<RequestResult>& a = Requests[index];
        const QEN::StrongPtr<RequestResult>& b = other.Requests[index];
        if (!(a == b || (a && b && *a == *b)))
            return false;
    }
    return true;
}

void ConnectionHTTP::Func__InsertAt_Requests(int32_t index, const QEN::StrongPtr<RequestResult>& request)
{
    Requests.InsertAt(index, request);
}

void ConnectionHTTP::Func__SetAt_Requests(int32_t index, const QEN::StrongPtr<RequestResult>& request)
{
    Requests.at(index) = request;
}

// ---- Connecting --------------------------------------------------------------------------------------

bool ConnectionHTTP::Func_Connect(
    const String& address, int32_t port, bool secure, const String& certificate, const String& hostname)
{
    // The arguments may be this object's own members (a reconnect): copied before Reset and the assignments.
    const String addressText = address;
    const String certificateText = certificate;
    const String hostnameText = hostname;
    Func_Reset();
    Secure = secure;
    Connected = false;
    Certificate = certificateText;
    m_Address = addressText;
    m_Port = port;
    ConnectionTCP = ConnectionRaw::Func__New();
    Hostname = hostnameText.empty() ? addressText : hostnameText;
    const int32_t used = port != 0 ? port : secure ? 443 : 80;
    m_NextAttempt = Now() + kRetryNanoseconds;
    const auto protocol
        = secure ? ConnectionRaw::Enum_ConnectionProtocol::E_TLS : ConnectionRaw::Enum_ConnectionProtocol::E_TCP;
    Connecting = ConnectionTCP->Func_Connect(addressText, used, protocol, certificateText, Hostname);
    return Connecting;
}

void ConnectionHTTP::Func_Reset()
{
    KeepAlive = false;
    // Requests cut off with part of a response go out again with the unanswered ones.
    for (const QEN::StrongPtr<RequestResult>& entry : Requests) {
        RequestResult* request = QEN::CheckPointer(entry);
        if (!request->Received) {
            request->Sent = false;
            request->ResponseText.clear();
        }
    }
    m_ResponseStarted = false;
    if (ConnectionTCP) {
        ConnectionTCP->Func_Close();
        ConnectionTCP->SetKeptBeside(0);
    }
}

bool ConnectionHTTP::TransportOpen() const
{
    return ConnectionTCP->GetSocket() != Platform::kNoSocket || ConnectionTCP->HasTlsSession();
}

// ---- Tick ------------------------------------------------------------------------------------------

void ConnectionHTTP::Func_Tick()
{
    QEN::StrongPtr<ConnectionHTTP> self = GetThis().lock();
    if (Connected) {
        QEN::CheckPointer(ConnectionTCP);
        if (!TransportOpen()) {
            // What arrived before the end is read first: a body without length ends with the connection.
            ReceiveResponses(true);
            RemoveReceived();
            Connected = false;
            // It was connected: the next connect goes out at once.
            m_NextAttempt = 0;
            return;
        }
    } else if (ConnectionTCP && ConnectionTCP->StatusSend) {
        Connected = true;
        Connecting = false;
    } else if (Connecting && ConnectionTCP && TransportOpen()) {
        return;
    } else {
        if (!Requests.empty() && ConnectionTCP && Now() >= m_NextAttempt)
            Func_Connect(m_Address, m_Port, Secure, Certificate, Hostname);
        return;
    }
    SendRequests();
    ReceiveResponses(false);
    RemoveReceived();
}

void ConnectionHTTP::SendRequests()
{
    for (const QEN::StrongPtr<RequestResult>& entry : Requests) {
        RequestResult* request = QEN::CheckPointer(entry);
        if (!request->Sent) {
            ConnectionTCP->Func_SendString(request->RequestText, Root::StreamMemory());
            request->Sent = true;
            // A failed request that a script queued again waits once more.
            request->Failure.clear();
        }
        // Until a response showed that the server keeps the connection, one request is in flight at a time.
        if (!KeepAlive)
            break;
    }
}

void ConnectionHTTP::ReceiveResponses(bool closed)
{
    ConnectionRaw& raw = *ConnectionTCP;
    QEN::StrongPtr<RequestResult> invalid;
    // The body of a response still arriving is held beside the buffer it comes from, and counted with it; a whole
    // one is its caller's.
    raw.SetKeptBeside(0);
    for (const QEN::StrongPtr<RequestResult>& entry : Requests) {
        RequestResult* request = QEN::CheckPointer(entry);
        // No response comes for a request that did not go out.
        if (!request->Sent)
            break;
        const int64_t offset = raw.BufferReceiveOffset;
        const int64_t size = raw.BufferReceive.Get_Size();
        if (offset < 0 || offset > size)
            break;
        if (!m_ResponseStarted) {
            m_Response = HttpResponseReader(request->RequestText.rfind("HEAD ", 0) == 0);
            m_ResponseStarted = true;
            request->ResponseText.clear();
        }
        const char* data
            = size > offset ? reinterpret_cast<const char*>(raw.BufferReceive.GetRawData(offset, size - offset)) : "";
        const HttpResponseReader::Result result = m_Response.Read(data, size - offset, closed, request->ResponseText);
        if (m_Response.HeaderFound())
            KeepAlive = m_Response.KeepAlive();
        if (result == HttpResponseReader::Result::Incomplete) {
            raw.SetKeptBeside(ConnectionRaw::HeldBytes(request->ResponseText));
            break;
        }
        m_ResponseStarted = false;
        if (result == HttpResponseReader::Result::Invalid) {
            // A failed request: it leaves the queue without Received, so no caller takes its text for the answer,
            // and its cause tells a waiting caller at once that no answer comes.
            request->Failure = "Invalid HTTP response from " + Hostname + ": " + m_Response.Problem() + ".";
            QEN::LogError(request->Failure);
            invalid = entry;
            break;
        }
        request->Received = true;
        raw.BufferReceiveOffset = int32_t(offset + m_Response.Consumed());
        raw.OffloadReceive();
    }
    if (invalid) {
        std::erase_if(Requests, [&](const QEN::StrongPtr<RequestResult>& entry) { return entry == invalid; });
        // Nothing after a malformed response can be trusted to start the next one.
        raw.BufferReceiveOffset = 0;
        ConnectionRaw::EmptyBuffer(raw.BufferReceive);
        raw.NoteWaitChanged();
        Func_Reset();
        Connected = false;
        m_NextAttempt = 0;
    }
}

void ConnectionHTTP::RemoveReceived()
{
    for (int32_t index = int32_t(Requests.size()) - 1; index >= 0; --index) {
        if (QEN::CheckPointer(Requests[size_t(index)])->Received)
            Requests.RemoveAt(index);
    }
}

} // namespace Networking
