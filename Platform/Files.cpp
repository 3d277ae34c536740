// File-system calls over POSIX and std::filesystem (error-code forms only, nothing throws).
#include "Platform/Files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

FileStatus FromStat(const struct stat& info)
{
    FileStatus status;
    if (S_ISREG(info.st_mode))
        status.kind = FileKind::File;
    else if (S_ISDIR(info.st_mode))
        status.kind = FileKind::Folder;
    else
        status.kind = FileKind::Other;
    status.size = status.kind == FileKind::File ? static_cast<int64_t>(info.st_size) : 0;
    status.modifiedTime = static_cast<int64_t>(info.st_mtim.tv_sec);
    status.device = static_cast<uint64_t>(info.st_dev);
    status.inode = static_cast<uint64_t>(info.st_ino);
    return status;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int value = -1;
    ~Descriptor()
    {
        if (value >= 0)
            close(value);
    }
};

bool WriteAll(int target, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(target, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

FileStatus StatusOf(const std::string& path)
{
    struct stat info { };
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return {};
    return FromStat(info);
}

bool MakeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0777) == 0;
}

bool RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

bool RemoveEmptyFolder(const std::string& path)
{
    return rmdir(path.c_str()) == 0;
}

bool RenameEntry(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

bool MoveEntry(const std::string& from, const std::string& to)
{
    if (rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV || StatusOf(from).kind != FileKind::File)
        return false;
    // The copy lands beside the target and replaces it in one step, so a failed copy leaves it intact.
    std::string staging = UnusedSiblingName(to);
    if (!CopyFileData(from, staging) || rename(staging.c_str(), to.c_str()) != 0) {
        unlink(staging.c_str());
        return false;
    }
    unlink(from.c_str());
    return true;
}

bool CopyFileData(const std::string& from, const std::string& to)
{
    // Neither open waits: a FIFO or a device in either place is refused, not waited on.
    Descriptor source { open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) };
    if (source.value < 0)
        return false;
    struct stat info { };
    if (fstat(source.value, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    Descriptor target { open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, info.st_mode & 07777) };
    struct stat targetInfo { };
    if (target.value < 0 || fstat(target.value, &targetInfo) != 0 || !S_ISREG(targetInfo.st_mode))
        return false;
    char buffer[65536];
    for (;;) {
        ssize_t count = read(source.value, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        if (!WriteAll(target.value, buffer, static_cast<size_t>(count)))
            return false;
    }
    // Like the system copy the engine was written for, the copy keeps the source's modification time.
    struct timespec times[2] = { info.st_atim, info.st_mtim };
    futimens(target.value, times);
    fchmod(target.value, info.st_mode & 07777);
    return true;
}

bool ListFolderEntries(const std::string& path, std::vector<FolderEntry>& entries)
{
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return false;
    int folderDescriptor = dirfd(folder);
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry item;
        item.name = name;
        struct stat info { };
        // A dangling link cannot be followed; it is listed as what it is, a link (not a folder).
        if (fstatat(folderDescriptor, entry->d_name, &info, 0) == 0
            || fstatat(folderDescriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            item.status = FromStat(info);
        else
            item.status.kind = FileKind::Other;
        entries.push_back(std::move(item));
    }
    closedir(folder);
    return true;
}

std::string CanonicalPath(const std::string& path)
{
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    if (error)
        return {};
    return canonical.string();
}

std::string CurrentFolder()
{
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return {};
    return current.string();
}

std::string UnusedSiblingName(const std::string& path)
{
    for (unsigned attempt = 0;; ++attempt) {
        std::string candidate = path + ".replaced-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        // Any other failure (no access, a name too long) makes the rename that follows fail as well.
        struct stat info { };
        if (lstat(candidate.c_str(), &info) != 0)
            return candidate;
    }
}

} // namespace Platform
