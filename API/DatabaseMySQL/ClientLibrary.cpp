// Loading the MySQL client library at its first use, so that a project that never touches a database runs without it.
#include "API/DatabaseMySQL/ClientLibrary.h"

#include "Platform/DynamicLibrary.h"

#include <map>

namespace DatabaseMySQL::detail {

namespace {

// Hands out tables of client library functions, loaded on demand and cached under the library's
// file name. Client looks up the current name first; on a miss it opens that library and resolves
// the functions one by one, and only a complete table enters the cache. Changing the name loads
// nothing by itself: the next Client call acts on it.
String& LibraryName()
{
    static String s_name = "libmariadb.so.3";
    return s_name;
}

// Tables stay where they are once loaded: connections and result sets keep references to them.
std::map<String, ClientLibrary>& LoadedTables()
{
    static std::map<String, ClientLibrary> s_tables;
    return s_tables;
}

// F is deduced from the table's member, so the looked-up address takes the signature declared in
// mysql.h.
template <class F> bool Resolve(void* library, const char* symbol, F& function)
{
    function = reinterpret_cast<F>(Platform::LibrarySymbol(library, symbol));
    return function != nullptr;
}

bool Load(const String& name, ClientLibrary& table)
{
    void* library = Platform::OpenLibrary(name);
    if (!library)
        return false;
    // The chain stops at the first missing symbol and leaves the later members null, so a table is
    // usable only when this returns true.
    return Resolve(library, "mysql_init", table.init) && Resolve(library, "mysql_options", table.options)
        && Resolve(library, "mysql_real_connect", table.realConnect) && Resolve(library, "mysql_error", table.error)
        && Resolve(library, "mysql_close", table.close)
        && Resolve(library, "mysql_real_escape_string", table.escapeString)
        && Resolve(library, "mysql_real_query", table.realQuery)
        && Resolve(library, "mysql_store_result", table.storeResult)
        && Resolve(library, "mysql_use_result", table.useResult)
        && Resolve(library, "mysql_affected_rows", table.affectedRows)
        && Resolve(library, "mysql_fetch_row", table.fetchRow) && Resolve(library, "mysql_num_fields", table.numFields)
        && Resolve(library, "mysql_fetch_lengths", table.fetchLengths)
        && Resolve(library, "mysql_fetch_fields", table.fetchFields)
        && Resolve(library, "mysql_num_rows", table.numRows) && Resolve(library, "mysql_free_result", table.freeResult);
}

} // namespace

const ClientLibrary* Client()
{
    const String& name = LibraryName();
    auto found = LoadedTables().find(name);
    if (found != LoadedTables().end())
        return &found->second;
    ClientLibrary table;
    if (!Load(name, table))
        return nullptr;
    // Inserting into a std::map does not move its other elements, so this pointer stays valid when
    // a library of another name is loaded later.
    return &LoadedTables().emplace(name, table).first->second;
}

void SetClientLibraryName(const String& name)
{
    // Tables loaded under earlier names stay cached, so switching back finds the old one without
    // opening the library again.
    LibraryName() = name;
}

const String& ClientLibraryName()
{
    return LibraryName();
}

} // namespace DatabaseMySQL::detail
