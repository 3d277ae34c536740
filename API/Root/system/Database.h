// Root::Database: the interface through which scripts talk to a database server. A database module derives the
// working connection class from it.
#pragma once

#include "Base/Abstract.h"

namespace Root {

class DatabaseResult;

class Database : public QEN::Abstract {
    QEN_OBJECT(Database)
public:
    // Set by the implementing class when Connect succeeds.
    bool Connected = false;

    virtual bool Connect(const String& server, const String& user, const String& password, const String& database) = 0;
    // The last error message; none unless the implementing class keeps one.
    virtual String Get_Error() { return String(); }
    // The text escaped for use inside a quoted value of a query.
    virtual String EscapeString(const String& text) = 0;
    virtual QEN::StrongPtr<DatabaseResult> Query(const String& query, const String& value = String()) = 0;
    virtual void Close() = 0;
    // Rows changed by the last query.
    virtual int32_t Get_AffectedRows() { return 0; }

    void Serialize(QEN::Serial* serial) override;
    // Takes over the instance metadata and Connected.
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const Database& other) const { return Connected == other.Connected && MatchEntries(other); }
    Database& operator=(const Database& other) = default;

protected:
    Database() = default;
    Database(const Database& other) = default;
};

} // namespace Root
