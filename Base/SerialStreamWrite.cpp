// QEN::SerialStreamWrite: each slot calls the matching typed write of the stream.
#include "Base/SerialStreamWrite.h"

#include "Base/Stream.h"

namespace QEN {

SerialStreamWrite::SerialStreamWrite(Stream* stream)
    : SerialStream(stream)
{
    m_reading = false;
    mParenting = false;
}

void SerialStreamWrite::Serialize(const char*, Array<bool>* value)
{
    m_stream->Func_WriteArrayBool(*value);
}

void SerialStreamWrite::Serialize(const char*, Array<double>* value)
{
    m_stream->Func_WriteArrayDouble(*value);
}

void SerialStreamWrite::Serialize(const char*, Array<float>* value)
{
    m_stream->Func_WriteArrayFloat(*value);
}

void SerialStreamWrite::Serialize(const char*, Array<int64_t>* value)
{
    m_stream->Func_WriteArrayLong(*value);
}

void SerialStreamWrite::Serialize(const char*, Array<int16_t>* value)
{
    m_stream->Func_WriteArrayShort(*value);
}

void SerialStreamWrite::Serialize(const char*, Array<uint8_t>* value)
{
    m_stream->Func_WriteArrayByte(*value);
}

void SerialStreamWrite::Serialize(const char*, Array<int32_t>* value)
{
    m_stream->Func_WriteArrayInt(*value);
}

void SerialStreamWrite::Serialize(const char*, Array<String>* value)
{
    m_stream->Func_WriteArrayString(*value);
}

void SerialStreamWrite::Serialize(const char*, const StringArray&, int32_t* value, int32_t)
{
    m_stream->Func_WriteInt(*value);
}

void SerialStreamWrite::Serialize(const char*, bool* value, bool)
{
    m_stream->Func_WriteBool(*value);
}

void SerialStreamWrite::Serialize(const char*, double* value, double)
{
    m_stream->Func_WriteDouble(*value);
}

void SerialStreamWrite::Serialize(const char*, float* value, float)
{
    m_stream->Func_WriteFloat(*value);
}

void SerialStreamWrite::Serialize(const char*, int64_t* value, int64_t)
{
    m_stream->Func_WriteLong(*value);
}

void SerialStreamWrite::Serialize(const char*, int32_t* value, int32_t)
{
    m_stream->Func_WriteInt(*value);
}

void SerialStreamWrite::Serialize(const char*, int16_t* value, int16_t)
{
    m_stream->Func_WriteShort(*value);
}

void SerialStreamWrite::Serialize(const char*, uint8_t* value, uint8_t)
{
    m_stream->Func_WriteByte(*value);
}

void SerialStreamWrite::Serialize(const char*, String* value, const String&)
{
    m_stream->Func_WriteString(*value);
}

void SerialStreamWrite::SerializeFlags(const char*, const StringArray&, int64_t* value, int64_t)
{
    m_stream->Func_WriteLong(*value);
}

void SerialStreamWrite::SerializeFlags(const char*, const StringArray&, int32_t* value, int32_t)
{
    m_stream->Func_WriteInt(*value);
}

// Written after the base's Begin, so a writer at the depth limit stores 0.
void SerialStreamWrite::Begin(const char* name, int32_t* count, bool array, bool dynamic)
{
    Serial::Begin(name, count, array, dynamic);
    m_stream->Func_WriteInt(*count);
}

void SerialStreamWrite::Next(const char*, int32_t, bool) { }

} // namespace QEN
