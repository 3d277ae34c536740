// The raw binary serializers' common part: the bound byte string and the position in it.
#pragma once

#include "Base/Serial.h"

#include <algorithm>

namespace QEN {

// Values are little-endian with no names, defaults, header or padding: reader and writer must walk alike.
class SerialBinary : public Serial {
public:
    explicit SerialBinary(String* data = nullptr)
        : m_data(data)
    {
    }

    void SetData(String* data)
    {
        m_data = data;
        m_overrun = false;
    }
    String* GetData() const { return m_data; }

    int32_t GetSeek() override { return m_position; }
    int64_t BytesLeft() override { return m_data ? std::max<int64_t>(int64_t(m_data->size()) - GetSeek(), 0) : 0; }
    void SetSeek(int32_t position) override
    {
        m_position = position;
        m_overrun = false;
    }

protected:
    String* m_data;
    int32_t m_position = 0;
    // Set by the reader's first read past the end; moving the position or the data clears it.
    bool m_overrun = false;
};

} // namespace QEN
