// QEN::SerialStreamRead: each slot calls the matching typed read of the stream.
#include "Base/SerialStreamRead.h"

#include "Base/Stream.h"

namespace QEN {

SerialStreamRead::SerialStreamRead(Stream* stream)
    : SerialStream(stream)
{
    m_reading = true;
    mParenting = true;
}

template <class T, class Reader> void SerialStreamRead::Take(T* value, Reader read)
{
    if (m_overrun) {
        *value = T();
        return;
    }
    // Every read that finds its bytes moves the position.
    const int64_t before = m_stream->Get_Seek();
    *value = read();
    if (m_stream->Get_Seek() == before)
        m_overrun = true;
}

void SerialStreamRead::SetSeek(int32_t position)
{
    SerialStream::SetSeek(position);
    m_overrun = false;
}

void SerialStreamRead::Serialize(const char*, Array<bool>* value)
{
    Take(value, [&] { return m_stream->Func_ReadArrayBool(); });
}

void SerialStreamRead::Serialize(const char*, Array<double>* value)
{
    Take(value, [&] { return m_stream->Func_ReadArrayDouble(); });
}

void SerialStreamRead::Serialize(const char*, Array<float>* value)
{
    Take(value, [&] { return m_stream->Func_ReadArrayFloat(); });
}

void SerialStreamRead::Serialize(const char*, Array<int64_t>* value)
{
    Take(value, [&] { return m_stream->Func_ReadArrayLong(); });
}

void SerialStreamRead::Serialize(const char*, Array<int16_t>* value)
{
    Take(value, [&] { return m_stream->Func_ReadArrayShort(); });
}

void SerialStreamRead::Serialize(const char*, Array<uint8_t>* value)
{
    Take(value, [&] { return m_stream->Func_ReadArrayByte(); });
}

void SerialStreamRead::Serialize(const char*, Array<int32_t>* value)
{
    Take(value, [&] { return m_stream->Func_ReadArrayInt(); });
}

void SerialStreamRead::Serialize(const char*, Array<String>* value)
{
    Take(value, [&] { return m_stream->Func_ReadArrayString(); });
}

// Enums are stored by value: a value with no name in the table comes back unchanged.
void SerialStreamRead::Serialize(const char*, const StringArray&, int32_t* value, int32_t)
{
    Take(value, [&] { return m_stream->Func_ReadInt(); });
}

void SerialStreamRead::Serialize(const char*, bool* value, bool)
{
    Take(value, [&] { return m_stream->Func_ReadBool(); });
}

void SerialStreamRead::Serialize(const char*, double* value, double)
{
    Take(value, [&] { return m_stream->Func_ReadDouble(); });
}

void SerialStreamRead::Serialize(const char*, float* value, float)
{
    Take(value, [&] { return m_stream->Func_ReadFloat(); });
}

void SerialStreamRead::Serialize(const char*, int64_t* value, int64_t)
{
    Take(value, [&] { return m_stream->Func_ReadLong(); });
}

void SerialStreamRead::Serialize(const char*, int32_t* value, int32_t)
{
    Take(value, [&] { return m_stream->Func_ReadInt(); });
}

void SerialStreamRead::Serialize(const char*, int16_t* value, int16_t)
{
    Take(value, [&] { return m_stream->Func_ReadShort(); });
}

void SerialStreamRead::Serialize(const char*, uint8_t* value, uint8_t)
{
    Take(value, [&] { return m_stream->Func_ReadByte(); });
}

void SerialStreamRead::Serialize(const char*, String* value, const String&)
{
    Take(value, [&] { return m_stream->Func_ReadString(); });
}

void SerialStreamRead::SerializeFlags(const char*, const StringArray&, int64_t* value, int64_t)
{
    Take(value, [&] { return m_stream->Func_ReadLong(); });
}

void SerialStreamRead::SerializeFlags(const char*, const StringArray&, int32_t* value, int32_t)
{
    Take(value, [&] { return m_stream->Func_ReadInt(); });
}

void SerialStreamRead::Begin(const char* name, int32_t* count, bool array, bool dynamic)
{
    Serial::Begin(name, count, array, dynamic);
    // After an overrun the count reads as 0, so nothing below is walked.
    Take(count, [&] { return m_stream->Func_ReadInt(); });
    if (!IsValidCount(*count, array)) {
        LogInvalidCount(name, *count);
        *count = 0;
    }
    // Past the nesting limit stored objects are not followed, so deep or cyclic input cannot exhaust the stack.
    if (AtDepthLimit())
        *count = 0;
}

void SerialStreamRead::Next(const char*, int32_t, bool) { }

} // namespace QEN
