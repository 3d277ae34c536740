// Connecting, escaping and running statements on a MySQL server; the connection is opened with TLS wherever its
// traffic leaves the machine.
#include "API/DatabaseMySQL/Database.h"

#include "API/DatabaseMySQL/ClientLibrary.h"
#include "API/DatabaseMySQL/DatabaseResult.h"
#include "API/DatabaseMySQL/ValueMask.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/StringUtil.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace DatabaseMySQL {

using detail::ClientLibrary;
using detail::Connection;

namespace {

// Names the server listening on this machine's socket: the library connects through it, never over the network.
bool IsLocalSocketHost(const String& host)
{
    return host.empty() || host == "localhost";
}

// A literal address of the loopback network: 127.0.0.0/8 or ::1.
bool IsLoopbackAddress(const String& host)
{
    if (host == "::1" || host == "[::1]")
        return true;
    int parts = 0;
    size_t at = 0;
    while (at <= host.size()) {
        size_t end = host.find('.', at);
        if (end == String::npos)
            end = host.size();
        const String part = host.substr(at, end - at);
        if (part.empty() || part.size() > 3
            || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        if (std::stoi(part) > 255 || (parts == 0 && part != "127"))
            return false;
        ++parts;
        at = end + 1;
    }
    return parts == 4;
}

// A CA file given by the setting QEN_MYSQL_CA_FILE; empty when none is set.
String CertificateAuthorityFile()
{
    const char* value = std::getenv("QEN_MYSQL_CA_FILE");
    return value ? String(value) : String();
}

// The password and the data cross the network only inside TLS with the server's certificate verified, against the
// system's trusted roots or the CA file of the setting. Traffic that stays on this machine is left as it is, unless
// a CA file asks for verified loopback connections too.
void ChooseTransport(const ClientLibrary& client, MYSQL* handle, const String& host)
{
    if (IsLocalSocketHost(host))
        return;
    const String authority = CertificateAuthorityFile();
    if (IsLoopbackAddress(host) && authority.empty())
        return;
    const my_bool on = 1;
    client.options(handle, MYSQL_OPT_SSL_ENFORCE, &on);
    client.options(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    if (!authority.empty())
        client.options(handle, MYSQL_OPT_SSL_CA, authority.c_str());
}

String Escape(Connection& connection, const String& text)
{
    const size_t length = text.size();
    String buffer(2 * length + 1, '\0');
    const unsigned long written = connection.Client().escapeString(
        connection.Handle(), buffer.data(), text.data(), static_cast<unsigned long>(length));
    buffer.resize(std::min<size_t>(written, buffer.size()));
    return buffer;
}

// The escaping must give one of the two correct quoted forms before any value reaches a statement: with backslashes,
// or, when the server runs in NO_BACKSLASH_ESCAPES mode, with the quote doubled.
bool EscapingChecked(Connection& connection)
{
    if (connection.escapeCheck == Connection::EscapeCheck::Pending) {
        const String probe = Escape(connection, "A'\"B");
        const bool sound = probe == "A\\'\\\"B" || probe == "A''\"B";
        connection.escapeCheck = sound ? Connection::EscapeCheck::Passed : Connection::EscapeCheck::Failed;
        if (!sound)
            QEN::LogError("MySQL string escaping failed its self-check.");
    }
    return connection.escapeCheck == Connection::EscapeCheck::Passed;
}

void LogFailedStatement(const String& statement, const String& message)
{
    // The statement as the caller wrote it: the value stays out of the log.
    QEN::LogVerbose("SQL: " + statement);
    QEN::LogWarning(message);
}

} // namespace

QEN::StrongPtr<Database> Database::Func__New()
{
    QEN::StrongPtr<Database> database = QEN::NewPtr<Database>();
    database->Constructor();
    database->PostInit();
    return database;
}

Database::Database(const Database& other)
    : Root::Database(other)
    , Unbuffered(other.Unbuffered)
{
    Connected = false;
}

Database::~Database()
{
    Close();
}

Database& Database::operator=(const Database& other)
{
    if (this == &other)
        return *this;
    Root::Database::operator=(other);
    Unbuffered = other.Unbuffered;
    m_connection.reset();
    Connected = false;
    return *this;
}

bool Database::operator==(const Database& other) const
{
    return Root::Database::operator==(other) && m_connection == other.m_connection && Unbuffered == other.Unbuffered;
}

bool Database::Connect(const String& host, const String& user, const String& password, const String& database)
{
    Close();
    const ClientLibrary* client = detail::Client();
    if (!client) {
        QEN::LogWarning("Could not load the MySQL client library.");
        return false;
    }
    MYSQL* handle = client->init(nullptr);
    if (!handle) {
        QEN::LogWarning("Could not initialize MySQL database connection handle: " + Get_Error());
        return false;
    }
    m_connection = std::make_shared<Connection>(*client, handle);
    const unsigned int timeout = 3;
    client->options(handle, MYSQL_OPT_READ_TIMEOUT, &timeout);
    client->options(handle, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    const my_bool reconnect = 1;
    client->options(handle, MYSQL_OPT_RECONNECT, &reconnect);
    ChooseTransport(*client, handle, host);
    // Port 0 and no socket: the library's defaults, which follow MYSQL_TCP_PORT and MYSQL_UNIX_PORT.
    if (!client->realConnect(handle, host.c_str(), user.c_str(), password.c_str(), database.c_str(), 0, nullptr, 0)) {
        QEN::LogWarning("Could not connect to MySQL database: " + Get_Error());
        return false;
    }
    Connected = true;
    return true;
}

String Database::Get_Error()
{
    return m_connection ? m_connection->Error() : String();
}

String Database::EscapeString(const String& text)
{
    if (!m_connection) {
        QEN::LogWarning("No database connection to escape a string with.");
        return String();
    }
    if (!EscapingChecked(*m_connection))
        return String();
    return Escape(*m_connection, text);
}

QEN::StrongPtr<Root::DatabaseResult> Database::Query(const String& query, const String& value)
{
    if (!m_connection) {
        QEN::LogWarning("No database connection to run a query on.");
        return nullptr;
    }
    // Held for the call: the result may take over the connection.
    const std::shared_ptr<Connection> connection = m_connection;
    // Every placeholder in a statement receives the one quoted value.
    detail::FilledStatement statement { query, {} };
    String escaped;
    if (!value.empty()) {
        if (!EscapingChecked(*connection))
            return nullptr;
        escaped = Escape(*connection, value);
        statement = detail::FillPlaceholders(query, "'" + escaped + "'");
    } else if (!detail::FillPlaceholders(query, String()).values.empty() && m_placeholdersLeft.size() < 64
        && std::find(m_placeholdersLeft.begin(), m_placeholdersLeft.end(), query) == m_placeholdersLeft.end()) {
        // A statement that holds a placeholder means a value for it: an empty one puts nothing in. A script that
        // makes statements without end is told about the first few.
        m_placeholdersLeft.push_back(query);
        QEN::LogWarning("Query value is empty: the placeholder '********' stays in the statement and reaches the "
                        "server as the text ******** (an empty value puts nothing in; write '' in the statement "
                        "for an empty text).");
    }
    // Every later text of the server about this statement, read now or by a result, is logged through the mask.
    connection->lastStatement = detail::ValueMask(query, escaped, value);
    const String& text = statement.text;
    const ClientLibrary& client = connection->Client();
    if (client.realQuery(connection->Handle(), text.data(), static_cast<unsigned long>(text.size())) != 0) {
        LogFailedStatement(query, "Could not execute MySQL query: " + connection->LoggableError());
        return nullptr;
    }
    MYSQL_RES* rows = Unbuffered ? client.useResult(connection->Handle()) : client.storeResult(connection->Handle());
    if (!rows && !Get_Error().empty()) {
        LogFailedStatement(query, "Failed to execute MySQL query: " + connection->LoggableError());
        return nullptr;
    }
    QEN::StrongPtr<DatabaseResult> result = DatabaseResult::Func__New();
    result->Database = GetThis();
    if (rows)
        result->SetRows(std::make_shared<detail::ResultSet>(client, rows, Unbuffered ? connection : nullptr));
    return result;
}

void Database::Close()
{
    m_connection.reset();
    Connected = false;
}

int32_t Database::Get_AffectedRows()
{
    if (!m_connection) {
        QEN::LogWarning("No database connection to count affected rows on.");
        return -1;
    }
    // The low 32 bits, signed: the library's all-ones error value arrives as -1.
    const my_ulonglong count = m_connection->Client().affectedRows(m_connection->Handle());
    return static_cast<int32_t>(static_cast<uint32_t>(count));
}

void Database::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Unbuffered", &Unbuffered, false);
    Root::Database::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Database::AbstractClone() const
{
    return CloneAs<Database>(*this);
}

void Database::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs<Database>(*this, other);
}

} // namespace DatabaseMySQL
