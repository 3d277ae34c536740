// StreamFile: typed values read and written through one buffered C runtime file handle.
#include "Base/StreamFile.h"

#include "Base/Files.h"
#include "Base/StreamHooks.h"
#include "Base/StreamInternal.h"
#include "Platform/FileHandle.h"

#include <bit>
#include <utility>

namespace QEN {

using namespace detail;

// Reads and writes typed values through a C file handle that belongs to one stream at a time.
// Scalars pass through ReadScalar and WriteScalar, strings and arrays are a count followed by one
// block, and raw reads land in the reusable Buffer. Reading and writing share the handle's single
// position, so the order of calls decides which bytes are touched. Failed transfers are logged
// rather than thrown, while operations a file does not have end in StreamUnsupported.
static_assert(std::endian::native == std::endian::little, "file values are stored in the machine's byte order");

namespace {

// The largest byte count that one raw read or write accepts; a larger one stops the process
// instead of being logged.
constexpr int64_t RawLimit = 0xFFFFFFFFLL;

} // namespace

// ===== Construction, ownership, equality =====

StreamFile::StreamFile(const String& path, bool write)
{
    Open(path, write);
}

StreamFile::StreamFile(FILE* handle)
    : m_Handle(handle)
{
}

// m_Handle is left at its null default, so the copy has to be opened or given a handle before it
// can read or write.
StreamFile::StreamFile(const StreamFile& other)
    : Stream()
    , Buffer(other.Buffer)
{
    Error = other.Error;
}

// The source is left with a null handle, so its destructor finds nothing to close and the file is
// closed once, by the new owner.
StreamFile::StreamFile(StreamFile&& other) noexcept
    : Stream()
    , Buffer(std::move(other.Buffer))
    , m_Handle(std::exchange(other.m_Handle, nullptr))
{
    Error = std::move(other.Error);
}

StreamFile& StreamFile::operator=(const StreamFile& other)
{
    // Without this test, assigning a stream to itself would close its own file.
    if (this == &other)
        return *this;
    // The file held so far is closed first; the handle of other is not taken over, so this stream
    // ends up closed.
    Close();
    Buffer = other.Buffer;
    Error = other.Error;
    return *this;
}

StreamFile& StreamFile::operator=(StreamFile&& other) noexcept
{
    if (this == &other)
        return *this;
    // This must come before the handle is taken over below, or Close would shut the file just
    // received and the old handle would be lost.
    Close();
    Buffer = std::move(other.Buffer);
    Error = std::move(other.Error);
    m_Handle = std::exchange(other.m_Handle, nullptr);
    return *this;
}

StreamFile::~StreamFile()
{
    Close();
}

bool StreamFile::operator==(const StreamFile& other) const
{
    // Handles are compared by identity, so two streams that opened the same path separately
    // differ, while two closed ones can be equal.
    return BaseEquals(other) && m_Handle == other.m_Handle && Buffer == other.Buffer;
}

bool StreamFile::Open(const String& path, bool write)
{
    // Opening over a live handle would lose it unclosed, so the caller has to Close or Detach
    // first.
    if (m_Handle)
        StreamUnsupported("Failed assertion: !m_Handle");
    const QEN::StreamHooks& hooks = QEN::GetStreamHooks();
    String absolute = hooks.AbsolutePath ? hooks.AbsolutePath(path) : path;
    // Write mode empties an existing file as soon as it is opened, before anything has been
    // written.
    m_Handle = QEN::OpenFileStream(absolute, write ? "w+b" : "rb");
    return m_Handle != nullptr;
}

void StreamFile::Close()
{
    if (!m_Handle)
        return;
    std::fflush(m_Handle);
    if (std::fclose(m_Handle) != 0)
        QEN::LogError("Could not close file.");
    // The handle is dropped even when fclose reports an error, because a FILE must not be used
    // again after fclose.
    m_Handle = nullptr;
}

void StreamFile::Attach(FILE* handle)
{
    if (m_Handle)
        StreamUnsupported("Failed assertion: !m_Handle");
    m_Handle = handle;
}

FILE* StreamFile::Detach()
{
    // The null left behind keeps Close and the destructor away from a handle that is now the
    // caller's.
    return std::exchange(m_Handle, nullptr);
}

// Every operation on a closed stream is refused the same way instead of handing the runtime a null file.
bool StreamFile::Usable() const
{
    if (m_Handle)
        return true;
    QEN::LogError("StreamFile has no open file.");
    return false;
}

// ===== Size, position and raw bytes =====

void StreamFile::Func_Clear()
{
    Set_Size(0);
}

int64_t StreamFile::Get_Size()
{
    if (!Usable())
        return 0;
    // A negative length is turned into 0, so callers do not have to handle a negative size.
    return std::max<int64_t>(Platform::FileLength(m_Handle), 0);
}

void StreamFile::Set_Size(int64_t size)
{
    if (Usable())
        Platform::ResizeFile(m_Handle, size);
}

int64_t StreamFile::Get_Seek()
{
    if (!Usable())
        return 0;
    return std::max<int64_t>(Platform::TellFile(m_Handle), 0);
}

void StreamFile::Set_Seek(int64_t position)
{
    if (Usable())
        Platform::SeekFile(m_Handle, position);
}

const uint8_t* StreamFile::GetRawData(int64_t offset, int64_t count)
{
    if (!Usable())
        return nullptr;
    // The position is saved, moved and put back even when the read fails, so a look at another
    // offset does not disturb sequential reading. The returned pointer refers to Buffer, which the
    // next raw read overwrites and may reallocate.
    int64_t position = Get_Seek();
    Set_Seek(offset);
    const uint8_t* data = ReadRawData(count);
    Set_Seek(position);
    return data;
}

const uint8_t* StreamFile::ReadRawData(int64_t count)
{
    // The limit is tested before the handle, so an oversized request stops the process even on a
    // closed stream.
    if (count > RawLimit)
        QEN::FatalStop("StreamFile cannot read that much data.");
    if (!Usable())
        return nullptr;
    // Buffer grows but is not shrunk here: a 10-byte read after a 1000-byte one leaves 990 older
    // bytes behind the new ones. Callers must go by count, not by the size of Buffer.
    if (Buffer.size() < static_cast<uint64_t>(count))
        Buffer.resize(count, '\0');
    // After a short read the result is null, yet the file position has moved past the bytes that
    // did arrive.
    if (std::fread(Buffer.data(), 1, count, m_Handle) != static_cast<size_t>(count)) {
        QEN::LogError("Could not read raw data from file.");
        return nullptr;
    }
    return reinterpret_cast<const uint8_t*>(Buffer.data());
}

void StreamFile::WriteRawData(const void* data, int64_t count)
{
    if (count > RawLimit)
        QEN::FatalStop("StreamFile cannot write that much data.");
    if (!Usable())
        return;
    // A short write is only logged; the caller gets no result to test.
    if (std::fwrite(data, 1, count, m_Handle) != static_cast<size_t>(count))
        QEN::LogError("Could not write raw data to file.");
}

void StreamFile::Func_WriteRawStream(Stream&)
{
    StreamUnsupported("StreamFile does not support this yet.");
}

void StreamFile::ReadFileData(FILE*, int64_t, int64_t)
{
    StreamUnsupported("StreamFile does not support this yet.");
}

// ===== Typed values =====

bool StreamFile::ReadScalar(void* target, size_t width)
{
    if (!Usable())
        return false;
    // Asking for one item of width bytes makes a partial value a failure: an int32_t with 3 bytes
    // left in the file gives 0 items, not 3.
    if (std::fread(target, width, 1, m_Handle) == 1)
        return true;
    QEN::LogError("Could not read from file.");
    return false;
}

void StreamFile::WriteScalar(const void* source, size_t width)
{
    if (!Usable())
        return;
    if (std::fwrite(source, width, 1, m_Handle) != 1)
        QEN::LogError("Could not write to file.");
}

bool StreamFile::Func_ReadBool()
{
    return ReadValue<uint8_t>() != 0;
}

uint8_t StreamFile::Func_ReadByte()
{
    return ReadValue<uint8_t>();
}

int16_t StreamFile::Func_ReadShort()
{
    return ReadValue<int16_t>();
}

int32_t StreamFile::Func_ReadInt()
{
    return ReadValue<int32_t>();
}

int64_t StreamFile::Func_ReadLong()
{
    return ReadValue<int64_t>();
}

float StreamFile::Func_ReadFloat()
{
    return ReadValue<float>();
}

double StreamFile::Func_ReadDouble()
{
    return ReadValue<double>();
}

void StreamFile::Func_WriteBool(bool value)
{
    WriteValue<uint8_t>(value ? 1 : 0);
}

void StreamFile::Func_WriteByte(uint8_t value)
{
    WriteValue(value);
}

void StreamFile::Func_WriteShort(int16_t value)
{
    WriteValue(value);
}

void StreamFile::Func_WriteInt(int32_t value)
{
    WriteValue(value);
}

void StreamFile::Func_WriteLong(int64_t value)
{
    WriteValue(value);
}

void StreamFile::Func_WriteFloat(float value)
{
    WriteValue(value);
}

void StreamFile::Func_WriteDouble(double value)
{
    WriteValue(value);
}

// ===== Strings and arrays: a 4-byte count, then the elements in one call =====

// A count read from a damaged file must not make a large allocation for bytes that are not there.
bool StreamFile::HasBytes(uint64_t count)
{
    // With 100 bytes in the file and the position at 90, a count of 10 passes and 11 is logged and
    // refused.
    if (count <= static_cast<uint64_t>(Get_Size() - Get_Seek()))
        return true;
    QEN::LogError("Could not read array from file.");
    return false;
}

String StreamFile::Func_ReadString()
{
    int32_t count = Func_ReadSize();
    // Func_ReadSize gives -1 for a refused count and 0 for an empty string, and both end here.
    // HasBytes runs before the string is allocated. By then the count has been consumed, so a
    // refusal leaves the position behind it.
    if (count <= 0 || !Usable() || !HasBytes(count))
        return String();
    String value(count, '\0');
    if (std::fread(value.data(), 1, count, m_Handle) != static_cast<size_t>(count)) {
        QEN::LogError("Could not read array from file.");
        // A partly filled string would carry trailing NUL bytes, so it is dropped as a whole.
        value.clear();
    }
    return value;
}

void StreamFile::Func_WriteString(const String& value)
{
    // The count is written for an empty string too, so that the reader finds the next value where
    // it expects it.
    Func_WriteInt(static_cast<int32_t>(value.size()));
    if (value.empty() || !Usable())
        return;
    if (std::fwrite(value.data(), 1, value.size(), m_Handle) != value.size())
        QEN::LogError("Could not write string to file.");
}

template <class T> QEN::Array<T> StreamFile::ReadPacked()
{
    QEN::Array<T> values;
    int32_t count = Func_ReadSize();
    // Func_ReadSize limits the number of elements, while HasBytes needs bytes: 1000 doubles
    // require 8000 bytes left in the file.
    if (count <= 0 || !Usable() || !HasBytes(uint64_t(count) * sizeof(T)))
        return values;
    values.resize(count);
    if (std::fread(values.data(), sizeof(T), count, m_Handle) != static_cast<size_t>(count)) {
        QEN::LogError("Could not read array from file.");
        values.clear();
    }
    return values;
}

// Elements go out exactly as they lie in memory, so T has to be a plain fixed-width type and the
// reader must ask for the same one.
template <class T> void StreamFile::WritePacked(const QEN::Array<T>& values)
{
    Func_WriteInt(static_cast<int32_t>(values.size()));
    if (values.empty() || !Usable())
        return;
    // fwrite counts whole elements here, hence the comparison with size() and not with a byte
    // total.
    if (std::fwrite(values.data(), sizeof(T), values.size(), m_Handle) != values.size())
        QEN::LogError("Could not write array to file.");
}

QEN::Array<bool> StreamFile::Func_ReadArrayBool()
{
    // In the file a bool array is the same as a byte array holding 1 or 0, so Func_ReadArrayByte
    // can read it as well.
    return BoolsFromBytes(Func_ReadArrayByte());
}

QEN::Array<uint8_t> StreamFile::Func_ReadArrayByte()
{
    return ReadPacked<uint8_t>();
}

QEN::Array<int16_t> StreamFile::Func_ReadArrayShort()
{
    return ReadPacked<int16_t>();
}

QEN::Array<int32_t> StreamFile::Func_ReadArrayInt()
{
    return ReadPacked<int32_t>();
}

QEN::Array<int64_t> StreamFile::Func_ReadArrayLong()
{
    return ReadPacked<int64_t>();
}

QEN::Array<float> StreamFile::Func_ReadArrayFloat()
{
    return ReadPacked<float>();
}

QEN::Array<double> StreamFile::Func_ReadArrayDouble()
{
    return ReadPacked<double>();
}

void StreamFile::Func_WriteArrayBool(const QEN::Array<bool>& values)
{
    Func_WriteArrayByte(BytesFromBools(values));
}

void StreamFile::Func_WriteArrayByte(const QEN::Array<uint8_t>& values)
{
    WritePacked(values);
}

void StreamFile::Func_WriteArrayShort(const QEN::Array<int16_t>& values)
{
    WritePacked(values);
}

void StreamFile::Func_WriteArrayInt(const QEN::Array<int32_t>& values)
{
    WritePacked(values);
}

void StreamFile::Func_WriteArrayLong(const QEN::Array<int64_t>& values)
{
    WritePacked(values);
}

void StreamFile::Func_WriteArrayFloat(const QEN::Array<float>& values)
{
    WritePacked(values);
}

void StreamFile::Func_WriteArrayDouble(const QEN::Array<double>& values)
{
    WritePacked(values);
}

// ===== What a file cannot carry =====

QEN::StrongPtr<QEN::Abstract> StreamFile::Func_ReadPointer()
{
    // StreamUnsupported is marked noreturn, which is why no value is returned here.
    StreamUnsupported("StreamFile does not support pointer access.");
}

void StreamFile::Func_WritePointer(const QEN::StrongPtr<QEN::Abstract>&)
{
    StreamUnsupported("StreamFile does not support pointer access.");
}

void StreamFile::Func_ReadVariant(VariantValue&)
{
    StreamUnsupported("StreamFile does not support Variant access.");
}

void StreamFile::Func_WriteVariant(const VariantValue&)
{
    StreamUnsupported("StreamFile does not support Variant access.");
}

} // namespace QEN
