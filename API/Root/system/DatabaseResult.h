// Root::DatabaseResult: the rows a query returned, read one at a time. A database module derives the working class.
#pragma once

#include "API/Root/variant/MapStringVariant.h"
#include "Base/Abstract.h"

namespace Root {

class Database;

class DatabaseResult : public QEN::Abstract {
    QEN_OBJECT(DatabaseResult)
public:
    // The database that produced the result; empty once that database is gone.
    QEN::WeakPtr<Root::Database> Database;

    // The next row, column name to value.
    virtual MapStringVariant FetchRow() = 0;
    virtual int32_t Get_NumRows() { return 0; }

    void Serialize(QEN::Serial* serial) override;
    // Takes over the instance metadata and the database reference.
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const DatabaseResult& other) const;
    DatabaseResult& operator=(const DatabaseResult& other) = default;

protected:
    DatabaseResult() = default;
    DatabaseResult(const DatabaseResult& other) = default;
};

} // namespace Root
