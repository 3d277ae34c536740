// Reading the rows of a statement: each row becomes a map whose values take the API type of their numeric columns.
#include "API/DatabaseMySQL/DatabaseResult.h"

#include "API/DatabaseMySQL/ClientLibrary.h"
#include "API/DatabaseMySQL/Database.h"
#include "API/Root/system/Database.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Engine/ApiBuilder.h"

namespace DatabaseMySQL {

namespace {

// The API type a numeric column's values take.
QEN::StrongPtr<Root::APINode> NumericType(enum_field_types type)
{
    if (!QEN::gAPI)
        return nullptr;
    switch (type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_NEWDECIMAL:
        return QEN::gAPI->mDouble;
    case MYSQL_TYPE_TINY:
        return QEN::gAPI->mByte;
    case MYSQL_TYPE_SHORT:
        return QEN::gAPI->mShort;
    case MYSQL_TYPE_FLOAT:
        return QEN::gAPI->mFloat;
    case MYSQL_TYPE_LONGLONG:
        return QEN::gAPI->mLong;
    default:
        return QEN::gAPI->mInt;
    }
}

Root::Variant ColumnValue(const MYSQL_FIELD& field, const String& text)
{
    if ((field.flags & NUM_FLAG) == 0)
        return Root::Variant(text);
    QEN::StrongPtr<Root::APINode> type = NumericType(field.type);
    return type ? Root::Variant(text, type, 0) : Root::Variant(text);
}

} // namespace

QEN::StrongPtr<DatabaseResult> DatabaseResult::Func__New()
{
    QEN::StrongPtr<DatabaseResult> result = QEN::NewPtr<DatabaseResult>();
    result->Constructor();
    result->PostInit();
    return result;
}

Root::MapStringVariant DatabaseResult::FetchRow()
{
    Root::MapStringVariant row;
    QEN::StrongPtr<Root::Database> database = Database.lock();
    if (!database) {
        QEN::LogWarning("No database connection to fetch a row from.");
        return row;
    }
    if (!m_rows) {
        // The database's error may be that of a later statement: logged through that statement's mask.
        const auto* own = dynamic_cast<DatabaseMySQL::Database*>(database.Ptr());
        const String error
            = own && own->GetConnection() ? own->GetConnection()->LoggableError() : database->Get_Error();
        QEN::LogWarning("Could not fetch row from empty MySQL result: " + error);
        return row;
    }
    const detail::ClientLibrary& client = m_rows->Client();
    MYSQL_RES* rows = m_rows->Rows();
    MYSQL_ROW values = client.fetchRow(rows);
    // Only an unbuffered set talks to the server here, and its own connection tells how that went; a stored set
    // must not take the error of a later statement of the database as its own.
    if (const std::shared_ptr<detail::Connection>& connection = m_rows->ReadingFrom()) {
        if (!connection->Error().empty()) {
            QEN::LogWarning("Could not fetch row from MySQL result: " + connection->LoggableError());
            return row;
        }
    }
    if (!values)
        return row;
    const unsigned int count = client.numFields(rows);
    const unsigned long* lengths = client.fetchLengths(rows);
    const MYSQL_FIELD* fields = client.fetchFields(rows);
    if (!lengths || !fields)
        return row;
    for (unsigned int column = 0; column < count; ++column) {
        // The bytes as the library gives them, zero bytes included; SQL NULL reads as the empty text.
        const String text = values[column] ? String(values[column], lengths[column]) : String();
        row.Set(fields[column].name ? String(fields[column].name) : String(), ColumnValue(fields[column], text));
    }
    return row;
}

int32_t DatabaseResult::Get_NumRows()
{
    if (!Database.lock()) {
        QEN::LogWarning("No database connection to row count from.");
        return -1;
    }
    if (!m_rows) {
        QEN::LogWarning("Could not fetch row from empty MySQL result.");
        return 0;
    }
    // An unbuffered set counts the rows fetched so far.
    return static_cast<int32_t>(static_cast<uint32_t>(m_rows->Client().numRows(m_rows->Rows())));
}

void DatabaseResult::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Root::DatabaseResult::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> DatabaseResult::AbstractClone() const
{
    return CloneAs<DatabaseResult>(*this);
}

void DatabaseResult::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs<DatabaseResult>(*this, other);
}

bool DatabaseResult::operator==(const DatabaseResult& other) const
{
    return Root::DatabaseResult::operator==(other) && m_rows == other.m_rows;
}

} // namespace DatabaseMySQL
