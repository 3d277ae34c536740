// File handle helpers over the POSIX large-file calls.
#include "Platform/FileHandle.h"

#include <sys/types.h>
#include <unistd.h>

namespace Platform {

FILE* OpenFile(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

int64_t TellFile(FILE* file)
{
    return static_cast<int64_t>(ftello(file));
}

bool SeekFile(FILE* file, int64_t position)
{
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

int64_t FileLength(FILE* file)
{
    off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    off_t length = ftello(file);
    fseeko(file, position, SEEK_SET);
    return static_cast<int64_t>(length);
}

bool ResizeFile(FILE* file, int64_t length)
{
    if (std::fflush(file) != 0)
        return false;
    return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
}

bool ReadFileAt(FILE* file, int64_t offset, void* target, size_t count)
{
    if (!SeekFile(file, offset))
        return false;
    return std::fread(target, 1, count, file) == count;
}

} // namespace Platform
