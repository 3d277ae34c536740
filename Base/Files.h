// Whole-file reads and writes and the folder operations of the engine, on UTF-8 paths.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"
#include "Platform/FileHandle.h"

#include <cstdint>
#include <cstdio>

namespace QEN {

// Both / and \ separate path levels; a \ is taken as / before the system sees the path.

// Projects, model files and scripts may name a FIFO or a device: what they name is opened without waiting on it, and
// what is not a regular file is refused with the Error "Could not open file: " and the path. A missing file is left to
// the caller, whose own message says what was missing.
Platform::ReadableFile OpenFileForReading(const String& path);
// The same for the C runtime's streams, in any of its modes (a writing mode also takes a character device).
std::FILE* OpenFileStream(const String& path, const char* mode);

enum class FileRead { Done, Missing, Refused, Failed, TooLarge };
// The whole file when it has at most limit bytes, opened as OpenFileForReading opens it; only the refusal is logged.
FileRead ReadWholeFile(const String& path, String& bytes, int64_t limit);

// Up to length bytes from offset (a negative offset counts from the end); empty on failure, logged.
String ReadFileBytes(const String& path, int32_t offset, int32_t length);
// Creates or empties the file and writes the bytes; missing folders are not created.
bool SaveFileBytes(const String& path, const String& bytes);
// Writes the elements one after another with nothing between them.
bool SaveFileStrings(const String& path, const StringArray& parts);

// Size in bytes (0 for a folder); 0 with a warning when the path cannot be examined.
int64_t QueryFileSize(const String& path);
// Seconds since 1970 of the last change, or -1 when the path cannot be examined.
int64_t QueryFileModifiedTime(const String& path);
bool PathExists(const String& path);
bool IsFolder(const String& path);

// Creates the folder and every missing parent; only / separates levels here.
void CreateFolders(const String& path);
// Copies a file, or a folder with everything in it; a file copied onto a folder lands inside it.
bool CopyPath(const String& from, const String& to, bool overwrite);
// Moves or renames a file or folder, replacing an existing file or empty folder.
bool RenamePath(const String& from, const String& to);
// Relative paths (prefix + name) of the entries, in the system's order; recursive listings put a
// folder before its contents.
StringArray ListFolder(const String& path, bool includeFiles, bool includeFolders, bool recursive, String prefix);

} // namespace QEN
