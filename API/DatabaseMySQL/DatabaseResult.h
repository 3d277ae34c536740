// DatabaseMySQL::DatabaseResult: the rows one statement of a DatabaseMySQL::Database produced, fetched one at a time as
// maps from column names to values typed after their columns.
#pragma once

#include "API/Root/system/DatabaseResult.h"

#include <memory>

namespace DatabaseMySQL {

namespace detail {
class ResultSet;
} // namespace detail

class DatabaseResult : public Root::DatabaseResult {
    QEN_OBJECT(DatabaseResult)
public:
    static QEN::StrongPtr<DatabaseResult> Func__New();

    Root::MapStringVariant FetchRow() override;
    int32_t Get_NumRows() override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const DatabaseResult& other) const;
    // Copies share the rows: the set is freed once, by the last of them.
    DatabaseResult& operator=(const DatabaseResult& other) = default;

    // The rows of the statement; none for a statement that produced no result set.
    void SetRows(std::shared_ptr<detail::ResultSet> rows) { m_rows = std::move(rows); }

protected:
    DatabaseResult() = default;
    DatabaseResult(const DatabaseResult& other) = default;

private:
    std::shared_ptr<detail::ResultSet> m_rows;
};

} // namespace DatabaseMySQL
