// The binary writer: every value at the position, growing the byte string with zeros where needed.
#include "Base/SerialBinaryWrite.h"

#include "Base/SerialInternal.h"

#include <bit>
#include <cstring>

// Write copies values as they lie in memory, so a build for a machine of another byte order has to
// fail here instead of producing bytes that mean other numbers.
static_assert(std::endian::native == std::endian::little, "the binary layout is the machine's little-endian one");

namespace QEN {

using namespace detail;

SerialBinaryWrite::SerialBinaryWrite(String* data)
    : SerialBinary(data)
{
    // The shared container walks test this flag: when it is false they take the counts from the
    // live arrays and resize nothing.
    m_reading = false;
}

void SerialBinaryWrite::Write(const void* bytes, size_t size)
{
    // A position moved before the start would write outside the byte string.
    if (m_position < 0) {
        LogError("Invalid serialization position: " + std::to_string(m_position));
        return;
    }
    // The string only grows. With 10 bytes stored, 4 bytes at position 8 give end 12, so two zeros
    // are appended and bytes 8 to 11 are overwritten; at position 2 the length stays 10.
    size_t end = static_cast<size_t>(m_position) + size;
    if (m_data->size() < end)
        m_data->resize(end, '\0');
    // An empty source may be a null pointer, which memcpy does not allow even for zero bytes.
    if (size != 0)
        std::memcpy(m_data->data() + m_position, bytes, size);
    m_position = static_cast<int32_t>(end);
}

// Stores the count and then the elements as one block: three int16_t values take 4 + 6 = 10 bytes.
template <class T> void SerialBinaryWrite::WriteArray(const char* name, const Array<T>& value)
{
    int32_t count = static_cast<int32_t>(value.size());
    // Begin may lower the count at the nesting limit, so the block below is sized by the count
    // after the call and agrees with the number stored.
    Begin(name, &count, true, false);
    if (count != 0)
        Write(value.data(), static_cast<size_t>(count) * sizeof(T));
    End(name, false);
}

void SerialBinaryWrite::Serialize(const char* name, Array<bool>* value)
{
    Array<uint8_t> bytes(value->size());
    for (size_t i = 0; i < value->size(); ++i)
        bytes[i] = (*value)[i] ? 1 : 0;
    WriteArray(name, bytes);
}

void SerialBinaryWrite::Serialize(const char* name, Array<double>* value)
{
    WriteArray(name, *value);
}

void SerialBinaryWrite::Serialize(const char* name, Array<float>* value)
{
    WriteArray(name, *value);
}

void SerialBinaryWrite::Serialize(const char* name, Array<int64_t>* value)
{
    WriteArray(name, *value);
}

void SerialBinaryWrite::Serialize(const char* name, Array<int16_t>* value)
{
    WriteArray(name, *value);
}

void SerialBinaryWrite::Serialize(const char* name, Array<uint8_t>* value)
{
    WriteArray(name, *value);
}

void SerialBinaryWrite::Serialize(const char* name, Array<int32_t>* value)
{
    WriteArray(name, *value);
}

void SerialBinaryWrite::Serialize(const char* name, Array<String>* value)
{
    int32_t count = static_cast<int32_t>(value->size());
    Begin(name, &count, true, false);
    // Each string brings its own count: "ab" and "" take 4 + (4 + 2) + (4 + 0) = 14 bytes.
    for (int32_t i = 0; i < count; ++i)
        Serialize(name, &(*value)[i], String());
    End(name, false);
}

void SerialBinaryWrite::Serialize(const char*, const StringArray&, int32_t* value, int32_t)
{
    // The number is stored, not its name, so reordering the names changes what stored data means.
    Write(value, sizeof(*value));
}

void SerialBinaryWrite::Serialize(const char*, bool* value, bool)
{
    uint8_t byte = *value ? 1 : 0;
    Write(&byte, 1);
}

void SerialBinaryWrite::Serialize(const char*, double* value, double)
{
    Write(value, sizeof(*value));
}

void SerialBinaryWrite::Serialize(const char*, float* value, float)
{
    Write(value, sizeof(*value));
}

void SerialBinaryWrite::Serialize(const char*, int64_t* value, int64_t)
{
    Write(value, sizeof(*value));
}

void SerialBinaryWrite::Serialize(const char*, int32_t* value, int32_t)
{
    Write(value, sizeof(*value));
}

void SerialBinaryWrite::Serialize(const char*, int16_t* value, int16_t)
{
    Write(value, sizeof(*value));
}

void SerialBinaryWrite::Serialize(const char*, uint8_t* value, uint8_t)
{
    Write(value, sizeof(*value));
}

void SerialBinaryWrite::Serialize(const char* name, String* value, const String&)
{
    int32_t count = static_cast<int32_t>(value->size());
    Begin(name, &count, true, false);
    if (count != 0)
        Write(value->data(), static_cast<size_t>(count));
    End(name, false);
}

void SerialBinaryWrite::SerializeFlags(const char*, const StringArray&, int64_t* value, int64_t)
{
    Write(value, sizeof(*value));
}

void SerialBinaryWrite::SerializeFlags(const char*, const StringArray&, int32_t* value, int32_t)
{
    Write(value, sizeof(*value));
}

void SerialBinaryWrite::Begin(const char* name, int32_t* count, bool array, bool dynamic)
{
    // The base call comes first because it can lower the count; the four bytes stored must hold
    // the final one.
    Serial::Begin(name, count, array, dynamic);
    Write(count, sizeof(*count));
}

} // namespace QEN
