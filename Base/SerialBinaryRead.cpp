// The binary reader: every value from the position, with overrun and count checks on untrusted bytes.
#include "Base/SerialBinaryRead.h"

#include "Base/SerialInternal.h"

#include <algorithm>
#include <cstring>

namespace QEN {

using namespace detail;

SerialBinaryRead::SerialBinaryRead(String* data)
    : SerialBinary(data)
{
    m_reading = true;
    mParenting = true;
}

uint64_t SerialBinaryRead::BytesAfterPosition() const
{
    const uint64_t position = static_cast<uint32_t>(m_position);
    return m_data->size() > position ? m_data->size() - position : 0;
}

void SerialBinaryRead::Stop()
{
    if (!m_overrun)
        m_stoppedIndex = GetCurrentIndex();
    m_overrun = true;
}

bool SerialBinaryRead::Read(void* bytes, size_t size)
{
    // After one overrun the rest of a damaged input reads as nothing (and its counts as 0) without a message each, so
    // a damaged count costs neither a message nor an allocation per element it claims.
    if (m_overrun)
        return false;
    // A negative position reads as a huge unsigned one, so it overruns instead of reading before the start.
    uint64_t end = static_cast<uint64_t>(static_cast<uint32_t>(m_position)) + size;
    if (m_data->size() < end) {
        LogError("Stream buffer read overrun " + std::to_string(m_data->size()) + " of " + std::to_string(end));
        Stop();
        return false;
    }
    if (size != 0)
        std::memcpy(bytes, m_data->data() + m_position, size);
    m_position = static_cast<int32_t>(end);
    return true;
}

template <class T> void SerialBinaryRead::ReadArray(const char* name, Array<T>* value)
{
    int32_t count = 0;
    ReadCount(name, &count, true, false);
    if (static_cast<uint64_t>(static_cast<uint32_t>(count)) * sizeof(T) > MaxSerialCount) {
        LogError("Invalid number of elements for " + NameText(name) + ": " + std::to_string(count));
        // The elements are not skipped: what follows would read them as other values.
        Stop();
    } else if (static_cast<uint64_t>(static_cast<uint32_t>(count)) * sizeof(T) > BytesAfterPosition()) {
        // Sized only when the elements are there, as a text is: a damaged count hands on no zeros it only claimed.
        // Read reports the overrun and copies nothing.
        value->clear();
        Read(nullptr, static_cast<size_t>(count) * sizeof(T));
    } else {
        value->assign(static_cast<size_t>(count), T());
        if (count != 0)
            Read(value->data(), static_cast<size_t>(count) * sizeof(T));
    }
    End(name, false);
}

void SerialBinaryRead::Serialize(const char* name, Array<bool>* value)
{
    Array<uint8_t> bytes;
    ReadArray(name, &bytes);
    value->resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        (*value)[i] = bytes[i] != 0;
}

void SerialBinaryRead::Serialize(const char* name, Array<double>* value)
{
    ReadArray(name, value);
}

void SerialBinaryRead::Serialize(const char* name, Array<float>* value)
{
    ReadArray(name, value);
}

void SerialBinaryRead::Serialize(const char* name, Array<int64_t>* value)
{
    ReadArray(name, value);
}

void SerialBinaryRead::Serialize(const char* name, Array<int16_t>* value)
{
    ReadArray(name, value);
}

void SerialBinaryRead::Serialize(const char* name, Array<uint8_t>* value)
{
    ReadArray(name, value);
}

void SerialBinaryRead::Serialize(const char* name, Array<int32_t>* value)
{
    ReadArray(name, value);
}

void SerialBinaryRead::Serialize(const char* name, Array<String>* value)
{
    int32_t count = 0;
    ReadCount(name, &count, true, false);
    if (static_cast<uint64_t>(static_cast<uint32_t>(count)) * 24 > MaxSerialCount) {
        LogError("Invalid number of elements for " + NameText(name) + ": " + std::to_string(count));
        Stop();
    } else {
        // The first overrun ends the array, so a damaged count hands on no texts it only claimed: the array holds
        // the elements read whole. Each stored text takes its 4-byte length at least.
        value->clear();
        value->reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint32_t>(count), BytesAfterPosition() / 4)));
        for (int32_t i = 0; i < count && !m_overrun; ++i) {
            String element;
            Serialize(name, &element, String());
            if (!m_overrun)
                value->push_back(std::move(element));
        }
    }
    End(name, false);
}

void SerialBinaryRead::Serialize(const char*, const StringArray&, int32_t* value, int32_t)
{
    Read(value, sizeof(*value));
}

void SerialBinaryRead::Serialize(const char*, bool* value, bool)
{
    uint8_t byte = 0;
    if (Read(&byte, 1))
        *value = byte != 0;
}

void SerialBinaryRead::Serialize(const char*, double* value, double)
{
    Read(value, sizeof(*value));
}

void SerialBinaryRead::Serialize(const char*, float* value, float)
{
    Read(value, sizeof(*value));
}

void SerialBinaryRead::Serialize(const char*, int64_t* value, int64_t)
{
    Read(value, sizeof(*value));
}

void SerialBinaryRead::Serialize(const char*, int32_t* value, int32_t)
{
    Read(value, sizeof(*value));
}

void SerialBinaryRead::Serialize(const char*, int16_t* value, int16_t)
{
    Read(value, sizeof(*value));
}

void SerialBinaryRead::Serialize(const char*, uint8_t* value, uint8_t)
{
    Read(value, sizeof(*value));
}

void SerialBinaryRead::Serialize(const char* name, String* value, const String&)
{
    int32_t length = 0;
    ReadCount(name, &length, true, false);
    const uint64_t end = static_cast<uint64_t>(static_cast<uint32_t>(m_position)) + static_cast<uint32_t>(length);
    if (length != 0 && !m_overrun && end <= m_data->size()) {
        // The bytes are there: copied straight in, not over a zero-filled text.
        value->assign(m_data->data() + static_cast<uint32_t>(m_position), static_cast<size_t>(length));
        m_position = static_cast<int32_t>(end);
    } else {
        // Sized only when the bytes are there: a damaged length must not cost its allocation (and every later
        // message that quotes the text). Read reports the overrun and copies nothing.
        value->clear();
        if (length != 0)
            Read(nullptr, static_cast<size_t>(length));
    }
    End(name, false);
}

void SerialBinaryRead::SerializeFlags(const char*, const StringArray&, int64_t* value, int64_t)
{
    Read(value, sizeof(*value));
}

void SerialBinaryRead::SerializeFlags(const char*, const StringArray&, int32_t* value, int32_t)
{
    Read(value, sizeof(*value));
}

void SerialBinaryRead::Begin(const char* name, int32_t* count, bool array, bool dynamic)
{
    ReadCount(name, count, array, dynamic);
    // Past the nesting limit stored objects are not followed, so deep or cyclic input cannot exhaust the stack.
    if (AtDepthLimit())
        *count = 0;
}

void SerialBinaryRead::ReadCount(const char* name, int32_t* count, bool array, bool dynamic)
{
    Serial::Begin(name, count, array, dynamic);
    int32_t stored = 0;
    Read(&stored, sizeof(stored));
    *count = stored;
    if (!IsValidCount(stored, array)) {
        LogInvalidCount(name, stored);
        *count = 0;
        // The values it counts are not skipped: what follows would read them as other values.
        Stop();
    }
}

} // namespace QEN
