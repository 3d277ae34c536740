// The stream over a byte string held in memory, with pointers streamed by index or by instance identifier.
#pragma once

#include "Base/Stream.h"

#include <unordered_map>

namespace QEN {

enum class Enum_StreamMemoryFlags : enum_int {
    E_PointerSwizzle = 1,
};

// Bit i is named by entry i.
extern const QEN::StringArray EnumNames_StreamMemoryFlags;

class StreamMemory : public Stream {
public:
    StreamMemory() = default;
    explicit StreamMemory(const String& data);
    // Takes the bytes over without copying them.
    explicit StreamMemory(String&& data);
    // A copy keeps the data, position and pointer tables but not LastResource and Domain.
    StreamMemory(const StreamMemory& other);
    StreamMemory(StreamMemory&& other) noexcept;
    // Assignment leaves the target's LastResource and Domain as they were.
    StreamMemory& operator=(const StreamMemory& other);
    StreamMemory& operator=(StreamMemory&& other) noexcept;
    ~StreamMemory() = default;

    bool operator==(const StreamMemory& other) const;

    const uint8_t* GetRawData(int64_t offset, int64_t count) override;
    void Func_Clear() override;
    // Inline: the networking module asks it of every connection's buffers each frame.
    int64_t Get_Size() override { return static_cast<int64_t>(m_Data.size()); }
    void Set_Size(int64_t size) override;
    int64_t Get_Seek() override;
    void Set_Seek(int64_t position) override;

    bool Func_ReadBool() override;
    uint8_t Func_ReadByte() override;
    int16_t Func_ReadShort() override;
    int32_t Func_ReadInt() override;
    int64_t Func_ReadLong() override;
    float Func_ReadFloat() override;
    double Func_ReadDouble() override;
    String Func_ReadString() override;
    QEN::StrongPtr<QEN::Abstract> Func_ReadPointer() override;
    const uint8_t* ReadRawData(int64_t count) override;

    void Func_WriteBool(bool value) override;
    void Func_WriteByte(uint8_t value) override;
    void Func_WriteShort(int16_t value) override;
    void Func_WriteInt(int32_t value) override;
    void Func_WriteLong(int64_t value) override;
    void Func_WriteFloat(float value) override;
    void Func_WriteDouble(double value) override;
    void Func_WriteString(const String& value) override;
    void Func_WriteRawStream(Stream& other) override;
    void Func_WritePointer(const QEN::StrongPtr<QEN::Abstract>& object) override;
    void WriteRawData(const void* data, int64_t count) override;
    void ReadFileData(FILE* file, int64_t fileOffset, int64_t count) override;

    QEN::Array<bool> Func_ReadArrayBool() override;
    QEN::Array<uint8_t> Func_ReadArrayByte() override;
    QEN::Array<int16_t> Func_ReadArrayShort() override;
    QEN::Array<int32_t> Func_ReadArrayInt() override;
    QEN::Array<int64_t> Func_ReadArrayLong() override;
    QEN::Array<float> Func_ReadArrayFloat() override;
    QEN::Array<double> Func_ReadArrayDouble() override;
    void Func_WriteArrayBool(const QEN::Array<bool>& values) override;
    void Func_WriteArrayByte(const QEN::Array<uint8_t>& values) override;
    void Func_WriteArrayShort(const QEN::Array<int16_t>& values) override;
    void Func_WriteArrayInt(const QEN::Array<int32_t>& values) override;
    void Func_WriteArrayLong(const QEN::Array<int64_t>& values) override;
    void Func_WriteArrayFloat(const QEN::Array<float>& values) override;
    void Func_WriteArrayDouble(const QEN::Array<double>& values) override;

    using Stream::Func_ReadVariant;
    void Func_ReadVariant(VariantValue& value) override;
    void Func_WriteVariant(const VariantValue& value) override;

    // The bytes as "Data" and the flags as "Flags"; positions and pointer tables are not stored.
    void Serialize(QEN::Serial* serial);

    const String& Get_Data() const { return m_Data; }
    // Replaces the bytes; the position stays where it was.
    void Set_Data(const String& data);
    // Clears the stream and gives its memory back (a clear keeps it for the next writes).
    void ReleaseData();
    // Clears the stream as ReleaseData does and hands its bytes over, without copying them.
    String TakeData();
    // Room for the data to grow to size bytes without being moved, for a writer that knows how much comes.
    void ReserveData(int64_t size);
    // For a writer that fills its bytes in place at the end of the data (the position must be there): room for
    // count bytes after the end, zero until written. EndInPlace keeps the first used of them, moves the position
    // past them and drops the rest of the room. A writer that cannot pass a size gives it as most: the data's
    // block then never grows past it.
    uint8_t* BeginInPlace(uint64_t count, uint64_t most = UINT64_MAX);
    void EndInPlace(uint64_t used);
    int32_t Get_Flags() const { return Flags; }
    void Set_Flags(int32_t flags) { Flags = flags; }

    // Objects written by index, in order of first appearance; held weakly.
    QEN::Array<QEN::WeakPtr<QEN::Abstract>> StrongPointers;
    int32_t Flags = 0;

private:
    // Reads width bytes at the position, or logs the overrun and leaves the position when they are not there.
    bool ReadBytes(void* target, uint32_t width);
    // Whether fewer than width bytes are left after the position; the overrun is logged then. Checked before making
    // room for a counted value, so a damaged count costs no allocation.
    bool Overruns(uint64_t width);
    void WriteBytes(const void* source, uint32_t width);
    // An array's element count, or -1 after a logged refusal.
    int32_t ReadElementCount(uint32_t width);
    template <class T> T ReadValue()
    {
        T value {};
        ReadBytes(&value, sizeof value);
        return value;
    }
    template <class T> void WriteValue(T value) { WriteBytes(&value, sizeof value); }
    template <class T> QEN::Array<T> ReadPacked();
    template <class T> void WritePacked(const QEN::Array<T>& values);
    uint8_t* Reserve(uint64_t end);

    QEN::StrongPtr<QEN::Abstract> ReadSwizzled(int32_t id);
    int32_t SwizzleId(const QEN::StrongPtr<QEN::Abstract>& object);

    String m_Data;
    // Positions and sizes are 32-bit, as the byte format's counts are.
    uint32_t m_Position = 0;
    std::unordered_map<const void*, int32_t> m_PointerIndices;
};

} // namespace QEN
