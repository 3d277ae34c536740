// The requests' way out and back: the settings, the one shared HTTPS connection, the wait for a reply, a failure or
// the time-out, and the error check every reply goes through.
#include "API/OpenAI/OpenAIInternal.h"

#include "API/Networking/ConnectionHTTP.h"
#include "API/Networking/RequestResult.h"
#include "API/Root/text/Text.h"
#include "API/Root/variant/StreamMemory.h"
#include "API/Root/variant/Variant.h"
#include "Base/Files.h"
#include "Base/InstanceMeta.h"
#include "Base/Log.h"
#include "Engine/Engine.h"

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdlib>

namespace OpenAI {

namespace {

const char* const kConnectionVariable = "_AIHTTPClient";

// Without an engine (a tool run) the connection is kept here instead of the App scope.
QEN::StrongPtr<Networking::ConnectionHTTP> g_fallbackConnection;
// What the shared connection was last connected with; a change connects it anew.
QEN::WeakPtr<Networking::ConnectionHTTP> g_connected;
ServiceSettings g_connectedSettings;

String Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? String(value) : String();
}

int32_t SettingNumber(const char* name, int32_t fallback)
{
    const String text = Setting(name);
    if (text.empty())
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < 0 || value > 0x7fffffff) {
        QEN::LogWarning("Invalid " + String(name) + " setting: " + text);
        return fallback;
    }
    return int32_t(value);
}

std::any* ConnectionSlot()
{
    if (!QEN::gEngine)
        return nullptr;
    return &QEN::gEngine->GetScope("App").mValues[kConnectionVariable];
}

QEN::StrongPtr<Networking::ConnectionHTTP> StoredConnection()
{
    std::any* slot = ConnectionSlot();
    if (!slot)
        return g_fallbackConnection;
    const Root::Variant* value = std::any_cast<Root::Variant>(slot);
    if (!value || !value->IsPointer())
        return nullptr;
    QEN::StrongPtr<QEN::Abstract> object = value->Get_Pointer();
    if (!object || !dynamic_cast<Networking::ConnectionHTTP*>(object.Ptr()))
        return nullptr;
    return QEN::StaticCast<Networking::ConnectionHTTP>(object);
}

void StoreConnection(const QEN::StrongPtr<Networking::ConnectionHTTP>& connection)
{
    if (std::any* slot = ConnectionSlot())
        *slot = Root::Variant(QEN::StrongPtr<QEN::Abstract>(connection));
    else
        g_fallbackConnection = connection;
}

bool HoldsObjectHandle(const Root::MapStringVariant& body)
{
    for (const auto& entry : body.mMap)
        if (entry.second.IsPointer())
            return true;
    return false;
}

} // namespace

ServiceSettings ReadServiceSettings()
{
    ServiceSettings settings;
    const String host = Setting("QEN_OPENAI_HOST");
    if (!host.empty())
        settings.host = host;
    settings.port = SettingNumber("QEN_OPENAI_PORT", 0);
    const String caFile = Setting("QEN_OPENAI_CA_FILE");
    if (!caFile.empty()) {
        settings.certificate = QEN::ReadFileBytes(caFile, 0, 0x100000);
        // An unreadable anchor must not fall back to the trusted roots: it trusts nothing instead.
        if (settings.certificate.empty()) {
            QEN::LogError("Could not read the OpenAI certificate file: " + caFile);
            settings.certificate = "-";
        }
    }
    return settings;
}

QEN::StrongPtr<Networking::ConnectionHTTP> SharedConnection()
{
    return StoredConnection();
}

QEN::StrongPtr<Networking::RequestResult> SendRequest(Root::MapStringVariant& body, const String& path)
{
    if (!AIUser.empty())
        body.Set("user", Root::Variant(AIUser));
    QEN::StrongPtr<Networking::ConnectionHTTP> connection = StoredConnection();
    if (!connection) {
        connection = Networking::ConnectionHTTP::Func__New();
        StoreConnection(connection);
    }
    // Connecting resets the connection and sends its unanswered requests again, so a request still waiting for its
    // reply would reach the service twice: only a new connection or new settings connect. A dropped connection is
    // reconnected by the client itself.
    const ServiceSettings settings = ReadServiceSettings();
    if (g_connected.lock().Ptr() != connection.Ptr() || !(g_connectedSettings == settings)) {
        connection->Func_Connect(settings.host, settings.port, true, settings.certificate, {});
        g_connected = connection;
        g_connectedSettings = settings;
    }

    Root::MapStringVariant headers;
    headers.Set("Accept", Root::Variant(String("application/json")));
    headers.Set("Authorization", Root::Variant("Bearer " + AIKeyOpenAI));
    Root::StreamMemory stream;
    if (HoldsObjectHandle(body))
        return connection->Func_SendRequest("POST", path, headers, body, stream);
    headers.Set("Content-Type", Root::Variant(String("application/json")));
    stream.Set_Data(Root::Text::Func_WriteJSONDictionary(body));
    return connection->Func_SendRequest("POST", path, headers, {}, stream);
}

bool ParseError(String& error, Root::MapStringVariant& reply, const QEN::StrongPtr<Networking::RequestResult>& request)
{
    const String text = QEN::CheckPointer(request)->ResponseText;
    reply = Root::Text::Func_ReadJSONDictionary(text);
    if (reply.Get_Size() > 0 && (!reply.Exists("error") || reply.Get("error").IsEmpty()))
        return true;
    const Root::MapStringVariant details = reply.Get("error").Get_SafeDictionary();
    QEN::Array<String> parts;
    for (const char* member : { "type", "message", "code", "param" }) {
        String part = details.Get(member).Get_SafeString();
        if (!part.empty())
            parts.push_back(std::move(part));
    }
    const String joined = Root::Text::Func_Join(parts, ": ");
    error = joined.empty() ? "Invalid response: " + text : joined;
    return false;
}

int32_t ReplyTimeoutSeconds()
{
    return SettingNumber("QEN_OPENAI_TIMEOUT", 300);
}

void AwaitReply(const QEN::StrongPtr<Networking::RequestResult>& request, const char* origin, int32_t line,
    String* error, std::function<void()> action, std::function<void()> finish, QEN::StrongPtr<QEN::Abstract> keep)
{
    if (!request) {
        *error = "Could not send the request.";
        finish();
        return;
    }
    if (!QEN::gEngine)
        return;
    // A service that never answers must not leave the result waiting for the rest of the run: past the time-out it
    // is ready with the time-out's text. A failed reply (a malformed response) ends it at once with the client's
    // cause.
    const int32_t seconds = ReplyTimeoutSeconds();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto condition = [request, deadline] {
        return request->Received || !request->Failure.empty() || std::chrono::steady_clock::now() >= deadline;
    };
    auto done = [request, seconds, error, action = std::move(action), finish = std::move(finish), keep] {
        if (request->Received) {
            action();
        } else if (!request->Failure.empty()) {
            *error = request->Failure;
        } else {
            *error = "No reply from the OpenAI service within " + std::to_string(seconds) + " seconds.";
            // Not yet sent: it never goes out. Sent: its reply, should it come, is read by the connection and
            // dropped, since this action has run.
            if (!request->Sent) {
                if (QEN::StrongPtr<Networking::ConnectionHTTP> connection = request->Connection.lock())
                    std::erase_if(connection->Requests,
                        [&](const QEN::StrongPtr<Networking::RequestResult>& entry) { return entry == request; });
            }
        }
        finish();
    };
    QEN::gEngine->AddWaitCallback(origin, line, std::move(condition), std::move(done));
}

} // namespace OpenAI
