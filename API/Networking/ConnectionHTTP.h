// Networking::ConnectionHTTP: the HTTP/1.1 client. Requests are queued by SendRequest and polled through their
// RequestResult; the tick connects, writes queued requests to a raw connection and reads the responses back.
#pragma once

#include "API/Networking/Connection.h"
#include "API/Networking/ConnectionRaw.h"
#include "API/Networking/HttpResponseReader.h"
#include "API/Networking/RequestResult.h"
#include "API/Root/variant/MapStringVariant.h"

namespace Networking {

class ConnectionHTTP : public Connection {
    QEN_OBJECT(ConnectionHTTP)

public:
    // A connect that never got through is tried again after this long.
    static constexpr int64_t kRetryNanoseconds = 1000000000;

    static QEN::StrongPtr<ConnectionHTTP> Func__New();
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void Serialize(QEN::Serial* serial) override;

    // The certificate is the trust anchor the server is checked against (empty: the trusted roots).
    bool Func_Connect(const String& address, int32_t port = 0, bool secure = true, const String& certificate = {},
        const String& hostname = {});
    // Builds one request and queues it; null when refused (ConnectionHTTPRequest.cpp).
    QEN::StrongPtr<RequestResult> Func_SendRequest(const String& method, const String& path,
        const Root::MapStringVariant& headers, const Root::MapStringVariant& fields, Root::Stream& body);

    void Func_Tick() override;
    void Func_Reset() override;

    void Func__InsertAt_Requests(int32_t index, const QEN::StrongPtr<RequestResult>& request);
    void Func__SetAt_Requests(int32_t index, const QEN::StrongPtr<RequestResult>& request);

    ConnectionHTTP& operator=(const ConnectionHTTP& other);
    bool operator==(const ConnectionHTTP& other) const;

    QEN::StrongPtr<ConnectionRaw> ConnectionTCP;
    bool Connected = false;
    bool Connecting = false;
    bool Secure = false;
    String Certificate;
    String Hostname;
    QEN::Array<QEN::StrongPtr<RequestResult>> Requests;
    bool KeepAlive = false;

protected:
    ConnectionHTTP() = default;
    ConnectionHTTP(const ConnectionHTTP& other);

private:
    bool TransportOpen() const;
    void SendRequests();
    // Completes what the receive buffer holds; closed: the transport has ended.
    void ReceiveResponses(bool closed);
    void RemoveReceived();

    // What the caller gave to Connect, for reconnecting.
    String m_Address;
    int32_t m_Port = 0;
    // Steady-clock time before which no new connect is tried.
    int64_t m_NextAttempt = 0;
    // The response of the first request not yet received.
    HttpResponseReader m_Response;
    bool m_ResponseStarted = false;
};

} // namespace Networking

QEN_READABLE_TYPE_NAME(Networking::ConnectionHTTP, "class Networking::ConnectionHTTP")
