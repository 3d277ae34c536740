// The OpenAI module's transport and reply readers, shared by the request files and reached by the tests.
#pragma once

#include "API/OpenAI/OpenAI.h"
#include "API/Root/variant/MapStringVariant.h"

#include <functional>

namespace Networking {
class ConnectionHTTP;
class RequestResult;
} // namespace Networking

namespace OpenAI {

// Where requests go: the environment's QEN_OPENAI_HOST, QEN_OPENAI_PORT and QEN_OPENAI_CA_FILE (a PEM file that is
// the only trust anchor), read at each send. A change connects the shared connection anew.
struct ServiceSettings {
    String host = "api.openai.com";
    int32_t port = 0;
    String certificate;
    bool operator==(const ServiceSettings& other) const = default;
};
ServiceSettings ReadServiceSettings();

// Posts the body to the path over the one shared connection; null when the HTTP client refuses the request.
QEN::StrongPtr<Networking::RequestResult> SendRequest(Root::MapStringVariant& body, const String& path);
// The shared connection, once a request has made it.
QEN::StrongPtr<Networking::ConnectionHTTP> SharedConnection();

// Reads the reply into the dictionary; false (with the error text written) when it is no usable reply.
bool ParseError(String& error, Root::MapStringVariant& reply, const QEN::StrongPtr<Networking::RequestResult>& request);
void ParseResult(const QEN::StrongPtr<AIResult>& result, const QEN::StrongPtr<Networking::RequestResult>& request,
    const Root::MapStringVariant& reply);

void WriteBaseOptions(Root::MapStringVariant& body, const AIBaseOptions& options);
void WriteCompletionOptions(Root::MapStringVariant& body, const AICompletionOptions& options);

// How long a request waits for its whole reply: QEN_OPENAI_TIMEOUT seconds, 300 unless set; read at each request.
int32_t ReplyTimeoutSeconds();
// Waits for the reply of a sent request and runs the action once it is complete. A refused request (null), one the
// HTTP client failed or one without a whole reply within the time-out fills the error text and runs the finish step
// without the action.
void AwaitReply(const QEN::StrongPtr<Networking::RequestResult>& request, const char* origin, int32_t line,
    String* error, std::function<void()> action, std::function<void()> finish, QEN::StrongPtr<QEN::Abstract> keep);

// Whether the picture may be sent (square once decoded); logs why not. A placeholder handle is replaced by the
// resource it names.
bool CheckSquareImage(const String& name, QEN::StrongPtr<Root::Image>& image);
void ParseImages(const QEN::StrongPtr<AIResult>& result, const QEN::StrongPtr<Networking::RequestResult>& request);
QEN::StrongPtr<Root::Image> CreateInstantImage(
    const QEN::Array<String>& datas, const QEN::Array<String>& paths, const QEN::Array<String>& contentTypes);
void ParseModeration(
    const QEN::StrongPtr<AIModerationResult>& result, const QEN::StrongPtr<Networking::RequestResult>& request);

} // namespace OpenAI
