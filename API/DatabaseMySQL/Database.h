// DatabaseMySQL::Database: a connection to a MySQL server through the client library, with escaping, statements
// whose placeholders take a quoted value, and results read row by row.
#pragma once

#include "API/Root/system/Database.h"

#include <memory>
#include <vector>

namespace DatabaseMySQL {

namespace detail {
class Connection;
} // namespace detail

class Database : public Root::Database {
    QEN_OBJECT(Database)
public:
    static QEN::StrongPtr<Database> Func__New();

    // Statements read their rows from the server one FetchRow at a time instead of all at once.
    bool Unbuffered = false;

    ~Database() override;

    bool Connect(const String& host, const String& user, const String& password, const String& database) override;
    String Get_Error() override;
    String EscapeString(const String& text) override;
    QEN::StrongPtr<Root::DatabaseResult> Query(const String& query, const String& value = String()) override;
    void Close() override;
    int32_t Get_AffectedRows() override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Database& other) const;
    // A copy never takes the connection: each connection has one owner, which closes it.
    Database& operator=(const Database& other);

    // The connection a result of this database reads from; empty when there is none.
    const std::shared_ptr<detail::Connection>& GetConnection() const { return m_connection; }

protected:
    Database() = default;
    Database(const Database& other);

private:
    std::shared_ptr<detail::Connection> m_connection;
    // Statements whose placeholders an empty value left in place: each is reported once.
    std::vector<String> m_placeholdersLeft;
};

} // namespace DatabaseMySQL
