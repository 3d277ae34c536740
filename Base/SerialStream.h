// Serializers over a Root::Stream: every member becomes one typed read or write, with no names.
#pragma once

#include "Base/Serial.h"

namespace Root {
class Stream;
} // namespace Root

namespace QEN {

// The record is the plain concatenation of the members in the order Serialize visits them.
class SerialStream : public Serial {
public:
    // The stream is not owned and must outlive the serializer; it is used from its current position.
    explicit SerialStream(Root::Stream* stream)
        : m_stream(stream)
    {
    }

    int32_t GetSeek() override;
    void SetSeek(int32_t position) override;
    int64_t BytesLeft() override;

    Root::Stream* GetStream() const { return m_stream; }

protected:
    Root::Stream* m_stream;
};

} // namespace QEN
