// The toolkit's byte streams over a window of a file and over a caller's memory block.
#include "Toolkit/ImageStream.h"

#include "Platform/FileHandle.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Positions are 32-bit; sums of untrusted offsets are formed wide and cut so they never wrap.
int32_t ClampPosition(int64_t value)
{
    // A sum such as 2147483647 + 10 arrives here whole as 2147483657 and is cut to 2147483647; a
    // negative sum becomes 0.
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

namespace Toolkit {

// ---- gui_stream -----------------------------------------------------------------------------------------------------

int32_t gui_stream::seek_from(int32_t offset, int32_t origin)
{
    // Origin 0 counts from the start, 1 from the current position, 2 from the end: offset -10 from
    // the end of a 100-byte stream becomes seek(90). An unknown origin returns -1 and leaves the
    // position alone.
    switch (origin) {
    case 0:
        return seek(offset);
    case 1:
        return seek(ClampPosition(int64_t(offset) + tell()));
    case 2:
        return seek(ClampPosition(int64_t(offset) + size()));
    default:
        return -1;
    }
}

bool gui_stream::at_end()
{
    return tell() >= size();
}

std::string gui_stream::read_string(gui_stream& stream, int32_t count)
{
    std::string text(std::max(count, 0), '\0');
    int32_t got = stream.read(text.data(), static_cast<int32_t>(text.size()));
    // If 3 of 8 requested bytes arrive, the string is cut to 3, so the zero filling does not pass
    // for data.
    if (got >= 0 && static_cast<size_t>(got) < text.size())
        text.resize(got);
    return text;
}

// ---- gui_file_stream ------------------------------------------------------------------------------------------------

gui_file_stream::gui_file_stream(const std::string& path, bool write, int32_t start, int32_t length)
    : m_start(std::max(start, 0))
    , m_length(length < 0 ? -1 : length)
    , m_file(nullptr)
{
    // A written file is written beside its name and renamed over it when the stream ends, so that a stop during the
    // write leaves the old file.
    if (write) {
        m_replacement = std::make_unique<Platform::ReplacementFile>(path);
        // The replacement keeps ownership of this FILE*, which is why the destructor closes m_file
        // itself only on the read path.
        m_file = m_replacement->Stream();
    } else {
        m_file = Platform::OpenFile(path, "rb");
    }
    if (m_file)
        std::fseek(m_file, m_start, SEEK_SET);
}

gui_file_stream::~gui_file_stream()
{
    if (m_replacement) {
        // A failed write keeps the old file; the new one is removed with the replacement.
        if (!m_writeFailed)
            m_replacement->Commit();
    } else if (m_file) {
        std::fclose(m_file);
    }
}

// Cuts a request to what is left of the window: with length 100 and position 90, a count of 20
// becomes 10. An open-ended window passes the count through. Callers check m_file first, because
// tell() gives -1 without a file and the window would then seem one byte longer.
int32_t gui_file_stream::Remaining(int32_t count)
{
    if (count <= 0)
        return 0;
    if (m_length >= 0)
        count = std::min(count, std::max(m_length - tell(), 0));
    return count;
}

int32_t gui_file_stream::seek(int32_t position)
{
    if (!m_file)
        return -1;
    position = std::max(position, 0);
    // Only a known length bounds the position from above; an open-ended window lets it go past the
    // end of the file.
    if (m_length >= 0 && position > m_length)
        position = m_length;
    std::fseek(m_file, long(m_start) + position, SEEK_SET);
    return tell();
}

bool gui_file_stream::at_end()
{
    if (!m_file)
        return true;
    // The end-of-file flag is set by a read that runs into the end, so after reading exactly the
    // last byte this is still false. A successful fseek clears the flag again.
    if (m_length < 0)
        return std::feof(m_file) != 0;
    return tell() >= m_length;
}

int32_t gui_file_stream::read(void* buffer, int32_t count)
{
    if (!m_file)
        return 0;
    return static_cast<int32_t>(std::fread(buffer, 1, Remaining(count), m_file));
}

int32_t gui_file_stream::write(const void* buffer, int32_t count)
{
    if (!m_file)
        return 0;
    const int32_t wanted = Remaining(count);
    const auto written = static_cast<int32_t>(std::fwrite(buffer, 1, wanted, m_file));
    // The comparison is with the clipped count, so reaching the window's end is no failure. Only a
    // short fwrite sets the mark, and it stays set, so the destructor does not commit.
    if (written != wanted)
        m_writeFailed = true;
    return written;
}

int32_t gui_file_stream::tell()
{
    if (!m_file)
        return -1;
    // ftell counts from the start of the file, so m_start is taken off: file offset 150 in a
    // window starting at 100 is position 50.
    return ClampPosition(int64_t(std::ftell(m_file)) - m_start);
}

int32_t gui_file_stream::size()
{
    if (m_length >= 0 || !m_file)
        return m_length;
    // The end is found by seeking there, and the old position is then restored so that callers
    // notice no move. The result stays in m_length: later calls skip the measuring, and the window
    // has a fixed end from then on.
    long here = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    long end = std::ftell(m_file);
    std::fseek(m_file, here, SEEK_SET);
    m_length = ClampPosition(int64_t(end) - m_start);
    return m_length;
}

// ---- gui_memory_stream ----------------------------------------------------------------------------------------------

gui_memory_stream::gui_memory_stream(void* block, int32_t length)
    : m_length(block ? std::max(length, 0) : 0)
    , m_block(static_cast<uint8_t*>(block))
{
}

// The clamp needs m_position to stay within 0 and m_length, which seek, read and write all keep.
// At position 7 of a 10-byte block a count of 5 becomes 3, and a negative count becomes 0.
int32_t gui_memory_stream::Remaining(int32_t count) const
{
    return std::clamp(count, 0, m_length - m_position);
}

int32_t gui_memory_stream::seek(int32_t position)
{
    m_position = std::clamp(position, 0, m_length);
    return m_position;
}

bool gui_memory_stream::at_end()
{
    return m_position >= m_length;
}

int32_t gui_memory_stream::read(void* buffer, int32_t count)
{
    int32_t k = Remaining(count);
    // A null block has length 0, so k is 0 and memcpy is never handed the null pointer.
    if (k > 0)
        std::memcpy(buffer, m_block + m_position, k);
    m_position += k;
    return k;
}

// Writing stops at the end of the block, and the smaller return value is how the caller learns
// that not everything fitted.
int32_t gui_memory_stream::write(const void* buffer, int32_t count)
{
    int32_t k = Remaining(count);
    if (k > 0)
        std::memcpy(m_block + m_position, buffer, k);
    m_position += k;
    return k;
}

} // namespace Toolkit
