// StreamMemory: typed little-endian values in a byte string, and pointers by index or identifier.
#include "Base/StreamMemory.h"

#include "Base/Assert.h"
#include "Base/Serial.h"
#include "Base/SerialXML.h"
#include "Base/StreamHooks.h"
#include "Base/StreamInternal.h"
#include "Platform/FileHandle.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace QEN {

using namespace detail;

// Keeps typed values as raw bytes in one growing string, with a position that reads and writes
// move forward. Writes pass through Reserve, which extends the string before bytes are copied in.
// Typed reads pass through Overruns, which logs and refuses a read beyond the end, whereas raw
// access out of bounds stops the process. A pointer is stored as a 4-byte number: an index into
// StrongPointers or, with the PointerSwizzle flag, an instance ID resolved through the stream
// hooks and LastResource. BeginInPlace and EndInPlace form a pair for writers that fill the buffer
// directly.
static_assert(std::endian::native == std::endian::little, "stream values are stored in the machine's byte order");

namespace {

// The first end offset that is refused, 4294967296. An end that Reserve accepts is below it and so
// survives the uint32_t casts made when the position is stored.
constexpr uint64_t AddressLimit = uint64_t(1) << 32;

} // namespace

const QEN::StringArray EnumNames_StreamMemoryFlags { "PointerSwizzle" };

// ===== Construction, copying, equality =====

StreamMemory::StreamMemory(const String& data)
    : m_Data(data)
{
}

StreamMemory::StreamMemory(String&& data)
    : m_Data(std::move(data))
{
}

// The pointer table and its index map are copied together with the bytes, because indices already
// written refer to entries of that table. The position comes along, so the copy carries on where
// the original stands.
StreamMemory::StreamMemory(const StreamMemory& other)
    : Stream()
    , StrongPointers(other.StrongPointers)
    , Flags(other.Flags)
    , m_Data(other.m_Data)
    , m_Position(other.m_Position)
    , m_PointerIndices(other.m_PointerIndices)
{
    Error = other.Error;
}

StreamMemory::StreamMemory(StreamMemory&& other) noexcept
    : Stream()
    , StrongPointers(std::move(other.StrongPointers))
    , Flags(other.Flags)
    , m_Data(std::move(other.m_Data))
    , m_Position(other.m_Position)
    , m_PointerIndices(std::move(other.m_PointerIndices))
{
    Error = std::move(other.Error);
}

StreamMemory& StreamMemory::operator=(const StreamMemory& other)
{
    if (this == &other)
        return *this;
    Error = other.Error;
    StrongPointers = other.StrongPointers;
    Flags = other.Flags;
    m_Data = other.m_Data;
    m_Position = other.m_Position;
    m_PointerIndices = other.m_PointerIndices;
    return *this;
}

StreamMemory& StreamMemory::operator=(StreamMemory&& other) noexcept
{
    if (this == &other)
        return *this;
    Error = std::move(other.Error);
    StrongPointers = std::move(other.StrongPointers);
    Flags = other.Flags;
    m_Data = std::move(other.m_Data);
    m_Position = other.m_Position;
    m_PointerIndices = std::move(other.m_PointerIndices);
    return *this;
}

bool StreamMemory::operator==(const StreamMemory& other) const
{
    // The position is not compared, so a rewound stream equals one read to its end. Comparing the
    // table sizes here lets the loop below index both tables.
    if (!BaseEquals(other) || m_Data != other.m_Data || m_PointerIndices != other.m_PointerIndices
        || Flags != other.Flags || StrongPointers.size() != other.StrongPointers.size())
        return false;
    for (size_t index = 0; index < StrongPointers.size(); ++index) {
        if (StrongPointers[index].lock().Ptr() != other.StrongPointers[index].lock().Ptr())
            return false;
    }
    return true;
}

void StreamMemory::Set_Data(const String& data)
{
    // Passing the stream's own bytes is a no-op. The position is not touched, so a caller who
    // wants to read new data from the start has to set it.
    if (&data != &m_Data)
        m_Data = data;
}

namespace {

// Bytes an XML attribute cannot carry as they are: NUL ends the text and line ends and other control characters
// are normalised by the reader.
bool IsXmlText(const String& data)
{
    // The unsigned cast matters where char is signed: byte 0xC3 would be -61, count as a control
    // character and push ordinary UTF-8 text into base64. Tab and line feed pass, a carriage
    // return does not.
    for (const char c : data)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
            return false;
    return true;
}

} // namespace

// Only the bytes and Flags pass through the serializer; the position and the pointer table stay as
// they are.
void StreamMemory::Serialize(QEN::Serial* serial)
{
    Stream::Serialize(serial);
    // The bytes are binary: in XML, data that is not plain text goes base64-encoded under "DataBytes" instead of
    // "Data", so nothing after a NUL or control byte is lost. Both forms are read.
    const bool xml = dynamic_cast<const QEN::SerialXML*>(serial) != nullptr;
    if (serial->IsWriting()) {
        if (xml && !IsXmlText(m_Data)) {
            QEN::Array<uint8_t> bytes(m_Data.begin(), m_Data.end());
            serial->Serialize("DataBytes", &bytes);
        } else {
            serial->Serialize("Data", &m_Data, String());
        }
    } else {
        // Reading fills a local copy, so that DataBytes can still replace Data before the stream
        // itself changes.
        String data = m_Data;
        serial->Serialize("Data", &data, String());
        if (xml) {
            QEN::Array<uint8_t> bytes;
            serial->Serialize("DataBytes", &bytes);
            // An empty array means there was no encoded form, and the text read from Data stands.
            if (!bytes.empty())
                data.assign(bytes.begin(), bytes.end());
        }
        if (data != m_Data)
            Set_Data(data);
    }
    serial->SerializeFlags("Flags", EnumNames_StreamMemoryFlags, &Flags, 0);
}

// ===== Size, position and raw bytes =====

void StreamMemory::Func_Clear()
{
    // The pointer tables go together with the bytes, since an index has no meaning without the
    // data that holds it.
    m_Data.clear();
    Set_Seek(0);
    StrongPointers.clear();
    m_PointerIndices.clear();
}

void StreamMemory::ReleaseData()
{
    Func_Clear();
    // clear() may keep the allocated block; swapping with an empty temporary lets the block go.
    String().swap(m_Data);
}

String StreamMemory::TakeData()
{
    String data;
    // The swap hands the block over without copying it. It has to precede Func_Clear, which would
    // otherwise wipe the bytes to be returned.
    data.swap(m_Data);
    Func_Clear();
    return data;
}

void StreamMemory::Set_Size(int64_t size)
{
    // Growth is filled with zero bytes. After shrinking, the position is pulled back to the end:
    // 100 bytes read up to 80 and cut to 50 leave it at 50.
    m_Data.resize(static_cast<uint32_t>(size), '\0');
    if (Get_Seek() > Get_Size())
        Set_Seek(Get_Size());
}

int64_t StreamMemory::Get_Seek()
{
    return m_Position;
}

void StreamMemory::Set_Seek(int64_t position)
{
    // The position may lie beyond the end. A read there is refused, while a write fills the gap
    // with zeros: with 4 bytes of data and position 10, writing 2 bytes gives 12 bytes, of which 4
    // to 9 are zero.
    m_Position = static_cast<uint32_t>(position);
}

const uint8_t* StreamMemory::GetRawData(int64_t offset, int64_t count)
{
    // This unsigned sum can wrap: offset -1 with count 1 gives 0 and passes. The signed tests
    // below catch such negative values.
    if (static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) >= AddressLimit)
        QEN::FatalStop("StreamMemory cannot access that much data.");
    if (offset < 0 || count < 0 || offset + count > Get_Size())
        QEN::FatalStop("StreamMemory raw data access out of bounds.");
    // The pointer leads into m_Data itself, so a write that makes the data grow can leave it
    // dangling.
    return reinterpret_cast<const uint8_t*>(m_Data.data()) + offset;
}

const uint8_t* StreamMemory::ReadRawData(int64_t count)
{
    // GetRawData checks the range first, so the position moves only over bytes that exist.
    const uint8_t* data = GetRawData(Get_Seek(), count);
    Set_Seek(Get_Seek() + count);
    return data;
}

// Grows the data with zero bytes so that it reaches end, and returns the byte at the position.
uint8_t* StreamMemory::Reserve(uint64_t end)
{
    if (end >= AddressLimit)
        QEN::FatalStop("StreamMemory cannot access that much data.");
    // The data is never shortened here, so overwriting in the middle keeps the bytes that follow.
    if (end > m_Data.size())
        m_Data.resize(end, '\0');
    // The address is taken after the resize, which may have moved the block. The position is still
    // the old one; the caller advances it.
    return reinterpret_cast<uint8_t*>(m_Data.data()) + m_Position;
}

void StreamMemory::ReserveData(int64_t size)
{
    // This is only a hint: a size that is not positive, too large or already covered by the
    // capacity is ignored, and neither the data nor the position changes.
    if (size > 0 && uint64_t(size) < AddressLimit && uint64_t(size) > m_Data.capacity())
        m_Data.reserve(size_t(size));
}

uint8_t* StreamMemory::BeginInPlace(uint64_t count, uint64_t most)
{
    // In-place writing works only at the end of the data, because EndInPlace cuts everything
    // behind the used part.
    QEN_ASSERT(m_Position == m_Data.size());
    // A writer that asks for room once mostly asks again: a first block with room for two such rooms spares the
    // copy of the first into a doubled block (a package's table of 140 KB inflated in 128 KB calls).
    const uint64_t end = uint64_t(m_Position) + count;
    if (end > m_Data.capacity() && end < AddressLimit / 2) {
        // For an empty stream with a small capacity and count 131072, this gives 262144, so a
        // second call of the same size needs no move. With most at 300000, that is past half of
        // it, and the block is made 300000 at once. If most is smaller than end, end wins.
        uint64_t grown = std::max<uint64_t>(end + count, 2 * uint64_t(m_Data.capacity()));
        // Past half of the most it can reach, the block takes all of it: a move at a larger size would hold the data
        // twice, nearer the most than the data ever gets.
        if (grown > most / 2)
            grown = std::max(end, most);
        m_Data.reserve(grown);
    }
    // Reserve now extends the size and zero-fills the room. The position stays at the start of it
    // until EndInPlace.
    return Reserve(end);
}

void StreamMemory::EndInPlace(uint64_t used)
{
    // used is the part of the room really filled: 131072 bytes requested at position 0 and 1000
    // used leave 1000 bytes. The position must not change between the two calls, since both ends
    // are counted from it.
    const uint64_t end = uint64_t(m_Position) + used;
    QEN_ASSERT(end <= m_Data.size());
    m_Data.resize(end);
    m_Position = static_cast<uint32_t>(end);
}

void StreamMemory::WriteRawData(const void* data, int64_t count)
{
    // Returning early keeps a null data pointer away from memcpy, and an empty write beyond the
    // end does not extend the data.
    if (count == 0)
        return;
    // The position is widened before the addition, so the sum cannot wrap at 32 bits before
    // Reserve tests it.
    uint64_t end = uint64_t(m_Position) + static_cast<uint64_t>(count);
    std::memcpy(Reserve(end), data, count);
    m_Position = static_cast<uint32_t>(end);
}

void StreamMemory::Func_WriteRawStream(Stream& other)
{
    int64_t count = other.Get_Size();
    if (count == 0)
        return;
    if (static_cast<uint64_t>(count) >= AddressLimit)
        QEN::FatalStop("StreamMemory cannot access that much data.");
    // The other stream may be this one: take its bytes before the data grows.
    if (&other == this) {
        String copy = m_Data;
        WriteRawData(copy.data(), count);
        return;
    }
    WriteRawData(other.GetRawData(0, count), count);
}

void StreamMemory::ReadFileData(FILE* file, int64_t fileOffset, int64_t count)
{
    if (count == 0)
        return;
    uint64_t end = uint64_t(m_Position) + static_cast<uint64_t>(count);
    // The room is made before the file is read. After a failed read the data stays extended and
    // the position still advances by count, so whatever is written next keeps its place.
    uint8_t* target = Reserve(end);
    if (!Platform::ReadFileAt(file, fileOffset, target, static_cast<size_t>(count)))
        QEN::LogError("Could not read file handle into memory stream.");
    m_Position = static_cast<uint32_t>(end);
}

// ===== Typed values =====

bool StreamMemory::Overruns(uint64_t width)
{
    // With 10 bytes of data, position 8 and width 4, end is 12, and the log says "10 of 12". A
    // read that ends exactly at the size is allowed.
    uint64_t end = uint64_t(m_Position) + width;
    if (end <= m_Data.size())
        return false;
    QEN::LogError("Stream buffer read overrun " + std::to_string(m_Data.size()) + " of " + std::to_string(end));
    return true;
}

bool StreamMemory::ReadBytes(void* target, uint32_t width)
{
    // A refused read leaves both target and position untouched. ReadElements relies on the unmoved
    // position to end an array at the end of the data.
    if (Overruns(width))
        return false;
    uint64_t end = uint64_t(m_Position) + width;
    std::memcpy(target, m_Data.data() + m_Position, width);
    m_Position = static_cast<uint32_t>(end);
    return true;
}

void StreamMemory::WriteBytes(const void* source, uint32_t width)
{
    uint64_t end = uint64_t(m_Position) + width;
    std::memcpy(Reserve(end), source, width);
    m_Position = static_cast<uint32_t>(end);
}

bool StreamMemory::Func_ReadBool()
{
    return ReadValue<uint8_t>() != 0;
}

uint8_t StreamMemory::Func_ReadByte()
{
    return ReadValue<uint8_t>();
}

int16_t StreamMemory::Func_ReadShort()
{
    return ReadValue<int16_t>();
}

int32_t StreamMemory::Func_ReadInt()
{
    return ReadValue<int32_t>();
}

int64_t StreamMemory::Func_ReadLong()
{
    return ReadValue<int64_t>();
}

float StreamMemory::Func_ReadFloat()
{
    return ReadValue<float>();
}

double StreamMemory::Func_ReadDouble()
{
    return ReadValue<double>();
}

void StreamMemory::Func_WriteBool(bool value)
{
    WriteValue<uint8_t>(value ? 1 : 0);
}

void StreamMemory::Func_WriteByte(uint8_t value)
{
    WriteValue(value);
}

void StreamMemory::Func_WriteShort(int16_t value)
{
    WriteValue(value);
}

void StreamMemory::Func_WriteInt(int32_t value)
{
    WriteValue(value);
}

void StreamMemory::Func_WriteLong(int64_t value)
{
    WriteValue(value);
}

void StreamMemory::Func_WriteFloat(float value)
{
    WriteValue(value);
}

void StreamMemory::Func_WriteDouble(double value)
{
    WriteValue(value);
}

// ===== Strings and arrays: a 4-byte count, then the packed elements =====

int32_t StreamMemory::ReadElementCount(uint32_t width)
{
    // The count stays 0 when fewer than 4 bytes are left, so the callers return an empty result.
    int32_t count = 0;
    ReadBytes(&count, sizeof count);
    // The cast turns negative counts into large ones, so this one test refuses them too.
    if (static_cast<uint32_t>(count) > MaxCount) {
        QEN::LogError("Invalid count value for : " + std::to_string(count));
        return -1;
    }
    // MaxCount, 67108864, bounds the bytes as well as the elements: an array of 8-byte values may
    // hold 8388608 of them, and one more is refused.
    if (uint64_t(count) * width > MaxCount) {
        QEN::LogError("Invalid number of elements for : " + std::to_string(count));
        return -1;
    }
    return count;
}

String StreamMemory::Func_ReadString()
{
    int32_t count = ReadElementCount(1);
    // The overrun test comes before the string is allocated, so a damaged count costs a log entry
    // and not a block of up to 64 MB.
    if (count <= 0 || Overruns(uint64_t(count)))
        return String();
    String value(count, '\0');
    if (!ReadBytes(value.data(), count))
        return String();
    return value;
}

void StreamMemory::Func_WriteString(const String& value)
{
    // An empty string is still written as a count of 0, which keeps the following values aligned
    // for the reader.
    Func_WriteInt(static_cast<int32_t>(value.size()));
    if (!value.empty())
        WriteBytes(value.data(), static_cast<uint32_t>(value.size()));
}

template <class T> QEN::Array<T> StreamMemory::ReadPacked()
{
    QEN::Array<T> values;
    int32_t count = ReadElementCount(sizeof(T));
    // The count is turned into bytes for the overrun test, again before any memory is taken for
    // the elements.
    if (count <= 0 || Overruns(uint64_t(count) * sizeof(T)))
        return values;
    values.resize(count);
    // ReadElementCount has limited this product to MaxCount bytes, so the cast to uint32_t loses
    // nothing.
    if (!ReadBytes(values.data(), static_cast<uint32_t>(count * sizeof(T))))
        values.clear();
    return values;
}

template <class T> void StreamMemory::WritePacked(const QEN::Array<T>& values)
{
    Func_WriteInt(static_cast<int32_t>(values.size()));
    if (!values.empty())
        WriteBytes(values.data(), static_cast<uint32_t>(values.size() * sizeof(T)));
}

QEN::Array<bool> StreamMemory::Func_ReadArrayBool()
{
    return BoolsFromBytes(ReadPacked<uint8_t>());
}

QEN::Array<uint8_t> StreamMemory::Func_ReadArrayByte()
{
    return ReadPacked<uint8_t>();
}

QEN::Array<int16_t> StreamMemory::Func_ReadArrayShort()
{
    return ReadPacked<int16_t>();
}

QEN::Array<int32_t> StreamMemory::Func_ReadArrayInt()
{
    return ReadPacked<int32_t>();
}

QEN::Array<int64_t> StreamMemory::Func_ReadArrayLong()
{
    return ReadPacked<int64_t>();
}

QEN::Array<float> StreamMemory::Func_ReadArrayFloat()
{
    return ReadPacked<float>();
}

QEN::Array<double> StreamMemory::Func_ReadArrayDouble()
{
    return ReadPacked<double>();
}

void StreamMemory::Func_WriteArrayBool(const QEN::Array<bool>& values)
{
    // Bools become one byte each before packing, the layout that Func_ReadArrayBool expects.
    WritePacked(BytesFromBools(values));
}

void StreamMemory::Func_WriteArrayByte(const QEN::Array<uint8_t>& values)
{
    WritePacked(values);
}

void StreamMemory::Func_WriteArrayShort(const QEN::Array<int16_t>& values)
{
    WritePacked(values);
}

void StreamMemory::Func_WriteArrayInt(const QEN::Array<int32_t>& values)
{
    WritePacked(values);
}

void StreamMemory::Func_WriteArrayLong(const QEN::Array<int64_t>& values)
{
    WritePacked(values);
}

void StreamMemory::Func_WriteArrayFloat(const QEN::Array<float>& values)
{
    WritePacked(values);
}

void StreamMemory::Func_WriteArrayDouble(const QEN::Array<double>& values)
{
    WritePacked(values);
}

void StreamMemory::Func_ReadVariant(VariantValue&)
{
    StreamUnsupported("StreamMemory does not support Variant access.");
}

void StreamMemory::Func_WriteVariant(const VariantValue&)
{
    StreamUnsupported("StreamMemory does not support Variant access.");
}

// ===== Pointers =====

void StreamMemory::Func_WritePointer(const QEN::StrongPtr<QEN::Abstract>& object)
{
    // An ID and a table index are both plain 4-byte integers and cannot be told apart in the data,
    // so the reader needs the same flag setting as the writer.
    if (Flags & static_cast<int32_t>(Enum_StreamMemoryFlags::E_PointerSwizzle)) {
        Func_WriteInt(SwizzleId(object));
        return;
    }
    const void* address = object.Ptr();
    // A repeated object reuses its first index: writing objects A, B and A gives 0, 1 and 0. Null
    // is entered under its null address like any other pointer.
    auto found = m_PointerIndices.find(address);
    if (found != m_PointerIndices.end()) {
        Func_WriteInt(found->second);
        return;
    }
    // The table holds weak handles, so being streamed does not keep an object alive; if it has
    // died by the time it is read, the index is still valid but yields null.
    StrongPointers.push_back(QEN::WeakPtr<QEN::Abstract>(object));
    int32_t index = static_cast<int32_t>(StrongPointers.size()) - 1;
    m_PointerIndices.emplace(address, index);
    Func_WriteInt(index);
}

QEN::StrongPtr<QEN::Abstract> StreamMemory::Func_ReadPointer()
{
    int32_t index = Func_ReadInt();
    if (Flags & static_cast<int32_t>(Enum_StreamMemoryFlags::E_PointerSwizzle))
        return ReadSwizzled(index);
    // The index comes from the data, so negative values and those beyond the table are refused
    // before it is used.
    if (index >= 0 && static_cast<size_t>(index) < StrongPointers.size())
        return StrongPointers[index].lock();
    QEN::LogError("Invalid pointer index.");
    return nullptr;
}

// The identifier of object among the instances of the object resource streamed last, or -1.
int32_t StreamMemory::SwizzleId(const QEN::StrongPtr<QEN::Abstract>& object)
{
    const QEN::StreamHooks& hooks = QEN::GetStreamHooks();
    QEN::StrongPtr<QEN::Abstract> resource = LastResource.lock();
    // The resource is checked before the object, so even a null pointer logs an error when no
    // resource has been set. LastResource therefore has to be in place before pointers are written
    // or read by ID.
    if (!resource) {
        QEN::LogError("No cumulative resource streamed previously to stream pointer.");
        return -1;
    }
    if (!hooks.IsObjectResource || !hooks.IsObjectResource(resource)) {
        QEN::LogError("Cumulative resource streamed previously was not an ObjectResource which handles instances.");
        return -1;
    }
    // Null is written as -1 without a log entry, and ReadSwizzled turns -1 back into null.
    if (!object)
        return -1;
    int32_t id = -1;
    if (!hooks.InstanceID || !hooks.InstanceID(object, id)) {
        QEN::LogError("Cannot stream pointers that are not instances when serializing pointers by ID.");
        return -1;
    }
    // An instance whose ID is -1 is logged but still written, and reads back as null.
    if (id == -1)
        QEN::LogError("Instance does not have ID defined.");
    return id;
}

QEN::StrongPtr<QEN::Abstract> StreamMemory::ReadSwizzled(int32_t id)
{
    const QEN::StreamHooks& hooks = QEN::GetStreamHooks();
    QEN::StrongPtr<QEN::Abstract> resource = LastResource.lock();
    if (!resource) {
        QEN::LogError("No cumulative data resource streamed previously to stream pointer.");
        return nullptr;
    }
    if (!hooks.IsObjectResource || !hooks.IsObjectResource(resource)) {
        QEN::LogError("Cumulative resource streamed previously was not an ObjectResource which handles instances.");
        return nullptr;
    }
    if (id == -1)
        return nullptr;
    // An unset hook and an unknown ID both give null here. Unlike the -1 handled above, that is
    // logged, because the data named an instance that could not be found.
    QEN::StrongPtr<QEN::Abstract> instance = hooks.FindInstance ? hooks.FindInstance(resource, id) : nullptr;
    if (!instance)
        QEN::LogError("Invalid instance identifier streamed.");
    return instance;
}

} // namespace QEN
