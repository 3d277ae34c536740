// MySQL replies as the client library hands them over and their conversion to values: the input describes the
// columns (count, then per column its type, flags, decimals, character set and name) and then the cells of rows
// (a length byte, 255 for SQL NULL, then the bytes), which a stand-in for the client library's result functions
// gives to a result's row fetch until the input ends.
#include "ModuleFuzzTree.h"

#include "API/DatabaseMySQL/ClientLibrary.h"
#include "API/DatabaseMySQL/Database.h"
#include "API/DatabaseMySQL/DatabaseResult.h"

#include <cstring>

namespace {

// One decoded reply. The names and cells own the bytes that the field and row pointers refer to,
// so they must not be resized or changed while a result reads them.
struct Reply {
    std::vector<MYSQL_FIELD> fields;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> cells;
    std::vector<std::vector<bool>> nulls;
    size_t next = 0;
    std::vector<char*> row;
    std::vector<unsigned long> lengths;
};

Reply* g_reply = nullptr;

// Rebuilds the shared row and lengths on each call, so a returned row holds only until the next
// fetch. Null marks the end of the rows.
MYSQL_ROW FetchRow(MYSQL_RES*)
{
    if (g_reply->next >= g_reply->cells.size())
        return nullptr;
    std::vector<std::string>& cells = g_reply->cells[g_reply->next];
    g_reply->row.assign(cells.size(), nullptr);
    g_reply->lengths.assign(cells.size(), 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        // SQL NULL stays a null pointer, while an empty cell gets a valid pointer; both have
        // length 0, so only the pointer tells them apart.
        if (!g_reply->nulls[g_reply->next][i])
            g_reply->row[i] = cells[i].data();
        g_reply->lengths[i] = static_cast<unsigned long>(cells[i].size());
    }
    ++g_reply->next;
    return g_reply->row.data();
}

unsigned int NumFields(MYSQL_RES*)
{
    return static_cast<unsigned int>(g_reply->fields.size());
}

unsigned long* FetchLengths(MYSQL_RES*)
{
    return g_reply->lengths.data();
}

MYSQL_FIELD* FetchFields(MYSQL_RES*)
{
    return g_reply->fields.data();
}

my_ulonglong NumRows(MYSQL_RES*)
{
    return g_reply->cells.size();
}

// The reply is a local of the target, so there is nothing to free.
void FreeResult(MYSQL_RES*) { }

// The field types the library reports, among which the input's type byte chooses.
const enum_field_types kTypes[] = { MYSQL_TYPE_DECIMAL, MYSQL_TYPE_TINY, MYSQL_TYPE_SHORT, MYSQL_TYPE_LONG,
    MYSQL_TYPE_FLOAT, MYSQL_TYPE_DOUBLE, MYSQL_TYPE_NULL, MYSQL_TYPE_TIMESTAMP, MYSQL_TYPE_LONGLONG, MYSQL_TYPE_INT24,
    MYSQL_TYPE_DATE, MYSQL_TYPE_TIME, MYSQL_TYPE_DATETIME, MYSQL_TYPE_YEAR, MYSQL_TYPE_NEWDATE, MYSQL_TYPE_VARCHAR,
    MYSQL_TYPE_BIT, MYSQL_TYPE_JSON, MYSQL_TYPE_NEWDECIMAL, MYSQL_TYPE_ENUM, MYSQL_TYPE_SET, MYSQL_TYPE_TINY_BLOB,
    MYSQL_TYPE_MEDIUM_BLOB, MYSQL_TYPE_LONG_BLOB, MYSQL_TYPE_BLOB, MYSQL_TYPE_VAR_STRING, MYSQL_TYPE_STRING,
    MYSQL_TYPE_GEOMETRY };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseAllModulesTree();
    if (size == 0 || size > (1 << 20))
        return 0;
    Reply reply;
    size_t at = 0;
    // Gives 0 once the input is used up, so a description cut short still yields complete columns.
    auto take = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    // Between 1 and 16 columns: a byte of 15 gives 16, a byte of 16 gives 1.
    const size_t columns = 1 + take() % 16;
    reply.names.resize(columns);
    reply.fields.resize(columns);
    for (size_t i = 0; i < columns; ++i) {
        MYSQL_FIELD& field = reply.fields[i];
        std::memset(&field, 0, sizeof field);
        field.type = kTypes[take() % std::size(kTypes)];
        field.flags = take();
        // Low byte first: 0x20 then 0x01 make 0x0120.
        field.flags |= unsigned(take()) << 8;
        field.decimals = take();
        field.charsetnr = take() & 1 ? 63 : 33;
        const size_t length = std::min<size_t>(take() % 8, size - std::min(at, size));
        reply.names[i].assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    for (size_t i = 0; i < columns; ++i)
        reply.fields[i].name = reply.names[i].data();
    // Each row takes at least one length byte, so the loop ends. Input that stops inside a row
    // leaves its remaining cells empty, not NULL: with two columns, the bytes 01 41 give "A" and
    // "".
    while (at < size) {
        std::vector<std::string>& cells = reply.cells.emplace_back();
        std::vector<bool>& nulls = reply.nulls.emplace_back();
        for (size_t i = 0; i < columns; ++i) {
            const uint8_t length = take();
            nulls.push_back(length == 255);
            const size_t count = length == 255 ? 0 : std::min<size_t>(length, size - std::min(at, size));
            cells.emplace_back(reinterpret_cast<const char*>(data + at), count);
            at += count;
        }
    }
    g_reply = &reply;
    // Built once and kept for later inputs, which works because its functions find the current
    // reply through g_reply.
    static DatabaseMySQL::detail::ClientLibrary client = [] {
        DatabaseMySQL::detail::ClientLibrary fake {};
        fake.fetchRow = &FetchRow;
        fake.numFields = &NumFields;
        fake.fetchLengths = &FetchLengths;
        fake.fetchFields = &FetchFields;
        fake.numRows = &NumRows;
        fake.freeResult = &FreeResult;
        return fake;
    }();
    QEN::StrongPtr<DatabaseMySQL::Database> database = DatabaseMySQL::Database::Func__New();
    QEN::StrongPtr<DatabaseMySQL::DatabaseResult> result = DatabaseMySQL::DatabaseResult::Func__New();
    result->Database = database;
    result->SetRows(
        std::make_shared<DatabaseMySQL::detail::ResultSet>(client, reinterpret_cast<MYSQL_RES*>(&reply), nullptr));
    result->Get_NumRows();
    // One call more than there are rows, so that fetching past the end is run too, even for a
    // reply without rows.
    for (size_t i = 0; i <= reply.cells.size(); ++i) {
        Root::MapStringVariant row = result->FetchRow();
        Root::Text::Func_WriteJSONDictionary(row);
    }
    result = nullptr;
    g_reply = nullptr;
    return 0;
}
