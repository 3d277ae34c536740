// The variant stream: one variant per value, read back through the variant's conversions.
#include "API/Root/variant/StreamVariants.h"

#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StoredVariants.h"
#include "Base/Serial.h"
#include "Base/StreamInternal.h"

#include <algorithm>

namespace Root {

namespace {

// Common ending of the raw byte functions. It is declared noreturn, which is why the functions
// below that have a result type carry no return statement after calling it.
[[noreturn]] void RawAccess()
{
    QEN::detail::StreamUnsupported("StreamVariants does not support raw data access.");
}

} // namespace

bool StreamVariants::operator==(const StreamVariants& other) const
{
    // The position counts as part of the value: two streams with the same variants, one at
    // position 0 and one at 3, are unequal.
    return BaseEquals(other) && Variants == other.Variants && RawSeek == other.RawSeek;
}

const uint8_t* StreamVariants::GetRawData(int64_t, int64_t)
{
    RawAccess();
}

void StreamVariants::Func_Clear()
{
    Variants.clear();
    // The position has to go back with the content. Left at 3, the next write would first pad the
    // emptied array with three default variants.
    RawSeek = 0;
}

int64_t StreamVariants::Get_Size()
{
    return static_cast<int64_t>(Variants.size());
}

void StreamVariants::Set_Size(int64_t size)
{
    // Clamping comes before the cast, so a size of -5 empties the array instead of turning into a
    // huge unsigned count. Growing appends default variants. The position is not adjusted, so
    // after shrinking it can lie past the end, where the next read logs an overrun.
    Variants.resize(static_cast<size_t>(std::clamp<int64_t>(size, 0, MaxVariants)));
}

// One call consumes one variant, whatever its type. With two variants, positions 0 and 1 succeed;
// at 2 the overrun is logged and the position stays at 2, so repeated reads keep failing the same
// way. The result points into Variants and holds only until that array changes, so callers convert
// or copy it at once.
const Variant* StreamVariants::Next()
{
    const int64_t count = Get_Size();
    if (RawSeek < 0 || RawSeek >= count) {
        QEN::LogError("Stream buffer read overrun " + std::to_string(count) + " of " + std::to_string(RawSeek));
        return nullptr;
    }
    return &Variants[static_cast<size_t>(RawSeek++)];
}

// The value is a copy made before the resize, so a caller may pass a variant that lives in this
// very array. Once the array holds MaxVariants, the position is pulled back to the last index and
// each further write there replaces the last variant.
void StreamVariants::Put(Variant value)
{
    // A negative position writes at the start; the count stays within the data model.
    RawSeek = std::clamp<int64_t>(RawSeek, 0, MaxVariants - 1);
    // This resize both cuts and pads. A write at position 1 in an array of five drops the last
    // three; a write at 4 in an array of two leaves default variants at indices 2 and 3.
    Variants.resize(static_cast<size_t>(RawSeek + 1));
    Variants[static_cast<size_t>(RawSeek)] = std::move(value);
    ++RawSeek;
}

// The getter converts, so the type read need not be the type written. An overrun yields false
// here, and zero, an empty string or null in the other scalar reads; only the log tells that apart
// from a stored value of the same kind.
bool StreamVariants::Func_ReadBool()
{
    const Variant* value = Next();
    return value && value->Get_Bool();
}

uint8_t StreamVariants::Func_ReadByte()
{
    const Variant* value = Next();
    return value ? value->Get_Byte() : 0;
}

int16_t StreamVariants::Func_ReadShort()
{
    const Variant* value = Next();
    return value ? value->Get_Short() : 0;
}

int32_t StreamVariants::Func_ReadInt()
{
    const Variant* value = Next();
    return value ? value->Get_Int() : 0;
}

int64_t StreamVariants::Func_ReadLong()
{
    const Variant* value = Next();
    return value ? value->Get_Long() : 0;
}

float StreamVariants::Func_ReadFloat()
{
    const Variant* value = Next();
    return value ? value->Get_Float() : 0.0F;
}

double StreamVariants::Func_ReadDouble()
{
    const Variant* value = Next();
    return value ? value->Get_Double() : 0.0;
}

String StreamVariants::Func_ReadString()
{
    const Variant* value = Next();
    return value ? value->Get_String() : String();
}

QEN::StrongPtr<QEN::Abstract> StreamVariants::Func_ReadPointer()
{
    const Variant* value = Next();
    return value ? value->Get_Pointer() : nullptr;
}

const uint8_t* StreamVariants::ReadRawData(int64_t)
{
    RawAccess();
}

// Each scalar write fills exactly one position, so a byte takes as much room in the stream as a
// double or a long string.
void StreamVariants::Func_WriteBool(bool value)
{
    Put(Variant(value));
}

void StreamVariants::Func_WriteByte(uint8_t value)
{
    Put(Variant(value));
}

void StreamVariants::Func_WriteShort(int16_t value)
{
    Put(Variant(value));
}

void StreamVariants::Func_WriteInt(int32_t value)
{
    Put(Variant(value));
}

void StreamVariants::Func_WriteLong(int64_t value)
{
    Put(Variant(value));
}

void StreamVariants::Func_WriteFloat(float value)
{
    Put(Variant(value));
}

void StreamVariants::Func_WriteDouble(double value)
{
    Put(Variant(value));
}

void StreamVariants::Func_WriteString(const String& value)
{
    Put(Variant(value));
}

void StreamVariants::Func_WriteRawStream(Stream&)
{
    RawAccess();
}

void StreamVariants::Func_WritePointer(const QEN::StrongPtr<QEN::Abstract>& object)
{
    Variant value;
    value.Set_Pointer(object);
    Put(std::move(value));
}

void StreamVariants::WriteRawData(const void*, int64_t)
{
    RawAccess();
}

void StreamVariants::ReadFileData(FILE*, int64_t, int64_t)
{
    RawAccess();
}

// Array reads convert each element the way the scalar reads do; a non-array variant yields no elements.
template <class T, class Convert> QEN::Array<T> StreamVariants::ReadArray(Convert convert)
{
    // A stored array occupies a single position, so Next is called once for all its elements. The
    // position moves on even when the variant turns out not to be an array, and an overrun gives
    // the same empty result.
    QEN::Array<T> values;
    if (const Variant* value = Next()) {
        for (const Variant& element : value->GetElements())
            values.push_back(convert(element));
    }
    return values;
}

// The whole array becomes one variant: writing three integers advances the position by one, and a
// single array read gets all three back.
template <class T> void StreamVariants::WriteArray(const QEN::Array<T>& values, const char*)
{
    Put(Variant(values));
}

QEN::Array<bool> StreamVariants::Func_ReadArrayBool()
{
    return ReadArray<bool>([](const Variant& v) { return v.Get_Bool(); });
}

QEN::Array<uint8_t> StreamVariants::Func_ReadArrayByte()
{
    return ReadArray<uint8_t>([](const Variant& v) { return v.Get_Byte(); });
}

QEN::Array<int16_t> StreamVariants::Func_ReadArrayShort()
{
    return ReadArray<int16_t>([](const Variant& v) { return v.Get_Short(); });
}

QEN::Array<int32_t> StreamVariants::Func_ReadArrayInt()
{
    return ReadArray<int32_t>([](const Variant& v) { return v.Get_Int(); });
}

QEN::Array<int64_t> StreamVariants::Func_ReadArrayLong()
{
    return ReadArray<int64_t>([](const Variant& v) { return v.Get_Long(); });
}

QEN::Array<float> StreamVariants::Func_ReadArrayFloat()
{
    return ReadArray<float>([](const Variant& v) { return v.Get_Float(); });
}

QEN::Array<double> StreamVariants::Func_ReadArrayDouble()
{
    return ReadArray<double>([](const Variant& v) { return v.Get_Double(); });
}

QEN::Array<String> StreamVariants::Func_ReadArrayString()
{
    return ReadArray<String>([](const Variant& v) { return v.Get_String(); });
}

void StreamVariants::Func_WriteArrayBool(const QEN::Array<bool>& values)
{
    WriteArray(values, "bool");
}

void StreamVariants::Func_WriteArrayByte(const QEN::Array<uint8_t>& values)
{
    WriteArray(values, "byte");
}

void StreamVariants::Func_WriteArrayShort(const QEN::Array<int16_t>& values)
{
    WriteArray(values, "short");
}

void StreamVariants::Func_WriteArrayInt(const QEN::Array<int32_t>& values)
{
    WriteArray(values, "int");
}

void StreamVariants::Func_WriteArrayLong(const QEN::Array<int64_t>& values)
{
    WriteArray(values, "Long");
}

void StreamVariants::Func_WriteArrayFloat(const QEN::Array<float>& values)
{
    WriteArray(values, "float");
}

void StreamVariants::Func_WriteArrayDouble(const QEN::Array<double>& values)
{
    WriteArray(values, "double");
}

void StreamVariants::Func_WriteArrayString(const QEN::Array<String>& values)
{
    WriteArray(values, "String");
}

// Every variant value is one of the core's variants.
void StreamVariants::Func_ReadVariant(QEN::VariantValue& value)
{
    const Variant* next = Next();
    // On an overrun the target is overwritten with a default variant, so a caller never keeps its
    // old value by mistake.
    static_cast<Variant&>(value) = next ? *next : Variant();
}

void StreamVariants::Func_WriteVariant(const QEN::VariantValue& value)
{
    Put(static_cast<const Variant&>(value));
}

void StreamVariants::Serialize(QEN::Serial* serial)
{
    // The same order, variants first and then the base part, serves reading and writing, so it
    // must stay the same for both. Nothing here resets RawSeek; after loading a shorter array it
    // may lie past the end.
    SerializeVariants(serial, "Variants", Variants);
    Stream::Serialize(serial);
}

} // namespace Root
