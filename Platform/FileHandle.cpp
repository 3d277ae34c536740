// Opening files without waiting on them, and file handle helpers over the POSIX large-file calls.
#include "Platform/FileHandle.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

struct OpenMode {
    int flags = 0;
    bool reads = false;
};

// The open(2) flags of a C runtime mode; false for a mode stdio does not know.
bool ParseMode(const char* mode, OpenMode& parsed)
{
    if (mode == nullptr)
        return false;
    const bool update = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r':
        parsed.flags = update ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        parsed.flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        parsed.flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    if (std::strchr(mode, 'x') != nullptr)
        parsed.flags |= O_EXCL;
    parsed.reads = mode[0] == 'r' || update;
    return true;
}

// What an entry that could not be opened is: a write-only open of a FIFO without a reader fails (ENXIO) instead of
// waiting for one, and a folder refuses writing (EISDIR).
OpenResult ResultOfFailedOpen(const std::string& path, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return OpenResult::Missing;
    struct stat info { };
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return OpenResult::NotRegular;
    return OpenResult::Failed;
}

// The null device reads as an empty file and never waits: paths a sandbox refuses lead there.
bool IsNullDevice(const struct stat& info)
{
    static const dev_t s_null = [] {
        struct stat null { };
        return stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) ? null.st_rdev : dev_t(0);
    }();
    return S_ISCHR(info.st_mode) && s_null != 0 && info.st_rdev == s_null;
}

// Opens path with the flags and keeps the descriptor only for a regular file, the null device, or (when it only
// writes) another character device; -1 otherwise, with the result.
int OpenDescriptor(const std::string& path, const OpenMode& mode, OpenResult& result, struct stat& info)
{
    result = OpenResult::Opened;
    if (path.empty()) {
        result = OpenResult::Missing;
        return -1;
    }
    int descriptor;
    do
        descriptor = open(path.c_str(), mode.flags | O_NONBLOCK | O_CLOEXEC, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        result = ResultOfFailedOpen(path, errno);
        return -1;
    }
    const bool kept = fstat(descriptor, &info) == 0
        && (S_ISREG(info.st_mode) || IsNullDevice(info) || (!mode.reads && S_ISCHR(info.st_mode)));
    if (!kept) {
        close(descriptor);
        result = OpenResult::NotRegular;
        return -1;
    }
    return descriptor;
}

} // namespace

FILE* OpenFile(const std::string& path, const char* mode, OpenResult* result)
{
    OpenResult found = OpenResult::Failed;
    FILE* file = nullptr;
    OpenMode parsed;
    struct stat info { };
    if (ParseMode(mode, parsed)) {
        const int descriptor = OpenDescriptor(path, parsed, found, info);
        if (descriptor >= 0) {
            file = fdopen(descriptor, mode);
            if (file == nullptr) {
                close(descriptor);
                found = OpenResult::Failed;
            }
        }
    }
    if (result != nullptr)
        *result = found;
    return file;
}

// ---- ReplacementFile ----

namespace {

std::atomic<unsigned> g_replacements { 0 };

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

ReplacementFile::ReplacementFile(const std::string& path)
    : m_target(path)
{
    struct stat info { };
    const bool exists = stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        // A device, or what OpenFile refuses: as OpenFile opens it.
        m_file = OpenFile(path, "wb", &m_result);
        return;
    }
    // The file a link leads to is the one replaced; the link stays.
    if (char* real = exists ? realpath(path.c_str(), nullptr) : nullptr) {
        m_target = real;
        std::free(real);
    }
    const size_t slash = m_target.find_last_of('/');
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    int descriptor = -1;
    for (int attempt = 0; attempt < 64 && descriptor < 0; ++attempt) {
        m_temporary = FolderOf(m_target) + "." + name + ".saving-" + std::to_string(getpid()) + "-"
            + std::to_string(g_replacements.fetch_add(1));
        // Created afresh, so the folder's umask applies as it does to a new file; never a FIFO or a link.
        descriptor = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST && errno != EINTR)
            break;
    }
    if (descriptor < 0) {
        m_temporary.clear();
        m_target = path;
        m_file = OpenFile(path, "wb", &m_result);
        return;
    }
    if (exists)
        fchmod(descriptor, info.st_mode & 07777);
    m_file = fdopen(descriptor, "wb");
    if (!m_file) {
        close(descriptor);
        unlink(m_temporary.c_str());
        m_temporary.clear();
        m_result = OpenResult::Failed;
        return;
    }
    m_result = OpenResult::Opened;
}

ReplacementFile::~ReplacementFile()
{
    if (m_file)
        std::fclose(m_file);
    if (!m_temporary.empty())
        unlink(m_temporary.c_str());
}

bool ReplacementFile::Commit()
{
    if (!m_file)
        return false;
    const bool flushed = std::fflush(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (m_temporary.empty())
        return flushed && closed;
    if (!flushed || !closed || rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return false;
    m_temporary.clear();
    return true;
}

// ---- ReadableFile ----

ReadableFile::ReadableFile(const std::string& path)
{
    OpenMode mode;
    ParseMode("rb", mode);
    struct stat info { };
    m_descriptor = OpenDescriptor(path, mode, m_result, info);
    if (m_descriptor >= 0)
        m_size = static_cast<int64_t>(info.st_size);
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_result(other.m_result)
    , m_size(std::exchange(other.m_size, 0))
{
}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_result = other.m_result;
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

ReadableFile::~ReadableFile()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

int64_t ReadableFile::ReadAt(int64_t offset, void* target, size_t count) const
{
    if (m_descriptor < 0 || offset < 0)
        return -1;
    auto* bytes = static_cast<char*>(target);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(m_descriptor, bytes + done, count - done, static_cast<off_t>(offset + int64_t(done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

bool ReadableFile::ReadRange(int64_t offset, int64_t count, std::string& bytes) const
{
    bytes.clear();
    if (m_descriptor < 0 || offset < 0)
        return false;
    // The length at the open bounds the buffer; a file grown since is read no further than that.
    const int64_t available = offset < m_size ? m_size - offset : 0;
    bytes.resize(static_cast<size_t>(count < available ? (count > 0 ? count : 0) : available));
    const int64_t got = ReadAt(offset, bytes.data(), bytes.size());
    if (got < 0) {
        bytes.clear();
        return false;
    }
    bytes.resize(static_cast<size_t>(got));
    return true;
}

// ---- Handles ----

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
