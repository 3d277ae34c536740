// The stream whose elements are whole values, one variant each, for calling anything that reads a stream.
#pragma once

#include "API/Root/variant/Stream.h"
#include "API/Root/variant/Variant.h"

namespace Root {

// Content is an array of variants plus one position, and sizes and positions count variants, not
// bytes. Reads and writes share that position, so a caller that wants to read back what it wrote
// must first set it to 0. Writing in the middle discards everything behind the written variant.
class StreamVariants : public Stream {
public:
    static inline QEN::WeakPtr<APINode> sType;
    // Returns the address of the static handle rather than its current value, so a caller holding
    // it also sees a node assigned later.
    static QEN::WeakPtr<APINode>* GetType() { return &sType; }

    // At most this many variants.
    static constexpr int64_t MaxVariants = 0x3FFFFFF;

    StreamVariants() = default;
    // A copy takes the position along with the variants, so it goes on from where the source
    // stood; from then on each stream moves its own position.
    StreamVariants(const StreamVariants&) = default;
    StreamVariants& operator=(const StreamVariants&) = default;
    ~StreamVariants() = default;

    bool operator==(const StreamVariants& other) const;

    // There is no byte form: every raw access stops the process.
    const uint8_t* GetRawData(int64_t offset, int64_t count) override;
    void Func_Clear() override;
    int64_t Get_Size() override;
    void Set_Size(int64_t size) override;
    int64_t Get_Seek() override { return RawSeek; }
    // Any position is accepted and checked only on use. After setting -2, a read logs an overrun,
    // while a write lands at index 0.
    void Set_Seek(int64_t position) override { RawSeek = position; }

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
    QEN::Array<String> Func_ReadArrayString() override;
    void Func_WriteArrayString(const QEN::Array<String>& values) override;

    using Stream::Func_ReadVariant;
    void Func_ReadVariant(QEN::VariantValue& value) override;
    void Func_WriteVariant(const QEN::VariantValue& value) override;

    // The variants as "Variants"; the position and the error text are not stored.
    void Serialize(QEN::Serial* serial);

    // Open to direct access, which does not move the position: code that shortens the array here
    // must set RawSeek itself if reading is to continue.
    QEN::Array<Variant> Variants;
    // Index of the next variant to read or write. Right after a write it equals the size, so
    // consecutive writes append.
    int64_t RawSeek = 0;

private:
    // The variant at the position, moving past it; null after logging an overrun.
    const Variant* Next();
    // Makes the written variant the last one.
    void Put(Variant value);
    // Defined in the source file, so it can be instantiated only there; the typed array reads that
    // use it have to stay in that file too.
    template <class T, class Convert> QEN::Array<T> ReadArray(Convert convert);
    template <class T> void WriteArray(const QEN::Array<T>& values, const char* elementType);
};

} // namespace Root
