// File-system calls on UTF-8 paths with / separators; links are followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

enum class FileKind { Missing, File, Folder, Other };

struct FileStatus {
    FileKind kind = FileKind::Missing;
    int64_t size = 0;
    int64_t modifiedTime = 0; // seconds since 1970-01-01 00:00:00 UTC
    uint64_t device = 0;
    uint64_t inode = 0;

    bool Exists() const { return kind != FileKind::Missing; }
    bool SameEntry(const FileStatus& other) const
    {
        return Exists() && other.Exists() && device == other.device && inode == other.inode;
    }
};

struct FolderEntry {
    std::string name;
    FileStatus status;
};

FileStatus StatusOf(const std::string& path);

// mkdir with the default permissions; false when it fails for any reason (it exists, no parent).
bool MakeFolder(const std::string& path);
bool RemoveFile(const std::string& path);
bool RemoveEmptyFolder(const std::string& path);
// rename(2): atomic, replaces a file by a file or an empty folder by a folder.
bool RenameEntry(const std::string& from, const std::string& to);
// RenameEntry that also moves a regular file to another file system (copy, then remove the original).
bool MoveEntry(const std::string& from, const std::string& to);
// Copies a regular file's bytes, permissions and modification time, creating or truncating the target.
bool CopyFileData(const std::string& from, const std::string& to);

// The entries of a folder in the order the system returns them, without "." and "..".
// False when the folder cannot be opened.
bool ListFolderEntries(const std::string& path, std::vector<FolderEntry>& entries);

// The absolute form with links and "." / ".." resolved as far as the path exists; empty on failure.
std::string CanonicalPath(const std::string& path);
// The process's working folder; empty when it cannot be found.
std::string CurrentFolder();
// A name in the folder of path that does not exist yet, for moving an entry aside.
std::string UnusedSiblingName(const std::string& path);

} // namespace Platform
