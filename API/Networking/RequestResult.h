// Networking::RequestResult: one HTTP request of a ConnectionHTTP with its response, polled through Received.
#pragma once

#include "Base/Abstract.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace Networking {

class ConnectionHTTP;

class RequestResult : public QEN::Abstract {
    QEN_OBJECT(RequestResult)

public:
    static QEN::StrongPtr<RequestResult> Func__New();
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void Serialize(QEN::Serial* serial) override;

    RequestResult& operator=(const RequestResult& other) = default;
    bool operator==(const RequestResult& other) const;

    QEN::WeakPtr<ConnectionHTTP> Connection;
    // Request line, header lines, empty line and body.
    String RequestText;
    // The body only; a chunked body grows chunk by chunk until Received.
    String ResponseText;
    bool Sent = false;
    bool Received = false;
    // Why the request failed for good (a malformed response): it has left the queue and never becomes Received.
    // Empty while it waits and once it is received. Not an API member: callers in other modules read it.
    String Failure;

protected:
    RequestResult() = default;
    RequestResult(const RequestResult& other) = default;
};

} // namespace Networking

QEN_READABLE_TYPE_NAME(Networking::RequestResult, "class Networking::RequestResult")
