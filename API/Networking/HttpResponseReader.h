// Networking::HttpResponseReader: reads one HTTP/1.1 response from the unread bytes of a receive buffer. It keeps
// its place between ticks, so a body that arrives in many pieces is walked once.
#pragma once

#include "Base/String.h"

#include <cstdint>

namespace Networking {

class HttpResponseReader {
public:
    enum class Result { Incomplete, Complete, Invalid };

    // A response bounded like the receive buffer it is read from.
    static constexpr int64_t kMaxResponseBytes = 268435456;
    static constexpr int64_t kMaxLineBytes = 65536;

    // Starts a new response; the response to a HEAD request has no body.
    explicit HttpResponseReader(bool headRequest = false)
        : m_HeadRequest(headRequest)
    {
    }

    // data holds the bytes from the start of this response on, the same ones as at the previous call and maybe
    // more. Decoded body bytes are appended to body. closed: no more bytes will come, which ends a body that has
    // neither a length nor chunks.
    Result Read(const char* data, int64_t size, bool closed, String& body);

    bool HeaderFound() const { return m_HeaderLength > 0; }
    // The header allows further requests on the connection (valid once HeaderFound).
    bool KeepAlive() const { return m_KeepAlive; }
    int32_t Status() const { return m_Status; }
    // What made the response malformed (valid once Invalid).
    const char* Problem() const { return m_Problem; }
    // The bytes of the whole response (valid once Complete).
    int64_t Consumed() const { return m_Consumed; }

private:
    enum class Body { None, Length, Chunked, UntilClose };
    enum class Phase { SizeLine, Data, DataEnd, Trailer };

    bool ReadHeader(const char* data, int64_t size);
    Result ReadChunked(const char* data, int64_t size, String& body);
    Result Fail(const char* problem);

    bool m_HeadRequest = false;
    int64_t m_Searched = 0;
    int64_t m_HeaderLength = 0;
    int32_t m_Status = 0;
    bool m_KeepAlive = true;
    Body m_Body = Body::UntilClose;
    int64_t m_Length = -1;
    Phase m_Phase = Phase::SizeLine;
    int64_t m_Position = 0;
    int64_t m_ChunkLeft = 0;
    int64_t m_Consumed = 0;
    const char* m_Problem = "";
};

} // namespace Networking
