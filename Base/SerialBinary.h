// The raw binary serializers' common part: the bound byte string and the position in it.
#pragma once

#include "Base/Serial.h"

namespace QEN {

// Values are little-endian with no names, defaults, header or padding: reader and writer must walk alike.
class SerialBinary : public Serial {
public:
    explicit SerialBinary(String* data = nullptr)
        : m_data(data)
    {
    }

    void SetData(String* data) { m_data = data; }
    String* GetData() const { return m_data; }

    int32_t GetSeek() override { return m_position; }
    void SetSeek(int32_t position) override { m_position = position; }

protected:
    String* m_data;
    int32_t m_position = 0;
};

} // namespace QEN
