// 64-bit positioned access to C runtime file handles, for the file and memory streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Platform {

// Opens a UTF-8 path with a C runtime mode ("rb", "w+b", "r+b"); null when it cannot be opened.
FILE* OpenFile(const std::string& path, const char* mode);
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
