// Reading HTTP/1.1 responses: the header block with its names in any case, bodies by length, in chunks (with
// extensions and trailers) or up to the end of the connection, and the limits that make a response malformed.
#include "API/Networking/HttpResponseReader.h"

#include "Base/HexText.h"

#include <algorithm>
#include <string_view>

namespace Networking {

namespace {

using std::string_view;

// Only ASCII letters are folded, independent of the process locale, which is enough for header
// names and the tokens compared here.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameText(string_view a, string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t index = 0; index < a.size(); ++index) {
        if (Lower(a[index]) != Lower(b[index]))
            return false;
    }
    return true;
}

// Strips spaces and tabs only, the blanks allowed around a field value. The result is a view into
// the same bytes, so nothing is copied.
string_view Trim(string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Whether a comma-separated field value holds the token; the last token when last is set.
bool HasToken(string_view value, string_view token, bool last)
{
    // With last set, found is overwritten by each element, so only the final one counts: "gzip,
    // chunked" holds chunked as its last token, "chunked, gzip" does not.
    bool found = false;
    while (true) {
        const size_t comma = value.find(',');
        const bool match = SameText(Trim(value.substr(0, comma)), token);
        if (!last && match)
            return true;
        found = match;
        if (comma == string_view::npos)
            return found;
        value.remove_prefix(comma + 1);
    }
}

// A decimal length: digits only, at most the response limit; -1 otherwise.
int64_t ParseLength(string_view text)
{
    if (text.empty())
        return -1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the value at or below 268435456 before the next
        // multiplication by ten, so even a very long digit string cannot overflow. "268435457"
        // gives -1.
        if (value > HttpResponseReader::kMaxResponseBytes)
            return -1;
    }
    return value;
}

} // namespace

// Runs the header step until the blank line is found, then goes on to the body within the same
// call. Progress lives in the members, so the caller must keep passing the same start of data and,
// for chunks, the same body string until the result is Complete. One reader serves one response.
HttpResponseReader::Result HttpResponseReader::Read(const char* data, int64_t size, bool closed, String& body)
{
    Result result = Result::Incomplete;
    if (m_HeaderLength == 0 && !ReadHeader(data, size)) {
        result = Result::Invalid;
    } else if (m_HeaderLength == 0) {
        // The header is still open here. The bound is 16 times 65536, which is 1048576 bytes.
        result = size > kMaxLineBytes * 16 ? Fail("its header block is longer than 1048576 bytes") : Result::Incomplete;
    } else {
        const int64_t bodyBytes = size - m_HeaderLength;
        switch (m_Body) {
        case Body::None:
            m_Consumed = m_HeaderLength;
            result = Result::Complete;
            break;
        case Body::Length:
            // Nothing is appended until the whole length has arrived, so repeated calls cannot
            // duplicate bytes. Bytes beyond it stay outside m_Consumed and belong to whatever
            // follows on the connection. A length of 0 completes at once.
            if (bodyBytes >= m_Length) {
                body.append(data + m_HeaderLength, size_t(m_Length));
                m_Consumed = m_HeaderLength + m_Length;
                result = Result::Complete;
            }
            break;
        case Body::Chunked:
            result = ReadChunked(data, size, body);
            break;
        case Body::UntilClose:
            // closed matters only for this kind of body; one with a length or chunks that is cut
            // short stays Incomplete.
            if (closed) {
                body.append(data + m_HeaderLength, size_t(bodyBytes));
                m_Consumed = size;
                result = Result::Complete;
            }
            break;
        }
    }
    // A response that cannot fit the receive buffer would wait forever.
    if (result == Result::Incomplete && size >= kMaxResponseBytes)
        result = Fail("it is longer than 268435456 bytes");
    return result;
}

HttpResponseReader::Result HttpResponseReader::Fail(const char* problem)
{
    m_Problem = problem;
    return Result::Invalid;
}

// Returns false only for a malformed header; a header that has not fully arrived returns true and
// leaves m_HeaderLength at 0, which is how Read tells the two apart.
bool HttpResponseReader::ReadHeader(const char* data, int64_t size)
{
    const string_view all(data, size_t(size));
    const size_t end = all.find("\r\n\r\n", size_t(m_Searched));
    if (end == string_view::npos) {
        // The blank line's four bytes may be split between two arrivals, so the last three bytes
        // are searched again: after 100 bytes the next search starts at 97.
        m_Searched = size > 3 ? size - 3 : 0;
        return true;
    }
    // Each line, the status line included, ends with CR LF.
    string_view header = all.substr(0, end + 2);
    size_t lineEnd = header.find("\r\n");
    const string_view status = header.substr(0, lineEnd);
    const size_t blank = status.find(' ');
    // Takes up to three digits after the first blank: "HTTP/1.1 200 OK" has its blank at 8, so
    // positions 9 to 11 give 200. Without digits the status stays 0.
    for (size_t index = blank + 1; blank != string_view::npos && index < status.size() && index < blank + 4
         && status[index] >= '0' && status[index] <= '9';
         ++index)
        m_Status = m_Status * 10 + (status[index] - '0');
    bool chunked = false;
    header.remove_prefix(lineEnd + 2);
    while (!header.empty()) {
        // The view was cut just after the last line's CR LF, so this search finds an end for every
        // line and needs no npos check.
        lineEnd = header.find("\r\n");
        const string_view line = header.substr(0, lineEnd);
        header.remove_prefix(lineEnd + 2);
        const size_t colon = line.find(':');
        if (colon == string_view::npos)
            continue;
        const string_view name = line.substr(0, colon);
        const string_view value = Trim(line.substr(colon + 1));
        if (SameText(name, "content-length")) {
            const int64_t length = ParseLength(value);
            // A second length that differs leaves the body's end unknown.
            if (length < 0 || (m_Length >= 0 && m_Length != length)) {
                Fail(length < 0 ? "its Content-Length is not a length" : "it has two different Content-Length values");
                return false;
            }
            m_Length = length;
        } else if (SameText(name, "transfer-encoding")) {
            // Each such field replaces the previous answer, so with several of them the last one
            // decides.
            chunked = HasToken(value, "chunked", true);
        } else if (SameText(name, "connection")) {
            if (HasToken(value, "close", false))
                m_KeepAlive = false;
        }
    }
    // Becomes non-zero only now, after every field was accepted, and from then on the header is
    // not parsed again.
    m_HeaderLength = int64_t(end) + 4;
    m_Position = m_HeaderLength;
    // The order decides conflicts: a HEAD request or status 204 or 304 means no body whatever the
    // fields say, and chunks win over a Content-Length.
    if (m_HeadRequest || m_Status == 204 || m_Status == 304)
        m_Body = Body::None;
    else if (chunked)
        m_Body = Body::Chunked;
    else if (m_Length >= 0)
        m_Body = Body::Length;
    else
        m_Body = Body::UntilClose;
    return true;
}

// A state machine that resumes where the last call stopped: size line, data, its CR LF, then the
// next size line, until a zero size leads to the trailer.
HttpResponseReader::Result HttpResponseReader::ReadChunked(const char* data, int64_t size, String& body)
{
    const string_view all(data, size_t(size));
    while (true) {
        switch (m_Phase) {
        case Phase::SizeLine:
        case Phase::Trailer: {
            const size_t lineEnd = all.find("\r\n", size_t(m_Position));
            // m_Position stays at the line's start, so the next call sees the whole line again.
            // Trailer lines share this limit and its message.
            if (lineEnd == string_view::npos)
                return size - m_Position > kMaxLineBytes ? Fail("a chunk size line is longer than 65536 bytes")
                                                         : Result::Incomplete;
            const string_view line = all.substr(size_t(m_Position), lineEnd - size_t(m_Position));
            m_Position = int64_t(lineEnd) + 2;
            if (m_Phase == Phase::Trailer) {
                // Trailer fields are skipped; the empty line ends the response.
                if (line.empty()) {
                    m_Consumed = m_Position;
                    return Result::Complete;
                }
                continue;
            }
            size_t index = 0;
            int64_t chunk = 0;
            for (; index < line.size() && QEN::HexDigitValue(line[index]) >= 0; ++index) {
                chunk = chunk * 16 + QEN::HexDigitValue(line[index]);
                // Tested per digit so the value cannot overflow. "1A;x=1" gives 26 and leaves
                // ";x=1" as the rest, which is accepted and ignored.
                if (chunk > kMaxResponseBytes)
                    return Fail("a chunk is longer than 268435456 bytes");
            }
            // At least one digit, then only blanks and an extension after ';'.
            const string_view rest = Trim(line.substr(index));
            if (index == 0 || (!rest.empty() && rest.front() != ';'))
                return Fail("a chunk size line is not a hexadecimal number");
            m_ChunkLeft = chunk;
            m_Phase = chunk == 0 ? Phase::Trailer : Phase::Data;
            break;
        }
        case Phase::Data: {
            // The text grows by whole chunks only: a chunk's bytes are taken once all of them have arrived.
            if (size - m_Position < m_ChunkLeft)
                return Result::Incomplete;
            body.append(data + m_Position, size_t(m_ChunkLeft));
            m_Position += m_ChunkLeft;
            m_ChunkLeft = 0;
            // The closing CR LF has its own phase because it may arrive later than the data;
            // without it, the next call would append the same chunk again.
            m_Phase = Phase::DataEnd;
            break;
        }
        case Phase::DataEnd:
            if (size - m_Position < 2)
                return Result::Incomplete;
            if (data[m_Position] != '\r' || data[m_Position + 1] != '\n')
                return Fail("a chunk does not end with CR LF");
            m_Position += 2;
            m_Phase = Phase::SizeLine;
            break;
        }
    }
}

} // namespace Networking
