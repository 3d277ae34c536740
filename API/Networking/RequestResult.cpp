// The HTTP request record: creation, copies, comparison and what is stored of it.
#include "API/Networking/RequestResult.h"

#include "API/Networking/ConnectionHTTP.h"
#include "Base/Serial.h"

namespace Networking {

QEN::StrongPtr<RequestResult> RequestResult::Func__New()
{
    // The constructors are protected, so outside code comes here for a new request. Constructor
    // and PostInit run once a strong handle already owns the object.
    QEN::StrongPtr<RequestResult> result = QEN::NewPtr<RequestResult>();
    result->Constructor();
    result->PostInit();
    return result;
}

QEN::StrongPtr<QEN::Abstract> RequestResult::AbstractClone() const
{
    return CloneAs<RequestResult>(*this);
}

void RequestResult::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs<RequestResult>(*this, other);
}

void RequestResult::Serialize(QEN::Serial* serial)
{
    // Of the request's own members just the text is stored; the response, the flags, Failure and
    // the connection are left out.
    serial->Serialize("RequestText", &RequestText, String());
    QEN::Abstract::Serialize(serial);
}

bool RequestResult::operator==(const RequestResult& other) const
{
    // Weak handles compare by what they lock to, so two requests whose connections are both gone
    // match on this point.
    return Connection.lock() == other.Connection.lock() && RequestText == other.RequestText
        && ResponseText == other.ResponseText && Sent == other.Sent && Received == other.Received
        && MatchEntries(other);
}

} // namespace Networking
