// The HTTP response reader on its own: where each kind of response ends, what it keeps of the header, and the
// fuzz corpus replayed through the fuzz target's checks.
#include "API/Networking/HttpResponseReader.h"

#include "HttpResponseFuzz.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using Networking::HttpResponseReader;
using ReaderResult = Networking::HttpResponseReader::Result;

TEST(HttpResponseReader, EndsEachKindOfResponseWhereItEnds)
{
    // One response with what the reader must say about it after a single call on all its bytes.
    struct Case {
        std::string bytes;
        // Set when the response answers a HEAD request: it then ends at the blank line, whatever
        // length its header announces.
        bool head;
        // Tells the reader that the peer has closed. That ends a body without a declared length,
        // but it does not complete a header that lacks its blank line.
        bool closed;
        ReaderResult result;
        // Compared for Complete rows alone. Bytes after the end, such as NEXT or X, must not be
        // counted, since they belong to whatever follows.
        int64_t consumed;
        // Compared for every row. A chunked body shows its finished chunks while the response is
        // still Incomplete, whereas a body by length stays empty until its last byte has arrived.
        std::string body;
        // Follows whole tokens of the Connection header without regard to case: "keep-alive,
        // Close" clears it, "closed" does not.
        bool keepAlive;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // In the first row 17 bytes of status line, 21 of length header with its blank line and 2 of
    // body make 40. The 304 row ends after its header, 27 + 21 = 48, in spite of the announced 9
    // bytes. In the row with both headers the chunks win over the length: 17 + 28 + 21 + 7 + 5 =
    // 78. With gzip listed after chunked, the body is taken as it stands up to the close.
    const Case cases[] = {
        { ok + "Content-Length: 2\r\n\r\nabNEXT", false, false, ReaderResult::Complete, 40, "ab", true },
        { ok + "Content-Length: 3\r\n\r\nab", false, false, ReaderResult::Incomplete, 0, "", true },
        { ok + "Content-Length: 3\r\n\r\n", true, false, ReaderResult::Complete, 38, "", true },
        { "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", false, false, ReaderResult::Complete, 48, "",
            true },
        { ok + "Connection: keep-alive, Close\r\n\r\nrest", false, true, ReaderResult::Complete, 54, "rest", false },
        { ok + "Connection: closed\r\nContent-Length: 0\r\n\r\n", false, false, ReaderResult::Complete, 58, "", true },
        { ok + "Transfer-Encoding: chunked\r\nContent-Length: 1\r\n\r\n2\r\nab\r\n0\r\n\r\nX", false, false,
            ReaderResult::Complete, 78, "ab", true },
        { ok + "Transfer-Encoding: chunked, gzip\r\n\r\nbody", false, true, ReaderResult::Complete, 57, "body", true },
        { ok + "Transfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n", false, false,
            ReaderResult::Incomplete, 0, "0123456789", true },
        { ok + "Content-Length: 1", false, true, ReaderResult::Incomplete, 0, "", true },
        { ok + "Content-Length:  \r\n\r\n", false, false, ReaderResult::Invalid, 0, "", true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bytes);
        HttpResponseReader reader(test.head);
        String body;
        EXPECT_EQ(reader.Read(test.bytes.data(), int64_t(test.bytes.size()), test.closed, body), test.result);
        if (test.result == ReaderResult::Complete) {
            EXPECT_EQ(reader.Consumed(), test.consumed);
        }
        EXPECT_EQ(body, test.body);
        EXPECT_EQ(reader.KeepAlive(), test.keepAlive);
    }
}

// The connection hands the reader's cause to the failed request: each limit and each malformed part has its own.
TEST(HttpResponseReader, NamesWhatMadeAResponseMalformed)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // Sizes are set just past a limit. The first header block holds 16 * 65536 = 1048576 filler
    // bytes besides its other text. The chunk size 10000001 is hexadecimal for 268435457, one more
    // than allowed. Of the three lengths, 2 and 02 are the same number, so 3 is the one that
    // differs.
    const struct {
        std::string bytes;
        const char* problem;
    } cases[] = {
        { ok + "X: " + std::string(size_t(HttpResponseReader::kMaxLineBytes) * 16, 'h'),
            "its header block is longer than 1048576 bytes" },
        { ok + "Content-Length: 1e3\r\n\r\n", "its Content-Length is not a length" },
        { ok + "Content-Length: 2\r\nContent-Length: 02\r\nContent-Length: 3\r\n\r\nabc",
            "it has two different Content-Length values" },
        { chunked + std::string(size_t(HttpResponseReader::kMaxLineBytes) + 1, '0'),
            "a chunk size line is longer than 65536 bytes" },
        { chunked + "10000001\r\n", "a chunk is longer than 268435456 bytes" },
        { chunked + "2 x\r\nab\r\n", "a chunk size line is not a hexadecimal number" },
        { chunked + "2\r\nab\n0\r\n\r\n", "a chunk does not end with CR LF" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.problem);
        HttpResponseReader reader;
        String body;
        // The connection counts as still open, so Invalid has to come from the bytes at hand and
        // not from a response cut short.
        EXPECT_EQ(reader.Read(test.bytes.data(), int64_t(test.bytes.size()), false, body), ReaderResult::Invalid);
        EXPECT_STREQ(reader.Problem(), test.problem);
    }
}

TEST(HttpResponseReader, WalksAChunkedBodyOnceAcrossCalls)
{
    // The second chunk carries an extension, ";x", which must not count as part of its size.
    const std::string bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x\r\nde\r\n0\r\n\r\n";
    HttpResponseReader reader;
    String body;
    // Both ends are exclusive offsets. A chunk shows as soon as its last data byte is in, before
    // the CR LF behind it.
    const size_t firstEnd = bytes.find("abc") + 3;
    const size_t secondEnd = bytes.find("de") + 2;
    // Every call passes the buffer from its beginning with one more byte. The loop stops one byte
    // short, so even the response lacking just its last LF must be Incomplete.
    for (size_t arrived = 0; arrived < bytes.size(); ++arrived) {
        ASSERT_EQ(reader.Read(bytes.data(), int64_t(arrived), false, body), ReaderResult::Incomplete) << arrived;
        // The text grows by whole chunks: nothing of a chunk shows before its last byte.
        const char* expected = arrived < firstEnd ? "" : arrived < secondEnd ? "abc" : "abcde";
        ASSERT_EQ(body, expected) << arrived;
    }
    EXPECT_EQ(reader.Read(bytes.data(), int64_t(bytes.size()), false, body), ReaderResult::Complete);
    // Each byte was appended once although the reader saw the beginning many times.
    EXPECT_EQ(body, "abcde");
    EXPECT_EQ(reader.Consumed(), int64_t(bytes.size()));
}

TEST(HttpResponseReader, ReplaysTheFuzzCorpus)
{
    const std::filesystem::path folder = QENTest::SourceFolder() + "/tests/API/Networking/corpus/http-response";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Binary mode keeps CR LF and zero bytes as they are in the file.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A broken rule aborts the process inside this call, which is why the loop has no
        // expectation of its own.
        NetTest::FuzzHttpResponse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++count;
    }
    // Without a lower bound, an empty folder would pass with nothing checked.
    EXPECT_GE(count, 10);
}
