// The parts of Stream that are built on the typed operations of the concrete streams.
#include "Base/Stream.h"

#include "Base/StreamInternal.h"
#include "Base/StreamMemory.h"

namespace QEN {

using namespace detail;

// Supplies what concrete streams inherit: the default size and position, string arrays, nested
// streams, bool conversion and the shared part of equality. Composite values are built from the
// virtual typed calls, so the concrete stream decides how the bytes move and this code only fixes
// their order.
bool Stream::sStripZlibHeader = false;
int64_t Stream::sInflateLimit = int64_t(1) << 30;

const String& Stream::Get_Error()
{
    return Error;
}

void Stream::Set_Error(const String& error)
{
    Error = error;
}

int64_t Stream::Get_Size()
{
    return 0;
}

void Stream::Set_Size(int64_t size)
{
    // Zero is accepted because it matches what Get_Size reports here; anything else ends in
    // StreamUnsupported, which does not return.
    if (size != 0)
        StreamUnsupported("Size not defined for stream.");
}

int64_t Stream::Get_Seek()
{
    return 0;
}

void Stream::Set_Seek(int64_t position)
{
    if (position != 0)
        StreamUnsupported("Seek not defined for stream.");
}

int32_t Stream::Func_ReadSize()
{
    // The unsigned cast lets one comparison refuse negative counts as well: -1 becomes 4294967295,
    // which is above MaxCount.
    uint32_t count = static_cast<uint32_t>(Func_ReadInt());
    if (count <= MaxCount)
        return static_cast<int32_t>(count);
    QEN::LogError("Invalid number of elements in stream: " + std::to_string(count));
    return -1;
}

QEN::Array<String> Stream::Func_ReadArrayString()
{
    return ReadElements<String>([this] { return Func_ReadString(); });
}

void Stream::Func_WriteArrayString(const QEN::Array<String>& values)
{
    WriteElements(values, [this](const String& value) { Func_WriteString(value); });
}

StreamMemory Stream::Func_ReadStream()
{
    StreamMemory stream;
    stream.Set_Data(Func_ReadString());
    return stream;
}

void Stream::Func_WriteStream(Stream& other)
{
    // The length goes first, so the record has the layout of a counted string and Func_ReadStream
    // can take it back through Func_ReadString.
    Func_WriteInt(static_cast<int32_t>(other.Get_Size()));
    Func_WriteRawStream(other);
}

QEN::Array<bool> Stream::BoolsFromBytes(const QEN::Array<uint8_t>& bytes)
{
    QEN::Array<bool> values;
    values.reserve(bytes.size());
    for (uint8_t byte : bytes)
        values.push_back(byte != 0);
    return values;
}

QEN::Array<uint8_t> Stream::BytesFromBools(const QEN::Array<bool>& values)
{
    QEN::Array<uint8_t> bytes;
    bytes.reserve(values.size());
    for (bool value : values)
        bytes.push_back(value ? 1 : 0);
    return bytes;
}

bool Stream::BaseEquals(const Stream& other) const
{
    return Error == other.Error && LastResource.lock().Ptr() == other.LastResource.lock().Ptr()
        && Domain.lock().Ptr() == other.Domain.lock().Ptr();
}

} // namespace QEN
