// The abstract byte stream: typed reads and writes, composite values built on them, zlib compression.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/VariantValue.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace QEN {

class Abstract;
class Serial;
class TypeNode;
class StreamMemory;

// Streams are not engine objects: each is created, copied and destroyed through its concrete type,
// so the base has no virtual destructor and no copy of its own beyond the three fields.
class Stream {
public:
    // Counts above this are refused on reading.
    static constexpr uint32_t MaxCount = 0x4000000;
    // Input chunk and output buffer size of Compress and Decompress.
    static constexpr int64_t ChunkSize = 0x20000;

    // The editor cache stores compressed data without the two zlib header bytes; it sets this
    // immediately before its Compress or Decompress and clears it immediately after.
    static bool sStripZlibHeader;
    // Decompress stops with an error once its output would grow beyond this many bytes.
    static int64_t sInflateLimit;

    virtual const String& Get_Error();
    virtual void Set_Error(const String& error);
    // A pointer to count bytes at offset, valid until the next operation on this stream.
    virtual const uint8_t* GetRawData(int64_t offset, int64_t count) = 0;
    virtual void Func_Clear() = 0;
    virtual int64_t Get_Size();
    virtual void Set_Size(int64_t size);
    virtual int64_t Get_Seek();
    virtual void Set_Seek(int64_t position);

    virtual bool Func_ReadBool() = 0;
    virtual uint8_t Func_ReadByte() = 0;
    virtual int16_t Func_ReadShort() = 0;
    virtual int32_t Func_ReadInt() = 0;
    virtual int64_t Func_ReadLong() = 0;
    virtual float Func_ReadFloat() = 0;
    virtual double Func_ReadDouble() = 0;
    virtual String Func_ReadString() = 0;
    virtual QEN::StrongPtr<QEN::Abstract> Func_ReadPointer() = 0;
    // Like GetRawData at the position; the position then moves past the bytes.
    virtual const uint8_t* ReadRawData(int64_t count) = 0;

    virtual void Func_WriteBool(bool value) = 0;
    virtual void Func_WriteByte(uint8_t value) = 0;
    virtual void Func_WriteShort(int16_t value) = 0;
    virtual void Func_WriteInt(int32_t value) = 0;
    virtual void Func_WriteLong(int64_t value) = 0;
    virtual void Func_WriteFloat(float value) = 0;
    virtual void Func_WriteDouble(double value) = 0;
    virtual void Func_WriteString(const String& value) = 0;
    // All of other's bytes, whatever its position, at this stream's position.
    virtual void Func_WriteRawStream(Stream& other) = 0;
    virtual void Func_WritePointer(const QEN::StrongPtr<QEN::Abstract>& object) = 0;
    virtual void WriteRawData(const void* data, int64_t count) = 0;
    virtual void ReadFileData(FILE* file, int64_t fileOffset, int64_t count) = 0;

    virtual QEN::Array<bool> Func_ReadArrayBool() = 0;
    virtual QEN::Array<uint8_t> Func_ReadArrayByte() = 0;
    virtual QEN::Array<int16_t> Func_ReadArrayShort() = 0;
    virtual QEN::Array<int32_t> Func_ReadArrayInt() = 0;
    virtual QEN::Array<int64_t> Func_ReadArrayLong() = 0;
    virtual QEN::Array<float> Func_ReadArrayFloat() = 0;
    virtual QEN::Array<double> Func_ReadArrayDouble() = 0;
    virtual void Func_WriteArrayBool(const QEN::Array<bool>& values) = 0;
    virtual void Func_WriteArrayByte(const QEN::Array<uint8_t>& values) = 0;
    virtual void Func_WriteArrayShort(const QEN::Array<int16_t>& values) = 0;
    virtual void Func_WriteArrayInt(const QEN::Array<int32_t>& values) = 0;
    virtual void Func_WriteArrayLong(const QEN::Array<int64_t>& values) = 0;
    virtual void Func_WriteArrayFloat(const QEN::Array<float>& values) = 0;
    virtual void Func_WriteArrayDouble(const QEN::Array<double>& values) = 0;
    virtual QEN::Array<String> Func_ReadArrayString();
    virtual void Func_WriteArrayString(const QEN::Array<String>& values);

    // Variants live above Base, so the value is passed by reference rather than returned.
    virtual void Func_ReadVariant(VariantValue& value) = 0;
    virtual void Func_WriteVariant(const VariantValue& value) = 0;
    // The script form returns the value; instantiated where the variant class is complete.
    template <class Tag = void> typename VariantClass<Tag>::Type Func_ReadVariant()
    {
        typename VariantClass<Tag>::Type value;
        Func_ReadVariant(value);
        return value;
    }

    bool Func_Compress(Stream& OutputStream, int64_t Amount = -1, int32_t Level = -1);
    bool Func_Decompress(Stream& OutputStream, int64_t Amount = -1);
    // An element count, or -1 after logging a count above MaxCount.
    int32_t Func_ReadSize();

    StreamMemory Func_ReadStream();
    void Func_WriteStream(Stream& other);

    // An object is its type's URI followed by its own serialized members; null is the empty URI alone.
    QEN::StrongPtr<QEN::Abstract> Func_ReadObject();
    void Func_WriteObject(const QEN::StrongPtr<QEN::Abstract>& object);
    // A A resource travels as its ID, resolved against the project in Domain.
    QEN::StrongPtr<QEN::Abstract> Func_ReadResource();
    void Func_WriteResource(const QEN::StrongPtr<QEN::Abstract>& resource);
    // An object named by its URI, looked up through the type node's URI look-up.
    QEN::StrongPtr<QEN::Abstract> Func_ReadURI(const QEN::StrongPtr<QEN::TypeNode>& type);
    void Func_WriteURI(const QEN::StrongPtr<QEN::Abstract>& object);

    QEN::Array<QEN::StrongPtr<QEN::Abstract>> Func_ReadArrayObject();
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> Func_ReadArrayPointer();
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> Func_ReadArrayResource();
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> Func_ReadArrayURI(const QEN::StrongPtr<QEN::TypeNode>& type);
    void Func_WriteArrayObject(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& objects);
    void Func_WriteArrayPointer(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& objects);
    void Func_WriteArrayResource(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& resources);
    // The script form holds handles of the resource class.
    template <class R>
    requires(!std::is_same_v<R, QEN::Abstract>) void Func_WriteArrayResource(
        const QEN::Array<QEN::StrongPtr<R>>& resources)
    {
        Func_WriteArrayResource(QEN::Array<QEN::StrongPtr<QEN::Abstract>>(resources.begin(), resources.end()));
    }
    void Func_WriteArrayURI(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& objects);

    // The stream part stores nothing: positions, errors and handles belong to the running process.
    void Serialize(QEN::Serial*) { }

    QEN::StrongPtr<QEN::Abstract> Get_LastResource() const { return LastResource.lock(); }
    void Set_LastResource(const QEN::StrongPtr<QEN::Abstract>& resource) { LastResource = resource; }
    QEN::StrongPtr<QEN::Abstract> Get_Domain() const { return Domain.lock(); }
    void Set_Domain(const QEN::StrongPtr<QEN::Abstract>& domain) { Domain = domain; }

    String Error;
    QEN::WeakPtr<QEN::Abstract> LastResource;
    QEN::WeakPtr<QEN::Abstract> Domain;

protected:
    Stream() = default;
    Stream(const Stream&) = default;
    Stream& operator=(const Stream&) = default;
    // Virtual: scripts and tests own streams through handles of the concrete kinds.
    virtual ~Stream() = default;

    // Reads a counted array one element at a time. A read that cannot move on has hit the end of the data,
    // so a corrupt count ends the array there instead of making millions of empty elements.
    template <class T, class ReadOne> QEN::Array<T> ReadElements(ReadOne readOne)
    {
        QEN::Array<T> values;
        int32_t count = Func_ReadSize();
        for (int32_t index = 0; index < count; ++index) {
            int64_t before = Get_Seek();
            values.push_back(readOne());
            if (Get_Seek() == before)
                break;
        }
        return values;
    }
    template <class T, class WriteOne> void WriteElements(const QEN::Array<T>& values, WriteOne writeOne)
    {
        Func_WriteInt(static_cast<int32_t>(values.size()));
        for (const T& value : values)
            writeOne(value);
    }

    // Bool arrays travel as one byte per element, 1 or 0; any non-zero byte reads as true.
    static QEN::Array<bool> BoolsFromBytes(const QEN::Array<uint8_t>& bytes);
    static QEN::Array<uint8_t> BytesFromBools(const QEN::Array<bool>& values);

    // Error texts byte-equal, and both handles lock to the same objects.
    bool BaseEquals(const Stream& other) const;
};

} // namespace QEN
