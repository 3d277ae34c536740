// Opening files without ever waiting on them, and 64-bit positioned access to C runtime file handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Platform {

// What an open came to.
enum class OpenResult { Opened, Missing, NotRegular, Failed };

// Opens a UTF-8 path with a C runtime mode ("rb", "w+b", "r+b", "a+") without ever waiting on it: the open itself
// does not block (O_NONBLOCK, so a FIFO without a writer or a device cannot hold it), and what it opened is kept only
// when fstat calls it a regular file or the null device (which reads as an empty file), for a mode that only writes
// also any character device (a full device). A FIFO, a socket, a folder or another device could block, fail or never
// end every read after. Null when the path is not kept; result, when given, says why.
FILE* OpenFile(const std::string& path, const char* mode, OpenResult* result = nullptr);

// A regular file (or the null device) opened for reading as OpenFile opens it, closed with the object. Its reads never
// wait on another process.
class ReadableFile {
public:
    ReadableFile() = default;
    explicit ReadableFile(const std::string& path);
    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ~ReadableFile();

    bool IsOpen() const { return m_descriptor >= 0; }
    OpenResult Result() const { return m_result; }
    // The length when it was opened.
    int64_t Size() const { return m_size; }
    // Up to count bytes from offset: the count read, fewer only at the end, or -1 on a read error.
    int64_t ReadAt(int64_t offset, void* target, size_t count) const;
    // Up to count bytes from offset, as many as are there; false on a read error.
    bool ReadRange(int64_t offset, int64_t count, std::string& bytes) const;

private:
    int m_descriptor = -1;
    OpenResult m_result = OpenResult::Failed;
    int64_t m_size = 0;
};

// A whole file written so that its path shows the old bytes or the new ones, never a part: the bytes go to a new file
// beside it (in the folder of the file a link at the path leads to), which Commit renames over it. A stop, a crash or
// a failed write before then leaves the old file as it was (and at most the new one beside it). A path that names a
// character device, or whose folder takes no new file, is written in place as OpenFile writes it.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& path);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // An uncommitted new file is removed.
    ~ReplacementFile();

    // Null when nothing could be opened (result says why).
    FILE* Stream() const { return m_file; }
    OpenResult Result() const { return m_result; }
    // Flushes and closes the stream and puts the new file in place; false when any of it failed, which leaves the old
    // file.
    bool Commit();

private:
    FILE* m_file = nullptr;
    OpenResult m_result = OpenResult::Failed;
    std::string m_target;
    std::string m_temporary;
};

// The position from the start of the file, or -1.
int64_t TellFile(FILE* file);
bool SeekFile(FILE* file, int64_t position);
// The length of the file, the position left where it was; -1 when it cannot be told.
int64_t FileLength(FILE* file);
// Cuts or extends (with zero bytes) the file to length bytes; buffered writes are flushed first.
bool ResizeFile(FILE* file, int64_t length);
// Reads count bytes from offset into target; false when fewer arrived.
bool ReadFileAt(FILE* file, int64_t offset, void* target, size_t count);

} // namespace Platform
