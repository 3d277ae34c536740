// Internal to the DatabaseMySQL module: the MySQL client library (MariaDB Connector/C), loaded at its first use, and
// the shared owners of its connections and result sets.
#pragma once

#include "API/DatabaseMySQL/ValueMask.h"
#include "Base/String.h"

#include <memory>
#include <mysql.h>

namespace DatabaseMySQL::detail {

// The library's functions the module calls; all of them are set once the library has loaded.
struct ClientLibrary {
    decltype(&::mysql_init) init = nullptr;
    decltype(&::mysql_options) options = nullptr;
    decltype(&::mysql_real_connect) realConnect = nullptr;
    decltype(&::mysql_error) error = nullptr;
    decltype(&::mysql_close) close = nullptr;
    decltype(&::mysql_real_escape_string) escapeString = nullptr;
    decltype(&::mysql_real_query) realQuery = nullptr;
    decltype(&::mysql_store_result) storeResult = nullptr;
    decltype(&::mysql_use_result) useResult = nullptr;
    decltype(&::mysql_affected_rows) affectedRows = nullptr;
    decltype(&::mysql_fetch_row) fetchRow = nullptr;
    decltype(&::mysql_num_fields) numFields = nullptr;
    decltype(&::mysql_fetch_lengths) fetchLengths = nullptr;
    decltype(&::mysql_fetch_fields) fetchFields = nullptr;
    decltype(&::mysql_num_rows) numRows = nullptr;
    decltype(&::mysql_free_result) freeResult = nullptr;
};

// The loaded library, or null when it cannot be loaded or lacks a function; a failed load is tried again at the
// next call, so installing the library later works without a restart.
const ClientLibrary* Client();

// The file name Client loads; tests point it at a library that does not exist. Connections made before a change
// keep the library they were made with.
void SetClientLibraryName(const String& name);
const String& ClientLibraryName();

// One connection handle of the library. A database holds it while connected, and an unbuffered result that still
// reads rows from it holds it too, so the handle is closed only when nobody reads from it any more.
class Connection {
public:
    Connection(const ClientLibrary& client, MYSQL* handle)
        : m_client(client)
        , m_handle(handle)
    {
    }
    ~Connection() { m_client.close(m_handle); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    MYSQL* Handle() const { return m_handle; }
    const ClientLibrary& Client() const { return m_client; }
    String Error() const { return String(m_client.error(m_handle)); }
    // The error text as the log may show it: the value of the last statement masked wherever the server quotes it.
    String LoggableError() const { return lastStatement.Apply(Error()); }

    // The last statement sent on the handle, kept for masking: the server's errors, also those a result reads
    // later, may quote its value.
    ValueMask lastStatement;

    // The escaping self-check runs once per connection: the quoting form depends on the server's mode.
    enum class EscapeCheck { Pending, Passed, Failed };
    EscapeCheck escapeCheck = EscapeCheck::Pending;

private:
    const ClientLibrary& m_client;
    MYSQL* m_handle;
};

// The rows of one statement, shared by a result and its copies and freed once, by the last of them. An unbuffered
// set also holds its connection, which the library reads the rows from and which must outlive the set.
class ResultSet {
public:
    ResultSet(const ClientLibrary& client, MYSQL_RES* rows, std::shared_ptr<Connection> connection)
        : m_client(client)
        , m_rows(rows)
        , m_connection(std::move(connection))
    {
    }
    ~ResultSet() { m_client.freeResult(m_rows); }
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    MYSQL_RES* Rows() const { return m_rows; }
    const ClientLibrary& Client() const { return m_client; }
    // The connection of an unbuffered set; null for a stored one, whose rows are all in memory.
    const std::shared_ptr<Connection>& ReadingFrom() const { return m_connection; }

private:
    const ClientLibrary& m_client;
    MYSQL_RES* m_rows;
    std::shared_ptr<Connection> m_connection;
};

} // namespace DatabaseMySQL::detail
