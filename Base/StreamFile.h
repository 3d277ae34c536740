// The stream over an open file: the file position is the stream's position.
#pragma once

#include "Base/Stream.h"

namespace QEN {

class StreamFile : public Stream {
public:
    StreamFile() = default;
    // Opens the file; a failed open leaves the stream closed and is not reported.
    StreamFile(const String& path, bool write);
    // Takes ownership of a handle opened elsewhere.
    explicit StreamFile(FILE* handle);
    // Copies are closed: two streams never share a handle.
    StreamFile(const StreamFile& other);
    StreamFile(StreamFile&& other) noexcept;
    StreamFile& operator=(const StreamFile& other);
    StreamFile& operator=(StreamFile&& other) noexcept;
    ~StreamFile();

    bool operator==(const StreamFile& other) const;

    // "w+b" (created or emptied, read and write) when write is set, else "rb".
    bool Open(const String& path, bool write);
    void Close();
    bool Func_Open(const String& path, bool write) { return Open(path, write); }
    void Func_Close() { Close(); }
    bool IsOpen() const { return m_Handle != nullptr; }
    // Takes ownership of a handle opened elsewhere; the stream must be closed.
    void Attach(FILE* handle);
    // Forgets the handle without closing it; the caller owns it from then on.
    FILE* Detach();

    const uint8_t* GetRawData(int64_t offset, int64_t count) override;
    void Func_Clear() override;
    int64_t Get_Size() override;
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

    const String& Get_Buffer() const { return Buffer; }
    void Set_Buffer(const String& buffer) { Buffer = buffer; }

    // Scratch memory of raw reads; grows to the largest read and is reused.
    String Buffer;

private:
    // False, after logging, when the stream has no open file.
    bool Usable() const;
    bool HasBytes(uint64_t count);
    bool ReadScalar(void* target, size_t width);
    void WriteScalar(const void* source, size_t width);
    template <class T> T ReadValue()
    {
        T value {};
        ReadScalar(&value, sizeof value);
        return value;
    }
    template <class T> void WriteValue(T value) { WriteScalar(&value, sizeof value); }
    template <class T> QEN::Array<T> ReadPacked();
    template <class T> void WritePacked(const QEN::Array<T>& values);

    FILE* m_Handle = nullptr;
};

} // namespace QEN
