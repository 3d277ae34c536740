// Compress and Decompress of Stream: a range of this stream through zlib into another stream.
#include "Base/Stream.h"

#include "Base/Assert.h"
#include "Base/StreamInternal.h"
#include "Base/StreamMemory.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace QEN {

using namespace detail;

namespace {

// The header zlib writes for levels 0 and 1 with the default window; headerless data lacks it.
constexpr uint8_t HeaderByte0 = 0x78;
constexpr uint8_t HeaderByte1 = 0x01;

// One output buffer per direction for the whole process, made on first use and kept.
uint8_t* DeflateBuffer()
{
    static const std::unique_ptr<uint8_t[]> buffer(new uint8_t[Stream::ChunkSize]);
    return buffer.get();
}

uint8_t* InflateBuffer()
{
    static const std::unique_ptr<uint8_t[]> buffer(new uint8_t[Stream::ChunkSize]);
    return buffer.get();
}

void Require(bool condition, const char* expression)
{
    if (!condition)
        QEN::FailAssertion(expression);
}

// A negative amount means everything from the position to the end; zero and ranges past the end are refused.
bool ResolveAmount(Stream& stream, int64_t& amount)
{
    int64_t size = stream.Get_Size();
    int64_t seek = stream.Get_Seek();
    if (amount < 0)
        amount = size - seek;
    return amount > 0 && seek + amount <= size;
}

// Points zlib at the next input chunk when the previous one is used up. Bytes the stream could not
// hand out leave zlib without input, which it reports as a failed call.
void FetchInput(Stream& stream, z_stream& zstream, int64_t amount, int64_t totalIn)
{
    if (zstream.avail_in != 0)
        return;
    int64_t count = std::min(amount - totalIn, Stream::ChunkSize);
    const uint8_t* data = stream.ReadRawData(count);
    zstream.next_in = const_cast<Bytef*>(data);
    zstream.avail_in = data ? static_cast<uInt>(count) : 0;
}

void ResetCall(z_stream& zstream, uint8_t* buffer)
{
    zstream.total_in = 0;
    zstream.total_out = 0;
    zstream.next_out = buffer;
    zstream.avail_out = static_cast<uInt>(Stream::ChunkSize);
}

// The zlib check value, worked out here rather than by zlib: its own loop takes more than three instructions a byte,
// a third of what inflating the package costs. Each lane of a block of bytes sums its column, and block by block the
// column sums before it; over a few blocks the sums fit 16 bits, and they give the totals of the byte-by-byte
// recurrence. The block is copied first, so that the compiler may keep the sums in registers.
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size)
{
    constexpr uint32_t kBase = 65521;
    constexpr size_t kLanes = 32;
    // 255 * 22 * 21 / 2, the largest sum a lane takes over them, stays below 2^16.
    constexpr size_t kShortBlocks = 22;
    // Blocks in a run before the totals are reduced; zlib's own bound (5552 bytes) keeps them within 32 bits.
    constexpr size_t kRunBlocks = 5552 / kLanes;
    uint64_t a = adler & 0xFFFF;
    uint64_t b = adler >> 16;
    while (size >= kLanes) {
        const size_t blocks = std::min(size / kLanes, kRunBlocks);
        uint32_t columns[kLanes] = {};
        uint64_t total = 0;
        uint64_t earlier = 0;
        for (size_t done = 0; done < blocks;) {
            const size_t count = std::min(blocks - done, kShortBlocks);
            uint16_t shortColumns[kLanes] = {};
            uint16_t shortBefore[kLanes] = {};
            for (size_t block = 0; block < count; ++block, data += kLanes) {
                uint8_t bytes[kLanes];
                std::memcpy(bytes, data, kLanes);
                for (size_t lane = 0; lane < kLanes; ++lane) {
                    shortBefore[lane] = uint16_t(shortBefore[lane] + shortColumns[lane]);
                    shortColumns[lane] = uint16_t(shortColumns[lane] + bytes[lane]);
                }
            }
            uint32_t shortTotal = 0;
            uint32_t shortEarlier = 0;
            for (size_t lane = 0; lane < kLanes; ++lane) {
                columns[lane] += shortColumns[lane];
                shortTotal += shortColumns[lane];
                shortEarlier += shortBefore[lane];
            }
            earlier += count * total + shortEarlier;
            total += shortTotal;
            done += count;
        }
        size -= blocks * kLanes;
        uint64_t weighted = 0;
        for (size_t lane = 0; lane < kLanes; ++lane)
            weighted += uint64_t(kLanes - lane) * columns[lane];
        b = (b + kLanes * (blocks * a + earlier) + weighted) % kBase;
        a = (a + total) % kBase;
    }
    for (size_t at = 0; at < size; ++at) {
        a += data[at];
        b += a;
    }
    return uint32_t((b % kBase) << 16 | (a % kBase));
}

// The last four bytes of the input zlib took, across the input chunks: the check value that ends the stream, which
// zlib passes over without comparing when it is told not to check. A chunk's bytes may be gone once the next one is
// read, so the last of them are kept when it is replaced.
class InputTail {
public:
    // Before the chunk zlib has used up is replaced.
    void Retire(const z_stream& zstream)
    {
        Keep(zstream);
        m_chunk = nullptr;
    }
    // After a chunk is handed to zlib.
    void Start(const z_stream& zstream) { m_chunk = zstream.next_in; }
    // The check value at the end of the stream zlib has just finished.
    uint32_t StoredCheck(const z_stream& zstream)
    {
        Keep(zstream);
        return uint32_t(m_bytes[0]) << 24 | uint32_t(m_bytes[1]) << 16 | uint32_t(m_bytes[2]) << 8 | m_bytes[3];
    }

private:
    void Keep(const z_stream& zstream)
    {
        if (!m_chunk)
            return;
        const size_t count = static_cast<size_t>(zstream.next_in - m_chunk);
        for (size_t at = count > 4 ? count - 4 : 0; at < count; ++at) {
            std::memmove(m_bytes, m_bytes + 1, 3);
            m_bytes[3] = m_chunk[at];
        }
        m_chunk = zstream.next_in;
    }

    const uint8_t* m_chunk = nullptr;
    uint8_t m_bytes[4] = {};
};

int64_t ProducedBytes(const z_stream& zstream)
{
    int64_t amountOut = Stream::ChunkSize - zstream.avail_out;
    Require(amountOut == static_cast<int64_t>(zstream.total_out), "amountOut == zstream.total_out");
    return amountOut;
}

} // namespace

bool Stream::Func_Compress(Stream& OutputStream, int64_t Amount, int32_t Level)
{
    z_stream zstream;
    std::memset(&zstream, 0, sizeof zstream);
    if (deflateInit(&zstream, Level) != Z_OK) {
        QEN::LogError("Zlib: defilateInit() failed.");
        return false;
    }
    auto fail = [&zstream](const char* text) {
        QEN::LogError(text);
        deflateEnd(&zstream);
        return false;
    };
    // The input is handed to zlib in place, so writing into the same stream would move it under zlib's feet.
    if (&OutputStream == this)
        return fail("Cannot compress a stream into itself.");
    if (!ResolveAmount(*this, Amount))
        return fail("Invalid compression size amount.");

    const int64_t originalOffsetOut = OutputStream.Get_Seek();
    const int64_t originalOffsetIn = Get_Seek();
    int64_t totalIn = 0;
    int64_t totalOut = 0;
    uint8_t* sBuffer = DeflateBuffer();

    while (totalIn < Amount) {
        ResetCall(zstream, sBuffer);
        FetchInput(*this, zstream, Amount, totalIn);
        if (deflate(&zstream, Z_NO_FLUSH) != Z_OK)
            return fail("Zlib: defilate() failed.");
        if (zstream.total_in == 0)
            return fail("Zlib: Invalid into deflate().");
        int64_t amountOut = ProducedBytes(zstream);
        if (sStripZlibHeader && totalIn == 0) {
            Require(totalOut == 0, "totalOut == 0L");
            Require(sBuffer[0] == HeaderByte0, "sBuffer[0] == 'x'");
            Require(sBuffer[1] == HeaderByte1, "sBuffer[1] == '\\1'");
            amountOut -= 2;
            OutputStream.WriteRawData(sBuffer + 2, amountOut);
        } else {
            OutputStream.WriteRawData(sBuffer, amountOut);
        }
        totalIn += static_cast<int64_t>(zstream.total_in);
        totalOut += amountOut;
    }
    Require(!zstream.avail_in, "!zstream.avail_in");

    int result;
    do {
        ResetCall(zstream, sBuffer);
        result = deflate(&zstream, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END)
            return fail("Zlib: defilate() failed.");
        int64_t amountOut = ProducedBytes(zstream);
        OutputStream.WriteRawData(sBuffer, amountOut);
        totalOut += amountOut;
    } while (result != Z_STREAM_END);

    if (deflateEnd(&zstream) != Z_OK) {
        QEN::LogError("Zlib: deflateEnd() failed.");
        return false;
    }
    Require(OutputStream.Get_Seek() - originalOffsetOut == totalOut,
        "OutputStream.Get_Seek() - originalOffsetOut == totalOut");
    Require(Get_Seek() - originalOffsetIn == totalIn, "Get_Seek() - originalOffsetIn == totalIn");
    return true;
}

bool Stream::Func_Decompress(Stream& OutputStream, int64_t Amount)
{
    z_stream zstream;
    std::memset(&zstream, 0, sizeof zstream);
    if (inflateInit(&zstream) != Z_OK) {
        QEN::LogError("Zlib: inflateInit() failed.");
        return false;
    }
    // The check value is compared here, over each call's output (see Adler32).
    inflateValidate(&zstream, 0);
    uint32_t check = 1;
    InputTail tail;
    auto failAt = [&zstream](QEN::LogLevel level, const char* text) {
        QEN::LogAt(level, text);
        inflateEnd(&zstream);
        return false;
    };
    auto fail = [&failAt](const char* text) { return failAt(QEN::LogLevel::E_Error, text); };
    auto warn = [&failAt](const char* text) { return failAt(QEN::LogLevel::E_Warning, text); };
    if (&OutputStream == this)
        return fail("Cannot decompress a stream into itself.");
    if (!ResolveAmount(*this, Amount))
        return fail("Invalid decompression size amount.");

    const int64_t originalOffsetOut = OutputStream.Get_Seek();
    int64_t totalIn = 0;
    int64_t totalOut = 0;
    // A memory stream written at its end takes each call's output straight into its data: no copy out of the
    // shared buffer, which such a run then never touches. A class of its own may write otherwise: it is written to.
    auto* const memory
        = typeid(OutputStream) == typeid(StreamMemory) ? static_cast<StreamMemory*>(&OutputStream) : nullptr;
    const bool inPlace = memory && memory->Get_Seek() == memory->Get_Size();
    uint8_t* const buffer = inPlace ? nullptr : InflateBuffer();
    // Where the next call writes; a call that fails or goes past the limit leaves nothing of its output behind. The
    // output never passes the limit, nor the room of a call beyond it: the memory stream's block stays within both.
    const uint64_t most = uint64_t(originalOffsetOut) + uint64_t(std::max<int64_t>(sInflateLimit, 0)) + ChunkSize;
    auto room = [&] { return inPlace ? memory->BeginInPlace(ChunkSize, most) : buffer; };
    auto dropRoom = [&] {
        if (inPlace)
            memory->EndInPlace(0);
    };

    if (sStripZlibHeader) {
        // The two bytes of the header inflate to nothing.
        Bytef header[2] = { HeaderByte0, HeaderByte1 };
        Bytef none[1];
        zstream.next_in = header;
        zstream.avail_in = 2;
        zstream.next_out = none;
        zstream.avail_out = 1;
        int result = inflate(&zstream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            return warn("Zlib: Initial inflate() failed.");
    }

    // The output of one call may not take the total beyond the limit: a few hostile bytes must
    // not inflate into all of memory.
    auto write = [&](int64_t amountOut) {
        if (totalOut + amountOut > sInflateLimit) {
            dropRoom();
            return false;
        }
        if (inPlace)
            memory->EndInPlace(static_cast<uint64_t>(amountOut));
        else
            OutputStream.WriteRawData(buffer, amountOut);
        totalOut += amountOut;
        return true;
    };

    // What zlib reports for a wrong check value: the call that read it gives nothing.
    auto checked = [&](int called) {
        if (called != Z_OK && called != Z_STREAM_END)
            return false;
        const auto produced = static_cast<size_t>(ChunkSize - zstream.avail_out);
        check = Adler32(check, zstream.next_out - produced, produced);
        return called != Z_STREAM_END || tail.StoredCheck(zstream) == check;
    };

    int result = Z_OK;
    while (totalIn < Amount) {
        ResetCall(zstream, room());
        const bool fetching = zstream.avail_in == 0;
        if (fetching)
            tail.Retire(zstream);
        FetchInput(*this, zstream, Amount, totalIn);
        if (fetching)
            tail.Start(zstream);
        result = inflate(&zstream, Z_NO_FLUSH);
        if (!checked(result)) {
            dropRoom();
            return warn("Zlib: inflate() failed.");
        }
        if (zstream.total_in == 0) {
            dropRoom();
            return fail("Zlib: Invalid into inflate().");
        }
        if (!write(ProducedBytes(zstream)))
            return fail("Zlib: inflated data exceeds the size limit.");
        totalIn += static_cast<int64_t>(zstream.total_in);
        if (result == Z_STREAM_END) {
            // Bytes behind the end of the zlib stream belong to whatever the stream holds next.
            if (zstream.avail_in != 0) {
                Set_Seek(Get_Seek() - zstream.avail_in);
                zstream.avail_in = 0;
            }
            break;
        }
    }

    while (result != Z_STREAM_END) {
        ResetCall(zstream, room());
        result = inflate(&zstream, Z_FINISH);
        if (!checked(result)) {
            dropRoom();
            return warn("Zlib: inflate() failed.");
        }
        if (!write(ProducedBytes(zstream)))
            return fail("Zlib: inflated data exceeds the size limit.");
    }

    if (inflateEnd(&zstream) != Z_OK) {
        QEN::LogError("Zlib: inflateEnd() failed.");
        return false;
    }
    Require(OutputStream.Get_Seek() - originalOffsetOut == totalOut,
        "OutputStream.Get_Seek() - originalOffsetOut == totalOut");
    return true;
}

} // namespace QEN
