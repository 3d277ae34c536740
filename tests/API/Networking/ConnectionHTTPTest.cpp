// The HTTP client against a python3 http.server (plain and over TLS) and scripted TCP peers on 127.0.0.1:
// bodies by length, in chunks and up to the close, pipelining, reconnects, malformed responses, and the request
// bytes as the server received them.
#include "API/Networking/ConnectionHTTP.h"

#include "API/Root/RootModule.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Raw.h"
#include "Base/LogCapture.h"
#include "ChildProcess.h"
#include "Engine/FrameTick.h"
#include "NetworkingTestSupport.h"
#include "TestPaths.h"

#include <cstdlib>

using Networking::ConnectionHTTP;
using Networking::RequestResult;
using Root::Enum_LogLevel;
using namespace NetTest;

namespace {

// The python3 HTTP server of http_peer.py; with a stem of the test certificates it serves HTTPS.
struct HttpPeer {
    // The argument list is built by a lambda inside the initializer because ChildProcess cannot be
    // copied or assigned, so it has to start with its final arguments. The strings in certificate
    // are appended after the script path as further arguments.
    explicit HttpPeer(const std::vector<std::string>& certificate = {})
        : process([&] {
            std::vector<std::string> arguments
                = { "python3", QENTest::SourceFolder() + "/tests/API/Networking/http_peer.py" };
            arguments.insert(arguments.end(), certificate.begin(), certificate.end());
            return arguments;
        }())
    {
        // The script's first line is its port, and waiting for the line break keeps atoi from
        // reading half a number. WaitFor gives up after ten seconds, and if nothing was printed
        // atoi turns the empty text into 0.
        process.WaitFor("\n");
        port = std::atoi(process.Output().c_str());
    }
    // Owning the process ties the server to this object: the destructor closes the pipes, sends
    // SIGTERM and waits for the child to end.
    ChildProcess process;
    int port = 0;
};

// Each pass ticks the raw connection, then the HTTP object, and only then asks done, which
// therefore sees the state after both. The result is false when the time runs out. Time is read
// from the real steady clock, so the limit holds even while a test has frozen the tick clock.
bool TickHttp(ConnectionHTTP& http, const std::function<bool()>& done, double seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // The pointer is looked up afresh in each pass because a reconnect puts another raw
        // connection in its place.
        if (http.ConnectionTCP)
            http.ConnectionTCP->Func_Tick();
        http.Func_Tick();
        if (done())
            return true;
        // The pause is far shorter than the 50 ms between the server's chunks, so a done callback
        // can observe each intermediate state.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// Sends without headers, fields or body. The result is null when the request is refused, and the
// body stream is a local that ends with this call.
QEN::StrongPtr<RequestResult> Get(ConnectionHTTP& http, const std::string& path, const std::string& method = "GET")
{
    Root::StreamMemory body;
    return http.Func_SendRequest(method, path, {}, {}, body);
}

// Repeats the alphabet, so a lost or shifted byte shows in the comparison: index 25 gives Z, index
// 26 gives A again, and Letters(100) ends in V because 99 % 26 is 21. The text has to match what
// the server sends for /length/N.
std::string Letters(int count)
{
    std::string text;
    for (int index = 0; index < count; ++index)
        text += char('A' + index % 26);
    return text;
}

// Besides entries of error level and above, a message that begins with "Invalid HTTP" counts
// whatever its level; rfind with position 0 matches only at the start. Other warnings pass.
bool HasErrors(const QEN::LogCapture& log)
{
    for (const QEN::LogRecord& entry : log.Entries()) {
        if (entry.level >= Enum_LogLevel::E_Error || entry.message.rfind("Invalid HTTP", 0) == 0)
            return true;
    }
    return false;
}

// A steady clock that moves only when the test moves it.
class FakeClock : public QEN::TickClock {
public:
    // The unit is nanoseconds: the retry test moves it by 999000000 and 1000000 to make one
    // second. Sleep returns at once and leaves the time alone, so code that sleeps on this clock
    // cannot move it.
    int64_t Now() override { return now; }
    void Sleep(int64_t) override { }
    int64_t now = 1000000000;
};

} // namespace

TEST(ConnectionHTTP, CompletesBodiesOfEveryKind)
{
    HttpPeer peer;
    // Port 0 means the server never reported one; stopping here avoids a misleading failure in
    // every case below.
    ASSERT_GT(peer.port, 0);
    struct Case {
        const char* path;
        const char* method;
        std::string body;
    };
    // A HEAD response has no body even if its headers give a length, so a client that waited for
    // ten bytes would run into the time limit. /untilclose is the case where only the end of the
    // connection marks the end of the body.
    const Case cases[] = {
        { "/length/0", "GET", "" },
        { "/length/100", "GET", Letters(100) },
        { "/length/10", "HEAD", "" },
        { "/chunked", "GET", "hello world" },
        { "/lower", "GET", "lower" },
        { "/nocontent", "GET", "" },
        { "/close", "GET", "bye" },
        { "/untilclose", "GET", "until close" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        // Every case opens its own connection to the one server, so a case that ends in a close
        // leaves nothing behind for the next.
        auto http = ConnectionHTTP::Func__New();
        QEN::LogCapture log;
        ASSERT_TRUE(http->Func_Connect("127.0.0.1", peer.port, false));
        EXPECT_EQ(http->Hostname, "127.0.0.1");
        auto request = Get(*http, test.path, test.method);
        ASSERT_TRUE(request);
        // The request refers to its connection weakly, so the reference is locked before the two
        // pointers are compared.
        EXPECT_EQ(request->Connection.lock().Ptr(), http.Ptr());
        ASSERT_TRUE(TickHttp(*http, [&] { return request->Received; })) << log.Text();
        EXPECT_EQ(request->ResponseText, test.body);
        EXPECT_TRUE(request->Sent);
        // A completed request leaves the queue; the test's own strong pointer is what keeps it
        // readable here.
        EXPECT_TRUE(http->Requests.empty());
        // A server that closes may leave the raw connection's own warning; nothing here is an error.
        EXPECT_FALSE(HasErrors(log)) << log.Text();
    }
}

TEST(ConnectionHTTP, ChunkedBodyGrowsChunkByChunk)
{
    HttpPeer peer;
    auto http = ConnectionHTTP::Func__New();
    ASSERT_TRUE(http->Func_Connect("127.0.0.1", peer.port, false));
    auto request = Get(*http, "/chunked");
    std::vector<std::string> seen;
    // The callback also serves as a recorder: it stores the text after a tick whenever it differs
    // from the last one stored. The first pass stores the empty text because seen is still empty.
    ASSERT_TRUE(TickHttp(*http, [&] {
        if (seen.empty() || seen.back() != request->ResponseText)
            seen.push_back(request->ResponseText);
        return request->Received;
    }));
    EXPECT_EQ(request->ResponseText, "hello world");
    // The pieces are written 50 ms apart: each shows before the next arrives.
    const std::vector<std::string> growth = { "", "hello", "hello ", "hello world" };
    // The comparison is exact, so a chunk shown in part adds an entry and two chunks shown
    // together remove one.
    EXPECT_EQ(seen, growth);
}

// The decoded body of a response still arriving is held beside the receive buffer and counts with it towards the
// shared limit; once the response is whole, the body is its caller's and the count drops.
TEST(ConnectionHTTP, ABodyStillArrivingCountsTowardsTheSharedLimit)
{
    HttpPeer peer;
    auto http = ConnectionHTTP::Func__New();
    ASSERT_TRUE(http->Func_Connect("127.0.0.1", peer.port, false));
    auto request = Get(*http, "/chunked");
    std::vector<int64_t> kept;
    ASSERT_TRUE(TickHttp(*http, [&] {
        if (!request->Received) {
            // Equality is the point here: bytes left undecoded in the receive buffer would raise
            // the count above the size of the text.
            EXPECT_EQ(http->ConnectionTCP->KeptReceivedBytes(), int64_t(request->ResponseText.size()));
            if (kept.empty() || kept.back() != int64_t(request->ResponseText.size()))
                kept.push_back(int64_t(request->ResponseText.size()));
        }
        return request->Received;
    }));
    // The pieces are written 50 ms apart: the body is counted as each arrives, up to the response's end.
    EXPECT_NE(std::find(kept.begin(), kept.end(), 5), kept.end());
    // 5 is "hello" and 6 is "hello " with its space. The full 11 is not looked for, because the
    // end of the response may be handled in the same tick, and a received request is no longer
    // recorded.
    EXPECT_NE(std::find(kept.begin(), kept.end(), 6), kept.end());
    EXPECT_EQ(http->ConnectionTCP->KeptReceivedBytes(), 0);
}

TEST(ConnectionHTTP, PipelinesOnceTheServerKeepsTheConnection)
{
    HttpPeer peer;
    auto http = ConnectionHTTP::Func__New();
    ASSERT_TRUE(http->Func_Connect("127.0.0.1", peer.port, false));
    std::vector<QEN::StrongPtr<RequestResult>> requests;
    for (int index = 0; index < 4; ++index)
        requests.push_back(Get(*http, "/count"));
    // One request in flight until a response shows the connection is kept.
    ASSERT_TRUE(TickHttp(*http, [&] { return requests[0]->Sent; }));
    // The loop above stops on the very pass in which the first request went out, so this looks at
    // the queue before further ticks can release the second one.
    EXPECT_FALSE(requests[1]->Sent);
    ASSERT_TRUE(TickHttp(*http, [&] { return requests[3]->Received; }));
    EXPECT_TRUE(http->KeepAlive);
    // The server counts requests per connection, so the answers 1 to 4 prove both the order and
    // that a single connection carried them all.
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(requests[size_t(index)]->ResponseText, std::to_string(index + 1));

    // "Connection: close": the next requests go out on a new connection.
    auto closing = Get(*http, "/close");
    // Both requests are queued before the closing response arrives, so they have to survive the
    // loss of the connection they were queued on.
    auto after = Get(*http, "/count");
    auto last = Get(*http, "/count");
    ASSERT_TRUE(TickHttp(*http, [&] { return closing->Received; }));
    EXPECT_FALSE(http->KeepAlive);
    EXPECT_FALSE(after->Received);
    // This pointer owns nothing and serves only to be compared with the later one; it must not be
    // dereferenced after the reconnect.
    const Networking::ConnectionRaw* first = http->ConnectionTCP.Ptr();
    ASSERT_TRUE(TickHttp(*http, [&] { return last->Received; }));
    EXPECT_NE(http->ConnectionTCP.Ptr(), first);
    // The count starts again at 1, which shows that the server saw a new connection, and the 2
    // below shows that both requests shared it.
    EXPECT_EQ(after->ResponseText, "1");
    EXPECT_EQ(last->ResponseText, "2");
}

TEST(ConnectionHTTP, ResponseCutOffByTheServerIsSentAgain)
{
    HttpPeer peer;
    auto http = ConnectionHTTP::Func__New();
    QEN::LogCapture log;
    ASSERT_TRUE(http->Func_Connect("127.0.0.1", peer.port, false));
    auto cut = Get(*http, "/cutchunk");
    auto behind = Get(*http, "/length/3");
    const Networking::ConnectionRaw* first = http->ConnectionTCP.Ptr();
    // The text grows by whole chunks: the first one shows, nothing of the second, which never completes.
    bool partial = false;
    ASSERT_TRUE(TickHttp(*http, [&] {
        // The flag stays set once the unfinished chunk's text has been seen, so a brief appearance
        // in any single pass is still caught after the loop.
        partial = partial || cut->ResponseText.find("only") != String::npos;
        return cut->ResponseText == "abc";
    }));
    EXPECT_FALSE(partial);
    // The server closes mid-chunk: the request goes out again on a new connection, from a clean text.
    ASSERT_TRUE(TickHttp(*http, [&] { return http->ConnectionTCP.Ptr() != first && cut->Sent; }));
    EXPECT_FALSE(cut->Received);
    // By the pass that ends the loop the new connection may already have delivered the first
    // chunk, so an empty text and one that starts with it are both accepted.
    EXPECT_TRUE(cut->ResponseText.empty() || cut->ResponseText.rfind("abc", 0) == 0);
    EXPECT_FALSE(behind->Received);
}

TEST(ConnectionHTTP, FailedConnectIsRetriedAfterOneSecond)
{
    FakeClock clock;
    // The fake clock is a local variable, so the previous clock has to be put back before the test
    // returns. Use EXPECT and not ASSERT in between: a failing ASSERT returns at once and would
    // skip the restore at the end.
    QEN::TickClock* previous = QEN::SetTickClock(&clock);
    const RefusingPort refusing;
    const int port = refusing.Port();
    auto http = ConnectionHTTP::Func__New();
    QEN::LogCapture log;
    http->Func_Connect("127.0.0.1", port, false);
    auto request = Get(*http, "/length/1");
    // Remembered for comparison only: as long as the HTTP object holds this same raw connection,
    // no second attempt has been made.
    const Networking::ConnectionRaw* attempt = http->ConnectionTCP.Ptr();
    // The refusal closes the raw connection; frozen time makes no second attempt.
    TickHttp(
        *http, [&] { return false; }, 0.3);
    EXPECT_EQ(http->ConnectionTCP.Ptr(), attempt);
    EXPECT_FALSE(http->Connected);
    // One millisecond short of a second: still no retry. The next step of 1000000 completes the
    // 1000000000 nanoseconds and must bring the new attempt.
    clock.now += 999000000;
    TickHttp(
        *http, [&] { return false; }, 0.05);
    EXPECT_EQ(http->ConnectionTCP.Ptr(), attempt);
    clock.now += 1000000;
    TickHttp(
        *http, [&] { return http->ConnectionTCP.Ptr() != attempt; }, 1);
    EXPECT_NE(http->ConnectionTCP.Ptr(), attempt);
    // The retry has to reuse the target of the first connect, because nobody calls Func_Connect
    // again.
    EXPECT_EQ(http->ConnectionTCP->Port, port);
    EXPECT_EQ(http->ConnectionTCP->AddressName, "127.0.0.1");
    EXPECT_FALSE(request->Received);
    QEN::SetTickClock(previous);
}

TEST(ConnectionHTTP, MalformedResponsesFailTheirRequestAndEndTheConnection)
{
    // The response is sent as it stands, text is what ResponseText holds after the failure, and
    // problem is the middle part of the expected cause.
    struct Case {
        std::string response;
        std::string text;
        const char* problem;
    };
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const char* const notALength = "its Content-Length is not a length";
    const char* const notHex = "a chunk size line is not a hexadecimal number";
    // 300000000 is a proper number but lies above the 268435456 bytes named in the chunk message,
    // and it fails like a negative length. The long row of f has more than the sixteen hexadecimal
    // digits that fit in 64 bits, so the size must not wrap round to a small one. In the XY case
    // the three bytes of the chunk are complete, so "abc" is kept although its ending is wrong.
    const Case cases[] = {
        { "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc", "", notALength },
        { "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\nabc", "", notALength },
        { "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", "",
            "it has two different Content-Length values" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\nabc", "", notALength },
        { chunked + "3\r\nabc\r\nzz\r\n", "abc", notHex },
        { chunked + "3\r\nabcXY1\r\nd\r\n0\r\n\r\n", "abc", "a chunk does not end with CR LF" },
        { chunked + "fffffffffffffffffff\r\n", "", "a chunk is longer than 268435456 bytes" },
        { chunked + "\r\n", "", notHex },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.response);
        // The response travels as hexadecimal text, which keeps its CR and LF bytes intact on the
        // command line.
        PythonPeer peer({ "tcp-send", Hex(test.response), "0" });
        auto http = ConnectionHTTP::Func__New();
        QEN::LogCapture log;
        // The host name differs from the address, so the cause checked below shows that messages
        // name the host and not 127.0.0.1.
        ASSERT_TRUE(http->Func_Connect("127.0.0.1", peer.Port(), false, "", "example.test"));
        auto request = Get(*http, "/");
        auto behind = Get(*http, "/");
        // Waits for the queue to shrink from two to one. Waiting for Received would run into the
        // time limit, because a failed request never gets that mark.
        ASSERT_TRUE(TickHttp(
            *http, [&] { return http->Requests.size() == 1u; }, 5))
            << log.Text();
        // A failed request: gone from the queue, never received, its cause in the record; its text holds only whole
        // chunks before the fault.
        const std::string cause = std::string("Invalid HTTP response from example.test: ") + test.problem + ".";
        EXPECT_FALSE(request->Received);
        // Sent stays true on the failed request, while it is false on the one behind it, which has
        // yet to go out again.
        EXPECT_TRUE(request->Sent);
        EXPECT_EQ(request->Failure, cause);
        EXPECT_EQ(http->Requests[0], behind);
        EXPECT_EQ(request->ResponseText, test.text);
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, cause)) << log.Text();
        EXPECT_FALSE(http->Connected);
        // The socket is already closed, but the raw connection object is still there to be asked.
        EXPECT_EQ(http->ConnectionTCP->GetSocket(), Platform::kNoSocket);
        // The request behind goes out again on the next connection, waiting without a cause.
        EXPECT_FALSE(behind->Sent);
        EXPECT_EQ(behind->Failure, "");
        EXPECT_EQ(http->Requests.size(), 1u);
    }
}

TEST(ConnectionHTTP, ResponsesSplitAtEveryByteComplete)
{
    // The second response follows the last byte of the first directly, so a parser that takes one
    // byte too many or too few at the end of the chunked body spoils the second.
    const std::string responses = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
                                  "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    PythonPeer peer({ "tcp-send", Hex(responses), "0.002" });
    auto http = ConnectionHTTP::Func__New();
    ASSERT_TRUE(http->Func_Connect("127.0.0.1", peer.Port(), false));
    auto first = Get(*http, "/");
    auto second = Get(*http, "/");
    bool early = false;
    ASSERT_TRUE(TickHttp(*http, [&] {
        // Looks at each pass for a first response marked as received before its text was whole;
        // checking only at the end would miss that.
        early = early || (first->Received && first->ResponseText != "hello");
        return second->Received;
    }));
    EXPECT_FALSE(early);
    EXPECT_EQ(first->ResponseText, "hello");
    EXPECT_EQ(second->ResponseText, "ok");
}

TEST(ConnectionHTTP, RequestBytesAsTheServerReadThem)
{
    HttpPeer peer;
    auto http = ConnectionHTTP::Func__New();
    ASSERT_TRUE(http->Func_Connect("127.0.0.1", peer.port, false));
    Root::MapStringVariant headers;
    headers.Set("Accept", Root::Variant("application/json"));
    // The module writes the only length and host.
    headers.Set("Content-Length", Root::Variant("99"));
    // The name is in lower case and is still dropped from the request below, so the comparison
    // with the module's own headers ignores case.
    headers.Set("host", Root::Variant("elsewhere"));
    Root::StreamMemory body(std::string("hi"));
    auto post = http->Func_SendRequest("POST", "/echo", headers, {}, body);
    ASSERT_TRUE(post);
    // The complete text, body included, is available as soon as the request is queued. The length
    // is the 2 of "hi" and not the caller's 99.
    EXPECT_EQ(post->RequestText,
        "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json\r\nContent-Length: 2\r\n\r\nhi");

    Root::MapStringVariant fields;
    // The expected query shows the rule: the space becomes %20, while &, = and the % of an
    // existing %20 pass unchanged, so nothing is encoded twice. Quotes, angle brackets, 0x7f and
    // both UTF-8 bytes of the accented letter are encoded byte by byte.
    fields.Set("q", Root::Variant("a b&c=%20\"<>\x7f\xc3\xa9"));
    // With a body present the fields go into the query string. The body stream is used for the
    // second time and still yields both its bytes.
    auto query = http->Func_SendRequest("PUT", "/echo", {}, fields, body);
    ASSERT_TRUE(query);
    Root::StreamMemory empty;
    auto bare = http->Func_SendRequest("GET", "/echo", {}, {}, empty);
    // Responses come back in the order of the requests, so once the last is received the two
    // before it are complete as well.
    ASSERT_TRUE(TickHttp(*http, [&] { return bare->Received; })) << post->ResponseText;
    EXPECT_EQ(post->ResponseText, post->RequestText);
    EXPECT_EQ(query->ResponseText,
        "PUT /echo?q=a%20b&c=%20%22%3C%3E%7F%C3%A9 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\nhi");
    EXPECT_EQ(bare->ResponseText, "GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
}

TEST(ConnectionHTTP, RefusesInjectedLinesAndFilesWithABody)
{
    auto http = ConnectionHTTP::Func__New();
    Root::StreamMemory empty;
    Root::StreamMemory body(std::string("x"));
    struct Case {
        std::string method;
        std::string path;
        std::string headerName;
        std::string headerValue;
        std::string field;
    };
    // The last column is the name that the error message prints: the part of the request line, or
    // the header's name, whether the break is in that name or in its value. A lone line feed is
    // refused just like CR LF.
    const Case cases[] = {
        { "GET\r\nX: y", "/", "", "", "method" },
        { "GET", "/ HTTP/1.1\r\nX: y\r\n", "", "", "path" },
        { "GET", "/\n", "", "", "path" },
        { "GET", "/", "X-Name\r\nEvil", "1", "X-Name\r\nEvil" },
        { "GET", "/", "X-Value", "1\r\nEvil: 2", "X-Value" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.field);
        QEN::LogCapture log;
        Root::MapStringVariant headers;
        if (!test.headerName.empty())
            headers.Set(test.headerName, Root::Variant(test.headerValue));
        EXPECT_FALSE(http->Func_SendRequest(test.method, test.path, headers, {}, empty));
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Line break in HTTP request field: " + test.field))
            << log.Text();
    }
    QEN::LogCapture log;
    Root::MapStringVariant fields;
    // The pointer here is not even a resource: beside body data, a field holding a pointer is
    // enough for a refusal. With an empty body such a field is merely left out, as the multipart
    // test shows.
    fields.Set("file", Root::Variant(QEN::StrongPtr<QEN::Abstract>(RequestResult::Func__New())));
    EXPECT_FALSE(http->Func_SendRequest("POST", "/", {}, fields, body));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Cannot send files with body data.")) << log.Text();
    EXPECT_TRUE(http->Requests.empty());
    // Nothing refused: queued before any connect, with its warning.
    EXPECT_TRUE(http->Func_SendRequest("GET", "/", {}, {}, empty));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Sending request before connection started."));
    EXPECT_EQ(http->Requests.size(), 1u);
}

TEST(ConnectionHTTP, ConnectDefaultsPortsAndKeepsTheTrustAnchor)
{
    // Port 0 asks for the default of the scheme, 443 with TLS and 80 without.
    for (const auto& [secure, port] : { std::pair { true, 443 }, std::pair { false, 80 } }) {
        auto http = ConnectionHTTP::Func__New();
        // No server needed: the raw connect starts without blocking.
        http->Func_Connect("127.0.0.1", 0, secure, secure ? "anchor" : "", "name.test");
        EXPECT_EQ(http->ConnectionTCP->Port, port);
        EXPECT_EQ(http->Secure, secure);
        EXPECT_EQ(http->Hostname, "name.test");
        EXPECT_EQ(http->Certificate, secure ? "anchor" : "");
    }
}

// Multipart bodies need the Root types: resources and their memory-file format.
class ConnectionHTTPForm : public NetworkingApi {
protected:
    void SetUp() override
    {
        // This override replaces the base fixture's set-up, so that one has to be called
        // explicitly.
        NetworkingApi::SetUp();
        Root::RegisterTypes();
    }

    // A raw-data resource holding one memory file.
    static QEN::StrongPtr<Root::Resource> Attachment(
        const std::string& path, const std::string& bytes, const std::string& contentType = "")
    {
        // An empty contentType leaves the type to be derived from the path's extension, and an
        // empty path leads to the file name filename.dat in the form.
        QEN::StrongPtr<Root::Raw> resource = Root::Raw::Func__New();
        QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
        Root::ResourceMemoryFile file;
        file.Path = path;
        file.ContentType = contentType;
        file.Stream = Root::StreamMemory(bytes);
        files->Files.push_back(file);
        resource->AddFormat(files);
        return resource;
    }
};

TEST_F(ConnectionHTTPForm, MultipartFieldsAndAttachmentsAsPythonReadsThem)
{
    HttpPeer peer;
    auto http = ConnectionHTTP::Func__New();
    ASSERT_TRUE(http->Func_Connect("127.0.0.1", peer.port, false));
    Root::MapStringVariant headers;
    headers.Set("Content-Type", Root::Variant("text/plain"));
    Root::MapStringVariant fields;
    // The value contains a line break followed by two dashes, which is how a boundary line begins,
    // so it must come back as data and not split the part.
    fields.Set("prompt", Root::Variant("a \"cat\"\r\n--not a boundary"));
    fields.Set("na\"me", Root::Variant("v"));
    std::string png = "\x89PNG\r\n\x1a\n";
    // The explicit length of 5 is needed because the piece starts with a zero byte; taken as a
    // plain C string it would be empty.
    png += std::string("\0\r\n--", 5);
    // Only cat.PNG is expected as the file name, without its folder, and the upper-case extension
    // still gives image/png.
    fields.Set("image", Root::Variant(QEN::StrongPtr<QEN::Abstract>(Attachment("pics/cat.PNG", png))));
    fields.Set("log", Root::Variant(QEN::StrongPtr<QEN::Abstract>(Attachment("", "line\n"))));
    fields.Set("own", Root::Variant(QEN::StrongPtr<QEN::Abstract>(Attachment("a.bin", "b", "x/own"))));
    // A pointer that is not a resource is left out.
    fields.Set("other", Root::Variant(QEN::StrongPtr<QEN::Abstract>(RequestResult::Func__New())));
    Root::StreamMemory empty;
    auto request = http->Func_SendRequest("POST", "/form", headers, fields, empty);
    ASSERT_TRUE(request);
    // The caller's form type is replaced by the one naming the boundary.
    EXPECT_EQ(request->RequestText.find("Content-Type: text/plain"), std::string::npos);
    ASSERT_TRUE(TickHttp(*http, [&] { return request->Received; })) << request->ResponseText;
    // The server answers one line per part: name, file name, type and the content in hexadecimal,
    // which keeps binary bytes and line breaks from disturbing the separators. Plain fields have
    // an empty file name, hence the two bars in a row.
    const std::string& parts = request->ResponseText;
    EXPECT_NE(parts.find("prompt||text/plain|" + Hex("a \"cat\"\r\n--not a boundary") + "\n"), std::string::npos)
        << parts;
    EXPECT_NE(parts.find("na%22me||text/plain|" + Hex("v") + "\n"), std::string::npos) << parts;
    EXPECT_NE(parts.find("image|cat.PNG|image/png|" + Hex(png) + "\n"), std::string::npos) << parts;
    EXPECT_NE(parts.find("log|filename.dat|application/octet-stream|" + Hex("line\n") + "\n"), std::string::npos)
        << parts;
    EXPECT_NE(parts.find("own|a.bin|x/own|" + Hex("b") + "\n"), std::string::npos) << parts;
    EXPECT_EQ(parts.find("other|"), std::string::npos) << parts;
}

TEST_F(ConnectionHTTPForm, ContentTypesByExtensionAndBadAttachments)
{
    // No connection is started: the request text is complete once a request is queued, and that is
    // all this test reads.
    auto http = ConnectionHTTP::Func__New();
    Root::StreamMemory empty;
    const std::pair<const char*, const char*> types[]
        = { { "a.JPEG", "image/jpeg" }, { "a.jpg", "image/jpeg" }, { "a.gif", "image/gif" }, { "a.bmp", "image/bmp" },
              { "a.ogg", "audio/ogg" }, { "a.wav", "audio/wav" }, { "a.txt", "text/plain" }, { "a.log", "text/plain" },
              { "a.bin", "application/octet-stream" }, { "noextension", "application/octet-stream" } };
    for (const auto& [path, type] : types) {
        Root::MapStringVariant fields;
        fields.Set("f", Root::Variant(QEN::StrongPtr<QEN::Abstract>(Attachment(path, "z"))));
        auto request = http->Func_SendRequest("POST", "/", {}, fields, empty);
        ASSERT_TRUE(request);
        // The pattern runs from the part's type over the blank line to the content "z" and its
        // line break, so it cannot match the request's own Content-Type header.
        EXPECT_NE(
            request->RequestText.find(std::string("\r\nContent-Type: ") + type + "\r\n\r\nz\r\n"), std::string::npos)
            << path;
    }
    // A resource with two files is not one attachment.
    QEN::StrongPtr<Root::Resource> two = Attachment("a.txt", "1");
    two->FindFormatAs<Root::RFMemoryFiles>()->Files.push_back(Root::ResourceMemoryFile());
    Root::MapStringVariant fields;
    fields.Set("f", Root::Variant(QEN::StrongPtr<QEN::Abstract>(two)));
    // Created after the loop, so the warnings about sending before a connect stay out of this
    // record.
    QEN::LogCapture log;
    // The loop's requests are still waiting in the queue, so a refusal is shown by an unchanged
    // count and not by an empty queue.
    const size_t queued = http->Requests.size();
    EXPECT_FALSE(http->Func_SendRequest("POST", "/", {}, fields, empty));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Error with attachment.")) << log.Text();
    EXPECT_EQ(http->Requests.size(), queued);
}

TEST(ConnectionHTTP, HttpsVerifiesTheServerAgainstTheGivenAnchor)
{
    const TemporaryFolder folder("qen-https");
    ASSERT_FALSE(folder.Path().empty());
    const std::string base = folder.Path();
    ASSERT_EQ(
        std::system(("python3 " + QENTest::SourceFolder() + "/tests/API/Networking/certs.py " + base).c_str()), 0);
    const std::string anchor = ReadFile(base + "/ca.pem");
    // Both servers are checked against the same anchor and the same expected name. Only the
    // certificate differs, so the second round fails on the name alone.
    for (const char* stem : { "localhost", "other" }) {
        SCOPED_TRACE(stem);
        HttpPeer peer({ base + "/" + stem + ".pem", base + "/" + stem + ".key" });
        auto http = ConnectionHTTP::Func__New();
        QEN::LogCapture log;
        ASSERT_TRUE(http->Func_Connect("127.0.0.1", peer.port, true, anchor, "localhost"));
        auto request = Get(*http, "/length/5");
        const bool good = std::string(stem) == "localhost";
        if (good) {
            ASSERT_TRUE(TickHttp(*http, [&] { return request->Received; })) << log.Text();
            EXPECT_EQ(request->ResponseText, "ABCDE");
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        } else {
            // Waits for a log entry, since no response will come. The result is ignored because
            // the checks below fail by themselves if nothing was logged.
            TickHttp(*http, [&] { return log.Count() > 0; });
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Certificate does not match host name.")) << log.Text();
            EXPECT_FALSE(request->Received);
            EXPECT_FALSE(http->Connected);
        }
    }
}
