// Serializers over a Stream: every member becomes one typed read or write, with no names.
#pragma once

#include "Base/Serial.h"

namespace QEN {

class Stream;

// The record is the plain concatenation of the members in the order Serialize visits them.
class SerialStream : public Serial {
public:
    // The stream is not owned and must outlive the serializer; it is used from its current position.
    explicit SerialStream(Stream* stream)
        : m_stream(stream)
    {
    }

    int32_t GetSeek() override;
    void SetSeek(int32_t position) override;
    int64_t BytesLeft() override;

    Stream* GetStream() const { return m_stream; }

protected:
    Stream* m_stream;
};

} // namespace QEN
