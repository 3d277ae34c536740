// One fuzz input for the HTTP response reader: the first byte picks how the rest arrives in pieces, each piece
// read on top of the previous ones as the tick does; the reader must never read or report past what arrived.
#pragma once

#include "API/Networking/HttpResponseReader.h"

#include <cstdint>
#include <cstdlib>

namespace NetTest {

inline void FuzzHttpResponse(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const size_t step = size_t(data[0] % 16) + 1;
    const bool head = (data[0] & 0x80) != 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const int64_t total = int64_t(size - 1);
    Networking::HttpResponseReader reader(head);
    String body;
    for (int64_t arrived = 0;; arrived = std::min<int64_t>(total, arrived + int64_t(step))) {
        const bool closed = arrived == total;
        const auto result = reader.Read(bytes, arrived, closed, body);
        if (int64_t(body.size()) > arrived)
            std::abort();
        if (result == Networking::HttpResponseReader::Result::Complete
            && (reader.Consumed() > arrived || reader.Consumed() <= 0))
            std::abort();
        if (result != Networking::HttpResponseReader::Result::Incomplete || closed)
            return;
    }
}

} // namespace NetTest
