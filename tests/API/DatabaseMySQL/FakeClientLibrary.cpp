// A stand-in for the MySQL client library, loaded by the module through its real loader: it records the options and
// arguments it is given and answers as the test sets it, so that paths a real server never takes can be checked.
#include "FakeClientLibrary.h"

#include <list>
#include <mysql.h>
#include <string>

namespace {

// One state for the whole library: the tests hold a pointer to it, so a setting changed there
// applies to the next call here.
MySQLTest::FakeClientState g_state;
std::string g_error;
// A list keeps each element's address fixed while others come and go, so the handles given out
// stay valid.
std::list<MYSQL> g_handles;

// The option decides what the pointer refers to: an unsigned int 10 becomes "10", a my_bool 1
// becomes "1". An option that points to neither a number listed here nor a C string needs its own
// case, since the default reads up to a zero byte.
std::string OptionText(enum mysql_option option, const void* value)
{
    switch (option) {
    case MYSQL_OPT_READ_TIMEOUT:
    case MYSQL_OPT_WRITE_TIMEOUT:
        return std::to_string(*static_cast<const unsigned int*>(value));
    case MYSQL_OPT_RECONNECT:
    case MYSQL_OPT_SSL_ENFORCE:
    case MYSQL_OPT_SSL_VERIFY_SERVER_CERT:
        return std::to_string(int(*static_cast<const my_bool*>(value)));
    default:
        return value ? static_cast<const char*>(value) : "";
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) MySQLTest::FakeClientState* qen_fake_mysql_state()
{
    return &g_state;
}

MYSQL* STDCALL mysql_init(MYSQL*)
{
    ++g_state.openHandles;
    return &g_handles.emplace_back();
}

int STDCALL mysql_options(MYSQL*, enum mysql_option option, const void* value)
{
    g_state.options.emplace_back(int(option), OptionText(option, value));
    return 0;
}

MYSQL* STDCALL mysql_real_connect(MYSQL* handle, const char* host, const char* user, const char* password,
    const char* database, unsigned int port, const char* socket, unsigned long flags)
{
    // Null is recorded as "(null)", so that a test can tell it from an empty string.
    g_state.host = host ? host : "(null)";
    g_state.user = user ? user : "(null)";
    g_state.password = password ? password : "(null)";
    g_state.database = database ? database : "(null)";
    g_state.port = port;
    g_state.socketGiven = socket != nullptr;
    g_state.flags = flags;
    g_error = g_state.refuseConnect ? "Fake refusal" : "";
    // A refused handle stays open and counted until mysql_close, as with the real library.
    return g_state.refuseConnect ? nullptr : handle;
}

const char* STDCALL mysql_error(MYSQL*)
{
    return g_error.c_str();
}

void STDCALL mysql_close(MYSQL* handle)
{
    --g_state.openHandles;
    // Handles are matched by address.
    g_handles.remove_if([handle](const MYSQL& open) { return &open == handle; });
}

unsigned long STDCALL mysql_real_escape_string(MYSQL*, char* to, const char* from, unsigned long length)
{
    ++g_state.escapeCalls;
    unsigned long written = 0;
    // With escaping on, it's (4 bytes) becomes it\'s (5). The target needs up to twice the length
    // plus one for the final zero.
    for (unsigned long i = 0; i < length; ++i) {
        if (!g_state.brokenEscaping && (from[i] == '\'' || from[i] == '"' || from[i] == '\\'))
            to[written++] = '\\';
        to[written++] = from[i];
    }
    to[written] = '\0';
    return written;
}

int STDCALL mysql_real_query(MYSQL*, const char* query, unsigned long length)
{
    // The explicit length keeps zero bytes inside the statement.
    g_state.queries.emplace_back(query, length);
    g_error.clear();
    return 0;
}

MYSQL_RES* STDCALL mysql_store_result(MYSQL*)
{
    // Null with an empty error means a statement without rows; null with a text means the rows
    // were lost. mysql_real_query cleared the text before.
    if (g_state.failRetrieval)
        g_error = "Fake lost rows";
    return nullptr;
}

MYSQL_RES* STDCALL mysql_use_result(MYSQL* handle)
{
    return mysql_store_result(handle);
}

my_ulonglong STDCALL mysql_affected_rows(MYSQL*)
{
    return g_state.affectedRows;
}

MYSQL_ROW STDCALL mysql_fetch_row(MYSQL_RES*)
{
    // No result set is ever handed out, so the functions from here on have nothing to read or
    // free.
    return nullptr;
}

unsigned int STDCALL mysql_num_fields(MYSQL_RES*)
{
    return 0;
}

unsigned long* STDCALL mysql_fetch_lengths(MYSQL_RES*)
{
    return nullptr;
}

MYSQL_FIELD* STDCALL mysql_fetch_fields(MYSQL_RES*)
{
    return nullptr;
}

my_ulonglong STDCALL mysql_num_rows(MYSQL_RES*)
{
    return 0;
}

void STDCALL mysql_free_result(MYSQL_RES*) { }
